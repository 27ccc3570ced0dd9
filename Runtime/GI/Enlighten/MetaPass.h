#pragma once
// The surface colours the kit bounces light off: every renderer of a system
// drawn with its material's meta pass (the pass that writes albedo or
// emission in lightmap UV space) into an offscreen texture, read back, grown
// across chart borders by dilation and averaged down to the system's output
// size. Main thread only (it drives the graphics device).
#include <cstddef>
#include <cstdint>

#include "Runtime/Utilities/DynamicArray.h"

class Material;
class MeshRenderer;
class Object;
class Renderer;
class Shader;
struct ChartIndexMap;
struct ImageReference;

enum MetaPassFlags : uint32_t
{
    kMetaPassAlbedo = 1,
    kMetaPassRealtimeEmission = 2,
    kMetaPassBakedEmission = 4,
    // Lightmap UVs from the static (first) set rather than the dynamic one.
    kMetaPassStaticUVs = 8,
};

enum MetaPassMode : int32_t
{
    kMetaPassModeAlbedo = 0,
    kMetaPassModeEmission = 1,
};

// The light mode of the meta pass.
inline constexpr int32_t kMetaPassLightMode = 11;

struct MetaRendererRecord
{
    int32_t instanceID = 0;
    // Lightmap scale and offset (scale x, scale y, offset x, offset y).
    float lightmapST[4] = {1, 1, 0, 0};
    // Used only by terrain objects.
    float secondST[4] = {1, 1, 0, 0};
};
typedef dynamic_array<MetaRendererRecord> MetaRendererList;

// One draw of the meta pass: a material and the sub-mesh it draws.
struct MetaPassDraw
{
    Material* material = nullptr;
    int32_t subMesh = 0;
};

// Albedo: R, G, B, A bytes per texel into the destination (w/2^d x h/2^d
// texels with d downsamples). Needs a graphics device that is not the null
// device.
bool RenderAlbedoImage(int32_t width, int32_t height, const MetaRendererList& renderers, uint8_t* destination,
                       int32_t downsampleCount, int32_t dilationPasses, uint32_t metaFlags, bool postProcess,
                       const ChartIndexMap* charts);
// Emission: four half floats per texel.
bool RenderEmissionImage(int32_t width, int32_t height, const MetaRendererList& renderers, uint16_t* destination,
                         int32_t downsampleCount, int32_t dilationPasses, uint32_t metaFlags, bool postProcess,
                         const ChartIndexMap* charts);
// Whether the read-back succeeded.
bool RenderMetaPassToImage(int32_t mode, const MetaRendererList& renderers, uint32_t metaFlags, ImageReference& image, bool swizzle);
void DrawMetaPass(uint32_t metaFlags, const MetaRendererList& renderers, int32_t mode);
// The last pass of the shader's active subshader whose light mode is the
// meta pass's; -1 when none.
int32_t GetMetaPassIndex(Material* material);
int32_t GetMetaPassIndexOfShader(Shader* shader);
// The materials of a renderer with the sub-mesh each draws: its static
// batch's first sub-mesh plus the material's index, the batch's last for
// materials beyond its count.
void CollectMetaPassDraws(Renderer& renderer, dynamic_array<MetaPassDraw>& out);

// The loaded object of exactly that class, else null (nothing is loaded).
Object* FindTerrainByInstanceId(int32_t instanceID);
MeshRenderer* FindMeshRendererByInstanceId(int32_t instanceID);

// Dilation fills each empty texel (alpha 0) with the alpha-weighted mean of
// its 3 x 3 neighbours inside the image (of its own chart with a map); a
// texel without a covered neighbour keeps the destination's value.
void DilateRGBA8(const uint8_t* source, uint8_t* destination, int32_t width, int32_t height, const ChartIndexMap* charts);
void DilateHalf(const uint16_t* source, uint16_t* destination, int32_t width, int32_t height, const ChartIndexMap* charts);
// In place: output rows packed at w/2 texels from the buffer's start.
void DownsampleRGBA8(uint8_t* texels, int32_t width, int32_t height);
void DownsampleHalf(uint16_t* texels, int32_t width, int32_t height);
void PostProcessMetaImageRGBA8(const uint8_t* image, int32_t width, int32_t height, int32_t downsampleCount, int32_t dilationPasses,
                               uint8_t* destination, const ChartIndexMap* charts);
void PostProcessMetaImageHalf(const uint16_t* image, int32_t width, int32_t height, int32_t downsampleCount, int32_t dilationPasses,
                              uint16_t* destination, const ChartIndexMap* charts);
void SwizzleARGBToRGBA(ImageReference& image);

// The values the meta pass reads, as the last draw set them.
inline constexpr float kMetaPassMaxOutputValue = 0.97f;
