#include "Platform/AppShell/GLLibrary.h"

#include "Platform/AppShell/LibraryFunctions.h"

namespace appshell
{
    namespace
    {
        const OpenedFunctions<EglFunctions>& EglLibrary()
        {
            static const OpenedFunctions<EglFunctions> s_Opened = OpenFunctions<EglFunctions>(
                "libEGL.so.1", "the EGL library", [](LibraryOpening& library, EglFunctions& functions) {
#define VZ_EGL_FIND(name) library.Find("egl" #name, functions.name);
                    VZ_EGL_FUNCTIONS(VZ_EGL_FIND)
#undef VZ_EGL_FIND
                });
            return s_Opened;
        }

        const OpenedFunctions<GlFunctions>& GlLibrary()
        {
            static const OpenedFunctions<GlFunctions> s_Opened = OpenFunctions<GlFunctions>(
                "libGLESv2.so.2", "the OpenGL ES library", [](LibraryOpening& library, GlFunctions& functions) {
#define VZ_GL_FIND(name) library.Find("gl" #name, functions.name);
                    VZ_GL_FUNCTIONS(VZ_GL_FIND)
#undef VZ_GL_FIND
                });
            return s_Opened;
        }
    }

    bool OpenGLLibraries(std::string* error)
    {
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
