/*
 * Drives the log system end to end by plugging capture functions into its output hook, handler
 * list, fatal hook and callbacks, then comparing the recorded text and levels. Entries come from
 * MakeLogEntry and travel through ReportLogEntry, or go straight to PrintLogEntry where the
 * layouts for null traces are wanted. The fixture puts the process-wide log state into a known
 * condition before a case and undoes it afterwards, because hooks, settings and the log-once set
 * outlive one case. Cases that abort the process, or that check per-thread state across a clean-up
 * pass, run in a child process and answer through its exit status.
 */
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Threads/ThreadLocalValue.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/RuntimeInitialize.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <new>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace
{
    struct Line
    {
        int level;
        std::string text;
    };

    // Expands the arguments at once, because a va_list is usable only while the logging call is
    // active. Text beyond 4095 characters is cut off; the longest line expected here is 1024.
    std::string Format(const char* format, va_list args)
    {
        char buffer[4096];
        std::vsnprintf(buffer, sizeof(buffer), format, args);
        return buffer;
    }

    // Plain vectors without a lock, so a case that logs from several threads has to unplug the two
    // capture functions that fill them.
    std::vector<Line> g_Console;
    std::vector<Line> g_Handled;
    std::vector<std::string> g_Fatal;
    // Becomes the return value of CaptureConsole: false keeps captured lines off standard output,
    // true lets them through as well.
    bool g_HookLetsOutputThrough = false;

    bool CaptureConsole(int level, const char* format, va_list args)
    {
        g_Console.push_back(Line{ level, Format(format, args) });
        return g_HookLetsOutputThrough;
    }

    void CaptureHandler(int level, const char* format, va_list args)
    {
        g_Handled.push_back(Line{ level, Format(format, args) });
    }

    // Stores a copy of the message text, since the entry lives on the reporting caller's stack.
    void CaptureFatal(const LogEntry& entry) { g_Fatal.push_back(entry.message); }

    class LogSystemTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            g_Console.clear();
            g_Handled.clear();
            g_Fatal.clear();
            g_HookLetsOutputThrough = false;
            // The settings are process-wide, so values requested by an earlier case would
            // otherwise decide whether an entry prints in the short or the long form.
            ResetStackTraceLogTypes();
            SetLogOutputHook(CaptureConsole);
            AddLogHandler(CaptureHandler);
        }
        void TearDown() override
        {
            // Also runs after cases that have already removed the handler or freed the list, so
            // removing an absent handler has to be harmless.
            RemoveLogHandler(CaptureHandler);
            SetLogOutputHook(nullptr);
            SetFatalLogEntryHook(nullptr);
            SetManagedStackTraceHook(nullptr);
            ResetStackTraceLogTypes();
            // Runs whether or not the case created the set. Without it a leftover set would
            // swallow repeats in a later case that expects each call to report.
            DestroyLogMessageOnceSet();
        }

        // Sends an entry with instance id 0 down the full path. MakeLogEntry leaves the trace
        // fields pointing at empty text, not null, and that difference selects another console
        // layout than the direct PrintLogEntry cases see.
        static void Report(const char* message, uint32_t mode, int line = 0, int errorNumber = 0)
        {
            LogEntry entry = MakeLogEntry(message, mode, line, 0, errorNumber);
            ReportLogEntry(entry);
        }
    };
}

TEST(LogType, FollowsModeBits)
{
    struct Case { uint32_t mode; LogType type; };
    // The combined modes pin the precedence. 0x420100 holds the exception bit 0x20000 beside the
    // scripting error bit 0x100 and counts as an exception; 0x201 holds a warning and an error bit
    // and counts as an error. Mode 0 has no bit to go by and falls to Log.
    const Case cases[] = {
        { 0x1, kLogTypeError }, { 0x10, kLogTypeError }, { 0x40, kLogTypeError }, { 0x100, kLogTypeError },
        { 0x800, kLogTypeError }, { 0x2000, kLogTypeError }, { 0x11, kLogTypeError }, { 0x8011, kLogTypeError },
        { 0x2, kLogTypeAssert }, { 0x200000, kLogTypeAssert },
        { 0x80, kLogTypeWarning }, { 0x200, kLogTypeWarning }, { 0x1000, kLogTypeWarning },
        { 0x4, kLogTypeLog }, { 0x0, kLogTypeLog },
        { 0x420100, kLogTypeException }, { 0x20001, kLogTypeException },
        { 0x201, kLogTypeError },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.type, LogTypeFromMode(c.mode)) << std::hex << c.mode;
    EXPECT_STREQ("Exception", GetLogTypeName(kLogTypeException));
    EXPECT_STREQ("Debug", GetLogTypeName(kLogTypeDebug));
}

