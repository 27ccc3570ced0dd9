/*
 * Wraps the display's GL textures and renderbuffers in render surfaces, ties colour and depth
 * pairs to framebuffers, and presents a finished frame. A surface is one allocation with a shared
 * base and a GLES part behind it; creation fills both, and destruction drops the cached
 * framebuffers before the texture id and the memory go. Framebuffers are looked up in a cache
 * keyed by the pair, so a pair registered here can later become the back buffer. Calls that change
 * which framebuffer a pair or the back buffer means clear hasTarget, so the next SetRenderTargets
 * binds again instead of taking its shortcut.
 */
#include <new>

#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/GfxDevice/RenderPasses.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/opengles/DeviceTexturesGLES.h"
#include "Runtime/GfxDevice/opengles/DisplaySurfacesGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/TextureRecordsGLES.h"

namespace
{
    // The id's record goes; the GL texture behind it is the shell's.
    void ForgetDisplayTexture(RenderSurfaceBase& base, RenderSurfaceGLES& gles)
    {
        // The GLES part's id wins and the base's is the fallback. Both are zeroed below, so a
        // second call finds 0 and does not hand the same id back to the pool twice.
        const uint32_t id = gles.textureID != 0 ? gles.textureID : base.textureID.m_ID;
        if (id != 0)
        {
            FreeTextureRecord(id);
            GetTextureIDPool().Free(TextureID{id});
        }
        gles.textureID = 0;
        base.textureID = TextureID{0};
    }

    // The pair as the framebuffer cache keys it: a placeholder depth counts
    // as none, as the render-target choice counts it.
    AttachmentSetGLES DisplaySet(RenderSurfaceBase* color, RenderSurfaceBase* depth)
    {
        RenderSurfaceGLES* c = GetRenderSurfaceGLES(color);
        RenderSurfaceGLES* d = GetRenderSurfaceGLES(depth);
        if (d != nullptr && (d->flags & kSurfaceGLESNoTexture) != 0)
            d = nullptr;
        return FramebufferCacheGLES::MakeAttachmentSet(c, d);
    }
}

RenderSurfaceBase* GfxDeviceGLES::CreateDisplayRenderSurface(RenderSurfaceBase* existing, bool isColor, uint32_t glTexture,
                                                             uint32_t renderbuffer, uint32_t glFormat, int32_t width,
                                                             int32_t height, int32_t samples)
{
    RenderSurfaceBase* surface = existing != nullptr ? existing : AllocRenderSurface(isColor);
    RenderSurfaceGLES* gles = GetRenderSurfaceGLES(surface);
    // A fresh record has raw memory behind the base, so the GLES part is constructed in place. A
    // reused one is already constructed; its cached framebuffers are dropped because its
    // attachments are about to change.
    if (existing == nullptr)
        new (gles) RenderSurfaceGLES();
    else if (FramebufferCacheGLES* cache = GetFramebufferCache())
        cache->OnSurfaceDestroyed(*gles);
    // Only a surface that loses its texture gives up its id here. With a new texture the old id
    // stays in the record handed to RegisterDisplayTexture.
    if (glTexture == 0 && gles->textureID != 0)
        ForgetDisplayTexture(*surface, *gles);

    SurfaceSizeGLES size;
    size.width = width;
    size.height = height;
    size.samples = samples;
    gles->width = (uint16_t)width;
    gles->height = (uint16_t)height;
    const uint32_t id = glTexture != 0 ? RegisterDisplayTexture(gles, glTexture) : 0;
    // With neither texture nor renderbuffer the surface is a placeholder.
    // ResetDisplayRenderSurface makes one by passing zero for both, and DisplaySet then leaves
    // such a depth out.
    const uint32_t flags = glTexture == 0 && renderbuffer == 0 ? (uint32_t)kSurfaceGLESNoTexture : 0u;
    CreateDisplaySurfaceFromGLFormat(m_Layer, gles, isColor, 2, id, renderbuffer, glFormat, flags, size);

    surface->textureID = TextureID{gles->textureID};
    surface->width = surface->scaledWidth = (uint16_t)width;
    surface->height = surface->scaledHeight = (uint16_t)height;
    surface->depth = 1;
    surface->samples = (uint8_t)gles->samples;
    surface->mipCount = 1;
    surface->flags = flags;
    surface->dim = 2;
    surface->colorSurface = isColor ? 1 : 0;
    return surface;
}

RenderSurfaceBase* GfxDeviceGLES::ResetDisplayRenderSurface(RenderSurfaceBase* existing, bool isColor, int32_t width,
                                                            int32_t height)
{
    return CreateDisplayRenderSurface(existing, isColor, 0, 0, 0, width, height, 1);
}

