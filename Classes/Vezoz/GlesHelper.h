#pragma once

// The OpenGL ES rendering surface of a display: the view layer's
// renderbuffer behind the system framebuffer, an off-screen target when the
// engine renders at another size, a multisample framebuffer, the depth
// buffer, and the engine's render surfaces over them. Present resolves the
// multisample buffer, lets the engine copy the off-screen target onto the
// layer's renderbuffer, discards what the next frame does not need and
// presents the layer. Every step runs with the surface's context current
// (GlContextGuard) and binds framebuffers through the engine's GL state cache.

#include <cstdint>

#include "Classes/Vezoz/DisplayManager.h"

namespace appshell
{
    class GLContext;
}

// The OpenGL ES share of graphics start: the extension flags the surfaces
// may use. Any API but OpenGL ES 2 or 3 ends the process.
void InitRenderingGLES();
bool IsDiscardSupportedGLES();
bool IsPackedDepthStencilSupportedGLES();

// A new context with the given one's API and objects, or of the API alone
// without one; null when none can be made. The caller owns it.
appshell::GLContext* CreateSharedContextGLES(appshell::GLContext* context, int api);

// Makes a context current for its scope and the previous one again at its
// end; each switch is told to the engine's GL state cache. A Metal surface
// switches nothing.
class GlContextGuard
{
public:
    explicit GlContextGuard(appshell::GLContext* context);
    explicit GlContextGuard(const VezozDisplaySurfaceBase* surface);
    ~GlContextGuard();
    GlContextGuard(const GlContextGuard&) = delete;
    GlContextGuard& operator=(const GlContextGuard&) = delete;

private:
    void Enter(appshell::GLContext* context);
    appshell::GLContext* m_Saved = nullptr;
    appshell::GLContext* m_Target = nullptr;
};


void CreateSystemSurfaceGLES(VezozDisplaySurfaceGLES* surface);
void DestroySystemSurfaceGLES(VezozDisplaySurfaceGLES* surface);
void CreateTargetSurfaceGLES(VezozDisplaySurfaceGLES* surface);
void DestroyTargetSurfaceGLES(VezozDisplaySurfaceGLES* surface);
void CreateDepthSurfaceGLES(VezozDisplaySurfaceGLES* surface);
void DestroyDepthSurfaceGLES(VezozDisplaySurfaceGLES* surface);
void CreateEngineBuffersGLES(VezozDisplaySurfaceGLES* surface);
void DestroyEngineBuffersGLES(VezozDisplaySurfaceGLES* surface);
void PreparePresentGLES(VezozDisplaySurfaceGLES* surface);
void PresentGLES(VezozDisplaySurfaceGLES* surface);
inline void StartFrameRenderingGLES(VezozDisplaySurfaceGLES*) {}
inline void EndFrameRenderingGLES(VezozDisplaySurfaceGLES*) {}

// The GL calls of resolve, copy and discard, looked up once from the
// context's entry points; the extension forms are null where the driver
// lacks them. Tests may wrap an entry to follow the calls.
struct SurfaceFunctionsGLES
{
    void (*invalidateFramebuffer)(uint32_t target, int32_t count, const uint32_t* attachments) = nullptr;
    void (*discardFramebufferEXT)(uint32_t target, int32_t count, const uint32_t* attachments) = nullptr;
    void (*blitFramebuffer)(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, uint32_t mask,
                            uint32_t filter) = nullptr;
    void (*resolveMultisampleFramebufferAPPLE)() = nullptr;
    void (*renderbufferStorageMultisample)(uint32_t target, int32_t samples, uint32_t format, int32_t width,
                                           int32_t height) = nullptr;
    void (*renderbufferStorageMultisampleAPPLE)(uint32_t target, int32_t samples, uint32_t format, int32_t width,
                                                int32_t height) = nullptr;
};
SurfaceFunctionsGLES& GetSurfaceFunctionsGLES();
