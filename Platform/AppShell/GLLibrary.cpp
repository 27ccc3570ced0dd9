/*
 * Answers the header's calls from one table per library: OpenGLLibraries hands a failure back,
 * while Egl and Gl go through GetOrEnd.
 */
#include "Platform/AppShell/GLLibrary.h"

#include "Platform/AppShell/LibraryFunctions.h"

namespace appshell
{
    namespace
    {
        VZ_OPENED_FUNCTIONS(EglLibrary, EglFunctions, "libEGL.so.1", "the EGL library", "egl", VZ_EGL_FUNCTIONS)
        VZ_OPENED_FUNCTIONS(GlLibrary, GlFunctions, "libGLESv2.so.2", "the OpenGL ES library", "gl", VZ_GL_FUNCTIONS)
    }

    bool OpenGLLibraries(std::string* error)
    {
        // EGL is tried first; if it fails, OpenGL ES is not.
        return EglLibrary().Get(error) != nullptr && GlLibrary().Get(error) != nullptr;
    }

    const EglFunctions& Egl()
    {
        return EglLibrary().GetOrEnd();
    }

    const GlFunctions& Gl()
    {
        return GlLibrary().GetOrEnd();
    }
}
