#include <gtest/gtest.h>

#include "Runtime/Scripting/ScriptingExceptionReport.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace ScriptingExceptionReportTestsFile
{

using namespace ScriptingTest;

namespace
{
    // The default project folder ends in a slash, so cutting it from a path leaves a relative one:
    // /home/dev/Game/Assets/Shop.cs becomes Assets/Shop.cs.
    std::string Clean(const char* trace, const char* project = "/home/dev/Game/")
    {
        core::string s = CleanStackTraceWithProjectFolder(core::string(trace), core::string(project));
        return std::string(s.c_str(), s.size());
    }

    class ScriptingExceptionReportTests : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            StackTraceUtility::s_Fail = false;
            StackTraceUtility::s_ExceptionTrace = "Game.Shop:Buy () (at /home/dev/Game/Assets/Shop.cs:12)\n";
            StackTraceUtility::s_CallerTrace = "VezozEngine.Debug:Log (Object)\nGame.Shop:Buy ()  in /home/dev/Game/Assets/Shop.cs:12\n";
        }
        // Tests here make extraction fail, take the assemblies away or mark them as being
        // destroyed. Left in place, any of these would empty the messages of later tests.
        void TearDown() override
        {
            StackTraceUtility::s_Fail = false;
            SetScriptingLoadedAssemblies(&GetTestAssemblies());
            GetTestAssemblies().SetBeingDestroyed(false);
        }
    };
}

TEST_F(ScriptingExceptionReportTests, CleaningRewritesEachLine)
{
    struct Case
    {
        const char* trace;
        const char* cleaned;
    };
    // Two spaces before "in" mark a location that is rewritten as "(at path:line)"; with one space
    // the wording stays and just the project folder is cut. Backslashes become slashes, and a
    // non-empty result ends in a newline even if the input did not. The RenderGameViewCameras
    // frame ends the trace: it and the Game.C:D line after it are dropped.
    const Case cases[] = {
        // A run of engine frames keeps its last frame, without location.
        {"VezozEngine.Debug:Log (Object)\n"
         "VezozEngine.Debug:LogError (Object) (at /build/Debug.cs:5)\n"
         "Game.Shop:Buy () (at /home/dev/Game/Assets/Shop.cs:12)\n",
         "VezozEngine.Debug:LogError (Object)\nGame.Shop:Buy () (at Assets/Shop.cs:12)\n"},
        {"at Game.Shop:Buy () [0x0001c] in <filename unknown>:0", "Game.Shop:Buy ()\n"},
        {"Game.Shop:Buy ()  in /home/dev/Game/Assets/Shop.cs:12", "Game.Shop:Buy () (at Assets/Shop.cs:12)\n"},
        {"Game.Shop:Buy () in /home/dev/Game/Assets/Shop.cs:12", "Game.Shop:Buy () in Assets/Shop.cs:12\n"},
        {"Game.Shop:Buy ()  in C:\\home\\dev\\x.cs:3", "Game.Shop:Buy () (at C:/home/dev/x.cs:3)\n"},
        // Runtime noise goes.
        {"(wrapper managed-to-native) Game.X:Y ()\n[0x1234]\n  \t\r\nin (unmanaged) foo\nat <0x00000> <unknown method>\nGame.A:B ()",
         "Game.A:B ()\n"},
        {"Game.A:B ()\nVezozEditor.EditorGUIUtility:RenderGameViewCameras ()\nGame.C:D ()", "Game.A:B ()\n"},
        // The last line keeps its location even when it is an engine frame.
        {"System.Foo:Bar () (at x.cs:1)", "System.Foo:Bar () (at x.cs:1)\n"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Clean(c.trace), c.cleaned) << c.trace;
    // With an empty project folder nothing is cut, so the absolute path stays, but the location is
    // still rewritten.
    EXPECT_EQ(Clean("Game.Shop:Buy ()  in /home/dev/Game/a.cs:1", ""), "Game.Shop:Buy () (at /home/dev/Game/a.cs:1)\n");
}

TEST_F(ScriptingExceptionReportTests, PrefixGoesInFrontOfTheMessage)
{
    LogCapture log;
    LogScriptingException(CreateInvalidOperationException("redirect loop"), 7, "VezozWebRequest redirect failed: ");
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].message, "VezozWebRequest redirect failed: InvalidOperationException: redirect loop");
    EXPECT_EQ(log.entries[0].instanceID, 7);
    EXPECT_EQ(log.entries[0].mode, kScriptingExceptionLogMode);
}

