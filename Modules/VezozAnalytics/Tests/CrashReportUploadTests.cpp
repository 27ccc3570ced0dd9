#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <rapidjson/document.h>

#include "Modules/VezozAnalytics/CoreStats/AnalyticsSessionService.h"
#include "Modules/VezozAnalytics/CrashReportRecord.h"
#include "Modules/VezozAnalytics/EndpointPolicy.h"
#include "Modules/VezozAnalytics/RemoteSettings/CloudJobQueue.h"
#include "Modules/VezozWebRequest/Public/ShellConnection.h"
#include "Modules/VezozWebRequest/Tests/LocalHttpServer.h"
#include "Modules/VezozWebRequest/Tests/LoopbackConnection.h"
#include "Modules/VezozWebRequest/Tests/WebRequestTestSupport.h"

namespace
{
    // A crash reporter posting to the loopback server, which answers each
    // POST with the status the test sets.
    class CrashUploadTest : public ::testing::Test
    {
    protected:
        CrashUploadTest()
            : server([this](const ReceivedHttpRequest&, size_t) { return HttpReply::Make(status.load(), "{}"); })
        {
            webrequesttest::RegisterRedirectRule();
            InstallLoopbackConnection();
            GetAnalyticsEndpointPolicy().Clear();
        }
        ~CrashUploadTest() override
        {
            DrainWorker();
            SetPendingCrashReportLoader(nullptr);
            GetAnalyticsEndpointPolicy().Clear();
            SetShellConnectionFactory(nullptr);
        }

        CrashReportingSettingsValues Settings(bool enabled, int32_t logBufferSize = 10) const
        {
            CrashReportingSettingsValues settings;
            settings.enabled = enabled;
            settings.logBufferSize = logBufferSize;
            settings.eventUrl = server.Url("").c_str();
            settings.cloudProjectId = "proj-1";
            return settings;
        }

        // Every job queued before it has run: the worker runs in order and
        // each upload waits for its answer.
        static void DrainWorker()
        {
            std::atomic<bool> ran{false};
            GetCloudJobQueue().Create();
            GetCloudJobQueue().Schedule([](void* flag) { static_cast<std::atomic<bool>*>(flag)->store(true); }, &ran);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!ran.load() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }

        // The bodies posted so far, parsed.
        std::vector<rapidjson::Document> Posted()
        {
            DrainWorker();
            std::vector<rapidjson::Document> reports;
            for (const ReceivedHttpRequest& request : server.Requests())
            {
                EXPECT_EQ("POST", request.method);
                EXPECT_EQ("/api/v2/projects/proj-1/reports", request.target);
                const std::string* type = request.Header("Content-Type");
                EXPECT_TRUE(type != nullptr && *type == "application/json");
                reports.emplace_back();
                reports.back().Parse(request.body.c_str());
                EXPECT_TRUE(reports.back().IsObject()) << request.body;
            }
            return reports;
        }

        static std::vector<std::string> LogMessages(const rapidjson::Document& report)
        {
            std::vector<std::string> messages;
            for (const auto& entry : report["log_messages"].GetArray())
                messages.push_back(entry["message"].GetString());
            return messages;
        }

        std::atomic<int> status{200};
        LocalHttpServer server;
    };
}

