/*
 * Checks how command lines are split into switches and values, and how they set the run mode and
 * the stack-trace types. Each test hands a fresh argument list to the parser through the fixture
 * and then reads the process-wide results. As that state outlives a test, the fixture saves it
 * before and puts it back after. A query for a switch leaves out the leading dash, and the first
 * argument is the program's name.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Utilities/Argv.h"

namespace
{
    // Installs a command line for one test and restores the previous one and
    // the stack-trace settings afterwards.
    class CommandLineFixture : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            m_PreviousArgc = GetArgc();
            m_PreviousArgv = GetArgv();
            for (int t = 0; t < kLogTypeCount; ++t)
                m_Saved[t] = GetStackTraceLogType(static_cast<LogType>(t));
            // Gives all types a known start value, so a test can tell a type that a switch changed
            // from one it left alone.
            SetStackTraceLogTypeAll(kStackTraceScriptOnly);
        }

        void TearDown() override
        {
            for (int t = 0; t < kLogTypeCount; ++t)
                SetStackTraceLogType(static_cast<LogType>(t), m_Saved[t]);
            // Reparsing brings the flags derived from the previous arguments back too, not just
            // the stored pointers.
            SetupArgv(m_PreviousArgc, m_PreviousArgv);
            ParseCommandLine(m_PreviousArgc, m_PreviousArgv);
        }

        void Parse(std::vector<const char*> args)
        {
            // Held in a member so that the pointer array stays valid until the next Parse or the
            // end of the test.
            m_Args = std::move(args);
            ParseCommandLine(static_cast<int>(m_Args.size()), m_Args.data());
        }

        std::vector<const char*> m_Args;
        int m_PreviousArgc = 0;
        const char* const* m_PreviousArgv = nullptr;
        int m_Saved[kLogTypeCount] = {};
    };

    std::vector<std::string> ToStd(const std::vector<core::string>& v)
    {
        std::vector<std::string> out;
        for (const core::string& s : v)
            out.emplace_back(s.c_str());
        return out;
    }
}

TEST_F(CommandLineFixture, SwitchMatchesWholeArgumentIgnoringAsciiCase)
{
    Parse({"player", "-BatchMode", "-nographicsX", "-", "-automated"});
    EXPECT_TRUE(HasCommandLineArgument("batchmode"));
    EXPECT_TRUE(HasCommandLineArgument(core::string("BATCHMODE")));
    EXPECT_FALSE(HasCommandLineArgument("nographics"));  // longer argument is another switch
    EXPECT_FALSE(HasCommandLineArgument("batch"));
    EXPECT_TRUE(HasCommandLineArgument(""));  // the lone "-"
    EXPECT_TRUE(IsBatchMode());
    EXPECT_FALSE(IsNoGraphics());
    EXPECT_TRUE(IsAutomated());
    EXPECT_FALSE(IsInteractiveRun());
}

TEST_F(CommandLineFixture, ValuesRunUntilEmptyArgumentOrDashLetter)
{
    struct Case
    {
        std::vector<const char*> args;
        std::vector<std::string> values;
    };
    // A dash followed by a letter or a high byte ends the values, so "-next" stops the first case
    // while "-" and "-3" remain values. An empty argument ends them too, which is why "b" is lost
    // in the second case.
    const Case cases[] = {
        {{"p", "-opt", "-", "-3", "7", "-next", "x"}, {"-", "-3", "7"}},
        {{"p", "-opt", "a", "", "b"}, {"a"}},
        {{"p", "-opt"}, {}},
        {{"p", "-opt", "-x"}, {}},
        {{"p", "-opt", "first", "-opt", "second"}, {"first"}},  // only the first occurrence counts
        {{"p", "-opt", "a", "\xC3\xA9", "-\xC3\xA9"}, {"a", "\xC3\xA9"}},  // a byte >= 128 after '-' ends it
        {{"p", "-other", "a"}, {}},
    };
    for (const Case& c : cases)
    {
        Parse(c.args);
        EXPECT_EQ(c.values, ToStd(GetValuesForArgument("opt"))) << c.args.size();
        core::string first = GetFirstValueForArgument("opt");
        // Without values, the first value is an empty string.
        EXPECT_EQ(c.values.empty() ? std::string() : c.values[0], std::string(first.c_str()));
        EXPECT_EQ(kMemString, first.get_memory_label());
    }
}

TEST_F(CommandLineFixture, StackTraceLogTypeFullAppliesToEveryType)
{
    Parse({"player", "-batchMode", "-stackTraceLogType", "Full"});
    EXPECT_TRUE(IsBatchMode());
    for (int t = 0; t < kLogTypeCount; ++t)
        EXPECT_EQ(kStackTraceFull, GetStackTraceLogType(static_cast<LogType>(t))) << t;
}

TEST_F(CommandLineFixture, StackTraceLogTypeValueIsCaseSensitive)
{
    Parse({"player", "-stackTraceLogType", "full"});
    // "full" matches no known name, so the types keep the setting from SetUp.
    for (int t = 0; t < kLogTypeCount; ++t)
        EXPECT_EQ(kStackTraceScriptOnly, GetStackTraceLogType(static_cast<LogType>(t))) << t;

    Parse({"player", "-stackTraceLogType", "None"});
    EXPECT_EQ(kStackTraceNone, GetStackTraceLogType(kLogTypeLog));
}

TEST_F(CommandLineFixture, ForceFullStacktraceSetsNamedTypesAndStopsAtNextSwitch)
{
    // "Error" comes after -nographics and so is no value of the first switch; its type keeps the
    // script-only setting.
    Parse({"player", "-forceFullStacktrace", "Warning", "Log", "-nographics", "Error"});
    EXPECT_EQ(kStackTraceFull, GetStackTraceLogType(kLogTypeWarning));
    EXPECT_EQ(kStackTraceFull, GetStackTraceLogType(kLogTypeLog));
    EXPECT_EQ(kStackTraceScriptOnly, GetStackTraceLogType(kLogTypeError));
    EXPECT_EQ(kStackTraceScriptOnly, GetStackTraceLogType(kLogTypeAssert));
    EXPECT_TRUE(IsNoGraphics());
}

TEST_F(CommandLineFixture, RunModeFlags)
{
    Parse({"player"});
    EXPECT_TRUE(IsInteractiveRun());
    EXPECT_FALSE(IsHeadless());

    Parse({"player", "-runEditorTests"});
    EXPECT_TRUE(IsRunningTests());
    EXPECT_FALSE(IsInteractiveRun());

    Parse({"player", "-batchmode", "-nographics"});
    EXPECT_TRUE(IsHeadless());  // batch mode together with no graphics

    Parse({"player", "-headless"});
    // Unlike batch mode, -headless alone leaves the run interactive.
    EXPECT_TRUE(IsHeadless());
    EXPECT_TRUE(IsInteractiveRun());

    // The per-frame step rewrites batch mode.
    Parse({"player", "-batchmode"});
    // Overwrites the parsed flag without touching the arguments.
    SetBatchMode(false);
    EXPECT_FALSE(IsBatchMode());
}

TEST_F(CommandLineFixture, HeadlessFollowsBootConfigQuery)
{
    Parse({"player"});
    // The command line holds no headless switch, so the answer comes from the query alone. It is
    // asked at the time of the call, as no new parse happens in between.
    SetBootConfigHeadlessQuery([] { return true; });
    EXPECT_TRUE(IsHeadless());
    // TearDown does not reset the query, so this also keeps it from reaching later tests.
    SetBootConfigHeadlessQuery(nullptr);
    EXPECT_FALSE(IsHeadless());
}
