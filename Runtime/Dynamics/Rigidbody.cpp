/*
 * Keeps a component's mass, drag, constraint and collision settings in member fields and mirrors
 * them into a kit3d dynamic body, which may be missing. Activation goes through AwakeAfterLoad,
 * which creates the body in a scene, pushes the fields into it, places it at the transform's pose
 * and links the component into the scene's depth-ordered list; Deactivate swaps that body for one
 * outside the scene. Most setters store the field first and then touch the body if there is one.
 * Mass, constraints and shapes depend on each other, so changes to them are routed through
 * UpdateMassDistribution, which ends in ApplyConstraints.
 */
#include "Runtime/Dynamics/Rigidbody.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/RootMotionData.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicsConversions.h"
#include "Runtime/Dynamics/PhysicsKitGlue.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsSceneData.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

RUNTIME_TYPE_RECORD(Rigidbody, &Vezoz::Component::s_TypeRecord, "Rigidbody", "", 54, kRuntimeTypeConcrete, kRuntimeTypeSealed);
IMPLEMENT_OBJECT_SERIALIZE(Rigidbody)

namespace
{
    constexpr float kMinimumMass = 1e-7f;
    constexpr float kMaximumMass = 1e9f;
    constexpr float kMinimumInertia = 1.1920929e-7f;
    // Compared with squared lengths, so it stands for a distance of about 0.00001 units.
    constexpr float kPoseEpsilon = 9.9999994e-11f;
    const char* const kKinematicCcdWarning = "Kinematic body only supports Speculative Continuous collision detection";

    // Positions 0.00002 apart give a squared distance of 4e-10, above the limit of about 1e-10,
    // and count as different; 0.000005 apart gives 2.5e-11 and passes on to the rotation test.
    bool PosesApproximatelyEqual(const kit3d::Pose& a, const kit3d::Pose& b)
    {
        const Vector3f d = FromKit(a.p) - FromKit(b.p);
        if (SqrMagnitude(d) > kPoseEpsilon)
            return false;
        const Quaternionf qa = FromKit(a.q), qb = FromKit(b.q);
        // A quaternion and its negation describe the same rotation, so a near-zero sum counts as
        // equal just as a near-zero difference does. Testing the difference alone would report a
        // change whenever the sign flipped.
        const Quaternionf minus = qa - qb, plus = qa + qb;
        return Dot(minus, minus) <= kPoseEpsilon || Dot(plus, plus) <= kPoseEpsilon;
    }

    // Takes the vector by value and clears the components whose bit is set. The caller passes the
    // three bits, so one helper serves both the position and the rotation freezes.
    Vector3f ZeroFrozen(Vector3f v, int32_t constraints, int32_t x, int32_t y, int32_t z)
    {
        if ((constraints & x) != 0)
            v.x = 0.0f;
        if ((constraints & y) != 0)
            v.y = 0.0f;
        if ((constraints & z) != 0)
            v.z = 0.0f;
        return v;
    }

    // The entry was built with placement new on labelled memory, so its destructor has to be run
    // by hand before the block goes back under the same label. The caller must have taken it off
    // the scene's list first.
    void FreeInterpolationEntry(InterpolationEntry* entry)
    {
        entry->~InterpolationEntry();
        FreeWithLabel(entry, kMemPhysics);
    }

    // The message carries the motion as a raw pointer; a null one is ignored. The receiver is a
    // Rigidbody because InitializeClass registers this callback for that type.
    void OnBodyAnimatorMove(void* receiver, int, MessageData& data)
    {
        if (auto* motion = static_cast<RootMotionData*>(data.value.pointerValue))
            static_cast<Rigidbody*>(receiver)->ApplyRootMotion(*motion);
    }
}

// Accepts finite quaternions whose length is within 0.01 of 1. For example (0, 0, 0, 0.995) is
// accepted, while (0, 0, 0, 0.98) and the all-zero quaternion are refused.
bool QuaternionIsValidRotation(const Quaternionf& q)
{
    if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w))
        return false;
    return std::fabs(std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w) - 1.0f) < 0.01f;
}

Rigidbody::Rigidbody(MemLabelId label) : Vezoz::Component(label), m_Colliders(label) {}

// No collider is asked to rebuild here, since notify is false. After CleanupBeforeDestroy there is
// no body left and the call finds nothing more to release.
Rigidbody::~Rigidbody()
{
    ReleaseKitBody(false);
}

Transform* Rigidbody::GetTransformPtr() const
{
    return GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->QueryComponent<Transform>() : nullptr;
}

bool Rigidbody::IsActiveInHierarchy() const
{
    return GetGameObjectPtr() != nullptr && GetGameObjectPtr()->IsActiveInHierarchy();
}

// Both flags are cleared first, so at most one is set afterwards. A kinematic body gets the
// speculative flag even for the two continuous modes; a mode that matches neither branch leaves
// both off.
void Rigidbody::ApplyContinuousFlags(kit3d::RigidDynamic& body, int32_t mode) const
{
    body.setRigidBodyFlag(kit3d::kBodyEnableCcd, false);
    body.setRigidBodyFlag(kit3d::kBodyEnableSpeculativeCcd, false);
    if (mode == kCollisionDetectionContinuous || mode == kCollisionDetectionContinuousDynamic)
        body.setRigidBodyFlag(m_IsKinematic ? kit3d::kBodyEnableSpeculativeCcd : kit3d::kBodyEnableCcd, true);
    else if (mode == kCollisionDetectionContinuousSpeculative)
        body.setRigidBodyFlag(kit3d::kBodyEnableSpeculativeCcd, true);
}