TEST_F(LogSystemTest, ConsoleFormsAndLevels)
{
    struct Case { const char* message; uint32_t mode; int line; int errorNumber; int level; const char* console; };
    // An empty trace still takes its place between the message's line break and the space before
    // the file part, which gives "careful\n" followed by " \n(Filename:". A non-zero error number
    // adds "Error: 5" in front of the file name.
    const Case cases[] = {
        // Log setting None: the bare message.
        { "plain", 0x4, 7, 0, 3, "plain\n" },
        // Warning: always the long form; the empty trace makes it multi-line.
        { "careful", 0x200, 12, 0, 2, "careful\n \n(Filename:  Line: 12)\n\n" },
        { "broken", 0x1, 3, 0, 0, "broken\n \n(Filename:  Line: 3)\n\n" },
        { "failed", 0x1, 0, 5, 0, "failed\n \n(Error: 5 Filename:  Line: 0)\n\n" },
        { "checked", 0x2, 9, 0, 1, "checked\n \n(Filename:  Line: 9)\n\n" },
        { "managed log", 0x400, 1, 0, 3, "managed log\n" },
        { "import warning", 0x80, 1, 0, 2, "import warning\n \n(Filename:  Line: 1)\n\n" },
    };
    for (const Case& c : cases)
    {
        // Emptied for each row, so index 0 is the line of the current row and a second line would
        // fail the size check.
        g_Console.clear();
        Report(c.message, c.mode, c.line, c.errorNumber);
        ASSERT_EQ(1u, g_Console.size()) << c.message;
        EXPECT_EQ(c.level, g_Console[0].level) << c.message;
        EXPECT_EQ(c.console, g_Console[0].text) << c.message;
    }
}

TEST_F(LogSystemTest, WarningUsesLongFormEvenWithSettingNone)
{
    SetStackTraceLogType(kLogTypeWarning, kStackTraceNone);
    Report("careful", 0x200, 4);
    ASSERT_EQ(1u, g_Console.size());
    EXPECT_EQ("careful\n \n(Filename:  Line: 4)\n\n", g_Console[0].text);

    // A plain error with setting None prints the short form.
    SetStackTraceLogType(kLogTypeError, kStackTraceNone);
    // This is the second captured line; the warning above took index 0, and nothing clears the
    // vector in between.
    Report("short", 0x1, 4);
    EXPECT_EQ("short\n", g_Console[1].text);
}

TEST_F(LogSystemTest, LongFormWithoutTraceFieldIsSingleLine)
{
    LogEntry entry = MakeLogEntry("direct", 0x1, 21);
    // Null traces, unlike empty ones, allow the one-line layout. PrintLogEntry is called directly
    // so that the reporting step cannot fill the fields in. A line break inside the message is
    // enough to bring the multi-line layout back, as the second entry shows.
    entry.stackTrace = nullptr;
    entry.strippedStackTrace = nullptr;
    PrintLogEntry(entry);
    entry.message = "two\nlines";
    PrintLogEntry(entry);
    ASSERT_EQ(2u, g_Console.size());
    EXPECT_EQ("direct (Filename:  Line: 21)\n", g_Console[0].text);
    EXPECT_EQ("two\nlines \n(Filename:  Line: 21)\n\n", g_Console[1].text);
}

