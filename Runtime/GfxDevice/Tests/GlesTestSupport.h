/*
 * Gives a test scoped control of two process-wide settings, the command line and the log output
 * hook. Each class sets its own in the constructor and undoes it in the destructor, so an object
 * must live across the code it is meant to affect.
 */
#pragma once

// Small helpers of the OpenGL ES layer's tests: command-line switches for one
// scope, and the plain console output written while a capture lives.

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Utilities/Argv.h"

class ScopedGlesSwitches
{
public:
    // Names without the leading minus sign, e.g. "force-clamped".
    explicit ScopedGlesSwitches(std::vector<std::string> names)
        : m_PreviousArgc(GetArgc()), m_PreviousArgv(GetArgv())
    {
        m_Storage.push_back("test");
        for (const std::string& name : names)
            m_Storage.push_back("-" + name);
        // A second pass, because growing m_Storage can move its strings and leave earlier c_str()
        // pointers dangling.
        for (const std::string& s : m_Storage)
            m_Pointers.push_back(s.c_str());
        SetupArgv((int)m_Pointers.size(), m_Pointers.data());
    }
    ~ScopedGlesSwitches() { SetupArgv(m_PreviousArgc, m_PreviousArgv); }
    ScopedGlesSwitches(const ScopedGlesSwitches&) = delete;
    ScopedGlesSwitches& operator=(const ScopedGlesSwitches&) = delete;

private:
    int m_PreviousArgc;
    const char* const* m_PreviousArgv;
    std::vector<std::string> m_Storage;
    std::vector<const char*> m_Pointers;
};

class ConsoleCapture
{
public:
    ConsoleCapture()
    {
        s_Current = this;
        SetLogOutputHook(&Hook);
    }
    ~ConsoleCapture()
    {
        // Clears the hook without restoring an earlier one, so captures must not overlap.
        SetLogOutputHook(nullptr);
        s_Current = nullptr;
    }
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    std::vector<std::string> lines;
    size_t Count(const std::string& line) const
    {
        size_t n = 0;
        for (const std::string& l : lines)
            n += l == line;
        return n;
    }

private:
    static bool Hook(int, const char* format, va_list args)
    {
        // Longer output is cut to 4095 characters. A line keeps its newline, so Count needs it in
        // the text it compares.
        char text[4096];
        std::vsnprintf(text, sizeof(text), format, args);
        if (s_Current != nullptr)
            s_Current->lines.push_back(text);
        return false;
    }
    static inline ConsoleCapture* s_Current = nullptr;
};
