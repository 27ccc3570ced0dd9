/*
 * Checks how colliders keep their kit shapes in step with the objects that carry them: which actor
 * holds a shape, its flags, filter words, local pose and geometry, and the mass of the body above.
 * Tests change a component through its own methods and then read the kit shape or body directly,
 * so they see what really reached the kit. Trigger pairs are scripted through the recording kit
 * and come into the scene's books when Step runs. The last group covers box sizes, warnings and
 * old stored data.
 */
#include <cmath>
#include <limits>
#include <string>

#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/Dynamics/PhysicsKitGlue.h"
#include "Runtime/Dynamics/Tests/PhysicsWorldTestSupport.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/serialize/ObjectSerialize.h"
#include "Runtime/serialize/SerializeUtility.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"

namespace ColliderTestsFile
{
class ColliderTest : public PhysicsWorldTest
{
protected:
    // The actor is found through the shape, so a collider without a shape counts as not static.
    static bool IsStatic(const Collider& collider)
    {
        return collider.GetShape() != nullptr && collider.GetShape()->getActor()->getKind() == kit3d::ActorKind::kStatic;
    }
    uint32_t Actors() const { return scene->m_KitScene->getNbActors(3); }
};

TEST_F(ColliderTest, AnInactiveObjectGetsItsShapeWhenItIsActivated)
{
    GameObject* go = MakeObject("Sleeper");
    go->SetActive(false);
    BoxCollider* box = Add<BoxCollider>(go);
    // Switching the component off and on while its object is inactive must not build a shape; only
    // activation may, and it finds the component enabled.
    box->SetEnabled(false);
    box->SetEnabled(true);
    EXPECT_EQ(box->GetShape(), nullptr);
    go->SetActive(true);
    ASSERT_NE(box->GetShape(), nullptr);
    EXPECT_TRUE(IsStatic(*box));
}

TEST_F(ColliderTest, ACollidersBodyIsTheNextActiveOneUpOrNone)
{
    GameObject* top = MakeObject("Top");
    Rigidbody* topBody = Add<Rigidbody>(top);
    GameObject* middle = MakeObject("Middle", top);
    Add<Rigidbody>(middle);
    middle->SetActive(false);
    // Inactive in the hierarchy, so a child of it would be too: the child
    // hangs below the top instead, with the middle's body as a sibling.
    GameObject* child = MakeObject("Child", top);
    BoxCollider* box = Add<BoxCollider>(child);
    EXPECT_EQ(box->GetAttachedRigidbody(), topBody);

    GameObject* lone = MakeObject("Lone");
    BoxCollider* alone = Add<BoxCollider>(lone);
    EXPECT_TRUE(IsStatic(*alone));
    EXPECT_EQ(alone->GetAttachedRigidbody(), nullptr);
    // The search itself also ends with null when no object above has a body, which is what puts
    // the box on a static actor.
    EXPECT_EQ(alone->FindNewAttachedRigidbody(nullptr), nullptr);
}

TEST_F(ColliderTest, RemovingABodyMovesItsCollidersUpOrToStaticActors)
{
    GameObject* top = MakeObject("Top");
    Rigidbody* topBody = Add<Rigidbody>(top);
    GameObject* inner = MakeObject("Inner", top);
    Rigidbody* innerBody = Add<Rigidbody>(inner);
    BoxCollider* box = Add<BoxCollider>(inner);
    GameObject* lone = MakeObject("Lone");
    Rigidbody* loneBody = Add<Rigidbody>(lone);
    BoxCollider* trigger = Add<BoxCollider>(lone);
    trigger->SetIsTrigger(true);
    ASSERT_EQ(box->GetAttachedRigidbody(), innerBody);
    ASSERT_EQ(trigger->GetAttachedRigidbody(), loneBody);

    // One step reports the touch and the following ones report nothing, so whatever happens to the
    // pair later comes from removing the bodies.
    kit.ScriptReports(*scene->m_KitScene, {Trigger(*trigger, *box, kit3d::kPairNotifyTouchFound)});
    Step();
    kit.ScriptReports(*scene->m_KitScene, {});
    ASSERT_EQ(scene->m_Reports.noStay.entries.size(), 1u);

    // The inner object's collider climbs to the next body above it. The lone object has none
    // above, so its trigger moves to a static actor instead.
    DestroyObjectHighLevel(innerBody, true);
    EXPECT_EQ(box->GetAttachedRigidbody(), topBody);
    DestroyObjectHighLevel(loneBody, true);
    EXPECT_TRUE(IsStatic(*trigger));
    // Removing a pair only marks its entry and queues the key. The entry is erased after the next
    // dispatch, so a step is needed before the book is empty.
    Step();
    EXPECT_TRUE(scene->m_Reports.noStay.entries.empty()) << "the pair went before the shapes moved";
}

TEST_F(ColliderTest, TheTriggerSwitchTurnsSimulationOffAndBack)
{
    GameObject* go = MakeObject("Body");
    Rigidbody* body = Add<Rigidbody>(go);
    body->SetMass(2.0f);
    BoxCollider* box = Add<BoxCollider>(go);
    box->SetCenter(Vector3f(0.0f, 1.0f, 0.0f));
    kit3d::RigidDynamic& kitBody = *body->GetKitBody();
    // The box is the body's only shape, so the centre of mass sits at the box's centre, y = 1.
    EXPECT_FLOAT_EQ(kitBody.getCMassLocalPose().p.y, 1.0f);

    box->SetIsTrigger(true);
    // The mask limits the comparison to the low three bits: the trigger bit takes the place of the
    // simulation bit, and scene queries stay on.
    EXPECT_EQ(box->GetShape()->getFlags() & 7u, static_cast<uint32_t>(kit3d::kShapeSceneQuery | kit3d::kShapeTrigger));
    EXPECT_FLOAT_EQ(kitBody.getCMassLocalPose().p.y, 0.0f) << "a trigger-only body centres its mass at its origin";
    const kit3d::Vec3 inertia = kitBody.getMassSpaceInertiaTensor();
    // With no simulated shape to derive it from, the inertia falls back to 1, although the mass is
    // 2.
    EXPECT_FLOAT_EQ(inertia.x, 1.0f);

    box->SetIsTrigger(false);
    EXPECT_EQ(box->GetShape()->getFlags() & 7u, static_cast<uint32_t>(kit3d::kShapeSceneQuery | kit3d::kShapeSimulation));
    EXPECT_FLOAT_EQ(kitBody.getCMassLocalPose().p.y, 1.0f);
}

TEST_F(ColliderTest, ALayerChangeKeepsTheReportBitsAndScriptsOnlyTouchStaticShapes)
{
    GameObject* go = MakeObject("Wall");
    BoxCollider* box = Add<BoxCollider>(go);
    AddProbe(go, PhysicsProbe::Bits({&kMsgOnCollisionStay}));
    // The low bits of the word hold the layer and the bits above them the report requests. Layer 0
    // gives 0x21C00 here, and layer 9 gives 0x21C09 below with the upper bits unchanged.
    EXPECT_EQ(box->GetShape()->getSimulationFilterData().word0, 0x21C00u);
    EXPECT_EQ(box->GetShape()->getQueryFilterData().word0, 0u) << "scripts rewrite only the simulation words";

    go->SetLayer(9);
    MessageData none;
    go->SendMessageAny(kMsgOnLayersChanged, none);
    EXPECT_EQ(box->GetShape()->getSimulationFilterData().word0, 0x21C09u);
    // A layer change rewrites the query words too, so they catch up with the report bits that
    // adding the probe had left out.
    EXPECT_EQ(box->GetShape()->getQueryFilterData().word0, 0x21C09u);
    // The filter data also leads back to its collider, and rewriting the layer must not lose that
    // link.
    EXPECT_EQ(Collider::FromFilterData(box->GetShape()->getQueryFilterData()), box);
}

TEST_F(ColliderTest, ANonFinitePositionKeepsTheLocalPoseAndLogsEachTime)
{
    GameObject* top = MakeObject("Top");
    Add<Rigidbody>(top);
    GameObject* child = MakeObject("Child", top, Vector3f(0.0f, 2.0f, 0.0f));
    BoxCollider* box = Add<BoxCollider>(child);
    EXPECT_FLOAT_EQ(box->GetShape()->getLocalPose().p.y, 2.0f);

    PhysicsLog log;
    TransformOf(child).SetLocalPosition(Vector3f(std::numeric_limits<float>::infinity(), 0.0f, 0.0f));
    // Each call meets the infinite position, logs it and leaves the shape at its last finite pose,
    // y = 2. Nothing suppresses the repeat, hence two errors for two calls.
    box->PoseChanged(false);
    box->PoseChanged(false);
    EXPECT_FLOAT_EQ(box->GetShape()->getLocalPose().p.y, 2.0f);
    size_t errors = 0;
    // Searching backwards from position 0 can match only at the start, so this tests for the
    // prefix and lets the rest of the message vary.
    for (const PhysicsLogLine& line : log.Lines())
        errors += line.message.rfind("Infinity or NaN floating point numbers appear", 0) == 0 ? 1 : 0;
    EXPECT_EQ(errors, 2u);
}

TEST_F(ColliderTest, CollidersThatIgnoreEachOtherForgetTheOtherWhenOneGoes)
{
    BoxCollider* a = Add<BoxCollider>(MakeObject("A"));
    BoxCollider* b = Add<BoxCollider>(MakeObject("B"));
    a->SetIgnoreCollision(b, true);
    b->SetIgnoreCollision(a, true);
    EXPECT_TRUE(PhysicsManager::GetIgnoreCollision(a->GetShape()->getSimulationFilterData(), b->GetShape()->getSimulationFilterData()));
    uint32_t flags = 0;
    // The filter shader reads the same filter words as GetIgnoreCollision, and an ignored pair is
    // suppressed there before any contact is made.
    EXPECT_EQ(PhysicsSceneFilterShader(1, a->GetShape()->getSimulationFilterData(), 1, b->GetShape()->getSimulationFilterData(), flags),
              static_cast<uint32_t>(kit3d::kFilterSuppress));
    // The surviving collider has to drop its record of the other, or it would go on holding the
    // address of a destroyed object.
    DestroyObjectHighLevel(b, true);
    EXPECT_FALSE(a->IsIgnoring(b));
}

TEST_F(ColliderTest, BoundsWithoutAShapeAreAZeroBoxAtThePosition)
{
    GameObject* go = MakeObject("Off", nullptr, Vector3f(1.0f, 2.0f, 3.0f));
    BoxCollider* box = Add<BoxCollider>(go);
    box->SetSize(Vector3f(2.0f, 2.0f, 2.0f));
    const AABB on = box->GetWorldBounds();
    ExpectVectorNear(on.m_Center, Vector3f(1.0f, 2.0f, 3.0f));
    ExpectVectorNear(on.m_Extent, Vector3f(1.0f, 1.0f, 1.0f));
    // Without a shape there is nothing to measure: the centre falls back to the object's position
    // and the extent drops from 1, half of the size 2, to 0.
    box->SetEnabled(false);
    const AABB off = box->GetWorldBounds();
    ExpectVectorNear(off.m_Center, Vector3f(1.0f, 2.0f, 3.0f));
    ExpectVectorNear(off.m_Extent, Vector3f(0.0f, 0.0f, 0.0f));
}

TEST_F(ColliderTest, ARefusedShapeLogsAndAddsNoStaticActor)
{
    const char* const text = "Could not create shape for collider. Maybe you are attaching too many shapes to rigidbody?";
    BoxCollider* box = Add<BoxCollider>(MakeObject("Refused"));
    // Adding the component has already built a shape. Disabling it first makes the next enable a
    // new attempt, which the kit then refuses.
    box->SetEnabled(false);
    PhysicsLog log;
    kit.refuseShapes = true;
    box->SetEnabled(true);
    EXPECT_EQ(box->GetShape(), nullptr);
    // A refused shape must not leave an empty static actor in the scene; the count reaches 1 only
    // after the attempt that succeeds.
    EXPECT_EQ(Actors(), 0u);
    EXPECT_EQ(log.Count(text), 1u);
    box->ForceRecreate();
    EXPECT_EQ(log.Count(text), 2u) << "each attempt logs";
    kit.refuseShapes = false;
    box->ForceRecreate();
    EXPECT_NE(box->GetShape(), nullptr);
    EXPECT_EQ(Actors(), 1u);
}

TEST_F(ColliderTest, ADestroyedColliderLeavesNoShapeThatNamesIt)
{
    GameObject* go = MakeObject("Gone");
    Add<Rigidbody>(go);
    BoxCollider* box = Add<BoxCollider>(go);
    kit3d::RigidDynamic* body = go->QueryComponent<Rigidbody>()->GetKitBody();
    ASSERT_EQ(body->getNbShapes(), 1u);
    // The body stays alive here, so the collider has to detach its shape itself. A shape left
    // behind would lead later reports to a destroyed collider.
    DestroyObjectHighLevel(box, true);
    EXPECT_EQ(body->getNbShapes(), 0u);
}

// --- BoxCollider

TEST_F(ColliderTest, NegativeSizesGivePositiveHalfExtentsAndAWarning)
{
    GameObject* go = MakeObject("Box");
    BoxCollider* box = Add<BoxCollider>(go);
    // Each size is halved and made positive: 2 gives 1 and -4 gives 2. A size of 0 is raised to a
    // tiny positive value, as the kit gets no flat box.
    box->SetSize(Vector3f(2.0f, -4.0f, 0.0f));
    const kit3d::Vec3 half = box->GetShape()->getBoxGeometry().halfExtents;
    EXPECT_FLOAT_EQ(half.x, 1.0f);
    EXPECT_FLOAT_EQ(half.y, 2.0f);
    EXPECT_FLOAT_EQ(half.z, 1.1920929e-7f);
    EXPECT_TRUE(box->GetNegativeScaleWarning().linked);
    EXPECT_STREQ(box->GetNegativeScaleWarning().message,
                 "BoxColliders does not support negative scale or size.\nThe effective box size has been forced positive and is "
                 "likely to give unexpected collision geometry.\nIf you absolutely need to use negative scaling you can use the "
                 "convex MeshCollider.");
    box->SetSize(Vector3f(1.0f, 1.0f, 1.0f));
    EXPECT_FALSE(box->GetNegativeScaleWarning().linked) << "a positive box withdraws the warning";

    GameObject* parent = MakeObject("Mirror");
    // The mirroring comes from the parent's scale alone. The half extents stay 0.5, so only the
    // warning shows that a sign was dropped.
    TransformOf(parent).SetLocalScale(Vector3f(-1.0f, 1.0f, 1.0f));
    GameObject* child = MakeObject("Mirrored", parent);
    BoxCollider* mirrored = Add<BoxCollider>(child);
    mirrored->ScaleChanged();
    const kit3d::Vec3 same = mirrored->GetShape()->getBoxGeometry().halfExtents;
    EXPECT_FLOAT_EQ(same.x, 0.5f);
    EXPECT_FLOAT_EQ(same.y, 0.5f);
    EXPECT_TRUE(mirrored->GetNegativeScaleWarning().linked);
}

// Writes a box in the version 1 layout, with half extents where the current form has a size. The
// order of the transfers and the alignment after the two flags fix the byte layout, and the type
// tree is built from the same method, so the two agree.
struct StoredBoxV1
{
    Vector3f extents = Vector3f(0.5f, 1.0f, 2.0f);
    Vector3f center = Vector3f(0.0f, 0.0f, 0.0f);
    bool isTrigger = false;
    bool enabled = true;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(isTrigger, "m_IsTrigger");
        transfer.Transfer(enabled, "m_Enabled");
        transfer.Align();
        transfer.Transfer(extents, "m_Extents");
        transfer.Transfer(center, "m_Center");
    }
};

