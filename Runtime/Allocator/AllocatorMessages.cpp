/*
 * Sends allocator messages, plain or formatted, to the log and other text to the console.
 */
#include "Runtime/Allocator/AllocatorMessages.h"

#include <cstdarg>
#include <cstdio>

#include "Runtime/Logging/LogSystem.h"

void ReportAllocatorMessage(const char* message, int mode)
{
    ReportLogEntry(MakeLogEntry(message, static_cast<uint32_t>(mode)));
}

void ReportAllocatorMessageFormat(int mode, const char* format, ...)
{
    // Longer text is cut to 511 characters.
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    ReportAllocatorMessage(buffer, mode);
}

void PrintAllocatorConsole(const char* text)
{
    // Passed as an argument, not as the format.
    PrintConsole("%s", text);
}
