/*
 * Opens a library by name and keeps the first failure as text until Complete prints it and aborts.
 * Call Complete after the last Find and before using any slot.
 */
#include "game/plugin-helpers/SystemLibrary.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace Game::PluginHelpers
{
    SystemLibrary::SystemLibrary(const char* file)
    {
        m_Library = dlopen(file, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (m_Library == nullptr)
        {
            const char* reason = dlerror();
            m_Error = reason != nullptr ? reason : std::string(file) + " cannot be opened";
        }
    }

    void* SystemLibrary::FindSymbol(const char* name)
    {
        if (m_Library == nullptr)
            return nullptr;
        // A failed open returned above, so its reason stays; among missing symbols only the first
        // is recorded.
        void* symbol = dlsym(m_Library, name);
        if (symbol == nullptr && m_Error.empty())
            m_Error = std::string("a system library has no ") + name;
        return symbol;
    }

    void SystemLibrary::Complete() const
    {
        if (m_Error.empty())
            return;
        std::fprintf(stderr, "%s\n", m_Error.c_str());
        std::abort();
    }
}
