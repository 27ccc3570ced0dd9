/*
 * Solves a three-joint limb towards a goal, with an optional stretch beforehand and an optional
 * hint for the bend direction. The middle joint alone sets the distance from top to end, after
 * which the top joint turns the whole limb onto the goal, so the two problems are handled one
 * after the other. Each step reads joint positions from the global pose and writes local
 * transforms, but refreshes only part of the global chain. Callers that need exact joint positions
 * afterwards must rebuild it from local.
 */
#include "Runtime/Animation/humanoid/LimbIK.h"

#include <cmath>

#include "Runtime/Animation/humanoid/AnimationMath.h"
#include "Runtime/Animation/humanoid/MuscleRotation.h"
#include "Runtime/Animation/humanoid/SkeletonPoseOps.h"

namespace
{
// Lengths and products of lengths below these have no direction.
constexpr float kLimbLengthEpsilon = 1e-6f;
constexpr float kLimbAxisEpsilon = 1e-12f;
constexpr float kLimbPi = 3.14159265f;
// 1 + cos of the angle between joint and hint below this: within about 0.08
// degrees of opposite.
constexpr float kLimbOppositeHint = 1e-6f;

// The interior angle of a cosine, through the arctangent polynomial.
float LimbAngleFromCos(float c)
{
    const float a = animmath::ApproxAtan(std::sqrt(1.0f - c * c) / std::fabs(c));
    // The arctangent sees only the size of c, so an obtuse angle is mirrored: c = -1 gives pi, a
    // straight limb, and c = 1 gives 0, a folded one.
    return c < 0 ? kLimbPi - a : a;
}

float LimbCosine(float l1, float l2, float d)
{
    // Law of cosines for the angle between the two bones. Lengths 1 and 1 at distance 1 give 0.5,
    // or 60 degrees. A goal at distance 3 gives -3.5, which the clamp turns into -1, so an
    // unreachable goal straightens the limb.
    const float c = (l1 * l1 + l2 * l2 - d * d) / (l1 * l2) / 2.0f;
    return c < -1.0f ? -1.0f : (c > 1.0f ? 1.0f : c);
}

float4 LimbScaleQuat(const float4& q, float s) { return float4(q.x * s, q.y * s, q.z * s, q.w * s); }
float4 LimbAddQuat(const float4& a, const float4& b) { return float4(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w); }
float4 LimbSubQuat(const float4& a, const float4& b) { return float4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w); }
} // namespace

void StretchLimb(const Skeleton& skeleton, int32_t top, int32_t middle, int32_t end, const float3& target, float allowance,
                 SkeletonPose& local, SkeletonPose& global)
{
    (void)skeleton;
    const float3& a = global.xforms[top].t;
    const float3& b = global.xforms[middle].t;
    const float3& c = global.xforms[end].t;
    const float length = animmath::Length3(animmath::Sub(b, a)) + animmath::Length3(animmath::Sub(c, b));
    if (!(length > kLimbLengthEpsilon))
        return;
    const float r = animmath::Length3(animmath::Sub(target, a)) / length;
    const float g = allowance;
    if (!(r > 1.0f - g))
        return;
    // The stretch eases in over ratios from 1 - g to 1 + g. With g = 0.05 and a target exactly at
    // full length, x is 0.5 and k is 1 + 0.05 * 0.25 = 1.0125; k never exceeds 1 + g.
    float x = (r - (1.0f - g)) / (2.0f * g);
    x = x < 0 ? 0.0f : (x > 1.0f ? 1.0f : x);
    if (x != x)
        return;
    const float k = 1.0f + g * x * x;
    // Scaling the two child translations lengthens both bones in proportion. The global pose keeps
    // the unstretched positions until it is rebuilt.
    local.xforms[middle].t = animmath::Scale(local.xforms[middle].t, k);
    local.xforms[end].t = animmath::Scale(local.xforms[end].t, k);
}

