#pragma once

// The engine's side of the shell's render surfaces: surfaces over the
// shell's GL textures and renderbuffers made through the OpenGL ES device,
// the shell's framebuffers registered for them, the render target, the
// present of a display, and the queries the shell builds its surfaces from.
// All on the main thread.

#include <cstdint>

#include "PlatformDependent/iPhonePlayer/IosPlatformServices.h"

namespace appshell
{
    class GLContext;
}
namespace mtl
{
    class Texture;
}
struct RenderSurfaceBase;

// The five integers of a render surface's description: width, height, 1,
// sample count, 1.
struct DisplaySurfaceDesc
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 1;
    int32_t samples = 1;
    int32_t mips = 1;
};

// A colour (or depth) surface around the shell's texture or renderbuffer
// (format a GL internal format); a given surface is filled again. Null
// without an OpenGL ES device.
RenderSurfaceBase* IosPlayerCreateColorSurface(RenderSurfaceBase* existing, bool isColor, uint32_t texture,
                                               uint32_t renderbuffer, uint32_t format, const DisplaySurfaceDesc& desc);
// Metal: a surface (filled again, or made when none is given) around the
// shell's texture; memoryless textures make memoryless surfaces where the
// system level allows them. Null without a Metal device.
RenderSurfaceBase* IosPlayerCreateSurfaceFromTextureMTL(RenderSurfaceBase* surface, bool isColor, mtl::Texture* texture,
                                                        const DisplaySurfaceDesc& desc);
// The colour surface of a display: its texture, the resolve texture, and the
// display surface whose next drawable the surface renders into.
RenderSurfaceBase* IosPlayerCreateMetalDrawableSurface(RenderSurfaceBase* surface, mtl::Texture* texture,
                                                       mtl::Texture* resolveTexture, const DisplaySurfaceDesc& desc,
                                                       void* displaySurface);
// The depth surface of a display around its depth and stencil textures.
RenderSurfaceBase* IosPlayerSetMetalSurfaceTexture(RenderSurfaceBase* surface, mtl::Texture* depthTexture,
                                                   mtl::Texture* stencilTexture, const DisplaySurfaceDesc& desc);
// The surface without its texture, a placeholder of the description's size;
// one is made when none is given.
RenderSurfaceBase* IosPlayerDestroyRenderSurface(RenderSurfaceBase* surface, bool isColor, const DisplaySurfaceDesc& desc);
void IosPlayerDestroyRenderSurfaceId(RenderSurfaceBase* surface);
// The pair's framebuffer in the current context is the shell's of that name.
void IosPlayerGlesRegisterFramebuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t framebuffer);
// The pair's registered framebuffer becomes the OpenGL ES device's default
// one (none: the context's own).
void IosPlayerGlesSetDefaultFramebuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth);
// Publishes the rendered surface's texture as the screen's back-buffer
// texture and draws it into the display's pair.
void IosPlayerPresentDisplay(RenderSurfaceBase* rendered, RenderSurfaceBase* color, RenderSurfaceBase* depth);
// The back-buffer texture the last present published: the screen's texture
// id, the size and the texel steps (+1/height: GL textures run bottom-up).
struct ScreenBackBufferTexture
{
    uint32_t textureID = 0;
    int32_t width = 0, height = 0;
    float texelWidth = 0.0f, texelHeight = 0.0f;
};
const ScreenBackBufferTexture& IosPlayerGetScreenBackBufferTexture();
// True when a screenshot waits for this present; AfterPresent takes it.
bool IosPlayerBeforePresent();
void IosPlayerAfterPresent();
// GL work ends; cameras rendering into the display's surfaces render to the
// back buffer again.
void IosPlayerScreenDisconnected(RenderSurfaceBase* color, RenderSurfaceBase* depth);

// Whether the current GL context lists the extension by its whole name
// (before the OpenGL ES device exists).
bool IosPlayerCurrentContextHasExtension(const char* name);

int32_t IosPlayerGetAntiAliasing(int32_t defaultValue);
bool IosPlayerDisableDepthAndStencil();
bool IosPlayerIsLinearColorSpace();
bool IosPlayerMetalFramebufferOnly();
bool IosPlayerUseMemorylessDisplayBuffer();
bool IosPlayerUseWideColor();
bool IosPlayerIsAcceptedColorGamut(int32_t gamut);

// The shell's tests answer these calls with a recording double of their
// own; null puts the engine's forms back. An empty slot uses the engine's.
struct IosPlayerSurfaceCalls
{
    RenderSurfaceBase* (*createColorSurface)(RenderSurfaceBase*, bool, uint32_t, uint32_t, uint32_t, const DisplaySurfaceDesc&) = nullptr;
    RenderSurfaceBase* (*destroyRenderSurface)(RenderSurfaceBase*, bool, const DisplaySurfaceDesc&) = nullptr;
    void (*destroyRenderSurfaceId)(RenderSurfaceBase*) = nullptr;
    void (*registerFramebuffer)(RenderSurfaceBase*, RenderSurfaceBase*, uint32_t) = nullptr;
    // The surfaces a double makes are its own records, which the device
    // must not read as its surfaces.
    void (*setDefaultFramebuffer)(RenderSurfaceBase*, RenderSurfaceBase*) = nullptr;
    void (*bindFramebufferTarget)(int, uint32_t) = nullptr;
    void (*setCurrentContext)(appshell::GLContext*) = nullptr;
    bool (*hasExtension)(const char*) = nullptr;
    void (*renderSurfaceSize)(const RenderSurfaceBase*, int32_t*, int32_t*) = nullptr;
    void (*setRenderTarget)(RenderSurfaceBase*, RenderSurfaceBase*) = nullptr;
    void (*presentDisplay)(RenderSurfaceBase*, RenderSurfaceBase*, RenderSurfaceBase*) = nullptr;
    bool (*beforePresent)() = nullptr;
    void (*afterPresent)() = nullptr;
    void (*screenDisconnected)(RenderSurfaceBase*, RenderSurfaceBase*) = nullptr;
    int32_t (*getAntiAliasing)(int32_t) = nullptr;
};
void SetIosPlayerSurfaceCalls(const IosPlayerSurfaceCalls* calls);
const IosPlayerSurfaceCalls* GetIosPlayerSurfaceCalls();
