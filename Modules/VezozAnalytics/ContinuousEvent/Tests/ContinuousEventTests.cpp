#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <deque>
#include <string>
#include <thread>
#include <vector>

#include <rapidjson/document.h>

#include "Modules/VezozAnalytics/ContinuousEvent/ContinuousEvent.h"
#include "Modules/VezozAnalytics/UserCustomEvent.h"
#include "Runtime/Logging/LogSystem.h"

namespace
{
    namespace CE = VezozEngine::Analytics::ContinuousEvent;

    // One submission, whichever of the owner's two routes it took. The custom flag tells them
    // apart; a custom record keeps prefix "" and version 0, because that route is not given them
    // separately.
    struct Submitted
    {
        std::string name;
        std::string prefix;
        uint32_t version = 0;
        bool custom = false;
        std::string parameters;
    };

    // Plays the manager's owner. Limits are flattened to text such as "a.every.v1=10000/1000", so
    // a whole sequence of registrations can be compared in one assertion.
    class RecordingOwner final : public CE::Owner
    {
    public:
        void SetRegisteredEventLimits(const core::string& eventName, uint32_t maxPerHour, uint32_t maxItems) override
        {
            limits.push_back(std::string(eventName.c_str()) + "=" + std::to_string(maxPerHour) + "/" + std::to_string(maxItems));
        }
        // Answers from a plain flag, so a test can switch refusal on and off between two updates.
        bool PassesEventLimit(const core::string&) override { return passLimit; }
        void SubmitCustomEvent(VezozEngine::Analytics::UserCustomEvent& event) override
        {
            // The strings are copied out here because the event belongs to the caller and is not
            // kept after the call.
            sent.push_back({event.GetName().c_str(), "", 0, true, event.GetParametersJson().c_str()});
        }
        void SubmitEventWithParameters(const core::string& eventName, const core::string& prefix, uint32_t version,
                                       const core::string& parametersJson) override
        {
            sent.push_back({eventName.c_str(), prefix.c_str(), version, false, parametersJson.c_str()});
        }

        bool passLimit = true;
        std::vector<std::string> limits;
        std::vector<Submitted> sent;
    };

    // A collector answering the values it is given, then repeating the last.
    template<class T>
    class ListCollector final : public CE::CollectorT<T>
    {
    public:
        explicit ListCollector(std::vector<T> values) : m_Values(values.begin(), values.end()) {}
        T Collect() override
        {
            // Counted before the value is chosen, so calls gives the number of samples taken even
            // after the list has run down.
            ++calls;
            // The last value is not popped, which is what makes it repeat: {2, 4} answers 2, 4, 4,
            // 4. An empty list answers T().
            if (m_Values.size() > 1)
            {
                const T value = m_Values.front();
                m_Values.pop_front();
                return value;
            }
            return m_Values.empty() ? T() : m_Values.front();
        }
        int calls = 0;

    private:
        std::deque<T> m_Values;
    };

    // Gives each event a new collector holding the full list, so two events on the same collector
    // name do not use up each other's samples.
    template<class T>
    class ListFactory final : public CE::Factory
    {
    public:
        explicit ListFactory(std::vector<T> values) : m_Values(std::move(values)) {}
        CE::EventData* CreateEventData(const EventDataConfig&) override
        {
            last = new ListCollector<T>(m_Values);
            CE::EventData* data = new CE::EventDataT<T>(last);
            // Drops the creation reference, leaving the event data as the holder. The pointer in
            // last is therefore borrowed and must not be used once that event is gone.
            last->Release();
            return data;
        }
        ListCollector<T>* last = nullptr;

    private:
        std::vector<T> m_Values;
    };

    // Builds a configuration from the fields these tests vary; interval and period are in the same
    // seconds that Update takes.
    EventDataConfig Config(const char* collector, float interval, float period, const char* thresholds = "",
                           bool custom = false)
    {
        EventDataConfig config;
        config.collectorName = collector;
        config.interval = interval;
        config.period = period;
        config.histogramThresholds = thresholds;
        config.custom = custom;
        return config;
    }

