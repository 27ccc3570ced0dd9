/*
 * Builds, places and tears down the collision shape behind a collider and keeps the shape's filter
 * words current. A kind's Create hands its geometry to CreateShapeAndActor, which attaches the
 * shape to the kit body of the nearest active Rigidbody, or else gives it a static actor. The
 * actor's userData tells the two cases apart from then on: it holds the Rigidbody, or null for a
 * static actor. Cleanup undoes the placement, and the recreate methods differ in the conditions
 * under which they run Cleanup and Create. The filter words carry layer, report bits, state bits
 * and the collider's address, and the setters rewrite them in place.
 */
#include "Runtime/Dynamics/Collider.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Dynamics/PhysicsConversions.h"
#include "Runtime/Dynamics/PhysicsKitGlue.h"
#include "Runtime/Dynamics/PhysicsSceneData.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/StringFormat.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

RUNTIME_TYPE_RECORD(Collider, &Vezoz::Component::s_TypeRecord, "Collider", "", 56, kRuntimeTypeAbstract, kRuntimeTypeNotSealed);
IMPLEMENT_OBJECT_SERIALIZE(Collider)

namespace
{
    // State bits of filter word 2, which combine freely: a shape on a dynamic body with continuous
    // detection and its collisions switched off carries 0x2 | 0x4 | 0x10 = 0x16.
    constexpr uint32_t kWordStatic = 0x1;
    constexpr uint32_t kWordDynamic = 0x2;
    // Triangle meshes: the scene filter keeps two of them apart.
    constexpr uint32_t kWordConcave = 0x20;
    constexpr uint32_t kWordContinuous = 0x4;
    constexpr uint32_t kWordContinuousDynamic = 0x8;
    constexpr uint32_t kWordCollisionsDisabled = 0x10;

    const char* const kShapeError = "Could not create shape for collider. Maybe you are attaching too many shapes to rigidbody?";
    const char* const kActorError = "Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?";
    const char* const kMatrixError =
        "Infinity or NaN floating point numbers appear when calculating the transform matrix for a Collider. ";

    PhysicsManager* ColliderManager() { return GetPhysicsManagerPtr(); }

    // Callers flush the pending jobs before they change or free a shape. Without a manager this
    // does nothing.
    void CompleteJobs()
    {
        if (PhysicsManager* manager = ColliderManager())
            manager->CompletePendingJobs();
    }

    // Both callbacks cast the receiver unchecked, which holds because InitializeClass registers
    // them for the Collider type.
    void OnColliderLayersChanged(void* receiver, int, MessageData&) { static_cast<Collider*>(receiver)->ApplyLayer(); }
    void OnForceRecreateCollider(void* receiver, int, MessageData&) { static_cast<Collider*>(receiver)->ForceRecreate(); }

    // A message outside the 32-bit mask yields 0, so testing it against a mask fails quietly. The
    // range check also keeps the shift defined, since shifting a 32-bit value by 32 or more is
    // not.
    uint32_t MessageBit(const MessageIdentifier& message)
    {
        return message.SupportedByMask() && message.messageID >= 0 && message.messageID < 32 ? 1u << message.messageID : 0u;
    }
}

// Expects rotation and translation only, with the translation in column 3. The quaternion is
// normalized because a matrix product, such as the one in ComputeRelativePose, carries rounding
// error.
kit3d::Pose PoseFromMatrix(const Matrix4x4f& matrix)
{
    Quaternionf q;
    MatrixToQuaternion(Matrix3x3f(matrix), q);
    kit3d::Pose pose;
    pose.q = ToKit(Normalize(q));
    pose.p = kit3d::Vec3{matrix.Get(0, 3), matrix.Get(1, 3), matrix.Get(2, 3)};
    return pose;
}

// Stay is tested first because its value includes the bits for enter and exit: 0x21C00 is 0x21400
// plus 0x800. Both values leave the low eight bits clear, and the callers put the layer there.
uint32_t Collider::ContactReportBits(uint32_t mask)
{
    if ((mask & MessageBit(kMsgOnCollisionStay)) != 0)
        return 0x21C00;
    if ((mask & (MessageBit(kMsgOnCollisionEnter) | MessageBit(kMsgOnCollisionExit))) != 0)
        return 0x21400;
    return 0;
}

