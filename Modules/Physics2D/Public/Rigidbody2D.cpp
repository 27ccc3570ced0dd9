/*
 * Ties a rigid body component to a body in the solver world of its physics scene. The stored
 * settings exist with or without that body: setters store the value, often clamped, and pass it on
 * when a body is there, and creation or a load applies the rest. Changes that affect fixtures go
 * through the attached colliders, which are found from the body's own fixture list and then
 * rebuilt or refiltered. On deactivation the child links and colliders leave the body before it is
 * destroyed. Rotation moves and root motion become velocities for the next step, except for
 * kinematic root motion, which places the body directly.
 */
#include "Modules/Physics2D/Public/Rigidbody2D.h"

#include <algorithm>
#include <cmath>

#include "Modules/Physics2D/Physics2DSettings.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Physics2D/solver/b2JointTypes.h"
#include "Modules/Physics2D/solver/b2World.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

RUNTIME_TYPE_RECORD(Rigidbody2D, &Vezoz::Component::s_TypeRecord, "Rigidbody2D", "", 50, kRuntimeTypeConcrete, kRuntimeTypeSealed);
IMPLEMENT_OBJECT_SERIALIZE(Rigidbody2D)

namespace
{
    constexpr float kMinMass = 0.0001f;
    constexpr float kMaxMass = 1000000.0f;
    constexpr float kMaxDrag = 1000000.0f;
    constexpr float kMaxGravityScale = 1000000.0f;
    constexpr float kDegreesToRadians = 0.017453292f;
    constexpr float kRadiansToDegrees = 57.29578f;
    // Below these a body asked to start asleep is at rest.
    constexpr float kRestSpeed = 0.00000011920929f;

    // The mode bits of a load or an activation as the body reads them.
    constexpr int kAwakeKeepSettings = 1 | 2 | 4;
    // This bit is also part of kAwakeKeepSettings, so a hierarchy change rebuilds colliders
    // without applying the stored settings to the body again.
    constexpr int kAwakeHierarchyChanged = 4;
    constexpr int kAwakeActivated = 8;
    constexpr int kAwakeInstantiated = 16;

    // NaN is tested apart because std::clamp compares, and every comparison with NaN is false, so
    // NaN would pass through. A mass of NaN or -5 becomes 0.0001.
    float ClampBodyValue(float value, float low, float high) { return std::isnan(value) ? low : std::clamp(value, low, high); }

    b2::b2BodyType SolverBodyType(RigidbodyType2D type)
    {
        switch (type)
        {
            case kRigidbodyDynamic: return b2::b2_dynamicBody;
            case kRigidbodyKinematic: return b2::b2_kinematicBody;
            default: return b2::b2_staticBody;
        }
    }

    Transform* BodyTransformOf(const GameObject* go) { return go != nullptr ? go->QueryComponent<Transform>() : nullptr; }

    // Visits the active objects below (and with the root, including) the
    // transform, depth first; a visitor answering false stops the descent
    // below that object.
    template<class Visit>
    void WalkActiveHierarchy(Transform& root, bool includeRoot, Visit visit)
    {
        if (includeRoot && !visit(root))
            return;
        for (size_t i = 0; i < root.GetChildrenCount(); ++i)
        {
            Transform* child = root.GetChild(static_cast<int>(i));
            GameObject* go = child != nullptr ? child->GetGameObjectPtr() : nullptr;
            // Children of an inactive object are inactive in the hierarchy too, so skipping it
            // skips its whole subtree.
            if (go != nullptr && go->IsActiveInHierarchy())
                WalkActiveHierarchy(*child, true, visit);
        }
    }

    void OnBodyLayersChanged(void* receiver, int, MessageData&)
    {
        // SetAwake takes the asleep state, so passing false wakes the body after a layer change.
        auto* body = static_cast<Rigidbody2D*>(receiver);
        if (body->HasBody())
            body->SetAwake(false);
    }

    void OnBodyAnimatorMove(void* receiver, int, MessageData& data)
    {
        if (auto* motion = static_cast<RootMotionData*>(data.value.pointerValue))
            static_cast<Rigidbody2D*>(receiver)->ApplyRootMotion(*motion);
    }
}

Rigidbody2D::Rigidbody2D(MemLabelId label) : Vezoz::Component(label), Rigidbody2DLink(nullptr) {}