// Makes sure a body exists and is in or out of the scene as asked. A body in the wrong state is
// not moved but replaced: a new one is created, the old one's state is copied across and the old
// one is released. If the kit is not up or creation fails, the method returns before anything has
// changed, so callers must still check m_KitBody.
void Rigidbody::CreateKitBody(bool addToScene)
{
    if (m_KitBody != nullptr && addToScene == m_InScene)
        return;
    kit3d::Physics* physics = GetKitPhysics();
    if (physics == nullptr)
        return;
    kit3d::RigidDynamic* body = physics->createRigidDynamic(kit3d::Pose());
    if (body == nullptr)
        return;
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    // Without a manager the body gets 6 position iterations, 1 velocity iteration and a sleep
    // threshold of 0.005. A replaced body gets its own earlier values back further down.
    body->setSolverIterationCounts(manager ? manager->GetDefaultSolverIterations() : 6,
                                   manager ? manager->GetDefaultSolverVelocityIterations() : 1);
    body->setSleepThreshold(manager ? manager->GetSleepThreshold() : 0.005f);
    // Leads from the kit body back to this component.
    body->userData = this;
    ApplyContinuousFlags(*body, m_CollisionDetection);

    if (kit3d::RigidDynamic* old = m_KitBody)
    {
        // These values live in the old body, not all of them in fields, so they must be read
        // before ReleaseKitBody destroys it.
        const kit3d::Pose frame = old->getCMassLocalPose();
        const kit3d::Vec3 inertia = old->getMassSpaceInertiaTensor();
        const Vector3f linear = FromKit(old->getLinearVelocity());
        const Vector3f angular = FromKit(old->getAngularVelocity());
        uint32_t positions = 0, velocities = 0;
        old->getSolverIterationCounts(positions, velocities);
        const float sleep = old->getSleepThreshold();
        const float maxAngular = old->getMaxAngularVelocity();
        const float maxDepenetration = old->getMaxDepenetrationVelocity();
        const kit3d::Pose pose = old->getGlobalPose();
        ReleaseKitBody(true);
        // The setters below work on m_KitBody, so the new body has to be installed before the
        // first of them is called.
        m_KitBody = body;
        m_InScene = addToScene;
        body->setGlobalPose(pose);
        // SetInertiaTensorRotation, SetInertiaTensor and SetCenterOfMass each switch the matching
        // automatic flag off. Calling them unconditionally would turn a body with computed values
        // into one with fixed values, hence the two tests.
        if (!m_AutomaticInertia)
        {
            SetInertiaTensorRotation(FromKit(frame.q));
            SetInertiaTensor(FromKit(inertia));
        }
        if (!m_AutomaticCenterOfMass)
            SetCenterOfMass(FromKit(frame.p));
        SetVelocity(linear);
        SetAngularVelocity(angular);
        SetSolverIterations(static_cast<int>(positions));
        SetSolverVelocityIterations(static_cast<int>(velocities));
        body->setSleepThreshold(sleep);
        SetIsKinematic(m_IsKinematic);
        SetMass(m_Mass);
        SetDrag(m_Drag);
        SetAngularDrag(m_AngularDrag);
        SetUseGravity(m_UseGravity);
        SetCollisionDetectionMode(m_CollisionDetection);
        SetDetectCollisions(m_DetectCollisions);
        body->setMaxAngularVelocity(maxAngular);
        body->setMaxDepenetrationVelocity(maxDepenetration);
    }
    else
    {
        m_KitBody = body;
        m_InScene = addToScene;
        // A first body has no shapes yet, so it starts with unit inertia and takes the fields
        // directly. The setters are not needed here, as there are no colliders to inform and no
        // earlier state to compare with.
        body->setMassSpaceInertiaTensor(kit3d::Vec3{1.0f, 1.0f, 1.0f});
        body->setMass(m_Mass);
        body->setLinearDamping(m_Drag);
        body->setAngularDamping(m_AngularDrag);
        body->setActorFlag(kit3d::kActorDisableGravity, !m_UseGravity);
        body->setRigidBodyFlag(kit3d::kBodyKinematic, m_IsKinematic);
        // ApplyContinuousFlags has already put this mode on the body, so it is recorded as
        // applied.
        m_AppliedCollisionDetection = m_CollisionDetection;
    }
    if (addToScene && GetGameObjectPtr() != nullptr)
    {
        // The scene is looked up on each insertion. ReleaseKitBody has cleared m_Scene if an older
        // body was replaced.
        m_Scene = PhysicsManager::GetPhysicsSceneOfGameObject(*GetGameObjectPtr());
        if (m_Scene != nullptr && m_Scene->m_KitScene != nullptr)
            m_Scene->m_KitScene->addActor(*m_KitBody);
        OnSupportedMessagesChanged(GetGameObjectPtr()->GetSupportedMessages());
    }
    // Comes last because an entry is only made when m_InScene and m_Scene are both set.
    UpdateInterpolationEntry();
}

// Detaches the colliders, takes the body out of its scene and frees it, then drops the
// interpolation entry and the scene link. With notify set, colliders that are enabled on active
// objects are rebuilt while passing over this component. The scene pointer is needed by the later
// steps, so it is cleared at the very end, even when there was no body.
void Rigidbody::ReleaseKitBody(bool notify)
{
    if (m_KitBody != nullptr)
    {
        // The colliders are gathered before any Cleanup runs, so that the loop by index does not
        // depend on a shape list that changes underneath it. The list also serves the rebuild
        // after the body has gone.
        dynamic_array<Collider*> colliders(kMemTempAlloc);
        for (uint32_t i = 0; i < m_KitBody->getNbShapes(); ++i)
            if (kit3d::Shape* shape = m_KitBody->getShape(i); shape != nullptr && shape->userData != nullptr)
                colliders.push_back(static_cast<Collider*>(shape->userData));
        for (Collider* collider : colliders)
            collider->Cleanup();
        if (m_InScene && m_KitBody->getScene() != nullptr)
            m_KitBody->getScene()->removeActor(*m_KitBody);
        m_KitBody->release();
        // Cleared before the colliders are rebuilt, so nothing they call on this component can
        // reach the released body.
        m_KitBody = nullptr;
        m_InScene = false;
        if (notify)
            for (Collider* collider : colliders)
            {
                GameObject* go = collider->GetGameObjectPtr();
                if (go != nullptr && go->IsActiveInHierarchy() && collider->GetEnabled())
                    collider->RecreateIgnoringRigidbody(this);
            }
        if (m_InterpolationEntry != nullptr)
        {
            if (m_Scene != nullptr)
                m_Scene->RemoveInterpolation(*m_InterpolationEntry);
            FreeInterpolationEntry(m_InterpolationEntry);
            m_InterpolationEntry = nullptr;
        }
        // With no body left nothing is out of step, so the applied values are brought level with
        // the wanted ones.
        m_AppliedCollisionDetection = m_CollisionDetection;
        m_AppliedDetectCollisions = m_DetectCollisions;
    }
    UnlinkFromScene();
    m_Scene = nullptr;
}

