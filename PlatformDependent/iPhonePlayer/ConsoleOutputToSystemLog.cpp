#include "PlatformDependent/iPhonePlayer/ConsoleOutputToSystemLog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <syslog.h>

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

bool IsDebuggerAttached()
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr)
        return false;
    char line[256];
    bool attached = false;
    while (std::fgets(line, sizeof(line), status) != nullptr)
    {
        if (std::strncmp(line, "TracerPid:", 10) == 0)
        {
            attached = std::strtol(line + 10, nullptr, 10) != 0;
            break;
        }
    }
    std::fclose(status);
    return attached;
}

bool InstallConsoleOutputToSystemLog()
{
    if (IsDebuggerAttached())
        return false;
    SetLogOutputHook(ConsoleOutputToSystemLog);
    return true;
}
