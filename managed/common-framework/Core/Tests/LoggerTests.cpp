/*
 * Checks where a log message goes: to the engine's log, to the numbered log files and to the sink.
 * The fixture makes a logger for a registered class, can attach a sink that stores what it
 * receives, and reads and writes the log files in the test's documents folder. Masks, the sink and
 * the file settings belong to the Logger class, while ErrorEnabled is set on a single logger. File
 * 0 takes the current run's lines and higher numbers hold older runs. The last tests put folders
 * or files in the way to make writing fail.
 */
#include <fstream>
#include <sstream>

#include "managed/common-framework/Core/Tests/CoreTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace LoggerTestsFile
{

using TallowinCommonCore::LogCategory;
using TallowinCommonCore::Logger;
using TallowinCommonCore::LogLevel;
using TallowinCommonCore::LogSink;

namespace
{
    class Company final : public mrt::Object
    {
        MRT_CLASS(Company, mrt::Object)
    };

    // One sink call, with its strings turned into plain text so that they can be compared
    // directly.
    struct Received
    {
        LogCategory category;
        LogLevel level;
        std::string owner;
        std::string message;
    };

    class LoggerTest : public CoreTest::Fixture
    {
    protected:
        void SetUp() override
        {
            // Registered once per process, ahead of Logger::For. The namespace and name given here
            // are what the messages show as their owner, Game.Company.
            static const bool s_Registered = [] {
                mrt::Registry::Get().FindAssembly("Game.dll")->Register<Company>("Game", "Company");
                return true;
            }();
            (void)s_Registered;
            Fixture::SetUp();
            log = Logger::For<Company>();
        }
        void AttachSink()
        {
            // The sink is set for the whole class, so only the tests that look at it attach one.
            // Null strings are stored as <null> to tell them from empty ones.
            Logger::Sink = LogSink::FromCallable([this](LogCategory c, LogLevel l, mrt::Ref<mrt::String> o, mrt::Ref<mrt::String> m) {
                received.push_back(Received{c, l, o ? o->ToUtf8() : "<null>", m ? m->ToUtf8() : "<null>"});
            });
        }
        std::filesystem::path LogFile(int n) const { return documents() / ("log_" + std::to_string(n) + ".txt"); }
        void WriteFile(int n, const std::string& text) const
        {
            // Does nothing if the folder exists. The temporary stream below closes at the end of
            // its statement, so the text is in the file before the logger looks at it.
            std::filesystem::create_directories(documents());
            std::ofstream(LogFile(n)) << text;
        }
        // A file that is missing reads as empty text, so use Present to check whether it exists.
        std::string ReadFile(int n) const
        {
            std::ifstream in(LogFile(n));
            std::stringstream s;
            s << in.rdbuf();
            return s.str();
        }
        std::vector<int> Present() const
        {
            // Looks past number 9, the highest one that rotation fills, so a file moved too far
            // would be seen. A folder of that name counts as present too.
            std::vector<int> out;
            for (int n = 0; n < 12; ++n)
                if (std::filesystem::exists(LogFile(n)))
                    out.push_back(n);
            return out;
        }

        mrt::Ref<Logger> log;
        std::vector<Received> received;
    };
}

TEST_F(LoggerTest, WithTheInitialSettingsAnErrorIsPrintedOnceThroughTheErrorCallAndNoFileIsWritten)
{
    log->Error(mrt::Str("no office"));
    std::vector<CoreTest::Entry> printed = Take();
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].type, kLogTypeError);
    EXPECT_EQ(printed[0].text, "[Game.Company] [General] no office") << "owner, category and message";
    EXPECT_TRUE(Present().empty());
}

TEST_F(LoggerTest, TheSinkGetsEveryMessageEvenWhenItsCategoryIsMaskedOut)
{
    AttachSink();
    Logger::ErrorMask = 0;
    log->Error(mrt::Str("quiet"));
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].level, LogLevel::Error);
    EXPECT_EQ(received[0].category, LogCategory::General);
    EXPECT_EQ(received[0].owner, "Game.Company");
    // The sink gets the bare message, with owner and category as separate values. The bracketed
    // prefix belongs to the printed and written lines.
    EXPECT_EQ(received[0].message, "quiet");
    EXPECT_TRUE(Take().empty());
}

