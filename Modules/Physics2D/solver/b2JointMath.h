#pragma once

// What the joint kinds share of their maths: the safe inverses that absorb
// degenerate masses, the soft-constraint formula of springs, and how an
// impulse reaches the two bodies.

#include "Modules/Physics2D/solver/b2Math.h"

namespace b2
{
// 1 / x, or 0 for 0.
inline float SafeInverse(float x) { return x != 0.0f ? 1.0f / x : 0.0f; }
// 1 / x for a positive x, else x as it is.
inline float PositiveInverse(float x) { return x > 0.0f ? 1.0f / x : x; }

struct b2SoftConstraint
{
    float gamma = 0.0f;
    float bias = 0.0f;
};

// A spring of the frequency (hertz) and damping ratio on an effective mass,
// over a step h, for the constraint error C. positiveOnly takes the
// positive-only inverse for gamma.
inline b2SoftConstraint SoftConstraint(float frequencyHz, float dampingRatio, float mass, float h, float C, bool positiveOnly = false)
{
    const float omega = 6.2831855f * frequencyHz;
    const float d = 2.0f * mass * dampingRatio * omega;
    const float k = mass * omega * omega;
    b2SoftConstraint soft;
    const float g = h * (d + h * k);
    soft.gamma = positiveOnly ? PositiveInverse(g) : SafeInverse(g);
    soft.bias = C * h * k * soft.gamma;
    return soft;
}
// The two bodies' inverse masses and inertias and their anchors' lever
// arms, as a joint applies its impulses.
struct b2JointAnchors
{
    float mA, mB, iA, iB;
    b2Vec2 rA, rB;
};

// An impulse at the two anchors, equal and opposite on the two bodies: P
// moves them and turns each about its lever arm; the second form adds an
// angular impulse for a joint that also holds the angle.
inline void ApplyAnchorImpulse(const b2JointAnchors& k, const b2Vec2& P, b2Vec2& vA, float& wA, b2Vec2& vB, float& wB)
{
    vA -= k.mA * P;
    wA -= k.iA * b2Cross(k.rA, P);
    vB += k.mB * P;
    wB += k.iB * b2Cross(k.rB, P);
}

inline void ApplyAnchorImpulse(const b2JointAnchors& k, const b2Vec2& P, float angular, b2Vec2& vA, float& wA, b2Vec2& vB,
                               float& wB)
{
    vA -= k.mA * P;
    wA -= k.iA * (b2Cross(k.rA, P) + angular);
    vB += k.mB * P;
    wB += k.iB * (b2Cross(k.rB, P) + angular);
}

// An impulse of a joint along its axes: P moves the bodies, LA and LB turn
// them (the impulse's moments about each body).
inline void ApplyAxisImpulse(const b2JointAnchors& k, const b2Vec2& P, float LA, float LB, b2Vec2& vA, float& wA, b2Vec2& vB, float& wB)
{
    vA -= k.mA * P;
    wA -= k.iA * LA;
    vB += k.mB * P;
    wB += k.iB * LB;
}
}
