/*
 * Adds the force curves to particle velocities, either step by step or through closed forms, and
 * widens bounds by the motion they can cause. Stepping picks one kernel for all three axes and
 * hands it a function that supplies random numbers, from the module's own streams or from particle
 * seeds. The streams must be seeded before per-frame randomness is used. The closed-form calls
 * leave the module unchanged and share the salt of the seeded path.
 */
#include "Runtime/ParticleSystem/Modules/ForceModule.h"

#include <algorithm>
#include <bit>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/ParticleSystem/Modules/MotionCurveBlocks.h"
#include "Runtime/ParticleSystem/Modules/VelocityModule.h"
#include "Runtime/ParticleSystem/ParticleRandom.h"
#include "Runtime/ParticleSystem/ParticleStorage.h"
#include "Runtime/ParticleSystem/ParticleSystemReadOnlyState.h"

typedef ParticleStorage S;

namespace
{
// One step of each of the four streams; lane k's value in [0, 1].
void StepStreams(SimdRandomState& random, float out[4])
{
    std::uint32_t w[4];
    StepSimdRandom(random, w);
    // Keeps the low 23 bits, which a float can hold exactly, before scaling them down.
    for (int k = 0; k < 4; ++k)
        out[k] = float(w[k] & 0x7FFFFFu) * std::bit_cast<float>(kParticleRandomScaleBits);
}
}

void ForceModule::SetRandomSeed(const ParticleSystemReadOnlyState& mainSettings)
{
    // Restarts the streams, which only the randomizePerFrame path of Update reads; the other path
    // depends on particle seeds alone.
    SimdRandomInit(random, std::uint32_t(mainSettings.randomSeed));
}

void ForceModule::Update(const ParticleSystemReadOnlyState& mainSettings, const ParticleSystemState& state, ParticleStorage& storage,
                         std::size_t first, std::size_t end, const float* deltaTime4)
{
    // The loop follows x's mode: y and z must hold the same forms.
    if (!CurvesShareMode({&x, &y, &z}))
    {
        ErrorString(kMixedVelocityCurveModes);
        return;
    }
    // An empty range leaves before any draw, so it does not advance the random streams.
    if (first >= end)
        return;
    const MotionMatrix3 M = GetModuleToSimulationMatrix(mainSettings.moveWithTransform == 1, inWorldSpace, state.localToWorld,
                                                        state.worldToLocal, state.emitterScale);
    const MinMaxCurve* const axes[3] = {&x, &y, &z};
    const std::uint32_t* seeds = storage.Get(S::kRandomSeed);
    const float* age = storage.Get(S::kAgePercent);
    float* const velocity[3] = {storage.Get(S::kVelocityX), storage.Get(S::kVelocityY), storage.Get(S::kVelocityZ)};
    // One variant serves all three axes, which is why their modes were compared first.
    const CurveKernelVariant variant = SelectGroupKernelVariant(axes, 3);
    if (randomizePerFrame)
    {
        // Three steps for every group, whether or not the mode reads them.
        const auto draw = [&](std::size_t, float r[3][4], bool) {
            for (int a = 0; a < 3; ++a)
                StepStreams(random, r[a]);
        };
        WithCurveVariant(variant, [&](auto tag) {
            AddAxisCurves<decltype(tag)::value>(axes, M, age, first, end, velocity, deltaTime4, draw);
        });
    }
    else
    {
        // These draws come from the seeds of the group starting at i and keep no state, so they
        // can be skipped when the mode does not read them.
        const auto draw = [&](std::size_t i, float r[3][4], bool used) {
            if (used)
                DrawTriple4(seeds + i, kSalt, r);
        };
        WithCurveVariant(variant, [&](auto tag) {
            AddAxisCurves<decltype(tag)::value>(axes, M, age, first, end, velocity, deltaTime4, draw);
        });
    }
}

void ForceModule::UpdateProcedural(const ParticleSystemReadOnlyState& mainSettings, const ParticleSystemState& state,
                                   ParticleStorage& storage) const
{
    const MinMaxCurve* const axes[3] = {&x, &y, &z};
    // Passing the same kSalt as the seeded path in Update ties both to the same per-particle
    // draws. A different salt here would separate the closed form from the stepped motion.
    ApplyClosedForms(mainSettings, state, storage, ClosedFormKind::Force, kSalt, inWorldSpace, axes);
}

void ForceModule::GetProceduralBounds(const Matrix4x4f& worldToLocal, float longest, Vector3f& lower, Vector3f& upper) const
{
    const MinMaxCurve* const axes[3] = {&x, &y, &z};
    GetClosedFormBounds(ClosedFormKind::Force, axes, inWorldSpace, worldToLocal, longest, lower, upper);
}

void AddMotionModuleBounds(const VelocityModule& velocity, const ForceModule& force, const Matrix4x4f& worldToLocal, float longest,
                           Vector3f& lower, Vector3f& upper)
{
    const auto widen = [&](const Vector3f& lo, const Vector3f& hi) {
        // Bounds can only grow. With lower.x = -1, a lo.x of -3 moves it to -4, while a lo.x of 2
        // leaves it at -1.
        lower = Vector3f(std::min(lower.x, lower.x + lo.x), std::min(lower.y, lower.y + lo.y), std::min(lower.z, lower.z + lo.z));
        upper = Vector3f(std::max(upper.x, upper.x + hi.x), std::max(upper.y, upper.y + hi.y), std::max(upper.z, upper.z + hi.z));
    };
    Vector3f lo, hi;
    if (velocity.enabled)
    {
        velocity.GetProceduralBounds(worldToLocal, longest, lo, hi);
        widen(lo, hi);
    }
    // Force widens the box that velocity has already widened, so the two reaches add up; a
    // disabled module contributes nothing.
    if (force.enabled)
    {
        force.GetProceduralBounds(worldToLocal, longest, lo, hi);
        widen(lo, hi);
    }
}
