#pragma once

// What the joint kinds share of a solve: the two bodies' velocities or
// positions read from the solver's arrays and stored back, the warm start,
// and the shared impulses (b2JointMath.h) on what a joint read.

#include "Modules/Physics2D/solver/b2ContactSolver.h"
#include "Modules/Physics2D/solver/b2JointMath.h"

namespace b2
{
struct b2JointVelocities
{
    b2JointVelocities(const b2SolverData& data, int32_t a, int32_t b)
        : data(data), a(a), b(b), vA(data.velocities[a].v), vB(data.velocities[b].v), wA(data.velocities[a].w),
          wB(data.velocities[b].w)
    {
    }
    void Store() const
    {
        data.velocities[a].v = vA;
        data.velocities[a].w = wA;
        data.velocities[b].v = vB;
        data.velocities[b].w = wB;
    }
    const b2SolverData& data;
    int32_t a, b;
    b2Vec2 vA, vB;
    float wA, wB;
};

struct b2JointPositions
{
    b2JointPositions(const b2SolverData& data, int32_t a, int32_t b)
        : data(data), a(a), b(b), cA(data.positions[a].c), cB(data.positions[b].c), aA(data.positions[a].a),
          aB(data.positions[b].a)
    {
    }
    void Store() const
    {
        data.positions[a].c = cA;
        data.positions[a].a = aA;
        data.positions[b].c = cB;
        data.positions[b].a = aB;
    }
    const b2SolverData& data;
    int32_t a, b;
    b2Vec2 cA, cB;
    float aA, aB;
};

inline void ForgetImpulse(float& impulse) { impulse = 0.0f; }
inline void ForgetImpulse(b2Vec2& impulse) { impulse.SetZero(); }
inline void ForgetImpulse(b2Vec3& impulse) { impulse.SetZero(); }

// A cold start: the carried impulses are forgotten. False, as the warm
// start answers when nothing is to be applied.
template <class... Impulses>
bool ForgetImpulses(Impulses&... impulses)
{
    (ForgetImpulse(impulses), ...);
    return false;
}

// The warm start: the impulses carried from the last step, scaled to this
// step by the ratio of the step lengths; true when they are to be applied
// again. Without warm starting they are forgotten.
template <class... Impulses>
bool WarmStartImpulses(const b2TimeStep& step, Impulses&... impulses)
{
    if (!step.warmStarting)
        return ForgetImpulses(impulses...);
    ((impulses *= step.dtRatio), ...);
    return true;
}

// The shared impulses on a joint's two bodies as read.
inline void ApplyImpulse(b2JointVelocities& v, const b2JointAnchors& k, const b2Vec2& P, float LA, float LB)
{
    ApplyImpulse(k, P, LA, LB, v.vA, v.wA, v.vB, v.wB);
}
inline void ApplyImpulse(b2JointPositions& p, const b2JointAnchors& k, const b2Vec2& P, float LA, float LB)
{
    ApplyImpulse(k, P, LA, LB, p.cA, p.aA, p.cB, p.aB);
}
inline void ApplyAnchorImpulse(b2JointVelocities& v, const b2JointAnchors& k, const b2Vec2& P)
{
    ApplyAnchorImpulse(k, P, v.vA, v.wA, v.vB, v.wB);
}
inline void ApplyAnchorImpulse(b2JointPositions& p, const b2JointAnchors& k, const b2Vec2& P)
{
    ApplyAnchorImpulse(k, P, p.cA, p.aA, p.cB, p.aB);
}
inline void ApplyAnchorImpulse(b2JointVelocities& v, const b2JointAnchors& k, const b2Vec2& P, float angular)
{
    ApplyAnchorImpulse(k, P, angular, v.vA, v.wA, v.vB, v.wB);
}
inline void ApplyAnchorImpulse(b2JointPositions& p, const b2JointAnchors& k, const b2Vec2& P, float angular)
{
    ApplyAnchorImpulse(k, P, angular, p.cA, p.aA, p.cB, p.aB);
}
inline void ApplyAxisImpulse(b2JointVelocities& v, const b2JointAnchors& k, float impulse, const b2Vec2& axis, float sA, float sB)
{
    ApplyAxisImpulse(k, impulse, axis, sA, sB, v.vA, v.wA, v.vB, v.wB);
}
inline void ApplyAxisImpulse(b2JointPositions& p, const b2JointAnchors& k, float impulse, const b2Vec2& axis, float sA, float sB)
{
    ApplyAxisImpulse(k, impulse, axis, sA, sB, p.cA, p.aA, p.cB, p.aB);
}
inline void ApplyAngularImpulse(b2JointVelocities& v, const b2JointAnchors& k, float impulse)
{
    ApplyAngularImpulse(k, impulse, v.wA, v.wB);
}
inline void ApplyAngularImpulse(b2JointPositions& p, const b2JointAnchors& k, float impulse)
{
    ApplyAngularImpulse(k, impulse, p.aA, p.aB);
}
}
