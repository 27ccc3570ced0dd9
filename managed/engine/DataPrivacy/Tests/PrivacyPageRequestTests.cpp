// The privacy page request against the web-request module's local server:
// what is posted, and what each handler hears for each kind of reply.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Classes/VezozWWWConnectionDelegate.h"
#include "Modules/VezozWebRequest/Public/TransportiPhone.h"
#include "Modules/VezozWebRequest/Public/VezozWebRequest.h"
#include "Modules/VezozWebRequest/Tests/LocalHttpServer.h"
#include "Modules/VezozWebRequest/Tests/WebRequestTestSupport.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Misc/BuildSettings.h"
#include "managed/engine/DataPrivacy/PrivacyPageRequest.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"
#include "testing/EngineAssemblies.h"
#include "testing/EngineTestEnvironment.h"

namespace privacypage
{
    using Vezoz::Analytics::PrivacyPageRequest;

    void FillPrivacyOptions(EngineStartOptions& options) { AddEngineAssemblies(options); }
    const EngineTestSetup s_PrivacySetup(&FillPrivacyOptions);

    struct Heard
    {
        std::vector<std::string> successes;
        std::vector<std::string> failures;
        size_t Count() const { return successes.size() + failures.size(); }
    };

    class PrivacyPage : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineTest::EngineFixture::SetUp();
            RegisterVezozWebRequestBindings();
            webrequesttest::ListModuleAssembly(mrt::Registry::Get().FindAssembly("VezozEngine.VezozWebRequestModule.dll"));
            IosShellInstallWWWConnection();
        }
        void TearDown() override
        {
            PrivacyPageRequest::ServiceAddress() = nullptr;
            SetShellConnectionFactory(nullptr);
            EngineTest::EngineFixture::TearDown();
        }

        mrt::Ref<PrivacyPageRequest::Handler> Success(Heard& heard)
        {
            return PrivacyPageRequest::Handler::FromCallable([&heard](mrt::Ref<mrt::String> s) { heard.successes.push_back(mrt::ToUtf8(s)); });
        }
        mrt::Ref<PrivacyPageRequest::Handler> Failure(Heard& heard)
        {
            return PrivacyPageRequest::Handler::FromCallable([&heard](mrt::Ref<mrt::String> s) { heard.failures.push_back(mrt::ToUtf8(s)); });
        }
        // Main-thread work runs until the request has answered.
        static bool UntilHeard(const Heard& heard, size_t count)
        {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (heard.Count() < count && std::chrono::steady_clock::now() < deadline)
            {
                GetBackgroundJobQueue()->ExecuteMainThreadJobs();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return heard.Count() >= count;
        }
    };
}

using privacypage::Heard;
using privacypage::PrivacyPage;
using Vezoz::Analytics::PrivacyPageRequest;

TEST_F(PrivacyPage, WithoutAServiceNothingIsSentAndTheFallbackIsHeard)
{
    Heard heard;
    PrivacyPageRequest::RequestPrivacyUrl(Success(heard), Failure(heard));
    EXPECT_EQ((std::vector<std::string>{PrivacyPageRequest::kFallbackFailure}), heard.failures);
    EXPECT_TRUE(heard.successes.empty());
    PrivacyPageRequest::RequestPrivacyUrl(Success(heard), nullptr);
    EXPECT_EQ(1u, heard.Count());
}

TEST_F(PrivacyPage, TheRecordIsPostedAndEachReplyReachesItsHandler)
{
    struct Case
    {
        int status;
        std::string reply;
        std::vector<std::string> successes;
        std::vector<std::string> failures;
    };
    const std::string fallback = PrivacyPageRequest::kFallbackFailure;
    const std::vector<Case> cases = {
        {200, "{\"url\":\"https://privacy.example/p/42\",\"message\":\"ok\"}", {"https://privacy.example/p/42"}, {}},
        {200, "", {}, {fallback}},
        {500, "down", {}, {"HTTP/1.1 500 Internal Server Error Reply: down"}},
        {404, "", {}, {"HTTP/1.1 404 Not Found"}},
    };
    for (const Case& c : cases)
    {
        LocalHttpServer server([&](const ReceivedHttpRequest&, size_t) { return HttpReply::Make(c.status, c.reply); });
        PrivacyPageRequest::ServiceAddress() = mrt::Str(server.Url("/privacy"));
        Heard heard;
        PrivacyPageRequest::RequestPrivacyUrl(Success(heard), Failure(heard));
        ASSERT_TRUE(UntilHeard(heard, 1)) << c.status << " " << c.reply;
        EXPECT_EQ(c.successes, heard.successes) << c.status << " " << c.reply;
        EXPECT_EQ(c.failures, heard.failures) << c.status << " " << c.reply;

        const std::vector<ReceivedHttpRequest> requests = server.Requests();
        ASSERT_EQ(1u, requests.size());
        EXPECT_EQ("POST", requests[0].method);
        ASSERT_NE(nullptr, requests[0].Header("Content-Type"));
        EXPECT_EQ("application/json", *requests[0].Header("Content-Type"));
        ASSERT_NE(nullptr, requests[0].Header("X-Privacy-Agent"));
        EXPECT_EQ(mrt::ToUtf8(PrivacyPageRequest::BuildAgentText()), *requests[0].Header("X-Privacy-Agent"));
        // The nine keys in the record's order.
        const std::string& body = requests[0].body;
        size_t at = 0;
        for (const char* key : {"projectId", "userId", "sessionId", "platformName", "platformId", "engineVersion", "debugBuild", "deviceId",
                                "packageVersion"})
        {
            const size_t found = body.find(std::string("\"") + key + "\":", at);
            ASSERT_NE(std::string::npos, found) << key << " in " << body;
            at = found;
        }
    }
}

