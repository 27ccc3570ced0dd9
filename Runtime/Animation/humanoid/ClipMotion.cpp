/*
 * Turns sampled clip values into root motion: the step between two clip times, the motion and root
 * transforms behind it, and the foot speeds. PrepareClipStartStop stores the values, root, feet
 * and pose delta of the clip's two ends in the constant; ComputeClipMotion reads them back for
 * loop blending and completed cycles, so they must be filled first. ComputeClipAverageSpeed
 * samples the clip itself but takes the start root through MotionRotationFromRoot. Transforms
 * compose parent first: for unit rotations and scales that do not vanish, XformMul(a,
 * InverseMul(a, b)) gives b.
 */
#include "Runtime/Animation/humanoid/ClipMotion.h"

#include <cmath>

#include "Runtime/Animation/constants/RuntimeAllocators.h"
#include "Runtime/Animation/humanoid/AnimationMath.h"
#include "Runtime/Animation/humanoid/HumanPoseOps.h"
#include "Runtime/Animation/kernels/ClipSampling.h"

namespace clip_motion
{
using namespace animmath;

inline constexpr float kPi = 3.14159265358979f;

float InverseOf(float s)
{
    // A scale near zero inverts to 0, so a flattened axis contributes nothing instead of spreading
    // infinities through later products.
    return std::fabs(s) < 1e-9f ? 0.0f : 1.0f / s;
}

float3 Inverse(const float3& s)
{
    return float3(InverseOf(s.x), InverseOf(s.y), InverseOf(s.z), 0);
}

// inverse(a) x b, the scale inverse 0 where a scale vanishes.
xform InverseMul(const xform& a, const xform& b)
{
    // With a at x = 1, scale 2 and no rotation, and b at x = 5, the result is (5 - 1) * 0.5 = 2;
    // composing back gives 1 + 2 * 2 = 5.
    xform r;
    const float4 conj = Conj(a.q);
    const float3 inverseScale = Inverse(a.s);
    r.t = Mul(Rotate(conj, Sub(b.t, a.t)), inverseScale);
    r.q = QuatMul(conj, b.q);
    r.s = Mul(b.s, inverseScale);
    return r;
}

// The full inverse of a transform.
xform Inverse(const xform& a)
{
    return InverseMul(a, xform());
}

// A rotation and translation in double: a x b applies b first.
struct RigidMotion
{
    double t[3] = {0, 0, 0};
    // Ordered x, y, z, w; the defaults form the identity.
    double q[4] = {0, 0, 0, 1};

    static RigidMotion Of(const xform& x)
    {
        // Scale is dropped here, so powers of a motion never grow or shrink by it.
        RigidMotion m;
        m.t[0] = x.t.x, m.t[1] = x.t.y, m.t[2] = x.t.z;
        m.q[0] = x.q.x, m.q[1] = x.q.y, m.q[2] = x.q.z, m.q[3] = x.q.w;
        m.Normalize();
        return m;
    }
    // Rotating by a quaternion off unit length also scales, and the scale
    // would grow with every composition.
    void Normalize()
    {
        const double d = q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3];
        // Written as a negated comparison so that a NaN length also falls back to the identity.
        if (!(d > 1e-30))
        {
            q[0] = q[1] = q[2] = 0;
            q[3] = 1;
            return;
        }
        const double r = 1 / std::sqrt(d);
        for (double& c : q)
            c *= r;
    }
    // this x b: t + rotate(q, b.t), q x b.q.
    RigidMotion Then(const RigidMotion& b) const
    {
        RigidMotion r;
        const double* v = b.t;
        const double cx = q[1] * v[2] - q[2] * v[1], cy = q[2] * v[0] - q[0] * v[2], cz = q[0] * v[1] - q[1] * v[0];
        const double ccx = q[1] * cz - q[2] * cy, ccy = q[2] * cx - q[0] * cz, ccz = q[0] * cy - q[1] * cx;
        r.t[0] = t[0] + v[0] + 2 * (q[3] * cx + ccx);
        r.t[1] = t[1] + v[1] + 2 * (q[3] * cy + ccy);
        r.t[2] = t[2] + v[2] + 2 * (q[3] * cz + ccz);
        const double* p = b.q;
        r.q[0] = q[3] * p[0] + q[0] * p[3] + q[1] * p[2] - q[2] * p[1];
        r.q[1] = q[3] * p[1] - q[0] * p[2] + q[1] * p[3] + q[2] * p[0];
        r.q[2] = q[3] * p[2] + q[0] * p[1] - q[1] * p[0] + q[2] * p[3];
        r.q[3] = q[3] * p[3] - q[0] * p[0] - q[1] * p[1] - q[2] * p[2];
        r.Normalize();
        return r;
    }
};

