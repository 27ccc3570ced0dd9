#pragma once

// What the OpenGL ES device asks of the platform: the shell's contexts (the
// glue makes none of its own), making the main display's surface context
// current and clearing it, the validity answers, the present record handed
// to the shell, and the description of the default framebuffer.

#include <cstdint>

#include "Runtime/GfxDevice/BuiltinShaderValues.h"

namespace appshell
{
    class GLContext;
}

// Handed to the shell with each present: the device's counters of the frame
// and when it was presented (seconds since start-up).
struct IosGLESPresentRecord
{
    FrameStats stats;
    double presentTime = 0.0;
    uint32_t frame = 0;
};

// The default framebuffer as the device is told of it; cleared at start.
struct IosGLESDefaultFramebuffer
{
    uint32_t framebuffer = 0;
    bool sRGB = false;
};

bool IosGLESInitContext();
bool IosGLESMakeCurrent();
void IosGLESClearCurrent();
bool IosGLESIsValidState();
bool IosGLESHandleInvalidState(bool* outValid);
void IosGLESPresent();
appshell::GLContext* IosGLESCurrentContext();
appshell::GLContext* IosGLESGetSharedContext();
const IosGLESDefaultFramebuffer& IosGLESGetDefaultFramebuffer();
void IosGLESReleaseDefaultFramebuffer();

// sRGB only for the linear colour space on a device that reads and writes it.
bool IosGLESDefaultFramebufferIsSRGB(int activeColorSpace, bool hasSRGBReadWrite);

// The question for the main display's surface context (the shell's by
// default); tests may put another in. Returns the previous one.
typedef appshell::GLContext* (*IosGLESSurfaceContextQuery)();
IosGLESSurfaceContextQuery SetIosGLESSurfaceContextQuery(IosGLESSurfaceContextQuery query);
// Forgets the contexts taken (the end of the device, tests).
void IosGLESResetContexts();

// Hands the OpenGL ES device the operations above as its context operations
// (the master context is the shell's; destroying it forgets the glue's).
void InstallGlesShellContextOps();
