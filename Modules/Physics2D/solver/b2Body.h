#pragma once

// A rigid body of the solver and the fixtures that attach shapes to it. The
// owning component is reached through b2BodyOwner: the body takes its mass
// and custom inertia from it, writes automatic mass back, and calls it after
// every mass recomputation of a dynamic body.

#include "Modules/Physics2D/solver/b2Shapes.h"

namespace b2
{
class b2BlockAllocator;
class b2BroadPhase;
class b2Body;
class b2Contact;
class b2Joint;
class b2World;
struct b2ContactEdge;
struct b2JointEdge;

enum b2BodyType
{
    b2_staticBody = 0,
    b2_kinematicBody = 1,
    b2_dynamicBody = 2
};

// What the body needs of the component that owns it.
class b2BodyOwner
{
public:
    virtual ~b2BodyOwner() = default;
    // The mass the body takes (the component's stored mass).
    virtual float GetBodyMass() const = 0;
    // With automatic mass: the mass computed from the fixtures, clamped.
    virtual void SetAutoMass(float mass) = 0;
    virtual bool UsesAutoMass() const = 0;
    virtual bool HasCustomInertia() const = 0;
    virtual float GetCustomInertia() const = 0;
    virtual bool HasCustomCenterOfMass() const = 0;
    virtual b2Vec2 GetCustomCenterOfMass() const = 0;
    // Re-applies the component's constraints to its body (fixed rotation,
    // axis locks); may call SetFixedRotation and the world's joint calls.
    virtual void ApplyConstraints(b2Body* body) = 0;
    // The world is going away: forget the body without touching it.
    virtual void DetachBody(b2Body* body) = 0;
};

struct b2BodyDef
{
    b2BodyType type = b2_staticBody;
    b2Vec2 position;
    float angle = 0.0f;
    b2Vec2 linearVelocity;
    float angularVelocity = 0.0f;
    float linearDamping = 0.0f;
    float angularDamping = 0.0f;
    bool allowSleep = true;
    bool awake = true;
    bool fixedRotation = false;
    bool bullet = false;
    bool active = true;
    b2BodyOwner* userData = nullptr;
    float gravityScale = 1.0f;
};

struct b2Filter
{
    uint16_t categoryBits = 0x0001;
    uint16_t maskBits = 0xFFFF;
    int16_t groupIndex = 0;
};

struct b2FixtureDef
{
    const b2Shape* shape = nullptr;
    void* userData = nullptr;
    float friction = 0.2f;
    float restitution = 0.0f;
    float density = 0.0f;
    bool isSensor = false;
    b2Filter filter;
};

class b2Fixture;

struct b2FixtureProxy
{
    b2AABB aabb;
    b2Fixture* fixture;
    int32_t childIndex;
    int32_t proxyId;
};

class b2Fixture
{
public:
    b2Shape::Type GetType() const { return m_shape->GetType(); }
    b2Shape* GetShape() { return m_shape; }
    const b2Shape* GetShape() const { return m_shape; }
    b2Body* GetBody() const { return m_body; }
    b2Fixture* GetNext() const { return m_next; }
    bool IsSensor() const { return m_isSensor; }
    float GetDensity() const { return m_density; }
    float GetFriction() const { return m_friction; }
    float GetRestitution() const { return m_restitution; }
    const b2Filter& GetFilterData() const { return m_filter; }
    void* GetUserData() const { return m_userData; }
    const b2MassData& GetMassData() const { return m_massData; }
    int32_t GetProxyCount() const { return m_proxyCount; }
    const b2FixtureProxy* GetProxies() const { return m_proxies; }
    b2FixtureProxy* GetProxies() { return m_proxies; }

    // Marks the fixture's contacts for filtering and touches its proxies.
    void Refilter();

private:
    friend class b2Body;
    friend class b2World;

    void Create(b2BlockAllocator* allocator, b2Body* body, const b2FixtureDef* def);
    void Destroy(b2BlockAllocator* allocator);
    void CreateProxies(b2BroadPhase* broadPhase, const b2Transform& xf);
    void DestroyProxies(b2BroadPhase* broadPhase);
    void Synchronize(b2BroadPhase* broadPhase, const b2Transform& xf1, const b2Transform& xf2);

    b2MassData m_massData;
    float m_density = 0.0f;
    b2Fixture* m_next = nullptr;
    b2Body* m_body = nullptr;
    b2Shape* m_shape = nullptr;
    float m_friction = 0.0f;
    float m_restitution = 0.0f;
    b2FixtureProxy* m_proxies = nullptr;
    int32_t m_proxyCount = 0;
    b2Filter m_filter;
    bool m_isSensor = false;
    void* m_userData = nullptr;
};

class b2Body
{
public:
    enum Flags : uint16_t
    {
        e_islandFlag = 0x0001,
        e_awakeFlag = 0x0002,
        e_autoSleepFlag = 0x0004,
        e_bulletFlag = 0x0008,
        e_fixedRotationFlag = 0x0010,
        e_activeFlag = 0x0020,
        e_stayAsleepFlag = 0x0100,
        // Set only while the continuous search's calling thread walks.
        e_toiMovedFlag = 0x0200,
    };

    // Null while the world is locked.
    b2Fixture* CreateFixture(const b2FixtureDef* def, bool resetMass = true);
    // Does nothing for null or while the world is locked.
    void DestroyFixture(b2Fixture* fixture, bool resetMass = true);