// Unlinks first, so the body is held once and a changed transform depth takes effect. A body
// outside a scene ends up unlinked. A missing transform counts as depth 0.
void Rigidbody::LinkIntoScene()
{
    UnlinkFromScene();
    if (!m_InScene || m_Scene == nullptr)
        return;
    Transform* transform = GetTransformPtr();
    m_Scene->AddRigidbodyByDepth(*this, transform != nullptr ? transform->GetDepth() : 0);
}

void Rigidbody::UnlinkFromScene()
{
    if (m_Scene != nullptr)
        m_Scene->RemoveRigidbody(*this);
}

// Brings body, colliders, parent links and scene list in line with the fields after loading or
// activation. The body must exist before the setters run, and linking comes last because it needs
// the scene that CreateKitBody found. Without a body the rest is skipped.
void Rigidbody::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    const bool active = IsActiveInHierarchy();
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->SetRigidbodyInterest(*this, active);
    CreateKitBody(active);
    if (m_KitBody == nullptr)
        return;
    // Bit 0x1 skips pushing the fields into the body. SetIsKinematic goes first because
    // SetCollisionDetectionMode and the mass update both depend on whether the body is kinematic.
    if ((mode & 0x1) == 0)
    {
        SetIsKinematic(m_IsKinematic);
        SetMass(m_Mass);
        SetDrag(m_Drag);
        SetAngularDrag(m_AngularDrag);
        SetUseGravity(m_UseGravity);
        SetCollisionDetectionMode(m_CollisionDetection);
        SetDetectCollisions(m_DetectCollisions);
    }
    UpdateInterpolationEntry();
    if (active)
        if (Transform* transform = GetTransformPtr())
        {
            Vector3f position;
            Quaternionf rotation;
            transform->GetPositionAndRotation(position, rotation);
            const kit3d::Pose pose = ToKitPose(position, rotation);
            if (m_IsKinematic)
            {
                // A kinematic body gets the pose both as its target and as its current pose, so it
                // starts at the transform and has no way left to travel.
                m_KitBody->setKinematicTarget(pose);
                m_TransformDriven = true;
            }
            m_KitBody->setGlobalPose(pose);
        }
    if (!m_IsKinematic)
        m_TransformDriven = false;
    if ((mode & kActivateAwakeFromLoad) != 0 && GetGameObjectPtr() != nullptr)
    {
        if (Transform* transform = GetTransformPtr())
        {
            // Every active collider below re-creates its shape on this body.
            dynamic_array<Transform*> stack(kMemTempAlloc);
            // An explicit stack replaces recursion, so a deep hierarchy does not use up the call
            // stack. It begins with this object's own transform, so colliders beside the body are
            // included.
            stack.push_back(transform);
            while (!stack.empty())
            {
                Transform* t = stack.back();
                stack.pop_back();
                if (GameObject* go = t->GetGameObjectPtr())
                    for (size_t i = 0; i < go->GetComponentCount(); ++i)
                        if (Vezoz::Component* c = go->GetComponentAtIndex(i); c != nullptr && c->Is<Collider>())
                            static_cast<Collider*>(c)->ForceRecreate();
                for (size_t i = 0; i < t->GetChildrenCount(); ++i)
                    stack.push_back(t->GetChild(static_cast<int>(i)));
            }
        }
    }
    // Bit 0x20 suppresses the search, and a parent that is already known is kept.
    if ((mode & 0x20) == 0 && active && m_ParentRigidbody == nullptr)
        FindParentRigidbody(nullptr);
    // Bit 0x4 makes the bodies below search again, so that they can find this one as their nearest
    // parent.
    if ((mode & 0x4) != 0)
        RefreshDescendantParents(nullptr);
    LinkIntoScene();
}

// Undoes the activation while m_Scene is still valid: the trigger pairs go first, then the parent
// links and the body. In mode 2 the descendants and the kit body are left as they are.
void Rigidbody::Deactivate(int mode)
{
    if (m_Scene != nullptr)
        m_Scene->DropTriggerPairsOfRigidbody(*this);
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->SetRigidbodyInterest(*this, false);
    m_ParentRigidbody = nullptr;
    // CreateKitBody may release the body and clear m_Scene, so the pointer is kept for the removal
    // below.
    PhysicsSceneData* scene = m_Scene;
    if (mode != 2)
    {
        // Passing this component as excluded makes the bodies below it skip to the next ancestor,
        // so they do not keep a link to a body that is going out of use.
        RefreshDescendantParents(this);
        // Mass, velocities and pose survive in a body outside the scene, so they are still there
        // at the next activation.
        CreateKitBody(false);
    }
    if (scene != nullptr)
        scene->RemoveRigidbody(*this);
    Super::Deactivate(mode);
}

void Rigidbody::CleanupBeforeDestroy()
{
    ReleaseKitBody(false);
    m_Colliders.clear();
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->SetRigidbodyInterest(*this, false);
    Super::CleanupBeforeDestroy();
}

// With a body the defaults go through the setters, so that the body follows; without one the
// fields are written directly, together with the applied values that later comparisons rely on.
void Rigidbody::Reset()
{
    Super::Reset();
    m_Interpolate = 0;
    if (m_KitBody != nullptr)
    {
        SetMass(1.0f);
        SetAngularDrag(0.05f);
        SetDrag(0.0f);
        SetConstraints(0);
        SetIsKinematic(false);
        SetUseGravity(true);
        SetCollisionDetectionMode(0);
        return;
    }
    m_Mass = 1.0f;
    m_Drag = 0.0f;
    m_AngularDrag = 0.05f;
    m_Constraints = 0;
    m_CollisionDetection = m_AppliedCollisionDetection = 0;
    m_IsKinematic = false;
    m_UseGravity = true;
    m_DetectCollisions = m_AppliedDetectCollisions = true;
}

