/*
 * Exercises the public behaviour of transforms: parenting, sibling order, poses, repair of bad
 * data and detaching. After structural changes, many tests walk the array storage and compare it
 * with the object links, since both describe the same tree and must change together. Root objects
 * are handed to the fixture for destruction, so a test that turns a child into a root adds it to
 * that list or destroys it itself. A closing test applies a repeatable series of random moves and
 * checks the trees that result.
 */
#include "Runtime/Transform/Tests/TransformTestSupport.h"

#include <cmath>

#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/SceneManager/SceneManager.h"

// This file's own names: its test program compiles as one unit.
namespace TransformTestsFile
{

namespace
{
    // Takes radians. A quaternion holds half the angle, so 0.4 gives a z of sin(0.2) and a w of
    // cos(0.2).
    Quaternionf AxisAngleZ(float angle) { return Quaternionf(0, 0, std::sin(angle / 2), std::cos(angle / 2)); }

    std::vector<std::string> Names(const Transform& t)
    {
        std::vector<std::string> names;
        for (Transform* c : t.GetChildren())
            names.push_back(c->GetName());
        return names;
    }

    std::vector<int32_t> Chain(const TransformHierarchy& h)
    {
        std::vector<int32_t> chain;
        for (int32_t i = 0; i != -1; i = h.next[i])
            chain.push_back(i);
        return chain;
    }

    // Every element's parent index and deep count agree with the children arrays.
    void ExpectConsistentStorage(Transform& root)
    {
        // The walk starts at element 0, so root should be the top of its tree. The deep count of
        // element 0 sets the number of steps, which means that it has to match the length of the
        // chain.
        TransformHierarchy& h = *root.GetTransformAccess().hierarchy;
        int32_t i = 0;
        for (uint32_t n = h.deepChildCounts[0]; n > 0; --n, i = h.next[i])
        {
            Transform* t = h.transforms[i];
            // A failing ASSERT leaves this helper but not the calling test, which carries on after
            // the call.
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->GetTransformAccessNoSync().hierarchy, &h);
            EXPECT_EQ(t->GetTransformAccessNoSync().index, (uint32_t)i);
            EXPECT_EQ(h.deepChildCounts[i], Transform::CountSubtree(*t));
            EXPECT_EQ(h.parentIndices[i], t->GetParent() ? (int32_t)t->GetParent()->GetTransformAccessNoSync().index : -1);
            // Children follow their parent in order.
            int32_t expect = h.next[i];
            // The first child must come right after its parent, and each further one after the
            // whole subtree before it. For A with children B and C, and D below B, the chain 0, 1,
            // 2, 3 expects B at 1, then steps twice over B and D and expects C at 3.
            for (Transform* c : t->GetChildren())
            {
                EXPECT_EQ((int32_t)c->GetTransformAccessNoSync().index, expect);
                // The run of the last child may end the chain. Once -1 is reached it is kept, so
                // it is not used as an index.
                for (uint32_t k = 0; k < h.deepChildCounts[c->GetTransformAccessNoSync().index]; ++k)
                    expect = expect == -1 ? -1 : h.next[expect];
            }
        }
    }

}

class TransformTest : public SceneTest
{
};

TEST_F(TransformTest, SetParentToCurrentParentOrDescendantOrSelf)
{
    GameObject* a = Root("A");
    GameObject* b = MakeObject("B", a);
    GameObject* c = MakeObject("C", b);
    // Setting the parent an object already has counts as success. The two calls after it would
    // close a cycle and must return false with the tree left unchanged.
    EXPECT_TRUE(TransformOf(b).SetParent(&TransformOf(a)));
    EXPECT_FALSE(TransformOf(a).SetParent(&TransformOf(c)));
    EXPECT_FALSE(TransformOf(a).SetParent(&TransformOf(a)));
    EXPECT_EQ(TransformOf(a).GetParent(), nullptr);
    EXPECT_EQ(TransformOf(c).GetParent(), &TransformOf(b));
    ExpectConsistentStorage(TransformOf(a));
}