// Reverses the split made in CreateShapeOnActor: word 1 is the low half of the address and word 3
// the high half. With word1 = 0x34567890 and word3 = 0x7F12 the address is 0x7F1234567890. The
// pointer is only good while the collider lives, so a shape must not outlast its collider.
Collider* Collider::FromFilterData(const kit3d::FilterData& data)
{
    const uintptr_t address = static_cast<uintptr_t>(data.word1) | (static_cast<uintptr_t>(data.word3) << 32);
    return reinterpret_cast<Collider*>(address);
}

Collider::Collider(MemLabelId label) : Vezoz::Component(label), m_IgnoreList(label)
{
    if (const PhysicsManager* manager = ColliderManager())
        m_ContactOffset = manager->GetDefaultContactOffset();
}

// A shape is still here only if CleanupBeforeDestroy did not run or did not remove it. The derived
// part is already destroyed at this point, so the base Cleanup is named outright.
Collider::~Collider()
{
    // The shape names this collider in its filter words: it goes first, so
    // no report of a later step can name a freed collider.
    if (m_Shape != nullptr)
        Collider::Cleanup();
    m_IgnoreList.clear();
}

Transform* Collider::GetTransformPtr() const
{
    return GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->QueryComponent<Transform>() : nullptr;
}

bool Collider::IsActiveAndEnabled() const
{
    return GetGameObjectPtr() != nullptr && GetGameObjectPtr()->IsActiveInHierarchy() && GetEnabled();
}

// The flag makes the count idempotent: however often a collider awakens or is enabled, the manager
// hears of it once until CountOut runs.
void Collider::CountIn()
{
    if (m_TransformInterest)
        return;
    if (PhysicsManager* manager = ColliderManager())
        manager->ChangeColliderCount(*this, true);
    m_TransformInterest = true;
}

// Mirrors CountIn. The flag clears even when the manager or the game object is gone, so a later
// CountIn can count again.
void Collider::CountOut()
{
    if (!m_TransformInterest)
        return;
    if (PhysicsManager* manager = ColliderManager(); manager != nullptr && GetGameObjectPtr() != nullptr)
        manager->ChangeColliderCount(*this, false);
    m_TransformInterest = false;
}

void Collider::CleanupBeforeDestroy()
{
    // Every collider this one ignores forgets it, and the list empties.
    dynamic_array<Collider*> ignored(kMemTempAlloc);
    // The loop walks a copy, so it does not depend on m_IgnoreList staying put while the other
    // colliders edit their own lists.
    ignored.assign(m_IgnoreList.begin(), m_IgnoreList.end());
    for (Collider* other : ignored)
        other->SetIgnoreCollision(this, false);
    m_IgnoreList.clear();
    CountOut();
    Cleanup();
    Super::CleanupBeforeDestroy();
}

// Runs after loaded values have overwritten the fields, so an existing shape may lag behind them.
// Its material and trigger flags are applied again; a missing shape is created with the new values
// instead. An inactive or disabled collider gives up its shape.
void Collider::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    if (IsActiveAndEnabled())
    {
        CountIn();
        // SetIsTrigger is virtual, so a kind may still refuse the loaded trigger state here.
        if (m_Shape != nullptr)
        {
            if (SupportsMaterial())
                SetMaterial(m_Material);
            SetIsTrigger(m_IsTrigger);
        }
        CreateIfActive();
        UpdateBodyMass();
    }
    else
        Cleanup();
}

void Collider::Reset()
{
    Super::Reset();
    m_IsTrigger = false;
}

void Collider::SetEnabled(bool enabled)
{
    if (enabled == m_Enabled)
        return;
    CompleteJobs();
    // Must be stored before CreateIfActive below, which reads it through IsActiveAndEnabled. When
    // disabling, that call therefore creates nothing and only the Cleanup takes effect.
    m_Enabled = enabled;
    if (enabled)
    {
        if (GetGameObjectPtr() != nullptr && GetGameObjectPtr()->IsActiveInHierarchy())
            CountIn();
    }
    else
    {
        CountOut();
        // The pairs end without an exit message.
        if (m_Scene != nullptr)
            m_Scene->DropTriggerPairsOfCollider(*this);
    }
    Cleanup();
    CreateIfActive();
}

void Collider::Deactivate(int mode)
{
    CountOut();
    if (m_Scene != nullptr)
        m_Scene->DropTriggerPairsOfCollider(*this);
    Cleanup();
    Super::Deactivate(mode);
}

