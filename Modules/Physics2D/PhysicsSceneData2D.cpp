/*
 * Owns one solver world with its ground body, contact filter, contact store and listener, and
 * keeps the scene's bodies and joints in intrusive lists. CreateWorld must run before StepWorld
 * has any effect, and DestroyWorld takes the pieces down in dependency order. Bodies sit in
 * buckets by transform depth, and changes there mark the interpolation list for rebuilding. The
 * rigid body link's own methods handle velocities held back during a move and the recovery of a
 * body with a non-finite pose.
 */
#include "Modules/Physics2D/PhysicsSceneData2D.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include "Modules/Physics2D/Physics2DSettings.h"
#include "Modules/Physics2D/PhysicsContacts2D.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/WorldContactFilter2D.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Transform/Transform.h"

namespace
{
    // Builds an object in labelled memory, aligned to at least 16 bytes. It must be released
    // through DeletePhysics2DObject with the same label, not with delete.
    template<class T, class... Args>
    T* NewPhysics2DObject(MemLabelId label, Args&&... args)
    {
        void* memory = AllocateWithLabel(sizeof(T), label, alignof(T) > 16 ? alignof(T) : 16);
        return new (memory) T(std::forward<Args>(args)...);
    }

    template<class T>
    void DeletePhysics2DObject(T* object, MemLabelId label)
    {
        if (object == nullptr)
            return;
        object->~T();
        FreeWithLabel(object, label);
    }
}

Rigidbody2DLink::Rigidbody2DLink(Transform* transform) : m_Transform(transform)
{
    // The scene's interpolation list stores poses, so a pose needs a way back to its body.
    m_Pose.owner = this;
}

// A body still in a scene is first forgotten by the manager; the node is then unlinked in any
// case, so no bucket keeps a pointer to freed memory.
Rigidbody2DLink::~Rigidbody2DLink()
{
    if (m_Scene != nullptr && GetPhysicsManager2D() != nullptr)
        GetPhysicsManager2D()->ForgetRigidbody(*this);
    m_DepthNode.RemoveFromList();
}

// Gives the body back the velocity and drag that were set aside for a move.
void Rigidbody2DLink::ApplyPendingVelocity()
{
    if (!m_Pose.pendingLinearSet)
        return;
    // Cleared before the body check, so a request without a solver body is dropped rather than
    // kept for a later one.
    m_Pose.pendingLinearSet = false;
    if (m_Body == nullptr)
        return;
    // A move in flight ran without drag.
    m_Body->SetLinearDamping(m_LinearDrag);
    const b2::b2Vec2 velocity(m_Pose.pendingLinearVelocity.x, m_Pose.pendingLinearVelocity.y);
    m_Body->SetLinearVelocity(velocity);
    // A velocity of zero gives no reason to wake a sleeping body.
    if (m_BodyType != kRigidbodyStatic && (velocity.x != 0.0f || velocity.y != 0.0f))
        m_Body->SetAwake();
}

void Rigidbody2DLink::ApplyPendingAngularVelocity()
{
    if (!m_Pose.pendingAngularSet)
        return;
    m_Pose.pendingAngularSet = false;
    if (m_Body == nullptr)
        return;
    // Drag is restored before the early return below, so static and fixed-rotation bodies get it
    // back too.
    m_Body->SetAngularDamping(m_AngularDrag);
    if (m_BodyType == kRigidbodyStatic || m_Body->IsFixedRotation())
        return;
    m_Body->SetAngularVelocity(m_Pose.pendingAngularVelocity);
    if (m_Pose.pendingAngularVelocity != 0.0f)
        m_Body->SetAwake();
}

// Puts the body at the origin with no motion, then refreshes its joints because their anchors'
// body has jumped.
void Rigidbody2DLink::ResetNonFiniteBody()
{
    if (m_Body == nullptr)
        return;
    m_Body->SetTransform(b2::b2Vec2(0.0f, 0.0f), 0.0f);
    if (m_BodyType != kRigidbodyStatic)
        m_Body->SetLinearVelocity(b2::b2Vec2(0.0f, 0.0f));
    if (!m_Body->IsFixedRotation())
        m_Body->SetAngularVelocity(0.0f);
    RefreshJoints();
}

