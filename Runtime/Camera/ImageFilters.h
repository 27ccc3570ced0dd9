#pragma once

// Image filters and blits. A camera's filters (behaviours that take the
// rendered image and write a new one) run as a chain through temporary
// render textures named "ImageEffects Temp"; the blits copy a texture into a
// render target through a material by drawing one full-target quad per
// pass. Every blit of the engine (script blits, command buffers, the
// deferred loop, camera stacks, texture conversion) goes through here.
// Main thread only.

#include <cstdint>

#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/DynamicArray.h"

class Behaviour;
class Material;
class RenderTexture;
class Shader;
class SharedMaterialData;
class Texture;
struct GlobalShaderState;
struct RenderTextureDesc;

// Called with (behaviour, source, destination); for script filters it sends
// "OnRenderImage".
typedef void (*ImageFilterCallback)(Behaviour* behaviour, RenderTexture* source, RenderTexture* destination);

enum ImageFilterStage : int32_t
{
    kImageFilterOpaque = 0,
    kImageFilterNormal = 1,
    kImageFilterAfterScale = 2,
};

struct ImageFilter
{
    Behaviour* behaviour = nullptr;
    ImageFilterCallback callback = nullptr;
    // The behaviour's class carries "ImageEffectTransformsToLDR".
    bool transformsToLDR = false;
    int32_t stage = kImageFilterNormal;
};

// The stage of a filter whose class carries "ImageEffectOpaque" and/or
// "ImageEffectAfterScale".
int32_t GetImageFilterStage(bool opaqueAttribute, bool afterScaleAttribute);

// A camera's two filter lists (held with its render loop): opaque filters,
// and final ones (stages 1 and 2). Each is kept sorted by stage, then by the
// behaviour's index among its game object's components; a new filter goes
// after those with an equal key.
class ImageFilters
{
public:
    ImageFilters();

    // Removes the behaviour's entry first, so a filter is never listed twice.
    void RegisterFilter(const ImageFilter& filter);
    // Every entry of that behaviour and callback, from both lists.
    void UnregisterFilter(Behaviour* behaviour, ImageFilterCallback callback);

    const dynamic_array<ImageFilter>& GetOpaqueFilters() const { return m_Opaque; }
    const dynamic_array<ImageFilter>& GetFinalFilters() const { return m_Final; }

private:
    dynamic_array<ImageFilter> m_Opaque;
    dynamic_array<ImageFilter> m_Final;
};

// What the filter runs see of the camera stack being rendered; the camera
// road fills it from its stack.
struct ImageFilterStackState
{
    // The stack's current source texture (the opaque run filters it in place).
    RenderTexture* source = nullptr;
    // Where the final run writes.
    RenderTexture* destination = nullptr;
    // The stack's current target texture, the runs' answer.
    RenderTexture* currentTarget = nullptr;
    // The camera being rendered is the last of its stack: the final run's
    // copy covers its pixel rectangle and answers its own target texture.
    bool lastCameraOfStack = false;
    RectInt lastCameraPixelRect;
    RenderTexture* lastCameraTargetTexture = nullptr;
};

// Both answer the texture that is the camera's target afterwards.
RenderTexture* RenderOpaqueImageFilters(const ImageFilters& filters, GlobalShaderState& context, const ImageFilterStackState& stack);
RenderTexture* RenderFinalImageFilters(const ImageFilters& filters, GlobalShaderState& context, const ImageFilterStackState& stack);

// The chain. lastCameraPixelRect is the pixel rectangle of the camera being
// rendered when it is the last of its stack, else null.
void DoRenderImageFilters(GlobalShaderState& context, RenderTexture* source, RenderTexture* destination,
                          const dynamic_array<ImageFilter>& filters, const RectInt* lastCameraPixelRect = nullptr);

// Temporaries of the chain, named "ImageEffects Temp".
RenderTexture* GetImageFilterTempTexture(const RenderTextureDesc& desc, bool hdr);
RenderTexture* GetImageFilterTempTextureDefault(bool hdr, bool textureArray);

// Surface flag 4 on (or off) for a multisampled target; null is the back buffer.
void SetRenderTargetSurfaceFlags(RenderTexture* texture, bool on);
// Creates the texture when needed and marks its old contents as not needed.
void DiscardRenderTargetContents(RenderTexture* texture);

// Blit flags.
enum BlitFlags : uint32_t
{
    kBlitSetRenderTarget = 1u << 0,
    kBlitSetMainTexture = 1u << 1,
    // Passed to the render-target activation as its keep-viewport flag.
    kBlitKeepViewport = 1u << 2,
};

// Copies with blit material 2 for a depth render texture, else material 0;
// without a source the current target's pixels are grabbed into the
// destination. A source equal to the destination does nothing.
bool BlitWithDefaultMaterial(GlobalShaderState& context, Texture* source, RenderTexture* destination, int32_t depthSlice,
                             const Vector2f& scale, const Vector2f& offset, uint32_t flags);
bool BlitWithMaterial(GlobalShaderState& context, Texture* source, RenderTexture* destination, int32_t depthSlice,
                      Material& material, int32_t pass, uint32_t flags, int32_t cubeFace, const Vector2f& scale,
                      const Vector2f& offset);
// The core blit: one quad per pass (pass -1: every pass of the first
// subshader). False when nothing was drawn.
bool BlitWithMaterialData(GlobalShaderState& context, Texture* source, RenderTexture* destination, int32_t depthSlice,
                          const SharedMaterialData& data, const char* materialName, Shader* shader, int32_t pass,
                          uint32_t flags, int32_t cubeFace, const Vector2f& scale, const Vector2f& offset);

enum BlitMaterialIndex : int32_t
{
    kBlitCopy = 0,
    kBlitTexArraySlice = 1,
    kBlitCopyDepth = 2,
    kBlitConvertTexture = 3,
    kBlitToDepth = 4,
    kBlitToDepthMSAA = 5,
    kBlitTexArraySliceToDepth = 6,
    kBlitTexArraySliceToDepthMSAA = 7,
    kBlitMaterialCount = 8,
};
// Made on first request from its hidden shader and kept; null (with
// "Unable to blit. Shader is not yet initialized!") when the shader is missing.
Material* GetBlitMaterial(int32_t index);
Material* GetConvertTextureMaterial();
// Destroys the cached materials (their shaders may be going).
void CleanupBlitMaterials();

// Lends texture conversion its draw, and takes it back with the blit
// materials at engine clean-up.
void InstallImageFilterHooks();
void RemoveImageFilterHooks();
