/*
 * Manages the render surfaces that stand for a display's color and depth buffers, and draws the
 * finished image to the screen. Fill gives a surface its main texture and description, and the
 * extras call adds the second texture and the display surface. Reset strips a surface but keeps
 * the object for another Fill, while Destroy frees it too. Present binds the screen's surfaces,
 * takes a drawable and blits the rendered image into it.
 */
#include "Runtime/GfxDevice/metal/MetalDisplaySurfaces.h"

#include <algorithm>

#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderPasses.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalClearShader.h"
#include "Runtime/GfxDevice/metal/MetalCommon.h"

namespace
{
    // The five textures are strong references and are released; the display surface and the
    // drawable are not owned here, so they are only forgotten.
    void ReleaseTextures(RenderSurfaceMetal& s)
    {
        for (mtl::Texture** t : {&s.texture, &s.resolveTexture, &s.stencilTexture, &s.depthResolveTexture, &s.stencilResolveTexture})
            metal::Release(*t);
        s.displaySurface = nullptr;
        s.drawableTexture = nullptr;
    }

    // Negative sizes become 0 and samples stay within 1 to 255 to fit their byte. Width and height
    // must fit in 16 bits.
    void SetDescription(RenderSurfaceBase& s, int32_t width, int32_t height, int32_t samples)
    {
        s.width = (uint16_t)std::max(width, 0);
        s.height = (uint16_t)std::max(height, 0);
        s.depth = 1;
        s.samples = (uint8_t)std::clamp(samples, 1, 255);
    }
}

// Accepts a null surface and then allocates one, so callers must keep the returned pointer.
RenderSurfaceBase* FillMetalDisplaySurface(GfxDeviceMetal& device, RenderSurfaceBase* surface, bool isColor, mtl::Texture* texture,
                                           int32_t width, int32_t height, int32_t samples)
{
    if (surface == nullptr)
        surface = device.AllocRenderSurface(isColor);
    RenderSurfaceMetal& s = *static_cast<RenderSurfaceMetal*>(surface);
    // The id is allocated once, when the first texture arrives, and survives later fills.
    if (s.textureID.m_ID == 0 && texture != nullptr)
        s.textureID = GetTextureIDPool().Allocate();
    const bool memoryless = texture != nullptr && texture->storageMode() == mtl::StorageModeMemoryless;
    // Assigning the flags afresh also removes the failed mark that ResetMetalDisplaySurface puts
    // on a new surface.
    s.flags = GetGraphicsCaps().metal.hasMemorylessRenderSurfaces && memoryless ? (uint32_t)kSurfaceCreateMemoryless : 0u;
    s.colorSurface = isColor ? 1 : 0;
    s.dim = 2;
    s.mipCount = 1;
    SetDescription(s, width, height, 1);
    // 0 asks for one sample; counts the device lacks take 4.
    int32_t count = std::clamp(samples, 1, 4);
    mtl::Device* metalDevice = GetMetalDeviceObject();
    // A request of 8 is first clamped to 4, and a request of 2 becomes 4 where the device has no
    // 2-sample textures.
    if (metalDevice != nullptr && !metalDevice->supportsTextureSampleCount((uint32_t)count))
        count = 4;
    s.samples = (uint8_t)count;
    metal::Assign(s.texture, texture);
    return surface;
}

// The second texture is the resolve target of a color surface but the stencil texture of a depth
// surface, which ignores displaySurface.
void SetMetalDisplaySurfaceExtras(GfxDeviceMetal&, RenderSurfaceBase* surface, mtl::Texture* second, void* displaySurface)
{
    if (surface == nullptr)
        return;
    RenderSurfaceMetal& s = *static_cast<RenderSurfaceMetal*>(surface);
    if (s.colorSurface != 0)
    {
        metal::Assign(s.resolveTexture, second);
        s.displaySurface = displaySurface;
        // A drawable taken from the earlier display surface must not be used with the new one.
        s.drawableTexture = nullptr;
    }
    else
        metal::Assign(s.stencilTexture, second);
}

// A new surface is marked as failed, as it has no texture until it is filled. An existing one
// keeps its address, kind and flags and loses only its textures and id, so isColor matters only
// for a new surface.
RenderSurfaceBase* ResetMetalDisplaySurface(GfxDeviceMetal& device, RenderSurfaceBase* surface, bool isColor, int32_t width,
                                            int32_t height, int32_t samples)
{
    if (surface == nullptr)
    {
        surface = device.AllocRenderSurface(isColor);
        surface->colorSurface = isColor ? 1 : 0;
        surface->flags = kSurfaceCreateFailed;
        surface->dim = 2;
        SetDescription(*surface, width, height, samples);
        return surface;
    }
    if (surface->textureID.m_ID != 0)
        device.DeleteTexture(surface->textureID);
    ReleaseTextures(*static_cast<RenderSurfaceMetal*>(surface));
    SetDescription(*surface, width, height, samples);
    return surface;
}

// The textures are released before the surface itself, since their references live inside it.
void DestroyMetalDisplaySurface(GfxDeviceMetal& device, RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    if (surface->textureID.m_ID != 0)
        device.DeleteTexture(surface->textureID);
    ReleaseTextures(*static_cast<RenderSurfaceMetal*>(surface));
    device.DeallocRenderSurface(surface);
}

// Returns the texture meant for the screen, or null if a surface is missing or there is nothing to
// draw into. The caller gets no reference of its own.
mtl::Texture* PresentMetalDisplaySurfaces(GfxDeviceMetal& device, RenderSurfaceBase* rendered, RenderSurfaceBase* color,
                                          RenderSurfaceBase* depth, TextureID)
{
    if (rendered == nullptr || color == nullptr)
        return nullptr;
    RenderTargetSetup setup;
    setup.colorCount = 1;
    setup.color[0] = color;
    setup.depth = depth;
    setup.cubemapFace = -1;
    // Old contents need not be loaded, because the blit draws over them.
    setup.colorLoadAction[0] = kRenderBufferLoadDontCare;
    setup.depthLoadAction = kRenderBufferLoadDontCare;
    ValidateSetRenderTargets(device, setup);
    RenderSurfaceMetal& target = *static_cast<RenderSurfaceMetal*>(color);
    mtl::Texture* drawable = TakeSurfaceDrawable(target);
    // Without a drawable the surface's own texture is the target.
    mtl::Texture* texture = drawable != nullptr ? drawable : target.texture;
    // The rendered surface's single-sample texture is what the display
    // shows; the screen's texture id has no texture of its own to draw from.
    const RenderSurfaceMetal& source = *static_cast<const RenderSurfaceMetal*>(rendered);
    mtl::Texture* from = source.resolveTexture != nullptr ? source.resolveTexture : source.texture;
    if (texture != nullptr && from != nullptr)
    {
        MetalFinalBlit& blit = GetMetalFinalBlit();
        // The blit is prepared for its destination texture before it draws.
        blit.Prepare(texture);
        blit.BlitTexture(device, from, 0, 0, 0, 0, false);
    }
    return texture;
}
