#pragma once

// How much of the emitter's velocity the particles take on: once at birth
// or in every step, scaled by a curve over the particle's age.

#include <cstddef>
#include <cstdint>

#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"

class ParticleStorage;
class ParticleSystemReadOnlyState;
struct ParticleSystemState;

class InheritVelocityModule : public ParticleSystemModule
{
public:
    explicit InheritVelocityModule(MemLabelId label = kMemParticles);

    static const char* GetTypeString() { return "InheritVelocityModule"; }

    // Each particle's multiplier draw, the same at birth and in every step.
    static constexpr std::uint32_t kSalt = 3401255u;

    // The per-step share in world simulation: the emitter's present velocity
    // (mode 1) or each particle's birth velocity under a curve (mode 0),
    // times the multiplier, into the animated velocity of [first, end).
    void Update(const ParticleSystemReadOnlyState& mainSettings, const ParticleSystemState& state, ParticleStorage& storage,
                std::size_t first, std::size_t end) const;

    void Reset() override;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // 0 at birth, 1 in every step.
    std::int32_t m_Mode;
    MinMaxCurve m_Curve;
};
