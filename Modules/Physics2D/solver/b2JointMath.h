#pragma once

// What the joint kinds share of their maths: the safe inverses that absorb
// degenerate masses and the soft-constraint formula of springs.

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
}
