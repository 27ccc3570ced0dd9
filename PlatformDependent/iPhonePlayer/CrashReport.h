#pragma once

// The shell's crash-report record: what the crash report of this process
// holds beyond the native state. A managed exception recorded here is the
// reason for the abnormal end that follows.

#include <cstdint>
#include <memory>
#include <string>

#include "Platform/AppShell/CrashReportFormat.h"
#include "PlatformDependent/iPhonePlayer/IosPlatformServices.h"

struct CrashReport;

struct IosCrashReportManagedException
{
    std::string type;
    std::string message;
    std::string stackTrace;
};

bool IosCrashReportHasManagedException();
IosCrashReportManagedException IosCrashReportGetManagedException();

// The engine's side of the crash reporter the shell enables: the folder the
// shell saves pending reports into ("CrashReports" in the caches folder),
// and the crash callback that appends the recorded managed exception, the
// crash reporter's recent log messages and its user metadata to the live
// report while the process is crashing (installed once; a second call logs
// "Crash callback already added!").
std::string IosPlayerCrashReportsPath();
void IosPlayerInstallCrashCallback();

// The report an earlier run left in the reports folder ("crash-pending"),
// read into a new record of the crash reporter and then deleted; null when
// there is none or it cannot be read. A file above kMaxPendingCrashReportBytes
// is refused and kept.
constexpr uint64_t kMaxPendingCrashReportBytes = 32ull << 20;
std::string IosPlayerPendingCrashReportPath();
std::unique_ptr<CrashReport> IosPlayerReadPendingCrashReport();
// The record of a parsed report: every thread and frame (frames in no image
// are "Unknown" with relative pc 0), the managed exception, the newest log
// messages the crash reporter's ring can hold and the metadata.
std::unique_ptr<CrashReport> IosPlayerConvertCrashReport(const appshell::CrashReportData& report);
// The report's first image whose range holds the address (without its tag
// bits), or null; isFirst tells whether it is the program itself.
const appshell::CrashReportData::Image* IosPlayerFindCrashImage(const appshell::CrashReportData& report, uint64_t address, bool& isFirst);

// For tests: where the system-log lines of the crash callback go (null: the
// system log).
void IosPlayerSetCrashSystemLog(void (*log)(const char* line));