TEST_F(LogSystemTest, HandlerTexts)
{
    Report("failed", 0x1, 0, 42);
    Report("checked", 0x2);
    Report("note", 0x4);
    // Assertions carry a line for the stripped trace that the error and the plain log above do not
    // get. Empty text still costs its line break, so "checked" ends in three of them, while a null
    // trace leaves the line out and "bare assert" ends in two.
    LogEntry direct = MakeLogEntry("bare assert", 0x2);
    direct.strippedStackTrace = nullptr;
    direct.stackTrace = nullptr;
    PrintLogEntry(direct);
    direct.strippedStackTrace = "frame 1";
    PrintLogEntry(direct);

    ASSERT_EQ(5u, g_Handled.size());
    EXPECT_EQ("failed (Error: 42)\n\n", g_Handled[0].text);
    EXPECT_EQ(kLogTypeError, g_Handled[0].level);
    EXPECT_EQ("Assertion failed: checked\n\n\n", g_Handled[1].text);  // empty stripped trace
    EXPECT_EQ(kLogTypeAssert, g_Handled[1].level);
    EXPECT_EQ("note\n\n", g_Handled[2].text);
    EXPECT_EQ(kLogTypeLog, g_Handled[2].level);
    EXPECT_EQ("Assertion failed: bare assert\n\n", g_Handled[3].text);
    EXPECT_EQ("Assertion failed: bare assert\nframe 1\n\n", g_Handled[4].text);
}

namespace
{
    std::vector<std::string> g_SeenTraces;
    void RecordTraces(const LogEntry& entry, LogType, bool)
    {
        // Joins both trace fields with a bar, so two empty traces are recorded as "|" and can be
        // told from a callback that did not run.
        g_SeenTraces.push_back(std::string(entry.strippedStackTrace) + "|" + entry.stackTrace);
    }
}

TEST_F(LogSystemTest, StackTraceSettings)
{
    // The fixture does not know this vector, so the case empties it itself.
    g_SeenTraces.clear();
    RegisterLogCallback(RecordTraces);
    SetStackTraceLogTypeAll(kStackTraceFull);
    Report("full", 0x1);
    // Bit 0x40000 overrides the Full setting for this one entry: both traces stay empty although
    // the type asks for them.
    Report("no trace asked", 0x1 | 0x40000);
    UnregisterLogCallback(RecordTraces);

    const std::string kText = "Stacktrace is not supported on this platform.";
    ASSERT_EQ(2u, g_SeenTraces.size());
    EXPECT_EQ(kText + "|" + kText, g_SeenTraces[0]);
    EXPECT_EQ("|", g_SeenTraces[1]);
    EXPECT_EQ("full\n" + kText + " \n(Filename:  Line: 0)\n\n", g_Console[0].text);
}

TEST_F(LogSystemTest, StackTraceDefaultsYieldToRequests)
{
    // An explicit request outranks a default set later, so Warning stays Full. Log has no request
    // at this point, and the default takes effect there.
    SetStackTraceLogType(kLogTypeWarning, kStackTraceFull);
    SetStackTraceLogTypeDefault(kLogTypeWarning, kStackTraceNone);
    EXPECT_EQ(kStackTraceFull, GetStackTraceLogType(kLogTypeWarning));

    SetStackTraceLogTypeDefault(kLogTypeLog, kStackTraceFull);
    EXPECT_EQ(kStackTraceFull, GetStackTraceLogType(kLogTypeLog));

    // -1 records "not requested" and leaves the effective value.
    SetStackTraceLogTypeAll(kStackTraceNotSet);
    EXPECT_EQ(kStackTraceFull, GetStackTraceLogType(kLogTypeWarning));
    EXPECT_EQ(kStackTraceNotSet, GetRequestedStackTraceLogType(kLogTypeWarning));
    SetStackTraceLogTypeDefault(kLogTypeWarning, kStackTraceNone);
    EXPECT_EQ(kStackTraceNone, GetStackTraceLogType(kLogTypeWarning));
}

