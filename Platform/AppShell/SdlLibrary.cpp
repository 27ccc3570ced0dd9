#include "Platform/AppShell/SdlLibrary.h"

#include "Platform/AppShell/LibraryFunctions.h"

namespace appshell
{
    namespace
    {
        VZ_OPENED_FUNCTIONS(Library, SdlFunctions, "libSDL2-2.0.so.0", "the window system's library", "SDL_", VZ_SDL_FUNCTIONS)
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
