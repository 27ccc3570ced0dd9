#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "Classes/VezozWWWConnectionDelegate.h"
#include "Modules/VezozWebRequest/Public/TransportiPhone.h"
#include "Modules/VezozWebRequest/Public/VezozWebRequest.h"
#include "Modules/VezozWebRequest/Public/VezozWebRequestScriptingClasses.h"
#include "Modules/VezozWebRequest/Tests/LocalHttpServer.h"
#include "Platform/ManagedRuntime/Box.h"
#include "Platform/ManagedRuntime/DateTime.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "managed/common-framework/Core/Tests/CoreTestSupport.h"
#include "managed/common-framework/Telemetry/PlatformServices.h"
#include "managed/engine/PlayerPrefs.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/engine/VezozWebRequest/VezozWebRequestModule.h"

namespace TallowinCommonCore::telemetrytests
{
    double s_ClockSeconds = 1000.0;
    double FrozenClock() { return s_ClockSeconds; }

    std::string Json(const mrt::Ref<mrt::Object>& value) { return mrt::ToUtf8(CommonJson::Serialize(value)); }

    class TelemetryTest : public CoreTest::Fixture
    {
    protected:
        void SetUp() override
        {
            Fixture::SetUp();
            RegisterVezozWebRequestBindings();
            IosShellInstallWWWConnection();
            MonoManager& scripts = GetMonoManager();
            if (scripts.FindAssemblyIndex(VezozEngine::kVezozWebRequestModuleAssembly) < 0)
            {
                scripts.GetAssemblyNames().push_back(VezozEngine::kVezozWebRequestModuleAssembly);
                scripts.LoadAssemblies();
            }
            FillVezozWebRequestScriptingClasses();
            s_ClockSeconds = 1000.0;
            mrt::DateTime::SetProcessClock(&FrozenClock);
            ClearStoredTelemetry();
            DefaultPlatformServices::Tracker() = nullptr;
            SessionManager::Callback() = nullptr;
        }
        void TearDown() override
        {
            DefaultPlatformServices::Tracker() = nullptr;
            SessionManager::Callback() = nullptr;
            ClearStoredTelemetry();
            mrt::DateTime::SetProcessClock(nullptr);
            SetShellConnectionFactory(nullptr);
            Fixture::TearDown();
        }

        static void ClearStoredTelemetry()
        {
            for (const char* key : {PrefsSessionStore::kKey, DefaultPlatformServices::kQueueKey, "TestQueue"})
                VezozEngine::PlayerPrefs::DeleteKey(mrt::Str(key));
        }

        // Messages the session manager sends, recorded.
        mrt::Ref<MessageSendCallback> Recorder()
        {
            return MessageSendCallback::FromCallable([this](mrt::Ref<TelemetryMessage> m) { sent.push_back(m); });
        }
        std::string EventNameOf(size_t i) const
        {
            const auto event = mrt::As<EventMessage>(sent.at(i));
            return event ? mrt::ToUtf8(event->EventName) : "<not an event>";
        }

        void StoreSession(const char* appId, int64_t lastActiveAgo, const char* playerId)
        {
            auto session = mrt::New<TelemetrySession>();
            session->StartTime = TelemetryUnixNow() - lastActiveAgo - 100;
            session->LastActive = TelemetryUnixNow() - lastActiveAgo;
            session->AppId = mrt::Str(appId);
            session->Platform = mrt::Str("ios");
            session->DeviceModel = mrt::Str("model");
            session->PlayerId = mrt::Str(playerId);
            mrt::New<PrefsSessionStore>()->Save(session);
        }

        template <class Condition> bool Until(Condition done, float dt = 0.1f)
        {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!done() && std::chrono::steady_clock::now() < deadline)
            {
                GetBackgroundJobQueue()->ExecuteMainThreadJobs();
                Frame(dt);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return done();
        }

        std::vector<mrt::Ref<TelemetryMessage>> sent;
    };

