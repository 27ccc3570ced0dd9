#include "PlatformDependent/iPhonePlayer/ConsoleOutputToSystemLog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <syslog.h>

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

bool ConsoleOutputToSystemLog(int level, const char* format, va_list args)
{
    vsyslog(SystemLogPriority(level), format, args);
    return true;
}

bool ReadTracedState(const char* statusPath, bool& traced)
{
    FILE* status = std::fopen(statusPath, "r");
    if (status == nullptr)
        return false;
    char line[256];
    bool found = false;
    while (!found && std::fgets(line, sizeof(line), status) != nullptr)
    {
        if (std::strncmp(line, "TracerPid:", 10) == 0)
        {
            traced = std::strtol(line + 10, nullptr, 10) != 0;
            found = true;
        }
    }
    std::fclose(status);
    return found;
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
    SetLogOutputHook(ConsoleOutputToSystemLog);
    return true;
}
