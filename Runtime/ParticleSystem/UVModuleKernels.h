#pragma once

// The texture-sheet frame kernels: one value per particle, its place in the
// sheet as a fraction of the whole sheet (or sprite list), from its age, its
// speed or its age in seconds, plus its start frame, wrapped into [0, 1) and
// in the single-row layout placed within one row. One instantiation per time
// mode, layout and variant of each curve, chosen once per call.

#include <cstddef>
#include <cstdint>

#include "Runtime/ParticleSystem/CurvePolynomials.h"
#include "Runtime/ParticleSystem/MinMaxCurve.h"

enum class UVSheetLayout
{
    Sprites,
    WholeSheet,
    SingleRow,
};

// The particle arrays the kernels read; each has room for count rounded up
// to four. Animated velocity may be absent.
struct UVFrameParticles
{
    std::size_t count = 0;
    const std::uint32_t* seeds = nullptr;
    const float* agePercent = nullptr;
    const float* inverseLifetime = nullptr;
    const float* velocity[3] = {};
    const float* animatedVelocity[3] = {};
};

// What is the same for every particle of one call.
struct UVSheetArgs
{
    float rate = 1.0f;
    ScaleOffset remap = {1.0f, 0.0f};
    bool randomRow = false;
    std::int32_t tilesX = 1;
    std::int32_t tilesY = 1;
    std::int32_t rowIndex = 0;
};

// Each writes out[0 .. count rounded up to four).
void UVFramesOverLifetimeDispatch(UVSheetLayout layout, const MinMaxCurve& frameOverTime, const MinMaxCurve& startFrame,
                                  const UVFrameParticles& particles, const UVSheetArgs& args, float* out);
void UVFramesBySpeedDispatch(UVSheetLayout layout, const MinMaxCurve& frameOverTime, const MinMaxCurve& startFrame,
                             const UVFrameParticles& particles, const UVSheetArgs& args, float* out);
void UVFramesAtRateDispatch(UVSheetLayout layout, const MinMaxCurve& frameOverTime, const MinMaxCurve& startFrame,
                            const UVFrameParticles& particles, const UVSheetArgs& args, float* out);