// Moves x by the fraction u of the delta d.
xform WeightBy(const xform& x, const xform& d, float u)
{
    xform r = x;
    // The step is taken in x's own frame and scale, while x's scale itself is kept.
    r.t = Add(x.t, Rotate(x.q, Mul(x.s, Scale(d.t, u))));
    // WeightRotation shrinks the vector part, which is not linear in the angle: half of a 90
    // degree turn comes out as 2 * atan(0.5), about 53 degrees. The ends are exact, no turn at u =
    // 0 and the full turn at u = 1.
    r.q = QuatMul(x.q, WeightRotation(d.q, u));
    return r;
}

xform Mirrored(const xform& x)
{
    // Reflection in the plane x = 0: turns about y and z reverse, turns about x stay. Applying it
    // twice restores the transform.
    xform r = x;
    r.t = float3(-x.t.x, x.t.y, x.t.z, 0);
    r.q = float4(x.q.x, -x.q.y, -x.q.z, x.q.w);
    return r;
}

float SafeW(float w)
{
    // Keeps a division by w finite at a half turn, where w reaches 0: 1 / 1e-6 has an arctangent
    // just short of pi/2, so the doubled angle is still close to pi.
    return std::fabs(w) < 1e-6f ? 1e-6f : w;
}

// Which parts of a motion key the clip bakes into the pose (keeps those of
// the reference).
struct MotionBake
{
    bool orientation = false;
    bool positionY = false;
    bool positionXZ = false;
};

void ApplyMotionSettings(xform& x, const float3& level, const float4& offset, const xform& reference, const MotionBake& bake)
{
    // Level and offset are applied before the baked parts are copied, so the reference has to have
    // gone through the same settings already; otherwise baked and free parts would be in different
    // frames.
    x.t = Add(x.t, level);
    x.q = Normalize(QuatMul(offset, x.q));
    if (bake.orientation)
        x.q = reference.q;
    if (bake.positionY)
        x.t.y = reference.t.y;
    if (bake.positionXZ)
    {
        x.t.x = reference.t.x;
        x.t.z = reference.t.z;
    }
}

// Normalised clip time as the pose evaluation takes it; the wrap of a
// negative time follows the sign of signTime.
float NormalizedTime(const ClipMuscleConstant& constant, const ClipInput& input, float time, float signTime,
                     float& cycle)
{
    float u;
    // Clips that do not loop report cycle 0, so no cycles are ever added for them.
    cycle = 0;
    if (constant.m_LoopTime)
    {
        // The offsets count towards the cycle as well: offsets totalling 0.25 at time 2.5 give
        // 2.75, so u = 0.75 and cycle = 2.
        u = std::modf(constant.m_CycleOffset + input.m_CycleOffset + time, &cycle);
        if (signTime < 0)
            u += 1.0f;
    }
    else
        u = std::fmin(std::fmax(time, 0.0f), 1.0f);
    if (input.m_Speed < 0)
        u = 1.0f - u;
    return u;
}

// The lowest point of the root and two feet.
void LowerToFeet(xform& x, const xform& left, const xform& right)
{
    x.t.y = std::fmin(x.t.y, std::fmin(left.t.y, right.t.y));
}

// Whole cycles as a count; times far beyond any clip saturate.
int64_t Cycles(float whole)
{
    // The limit is 2^61, so the difference of two counts stays within 2^62 and can be subtracted
    // and negated in int64_t without overflow.
    const double limit = 2305843009213693952.0;
    // The negated test also catches NaN, which counts as no cycles; converting NaN or an
    // out-of-range float to an integer would be undefined.
    if (!(whole > -limit))
        return whole != whole ? 0 : -(int64_t)limit;
    return whole >= limit ? (int64_t)limit : (int64_t)whole;
}