    // Hands the factory over to the manager and releases the local reference. The returned pointer
    // is borrowed and is good for reading last while the manager keeps the factory.
    template<class T>
    ListFactory<T>* Register(CE::Manager& manager, const char* collector, std::vector<T> values)
    {
        ListFactory<T>* factory = new ListFactory<T>(std::move(values));
        manager.RegisterCollector(collector, factory);
        factory->Release();
        return factory;
    }

    // One event sampling the values every frame and reporting after them.
    template<class T>
    std::string ReportOf(std::vector<T> values, const char* thresholds = "")
    {
        RecordingOwner owner;
        CE::Manager manager(&owner);
        // The count has to be read before the move below empties the vector.
        const size_t frames = values.size();
        Register(manager, "col", std::move(values));
        // Interval 0 samples at each Update, while a period of 1000 seconds is far beyond a few
        // frames of 0.01. The report therefore comes from Pause and covers the whole list.
        manager.ConfigureEvent("test.stat.v1", true, Config("col", 0.0f, 1000.0f, thresholds));
        for (size_t i = 0; i < frames; ++i)
            manager.Update(0.01f);
        manager.Pause();
        // With nothing sent the result is an empty string, in which Member finds no key and
        // answers "<missing>".
        return owner.sent.empty() ? std::string() : owner.sent.back().parameters;
    }

    // The text of one top-level member's value (an object value whole).
    std::string Member(const std::string& json, const std::string& key)
    {
        // A plain text search that takes the first match, so the key must not appear earlier
        // inside another member's value.
        const size_t at = json.find("\"" + key + "\":");
        if (at == std::string::npos)
            return "<missing>";
        // Skips the two quotes and the colon: for "count" the value begins 5 + 3 = 8 characters
        // after the match.
        const size_t begin = at + key.size() + 3;
        size_t end = begin;
        // An object ends at its first closing brace, which suits the flat histogram but would cut
        // a nested object short. Other values end at a comma or brace, so a string containing
        // either would be cut too.
        if (json[begin] == '{')
            end = json.find('}', begin) + 1;
        else
            while (end < json.size() && json[end] != ',' && json[end] != '}')
                ++end;
        return json.substr(begin, end - begin);
    }

    // A function-local static, because the log hook is a plain function and has no object of its
    // own to write to.
    std::vector<std::string>& ConsoleLines()
    {
        static std::vector<std::string> s_Lines;
        return s_Lines;
    }

    bool CaptureConsole(int, const char* format, va_list args)
    {
        char line[512];
        // Bounded by the buffer: a line longer than 511 characters is cut rather than overrunning
        // it.
        std::vsnprintf(line, sizeof(line), format, args);
        ConsoleLines().push_back(line);
        return false;
    }
}

