#pragma once

// The reporter of the benchmarks that measure the engine against a reference
// in the same run: it prints the usual table and keeps each benchmark's time
// per iteration, in seconds, so that the ratios printed at the end
// compare like with like. With --benchmark_repetitions the median of the
// repetitions is used (the mean of the single runs when no aggregates were
// reported); coefficients of variation and other aggregates are ignored.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
        {
            if (run.error_occurred || run.iterations <= 0)
                continue;
            // The time the benchmark itself is measured by: wall time for
            // those that ask for it (threads, jobs), else processor time,
            // which a busy machine disturbs far less.
            const double time = run.run_name.time_type.empty() ? run.GetAdjustedCPUTime() : run.GetAdjustedRealTime();
            const double seconds = time / benchmark::GetTimeUnitMultiplier(run.time_unit);
            Times& t = m_Times[Key(run)];
            if (run.run_type == Run::RT_Iteration)
            {
                t.sum += seconds;
                t.count += 1;
            }
            else if (run.aggregate_name == "median" && run.aggregate_unit == benchmark::kTime)
            {
                t.median = seconds;
                t.hasMedian = true;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Seconds per iteration of the benchmark named like "BM_X", "BM_X/64" or
    // "BM_X/threads:4"; negative when it did not run.
    double Seconds(const std::string& name) const
    {
        auto it = m_Times.find(name);
        if (it == m_Times.end())
            return -1;
        if (it->second.hasMedian)
            return it->second.median;
        return it->second.count > 0 ? it->second.sum / it->second.count : -1;
    }

    // Prints "ours / reference time ratio: r" when both ran.
    bool PrintRatio(const std::string& ours, const std::string& reference, const char* note = "") const
    {
        const double a = Seconds(ours);
        const double b = Seconds(reference);
        if (a < 0 || b <= 0)
            return false;
        std::printf("%s / %s time ratio: %.3f%s%s\n", ours.c_str(), reference.c_str(), a / b, *note ? " " : "", note);
        return true;
    }

    // Prints how many times faster the second run is than the first (a
    // scaling figure, for instance the same work on 1 and on 4 threads).
    bool PrintSpeedUp(const std::string& base, const std::string& faster, double work = 1.0, double work2 = 1.0) const
    {
        const double a = Seconds(base);
        const double b = Seconds(faster);
        if (a <= 0 || b <= 0)
            return false;
        std::printf("%s -> %s speed-up: %.2fx\n", base.c_str(), faster.c_str(), (work2 / b) / (work / a));
        return true;
    }

private:
    struct Times
    {
        double sum = 0;
        int count = 0;
        double median = 0;
        bool hasMedian = false;
    };

    static std::string Key(const Run& run)
    {
        std::string key = run.run_name.function_name;
        if (!run.run_name.args.empty())
            key += "/" + run.run_name.args;
        if (!run.run_name.threads.empty())
            key += "/" + run.run_name.threads;
        return key;
    }

    std::map<std::string, Times> m_Times;
};
