#include "PlatformDependent/iPhonePlayer/CrashReport.h"

#include <cstdio>
#include <mutex>

namespace
{
    std::mutex s_Mutex;
    bool s_HasManagedException = false;
    IosCrashReportManagedException s_ManagedException;
}

void IosCrashReportRecordManagedException(const char* type, const char* message, const char* stackTrace)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    s_ManagedException.type = type ? type : "";
    s_ManagedException.message = message ? message : "";
    s_ManagedException.stackTrace = stackTrace ? stackTrace : "";
    s_HasManagedException = true;
    std::fprintf(stderr, "Crash report: managed exception %s: %s\n%s\n", s_ManagedException.type.c_str(),
                 s_ManagedException.message.c_str(), s_ManagedException.stackTrace.c_str());
    std::fflush(stderr);
}

bool IosCrashReportHasManagedException()
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    return s_HasManagedException;
}

IosCrashReportManagedException IosCrashReportGetManagedException()
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    return s_ManagedException;
}
