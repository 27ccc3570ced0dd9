#pragma once

// Sequential impulses for the touching contacts of one island: friction and
// non-penetration with restitution and warm starting at the velocity level,
// Baumgarte correction at the position level, and the time-of-impact form
// that moves only the two bodies of an impact.

#include "Modules/Physics2D/solver/b2Collision.h"
#include "Modules/Physics2D/solver/b2World.h"

namespace b2
{
class b2Contact;
class b2StackAllocator;

struct b2Position
{
    b2Vec2 c;
    float a = 0.0f;
};

struct b2Velocity
{
    b2Vec2 v;
    float w = 0.0f;
};

struct b2SolverData
{
    b2TimeStep step;
    b2Position* positions = nullptr;
    b2Velocity* velocities = nullptr;
};

struct b2ContactPositionConstraint
{
    b2Vec2 localPoints[b2_maxManifoldPoints];
    b2Vec2 localNormal;
    b2Vec2 localPoint;
    int32_t indexA = 0;
    int32_t indexB = 0;
    float invMassA = 0.0f, invMassB = 0.0f;
    b2Vec2 localCenterA, localCenterB;
    float invIA = 0.0f, invIB = 0.0f;
    b2Manifold::Type type = b2Manifold::e_circles;
    float radiusA = 0.0f, radiusB = 0.0f;
    int32_t pointCount = 0;
};

struct b2VelocityConstraintPoint
{
    b2Vec2 rA;
    b2Vec2 rB;
    float normalImpulse = 0.0f;
    float tangentImpulse = 0.0f;
    float normalMass = 0.0f;
    float tangentMass = 0.0f;
    float velocityBias = 0.0f;
};

struct b2ContactVelocityConstraint
{
    b2VelocityConstraintPoint points[b2_maxManifoldPoints];
    b2Vec2 normal;
    b2Mat22 normalMass;
    b2Mat22 K;
    int32_t indexA = 0;
    int32_t indexB = 0;
    float invMassA = 0.0f, invMassB = 0.0f;
    float invIA = 0.0f, invIB = 0.0f;
    float friction = 0.0f;
    float restitution = 0.0f;
    float tangentSpeed = 0.0f;
    int32_t pointCount = 0;
    int32_t contactIndex = 0;
};

struct b2PositionSolverManifold
{
    void Initialize(const b2ContactPositionConstraint* pc, const b2Transform& xfA, const b2Transform& xfB, int32_t index);

    b2Vec2 normal;
    b2Vec2 point;
    float separation = 0.0f;
};

struct b2ContactSolverDef
{
    b2TimeStep step;
    // The world's tunables.
    const b2SolverSettings* settings = nullptr;
    b2Contact** contacts = nullptr;
    int32_t count = 0;
    b2Position* positions = nullptr;
    b2Velocity* velocities = nullptr;
    b2StackAllocator* allocator = nullptr;
};

class b2ContactSolver
{
public:
    explicit b2ContactSolver(const b2ContactSolverDef* def);
    ~b2ContactSolver();
    b2ContactSolver(const b2ContactSolver&) = delete;
    b2ContactSolver& operator=(const b2ContactSolver&) = delete;

    void InitializeVelocityConstraints();
    void WarmStart();
    void SolveVelocityConstraints();
    void StoreImpulses();
    // True once the deepest point is within three slops.
    bool SolvePositionConstraints();
    // Moves only the bodies at the two island indices.
    bool SolveTOIPositionConstraints(int32_t toiIndexA, int32_t toiIndexB);

    // The position correction of one point: the Baumgarte share of the
    // penetration beyond the slop, capped at the largest correction.
    static float PositionCorrection(float separation, float baumgarte, float maxCorrectionMeters);

    // The ranged pieces of the batch tasks: contacts [start, start + count).
    static void InitializeConstraints(const b2TimeStep& step, b2Contact* const* contacts, int32_t start, int32_t count,
                                      b2ContactPositionConstraint* positionConstraints,
                                      b2ContactVelocityConstraint* velocityConstraints);
    static void InitializeVelocityConstraints(b2Contact* const* contacts, const b2Position* positions,
                                              const b2Velocity* velocities,
                                              const b2ContactPositionConstraint* positionConstraints,
                                              b2ContactVelocityConstraint* velocityConstraints, int32_t start,
                                              int32_t count, const b2SolverSettings& settings);
    static void WarmStart(const b2ContactVelocityConstraint* constraints, int32_t count, b2Velocity* velocities);
    static void SolveVelocityConstraints(b2ContactVelocityConstraint* constraints, int32_t count,
                                         b2Velocity* velocities);
    static void StoreImpulses(b2Contact* const* contacts, const b2ContactVelocityConstraint* constraints,
                              int32_t start, int32_t count);
    static bool SolvePositionConstraints(const b2ContactPositionConstraint* constraints, int32_t count,
                                         b2Position* positions, const b2SolverSettings& settings);

    b2TimeStep m_step;
    const b2SolverSettings* m_settings;
    b2Position* m_positions;
    b2Velocity* m_velocities;
    b2StackAllocator* m_allocator;
    b2ContactPositionConstraint* m_positionConstraints;
    b2ContactVelocityConstraint* m_velocityConstraints;
    b2Contact** m_contacts;
    int32_t m_count;
};
}
