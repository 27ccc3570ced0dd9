#pragma once

// A managed exception escaping a call that native code made becomes one log
// entry with the exception's text and a cleaned managed stack trace. The same
// cleaning serves the managed stack traces that ordinary log messages get.

#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/CoreString.h"

struct ScriptingExceptionInfo
{
    core::string message;
    core::string strippedStackTrace;
    core::string stackTrace;
    int32_t errorNumber = 0;
    core::string file = "currently not available on du2ved";
    int32_t line = -1;
};

// Mode of an exception's log entry: scripting error, exception, stack trace supplied.
constexpr uint32_t kScriptingExceptionLogMode = 0x420100;

// Asks the core module's StackTraceUtility for the exception's text and stack
// trace (skipped without loaded assemblies or while they are torn down).
void GetScriptingExceptionInfo(const ScriptingExceptionPtr& exception, ScriptingExceptionInfo& info);
// One log entry for the exception, pointing at the context object; the
// prefix, when given, goes in front of the message.
void LogScriptingException(const ScriptingExceptionPtr& exception, int32_t contextInstanceID, const char* prefix);

// Installed with SetManagedStackTraceHook while the managed assemblies are
// loaded: fills the managed stack trace of log entries that ask for one.
void ScriptingManagedStackTraceHook(const core::string& message, core::string& strippedStackTrace, core::string& stackTrace,
                                    int errorNumber, core::string& file, int* line, uint32_t mode, int32_t instanceID);

// The engine's short form of a managed stack trace: engine frames collapse to
// the last one of a run, locations become "(at path)" relative to the project
// folder, runtime noise lines go.
core::string CleanStackTrace(const core::string& stackTrace);
// As above with the project folder given ("" removes nothing).
core::string CleanStackTraceWithProjectFolder(const core::string& stackTrace, const core::string& projectFolder);