float AtanOf(float a, float w)
{
    return std::atan(a / SafeW(w));
}

// Evaluates every curve of the clip at time into values.
void Evaluate(const Clip& clip, StreamedClipCache& cache, float time, float* values)
{
    SampleClip(clip, time, cache, values);
}
} // namespace clip_motion

float4 OrientationOffsetRotation(float degrees)
{
    using namespace clip_motion;
    // For 90 degrees r is 1.5708, the wrap leaves it unchanged, and the half angle 0.7854 gives
    // (0, 0.7071, 0, 0.7071).
    const float r = degrees * 0.017453292f;
    const float magnitude = std::fabs(r) + kPi;
    const float wrapped = magnitude - std::trunc(magnitude / (2 * kPi)) * (2 * kPi) - kPi;
    const float signedR = std::copysign(wrapped, r);
    // The bound lies just below pi/2, so the cosine, and with it w, stays above zero even for a
    // half turn.
    const float h = std::fmin(std::fmax(signedR * 0.5f, -1.5707954f), 1.5707954f);
    return float4(0, std::sin(h), 0, std::cos(h));
}

float4 YawOf(const float4& q)
{
    using namespace animmath;
    const float3 up(0, 1, 0);
    const float3 y = Rotate(q, up);
    // Shortest rotation taking y onto up: (y x up, y . up + |y|), normalised.
    const float length = std::sqrt(y.x * y.x + y.y * y.y + y.z * y.z);
    // When q turns up exactly upside down, both the cross product and the last term are 0, and
    // Normalize returns the identity, so q goes on uncorrected.
    const float4 s = Normalize(float4(y.y * up.z - y.z * up.y, y.z * up.x - y.x * up.z, y.x * up.y - y.y * up.x,
                                      y.x * up.x + y.y * up.y + y.z * up.z + length));
    // With the tilt undone, what is left is a turn about y; the x and z parts dropped next hold
    // only rounding in the regular case.
    const float4 p = QuatMul(s, q);
    const float4 r(0, p.y, 0, p.w);
    const float d = Dot(r, r);
    // With neither a y nor a w part there is no heading to extract.
    if (!(d > kQuaternionEpsilon))
        return QuatIdentity();
    const float inverse = 1.0f / std::sqrt(d);
    return float4(0, r.y * inverse, 0, r.w * inverse);
}

float4 MotionRotationFromRoot(const ClipMuscleConstant& constant, const float4& rootRotation)
{
    using namespace animmath;
    float4 o = OrientationOffsetRotation(constant.m_OrientationOffsetY);
    if (constant.m_KeepOriginalOrientation)
        o = Normalize(QuatMul(o, Conj(constant.m_StartX.q)));
    // With the orientation baked, the start rotation stands in for every sample, so the result is
    // constant and ComputeClipAverageSpeed measures no turn.
    const float4 c = constant.m_LoopBlendOrientation ? constant.m_StartX.q : rootRotation;
    return Normalize(QuatMul(o, YawOf(c)));
}