TEST(ContinuousEvent, SamplesAtTheIntervalAndCarriesTheRemainder)
{
    RecordingOwner owner;
    CE::Manager manager(&owner);
    ListFactory<float>* factory = Register<float>(manager, "col", {1.0f});
    CE::EventData* everyFrame = manager.ConfigureEvent("a.every.v1", true, Config("col", 0.0f, 100.0f));
    ASSERT_NE(nullptr, everyFrame);
    // Must be read now, since the next ConfigureEvent makes the factory overwrite last with
    // another collector.
    ListCollector<float>* everyFrameCollector = factory->last;
    CE::EventData* perSecond = manager.ConfigureEvent("a.second.v1", true, Config("col", 1.0f, 100.0f));
    ListCollector<float>* perSecondCollector = factory->last;

    // A frame of 2.5 seconds gives one sample, not two, for a one-second interval, and 2.5 - 1.0 =
    // 1.5 is carried. The next frame reaches 1.51 and samples again, leaving 0.51; the third
    // reaches 0.52 and does not.
    manager.Update(2.5f);
    EXPECT_EQ(1, everyFrameCollector->calls);
    EXPECT_EQ(1, perSecondCollector->calls);
    EXPECT_FLOAT_EQ(1.5f, perSecond->GetIntervalElapsed());
    manager.Update(0.01f);
    EXPECT_EQ(2, everyFrameCollector->calls);
    EXPECT_EQ(2, perSecondCollector->calls) << "the remainder samples again at the next frame";
    manager.Update(0.01f);
    EXPECT_EQ(3, everyFrameCollector->calls);
    EXPECT_EQ(2, perSecondCollector->calls);
    EXPECT_TRUE(owner.sent.empty());
    // Configuring an event registers its hourly and item limits with the owner at once, in the
    // order of configuration.
    EXPECT_EQ((std::vector<std::string>{"a.every.v1=10000/1000", "a.second.v1=10000/1000"}), owner.limits);
}

TEST(ContinuousEvent, PeriodZeroReportsEveryFrameOnlyWhenConfiguredDirectly)
{
    RecordingOwner owner;
    CE::Manager manager(&owner);
    Register<float>(manager, "col", {3.0f});
    // Configurations that arrive in a document are held to stricter rules than direct calls: a
    // zero period, a period as small as 1e-8 and an empty collector name are dropped without being
    // parked.
    NamedLimitEventConfig document;
    document["doc.zero.v1"].continuousEventConfig = Config("col", 0.0f, 0.0f);
    document["doc.nocollector.v1"].continuousEventConfig = Config("", 0.0f, 5.0f);
    document["doc.tiny.v1"].continuousEventConfig = Config("col", 0.0f, 1e-8f);
    manager.ApplyEventConfigs(document);
    EXPECT_EQ(nullptr, manager.FindEvent("doc.zero.v1"));
    EXPECT_EQ(nullptr, manager.FindEvent("doc.tiny.v1"));
    EXPECT_EQ(0u, manager.GetPendingCount());

    // The same zero period is accepted here and makes each Update end a period, so three frames
    // send three reports.
    manager.ConfigureEvent("direct.zero.v3", true, Config("col", 0.0f, 0.0f));
    for (int i = 0; i < 3; ++i)
        manager.Update(0.02f);
    ASSERT_EQ(3u, owner.sent.size());
    EXPECT_EQ("zero", owner.sent[0].name);
    EXPECT_EQ("direct", owner.sent[0].prefix);
    EXPECT_EQ(3u, owner.sent[0].version);
    // The statistics start again after each report, so the third still counts a single sample.
    EXPECT_EQ("1", Member(owner.sent[2].parameters, "count"));
    EXPECT_EQ("3.0", Member(owner.sent[2].parameters, "mean"));
}

