/*
 * Checks that what is set on a Rigidbody arrives on its kit body in the right form, and that
 * unusable input is clamped, refused or logged. Most tests take a body from the fixture, call a
 * setter and then ask both the component and the kit body, because the two may rightly differ.
 * Others load data in an older layout through a type tree, run a step to see the write-back to the
 * transform, or go through the IPhysics interface. Logs are opened right before the calls whose
 * warnings are counted.
 */
#include <cmath>
#include <string>

#include "Runtime/Dynamics/PhysicsModule.h"
#include "Runtime/Dynamics/Tests/PhysicsWorldTestSupport.h"
#include "Runtime/serialize/SerializeUtility.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"

namespace RigidbodyTestsFile
{
// Stands in for a body saved with version 1 of the layout, so field names, types and order are the
// stored format and must not be tidied up. The withFreeze flag is not stored itself; it decides
// whether the freeze field exists at all.
struct StoredBodyV1
{
    float mass = 1.0f, drag = 0.0f, angularDrag = 0.05f;
    bool useGravity = true, isKinematic = false;
    uint8_t interpolate = 0;
    bool withFreeze = true, freezeRotation = true;
    int32_t detection = 0;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(mass, "m_Mass");
        transfer.Transfer(drag, "m_Drag");
        transfer.Transfer(angularDrag, "m_AngularDrag");
        transfer.Transfer(useGravity, "m_UseGravity");
        transfer.Transfer(isKinematic, "m_IsKinematic");
        transfer.Transfer(interpolate, "m_Interpolate");
        if (withFreeze)
            transfer.Transfer(freezeRotation, "m_FreezeRotation");
        // Pads the run of one-byte values so that the integer after it starts on a four-byte
        // boundary. After 12 bytes of floats come four such values with the freeze field, 16 bytes
        // in all, or three without it, 15 padded to 16.
        transfer.Align();
        transfer.Transfer(detection, "m_CollisionDetection");
    }
};

class RigidbodyTest : public PhysicsWorldTest
{
protected:
    // Gravity is off so that it plays no part in the velocities and forces the tests compare.
    Rigidbody* Body(const char* name = "Body")
    {
        Rigidbody* body = Add<Rigidbody>(MakeObject(name));
        body->SetUseGravity(false);
        return body;
    }
};

TEST_F(RigidbodyTest, VersionOneFreezeRotationLoadsAsTheRotationConstraints)
{
    for (const bool withField : {true, false})
    {
        StoredBodyV1 stored;
        stored.withFreeze = withField;
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToVector(stored, bytes);
        TypeTree tree;
        // The tree is built from the same value as the bytes, so it has or lacks the freeze field
        // exactly as they do.
        BuildTypeTreeForValue(stored, "Rigidbody", tree);
        Rigidbody* loaded = CreateObjectOfType<Rigidbody>();
        // Gives the members their defaults first, as a field that is missing from the data leaves
        // its member as it was.
        loaded->Reset();
        EXPECT_TRUE(ReadValueWithTypeTree(*loaded, "Rigidbody", tree, bytes));
        // 0x70 is 0x10, 0x20 and 0x40 together, one bit per rotation axis. Without the stored
        // field no constraint may appear.
        EXPECT_EQ(loaded->GetConstraints(), withField ? 0x70 : 0) << (withField ? "with" : "without") << " the field";
        DestroySingleObject(loaded);
    }
}

TEST_F(RigidbodyTest, MassAndSolverCountsAreClamped)
{
    Rigidbody* body = Body();
    // Mass is held between 1e-7 and 1e9, and the clamped value has to be the same in the component
    // and in the kit.
    body->SetMass(0.0f);
    EXPECT_FLOAT_EQ(body->GetMass(), 1e-7f);
    EXPECT_FLOAT_EQ(body->GetKitBody()->getMass(), 1e-7f);
    body->SetMass(2e9f);
    EXPECT_FLOAT_EQ(body->GetMass(), 1e9f);
    EXPECT_FLOAT_EQ(body->GetKitBody()->getMass(), 1e9f);

    uint32_t positions = 0, velocities = 0;
    // Counts are held between 1 and 255: 0 becomes 1 and 300 becomes 255. The kit reports both
    // counts together, so each read also shows that setting one left the other alone.
    body->SetSolverIterations(0);
    body->SetSolverVelocityIterations(300);
    body->GetKitBody()->getSolverIterationCounts(positions, velocities);
    EXPECT_EQ(positions, 1u);
    EXPECT_EQ(velocities, 255u);
    body->SetSolverIterations(300);
    body->GetKitBody()->getSolverIterationCounts(positions, velocities);
    EXPECT_EQ(positions, 255u);
    EXPECT_EQ(velocities, 255u);
}