void Rigidbody::CheckConsistency()
{
    Super::CheckConsistency();
    // Written as a negated comparison so that NaN fails it too and is replaced by the minimum, as
    // zero and negative masses are.
    if (!(m_Mass > kMinimumMass))
        m_Mass = kMinimumMass;
}

// Writes the contact reports that the object's message handlers ask for into the filter data of
// the body's shapes. It also runs when the body enters a scene.
void Rigidbody::OnSupportedMessagesChanged(uint32_t mask)
{
    if (m_KitBody == nullptr)
        return;
    const uint32_t bits = Collider::ContactReportBits(mask);
    const int32_t stayID = kMsgOnTriggerStay.messageID;
    // The message ID is used as a shift count, and shifting a 32-bit value by a negative amount or
    // by 32 or more is undefined, hence the range test. Existing trigger pairs are promoted so
    // that a stay handler added later also covers them.
    if (stayID >= 0 && stayID < 32 && (mask & (1u << stayID)) != 0 && m_Scene != nullptr)
        m_Scene->PromoteTriggerPairsOfRigidbody(*this);
    for (uint32_t i = 0; i < m_KitBody->getNbShapes(); ++i)
    {
        kit3d::Shape* shape = m_KitBody->getShape(i);
        kit3d::FilterData data = shape->getSimulationFilterData();
        // The low 8 bits belong to the shape and are kept; the report bits above them are
        // replaced. With an old word0 of 0x1234, 0x34 survives.
        data.word0 = bits | (data.word0 & 0xFF);
        shape->setSimulationFilterData(data);
    }
}

void Rigidbody::SetMass(float mass)
{
    GetPhysicsManagerPtr() ? GetPhysicsManagerPtr()->CompletePendingJobs() : void();
    // A mass of 0 becomes 1e-7 and 5e9 becomes 1e9. NaN compares false with everything, so it
    // needs its own test to end up at the minimum.
    m_Mass = mass < kMinimumMass || std::isnan(mass) ? kMinimumMass : std::min(mass, kMaximumMass);
    if (m_KitBody == nullptr)
        return;
    // Computed inertia depends on the mass and is worked out anew. An inertia set by hand stays as
    // it is, and the mass alone changes.
    if (m_AutomaticInertia)
        UpdateMassDistribution();
    else
        m_KitBody->setMass(m_Mass);
}

void Rigidbody::SetDrag(float drag)
{
    m_Drag = drag;
    if (m_KitBody != nullptr)
        m_KitBody->setLinearDamping(drag);
}

void Rigidbody::SetAngularDrag(float drag)
{
    m_AngularDrag = drag;
    if (m_KitBody != nullptr)
        m_KitBody->setAngularDamping(drag);
}

// Setting a centre ends its automatic computation. Only the position of the mass frame is
// replaced; the rotation is kept. The update that follows recomputes automatic inertia about the
// new centre.
void Rigidbody::SetCenterOfMass(const Vector3f& centre)
{
    m_AutomaticCenterOfMass = false;
    if (m_KitBody == nullptr)
        return;
    kit3d::Pose frame = m_KitBody->getCMassLocalPose();
    frame.p = ToKit(centre);
    m_KitBody->setCMassLocalPose(frame);
    UpdateMassDistribution();
}

void Rigidbody::SetInertiaTensorRotation(const Quaternionf& rotation)
{
    m_AutomaticInertia = false;
    if (m_KitBody == nullptr)
        return;
    kit3d::Pose frame = m_KitBody->getCMassLocalPose();
    frame.q = ToKit(rotation);
    m_KitBody->setCMassLocalPose(frame);
}

void Rigidbody::SetInertiaTensor(const Vector3f& inertia)
{
    m_AutomaticInertia = false;
    if (!(inertia.x > kMinimumInertia && inertia.y > kMinimumInertia && inertia.z > kMinimumInertia))
    {
        ErrorStringWithInstanceID("Inertia tensor must be larger then zero in all coordinates.", GetInstanceID());
        return;
    }
    if (m_KitBody != nullptr)
        m_KitBody->setMassSpaceInertiaTensor(ToKit(inertia));
}

// The kit takes both iteration counts in one call, so the other count is read and passed back
// unchanged. Values are clamped to 1 to 255: 0 becomes 1 and 300 becomes 255. There is no field
// behind this setting, so without a body the call has no effect.
void Rigidbody::SetSolverIterations(int iterations)
{
    if (m_KitBody == nullptr)
        return;
    uint32_t positions = 0, velocities = 0;
    m_KitBody->getSolverIterationCounts(positions, velocities);
    m_KitBody->setSolverIterationCounts(static_cast<uint32_t>(std::clamp(iterations, 1, 255)), velocities);
}

void Rigidbody::SetSolverVelocityIterations(int iterations)
{
    if (m_KitBody == nullptr)
        return;
    uint32_t positions = 0, velocities = 0;
    m_KitBody->getSolverIterationCounts(positions, velocities);
    m_KitBody->setSolverIterationCounts(positions, static_cast<uint32_t>(std::clamp(iterations, 1, 255)));
}

void Rigidbody::SetInterpolation(uint8_t mode)
{
    m_Interpolate = mode;
    UpdateInterpolationEntry();
}

