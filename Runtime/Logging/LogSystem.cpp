/*
 * Carries log entries from a report to their listeners and the console. ReportLogEntry settles
 * which stack trace an entry gets, then PrintLogEntry hands it to the registered callbacks, the
 * log handlers and finally LogOutputDispatch, which asks the output hook and writes to stdout.
 * LogMessageOnce filters repeats through a guarded set before joining the same path. One mutex
 * guards the callbacks and the handler list, another the once-only set, while hooks and stack
 * trace settings are atomics. Listeners are called after the lock is released, so they may come
 * back into these functions.
 */
#include "Runtime/Logging/LogSystem.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/ThreadLocalValue.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/RuntimeInitialize.h"

namespace
{
    // Indexed by LogType, so the order must follow the values of that enum.
    const char* const kLogTypeNames[kLogTypeCount] = { "Error", "Assert", "Warning", "Log", "Exception", "Debug" };

    // Written at start-up, read on every report.
    std::atomic<int> s_RequestedStackTrace[kLogTypeCount] = { {-1}, {-1}, {-1}, {-1}, {-1}, {-1} };
    // The values that reports act on. s_RequestedStackTrace only remembers an explicit choice,
    // which SetStackTraceLogTypeDefault must not override.
    std::atomic<int> s_EffectiveStackTrace[kLogTypeCount] = { {1}, {1}, {1}, {0}, {1}, {1} };

    // Each hook is loaded once into a local before it is tested and called, so another thread
    // clearing it in between cannot cause a call through null.
    std::atomic<LogOutputHook> s_OutputHook{nullptr};
    std::atomic<ManagedStackTraceHook> s_ManagedStackTraceHook{nullptr};
    std::atomic<FatalLogEntryHook> s_FatalHook{nullptr};

    // Each thread's nesting depth of PrintLogEntry.
    ThreadLocalValue s_LogDepth;

    // Function-local statics so that reports made during static
    // initialisation of other units find their state built.
    Mutex& CallbackMutex()
    {
        // Allocated once and never deleted, so reports made while other statics are being
        // destroyed can still lock it.
        static Mutex* mutex = new Mutex();
        return *mutex;
    }

    // Each RegisterLogCallback overload fills one function pointer and leaves the other null;
    // PrintLogEntry picks the call by testing which is set.
    struct LogCallbackRecord
    {
        LogEntryCallback plain;
        LogEntryCallbackWithUserData withUserData;
        void* userData;
    };

    std::vector<LogCallbackRecord>& Callbacks()
    {
        static std::vector<LogCallbackRecord>* callbacks = new std::vector<LogCallbackRecord>();
        return *callbacks;
    }

    // The extra log handlers: a sentinel-headed doubly linked list, made by
    // the first AddLogHandler and released by CleanupLogging, all under "Log".
    struct LogHandlerLink
    {
        LogHandlerLink* previous;
        LogHandlerLink* next;
    };
    struct LogHandlerEntry : LogHandlerLink
    {
        LogHandlerFunction handler;
    };
    struct LogHandlerList
    {
        // An empty list is a sentinel linked to itself, so linking and unlinking need no null
        // checks, and a walk ends when it returns to this address.
        LogHandlerLink sentinel;
        size_t count;
    };
    // Guarded by CallbackMutex.
    LogHandlerList* s_LogHandlerList = nullptr;
    // The module's second block: nothing allocates it yet; released with the list.
    void* s_LogSecondBlock = nullptr;

    struct LogOnceKey
    {
        core::string message;
        uint32_t mode;
        int32_t instanceID;
    };

    // Orders by instance, then mode, and compares text only when both are equal. Message "b" with
    // instance 3 sorts before "a" with instance 5, because 3 < 5 already decides it.
    struct LogOnceLess
    {
        bool operator()(const LogOnceKey& a, const LogOnceKey& b) const
        {
            if (a.instanceID != b.instanceID)
                return a.instanceID < b.instanceID;
            if (a.mode != b.mode)
                return a.mode < b.mode;
            return core::string::Less(a.message, b.message);
        }
    };

    typedef std::set<LogOnceKey, LogOnceLess, stl_allocator<LogOnceKey, kMemUtilityId, 16> > LogOnceSet;