Rigidbody2D::~Rigidbody2D()
{
    // The deactivation before destruction took the body; a world that went
    // first detached it.
    if (m_Body != nullptr && m_Scene != nullptr && m_Scene->GetWorld() != nullptr)
        DestroyBody();
}

// Changes only the stored values; a body that already exists is not told here.
void Rigidbody2D::Reset()
{
    Super::Reset();
    m_BodyType = kRigidbodyDynamic;
    m_Simulated = true;
    m_UseFullKinematicContacts = false;
    m_UseAutoMass = false;
    m_Mass = 1.0f;
    m_LinearDrag = 0.0f;
    m_AngularDrag = 0.05f;
    m_GravityScale = 1.0f;
    m_Material = PPtr<Object>();
    m_Interpolate = kInterpolateNone;
    m_SleepingMode = kRigidbodyStartAwake;
    m_CollisionDetection = 0;
    m_Constraints = 0;
}

// Brings loaded values into range before use: a body type of 7 becomes dynamic, and any unknown
// interpolation, sleeping or detection mode falls back to its default.
void Rigidbody2D::CheckConsistency()
{
    Super::CheckConsistency();
    // A stored 3 has no rules of its own: it is read as static.
    if (m_BodyType >= 4 || m_BodyType < 0)
        m_BodyType = kRigidbodyDynamic;
    else if (m_BodyType == 3)
        m_BodyType = kRigidbodyStatic;
    m_Mass = ClampBodyValue(m_Mass, kMinMass, kMaxMass);
    m_LinearDrag = ClampBodyValue(m_LinearDrag, 0.0f, kMaxDrag);
    m_AngularDrag = ClampBodyValue(m_AngularDrag, 0.0f, kMaxDrag);
    // The lower bound is negative here, so NaN is sent to 0 instead of to the low end as in
    // ClampBodyValue.
    m_GravityScale = std::isnan(m_GravityScale) ? 0.0f : std::clamp(m_GravityScale, -kMaxGravityScale, kMaxGravityScale);
    if (m_Interpolate >= 3 || m_Interpolate < 0)
        m_Interpolate = kInterpolateNone;
    if (m_SleepingMode >= 3 || m_SleepingMode < 0)
        m_SleepingMode = kRigidbodyStartAwake;
    if (m_CollisionDetection >= 2 || m_CollisionDetection < 0)
        m_CollisionDetection = 0;
}

bool Rigidbody2D::IsActiveInHierarchy() const
{
    GameObject* go = GetGameObjectPtr();
    return go != nullptr && go->IsActiveInHierarchy();
}

void Rigidbody2D::WakeBody()
{
    if (m_Body != nullptr)
        m_Body->SetAwake();
}

// Makes the solver body from the stored settings. It leaves m_Body null when there is no manager,
// transform or world, so the other methods must cope with a missing body.
void Rigidbody2D::CreateBody()
{
    if (m_Body != nullptr)
        return;
    PhysicsManager2D* manager = GetPhysicsManager2D();
    GameObject* go = GetGameObjectPtr();
    Transform* transform = BodyTransformOf(go);
    if (manager == nullptr || transform == nullptr)
        return;
    PhysicsSceneData2D* scene = manager->GetGameObjectPhysicsScene(*go);
    // An object without a physics scene of its own goes into the default one.
    if (scene == nullptr)
        scene = manager->GetDefaultPhysicsScene();
    if (scene == nullptr || scene->GetWorld() == nullptr)
        return;

    b2::b2BodyDef def;
    def.type = SolverBodyType(m_BodyType);
    def.linearDamping = m_LinearDrag;
    def.angularDamping = m_AngularDrag;
    def.gravityScale = m_GravityScale;
    def.bullet = m_CollisionDetection == 1;
    def.fixedRotation = (m_Constraints & kFreezeRotation) != 0;
    def.active = m_Simulated;
    def.userData = this;
    if (m_BodyType == kRigidbodyStatic)
    {
        // A static body starts asleep whatever its sleeping mode says. For the others, never-sleep
        // gives awake with sleep forbidden, and start-asleep gives asleep with sleep allowed.
        def.allowSleep = true;
        def.awake = false;
    }
    else
    {
        def.allowSleep = m_SleepingMode != kRigidbodyNeverSleep;
        def.awake = m_SleepingMode != kRigidbodyStartAsleep;
    }
    m_Transform = transform;
    if (go->IsActiveInHierarchy())
    {
        Vector3f position;
        Quaternionf rotation;
        transform->GetPositionAndRotation(position, rotation);
        def.position = b2::b2Vec2(position.x, position.y);
        def.angle = GetZAngle(rotation);
        // The pose keeps the full 3D position and rotation, while the solver gets only x, y and
        // the angle about z.
        m_Pose.current = m_Pose.interpolated = Pose2D{position, rotation};
    }
    m_Body = scene->GetWorld()->CreateBody(&def);
    if (m_Body == nullptr)
        return;
    m_Body->ResetMassData();
    // The new body has no earlier step, so the previous pose equals the current one and is marked
    // invalid.
    m_Pose.previous = m_Pose.current;
    m_Pose.previousValid = false;
    manager->RegisterRigidbody(*this, *scene, true);
    FindParentBody(nullptr);
}

