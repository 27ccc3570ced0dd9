#pragma once

// The engine's side of the shell's rendering objects: the rendering APIs the
// build asks for, re-created back buffers, the table of connected displays
// with their lazily fetched sizes, the scripts' display list, and the GL
// state the shell changes behind the OpenGL ES device's state cache. All on
// the main thread.

#include <cstdint>

namespace appshell
{
    class GLContext;
    class Screen;
}
struct RenderSurfaceBase;

// The shell's rendering API values.
enum IosRenderingApi
{
    kIosApiOpenGLES2 = 2,
    kIosApiOpenGLES3 = 3,
    kIosApiMetal = 4,
};

// One display of the table. The connection is the shell's screen; none marks
// an empty entry.
struct DisplayRecord
{
    appshell::Screen* connection = nullptr;
    int32_t renderingWidth = 0;
    int32_t renderingHeight = 0;
};

constexpr int kMaxDisplayRecords = 8;

// Renderer 16 is Metal (4), 11 OpenGL ES 3 (3), 8 OpenGL ES 2 (2); others are
// skipped; nothing mapped gives OpenGL ES 2 alone.
int IosPlayerMapRenderingApis(const int32_t* renderers, int count, int max, int* apis);
// The same over the build settings' graphics API list.
int IosPlayerGetRenderingApis(int max, int* apis);
int IosPlayerGetRenderingApi();
bool IosPlayerGlesHasExtension(const char* name);

void IosPlayerOrientationChanged();
// Returns once the render thread has run every command submitted so far (the
// frames' presents among them); at once without a device.
void IosPlayerFinishRendering();
void IosPlayerRecreateRenderingSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth);
// Whoever makes the shell's render surfaces answers their pixel size and
// makes a pair the device's active target.
void IosPlayerRenderSurfaceSize(const RenderSurfaceBase* surface, int32_t* width, int32_t* height);
void IosPlayerSetRenderTarget(RenderSurfaceBase* color, RenderSurfaceBase* depth);

void IosPlayerUpdateDisplayList(appshell::Screen* const* connections, int count);
void IosPlayerDisplaySurfaceChanged(const appshell::Screen* connection);
// None for an index outside the table or an empty entry; the first request
// after a change asks the shell for the size.
DisplayRecord* GetDisplaySurface(int index);
uint32_t GetDisplayRecordCount();
// An entry's connection without fetching its size; none outside the table.
appshell::Screen* GetDisplayConnection(int index);
bool IosPlayerIsMainDisplay(int index);
int IosPlayerRelativeMouseAt(float x, float y, int32_t* display, int32_t* relativeX, int32_t* relativeY);
void IosPlayerUpdateDisplaysInScripts();
void IosPlayerDisplayListChanged();
// Empties the table (start and end of the player, tests).
void ResetDisplayTable();

// The shell's changes of GL state, kept in the OpenGL ES state cache. Target
// 0 is the combined framebuffer target, 1 the read target.
void IosPlayerGlesBindFramebufferTarget(int target, uint32_t framebuffer);
void IosPlayerGlesSetCurrentContext(appshell::GLContext* context);
void IosPlayerGlesUnbindTexture(uint32_t texture);

// A broken contract of the shell's graphics and orientation code: the
// condition's text is logged as an error, then where it was, and the process
// ends with status 1 through the replaceable exit.
void IosPlayerFatalCheckFailed(const char* condition, const char* function, const char* file, int line);