TEST_F(PrivacyPage, AMalformedReplyIsHeardTwiceAndAMissingServerOnce)
{
    LocalHttpServer server([](const ReceivedHttpRequest&, size_t) { return HttpReply::Make(200, "{\"url\": nope"); });
    PrivacyPageRequest::ServiceAddress() = mrt::Str(server.Url("/privacy"));
    Heard heard;
    PrivacyPageRequest::RequestPrivacyUrl(Success(heard), Failure(heard));
    ASSERT_TRUE(UntilHeard(heard, 2));
    ASSERT_EQ(1u, heard.failures.size());
    EXPECT_FALSE(heard.failures[0].empty());
    EXPECT_EQ((std::vector<std::string>{""}), heard.successes) << "the success handler still hears the empty address";

    // A closed port: the transport's failure as its description.
    {
        LocalHttpServer gone([](const ReceivedHttpRequest&, size_t) { return HttpReply::Make(200, ""); });
        PrivacyPageRequest::ServiceAddress() = mrt::Str(gone.Url("/privacy"));
    }
    Heard refused;
    PrivacyPageRequest::RequestPrivacyUrl(Success(refused), Failure(refused));
    ASSERT_TRUE(UntilHeard(refused, 1));
    ASSERT_EQ(1u, refused.failures.size());
    EXPECT_NE(PrivacyPageRequest::kFallbackFailure, refused.failures[0]);
    EXPECT_TRUE(refused.successes.empty());
}

TEST_F(PrivacyPage, TheAgentTextMarksADebugBuild)
{
    const std::string release = mrt::ToUtf8(PrivacyPageRequest::BuildAgentText());
    EXPECT_EQ(std::string::npos, release.find("debug")) << release;
    EXPECT_NE(std::string::npos, release.find("data-privacy/1.0.0")) << release;
    BuildSettings* settings = CreateObjectOfType<BuildSettings>();
    Object* previous = GetManagerFromSlotOrNull(kBuildSettingsSlot);
    SetManagerInSlot(kBuildSettingsSlot, settings);
    settings->SetIsDebugBuild(true);
    const std::string debug = mrt::ToUtf8(PrivacyPageRequest::BuildAgentText());
    EXPECT_TRUE(PrivacyPageRequest::BuildUserRecord()->debugBuild);
    SetManagerInSlot(kBuildSettingsSlot, previous);
    DestroySingleObject(settings);
    EXPECT_NE(std::string::npos, debug.find("; debug)")) << debug;
    EXPECT_EQ(8u, PrivacyPageRequest::BuildUserRecord()->platformId);
    EXPECT_EQ("IPhonePlayer", mrt::ToUtf8(PrivacyPageRequest::BuildUserRecord()->platformName));
}

namespace privacypage
{
    std::vector<std::string> s_Exceptions;
    void KeepException(const LogEntry& entry, LogType type, bool)
    {
        if (type == kLogTypeException)
            s_Exceptions.push_back(std::string(entry.exceptionClassName ? entry.exceptionClassName : "") + ": " + entry.message);
    }
}

TEST_F(PrivacyPage, ANullSuccessHandlerRaisesTheNullReferenceErrorOnTheSuccessPath)
{
    LocalHttpServer server([](const ReceivedHttpRequest&, size_t) { return HttpReply::Make(200, "{\"url\":\"https://privacy.example/p/1\"}"); });
    PrivacyPageRequest::ServiceAddress() = mrt::Str(server.Url("/privacy"));
    privacypage::s_Exceptions.clear();
    RegisterLogCallback(&privacypage::KeepException);
    Heard heard;
    PrivacyPageRequest::RequestPrivacyUrl(nullptr, Failure(heard));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The error leaves the completion event and is logged as the frame's exception.
    while (privacypage::s_Exceptions.empty() && std::chrono::steady_clock::now() < deadline)
    {
        GetBackgroundJobQueue()->ExecuteMainThreadJobs();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    UnregisterLogCallback(&privacypage::KeepException);
    ASSERT_EQ(1u, privacypage::s_Exceptions.size());
    EXPECT_NE(std::string::npos, privacypage::s_Exceptions[0].find("NullReference")) << privacypage::s_Exceptions[0];
    EXPECT_TRUE(heard.failures.empty()) << "a reply with the record is no failure";
}
