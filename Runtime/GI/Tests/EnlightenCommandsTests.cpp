/*
 * Tests that commands posted to the update manager reach the system or probe set with the given
 * guid and no other, that the guid searches return the right index, and that a worker drains its
 * batch unless told to stop. A small manager wrapper lets the same checks run with and without a
 * worker thread, and the fake runner and stop query count what the worker loop does.
 */
#include <gtest/gtest.h>

#include "Runtime/GI/Tests/GITestSupport.h"

#include <atomic>
#include <vector>

#include "Runtime/GI/Enlighten/EnlightenCommands.h"

// The kit's names stay inside this file's namespace, away from the batch
// files compiled after it.
namespace gi_commands_tests
{
using namespace Enlighten;

using gitest::Key;

namespace
{

struct Manager
{
    UpdateManagerProperties properties;
    CpuUpdateManager* manager;
    explicit Manager(bool threaded)
    {
        properties.m_Threaded = threaded;
        manager = new CpuUpdateManager(properties);
    }
    ~Manager() { delete manager; }
    CpuSystem* AddSystem(const Hash128& guid)
    {
        CpuSystem* system = manager->AllocateSystem(ToGeoGuid(guid), nullptr);
        manager->EnqueueAddSystem(system);
        return system;
    }
};
} // namespace

TEST(EnlightenCommands, ParametersReachOnlyRegisteredSystems)
{
    for (bool threaded : {false, true})
    {
        SCOPED_TRACE(threaded ? "threaded worker" : "worker without a thread");
        Manager m(threaded);
        CpuSystem* system = m.AddSystem(Key(3));
        m.AddSystem(Key(5));
        // Both systems are registered before the removal is queued, so key 5 stands for a removed
        // system and key 4 for one that was not added.
        m.manager->FlushCommands();
        m.manager->EnqueueRemoveSystem(ToGeoGuid(Key(5)));

        PostSystemGuidParameter(m.manager, Key(3), &BaseSystem::SetEnvironmentId, Key(42, 1));
        PostSystemGuidParameter(m.manager, Key(4), &BaseSystem::SetEnvironmentId, Key(43));
        PostSystemGuidParameter(m.manager, Key(5), &BaseSystem::SetEnvironmentId, Key(44));
        SystemAlbedoData albedo;
        albedo.m_Changed = true;
        PostSystemAlbedoData(m.manager, Key(3), &BaseSystem::SetAlbedoData, albedo);
        // With a thread the posts may still be queued, so the results are read after a flush.
        if (threaded)
            m.manager->FlushCommands();
        // Without a thread the post has executed before it returned.
        EXPECT_EQ(ToHash128(system->GetEnvironmentId()), Key(42, 1));
        EXPECT_TRUE(system->GetAlbedoData().m_Changed);
        EXPECT_EQ(m.manager->GetBaseWorker().GetSystemCount(), 1);
    }
}

TEST(EnlightenCommands, ProbeSetParameters)
{
    Manager m(false);
    float output[27 * 2] = {};
    BaseProbeSet* probes = m.manager->AllocateProbeSet(ToGeoGuid(Key(8)), 2, output);
    m.manager->EnqueueAddProbeSet(probes);
    PostProbeSetGuidParameter(m.manager, Key(8), &BaseProbeSet::SetEnvironmentId, Key(77));
    // Key 3 names no probe set here, so 78 must not replace the 77 posted before it.
    PostProbeSetGuidParameter(m.manager, Key(3), &BaseProbeSet::SetEnvironmentId, Key(78));
    EXPECT_EQ(ToHash128(probes->GetEnvironmentId()), Key(77));
}

TEST(EnlightenCommands, GuidSearches)
{
    // The array has one element because C++ allows no empty one; the count of 0 is what makes it
    // empty.
    const Geo::GeoGuid none[1] = {};
    EXPECT_EQ(LowerBoundGuidIndex(none, 0, ToGeoGuid(Key(1))), 0);
    EXPECT_EQ(FindGuidIndex(none, 0, ToGeoGuid(Key(1))), -1);

    const Geo::GeoGuid keys[3] = {ToGeoGuid(Key(1)), ToGeoGuid(Key(3)), ToGeoGuid(Key(5))};
    struct Case
    {
        uint64_t first;
        int32_t lowerBound;
        int32_t found;
    };
    // Key 4 lies after 1 and 3, so its insertion point is 2; key 6 is past the last and gives the
    // count, 3.
    for (const Case& c : {Case{0, 0, -1}, Case{1, 0, 0}, Case{2, 1, -1}, Case{3, 1, 1}, Case{4, 2, -1}, Case{5, 2, 2}, Case{6, 3, -1}})
    {
        EXPECT_EQ(LowerBoundGuidIndex(keys, 3, ToGeoGuid(Key(c.first))), c.lowerBound) << c.first;
        EXPECT_EQ(FindGuidIndex(keys, 3, ToGeoGuid(Key(c.first))), c.found) << c.first;
    }
    // Larger arrays: every key found, every gap gives its insertion point.
    for (int32_t n = 1; n <= 40; ++n)
    {
        std::vector<Geo::GeoGuid> sorted;
        for (int32_t i = 0; i < n; ++i)
            sorted.push_back(ToGeoGuid(Key(uint64_t(2 * i + 2))));
        for (int32_t i = 0; i <= 2 * n + 2; ++i)
        {
            // The keys are 2, 4 up to 2n, so the insertion point is the number of keys below i:
            // for i = 5 those are 2 and 4, giving 2.
            const int32_t expected = i <= 2 ? 0 : std::min((i - 1) / 2, n);
            ASSERT_EQ(LowerBoundGuidIndex(sorted.data(), n, ToGeoGuid(Key(uint64_t(i)))), expected) << n << " " << i;
            // An even i in range is the key at i / 2 - 1, so 6 sits at index 2.
            ASSERT_EQ(FindGuidIndex(sorted.data(), n, ToGeoGuid(Key(uint64_t(i)))), i % 2 == 0 && i >= 2 && i <= 2 * n ? i / 2 - 1 : -1);
        }
    }
}

namespace
{
struct Batch : ITaskRunner
{
    int32_t left;
    std::vector<int32_t> ran;
    explicit Batch(int32_t count) : left(count) {}
    bool RunNextTask(int32_t threadIndex) override
    {
        if (left == 0)
            return false;
        --left;
        ran.push_back(threadIndex);
        return true;
    }
};
struct StopAfter : IStopQuery
{
    int32_t calls = 0;
    int32_t after;
    explicit StopAfter(int32_t n) : after(n) {}
    bool ShouldStop() override { return ++calls >= after; }
};
} // namespace

TEST(EnlightenCommands, RunWorkerTasksDrainsTheBatchUnlessStopped)
{
    Batch batch(5);
    TaskRecord record;
    record.m_Runner = &batch;
    record.m_ThreadIndex = 2;
    RunWorkerTasks(record);
    EXPECT_EQ(batch.ran, (std::vector<int32_t>{2, 2, 2, 2, 2}));

    Batch stopped(5);
    StopAfter stop(2);
    record.m_Runner = &stopped;
    record.m_StopQuery = &stop;
    RunWorkerTasks(record);
    // The query answers false, then true. Two tasks run because it is asked after each task; asked
    // before each, it would let through one.
    EXPECT_EQ(stopped.ran.size(), 2u);
}
} // namespace gi_commands_tests