TEST_F(CrashUploadTest, AnExceptionIsPostedAtOnceAndItsRepeatsWhenTheSessionPauses)
{
    CrashReportingService service;
    service.ApplySettings(Settings(true));
    service.OnLogEntry("before", kLogTypeLog);
    for (int i = 0; i < 3; ++i)
        service.OnLogEntry("Boom", "InvalidOperationException", "at Office.Update ()", kLogTypeException);
    std::vector<rapidjson::Document> posted = Posted();
    ASSERT_EQ(1u, posted.size()) << "repeats are counted, not posted";
    EXPECT_EQ(1u, posted[0]["counter"].GetUint());
    EXPECT_STREQ("InvalidOperationException", posted[0]["managed_exception"]["type"].GetString());
    EXPECT_STREQ("Boom", posted[0]["managed_exception"]["message"].GetString());
    EXPECT_STREQ("at Office.Update ()", posted[0]["managed_exception"]["stack_trace"].GetString());
    EXPECT_EQ((std::vector<std::string>{"before"}), LogMessages(posted[0]));
    EXPECT_EQ(32u, std::string(posted[0]["client_report_id"].GetString()).size());
    EXPECT_STREQ("iPhonePlayer", posted[0]["platform"].GetString());
    EXPECT_FALSE(posted[0].HasMember("native_crash"));

    // The pause posts the two repeats with the same report id and forgets the group.
    GetSessionStateCallbacks().Invoke(kSessionPaused, 1, 0, 1, 0);
    posted = Posted();
    ASSERT_EQ(2u, posted.size());
    EXPECT_EQ(2u, posted[1]["counter"].GetUint());
    EXPECT_STREQ(posted[0]["client_report_id"].GetString(), posted[1]["client_report_id"].GetString());
    EXPECT_EQ(0u, service.GetGroupCount());
    service.OnLogEntry("Boom", "InvalidOperationException", "at Office.Update ()", kLogTypeException);
    EXPECT_EQ(3u, Posted().size()) << "after a flush the next occurrence starts a new group";
    EXPECT_EQ(0, service.Flush());
}

TEST_F(CrashUploadTest, TheLimitsFlushAndShutTheReporterOff)
{
    {
        SCOPED_TRACE("the 10001st repeat of one exception");
        CrashReportingService service;
        service.ApplySettings(Settings(true, 0));
        for (int i = 0; i <= CrashReportingService::kMaxRepeats; ++i)
            service.OnLogEntry("Boom", "E", "at A", kLogTypeException);
        EXPECT_FALSE(service.IsShutOff());
        service.OnLogEntry("Boom", "E", "at A", kLogTypeException);
        EXPECT_TRUE(service.IsShutOff());
        EXPECT_FALSE(service.IsStarted());
        service.OnLogEntry("Other", "F", "at B", kLogTypeException);
        service.ApplySettings(Settings(true, 0));
        EXPECT_FALSE(service.IsStarted()) << "off for the rest of the process";
        std::vector<rapidjson::Document> posted = Posted();
        ASSERT_EQ(2u, posted.size());
        EXPECT_EQ(1u, posted[0]["counter"].GetUint());
        EXPECT_EQ(10001u, posted[1]["counter"].GetUint());
    }
    status = 500;
    {
        SCOPED_TRACE("the 101st group; the server's failures are seen and change nothing");
        CrashReportingService service;
        service.ApplySettings(Settings(true, 0));
        for (int i = 0; i < CrashReportingService::kMaxGroups; ++i)
            service.OnLogEntry("Boom", "E", ("at " + std::to_string(i)).c_str(), kLogTypeException);
        EXPECT_FALSE(service.IsShutOff());
        service.OnLogEntry("Boom", "E", "at last", kLogTypeException);
        EXPECT_TRUE(service.IsShutOff());
        EXPECT_EQ(0u, service.GetGroupCount());
        EXPECT_EQ(2u + 101u, Posted().size()) << "each group once at its first occurrence, no repeats to flush";
    }
}

