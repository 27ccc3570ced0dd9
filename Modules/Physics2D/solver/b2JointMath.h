#pragma once

// What the joint kinds share of their maths: the safe inverses that absorb
// degenerate masses, the spring's coefficients and soft-constraint formula,
// the effective masses of an anchor point (and its angle), an accumulated
// impulse held within its limit, and how an impulse reaches the two bodies.
// Each helper keeps the order of its operations: the kinds' results are
// the same to the last bit whichever of them calls it.

#include <algorithm>

#include "Modules/Physics2D/solver/b2Math.h"

namespace b2
{
// 1 / x, or 0 for 0.
inline float SafeInverse(float x) { return x != 0.0f ? 1.0f / x : 0.0f; }
// 1 / x for a positive x, else x as it is.
inline float PositiveInverse(float x) { return x > 0.0f ? 1.0f / x : x; }

// A spring of the frequency (hertz) and damping ratio on an effective mass:
// its damping (mass per second) and stiffness (mass per second squared).
struct b2SpringCoefficients
{
    float damping = 0.0f;
    float stiffness = 0.0f;
};

inline b2SpringCoefficients SpringCoefficients(float frequencyHz, float dampingRatio, float mass)
{
    const float omega = 6.2831855f * frequencyHz;
    b2SpringCoefficients spring;
    spring.damping = 2.0f * mass * dampingRatio * omega;
    spring.stiffness = mass * omega * omega;
    return spring;
}

struct b2SoftConstraint
{
    float gamma = 0.0f;
    float bias = 0.0f;
};

// The spring over a step h, for the constraint error C. positiveOnly takes
// the positive-only inverse for gamma.
inline b2SoftConstraint SoftConstraint(float frequencyHz, float dampingRatio, float mass, float h, float C, bool positiveOnly = false)
{
    const b2SpringCoefficients spring = SpringCoefficients(frequencyHz, dampingRatio, mass);
    b2SoftConstraint soft;
    const float g = h * (spring.damping + h * spring.stiffness);
    soft.gamma = positiveOnly ? PositiveInverse(g) : SafeInverse(g);
    soft.bias = C * h * spring.stiffness * soft.gamma;
    return soft;
}

// The two bodies' inverse masses and inertias and their anchors' lever
// arms, as a joint applies its impulses.
struct b2JointAnchors
{
    float mA, mB, iA, iB;
    b2Vec2 rA, rB;
};

// The effective mass of a point held at the two lever arms.
inline b2Mat22 PointMass(const b2JointAnchors& k)
{
    b2Mat22 K;
    K.ex.x = k.mA + k.mB + k.iA * k.rA.y * k.rA.y + k.iB * k.rB.y * k.rB.y;
    K.ex.y = -k.iA * k.rA.x * k.rA.y - k.iB * k.rB.x * k.rB.y;
    K.ey.x = K.ex.y;
    K.ey.y = k.mA + k.mB + k.iA * k.rA.x * k.rA.x + k.iB * k.rB.x * k.rB.x;
    return K;
}

// The effective mass of a point and the angle between the bodies held
// together.
inline b2Mat33 PointAndAngleMass(const b2JointAnchors& k)
{
    const float mA = k.mA, mB = k.mB, iA = k.iA, iB = k.iB;
    const b2Vec2& rA = k.rA;
    const b2Vec2& rB = k.rB;
    b2Mat33 K;
    K.ex.x = mA + mB + rA.y * rA.y * iA + rB.y * rB.y * iB;
    K.ey.x = -rA.y * rA.x * iA - rB.y * rB.x * iB;
    K.ez.x = -rA.y * iA - rB.y * iB;
    K.ex.y = K.ey.x;
    K.ey.y = mA + mB + rA.x * rA.x * iA + rB.x * rB.x * iB;
    K.ez.y = rA.x * iA + rB.x * iB;
    K.ex.z = K.ez.x;
    K.ey.z = K.ez.y;
    K.ez.z = iA + iB;
    return K;
}

// Adds an impulse to the accumulated one, held within +-maxImpulse; the
// part that took effect.
inline float AccumulateClamped(float& accumulated, float impulse, float maxImpulse)
{
    const float old = accumulated;
    accumulated = std::clamp(accumulated + impulse, -maxImpulse, maxImpulse);
    return accumulated - old;
}

// The same for a vector held within a length.
inline b2Vec2 AccumulateClampedLength(b2Vec2& accumulated, const b2Vec2& impulse, float maxLength)
{
    const b2Vec2 old = accumulated;
    accumulated += impulse;
    if (accumulated.LengthSquared() > maxLength * maxLength)
    {
        accumulated.Normalize();
        accumulated *= maxLength;
    }
    return accumulated - old;
}

// The impulse pair of a joint: P on body B and -P on body A, with the
// moments LA and LB it has about each (their lever arms, and any angular
// impulse), on the bodies' velocities or, in the position phase, on their
// positions.
inline void ApplyImpulse(const b2JointAnchors& k, const b2Vec2& P, float LA, float LB, b2Vec2& vA, float& wA, b2Vec2& vB, float& wB)
{
    vA -= k.mA * P;
    wA -= k.iA * LA;
    vB += k.mB * P;
    wB += k.iB * LB;
}

// An impulse at the two anchors: P moves the bodies and turns each about its
// lever arm; the second form adds an angular impulse for a joint that also
// holds the angle.
inline void ApplyAnchorImpulse(const b2JointAnchors& k, const b2Vec2& P, b2Vec2& vA, float& wA, b2Vec2& vB, float& wB)
{
    ApplyImpulse(k, P, b2Cross(k.rA, P), b2Cross(k.rB, P), vA, wA, vB, wB);
}

inline void ApplyAnchorImpulse(const b2JointAnchors& k, const b2Vec2& P, float angular, b2Vec2& vA, float& wA, b2Vec2& vB,
                               float& wB)
{
    ApplyImpulse(k, P, b2Cross(k.rA, P) + angular, b2Cross(k.rB, P) + angular, vA, wA, vB, wB);
}

// A scalar impulse along an axis, with the lever terms sA and sB of the
// axis about each body.
inline void ApplyAxisImpulse(const b2JointAnchors& k, float impulse, const b2Vec2& axis, float sA, float sB, b2Vec2& vA,
                             float& wA, b2Vec2& vB, float& wB)
{
    const b2Vec2 P = impulse * axis;
    vA -= k.mA * P;
    wA -= k.iA * impulse * sA;
    vB += k.mB * P;
    wB += k.iB * impulse * sB;
}

// An angular impulse alone (a motor, an angle limit).
inline void ApplyAngularImpulse(const b2JointAnchors& k, float impulse, float& wA, float& wB)
{
    wA -= k.iA * impulse;
    wB += k.iB * impulse;
}
}