// Also runs without a shape, because CreateShapeAndActor records the scene before it makes one and
// a failure there leaves m_Scene set. The trigger pairs go first, while m_Scene still names the
// scene that holds them.
void Collider::Cleanup()
{
    if (m_Scene != nullptr)
        m_Scene->DropTriggerPairsOfCollider(*this);
    if (m_Shape != nullptr)
    {
        CompleteJobs();
        kit3d::Shape* shape = m_Shape;
        // Cleared before the body or the kit is called, so a call that comes back to this collider
        // finds no shape.
        m_Shape = nullptr;
        kit3d::RigidActor* actor = shape->getActor();
        // A non-null userData means the actor belongs to a Rigidbody and must survive: only this
        // shape leaves it. A static actor was made for this collider alone and is released whole.
        if (actor != nullptr && actor->userData != nullptr)
        {
            auto* body = static_cast<Rigidbody*>(actor->userData);
            body->DetachCollider(this);
            actor->detachShape(*shape);
            shape->userData = nullptr;
            shape->release();
        }
        else if (actor != nullptr)
            actor->release();
        else
            shape->release();
    }
    m_Scene = nullptr;
}

// Rebuilds an existing shape and leaves a collider without one alone. CreateIfActive is the
// opposite case, and ForceRecreate builds either way as long as the collider is active and
// enabled.
void Collider::Recreate()
{
    if (m_Shape == nullptr)
        return;
    Cleanup();
    Create(nullptr);
}

void Collider::CreateIfActive()
{
    if (m_Shape == nullptr && IsActiveAndEnabled())
        Create(nullptr);
}

// Compares the body the shape sits on with the one a fresh search finds. Null on both sides means
// a static actor that stays static, so nothing is rebuilt. True is returned only after a rebuild.
bool Collider::ReattachIfRigidbodyChanged()
{
    if (m_Shape == nullptr)
        return false;
    if (GetAttachedRigidbody() == FindNewAttachedRigidbody(nullptr))
        return false;
    Recreate();
    return true;
}

void Collider::ForceRecreate()
{
    if (IsActiveAndEnabled())
        Create(nullptr);
}

// The search passes over the given body, so the shape lands on the next active body above it or on
// a static actor.
void Collider::RecreateIgnoringRigidbody(Rigidbody* body)
{
    if (IsActiveAndEnabled())
        Create(body);
}

// A change of scale alone also runs PoseChanged, and always before ScaleChanged. A kind may create
// its missing shape in PoseChanged, so ScaleChanged can then find one.
void Collider::TransformChanged(bool poseChanged, bool scaleChanged, bool forceMassUpdate)
{
    if (!poseChanged && !scaleChanged)
        return;
    PoseChanged(forceMassUpdate);
    if (scaleChanged)
        ScaleChanged();
}

Rigidbody* Collider::GetAttachedRigidbody() const
{
    if (m_Shape == nullptr || m_Shape->getActor() == nullptr)
        return nullptr;
    return static_cast<Rigidbody*>(m_Shape->getActor()->userData);
}

// Tries the collider's own game object, then each parent upward, and takes the first body on an
// active object that is not the ignored one. A rejected body does not end the walk: with bodies on
// both parent and grandparent and the parent's ignored, the grandparent's is returned. Null means
// the shape belongs on a static actor.
Rigidbody* Collider::FindNewAttachedRigidbody(const Rigidbody* ignore) const
{
    GameObject* go = GetGameObjectPtr();
    if (go == nullptr)
        return nullptr;
    if (Rigidbody* own = go->QueryComponent<Rigidbody>(); own != nullptr && go->IsActiveInHierarchy() && own != ignore)
        return own;
    Transform* transform = GetTransformPtr();
    for (Transform* t = transform != nullptr ? transform->GetParent() : nullptr; t != nullptr; t = t->GetParent())
    {
        GameObject* parent = t->GetGameObjectPtr();
        if (parent == nullptr)
            continue;
        Rigidbody* body = parent->QueryComponent<Rigidbody>();
        if (body != nullptr && parent->IsActiveInHierarchy() && body != ignore)
            return body;
    }
    return nullptr;
}

// Leaves scale out on purpose of the pose: a kit pose holds only rotation and translation, so a
// kind has to put scale into its geometry.
Matrix4x4f Collider::GetShapeWorldMatrix(const Transform& transform) const
{
    Vector3f position;
    Quaternionf rotation;
    transform.GetPositionAndRotation(position, rotation);
    Matrix4x4f m;
    m.SetTR(position, rotation);
    return m;
}