TEST_F(RigidbodyTest, ForcesReachTheKitOnlyForADynamicBodyInTheScene)
{
    Rigidbody* body = Body();
    body->SetMass(4.0f);
    // A zero force is not passed on, which is why four calls leave three records.
    body->AddForce(Vector3f(0.0f, 0.0f, 0.0f), 0);
    // Mode 2 reaches the kit as an impulse multiplied by the mass: (1, 2, 3) * 4 = (4, 8, 12).
    // Mode 5 becomes a plain force in the same way, 1 * 4 = 4, while mode 4 keeps its value of 1.
    body->AddForce(Vector3f(1.0f, 2.0f, 3.0f), 2);
    body->AddForce(Vector3f(1.0f, 0.0f, 0.0f), 5);
    body->AddForce(Vector3f(1.0f, 0.0f, 0.0f), 4);
    std::vector<kit3d::RecordedForce> forces = kit3d::RecordingKit::ForcesOf(*body->GetKitBody());
    ASSERT_EQ(forces.size(), 3u);
    EXPECT_FLOAT_EQ(forces[0].force.x, 4.0f);
    EXPECT_FLOAT_EQ(forces[0].force.z, 12.0f);
    EXPECT_EQ(forces[0].mode, kit3d::ForceMode::kImpulse);
    EXPECT_FLOAT_EQ(forces[1].force.x, 4.0f);
    EXPECT_EQ(forces[1].mode, kit3d::ForceMode::kForce);
    EXPECT_FLOAT_EQ(forces[2].force.x, 1.0f);

    // The count stays at 3, so a kinematic body drops the force before it gets to the kit.
    body->SetIsKinematic(true);
    body->AddForce(Vector3f(1.0f, 0.0f, 0.0f), 0);
    EXPECT_EQ(kit3d::RecordingKit::ForcesOf(*body->GetKitBody()).size(), 3u);

    GameObject* off = MakeObject("Off");
    // Deactivated before the body is added: the kit body is created but stays out of the scene,
    // and forces on it are dropped.
    off->SetActive(false);
    Rigidbody* outside = Add<Rigidbody>(off);
    ASSERT_NE(outside->GetKitBody(), nullptr);
    EXPECT_FALSE(outside->IsInScene());
    outside->AddForce(Vector3f(1.0f, 0.0f, 0.0f), 0);
    EXPECT_TRUE(kit3d::RecordingKit::ForcesOf(*outside->GetKitBody()).empty());
}

TEST_F(RigidbodyTest, ATriggerOnlyBodyGetsUnitInertiaAtItsOrigin)
{
    GameObject* go = MakeObject("Ghost");
    Rigidbody* body = Add<Rigidbody>(go);
    BoxCollider* box = Add<BoxCollider>(go);
    box->SetCenter(Vector3f(2.0f, 0.0f, 0.0f));
    box->SetSize(Vector3f(4.0f, 4.0f, 4.0f));
    // Made a trigger last, after centre and size are set, so the mass properties must be worked
    // out again without the box. If it still counted, the centre of mass would lie at x = 2
    // instead of 0.
    box->SetIsTrigger(true);
    const kit3d::Vec3 inertia = body->GetKitBody()->getMassSpaceInertiaTensor();
    EXPECT_FLOAT_EQ(inertia.x, 1.0f);
    EXPECT_FLOAT_EQ(inertia.y, 1.0f);
    EXPECT_FLOAT_EQ(inertia.z, 1.0f);
    EXPECT_FLOAT_EQ(body->GetKitBody()->getCMassLocalPose().p.x, 0.0f);
}

TEST_F(RigidbodyTest, FreezingHeightKeepsTheCentreAtTheTransformAndStopsVerticalMotion)
{
    GameObject* go = MakeObject("Held", nullptr, Vector3f(0.0f, 5.0f, 0.0f));
    Rigidbody* body = Add<Rigidbody>(go);
    Add<BoxCollider>(go);
    body->SetConstraints(kFreezePositionY3D);
    // The kit (which simulates nothing here) reports a body that fell.
    kit3d::Pose moved = body->GetKitBody()->getGlobalPose();
    moved.p = kit3d::Vec3{1.0f, 2.0f, 0.0f};
    body->GetKitBody()->setGlobalPose(moved);
    body->GetKitBody()->setLinearVelocity(kit3d::Vec3{1.0f, -3.0f, 0.0f});
    Step();
    // The free axis follows the kit to x = 1, while y stays at the transform's 5 instead of the
    // reported 2. The vertical speed of -3 is removed and the sideways speed of 1 is kept.
    ExpectVectorNear(TransformOf(go).GetPosition(), Vector3f(1.0f, 5.0f, 0.0f));
    EXPECT_FLOAT_EQ(body->GetVelocity().y, 0.0f);
    EXPECT_FLOAT_EQ(body->GetVelocity().x, 1.0f);
}

TEST_F(RigidbodyTest, RotationsMustBeUnitLength)
{
    Rigidbody* body = Body();
    PhysicsLog log;
    // A length of 1.02 is refused and leaves the pose alone, while 1.009 is within the tolerance.
    // The accepted value is passed on as it is, not normalised, so the kit shows 1.009.
    body->MoveRotation(Quaternionf(0.0f, 0.0f, 0.0f, 1.02f));
    EXPECT_EQ(log.Count("Rotation quaternions must be unit length."), 1u);
    EXPECT_FLOAT_EQ(body->GetKitBody()->getGlobalPose().q.w, 1.0f);
    body->MoveRotation(Quaternionf(0.0f, 0.0f, 0.0f, 1.009f));
    EXPECT_EQ(log.Count("Rotation quaternions must be unit length."), 1u);
    EXPECT_FLOAT_EQ(body->GetKitBody()->getGlobalPose().q.w, 1.009f);
}

