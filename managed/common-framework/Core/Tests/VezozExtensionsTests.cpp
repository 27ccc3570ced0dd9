/*
 * Tests the vector, transform, coroutine and collider helpers. Pure value functions run as plain
 * tests, while those that touch game objects use the core fixture and pump frames to let deferred
 * work happen. The collider test sits in its own namespace with a fixture that supplies a physics
 * manager when none is in place and takes it away again afterwards.
 */
#include "managed/common-framework/Core/Tests/CoreTestSupport.h"
#include "managed/common-framework/Core/VezozExtensions.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/PhysicsManager.h"

// This file's own names: its test program compiles as one unit.
namespace VezozExtensionsTestsFile
{

using TallowinCommonCore::VezozExtensions;
using VezozEngine::Vector2;
using VezozEngine::Vector3;
using VezozEngine::Vector4;

using VezozExtensionsTest = CoreTest::Fixture;

TEST(VezozExtensions, ValueCopiesAndArithmetic)
{
    const Vector3 v(1, 2, 3);
    EXPECT_EQ(VezozExtensions::WithX(v, 9), Vector3(9, 2, 3));
    EXPECT_EQ(VezozExtensions::WithY(v, 9), Vector3(1, 9, 3));
    EXPECT_EQ(VezozExtensions::WithZ(v, 9), Vector3(1, 2, 9));
    EXPECT_EQ(v, Vector3(1, 2, 3)) << "the argument is unchanged";
    EXPECT_EQ(VezozExtensions::WithW(Vector4(1, 2, 3, 4), 9), Vector4(1, 2, 3, 9));
    EXPECT_EQ(VezozExtensions::WithY(Vector2(1, 2), 9), Vector2(1, 9));
    EXPECT_EQ(VezozExtensions::ScaledBy(v, Vector3(2, 3, 4)), Vector3(2, 6, 12));
    EXPECT_EQ(VezozExtensions::ToXZ(v), Vector2(1, 3));
    EXPECT_EQ(VezozExtensions::FromXZ(Vector2(1, 3)), Vector3(1, 0, 3));
    EXPECT_EQ(VezozExtensions::AsVector4(VezozEngine::Quaternion(1, 2, 3, 4)), Vector4(1, 2, 3, 4));
    EXPECT_TRUE(VezozExtensions::IsApproximatelyZero(-0.0f));
    // The tolerance at zero is smaller than 1e-6, so tiny but real values are not swallowed.
    EXPECT_FALSE(VezozExtensions::IsApproximatelyZero(1e-6f));
}

TEST(VezozExtensions, SignedAngleAboutTheUpAxis)
{
    // The cross product of (1, 0, 0) and (0, 0, 1) is (0, -1, 0); its negative y gives the angle
    // its minus sign. Swapping the arguments flips the sign.
    EXPECT_FLOAT_EQ(VezozExtensions::SignedAngle(Vector3(1, 0, 0), Vector3(0, 0, 1)), -90.0f);
    EXPECT_FLOAT_EQ(VezozExtensions::SignedAngle(Vector3(0, 0, 1), Vector3(1, 0, 0)), 90.0f);
}

TEST(VezozExtensions, ContainsXYCountsTheEdgesAndIgnoresZ)
{
    // Bounds take a centre and a full size, so this box runs from -1 to 1 on each axis.
    const VezozEngine::Bounds b(Vector3(0, 0, 0), Vector3(2, 2, 2));
    EXPECT_TRUE(VezozExtensions::ContainsXY(b, 1, 1)) << "the max corner";
    EXPECT_TRUE(VezozExtensions::ContainsXY(b, -1, -1));
    EXPECT_FALSE(VezozExtensions::ContainsXY(b, 1.01f, 0));
    EXPECT_FALSE(VezozExtensions::ContainsXY(b, 0, -1.01f));
}

TEST_F(VezozExtensionsTest, DestroyingChildrenWaitsForTheEndOfTheFrame)
{
    mrt::Ref<VezozEngine::GameObject> root = NewGameObject("Root");
    std::vector<mrt::Ref<VezozEngine::GameObject>> children;
    for (const char* name : {"A", "B", "C"})
    {
        children.push_back(NewGameObject(name));
        children.back()->get_transform()->SetParent(root->get_transform(), false);
    }
    mrt::Ref<mrt::List<mrt::Ref<VezozEngine::GameObject>>> listed = VezozExtensions::GetChildObjects(root->get_transform());
    ASSERT_EQ(listed->Count(), 3);
    EXPECT_EQ((*listed)[2], children[2]) << "sibling order";
    VezozExtensions::DestroyChildren(root->get_transform());
    // Destruction is deferred: the children still count as attached until the frame has run.
    EXPECT_EQ(root->get_transform()->get_childCount(), 3);
    Frame();
    EXPECT_EQ(root->get_transform()->get_childCount(), 0);
    // The references in the vector are still non-null, so the engine's own conversion is used to
    // ask whether the object behind each one is alive.
    for (const auto& child : children)
        EXPECT_FALSE(VezozEngine::Object::op_Implicit(child));
}

TEST_F(VezozExtensionsTest, SetActiveSafeAndStopCoroutineSafeAcceptMissingArguments)
{
    mrt::Ref<VezozEngine::GameObject> go = NewGameObject("G");
    VezozExtensions::SetActiveSafe(go, false);
    EXPECT_FALSE(go->get_activeSelf());
    // After this, go is a non-null reference to a destroyed object, the case that a plain pointer
    // check would miss.
    DestroyNow(go);
    EXPECT_NO_THROW(VezozExtensions::SetActiveSafe(go, true));
    EXPECT_NO_THROW(VezozExtensions::SetActiveSafe(nullptr, true));
    // Both arguments are null here. The routine is checked first, so the missing behaviour is not
    // used.
    EXPECT_NO_THROW(VezozExtensions::StopCoroutineSafe(nullptr, mrt::Ref<VezozEngine::Coroutine>()));
    EXPECT_TRUE(Take().empty());
}

namespace
{
    // An endless coroutine that counts its steps; it ends only when stopped from outside, so a
    // tick count that stands still proves the stop.
    class Looper final : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(Looper, VezozEngine::MonoBehaviour)
    public:
        int ticks = 0;
        mrt::Enumerator Loop()
        {
            for (;;)
            {
                ++ticks;
                co_yield nullptr;
            }
        }
    };
}

