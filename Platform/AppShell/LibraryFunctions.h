#pragma once

// A system library opened at its first use rather than linked, with the
// functions a table names. A run that never needs the library never loads
// it, nor what it brings along. The tables keep the library's own
// declarations (`decltype(&::SDL_PollEvent)`); a call goes through the
// table.

#include <string>

namespace appshell
{
    // Opens one library for the rest of the process and finds its functions;
    // the first failure is kept as the reason, naming the library as `what`
    // ("the window system's library").
    class LibraryOpening
    {
    public:
        LibraryOpening(const char* file, const char* what);

        // Sets `slot` to the named function, or to null (the reason kept).
        template<class Function>
        void Find(const char* name, Function& slot)
        {
            slot = reinterpret_cast<Function>(FindSymbol(name));
        }

        // The same for the function named `prefix` + `name`.
        template<class Function>
        void Find(const char* prefix, const char* name, Function& slot)
        {
            Find((std::string(prefix) + name).c_str(), slot);
        }

        bool Complete() const { return m_Error.empty(); }
        const std::string& Error() const { return m_Error; }

    private:
        void* FindSymbol(const char* name);

        void* m_Library = nullptr;
        std::string m_What;
        std::string m_Error;
    };

    // Writes the reason and ends the program.
    [[noreturn]] void EndForMissingLibrary(const std::string& reason);

    // A table as it was opened: complete, or with the reason it is not.
    template<class Functions>
    struct OpenedFunctions
    {
        Functions functions;
        std::string error;

        // The table, or null with the reason.
        const Functions* Get(std::string* reason) const
        {
            if (error.empty())
                return &functions;
            if (reason != nullptr)
                *reason = error;
            return nullptr;
        }

        // The table; one that could not be opened ends the program with the
        // reason, as a missing library at start would have.
        const Functions& GetOrEnd() const
        {
            if (!error.empty())
                EndForMissingLibrary(error);
            return functions;
        }
    };

    // Opens `file` and has `findAll(library, functions)` find each function
    // of the table.
    template<class Functions, class FindAll>
    OpenedFunctions<Functions> OpenFunctions(const char* file, const char* what, FindAll findAll)
    {
        OpenedFunctions<Functions> opened;
        LibraryOpening library(file, what);
        findAll(library, opened.functions);
        opened.error = library.Error();
        return opened;
    }
}

// Defines `accessor()`: the table `Functions`, opened from `file` at the first
// call (from any thread), each function of the list `LIST` (an X-macro of
// names) found as `prefix` followed by its name.
#define VZ_LIBRARY_FIND(name) library.Find(kPrefix, #name, functions.name);
#define VZ_OPENED_FUNCTIONS(accessor, Functions, file, what, prefix, LIST)                                             \
    const ::appshell::OpenedFunctions<Functions>& accessor()                                                           \
    {                                                                                                                  \
        static const ::appshell::OpenedFunctions<Functions> s_Opened = ::appshell::OpenFunctions<Functions>(           \
            file, what, [](::appshell::LibraryOpening& library, Functions& functions) {                                \
                constexpr const char* kPrefix = prefix;                                                                \
                LIST(VZ_LIBRARY_FIND)                                                                                  \
            });                                                                                                        \
        return s_Opened;                                                                                               \
    }
