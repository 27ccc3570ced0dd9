/*
 * Adds a share of the emitter's velocity to the particles' animated velocity while the system
 * simulates in world space. Mode 1 takes the emitter's present velocity, mode 0 the velocity each
 * particle stored at birth, and the curve scales either. Update only adds, so the channels must
 * have been cleared earlier in the step, as InitialModule::Update does.
 */
#include "Runtime/ParticleSystem/Modules/InheritVelocityModule.h"

#include <algorithm>

#include "Runtime/ParticleSystem/Modules/MotionCurveBlocks.h"
#include "Runtime/ParticleSystem/ParticleStorage.h"
#include "Runtime/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/ParticleSystem/ParticleTransferInstances.h"

InheritVelocityModule::InheritVelocityModule(MemLabelId label) : m_Mode(0), m_Curve(label)
{
    InheritVelocityModule::Reset();
}

void InheritVelocityModule::Reset()
{
    enabled = false;
    m_Mode = 0;
    m_Curve.Reset(MinMaxCurveMode::Constant, 0.0f);
}

template<class TransferFunction>
void InheritVelocityModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer);
    transfer.Transfer(m_Mode, "m_Mode");
    // Update knows only 0 and 1, so a stored 7 becomes 1 and a negative value 0.
    m_Mode = std::clamp(m_Mode, 0, 1);
    transfer.Transfer(m_Curve, "m_Curve");
    m_Curve.ClampScalarsSymmetric100000();
}

void InheritVelocityModule::Update(const ParticleSystemReadOnlyState& mainSettings, const ParticleSystemState& state,
                                   ParticleStorage& storage, std::size_t first, std::size_t end) const
{
    typedef ParticleStorage S;
    const MinMaxCurveMode mode = m_Curve.GetMode();
    const bool curve = mode == MinMaxCurveMode::Curve || mode == MinMaxCurveMode::TwoCurves;
    // Mode 0 with a constant multiplier was applied whole at birth.
    if (mainSettings.moveWithTransform != 1 || !(m_Mode == 1 || curve) || first >= end)
        return;
    // The birth velocity channels are read only when the storage has them.
    if (m_Mode == 0 && !storage.Has(S::kHasInheritedVelocity))
        return;
    storage.MarkAnimatedVelocityWritten();
    float* animated[3] = {storage.Get(S::kAnimatedVelocityX), storage.Get(S::kAnimatedVelocityY), storage.Get(S::kAnimatedVelocityZ)};
    const float* source[3] = {nullptr, nullptr, nullptr};
    if (m_Mode == 0)
        for (int a = 0; a < 3; ++a)
            source[a] = storage.Get(S::FloatChannel(S::kInheritedVelocityX + a));
    const Vector3f& emitter = state.emitterVelocity;
    // Rounds the count up to whole blocks of four: first 4 and end 10 give 8, so slots 4 to 11 are
    // written and the channels need room for them. The early return for first >= end keeps the
    // subtraction from wrapping.
    const std::size_t padded = (end - first + 3) & ~std::size_t(3);
    if (m_Mode == 1 && mode == MinMaxCurveMode::Constant)
    {
        // One increment for every particle.
        const Vector3f d = emitter * m_Curve.GetScalar();
        for (std::size_t i = first; i < first + padded; ++i)
            for (int a = 0; a < 3; ++a)
                animated[a][i] += (&d.x)[a];
        return;
    }
    const std::uint32_t* seeds = storage.Get(S::kRandomSeed);
    const float* age = storage.Get(S::kAgePercent);
    // The curve's variant is picked once outside the loop and reaches the block evaluation as a
    // compile-time value.
    WithCurveVariant(SelectCurveKernelVariant(m_Curve), [&](auto tag) {
        for (std::size_t i = first; i < first + padded; i += 4)
        {
            float times[4], multiplier[4];
            LifetimeCurveTimes4(age + i, times);
            EvaluateCurveBlock<decltype(tag)::value>(m_Curve, seeds + i, kSalt, times, multiplier);
            for (int l = 0; l < 4; ++l)
                for (int a = 0; a < 3; ++a)
                {
                    // The source pointers are null in mode 1, so the mode has to be tested before
                    // they are indexed.
                    const float v = m_Mode == 1 ? (&emitter.x)[a] : source[a][i + l];
                    animated[a][i + l] += v * multiplier[l];
                }
        }
    });
}

VZ_PARTICLE_TRANSFER_INSTANCES(InheritVelocityModule)