b2::b2Vec2 Rigidbody2DLink::GetVelocity() const
{
    if (m_Body == nullptr || m_BodyType == kRigidbodyStatic)
        return b2::b2Vec2(0.0f, 0.0f);
    // A pending velocity wins over the solver's, so callers read the value about to be restored
    // and not the temporary one of the move.
    if (m_Pose.pendingLinearSet)
        return b2::b2Vec2(m_Pose.pendingLinearVelocity.x, m_Pose.pendingLinearVelocity.y);
    return m_Body->GetLinearVelocity();
}

float Rigidbody2DLink::GetAngularVelocity() const
{
    if (m_Body == nullptr || m_BodyType == kRigidbodyStatic)
        return 0.0f;
    return m_Pose.pendingAngularSet ? m_Pose.pendingAngularVelocity : m_Body->GetAngularVelocity();
}

PhysicsSceneData2D::PhysicsSceneData2D(MemLabelId label, PhysicsSceneHandle2D handle)
    : m_InterpolationPoses(label), m_Label(label), m_Handle(handle)
{
}

// The list nodes live inside bodies and joints that may outlast the scene, so they are unlinked
// before the list heads disappear.
PhysicsSceneData2D::~PhysicsSceneData2D()
{
    DestroyWorld();
    for (List<Rigidbody2DLink>& bucket : m_DepthBuckets)
        while (ListNode<Rigidbody2DLink>* node = bucket.first())
            node->RemoveFromList();
    while (ListNode<Joint2DLink>* node = m_Joints.first())
        node->RemoveFromList();
    while (ListNode<Joint2DLink>* node = m_BreakableJoints.first())
        node->RemoveFromList();
}

// Does nothing when a world exists. Without settings the world has zero gravity and default solver
// tunables.
void PhysicsSceneData2D::CreateWorld()
{
    if (m_World != nullptr)
        return;
    const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    const b2::b2Vec2 gravity = settings != nullptr ? b2::b2Vec2(settings->m_Gravity.x, settings->m_Gravity.y)
                                                   : b2::b2Vec2(0.0f, 0.0f);
    m_World = NewPhysics2DObject<b2::b2World>(m_Label, gravity,
                                              settings != nullptr ? settings->MakeSolverSettings() : b2::b2SolverSettings());
    // The world always has this one static body; IsEmpty relies on it when it expects a body count
    // of 1.
    b2::b2BodyDef ground;
    ground.type = b2::b2_staticBody;
    ground.awake = false;
    ground.allowSleep = true;
    m_GroundBody = m_World->CreateBody(&ground);
    m_ContactFilter = NewPhysics2DObject<WorldContactFilter2D>(m_Label, *this);
    m_World->SetContactFilter(m_ContactFilter);
    // The contact store comes before the listener, which is built on it.
    m_Contacts = NewPhysics2DObject<PhysicsContacts2D>(m_Label, m_Label);
    m_ContactListener = NewPhysics2DObject<WorldContactListener2D>(m_Label, *m_Contacts);
    m_World->SetContactListener(m_ContactListener);
}

void PhysicsSceneData2D::DestroyWorld()
{
    if (m_World == nullptr)
        return;
    // Listener and filter are detached first, because destroying bodies can end contacts and would
    // otherwise call into objects being deleted.
    m_World->SetContactListener(nullptr);
    m_World->SetContactFilter(nullptr);
    DeletePhysics2DObject(m_ContactFilter, m_Label);
    m_ContactFilter = nullptr;
    m_World->DestroyBody(m_GroundBody);
    m_GroundBody = nullptr;
    DeletePhysics2DObject(m_World, m_Label);
    m_World = nullptr;
    DeletePhysics2DObject(m_ContactListener, m_Label);
    m_ContactListener = nullptr;
    // Last, since the listener deleted above refers to it.
    DeletePhysics2DObject(m_Contacts, m_Label);
    m_Contacts = nullptr;
}

// No world counts as empty. Otherwise only the bare ground body may remain: a fixture or joint
// attached to it makes the scene non-empty even with a body count of 1.
bool PhysicsSceneData2D::IsEmpty() const
{
    if (m_World == nullptr)
        return true;
    if (m_World->GetBodyCount() != 1)
        return false;
    const b2::b2Body* only = m_World->GetBodyList();
    return only == m_GroundBody && only->GetFixtureCount() == 0 && only->GetJointList() == nullptr;
}