    void SetType(b2BodyType type);
    b2BodyType GetType() const { return m_type; }
    void ResetMassData();
    void SetTransform(const b2Vec2& position, float angle);
    const b2Transform& GetTransform() const { return m_xf; }
    const b2Vec2& GetPosition() const { return m_xf.p; }
    float GetAngle() const { return m_sweep.a; }
    const b2Vec2& GetWorldCenter() const { return m_sweep.c; }
    const b2Vec2& GetLocalCenter() const { return m_sweep.localCenter; }
    const b2Sweep& GetSweep() const { return m_sweep; }
    void SetActive(bool active);
    bool IsActive() const { return (m_flags & e_activeFlag) != 0; }
    void SetFixedRotation(bool fixed);
    bool IsFixedRotation() const { return (m_flags & e_fixedRotationFlag) != 0; }
    bool IsAwake() const { return (m_flags & e_awakeFlag) != 0; }
    // The wake rule: a non-static body becomes awake, a static one stays
    // asleep and at rest; both restart their sleep time.
    void SetAwake();
    bool ShouldCollide(const b2Body* other) const;
    // Moves the proxies from the pose at alpha0 to the current pose.
    void SynchronizeFixtures();

    float GetMass() const { return m_mass; }
    float GetInverseMass() const { return m_invMass; }
    float GetInertia() const { return m_I; }
    float GetInverseInertia() const { return m_invI; }
    const b2Vec2& GetLinearVelocity() const { return m_linearVelocity; }
    void SetLinearVelocity(const b2Vec2& v) { m_linearVelocity = v; }
    float GetAngularVelocity() const { return m_angularVelocity; }
    float GetGravityScale() const { return m_gravityScale; }
    void SetAngularVelocity(float w) { m_angularVelocity = w; }
    float GetLinearDamping() const { return m_linearDamping; }
    void SetLinearDamping(float damping) { m_linearDamping = damping; }
    float GetAngularDamping() const { return m_angularDamping; }
    void SetAngularDamping(float damping) { m_angularDamping = damping; }
    void SetGravityScale(float scale) { m_gravityScale = scale; }
    bool IsBullet() const { return (m_flags & e_bulletFlag) != 0; }
    void SetBullet(bool on) { SetFlag(e_bulletFlag, on); }
    bool IsSleepingAllowed() const { return (m_flags & e_autoSleepFlag) != 0; }
    // Without sleep allowed the body is woken.
    void SetSleepingAllowed(bool allowed);
    // A body that starts asleep is not woken by the first contacts it meets.
    void SetStartAsleep(bool on) { SetFlag(e_stayAsleepFlag, on); }
    // Asleep: the awake flag cleared, the sleep time, velocities and the
    // accumulated force zeroed.
    void PutToSleep();
    const b2Vec2& GetForce() const { return m_force; }
    float GetTorque() const { return m_torque; }
    void ApplyForceToCenter(const b2Vec2& force) { m_force += force; }
    void ApplyTorque(float torque) { m_torque += torque; }
    uint16_t GetFlags() const { return m_flags; }
    int32_t GetIslandIndex() const { return m_islandIndex; }
    float GetSleepTime() const { return m_sleepTime; }
    int32_t GetArrayPosition() const { return m_arrayPosition; }
    b2Fixture* GetFixtureList() const { return m_fixtureList; }
    int32_t GetFixtureCount() const { return m_fixtureCount; }
    b2JointEdge* GetJointList() const { return m_jointList; }
    b2ContactEdge* GetContactList() const { return m_contactList; }
    b2Body* GetNext() const { return m_next; }
    b2World* GetWorld() const { return m_world; }
    b2BodyOwner* GetUserData() const { return m_userData; }

    // The pose at alpha0, from the sweep.
    b2Transform GetStartTransform() const;
    // Moves the body back along its sweep to fraction alpha of the step: the
    // sweep starts and ends there and the transform follows.
    void Advance(float alpha);
    // The transform from the sweep's current centre and angle.
    void SynchronizeTransform()
    {
        m_xf.q.Set(m_sweep.a);
        m_xf.p = m_sweep.c - b2Mul(m_xf.q, m_sweep.localCenter);
    }

private:
    friend class b2World;
    friend class b2ContactManager;
    friend class b2Fixture;
    friend class b2Island;
    friend class b2DiscreteIsland;
    // Lets tests place a body's pose and sweep as a solve would.
    friend struct b2BodyTestAccess;

    b2Body(const b2BodyDef* def, b2World* world);
    void SetFlag(uint16_t flag, bool on)
    {
        if (on)
            m_flags |= flag;
        else
            m_flags &= static_cast<uint16_t>(~flag);
    }
    void DestroyContacts();
    void TouchProxies();

    b2BodyType m_type;
    uint16_t m_flags = 0;
    int32_t m_islandIndex = -1;
    b2Transform m_xf;
    b2Sweep m_sweep;
    b2Vec2 m_linearVelocity;
    float m_angularVelocity = 0.0f;
    b2Vec2 m_force;
    float m_torque = 0.0f;
    b2World* m_world;
    b2Body* m_prev = nullptr;
    b2Body* m_next = nullptr;
    b2Fixture* m_fixtureList = nullptr;
    int32_t m_fixtureCount = 0;
    b2JointEdge* m_jointList = nullptr;
    b2ContactEdge* m_contactList = nullptr;
    float m_mass = 0.0f, m_invMass = 0.0f;
    float m_I = 0.0f, m_invI = 0.0f;
    float m_linearDamping = 0.0f;
    float m_angularDamping = 0.0f;
    float m_gravityScale = 1.0f;
    float m_sleepTime = 0.0f;
    int32_t m_arrayPosition = -1;
    b2BodyOwner* m_userData = nullptr;
};
}
