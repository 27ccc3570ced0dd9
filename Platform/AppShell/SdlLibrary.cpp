#include "Platform/AppShell/SdlLibrary.h"

#include "Platform/AppShell/LibraryFunctions.h"

namespace appshell
{
    namespace
    {
        const OpenedFunctions<SdlFunctions>& Library()
        {
            static const OpenedFunctions<SdlFunctions> s_Opened = OpenFunctions<SdlFunctions>(
                "libSDL2-2.0.so.0", "the window system's library", [](LibraryOpening& library, SdlFunctions& functions) {
#define VZ_SDL_FIND(name) library.Find("SDL_" #name, functions.name);
                    VZ_SDL_FUNCTIONS(VZ_SDL_FIND)
#undef VZ_SDL_FIND
                });
            return s_Opened;
        }
    }

    const SdlFunctions* OpenSdl(std::string* error)
    {
        return Library().Get(error);
    }

    const SdlFunctions& Sdl()
    {
        return Library().GetOrEnd();
    }
}
