// Queueing and archiving 10,000 small analytics events: each one handed to
// the event queue, packed on the cloud job thread into containers of 300 and
// every closed container written to its archive directory, against the plain
// way of writing the same texts with one fwrite per event into one file.
// Prints the microseconds per event of each and their ratio.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Modules/VezozAnalytics/DataProducer.h"
#include "Modules/VezozAnalytics/RemoteSettings/CloudJobQueue.h"
#include "Runtime/File/FileFunctions.h"

namespace
{
    // Both benchmarks divide by this count and the loss check compares against it. At 300 to a
    // container, 10,000 events fill 33 containers and leave 100 over.
    constexpr int kQueueBenchEvents = 10000;

    // Text 41 carries the first timestamp plus 41 and level 1, since the level wraps at 40. The ll
    // suffix keeps the timestamp sum in 64 bits.
    std::vector<std::string> MakeQueueBenchTexts()
    {
        std::vector<std::string> texts;
        for (int i = 0; i < kQueueBenchEvents; ++i)
            texts.push_back("{\"type\":\"custom.v1\",\"msg\":{\"name\":\"level_done\",\"ts\":" + std::to_string(1767225600000ll + i) +
                            ",\"custom_params\":{\"level\":" + std::to_string(i % 40) + "}}}");
        return texts;
    }

    // mkdtemp overwrites the X's in place, so the pattern has to be a writable array; the returned
    // string copies it before the array goes out of scope.
    std::string MakeQueueBenchFolder()
    {
        char pattern[] = "/tmp/vz-queue-bench-XXXXXX";
        return mkdtemp(pattern);
    }

    // Schedules a job that raises a flag and yields until it is up, which marks the end of earlier
    // jobs as long as the queue runs them in order. The flag lives on this stack frame, so the
    // function must not return before the job has stored to it.
    void DrainQueueBenchJobs(CloudJobQueue& jobs)
    {
        std::atomic<bool> done{false};
        jobs.Schedule([](void* flag) { static_cast<std::atomic<bool>*>(flag)->store(true); }, &done);
        while (!done.load())
            std::this_thread::yield();
    }
}

static void BM_QueueAndArchiveEvents(benchmark::State& state)
{
    const std::vector<std::string> texts = MakeQueueBenchTexts();
    std::vector<core::string> engineTexts(texts.begin(), texts.end());
    const std::string folder = MakeQueueBenchFolder();
    CloudJobQueue jobs;
    jobs.Create();
    for (auto _ : state)
    {
        DataProducer producer;
        producer.Initialize(core::string(folder.c_str()), &jobs);
        producer.Start("{\"sessionid\":1}", 300, 300);
        for (const core::string& text : engineTexts)
        {
            // The bench drops its own reference right after queueing, so the event must not be
            // touched past Release.
            QueuedEvent* event = new QueuedEvent("custom", text);
            producer.QueueEvent(event);
            event->Release();
        }
        // Stop and Shutdown are each followed by a drain, so the work they schedule is timed and
        // finished before the producer is destroyed at the end of the body.
        producer.Stop();
        DrainQueueBenchJobs(jobs);
        producer.Shutdown();
        DrainQueueBenchJobs(jobs);
        // A queue that dropped events would look faster, so the count has to match exactly.
        if (producer.GetQueuedEvents() != (uint64_t)kQueueBenchEvents)
            state.SkipWithError("events lost");
        // Emptying the folder is not part of the measured work; the next pass starts without old
        // archives.
        state.PauseTiming();
        DeleteFileOrDirectory(folder.c_str(), true);
        CreateDirectory(core::string(folder.c_str()));
        state.ResumeTiming();
    }
    jobs.Destroy();
    DeleteFileOrDirectory(folder.c_str(), true);
    state.SetItemsProcessed((int64_t)state.iterations() * kQueueBenchEvents);
}
// The packing happens on the job thread, which the calling thread's CPU time would miss, hence
// real time.
BENCHMARK(BM_QueueAndArchiveEvents)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_OneFwritePerEvent(benchmark::State& state)
{
    const std::vector<std::string> texts = MakeQueueBenchTexts();
    const std::string folder = MakeQueueBenchFolder();
    const std::string path = folder + "/events";
    for (auto _ : state)
    {
        FILE* file = std::fopen(path.c_str(), "wb");
        for (const std::string& text : texts)
        {
            std::fwrite(text.data(), 1, text.size(), file);
            std::fputc('\n', file);
        }
        // Closing inside the loop puts the flush of the buffered texts into the measured time.
        std::fclose(file);
    }
    // The file goes first, because remove takes a directory only when it is empty.
    std::remove(path.c_str());
    std::remove(folder.c_str());
    state.SetItemsProcessed((int64_t)state.iterations() * kQueueBenchEvents);
}
BENCHMARK(BM_OneFwritePerEvent)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        reporter.PrintRatio("BM_QueueAndArchiveEvents", "BM_OneFwritePerEvent");
        const double queue = reporter.Seconds("BM_QueueAndArchiveEvents");
        const double plain = reporter.Seconds("BM_OneFwritePerEvent");
        // Each time covers all events of one iteration: 0.02 s would print as 2 us per event.
        if (queue > 0 && plain > 0)
            std::printf("us per event: queue and archive %.3f, one fwrite per event %.3f\n",
                        queue * 1e6 / kQueueBenchEvents, plain * 1e6 / kQueueBenchEvents);
    });
}
