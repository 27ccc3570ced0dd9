#pragma once

// The shell's console mirror: every console line also goes to the system log.

#include <cstdarg>

// Console output hook of the application shell: mirrors every console line
// to the system log and lets it through to standard output as well.
bool ConsoleOutputToSystemLog(int level, const char* format, va_list args);

// True while a debugger is tracing the process.
bool IsDebuggerAttached();

// Start-up step of the application shell: installs ConsoleOutputToSystemLog
// with SetLogOutputHook unless a debugger is attached (the debugger shows
// standard output already). Returns whether the hook was installed.
bool InstallConsoleOutputToSystemLog();
