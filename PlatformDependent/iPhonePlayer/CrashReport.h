#pragma once

// The shell's crash-report record: what the crash report of this process
// holds beyond the native state. A managed exception recorded here is the
// reason for the abnormal end that follows.

#include <string>

struct IosCrashReportManagedException
{
    std::string type;
    std::string message;
    std::string stackTrace;
};

// Keeps copies of the three texts, marks the record as holding a managed
// exception and writes it to standard error, where the crash report of this
// platform is collected.
void IosCrashReportRecordManagedException(const char* type, const char* message, const char* stackTrace);
bool IosCrashReportHasManagedException();
IosCrashReportManagedException IosCrashReportGetManagedException();

// The engine's side of the crash reporter the shell enables: the folder the
// shell saves pending reports into ("CrashReports" in the caches folder),
// and the crash callback that appends the recorded managed exception to the
// live report while the process is crashing (installed once; a second call
// logs "Crash callback already added!").
std::string IosPlayerCrashReportsPath();
void IosPlayerInstallCrashCallback();