    // Any thread may report once-only messages: the set is guarded.
    Mutex& LogOnceMutex()
    {
        static Mutex* mutex = new Mutex();
        return *mutex;
    }

    // Guarded by LogOnceMutex; the memory comes from the holder.
    LogOnceSet* s_LogOnceSet = nullptr;
    LazyStatic s_LogOnceHolder(kMemUtility, 16);

    void* ConstructLogOnceSet(void* memory, MemLabelId)
    {
        // The holder owns the memory, so the set has to end with an explicit destructor call and
        // LazyStatic::Release, not with delete.
        return new (memory) LogOnceSet();
    }

    void InitLogOnceSet(void*) { CreateLogMessageOnceSet(); }
    void CleanupLogOnceSet(void*) { DestroyLogMessageOnceSet(); }

    // The log-once set lives between the init and the clean-up passes (the
    // depth holder resets itself in the last clean-up step).
    struct LogSystemRegistration
    {
        InitCleanupNode logOnceNode;

        LogSystemRegistration() : logOnceNode()
        {
            // Statics of one unit are built in order of definition, so s_LogOnceHolder, defined
            // above s_Registration, already exists here.
            LazyStatic::SetNames(s_LogOnceHolder, "Log System", "LogMessages");
            RegisterInitCleanupNode(&logOnceNode, InitLogOnceSet, CleanupLogOnceSet, kInitOrderDefault, nullptr);
        }
        ~LogSystemRegistration() { UnregisterInitCleanupNode(&logOnceNode); }
    };
    LogSystemRegistration s_Registration;