// Expresses the collider's world pose in the body's space as inverse(body) * world. With an
// unrotated body at (10, 0, 0) and the collider at (12, 1, 0), the translation is (2, 1, 0). The
// result is written before it is checked, so callers must not use it when this returns false.
bool Collider::ComputeRelativePose(const Transform& bodyTransform, Matrix4x4f& out) const
{
    Transform* own = GetTransformPtr();
    if (own == nullptr)
        return false;
    const Matrix4x4f world = GetShapeWorldMatrix(*own);
    Vector3f position;
    Quaternionf rotation;
    bodyTransform.GetPositionAndRotation(position, rotation);
    Matrix4x4f toLocal;
    toLocal.SetTRInverse(position, rotation);
    out = toLocal * world;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            // Rows 0 to 2 hold the rotation and translation; of the last row only the corner
            // element is checked. One bad element is enough to log and stop.
            const bool used = (row < 3 && column < 4) || (row == 3 && column == 3);
            if (used && !std::isfinite(out.Get(row, column)))
            {
                core::string text(kMatrixError);
                text += GetHierarchyPathDescription(const_cast<Collider*>(this));
                ErrorStringWithInstanceID(text.c_str(), GetInstanceID());
                return false;
            }
        }
    return true;
}

void Collider::SetLocalPoseAndWake(const Matrix4x4f& pose)
{
    if (m_Shape == nullptr)
        return;
    m_Shape->setLocalPose(PoseFromMatrix(pose));
    kit3d::RigidActor* actor = m_Shape->getActor();
    // Only a dynamic, non-kinematic body that is already in a scene is woken; for other actors the
    // new local pose is all there is to do.
    if (actor != nullptr && actor->getKind() == kit3d::ActorKind::kDynamic && actor->getScene() != nullptr)
    {
        auto* body = static_cast<kit3d::RigidDynamic*>(actor);
        if ((body->getRigidBodyFlags() & kit3d::kBodyKinematic) == 0)
            body->wakeUp();
    }
}