// Recomputes whichever of inertia and centre of mass are automatic from the shapes, leaves the
// values set by hand alone and then applies the constraints again. It has to run after a change of
// mass, centre or constraints. A kinematic body only takes the mass.
void Rigidbody::UpdateMassDistribution()
{
    if (m_KitBody == nullptr)
        return;
    if (m_IsKinematic)
    {
        m_KitBody->setMass(m_Mass);
        return;
    }
    if (!m_AutomaticInertia && !m_AutomaticCenterOfMass)
        return;
    // Triggers do not count as mass. A body that has nothing but triggers, or no shapes, falls
    // back to a centre at its origin and unit inertia for the automatic parts.
    bool found = false;
    for (uint32_t i = 0; i < m_KitBody->getNbShapes() && !found; ++i)
        found = (m_KitBody->getShape(i)->getFlags() & kit3d::kShapeTrigger) == 0;
    if (!found)
    {
        if (m_AutomaticCenterOfMass)
        {
            kit3d::Pose frame = m_KitBody->getCMassLocalPose();
            frame.p = kit3d::Vec3();
            m_KitBody->setCMassLocalPose(frame);
        }
        if (m_AutomaticInertia)
        {
            m_KitBody->setMass(m_Mass);
            m_KitBody->setMassSpaceInertiaTensor(kit3d::Vec3{1.0f, 1.0f, 1.0f});
            if (m_Constraints != 0)
                ApplyConstraints();
        }
        return;
    }
    const kit3d::Pose frame = m_KitBody->getCMassLocalPose();
    const kit3d::Vec3 inertia = m_KitBody->getMassSpaceInertiaTensor();
    // A null centre lets the kit compute it; otherwise the stored one is passed in and held.
    kit3d::SetMassAndUpdateInertia(*m_KitBody, m_Mass, m_AutomaticCenterOfMass ? nullptr : &frame.p, false);
    if (!m_AutomaticInertia)
    {
        // The call above has overwritten rotation and inertia, so the values set by hand are put
        // back. The position just computed is kept, which is why the frame is read again and not
        // restored whole.
        kit3d::Pose kept = m_KitBody->getCMassLocalPose();
        kept.q = frame.q;
        m_KitBody->setCMassLocalPose(kept);
        m_KitBody->setMassSpaceInertiaTensor(inertia);
    }
    if (m_Constraints != 0)
        ApplyConstraints();
}

// Puts the centre of mass back to where the transform has it on the frozen position axes and
// clears the matching velocity. Frozen rotation axes lose their inertia and spin. It needs both a
// body and a transform.
void Rigidbody::ApplyConstraints()
{
    Transform* transform = GetTransformPtr();
    if (m_KitBody == nullptr || transform == nullptr)
        return;
    Vector3f tp;
    Quaternionf tq;
    transform->GetPositionAndRotation(tp, tq);
    const kit3d::Pose actor = m_KitBody->getGlobalPose();
    const kit3d::Pose frame = m_KitBody->getCMassLocalPose();
    const Vector3f ap = FromKit(actor.p), mp = FromKit(frame.p);
    const Quaternionf aq = FromKit(actor.q), mq = FromKit(frame.q);
    const Vector3f fromTransform = tp + RotateVectorByQuat(tq, mp);
    Vector3f centre = ap + RotateVectorByQuat(aq, mp);
    Vector3f v = FromKit(m_KitBody->getLinearVelocity());
    const int32_t c = m_Constraints;
    // With no rotation, a transform at x = 2, a body that drifted to 2.3 and a mass centre offset
    // of 0.1, the centre moves from 2.4 to 2.1. Taking the offset off again below puts the body at
    // 2.
    if ((c & kFreezePositionX3D) != 0)
        centre.x = fromTransform.x, v.x = 0.0f;
    if ((c & kFreezePositionY3D) != 0)
        centre.y = fromTransform.y, v.y = 0.0f;
    if ((c & kFreezePositionZ3D) != 0)
        centre.z = fromTransform.z, v.z = 0.0f;
    if (!m_IsKinematic)
        m_KitBody->setLinearVelocity(ToKit(v));
    if ((c & kFreezeRotation3D) != 0)
    {
        // The inertia values lie along the axes of the mass frame, so the spin is turned into that
        // frame, cleared there per axis and turned back. An axis whose inertia is already 0 is
        // left alone.
        const Quaternionf r = aq * mq;
        Vector3f local = RotateVectorByQuat(Conjugate(r), FromKit(m_KitBody->getAngularVelocity()));
        kit3d::Vec3 inertia = m_KitBody->getMassSpaceInertiaTensor();
        bool changed = false;
        if ((c & kFreezeRotationX3D) != 0 && inertia.x > 0.0f)
            inertia.x = 0.0f, local.x = 0.0f, changed = true;
        if ((c & kFreezeRotationY3D) != 0 && inertia.y > 0.0f)
            inertia.y = 0.0f, local.y = 0.0f, changed = true;
        if ((c & kFreezeRotationZ3D) != 0 && inertia.z > 0.0f)
            inertia.z = 0.0f, local.z = 0.0f, changed = true;
        if (changed)
        {
            m_KitBody->setMassSpaceInertiaTensor(inertia);
            if (!m_IsKinematic)
                m_KitBody->setAngularVelocity(ToKit(RotateVectorByQuat(r, local)));
        }
    }
    kit3d::Pose pose;
    pose.q = actor.q;
    // The work above is done on the centre of mass, while the kit wants the actor's origin, so the
    // rotated offset is subtracted again.
    pose.p = ToKit(centre - RotateVectorByQuat(aq, mp));
    m_KitBody->setGlobalPose(pose);
}

void Rigidbody::SetConstraints(int32_t constraints)
{
    if (constraints == m_Constraints)
        return;
    // True when a bit that was set is being removed: going from 6 to 4 leaves 2, so the body wakes
    // and can use its new freedom. Adding freezes does not wake it.
    if ((m_Constraints & ~constraints) != 0)
        WakeUpIfSleeping();
    m_Constraints = constraints;
    UpdateMassDistribution();
}

