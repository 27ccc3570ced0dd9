/*
 * Opens a shared library with dlopen and looks up its functions, keeping the first failure as text
 * for the caller to report or end the program with.
 */
#include "Platform/AppShell/LibraryFunctions.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace appshell
{
    LibraryOpening::LibraryOpening(const char* file, const char* what) : m_What(what)
    {
        // Kept for the process: what the library starts (threads, handlers,
        // driver state) outlives any one caller.
        m_Library = dlopen(file, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (m_Library == nullptr)
        {
            // dlerror clears its message when read, so it is called once and the result kept.
            const char* reason = dlerror();
            m_Error = m_What + " cannot be opened: " + (reason != nullptr ? reason : file);
        }
    }

    void* LibraryOpening::FindSymbol(const char* name)
    {
        if (m_Library == nullptr)
            return nullptr;
        void* symbol = dlsym(m_Library, name);
        // Later missing names do not overwrite the first reason.
        if (symbol == nullptr && m_Error.empty())
            m_Error = m_What + " has no " + name;
        return symbol;
    }

    void EndForMissingLibrary(const std::string& reason)
    {
        std::fprintf(stderr, "%s\n", reason.c_str());
        std::abort();
    }
}
