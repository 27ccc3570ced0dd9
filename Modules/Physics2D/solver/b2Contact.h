#pragma once

// The contact record as far as the world and bodies need it: the pair of
// fixtures, the touching and filter flags and the two edges that link it
// into its bodies' contact lists. The pair classes derive from it.

#include <cstdint>

namespace b2
{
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

class b2Contact
{
public:
    enum Flags : uint32_t
    {
        e_islandFlag = 0x0001,
        e_touchingFlag = 0x0002,
        e_enabledFlag = 0x0004,
        e_filterFlag = 0x0008,
    };

    // size: the bytes of the block allocator's block that holds it.
    b2Contact(b2Fixture* fixtureA, b2Fixture* fixtureB, int32_t storageSize);
    virtual ~b2Contact() = default;

    b2Fixture* GetFixtureA() const { return m_fixtureA; }
    b2Fixture* GetFixtureB() const { return m_fixtureB; }
    bool IsTouching() const { return (m_flags & e_touchingFlag) != 0; }
    void SetTouching(bool touching) { m_flags = touching ? (m_flags | e_touchingFlag) : (m_flags & ~e_touchingFlag); }
    void FlagForFiltering() { m_flags |= e_filterFlag; }
    uint32_t GetFlags() const { return m_flags; }
    b2Contact* GetNext() const { return m_next; }
    int32_t GetStorageSize() const { return m_storageSize; }

private:
    friend class b2ContactManager;

    uint32_t m_flags = e_enabledFlag;
    b2Contact* m_prev = nullptr;
    b2Contact* m_next = nullptr;
    b2ContactEdge m_nodeA;
    b2ContactEdge m_nodeB;
    b2Fixture* m_fixtureA;
    b2Fixture* m_fixtureB;
    int32_t m_storageSize;
};

// The engine's callbacks; contact events are made on the stepping thread.
class b2ContactListener
{
public:
    virtual ~b2ContactListener() = default;
    virtual void BeginContact(b2Contact*) {}
    virtual void EndContact(b2Contact*) {}
};

// Called from the pair-search and narrow-phase jobs: must be safe to call
// concurrently while a step runs.
class b2ContactFilter
{
public:
    virtual ~b2ContactFilter() = default;
    virtual bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB);
};
}