// Switches the body between kinematic and dynamic. The colliders are rebuilt around the switch,
// since which shapes a body accepts depends on its kind, and afterwards interpolation, mass and
// the transform-driven state are brought in line. If the body already is as asked, nothing is
// rebuilt.
void Rigidbody::SetIsKinematic(bool kinematic)
{
    m_IsKinematic = kinematic;
    if (m_KitBody == nullptr)
        return;
    const bool current = (m_KitBody->getRigidBodyFlags() & kit3d::kBodyKinematic) != 0;
    if (current == kinematic)
        return;
    // Continuous detection is exchanged for the speculative kind before the kinematic flag goes
    // up. The mode held in m_CollisionDetection is not changed here.
    if (kinematic && (m_CollisionDetection == kCollisionDetectionContinuous || m_CollisionDetection == kCollisionDetectionContinuousDynamic))
    {
        WarningStringWithInstanceID(kKinematicCcdWarning, GetInstanceID());
        m_KitBody->setRigidBodyFlag(kit3d::kBodyEnableCcd, false);
        m_KitBody->setRigidBodyFlag(kit3d::kBodyEnableSpeculativeCcd, true);
    }
    // Collected up front, because rebuilding a collider may alter the body's shapes while they are
    // being walked.
    dynamic_array<Collider*> colliders(kMemTempAlloc);
    for (uint32_t i = 0; i < m_KitBody->getNbShapes(); ++i)
        if (kit3d::Shape* shape = m_KitBody->getShape(i); shape->userData != nullptr)
            colliders.push_back(static_cast<Collider*>(shape->userData));
    // Colliders the body refused a shape (concave meshes) are asked again.
    for (Collider* collider : m_Colliders)
        if (collider->GetShape() == nullptr && std::find(colliders.begin(), colliders.end(), collider) == colliders.end())
            colliders.push_back(collider);
    auto recreate = [&colliders]() {
        for (Collider* collider : colliders)
            if (collider->GetGameObjectPtr() != nullptr && collider->GetGameObjectPtr()->IsActiveInHierarchy() &&
                collider->GetEnabled())
                collider->ForceRecreate();
    };
    // On the way to dynamic the shapes are rebuilt while the kit body is still kinematic; on the
    // way to kinematic they are rebuilt after the flag is set. Either way the kit body is
    // kinematic during the rebuild, while m_IsKinematic already tells the colliders the new kind.
    if (!kinematic && m_InScene)
        recreate();
    m_KitBody->setRigidBodyFlag(kit3d::kBodyKinematic, kinematic);
    if (kinematic && m_InScene)
        recreate();
    UpdateInterpolationEntry();
    UpdateMassDistribution();
    // Read back from the body, so the field shows what the kit accepted.
    m_IsKinematic = (m_KitBody->getRigidBodyFlags() & kit3d::kBodyKinematic) != 0;
    m_TransformDriven = kinematic;
    if (!m_IsKinematic)
        m_KitBody->wakeUp();
}

void Rigidbody::SetUseGravity(bool gravity)
{
    if (m_KitBody != nullptr)
    {
        // A sleeping body would otherwise stay hanging where it is once gravity is turned on. The
        // test needs the old value, so m_UseGravity is written last.
        if (gravity && !m_UseGravity)
            WakeUpIfSleeping();
        m_KitBody->setActorFlag(kit3d::kActorDisableGravity, !gravity);
    }
    m_UseGravity = gravity;
}

void Rigidbody::SetCollisionDetectionMode(int32_t mode)
{
    if ((mode == kCollisionDetectionContinuous || mode == kCollisionDetectionContinuousDynamic) && m_IsKinematic)
    {
        WarningStringWithInstanceID(kKinematicCcdWarning, GetInstanceID());
        mode = kCollisionDetectionContinuousSpeculative;
    }
    // Compared with the mode last applied, not with the wanted one. A value put straight into
    // m_CollisionDetection, without this method, therefore still reaches the body and its
    // colliders on the next call.
    if (mode == m_AppliedCollisionDetection)
        return;
    m_CollisionDetection = m_AppliedCollisionDetection = mode;
    if (m_KitBody == nullptr)
        return;
    ApplyContinuousFlags(*m_KitBody, mode);
    for (uint32_t i = 0; i < m_KitBody->getNbShapes(); ++i)
        if (auto* collider = static_cast<Collider*>(m_KitBody->getShape(i)->userData))
            collider->SetCollisionDetectionBits(mode);
}

void Rigidbody::SetDetectCollisions(bool detect)
{
    // The same scheme as the detection mode: the applied value decides whether there is work to
    // do.
    if (detect == m_AppliedDetectCollisions)
        return;
    m_DetectCollisions = m_AppliedDetectCollisions = detect;
    if (m_KitBody == nullptr)
        return;
    for (uint32_t i = 0; i < m_KitBody->getNbShapes(); ++i)
        if (auto* collider = static_cast<Collider*>(m_KitBody->getShape(i)->userData))
            collider->SetCollisionsDisabledBit(!detect);
}

// Creates or frees the entry so that it exists only while interpolation is on and the body is in a
// scene. An existing entry is kept when the mode changes from one non-zero value to another.
void Rigidbody::UpdateInterpolationEntry()
{
    if (m_Interpolate != 0 && m_InScene)
    {
        if (m_InterpolationEntry == nullptr && m_Scene != nullptr)
        {
            void* memory = AllocateWithOptions(sizeof(InterpolationEntry), alignof(InterpolationEntry), kMemPhysics, 0);
            m_InterpolationEntry = new (memory) InterpolationEntry();
            m_InterpolationEntry->body = this;
            m_Scene->AddInterpolation(*m_InterpolationEntry);
        }
        return;
    }
    if (m_InterpolationEntry != nullptr)
    {
        if (m_Scene != nullptr)
            m_Scene->RemoveInterpolation(*m_InterpolationEntry);
        FreeInterpolationEntry(m_InterpolationEntry);
        m_InterpolationEntry = nullptr;
    }
}

// Kinematic bodies and bodies outside a scene are left alone, so callers need not test for them.
void Rigidbody::WakeUpIfSleeping()
{
    if (m_KitBody == nullptr || m_IsKinematic || m_KitBody->getScene() == nullptr)
        return;
    if (m_KitBody->isSleeping())
        m_KitBody->wakeUp();
}

bool Rigidbody::IsSleeping() const
{
    return m_KitBody != nullptr && m_KitBody->isSleeping();
}

Vector3f Rigidbody::GetPosition() const
{
    // Lets pending transform changes reach the bodies first, if the manager does so automatically.
    // GetPose skips this step and reads the body as it stands.
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->AutoSyncTransforms();
    return m_KitBody != nullptr ? FromKit(m_KitBody->getGlobalPose().p) : Vector3f(0.0f, 0.0f, 0.0f);
}