TEST_F(LoggerTest, EachLevelPrintsThroughItsEngineCallAndReachesTheSinkWithItsLevel)
{
    AttachSink();
    log->Log(mrt::Str("a"));
    log->Warning(mrt::Str("b"));
    // Takes no category argument: the method itself stands for the category that is printed as
    // Tables.
    log->ErrorCategory4096(mrt::Str("c"));
    log->CriticalMessage(LogCategory::General, mrt::Str("d"));
    std::vector<CoreTest::Entry> printed = Take();
    ASSERT_EQ(printed.size(), 4u);
    EXPECT_EQ(printed[0].type, kLogTypeLog);
    EXPECT_EQ(printed[1].type, kLogTypeWarning);
    EXPECT_EQ(printed[2].type, kLogTypeError);
    EXPECT_EQ(printed[2].text, "[Game.Company] [Tables] c");
    EXPECT_EQ(printed[3].type, kLogTypeError) << "critical messages print as errors";
    ASSERT_EQ(received.size(), 4u);
    // The engine's log shows a critical message as an error, so only the sink's level tells the
    // two apart.
    EXPECT_EQ(received[3].level, LogLevel::Critical);
    EXPECT_EQ(received[2].category, LogCategory::Tables);
}

TEST_F(LoggerTest, ADisabledChannelStillWritesItsErrorToTheFile)
{
    Logger::WriteToFile = true;
    // The switch stops printing only. A category mask of 0, by contrast, keeps the message out of
    // the file as well.
    log->ErrorEnabled = false;
    log->Error(mrt::Str("file only"));
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(ReadFile(0), "[Game.Company] [General] file only\n");
}

TEST_F(LoggerTest, TheFirstLineOfARunShiftsTheNumberedFilesAndLaterLinesAppend)
{
    // All ten files exist, so each step of the shift has a source, and the oldest text, run 9, has
    // to drop out.
    for (int n = 0; n <= 9; ++n)
        WriteFile(n, "run " + std::to_string(n) + "\n");
    Logger::WriteToFile = true;
    log->Log(mrt::Str("one"));
    for (int n = 1; n <= 9; ++n)
        EXPECT_EQ(ReadFile(n), "run " + std::to_string(n - 1) + "\n") << n;
    EXPECT_EQ(ReadFile(0), "[Game.Company] [General] one\n") << "file 0 starts anew";
    // This flag is what makes the second line append instead of shifting the files again.
    EXPECT_TRUE(Logger::LogFileRotated);
    log->Log(mrt::Str("two"));
    EXPECT_EQ(ReadFile(0), "[Game.Company] [General] one\n[Game.Company] [General] two\n");
    EXPECT_EQ(ReadFile(1), "run 0\n") << "rotation runs once per run";
}

TEST_F(LoggerTest, RotationWithGapsCopiesEachFileOneStepUp)
{
    WriteFile(0, "zero\n");
    WriteFile(5, "five\n");
    Logger::WriteToFile = true;
    Logger::LogMask = 0; // the rotation alone: nothing is printed or written
    Logger::WarningMask = 0;
    log->Warning(mrt::Str("masked"));
    EXPECT_EQ(Present(), (std::vector<int>{0, 5})) << "a masked message touches no file";
    // -1 has all bits set, so each category passes the mask again.
    Logger::WarningMask = -1;
    log->Warning(mrt::Str("w"));
    // 0 is copied to 1 and 5 to 6. File 5 keeps its text, because there is no file 4 to overwrite
    // it.
    EXPECT_EQ(ReadFile(1), "zero\n");
    EXPECT_EQ(ReadFile(5), "five\n");
    EXPECT_EQ(ReadFile(6), "five\n");
    // File 0 holds the new warning; with it gone, the list shows just what the rotation left.
    std::filesystem::remove(LogFile(0));
    EXPECT_EQ(Present(), (std::vector<int>{1, 5, 6})) << "no file 0 besides the new line's";
}