TEST_F(LogSystemTest, PostprocessedEntriesPrintUnchanged)
{
    // Mode 0x420100 includes 0x400000, which marks the traces as finished: the text handed in is
    // printed as it stands. The exception class name does not show up in the console line.
    LogEntry entry = MakeLogEntry("managed", 0x420100, 5);
    entry.exceptionClassName = "NullReferenceException";
    entry.stackTrace = "at Foo()";
    entry.strippedStackTrace = "at Foo()";
    ReportLogEntry(entry);
    ASSERT_EQ(1u, g_Console.size());
    EXPECT_EQ("managed\nat Foo() \n(Filename:  Line: 5)\n\n", g_Console[0].text);
}

namespace
{
    void ManagedHook(const core::string& message, core::string& stripped, core::string& trace, int, core::string& file,
        int* line, uint32_t, int32_t)
    {
        stripped = "stripped of " + message;
        trace = "trace of " + message;
        file = "Script.cs";
        *line = 77;
    }
}

TEST_F(LogSystemTest, ManagedHookSuppliesTracesFileAndLine)
{
    SetManagedStackTraceHook(ManagedHook);
    // After the reset the Error type is at ScriptOnly, which is enough for the hook to be asked.
    Report("oops", 0x1, 3);
    SetStackTraceLogType(kLogTypeError, kStackTraceNone);
    Report("plain", 0x1, 3);  // setting None does not ask the hook
    ASSERT_EQ(2u, g_Console.size());
    EXPECT_EQ("oops\ntrace of oops \n(Filename: Script.cs Line: 77)\n\n", g_Console[0].text);
    EXPECT_EQ("plain\n", g_Console[1].text);
}

namespace
{
    int g_Nesting = 0;
    // Reports again from inside a callback. The limit of 3 ends the recursion even if the depth
    // guard under test failed to, so a regression shows as a wrong count and not as a stack
    // overflow.
    void ReportAgain(const LogEntry&, LogType, bool)
    {
        if (g_Nesting >= 3)
            return;
        ++g_Nesting;
        const std::string text = "nested " + std::to_string(g_Nesting);
        // The entry points into the local string, which has to stay alive until ReportLogEntry
        // returns.
        LogEntry entry = MakeLogEntry(text.c_str(), 0x4);
        ReportLogEntry(entry);
    }
}

TEST_F(LogSystemTest, ReportsNestedDeeperThanOneLevelAreDropped)
{
    g_Nesting = 0;
    RegisterLogCallback(ReportAgain);
    Report("outer", 0x4);
    UnregisterLogCallback(ReportAgain);
    // "nested 1" is printed from inside the outer report; "nested 2" (depth 3)
    // is dropped, so nothing goes deeper.
    ASSERT_EQ(2u, g_Console.size());
    // The inner line comes first because callbacks run before the outer entry is printed. The
    // callback ran twice, for "outer" and for "nested 1", which leaves the counter at 2.
    EXPECT_EQ("nested 1\n", g_Console[0].text);
    EXPECT_EQ("outer\n", g_Console[1].text);
    EXPECT_EQ(2, g_Nesting);

    // The counters are balanced again afterwards.
    Report("after", 0x4);
    EXPECT_EQ("after\n", g_Console.back().text);
}

namespace
{
    void CountWithUserData(void* userData, const LogEntry&, LogType type, bool isMainThread)
    {
        EXPECT_EQ(kLogTypeWarning, type);
        EXPECT_TRUE(isMainThread);
        ++*static_cast<int*>(userData);
    }
}

TEST_F(LogSystemTest, CallbacksHonourNotifyFlag)
{
    int count = 0;
    // The user data pointer is part of the registration and is passed again to unregister. Of the
    // three reports below, the first is counted, the second has its notify flag off, and the third
    // comes after the callback is gone.
    RegisterLogCallback(CountWithUserData, &count);
    LogEntry entry = MakeLogEntry("w", 0x200);
    ReportLogEntry(entry);
    entry.notifyCallbacks = false;
    ReportLogEntry(entry);
    UnregisterLogCallback(CountWithUserData, &count);
    ReportLogEntry(MakeLogEntry("w", 0x200));
    EXPECT_EQ(1, count);
}

