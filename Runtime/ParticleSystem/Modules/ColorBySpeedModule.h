#pragma once

// The colour of each particle by its speed: the speed range maps onto the gradient.

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Vector2.h"
#include "Runtime/ParticleSystem/MinMaxGradient.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"

class ParticleStorage;
struct Particle;

class ColorBySpeedModule : public ParticleSystemModule
{
public:
    explicit ColorBySpeedModule(MemLabelId label = kMemParticles) : gradient(label), range(0.0f, 1.0f)
    {
        ColorBySpeedModule::Reset();
    }

    static const char* GetTypeString() { return "ColorBySpeedModule"; }

    void Reset() override
    {
        enabled = false;
        gradient.Reset(MinMaxGradientMode::OneGradient);
        range = Vector2f(0.0f, 1.0f);
    }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(gradient, "gradient");
        transfer.Transfer(range, "range");
        ClampSpeedRange(range);
    }

    // Every live particle's render colour times the gradient at its speed.
    void Update(const ParticleStorage& particles, std::uint32_t* colors) const;
    // One record's colour times the gradient at its speed.
    void UpdateSingle(const Particle& record, ColorRGBA32& color) const;

    MinMaxGradient gradient;
    // The lowest and highest speed.
    Vector2f range;
};