TEST_F(TransformTest, SetParentOptionsKeepWorldOrLocalPose)
{
    GameObject* from = Root("From");
    GameObject* to = Root("To");
    GameObject* child = MakeObject("Child", from);
    TransformOf(from).SetLocalPositionNotify(Vector3f(1, 2, 3));
    TransformOf(from).SetLocalRotationNotify(AxisAngleZ(0.4f));
    TransformOf(to).SetLocalPositionNotify(Vector3f(-4, 0, 1));
    TransformOf(to).SetLocalRotationNotify(Quaternionf(0.3f, 0.1f, 0.2f, 0.9f));
    // The doubled scale forces a real conversion: the child has to get a smaller local scale to
    // keep its world scale of 1 below this parent.
    TransformOf(to).SetLocalScaleNotify(Vector3f(2, 2, 2));
    TransformOf(child).SetLocalPositionNotify(Vector3f(0.5f, 0, 0));

    const Vector3f worldBefore = TransformOf(child).GetPosition();
    const Quaternionf rotationBefore = TransformOf(child).GetRotation();
    ASSERT_TRUE(TransformOf(child).SetParent(&TransformOf(to), Transform::kWorldPositionStays));
    ExpectNear(TransformOf(child).GetPosition(), worldBefore, 1e-4f);
    ExpectSameRotation(TransformOf(child).GetRotation(), rotationBefore);
    ExpectNear(TransformOf(child).GetWorldScaleLossy(), Vector3f(1, 1, 1), 1e-4f);

    // The way back uses the other option. The local position must survive exactly, with a
    // tolerance of 0, while the world position has to move by more than 0.1, which shows that the
    // options differ.
    const Vector3f localBefore = TransformOf(child).GetLocalPosition();
    ASSERT_TRUE(TransformOf(child).SetParent(&TransformOf(from), Transform::kLocalPositionStays));
    ExpectNear(TransformOf(child).GetLocalPosition(), localBefore, 0.0f);
    EXPECT_GT(Magnitude(TransformOf(child).GetPosition() - worldBefore), 0.1f);
    ExpectConsistentStorage(TransformOf(from));
    ExpectConsistentStorage(TransformOf(to));
}

TEST_F(TransformTest, MovingToTheRootKeepsTheDiagonalOfTheWorldScale)
{
    GameObject* parent = Root("P");
    GameObject* child = MakeObject("C", parent);
    // A stretch along x above a child turned by 45 degrees about z yields a scale matrix with
    // entries off the diagonal. A local scale has three numbers and can keep just the diagonal, so
    // this move cannot preserve the world shape fully.
    TransformOf(parent).SetLocalScaleNotify(Vector3f(2, 1, 1));
    TransformOf(child).SetLocalRotationNotify(AxisAngleZ(3.14159265f / 4));
    const Matrix3x3f worldScale = TransformOf(child).GetWorldScaleMatrix();
    ASSERT_TRUE(TransformOf(child).SetParent(nullptr, Transform::kWorldPositionStays));
    // The child has become a root and is no longer reached through its former parent at teardown.
    roots.push_back(child);
    ExpectNear(TransformOf(child).GetLocalScale(), Vector3f(worldScale.Get(0, 0), worldScale.Get(1, 1), worldScale.Get(2, 2)));
    EXPECT_GT(std::fabs(worldScale.Get(0, 1)), 0.1f); // the shear that is lost
}

TEST_F(TransformTest, SiblingIndexMovesTheRunAndClamps)
{
    GameObject* p = Root("P");
    MakeObject("A", p);
    GameObject* b = MakeObject("B", p);
    MakeObject("C", p);
    // This grandchild makes B a run of two elements, so the moves below must carry a subtree and
    // not a single slot.
    MakeObject("B1", b);
    Transform& bt = TransformOf(b);

    // An index beyond the end is clamped: with three children, 5 becomes 2.
    bt.SetSiblingIndex(5);
    EXPECT_EQ(Names(TransformOf(p)), (std::vector<std::string>{"A", "C", "B"}));
    ExpectConsistentStorage(TransformOf(p));
    bt.SetSiblingIndex(0);
    EXPECT_EQ(Names(TransformOf(p)), (std::vector<std::string>{"B", "A", "C"}));
    ExpectConsistentStorage(TransformOf(p));
    // A negative index means the last place, not the first.
    bt.SetSiblingIndex(-1);
    EXPECT_EQ(Names(TransformOf(p)), (std::vector<std::string>{"A", "C", "B"}));
    EXPECT_EQ(bt.GetSiblingIndex(), 2);
    ExpectConsistentStorage(TransformOf(p));
    EXPECT_EQ(TransformOf(p).GetSiblingIndex(), 0);
}

