#pragma once

// What the context can do: the level actually used, the GPU vendor and the
// GLES block of the capability record, filled once per device start.

#include "Runtime/GfxDevice/opengles/GlesExtensions.h"

class CallLayerGLES;
struct GraphicsCaps;

void DetectGLESCapabilities(CallLayerGLES& layer, GraphicsCaps& caps, GLContextLevel& level, const GLExtensionList& extensions);

// Splits "OpenGL ES 3.2 Mesa 22.3.6" into the GLES version number, the
// driver version ("n/a" when absent) and the API description.
void ParseGLVersionString(const char* version, int& glesVersion, core::string& driverVersion, core::string& description);
// The highest level a context of this version supports for a requested level.
GLContextLevel ClampGLContextLevel(GLContextLevel requested, int major, int minor);

bool SupportsFramebufferDiscard(GLContextLevel level, bool clamped);
bool SupportsMultisampledRenderToTexture(bool clamped);
bool SupportsTextureStorage(const GraphicsCaps& caps, GLContextLevel level, bool clamped);
bool SupportsDrawBuffers(GLContextLevel level);
bool SupportsDisjointTimerQuery(const GraphicsCaps& caps, bool clamped);
// The bound framebuffer's red, green, blue, alpha, depth and stencil bits,
// then samples and sample buffers (0 without multisampling), then the
// coverage buffers and samples (0 without coverage sampling).
void QueryFramebufferBits(CallLayerGLES& layer, int outBits[10]);
