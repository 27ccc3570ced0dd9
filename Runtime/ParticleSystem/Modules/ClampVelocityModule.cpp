/*
 * Limits and then drags the speed of a range of particles, working on the sum of velocity and
 * animated velocity. The limit takes one of two routes, per axis in the module's space or on the
 * whole length, and each pulls only the excess towards the limit by a share that depends on the
 * time step. Drag runs afterwards on the already limited total. Curve limits and coefficients are
 * evaluated in groups of four through a kernel variant picked once per curve or curve group, while
 * the arithmetic on velocities goes lane by lane.
 */
#include "Runtime/ParticleSystem/Modules/ClampVelocityModule.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/ParticleSystem/Modules/MotionCurveBlocks.h"
#include "Runtime/ParticleSystem/ParticleStorage.h"
#include "Runtime/ParticleSystem/ParticleSystemReadOnlyState.h"

typedef ParticleStorage S;

namespace
{
// The per-axis limits apply in the module's space: a module in the other
// space than the simulation converts there and back.
struct SimulationModuleMatrices
{
    // Applied to the velocity before the limits; toSimulation undoes it afterwards. Both are
    // identity when converts is false.
    MotionMatrix3 toModule;
    MotionMatrix3 toSimulation;
    bool converts;
};

SimulationModuleMatrices GetSimulationModuleMatrices(bool simulationIsWorld, bool moduleInWorldSpace, const Matrix4x4f& localToWorld,
                                                     const Matrix4x4f& worldToLocal)
{
    // Equal flags mean the velocities are already in the module's space, so callers can skip both
    // products.
    if (simulationIsWorld == moduleInWorldSpace)
        return {MotionMatrix3::Identity(), MotionMatrix3::Identity(), false};
    // Only the linear part is used, because a velocity is a direction and must not pick up the
    // transform's translation.
    const MotionMatrix3 l2w = MotionMatrix3::LinearPartOf(localToWorld);
    const MotionMatrix3 w2l = MotionMatrix3::LinearPartOf(worldToLocal);
    return simulationIsWorld ? SimulationModuleMatrices{w2l, l2w, true} : SimulationModuleMatrices{l2w, w2l, true};
}

struct VelocityChannels
{
    // Holds raw pointers into the storage, so it is valid only while the storage keeps its arrays
    // where they are.
    explicit VelocityChannels(ParticleStorage& storage)
        : v{storage.Get(S::kVelocityX), storage.Get(S::kVelocityY), storage.Get(S::kVelocityZ)},
          a{storage.Get(S::kAnimatedVelocityX), storage.Get(S::kAnimatedVelocityY), storage.Get(S::kAnimatedVelocityZ)}
    {
    }
    Vector3f Total(std::size_t i) const { return Vector3f(v[0][i] + a[0][i], v[1][i] + a[1][i], v[2][i] + a[2][i]); }
    // The velocity that makes the total t.
    void SetTotal(std::size_t i, const Vector3f& t)
    {
        // The animated part is subtracted again and never changed. With a total of 7 and an
        // animated part of 2, the stored velocity becomes 5.
        v[0][i] = t.x - a[0][i];
        v[1][i] = t.y - a[1][i];
        v[2][i] = t.z - a[2][i];
    }
    float* v[3];
    const float* a[3];
};

// Hands back the squared length as well, so the caller can test for a missing direction without
// squaring again.
float LengthOf(const Vector3f& v, float& squared)
{
    squared = v.x * v.x + (v.y * v.y + v.z * v.z);
    return squared > 0.0f ? std::sqrt(squared) : 0.0f;
}

// Groups of four from first, the lanes' limits from one curve.
template<CurveKernelVariant V, class Body>
void ForEachBlockOfCurve(const MinMaxCurve& curve, const std::uint32_t* seeds, const float* age, std::uint32_t salt, std::size_t first,
                         std::size_t end, Body&& body)
{
    // The last group is always a full one: first 4 and end 10 give groups at 4 and 8, which touch
    // slots 4 to 11. The arrays must have room for the rounded-up range.
    for (std::size_t i = first; i < end; i += 4)
    {
        // Times and random values are computed only for variants that use them; the others receive
        // zeros.
        float times[4] = {};
        if constexpr (CurveVariantReadsTime(V))
            LifetimeCurveTimes4(age + i, times);
        float r[4] = {};
        if constexpr (CurveVariantDraws(V))
            Draw4(seeds + i, salt, r);
        float value[4];
        EvaluateCurveBlockWith<V>(curve, times, r, value);
        body(i, value);
    }
}

// With separate axes the largest one counts. The start size stands in when no current size is
// stored.
float SizeOf(const ParticleStorage& storage, std::size_t i)
{
    const bool live = storage.Has(S::kHasSize);
    const float* x = storage.Get(live ? S::kSizeX : S::kStartSizeX);
    if (!storage.Has(S::kHas3DSize))
        return x[i];
    const float* y = storage.Get(live ? S::kSizeY : S::kStartSizeY);
    const float* z = storage.Get(live ? S::kSizeZ : S::kStartSizeZ);
    return std::max(x[i], std::max(y[i], z[i]));
}
}