    // The attribute has the compiler check the arguments as for printf: the format is parameter 2
    // and its values start at 3.
    void WriteConsole(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
    void WriteConsole(int level, const char* format, ...)
    {
        va_list args;
        va_start(args, format);
        LogOutputDispatch(level, format, args);
        va_end(args);
    }

    // The first match wins, in a different order from LogTypeFromMode: a mode with both
    // kLogModeLog and an error bit goes out at log level here, but is typed as an error or
    // exception there. No match gives error level.
    int ConsoleLevelOfMode(uint32_t mode)
    {
        if (mode & (kLogModeLog | kLogModeScriptingLog))
            return kLogOutputLog;
        if (mode & (kLogModeAssetImportWarning | kLogModeScriptingWarning))
            return kLogOutputWarning;
        if (mode & kLogModeAssertMask)
            return kLogOutputAssert;
        return kLogOutputError;
    }

    void EndProcessForFatalEntry(const LogEntry& entry)
    {
        if (FatalLogEntryHook hook = s_FatalHook.load())
        {
            // The hook stands in for the abort. Once it returns, PrintLogEntry carries on and
            // restores the depth.
            hook(entry);
            return;
        }
        // abort need not flush stdio buffers, so pending text could be lost without this.
        std::fflush(stdout);
        std::abort();
    }
}

// The entry keeps the message pointer itself, so the text must outlive the entry. A null message
// becomes an empty string.
LogEntry MakeLogEntry(const char* message, uint32_t mode, int32_t line, int32_t instanceID, int32_t errorNumber)
{
    LogEntry entry;
    entry.message = message ? message : "";
    entry.exceptionClassName = "";
    entry.strippedStackTrace = "";
    entry.stackTrace = "";
    entry.errorNumber = errorNumber;
    entry.file = "";
    entry.line = line;
    entry.mode = mode;
    entry.instanceID = instanceID;
    entry.reserved = 0;
    entry.identifier = 0;
    entry.notifyCallbacks = true;
    return entry;
}

// Earlier tests win when a mode has several bits: exception over error, error over assert, assert
// over warning. Anything left, including mode 0, is a plain log.
LogType LogTypeFromMode(uint32_t mode)
{
    if (mode & kLogModeScriptingException)
        return kLogTypeException;
    if (mode & kLogModeErrorMask)
        return kLogTypeError;
    if (mode & kLogModeAssertMask)
        return kLogTypeAssert;
    if (mode & kLogModeWarningMask)
        return kLogTypeWarning;
    return kLogTypeLog;
}

const char* GetLogTypeName(LogType type)
{
    return (type >= 0 && type < kLogTypeCount) ? kLogTypeNames[type] : "";
}

void ReportLogEntry(const LogEntry& entry)
{
    const LogType type = LogTypeFromMode(entry.mode);
    const int setting = (entry.mode & kLogModeDontExtractStacktrace) ? kStackTraceNone : s_EffectiveStackTrace[type].load();

    // The entry brings its own finished trace and passes unchanged. With tracing off this branch
    // is skipped, and the trace is replaced by an empty one below.
    if (setting != kStackTraceNone && (entry.mode & kLogModeStacktraceIsPostprocessed))
    {
        PrintLogEntry(entry);
        return;
    }

    LogEntry copy = entry;
    // The copy will point into these local strings, so they have to live until PrintLogEntry
    // returns.
    core::string fullTrace(kMemTempAlloc);
    core::string strippedTrace(kMemTempAlloc);
    core::string file(kMemTempAlloc);

    if (setting == kStackTraceFull)
    {
        fullTrace = core::StaticText("Stacktrace is not supported on this platform.");
        strippedTrace = fullTrace;
    }
    else if (setting == kStackTraceScriptOnly)
    {
        if (ManagedStackTraceHook hook = s_ManagedStackTraceHook.load())
        {
            core::string message(copy.message ? copy.message : "", kMemTempAlloc);
            // File and line are read back after the call, so a location the hook puts there
            // replaces the entry's own.
            file = copy.file ? copy.file : "";
            int line = copy.line;
            hook(message, strippedTrace, fullTrace, copy.errorNumber, file, &line, copy.mode, copy.instanceID);
            copy.line = line;
            copy.file = file.c_str();
        }
    }

    // Fetched last, because changing a string may move its buffer. Without a trace these are empty
    // strings rather than null.
    copy.strippedStackTrace = strippedTrace.c_str();
    copy.stackTrace = fullTrace.c_str();
    PrintLogEntry(copy);
}

void PrintLogEntry(const LogEntry& entry)
{
    const LogType type = LogTypeFromMode(entry.mode);
    const intptr_t depth = s_LogDepth.GetInt() + 1;
    s_LogDepth.SetInt(depth);
    // Depth 1 is a direct report, depth 2 one made by a callback or handler during it. At depth 3
    // the entry is dropped, which stops a callback that logs from recursing without end.
    if (depth <= 2)
    {
        const char* message = entry.message ? entry.message : "";

        if (entry.notifyCallbacks)
        {
            const bool isMain = CurrentThread::IsMainThread();
            // Copy under the lock so that callbacks may register others.
            std::vector<LogCallbackRecord> callbacks;
            {
                ScopedMutexLock lock(CallbackMutex());
                callbacks = Callbacks();
            }
            // Runs on the reporting thread in order of registration. A callback unregistered
            // meanwhile is still called from this copy, so its userData must stay valid until the
            // loop ends.
            for (const LogCallbackRecord& record : callbacks)
            {
                if (record.plain)
                    record.plain(entry, type, isMain);
                else if (record.withUserData)
                    record.withUserData(record.userData, entry, type, isMain);
            }
        }

        // An error number takes precedence over the assert form: "Load failed" with number 5
        // becomes "Load failed (Error: 5)". Handlers receive the LogType as their level, whereas
        // the output hook gets a console level.
        if (entry.errorNumber != 0)
            InvokeLogHandlers(type, "%s (Error: %d)\n\n", message, entry.errorNumber);
        else if (type == kLogTypeAssert)
        {
            core::string text(kMemTempAlloc);
            text = message;
            if (entry.strippedStackTrace != nullptr)
            {
                text += "\n";
                text += entry.strippedStackTrace;
            }
            InvokeLogHandlers(kLogTypeAssert, "Assertion failed: %s\n\n", text.c_str());
        }
        else
            InvokeLogHandlers(type, "%s\n\n", message);

        // The console text refers to the message until a trace is appended.
        const char* consoleText = message;
        core::string withTrace(kMemTempAlloc);
        if (entry.stackTrace != nullptr)
        {
            withTrace = message;
            withTrace += "\n";
            withTrace += entry.stackTrace;
            consoleText = withTrace.c_str();
        }

        const int level = ConsoleLevelOfMode(entry.mode);
        // Scripting errors and warnings keep the location line even when tracing is off for their
        // type. Other entries then print the bare message.
        if (s_EffectiveStackTrace[type].load() != kStackTraceNone || (entry.mode & (kLogModeScriptingError | kLogModeScriptingWarning)))
        {
            // The longest prefix, "Error: -2147483648 ", takes 19 characters plus the terminator,
            // so it fits in 32 bytes.
            char prefix[32] = "";
            if (entry.errorNumber != 0)
                std::snprintf(prefix, sizeof(prefix), "Error: %i ", entry.errorNumber);
            const bool multiLine = entry.stackTrace != nullptr || std::strchr(consoleText, '\n') != nullptr;
            WriteConsole(level, "%s %s(%sFilename: %s Line: %i)%s", consoleText, multiLine ? "\n" : "", prefix,
                entry.file ? entry.file : "", entry.line, multiLine ? "\n\n" : "\n");
        }
        else
            WriteConsole(level, "%s\n", message);

        if (entry.mode & kLogModeFatal)
            EndProcessForFatalEntry(entry);
    }
    // Runs for dropped entries too, so each raise of the depth is matched.
    s_LogDepth.SetInt(depth - 1);
}

void CreateLogMessageOnceSet()
{
    ScopedMutexLock lock(LogOnceMutex());
    if (s_LogOnceSet == nullptr)
        s_LogOnceSet = static_cast<LogOnceSet*>(LazyStatic::Create(s_LogOnceHolder, sizeof(LogOnceSet), ConstructLogOnceSet));
}

void DestroyLogMessageOnceSet()
{
    ScopedMutexLock lock(LogOnceMutex());
    if (s_LogOnceSet == nullptr)
        return;
    // The destructor must run before the memory goes back to the holder.
    s_LogOnceSet->~LogOnceSet();
    s_LogOnceSet = nullptr;
    LazyStatic::Release(s_LogOnceHolder);
}

// The same text is reported again when its mode or instance differs. While the set does not exist,
// nothing is filtered and repeats go through.
void LogMessageOnce(const core::string& message, uint32_t mode, int32_t instanceID)
{
    {
        ScopedMutexLock lock(LogOnceMutex());
        if (s_LogOnceSet != nullptr)
        {
            LogOnceKey key = { core::string(message, kMemUtility), mode, instanceID };
            // The key goes in before the report, so a callback that repeats the same message finds
            // it and returns here.
            if (!s_LogOnceSet->insert(std::move(key)).second)
                return;
        }
    }
    LogEntry entry = MakeLogEntry(message.c_str(), mode, 0, instanceID);
    ReportLogEntry(entry);
}

// Forgets the messages but keeps the set, so each can be reported once more.
void ClearLogMessageOnceSet()
{
    ScopedMutexLock lock(LogOnceMutex());
    if (s_LogOnceSet != nullptr)
        s_LogOnceSet->clear();
}

void PrintConsole(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    LogOutputDispatch(kLogOutputConsole, format, args);
    va_end(args);
}

void LogOutputDispatch(int level, const char* format, va_list args)
{
    if (LogOutputHook hook = s_OutputHook.load())
    {
        // A va_list that the hook has read cannot be read again, so the hook gets a copy and args
        // stays intact for vfprintf.
        va_list copy;
        va_copy(copy, args);
        // A hook that returns false suppresses the write to stdout.
        const bool proceed = hook(level, format, copy);
        va_end(copy);
        if (!proceed)
            return;
    }
    std::vfprintf(stdout, format, args);
    std::fflush(stdout);
}

void InvokeLogHandlers(int level, const char* format, ...)
{
    // Called outside the lock, so a handler may log or change the list.
    std::vector<LogHandlerFunction> handlers;
    {
        ScopedMutexLock lock(CallbackMutex());
        if (s_LogHandlerList == nullptr)
            return;
        for (LogHandlerLink* link = s_LogHandlerList->sentinel.next; link != &s_LogHandlerList->sentinel; link = link->next)
            handlers.push_back(static_cast<LogHandlerEntry*>(link)->handler);
    }
    for (LogHandlerFunction handler : handlers)
    {
        va_list args;
        // Restarted for each handler, since reading through a va_list uses it up.
        va_start(args, format);
        handler(level, format, args);
        va_end(args);
    }
}

// Appends at the tail, so handlers run in the order added. Duplicates are kept: a handler added
// twice runs twice.
void AddLogHandler(LogHandlerFunction handler)
{
    ScopedMutexLock lock(CallbackMutex());
    if (s_LogHandlerList == nullptr)
    {
        void* memory = AllocateWithLabel(sizeof(LogHandlerList), kMemLog, alignof(LogHandlerList));
        s_LogHandlerList = new (memory) LogHandlerList();
        s_LogHandlerList->sentinel.previous = s_LogHandlerList->sentinel.next = &s_LogHandlerList->sentinel;
        s_LogHandlerList->count = 0;
    }
    void* memory = AllocateWithLabel(sizeof(LogHandlerEntry), kMemLog, alignof(LogHandlerEntry));
    LogHandlerEntry* entry = new (memory) LogHandlerEntry();
    entry->handler = handler;
    LogHandlerLink& sentinel = s_LogHandlerList->sentinel;
    entry->previous = sentinel.previous;
    entry->next = &sentinel;
    // Needs the old tail, so it comes before sentinel.previous is overwritten. In an empty list
    // the old tail is the sentinel itself, and this sets sentinel.next.
    sentinel.previous->next = entry;
    sentinel.previous = entry;
    ++s_LogHandlerList->count;
}

// Removes the first match only, so a handler added twice takes two calls. An unknown handler is
// ignored.
void RemoveLogHandler(LogHandlerFunction handler)
{
    ScopedMutexLock lock(CallbackMutex());
    if (s_LogHandlerList == nullptr)
        return;
    for (LogHandlerLink* link = s_LogHandlerList->sentinel.next; link != &s_LogHandlerList->sentinel; link = link->next)
    {
        if (static_cast<LogHandlerEntry*>(link)->handler != handler)
            continue;
        link->previous->next = link->next;
        link->next->previous = link->previous;
        --s_LogHandlerList->count;
        FreeWithLabel(link, kMemLog);
        // The link has been freed, so the loop must not step on through it.
        return;
    }
}

void CleanupLogging()
{
    // Runs after every engine thread has stopped; the lock only keeps the
    // list's other users honest.
    ScopedMutexLock lock(CallbackMutex());
    if (LogHandlerList* list = s_LogHandlerList)
    {
        if (list->count != 0)
        {
            // The head is saved before the sentinel is linked back to itself. The last entry still
            // points to the sentinel, which ends the loop below.
            LogHandlerLink* link = list->sentinel.next;
            list->sentinel.previous = list->sentinel.next = &list->sentinel;
            list->count = 0;
            while (link != &list->sentinel)
            {
                // Read before the free, because the link's memory is gone afterwards.
                LogHandlerLink* next = link->next;
                FreeWithLabel(link, kMemLog);
                link = next;
            }
        }
        FreeWithLabel(list, kMemLog);
        // With the pointer null, InvokeLogHandlers returns early and a later AddLogHandler builds
        // a new list.
        s_LogHandlerList = nullptr;
    }
    FreeWithLabel(s_LogSecondBlock, kMemLog);
    s_LogSecondBlock = nullptr;
}

bool LogHandlerListExists()
{
    ScopedMutexLock lock(CallbackMutex());
    return s_LogHandlerList != nullptr;
}

bool LogSecondBlockExists() { return s_LogSecondBlock != nullptr; }

ThreadLocalValue& GetLogDepthHolder() { return s_LogDepth; }
// Inside a callback or handler this reads one more than before the report began.
int GetLogDepth() { return (int)s_LogDepth.GetInt(); }

void SetLogOutputHook(LogOutputHook hook) { s_OutputHook.store(hook); }
LogOutputHook GetLogOutputHook() { return s_OutputHook.load(); }
void SetManagedStackTraceHook(ManagedStackTraceHook hook) { s_ManagedStackTraceHook.store(hook); }
void SetFatalLogEntryHook(FatalLogEntryHook hook) { s_FatalHook.store(hook); }
FatalLogEntryHook GetFatalLogEntryHook() { return s_FatalHook.load(); }

void RegisterLogCallback(LogEntryCallback callback)
{
    ScopedMutexLock lock(CallbackMutex());
    Callbacks().push_back(LogCallbackRecord{callback, nullptr, nullptr});
}

void RegisterLogCallback(LogEntryCallbackWithUserData callback, void* userData)
{
    ScopedMutexLock lock(CallbackMutex());
    Callbacks().push_back(LogCallbackRecord{nullptr, callback, userData});
}

void UnregisterLogCallback(LogEntryCallback callback)
{
    ScopedMutexLock lock(CallbackMutex());
    std::vector<LogCallbackRecord>& list = Callbacks();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].plain == callback)
        {
            list.erase(list.begin() + (ptrdiff_t)i);
            return;
        }
}