TEST(ContinuousEvent, VarianceAndIntegerMeansAsTheRunningUpdateGivesThem)
{
    struct Case
    {
        std::vector<float> samples;
        const char* variance;
    };
    // The divisor is one less than the sample count. For {2, 4, 6} the mean is 4, the squared
    // deviations add up to 4 + 0 + 4 = 8, and 8 / 2 = 4.0; a lone sample gives 0.0 instead of
    // dividing by zero.
    const Case cases[] = {{{5.0f}, "0.0"}, {{2.0f, 4.0f}, "2.0"}, {{2.0f, 4.0f, 6.0f}, "4.0"}};
    for (const Case& c : cases)
        EXPECT_EQ(c.variance, Member(ReportOf(c.samples), "variance")) << c.samples.size() << " samples";

    // 7 + 1 / 2 truncates to 7; the second moment is 1 x 1.
    const std::string sevenEight = ReportOf<int>({7, 8});
    EXPECT_EQ("7", Member(sevenEight, "mean"));
    EXPECT_EQ("1", Member(sevenEight, "variance"));
    EXPECT_EQ("7", Member(sevenEight, "min"));
    EXPECT_EQ("8", Member(sevenEight, "max"));

    // The reset maximum of int is -2147483647, which INT_MIN never beats.
    const std::string lowest = ReportOf<int>({INT_MIN, INT_MIN, INT_MIN}, "0");
    EXPECT_EQ("-2147483647", Member(lowest, "max"));
    EXPECT_EQ("-2147483648", Member(lowest, "min"));
    // The first sample sets the mean to INT_MIN and the later ones differ from it by 0, so nothing
    // moves it.
    EXPECT_EQ("-2147483648", Member(lowest, "mean"));
    // INT_MIN lies below the lowest threshold, -2147483647, and still counts in that bucket.
    EXPECT_EQ("{\"-2147483647\":3}", Member(lowest, "histogram"));

    // Extremes wrap in unsigned arithmetic (the sanitizer run checks that
    // nothing overflows as a signed value).
    const std::string wide = ReportOf<int>({INT_MAX, INT_MIN, INT_MAX, INT_MIN});
    // The other statistics have wrapped by now and mean nothing, so the count alone is compared.
    EXPECT_EQ("4", Member(wide, "count"));
    const std::string huge = ReportOf<unsigned long long>({~0ull, 0, ~0ull, 1, ~0ull - 5});
    EXPECT_EQ("5", Member(huge, "count"));
    EXPECT_EQ("0", Member(huge, "min"));
    EXPECT_EQ("-1", Member(huge, "max")) << "64-bit values are written as signed integers";
}

TEST(ContinuousEvent, HistogramThresholdsAndBuckets)
{
    // Parsing keeps the written order; sorting is left to the step that sets the thresholds on the
    // event.
    EXPECT_EQ((std::vector<float>{10.0f, 5.0f, 20.0f}), CE::ParseThresholds<float>("10,5,20"));
    EXPECT_EQ((std::vector<float>{1.0f, 0.0f}), CE::ParseThresholds<float>("1, 2")) << "floats skip no blank";
    EXPECT_EQ((std::vector<int>{1, 2}), CE::ParseThresholds<int>("1, 2"));
    // For integers an empty entry between commas, or after the last one, is passed over instead of
    // read as 0.
    EXPECT_EQ((std::vector<int>{1, 2}), CE::ParseThresholds<int>("1,,2,"));
    // An unsigned type cannot hold -3, and the entry becomes 0.
    EXPECT_EQ((std::vector<unsigned long long>{0, 7}), CE::ParseThresholds<unsigned long long>("-3,7"));

    ListCollector<float>* collector = new ListCollector<float>({0.0f});
    CE::EventDataT<float> floats(collector);
    collector->Release();
    floats.Configure("f.hist.v1", true, Config("col", 0.0f, 1.0f, "10,5,20"));
    // Setting the thresholds sorts them and puts the type's lowest value in front, so three
    // thresholds make four buckets.
    EXPECT_EQ((std::vector<float>{-FLT_MAX, 5.0f, 10.0f, 20.0f}), floats.GetThresholds());
    // A bucket takes samples above the previous threshold and up to its own, and the last one also
    // takes what lies beyond it. So -3 and 5 count under 5, 7 and 10 under 10, and 20 and 25 under
    // 20, leaving the lowest bucket at 0.
    for (float sample : {-3.0f, 5.0f, 7.0f, 10.0f, 20.0f, 25.0f})
        floats.AddToHistogram(sample);
    EXPECT_EQ((std::vector<int32_t>{0, 2, 2, 2}), floats.GetBucketCounts());
    // Empty buckets are left out, and the keys come in text order, which places "5.000000" after
    // "20.000000".
    EXPECT_EQ("{\"10.000000\":2,\"20.000000\":2,\"5.000000\":2}",
              Member(ReportOf<float>({-3.0f, 5.0f, 7.0f, 10.0f, 20.0f, 25.0f}, "10,5,20"), "histogram"));

    // The nine frame-time thresholds of performance reporting.
    ListCollector<unsigned long long>* frames = new ListCollector<unsigned long long>({0});
    CE::EventDataT<unsigned long long> times(frames);
    frames->Release();
    const unsigned long long nine[] = {1000, 250, 142, 66, 33, 22, 16, 11, 8};
    // Given in descending order, these come back ascending with 0 in front, the lowest unsigned
    // value.
    times.SetHistogramThresholds(9, nine);
    EXPECT_EQ((std::vector<unsigned long long>{0, 8, 11, 16, 22, 33, 66, 142, 250, 1000}), times.GetThresholds());
    for (unsigned long long sample : {0ull, 17ull, 1000ull, 5000ull})
        times.AddToHistogram(sample);
    // 0 falls in the lowest bucket, 17 lies above 16 and counts under 22, and both 1000 and 5000
    // land in the last.
    EXPECT_EQ((std::vector<int32_t>{1, 0, 0, 0, 1, 0, 0, 0, 0, 2}), times.GetBucketCounts());
    // A count of zero removes the lowest bucket as well, which switches the histogram off.
    times.SetHistogramThresholds(0, nine);
    EXPECT_TRUE(times.GetThresholds().empty());

    // Two equal thresholds write one key: the first bucket's count while it
    // has one, the second's only when the first is empty.
    EXPECT_EQ("{\"-2147483647\":1,\"3\":1}", Member(ReportOf<int>({-2147483647, 2, 9, 9}, "3,3"), "histogram"));
    EXPECT_EQ("{\"3\":2}", Member(ReportOf<int>({9, 9}, "3,3"), "histogram"));
    // A NaN sample counts in the lowest bucket and moves neither bound.
    const std::string withNan = ReportOf<float>({NAN, 4.0f}, "1");
    EXPECT_EQ("{\"-340282346638528859811704183484516925440.000000\":1,\"1.000000\":1}", Member(withNan, "histogram"));
    EXPECT_EQ("4.0", Member(withNan, "max"));
}

