/*
 * Builds and tears down the fixtures of a rigid body, and keeps its mass, pose, sweep and
 * broad-phase proxies in step with one another. Fixtures hang off the body in a singly linked list
 * and take their storage from the world's block allocator. A moved pose goes into both the
 * transform and the sweep, then through Synchronize to the broad phase. Mass flows from fixture
 * densities into ResetMassData, where the owner may replace it. Several calls return without
 * effect while the world is locked, so a caller can't assume that the change was made.
 */
#include "Modules/Physics2D/solver/b2Body.h"

#include "Modules/Physics2D/solver/b2Contact.h"
#include "Modules/Physics2D/solver/b2Joint.h"
#include "Modules/Physics2D/solver/b2World.h"

#include <algorithm>
#include <new>

namespace b2
{
namespace
{
// These limits bound just the value handed to SetAutoMass; a body without an owner takes its
// computed mass unclamped. The lower one keeps the inverse of a stored automatic mass at about
// 10000 or less.
constexpr float kMinAutoMass = 0.0001f;
constexpr float kMaxAutoMass = 1000000.0f;
}

// Fixtures.

void b2Fixture::Create(b2BlockAllocator* allocator, b2Body* body, const b2FixtureDef* def)
{
    m_userData = def->userData;
    m_friction = def->friction;
    m_restitution = def->restitution;
    m_filter = def->filter;
    m_isSensor = def->isSensor;
    m_density = def->density;
    m_body = body;
    m_next = nullptr;
    // The fixture owns this copy, which Destroy later frees through the same allocator, so the
    // definition's shape isn't needed after this call.
    m_shape = def->shape->Clone(allocator);
    m_shape->m_contactOffsetMeters = body->GetWorld()->GetSettings().contactOffsetMeters;
    const int32_t childCount = m_shape->GetChildCount();
    m_proxies = static_cast<b2FixtureProxy*>(allocator->Allocate(childCount * static_cast<int32_t>(sizeof(b2FixtureProxy))));
    for (int32_t i = 0; i < childCount; ++i)
    {
        m_proxies[i].fixture = nullptr;
        m_proxies[i].proxyId = b2_nullNode;
        m_proxies[i].childIndex = i;
    }
    // The slots are allocated but not yet in use. The loops in Synchronize, Refilter and
    // DestroyProxies run over this count, so they do nothing until CreateProxies raises it.
    m_proxyCount = 0;
    m_massData = b2MassData();
}

// DestroyProxies must run first on an active body, because the broad phase was given pointers into
// the array freed here. The array size comes from the shape's child count, as in Create, since
// m_proxyCount is already zero by then.
void b2Fixture::Destroy(b2BlockAllocator* allocator)
{
    const int32_t childCount = m_shape->GetChildCount();
    allocator->Free(m_proxies, childCount * static_cast<int32_t>(sizeof(b2FixtureProxy)));
    m_proxies = nullptr;
    // The type has to be read before the destructor ends the shape's life; it selects the storage
    // size that Free needs.
    const b2Shape::Type type = m_shape->GetType();
    m_shape->~b2Shape();
    allocator->Free(m_shape, b2Shape::GetStorageSize(type));
    m_shape = nullptr;
}

void b2Fixture::CreateProxies(b2BroadPhase* broadPhase, const b2Transform& xf)
{
    m_proxyCount = m_shape->GetChildCount();
    for (int32_t i = 0; i < m_proxyCount; ++i)
    {
        b2FixtureProxy* proxy = m_proxies + i;
        m_shape->ComputeAABB(&proxy->aabb, xf, i, true);
        // The slot's address goes to the broad phase together with the box, so the array must not
        // move while the proxies exist.
        proxy->proxyId = broadPhase->CreateProxy(proxy->aabb, proxy);
        proxy->fixture = this;
        proxy->childIndex = i;
    }
}

void b2Fixture::DestroyProxies(b2BroadPhase* broadPhase)
{
    for (int32_t i = 0; i < m_proxyCount; ++i)
    {
        broadPhase->DestroyProxy(m_proxies[i].proxyId);
        m_proxies[i].proxyId = b2_nullNode;
    }
    m_proxyCount = 0;
}

void b2Fixture::Synchronize(b2BroadPhase* broadPhase, const b2Transform& xf1, const b2Transform& xf2)
{
    for (int32_t i = 0; i < m_proxyCount; ++i)
    {
        b2FixtureProxy* proxy = m_proxies + i;
        b2AABB aabb1, aabb2;
        m_shape->ComputeAABB(&aabb1, xf1, proxy->childIndex, true);
        m_shape->ComputeAABB(&aabb2, xf2, proxy->childIndex, true);
        // The box spans both poses, so that pairs along a straight move are found. A box covering
        // x from -0.5 to 0.5 that moves by 5 yields -0.5 to 5.5, with a displacement of 5.
        proxy->aabb.Combine(aabb1, aabb2);
        broadPhase->MoveProxy(proxy->proxyId, proxy->aabb, xf2.p - xf1.p);
    }
}

// Flagging reaches pairs that already have a contact. Pairs rejected by the previous filter have
// none, so the proxies are touched to make the broad phase report them again.
void b2Fixture::Refilter()
{
    if (m_body == nullptr)
        return;
    for (b2ContactEdge* edge = m_body->GetContactList(); edge; edge = edge->next)
    {
        b2Contact* contact = edge->contact;
        if (contact->GetFixtureA() == this || contact->GetFixtureB() == this)
            contact->FlagForFiltering();
    }
    b2World* world = m_body->GetWorld();
    if (world == nullptr)
        return;
    for (int32_t i = 0; i < m_proxyCount; ++i)
        world->m_contactManager.m_broadPhase.TouchProxy(m_proxies[i].proxyId);
}

// Bodies.

b2Body::b2Body(const b2BodyDef* def, b2World* world) : m_type(def->type), m_world(world)
{
    if (def->active)
        m_flags |= e_activeFlag;
    if (def->bullet)
        m_flags |= e_bulletFlag;
    if (def->fixedRotation)
        m_flags |= e_fixedRotationFlag;
    if (def->allowSleep)
        m_flags |= e_autoSleepFlag;
    if (def->awake)
        m_flags |= e_awakeFlag;
    else
        m_flags |= e_stayAsleepFlag;

    m_xf.Set(def->position, def->angle);
    // Until ResetMassData finds a centre of mass, it coincides with the body origin, so both ends
    // of the sweep are simply the position.
    m_sweep.localCenter.SetZero();
    m_sweep.c0 = m_xf.p;
    m_sweep.c = m_xf.p;
    m_sweep.a0 = def->angle;
    m_sweep.a = def->angle;
    m_sweep.alpha0 = 0.0f;

    m_linearVelocity = def->linearVelocity;
    m_angularVelocity = def->angularVelocity;
    m_linearDamping = def->linearDamping;
    m_angularDamping = def->angularDamping;
    m_gravityScale = def->gravityScale;

    // A starting mass for a dynamic body that has no fixtures yet. Inertia and its inverse stay
    // zero until ResetMassData runs.
    if (m_type == b2_dynamicBody)
    {
        m_mass = 1.0f;
        m_invMass = 1.0f;
    }
    m_userData = def->userData;
}

void b2Body::SetAwake()
{
    if (m_type != b2_staticBody)
    {
        m_flags |= e_awakeFlag;
    }
    else
    {
        m_flags &= static_cast<uint16_t>(~e_awakeFlag);
        m_linearVelocity.SetZero();
        m_angularVelocity = 0.0f;
        m_force.SetZero();
        m_torque = 0.0f;
    }
    m_sleepTime = 0.0f;
}

void b2Body::PutToSleep()
{
    m_flags &= static_cast<uint16_t>(~e_awakeFlag);
    m_sleepTime = 0.0f;
    m_linearVelocity.SetZero();
    m_angularVelocity = 0.0f;
    m_force.SetZero();
    m_torque = 0.0f;
}

void b2Body::SetSleepingAllowed(bool allowed)
{
    SetFlag(e_autoSleepFlag, allowed);
    if (!allowed)
        SetAwake();
}

b2Transform b2Body::GetStartTransform() const
{
    b2Transform xf1;
    xf1.q.Set(m_sweep.a0);
    // Solves c = p + q * localCenter for p. With a local centre of (1, 0), a start angle of 90
    // degrees and c0 at (2, 3), the rotated centre is (0, 1) and the origin is (2, 2).
    xf1.p = m_sweep.c0 - b2Mul(xf1.q, m_sweep.localCenter);
    return xf1;
}

void b2Body::DestroyContacts()
{
    b2ContactEdge* edge = m_contactList;
    while (edge)
    {
        // Read before Destroy, because the edge goes away with its contact.
        b2ContactEdge* next = edge->next;
        m_world->m_contactManager.Destroy(edge->contact);
        edge = next;
    }
    m_contactList = nullptr;
}

void b2Body::TouchProxies()
{
    b2BroadPhase* broadPhase = &m_world->m_contactManager.m_broadPhase;
    for (b2Fixture* f = m_fixtureList; f; f = f->m_next)
    {
        for (int32_t i = 0; i < f->m_proxyCount; ++i)
            broadPhase->TouchProxy(f->m_proxies[i].proxyId);
    }
}

void b2Body::SetType(b2BodyType type)
{
    if (m_world->IsLocked() || m_type == type)
        return;

    // The world holds static and other bodies in separate arrays, and the boolean picks the static
    // one. A change between kinematic and dynamic needs no move.
    if (m_type == b2_staticBody)
    {
        m_world->RemoveFromBodyArray(this, true);
        m_world->AddToBodyArray(this, false);
    }
    m_type = type;
    ResetMassData();

    if (m_type == b2_staticBody)
    {
        m_linearVelocity.SetZero();
        m_angularVelocity = 0.0f;
        // Collapsing the sweep makes SynchronizeFixtures use the same pose twice, so the proxies
        // shrink to the resting place instead of covering the last motion.
        m_sweep.a0 = m_sweep.a;
        m_sweep.c0 = m_sweep.c;
        SynchronizeFixtures();
        m_world->RemoveFromBodyArray(this, false);
        m_world->AddToBodyArray(this, true);
    }

    SetAwake();
    m_force.SetZero();
    m_torque = 0.0f;
    // Existing contacts were made under the old type. Dropping them and touching the proxies lets
    // each pair be judged again, for instance by the static test in ShouldCollide.
    DestroyContacts();
    TouchProxies();
}

// Rebuilds mass, inertia and centre from the fixtures, then lets the owner override them. Static
// and kinematic bodies end with zero inverses, so impulses can't change their velocity.
void b2Body::ResetMassData()
{
    m_mass = 0.0f;
    m_invMass = 0.0f;
    m_I = 0.0f;
    m_invI = 0.0f;
    m_sweep.localCenter.SetZero();

    if (m_type != b2_dynamicBody)
    {
        m_sweep.c0 = m_xf.p;
        m_sweep.c = m_xf.p;
        m_sweep.a0 = m_sweep.a;
        return;
    }

    float massSum = 0.0f;
    float inertiaSum = 0.0f;
    b2Vec2 centerSum;
    for (b2Fixture* f = m_fixtureList; f; f = f->m_next)
    {
        if (f->m_density == 0.0f || f->m_isSensor)
            continue;
        b2MassData massData;
        f->m_shape->ComputeMass(&massData, f->m_density);
        massSum += massData.mass;
        // Weighted by mass: fixtures of mass 1 at x = 0 and mass 3 at x = 4 sum to 12, and
        // dividing by the total of 4 puts the centre at x = 3.
        centerSum += massData.mass * massData.center;
        inertiaSum += massData.I;
        f->m_massData = massData;
    }

    b2Vec2 center;
    float computedMass = 1.0f;
    if (massSum > 0.0f)
    {
        computedMass = massSum;
        center = (1.0f / massSum) * centerSum;
    }

    b2BodyOwner* owner = m_userData;
    // The automatic mass is stored before GetBodyMass is read, so that the body picks up the
    // fresh, clamped value in the same pass.
    if (owner && owner->UsesAutoMass())
        owner->SetAutoMass(std::clamp(computedMass, kMinAutoMass, kMaxAutoMass));
    const float ownerMass = owner ? owner->GetBodyMass() : computedMass;
    const bool customInertia = owner && owner->HasCustomInertia();

    if (IsFixedRotation())
    {
        m_mass = ownerMass;
        m_invMass = 1.0f / m_mass;
        m_I = 0.0f;
        m_invI = 0.0f;
    }
    else
    {
        if (inertiaSum > 0.0f)
        {
            // The parallel axis theorem moves the inertia from the body origin to the centre of
            // mass, and the result is scaled to the owner's mass. An inertia of 20 with mass 2 and
            // a centre 3 away gives 20 - 18 = 2; an owner mass of 10 makes it 10. The floor keeps
            // the inverse finite when rounding eats the difference.
            const float aboutCenter = std::max(inertiaSum - massSum * b2Dot(center, center), b2_epsilon);
            m_I = customInertia ? owner->GetCustomInertia() : (ownerMass / massSum) * aboutCenter;
        }
        else
        {
            m_I = customInertia ? owner->GetCustomInertia() : 1.0f;
        }
        m_mass = ownerMass;
        m_invI = 1.0f / m_I;
        m_invMass = 1.0f / m_mass;
    }

    m_sweep.localCenter = owner && owner->HasCustomCenterOfMass() ? owner->GetCustomCenterOfMass() : center;
    const b2Vec2 oldCenter = m_sweep.c;
    m_sweep.c0 = m_sweep.c = b2Mul(m_xf, m_sweep.localCenter);
    // The linear velocity is that of the centre of mass, so moving the centre on a spinning body
    // must change it to keep the material points' motion. At 2 radians per second, a shift of (1,
    // 0) adds (0, 2).
    m_linearVelocity += b2Cross(m_angularVelocity, m_sweep.c - oldCenter);

    if (owner)
        owner->ApplyConstraints(this);
}

// A teleport: both ends of the sweep get the new pose, so no motion is left between them.
// Velocities and the awake state are kept.
void b2Body::SetTransform(const b2Vec2& position, float angle)
{
    if (m_world->IsLocked())
        return;
    m_xf.q.Set(angle);
    m_xf.p = position;
    m_sweep.c = b2Mul(m_xf, m_sweep.localCenter);
    m_sweep.a = angle;
    m_sweep.c0 = m_sweep.c;
    m_sweep.a0 = angle;
    b2BroadPhase* broadPhase = &m_world->m_contactManager.m_broadPhase;
    for (b2Fixture* f = m_fixtureList; f; f = f->m_next)
        f->Synchronize(broadPhase, m_xf, m_xf);
}

void b2Body::SynchronizeFixtures()
{
    const b2Transform xf1 = GetStartTransform();
    b2BroadPhase* broadPhase = &m_world->m_contactManager.m_broadPhase;
    for (b2Fixture* f = m_fixtureList; f; f = f->m_next)
        f->Synchronize(broadPhase, xf1, m_xf);
}

void b2Body::SetActive(bool active)
{
    if (active == IsActive())
        return;
    b2BroadPhase* broadPhase = &m_world->m_contactManager.m_broadPhase;
    if (active)
    {
        m_flags |= e_activeFlag;
        for (b2Fixture* f = m_fixtureList; f; f = f->m_next)
            f->CreateProxies(broadPhase, m_xf);
    }
    else
    {
        m_flags &= static_cast<uint16_t>(~e_activeFlag);
        for (b2Fixture* f = m_fixtureList; f; f = f->m_next)
            f->DestroyProxies(broadPhase);
        DestroyContacts();
    }
}

void b2Body::SetFixedRotation(bool fixed)
{
    // This early return also ends a recursion: ResetMassData calls ApplyConstraints, which may
    // call back here with the value already set.
    if (fixed == IsFixedRotation())
        return;
    if (fixed)
        m_flags |= e_fixedRotationFlag;
    else
        m_flags &= static_cast<uint16_t>(~e_fixedRotationFlag);
    // Cleared in both directions, and before ResetMassData, whose velocity correction then adds
    // nothing.
    m_angularVelocity = 0.0f;
    ResetMassData();
}

// One joint that forbids collision is enough to veto the pair, whatever other joints allow. Two
// kinematic bodies, or a kinematic and a static one, pass the type test.
bool b2Body::ShouldCollide(const b2Body* other) const
{
    if (m_type == b2_staticBody && other->m_type == b2_staticBody)
        return false;
    for (b2JointEdge* edge = m_jointList; edge; edge = edge->next)
    {
        if (edge->other == other && !edge->joint->GetCollideConnected())
            return false;
    }
    return true;
}

b2Fixture* b2Body::CreateFixture(const b2FixtureDef* def, bool resetMass)
{
    if (m_world->IsLocked() || def == nullptr || def->shape == nullptr)
        return nullptr;

    b2BlockAllocator* allocator = &m_world->m_blockAllocator;
    void* memory = allocator->Allocate(static_cast<int32_t>(sizeof(b2Fixture)));
    // The allocator returns raw memory, so the object is constructed in place; DestroyFixture
    // mirrors this with an explicit destructor call and a Free of the same size.
    b2Fixture* fixture = new (memory) b2Fixture;
    fixture->Create(allocator, this, def);

    if (IsActive())
        fixture->CreateProxies(&m_world->m_contactManager.m_broadPhase, m_xf);

    fixture->m_next = m_fixtureList;
    m_fixtureList = fixture;
    ++m_fixtureCount;

    if (resetMass && fixture->m_density > 0.0f)
        ResetMassData();
    m_world->m_flags |= b2World::e_newFixture;
    return fixture;
}

void b2Body::DestroyFixture(b2Fixture* fixture, bool resetMass)
{
    if (fixture == nullptr || m_world->IsLocked() || fixture->m_body != this)
        return;

    // Walking the links rather than the nodes lets the head and an inner fixture be unlinked by
    // the same assignment.
    b2Fixture** node = &m_fixtureList;
    while (*node != nullptr)
    {
        if (*node == fixture)
        {
            *node = fixture->m_next;
            break;
        }
        node = &(*node)->m_next;
    }

    // Contacts go while the fixture is still whole, since they refer to it. The cursor advances
    // before Destroy invalidates the edge.
    b2ContactEdge* edge = m_contactList;
    while (edge)
    {
        b2Contact* contact = edge->contact;
        edge = edge->next;
        if (contact->GetFixtureA() == fixture || contact->GetFixtureB() == fixture)
            m_world->m_contactManager.Destroy(contact);
    }

    b2BlockAllocator* allocator = &m_world->m_blockAllocator;
    if (IsActive())
        fixture->DestroyProxies(&m_world->m_contactManager.m_broadPhase);
    fixture->m_next = nullptr;
    fixture->m_body = nullptr;
    fixture->Destroy(allocator);
    fixture->~b2Fixture();
    allocator->Free(fixture, static_cast<int32_t>(sizeof(b2Fixture)));
    --m_fixtureCount;

    if (resetMass)
        ResetMassData();
}
}
