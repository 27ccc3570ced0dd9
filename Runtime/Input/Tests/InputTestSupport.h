#pragma once

#include <cstdarg>
#include <string>
#include <vector>

#include "Runtime/Logging/LogSystem.h"

// Collects the engine's log messages while it lives.
class InputLogCapture
{
public:
    InputLogCapture();
    ~InputLogCapture();
    std::vector<std::string> messages;

private:
    static void Capture(void* userData, const LogEntry& entry, LogType, bool);
};

// Collects the console output (PrintConsole) while it lives; nothing of it
// reaches standard output.
class InputConsoleCapture
{
public:
    InputConsoleCapture();
    ~InputConsoleCapture();
    static std::vector<std::string>& Lines();

private:
    static bool Capture(int level, const char* format, va_list args);
};