// Every report parses as JSON: a statistic a NaN or infinite sample leaves
// without a number is written as null.
TEST(ContinuousEvent, StatisticsWithoutANumberAreWrittenAsNull)
{
    // A NaN spoils the mean wherever it comes in the list but leaves the maximum to the real
    // samples. An infinite sample becomes the maximum itself, so both are null.
    const struct { std::string report; const char* mean; const char* max; } cases[] = {
        {ReportOf<float>({NAN, 4.0f}), "null", "4.0"},
        {ReportOf<double>({4.0, NAN}), "null", "4.0"},
        {ReportOf<float>({INFINITY, 1.0f}), "null", "null"},
        {ReportOf<double>({2.0, 4.0}), "3.0", "4.0"},
    };
    for (const auto& c : cases)
    {
        rapidjson::Document parsed;
        // With its default flags rapidjson rejects a bare nan or inf, so a clean parse shows that
        // neither was written.
        parsed.Parse(c.report.c_str());
        EXPECT_FALSE(parsed.HasParseError()) << c.report;
        EXPECT_EQ(c.mean, Member(c.report, "mean")) << c.report;
        EXPECT_EQ(c.max, Member(c.report, "max")) << c.report;
    }
}

TEST(ContinuousEvent, ConfigurationsPendingReconfiguredAndDisabled)
{
    RecordingOwner owner;
    CE::Manager manager(&owner);
    ConsoleLines().clear();
    SetLogOutputHook(&CaptureConsole);
    EXPECT_EQ(nullptr, manager.ConfigureEvent("p.wait.v1", true, Config("later", 1.0f, 2.0f)));
    EXPECT_EQ(nullptr, manager.ConfigureEvent("p.wait.v1", true, Config("later", 1.0f, 2.0f)));
    // The identical repeat above is logged and not parked again, while this one differs in its
    // period and is parked beside the first, which makes two.
    EXPECT_EQ(nullptr, manager.ConfigureEvent("p.wait.v1", true, Config("later", 1.0f, 2.5f)));
    // Unhooked before the assertions, so that later log lines do not end up in the captured list.
    SetLogOutputHook(nullptr);
    EXPECT_EQ(2u, manager.GetPendingCount());
    EXPECT_EQ((std::vector<std::string>{"ContinuousEvent::Manager : already have a pending event config for collector named later\n"}),
              ConsoleLines());
    Register<float>(manager, "later", {1.0f});
    manager.Update(5.0f);
    EXPECT_EQ(nullptr, manager.FindEvent("p.wait.v1")) << "registering does not apply what was parked";

    // The first collector stays; the configuration's other fields follow.
    ListFactory<float>* first = Register<float>(manager, "first", {1.0f});
    Register<float>(manager, "second", {2.0f});
    // The name is already taken, and the earlier factory stays in use: the event below is built by
    // it and later reports a mean of 1.0, not 99.
    Register<float>(manager, "first", {99.0f});
    CE::EventData* data = manager.ConfigureEvent("p.keep.v1", false, Config("first", 0.0f, 1.0f));
    ListCollector<float>* used = first->last;
    // Reconfiguring returns the same object, so pointers to the event and its collector remain
    // good.
    EXPECT_EQ(data, manager.ConfigureEvent("p.keep.v1", false, Config("second", 0.0f, 0.5f)));
    EXPECT_FLOAT_EQ(0.5f, data->GetPeriod());
    manager.Update(1.0f);
    EXPECT_EQ(0, used->calls) << "a disabled event takes no sample";
    // Time does not gather while an event is disabled, so enabling it starts a full period instead
    // of reporting at once.
    EXPECT_FLOAT_EQ(0.0f, data->GetPeriodElapsed());
    NamedLimitEventConfig document;
    document["p.keep.v1"].enabled = true;
    document["p.keep.v1"].continuousEventConfig = Config("second", 0.0f, 0.5f);
    manager.ApplyEventConfigs(document);
    // 0.6 seconds passes the period of 0.5, and the sample is taken before the period is checked,
    // so one Update both samples and reports.
    manager.Update(0.6f);
    EXPECT_EQ(1, used->calls);
    ASSERT_EQ(1u, owner.sent.size());
    EXPECT_EQ("1.0", Member(owner.sent[0].parameters, "mean"));

    // A refused report is dropped and the statistics start again.
    owner.passLimit = false;
    manager.Update(0.6f);
    EXPECT_EQ(1u, owner.sent.size());
    EXPECT_EQ(0, static_cast<CE::EventDataT<float>*>(data)->GetCount());
    // A period without a sample sends nothing.
    owner.passLimit = true;
    // With an interval of 100 seconds no sample falls due, so the period ends with a count of 0.
    manager.ConfigureEvent("p.keep.v1", true, Config("second", 100.0f, 0.5f));
    manager.Update(0.6f);
    EXPECT_EQ(1u, owner.sent.size());
}

