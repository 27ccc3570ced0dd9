#pragma once

// How much of the emitter's velocity the particles take on: once at birth
// or in every step, scaled by a curve over the particle's age.

#include <cstdint>

#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"

class InheritVelocityModule : public ParticleSystemModule
{
public:
    explicit InheritVelocityModule(MemLabelId label = kMemParticles);

    static const char* GetTypeString() { return "InheritVelocityModule"; }

    void Reset() override;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // 0 at birth, 1 in every step.
    std::int32_t m_Mode;
    MinMaxCurve m_Curve;
};
