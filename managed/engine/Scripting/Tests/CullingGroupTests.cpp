/*
 * Checks how state changes of a culling group reach the managed callback and when the native group
 * is freed. The first tests pass a ready-made event array straight to SendEvents. The later ones
 * pair a managed group with a native one, cull three spheres against a single plane and compare
 * the events collected in received, which grows until a test clears it. The native group ends
 * through Dispose, or through the managed finaliser followed by a cull.
 */
#include "managed/engine/Scripting/CullingGroup.h"

#include <thread>

#include "Runtime/Camera/CullingGroup.h"
#include "Runtime/Camera/CullingParameters.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace CullingGroupTestsFile
{

using VezozEngine::CullingGroup;
using VezozEngine::CullingGroupEvent;

namespace
{
    class CullingGroupEvents : public EngineTest::EngineFixture
    {
    protected:
        // The indices 3 and 7 differ from the array positions 0 and 1, so a callback given
        // positions in place of m_Index would be noticed.
        CullingGroupEvent events[2] = {{3, 0, 1, {0, 0}}, {7, 1, 0, {0, 0}}};
        mrt::Ref<CullingGroup> group = mrt::New<CullingGroup>();
        std::vector<int32_t> delivered;
    };
}

TEST_F(CullingGroupEvents, EachEventReachesTheCallbackInOrder)
{
    std::vector<int32_t>* sink = &delivered;
    group->set_onStateChanged(CullingGroup::StateChanged::FromCallable([sink](CullingGroupEvent e) { sink->push_back(e.m_Index); }));
    CullingGroup::SendEvents(group, events, 2);
    EXPECT_EQ(delivered, (std::vector<int32_t>{3, 7}));
}

TEST_F(CullingGroupEvents, NoCountOrNoCallbackCallsNothing)
{
    std::vector<int32_t>* sink = &delivered;
    // No callback is set yet, so both events are dropped without an error. The later calls have a
    // callback but a count of 0 or -1, and with -1 the null array is not read.
    CullingGroup::SendEvents(group, events, 2);
    group->set_onStateChanged(CullingGroup::StateChanged::FromCallable([sink](CullingGroupEvent e) { sink->push_back(e.m_Index); }));
    CullingGroup::SendEvents(group, events, 0);
    CullingGroup::SendEvents(group, nullptr, -1);
    EXPECT_TRUE(delivered.empty());
    // A null group throws even though the count of 0 leaves nothing to deliver.
    EXPECT_THROW(CullingGroup::SendEvents(nullptr, events, 0), mrt::NullReferenceException::Throwable);
}

TEST_F(CullingGroupEvents, ACallbackThatClearsItselfStopsTheBatchWithANullReference)
{
    // A plain pointer, because a Ref captured by the group's own callback would make the group
    // keep itself alive.
    CullingGroup* raw = group.Get();
    std::vector<int32_t>* sink = &delivered;
    group->set_onStateChanged(CullingGroup::StateChanged::FromCallable([raw, sink](CullingGroupEvent e) {
        sink->push_back(e.m_Index);
        // Takes effect within the running batch: event 3 has been delivered, and the turn of event
        // 7 finds no callback and throws.
        raw->set_onStateChanged(nullptr);
    }));
    EXPECT_THROW(CullingGroup::SendEvents(group, events, 2), mrt::NullReferenceException::Throwable);
    EXPECT_EQ(delivered, (std::vector<int32_t>{3})) << "the second event is not delivered";
}

namespace
{
    // A managed group over a native one, as a create binding would pair them.
    class CullingGroupReports : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineTest::EngineFixture::SetUp();
            native = CreateCullingGroup();
            // The two sides are linked both ways: the native group needs the managed one to
            // deliver events, and the managed one needs m_Ptr to dispose of the native group. The
            // native side gets a bare pointer here, so the Ref in the fixture decides the managed
            // object's lifetime.
            native->SetManagedObject(managed.Get());
            managed->m_Ptr = native;
            std::vector<CullingGroupEvent>* sink = &received;
            managed->set_onStateChanged(
                CullingGroup::StateChanged::FromCallable([sink](CullingGroupEvent e) { sink->push_back(e); }));
            native->SetBoundingSpheres(spheres, 3);
            native->SetTargetCamera(kCamera);
            native->SetActive(true);
        }
        void TearDown() override
        {
            // Skipped when the test has already disposed of the group or moved the managed
            // reference away.
            if (managed && managed->m_Ptr != nullptr)
                managed->Dispose();
            EngineTest::EngineFixture::TearDown();
        }
        // Nothing beyond x = limit is visible.
        static RendererCullingParameters PlaneAt(float limit)
        {
            RendererCullingParameters p;
            // The normal points towards negative x, so the signed distance is limit - x. With a
            // limit of 2, the sphere at x = 5 gets -3, which is further out than its radius of 1,
            // and is culled.
            p.cullingPlanes[0] = Plane(Vector3f(-1.0f, 0.0f, 0.0f), limit);
            p.cullingPlaneCount = 1;
            return p;
        }
        static constexpr int32_t kCamera = 9191;
        // Four floats for each sphere, centre then radius: radius 1 at x = 0, 5 and 20.
        float spheres[12] = {0, 0, 0, 1, 5, 0, 0, 1, 20, 0, 0, 1};
        mrt::Ref<CullingGroup> managed = mrt::New<CullingGroup>();
        ::CullingGroup* native = nullptr;
        std::vector<CullingGroupEvent> received;
    };

    struct Expected
    {
        int32_t index;
        uint8_t previous, current;
    };
    void ExpectEvents(const std::vector<CullingGroupEvent>& events, std::initializer_list<Expected> expected)
    {
        // On a mismatch this leaves the helper before events[i] can run past the end. The calling
        // test carries on.
        ASSERT_EQ(events.size(), expected.size());
        size_t i = 0;
        for (const Expected& e : expected)
        {
            EXPECT_EQ(events[i].m_Index, e.index) << i;
            EXPECT_EQ(events[i].m_PrevState, e.previous) << i;
            EXPECT_EQ(events[i].m_ThisState, e.current) << i;
            ++i;
        }
    }
}

