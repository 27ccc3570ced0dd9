#pragma once

// The lightmap and shadowmask shader state of one renderer drawn with one
// light: the built-in lightmap keywords and textures of the renderer's static
// and dynamic lightmap indices, the shadowmask texture and keywords of the
// light's mixed-lighting mode, and the per-pass lightmap decode vectors.

#include <cstdint>

#include "Runtime/Math/Vector4.h"

class GfxDevice;
class LightSharedData;
class LightmapSettingsSharedData;
struct GlobalShaderState;

// Built-in keyword bits of the lightmap state.
enum LightmapKeyword : int32_t
{
    kKeywordLightmapOn = 11,
    kKeywordDirLightmapCombined = 12,
    kKeywordDynamicLightmapOn = 13,
    kKeywordLightmapShadowMixing = 14,
    kKeywordShadowsShadowmask = 15,
};

// Renderer lightmap indices above this mean none.
inline constexpr uint16_t kLastLightmapIndex = 0xFFFD;
inline bool IsLightmapIndexSet(uint16_t index) { return index <= kLastLightmapIndex; }

struct LightBakingMode
{
    // 1 mixed, 2 baked, 4 realtime.
    int32_t bakeType;
    // 0 indirect only, 1 subtractive, 2 shadowmask.
    int32_t mixedLightingMode;
};

LightBakingMode GetLightBakingMode(const LightSharedData& light);
// Baked, mixed, in shadowmask mode and not an area light.
bool LightUsesShadowMask(const LightSharedData& light);

void SetupLightOcclusionMask(bool shadowMixing, const LightSharedData& light, GlobalShaderState& context, GfxDevice& device);
void SetupLightShadowMask(bool shadowMixing, const LightSharedData& light, const LightmapSettingsSharedData& lightmaps,
                          uint16_t staticLightmapIndex, GlobalShaderState& context, GfxDevice& device);
void BindShadowMaskTexture(bool useShadowMask, const LightmapSettingsSharedData& lightmaps, uint16_t staticLightmapIndex,
                           GlobalShaderState& context, GfxDevice& device, bool setKeyword);
void SetupRendererLightmaps(const LightmapSettingsSharedData& lightmaps, uint16_t staticLightmapIndex,
                            uint16_t dynamicLightmapIndex, GlobalShaderState& context, GfxDevice& device, bool keywordsOnly);
// "vezoz_Lightmap_HDR" and "vezoz_DynamicLightmap_HDR" on the context's sheet.
void SetLightmapDecodeValues(const Vector4f& staticDecode, const Vector4f& dynamicDecode, GlobalShaderState& context);
