#pragma once

// The shell tests' double of the engine's surface calls: it records the
// calls, keeps its own render surfaces over the shell's GL objects, and
// copies a display with a framebuffer blit in the current context. It is
// installed for the whole test program; ResetRecordingEngineCalls empties
// it.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Classes/ShellEngineCalls.h"

struct RecordingEngineCalls
{
    int32_t antiAliasing = 1;
    // The calls made, in order ("IosPlayerSetRenderTarget", ...).
    std::vector<std::string> calls;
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
    // The display copies made (source, destination colour).
    std::vector<std::pair<const RenderSurfaceBase*, const RenderSurfaceBase*>> displayCopies;
    const RenderSurfaceBase* renderTarget[2] = {nullptr, nullptr};
    // The pair last made the default framebuffer's (colour, depth).
    const RenderSurfaceBase* defaultFramebuffer[2] = {nullptr, nullptr};
};
RecordingEngineCalls& GetRecordingEngineCalls();
// Empties the record, installs the double and clears the shell's own test
// answers (Metal device maker, main GL context).
void ResetRecordingEngineCalls();

// The double's render surfaces over the shell's GL objects.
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
