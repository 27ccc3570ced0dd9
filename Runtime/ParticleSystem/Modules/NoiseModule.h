#pragma once

// The turbulence that moves, turns and scales each particle: layered noise
// of a strength and frequency, optionally remapped, scrolling over time.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"

class ParticleStorage;
class ParticleSystemReadOnlyState;

class NoiseModule : public ParticleSystemModule
{
public:
    explicit NoiseModule(MemLabelId label = kMemParticles)
        : strength(label), strengthY(label), strengthZ(label), scrollSpeed(label), remap(label), remapY(label), remapZ(label),
          positionAmount(label), rotationAmount(label), sizeAmount(label)
    {
        NoiseModule::Reset();
    }

    static const char* GetTypeString() { return "NoiseModule"; }

    static constexpr const char* kUnexpectedDimensions = "Unexpected number of dimensions passed to particle noise";
    static constexpr std::uint32_t kSizeAmountSalt = 946354863u;
    // Beyond this the scroll is lowered by whole lattice periods, which
    // leaves the field as it was within float rounding.
    static constexpr float kScrollWrap = 65536.0f;

    void Reset() override;
    void ResetScroll() { scrollOffset = 0.0f; }
    // One step over particles [first, end): the scroll advanced once per
    // step (advanceScroll), then the noise into the animated velocity, the
    // rotation and the noise channels. cycleTime is the system's time in
    // its cycle; the scroll reads the step of particle first, which the
    // caller's array holds even for an empty range.
    void Update(const ParticleSystemReadOnlyState& mainSettings, ParticleStorage& storage, std::size_t first, std::size_t end,
                const float* deltaTime4, bool advanceScroll, float cycleTime);
    // After the size modules: sizes scaled by the last noise.
    void ApplySizeAmount(ParticleStorage& storage, bool sizeWritten, std::size_t first, std::size_t end) const;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        for (auto [curve, name] : {std::pair<MinMaxCurve*, const char*>{&strength, "strength"}, {&strengthY, "strengthY"}, {&strengthZ, "strengthZ"}})
        {
            transfer.Transfer(*curve, name);
            curve->ClampScalarsSymmetric100000();
        }
        transfer.Transfer(separateAxes, "separateAxes");
        transfer.Align();
        transfer.Transfer(frequency, "frequency");
        frequency = frequency < 0.0001f ? 0.0001f : (frequency > 100000.0f ? 100000.0f : frequency);
        transfer.Transfer(damping, "damping");
        transfer.Align();
        transfer.Transfer(octaves, "octaves");
        octaves = std::clamp(octaves, 1, 4);
        transfer.Transfer(octaveMultiplier, "octaveMultiplier");
        octaveMultiplier = octaveMultiplier < 0.0f ? 0.0f : (octaveMultiplier > 1.0f ? 1.0f : octaveMultiplier);
        transfer.Transfer(octaveScale, "octaveScale");
        octaveScale = octaveScale < 1.0f ? 1.0f : (octaveScale > 4.0f ? 4.0f : octaveScale);
        transfer.Transfer(quality, "quality");
        quality = std::clamp(quality, 0, 2);
        for (auto [curve, name] : {std::pair<MinMaxCurve*, const char*>{&scrollSpeed, "scrollSpeed"}, {&remap, "remap"}, {&remapY, "remapY"}, {&remapZ, "remapZ"}})
        {
            transfer.Transfer(*curve, name);
            curve->ClampScalarsSymmetric100000();
        }
        transfer.Transfer(remapEnabled, "remapEnabled");
        transfer.Align();
        transfer.Transfer(positionAmount, "positionAmount");
        transfer.Transfer(rotationAmount, "rotationAmount");
        transfer.Transfer(sizeAmount, "sizeAmount");
    }

    MinMaxCurve strength;
    MinMaxCurve strengthY;
    MinMaxCurve strengthZ;
    float frequency;
    bool separateAxes;
    bool damping;
    std::int32_t octaves;
    float octaveMultiplier;
    float octaveScale;
    // 0 one-, 1 two-, 2 three-dimensional noise.
    std::int32_t quality;
    MinMaxCurve scrollSpeed;
    MinMaxCurve remap;
    MinMaxCurve remapY;
    MinMaxCurve remapZ;
    bool remapEnabled;
    MinMaxCurve positionAmount;
    MinMaxCurve rotationAmount;
    MinMaxCurve sizeAmount;
    // Not stored.
    float scrollOffset = 0.0f;
};