TEST_F(CrashUploadTest, GroupsLogRingAndSettings)
{
    {
        SCOPED_TRACE("an empty type name groups by message and stack");
        CrashReportingService service;
        service.ApplySettings(Settings(true));
        service.OnLogEntry("Boom", "", "at A", kLogTypeException);
        service.OnLogEntry("Boom", "", "at A", kLogTypeException);
        service.OnLogEntry("Bang", "", "at A", kLogTypeException);
        EXPECT_EQ(2u, service.GetGroupCount());
    }
    const struct
    {
        const char* what;
        int32_t capacity;
        std::vector<std::string> kept;
    } cases[] = {
        {"three slots keep the newest three in order", 3, {"m3", "m4", "m5"}},
        {"no slots keep nothing", 0, {}},
    };
    size_t before = Posted().size();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CrashReportingService service;
        service.ApplySettings(Settings(true, c.capacity));
        for (int i = 1; i <= 5; ++i)
            service.OnLogEntry(("m" + std::to_string(i)).c_str(), kLogTypeWarning);
        service.OnLogEntry("Boom", "E", "at A", kLogTypeException);
        std::vector<rapidjson::Document> posted = Posted();
        ASSERT_EQ(before + 1, posted.size());
        EXPECT_EQ(c.kept, LogMessages(posted.back()));
        before = posted.size();
    }
    {
        SCOPED_TRACE("disabled: nothing posted, nothing buffered");
        CrashReportingService service;
        service.ApplySettings(Settings(false));
        service.OnLogEntry("m1", kLogTypeLog);
        service.OnLogEntry("Boom", "E", "at A", kLogTypeException);
        EXPECT_EQ(before, Posted().size());
        EXPECT_TRUE(service.GetLogBuffer().Snapshot().empty());
    }
}

namespace
{
    int s_PendingReads = 0;
    std::unique_ptr<CrashReport> PendingNativeCrash()
    {
        ++s_PendingReads;
        std::unique_ptr<CrashReport> report(new CrashReport());
        report->nativeCrashPresent = true;
        report->signalName = "SIGSEGV";
        report->signalCode = "SEGV_MAPERR";
        CrashThread thread;
        thread.number = 0;
        thread.crashed = true;
        thread.frames.push_back(CrashFrame());
        report->threads.push_back(thread);
        CrashLogEntry line;
        line.message = "last words";
        report->logMessages.push_back(line);
        return report;
    }
    std::unique_ptr<CrashReport> NoPendingCrash()
    {
        ++s_PendingReads;
        return nullptr;
    }
}

TEST_F(CrashUploadTest, AnEarlierRunsNativeCrashIsPostedOnceAtTheFirstConfiguration)
{
    SetPendingCrashReportLoader(&NoPendingCrash);
    {
        CrashReportingService service;
        service.ApplySettings(Settings(true));
        EXPECT_EQ(1, s_PendingReads);
        EXPECT_TRUE(Posted().empty());
    }
    s_PendingReads = 0;
    SetPendingCrashReportLoader(&PendingNativeCrash);
    CrashReportingService service;
    service.ApplySettings(Settings(false));
    EXPECT_EQ(0, s_PendingReads) << "only an enabled configuration looks";
    service.OnLogEntry("this run", kLogTypeLog);
    service.ApplySettings(Settings(true));
    service.ApplySettings(Settings(true));
    EXPECT_EQ(1, s_PendingReads);
    std::vector<rapidjson::Document> posted = Posted();
    ASSERT_EQ(1u, posted.size());
    EXPECT_STREQ("SIGSEGV", posted[0]["native_crash"]["signal_name"].GetString());
    EXPECT_TRUE(posted[0]["native_crash"]["threads"][0]["crashed"].GetBool());
    EXPECT_EQ((std::vector<std::string>{"last words"}), LogMessages(posted[0])) << "the crash keeps its own log";
    EXPECT_FALSE(posted[0].HasMember("managed_exception"));
}

TEST_F(CrashUploadTest, OnlyTheCrashServiceOfTheSettingsIsPosted)
{
    EXPECT_EQ("https://crash.example/api/v2/projects/p/reports", CrashReportUploadUrl("https://crash.example", "p"));
    // An address that leaves the machine over plain http is refused.
    CrashReportingService service;
    CrashReportingSettingsValues settings = Settings(true);
    settings.eventUrl = "http://crash.example";
    service.ApplySettings(settings);
    EXPECT_FALSE(GetAnalyticsEndpointPolicy().AllowsRequest(service.GetUploadUrl()));
    service.OnLogEntry("Boom", "E", "at A", kLogTypeException);
    EXPECT_TRUE(Posted().empty());
}