Quaternionf Rigidbody::GetRotation() const
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->AutoSyncTransforms();
    return m_KitBody != nullptr ? FromKit(m_KitBody->getGlobalPose().q) : Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
}

void Rigidbody::GetPose(Vector3f& position, Quaternionf& rotation) const
{
    const kit3d::Pose pose = m_KitBody != nullptr ? m_KitBody->getGlobalPose() : kit3d::Pose();
    position = FromKit(pose.p);
    rotation = FromKit(pose.q);
}

void Rigidbody::SetKinematicTargetPosition(const Vector3f& position)
{
    if (m_KitBody == nullptr || !m_InScene)
        return;
    kit3d::Pose target;
    // A target already set keeps its rotation, so a position and a rotation set one after the
    // other combine into one target. Without a target the rotation comes from the current pose.
    if (!m_KitBody->getKinematicTarget(target))
        target.q = m_KitBody->getGlobalPose().q;
    target.p = ToKit(position);
    m_KitBody->setKinematicTarget(target);
}

void Rigidbody::SetKinematicTargetRotation(const Quaternionf& rotation)
{
    if (m_KitBody == nullptr || !m_InScene)
        return;
    kit3d::Pose target;
    if (!m_KitBody->getKinematicTarget(target))
        target.p = m_KitBody->getGlobalPose().p;
    target.q = ToKit(rotation);
    m_KitBody->setKinematicTarget(target);
}

// A kinematic body gets a target, and transformDriven records whether the transform caused it. For
// a dynamic body the interpolation entry is told to skip. The pose itself changes at once only
// with teleport, so a dynamic body without teleport stays in place.
void Rigidbody::SetPosition(const Vector3f& position, bool teleport, bool transformDriven)
{
    if (m_KitBody == nullptr)
        return;
    kit3d::Pose pose = m_KitBody->getGlobalPose();
    pose.p = ToKit(position);
    if (m_IsKinematic)
    {
        SetKinematicTargetPosition(position);
        m_TransformDriven = transformDriven;
    }
    else if (m_InterpolationEntry != nullptr)
        m_InterpolationEntry->skip = 1;
    if (teleport)
        m_KitBody->setGlobalPose(pose);
}

void Rigidbody::SetRotation(const Quaternionf& rotation, bool teleport, bool transformDriven)
{
    if (!QuaternionIsValidRotation(rotation))
    {
        ErrorStringWithInstanceID("Rotation quaternions must be unit length.", GetInstanceID());
        return;
    }
    if (m_KitBody == nullptr)
        return;
    kit3d::Pose pose = m_KitBody->getGlobalPose();
    pose.q = ToKit(rotation);
    if (m_IsKinematic)
    {
        SetKinematicTargetRotation(rotation);
        m_TransformDriven = transformDriven;
    }
    else if (m_InterpolationEntry != nullptr)
        m_InterpolationEntry->skip = 1;
    if (teleport)
        m_KitBody->setGlobalPose(pose);
}

// A kinematic body travels to the target, and the move is marked as not coming from the transform.
// A dynamic body is placed at once; unlike SetPosition this leaves the skip mark of its
// interpolation entry untouched.
void Rigidbody::MovePosition(const Vector3f& position)
{
    if (m_KitBody == nullptr)
        return;
    if (m_IsKinematic)
    {
        SetKinematicTargetPosition(position);
        m_TransformDriven = false;
        return;
    }
    kit3d::Pose pose = m_KitBody->getGlobalPose();
    pose.p = ToKit(position);
    m_KitBody->setGlobalPose(pose);
}

void Rigidbody::MoveRotation(const Quaternionf& rotation)
{
    if (!QuaternionIsValidRotation(rotation))
    {
        ErrorStringWithInstanceID("Rotation quaternions must be unit length.", GetInstanceID());
        return;
    }
    if (m_KitBody == nullptr)
        return;
    if (m_IsKinematic)
    {
        SetKinematicTargetRotation(rotation);
        m_TransformDriven = false;
        return;
    }
    kit3d::Pose pose = m_KitBody->getGlobalPose();
    pose.q = ToKit(rotation);
    m_KitBody->setGlobalPose(pose);
}

