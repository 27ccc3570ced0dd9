#pragma once

// The lights that follow a share of the particles, copied from a template
// light and scaled by each particle's colour, size and age.

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"

class Light;

class LightsModule : public ParticleSystemModule
{
public:
    explicit LightsModule(MemLabelId label = kMemParticles) : rangeCurve(label), intensityCurve(label) { LightsModule::Reset(); }

    static const char* GetTypeString() { return "LightsModule"; }

    // The template light is kept.
    void Reset() override
    {
        enabled = false;
        ratio = 0.0f;
        randomDistribution = true;
        useParticleColor = true;
        sizeAffectsRange = true;
        alphaAffectsIntensity = true;
        rangeCurve.Reset(MinMaxCurveMode::Constant, 1.0f);
        intensityCurve.Reset(MinMaxCurveMode::Constant, 1.0f);
        maxLights = 20;
    }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        TransferFloatClampUnit(ratio, transfer, "ratio");
        transfer.Transfer(light, "light");
        transfer.Transfer(randomDistribution, "randomDistribution");
        transfer.Transfer(useParticleColor, "color");
        transfer.Transfer(sizeAffectsRange, "range");
        transfer.Transfer(alphaAffectsIntensity, "intensity");
        transfer.Align();
        transfer.Transfer(rangeCurve, "rangeCurve");
        transfer.Transfer(intensityCurve, "intensityCurve");
        TransferIntClampNonNegative(maxLights, transfer, "maxLights");
    }

    // Share of the new particles that get a light.
    float ratio;
    PPtr<Light> light;
    bool randomDistribution;
    bool useParticleColor;
    bool sizeAffectsRange;
    bool alphaAffectsIntensity;
    MinMaxCurve rangeCurve;
    MinMaxCurve intensityCurve;
    std::int32_t maxLights;
};
