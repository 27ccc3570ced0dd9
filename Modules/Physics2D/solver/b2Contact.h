#pragma once

// A contact: one pair of fixture children whose fat boxes overlap and that
// the filter admits. It caches the pair's manifold with the impulses carried
// between steps, the mixed friction and restitution, whether the pair
// touches, and reports begin, end and pre-solve to the listener. The shape
// pair picks the contact class through a register table filled once.

#include "Modules/Physics2D/solver/b2Collision.h"

#include <cstdint>

namespace b2
{
class b2BlockAllocator;
class b2Body;
class b2Contact;
class b2Fixture;

struct b2ContactEdge
{
    b2Body* other = nullptr;
    b2Contact* contact = nullptr;
    b2ContactEdge* prev = nullptr;
    b2ContactEdge* next = nullptr;
};

// What a solved island reports per contact: its impulses by manifold point.
struct b2ContactImpulse
{
    float normalImpulses[b2_maxManifoldPoints] = {0.0f, 0.0f};
    float tangentImpulses[b2_maxManifoldPoints] = {0.0f, 0.0f};
    int32_t count = 0;
};

// The engine's callbacks; all of them come on the stepping thread.
class b2ContactListener
{
public:
    virtual ~b2ContactListener() = default;
    virtual void BeginContact(b2Contact*) {}
    virtual void EndContact(b2Contact*) {}
    virtual void PreSolve(b2Contact*, const b2Manifold*) {}
    virtual void PostSolve(b2Contact*, const b2ContactImpulse*) {}
};

// Called from the pair-search and narrow-phase jobs: it must only read what
// no step writes (fixture filter data, a layer matrix).
class b2ContactFilter
{
public:
    virtual ~b2ContactFilter() = default;
    virtual bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB);
};

using b2ContactCreateFcn = b2Contact* (*)(b2Fixture* fixtureA, int32_t indexA, b2Fixture* fixtureB, int32_t indexB,
                                          b2BlockAllocator* allocator);
using b2ContactDestroyFcn = void (*)(b2Contact* contact, b2BlockAllocator* allocator);

struct b2ContactRegister
{
    b2ContactCreateFcn createFcn = nullptr;
    b2ContactDestroyFcn destroyFcn = nullptr;
    bool primary = false;
};

class b2Contact
{
public:
    enum Flags : uint32_t
    {
        e_islandFlag = 0x0001,
        e_touchingFlag = 0x0002,
        e_enabledFlag = 0x0004,
        e_filterFlag = 0x0008,
        e_toiFlag = 0x0020,
        e_heldDisabledFlag = 0x0040,
        e_continuousFlag = 0x0080,
        e_deferredDestroyFlag = 0x00010000,
        e_deferredWakeFlag = 0x00020000,
        e_deferredBeginFlag = 0x00040000,
        e_deferredPreSolveFlag = 0x00080000,
        e_deferredEndFlag = 0x00100000,
        e_deferredFlags = 0x001F0000,
    };

    // The contact of the pair's class with fixture A of the class's first
    // shape type; null for a shape pair that never collides.
    static b2Contact* Create(b2Fixture* fixtureA, int32_t indexA, b2Fixture* fixtureB, int32_t indexB,
                             b2BlockAllocator* allocator);
    // Wakes both bodies when the contact had points and no sensor is in it.
    static void Destroy(b2Contact* contact, b2BlockAllocator* allocator);
    // The table entry of a shape-type pair (filled on first use).
    static const b2ContactRegister& GetRegister(int32_t typeA, int32_t typeB);

    virtual void Evaluate(b2Manifold* manifold, const b2Transform& xfA, const b2Transform& xfB) = 0;
    virtual ~b2Contact() = default;

    // The serial per-step update: evaluation, impulse matching by feature,
    // the touching flag, waking on a change, and the listener's calls.
    void Update(b2ContactListener* listener);
    // The narrow-phase job's form: the same evaluation, with the listener
    // calls and the wake turned into deferred bits for the serial pass.
    void UpdateDeferred(bool hasListener);

