#pragma once

// The device of the GL benchmarks: the OpenGL ES 3 device on the program's
// EGL context, drawing into an offscreen back buffer of its own (a colour
// renderbuffer, and a depth-stencil one when asked).

#include <cstdint>
#include <cstdio>

#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

struct GlesBenchTarget
{
    GLuint framebuffer = 0;
    GLuint color = 0;
    GLuint depth = 0;
};

// Null, with a message, when no device could be made.
inline GfxDeviceGLES* CreateGlesBenchDevice(GlesBenchTarget& target, int32_t side, bool withDepth)
{
    GetGfxDeviceModuleSlots().renderingApi = [] { return 3; };
    GfxDeviceGLES* device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(kGfxRendererOpenGLES3x));
    if (device == nullptr)
    {
        std::fprintf(stderr, "no OpenGL ES device\n");
        return nullptr;
    }
    GlesApi& gl = device->GetCallLayer().api;
    gl.glGenRenderbuffers(1, &target.color);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, target.color);
    gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, side, side);
    if (withDepth)
    {
        gl.glGenRenderbuffers(1, &target.depth);
        gl.glBindRenderbuffer(GL_RENDERBUFFER, target.depth);
        gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, side, side);
    }
    gl.glGenFramebuffers(1, &target.framebuffer);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, target.color);
    if (withDepth)
        gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, target.depth);
    device->GetFramebufferCache()->SetBackBuffer(GLContextObject{target.framebuffer, device->GetCallLayer().GetCurrentContextHandle()});
    device->InvalidateState();
    return device;
}