TEST_F(TransformTest, DetachChildrenLeavesRootsInTheSameSceneWithTheirPoses)
{
    // The scene is created before the objects so that they are placed in it, which the assertion
    // on P confirms.
    RuntimeScene* scene = GetSceneManager().CreateScene("Main");
    GameObject* p = Root("P");
    ASSERT_EQ(TransformOf(p).GetScene(), scene);
    TransformOf(p).SetLocalPositionNotify(Vector3f(3, 0, 0));
    std::vector<GameObject*> children;
    std::vector<Vector3f> poses;
    for (const char* name : {"X", "Y", "Z"})
    {
        children.push_back(MakeObject(name, p));
        // The list has already grown when its size is read, so the children get y values of 1, 2
        // and 3. With the parent at x = 3, their world positions are (3, 1, 0), (3, 2, 0) and (3,
        // 3, 0).
        TransformOf(children.back()).SetLocalPositionNotify(Vector3f(0, (float)children.size(), 0));
        poses.push_back(TransformOf(children.back()).GetPosition());
        // Listed already while still below P, because they will be roots by the time of teardown.
        roots.push_back(children.back());
    }
    TransformOf(p).DetachChildren();
    EXPECT_EQ(TransformOf(p).GetChildrenCount(), 0u);
    for (size_t i = 0; i < children.size(); ++i)
    {
        EXPECT_EQ(TransformOf(children[i]).GetParent(), nullptr);
        EXPECT_EQ(TransformOf(children[i]).GetScene(), scene);
        ExpectNear(TransformOf(children[i]).GetPosition(), poses[i]);
    }
    // P and its three former children are now all roots of the scene.
    EXPECT_EQ(scene->GetRootCount(), 4u);
    // The objects have to be gone before their scene is destroyed, so teardown is called by hand.
    // The regular call afterwards finds an empty list and has nothing left to destroy.
    SceneTest::TearDown();
    GetSceneManager().DestroyScene(scene);
}

TEST_F(TransformTest, GetChildOutsideTheRangeIsNull)
{
    GameObject* p = Root("P");
    GameObject* c = MakeObject("C", p);
    EXPECT_EQ(TransformOf(p).GetChild(0), &TransformOf(c));
    EXPECT_EQ(TransformOf(p).GetChild(-1), nullptr);
    EXPECT_EQ(TransformOf(p).GetChild(1), nullptr);
}

TEST_F(TransformTest, SetParentRefusesObjectsBeingDestroyed)
{
    GameObject* a = Root("A");
    GameObject* b = Root("B");
    LogCapture log;
    // Sets the mark but does not destroy anything; B stays in roots and teardown removes it.
    b->MarkBeingDestroyed();
    EXPECT_FALSE(TransformOf(a).SetParent(&TransformOf(b)));
    EXPECT_EQ(log.Count("Cannot set the parent of the GameObject 'A' while its new parent 'B' is being destroyed"), 1);
    EXPECT_FALSE(TransformOf(b).SetParent(&TransformOf(a)));
    // This text ends with a full stop and the one for the new parent does not. The capture
    // compares complete strings, so both must be kept exactly.
    EXPECT_EQ(log.Count("Cannot set the parent of the GameObject 'B' while it is being destroyed."), 1);
}

TEST_F(TransformTest, CheckConsistencyRepairsValuesAndChildLinks)
{
    // A zero quaternion and one containing NaN become the identity, while one of length 2 is
    // scaled back to length 1.
    struct Case
    {
        Quaternionf rotation;
        Quaternionf expected;
    } cases[] = {
        {{0, 0, 0, 0}, {0, 0, 0, 1}},
        {{0, 0, 0, 2}, {0, 0, 0, 1}},
        {{NAN, 0, 0, 1}, {0, 0, 0, 1}},
    };
    for (const Case& c : cases)
    {
        Transform* t = CreateObjectOfType<Transform>(kMemBaseObject);
        t->Reset();
        // The fields are written directly, which places the bad values in the object without going
        // through a setter.
        t->m_LocalRotation = c.rotation;
        t->m_LocalPosition = Vector3f(NAN, 1, INFINITY);
        t->CheckConsistency();
        EXPECT_EQ(t->m_LocalRotation, c.expected);
        // Position components are repaired one by one: NaN and infinity turn into 0, and the valid
        // 1 in between is kept.
        EXPECT_EQ(t->m_LocalPosition, Vector3f(0, 1, 0));
        DestroySingleObject(t);
    }

    Transform* parent = CreateObjectOfType<Transform>(kMemBaseObject);
    Transform* child = CreateObjectOfType<Transform>(kMemBaseObject);
    parent->Reset();
    child->Reset();
    // Links are made by hand to get a list SetParent would not be asked for: the child, a null and
    // the child again. One entry must survive, with one message for the null and one for the
    // duplicate.
    child->SetParentInternal(parent);
    parent->GetChildrenInternal().push_back(child);
    parent->GetChildrenInternal().push_back(nullptr);
    parent->GetChildrenInternal().push_back(child);
    LogCapture log;
    parent->CheckConsistency();
    ASSERT_EQ(parent->GetChildrenCount(), 1u);
    EXPECT_EQ(parent->GetChild(0), child);
    EXPECT_EQ(log.Count("CheckConsistency: Transform child can't be loaded"), 1);
    EXPECT_EQ(log.Count("CheckConsistency: Transform child is linked multiple times to parent; removed extraneous links "
                        "from parent"),
              1);
    // Now the link is broken from the other side: the child still names its parent, but the
    // parent's list is empty.
    parent->GetChildrenInternal().clear();
    child->CheckConsistency(); // the parent does not list it: appended without a message
    EXPECT_EQ(parent->GetChildrenCount(), 1u);
    // The list is emptied before the child is destroyed, so the parent does not keep a pointer to
    // a deleted object.
    parent->GetChildrenInternal().clear();
    DestroySingleObject(child);
    DestroySingleObject(parent);
}

