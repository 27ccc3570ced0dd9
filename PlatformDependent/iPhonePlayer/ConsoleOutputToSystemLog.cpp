#include "PlatformDependent/iPhonePlayer/ConsoleOutputToSystemLog.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <syslog.h>
#include <time.h>
#include <vector>

#include "PlatformDependent/iPhonePlayer/DisplayBridge.h"
#include "Runtime/Logging/LogSystem.h"

static int SystemLogPriority(int level)
{
    switch (level)
    {
        case kLogOutputError:
        case kLogOutputAssert:
            return LOG_ERR;
        case kLogOutputWarning:
            return LOG_WARNING;
        default:
            return LOG_NOTICE;
    }
}

SystemLogWatch::SystemLogWatch(const char* socketPath) : m_Path(socketPath) {}

bool SystemLogWatch::Listening(int64_t nowNs)
{
    if (nowNs >= m_NextLookNs.load(std::memory_order_relaxed))
    {
        struct stat info;
        m_Listening.store(::stat(m_Path, &info) == 0 && S_ISSOCK(info.st_mode), std::memory_order_relaxed);
        m_NextLookNs.store(nowNs + kLookIntervalNs, std::memory_order_relaxed);
    }
    return m_Listening.load(std::memory_order_relaxed);
}

namespace
{
    // A hook that was in place before the mirror (a driven run's log file):
    // it still decides what reaches standard output.
    std::atomic<LogOutputHook> s_NextHook{nullptr};

    // With nobody listening the C library makes, fails to connect and closes
    // a socket for every line and drops it: a headless run's few hundred
    // lines cost more than its saves' files. The socket is looked for now
    // and then instead.
    SystemLogWatch s_SystemLogSocket("/dev/log");

    int64_t MonotonicNs()
    {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
    }
}

bool ConsoleOutputToSystemLog(int level, const char* format, va_list args)
{
    const LogOutputHook next = s_NextHook.load();
    const bool listening = s_SystemLogSocket.Listening(MonotonicNs());
    if (next == nullptr)
    {
        if (listening)
            vsyslog(SystemLogPriority(level), format, args);
        return true;
    }
    if (listening)
    {
        va_list copy;
        va_copy(copy, args);
        vsyslog(SystemLogPriority(level), format, copy);
        va_end(copy);
    }
    return next(level, format, args);
}

bool ParseTracedState(const char* text, size_t size, bool& traced)
{
    // Lines of "Name:\tvalue"; the tracer's is "TracerPid:\t<pid>", 0 for none.
    static const char kTracer[] = "TracerPid:";
    const size_t tracerLength = sizeof(kTracer) - 1;
    size_t line = 0;
    while (line < size)
    {
        const char* end = static_cast<const char*>(std::memchr(text + line, '\n', size - line));
        const size_t length = end != nullptr ? (size_t)(end - (text + line)) : size - line;
        if (length >= tracerLength && std::memcmp(text + line, kTracer, tracerLength) == 0)
        {
            // The number after the name and its blanks; anything else counts as 0.
            long pid = 0;
            for (size_t k = tracerLength; k < length; ++k)
            {
                const char c = text[line + k];
                if (c == ' ' || c == '\t')
                    continue;
                if (c < '0' || c > '9')
                    break;
                pid = pid < 100000000 ? pid * 10 + (c - '0') : pid;
            }
            traced = pid != 0;
            return true;
        }
        line += length + 1;
    }
    return false;
}

bool ReadTracedState(const char* statusPath, bool& traced)
{
    FILE* status = std::fopen(statusPath, "r");
    if (status == nullptr)
        return false;
    // The record is a few kilobytes; its tracer line comes early.
    std::vector<char> text(64 * 1024);
    const size_t size = std::fread(text.data(), 1, text.size(), status);
    std::fclose(status);
    return ParseTracedState(text.data(), size, traced);
}

bool IsDebuggerAttached()
{
    bool traced = false;
    return ReadTracedState("/proc/self/status", traced) && traced;
}

bool InstallConsoleOutputToSystemLog(const char* statusPath)
{
    bool traced = false;
    // Without the process's own record the shell cannot start as it should.
    if (!ReadTracedState(statusPath, traced))
    {
        IosPlayerFatalCheckFailed("junk == 0", "isDebuggerAttachedToConsole", __FILE__, __LINE__);
        return false;
    }
    if (traced)
        return false;
    if (const LogOutputHook previous = GetLogOutputHook(); previous != &ConsoleOutputToSystemLog)
        s_NextHook.store(previous);
    SetLogOutputHook(ConsoleOutputToSystemLog);
    return true;
}