TEST_F(LogSystemTest, LogMessageOnce)
{
    // Before the set exists every call reports.
    LogMessageOnce(core::string("early"), 0x4, 0);
    LogMessageOnce(core::string("early"), 0x4, 0);
    EXPECT_EQ(2u, g_Console.size());

    CreateLogMessageOnceSet();
    g_Console.clear();
    struct Case { const char* message; uint32_t mode; int32_t id; bool reported; };
    // The rows vary one part of the key at a time: another id, another mode or another message
    // makes a new key and reports, while an exact repeat stays silent.
    const Case cases[] = {
        { "once", 0x4, 1, true },
        { "once", 0x4, 1, false },
        { "once", 0x4, 2, true },
        { "once", 0x1, 1, true },
        { "other", 0x4, 1, true },
        { "other", 0x4, 1, false },
    };
    for (const Case& c : cases)
    {
        const size_t before = g_Console.size();
        LogMessageOnce(core::string(c.message), c.mode, c.id);
        EXPECT_EQ(c.reported, g_Console.size() == before + 1) << c.message << " " << c.id;
    }

    // Forgets the recorded keys but keeps the set in place, so a message seen before reports once
    // more.
    ClearLogMessageOnceSet();
    g_Console.clear();
    LogMessageOnce(core::string("once"), 0x4, 1);
    EXPECT_EQ(1u, g_Console.size());
}

namespace
{
    // Atomic because the callback runs on whichever thread reports.
    std::atomic<int> g_OnceReports{0};
    void CountReports(const LogEntry&, LogType, bool) { ++g_OnceReports; }
    bool Silent(int, const char*, va_list) { return false; }
}

TEST_F(LogSystemTest, LogMessageOnceFromManyThreads)
{
    SetLogOutputHook(Silent);  // the capture vectors are not for threads
    RemoveLogHandler(CaptureHandler);
    CreateLogMessageOnceSet();
    g_OnceReports = 0;
    RegisterLogCallback(CountReports);
    std::vector<std::thread> threads;
    // Eight threads make 1600 calls with the same text and mode, and i % 10 yields ten instance
    // ids. That leaves ten different keys, so exactly ten reports have to get through however the
    // threads interleave.
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 200; ++i)
                LogMessageOnce(core::string("shared message"), 0x4, i % 10);
        });
    for (std::thread& thread : threads)
        thread.join();
    UnregisterLogCallback(CountReports);
    EXPECT_EQ(10, g_OnceReports.load());
}

TEST_F(LogSystemTest, DumpLongTextToConsole)
{
    // With -1 a piece holds 1023 characters plus a line break. 2500 splits into 1023, 1023 and
    // 454, which print as 1024, 1024 and 455.
    std::string longLine(2500, 'x');
    DumpLongTextToConsole(longLine.c_str(), -1);
    ASSERT_EQ(3u, g_Console.size());
    EXPECT_EQ(1024u, g_Console[0].text.size());
    EXPECT_EQ(1024u, g_Console[1].text.size());
    EXPECT_EQ(455u, g_Console[2].text.size());
    EXPECT_EQ(kLogOutputConsole, g_Console[0].level);

    g_Console.clear();
    // Blank lines and carriage returns produce no output. With a limit of 6, "second line" is cut
    // after "second", and the rest keeps its leading space.
    DumpLongTextToConsole("\r\n\nfirst\n\n\r\nsecond line\nthird", 6);
    std::vector<std::string> texts;
    for (const Line& line : g_Console)
        texts.push_back(line.text);
    const std::vector<std::string> expected = { "first\n", "second\n", " line\n", "third\n" };
    EXPECT_EQ(expected, texts);
}

TEST_F(LogSystemTest, OutputHookDecidesWhetherStandardOutputIsWritten)
{
    struct Case { bool letThrough; const char* stdoutText; };
    const Case cases[] = { { false, "" }, { true, "console 7\n" } };
    for (const Case& c : cases)
    {
        g_HookLetsOutputThrough = c.letThrough;
        ::testing::internal::CaptureStdout();
        PrintConsole("console %d\n", 7);
        EXPECT_EQ(c.stdoutText, ::testing::internal::GetCapturedStdout());
        EXPECT_EQ("console 7\n", g_Console.back().text);
        EXPECT_EQ(kLogOutputConsole, g_Console.back().level);
    }
    SetLogOutputHook(nullptr);
    ::testing::internal::CaptureStdout();
    PrintConsole("%s-%d\n", "plain", 3);
    EXPECT_EQ("plain-3\n", ::testing::internal::GetCapturedStdout());
}