void Rigidbody2D::DestroyBody()
{
    // The joints go first, while m_Body still leads to their world. The solver destroys a body's
    // joints along with it, which would leave m_ConstraintJoints pointing at freed memory.
    RemoveConstraintJoints();
    if (m_Body != nullptr && m_Scene != nullptr && m_Scene->GetWorld() != nullptr)
        m_Scene->GetWorld()->DestroyBody(m_Body);
    m_Body = nullptr;
    if (PhysicsManager2D* manager = GetPhysicsManager2D(); manager != nullptr && m_Scene != nullptr)
    {
        // Unregistering by scene is used only while the transform still has its game object;
        // otherwise the manager is asked to forget the component by itself.
        if (m_Transform != nullptr && m_Transform->GetGameObjectPtr() != nullptr)
            manager->RegisterRigidbody(*this, *m_Scene, false);
        else
            manager->ForgetRigidbody(*this);
    }
    // Cleared last, because both the world and the manager calls above need the scene.
    m_Scene = nullptr;
    m_Ancestor = nullptr;
}

// Drops the pointers without destroying anything, for a body whose world is going away by itself.
// A call for any other body is ignored.
void Rigidbody2D::DetachBody(b2::b2Body* body)
{
    if (body != m_Body)
        return;
    m_Body = nullptr;
    m_ConstraintJoints[0] = m_ConstraintJoints[1] = nullptr;
}

void Rigidbody2D::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    // Creation depends on the object being active, but the steps below also apply to a body made
    // earlier.
    if (IsActiveInHierarchy() && m_Body == nullptr)
        CreateBody();
    // Modes 0 and 8 apply the settings; a mode with bit 1, 2 or 4 set leaves the body as it is.
    if (m_Body != nullptr && (mode & kAwakeKeepSettings) == 0)
    {
        m_Body->SetActive(m_Simulated);
        // Forced, because the type passed is the stored one and would otherwise count as
        // unchanged.
        SetBodyType(m_BodyType, true);
        // SetMass refuses with a warning under automatic mass, so the mass is reset directly in
        // that case.
        if (m_UseAutoMass)
            m_Body->ResetMassData();
        else
            SetMass(m_Mass);
        m_LinearDrag = ClampBodyValue(m_LinearDrag, 0.0f, kMaxDrag);
        m_AngularDrag = ClampBodyValue(m_AngularDrag, 0.0f, kMaxDrag);
        // While a move is pending the body's damping belongs to that move, so only the stored drag
        // is updated. The angular one follows the same rule.
        if (!m_Pose.pendingLinearSet)
            m_Body->SetLinearDamping(m_LinearDrag);
        if (!m_Pose.pendingAngularSet)
            m_Body->SetAngularDamping(m_AngularDrag);
        SetGravityScale(m_GravityScale);
        m_Pose.previous = m_Pose.current;
        m_Pose.previousValid = false;
        m_Body->SetBullet(m_CollisionDetection == 1);
        SetSleepMode(m_SleepingMode);
        // On activation the body is put to sleep for start-asleep and woken for start-awake. A
        // body that never sleeps is woken in any mode that gets here.
        if (m_SleepingMode != kRigidbodyNeverSleep && (mode & kAwakeActivated) != 0)
            SetAwake(m_SleepingMode == kRigidbodyStartAsleep);
        else if (m_SleepingMode == kRigidbodyNeverSleep)
            WakeBody();
    }
    if ((mode & kAwakeHierarchyChanged) != 0)
    {
        // Colliders below may now belong to a different body, so they are rebuilt, and the bodies
        // below look for their ancestor again.
        RebuildHierarchyColliders();
        RefreshChildBodies(nullptr);
    }
    if (m_Body != nullptr && (mode == 0 || (mode & (kAwakeHierarchyChanged | kAwakeInstantiated)) != 0))
    {
        // No material class exists, so every collider keeps the default
        // friction and bounciness; the fixtures are refreshed all the same.
        RefreshAttachedFixtures();
        FindParentBody(nullptr);
    }
}