void PrepareClipStartStop(ClipMuscleConstant& constant, bool humanoid)
{
    const Clip* clip = constant.m_Clip.Get();
    if (clip == nullptr)
        return;
    rivorid::memory::HeapAllocator scratch(kMemTempAlloc);
    float* start = CreateClipOutput(*clip, scratch);
    float* stop = CreateClipOutput(*clip, scratch);
    StreamedClipCache* cache = CreateStreamedClipCache(*clip, scratch);
    // If an allocation fails, the constant keeps its previous values and only the clean-up below
    // runs.
    if (start != nullptr && stop != nullptr && cache != nullptr)
    {
        clip_motion::Evaluate(*clip, *cache, constant.m_StartTime, start);
        clip_motion::Evaluate(*clip, *cache, constant.m_StopTime, stop);
        // The smaller count bounds both the writes into the delta array and the reads from the two
        // samples.
        const uint32_t count = std::min<uint32_t>(constant.m_ValueArrayDelta.size(), GetClipSampleCount(*clip));
        ValueDelta* deltas = constant.m_ValueArrayDelta.data();
        for (uint32_t i = 0; i < count; ++i)
            deltas[i] = ValueDelta{start[i], stop[i]};
        // ComputeClipMotion relies on these two as the root at either end for its loop blend.
        constant.m_StartX = GetXformFromValues(constant, start, human::kRootChannel);
        constant.m_StopX = GetXformFromValues(constant, stop, human::kRootChannel);
        if (humanoid)
        {
            HumanPose startPose;
            HumanPose stopPose;
            // GetHumanPoseFromValues leaves some pose members untouched, so both poses need
            // defined contents before the subtraction.
            HumanPoseInit(startPose);
            HumanPoseInit(stopPose);
            GetHumanPoseFromValues(constant, start, startPose);
            GetHumanPoseFromValues(constant, stop, stopPose);
            // Stop + delta gives the start: the loop closes by the delta.
            HumanPoseSub(constant.m_DeltaPose, startPose, stopPose);
            // Only the start feet are stored; ComputeClipMotion recovers the stop feet from them
            // and the pose delta.
            constant.m_LeftFootStartX = startPose.m_GoalArray[human::kLeftFootGoal].m_X;
            constant.m_RightFootStartX = startPose.m_GoalArray[human::kRightFootGoal].m_X;
        }
    }
    DestroyStreamedClipCache(cache, scratch);
    DestroyClipOutput(stop, scratch);
    DestroyClipOutput(start, scratch);
}

void ComputeClipAverageSpeed(ClipMuscleConstant& constant, int32_t samples)
{
    using namespace animmath;
    // Cleared first, so every early return and a failed allocation leave zero speeds.
    constant.m_AverageSpeed = float3(0, 0, 0);
    constant.m_AverageAngularSpeed = 0;
    const Clip* clip = constant.m_Clip.Get();
    // No samples, no speed (rather than a division by zero).
    if (clip == nullptr || samples <= 0)
        return;
    rivorid::memory::HeapAllocator scratch(kMemTempAlloc);
    float* values = CreateClipOutput(*clip, scratch);
    StreamedClipCache* cache = CreateStreamedClipCache(*clip, scratch);
    if (values != nullptr && cache != nullptr)
    {
        const bool motion = HasMotionCurves(constant);
        // A clip from 0 to 2 with 4 samples steps by 0.5; the loop evaluates five times and
        // measures four intervals.
        const float dt = (constant.m_StopTime - constant.m_StartTime) / (float)samples;
        float time = constant.m_StartTime;
        float3 linear(0, 0, 0);
        float angular = 0;
        xform previous;
        for (int32_t i = 0; i <= samples; ++i, time += dt)
        {
            clip_motion::Evaluate(*clip, *cache, time, values);
            xform m;
            if (motion)
                m = GetXformFromValues(constant, values, human::kMotionChannel);
            else
            {
                const xform root = GetXformFromValues(constant, values, human::kRootChannel);
                m.t = root.t;
                // Reduced to the heading, so a leaning or tumbling root does not tilt the frame
                // the steps are measured in.
                m.q = MotionRotationFromRoot(constant, root.q);
            }
            if (i > 0)
            {
                // Each step is measured in the frame of the previous sample, so walking a circle
                // adds up as forward speed instead of cancelling out over the lap.
                float3 d = Mul(Rotate(Conj(previous.q), Sub(m.t, previous.t)), clip_motion::Inverse(previous.s));
                float4 r = QuatMul(Conj(previous.q), m.q);
                if (constant.m_Mirror)
                {
                    d.x = -d.x;
                    r = float4(r.x, -r.y, -r.z, r.w);
                }
                // The signed turn about y; dividing by w makes q and -q give the same angle.
                const float theta = 2.0f * std::atan(r.y / clip_motion::SafeW(r.w));
                // A clip of no length moves nowhere in no time.
                if (dt != 0)
                {
                    linear = Add(linear, Scale(d, 1.0f / dt));
                    angular += theta / dt;
                }
            }
            previous = m;
        }
        // The sum holds one speed per interval, so dividing by samples gives the mean: four steps
        // of 0.75 over 0.5 each add up to 6 and average 1.5.
        float3 average = Scale(linear, 1.0f / (float)samples);
        average.w = 0;
        // Parts baked into the pose do not move the object, so they must not appear in its speed.
        if (constant.m_LoopBlendPositionXZ)
            average.x = average.z = 0;
        if (constant.m_LoopBlendPositionY)
            average.y = 0;
        constant.m_AverageSpeed = average;
        constant.m_AverageAngularSpeed = angular / (float)samples;
    }
    DestroyStreamedClipCache(cache, scratch);
    DestroyClipOutput(values, scratch);
}