TEST_F(TransformTest, HasChangedFollowsParentMovesButNotSiblingOrder)
{
    GameObject* p = Root("P");
    GameObject* a = MakeObject("A", p);
    MakeObject("B", p);
    // A new object counts as changed, so the flag has to be cleared before the real checks.
    EXPECT_TRUE(TransformOf(a).GetHasChanged());
    TransformOf(a).SetHasChanged(false);
    EXPECT_FALSE(TransformOf(a).GetHasChanged());
    // A and B swap places, which alters no pose and must leave the flag alone. Moving the parent
    // changes the world position of A and sets the flag, although A itself was not written to.
    TransformOf(a).SetSiblingIndex(1);
    EXPECT_FALSE(TransformOf(a).GetHasChanged());
    TransformOf(p).SetLocalPositionNotify(Vector3f(0, 5, 0));
    EXPECT_TRUE(TransformOf(a).GetHasChanged());
}

TEST_F(TransformTest, DetachForDestroyClearsTheParentLinkAndStorage)
{
    GameObject* p = Root("P");
    GameObject* c = MakeObject("C", p);
    MakeObject("G", c);
    Transform& ct = TransformOf(c);
    ct.RemoveFromParentForDestroy();
    EXPECT_EQ(ct.GetParent(), nullptr);
    EXPECT_FALSE(ct.HasHierarchy());
    // The grandchild loses its storage too, but its link to C remains. GetChild(0) still finds it,
    // and so does DestroyTree at the end.
    EXPECT_FALSE(TransformOf(c).GetChild(0)->HasHierarchy());
    EXPECT_EQ(TransformOf(p).GetChildrenCount(), 0u);
    TransformHierarchy& h = *TransformOf(p).GetTransformAccess().hierarchy;
    EXPECT_EQ(h.deepChildCounts[0], 1u);
    EXPECT_EQ(Chain(h), (std::vector<int32_t>{0}));
    // C is neither below P nor listed in roots any more, so the test has to destroy it itself.
    DestroyTree(c);
}

TEST_F(TransformTest, MovingBetweenTreesKeepsBothConsistent)
{
    GameObject* from = Root("From");
    GameObject* to = Root("To");
    GameObject* mover = MakeObject("Mover", from);
    MakeObject("MoverChild", mover);
    ASSERT_TRUE(TransformOf(mover).SetParent(&TransformOf(to)));
    EXPECT_EQ(TransformOf(from).GetChildrenCount(), 0u);
    EXPECT_EQ(TransformOf(to).GetChild(0), &TransformOf(mover));
    ExpectConsistentStorage(TransformOf(from));
    ExpectConsistentStorage(TransformOf(to));
    // The mover's child travels along. GetRoot must now lead to the new tree, where a direct child
    // of the root has depth 1.
    EXPECT_EQ(TransformOf(mover).GetRoot().GetGameObjectPtr(), to);
    EXPECT_EQ(TransformOf(mover).GetDepth(), 1);
}

TEST_F(TransformTest, RandomMovesKeepStorageConsistent)
{
    std::vector<GameObject*> all{Root("R0"), Root("R1")};
    // The fixed seed gives the same moves on every run, so a failure can be repeated. The
    // generator is unsigned and wraps around by definition.
    uint32_t seed = 12345;
    auto next = [&seed]() { return seed = seed * 1664525u + 1013904223u; };
    // Each new object is placed under a randomly chosen earlier one, which spreads 30 objects over
    // two trees of varying depth.
    for (int i = 0; i < 30; ++i)
        all.push_back(MakeObject("N", all[next() % all.size()]));
    for (int step = 0; step < 300; ++step)
    {
        Transform& t = TransformOf(all[next() % all.size()]);
        const uint32_t choice = next() % 3;
        if (choice == 0)
            t.SetSiblingIndex((int)(next() % 4) - 1);
        else
        {
            Transform& target = TransformOf(all[next() % all.size()]);
            // The result is ignored on purpose of coverage: a target equal to t or below it is
            // refused, and a refusal must leave the storage consistent too. The target is never
            // null, so no new root can appear and the two listed ones are enough for teardown.
            t.SetParent(&target, (next() & 1) ? Transform::kWorldPositionStays : Transform::kLocalPositionStays);
        }
    }
    // One check per remaining root covers all objects, as the helper walks the whole tree. R0 or
    // R1 may have been moved below the other by now and is then checked as part of that tree.
    for (GameObject* go : all)
        if (TransformOf(go).GetParent() == nullptr)
            ExpectConsistentStorage(TransformOf(go));
}

}  // namespace TransformTestsFile
