#pragma once

// A system library the game calls, opened at its first use rather than
// linked: a run that never reads a property list or a transfer archive never
// loads libxml2 (with ICU) or libzip. The tables keep the library's own
// declarations; a call goes through the table.

#include <string>

namespace Game::PluginHelpers
{
    // Opens one library for the rest of the process and finds its functions.
    // The library is one the game's packages install: when it or a function
    // is missing, `Complete` ends the program with the reason, as a missing
    // library at start would have.
    class SystemLibrary
    {
    public:
        explicit SystemLibrary(const char* file);

        // Sets `slot` to the named symbol, or to null (the reason kept).
        template<class Symbol>
        void Find(const char* name, Symbol& slot)
        {
            slot = reinterpret_cast<Symbol>(FindSymbol(name));
        }

        void Complete() const;

    private:
        void* FindSymbol(const char* name);

        void* m_Library = nullptr;
        std::string m_Error;
    };
}
