#pragma once

// The engine's calls of the window shell that the engine does not offer
// yet: recording stand-ins with settable answers, replaced one by one by the
// engine's own forms (PlatformDependent/iPhonePlayer/DisplayBridge.h holds
// those that exist).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Platform/AppShell/Views.h"
#include "PlatformDependent/iPhonePlayer/DisplayBridge.h"

namespace appshell
{
    class GLContext;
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

struct RecordingEngineCalls
{
    int32_t antiAliasing = 1;
    bool disableDepthAndStencil = false;
    bool linearColorSpace = false;
    bool wideColorGamut = false;
    bool memorylessDepth = false;
    bool metalFramebufferOnly = false;
    // The Metal stand-in's device; null: Metal cannot be created.
    void* (*createMetalDevice)() = nullptr;
    // The calls made, in order ("IosPlayerSetRenderTarget", ...).
    std::vector<std::string> calls;

    // The engine's main GL context; null: the one the API choice made.
    appshell::GLContext* mainGLContext = nullptr;
    // Extension answers: the current context's own list unless a test gives
    // one.
    bool extensionsFromContext = true;
    std::vector<std::string> extensions;
    // A script's screenshot waiting for the next present; captures made.
    bool capturePending = false;
    int captures = 0;
    // The disconnect notices.
    int screenDisconnects = 0;
    // The GL state cache: the context last reported, the framebuffers bound
    // through it (0 draw, 1 read).
    appshell::GLContext* glStateContext = nullptr;
    int glContextChanges = 0;
    uint32_t boundFramebuffer[2] = {0, 0};
    // The display copies the engine made (source, destination colour).
    std::vector<std::pair<const RenderSurfaceBase*, const RenderSurfaceBase*>> displayCopies;
    const RenderSurfaceBase* renderTarget[2] = {nullptr, nullptr};
};
RecordingEngineCalls& GetRecordingEngineCalls();
void ResetRecordingEngineCalls();

int32_t IosPlayerGetAntiAliasing(int32_t defaultValue);
bool IosPlayerDisableDepthAndStencil();
bool IosPlayerIsLinearColorSpace();
bool IosPlayerIsWideColorGamut();
bool IosPlayerUseMemorylessDepth();
bool IosPlayerMetalFramebufferOnly();
bool IosPlayerIsAutorotating();
bool IosPlayerAutorotationChanged();

// The test engine's side of the display surfaces: render surfaces over the
// shell's GL objects, the GL state cache, and a display copy made with a
// framebuffer blit in the current context.
struct TestRenderSurface
{
    bool color = false;
    uint32_t texture = 0;
    uint32_t renderbuffer = 0;
    uint32_t format = 0;
    DisplaySurfaceDesc desc;
    // The framebuffer registered for the surface; 0 none.
    uint32_t framebuffer = 0;
};
const TestRenderSurface* GetTestRenderSurface(const RenderSurfaceBase* surface);
int CountTestRenderSurfaces();

appshell::GLContext* IosPlayerGetMainGLContext();
RenderSurfaceBase* IosPlayerCreateColorSurface(RenderSurfaceBase* existing, bool isColor, uint32_t texture,
                                               uint32_t renderbuffer, uint32_t format, const DisplaySurfaceDesc& desc);
RenderSurfaceBase* IosPlayerResetRenderSurface(RenderSurfaceBase* existing, bool isColor, const DisplaySurfaceDesc& desc);
void IosPlayerDestroyRenderSurfaceId(RenderSurfaceBase* surface);
void IosPlayerGlesAttachFramebuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t framebuffer);
void IosPlayerGlesSetFramebuffer(int kind, uint32_t framebuffer);
void IosPlayerGlesContextChanged(appshell::GLContext* context);
bool IosPlayerGlesHasExtension(const char* name);
bool IosPlayerBeforePresent();
void IosPlayerAfterPresent();
void IosPlayerPresentDisplay(RenderSurfaceBase* source, RenderSurfaceBase* color, RenderSurfaceBase* depth);
void IosPlayerScreenDisconnected(RenderSurfaceBase* color, RenderSurfaceBase* depth);
