#include "Platform/AppShell/GLLibrary.h"

#include "Platform/AppShell/LibraryFunctions.h"

namespace appshell
{
    namespace
    {
        OpenedFunctions<EglFunctions> OpenEgl()
        {
            OpenedFunctions<EglFunctions> opened;
            LibraryOpening library("libEGL.so.1", "the EGL library");
#define VZ_EGL_FIND(name) library.Find("egl" #name, opened.functions.name);
            VZ_EGL_FUNCTIONS(VZ_EGL_FIND)
#undef VZ_EGL_FIND
            opened.error = library.Error();
            return opened;
        }

        OpenedFunctions<GlFunctions> OpenGl()
        {
            OpenedFunctions<GlFunctions> opened;
            LibraryOpening library("libGLESv2.so.2", "the OpenGL ES library");
#define VZ_GL_FIND(name) library.Find("gl" #name, opened.functions.name);
            VZ_GL_FUNCTIONS(VZ_GL_FIND)
#undef VZ_GL_FIND
            opened.error = library.Error();
            return opened;
        }

        const OpenedFunctions<EglFunctions>& EglLibrary()
        {
            static const OpenedFunctions<EglFunctions> s_Opened = OpenEgl();
            return s_Opened;
        }

        const OpenedFunctions<GlFunctions>& GlLibrary()
        {
            static const OpenedFunctions<GlFunctions> s_Opened = OpenGl();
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