TEST_F(ScriptingExceptionReportTests, WithoutLoadedAssembliesTheMessageIsEmpty)
{
    // Two states count as having no assemblies: a null pointer, and assemblies that are being
    // destroyed. In both the exception is still logged with its class name, but its message is
    // empty.
    for (bool destroying : {false, true})
    {
        if (destroying)
            GetTestAssemblies().SetBeingDestroyed(true);
        else
            SetScriptingLoadedAssemblies(nullptr);
        LogCapture log;
        LogScriptingException(CreateArgumentException("hidden"), 0, nullptr);
        ASSERT_EQ(log.entries.size(), 1u);
        EXPECT_EQ(log.entries[0].message, "");
        EXPECT_EQ(log.entries[0].className, "ArgumentException");
        EXPECT_EQ(log.entries[0].file, "currently not available on du2ved");
        EXPECT_EQ(log.entries[0].line, -1);
        // Restored inside the loop so that the second pass tests destruction alone, with the
        // assembly pointer set again.
        SetScriptingLoadedAssemblies(&GetTestAssemblies());
        GetTestAssemblies().SetBeingDestroyed(false);
    }
}

TEST_F(ScriptingExceptionReportTests, AFailingExtractionIsReportedAndTheExceptionStillLogged)
{
    StackTraceUtility::s_Fail = true;
    LogCapture log;
    LogScriptingException(CreateArgumentException("first"), 3, nullptr);
    // The failure gets an entry of its own, placed before the one for the exception. The second
    // entry has lost its message but keeps its mode and instance ID, so the exception can still be
    // traced to its object.
    ASSERT_EQ(log.entries.size(), 2u);
    EXPECT_EQ(log.entries[0].message,
              "Couldn't extract exception string from exception (another exception of class 'FormatException' was thrown "
              "while processing the stack trace)");
    EXPECT_EQ(log.entries[1].message, "");
    EXPECT_EQ(log.entries[1].mode, kScriptingExceptionLogMode);
    EXPECT_EQ(log.entries[1].instanceID, 3);
}

TEST_F(ScriptingExceptionReportTests, StackTraceHookFillsLogEntries)
{
    core::string stripped, trace, file("Shop.cs");
    int line = 12;
    ScriptingManagedStackTraceHook(core::string("message"), stripped, trace, 0, file, &line, kLogModeError, 0);
    EXPECT_STREQ(trace.c_str(), "VezozEngine.Debug:Log (Object)\nGame.Shop:Buy ()  in /home/dev/Game/Assets/Shop.cs:12\n\n[Shop.cs line 12]");
    // The stripped text is the cleaned form, in which "  in " has become "(at ". The comparison
    // stops before the path, so the project folder in use does not matter.
    EXPECT_NE(stripped.find("Game.Shop:Buy () (at "), core::string::npos);

    // 0x4000: the bare managed trace, without the location suffix.
    core::string stripped2, trace2;
    ScriptingManagedStackTraceHook(core::string("message"), stripped2, trace2, 0, file, &line, kLogModeError | 0x4000, 0);
    EXPECT_STREQ(trace2.c_str(), StackTraceUtility::s_CallerTrace.c_str());

    // No stack trace wanted: nothing is asked.
    core::string stripped3, trace3;
    ScriptingManagedStackTraceHook(core::string("message"), stripped3, trace3, 0, file, &line, kLogModeDontExtractStacktrace, 0);
    EXPECT_TRUE(trace3.empty());

    StackTraceUtility::s_Fail = true;
    core::string stripped4, trace4;
    ScriptingManagedStackTraceHook(core::string("message"), stripped4, trace4, 0, file, &line, kLogModeError, 0);
    // On failure both outputs stay empty; not even the file and line suffix is added.
    EXPECT_TRUE(trace4.empty());
    EXPECT_TRUE(stripped4.empty());
}

}  // namespace ScriptingExceptionReportTestsFile
