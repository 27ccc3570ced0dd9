/*
 * Turns managed exceptions and stack traces into log text. LogScriptingException gathers message
 * and trace through GetScriptingExceptionInfo, which calls a managed utility, and reports them as
 * one entry; ScriptingManagedStackTraceHook obtains the current trace for an ordinary log message
 * in a similar way. Both paths use CleanStackTrace, which finds the project folder and leaves the
 * line-by-line work to CleanStackTraceWithProjectFolder. An exception thrown by the managed
 * utility is reported as plain text, and the trace stays empty or untouched.
 */
#include "Runtime/Scripting/ScriptingExceptionReport.h"

#include <cstring>

#include "Runtime/File/GlobalFileSystem.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLoadedAssemblies.h"
#include "Runtime/Scripting/ScriptingLookup.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/StringFormat.h"

// Yields empty text for an empty exception or one without a class, so callers can append the
// result unchecked.
static const char* ClassNameOf(const ScriptingExceptionPtr& exception)
{
    return exception && exception->GetClass() ? exception->GetClass()->Name().c_str() : "";
}

void GetScriptingExceptionInfo(const ScriptingExceptionPtr& exception, ScriptingExceptionInfo& info)
{
    // Resetting first means the early returns below hand back defaults, with empty texts and line
    // -1, not data from an earlier exception.
    info = ScriptingExceptionInfo();
    ScriptingLoadedAssemblies* assemblies = GetScriptingLoadedAssemblies();
    if (assemblies == nullptr || assemblies->IsBeingDestroyed())
        return;
    ScriptingMethodPtr extract =
        FindScriptingMethod("VezozEngine.CoreModule.dll", "VezozEngine", "StackTraceUtility", "ExtractStringFromExceptionInternal");
    if (extract == nullptr)
        return;

    ScriptingStringPtr message;
    ScriptingStringPtr stackTrace;
    ScriptingInvocation invocation(extract);
    invocation.logException = false;
    invocation.AddObject(exception);
    // The managed method writes both strings through these addresses, so the locals must outlive
    // Invoke.
    invocation.AddOutArgument(&message);
    invocation.AddOutArgument(&stackTrace);
    ScriptingExceptionPtr failure;
    invocation.Invoke(&failure);
    if (failure)
    {
        core::string text("Couldn't extract exception string from exception (another exception of class '");
        text += ClassNameOf(failure);
        text += "' was thrown while processing the stack trace)";
        ErrorString(text);
        return;
    }
    if (message)
        info.message = ScriptingStringToUTF8(message);
    if (stackTrace)
        info.stackTrace = ScriptingStringToUTF8(stackTrace);
    info.strippedStackTrace = CleanStackTrace(info.stackTrace);
}

void LogScriptingException(const ScriptingExceptionPtr& exception, int32_t contextInstanceID, const char* prefix)
{
    ScriptingExceptionInfo info;
    GetScriptingExceptionInfo(exception, info);
    core::string message;
    if (prefix != nullptr)
        message = prefix;
    message += info.message;

    LogEntry entry = {};
    // The entry borrows character pointers from message and info, so both must stay alive and
    // unchanged until ReportLogEntry returns.
    entry.message = message.c_str();
    entry.exceptionClassName = ClassNameOf(exception);
    entry.strippedStackTrace = info.strippedStackTrace.c_str();
    entry.stackTrace = info.stackTrace.c_str();
    entry.errorNumber = info.errorNumber;
    entry.file = info.file.c_str();
    entry.line = info.line;
    entry.mode = kScriptingExceptionLogMode;
    entry.instanceID = contextInstanceID;
    entry.identifier = 0;
    entry.notifyCallbacks = true;
    ReportLogEntry(entry);
}

void ScriptingManagedStackTraceHook(const core::string& /*message*/, core::string& strippedStackTrace, core::string& stackTrace,
                                    int /*errorNumber*/, core::string& file, int* line, uint32_t mode, int32_t /*instanceID*/)
{
    // The trace comes from a managed call, which needs a thread attached to the runtime; otherwise
    // the caller's strings stay as they were.
    if ((mode & kLogModeDontExtractStacktrace) != 0 || !ScriptingThreadIsAttached())
        return;
    ScriptingClassPtr utility = FindScriptingClass("VezozEngine.dll", "VezozEngine", "StackTraceUtility");
    ScriptingMethodPtr extract = ScriptingFindMethodByName(utility, "ExtractStackTrace", 0);
    if (extract == nullptr)
        return;
    ScriptingInvocation invocation(extract);
    invocation.logException = false;
    ScriptingExceptionPtr failure;
    ScriptingStringPtr trace = invocation.InvokeString(&failure);
    if (failure)
    {
        PrintConsole("Failed to extract du2ved stacktrace from Log message\n");
        return;
    }
    stackTrace = ScriptingStringToUTF8(trace);
    if (stackTrace.empty())
        return;
    if ((mode & 0x4000) == 0)
        stackTrace = FormatString("%s\n[%s line %d]", stackTrace.c_str(), file.c_str(), line ? *line : 0);
    strippedStackTrace = CleanStackTrace(stackTrace);
}