    mrt::Ref<TelemetryList> Items(int count)
    {
        auto items = mrt::New<TelemetryList>();
        for (int i = 0; i < count; ++i)
        {
            auto item = mrt::New<TelemetryDictionary>();
            item->Set(mrt::Str("n"), mrt::BoxValue<int64_t>(i));
            items->Add(item);
        }
        return items;
    }

TEST_F(TelemetryTest, SessionsResumeWithin1200SecondsAndEndOtherwise)
{
    struct Case
    {
        const char* storedApp;
        int64_t ago;
        bool resumed;
    };
    const Case cases[] = {{"game", 1199, true}, {"game", 1200, false}, {"other", 5, false}};
    for (const Case& c : cases)
    {
        sent.clear();
        StoreSession(c.storedApp, c.ago, "player-7");
        const mrt::Ref<SessionTracker> tracker = SessionManager::StartSession(mrt::Str("game"), Recorder());
        EXPECT_EQ("player-7", mrt::ToUtf8(tracker->get_PlayerId())) << c.ago;
        if (c.resumed || c.ago == 1200)
        {
            EXPECT_TRUE(sent.empty()) << c.ago;
            EXPECT_EQ(TelemetryUnixNow() - c.ago, tracker->get_Session()->LastActive);
            // The uploader's first touch keeps it or ends it at exactly 1200 s.
            tracker->Touch();
            if (c.resumed)
            {
                EXPECT_TRUE(sent.empty());
                continue;
            }
        }
        ASSERT_EQ(2u, sent.size()) << c.storedApp << " " << c.ago;
        EXPECT_EQ("session_end", EventNameOf(0));
        const std::string end = Json(sent[0]->ToDictionary());
        EXPECT_NE(std::string::npos, end.find("\"duration\":130")) << end;
        EXPECT_NE(std::string::npos, end.find("\"reason\":\"Expired\"")) << end;
        EXPECT_EQ("session_start", EventNameOf(1));
        EXPECT_EQ(TelemetryUnixNow(), tracker->get_Session()->StartTime);
        // The new session is stored at once.
        EXPECT_EQ(mrt::ToUtf8(tracker->get_Session()->ToJson()), mrt::ToUtf8(VezozEngine::PlayerPrefs::GetString(mrt::Str(PrefsSessionStore::kKey))));
    }

    // A record that does not read as a session counts as absent.
    for (const char* damaged : {"{\"start_time\":\"x\"}", "[1,2]", "{", "{\"start_time\":1,\"last_active\":2}"})
    {
        sent.clear();
        VezozEngine::PlayerPrefs::SetString(mrt::Str(PrefsSessionStore::kKey), mrt::Str(damaged));
        const mrt::Ref<SessionTracker> tracker = SessionManager::StartSession(mrt::Str("game"), Recorder());
        ASSERT_EQ(1u, sent.size()) << damaged;
        EXPECT_EQ("session_start", EventNameOf(0));
        EXPECT_NE("player-7", mrt::ToUtf8(tracker->get_PlayerId()));
    }
}

TEST_F(TelemetryTest, TouchAndUserChanges)
{
    const mrt::Ref<SessionTracker> tracker = SessionManager::StartSession(mrt::Str("game"), Recorder());
    ASSERT_EQ(1u, sent.size());
    const std::string firstId = mrt::ToUtf8(tracker->get_PlayerId());
    s_ClockSeconds += 1200.0;
    tracker->Touch();
    ASSERT_EQ(3u, sent.size()) << "an expired session ends and a new one starts";
    EXPECT_EQ("session_end", EventNameOf(1));
    EXPECT_EQ(firstId, mrt::ToUtf8(tracker->get_PlayerId()));
    EXPECT_EQ(TelemetryUnixNow(), tracker->get_Session()->LastActive);

    sent.clear();
    tracker->SetUser(mrt::Str("ada"));
    EXPECT_TRUE(sent.empty()) << "a first name keeps the session";
    EXPECT_EQ(firstId, mrt::ToUtf8(tracker->get_PlayerId()));
    tracker->SetUser(mrt::Str("ada"));
    EXPECT_TRUE(sent.empty());
    EXPECT_NE(firstId, mrt::ToUtf8(tracker->get_PlayerId())) << "the same name again takes a new player id";
    tracker->SetUser(mrt::Str("bea"));
    ASSERT_EQ(2u, sent.size());
    const std::string end = Json(sent[0]->ToDictionary());
    EXPECT_NE(std::string::npos, end.find("\"reason\":\"UserChanged\"")) << end;
    EXPECT_EQ("bea", mrt::ToUtf8(tracker->get_UserName()));
    tracker->SetUser(nullptr);
    EXPECT_EQ("bea", mrt::ToUtf8(tracker->get_UserName()));
}

TEST_F(TelemetryTest, TheStoredQueueKeepsItsLimit)
{
    const mrt::Ref<EventQueue> stored = mrt::New<EventQueue>(mrt::Str("TestQueue"), 49);
    EventQueue& queue = *stored;
    queue.Append(Items(60));
    EXPECT_EQ(49, queue.TakeBatch()->Count());
    EXPECT_EQ(60, queue.Count()) << "a batch is only looked at";
    const mrt::Ref<TelemetryList> taken = queue.Take(2, false);
    EXPECT_EQ("[{\"n\":0},{\"n\":1}]", Json(taken));
    queue.Prepend(taken);
    EXPECT_EQ(60, queue.Count());
    EXPECT_EQ(58, queue.RemoveNewest(2, false)->Count());
    EXPECT_EQ(58, queue.Count());

    // Two bytes a character: an append beyond 1 MiB is dropped whole.
    auto big = mrt::New<TelemetryList>();
    big->Add(mrt::Str(std::string(524288, 'x')));
    queue.Append(big);
    EXPECT_EQ(58, queue.Count());
    // A limit below the first item's size empties the queue.
    queue.SetMaxSize(8);
    EXPECT_EQ(0, queue.Count());
    VezozEngine::PlayerPrefs::SetString(mrt::Str("TestQueue"), mrt::Str("{\"not\":\"a list\"}"));
    EXPECT_EQ(0, queue.Count());
    EXPECT_EQ(0, queue.TakeBatch()->Count());

    struct Delay
    {
        int32_t failures;
        bool empty;
        float seconds;
    };
    for (const Delay& d : {Delay{0, false, 0.0f}, Delay{0, true, 3.0f}, Delay{3, false, 9.0f}, Delay{3, true, 9.0f}, Delay{200, false, 1197.0f}})
        EXPECT_FLOAT_EQ(d.seconds, TelemetryUploadDelay(d.failures, d.empty)) << d.failures;
}

TEST_F(TelemetryTest, TheUploaderSendsBatchesAndKeepsWhatTheServerAsksAgain)
{
    std::atomic<int> posts{0};
    LocalHttpServer server([&](const ReceivedHttpRequest& r, size_t index) {
        ++posts;
        if (index == 0)
            return HttpReply::Make(500, "busy");
        // The first item of the second batch is to be sent again.
        if (r.body.find("\"n\":49") != std::string::npos)
            return HttpReply::Make(200, "{\"success\":true,\"result\":[{\"status\":\"RETRY\"}]}");
        return HttpReply::Make(200, "{\"success\":true,\"result\":[]}");
    });
    DefaultPlatformServices::Queue()->SetMaxSize(DefaultPlatformServices::kQueueLimit);
    DefaultPlatformServices::Queue()->Take(100000, false);
    DefaultPlatformServices::Queue()->Append(Items(60));
    const auto services = mrt::New<DefaultPlatformServices>(mrt::Str("game"), mrt::Str(server.Url("")));
    // Start message queued behind the 60; the failed first post waits 3^sqrt(2) s.
    ASSERT_TRUE(Until([&] { return posts.load() >= 1; }));
    EXPECT_EQ(61, DefaultPlatformServices::Queue()->Count());
    ASSERT_TRUE(Until([&] { return posts.load() >= 3; }, 0.5f));
    const std::vector<ReceivedHttpRequest> requests = server.Requests();
    EXPECT_EQ("POST", requests[1].method);
    EXPECT_EQ("/v1/telemetry", requests[1].target);
    ASSERT_NE(nullptr, requests[1].Header("Content-Type"));
    EXPECT_EQ("application/json", *requests[1].Header("Content-Type"));
    EXPECT_NE(std::string::npos, requests[1].body.find("\"n\":48"));
    EXPECT_EQ(std::string::npos, requests[1].body.find("\"n\":49"));
    ASSERT_TRUE(Until([&] { return DefaultPlatformServices::Queue()->Count() == 1; }, 0.5f));
    EXPECT_EQ("[{\"n\":49}]", Json(DefaultPlatformServices::Queue()->Take(1, true)));
}

TEST_F(TelemetryTest, AnAnswerThatIsNoReportEndsTheUploader)
{
    std::atomic<int> posts{0};
    LocalHttpServer server([&](const ReceivedHttpRequest&, size_t) {
        ++posts;
        return HttpReply::Make(200, "[\"not an object\"]");
    });
    DefaultPlatformServices::Queue()->Take(100000, false);
    const auto services = mrt::New<DefaultPlatformServices>(mrt::Str("game"), mrt::Str(server.Url("")));
    ASSERT_TRUE(Until([&] { return Count(kLogTypeException) + Count(kLogTypeError, "FormatException") >= 1; }));
    // The uploader has ended: no further pass posts again.
    for (int i = 0; i < 30; ++i)
        Frame(1.0f);
    EXPECT_EQ(1, posts.load());
    EXPECT_EQ(1u, Count(kLogTypeException) + Count(kLogTypeError, "FormatException"));
    EXPECT_EQ(1, DefaultPlatformServices::Queue()->Count()) << "the batch stays queued";
}

TEST_F(TelemetryTest, TheFacadeChoosesTheDefaultAndForwards)
{
    Take();
    const auto linux = PlatformServices::ChooseImplementation(13, mrt::Str("game"), nullptr);
    EXPECT_TRUE(mrt::Is<DefaultPlatformServices>(linux));
    EXPECT_EQ(1u, Count(kLogTypeLog, "no services of its own"));
    const auto ios = PlatformServices::ChooseImplementation(8, mrt::Str("game"), nullptr);
    EXPECT_TRUE(mrt::Is<DefaultPlatformServices>(ios));
    EXPECT_EQ(1u, Count(kLogTypeLog, "iOS services could not be made"));
    // No server address: nothing uploads, nothing is said, the queue keeps its items.
    EXPECT_EQ(0u, Count(kLogTypeError));

    const auto services = mrt::New<PlatformServices>(mrt::Str("game"));
    DefaultPlatformServices::Queue()->Take(100000, false);
    s_ClockSeconds += 5.0;
    services->TrackEvent(mrt::Str("opened"), std::numeric_limits<int64_t>::min());
    const mrt::Ref<TelemetryList> queued = DefaultPlatformServices::Queue()->Take(1, true);
    const std::string item = Json(queued);
    EXPECT_NE(std::string::npos, item.find("\"event\":\"opened\"")) << item;
    EXPECT_NE(std::string::npos, item.find("\"age\":0")) << item;

    auto& defaults = static_cast<DefaultPlatformServices&>(*services->get_Implementation());
    defaults.set_MaxQueueSize(0);
    EXPECT_EQ(0, DefaultPlatformServices::Queue()->Count());
    defaults.set_MaxQueueSize(DefaultPlatformServices::kQueueLimit);

    // A plain-http address of another machine is refused with one error.
    Take();
    const auto refused = mrt::New<DefaultPlatformServices>(mrt::Str("game"), mrt::Str("http://telemetry.example.com"));
    EXPECT_EQ(1u, Count(kLogTypeError, "only over https"));
    EXPECT_TRUE(IsNull(refused->get_Runner()));

    // A destroyed runner is made again by the next upload start.
    LocalHttpServer server([](const ReceivedHttpRequest&, size_t) { return HttpReply::Make(200, "{\"success\":true,\"result\":[]}"); });
    const auto uploading = mrt::New<DefaultPlatformServices>(mrt::Str("game"), mrt::Str(server.Url("")));
    const mrt::Ref<CoroutineRunner> first = uploading->get_Runner();
    ASSERT_FALSE(IsNull(first));
    VezozEngine::Object::DestroyImmediate(first->get_gameObject());
    uploading->StartUpload();
    EXPECT_FALSE(IsNull(uploading->get_Runner()));
    EXPECT_NE(first.Get(), uploading->get_Runner().Get());
}

class RecordingListener final : public ITelemetryListener
{
    MRT_CLASS(RecordingListener, ITelemetryListener)
public:
    void OnFirst(const mrt::Ref<mrt::Object>&, const mrt::Ref<mrt::Object>&) override { log->push_back(name + ":first"); }
    void OnSecond(const mrt::Ref<mrt::Object>&, const mrt::Ref<mrt::Object>&) override { log->push_back(name + ":second"); }
    void OnThird(const mrt::Ref<mrt::Object>&) override { log->push_back(name + ":third"); }
    std::string name;
    std::vector<std::string>* log = nullptr;
};

TEST_F(TelemetryTest, TheFrontAndTheBroadcaster)
{
    const auto front = mrt::New<PlatformTelemetry>();
    EXPECT_THROW(front->TrackEvent(mrt::Str("early"), nullptr), mrt::NullReferenceException::Throwable);
    front->Initialize(mrt::Str("game"));
    EXPECT_THROW(front->TrackValue(nullptr), mrt::NullReferenceException::Throwable);
    DefaultPlatformServices::Queue()->Take(100000, false);
    const auto value = mrt::New<TelemetryValue>();
    value->set_Name(mrt::Str("fps"));
    value->set_Value(59.5);
    value->set_Context(mrt::Str("office"));
    front->TrackValue(value);
    const std::string item = Json(DefaultPlatformServices::Queue()->Take(1, true));
    EXPECT_NE(std::string::npos, item.find("\"event\":\"tracked_value\",\"age\":0,\"data\":{\"value\":59.5,\"context\":\"office\",\"name\":\"fps\"}"))
        << item;

    static const bool s_Registered = [] {
        mrt::Registry::Get().AddAssembly("TelemetryTests.dll").Register<RecordingListener>("TelemetryTests", "RecordingListener");
        return true;
    }();
    (void)s_Registered;
    std::vector<std::string> log;
    const auto broadcaster = mrt::New<ListenerBroadcaster>();
    for (const char* name : {"a", "b"})
    {
        const auto listener = mrt::New<RecordingListener>();
        listener->name = name;
        listener->log = &log;
        broadcaster->AddListener(listener);
    }
    broadcaster->ForwardFirst(nullptr, nullptr);
    broadcaster->ForwardThird(nullptr);
    EXPECT_EQ((std::vector<std::string>{"a:first", "b:first", "a:third", "b:third"}), log);
    broadcaster->get_Listeners()->Insert(1, nullptr);
    log.clear();
    EXPECT_THROW(broadcaster->ForwardSecond(nullptr, nullptr), mrt::NullReferenceException::Throwable);
    EXPECT_EQ((std::vector<std::string>{"a:second"}), log);
}

TEST_F(TelemetryTest, TheSystemReportPostsItsTextToTheConfiguredServer)
{
    std::atomic<int> posts{0};
    LocalHttpServer server([&](const ReceivedHttpRequest&, size_t index) {
        ++posts;
        return index == 0 ? HttpReply::Make(200, "ok") : HttpReply::Make(500, "broken");
    });
    const auto reporter = NewGameObject("Reports")->AddComponent<SystemReport>();
    Take();
    reporter->Send(mrt::Str("hello"), nullptr);
    reporter->projectName = mrt::Str("x");
    reporter->Send(mrt::Str("hello"), nullptr);
    EXPECT_EQ(2u, Count(kLogTypeError, "no server address"));
    reporter->serverAddress = mrt::Str("http://reports.example.com/in");
    reporter->Send(mrt::Str("hello"), nullptr);
    EXPECT_EQ(1u, Count(kLogTypeError, "only over https"));

    reporter->serverAddress = mrt::Str(server.Url("/report"));
    reporter->projectName = mrt::Str("My Game & Co");
    reporter->includeDeviceName = false;
    const auto exception = mrt::New<mrt::Exception>(mrt::Str("it broke"));
    reporter->Send(mrt::Str("hello"), exception);
    ASSERT_TRUE(Until([&] { return Count(kLogTypeLog, "the report was sent") == 1; }));
    std::vector<ReceivedHttpRequest> requests = server.Requests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("/report?project=My+Game+%26+Co&device=unnamed-device", requests[0].target);
    EXPECT_NE(std::string::npos, requests[0].body.find("hello%0a---%0ait+broke")) << requests[0].body;

    reporter->SendSystemInfo();
    ASSERT_TRUE(Until([&] { return Count(kLogTypeError, "could not be sent") == 1; }));
    requests = server.Requests();
    ASSERT_EQ(2u, requests.size());
    EXPECT_NE(std::string::npos, requests[1].body.find("System+report")) << requests[1].body;
    EXPECT_NE(std::string::npos, SystemReport::SystemListing()->ToUtf8().find("\nMemory (MB): "));
}
} // namespace TallowinCommonCore::telemetrytests
