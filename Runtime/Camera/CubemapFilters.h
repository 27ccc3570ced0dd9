#pragma once

// GPU operations on cube render textures: blending two cube maps into a
// third and building a blurred mip chain (each level a wider blur) for rough
// reflections. One quad per face and level with a hidden shader whose
// texture coordinates are the face corners' cube directions.

#include <cstdint>

class GfxDevice;
class Material;
class RenderTexture;
class Texture;

struct MaterialDrawState
{
    Material* material = nullptr;
    int32_t pass = 0;
    int32_t channels = -1;
    GfxDevice* device = nullptr;
};

// False only when "Hidden/CubeBlend" is missing. The same texture as both
// sources with t = 1 copies it.
bool BlendCubemaps(Texture* a, Texture* b, RenderTexture* destination, float t);
// 1 when the chain was completed with face 5, 0 otherwise, -1 when a cube or
// a shader is missing. A negative last level runs to the end of the chain.
int32_t BlurCubemapMips(RenderTexture* a, RenderTexture* b, int32_t keep, int32_t faceMask, int32_t firstLevel,
                        int32_t lastLevel, int32_t finalStep);
void DrawCubeFaceQuad(GfxDevice& device, MaterialDrawState& state, RenderTexture* target, int32_t mip, int32_t face,
                      float depth);
// The fractional level the finished chain's level samples (7 at the last).
float CubemapBlurRedrawLevel(int32_t level, int32_t width, int32_t levelSize);
void CleanupCubemapFilterMaterials();
// Quads drawn by the two operations since start (for checks of their walk).
uint64_t GetCubemapFilterQuadCount();
