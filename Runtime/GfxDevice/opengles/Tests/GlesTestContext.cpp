/*
 * Brings up an EGL display and an OpenGL ES context with no surface, step by step, and stops at
 * the first call that fails. Each failure goes through Fail, which stores the message for the
 * caller. The destructor undoes only what the members say was reached.
 */
#include "Runtime/GfxDevice/opengles/Tests/GlesTestContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>
#include <cstdlib>

GlesTestContext::GlesTestContext(int major, int minor)
{
    // Deterministic pixels: the software rasteriser, whatever the machine has.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    // Both variables are set before the first EGL call, so that they are in place when the library
    // reads them.
    setenv("EGL_PLATFORM", "surfaceless", 1);
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    EGLDisplay display = getPlatformDisplay != nullptr ? getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr)
                                                       : EGL_NO_DISPLAY;
    if (display == EGL_NO_DISPLAY)
    {
        Fail("eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA)");
        return;
    }
    if (!eglInitialize(display, nullptr, nullptr))
    {
        Fail("eglInitialize");
        return;
    }
    m_Display = display;
    if (!eglBindAPI(EGL_OPENGL_ES_API))
    {
        Fail("eglBindAPI");
        return;
    }
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, major, EGL_CONTEXT_MINOR_VERSION, minor, EGL_NONE};
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT)
    {
        Fail("eglCreateContext");
        return;
    }
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context))
    {
        // Fail comes first because eglGetError reports the latest EGL call, which
        // eglDestroyContext would replace. m_Context is still null, so the destructor would not
        // destroy this context.
        Fail("eglMakeCurrent");
        eglDestroyContext(display, context);
        return;
    }
    m_Context = context;
}

GlesTestContext::~GlesTestContext()
{
    if (m_Display == nullptr)
        return;
    eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (m_Context != nullptr)
        eglDestroyContext(m_Display, m_Context);
}

void GlesTestContext::Fail(const char* call)
{
    char text[160];
    std::snprintf(text, sizeof(text), "%s failed with EGL error 0x%04X", call, (unsigned)eglGetError());
    m_Error = text;
}
