/*
 * Tests the crash hook from start to finish: what it does with a pending report, how it logs an
 * uncaught exception, what a real crash leaves on disk, and how the next start posts it to a local
 * server. The fixture points the shared reporter at a folder of its own and catches log lines in a
 * static list. Crashes happen in forked children, whose memory is lost but whose files the parent
 * then reads. Tests with a table call SetUp and TearDown themselves, so that each row starts with
 * an empty folder.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <ctime>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <thread>
#include <vector>

#include <rapidjson/document.h>

#include "Classes/CrashReporting.h"
#include "Classes/VezozWWWConnectionDelegate.h"
#include "Modules/VezozAnalytics/EndpointPolicy.h"
#include "Modules/VezozAnalytics/RemoteSettings/CloudJobQueue.h"
#include "Modules/VezozWebRequest/Public/ShellConnection.h"
#include "Modules/VezozWebRequest/Tests/LocalHttpServer.h"
#include "Modules/VezozAnalytics/CrashReportRecord.h"
#include "Platform/AppShell/CrashReporter.h"
#include "PlatformDependent/iPhonePlayer/CrashReport.h"
#include "Runtime/Application/Player/Tests/PlayerTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace CrashReportingTestsFile
{

namespace fs = std::filesystem;

// The hook over a caches folder of the test's own. The engine's crash
// callback is installed once per process, so the folder is the same for
// every case and emptied between them.
class CrashReportingTest : public ::testing::Test
{
protected:
    static inline fs::path s_Caches;

    static void SetUpTestSuite()
    {
        // The process id keeps test programs running at the same time out of each other's folders.
        s_Caches = fs::temp_directory_path() / ("vezoz-crash-caches-" + std::to_string(::getpid()));
        appshell::CrashReporter::Shared().SetCachesFolderForTests(s_Caches.string());
    }

    static void TearDownTestSuite()
    {
        std::error_code ignored;
        fs::remove_all(s_Caches, ignored);
    }

    void SetUp() override
    {
        std::error_code ignored;
        fs::remove_all(s_Caches, ignored);
        // The folder must exist before WritePending, because an ofstream creates no folders and
        // would fail silently.
        fs::create_directories(Reporter().ApplicationFolder());
        s_Lines.clear();
        IosShellSetCrashReportLog(&KeepLine);
        // The hook changes the process-wide terminate handler, so the one found here is put back
        // in TearDown.
        m_Terminate = std::get_terminate();
    }

    void TearDown() override
    {
        std::set_terminate(m_Terminate);
        IosShellSetCrashReportLog(nullptr);
    }

    static appshell::CrashReporter& Reporter() { return appshell::CrashReporter::Shared(); }
    static fs::path Reports() { return IosPlayerCrashReportsPath(); }

    // The temporary stream is closed at the end of the statement, so the bytes are on disk before
    // the hook looks for them.
    static void WritePending(const std::string& bytes) { std::ofstream(Reporter().PendingReportPath(), std::ios::binary) << bytes; }

    // A file that cannot be opened reads as an empty string.
    static std::string Read(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The hook run with standard output kept.
    static std::string RunHook()
    {
        ::testing::internal::CaptureStdout();
        // Console lines end up in the returned text, while messages sent to the log go to s_Lines,
        // so a test can tell the two apart.
        IosShellInitCrashReporting();
        return ::testing::internal::GetCapturedStdout();
    }

    static inline std::vector<std::string> s_Lines;
    // Stores a copy, as the pointer belongs to a string that lives no longer than the call.
    static void KeepLine(const char* line) { s_Lines.push_back(line); }
    std::terminate_handler m_Terminate = nullptr;
};

// Runs the hook against four starting states and compares the printed lines, the two saved files
// and whether the report is still pending. The third row is the telling one: the fixed-name copy
// succeeds, yet the report is not purged, because only the dated file counts.
TEST_F(CrashReportingTest, APendingReportIsSavedTwiceAndPurgedOnlyWhenTheFirstWriteWent)
{
    const struct
    {
        const char* what;
        const char* pending; // null: none
        int prepare;         // 0 nothing, 1 the dated names taken by folders, 2 the reports folder a file
        std::string output;
        bool dated, copy, purged;
    } cases[] = {
        {"no pending report", nullptr, 0, "CrashReporter: initialized\n", false, false, false},
        {"a pending report", "report bytes", 0,
         "CrashReporter: initialized\nCrashReporter: saved pending crash report.\nCrashReporter: saved copy of pending crash report.\n",
         true, true, true},
        {"a failed first write", "report bytes", 1,
         "CrashReporter: initialized\nCrashReporter: couldn't save crash report.\nCrashReporter: saved copy of pending crash report.\n",
         false, true, false},
        {"no reports folder", "report bytes", 2, "", false, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // GoogleTest has already run SetUp once, and running it again does no harm. The TearDown
        // at the end of the row restores the terminate handler first, so the next SetUp does not
        // record the hook's own.
        SetUp();
        if (c.pending != nullptr)
            WritePending(c.pending);
        const unsigned long long now = (unsigned long long)std::time(nullptr);
        // A file cannot be renamed onto a folder, so a taken name makes the dated write fail. Ten
        // seconds' worth of names are taken because the clock may tick on before the hook builds
        // its own.
        if (c.prepare == 1)
            for (unsigned long long t = now; t < now + 10; ++t)
                fs::create_directories(Reports() / ("crash-" + std::to_string(t) + ".vzcrash"));
        // With a plain file in the folder's place the hook can neither create the folder nor use
        // the path as one.
        if (c.prepare == 2)
            std::ofstream(Reports()) << "a file";
        const std::string output = RunHook();
        // Only the beginning is compared, since the rest is the system's own error text. A result
        // of 0 from rfind with position 0 means "starts with".
        if (c.prepare == 2)
            EXPECT_EQ(output.rfind("CrashReporter: initialized\nCrashReporter: could not create crash report directory: ", 0), 0u) << output;
        else
            EXPECT_EQ(output, c.output);
        // A reporter that could not be enabled would have left its message here.
        EXPECT_TRUE(s_Lines.empty()) << "nothing for the system log";
        EXPECT_EQ(std::get_terminate(), &IosShellUncaughtExceptionHandler) << "the handler goes in every case";
        // Counts files with a time stamp in their name: present stamps begin with 1, which leaves
        // out "crash-pending". The regular-file check skips the folders made for the third row.
        int dated = 0;
        if (fs::is_directory(Reports()))
            for (const fs::directory_entry& e : fs::directory_iterator(Reports()))
                dated += e.is_regular_file() && e.path().filename().string().rfind("crash-1", 0) == 0 &&
                         Read(e.path()) == "report bytes";
        EXPECT_EQ(dated, c.dated ? 1 : 0);
        EXPECT_EQ(fs::is_regular_file(Reports() / "crash-pending.vzcrash") && Read(Reports() / "crash-pending.vzcrash") == "report bytes",
                  c.copy);
        // With no report to begin with nothing is pending either, so the first row expects the
        // same answer as a purge.
        EXPECT_EQ(!Reporter().HasPendingReport(), c.purged || c.pending == nullptr);
        TearDown();
    }
}

// Calls the handler directly, because going through std::terminate would end the test program.
TEST_F(CrashReportingTest, AnUncaughtExceptionIsLoggedThenTheEarlierHandlerRuns)
{
    static int s_EarlierRuns = 0;
    s_EarlierRuns = 0;
    // Must be set before the hook runs, since the hook keeps whatever handler it displaces. The
    // counter is static because a lambda used as a terminate handler cannot capture.
    std::set_terminate([] { ++s_EarlierRuns; });
    RunHook();
    try
    {
        throw std::runtime_error("the reason");
    }
    catch (...)
    {
        // Called inside the catch block, where the exception is still the current one; outside it
        // the log would say "unknown".
        IosShellUncaughtExceptionHandler();
    }
    ASSERT_EQ(s_Lines.size(), 1u);
    EXPECT_EQ(s_Lines[0].rfind("Uncaught exception: std::runtime_error: the reason\n", 0), 0u) << s_Lines[0];
    EXPECT_GT(s_Lines[0].size(), std::string("Uncaught exception: std::runtime_error: the reason\n").size()) << "with the call stack";
    EXPECT_EQ(s_EarlierRuns, 1);
}

// Each row crashes a child with SIGSEGV, checks the raw report, then runs the hook again and
// checks the record the engine reads back.
TEST_F(CrashReportingTest, ACrashLeavesAReportWithTheSignalFramesAndTheEngineSections)
{
    // The crash in a fork of this process: the same folders and hook.
    GTEST_FLAG_SET(death_test_style, "fast");
    // One varint byte counts up to 127, so a key of 130 characters forces the two-byte form. The
    // whole pair then takes 140 bytes: 3 + 130 for the key and 2 + 5 for the value, which needs
    // two length bytes as well.
    const std::string key(130, 'k');
    const struct
    {
        const char* what;
        int logged; // into a ring of three slots
        bool managedException;
        std::vector<std::string> messages;
    } cases[] = {
        {"the ring not wrapped, no managed exception", 2, false, {"line 1", "line 2"}},
        {"the ring wrapped", 5, true, {"line 3", "line 4", "line 5"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetUp();
        // Run in the parent, so that the forked child inherits the enabled reporter and the
        // installed callback.
        RunHook();
        // The empty pattern accepts whatever the child writes to standard error. Settings, log
        // lines and metadata are made inside the block because the child is the process that
        // crashes; the parent gets back nothing but the files.
        EXPECT_DEATH(
            {
                CrashReportingService service;
                service.ApplySettings({true, 3});
                for (int i = 1; i <= c.logged; ++i)
                    service.GetLogBuffer().Add(("line " + std::to_string(i)).c_str(), 1000 + i, (uint32_t)i, 3);
                service.GetUserMetadata()[core::string(key.c_str())] = core::string("value");
                if (c.managedException)
                    IosCrashReportRecordManagedException("Type", "Msg", "at A");
                std::raise(SIGSEGV);
            },
            "");
        ASSERT_TRUE(Reporter().HasPendingReport()) << "the next start finds the crash";
        const std::string bytes = Read(Reporter().PendingReportPath());
        // The metadata pair as the last field: its length, then the key
        // with its two-byte length varint.
        const std::string pair = std::string("\x62\x8c\x01\x0a\x82\x01", 6) + key + "\x12\x05value";
        // Asserted first, because the subtraction below would wrap around on a shorter report.
        ASSERT_GE(bytes.size(), pair.size());
        EXPECT_EQ(bytes.substr(bytes.size() - pair.size()), pair);
        // The managed exception may appear only in the row that recorded one.
        EXPECT_EQ(bytes.find("\x52\x11\x0a\x04Type") != std::string::npos, c.managedException);

        // The next start saves it, and the engine reads it from there.
        EXPECT_NE(RunHook().find("CrashReporter: saved pending crash report.\n"), std::string::npos);
        ::testing::internal::CaptureStdout();
        // Reads the report after the hook has moved it out of the reporter's pending place, so
        // this covers the hand-over between the two.
        const std::unique_ptr<CrashReport> record = IosPlayerReadPendingCrashReport();
        ::testing::internal::GetCapturedStdout();
        ASSERT_NE(record, nullptr);
        EXPECT_STREQ(record->signalName.c_str(), "SIGSEGV");
        EXPECT_FALSE(record->signalCode.empty());
        EXPECT_EQ(record->managedExceptionPresent, c.managedException);
        std::vector<std::string> messages;
        for (const CrashLogEntry& e : record->logMessages)
            messages.push_back(e.message.c_str());
        EXPECT_EQ(messages, c.messages) << "oldest first";
        // Time stamps were 1000 + i and frames i, so after five lines the newest entry carries
        // 1005 and 5.
        EXPECT_EQ(record->logMessages.back().timeStamp, 1000 + c.logged);
        EXPECT_EQ(record->logMessages.back().frame, (uint32_t)c.logged);

        // The crashed thread's frames lie in this program and its libraries.
        ASSERT_EQ(record->threads.size(), 1u);
        EXPECT_TRUE(record->threads[0].crashed);
        int inProgram = 0, unknown = 0;
        for (const CrashFrame& f : record->threads[0].frames)
        {
            inProgram += f.isUserImage;
            unknown += std::string(f.imageName.c_str()) == "Unknown";
            if (std::string(f.imageName.c_str()) != "Unknown")
            {
                // The offset is checked only for frames whose image was found.
                EXPECT_EQ(f.relativePc, f.absolutePc - f.imageBaseAddress);
            }
        }
        EXPECT_GT(inProgram, 0) << "the test's own frames are in the program, the first image";
        EXPECT_EQ(unknown, 0);
        // The expectation above does not stop the test, so this guard keeps f from being used
        // while null.
        if (inProgram > 0)
        {
            const CrashFrame* f = nullptr;
            for (const CrashFrame& each : record->threads[0].frames)
                if (each.isUserImage && f == nullptr)
                    f = &each;
            // Resolving both paths makes them comparable even if one goes through a symbolic link.
            EXPECT_EQ(fs::canonical(f->imageName.c_str()), fs::canonical("/proc/self/exe"));
            // Forty hexadecimal digits stand for an id of 20 bytes.
            EXPECT_EQ(f->imageUuid.size(), 40u) << "the program's build id in hexadecimal";
        }
        TearDown();
    }
}

// Crashes a child, starts again and lets three services in turn apply their settings. The first
// finds the saved crash, the second finds it gone and the third finds a damaged file, so the
// server must see exactly one request.
TEST_F(CrashReportingTest, TheNextStartPostsTheCrashOfTheRunBeforeOnce)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    LocalHttpServer server([](const ReceivedHttpRequest&, size_t) { return HttpReply::Make(200, "{}"); });
    IosShellInstallWWWConnection();
    CrashReportingSettingsValues settings(true, 10);
    settings.eventUrl = server.Url("").c_str();
    settings.cloudProjectId = "proj-1";
    // Every upload queued so far has had its answer.
    const auto drain = [] {
        // Schedules a job that sets the flag and waits for it, relying on the queue to run jobs in
        // order. The job holds the address of a local variable, so the wait must not be cut short.
        std::atomic<bool> ran{false};
        GetCloudJobQueue().Create();
        GetCloudJobQueue().Schedule([](void* flag) { static_cast<std::atomic<bool>*>(flag)->store(true); }, &ran);
        while (!ran.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    };

    // As in the test before, the reporter has to be on before the fork.
    RunHook();
    EXPECT_DEATH(
        {
            CrashReportingService service;
            service.ApplySettings({true, 10});
            service.GetLogBuffer().Add("first words", 1001, 1, 3);
            service.GetLogBuffer().Add("second words", 1002, 2, 2);
            service.GetUserMetadata()["level"] = "office";
            IosCrashReportRecordManagedException("NullReferenceException", "no desk", "at Desk.Sit ()");
            std::raise(SIGSEGV);
        },
        "");
    ::testing::internal::CaptureStdout();
    // Plays the next start: it moves the child's report to the reports folder and registers the
    // loader that the service reads it with.
    IosShellInitCrashReporting();
    // The web requests run in the started engine.
    ASSERT_TRUE(StartEngine(PlayerTestOptions()));
    {
        CrashReportingService service;
        service.ApplySettings(settings);
        // Applying the same settings again must not post the crash a second time; only the first
        // configuration does.
        service.ApplySettings(settings);
        drain();
    }
    {
        // The pending report is gone: a later start posts nothing.
        CrashReportingService service;
        service.ApplySettings(settings);
        drain();
    }
    {
        // A damaged pending report posts nothing either.
        fs::create_directories(Reports());
        // Overwrites the path the loader reads with bytes that do not parse.
        std::ofstream(IosPlayerPendingCrashReportPath(), std::ios::binary) << "not a report";
        CrashReportingService service;
        service.ApplySettings(settings);
        drain();
    }
    StopEngine();
    const std::string printed = ::testing::internal::GetCapturedStdout();
    const std::vector<ReceivedHttpRequest> requests = server.Requests();
    // Settings were applied four times across the three services. The captured output is shown if
    // the count is wrong.
    ASSERT_EQ(requests.size(), 1u) << printed;
    EXPECT_EQ(requests[0].target, "/api/v2/projects/proj-1/reports");
    rapidjson::Document report;
    report.Parse(requests[0].body.c_str());
    // Stops here if the body did not parse, since the lookups below need an object.
    ASSERT_TRUE(report.IsObject());
    EXPECT_STREQ(report["native_crash"]["signal_name"].GetString(), "SIGSEGV");
    EXPECT_STREQ(report["managed_exception"]["type"].GetString(), "NullReferenceException");
    // Both lines fit in the ring of ten, so neither was dropped and the older comes first.
    ASSERT_EQ(report["log_messages"].Size(), 2u);
    EXPECT_STREQ(report["log_messages"][0]["message"].GetString(), "first words");
    EXPECT_STREQ(report["log_messages"][1]["message"].GetString(), "second words");
    ASSERT_EQ(report["user_metadata"].Size(), 1u);
    EXPECT_STREQ(report["user_metadata"][0]["key"].GetString(), "level");
    EXPECT_STREQ(report["user_metadata"][0]["value"].GetString(), "office");
    // The loader, endpoint policy and connection factory outlive the test, so they are cleared for
    // whatever runs next in this process.
    SetPendingCrashReportLoader(nullptr);
    GetAnalyticsEndpointPolicy().Clear();
    SetShellConnectionFactory(nullptr);
}

}  // namespace CrashReportingTestsFile
