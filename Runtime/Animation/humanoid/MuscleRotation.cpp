/*
 * Converts between a node's local rotation and a muscle vector. Reading brings the rotation into
 * the frame of the axes, splits it into half-angle tangents of twist and swing, flips them by the
 * axis signs and scales the angles by the limits; writing takes these steps backwards. Kind 3 goes
 * through Euler angles instead, and a node without axes uses the plain tangents of its quaternion.
 * The functions keep no state between calls.
 */
#include "Runtime/Animation/humanoid/MuscleRotation.h"

#include <cmath>

#include "Runtime/Animation/humanoid/AnimationMath.h"
#include "Runtime/Math/EulerConversion.h"

namespace
{
// Just under pi/2, so a half angle never reaches the pole of the tangent.
constexpr float kMaxHalfAngle = 1.5707954f;
constexpr float kMusclePi = 3.14159265f;
constexpr float kTangentDivisorFloor = 1e-6f;

float TangentDivisor(float w)
{
    return std::fabs(w) < kTangentDivisorFloor ? kTangentDivisorFloor : w;
}

// Identity when q equals pre * conj(post), the orientation with the muscles at 0;
// MusclesToRotation ends with the reverse product.
float4 AxesSpaceRotation(const SkeletonAxes& axes, const float4& q)
{
    return animmath::Normalize(animmath::QuatMul(animmath::QuatMul(animmath::Conj(axes.preRotation), q), axes.postRotation));
}

// Half-angle tangents of the three axes from those of the rotation, by kind.
float4 AxisTangentsFromRotationTangents(int32_t kind, const float4& r)
{
    // Solves the equations of RotationTangentsFromAxisTangents for y and z; the divisor is at
    // least 1. For kind 1, (1, 0.5, -0.5) gives d = 2 and so (1, 0.5, 0).
    const float d = 1.0f + r.x * r.x;
    switch (kind)
    {
        case 1: return float4(r.x, (r.y - r.z * r.x) / d, (r.z + r.y * r.x) / d, 0.0f);
        case 2: return float4(r.x, (r.y + r.z * r.x) / d, (r.z - r.y * r.x) / d, 0.0f);
        default: return float4(r.x, r.y, r.z, 0.0f);
    }
}

float4 RotationTangentsFromAxisTangents(int32_t kind, const float4& t)
{
    // The product of a twist about x and a swing in y and z, each with w = 1: kind 1 is swing *
    // twist, kind 2 is twist * swing.
    switch (kind)
    {
        case 1: return float4(t.x, t.y + t.x * t.z, t.z - t.x * t.y, 0.0f);
        case 2: return float4(t.x, t.y - t.x * t.z, t.z + t.x * t.y, 0.0f);
        default: return float4(t.x, t.y, t.z, 0.0f);
    }
}

// Its own inverse, so reading and writing share it. signbit also counts -0 as negative.
float4 FlipBySign(const float4& v, const float4& sign)
{
    return float4(std::signbit(sign.x) ? -v.x : v.x, std::signbit(sign.y) ? -v.y : v.y,
                  std::signbit(sign.z) ? -v.z : v.z, v.w);
}

// Into [-pi, pi), keeping the sign of a.
float WrapMuscleAngle(float a)
{
    // Works on the magnitude and puts the sign back: 4 wraps to -2.283 and -4 to 2.283.
    const float sg = a > 0 ? 1.0f : (a < 0 ? -1.0f : 0.0f);
    const float b = std::fabs(a) + kMusclePi;
    return sg * (b - 2.0f * kMusclePi * std::trunc(b / (2.0f * kMusclePi)) - kMusclePi);
}
} // namespace

// Each side is scaled by its own limit: with [-0.5, 1.5], muscle -1 gives -0.5 and muscle 1 gives
// 1.5. Values beyond 1 are not clamped.
float AngleFromMuscle(float m, float min, float max)
{
    if (m < 0)
        return min < 0 ? m * -min : (min > 0 ? m : 0.0f);
    return max > 0 ? m * max : (max < 0 ? m : 0.0f);
}

// Takes the same branches as AngleFromMuscle, so a limit of 0 yields 0 and is never divided by.
float MuscleFromAngle(float a, float min, float max)
{
    if (a < 0)
        return min < 0 ? a / -min : (min > 0 ? a : 0.0f);
    return max > 0 ? a / max : (max < 0 ? a : 0.0f);
}

