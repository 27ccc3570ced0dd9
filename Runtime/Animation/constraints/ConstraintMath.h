#pragma once

// The numeric building blocks of constraint evaluation: polynomial Euler
// composition, the safe and fast normalisations with their thresholds, the
// sign-aligned blend, the shortest arc between two directions, the walks of a
// transform hierarchy into world and parent space, and the per-axis Euler
// selection. Every constraint result depends on these exact formulas, so the
// job uses nothing else for its trigonometry and powers.

#include <cmath>
#include <cstdint>

#include "Runtime/Animation/humanoid/AnimationMath.h"
#include "Runtime/Math/EulerConversion.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Transform/TransformHierarchy.h"

namespace constraintmath
{
// Below this squared length (0x0DA24260) a value has no direction.
inline constexpr float kNormalizeEpsilon = 1e-30f;
inline constexpr float kDegreesToRadians = 0.0174532924f;
inline constexpr float kRadiansToDegrees = 57.29578f;

// cos and sin of half of each angle (radians), one per component.
inline void PolySinCos(const Vector3f& angles, Vector3f& cosHalf, Vector3f& sinHalf)
{
    animmath::PolySinCos(angles.x, cosHalf.x, sinHalf.x);
    animmath::PolySinCos(angles.y, cosHalf.y, sinHalf.y);
    animmath::PolySinCos(angles.z, cosHalf.z, sinHalf.z);
}

// qY ⊗ qX ⊗ qZ: the Z rotation first, then X, then Y.
inline Quaternionf EulerRadiansToQuaternion(const Vector3f& radians)
{
    Vector3f c, s;
    PolySinCos(radians, c, s);
    return Quaternionf(c.y * s.x * c.z + s.y * c.x * s.z, s.y * c.x * c.z - c.y * s.x * s.z,
                       c.y * c.x * s.z - s.y * s.x * c.z, c.y * c.x * c.z + s.y * s.x * s.z);
}

inline Quaternionf EulerDegreesToQuaternion(const Vector3f& degrees)
{
    return EulerRadiansToQuaternion(degrees * kDegreesToRadians);
}

// The identity when the quaternion has no length.
inline Quaternionf NormalizeSafe(const Quaternionf& q) { return ::NormalizeSafe(q); }

// The zero vector when the direction has no length.
inline Vector3f NormalizeSafe(const Vector3f& v)
{
    const float d = Dot(v, v);
    if (!(d > kNormalizeEpsilon))
        return Vector3f(0.0f, 0.0f, 0.0f);
    return v / std::sqrt(d);
}

// The refined reciprocal square root, no test: zero gives a non-finite value.
inline Quaternionf NormalizeFast(const Quaternionf& q) { return q * animmath::Rsqrt(Dot(q, q)); }
inline Vector3f NormalizeFast(const Vector3f& v) { return v * animmath::Rsqrt(Dot(v, v)); }

// q negated when the sign bit of its dot with ref is set.
inline Quaternionf Align(const Quaternionf& q, const Quaternionf& ref)
{
    return std::signbit(Dot(q, ref)) ? -q : q;
}

// acc moved t of the way toward target (on acc's side of the sphere), then
// normalised.
inline Quaternionf NlerpToward(const Quaternionf& acc, const Quaternionf& target, float t)
{
    return NormalizeFast(acc + (Align(target, acc) - acc) * t);
}

// The rotation turning `from` onto `to` along the shortest arc.
inline Quaternionf RotationBetween(const Vector3f& from, const Vector3f& to)
{
    const Vector3f a = NormalizeFast(from);
    const Vector3f b = NormalizeFast(to);
    const float d = Dot(a, b);
    if (d >= 1.0f)
        return Quaternionf::identity();
    if (d <= -0.999999f)
    {
        // A half turn about any axis perpendicular to a: X × a, or Y × a
        // when a lies along X.
        Vector3f axis(0.0f, -a.z, a.y);
        if (Dot(axis, axis) <= 1e-6f)
            axis = Vector3f(a.z, 0.0f, -a.x);
        axis = NormalizeFast(axis);
        return constraintmath::NormalizeSafe(Quaternionf(axis.x, axis.y, axis.z, 0.0f));
    }
    const Vector3f c = Cross(a, b);
    return NormalizeFast(Quaternionf(c.x, c.y, c.z, d + std::sqrt(Dot(a, a) * Dot(b, b))));
}

// sign(x)·|x|^e per component through the log2 and exp2 polynomials.
inline float ApproxPow(float x, float e) { return animmath::ApproxPow(x, e); }

// World values by walking the parents to the hierarchy's root.
inline Vector3f HierarchyWorldPosition(const TransformHierarchy& h, int32_t i) { return h.GetWorldPosition(i); }
inline Quaternionf HierarchyWorldRotation(const TransformHierarchy& h, int32_t i) { return h.GetWorldRotation(i); }
inline Vector3f HierarchyLossyScale(const TransformHierarchy& h, int32_t i) { return h.GetWorldScaleLossy(i); }

// A world point in the space of the given transform, from the root down; a
// scale component under 1e-9 in magnitude makes that component 0.
inline Vector3f ToParentSpacePoint(const TransformHierarchy& h, int32_t parent, const Vector3f& p)
{
    return h.InverseTransformPoint(parent, p);
}

// A world rotation in the space of the given transform, from the root down:
// the conjugate of each rotation on the left, then its negative-scale sign
// flips undone.
Quaternionf ToParentSpaceRotation(const TransformHierarchy& h, int32_t parent, const Quaternionf& q);

// v divided by the local scales from the root down to the given transform
// (the 1e-9 rule of ToParentSpacePoint per component).
Vector3f DivideByParentScales(const TransformHierarchy& h, int32_t parent, const Vector3f& v);

// The Euler angles (order Z, X, Y) of q where the mask has a bit, of the
// current rotation elsewhere, composed again.
Quaternionf SelectEulerAxes(const Quaternionf& q, const Quaternionf& current, int32_t axes);
} // namespace constraintmath