xform MotionPower(const xform& c, int64_t n, uint32_t* compositions)
{
    // Counts of zero or less return the default transform; MotionCycles expresses the direction by
    // swapping the clip's ends and passes a positive count.
    xform result;
    if (n <= 0)
        return result;
    // In double: each squaring doubles the error of the one before, so over
    // millions of cycles float steps would drift by a good part of a turn.
    clip_motion::RigidMotion power = clip_motion::RigidMotion::Of(c);
    clip_motion::RigidMotion accumulated;
    uint32_t made = 0;
    while (true)
    {
        // Repeated squaring over the bits of n: 13 is 1101 in binary, so powers 1, 4 and 8 are
        // accumulated, with three squarings between them, 6 compositions instead of 12 or more.
        // The order does not matter because powers of one motion commute.
        if (n & 1)
        {
            accumulated = accumulated.Then(power);
            ++made;
        }
        n >>= 1;
        // Leaves before squaring once more for a bit that does not exist.
        if (n == 0)
            break;
        power = power.Then(power);
        ++made;
    }
    // Added to the caller's counter rather than assigned, so one counter can total several calls;
    // null skips the count.
    if (compositions != nullptr)
        *compositions += made;
    // The scale keeps its default, as the cycle's own scale was left out from the start.
    result.t = float3((float)accumulated.t[0], (float)accumulated.t[1], (float)accumulated.t[2], 0);
    result.q = float4((float)accumulated.q[0], (float)accumulated.q[1], (float)accumulated.q[2], (float)accumulated.q[3]);
    return result;
}

xform MotionCycles(const xform& x, const xform& startX, const xform& stopX, int64_t n, float direction,
                   uint32_t* compositions)
{
    if (n == 0)
        return x;
    // A positive count with a direction of zero or more runs from start to stop. A negative count
    // or a negative direction reverses that, and both together cancel: n = -2 with direction 1
    // applies the stop-to-start motion twice.
    const bool forward = (n > 0) == !(direction < 0);
    const xform& a = forward ? startX : stopX;
    const xform& b = forward ? stopX : startX;
    const xform cycle = clip_motion::InverseMul(a, b);
    const xform power = MotionPower(cycle, n < 0 ? -n : n, compositions);
    // The accumulated cycles go on the outside, so x is carried along by them.
    return animmath::XformMul(power, x);
}

