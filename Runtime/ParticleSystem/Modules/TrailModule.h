#pragma once

// The trails drawn behind the particles, or ribbons joining them: how long
// their points live, how often they are recorded and how they are drawn.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/MinMaxGradient.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"

class ParticleStorage;
class ParticleSystemReadOnlyState;
struct ParticleSystemState;

class TrailModule : public ParticleSystemModule
{
public:
    // A full ring of this many points drops its oldest instead of growing.
    static constexpr int kMaxPointsPerParticle = 8192;
    // Past this the clock and every stored time are lowered by it, so that
    // a long run keeps the clock's precision.
    static constexpr float kClockRebase = 65536.0f;

    explicit TrailModule(MemLabelId label = kMemParticles)
        : lifetime(label), colorOverLifetime(label), widthOverTrail(label), colorOverTrail(label)
    {
        TrailModule::Reset();
    }

    static const char* GetTypeString() { return "TrailModule"; }

    void Reset() override
    {
        enabled = false;
        mode = 0;
        ratio = 1.0f;
        lifetime.Reset(MinMaxCurveMode::Constant, 1.0f);
        minVertexDistance = 0.2f;
        textureMode = 0;
        ribbonCount = 1;
        shadowBias = 0.5f;
        worldSpace = false;
        dieWithParticles = true;
        sizeAffectsWidth = true;
        sizeAffectsLifetime = false;
        inheritParticleColor = true;
        generateLightingData = false;
        splitSubEmitterRibbons = false;
        attachRibbonsToTransform = false;
        colorOverLifetime.Reset(MinMaxGradientMode::OneColor);
        widthOverTrail.Reset(MinMaxCurveMode::Constant, 1.0f);
        colorOverTrail.Reset(MinMaxGradientMode::OneColor);
        clearRequested = false;
        trailTime = 0.0f;
    }
    // A changed mode or space, read or clamped, asks for the recorded
    // points to be cleared.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        const std::int32_t modeBefore = mode;
        const bool worldSpaceBefore = worldSpace;
        transfer.SetVersion(1);
        TransferEnabled(transfer);
        transfer.Transfer(mode, "mode");
        mode = std::clamp(mode, 0, 1);
        transfer.Transfer(ratio, "ratio");
        ratio = ratio < 0.0f ? 0.0f : (ratio > 1.0f ? 1.0f : ratio);
        transfer.Transfer(lifetime, "lifetime");
        lifetime.ClampScalarsUnit();
        transfer.Transfer(minVertexDistance, "minVertexDistance");
        minVertexDistance = std::max(minVertexDistance, 0.0f);
        transfer.Transfer(textureMode, "textureMode");
        textureMode = std::clamp(textureMode, 0, 3);
        transfer.Transfer(ribbonCount, "ribbonCount");
        ribbonCount = ribbonCount <= 0 ? 1 : ribbonCount;
        transfer.Transfer(shadowBias, "shadowBias");
        shadowBias = std::max(shadowBias, 0.0f);
        transfer.Transfer(worldSpace, "worldSpace");
        transfer.Transfer(dieWithParticles, "dieWithParticles");
        transfer.Transfer(sizeAffectsWidth, "sizeAffectsWidth");
        transfer.Transfer(sizeAffectsLifetime, "sizeAffectsLifetime");
        transfer.Transfer(inheritParticleColor, "inheritParticleColor");
        transfer.Transfer(generateLightingData, "generateLightingData");
        transfer.Transfer(splitSubEmitterRibbons, "splitSubEmitterRibbons");
        transfer.Transfer(attachRibbonsToTransform, "attachRibbonsToTransform");
        transfer.Align();
        transfer.Transfer(colorOverLifetime, "colorOverLifetime");
        transfer.Transfer(widthOverTrail, "widthOverTrail");
        widthOverTrail.ClampScalarsNonNegative();
        transfer.Transfer(colorOverTrail, "colorOverTrail");
        if (mode != modeBefore || worldSpace != worldSpaceBefore)
            clearRequested = true;
    }

    // Empties rings on request, advances the clock by dt, then expires and
    // records the points of particles [first, end) in index order. Only
    // while enabled in per-particle mode, on a storage with trail history.
    void Update(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state, ParticleStorage& storage,
                size_t first, size_t end, float dt);
    // Particle p's trail point lifetime in seconds.
    float GetPointLifetime(const ParticleStorage& storage, size_t p) const;
    // The same from plain values: age percent, start lifetime's inverse,
    // random seed and current size (the largest axis).
    float GetPointLifetime(float agePercent, float invStartLifetime, std::uint32_t seed, float size) const;

    // 0 per particle, 1 ribbon.
    std::int32_t mode;
    float ratio;
    MinMaxCurve lifetime;
    float minVertexDistance;
    std::int32_t textureMode;
    std::int32_t ribbonCount;
    float shadowBias;
    bool worldSpace;
    bool dieWithParticles;
    bool sizeAffectsWidth;
    bool sizeAffectsLifetime;
    bool inheritParticleColor;
    bool generateLightingData;
    bool splitSubEmitterRibbons;
    bool attachRibbonsToTransform;
    MinMaxGradient colorOverLifetime;
    MinMaxCurve widthOverTrail;
    MinMaxGradient colorOverTrail;

    bool clearRequested;
    // The module's own clock.
    float trailTime;
};
