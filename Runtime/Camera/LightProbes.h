#pragma once

// The scene's baked light probes as the render loops read them: probe
// positions, their tetrahedralisation (a negative fourth index marks an
// outer cell of three probes), baked coefficients, the per-probe occlusion
// records and, when global illumination provides them, realtime
// coefficients with the indirect scale.

#include <cstdint>

#include "Runtime/Math/SphericalHarmonics.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/DynamicArray.h"

struct LightProbeTetrahedron
{
    int32_t indices[4];
};

// Up to four lights a probe knows the occlusion of; channel -1 is none.
struct LightProbeOcclusion
{
    int32_t lightIndex[4];
    float occlusion[4];
    int8_t channel[4];
};
static_assert(sizeof(LightProbeOcclusion) == 36, "9 words per probe");

class LightProbes
{
public:
    LightProbes();

    dynamic_array<Vector3f> positions;
    dynamic_array<LightProbeTetrahedron> tetrahedra;
    dynamic_array<SphericalHarmonicsL2> bakedCoefficients;
    dynamic_array<LightProbeOcclusion> occlusion;
    // Per probe when global illumination provides them (null: none).
    const SphericalHarmonicsL2* realtimeCoefficients;
    float indirectScale;

    int32_t GetProbeCount() const { return (int32_t)positions.size(); }
    int32_t GetTetrahedronCount() const { return (int32_t)tetrahedra.size(); }
};

// The weights of the four (or three) probes of the tetrahedron at the
// position; false when the position lies outside it. Outer cells take the
// position projected onto their triangle.
bool GetTetrahedronWeights(const LightProbes& probes, int32_t tetrahedron, const Vector3f& position, float weights[4]);
// Searches from the hint for the cell holding the position; the nearest cell
// when none holds it. -1 without tetrahedra.
int32_t FindLightProbeTetrahedron(const LightProbes& probes, const Vector3f& position, int32_t hint, float weights[4]);
