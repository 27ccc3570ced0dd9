/*
 * Supplies the shell's context callbacks from EGL on a surfaceless Mesa display, so a device can
 * run with no window. The constructor sets the options and installs the callbacks; a context
 * exists only once Create is called through that table. The callbacks are free functions, so their
 * state is file-wide and one shell may live at a time. The destructor drops the context, then
 * restores the saved table.
 */
#include "Runtime/GfxDevice/opengles/Tests/GlesEglShell.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdlib>

#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

namespace
{
    EGLDisplay s_Display = EGL_NO_DISPLAY;
    EGLContext s_Context = EGL_NO_CONTEXT;
    bool s_Desktop = false;
    bool s_Fail = false;
    int s_Presents = 0;
    int s_Api = 0;
    GlesShellContextOps s_Saved;

    bool Create(int32_t api)
    {
        // Stored ahead of the forced failure, so CreatedApi reports the level asked for even when
        // creation fails.
        s_Api = api;
        if (s_Fail)
            return false;
        // Has to precede eglInitialize, as Mesa reads the variable while choosing its driver.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay == nullptr)
            return false;
        s_Display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (s_Display == EGL_NO_DISPLAY || !eglInitialize(s_Display, nullptr, nullptr))
            return false;
        if (!eglBindAPI(s_Desktop ? EGL_OPENGL_API : EGL_OPENGL_ES_API))
            return false;
        // Only api 2 asks for ES 2.0; any other value, such as 5, asks for 3.0, and the driver may
        // return a later compatible version.
        const EGLint es[] = {EGL_CONTEXT_MAJOR_VERSION, api == 2 ? 2 : 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
        const EGLint desktop[] = {EGL_CONTEXT_MAJOR_VERSION, 4, EGL_CONTEXT_MINOR_VERSION, 5, EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                  EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
        s_Context = eglCreateContext(s_Display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, s_Desktop ? desktop : es);
        if (s_Context == EGL_NO_CONTEXT)
            return false;
        return eglMakeCurrent(s_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, s_Context) == EGL_TRUE;
    }
    bool MakeCurrent() { return eglMakeCurrent(s_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, s_Context) == EGL_TRUE; }
    void ClearCurrent() { eglMakeCurrent(s_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT); }
    void Destroy()
    {
        // Makes a second call harmless: the destructor calls this even if the context was already
        // destroyed through the table.
        if (s_Context == EGL_NO_CONTEXT)
            return;
        ClearCurrent();
        eglDestroyContext(s_Display, s_Context);
        s_Context = EGL_NO_CONTEXT;
        // The bound API is per-thread state, so a desktop shell must not leave its choice behind.
        eglBindAPI(EGL_OPENGL_ES_API);
    }
    void Present() { ++s_Presents; }
    bool NeedsRecreate(bool* outRecreate)
    {
        *outRecreate = false;
        return true;
    }
}

GlesEglShell::GlesEglShell(bool desktop, bool failCreation)
{
    s_Desktop = desktop;
    s_Fail = failCreation;
    s_Presents = 0;
    s_Api = 0;
    GlesShellContextOps& ops = GetGlesShellContextOps();
    s_Saved = ops;
    ops.createMasterContext = &Create;
    ops.makeMasterContextCurrent = &MakeCurrent;
    ops.clearCurrentContext = &ClearCurrent;
    ops.destroyMasterContext = &Destroy;
    ops.presentFrame = &Present;
    ops.contextNeedsRecreate = &NeedsRecreate;
}

GlesEglShell::~GlesEglShell()
{
    Destroy();
    GetGlesShellContextOps() = s_Saved;
}

int GlesEglShell::Presents() { return s_Presents; }
int GlesEglShell::CreatedApi() { return s_Api; }