TEST_F(ColliderTest, AVersionOneBoxReadsItsSizeFromTheExtents)
{
    StoredBoxV1 stored;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(stored, bytes);
    TypeTree tree;
    BuildTypeTreeForValue(stored, "BoxCollider", tree);
    BoxCollider* loaded = CreateObjectOfType<BoxCollider>();
    loaded->Reset();
    EXPECT_TRUE(ReadValueWithTypeTree(*loaded, "BoxCollider", tree, bytes));
    // Half extents of (0.5, 1, 2) are doubled into the size (1, 2, 4).
    ExpectVectorNear(loaded->GetSize(), Vector3f(1.0f, 2.0f, 4.0f));
    DestroySingleObject(loaded);
}

TEST_F(ColliderTest, TheSameSizeAgainRewritesTheGeometryAndTheMass)
{
    GameObject* go = MakeObject("Body");
    Rigidbody* body = Add<Rigidbody>(go);
    BoxCollider* box = Add<BoxCollider>(go);
    // Wrong values are planted in the kit behind the component's back. Setting the size it already
    // has must still write geometry and mass again; an early return for an equal size would leave
    // 9 and 7 in place.
    kit3d::BoxGeometry tampered;
    tampered.halfExtents = kit3d::Vec3{9.0f, 9.0f, 9.0f};
    box->GetShape()->setGeometry(tampered);
    body->GetKitBody()->setMassSpaceInertiaTensor(kit3d::Vec3{7.0f, 7.0f, 7.0f});
    box->SetSize(box->GetSize());
    EXPECT_FLOAT_EQ(box->GetShape()->getBoxGeometry().halfExtents.x, 0.5f);
    EXPECT_NE(body->GetKitBody()->getMassSpaceInertiaTensor().x, 7.0f);
}

TEST_F(ColliderTest, MovingTheCentreOfABodysBoxMovesItsPoseAndMass)
{
    GameObject* go = MakeObject("Body");
    Rigidbody* body = Add<Rigidbody>(go);
    BoxCollider* box = Add<BoxCollider>(go);
    // The centre goes into the shape's local pose, since a box geometry holds only half extents,
    // and the mass has to be worked out again after it.
    box->SetCenter(Vector3f(0.0f, 0.0f, 3.0f));
    EXPECT_FLOAT_EQ(box->GetShape()->getLocalPose().p.z, 3.0f);
    EXPECT_FLOAT_EQ(body->GetKitBody()->getCMassLocalPose().p.z, 3.0f);
}

TEST_F(ColliderTest, ABoxAddedWithoutARendererIsAUnitBoxAtTheOrigin)
{
    BoxCollider* box = Add<BoxCollider>(MakeObject("Plain"));
    ExpectVectorNear(box->GetSize(), Vector3f(1.0f, 1.0f, 1.0f));
    ExpectVectorNear(box->GetCenter(), Vector3f(0.0f, 0.0f, 0.0f));
}
}
