#include <gtest/gtest.h>

#include "testing/EngineTestEnvironment.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Modules/VezozAnalytics/CrashReportRecord.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
    std::vector<std::string> Messages(const dynamic_array<CrashLogEntry>& entries)
    {
        std::vector<std::string> texts;
        for (const CrashLogEntry& e : entries)
            texts.push_back(e.message.c_str());
        return texts;
    }

    void AddNumbered(CrashLogBuffer& ring, int count)
    {
        for (int i = 1; i <= count; ++i)
            ring.Add(std::to_string(i).c_str(), i * 10, (uint32_t)i, 3);
    }
}

TEST(CrashLogBuffer, TheSnapshotIsOldestFirstBeforeAndAfterTheRingWraps)
{
    const struct
    {
        size_t capacity;
        int added;
        std::vector<std::string> snapshot;
        bool wrapped;
        int32_t next;
    } cases[] = {
        {3, 0, {}, false, 0},
        {3, 2, {"1", "2"}, false, 2},
        {3, 3, {"1", "2", "3"}, true, 0},
        {3, 5, {"3", "4", "5"}, true, 2},
        {0, 4, {}, false, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.capacity << " slots, " << c.added << " added");
        CrashLogBuffer ring;
        ring.SetCapacity(c.capacity);
        AddNumbered(ring, c.added);
        EXPECT_EQ(Messages(ring.Snapshot()), c.snapshot);
        EXPECT_EQ(ring.IsWrappedUnlocked(), c.wrapped);
        EXPECT_EQ(ring.GetNextPositionUnlocked(), c.next);
    }
    CrashLogBuffer ring;
    EXPECT_EQ(ring.GetCapacity(), 10u) << "made with ten slots";
    ring.Add(std::string(1500, 'x').c_str(), 7, 8, 2);
    const dynamic_array<CrashLogEntry> kept = ring.Snapshot();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].message.size(), 1024u) << "a message is cut to 1024 bytes";
    EXPECT_EQ(kept[0].timeStamp, 7);
    EXPECT_EQ(kept[0].frame, 8u);
    EXPECT_EQ(kept[0].logType, 2);
}

TEST(CrashLogBuffer, ANewCapacityKeepsTheNewestEntriesFromSlotZero)
{
    const struct
    {
        int added;
        size_t capacity;
        std::vector<std::string> snapshot;
        bool wrapped;
        int32_t next;
        size_t slots;
    } cases[] = {
        {5, 2, {"4", "5"}, true, 0, 2},              // wrapped ring shrunk
        {2, 6, {"1", "2"}, false, 2, 6},             // grown
        {2, 2, {"1", "2"}, true, 0, 2},              // the kept entries fill every slot
        {3, 80, {"1", "2", "3"}, false, 3, 50},      // at most 50 slots
        {3, 0, {}, false, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.added << " added, capacity " << c.capacity);
        CrashLogBuffer ring;
        ring.SetCapacity(3);
        AddNumbered(ring, c.added);
        ring.SetCapacity(c.capacity);
        EXPECT_EQ(Messages(ring.Snapshot()), c.snapshot);
        EXPECT_EQ(ring.IsWrappedUnlocked(), c.wrapped);
        EXPECT_EQ(ring.GetNextPositionUnlocked(), c.next);
        EXPECT_EQ(ring.GetCapacity(), c.slots);
    }
}

TEST(CrashReportingService, TheEngineLogFillsTheRingOnlyWhileEnabledAndNeverWithExceptions)
{
    // The program's web request cases start the engine, whose module holds a
    // service of its own; this one must be the only one.
    StoppedEngineScope stopped;
    CrashReportingService service;
    ASSERT_EQ(CrashReportingService::Get(), &service);
    LogString("before configuration");
    EXPECT_TRUE(service.GetLogBuffer().Snapshot().empty()) << "not started yet";

    service.ApplySettings({true, 4});
    EXPECT_TRUE(service.IsStarted());
    EXPECT_EQ(service.GetLogBuffer().GetCapacity(), 4u);
    const uint64_t before = GetEventTimestampMs();
    LogString("a log line");
    WarningString("a warning");
    service.OnLogEntry("an exception", kLogTypeException);
    const dynamic_array<CrashLogEntry> kept = service.GetLogBuffer().Snapshot();
    ASSERT_EQ(Messages(kept), (std::vector<std::string>{"a log line", "a warning"}));
    EXPECT_EQ(kept[0].logType, kLogTypeLog);
    EXPECT_EQ(kept[1].logType, kLogTypeWarning);
    EXPECT_GE((uint64_t)kept[0].timeStamp, before);
    EXPECT_LE((uint64_t)kept[1].timeStamp, GetEventTimestampMs());
    EXPECT_EQ(kept[0].frame, 0u) << "no time manager";

    service.ApplySettings({true, 51});
    EXPECT_EQ(service.GetLogBuffer().GetCapacity(), 4u) << "a size above 50 leaves the capacity";
    service.ApplySettings({false, 2});
    EXPECT_EQ(service.GetLogBuffer().GetCapacity(), 4u) << "disabled settings change nothing else";
    LogString("while disabled");
    EXPECT_EQ(service.GetLogBuffer().Snapshot().size(), 2u);
}

// The thread sanitizer build reports a race here if the flags are plain.
TEST(CrashReportingService, SettingsChangeWhileAnotherThreadLogs)
{
    CrashReportingService service;
    std::atomic<bool> stop{false};
    std::thread logger([&] {
        while (!stop.load())
            service.OnLogEntry("from a worker", kLogTypeLog);
    });
    for (int i = 0; i < 2000; ++i)
        service.ApplySettings({(i & 1) == 0, 4});
    stop.store(true);
    logger.join();
    EXPECT_FALSE(service.IsEnabled());
    EXPECT_LE(service.GetLogBuffer().Snapshot().size(), 4u);
}

TEST(CrashReportingService, EventTimestampsNeverGoBack)
{
    uint64_t last = GetEventTimestampMs();
    EXPECT_GT(last, 1700000000000ull) << "milliseconds since 1970";
    for (int i = 0; i < 1000; ++i)
    {
        const uint64_t now = GetEventTimestampMs();
        ASSERT_GE(now, last);
        last = now;
    }
}