void ClampVelocityModule::Update(const ParticleSystemReadOnlyState& mainSettings, const ParticleSystemState& state,
                                 ParticleStorage& storage, std::size_t first, std::size_t end, const float* deltaTime4) const
{
    if (first >= end)
        return;
    VelocityChannels channels(storage);
    const std::uint32_t* seeds = storage.Get(S::kRandomSeed);
    const float* age = storage.Get(S::kAgePercent);
    // The part of the excess removed in this step, made independent of the frame rate. With dampen
    // 0.5, a step of 1/30 s removes 0.5 and one of 1/15 s removes 0.75, the same as two steps of
    // 1/30 s. deltaTime4 is indexed by particle, not by lane.
    const auto share = [&](std::size_t i) { return 1.0f - std::pow(1.0f - dampen, 30.0f * deltaTime4[i]); };

    if (dampen > 0.0f && separateAxis)
    {
        // One kernel variant serves all three axes, so their modes must agree. If they differ, the
        // limit is skipped with an error, but the drag below still runs.
        if (!CurvesShareMode({&x, &y, &z}))
            ErrorString(kMixedVelocityCurveModes);
        else
        {
            const SimulationModuleMatrices m =
                GetSimulationModuleMatrices(mainSettings.moveWithTransform == 1, inWorldSpace, state.localToWorld, state.worldToLocal);
            const MinMaxCurve* const axes[3] = {&x, &y, &z};
            WithCurveVariant(SelectGroupKernelVariant(axes, 3), [&](auto tag) {
                constexpr CurveKernelVariant V = decltype(tag)::value;
                for (std::size_t i = first; i < end; i += 4)
                {
                    float times[4] = {};
                    if constexpr (CurveVariantReadsTime(V))
                        LifetimeCurveTimes4(age + i, times);
                    float r[3][4] = {};
                    // Each axis gets its own random values, so the three limits of one particle
                    // can vary apart.
                    if constexpr (CurveVariantDraws(V))
                        DrawTriple4(seeds + i, kLimitSalt, r);
                    float limit[3][4];
                    for (int a = 0; a < 3; ++a)
                        EvaluateCurveBlockWith<V>(*axes[a], times, r[a], limit[a]);
                    for (int l = 0; l < 4; ++l)
                    {
                        const std::size_t k = i + l;
                        const float f = share(k);
                        Vector3f v = channels.Total(k);
                        // The limits are compared in the module's space, so the conversion has to
                        // come before the axis loop and its inverse after it.
                        if (m.converts)
                            v = m.toModule.Apply(v.x, v.y, v.z);
                        for (int a = 0; a < 3; ++a)
                        {
                            float& c = (&v.x)[a];
                            // This local hides the member curve of the same name, which the
                            // per-axis route does not use.
                            const float magnitude = std::fabs(c);
                            // Works on the absolute value and restores the sign: -10 with limit 4
                            // and share 0.5 becomes -7. A component within its limit is left as it
                            // is.
                            if (magnitude > limit[a][l])
                                c = std::copysign(magnitude + f * (limit[a][l] - magnitude), c);
                        }
                        if (m.converts)
                            v = m.toSimulation.Apply(v.x, v.y, v.z);
                        channels.SetTotal(k, v);
                    }
                }
            });
        }
    }
    else if (dampen > 0.0f)
    {
        WithCurveVariant(SelectCurveKernelVariant(magnitude), [&](auto tag) {
            ForEachBlockOfCurve<decltype(tag)::value>(magnitude, seeds, age, kLimitSalt, first, end, [&](std::size_t i, const float* limit) {
                for (int l = 0; l < 4; ++l)
                {
                    const std::size_t k = i + l;
                    const Vector3f v = channels.Total(k);
                    float squared;
                    const float length = LengthOf(v, squared);
                    float s = length;
                    // Speed 10 with limit 4 and share 0.5 becomes 7, and the vector is then scaled
                    // by 0.7, which keeps its direction.
                    if (s > limit[l])
                        s = s + share(k) * (limit[l] - s);
                    // Without a direction the total becomes 0.
                    channels.SetTotal(k, squared > 1e-30f ? v * (s / length) : Vector3f(0.0f, 0.0f, 0.0f));
                }
            });
        });
    }

    // A TwoConstants drag of scalar 0 applies none, whatever its lower end.
    if (drag.GetScalar() == 0.0f)
        return;
    // The total is read afresh from the storage, so drag acts on what the limit left. Its own salt
    // gives it random values apart from those of the limit.
    WithCurveVariant(SelectCurveKernelVariant(drag), [&](auto tag) {
        ForEachBlockOfCurve<decltype(tag)::value>(drag, seeds, age, kDragSalt, first, end, [&](std::size_t i, const float* coefficient) {
            for (int l = 0; l < 4; ++l)
            {
                const std::size_t k = i + l;
                const Vector3f v = channels.Total(k);
                float squared;
                const float s = LengthOf(v, squared);
                float area = 1.0f;
                if (multiplyDragByParticleSize)
                {
                    // The particle counts as a disc whose diameter is its size, so size 2 gives an
                    // area of about 3.14.
                    const float half = SizeOf(storage, k) * 0.5f;
                    area = 3.1415927f * (half * half);
                }
                // With this flag the loss grows with the square of the speed; without it the loss
                // does not depend on speed.
                const float bySpeed = multiplyDragByParticleVelocity ? s * s : 1.0f;
                // Speed 10, a step of 0.02, coefficient 0.5, area 1 and the speed factor 100 lose
                // 1 and leave 9. Stopping at 0 keeps a strong drag from turning the particle
                // round.
                const float slower = std::max(0.0f, s - deltaTime4[k] * coefficient[l] * area * bySpeed);
                // Guards the division by s; a total this small is set to 0.
                channels.SetTotal(k, s > 1e-15f ? v * (slower / s) : Vector3f(0.0f, 0.0f, 0.0f));
            }
        });
    });
}