static bool StartsWith(const core::string& s, const char* prefix)
{
    const size_t n = std::strlen(prefix);
    return s.size() >= n && std::memcmp(s.c_str(), prefix, n) == 0;
}

static bool IsEngineFrame(const core::string& line)
{
    return StartsWith(line, "VezozEditor.") || StartsWith(line, "VezozEngine.") || StartsWith(line, "System.") ||
           StartsWith(line, "VezozScript.Lang.") || StartsWith(line, "Boo.Lang.");
}

core::string CleanStackTraceWithProjectFolder(const core::string& stackTrace, const core::string& projectFolder)
{
    // Empty lines are dropped while splitting, so the look-ahead to the next line below does not
    // land on one.
    dynamic_array<core::string> lines(kMemTempAlloc);
    size_t start = 0;
    while (start <= stackTrace.size())
    {
        size_t end = stackTrace.find('\n', start);
        if (end == core::string::npos)
            end = stackTrace.size();
        if (end > start)
            lines.push_back(stackTrace.substr(start, end - start));
        start = end + 1;
    }

    core::string result;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        core::string line = Trim(lines[i], " \t\r");
        if (line.empty() || StartsWith(line, "\n") || StartsWith(line, "in (unmanaged)"))
            continue;
        // This frame and everything after it are left out.
        if (StartsWith(line, "VezozEditor.EditorGUIUtility:RenderGameViewCameras"))
            break;
        // The last line of the trace is exempt: an engine frame there keeps its location.
        // Elsewhere, an engine frame followed by a script frame is cut from " (at" on.
        if (IsEngineFrame(line) && i + 1 < lines.size())
        {
            // A run of engine frames shows only its last frame, without location.
            if (IsEngineFrame(lines[i + 1]))
                continue;
            size_t at = line.find(" (at");
            if (at != core::string::npos)
                line.resize(at);
        }
        if (line.find("(wrapper managed-to-native)") != core::string::npos ||
            line.find("(wrapper delegate-invoke)") != core::string::npos ||
            line.find("at <0x00000> <unknown method>") != core::string::npos)
            continue;
        if (line.front() == '[' && line.back() == ']')
            continue;
        if (StartsWith(line, "at "))
            line.erase(0, 3);
        // With project folder "/proj/", "Player.Update () [0x00012] in /proj/Assets/P.cs:7" loses
        // the bracketed offset, which leaves two spaces before "in". Then the folder goes, and the
        // five characters "  in " become " (at ", giving "Player.Update () (at Assets/P.cs:7)".
        size_t offset = line.find("[0x");
        if (offset != core::string::npos)
        {
            size_t close = line.find("]", offset);
            if (close != core::string::npos)
                line.erase(offset, close - offset + 1);
        }
        ReplaceAll(line, "  in <filename unknown>:0", "");
        // Slashes are unified before the folder is removed, because CleanStackTrace supplies it
        // with forward slashes.
        ReplaceAll(line, "\\", "/");
        if (!projectFolder.empty())
            ReplaceAll(line, projectFolder.c_str(), "");
        size_t in = line.rfind("  in ");
        if (in != core::string::npos)
        {
            line.replace(in, 5, " (at ");
            line += ")";
        }
        result += line;
        result += "\n";
    }
    return result;
}

core::string CleanStackTrace(const core::string& stackTrace)
{
    core::string projectFolder;
    if (GlobalFileSystem* fs = GetFileSystem())
    {
        projectFolder = fs->GetCurrentDirectory();
        // An empty folder must stay empty: with the slash appended it would become "/" and strip
        // every slash from the paths.
        if (!projectFolder.empty())
        {
            projectFolder += "/";
            ReplaceAll(projectFolder, "\\", "/");
        }
    }
    return CleanStackTraceWithProjectFolder(stackTrace, projectFolder);
}