void Rigidbody2D::Deactivate(int operation)
{
    // Without a body there are no fixtures or links to hand over.
    if (m_Body == nullptr)
    {
        Super::Deactivate(operation);
        return;
    }
    // This body is still registered with the manager at this point, so it is passed as the one to
    // leave out; the children would otherwise find it again as their ancestor.
    if (operation != 2)
        RefreshChildBodies(this);
    if (m_Body->GetFixtureCount() > 0)
    {
        dynamic_array<Collider2D*> colliders(kMemTempAlloc);
        // The list is taken before the loop because rebuilding or destroying shapes changes the
        // fixture list it is read from.
        GetAttachedColliders(colliders);
        // If the object stays active, only this component is leaving, and its colliders move to
        // the next body up or to the ground body. Otherwise their shapes are destroyed. Either way
        // the fixtures must be gone before DestroyBody, since the solver frees a body's fixtures
        // with it and the colliders would keep pointers to them.
        const bool stillActive = IsActiveInHierarchy();
        for (Collider2D* collider : colliders)
        {
            if (stillActive)
                collider->RecreateShapes(this);
            else
                collider->DestroyShapes(ColliderShapeRemoval::kDestroy, operation != 2);
        }
    }
    DestroyBody();
    Super::Deactivate(operation);
}

void Rigidbody2D::SetBodyType(RigidbodyType2D type, bool force)
{
    const bool changed = type != m_BodyType;
    // Stored before the early return, so the type holds without a body, and before the rebuild
    // below, which depends on the new type.
    m_BodyType = type;
    if ((!changed && !force) || m_Body == nullptr)
        return;
    dynamic_array<Collider2D*> colliders(kMemTempAlloc);
    GetAttachedColliders(colliders);
    for (Collider2D* collider : colliders)
        collider->RefreshContacts();
    // Densities, sensors and the mass depend on the type, so the fixtures
    // are made again before the solver body changes kind.
    RecreateAttachedColliders();
    m_Body->SetType(SolverBodyType(type));
    m_Pose.previous = m_Pose.current;
    m_Pose.previousValid = false;
    ApplyPendingVelocity();
    ApplyPendingAngularVelocity();
    // Whether joints may exist depends on the type: a body turned static loses them, and one
    // turned dynamic gets those its constraints ask for.
    ApplyConstraints(m_Body);
    RefreshAttachedFixtures();
    // A static body has no ancestor, so a change to or from static alters the link.
    FindParentBody(nullptr);
}

void Rigidbody2D::SetMass(float mass)
{
    if (m_UseAutoMass)
    {
        WarningStringWithInstanceID("Mass cannot be set on the rigid-body when it is using auto-mass.", GetInstanceID());
        return;
    }
    m_Mass = ClampBodyValue(mass, kMinMass, kMaxMass);
    if (m_Body != nullptr)
        m_Body->ResetMassData();
}

void Rigidbody2D::SetUseAutoMass(bool on)
{
    if (on == m_UseAutoMass)
        return;
    m_UseAutoMass = on;
    // Fixture densities count only with automatic mass.
    RecreateAttachedColliders();
    if (m_Body != nullptr)
        m_Body->ResetMassData();
}