// Both values must match, since one function may be registered with several userData pointers.
// Only the first such record goes.
void UnregisterLogCallback(LogEntryCallbackWithUserData callback, void* userData)
{
    ScopedMutexLock lock(CallbackMutex());
    std::vector<LogCallbackRecord>& list = Callbacks();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].withUserData == callback && list[i].userData == userData)
        {
            list.erase(list.begin() + (ptrdiff_t)i);
            return;
        }
}

void SetStackTraceLogTypeAll(int value)
{
    for (int type = 0; type < kLogTypeCount; ++type)
        SetStackTraceLogType(static_cast<LogType>(type), value);
}

// Passing kStackTraceNotSet withdraws the explicit choice but leaves the effective value alone
// until a default is applied.
void SetStackTraceLogType(LogType type, int value)
{
    if (type < 0 || type >= kLogTypeCount)
        return;
    s_RequestedStackTrace[type].store(value);
    if (value != kStackTraceNotSet)
        s_EffectiveStackTrace[type].store(value);
}

// After an explicit kStackTraceFull for a type, a default of kStackTraceNone leaves Full in
// effect. Without a request, None would apply.
void SetStackTraceLogTypeDefault(LogType type, int value)
{
    if (type < 0 || type >= kLogTypeCount)
        return;
    const int requested = s_RequestedStackTrace[type].load();
    s_EffectiveStackTrace[type].store(requested != kStackTraceNotSet ? requested : value);
}

