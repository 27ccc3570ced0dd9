#include "Platform/AppShell/SdlLibrary.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace appshell
{
    namespace
    {
        struct Opened
        {
            SdlFunctions functions;
            bool complete = false;
            std::string error;
        };

        template<class Function>
        bool Find(void* library, const char* name, Function& slot, std::string& error)
        {
            slot = reinterpret_cast<Function>(dlsym(library, name));
            if (slot == nullptr && error.empty())
                error = std::string("the window system's library has no ") + name;
            return slot != nullptr;
        }

        Opened OpenLibrary()
        {
            Opened opened;
            // Kept for the process: SDL's threads and handlers outlive any
            // one window.
            void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
            if (library == nullptr)
            {
                const char* reason = dlerror();
                opened.error = std::string("the window system's library cannot be opened: ") +
                               (reason != nullptr ? reason : "libSDL2-2.0.so.0");
                return opened;
            }
            bool complete = true;
#define VZ_SDL_FIND(name) complete &= Find(library, "SDL_" #name, opened.functions.name, opened.error);
            VZ_SDL_FUNCTIONS(VZ_SDL_FIND)
#undef VZ_SDL_FIND
            opened.complete = complete;
            return opened;
        }

        const Opened& Library()
        {
            static const Opened s_Opened = OpenLibrary();
            return s_Opened;
        }
    }

    const SdlFunctions* OpenSdl(std::string* error)
    {
        const Opened& opened = Library();
        if (!opened.complete)
        {
            if (error != nullptr)
                *error = opened.error;
            return nullptr;
        }
        return &opened.functions;
    }

    const SdlFunctions& Sdl()
    {
        std::string error;
        if (const SdlFunctions* functions = OpenSdl(&error))
            return *functions;
        std::fprintf(stderr, "%s\n", error.c_str());
        std::abort();
    }
}