const SkeletonAxes* NodeAxes(const Skeleton& skeleton, int32_t node)
{
    if (node < 0 || (uint32_t)node >= skeleton.nodes.size())
        return nullptr;
    const int32_t index = skeleton.nodes[node].axesIndex;
    if (index < 0 || (uint32_t)index >= skeleton.axes.size())
        return nullptr;
    return &skeleton.axes[index];
}

float4 RotationToMuscles(const Skeleton& skeleton, const SkeletonPose& pose, int32_t node)
{
    const float4 q = pose.xforms[node].q;
    const SkeletonAxes* axes = NodeAxes(skeleton, node);
    if (axes == nullptr)
    {
        const float d = TangentDivisor(q.w);
        return float4(q.x / d, q.y / d, q.z / d, 0.0f);
    }
    const float4 u = AxesSpaceRotation(*axes, q);
    if (axes->kind == 3)
    {
        const Vector3f e = QuaternionToEuler(Quaternionf(u.x, u.y, u.z, u.w), kOrderXYZ);
        return float4(MuscleFromAngle(e.x, axes->limitMin.x, axes->limitMax.x),
                      MuscleFromAngle(e.y, axes->limitMin.y, axes->limitMax.y),
                      MuscleFromAngle(e.z, axes->limitMin.z, axes->limitMax.z), 0.0f);
    }
    // The divisor is +1e-6 near a half turn whatever the sign of w.
    const float d = TangentDivisor(u.w);
    // Away from a half turn, dividing by w makes q and -q, the same rotation, give the same
    // tangents.
    const float4 tau(u.x / d, u.y / d, u.z / d, 0.0f);
    const float4 t = FlipBySign(AxisTangentsFromRotationTangents(axes->kind, tau), axes->sign);
    return float4(MuscleFromAngle(2.0f * std::atan(t.x), axes->limitMin.x, axes->limitMax.x),
                  MuscleFromAngle(2.0f * std::atan(t.y), axes->limitMin.y, axes->limitMax.y),
                  MuscleFromAngle(2.0f * std::atan(t.z), axes->limitMin.z, axes->limitMax.z), 0.0f);
}

void MusclesToRotation(const Skeleton& skeleton, SkeletonPose& pose, const float4& muscles, int32_t node)
{
    const SkeletonAxes* axes = NodeAxes(skeleton, node);
    if (axes == nullptr)
    {
        // Undoes the division by w that RotationToMuscles makes for a node without axes.
        pose.xforms[node].q = animmath::Normalize(float4(muscles.x, muscles.y, muscles.z, 1.0f));
        return;
    }
    float4 r;
    if (axes->kind == 3)
    {
        // Angles as they stand, x applied first: qz * qy * qx.
        float cx, sx, cy, sy, cz, sz;
        animmath::PolySinCos(muscles.x, cx, sx);
        animmath::PolySinCos(muscles.y, cy, sy);
        animmath::PolySinCos(muscles.z, cz, sz);
        r = float4(sx * cy * cz - cx * sy * sz, sx * cy * sz + cx * sy * cz, cx * cy * sz - sx * sy * cz,
                   cx * cy * cz + sx * sy * sz);
    }
    else
    {
        const float m[3] = {muscles.x, muscles.y, muscles.z};
        const float mins[3] = {axes->limitMin.x, axes->limitMin.y, axes->limitMin.z};
        const float maxs[3] = {axes->limitMax.x, axes->limitMax.y, axes->limitMax.z};
        float t[3];
        for (int i = 0; i < 3; ++i)
        {
            // A muscle past its limit can exceed half a turn: 2 on a limit of 2 radians gives 4,
            // which wraps to -2.283.
            const float a = WrapMuscleAngle(AngleFromMuscle(m[i], mins[i], maxs[i]));
            float h = a * 0.5f;
            h = h < -kMaxHalfAngle ? -kMaxHalfAngle : (h > kMaxHalfAngle ? kMaxHalfAngle : h);
            float c, s;
            animmath::PolySinCos(2.0f * h, c, s);
            // RotationToMuscles undoes this with 2 * atan(t), so t stands for the tangent of half
            // the joint angle.
            t[i] = s / c;
        }
        // The signs go on before twist and swing are combined, the reverse of the reading order.
        const float4 tau = RotationTangentsFromAxisTangents(axes->kind, FlipBySign(float4(t[0], t[1], t[2], 0.0f), axes->sign));
        r = animmath::Normalize(float4(tau.x, tau.y, tau.z, 1.0f));
    }
    pose.xforms[node].q = animmath::Normalize(animmath::QuatMul(animmath::QuatMul(axes->preRotation, r), animmath::Conj(axes->postRotation)));
}
