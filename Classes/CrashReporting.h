#pragma once

// The shell's crash-report hook, first of its set-up: the engine's crash
// callback, the crash reporter switched on, a report an earlier run left
// saved where the engine's report upload finds it, and uncaught exceptions
// logged.

// The hook; called once by the shell's first set-up.
void IosShellInitCrashReporting();
// Installed as the process's handler of uncaught exceptions (std::terminate):
// logs the exception's type, reason and call stack, then hands over to the
// handler that was installed before.
void IosShellUncaughtExceptionHandler();
// Ends the process at once with a trap; the engine calls it after writing
// its crash information.
[[noreturn]] void IosShellForceCrash();

// For tests: where the "log" messages go (null: the system log).
void IosShellSetCrashReportLog(void (*log)(const char* line));
