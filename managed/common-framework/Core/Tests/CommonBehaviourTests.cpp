/*
 * Checks a script base class's short-hands for activation, position, transform reset and component
 * lookup against the engine object behind them. The fixture attaches a bare script to a new game
 * object for every test, and each test then changes one side, the script or the object, and reads
 * the result on the other. Where the outcome alone would not show whether the engine was called,
 * the tests compare the shared call counters before and after.
 */
#include "managed/common-framework/Core/CommonBehaviour.h"
#include "managed/common-framework/Core/Tests/CoreTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace CommonBehaviourTestsFile
{

using TallowinCommonCore::CommonBehaviour;
using VezozEngine::GameObject;
using VezozEngine::Vector2;
using VezozEngine::Vector3;

namespace
{
    // Adds nothing to its base, so what the tests see is the base's behaviour. It exists because a
    // component needs a concrete class registered with the runtime.
    class Panel final : public CommonBehaviour
    {
        MRT_CLASS(Panel, CommonBehaviour)
    };

    class CommonBehaviourTest : public CoreTest::Fixture
    {
    protected:
        void SetUp() override
        {
            // The initialiser of a function-local static runs once, so the first test registers
            // the class and the later ones skip it.
            static const bool s_Registered = [] {
                mrt::Registry::Get().FindAssembly("Game.dll")->Register<Panel>("Game", "Panel");
                return true;
            }();
            (void)s_Registered;
            Fixture::SetUp();
            go = NewGameObject("P");
            panel = go->AddComponent<Panel>();
            ASSERT_TRUE(VezozEngine::Object::op_Implicit(panel));
        }
        void TearDown() override
        {
            // The references are dropped while the engine is still up, before the base fixture
            // takes it down.
            panel = nullptr;
            go = nullptr;
            Fixture::TearDown();
        }
        mrt::Ref<GameObject> go;
        mrt::Ref<Panel> panel;
    };
}

TEST_F(CommonBehaviourTest, AfterItsObjectIsDestroyedTheActivationSwitchDoesNothing)
{
    EXPECT_EQ(panel->get_CachedGameObject(), go);
    DestroyNow(go);
    // Read after the destruction, so that only calls made by the switch itself could raise it.
    const int before = CoreTest::Counts().setActive;
    EXPECT_NO_THROW(panel->SetActiveIfPresent(true));
    EXPECT_EQ(CoreTest::Counts().setActive, before);
    EXPECT_FALSE(panel->get_IsActiveInHierarchy());
    EXPECT_TRUE(TallowinCommonCore::IsNull(panel->get_CachedGameObject())) << "the destroyed object counts as null";
}

TEST_F(CommonBehaviourTest, SwitchingOffAnInactiveObjectStillCallsTheEngine)
{
    // This direct call is counted too, which is why the counter is read after it.
    go->SetActive(false);
    const int before = CoreTest::Counts().setActive;
    panel->SetActiveIfPresent(false);
    EXPECT_EQ(CoreTest::Counts().setActive, before + 1) << "no comparison with the current state";
    EXPECT_FALSE(go->get_activeSelf());
    panel->SetActiveIfPresent(true);
    EXPECT_TRUE(panel->get_IsActiveInHierarchy());
}

TEST_F(CommonBehaviourTest, PositionShortHandsGoThroughTheTransform)
{
    panel->set_Position(Vector3(1.0f, 2.0f, 3.0f));
    // Writing two coordinates must leave the third alone: (1, 2, 3) followed by (5, 6) gives (5,
    // 6, 3), and the XZ view of that is (5, 3).
    panel->set_Position2D(Vector2(5.0f, 6.0f));
    EXPECT_EQ(go->get_transform()->get_position(), Vector3(5.0f, 6.0f, 3.0f)) << "z is kept";
    EXPECT_EQ(panel->get_PositionXZ(), Vector2(5.0f, 3.0f));
    EXPECT_EQ(panel->get_Position2D(), Vector2(5.0f, 6.0f));
    // Left and right lie on one axis with opposite signs, so setting left to (0, 0, 1) must read
    // back as right (0, 0, -1).
    panel->set_Left(Vector3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(panel->get_Right(), Vector3(0.0f, 0.0f, -1.0f));
    EXPECT_EQ(panel->get_Left(), Vector3(0.0f, 0.0f, 1.0f));
}

TEST_F(CommonBehaviourTest, ResetLocalTransformRestoresPositionRotationAndScale)
{
    mrt::Ref<VezozEngine::Transform> t = go->get_transform();
    t->set_localPosition(Vector3(1.0f, 2.0f, 3.0f));
    t->set_localScale(Vector3(2.0f, 2.0f, 2.0f));
    t->set_localEulerAngles(Vector3(0.0f, 90.0f, 0.0f));
    panel->ResetLocalTransform();
    EXPECT_EQ(t->get_localPosition(), Vector3::get_zero());
    EXPECT_EQ(t->get_localScale(), Vector3::get_one());
    EXPECT_EQ(t->get_localRotation(), VezozEngine::Quaternion::get_identity());
}

TEST_F(CommonBehaviourTest, AMissingComponentAnswersNullAndIsLookedUpAgainEachTime)
{
    const int before = CoreTest::Counts().componentLookups;
    EXPECT_FALSE(panel->get_CachedRenderer());
    EXPECT_FALSE(panel->get_CachedRenderer());
    // Two reads cost two lookups: a null answer is not remembered, so a component added later can
    // still be found.
    EXPECT_EQ(CoreTest::Counts().componentLookups, before + 2);
    EXPECT_FALSE(panel->get_CachedAudioSource());
    EXPECT_FALSE(panel->get_CachedRigidbody());
    EXPECT_FALSE(panel->get_CachedRectTransform());
    EXPECT_TRUE(Take().empty()) << "a missing component is no error";
}

TEST_F(CommonBehaviourTest, TheTransformIsLookedUpOnce)
{
    mrt::Ref<VezozEngine::Transform> first = panel->get_CachedTransform();
    EXPECT_EQ(first, go->get_transform());
    EXPECT_EQ(panel->get_CachedTransform().Get(), first.Get());
}

TEST_F(CommonBehaviourTest, SetActiveIfChangedSwitchesOnlyWhenTheStateDiffers)
{
    const int before = CoreTest::Counts().setActive;
    // A new object starts active, so asking for true is no change and must not reach the engine;
    // asking for false afterwards is one.
    CommonBehaviour::SetActiveIfChanged(panel, true);
    EXPECT_EQ(CoreTest::Counts().setActive, before) << "already active";
    CommonBehaviour::SetActiveIfChanged(panel, false);
    EXPECT_EQ(CoreTest::Counts().setActive, before + 1);
    EXPECT_FALSE(go->get_activeSelf());
    DestroyNow(go);
    EXPECT_NO_THROW(CommonBehaviour::SetActiveIfChanged(panel, true));
    EXPECT_NO_THROW(CommonBehaviour::SetActiveIfChanged(nullptr, true));
}

}  // namespace CommonBehaviourTestsFile
