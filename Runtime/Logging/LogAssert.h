/*
 * Wraps a message and a mode into a LogEntry and passes it to ReportLogEntry. The short macros
 * choose the mode, VZ_LOG_MESSAGE adds the line, and LogMessageText reduces either kind of message
 * to a C string.
 */
#pragma once

// Helper macros over ReportLogEntry. Messages may be C strings or engine
// strings. Call sites give their line and leave the file name empty.

#include "Runtime/Logging/LogSystem.h"

inline const char* LogMessageText(const char* message) { return message; }
// Returns a pointer into the message. A temporary passed to a macro lives until the full
// expression ends, so it outlasts the report.
template<typename S>
inline const char* LogMessageText(const S& message) { return message.c_str(); }

inline void ReportLogMessage(const char* message, uint32_t mode, int32_t line, int32_t instanceID = 0)
{
    LogEntry entry = MakeLogEntry(message, mode, line, instanceID);
    ReportLogEntry(entry);
}

// A macro because __LINE__ must expand at the call site.
#define VZ_LOG_MESSAGE(message, mode, instanceID) \
    ReportLogMessage(LogMessageText(message), (mode), __LINE__, (instanceID))

#define ErrorString(message) VZ_LOG_MESSAGE(message, kLogModeError, 0)
#define WarningString(message) VZ_LOG_MESSAGE(message, kLogModeScriptingWarning, 0)
#define LogString(message) VZ_LOG_MESSAGE(message, kLogModeLog, 0)
#define FatalErrorString(message) VZ_LOG_MESSAGE(message, kLogModeFatalError, 0)
#define ErrorStringWithInstanceID(message, instanceID) VZ_LOG_MESSAGE(message, kLogModeError, instanceID)
#define WarningStringWithInstanceID(message, instanceID) VZ_LOG_MESSAGE(message, kLogModeScriptingWarning, instanceID)
#define LogStringWithInstanceID(message, instanceID) VZ_LOG_MESSAGE(message, kLogModeLog, instanceID)

// Stays active when VZ_ASSERTIONS_OFF disables Assert.
#define ErrorIf(condition) do { if (condition) ErrorString("Error: " #condition); } while (0)

#if defined(VZ_ASSERTIONS_OFF)
// The Release build: the condition is still compiled, never evaluated.
#define AssertMsg(condition, message) \
    do { (void)sizeof(!(condition)); (void)sizeof(message); } while (0)
#else
#define AssertMsg(condition, message) \
    do { if (!(condition)) VZ_LOG_MESSAGE(message, kLogModeAssert, 0); } while (0)
#endif
// The condition's source text becomes the message: Assert(a > 0) reports "Condition is false: a >
// 0".
#define Assert(condition) AssertMsg(condition, "Condition is false: " #condition)
#define AssertFormatMsg(condition, message) AssertMsg(condition, message)
