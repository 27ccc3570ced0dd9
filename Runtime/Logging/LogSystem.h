#pragma once

// Every engine error, warning, assertion, exception and message travels as
// one LogEntry through ReportLogEntry.

#include <cstdarg>
#include <cstdint>

namespace core
{
    template<typename T> struct StringStorageDefault;
    template<typename T, typename Storage> class basic_string;
    typedef basic_string<char, StringStorageDefault<char> > string;
}

// Bits of LogEntry::mode.
enum LogMessageMode : uint32_t
{
    kLogModeError = 0x1,
    kLogModeAssert = 0x2,
    kLogModeLog = 0x4,
    kLogModeFatal = 0x10,
    kLogModeAssetImportError = 0x40,
    kLogModeAssetImportWarning = 0x80,
    kLogModeScriptingError = 0x100,
    kLogModeScriptingWarning = 0x200,
    kLogModeScriptingLog = 0x400,
    kLogModeScriptCompileError = 0x800,
    kLogModeScriptCompileWarning = 0x1000,
    kLogModeStickyError = 0x2000,
    kLogModeIgnoredBit = 0x8000,
    kLogModeScriptingException = 0x20000,
    kLogModeDontExtractStacktrace = 0x40000,
    kLogModeScriptingAssertion = 0x200000,
    kLogModeStacktraceIsPostprocessed = 0x400000,

    kLogModeErrorMask = 0x2951,
    kLogModeAssertMask = 0x2 | 0x200000,
    kLogModeWarningMask = 0x1280,

    // Modes used by call sites.
    kLogModeFatalError = 0x11,
};

// Index of every per-type table; names as the command line spells them.
enum LogType : int32_t
{
    kLogTypeError = 0,
    kLogTypeAssert = 1,
    kLogTypeWarning = 2,
    kLogTypeLog = 3,
    kLogTypeException = 4,
    kLogTypeDebug = 5,
    kLogTypeCount = 6,
};

enum StackTraceLogType : int32_t
{
    kStackTraceNotSet = -1,
    kStackTraceNone = 0,
    kStackTraceScriptOnly = 1,
    kStackTraceFull = 2,
};

// Console output levels.
enum LogOutputLevel : int32_t
{
    kLogOutputError = 0,
    kLogOutputAssert = 1,
    kLogOutputWarning = 2,
    kLogOutputLog = 3,
    kLogOutputDebug = 4,
    kLogOutputConsole = 5,
};

// Filled by the caller on its stack. Text fields of call sites are never
// null: fields without content point at empty text.
struct LogEntry
{
    const char* message;
    const char* exceptionClassName;
    const char* strippedStackTrace;
    const char* stackTrace;
    int32_t errorNumber;
    const char* file;
    int32_t line;
    uint32_t mode;
    int32_t instanceID;
    uint32_t reserved;
    int64_t identifier;
    bool notifyCallbacks;
};

// A call-site entry: every text empty except the message.
LogEntry MakeLogEntry(const char* message, uint32_t mode, int32_t line = 0, int32_t instanceID = 0, int32_t errorNumber = 0);

LogType LogTypeFromMode(uint32_t mode);
// "Error", "Assert", "Warning", "Log", "Exception", "Debug".
const char* GetLogTypeName(LogType type);

void ReportLogEntry(const LogEntry& entry);
void PrintLogEntry(const LogEntry& entry);

// Reports the message only the first time {message, mode, instance id} is seen.
void LogMessageOnce(const core::string& message, uint32_t mode, int32_t instanceID);
void ClearLogMessageOnceSet();
// Creates and destroys the log-once set; the init and clean-up lists call these.
void CreateLogMessageOnceSet();
void DestroyLogMessageOnceSet();

// Plain printf-style console output at level 5.
void PrintConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogOutputDispatch(int level, const char* format, va_list args);

// Log handlers: a list of functions (level, format, argument list).
typedef void (*LogHandlerFunction)(int level, const char* format, va_list args);
void InvokeLogHandlers(int level, const char* format, ...);
void AddLogHandler(LogHandlerFunction handler);
void RemoveLogHandler(LogHandlerFunction handler);
// The end of player shut-down: frees the handler list and the module's second
// block (under "Log"); the output hook stays, so console output still
// reaches it and standard output.
void CleanupLogging();
bool LogHandlerListExists();
bool LogSecondBlockExists();
// The calling thread's nesting depth of PrintLogEntry, and its holder (which
// the clean-up pass resets, so every thread reads 0 again).
class ThreadLocalValue;
ThreadLocalValue& GetLogDepthHolder();
int GetLogDepth();

// Output hook of the platform layer: returns false to suppress the write to
// standard output.
typedef bool (*LogOutputHook)(int level, const char* format, va_list args);
void SetLogOutputHook(LogOutputHook hook);
// The hook in place (null for none), so a later one can pass lines on to it.
LogOutputHook GetLogOutputHook();

typedef void (*ManagedStackTraceHook)(const core::string& message, core::string& strippedStackTrace,
    core::string& stackTrace, int errorNumber, core::string& file, int* line, uint32_t mode, int32_t instanceID);
void SetManagedStackTraceHook(ManagedStackTraceHook hook);

// Log callbacks (the engine-wide callback list); the main-thread flag tells
// whether the reporting thread is the main thread.
typedef void (*LogEntryCallback)(const LogEntry& entry, LogType type, bool isMainThread);
typedef void (*LogEntryCallbackWithUserData)(void* userData, const LogEntry& entry, LogType type, bool isMainThread);
void RegisterLogCallback(LogEntryCallback callback);
void RegisterLogCallback(LogEntryCallbackWithUserData callback, void* userData);
void UnregisterLogCallback(LogEntryCallback callback);
void UnregisterLogCallback(LogEntryCallbackWithUserData callback, void* userData);

void SetStackTraceLogTypeAll(int value);
void SetStackTraceLogType(LogType type, int value);
void SetStackTraceLogTypeDefault(LogType type, int value);
int GetStackTraceLogType(LogType type);
int GetRequestedStackTraceLogType(LogType type);
// Back to the start-up tables: nothing requested, effective Error, Assert,
// Warning, Exception and Debug ScriptOnly, Log None.
void ResetStackTraceLogTypes();

// Prints a long text line by line, each piece at most maximumLineLength
// characters (-1 means 1023).
void DumpLongTextToConsole(const char* text, int maximumLineLength = -1);

// Fatal entries end the process. Tests install a hook that is called instead,
// after the entry has been printed, so that fatal reports return and can be
// observed. A null hook restores ending the process.
typedef void (*FatalLogEntryHook)(const LogEntry& entry);
void SetFatalLogEntryHook(FatalLogEntryHook hook);
FatalLogEntryHook GetFatalLogEntryHook();