// Moves the whole actor rather than the shape inside it. That is right only for a static actor,
// which carries this one shape; a body's actor is shared with other colliders.
void Collider::UpdateStaticActorPose()
{
    Transform* transform = GetTransformPtr();
    if (m_Shape == nullptr || m_Shape->getActor() == nullptr || transform == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    transform->GetPositionAndRotation(position, rotation);
    m_Shape->getActor()->setGlobalPose(ToKitPose(position, rotation));
}

void Collider::UpdateBodyMass()
{
    if (Rigidbody* body = GetAttachedRigidbody())
        body->UpdateMassDistribution();
}

kit3d::Material* Collider::ResolveKitMaterial() const
{
    // The physics material class is not part of this system: every
    // reference resolves to nothing and the shapes take the default material.
    kit3d::Physics* physics = GetKitPhysics();
    return physics != nullptr ? physics->getMaterial(0) : nullptr;
}

void Collider::SetMaterial(PhysicMaterialPPtr material)
{
    if (!SupportsMaterial())
    {
        const core::string text = FormatString("Setting the Material property is not supported for Colliders of type %s.",
                                         GetTypeRecord()->className);
        ErrorStringWithInstanceID(text.c_str(), GetInstanceID());
    }
    // Stored even without a shape, so the reference is kept for serialization and GetMaterial.
    m_Material = material;
    if (m_Shape != nullptr)
        if (kit3d::Material* kit = ResolveKitMaterial())
        {
            kit3d::Material* materials[1] = {kit};
            m_Shape->setMaterials(materials, 1);
        }
}

// Sets m_Shape only once the shape is attached; on failure the loose shape is released and the
// member is left as it was. The caller keeps ownership of the actor in both cases.
kit3d::Shape* Collider::CreateShapeOnActor(const kit3d::Geometry& geometry, kit3d::RigidActor& actor, int32_t detectionMode,
                                           bool collisionsDisabled)
{
    kit3d::Physics* physics = GetKitPhysics();
    kit3d::Material* material = ResolveKitMaterial();
    kit3d::Shape* shape = physics != nullptr && material != nullptr
                              ? physics->createShape(geometry, *material, true, kit3d::kShapeSimulation | kit3d::kShapeSceneQuery |
                                                                                    kit3d::kShapeVisualization)
                              : nullptr;
    if (shape == nullptr || !actor.attachShape(*shape))
    {
        if (shape != nullptr)
            shape->release();
        ErrorStringWithInstanceID(kShapeError, GetInstanceID());
        return nullptr;
    }
    // The two bit setters at the end work through m_Shape and return early while it is null, so it
    // has to be set by then.
    m_Shape = shape;
    shape->userData = this;
    const bool dynamicBody = actor.getKind() == kit3d::ActorKind::kDynamic;
    const bool kinematic = dynamicBody && (static_cast<kit3d::RigidDynamic&>(actor).getRigidBodyFlags() & kit3d::kBodyKinematic) != 0;
    (void)kinematic;

    GameObject* go = GetGameObjectPtr();
    // The masks of the collider's object and the body's object are merged, so a contact is
    // reported when either of them handles the message.
    uint32_t mask = go != nullptr ? go->GetSupportedMessages() : 0;
    if (actor.userData != nullptr)
        if (GameObject* bodyObject = static_cast<Rigidbody*>(actor.userData)->GetGameObjectPtr())
            mask |= bodyObject->GetSupportedMessages();
    const uintptr_t address = reinterpret_cast<uintptr_t>(this);
    kit3d::FilterData simulation;
    // Report bits and layer share word 0. A stay handler on layer 8 gives 0x21C00 | 0x8 = 0x21C08.
    simulation.word0 = ContactReportBits(mask) | (go != nullptr ? (go->GetLayer() & 0xFF) : 0);
    simulation.word1 = static_cast<uint32_t>(address & 0xFFFFFFFFu);
    simulation.word2 = dynamicBody ? kWordDynamic : kWordStatic;
    if (geometry.type == kit3d::GeometryType::kTriangleMesh)
        simulation.word2 |= kWordConcave;
    simulation.word3 = static_cast<uint32_t>(static_cast<uint64_t>(address) >> 32);
    // Queries get the same layer and address but no state bits, which only the simulation filter
    // needs.
    kit3d::FilterData query = simulation;
    query.word2 = 0;
    shape->setSimulationFilterData(simulation);
    shape->setQueryFilterData(query);
    // Concave shapes are never triggers (their collider refuses), so a
    // non-trigger always simulates.
    shape->setFlag(kit3d::kShapeSceneQuery, true);
    shape->setFlag(kit3d::kShapeTrigger, m_IsTrigger);
    shape->setFlag(kit3d::kShapeSimulation, !m_IsTrigger);
    shape->setRestOffset(0.0f);
    shape->setContactOffset(m_ContactOffset);
    SetCollisionsDisabledBit(collisionsDisabled);
    SetCollisionDetectionBits(detectionMode);
    return shape;
}

// Joins the nearest active body if there is one and otherwise builds a static actor. A failure is
// logged and leaves the collider without a new shape, so callers must check m_Shape rather than
// assume success.
void Collider::CreateShapeAndActor(const kit3d::Geometry& geometry, Rigidbody* ignore)
{
    GameObject* go = GetGameObjectPtr();
    kit3d::Physics* physics = GetKitPhysics();
    if (go == nullptr || physics == nullptr)
        return;
    m_Scene = PhysicsManager::GetPhysicsSceneOfGameObject(*go);
    if (Rigidbody* body = FindNewAttachedRigidbody(ignore))
    {
        // The kit body may not exist yet, and the shape needs it as its actor.
        body->CreateKitBody(true);
        if (body->GetKitBody() == nullptr)
        {
            ErrorStringWithInstanceID(kActorError, GetInstanceID());
            return;
        }
        if (CreateShapeOnActor(geometry, *body->GetKitBody(), body->GetCollisionDetectionMode(), !body->GetDetectCollisions()) == nullptr)
            return;
        body->AttachCollider(this);
        // The mass update comes last because the distribution depends on where the shape sits. If
        // the relative pose is not finite, the shape keeps the local pose it was created with.
        Matrix4x4f relative;
        if (Transform* bodyTransform = body->GetTransformPtr(); bodyTransform != nullptr && ComputeRelativePose(*bodyTransform, relative))
            m_Shape->setLocalPose(PoseFromMatrix(relative));
        body->UpdateMassDistribution();
        return;
    }
    kit3d::RigidStatic* actor = physics->createRigidStatic(kit3d::Pose());
    if (actor == nullptr)
    {
        ErrorStringWithInstanceID(kActorError, GetInstanceID());
        return;
    }
    // Null marks the actor as static; Cleanup, GetAttachedRigidbody and OnSupportedMessagesChanged
    // all rely on it.
    actor->userData = nullptr;
    if (CreateShapeOnActor(geometry, *actor, 0, false) == nullptr)
    {
        // Never added to a scene: nothing else sees it.
        actor->release();
        return;
    }
    // Posed before it enters the scene, so the actor never appears there at the default pose. It
    // needs m_Shape, so it cannot run before CreateShapeOnActor.
    UpdateStaticActorPose();
    if (m_Scene != nullptr && m_Scene->m_KitScene != nullptr)
        m_Scene->m_KitScene->addActor(*actor);
    OnSupportedMessagesChanged(go->GetSupportedMessages());
}

// Trigger and simulation are opposites, so exactly one of them is on, while scene queries stay on
// for both. The value is kept without a shape and applied when one is created.
void Collider::SetIsTrigger(bool trigger)
{
    m_IsTrigger = trigger;
    if (m_Shape == nullptr)
        return;
    CompleteJobs();
    m_Shape->setFlag(kit3d::kShapeSceneQuery, true);
    m_Shape->setFlag(kit3d::kShapeTrigger, trigger);
    m_Shape->setFlag(kit3d::kShapeSimulation, !trigger);
    UpdateBodyMass();
}

void Collider::SetCollisionsDisabledBit(bool disabled)
{
    if (m_Shape == nullptr)
        return;
    kit3d::FilterData data = m_Shape->getSimulationFilterData();
    data.word2 = disabled ? (data.word2 | kWordCollisionsDisabled) : (data.word2 & ~kWordCollisionsDisabled);
    m_Shape->setSimulationFilterData(data);
}

// Both bits are cleared first, so switching modes leaves nothing behind. Continuous sets 0x4,
// continuous dynamic and speculative set 0x4 | 0x8 = 0xC, and other modes set neither.
void Collider::SetCollisionDetectionBits(int32_t mode)
{
    if (m_Shape == nullptr)
        return;
    kit3d::FilterData data = m_Shape->getSimulationFilterData();
    data.word2 &= ~(kWordContinuous | kWordContinuousDynamic);
    if (mode == kCollisionDetectionContinuous)
        data.word2 |= kWordContinuous;
    else if (mode == kCollisionDetectionContinuousDynamic || mode == kCollisionDetectionContinuousSpeculative)
        data.word2 |= kWordContinuous | kWordContinuousDynamic;
    m_Shape->setSimulationFilterData(data);
}

// Replaces the report bits and keeps the layer in the low eight bits: with word 0 at 0x21408, a
// mask that gains the stay message gives 0x21C08.
void Collider::OnSupportedMessagesChanged(uint32_t mask)
{
    // A body updates the words of its own shapes.
    if (m_Shape == nullptr || m_Shape->getActor() == nullptr || m_Shape->getActor()->userData != nullptr)
        return;
    if ((mask & MessageBit(kMsgOnTriggerStay)) != 0 && m_Scene != nullptr)
        m_Scene->PromoteTriggerPairsOfCollider(*this);
    kit3d::FilterData data = m_Shape->getSimulationFilterData();
    data.word0 = ContactReportBits(mask) | (data.word0 & 0xFF);
    m_Shape->setSimulationFilterData(data);
}

// Keeps the report bits and swaps the layer: moving from layer 8 to 10 turns 0x21C08 into 0x21C0A.
// Word 2 is left alone in both sets, so the query words stay free of state bits.
void Collider::ApplyLayer()
{
    if (m_Shape == nullptr || GetGameObjectPtr() == nullptr)
        return;
    kit3d::FilterData simulation = m_Shape->getSimulationFilterData();
    kit3d::FilterData query = m_Shape->getQueryFilterData();
    const uint32_t word0 = (simulation.word0 & ~0xFFu) | (GetGameObjectPtr()->GetLayer() & 0xFF);
    const uintptr_t address = reinterpret_cast<uintptr_t>(this);
    for (kit3d::FilterData* data : {&simulation, &query})
    {
        data->word0 = word0;
        data->word1 = static_cast<uint32_t>(address & 0xFFFFFFFFu);
        data->word3 = static_cast<uint32_t>(static_cast<uint64_t>(address) >> 32);
    }
    m_Shape->setSimulationFilterData(simulation);
    m_Shape->setQueryFilterData(query);
}

// Edits this collider's list only; the other one keeps its own. The list is sorted by address and
// free of duplicates, which the binary search in IsIgnoring depends on, so insertions must go
// through here.
void Collider::SetIgnoreCollision(Collider* other, bool ignore)
{
    if (other == nullptr || other == this)
        return;
    // The same words again: the kit filters this shape's pairs anew.
    if (m_Shape != nullptr)
        m_Shape->setSimulationFilterData(m_Shape->getSimulationFilterData());
    auto it = std::lower_bound(m_IgnoreList.begin(), m_IgnoreList.end(), other);
    const bool present = it != m_IgnoreList.end() && *it == other;
    if (ignore && !present)
        m_IgnoreList.insert(it, other);
    else if (!ignore && present)
        m_IgnoreList.erase(it);
}

bool Collider::IsIgnoring(const Collider* other) const
{
    return std::binary_search(m_IgnoreList.begin(), m_IgnoreList.end(), const_cast<Collider*>(other));
}

namespace
{
    // Each world axis of the box sums the absolute share of every rotated half extent. Half
    // extents (2, 1, 1) turned 90 degrees about z become (1, 2, 1); turned 45 degrees they become
    // about (2.12, 2.12, 1).
    AABB BoxBoundsAtPose(const kit3d::Vec3& half, const Vector3f& position, const Quaternionf& rotation)
    {
        Matrix4x4f m;
        m.SetTR(Vector3f(0.0f, 0.0f, 0.0f), rotation);
        Vector3f extent(0.0f, 0.0f, 0.0f);
        for (int row = 0; row < 3; ++row)
            extent[row] = std::fabs(m.Get(row, 0)) * half.x + std::fabs(m.Get(row, 1)) * half.y + std::fabs(m.Get(row, 2)) * half.z;
        return AABB(position, extent);
    }
}

// Reads the pose from the kit, not from the transform, so pending transform changes are synced
// first. Without a placed shape the result is a box of zero size at the transform's position.
AABB Collider::GetWorldBounds()
{
    Transform* transform = GetTransformPtr();
    if (m_Shape == nullptr || m_Shape->getActor() == nullptr)
        return AABB(transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    if (PhysicsManager* manager = ColliderManager())
        manager->AutoSyncTransforms();
    const kit3d::Pose actor = m_Shape->getActor()->getGlobalPose();
    const kit3d::Pose local = m_Shape->getLocalPose();
    // The world pose is the actor's pose applied to the local one. An actor at (5, 0, 0) turned 90
    // degrees about z with a local offset of (1, 0, 0) puts the centre at (5, 1, 0).
    const Quaternionf q = FromKit(actor.q) * FromKit(local.q);
    const Vector3f p = FromKit(actor.p) + RotateVectorByQuat(FromKit(actor.q), FromKit(local.p));
    return BoxBoundsAtPose(m_Shape->getBoxGeometry().halfExtents, p, q);
}

// Answers for a transform the shape need not be at: only the extents come from the shape, and its
// local pose plays no part.
AABB Collider::GetBoundsAtTransform(const Transform& transform)
{
    Vector3f position;
    Quaternionf rotation;
    transform.GetPositionAndRotation(position, rotation);
    if (m_Shape == nullptr)
        return AABB(position, Vector3f(0.0f, 0.0f, 0.0f));
    return BoxBoundsAtPose(m_Shape->getBoxGeometry().halfExtents, position, rotation);
}

void Collider::LinkDeferred(DeferredPhysicsMessage& message)
{
    if (PhysicsManager* manager = ColliderManager())
        manager->AddDeferredMessage(message);
}

// The manager keeps a reference to the message, not a copy of its owner, so an owner must unlink
// before it dies. Repeated calls are harmless because an unlinked message returns at once.
void Collider::UnlinkDeferred(DeferredPhysicsMessage& message)
{
    if (!message.linked)
        return;
    if (PhysicsManager* manager = ColliderManager())
        manager->RemoveDeferredMessage(message);
    message.linked = false;
}

void Collider::InitializeClass()
{
    MessageHandler& handler = GetMessageHandler();
    handler.RegisterMessageCallback(GetTypeStatic(), kMsgOnLayersChanged, OnColliderLayersChanged, nullptr);
    handler.RegisterMessageCallback(GetTypeStatic(), kMsgForceRecreateCollider, OnForceRecreateCollider, nullptr);
}