TEST_F(RigidbodyTest, AnInertiaWithAZeroComponentIsRefused)
{
    Rigidbody* body = Body();
    // Gives the refused call below something to preserve: y has to remain 2, and automatic inertia
    // has to remain off.
    body->SetInertiaTensor(Vector3f(2.0f, 2.0f, 2.0f));
    PhysicsLog log;
    body->SetInertiaTensor(Vector3f(1.0f, 0.0f, 1.0f));
    EXPECT_EQ(log.Count("Inertia tensor must be larger then zero in all coordinates."), 1u);
    EXPECT_FLOAT_EQ(body->GetKitBody()->getMassSpaceInertiaTensor().y, 2.0f);
    EXPECT_FALSE(body->GetAutomaticInertia());
}

TEST_F(RigidbodyTest, WithoutAKitBodyTheVelocityIsZero)
{
    // Created without a game object, so it has no kit body to ask and must answer zero.
    Rigidbody* loose = CreateObjectOfType<Rigidbody>();
    ExpectVectorNear(loose->GetVelocity(), Vector3f(0.0f, 0.0f, 0.0f));
    DestroySingleObject(loose);
}

TEST_F(RigidbodyTest, AContinuousBodyTurnedKinematicWarnsOnceAndKeepsItsMode)
{
    Rigidbody* body = Body();
    body->SetCollisionDetectionMode(kCollisionDetectionContinuous);
    EXPECT_NE(body->GetKitBody()->getRigidBodyFlags() & kit3d::kBodyEnableCcd, 0u);
    PhysicsLog log;
    body->SetIsKinematic(true);
    EXPECT_EQ(log.Count("Kinematic body only supports Speculative Continuous collision detection"), 1u);
    // The component keeps the mode it was given, while the kit body gets what a kinematic body
    // supports: the continuous flag is cleared and the speculative one set.
    EXPECT_EQ(body->GetCollisionDetectionMode(), kCollisionDetectionContinuous);
    const uint32_t flags = body->GetKitBody()->getRigidBodyFlags();
    EXPECT_EQ(flags & kit3d::kBodyEnableCcd, 0u);
    EXPECT_NE(flags & kit3d::kBodyEnableSpeculativeCcd, 0u);
    EXPECT_NE(flags & kit3d::kBodyKinematic, 0u);
}

TEST_F(RigidbodyTest, AKinematicBodyMovedByScriptIsWrittenBackAndATransformDrivenOneIsNot)
{
    GameObject* go = MakeObject("Platform");
    Rigidbody* body = Add<Rigidbody>(go);
    body->SetIsKinematic(true);
    EXPECT_TRUE(body->IsTransformDriven());
    // A scripted move ends the transform's control of the body and is stored on the kit body as a
    // kinematic target. That the target exists is asserted first, because its pose is read next.
    body->MovePosition(Vector3f(0.0f, 1.0f, 0.0f));
    EXPECT_FALSE(body->IsTransformDriven());
    kit3d::Pose target;
    ASSERT_TRUE(body->GetKitBody()->getKinematicTarget(target));
    EXPECT_FLOAT_EQ(target.p.y, 1.0f);
}
}

namespace RigidbodyTestsFile
{
TEST_F(RigidbodyTest, TheModuleInterfaceAnswersFromTheManagerAndTheBody)
{
    IPhysics* physics = GetIPhysics();
    ASSERT_NE(dynamic_cast<PhysicsModule*>(physics), nullptr);
    // The interface finds the manager through the slot, so it must report the gravity of the
    // test's own manager.
    manager->m_Gravity = Vector3f(0.0f, -4.0f, 1.0f);
    float g[3] = {0, 0, 0};
    physics->GetGravity(g);
    EXPECT_FLOAT_EQ(g[1], -4.0f);
    EXPECT_FLOAT_EQ(g[2], 1.0f);
    // A null collision is valid input and gives null back.
    EXPECT_EQ(physics->ConvertCollisionToManaged(nullptr), nullptr);
    EXPECT_EQ(physics->GetDefaultPhysicsSceneHandle(), manager->GetDefaultPhysicsSceneHandle());

    Rigidbody* body = Body();
    body->SetVelocity(Vector3f(1.0f, 2.0f, 3.0f));
    float v[3] = {0, 0, 0};
    physics->GetRigidbodyVelocity(*body, v);
    EXPECT_FLOAT_EQ(v[2], 3.0f);
    // The same body is usable while dynamic and becomes unusable once it is kinematic.
    EXPECT_FALSE(physics->IsRigidbodyUnusableForVelocity(*body));
    body->SetIsKinematic(true);
    EXPECT_TRUE(physics->IsRigidbodyUnusableForVelocity(*body));
}
}
