#pragma once

// The scene's ambient probe and light-probe data as one render reads it,
// possibly on other threads: taken once on the main thread before per-object
// lighting is set up. The probe pointers stay valid while the scene's light
// probes are not replaced, which holds for the length of one render.

#include <cstdint>

#include "Runtime/Math/SphericalHarmonics.h"
#include "Runtime/Math/Vector4.h"

class LightmapSettings;
class RenderSettings;
struct LightProbeOcclusion;
struct Tetrahedron;

enum LightmapRenderingDataFlags : uint8_t
{
    // Light probes exist and hold probes (renderers with custom probes).
    kLightmapDataHasProbes = 1 << 0,
    // ... and tetrahedra (renderers that blend probes or use proxy volumes).
    kLightmapDataHasTetrahedra = 1 << 1,
};

// A scene's light-probe arrays; every pointer null without light probes.
struct LightProbeArrays
{
    const Tetrahedron* tetrahedra = nullptr;
    int32_t tetrahedronCount = 0;
    const SphericalHarmonicsL2* bakedCoefficients = nullptr;
    const LightProbeOcclusion* occlusion = nullptr;
    int32_t probeCount = 0;
    const SphericalHarmonicsL2* realtimeCoefficients = nullptr;
};

struct LightmapRenderingData
{
    SphericalHarmonicsL2 ambientSH;
    // "vezoz_SHAr" .. "vezoz_SHC" packed from ambientSH.
    Vector4f shConstants[7];
    float indirectScale = 1.0f;
    const Tetrahedron* tetrahedra = nullptr;
    const SphericalHarmonicsL2* bakedCoefficients = nullptr;
    const LightProbeOcclusion* occlusion = nullptr;
    const SphericalHarmonicsL2* realtimeCoefficients = nullptr;
    uint8_t flags = 0;
    // The lengths of the arrays above (probe queries check indices).
    int32_t tetrahedronCount = 0;
    int32_t probeCount = 0;
};

// Either manager may be null: its part of the snapshot keeps the defaults
// (zero ambient, indirect scale 1, no probes). The probes are the lightmap
// settings' light-probe asset.
void FillLightmapRenderingData(LightmapRenderingData& out, const LightmapSettings* lightmapSettings,
                               const RenderSettings* renderSettings);
// The light-probe part of the snapshot: pointers and counts when the arrays
// hold tetrahedra, else all null; the flags follow the counts.
void SetLightmapRenderingProbes(LightmapRenderingData& out, const LightProbeArrays* probes);
