#pragma once

// The shell's console mirror: every console line also goes to the system log.

#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "PlatformDependent/iPhonePlayer/IosPlatformServices.h"

// Console output hook of the application shell: mirrors every console line
// to the system log and lets it through to standard output as well (or, when
// another hook was in place at its installation, as that hook decides).
// Lines go to the system log only while its socket exists (without one the
// C library drops them anyway).
bool ConsoleOutputToSystemLog(int level, const char* format, va_list args);

// Whether the system log's socket exists at the path, looked for at most once
// a second of the caller's monotonic clock: a log that starts or stops is
// seen within a second.
class SystemLogWatch
{
public:
    static constexpr int64_t kLookIntervalNs = 1000000000;
    explicit SystemLogWatch(const char* socketPath);
    bool Listening(int64_t nowNs);

private:
    const char* m_Path;
    std::atomic<int64_t> m_NextLookNs{INT64_MIN};
    std::atomic<bool> m_Listening{false};
};

// Whether the process is traced, from the kernel's status record of it
// (/proc/<pid>/status); false when the record cannot be read or has no
// tracer line.
bool ReadTracedState(const char* statusPath, bool& traced);
// The same from the record's text: false when it has no tracer line.
bool ParseTracedState(const char* text, size_t size, bool& traced);

// Start-up step of the application shell: installs ConsoleOutputToSystemLog
// with SetLogOutputHook unless a debugger is attached (the debugger shows
// standard output already). A status record that cannot be read is fatal
// ("junk == 0", through the replaceable exit). Returns whether the hook was
// installed.
bool InstallConsoleOutputToSystemLog(const char* statusPath = "/proc/self/status");