void SolveTwoBoneLimb(const Skeleton& skeleton, int32_t top, int32_t middle, int32_t end, const HumanGoal& goal, float weight,
                      SkeletonPose& local, SkeletonPose& global)
{
    const float w = weight > 0 ? (weight < 1.0f ? weight : 1.0f) : 0.0f;
    // The incoming rotations are saved before anything is changed, as both blends by weight below
    // start from them.
    const float4 qT = local.xforms[top].q;
    const float4 qM = local.xforms[middle].q;
    {
        const float3& a = global.xforms[top].t;
        const float l1 = animmath::Length3(animmath::Sub(global.xforms[middle].t, a));
        const float l2 = animmath::Length3(animmath::Sub(global.xforms[end].t, global.xforms[middle].t));
        // A limb without length bends nowhere.
        if (!(l1 * l2 > kLimbLengthEpsilon * kLimbLengthEpsilon))
            return;
    }

    // Start from the middle joint nearly straightened: twist kept, y bend
    // dropped, the main bend at 90 %.
    float4 m = RotationToMuscles(skeleton, local, middle);
    m = float4(m.x, 0.0f, m.z * 0.9f, 0.0f);
    MusclesToRotation(skeleton, local, m, middle);
    LocalToGlobalChain(skeleton, local, global, end, middle);

    const float3 goalT = goal.m_X.t;
    {
        const float3 a = global.xforms[top].t, b = global.xforms[middle].t, c = global.xforms[end].t;
        const float l1 = animmath::Length3(animmath::Sub(b, a));
        const float l2 = animmath::Length3(animmath::Sub(c, b));
        const float d = animmath::Length3(animmath::Sub(c, a));
        const float dg = animmath::Length3(animmath::Sub(goalT, a));
        // Positive when the limb must fold further: bones of 1 and 1 now at distance 1.732 stand
        // at 120 degrees, a goal at 1.414 needs 90, so the middle joint turns by 30 more in its
        // bend plane.
        const float delta = LimbAngleFromCos(LimbCosine(l1, l2, d)) - LimbAngleFromCos(LimbCosine(l1, l2, dg));
        const float3 axis = animmath::Cross3(animmath::Sub(b, a), animmath::Sub(c, b));
        // A straight limb has no bend plane: its bend stays.
        if (animmath::Dot3(axis, axis) > kLimbAxisEpsilon)
        {
            const float3 n = animmath::Normalize3(axis);
            float ch, sh;
            animmath::PolySinCos(delta, ch, sh);
            float4& q = global.xforms[middle].q;
            q = animmath::Normalize(animmath::QuatMul(float4(n.x * sh, n.y * sh, n.z * sh, ch), q));
            GlobalToLocalChain(skeleton, global, local, middle, middle);
        }
    }

    {
        // q and -q are the same rotation, so the signs are matched first; otherwise the blend
        // could run the long way round. Weight 0 returns the incoming rotation, weight 1 the
        // solved one.
        const float4 solved = animmath::AlignSign(local.xforms[middle].q, qM);
        local.xforms[middle].q = animmath::Normalize(LimbAddQuat(qM, LimbScaleQuat(LimbSubQuat(solved, qM), w)));
        LocalToGlobalChain(skeleton, local, global, end, middle);
    }

    {
        const float3 a = global.xforms[top].t;
        // The end was recomputed with the blended middle joint, so the top is aimed with the bend
        // the limb will really have. Below full weight the direction is met here but the distance
        // may not be.
        const float4 r = animmath::ShortestArc(animmath::Sub(global.xforms[end].t, a), animmath::Sub(goalT, a));
        float4& q = global.xforms[top].q;
        q = animmath::QuatMul(r, q);
        GlobalToLocalChain(skeleton, global, local, top, top);
    }

    {
        // The top bone follows the weight to the fourth power of what is
        // left: at half weight 1/16 of the old rotation remains.
        const float4 solved = local.xforms[top].q;
        const float4 kept = animmath::AlignSign(qT, solved);
        const float rest = animmath::ApproxPow(1.0f - w, 4.0f);
        // Only local takes this blend; the global top still holds the full solve.
        local.xforms[top].q = animmath::Normalize(LimbAddQuat(solved, LimbScaleQuat(LimbSubQuat(kept, solved), rest)));
    }
}

void ApplyLimbHint(const Skeleton& skeleton, int32_t top, int32_t middle, int32_t end, const float3& hint, float weight,
                   float tolerance, SkeletonPose& local, SkeletonPose& global)
{
    const float3 a = global.xforms[top].t, b = global.xforms[middle].t, c = global.xforms[end].t;
    const float3 u = animmath::Sub(c, a);
    const float ul = animmath::Length3(u);
    if (!(ul > 0.0f))
        return;
    const float3 n = animmath::Scale(u, 1.0f / ul);
    const float3 ba = animmath::Sub(b, a), ha = animmath::Sub(hint, a);
    // Only the parts perpendicular to the line from top to end matter. Turning about that line
    // swings the middle joint towards the hint while the end stays where it is.
    const float3 p = animmath::Sub(ba, animmath::Scale(n, animmath::Dot3(ba, n)));
    const float3 h = animmath::Sub(ha, animmath::Scale(n, animmath::Dot3(ha, n)));
    const float pl = animmath::Length3(p), hl = animmath::Length3(h);
    if (!(pl > 0.0f) || !(hl > 0.0f))
        return;
    const float s = (animmath::Length3(ba) + animmath::Length3(animmath::Sub(c, b))) * tolerance;
    // A nearly straight limb has no usable bend direction.
    if (!(pl > s))
        return;
    // Fades in from 0 at s to 1 at 2s, so the hint does not snap on as the limb bends: s = 0.01
    // and pl = 0.015 give 0.5. With zero tolerance the first case applies, which avoids dividing
    // by zero.
    const float fade = pl > 2.0f * s ? 1.0f : 1.0f - (2.0f * s - pl) / (2.0f * s - s);
    const float3 cr = animmath::Cross3(p, h);
    // Cross product and this sum are the half-angle quaternion times a common length. For
    // perpendicular unit vectors both are 1, which normalises to a 90 degree turn.
    const float arcW = animmath::Dot3(p, h) + pl * hl;
    // A hint (nearly) opposite the joint: the cross product is rounding noise
    // off the limb axis, so the turn is the half turn about the axis itself.
    const float4 r = arcW <= kLimbOppositeHint * pl * hl ? float4(n.x, n.y, n.z, 0.0f)
                                                       : animmath::Normalize(float4(cr.x, cr.y, cr.z, arcW));
    const float f = fade * weight;
    float4& q = global.xforms[top].q;
    // Scaling the vector part and leaving w scales the tangent of the half angle: a 90 degree turn
    // at f = 0.5 becomes about 53 degrees, not 45.
    q = animmath::Normalize(animmath::QuatMul(float4(r.x * f, r.y * f, r.z * f, r.w), q));
    GlobalToLocalChain(skeleton, global, local, top, top);
}