TEST_F(VezozExtensionsTest, StopCoroutineSafeStopsARunningRoutine)
{
    // The class has to be registered before AddComponent can create it, and the static keeps a
    // repeated run of the test from registering it twice.
    static const bool s_Registered = [] {
        mrt::Registry::Get().FindAssembly("Game.dll")->Register<Looper>("Game", "Looper");
        return true;
    }();
    (void)s_Registered;
    mrt::Ref<VezozEngine::GameObject> go = NewGameObject("L");
    mrt::Ref<Looper> looper = go->AddComponent<Looper>();
    mrt::Ref<VezozEngine::Coroutine> routine = looper->StartCoroutine(looper->Loop());
    Frame();
    // StartCoroutine runs the loop up to its first yield at once, which is tick 1, and the frame
    // resumes it for tick 2.
    EXPECT_EQ(looper->ticks, 2);
    VezozExtensions::StopCoroutineSafe(looper, routine);
    Frame();
    EXPECT_EQ(looper->ticks, 2);
}

TEST_F(VezozExtensionsTest, TheWorldRectSpansTheCorners)
{
    mrt::Ref<VezozEngine::GameObject> go = NewGameObject("R");
    mrt::Ref<VezozEngine::RectTransform> rect = go->AddComponent<VezozEngine::RectTransform>();
    ASSERT_TRUE(VezozEngine::Object::op_Implicit(rect));
    rect->set_sizeDelta(Vector2(4, 6));
    rect->set_pivot(Vector2(0.5f, 0.5f));
    // With a centred pivot the 4 x 6 rectangle reaches 2 and 3 to each side of (10, 20), so its
    // lower corner is (8, 17).
    rect->set_position(Vector3(10, 20, 0));
    const VezozEngine::Rect r = VezozExtensions::GetWorldRect(rect);
    EXPECT_FLOAT_EQ(r.m_XMin, 8.0f);
    EXPECT_FLOAT_EQ(r.m_YMin, 17.0f);
    EXPECT_FLOAT_EQ(r.m_Width, 4.0f);
    EXPECT_FLOAT_EQ(r.m_Height, 6.0f);
}

}  // namespace VezozExtensionsTestsFile