TEST_F(LogSystemTest, FatalEntriesReturnUnderTheTestHook)
{
    SetFatalLogEntryHook(CaptureFatal);
    EXPECT_EQ(CaptureFatal, GetFatalLogEntryHook());
    Report("Callback registration failed. Increase kMaxCallback.", 0x11);
    // The extra bit 0x8000 must not hide the fatal mode 0x11 inside 0x8011. The plain error that
    // follows lacks bit 0x10 and does not reach the fatal hook.
    Report("fatal with extra bit", 0x8011);
    Report("not fatal", 0x1);
    ASSERT_EQ(2u, g_Fatal.size());
    EXPECT_EQ("Callback registration failed. Increase kMaxCallback.", g_Fatal[0]);
    // Printed to the handlers and the console first.
    EXPECT_EQ(3u, g_Console.size());
    EXPECT_EQ(3u, g_Handled.size());
}

TEST_F(LogSystemTest, FatalEntryEndsTheProcess)
{
    // The threadsafe style runs the test binary again for the child, so the child does not inherit
    // a half-copied set of threads. With no fatal hook installed, the entry ends that child by
    // SIGABRT.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The console line goes to standard output; the process then aborts.
    EXPECT_EXIT(
        {
            SetLogOutputHook(nullptr);
            Report("the end", 0x11);
        },
        ::testing::KilledBySignal(SIGABRT), "");
}

TEST_F(LogSystemTest, Macros)
{
    // Three of the assertions' outcomes matter: the two false conditions print and the true one
    // stays silent, so seven calls give six lines with assertions on and four without.
    ErrorString("macro error");
    WarningString(core::string("macro warning"));
    LogString("macro log");
    AssertMsg(1 + 1 == 3, "math is off");
    AssertMsg(true, "never");
    Assert(2 < 1);
    ErrorStringWithInstanceID("with id", 42);
#if defined(VZ_ASSERTIONS_OFF)
    // The Release build compiles the assertions out: only the other four print.
    ASSERT_EQ(4u, g_Console.size());
#else
    ASSERT_EQ(6u, g_Console.size());
#endif
    EXPECT_EQ(0, g_Console[0].level);
    // A find result of 0 means "starts with"; the source line number at the end would change with
    // edits to the file.
    EXPECT_EQ(0u, g_Console[0].text.find("macro error\n \n(Filename:  Line: "));
    EXPECT_EQ(2, g_Console[1].level);
    EXPECT_EQ("macro log\n", g_Console[2].text);
#if !defined(VZ_ASSERTIONS_OFF)
    EXPECT_EQ(1, g_Console[3].level);
    EXPECT_EQ(0u, g_Console[3].text.find("math is off\n"));
    EXPECT_EQ(0u, g_Console[4].text.find("Condition is false: 2 < 1\n"));
#endif
    EXPECT_NE(std::string::npos, g_Console.back().text.find("with id"));
}

TEST_F(LogSystemTest, InitListCreatesAndCleanupDestroysTheLogOnceSet)
{
    // With the set created by the init list, two equal calls give one line. After the clean-up
    // list has destroyed it both calls report, which brings the total to three.
    RunInitCallbacks();
    LogMessageOnce(core::string("init list"), 0x4, 0);
    LogMessageOnce(core::string("init list"), 0x4, 0);
    EXPECT_EQ(1u, g_Console.size());
    RunCleanupCallbacks();
    LogMessageOnce(core::string("init list"), 0x4, 0);
    LogMessageOnce(core::string("init list"), 0x4, 0);
    EXPECT_EQ(3u, g_Console.size());
}

