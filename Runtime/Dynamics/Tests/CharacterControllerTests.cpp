/*
 * Checks how a character controller sizes its capsule, refuses bad settings, moves, reports hits
 * and stores itself. Most tests place a controller with ControllerAt, call Move, and compare the
 * returned collision flags with the transform and the fall speed that the move leaves behind.
 * Refusals are read from the captured log, hits from PhysicsProbe's shared log. The storage test
 * writes one object and reads the same bytes back under two version numbers.
 */
#include <cmath>
#include <cstdio>
#include <string>

#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/PhysicsKitGlue.h"
#include "Runtime/Dynamics/Tests/PhysicsWorldTestSupport.h"
#include "Runtime/serialize/ObjectSerialize.h"
#include "Runtime/serialize/SerializeUtility.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"
#include "testing/FuzzSeedFile.h"

#include <cstdlib>

namespace CharacterControllerTestsFile
{
class CharacterControllerTest : public PhysicsWorldTest
{
protected:
    CharacterController* ControllerAt(const char* name, Vector3f position, GameObject* parent = nullptr)
    {
        GameObject* go = MakeObject(name, parent, position);
        return Add<CharacterController>(go);
    }
    // The box is 1 high and centred at -0.5, so its top face lies at y = 0 and heights in the
    // tests are heights above the floor.
    BoxCollider* Floor()
    {
        GameObject* floor = MakeObject("Floor", nullptr, Vector3f(0, -0.5f, 0));
        BoxCollider* box = Add<BoxCollider>(floor);
        box->SetSize(Vector3f(100, 1, 100));
        return box;
    }
};

TEST_F(CharacterControllerTest, TheCapsuleComesFromHeightRadiusAndScale)
{
    struct Case
    {
        float height, radius;
        Vector3f scale;
        float expectedRadius, expectedHeight;
    };
    // The radius grows with the larger of the absolute x and z scales, the height with the
    // absolute y scale. The height returned is only the straight part: the total less two radii,
    // but at least 1e-5. Row four gives 2 * 2 - 2 * 0.5 = 3; row three gives 2 - 2 * 1.5 = -1,
    // which becomes 1e-5.
    const Case cases[] = {
        {2.0f, 0.5f, Vector3f(1, 1, 1), 0.5f, 1.0f},
        {0.5f, 0.5f, Vector3f(1, 1, 1), 0.5f, 1e-5f},
        {2.0f, 0.5f, Vector3f(2, 1, 3), 1.5f, 1e-5f},
        {2.0f, 0.5f, Vector3f(-1, 2, 1), 0.5f, 3.0f},
    };
    for (const Case& c : cases)
    {
        CharacterController* controller = ControllerAt("Sized", Vector3f(0, 0, 0));
        TransformOf(controller->GetGameObjectPtr()).SetLocalScale(c.scale);
        controller->SetHeight(c.height);
        controller->SetRadius(c.radius);
        float radius = 0.0f, height = 0.0f;
        controller->GetScaledRadiusAndHeight(radius, height);
        EXPECT_FLOAT_EQ(radius, c.expectedRadius) << c.height << " " << c.scale.x;
        EXPECT_FLOAT_EQ(height, c.expectedHeight) << c.height << " " << c.scale.x;
    }
}

TEST_F(CharacterControllerTest, OldDataClampsTheSlopeLimitAndTheStoredFormRoundTrips)
{
    CharacterController* source = CreateObjectOfType<CharacterController>();
    source->Reset();
    source->SetSlopeLimit(60.0f);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(*source, bytes);
    TypeTree tree;
    GenerateTypeTree(*source, tree);
    EXPECT_EQ(tree.Root().GetNode().m_Version, 2);
    CharacterController* current = CreateObjectOfType<CharacterController>();
    ASSERT_TRUE(ReadValueWithTypeTree(*current, "CharacterController", tree, bytes));
    EXPECT_FLOAT_EQ(current->GetSlopeLimit(), 60.0f);
    // The bytes stay the same and only the version in the tree changes, so the difference comes
    // from the upgrade alone: 60 is read as 45.
    tree.GetNode(0).m_Version = 1;
    CharacterController* old = CreateObjectOfType<CharacterController>();
    ASSERT_TRUE(ReadValueWithTypeTree(*old, "CharacterController", tree, bytes));
    EXPECT_FLOAT_EQ(old->GetSlopeLimit(), 45.0f);
    // Seed files are written only when the variable names a directory; an ordinary run skips this.
    // The truncated seed holds just the first half of the bytes.
    if (const char* dir = std::getenv("VZ_WRITE_CHARACTER_CONTROLLER_SEEDS"))
    {
        EXPECT_TRUE(WriteFuzzSeed(dir, "controller_binary", 0, bytes.data(), bytes.size()));
        EXPECT_TRUE(WriteFuzzSeed(dir, "controller_typetree", 1, bytes.data(), bytes.size()));
        EXPECT_TRUE(WriteFuzzSeed(dir, "controller_truncated", 0, bytes.data(), bytes.size() / 2));
    }
    DestroySingleObject(source);
    DestroySingleObject(current);
    DestroySingleObject(old);
}

TEST_F(CharacterControllerTest, BadSettingsRefuseTheControllerWithTheirMessages)
{
    GameObject* go = MakeObject("Bad");
    // While the object is inactive the bad skin width can be set without an attempt to build the
    // controller; activation then makes the first attempt under the log's eyes.
    go->SetActive(false);
    CharacterController* controller = Add<CharacterController>(go);
    controller->SetSkinWidth(0.0f);
    PhysicsLog log;
    go->SetActive(true);
    EXPECT_EQ(controller->GetKitController(), nullptr);
    EXPECT_EQ(controller->GetShape(), nullptr);
    ASSERT_FALSE(log.Lines().empty());
    for (const PhysicsLogLine& line : log.Lines())
        EXPECT_EQ(line.message, "Skin Width must be positive.") << "and nothing else";

    // The two faults are handled differently: a negative slope limit is corrected to 0 in the
    // component and creation goes on, while the zero skin width still ends it. That makes at least
    // two skin messages, counting the one from activation.
    controller->SetSlopeLimit(-10.0f);
    controller->Create(nullptr);
    EXPECT_EQ(log.Count("Slope Limit should be positive or zero, clamping to zero."), 1u);
    EXPECT_GE(log.Count("Skin Width must be positive."), 2u);
    EXPECT_EQ(controller->GetSlopeLimit(), 0.0f);
    EXPECT_EQ(controller->Move(Vector3f(1, 0, 0)), 0u) << "no controller, no move";
}

TEST_F(CharacterControllerTest, ATriggerIsRefusedEveryTime)
{
    CharacterController* controller = ControllerAt("Solid", Vector3f(0, 1, 0));
    PhysicsLog log;
    controller->SetIsTrigger(true);
    // The second call must log as well: the refused value is not stored, so it never counts as
    // unchanged.
    controller->SetIsTrigger(true);
    EXPECT_EQ(log.Count("A Character Controller cannot be a trigger."), 2u);
    EXPECT_FALSE(controller->GetIsTrigger());
}

TEST_F(CharacterControllerTest, MovesLandOnTheFloorAndGroundedMovesStopTheFall)
{
    Floor();
    CharacterController* controller = ControllerAt("Walker", Vector3f(0, 3, 0));
    ASSERT_NE(controller->GetKitController(), nullptr);
    controller->Move(Vector3f(0, -0.5f, 0));
    EXPECT_EQ(controller->GetKitController()->getLastElapsedTime(), 0.0f) << "the first move passes no elapsed time";

    controller->SetFallSpeed(-3.0f);
    // Starting at y = 3, a move of 10 down is sure to reach the floor. Landing clears the falling
    // speed of -3, so that it does not build up while the controller stands.
    const uint32_t flags = controller->Move(Vector3f(0, -10, 0));
    EXPECT_NE(flags & kit3d::kControllerCollisionDown, 0u);
    EXPECT_EQ(controller->GetFallSpeed(), 0.0f);
    // Half the height plus the skin above the floor.
    EXPECT_NEAR(TransformOf(controller->GetGameObjectPtr()).GetPosition().y, 1.08f, 0.02f);
    // This move touches the floor too, but a positive speed means the character is on its way up,
    // and clearing it would cancel a jump.
    controller->SetFallSpeed(2.0f);
    controller->Move(Vector3f(0, -1, 0));
    EXPECT_EQ(controller->GetFallSpeed(), 2.0f) << "a rising speed is kept";
    EXPECT_NE(controller->GetCollisionFlags() & kit3d::kControllerCollisionDown, 0u);
}

TEST_F(CharacterControllerTest, ShapesBelowTheControllerNeverBlockIt)
{
    CharacterController* controller = ControllerAt("Carrier", Vector3f(0, 5, 0));
    GameObject* carried = MakeObject("Carried", controller->GetGameObjectPtr(), Vector3f(2, 0, 0));
    Add<BoxCollider>(carried);
    // The child's collider travels with the controller. Zero flags and the full 3 units show that
    // the move's sweep leaves it out.
    const uint32_t flags = controller->Move(Vector3f(3, 0, 0));
    EXPECT_EQ(flags, 0u);
    EXPECT_NEAR(TransformOf(controller->GetGameObjectPtr()).GetPosition().x, 3.0f, 1e-4f);
}

TEST_F(CharacterControllerTest, HitsReachTheHandlerAndADisablingHandlerEndsTheMove)
{
    // The wall is a unit box centred at x = 3, so its near face is at 2.5 and a move of 5 must run
    // into it.
    BoxCollider* wall = Add<BoxCollider>(MakeObject("Wall", nullptr, Vector3f(3, 1, 0)));
    CharacterController* controller = ControllerAt("Runner", Vector3f(0, 1, 0));
    PhysicsProbe* probe = AddProbe(controller->GetGameObjectPtr(), PhysicsProbe::Bits({&kMsgOnControllerColliderHit}));
    controller->Move(Vector3f(5, 0, 0));
    ASSERT_FALSE(PhysicsProbe::Log().empty());
    EXPECT_EQ(PhysicsProbe::Log().back().message, "OnControllerColliderHit");
    EXPECT_EQ(PhysicsProbe::Log().back().other, wall);
    const float stoppedAt = TransformOf(controller->GetGameObjectPtr()).GetPosition().x;
    // A controller added at run time takes radius 0.5 without a renderer.
    EXPECT_NEAR(stoppedAt, 2.5f - 0.5f - 0.08f, 0.02f);

    const Vector3f velocity = controller->GetVelocity();
    // The handler runs inside Move and takes the kit controller away. Move has to notice this
    // after the callback and leave without writing a position or velocity from a controller that
    // is gone.
    probe->onMessage = [controller](const PhysicsMessageSeen&) { controller->SetEnabled(false); };
    // Back at the start, the same move meets the wall again and so calls the handler.
    TransformOf(controller->GetGameObjectPtr()).SetPosition(Vector3f(0, 1, 0));
    controller->Move(Vector3f(5, 0, 0));
    EXPECT_EQ(controller->GetKitController(), nullptr);
    EXPECT_EQ(TransformOf(controller->GetGameObjectPtr()).GetPosition().x, 0.0f) << "the transform stays";
    EXPECT_EQ(controller->GetVelocity().x, velocity.x) << "and so does the velocity";
}
}