namespace VezozExtensionsPhysicsTestsFile
{
using TallowinCommonCore::VezozExtensions;
using VezozEngine::Vector3;

// Runs the collider test with a physics manager in its slot, borrowing an existing one or creating
// its own.
class ContainsPointTest : public CoreTest::Fixture
{
protected:
    void SetUp() override
    {
        CoreTest::Fixture::SetUp();
        // The slot's content is remembered first. If a manager is already there it is used as it
        // is, and the manager field stays null.
        previous = GetManagerFromSlotOrNull(kPhysicsManagerSlot);
        if (previous == nullptr)
        {
            manager = CreateObjectOfType<PhysicsManager>(kMemManager);
            manager->Reset();
            SetManagerInSlot(kPhysicsManagerSlot, manager);
        }
    }
    // Order matters: the objects with colliders go while the physics manager still exists, then
    // the slot gets its former content back, and only then is the manager destroyed, so the slot
    // does not point at a dead object.
    void TearDown() override
    {
        for (const mrt::Ref<VezozEngine::GameObject>& go : objects)
            VezozEngine::Object::DestroyImmediate(go);
        objects.clear();
        if (manager != nullptr)
        {
            SetManagerInSlot(kPhysicsManagerSlot, previous);
            DestroySingleObject(manager);
        }
        CoreTest::Fixture::TearDown();
    }
    // Creates an object and keeps a reference to it, so that TearDown can destroy it ahead of the
    // manager.
    mrt::Ref<VezozEngine::GameObject> Object(const char* name)
    {
        objects.push_back(NewGameObject(name));
        return objects.back();
    }

    // Non-null just when SetUp created the manager, so it also tells TearDown whether there is
    // anything to undo.
    PhysicsManager* manager = nullptr;
    ::Object* previous = nullptr;
    std::vector<mrt::Ref<VezozEngine::GameObject>> objects;
};

TEST_F(ContainsPointTest, APointOnTheSurfaceOfABoxIsInsideAndInactiveOrConcaveCollidersHoldNone)
{
    const mrt::Ref<VezozEngine::GameObject> go = Object("Box");
    const mrt::Ref<VezozEngine::BoxCollider> box = go->AddComponent<VezozEngine::BoxCollider>();
    ASSERT_TRUE(box);
    // The box reaches 0.5 along x, so this point lies exactly on a face. The later point at 0.6 is
    // 0.1 outside, far more than the tolerance for a box.
    const Vector3 surface(0.5f, 0.1f, 0.0f);
    EXPECT_EQ(box->ClosestPoint(surface), surface);
    EXPECT_TRUE(VezozExtensions::ContainsPoint(box, surface));
    EXPECT_TRUE(VezozExtensions::ContainsPoint(box, Vector3(0, 0, 0)));
    EXPECT_FALSE(VezozExtensions::ContainsPoint(box, Vector3(0.6f, 0, 0)));
    // The centre was inside a moment ago; switching the object off is all that changes the answer.
    go->SetActive(false);
    EXPECT_FALSE(VezozExtensions::ContainsPoint(box, Vector3(0, 0, 0)));

    // A newly added mesh collider is not convex, so the helper answers false without asking for a
    // closest point.
    const mrt::Ref<VezozEngine::MeshCollider> shell = Object("Shell")->AddComponent<VezozEngine::MeshCollider>();
    ASSERT_TRUE(shell);
    EXPECT_FALSE(VezozExtensions::ContainsPoint(shell, Vector3(0, 0, 0))) << "a concave mesh holds no point";
}
}