void Rigidbody2D::SetGravityScale(float scale)
{
    m_GravityScale = std::isnan(scale) ? 0.0f : std::clamp(scale, -kMaxGravityScale, kMaxGravityScale);
    // A difference of up to 0.000001 is not passed to the body, though the stored value is already
    // updated.
    if (m_Body == nullptr || std::fabs(m_Body->GetGravityScale() - m_GravityScale) <= 0.000001f)
        return;
    m_Body->SetGravityScale(m_GravityScale);
    // A sleeping body would not start to fall under a new scale; a scale of 0 adds no motion, so
    // it needs no waking.
    if (m_GravityScale != 0.0f)
        WakeBody();
}

void Rigidbody2D::SetLinearDrag(float drag)
{
    m_LinearDrag = ClampBodyValue(drag, 0.0f, kMaxDrag);
    // A pending linear move controls the body's damping, so the new drag is only stored until
    // then.
    if (m_Body != nullptr && !m_Pose.pendingLinearSet)
        m_Body->SetLinearDamping(m_LinearDrag);
}

void Rigidbody2D::SetAngularDrag(float drag)
{
    m_AngularDrag = ClampBodyValue(drag, 0.0f, kMaxDrag);
    if (m_Body != nullptr && !m_Pose.pendingAngularSet)
        m_Body->SetAngularDamping(m_AngularDrag);
}

void Rigidbody2D::SetSimulated(bool on)
{
    m_Simulated = on;
    if (m_Body != nullptr)
        m_Body->SetActive(on);
}

void Rigidbody2D::SetSleepMode(RigidbodySleepMode2D mode)
{
    m_SleepingMode = mode;
    if (m_Body == nullptr)
        return;
    m_Body->SetSleepingAllowed(mode != kRigidbodyNeverSleep);
    m_Body->SetStartAsleep(mode == kRigidbodyStartAsleep);
    if (mode == kRigidbodyStartAsleep)
    {
        const b2::b2Vec2 v = m_Body->GetLinearVelocity();
        // The linear test compares the squared speed, so it passes below about 0.000345 units per
        // second, while the angular speed is compared directly. A body still moving is left awake.
        if (v.x * v.x + v.y * v.y < kRestSpeed && std::fabs(m_Body->GetAngularVelocity()) < kRestSpeed)
            m_Body->PutToSleep();
    }
}

// The argument is the asleep state: true puts the body to sleep and false wakes it.
void Rigidbody2D::SetAwake(bool asleep)
{
    if (m_Body == nullptr)
        return;
    if (asleep)
        m_Body->PutToSleep();
    else
        WakeBody();
}

void Rigidbody2D::SetConstraints(int32_t constraints)
{
    m_Constraints = constraints;
    if (m_Body != nullptr)
        m_Body->ResetMassData();  // ends by applying the constraints
}

void Rigidbody2D::SetCollisionDetection(int32_t mode)
{
    // Any value other than 1 is stored as 0.
    m_CollisionDetection = mode == 1 ? 1 : 0;
    if (m_Body != nullptr)
        m_Body->SetBullet(m_CollisionDetection == 1);
}

void Rigidbody2D::SetInterpolation(RigidbodyInterpolation2D mode)
{
    if (mode == m_Interpolate)
        return;
    m_Interpolate = mode;
    // The last pose was recorded under the old mode, so it no longer counts, and the scene is told
    // that its interpolation set has changed.
    m_Pose.previousValid = false;
    if (m_Scene != nullptr)
        m_Scene->m_InterpolationDirty = true;
}

void Rigidbody2D::SetUseFullKinematicContacts(bool on)
{
    if (on == m_UseFullKinematicContacts)
        return;
    m_UseFullKinematicContacts = on;
    // The pair filter reads the switch: pairs already found are asked again.
    dynamic_array<Collider2D*> colliders(kMemTempAlloc);
    GetAttachedColliders(colliders);
    for (Collider2D* collider : colliders)
        collider->RefreshContacts();
}

