#pragma once

// The colour of each particle over its lifetime, as a factor of its start colour.

#include <cstddef>
#include <cstdint>

#include "Runtime/ParticleSystem/MinMaxGradient.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"

class ParticleStorage;
struct Particle;

class ColorModule : public ParticleSystemModule
{
public:
    explicit ColorModule(MemLabelId label = kMemParticles) : gradient(label)
    {
        ColorModule::Reset();
    }

    static const char* GetTypeString() { return "ColorModule"; }

    void Reset() override
    {
        enabled = false;
        gradient.Reset(MinMaxGradientMode::OneGradient);
    }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(gradient, "gradient");
    }

    // Every live particle's render colour times the gradient at its age.
    void Update(const ParticleStorage& particles, std::uint32_t* colors) const;
    // One record's colour times the gradient at its age.
    void UpdateSingle(const Particle& record, ColorRGBA32& color) const;

    MinMaxGradient gradient;
};