TEST_F(CullingGroupReports, SendEventsReceivesTheChangedEntriesInIndexOrder)
{
    CullCullingGroups(GetCullingGroupList(), PlaneAt(10.0f), kCamera);
    // 0x80 is the state of a visible sphere here. The one at x = 20 lies beyond 10, keeps 0x00 and
    // so gives no event.
    ExpectEvents(received, {{0, 0x00, 0x80}, {1, 0x00, 0x80}});
    received.clear();
    // The became-visible pass first, then the rest; nothing is told twice.
    CullCullingGroups(GetCullingGroupList(), PlaneAt(2.0f), kCamera);
    ExpectEvents(received, {{1, 0x80, 0x00}});
    received.clear();
    CullCullingGroups(GetCullingGroupList(), PlaneAt(30.0f), kCamera);
    ExpectEvents(received, {{1, 0x00, 0x80}, {2, 0x00, 0x80}});
    received.clear();
    CullCullingGroups(GetCullingGroupList(), PlaneAt(30.0f), kCamera);
    EXPECT_TRUE(received.empty());
    // Another camera culls the group only when it is bound to none that lives; it is told nothing.
    CullCullingGroups(GetCullingGroupList(), PlaneAt(-5.0f), kCamera + 1);
    EXPECT_TRUE(received.empty());
    // The cull did reach the group: sphere 0 lies beyond x = -5 and went from 0x80 to 0x00,
    // although no event was sent.
    EXPECT_EQ(native->GetState(0), 0x00);
}

TEST_F(CullingGroupReports, DisposeLeavesTheActiveList)
{
    const int before = ::CullingGroup::GetLiveCount();
    managed->Dispose();
    EXPECT_EQ(managed->m_Ptr, nullptr);
    EXPECT_EQ(::CullingGroup::GetLiveCount(), before - 1);
    EXPECT_TRUE(GetCullingGroupList().empty());
}

TEST_F(CullingGroupReports, AFinaliserOffTheMainThreadHandsTheGroupToTheNextCull)
{
    const int before = ::CullingGroup::GetLiveCount();
    // The last managed reference goes on another thread: the finaliser runs there.
    std::thread finaliser([group = std::move(managed)]() mutable { group = nullptr; });
    // After the join the finaliser has run, so the counts below show what it left behind.
    finaliser.join();
    EXPECT_EQ(::CullingGroup::GetLiveCount(), before) << "not freed while a culling job could read it";
    EXPECT_EQ(GetCullingGroupList().size(), 1u);
    // With this plane spheres 0 and 1 would be reported if the group were still culled. It is
    // freed instead.
    CullCullingGroups(GetCullingGroupList(), PlaneAt(10.0f), kCamera);
    EXPECT_EQ(::CullingGroup::GetLiveCount(), before - 1);
    EXPECT_TRUE(GetCullingGroupList().empty());
    EXPECT_TRUE(received.empty()) << "the destroyed group gets no report";
}

}  // namespace CullingGroupTestsFile