TEST_F(LoggerTest, DisablingAllCategoriesSilencesPrintingAndFileButNotTheSink)
{
    AttachSink();
    Logger::WriteToFile = true;
    Logger::DisableAllCategories();
    log->Log(mrt::Str("a"));
    log->Warning(mrt::Str("b"));
    log->Error(mrt::Str("c"));
    log->CriticalMessage(LogCategory::Notice, mrt::Str("d"));
    log->DebugMessage(LogCategory::General, mrt::Str("e"));
    EXPECT_TRUE(Take().empty());
    EXPECT_TRUE(Present().empty());
    // One for each of the five calls above: the sink is served whatever the masks say.
    EXPECT_EQ(received.size(), 5u);
}

TEST_F(LoggerTest, AFileThatCannotBeWrittenIsReportedOnceAndEndsFileLoggingWithoutThrowing)
{
    // A folder where the log file should be: no user can open it for writing.
    std::filesystem::create_directories(LogFile(0));
    Logger::WriteToFile = true;
    EXPECT_NO_THROW(log->Error(mrt::Str("first")));
    EXPECT_NO_THROW(log->Error(mrt::Str("second")));
    EXPECT_EQ(Count(kLogTypeError, "[General] first"), 1u) << "printing goes on";
    EXPECT_EQ(Count(kLogTypeError, "[General] second"), 1u);
    // The first failure sets LogFileFailed, and the second line then leaves the file alone, so the
    // report is not repeated while both messages are still printed.
    EXPECT_EQ(Count(kLogTypeError, "log file cannot be written"), 1u) << "one report, not one per line";
    EXPECT_TRUE(Logger::LogFileFailed);
}

TEST_F(LoggerTest, WithoutADataFolderNothingIsWrittenAtTheFileSystemRoot)
{
    // A plain file takes the folder's path, so neither the folder nor a log file below it can be
    // created.
    std::ofstream(documents()) << "a file where the folder should be";
    // The machine may have such a file already. Its presence would then say nothing about this
    // run, so the check is left out.
    const bool existed = std::filesystem::exists("/log_0.txt");
    Logger::WriteToFile = true;
    EXPECT_NO_THROW(log->Error(mrt::Str("x")));
    EXPECT_EQ(Count(kLogTypeError, "log file cannot be written"), 1u);
    if (!existed)
    {
        EXPECT_FALSE(std::filesystem::exists("/log_0.txt"));
    }
}

TEST_F(LoggerTest, ARotationThatFailsIsNotTriedAgainByTheNextLine)
{
    // A folder in place of the copy target makes the rotation fail.
    WriteFile(0, "zero\n");
    std::filesystem::create_directories(LogFile(1));
    Logger::WriteToFile = true;
    // The first line tries to copy file 0 onto the folder, fails and ends file logging. The second
    // line must neither try again nor report again.
    EXPECT_NO_THROW(log->Log(mrt::Str("a")));
    EXPECT_NO_THROW(log->Log(mrt::Str("b")));
    EXPECT_EQ(Count(kLogTypeError, "log file cannot be written"), 1u);
    // Had logging gone on after the failed copy, the old run's text would be overwritten or mixed
    // with new lines.
    EXPECT_EQ(ReadFile(0), "zero\n") << "the old file is left as it was";
}

TEST(LogCategoryText, NamesBitsAndCombinations)
{
    using TallowinCommonCore::LogCategoryText;
    EXPECT_EQ(LogCategoryText(LogCategory::General)->ToUtf8(), "General");
    // A combined value is named by its parts, joined by a comma. A bit without a name, such as 16
    // below, is shown as its number.
    EXPECT_EQ(LogCategoryText(static_cast<LogCategory>(2 | 8))->ToUtf8(), "General, Notice");
    EXPECT_EQ(LogCategoryText(static_cast<LogCategory>(16))->ToUtf8(), "16");
    EXPECT_EQ(LogCategoryText(LogCategory::None)->ToUtf8(), "None");
}

}  // namespace LoggerTestsFile