// Also runs at the end of each mass reset, so the joints follow the centre of mass. It accepts
// only this component's own body.
void Rigidbody2D::ApplyConstraints(b2::b2Body* body)
{
    if (body == nullptr || body != m_Body)
        return;
    body->SetFixedRotation((m_Constraints & kFreezeRotation) != 0);
    // All joints are removed and made again, which covers both cleared bits and a moved anchor.
    RemoveConstraintJoints();
    if (m_BodyType == kRigidbodyStatic || m_Scene == nullptr || m_Scene->GetGroundBody() == nullptr)
        return;
    // A frozen axis is a wheel joint to the ground along the other axis,
    // anchored at the centre of mass; the body still touches what it lies on.
    const b2::b2Vec2 axes[2] = {b2::b2Vec2(0.0f, 1.0f), b2::b2Vec2(1.0f, 0.0f)};
    // Index by index, the frozen bit pairs with the axis that stays free: freezing x uses axis (0,
    // 1), so the body can still slide along y and turn, but cannot leave that line sideways.
    const int32_t bits[2] = {kFreezePositionX, kFreezePositionY};
    for (int i = 0; i < 2; ++i)
    {
        if ((m_Constraints & bits[i]) == 0)
            continue;
        b2::b2WheelJointDef def;
        def.Initialize(m_Scene->GetGroundBody(), body, body->GetWorldCenter(), axes[i]);
        def.enableMotor = false;
        // A frequency of 0 switches off the wheel joint's spring, so nothing pulls the body back
        // along the free axis.
        def.frequencyHz = 0.0f;
        def.dampingRatio = 0.7f;
        // Colliders without a rigid body sit on the ground body, and joined bodies do not collide
        // by default. Without this a frozen body would fall through them.
        def.collideConnected = true;
        m_ConstraintJoints[i] = body->GetWorld()->CreateJoint(&def);
    }
}

void Rigidbody2D::RemoveConstraintJoints()
{
    // Each pointer is cleared even when the world can no longer be reached, so a second call does
    // nothing.
    for (b2::b2Joint*& joint : m_ConstraintJoints)
    {
        if (joint != nullptr && m_Body != nullptr && m_Body->GetWorld() != nullptr)
            m_Body->GetWorld()->DestroyJoint(joint);
        joint = nullptr;
    }
}

void Rigidbody2D::MoveRotation(float degrees)
{
    // Transform changes not yet passed to the solver are applied first, so the angle read below is
    // the current one.
    if (const Physics2DSettings* settings = GetPhysics2DSettingsPtr(); settings != nullptr && settings->m_AutoSyncTransforms)
        if (PhysicsManager2D* manager = GetPhysicsManager2D())
            manager->SyncTransforms();
    if (m_BodyType == kRigidbodyStatic)
    {
        WarningStringWithInstanceID("Cannot use 'MoveRotation' on a static body.", GetInstanceID());
        return;
    }
    if (m_Body == nullptr)
        return;
    const float difference = degrees * kDegreesToRadians - m_Body->GetAngle();
    // Wraps the difference to the shorter way round. From 350 to 10 degrees the raw difference is
    // -340, which becomes +20; with a fixed step of 0.02 seconds that gives 1000 degrees per
    // second.
    const float step = std::atan2(std::sin(difference), std::cos(difference));
    // Only the first move of a pending period saves the velocity. A second call would otherwise
    // save the first move's own speed as the one from before.
    if (!m_Pose.pendingAngularSet)
    {
        m_Pose.pendingAngularVelocity = m_Body->GetAngularVelocity();
        m_Pose.pendingAngularSet = true;
    }
    if (m_Body->GetType() != b2::b2_staticBody && !m_Body->IsFixedRotation())
    {
        const TimeManager* time = GetTimeManagerPtr();
        const float fixedStep = time != nullptr && time->GetFixedDeltaTime() > 0.0f ? time->GetFixedDeltaTime() : kDefaultFixedDeltaTimeSeconds;
        const float velocity = step / fixedStep;
        m_Body->SetAngularVelocity(velocity);
        if (velocity != 0.0f)
            WakeBody();
    }
    // Damping would slow the turn and leave it short of the target angle. SetAngularDrag leaves
    // the body's damping alone while the move is pending.
    m_Body->SetAngularDamping(0.0f);
}

void Rigidbody2D::AddForce(const Vector2f& force, ForceMode2D mode)
{
    // Both the stored type and the solver's must be dynamic; forces on other bodies are dropped
    // silently.
    if (m_BodyType != kRigidbodyDynamic || m_Body == nullptr || m_Body->GetType() != b2::b2_dynamicBody)
        return;
    WakeBody();
    // A force is gathered for the next step, while an impulse changes the velocity at once: (4, 0)
    // on a body of mass 2 adds 2 to the x velocity.
    if (mode == kForceModeForce)
        m_Body->ApplyForceToCenter(b2::b2Vec2(force.x, force.y));
    else
        m_Body->SetLinearVelocity(m_Body->GetLinearVelocity() + m_Body->GetInverseMass() * b2::b2Vec2(force.x, force.y));
}

