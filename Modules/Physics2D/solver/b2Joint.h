#pragma once

// The joint record as far as the world and bodies need it, and the factory
// table through which joint types create and destroy their records.

#include <cstdint>

#include "Modules/Physics2D/solver/b2Math.h"

namespace b2
{
class b2BlockAllocator;
class b2Body;
class b2Joint;
struct b2SolverData;

struct b2JointEdge
{
    b2Body* other = nullptr;
    b2Joint* joint = nullptr;
    b2JointEdge* prev = nullptr;
    b2JointEdge* next = nullptr;
};

struct b2JointDef
{
    int32_t type = 0;
    void* userData = nullptr;
    b2Body* bodyA = nullptr;
    b2Body* bodyB = nullptr;
    bool collideConnected = false;
};

class b2Joint
{
public:
    explicit b2Joint(const b2JointDef* def);
    virtual ~b2Joint() = default;

    int32_t GetType() const { return m_type; }
    b2Body* GetBodyA() const { return m_bodyA; }
    b2Body* GetBodyB() const { return m_bodyB; }
    b2Joint* GetNext() const { return m_next; }
    bool GetCollideConnected() const { return m_collideConnected; }
    void* GetUserData() const { return m_userData; }

    // The world anchors on the two bodies.
    virtual b2Vec2 GetAnchorA() const { return b2Vec2(); }
    virtual b2Vec2 GetAnchorB() const { return b2Vec2(); }
    // The constraint's force and torque over the last step, given 1 / dt.
    virtual b2Vec2 GetReactionForce(float inv_dt) const { (void)inv_dt; return b2Vec2(); }
    virtual float GetReactionTorque(float inv_dt) const { (void)inv_dt; return 0.0f; }
    // The world's origin moved: world-space targets and anchors follow.
    virtual void ShiftOrigin(const b2Vec2& newOrigin) { (void)newOrigin; }

    // What the island solve asks of every joint; the joint types override
    // them. The base holds its bodies with no constraint.
    virtual void InitVelocityConstraints(const b2SolverData&) {}
    virtual void SolveVelocityConstraints(const b2SolverData&) {}
    // True when within tolerance.
    virtual bool SolvePositionConstraints(const b2SolverData&) { return true; }

    // Island membership, valid inside one solve: the flag and the island
    // indices of both bodies.
    bool m_islandFlag = false;
    int32_t m_indexA = -1;
    int32_t m_indexB = -1;

    using CreateFunction = b2Joint* (*)(const b2JointDef* def, b2BlockAllocator* allocator);
    using DestroyFunction = void (*)(b2Joint* joint, b2BlockAllocator* allocator);
    static constexpr int32_t kTypeCount = 16;
    // The solver's kinds (1 .. 11 but 6) are built in; numbers above them
    // may be registered (tests use their own kinds). Anything else, and the
    // gear joint's 6, creates nothing.
    static void RegisterType(int32_t type, CreateFunction create, DestroyFunction destroy);
    static b2Joint* Create(const b2JointDef* def, b2BlockAllocator* allocator);
    static void Destroy(b2Joint* joint, b2BlockAllocator* allocator);

private:
    friend class b2World;

    int32_t m_type;
    b2Joint* m_prev = nullptr;
    b2Joint* m_next = nullptr;
    b2JointEdge m_edgeA;
    b2JointEdge m_edgeB;
    b2Body* m_bodyA;
    b2Body* m_bodyB;
    bool m_collideConnected;
    void* m_userData;
};
}
