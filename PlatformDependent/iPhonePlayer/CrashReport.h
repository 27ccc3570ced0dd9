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