Vector2f Rigidbody2D::GetLinearVelocity() const
{
    const b2::b2Vec2 v = GetVelocity();
    return Vector2f(v.x, v.y);
}

float Rigidbody2D::GetAngularVelocityDegrees() const { return GetAngularVelocity() * kRadiansToDegrees; }

// Finds only colliders that have fixtures on the body now, and returns a separate list that stays
// valid while callers rebuild those fixtures.
int Rigidbody2D::GetAttachedColliders(dynamic_array<Collider2D*>& colliders) const
{
    colliders.clear();
    if (m_Body == nullptr)
        return 0;
    for (b2::b2Fixture* fixture = m_Body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
        if (auto* collider = static_cast<Collider2D*>(fixture->GetUserData()))
            colliders.push_back(collider);
    // A collider may own several fixtures and is then listed several times. Sorting puts the
    // copies side by side for std::unique: a polygon with three fixtures and a circle with one
    // give 2 colliders. The resulting order is by address and has no meaning.
    std::sort(colliders.begin(), colliders.end());
    colliders.resize_uninitialized(static_cast<size_t>(std::unique(colliders.begin(), colliders.end()) - colliders.begin()));
    return static_cast<int>(colliders.size());
}

void Rigidbody2D::FindParentBody(const Rigidbody2DLink* exclude)
{
    // Cleared first, so every early return leaves the body without an ancestor.
    m_Ancestor = nullptr;
    if (m_BodyType == kRigidbodyStatic)
        return;
    PhysicsManager2D* manager = GetPhysicsManager2D();
    Transform* transform = BodyTransformOf(GetGameObjectPtr());
    if (manager == nullptr || transform == nullptr)
        return;
    for (Transform* parent = transform->GetParent(); parent != nullptr; parent = parent->GetParent())
    {
        Rigidbody2DLink* candidate = manager->GetRigidbodyOf(parent);
        // The nearest body up the parents wins. The excluded one is passed over, and the search
        // goes on above it.
        if (candidate != nullptr && candidate != exclude)
        {
            m_Ancestor = candidate;
            return;
        }
    }
}

void Rigidbody2D::RecreateAttachedColliders()
{
    dynamic_array<Collider2D*> colliders(kMemTempAlloc);
    GetAttachedColliders(colliders);
    for (Collider2D* collider : colliders)
        collider->RecreateShapes(nullptr);
}

void Rigidbody2D::RefreshAttachedFixtures()
{
    dynamic_array<Collider2D*> colliders(kMemTempAlloc);
    GetAttachedColliders(colliders);
    for (Collider2D* collider : colliders)
        collider->RefreshContacts();
    WakeBody();
}

void Rigidbody2D::RefreshAfterTeleport()
{
    // A moved body's fixtures meet other proxies: their pairs are asked again.
    RefreshAttachedFixtures();
}

// Covers enabled colliders on all active objects below, including those under child bodies,
// because the visitor never stops the descent.
void Rigidbody2D::RebuildHierarchyColliders()
{
    Transform* root = BodyTransformOf(GetGameObjectPtr());
    if (root == nullptr)
        return;
    WalkActiveHierarchy(*root, true, [](Transform& t) {
        GameObject* go = t.GetGameObjectPtr();
        for (size_t i = 0; go != nullptr && i < go->GetComponentCount(); ++i)
        {
            Vezoz::Component* component = go->GetComponentAtIndex(i);
            if (component != nullptr && component->Is<Collider2D>())
            {
                auto* collider = static_cast<Collider2D*>(component);
                if (collider->GetEnabled())
                    collider->RecreateShapes(nullptr);
            }
        }
        return true;
    });
}

void Rigidbody2D::RefreshChildBodies(const Rigidbody2DLink* exclude)
{
    Transform* root = BodyTransformOf(GetGameObjectPtr());
    PhysicsManager2D* manager = GetPhysicsManager2D();
    if (root == nullptr || manager == nullptr)
        return;
    WalkActiveHierarchy(*root, false, [&](Transform& t) {
        Rigidbody2DLink* child = manager->GetRigidbodyOf(&t);
        if (child == nullptr)
            return true;
        // Only this class can leave a body out of its search; any other kind of link updates
        // itself without that information.
        if (auto* body = dynamic_cast<Rigidbody2D*>(child))
            body->FindParentBody(exclude);
        else
            child->UpdateAncestorRigidbody();
        // Bodies further down have this child, or one nearer, as their ancestor, so their links do
        // not change.
        return false;
    });
}

void Rigidbody2D::ApplyRootMotion(RootMotionData& motion)
{
    // Motion already marked as applied is skipped, so the same frame's data cannot move the body
    // twice.
    if (m_BodyType == kRigidbodyStatic || m_Body == nullptr || motion.didApply)
        return;
    const Quaternionf& q = motion.targetRotation;
    if (m_BodyType == kRigidbodyKinematic)
    {
        const b2::b2Vec2 position = m_Body->GetPosition() + b2::b2Vec2(motion.deltaPosition.x, motion.deltaPosition.y);
        // A kinematic body is placed at once: the position moves by the delta, but the angle is
        // set to the target rotation itself.
        m_Body->SetTransform(position, GetZAngle(q));
    }
    else
    {
        const float w = motion.gravityWeight;
        if (m_GravityScale > 0.0f && m_Scene != nullptr && m_Scene->GetWorld() != nullptr)
        {
            const b2::b2Vec2 gravity = m_Scene->GetWorld()->GetGravity();
            // Cancels the share of gravity the animation takes over. With gravity -9.81, scale 1,
            // mass 2 and weight 0 the factor is -2 and the force +19.62, exactly opposing gravity;
            // with weight 1 there is no force.
            const float factor = m_GravityScale * m_Mass * -(1.0f - w);
            AddForce(Vector2f(gravity.x * factor, gravity.y * factor), kForceModeForce);
        }
        if (m_Body->GetType() != b2::b2_staticBody && m_Transform != nullptr)
        {
            const TimeManager* time = GetTimeManagerPtr();
            const float inverseFrame = time != nullptr ? time->GetInvDeltaTime() : 0.0f;
            const Quaternionf rotation = m_Transform->GetRotation();
            const Quaternionf inverse = Conjugate(rotation);
            // The frame's movement divided by its duration is a velocity, turned into the object's
            // local space so that the vertical blend follows the object's own up axis.
            const Vector3f needed = RotateVectorByQuat(inverse, motion.deltaPosition * inverseFrame);
            const Vector2f current2 = GetLinearVelocity();
            const Vector3f current = RotateVectorByQuat(inverse, Vector3f(current2.x, current2.y, 0.0f));
            // Weight 1 keeps the body's own local y speed and weight 0 takes the animation's. With
            // weight 0.25, a current -4 and a needed 2 give -1 + 1.5 = 0.5.
            const Vector3f local(needed.x, w * current.y + (1.0f - w) * needed.y, needed.z);
            const Vector3f world = RotateVectorByQuat(rotation, local);
            m_Body->SetLinearVelocity(b2::b2Vec2(world.x, world.y));
            if (world.x != 0.0f || world.y != 0.0f)
                WakeBody();
        }
        // The angle comes in radians, while MoveRotation takes degrees.
        MoveRotation(GetZAngle(q) * kRadiansToDegrees);
    }
    WakeBody();
    motion.didApply = true;
}

void Rigidbody2D::InitializeClass()
{
    MessageHandler& handler = GetMessageHandler();
    // The callbacks cast their receiver straight to Rigidbody2D, so they must be registered for
    // this type.
    handler.RegisterMessageCallback(GetTypeStatic(), kMsgOnLayersChanged, OnBodyLayersChanged, nullptr);
    handler.RegisterMessageCallback(GetTypeStatic(), kMsgOnAnimatorMoveBuiltin, OnBodyAnimatorMove, nullptr);
}

void RegisterRigidbody2DType()
{
    // InitializeClass is handed over with the type, which is how the message callbacks get
    // registered.
    RegisterTypeWithModule(Rigidbody2D::s_TypeRecord, "Physics2D", ProduceHelper<Rigidbody2D>, &Rigidbody2D::InitializeClass);
}