TEST(ContinuousEvent, EventNamesSplitIntoPrefixNameAndVersion)
{
    struct Case
    {
        const char* full;
        const char* prefix;
        const char* name;
        uint32_t version;
    };
    // Without a dot the whole text is the name and the version defaults to 1. Empty parts are
    // skipped, so "a..b" still gives a and b. The leading v is optional, parts after the third are
    // ignored, and a version that is negative or not a number becomes 0.
    const Case cases[] = {
        {"nodots", "", "nodots", 1},
        {"perf.frame_delta_time_ms.v1", "perf", "frame_delta_time_ms", 1},
        {"a.b.v12.ignored", "a", "b", 12},
        {"a.b.abc", "a", "b", 0},
        {"a..b", "a", "b", 1},
        {"a.b.v-3", "a", "b", 0},
        {"a.b. 7", "a", "b", 7},
    };
    for (const Case& c : cases)
    {
        const CE::EventNameParts parts = CE::SplitEventName(c.full);
        EXPECT_STREQ(c.prefix, parts.prefix.c_str()) << c.full;
        EXPECT_STREQ(c.name, parts.name.c_str()) << c.full;
        EXPECT_EQ(c.version, parts.version) << c.full;
    }
}

TEST(ContinuousEvent, CustomReportsAndTheLifecycle)
{
    RecordingOwner owner;
    CE::Manager manager(&owner);
    manager.Initialize();
    Register<float>(manager, "col", {2.0f, 4.0f});
    manager.ConfigureEvent("game.custom_stat.v2", true, Config("col", 0.0f, 60.0f, "", true));
    manager.Update(0.5f);
    manager.Update(0.5f);
    // Reports the two samples early; the period of 60 seconds has not passed.
    manager.Pause();
    ASSERT_EQ(1u, owner.sent.size());
    EXPECT_TRUE(owner.sent[0].custom);
    EXPECT_EQ("custom_stat", owner.sent[0].name);
    EXPECT_EQ("2", Member(owner.sent[0].parameters, "count"));
    // Two frames of 0.5 seconds make 1000 ms, not the 60000 of the configured period.
    EXPECT_EQ("1000", Member(owner.sent[0].parameters, "elapsed_time_ms")) << "the part of the period passed";
    EXPECT_EQ("<missing>", Member(owner.sent[0].parameters, "histogram"));

    // Start resets everything, the elapsed times too; Stop reports once more
    // and then holds nothing.
    manager.Start();
    CE::EventData* data = manager.FindEvent("game.custom_stat.v2");
    EXPECT_EQ(0, static_cast<CE::EventDataT<float>*>(data)->GetCount());
    EXPECT_FLOAT_EQ(0.0f, data->GetPeriodElapsed());
    // Leaves one sample waiting, without which Stop would have nothing to report.
    manager.Update(0.25f);
    manager.Stop();
    EXPECT_EQ(2u, owner.sent.size());
    EXPECT_FALSE(manager.IsInitialized());
    EXPECT_EQ(nullptr, manager.FindEvent("game.custom_stat.v2"));
    EXPECT_EQ(nullptr, manager.FindTypeFactory("System.Single"));
    // A second Stop must be harmless: the events are gone, so no further report is sent.
    manager.Stop();
    EXPECT_EQ(2u, owner.sent.size());
}

TEST(ContinuousEvent, TypeFactoriesAndConfigurationsFromAnotherThread)
{
    RecordingOwner owner;
    CE::Manager manager(&owner);
    for (const char* type : {"System.Single", "System.Double", "System.Int32", "System.Int64"})
        EXPECT_NE(nullptr, manager.FindTypeFactory(type)) << type;
    EXPECT_EQ(nullptr, manager.FindTypeFactory("System.Int16"));

    Register<float>(manager, "col", {1.0f});
    NamedLimitEventConfig document;
    document["t.thread.v1"].continuousEventConfig = Config("col", 0.0f, 10.0f);
    // Joined before the checks, so the result depends on the handover and not on timing.
    std::thread worker([&] { manager.ApplyEventConfigs(document); });
    worker.join();
    EXPECT_EQ(nullptr, manager.FindEvent("t.thread.v1")) << "handed over to the main thread";
    // Update first applies the configurations handed over and then samples, so the new event
    // already has one sample from this same frame.
    manager.Update(0.1f);
    ASSERT_NE(nullptr, manager.FindEvent("t.thread.v1"));
    EXPECT_EQ(1, static_cast<CE::EventDataT<float>*>(manager.FindEvent("t.thread.v1"))->GetCount());
}