void GfxDeviceGLES::DestroyDisplayRenderSurface(RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    RenderSurfaceGLES* gles = GetRenderSurfaceGLES(surface);
    // Done while the GLES part is still whole, because the cache is handed that part to find the
    // framebuffers that use it.
    if (FramebufferCacheGLES* cache = GetFramebufferCache())
        cache->OnSurfaceDestroyed(*gles);
    ForgetDisplayTexture(*surface, *gles);
    DeleteGfxRecordGLES(gles->references);
    // A surface that goes is no longer a target of the device.
    DeviceTexturesGLES& t = GetTextureState();
    // The active lists hold plain pointers, so a match on the depth or on one of the colours
    // empties the whole target rather than leave a pointer to released memory.
    bool active = t.activeDepth == surface;
    for (int i = 0; i < t.activeColorCount; ++i)
        active = active || t.activeColors[i] == surface;
    if (active)
    {
        t.hasTarget = false;
        t.activeColorCount = 0;
        t.activeDepth = nullptr;
    }
    // The GLES part was made with placement new, so its destructor is run by hand before the
    // memory holding both parts is released.
    gles->~RenderSurfaceGLES();
    DeallocRenderSurface(surface);
}

void GfxDeviceGLES::RegisterSurfaceFramebuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t framebuffer)
{
    FramebufferCacheGLES* cache = GetFramebufferCache();
    if (cache == nullptr || (color == nullptr && depth == nullptr))
        return;
    cache->RegisterFramebuffer(DisplaySet(color, depth), GLContextObject{framebuffer, m_Layer.GetCurrentContextHandle()});
    // The cached binding may name the pair's previous framebuffer.
    GetTextureState().hasTarget = false;
}

void GfxDeviceGLES::SetDefaultFramebufferSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    FramebufferCacheGLES* cache = GetFramebufferCache();
    if (cache == nullptr)
        return;
    // No surfaces at all means framebuffer name 0 with an invalid context handle; otherwise the
    // pair's cached framebuffer becomes the back buffer.
    if (color == nullptr && depth == nullptr)
        cache->SetBackBuffer(GLContextObject{0, kInvalidGLContextHandle});
    else
        cache->SetBackBuffer(cache->GetFramebuffer(DisplaySet(color, depth)));
    GetTextureState().hasTarget = false;
}

void GfxDeviceGLES::SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    SetDefaultFramebufferSurfaces(color, depth);
    GfxThreadableDevice::SetBackBufferColorDepthSurface(color, depth);
}

uint32_t GfxDeviceGLES::GetDefaultFramebufferName() const
{
    const FramebufferCacheGLES* cache = GetFramebufferCache();
    return cache != nullptr ? cache->GetBackBuffer().name : 0;
}

BackBufferTextureGLES GfxDeviceGLES::PresentDisplaySurfaces(RenderSurfaceBase* rendered, RenderSurfaceBase* color,
                                                            RenderSurfaceBase* depth, uint32_t screenTextureID)
{
    BackBufferTextureGLES published;
    if (rendered == nullptr)
        return published;
    published = PublishScreenTextureGLES(*GetRenderSurfaceGLES(rendered), screenTextureID);

    RenderTargetSetup setup;
    setup.color[0] = color;
    setup.colorCount = color != nullptr ? 1 : 0;
    setup.depth = depth;
    setup.cubemapFace = -1;
    setup.colorLoadAction[0] = kRenderBufferLoadDontCare;
    setup.depthLoadAction = kRenderBufferLoadDontCare;
    // Bound now: the blit draws outside the device's draw path.
    setup.flags = 0x10;
    // The flag makes SetRenderTargets skip its same-target shortcut and make the framebuffer
    // current. Pending loads are then applied ahead of the blit.
    SetRenderTargets(&setup);
    if (FramebufferCacheGLES* cache = GetFramebufferCache())
        cache->ApplyPendingLoads(false);

    const TextureRecordGLES* screen = GetTextureRecord(screenTextureID);
    // Without a screen texture there is nothing to draw, but the target stays set and the
    // published result is still returned.
    if (screen == nullptr || screen->name == 0)
        return published;
    DeviceTexturesGLES& t = GetTextureState();
    if (CreateBlitProgram(m_Layer, t.blit, 0, 0))
        BlitTexture(m_Layer, t.units, t.blit, screenTextureID);
    // The blit's program, streams and states are not the state cache's.
    InvalidateState();
    return published;
}