TEST_F(LogSystemTest, CleanupLoggingFreesTheHandlersAndKeepsTheOutputHook)
{
    // The fixture's handler makes the list; a second entry shows the chain freed whole.
    AddLogHandler(CaptureHandler);
    ASSERT_TRUE(LogHandlerListExists());
    CleanupLogging();
    EXPECT_FALSE(LogHandlerListExists());
    EXPECT_FALSE(LogSecondBlockExists());
    // With the list freed, a message to the handlers has nowhere to go and must return quietly. It
    // bypasses the output hook too, which is why the console vector still holds a single line
    // after the next print.
    InvokeLogHandlers(0, "after %s\n", "cleanup");
    EXPECT_TRUE(g_Handled.empty());

    g_HookLetsOutputThrough = true;
    ::testing::internal::CaptureStdout();
    PrintConsole("still %d\n", 1);
    EXPECT_EQ("still 1\n", ::testing::internal::GetCapturedStdout());
    ASSERT_EQ(1u, g_Console.size());
    EXPECT_EQ("still 1\n", g_Console[0].text);

    // Neither object present: both stay none, however often it runs.
    for (int pass = 0; pass < 2; ++pass)
    {
        CleanupLogging();
        EXPECT_FALSE(LogHandlerListExists());
        EXPECT_FALSE(LogSecondBlockExists());
    }
    // A handler added afterwards makes a fresh list; removing it leaves an empty one.
    AddLogHandler(CaptureHandler);
    InvokeLogHandlers(3, "again\n");
    ASSERT_EQ(1u, g_Handled.size());
    RemoveLogHandler(CaptureHandler);
    InvokeLogHandlers(3, "gone\n");
    EXPECT_EQ(1u, g_Handled.size());
}

TEST(LogDepthHolder, IsTiedIntoTheLastCleanUpStep)
{
    // The null init function means the start-up pass has nothing to do for this node. The user
    // data is the holder itself, which is how the static Reset function learns what to reset.
    const InitCleanupNode& node = GetLogDepthHolder().GetNode();
    EXPECT_EQ(node.order, -1000000);
    EXPECT_EQ(node.initFunction, nullptr);
    EXPECT_EQ(node.cleanupFunction, &ThreadLocalValue::Reset);
    EXPECT_EQ(node.userData, &GetLogDepthHolder());
}

// In a child process: the passes run every module's nodes.
TEST(LogDepthHolder, AfterTheCleanUpPassEveryThreadReadsZero)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            RunInitCallbacks();
            ThreadLocalValue& depth = GetLogDepthHolder();
            depth.SetInt(2);
            std::atomic<int> step{0};
            int workerRead = -1;
            std::thread worker([&] {
                // Gives the worker a depth of its own, then waits until the main thread has run
                // the clean-up pass. Reading 0 afterwards shows that a reset on one thread reaches
                // values stored by another that is still running.
                GetLogDepthHolder().SetInt(1);
                step = 1;
                while (step.load() != 2)
                    std::this_thread::yield();
                workerRead = GetLogDepth();
            });
            while (step.load() != 1)
                std::this_thread::yield();
            RunCleanupCallbacks();
            step = 2;
            worker.join();
            std::_Exit(GetLogDepth() == 0 && workerRead == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

namespace
{
    // Counted inside the child process; the verdict reaches the parent as the exit code.
    int s_StaleNodeCalls = 0;
    void CountStaleNodeCall(void*) { ++s_StaleNodeCalls; }
}

TEST(ThreadLocalValueHolder, ItsDestructorUnlinksTheNodeFromLaterPasses)
{
    // The holder is built in a byte array so that its destructor can be called by hand between the
    // init pass and the clean-up pass. The counting function is planted in its node afterwards, so
    // a node left in the list would raise the count and turn the exit code to 1.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            alignas(ThreadLocalValue) unsigned char storage[sizeof(ThreadLocalValue)];
            ThreadLocalValue* holder = new (storage) ThreadLocalValue();
            holder->SetInt(5);
            RunInitCallbacks();
            InitCleanupNode& node = const_cast<InitCleanupNode&>(holder->GetNode());
            holder->~ThreadLocalValue();
            // Were the node still linked, the pass would call this.
            node.cleanupFunction = &CountStaleNodeCall;
            node.initialized = true;
            RunCleanupCallbacks();
            std::_Exit(s_StaleNodeCalls == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
