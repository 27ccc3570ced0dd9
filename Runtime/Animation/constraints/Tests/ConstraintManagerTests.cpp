/*
 * Drives the constraint manager over small scenes and checks the order of evaluation, the batches
 * and the poses written back. The fixture hooks a trace into the manager, and each Update replaces
 * its content with that frame's batches. Orders count down through a frame: a constraint that
 * others depend on has the higher number and runs earlier, and order 1 runs last. The final test
 * runs one large scene in jobs and again on a single thread and compares the poses.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Animation/constraints/ConstraintMath.h"
#include "Runtime/Animation/constraints/Tests/ConstraintTestSupport.h"
#include "Runtime/BaseClasses/PlayerLoopTypes.h"
#include "Runtime/Transform/TransformChangeDispatch.h"

namespace constraint_manager_tests
{
using namespace constraint_test_support;
namespace cm = constraintmath;

// Hooks its trace array into the manager for the length of one test. TearDown unhooks it while the
// array still exists, so the manager is not left with a pointer to a destroyed member.
class ConstraintManagerTest : public ::testing::Test
{
protected:
    ConstraintScene scene;
    dynamic_array<ConstraintManager::BatchTrace> trace;

    void SetUp() override { Manager().SetTrace(&trace); }
    void TearDown() override { Manager().SetTrace(nullptr); }

    // The order of the batch that evaluated the constraint; 0 when none did.
    int32_t OrderOf(const ConstraintComponent* c) const
    {
        // An evaluated constraint has an order of at least 1, which leaves 0 free to mean that it
        // was in no batch.
        for (const ConstraintManager::BatchTrace& batch : trace)
            for (const ConstraintComponent* e : batch.constraints)
                if (e == c)
                    return batch.order;
        return 0;
    }
    // Where in the frame's evaluation the constraint's batch came; -1 when none.
    int BatchIndexOf(const ConstraintComponent* c) const
    {
        // Evaluation order is checked by position in the trace, as the order numbers themselves
        // fall while the frame proceeds.
        for (size_t i = 0; i < trace.size(); ++i)
            for (const ConstraintComponent* e : trace[i].constraints)
                if (e == c)
                    return (int)i;
        return -1;
    }
    size_t EvaluatedCount() const
    {
        // Counts entries, not distinct constraints, so one that ran twice in a frame would show up
        // as two.
        size_t n = 0;
        for (const ConstraintManager::BatchTrace& batch : trace)
            n += batch.constraints.size();
        return n;
    }
    PositionConstraint* Follow(Transform* on, Transform* source, int32_t axes = 7)
    {
        // The source is what makes the constraint live. Axis bits are 1 for x, 2 for y and 4 for
        // z, and a driven axis lands on the source.
        PositionConstraint* p = scene.AddConstraint<PositionConstraint>(on);
        p->AddSource(source, 1);
        p->m_TranslationAxes = axes;
        return p;
    }
};

TEST_F(ConstraintManagerTest, TheManagerRunsInTheLateUpdateSlot)
{
    const int32_t slot = FindPlayerLoopSystemIndex("PreLateUpdate/ConstraintManagerUpdate");
    // Both lookups are asserted: the slot is used as an index and the callback is called, so the
    // test has to stop if either is missing.
    ASSERT_GE(slot, 0);
    PlayerLoopSystemCallback callback = GetPlayerLoopSystemCallback(slot);
    ASSERT_NE(callback, nullptr);
    Transform* target = scene.Add("Target", nullptr, Vector3f(3, 0, 0));
    Transform* follower = scene.Add("Follower");
    Follow(follower, target);
    // Runs the frame through the registered callback instead of calling Update, so a lost
    // registration would leave the follower where it was.
    callback();
    EXPECT_EQ(follower->GetPosition().x, 3.0f);
}

TEST_F(ConstraintManagerTest, LaterConstraintsOfOneObjectRunAfterEarlierOnes)
{
    Transform* a = scene.Add("A", nullptr, Vector3f(1, 2, 3));
    Transform* b = scene.Add("B", nullptr, Vector3f(10, 20, 30));
    Transform* o = scene.Add("O");
    PositionConstraint* x = Follow(o, a);
    // Mask 1 leaves y and z to whatever pose Y starts from. In one batch with X it would start
    // from O's old pose and overwrite X's y and z with the old values.
    PositionConstraint* y = Follow(o, b, 1);
    Manager().Update();
    EXPECT_EQ(OrderOf(x), 2);
    EXPECT_EQ(OrderOf(y), 1);
    EXPECT_LT(BatchIndexOf(x), BatchIndexOf(y));
    // Y took only x, from the pose X had already written.
    const Vector3f p = o->GetLocalPosition();
    EXPECT_EQ(p.x, 10.0f);
    EXPECT_EQ(p.y, 2.0f);
    EXPECT_EQ(p.z, 3.0f);
}

TEST_F(ConstraintManagerTest, ParentsAndSourceDriversRunFirst)
{
    Transform* target = scene.Add("Target", nullptr, Vector3f(4, 0, 0));
    Transform* parent = scene.Add("Parent");
    Transform* child = scene.Add("Child", parent);
    // The child's constraint is added before the parent's, and C's before D's below, so running
    // them in order of creation would be wrong in both cases.
    PositionConstraint* onChild = Follow(child, target);
    PositionConstraint* onParent = Follow(parent, target);
    // C follows the object D drives.
    Transform* d = scene.Add("D");
    Transform* c = scene.Add("C");
    PositionConstraint* cc = Follow(c, d);
    PositionConstraint* dd = Follow(d, target);
    Manager().Update();
    EXPECT_EQ(OrderOf(onParent), 2);
    EXPECT_EQ(OrderOf(onChild), 1);
    EXPECT_EQ(OrderOf(dd), 2);
    EXPECT_EQ(OrderOf(cc), 1);
    EXPECT_LT(BatchIndexOf(onParent), BatchIndexOf(onChild));
    // Everything landed in one frame.
    EXPECT_EQ(c->GetPosition().x, 4.0f);
    // Were the child solved first, it would get local x 4 under a parent still at 0, and the
    // parent's own move to 4 would then carry it to 8.
    EXPECT_EQ(child->GetPosition().x, 4.0f);
}

TEST_F(ConstraintManagerTest, InactiveAndSourcelessConstraintsAreNeitherEvaluatedNorCounted)
{
    Transform* a = scene.Add("A", nullptr, Vector3f(1, 0, 0));
    Transform* o = scene.Add("O", nullptr, Vector3f(9, 9, 9));
    PositionConstraint* inactive = Follow(o, a);
    inactive->SetActive(false);
    PositionConstraint* sourceless = scene.AddConstraint<PositionConstraint>(o);
    PositionConstraint* live = scene.AddConstraint<PositionConstraint>(o);
    live->AddSource(a, 1);
    // Drives y only, so x shows whether another constraint wrote: the inactive one would have
    // moved x from 9 to 1.
    live->m_TranslationAxes = 2;
    // Listed before, yet not counted: the live one alone is order 1.
    Manager().Update();
    EXPECT_EQ(EvaluatedCount(), 1u);
    EXPECT_EQ(OrderOf(live), 1);
    EXPECT_EQ(OrderOf(inactive), 0);
    EXPECT_EQ(OrderOf(sourceless), 0);
    EXPECT_EQ(o->GetPosition().x, 9.0f);
    EXPECT_EQ(o->GetPosition().y, 0.0f);
}

TEST_F(ConstraintManagerTest, ConstraintsOnEachOthersObjectsRunOncePerFrame)
{
    Transform* p = scene.Add("P", nullptr, Vector3f(1, 0, 0));
    Transform* q = scene.Add("Q", nullptr, Vector3f(0, 1, 0));
    // P follows Q and Q follows P, so neither can come cleanly after the other. The manager still
    // has to finish and run each one once.
    PositionConstraint* pq = Follow(p, q, 2);
    PositionConstraint* qp = Follow(q, p, 1);
    Manager().Update();
    EXPECT_EQ(EvaluatedCount(), 2u);
    // Each is a dependency of the other, so both rise above 1. The exact orders are left open.
    EXPECT_GT(OrderOf(pq), 1);
    EXPECT_GT(OrderOf(qp), 1);
}

TEST_F(ConstraintManagerTest, EqualOrdersShareABatchAndTheLaterWinsOnOneTransform)
{
    Transform* a = scene.Add("A", nullptr, Vector3f(1, 2, 3));
    Transform* b = scene.Add("B", nullptr, Vector3f(10, 20, 30));
    Transform* o1 = scene.Add("O1");
    Transform* o2 = scene.Add("O2");
    PositionConstraint* first = Follow(o1, a);
    PositionConstraint* second = Follow(o2, b);
    Manager().Update();
    // Neither constraint depends on the other, so both have the same order and share one batch.
    // The size is asserted because trace[0] is read next.
    ASSERT_EQ(trace.size(), 1u);
    EXPECT_EQ(trace[0].constraints.size(), 2u);
    (void)first;
    (void)second;

    // Two constraints of one batch on one transform: both start from the
    // same pose, and the later one's channels are written last.
    Transform* o = scene.Add("O", nullptr, Vector3f(7, 7, 7));
    PositionConstraint* x = Follow(o, a, 3);
    PositionConstraint* y = Follow(o, b, 6);
    ConstraintComponent* batch[] = {x, y};
    // Called directly because Update would put two constraints of one object into separate
    // batches. From (7, 7, 7), x yields (1, 2, 7) and y yields (7, 20, 30). The write covers the
    // whole position, including axes outside the mask, so y's starting 7 replaces the 1.
    Manager().EvaluateBatch(batch, 2);
    const Vector3f p = o->GetLocalPosition();
    EXPECT_EQ(p.x, 7.0f) << "y kept the starting x: x's result was overwritten";
    EXPECT_EQ(p.y, 20.0f);
    EXPECT_EQ(p.z, 30.0f);
}

TEST_F(ConstraintManagerTest, NoConstraintsDoNothing)
{
    Manager().Update();
    EXPECT_TRUE(trace.empty());
    // A disabled component leaves the lists again.
    Transform* a = scene.Add("A", nullptr, Vector3f(1, 0, 0));
    Transform* o = scene.Add("O");
    PositionConstraint* p = Follow(o, a);
    p->SetEnabled(false);
    Manager().Update();
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(o->GetPosition().x, 0.0f);
    // Enabling puts the constraint back on the lists with its source and axes intact, so the next
    // Update moves O to A.
    p->SetEnabled(true);
    Manager().Update();
    EXPECT_EQ(o->GetPosition().x, 1.0f);
}

TEST_F(ConstraintManagerTest, WriteBackTakesMaskedChannelsAndQueuesOnlyChanges)
{
    Transform* a = scene.Add("A", nullptr, Vector3f(1, 2, 3));
    a->SetLocalScaleNotify(Vector3f(2, 2, 2));
    Transform* o = scene.Add("O", nullptr, Vector3f(5, 5, 5));
    o->SetLocalRotationNotify(cm::EulerDegreesToQuaternion(Vector3f(0, 30, 0)));
    Follow(o, a);
    const TransformAccess access = o->GetTransformAccess();
    TransformHierarchy& h = *access.hierarchy;
    TransformChangeDispatch& dispatch = *GetTransformChangeDispatch();
    // A system that hears of every change, so that a change queues.
    TransformChangeSystemHandle listener =
        dispatch.RegisterSystem("ConstraintTestListener", kTransformChangePosition | kTransformChangeRotation | kTransformChangeScale);
    dispatch.SetSystemInterested(h, access.index, listener, true);
    // Building the scene may already have queued the hierarchy and set the changed flag. Both are
    // cleared so that what is seen afterwards comes from Update alone.
    dispatch.DequeueHierarchy(h);
    o->SetHasChanged(false);
    Manager().Update();
    EXPECT_GE(h.changedListIndex, 0) << "a change queues the hierarchy";
    EXPECT_TRUE(o->GetHasChanged());
    EXPECT_EQ(o->GetLocalPosition().x, 1.0f);
    // Rotation and scale are not driven: kept as they were.
    EXPECT_LT(RotationDistance(o->GetLocalRotation(), cm::EulerDegreesToQuaternion(Vector3f(0, 30, 0))), 1e-7f);
    // A's scale is 2, so a 1 here shows that the source's scale did not leak through.
    EXPECT_EQ(o->GetLocalScale().x, 1.0f);

    dispatch.DequeueHierarchy(h);
    o->SetHasChanged(false);
    // The constraint is evaluated again, as the count shows, but gives the position O already has.
    // Change tracking therefore depends on comparing values, not on having run.
    Manager().Update();
    EXPECT_EQ(EvaluatedCount(), 1u);
    EXPECT_EQ(h.changedListIndex, -1) << "an unchanged result queues nothing";
    EXPECT_FALSE(o->GetHasChanged());
    // Interest is withdrawn while the handle is still registered.
    dispatch.SetSystemInterested(h, access.index, listener, false);
    dispatch.UnregisterSystem(listener);
}

// Many constraints in ten batches, moved for fifty frames: the jobs give the
// same poses, bit for bit, as the same frames evaluated on one thread.
TEST(ConstraintManagerThreads, BatchesInJobsMatchOneThreadBitForBit)
{
    constexpr int kObjects = 100;
    constexpr int kPerObject = 10;
    constexpr int kFrames = 50;
    // Builds the whole scene anew for each run, so both start from identical poses and differ only
    // in where the batches are evaluated.
    auto run = [&](bool onOneThread) {
        ConstraintScene scene;
        std::vector<Transform*> sources, constrained;
        for (int i = 0; i < 8; ++i)
            sources.push_back(scene.Add("Source", nullptr, Vector3f((float)i, (float)(i * i % 5), (float)-i)));
        for (int i = 0; i < kObjects; ++i)
        {
            Transform* t = scene.Add("Constrained", nullptr, Vector3f(0, (float)i, 0));
            constrained.push_back(t);
            for (int k = 0; k < kPerObject; ++k)
            {
                Transform* s0 = sources[(size_t)((i + k) % 8)];
                // For objects whose index is a multiple of 4 both formulas pick the same
                // transform: i = 4 and k = 1 give 5 and 13 % 8 = 5. Those constraints list one
                // source twice.
                Transform* s1 = sources[(size_t)((i * 3 + k) % 8)];
                ConstraintComponent* c = nullptr;
                // Ten constraints over five kinds give every object each kind twice.
                switch (k % 5)
                {
                    case 0: c = scene.AddConstraint<PositionConstraint>(t); break;
                    case 1: c = scene.AddConstraint<RotationConstraint>(t); break;
                    case 2: c = scene.AddConstraint<ScaleConstraint>(t); break;
                    case 3: c = scene.AddConstraint<ParentConstraint>(t); break;
                    default: c = scene.AddConstraint<AimConstraint>(t); break;
                }
                c->AddSource(s0, 1.0f + (float)k);
                c->AddSource(s1, 0.5f);
                c->SetWeight(0.75f);
            }
        }
        Manager().SetEvaluateOnCallingThread(onOneThread);
        dynamic_array<ConstraintManager::BatchTrace> trace;
        Manager().SetTrace(&trace);
        for (int f = 0; f < kFrames; ++f)
        {
            for (size_t s = 0; s < sources.size(); ++s)
            {
                // Each source runs one unit of phase ahead of the one before, so their poses
                // differ within a frame as well as between frames.
                const float t = (float)f * 0.1f + (float)s;
                sources[s]->SetLocalPositionNotify(Vector3f(std::sin(t) * 3, std::cos(t), t * 0.1f));
                sources[s]->SetLocalRotationNotify(cm::EulerDegreesToQuaternion(Vector3f(t * 7, t * 11, t * 3)));
                sources[s]->SetLocalScaleNotify(Vector3f(1 + 0.1f * (float)s, 1, 2));
            }
            Manager().Update();
        }
        // The trace is local to this run and the manager must drop it first. The thread setting is
        // put back as well, so it does not carry over.
        Manager().SetTrace(nullptr);
        Manager().SetEvaluateOnCallingThread(false);
        // The trace holds only the last frame, hence 10 batches and not 500. The constraints of
        // one object run one after another, while the objects are independent, so each batch holds
        // 100.
        EXPECT_EQ(trace.size(), (size_t)kPerObject);
        std::vector<TransformTRS> poses;
        for (Transform* t : constrained)
        {
            const TransformAccess access = t->GetTransformAccess();
            poses.push_back(access.hierarchy->localTransforms[access.index]);
        }
        return poses;
    };
    const std::vector<TransformTRS> threaded = run(false);
    const std::vector<TransformTRS> single = run(true);
    ASSERT_EQ(threaded.size(), single.size());
    // Comparing bytes is stricter than comparing floats: 0 and -0 count as different, and a
    // last-bit rounding difference fails.
    for (size_t i = 0; i < threaded.size(); ++i)
        EXPECT_EQ(std::memcmp(&threaded[i], &single[i], sizeof(TransformTRS)), 0) << "object " << i;
}
} // namespace constraint_manager_tests