void PhysicsSceneData2D::StepWorld(int32_t velocityIterations, int32_t positionIterations, float timeStep)
{
    if (m_World == nullptr)
        return;
    ++m_StepCount;
    // The contact store is prepared before the solver runs, as the listener reports into it during
    // the step.
    m_Contacts->BeginStep();
    m_World->Step(timeStep, velocityIterations, positionIterations);
}

List<Rigidbody2DLink>& PhysicsSceneData2D::GetDepthBucket(int index)
{
    // Out-of-range depths share the end buckets: -1 lands in the first, and anything deeper than
    // the last goes in the last.
    return m_DepthBuckets[std::clamp(index, 0, kDepthBucketCount - 1)];
}

void PhysicsSceneData2D::AddToDepthBucket(Rigidbody2DLink& body)
{
    const int depth = body.m_Transform != nullptr ? body.m_Transform->GetDepth() : 0;
    GetDepthBucket(depth).push_back(body.m_DepthNode);
    m_InterpolationDirty = true;
}

void PhysicsSceneData2D::RemoveFromDepthBucket(Rigidbody2DLink& body)
{
    body.m_DepthNode.RemoveFromList();
    int32_t& index = body.m_Pose.interpolationIndex;
    if (index >= 0)
    {
        // The index may be stale after a rebuild, so the slot is cleared only if it still holds
        // this pose. Nulling instead of erasing keeps the other poses' indices valid, so readers
        // must expect null entries.
        if (static_cast<size_t>(index) < m_InterpolationPoses.size() && m_InterpolationPoses[index] == &body.m_Pose)
            m_InterpolationPoses[index] = nullptr;
        index = -1;
    }
    m_InterpolationDirty = true;
}

// A new parent can change the depth, so the body is taken out and filed again. The previous pose
// is invalidated because it belongs to the old parent.
void PhysicsSceneData2D::RebucketAfterParentChange(Rigidbody2DLink& body)
{
    body.UpdateAncestorRigidbody();
    RemoveFromDepthBucket(body);
    AddToDepthBucket(body);
    body.m_Pose.previousValid = false;
}

void PhysicsSceneData2D::AddJoint(Joint2DLink& joint, bool breakable)
{
    m_Joints.push_back(joint.m_SceneNode);
    if (breakable)
        m_BreakableJoints.push_back(joint.m_BreakableNode);
    else
        joint.m_BreakableNode.RemoveFromList();
}

void PhysicsSceneData2D::RemoveJoint(Joint2DLink& joint)
{
    joint.m_SceneNode.RemoveFromList();
    joint.m_BreakableNode.RemoveFromList();
}

// The next node is read after the update, so UpdateAfterStep must not unlink its own joint.
void PhysicsSceneData2D::UpdateJointsAfterStep(float timeStep)
{
    for (ListNode<Joint2DLink>* node = m_Joints.first(); node != nullptr; node = m_Joints.nextOf(node))
        if (node->owner->GetSolverJoint() != nullptr)
            node->owner->UpdateAfterStep(timeStep);
}

void PhysicsSceneData2D::CheckJointBreaks(float timeStep)
{
    // Turns the step's impulses into forces: a step of 0.02 gives 50. Steps under 1e-4 give 0,
    // which avoids huge values from dividing by almost nothing.
    const float inverse = timeStep >= 1e-4f ? 1.0f / timeStep : 0.0f;
    ListNode<Joint2DLink>* node = m_BreakableJoints.first();
    while (node != nullptr)
    {
        // Breaking destroys the component, which unlinks it.
        ListNode<Joint2DLink>* next = m_BreakableJoints.nextOf(node);
        Joint2DLink& joint = *node->owner;
        const bool hasJoint = joint.GetSolverJoint() != nullptr && timeStep >= 1e-4f;
        const float force = hasJoint ? joint.GetReactionForce(inverse) : 0.0f;
        const float torque = hasJoint ? joint.GetReactionTorque(inverse) : 0.0f;
        const float breakForce = joint.GetBreakForce();
        const float breakTorque = joint.GetBreakTorque();
        // An infinite limit switches that test off. The comparison is strict, so with a break
        // force of 100 a force of exactly 100 holds and 100.5 breaks.
        if ((!std::isinf(breakForce) && force > breakForce) || (!std::isinf(breakTorque) && torque > breakTorque))
            joint.Break();
        node = next;
    }
}
