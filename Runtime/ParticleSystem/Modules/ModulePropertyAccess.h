#pragma once

// What the module property bindings share: values exchanged as floats
// (bools as 1 or 0, integers truncated), the clamps of animated writes (a
// NaN passes each of them) and the write of a curve scalar, which waits for
// the system's update job around the change.

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/MinMaxGradient.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"

namespace particle_property
{
inline float FromBool(bool value)
{
    return value ? 1.0f : 0.0f;
}
// Set beyond a small threshold either way.
inline bool ToBool(float value)
{
    return value > 0.001f || value < -0.001f;
}
inline float AtLeast(float value, float lowest)
{
    return value < lowest ? lowest : value;
}
inline float Clamp(float value, float lowest, float highest)
{
    return value < lowest ? lowest : (value > highest ? highest : value);
}
// Toward zero; a NaN, which no integer holds, gives 0 and values past the
// 32-bit range its ends.
inline std::int32_t Truncate(float value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483648.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    return std::int32_t(value);
}

// The step that ends a curve scalar's write.
enum class CurveClamp : std::uint8_t
{
    Rebuild,
    Symmetric100000,
    Positive100000,
    Angle,
    Positive10000000,
    Unit,
    ZeroToTwo,
    BelowOne,
    AtLeastZero,
    AtLeastTenThousandth,
};

// Waits for the system's pending update job (and, with completeFences, the
// particle systems' pending render fences).
inline void Wait(ParticleSystem& system, bool completeFences)
{
    if (completeFences || system.IsJobPending())
        ParticleSystem::SyncJobs(system, completeFences);
}

inline float ReadCurve(const MinMaxCurve& curve, bool minScalar)
{
    return minScalar ? curve.GetMinScalar() : curve.GetScalar();
}
// After the caller's wait: the scalar stored, the system waited for again,
// then the clamp. Only the written scalar changes; the mode and keys stay.
void WriteCurve(ParticleSystem& system, bool completeFences, MinMaxCurve& curve, bool minScalar, float value,
                CurveClamp clamp);

// A run of curves whose properties come in pairs, the scalar then the
// minimum scalar: offset counts from the run's first property.
template<class Module, size_t N>
float ReadCurvePair(const Module& module, MinMaxCurve Module::* const (&curves)[N], std::uint32_t offset)
{
    return offset / 2 < N ? ReadCurve(module.*curves[offset / 2], (offset & 1u) != 0) : 0.0f;
}
template<class Module, size_t N>
void WriteCurvePair(ParticleSystem& system, bool completeFences, Module& module, MinMaxCurve Module::* const (&curves)[N],
                    std::uint32_t offset, float value, CurveClamp clamp)
{
    if (offset / 2 < N)
        WriteCurve(system, completeFences, module.*curves[offset / 2], (offset & 1u) != 0, value, clamp);
}

// Components 0-3 the min colour's r, g, b, a, 4-7 the max colour's.
float ReadGradientColor(const MinMaxGradient& gradient, std::uint32_t component);
void WriteGradientColor(MinMaxGradient& gradient, std::uint32_t component, float value);

// The range component is stored, the system waited for again, then both
// components raised to at least 0.
void WriteRangeComponent(ParticleSystem& system, bool completeFences, Vector2f& range, std::uint32_t component, float value);

inline float& Component(Vector2f& v, std::uint32_t i)
{
    return i == 0 ? v.x : v.y;
}
inline float Component(const Vector2f& v, std::uint32_t i)
{
    return i == 0 ? v.x : v.y;
}
inline float& Component(Vector3f& v, std::uint32_t i)
{
    return i == 0 ? v.x : (i == 1 ? v.y : v.z);
}
inline float Component(const Vector3f& v, std::uint32_t i)
{
    return i == 0 ? v.x : (i == 1 ? v.y : v.z);
}
} // namespace particle_property