    b2Manifold* GetManifold() { return &m_manifold; }
    const b2Manifold* GetManifold() const { return &m_manifold; }
    const b2Manifold* GetPreviousManifold() const { return &m_previousManifold; }
    void GetWorldManifold(b2WorldManifold* worldManifold) const;
    b2Fixture* GetFixtureA() const { return m_fixtureA; }
    b2Fixture* GetFixtureB() const { return m_fixtureB; }
    int32_t GetChildIndexA() const { return m_indexA; }
    int32_t GetChildIndexB() const { return m_indexB; }
    bool IsTouching() const { return (m_flags & e_touchingFlag) != 0; }
    void SetTouching(bool touching) { SetFlag(e_touchingFlag, touching); }
    bool IsEnabled() const { return (m_flags & e_enabledFlag) != 0; }
    void SetEnabled(bool enabled) { SetFlag(e_enabledFlag, enabled); }
    // Held off by the engine: evaluation does not enable the contact again.
    void SetHeldDisabled(bool held) { SetFlag(e_heldDisabledFlag, held); }
    void FlagForFiltering() { m_flags |= e_filterFlag; }
    uint32_t GetFlags() const { return m_flags; }
    b2Contact* GetNext() const { return m_next; }
    float GetFriction() const { return m_friction; }
    float GetRestitution() const { return m_restitution; }
    float GetTangentSpeed() const { return m_tangentSpeed; }
    void SetTangentSpeed(float speed) { m_tangentSpeed = speed; }
    float GetRadiusA() const { return m_radiusA; }
    float GetRadiusB() const { return m_radiusB; }
    int32_t GetArrayPosition() const { return m_arrayPosition; }
    int32_t GetIslandIndexA() const { return m_islandIndexA; }
    int32_t GetIslandIndexB() const { return m_islandIndexB; }

    // Written by the engine's contact reporting.
    int32_t m_enginePairSlot = -1;
    void* m_enginePair = nullptr;
    int32_t m_toiCount = 0;
    float m_toi = 0.0f;

protected:
    b2Contact(b2Fixture* fixtureA, int32_t indexA, b2Fixture* fixtureB, int32_t indexB);

private:
    friend class b2ContactManager;
    friend class b2ContactsCollideTask;
    friend class b2Island;
    friend class b2World;
    friend class b2DiscreteIsland;

    void SetFlag(uint32_t flag, bool on) { m_flags = on ? (m_flags | flag) : (m_flags & ~flag); }
    // Evaluates into the manifold, carrying impulses by feature id; true
    // when touching. old is the manifold before.
    bool Reevaluate(const b2Manifold& old);
    struct Evaluation
    {
        bool sensor = false;
        bool wasTouching = false;
        bool touching = false;
    };
    // What both update forms share: enabling, evaluation or the sensors'
    // overlap test, and the touching flag.
    Evaluation Refresh(const b2Manifold& old);

    uint32_t m_flags = e_enabledFlag;
    b2Contact* m_prev = nullptr;
    b2Contact* m_next = nullptr;
    b2ContactEdge m_nodeA;
    b2ContactEdge m_nodeB;
    b2Fixture* m_fixtureA;
    b2Fixture* m_fixtureB;
    int32_t m_indexA;
    int32_t m_indexB;
    int32_t m_islandIndexA = -1;
    int32_t m_islandIndexB = -1;
    b2Manifold m_manifold;
    float m_radiusA;
    float m_radiusB;
    b2Manifold m_previousManifold;
    float m_previousRadiusA = 0.0f;
    float m_previousRadiusB = 0.0f;
    float m_friction;
    float m_restitution;
    float m_tangentSpeed = 0.0f;
    int32_t m_arrayPosition = -1;
};

// Friction mixes as the geometric mean, restitution as the larger value.
float b2MixFriction(float friction1, float friction2);
float b2MixRestitution(float restitution1, float restitution2);
}