void ComputeClipMotion(const ClipMuscleConstant& constant, const ClipInput& input, const float* previousValues,
                       const float* currentValues, const FourXformScratch* genericRoot, RootMotionOutput& output,
                       ClipMotionTransforms& transforms, bool humanoid, bool skip)
{
    using namespace animmath;
    using namespace clip_motion;

    // 1. What moves the clip.
    const bool motion = !skip && HasMotionCurves(constant);
    // With skip set both flags are false, so only a generic root can still produce motion.
    const bool root = !skip && HasRootCurves(constant);
    const float rootWeight = output.m_RootWeight;
    // Everything but the root weight is reset, so an early return leaves no result of an earlier
    // frame.
    output = RootMotionOutput();
    output.m_RootWeight = rootWeight;
    transforms = ClipMotionTransforms();
    // Past this test genericRoot is non-null whenever neither motion nor root curves are in use,
    // which the last branch of step 4 depends on.
    if (!motion && !root && genericRoot == nullptr)
        return;
    const bool rootOnly = root && !motion;

    // 2. Times and cycles.
    float cycle = 0;
    float previousCycle = 0;
    const float u = NormalizedTime(constant, input, input.m_Time, input.m_Time, cycle);
    // The previous time wraps by the sign of the current time, while its cycle is its own.
    const float previousU = NormalizedTime(constant, input, input.m_PreviousTime, input.m_Time, previousCycle);
    const bool mirror = constant.m_Mirror != input.m_Mirror;

    // 3. Root and feet at both times.
    const xform r = GetXformFromValues(constant, currentValues, human::kRootChannel);
    const xform previousR = GetXformFromValues(constant, previousValues, human::kRootChannel);
    const int32_t leftChannel = human::kGoalChannel + 7 * human::kLeftFootGoal;
    const int32_t rightChannel = human::kGoalChannel + 7 * human::kRightFootGoal;
    // Without a humanoid there are no foot goals; the root stands in, and it is also what the
    // output reports as both feet.
    xform left = humanoid ? GetXformFromValues(constant, currentValues, leftChannel) : r;
    xform right = humanoid ? GetXformFromValues(constant, currentValues, rightChannel) : r;
    xform previousLeft = humanoid ? GetXformFromValues(constant, previousValues, leftChannel) : previousR;
    xform previousRight = humanoid ? GetXformFromValues(constant, previousValues, rightChannel) : previousR;

    // 4. The motion at both times, the start and the stop.
    xform x, previousX, s, e;
    if (motion)
    {
        // Motion curves win over root curves, and both win over the generic root.
        s = GetClipStartX(constant, human::kMotionChannel);
        e = GetClipStopX(constant, human::kMotionChannel);
        x = GetXformFromValues(constant, currentValues, human::kMotionChannel);
        previousX = GetXformFromValues(constant, previousValues, human::kMotionChannel);
    }
    else if (root)
    {
        s = GetClipStartX(constant, human::kRootChannel);
        e = GetClipStopX(constant, human::kRootChannel);
        x = r;
        previousX = previousR;
        // Only the heading drives the object. The tilt removed here is not lost: it ends up in y,
        // the root relative to the motion.
        for (xform* m : {&s, &e, &x, &previousX})
            m->q = YawOf(m->q);
        if (humanoid && constant.m_HeightFromFeet)
        {
            const xform& deltaLeft = constant.m_DeltaPose.m_GoalArray[human::kLeftFootGoal].m_X;
            const xform& deltaRight = constant.m_DeltaPose.m_GoalArray[human::kRightFootGoal].m_X;
            LowerToFeet(s, XformMul(constant.m_StartX, constant.m_LeftFootStartX),
                        XformMul(constant.m_StartX, constant.m_RightFootStartX));
            // The pose delta leads from stop to start, so its inverse takes the stored start foot
            // back to the stop foot.
            LowerToFeet(e, XformMul(constant.m_StopX, XformMul(constant.m_LeftFootStartX, Inverse(deltaLeft))),
                        XformMul(constant.m_StopX, XformMul(constant.m_RightFootStartX, Inverse(deltaRight))));
            LowerToFeet(x, XformMul(r, left), XformMul(r, right));
            LowerToFeet(previousX, XformMul(previousR, previousLeft), XformMul(previousR, previousRight));
        }
    }
    else
    {
        // The generic record is ordered previous, current, stop, start.
        previousX = genericRoot->m_X[0];
        x = genericRoot->m_X[1];
        e = genericRoot->m_X[2];
        s = genericRoot->m_X[3];
    }
    if (rootOnly)
    {
        // Level and offset are read from s before s itself is changed below. For a start at (3, 1,
        // 2), m_Level 0.5 and both position flags set, level is (-3, -0.5, -2) and the start lands
        // at (0, 0.5, 0).
        float3 level(0, constant.m_Level, 0, 0);
        if (constant.m_KeepOriginalPositionY)
            level.y = constant.m_Level - s.t.y;
        if (constant.m_KeepOriginalPositionXZ)
        {
            level.x = -s.t.x;
            level.z = -s.t.z;
        }
        float4 offset = OrientationOffsetRotation(constant.m_OrientationOffsetY);
        if (constant.m_KeepOriginalOrientation)
            offset = Normalize(QuatMul(offset, Conj(s.q)));
        // s goes first and without baking, because the others copy their baked parts from the
        // finished s.
        ApplyMotionSettings(s, level, offset, s, MotionBake{});
        const MotionBake bake{.orientation = constant.m_LoopBlendOrientation,
                              .positionY = constant.m_LoopBlendPositionY,
                              .positionXZ = constant.m_LoopBlendPositionXZ};
        for (xform* m : {&e, &previousX, &x})
            ApplyMotionSettings(*m, level, offset, s, bake);
    }
    xform y = r;
    xform previousY = previousR;
    if (genericRoot == nullptr)
    {
        // The root seen from the motion, so that x times y gives r again; whatever was baked out
        // of x therefore shows up in the pose. The root's scale is put back because InverseMul
        // divides it by that of x.
        y = InverseMul(x, r);
        y.s = r.s;
        previousY = InverseMul(previousX, previousR);
        previousY.s = previousR.s;
    }

    // 5. The loop's blend and the feet in motion space.
    if (constant.m_LoopTime && constant.m_LoopBlend)
    {
        const xform stopRoot = InverseMul(e, constant.m_StopX);
        const xform startRoot = InverseMul(s, constant.m_StartX);
        // Taken between the roots relative to their motions: stopRoot times delta gives startRoot,
        // so at u = 1 the pose root meets the one at u = 0.
        const xform delta = InverseMul(stopRoot, startRoot);
        y = WeightBy(y, delta, u);
        // Each time uses its own fraction, so the previous feet match the blend that applied at
        // that time.
        previousY = WeightBy(previousY, delta, previousU);
        if (humanoid)
        {
            const xform& deltaLeft = constant.m_DeltaPose.m_GoalArray[human::kLeftFootGoal].m_X;
            const xform& deltaRight = constant.m_DeltaPose.m_GoalArray[human::kRightFootGoal].m_X;
            left = WeightBy(left, deltaLeft, u);
            right = WeightBy(right, deltaRight, u);
            previousLeft = WeightBy(previousLeft, deltaLeft, previousU);
            previousRight = WeightBy(previousRight, deltaRight, previousU);
        }
    }
    if (humanoid)
    {
        // Needs the blended y and the blended feet, so it has to follow step 5's weighting.
        left = XformMul(y, left);
        right = XformMul(y, right);
        previousLeft = XformMul(previousY, previousLeft);
        previousRight = XformMul(previousY, previousRight);
    }

    // 6. The delta from the previous to the current time.
    xform delta;
    if (constant.m_LoopTime)
    {
        // From time 0.9 to 1.1 the cycles are 0 and 1, so one whole cycle is put before x. Without
        // it the step would jump back from near the stop to near the start.
        const xform d = MotionCycles(x, s, e, Cycles(cycle) - Cycles(previousCycle), input.m_Speed);
        delta = InverseMul(previousX, d);
    }
    else if (input.m_PreviousTime != input.m_Time)
    {
        // With equal times this branch is skipped and delta stays at its default.
        delta = InverseMul(previousX, x);
        delta.s = float3(1, 1, 1, 1);
    }

    // 7. The turn alone for root clips, with the baked parts cleared.
    const float4& q = delta.q;
    const float w = SafeW(q.w);
    // q refers to delta.q, so its parts are read here before delta.q is overwritten below.
    float3 v(q.x / w, q.y / w, q.z / w, 0);
    if (rootOnly)
    {
        // Root clips turn about y alone; dropping x and z removes what tilt is left in the step.
        v.x = v.z = 0;
        if (constant.m_LoopBlendOrientation)
            v.y = 0;
        if (constant.m_LoopBlendPositionY)
            delta.t.y = 0;
        if (constant.m_LoopBlendPositionXZ)
            delta.t.x = delta.t.z = 0;
    }
    // Rebuilt with w = 1 before normalising, so w is positive and of the two equal quaternions the
    // shorter turn is stored.
    delta.q = Normalize(float4(v.x, v.y, v.z, 1));

    // 8. The record, with the completed cycles when asked.
    transforms.m_X[2] = x;
    // Slots 2 to 4 are recorded before the added cycles and the mirror; slot 0 is written in step
    // 10 and carries both.
    transforms.m_X[3] = e;
    transforms.m_X[4] = s;
    transforms.m_Flags[0] = genericRoot != nullptr ? genericRoot->m_Flags[0] : true;
    transforms.m_Flags[1] = genericRoot != nullptr ? genericRoot->m_Flags[1] : true;
    // The step was computed in step 6, so adding cycles to x changes its reported position but not
    // the delta.
    if (constant.m_LoopTime && input.m_AddLoopCycles)
        x = MotionCycles(x, s, e, Cycles(cycle), 0);

    // 9. Mirror.
    if (humanoid && mirror)
    {
        x = Mirrored(x);
        s = Mirrored(s);
        e = Mirrored(e);
        const float4 flip(0, 1, 0, 0);
        // Besides the reflection, each foot frame gets a half turn about its own y axis, applied
        // before its mirrored rotation.
        for (xform* foot : {&left, &right, &previousLeft, &previousRight})
        {
            *foot = Mirrored(*foot);
            foot->q = QuatMul(foot->q, flip);
        }
        // The mirrored left foot is the right one. Both times are swapped, so step 11 still
        // compares each foot with itself.
        std::swap(left, right);
        std::swap(previousLeft, previousRight);
        // The same reflection as Mirrored, applied to the step so that object and pose move to the
        // same side.
        delta.t.x = -delta.t.x;
        delta.q = float4(delta.q.x, -delta.q.y, -delta.q.z, delta.q.w);
    }

    // 10. The output.
    output.m_DeltaTime =
        input.m_Speed == 0 ? 0.0f
                           : (input.m_Time - input.m_PreviousTime) * (constant.m_StopTime - constant.m_StartTime) /
                                 std::fabs(input.m_Speed);
    output.m_DeltaPosition = float4(delta.t.x, delta.t.y, delta.t.z, 0);
    output.m_DeltaRotation = delta.q;
    output.m_LeftFootMotionX = left;
    output.m_RightFootMotionX = right;
    output.m_XZMotionWeight = rootOnly && !constant.m_LoopBlendPositionXZ ? 1.0f : 0.0f;
    transforms.m_X[1] = y;
    transforms.m_X[0] = x;

    // 11. Foot speeds.
    if (humanoid && output.m_DeltaTime != 0)
    {
        // m_DeltaTime is the normalised step times the clip length over the absolute speed: 0.2 to
        // 0.3 in a clip of length 2 at speed 2 gives 0.1. At speed 0 it is 0, and this block is
        // skipped, which also avoids dividing by it.
        xform step = delta;
        step.s = float3(1, 1, 1, 1);
        const xform* feet[2][2] = {{&left, &previousLeft}, {&right, &previousRight}};
        xform* relatives[2] = {&output.m_LeftFootDeltaX, &output.m_RightFootDeltaX};
        float* speeds[2] = {output.m_LeftFootSpeed, output.m_RightFootSpeed};
        for (int f = 0; f < 2; ++f)
        {
            // Puts the current foot into the previous motion frame before comparing. If the body
            // moves 0.1 forward while a planted foot goes from 0.3 to 0.2 in front of it, 0.1 +
            // 0.2 matches 0.3 and the foot's speed is 0.
            const xform relative = InverseMul(*feet[f][1], XformMul(step, *feet[f][0]));
            *relatives[f] = relative;
            const float3& t = relative.t;
            speeds[f][0] = std::sqrt(t.x * t.x + t.y * t.y + t.z * t.z) / output.m_DeltaTime;
            // Each axis gives its own angle from its part over w, and the three are joined as a
            // vector length, a measure of the turn that is exact when it is about a single axis.
            const float ax = 2 * AtanOf(relative.q.x, relative.q.w);
            const float ay = 2 * AtanOf(relative.q.y, relative.q.w);
            const float az = 2 * AtanOf(relative.q.z, relative.q.w);
            speeds[f][1] = std::sqrt(ax * ax + ay * ay + az * az) / output.m_DeltaTime;
        }
    }
}
