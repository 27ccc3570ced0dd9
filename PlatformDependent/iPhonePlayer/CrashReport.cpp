#include "PlatformDependent/iPhonePlayer/CrashReport.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <syslog.h>
#include <unistd.h>

#include "Platform/AppShell/CrashReporter.h"

namespace
{
    std::mutex s_Mutex;
    bool s_HasManagedException = false;
    IosCrashReportManagedException s_ManagedException;

    bool s_CallbackInstalled = false;
    // The live report's path, kept for the crash, when nothing may allocate.
    char s_LiveReportPath[1024] = {};

    void Write(int fd, const void* bytes, size_t size)
    {
        appshell::CrashReporter::WriteAll(fd, bytes, size);
    }

    size_t VarintSize(uint64_t value)
    {
        size_t n = 1;
        for (; value >= 0x80; value >>= 7)
            ++n;
        return n;
    }

    void WriteVarint(int fd, uint64_t value)
    {
        uint8_t bytes[10];
        size_t n = 0;
        for (; value >= 0x80; value >>= 7)
            bytes[n++] = (uint8_t)(value | 0x80);
        bytes[n++] = (uint8_t)value;
        Write(fd, bytes, n);
    }

    size_t StringFieldSize(const std::string& text)
    {
        return 1 + VarintSize(text.size()) + text.size();
    }

    void WriteStringField(int fd, uint8_t field, const std::string& text)
    {
        const uint8_t tag = (uint8_t)(field * 8 + 2);
        Write(fd, &tag, 1);
        WriteVarint(fd, text.size());
        Write(fd, text.data(), text.size());
    }

    // Runs while the process is crashing: the managed exception that caused
    // it goes into the live report as its field 10.
    void AppendEngineSections(void*)
    {
        if (!s_CallbackInstalled)
            return;
        const int fd = ::open(s_LiveReportPath, O_WRONLY | O_APPEND);
        if (fd < 0)
        {
            syslog(LOG_ERR, "Could not open the crashlog output file");
            return;
        }
        if (s_HasManagedException)
        {
            const IosCrashReportManagedException& e = s_ManagedException;
            const size_t length = StringFieldSize(e.type) + StringFieldSize(e.message) + StringFieldSize(e.stackTrace);
            const uint8_t tag = 0x52;
            Write(fd, &tag, 1);
            WriteVarint(fd, length);
            WriteStringField(fd, 1, e.type);
            WriteStringField(fd, 2, e.message);
            WriteStringField(fd, 3, e.stackTrace);
        }
        ::fsync(fd);
        ::close(fd);
    }
}

std::string IosPlayerCrashReportsPath()
{
    const std::string caches = appshell::CrashReporter::Shared().CachesFolder();
    return caches.empty() ? caches : caches + "/CrashReports";
}

void IosPlayerInstallCrashCallback()
{
    if (s_CallbackInstalled)
    {
        syslog(LOG_NOTICE, "Crash callback already added!");
        return;
    }
    s_CallbackInstalled = true;
    appshell::CrashReporter& reporter = appshell::CrashReporter::Shared();
    std::snprintf(s_LiveReportPath, sizeof(s_LiveReportPath), "%s", reporter.LiveReportPath().c_str());
    reporter.SetCrashCallback(&AppendEngineSections, nullptr);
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