// Withdraws explicit choices as well, so later defaults take effect again.
void ResetStackTraceLogTypes()
{
    for (int type = 0; type < kLogTypeCount; ++type)
    {
        s_RequestedStackTrace[type].store(kStackTraceNotSet);
        s_EffectiveStackTrace[type].store(type == kLogTypeLog ? kStackTraceNone : kStackTraceScriptOnly);
    }
}

int GetStackTraceLogType(LogType type)
{
    return (type >= 0 && type < kLogTypeCount) ? s_EffectiveStackTrace[type].load() : kStackTraceNone;
}

int GetRequestedStackTraceLogType(LogType type)
{
    return (type >= 0 && type < kLogTypeCount) ? s_RequestedStackTrace[type].load() : kStackTraceNotSet;
}

// Prints each line in pieces of at most the given length and skips blank lines. With a limit of 4,
// "abcdef\n\ngh" prints "abcd", "ef" and "gh". The text must not be null.
void DumpLongTextToConsole(const char* text, int maximumLineLength)
{
    // A limit of 0 becomes 1, because the inner loop would otherwise take no characters and p
    // would never advance. A negative limit means 1023.
    const size_t maximum = maximumLineLength < 0 ? 1023 : (size_t)(maximumLineLength == 0 ? 1 : maximumLineLength);
    core::string piece(kMemTempAlloc);
    const char* p = text;
    while (*p == '\r' || *p == '\n')
        ++p;
    while (*p != 0)
    {
        size_t length = 0;
        while (p[length] != 0 && p[length] != '\n' && p[length] != '\r' && length < maximum)
            ++length;
        piece.assign(p, length);
        PrintConsole("%s\n", piece.c_str());
        p += length;
        while (*p == '\r' || *p == '\n')
            ++p;
    }
}