// Carries the transform's pose to the body. Poses that are equal within the tolerance are not
// written again, so an unmoved transform does not disturb the body or its target.
void Rigidbody::SyncPoseFromTransform(bool teleport)
{
    Transform* transform = GetTransformPtr();
    if (m_KitBody == nullptr || transform == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    transform->GetPositionAndRotation(position, rotation);
    const kit3d::Pose pose = ToKitPose(position, rotation);
    if (m_IsKinematic)
    {
        // Starts from the current pose, to have something to compare with when no target is set.
        kit3d::Pose target = m_KitBody->getGlobalPose();
        m_KitBody->getKinematicTarget(target);
        if (!PosesApproximatelyEqual(pose, target) && m_InScene)
            m_KitBody->setKinematicTarget(pose);
        m_TransformDriven = true;
    }
    else if (m_InterpolationEntry != nullptr)
        m_InterpolationEntry->skip = 1;
    if (teleport && !PosesApproximatelyEqual(pose, m_KitBody->getGlobalPose()))
        m_KitBody->setGlobalPose(pose);
}

Vector3f Rigidbody::GetVelocity() const
{
    return m_KitBody != nullptr ? FromKit(m_KitBody->getLinearVelocity()) : Vector3f(0.0f, 0.0f, 0.0f);
}

Vector3f Rigidbody::GetAngularVelocity() const
{
    return m_KitBody != nullptr ? FromKit(m_KitBody->getAngularVelocity()) : Vector3f(0.0f, 0.0f, 0.0f);
}

// Components along frozen position axes are cleared first, so a script cannot push the body along
// them.
void Rigidbody::SetVelocity(const Vector3f& velocity)
{
    if (m_KitBody == nullptr)
        return;
    m_KitBody->setLinearVelocity(ToKit(ZeroFrozen(velocity, m_Constraints, kFreezePositionX3D, kFreezePositionY3D, kFreezePositionZ3D)));
}

void Rigidbody::SetAngularVelocity(const Vector3f& velocity)
{
    if (m_KitBody == nullptr)
        return;
    m_KitBody->setAngularVelocity(ToKit(ZeroFrozen(velocity, m_Constraints, kFreezeRotationX3D, kFreezeRotationY3D, kFreezeRotationZ3D)));
}

// Does nothing for a kinematic body, a body outside a scene or a zero force.
void Rigidbody::AddForce(const Vector3f& force, int32_t mode)
{
    if (m_KitBody == nullptr || !m_InScene || m_IsKinematic)
        return;
    if (force.x == 0.0f && force.y == 0.0f && force.z == 0.0f)
        return;
    kit3d::ForceMode kitMode = kit3d::ForceMode::kForce;
    Vector3f passed = force;
    switch (mode)
    {
        case 1: kitMode = kit3d::ForceMode::kImpulse; break;
        // Multiplying by the mass cancels the kit's division by it. With a mass of 2 and a force
        // of 3 the impulse is 6, which changes the velocity by 3 whatever the mass.
        case 2: kitMode = kit3d::ForceMode::kImpulse, passed = force * m_Mass; break;
        // The same idea for a continuous push: the result is an acceleration that does not depend
        // on the mass. Modes not listed act as a plain force.
        case 5: passed = force * m_Mass; break;
        default: break;
    }
    m_KitBody->addForce(ToKit(passed), kitMode);
}

// Moves the body by an animation step. A kinematic body is placed directly; a dynamic one gets a
// velocity that covers the step in one frame, so collisions still act on it. The didApply mark
// keeps the same motion from being applied twice.
void Rigidbody::ApplyRootMotion(RootMotionData& motion)
{
    if (m_KitBody == nullptr || motion.didApply)
        return;
    const float w = motion.gravityWeight;
    if (m_IsKinematic)
    {
        const Vector3f position = GetPosition();
        SetPosition(position + motion.deltaPosition, true, false);
        SetRotation(motion.targetRotation, true, false);
    }
    else
    {
        const Quaternionf q = FromKit(m_KitBody->getGlobalPose().q);
        const TimeManager* time = GetTimeManagerPtr();
        // A step of 0.1 units in a frame of 0.02 seconds becomes a speed of 5. With no time passed
        // the factor is 0, which avoids a division by zero.
        const float inverseDelta = time != nullptr && time->GetDeltaTime() > 0.0f ? 1.0f / time->GetDeltaTime() : 0.0f;
        const Vector3f current = RotateVectorByQuat(Conjugate(q), GetVelocity());
        const Vector3f desired = RotateVectorByQuat(Conjugate(q), motion.deltaPosition * inverseDelta);
        if ((m_KitBody->getActorFlags() & kit3d::kActorDisableGravity) == 0)
            if (const PhysicsManager* manager = GetPhysicsManagerPtr())
                AddForce(manager->m_Gravity * -(1.0f - w), 0);
        // Sideways and forward speed come from the animation; the vertical speed is blended in the
        // body's own axes. With w = 0.25, a current speed of -4 and a wanted one of 2, the result
        // is -1 + 1.5 = 0.5.
        const Vector3f local(desired.x, current.y * w + desired.y * (1.0f - w), desired.z);
        SetVelocity(RotateVectorByQuat(q, local));
        MoveRotation(motion.targetRotation);
    }
    motion.didApply = true;
}

// Adding a collider twice keeps one entry, so a single DetachCollider is enough to remove it.
// Detaching one that is not listed does nothing.
void Rigidbody::AttachCollider(Collider* collider)
{
    if (std::find(m_Colliders.begin(), m_Colliders.end(), collider) == m_Colliders.end())
        m_Colliders.push_back(collider);
}

void Rigidbody::DetachCollider(Collider* collider)
{
    auto it = std::find(m_Colliders.begin(), m_Colliders.end(), collider);
    if (it != m_Colliders.end())
        m_Colliders.erase(it);
}

// Walks up from the transform's parent and takes the nearest body that is not the excluded one. If
// none is found the parent stays null.
void Rigidbody::FindParentRigidbody(const Rigidbody* excluded)
{
    m_ParentRigidbody = nullptr;
    Transform* transform = GetTransformPtr();
    for (Transform* t = transform != nullptr ? transform->GetParent() : nullptr; t != nullptr; t = t->GetParent())
        if (GameObject* go = t->GetGameObjectPtr())
            if (Rigidbody* body = go->QueryComponent<Rigidbody>(); body != nullptr && body != excluded)
            {
                m_ParentRigidbody = body;
                return;
            }
}

void Rigidbody::CollectDescendantRigidbodies(Transform& transform, dynamic_array<Rigidbody*>& out) const
{
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
    {
        Transform* child = transform.GetChild(static_cast<int>(i));
        GameObject* go = child->GetGameObjectPtr();
        Rigidbody* body = go != nullptr ? go->QueryComponent<Rigidbody>() : nullptr;
        // The descent ends at any object with a body, active or not. Bodies further down have that
        // one as a nearer ancestor, so a change above does not concern them.
        if (body != nullptr)
        {
            if (go->IsActiveInHierarchy())
                out.push_back(body);
        }
        else
            CollectDescendantRigidbodies(*child, out);
    }
}

void Rigidbody::RefreshDescendantParents(const Rigidbody* excluded)
{
    Transform* transform = GetTransformPtr();
    if (transform == nullptr)
        return;
    // The bodies are collected first, and each then searches upwards for itself, so one with
    // another ancestor in between still gets the right parent.
    dynamic_array<Rigidbody*> bodies(kMemTempAlloc);
    CollectDescendantRigidbodies(*transform, bodies);
    for (Rigidbody* body : bodies)
        body->FindParentRigidbody(excluded);
}

void Rigidbody::InitializeClass()
{
    GetMessageHandler().RegisterMessageCallback(GetTypeStatic(), kMsgOnAnimatorMoveBuiltin, OnBodyAnimatorMove, nullptr);
}

void RegisterRigidbodyType()
{
    RegisterTypeWithModule(Rigidbody::s_TypeRecord, "Physics", ProduceHelper<Rigidbody>, &Rigidbody::InitializeClass);
}
