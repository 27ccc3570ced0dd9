#pragma once

// Which lights light one object in the forward loop and how: at most one
// main directional light, per-pixel lights (one additive pass each), up to
// four per-vertex lights of the base pass (eight in vertex-lit mode) and the
// rest folded into the object's spherical harmonics. Each object's block is
// appended to one byte buffer shared by the frame's objects.

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/SphericalHarmonics.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/DynamicArray.h"

struct AABB;
class GfxDevice;
class LightSharedData;
class RenderNodeProbeContext;
class ShaderPropertySheet;
class VisibleLightList;
struct GlobalShaderState;
struct LightShaderRecord;
struct RendererLightEntry;
struct SheetTextureSource;
struct VisibleLightEntry;

// One object's lights. The block is followed in the buffer by P + V light
// pointers (pixel lights first) and P + V occlusion values.
struct ForwardLightBlock
{
    SphericalHarmonicsL2 sh;
    int32_t shMode;
    const VisibleLightEntry* mainLight;
    float mainLightOcclusion;
    int32_t pixelLightCount;
    int32_t vertexLightCount;
    float lastPixelLightFade;
    float lastVertexLightFade;

    int32_t GetLightCount() const { return pixelLightCount + vertexLightCount; }
    const VisibleLightEntry* const* GetLights() const { return reinterpret_cast<const VisibleLightEntry* const*>(this + 1); }
    const float* GetLightOcclusion() const { return reinterpret_cast<const float*>(GetLights() + GetLightCount()); }
    // Bytes the block takes in the buffer, padded so the next one is aligned.
    size_t GetByteSize() const { return GetByteSize(GetLightCount()); }
    static size_t GetByteSize(int32_t lightCount);
};

// The forward flags byte the render loop fills per object and pass.
enum ForwardLightFlagBits : uint8_t
{
    // Lights that miss the pixel slots are dropped; the fades add nothing.
    kForwardLightsNoVertexLights = 1 << 0,
    // No main light, no SH work: the first candidates become vertex lights.
    kForwardLightsVertexLit = 1 << 1,
    kForwardLightsSHModeShift = 2,
    kForwardLightsSHModeMask = 7 << 2,
    // Every light takes the vertex path.
    kForwardLightsNoPixelLights = 1 << 5,
    // The candidate loop and the fades are skipped.
    kForwardLightsNoLights = 1 << 6,
};

// SH modes (bits 2-4): 0 and 1 take the renderer's own SH, 2 to 4 add the
// light-probe SH, 5 takes SH and occlusion from the renderer's sheet.
inline constexpr int32_t kForwardSHModeFromSheet = 5;

// Bit 1 of the second flag byte: occlusion from the light probes.
inline constexpr uint8_t kForwardLightsProbeOcclusion = 1 << 1;

struct ForwardLightFlags
{
    uint8_t flags = 0;
    int32_t maxPixelLights = 0;
    // 27 floats; null reads as zero.
    const float* rendererSH = nullptr;
    uint8_t secondFlags = 0;
};

// What the block reads of the renderer.
struct ForwardRendererLighting
{
    uint32_t layer = 0;
    const AABB* bounds = nullptr;
    Vector3f probeAnchorPosition = Vector3f(0.0f, 0.0f, 0.0f);
    bool useProxyVolume = false;
    int32_t proxyVolumeIndex = -1;
};

// Where light-probe lighting comes from. Without probes nothing is added and
// probe occlusion reads 1.
struct ForwardLightProbeContext
{
    const RenderNodeProbeContext* probes = nullptr;
    // The search's starting cell, updated by each interpolation (may be null).
    uint32_t* tetrahedronHint = nullptr;
    // The proxy volume's SH at a position; false when the volume gives none.
    bool (*sampleProxyVolume)(int32_t volumeIndex, const Vector3f& position, SphericalHarmonicsL2& out) = nullptr;
};

// Appends one object's block to `output` and returns its byte offset.
// `candidates` are the node's light list in importance order; their
// importances are the scores the fades compare.
size_t BuildForwardLightBlock(dynamic_array<uint8_t>& output, const RendererLightEntry* candidates, int32_t candidateCount,
                              const VisibleLightList& lights, const ForwardRendererLighting& renderer,
                              const ShaderPropertySheet* propertySheet, bool dropOffScreen, const ForwardLightFlags& flags,
                              float occlusionOffset, const ForwardLightProbeContext& probes);

inline const ForwardLightBlock& GetForwardLightBlock(const dynamic_array<uint8_t>& buffer, size_t offset)
{
    return *reinterpret_cast<const ForwardLightBlock*>(buffer.data() + offset);
}

// Folds a light into the SH as a directional light from the bounds' centre,
// attenuated by distance for local lights.
void AddLightToSH(const AABB& bounds, const LightSharedData& light, SphericalHarmonicsL2& sh, float weight);

// The forward base pass: the four vertex lights, "VERTEXLIGHT_ON" and the
// main light's values.
void SetupForwardVertexLights(const ForwardLightBlock& block, GlobalShaderState& context, GfxDevice& device,
                              const SheetTextureSource* spotCookie, const SheetTextureSource* attenuation);

// Vertex-lit passes: up to eight lights in view space.
inline constexpr int32_t kMaxVertexLitLights = 8;
void CollectVertexLitLights(const ForwardLightBlock& block, GlobalShaderState& context, GfxDevice& device);
void SetupVertexLitLights(int32_t count, const LightShaderRecord* lights, GlobalShaderState& context, GfxDevice& device);
