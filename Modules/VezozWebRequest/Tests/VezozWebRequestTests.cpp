#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Modules/VezozWebRequest/Public/DownloadHandler/DownloadHandler.h"
#include "Modules/VezozWebRequest/Public/TransportiPhone.h"
#include "Modules/VezozWebRequest/Public/UploadHandler/UploadHandler.h"
#include "Modules/VezozWebRequest/Public/VezozWebRequest.h"
#include "Modules/VezozWebRequest/Public/WebRequestResults.h"
#include "Platform/ManagedRuntime/Exception.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Logging/LogSystem.h"
#include "ScriptedConnection.h"
#include "WebRequestTestSupport.h"

namespace
{
    using webrequesttest::LogRecorder;
    using webrequesttest::WaitDone;

    std::string Body(DownloadHandler* handler)
    {
        return std::string(reinterpret_cast<const char*>(handler->GetData()), (size_t)handler->GetDataLength());
    }

    struct Request
    {
        explicit Request(const char* url, int32_t method = kWebRequestGet)
        {
            webrequesttest::RegisterRedirectRule();
            webrequesttest::RedirectRuleThrows().store(false);
            request = VezozWebRequest::Create();
            request->SetUrl(core::string(url));
            request->SetMethod(method);
        }
        ~Request() { request->Release(); }
        DownloadHandlerBuffer* WithBuffer()
        {
            DownloadHandlerBuffer* buffer = DownloadHandlerBuffer::Create(nullptr);
            request->SetDownloadHandler(buffer);
            buffer->Release();
            return buffer;
        }
        UploadHandlerRaw* WithBody(const std::string& body, const char* type = nullptr)
        {
            UploadHandlerRaw* upload = UploadHandlerRaw::Create(body.data(), body.size());
            if (type != nullptr)
                upload->SetContentType(type);
            request->SetUploadHandler(upload);
            upload->Release();
            return upload;
        }
        VezozWebRequest* request;
    };

    struct CountingOperation
    {
        static int& Completions()
        {
            static int s_Count = 0;
            return s_Count;
        }
    };
}

// Before the managed redirect rule is registered (each test runs in its own
// process under ctest) every redirect takes the throw path.
TEST(VezozWebRequest, WithoutTheRedirectRuleEveryRedirectFails)
{
    for (mrt::Assembly* assembly : mrt::Registry::Get().Assemblies())
        if (assembly->FindClass("VezozEngineInternal", "WebRequestUtils") != nullptr)
            GTEST_SKIP() << "the redirect rule is registered already in this process";
    ScriptedConnections shell([](size_t, const ScriptedHop&) { return ScriptedConnections::Redirect(301, "/moved"); });
    LogRecorder log;
    VezozWebRequest* request = VezozWebRequest::Create();
    request->SetUrl(core::string("https://example.test/a"));
    ASSERT_EQ(0, request->Send());
    ASSERT_TRUE(WaitDone(request));
    EXPECT_TRUE(log.Contains("VezozWebRequest redirect failed: "));
    EXPECT_EQ(kWebErrorMalformattedUrl, request->GetResult());
    EXPECT_EQ(1u, shell.HopCount());
    request->Release();
}

TEST(VezozWebRequest, AGetReceivesItsBodyAndFinishesDone)
{
    ScriptedConnections shell([](size_t, const ScriptedHop&) {
        return ScriptedConnections::Reply(200, "hello body", {{"Content-Type", "text/plain"}, {"Content-Length", "10"}});
    });
    Request r("https://example.test/a");
    DownloadHandlerBuffer* buffer = r.WithBuffer();
    EXPECT_EQ(0, r.request->Send());
    EXPECT_EQ(35, r.request->Send());
    ASSERT_TRUE(WaitDone(r.request));
    EXPECT_EQ(kWebRequestDone, r.request->GetState());
    // The expected length was reserved before the body came: no growth.
    EXPECT_EQ(10u, buffer->GetCapacity());
    EXPECT_EQ(0, r.request->GetResult());
    EXPECT_EQ(200, r.request->GetResponseCode());
    EXPECT_EQ("hello body", Body(buffer));
    EXPECT_STREQ("text/plain", buffer->GetContentType().c_str());
    EXPECT_EQ(1.0f, r.request->GetDownloadProgress());
    EXPECT_EQ(10u, r.request->GetDownloadedBytes());
    const std::vector<ScriptedHop> hops = shell.Hops();
    ASSERT_EQ(1u, hops.size());
    EXPECT_EQ("GET", hops[0].method);
    ASSERT_NE(nullptr, hops[0].Header("X-Vezoz-Version"));
    EXPECT_EQ("6.4.24f1", *hops[0].Header("X-Vezoz-Version"));
    EXPECT_FALSE(hops[0].hasBody);

    // Finished: every setter refuses, a second send too.
    EXPECT_EQ(35, r.request->Send());
    EXPECT_EQ(31, r.request->SetUrl(core::string("https://example.test/b")));
    EXPECT_EQ(31, r.request->SetRequestHeader("X-Late", "1"));
    EXPECT_EQ(31, r.request->SetDownloadHandler(nullptr));
    EXPECT_EQ(31, r.request->SetMethod(kWebRequestPost));
}

TEST(VezozWebRequest, TheCallersContentTypeIsNeverReplaced)
{
    const struct
    {
        const char* callerType; // null: none set
        const char* handlerType;
        const char* sent;
    } cases[] = {
        {"text/csv", "application/json", "text/csv"},
        {"", "application/json", ""},
        {nullptr, "application/json", "application/json"},
        {nullptr, nullptr, "application/octet-stream"},
    };
    for (const auto& c : cases)
    {
        ScriptedConnections shell([](size_t, const ScriptedHop&) { return ScriptedConnections::Reply(200, ""); });
        Request r("https://example.test/upload", kWebRequestPost);
        r.WithBody("payload", c.handlerType);
        if (c.callerType != nullptr)
        {
            ASSERT_EQ(0, r.request->SetRequestHeader("Content-Type", c.callerType));
        }
        ASSERT_EQ(0, r.request->Send());
        ASSERT_TRUE(WaitDone(r.request));
        const std::vector<ScriptedHop> hops = shell.Hops();
        ASSERT_EQ(1u, hops.size());
        ASSERT_NE(nullptr, hops[0].Header("Content-Type"));
        EXPECT_EQ(c.sent, *hops[0].Header("Content-Type"));
        EXPECT_TRUE(hops[0].hasBody);
        EXPECT_EQ("payload", hops[0].body);
        EXPECT_EQ("POST", hops[0].method);
    }
}

TEST(VezozWebRequest, ARedirectsCredentialsStayOutOfTheLog)
{
    ScriptedConnections shell([&](size_t hop, const ScriptedHop&) {
        return hop == 0 ? ScriptedConnections::Redirect(302, "https://someone:s3cret@example.test/next")
                        : ScriptedConnections::Reply(200, "done");
    });
    LogRecorder log;
    Request r("https://example.test/form", kWebRequestPost);
    r.WithBody("form=1");
    ASSERT_EQ(0, r.request->Send());
    ASSERT_TRUE(WaitDone(r.request));
    EXPECT_TRUE(log.Contains("Redirect to https://example.test/next expects a GET, but DownloadHandler is not set"));
    EXPECT_FALSE(log.Contains("s3cret"));
    EXPECT_FALSE(log.Contains("someone"));
}

TEST(VezozWebRequest, AbortBeforeSendFailsWithoutATransfer)
{
    ScriptedConnections shell([](size_t, const ScriptedHop&) { return ScriptedConnections::Reply(200, "x"); });
    Request r("https://example.test/a");
    DownloadHandlerBuffer* buffer = r.WithBuffer();
    r.request->Abort();
    EXPECT_TRUE(buffer->IsStopped());
    EXPECT_EQ(kWebErrorAborted, r.request->Send());
    EXPECT_EQ(kWebRequestNetworkError, r.request->GetState());
    EXPECT_EQ(0u, shell.HopCount());
    EXPECT_EQ(35, r.request->Send());
}

TEST(VezozWebRequest, RedirectsKeepOrChangeTheMethodAndBody)
{
    const struct
    {
        int64_t status;
        bool withDownload;
        const char* nextMethod;
        bool bodyAgain;
        bool logsGetExpected;
    } cases[] = {
        {302, true, "GET", false, false},  {303, true, "GET", false, false}, {302, false, "GET", false, true},
        {301, true, "POST", false, false}, {308, true, "POST", false, false}, {307, true, "POST", true, false},
    };
    for (const auto& c : cases)
    {
        ScriptedConnections shell([&](size_t hop, const ScriptedHop&) {
            return hop == 0 ? ScriptedConnections::Redirect(c.status, "/next") : ScriptedConnections::Reply(200, "done");
        });
        LogRecorder log;
        Request r("https://example.test/form", kWebRequestPost);
        r.WithBody("form=1");
        if (c.withDownload)
        {
            r.WithBuffer();
        }
        ASSERT_EQ(0, r.request->Send());
        ASSERT_TRUE(WaitDone(r.request)) << c.status;
        EXPECT_EQ(kWebRequestDone, r.request->GetState()) << c.status;
        const std::vector<ScriptedHop> hops = shell.Hops();
        ASSERT_EQ(2u, hops.size()) << c.status;
        EXPECT_TRUE(hops[0].hasBody);
        EXPECT_EQ("https://example.test/next", hops[1].url);
        EXPECT_EQ(c.nextMethod, hops[1].method) << c.status;
        EXPECT_EQ(c.bodyAgain, hops[1].hasBody) << c.status;
        if (c.bodyAgain)
        {
            EXPECT_EQ("form=1", hops[1].body);
        }
        EXPECT_EQ("6.4.24f1", *hops[1].Header("X-Vezoz-Version"));
        EXPECT_EQ(c.logsGetExpected,
                  log.Contains("Redirect to https://example.test/next expects a GET, but DownloadHandler is not set"))
            << c.status;
        EXPECT_EQ(2u, r.request->GetResponseCount());
    }
}

TEST(VezozWebRequest, RedirectLimitsAndMissingLocations)
{
    {
        ScriptedConnections shell([](size_t, const ScriptedHop&) { return ScriptedConnections::Redirect(302, "/again"); });
        Request r("https://example.test/loop");
        ASSERT_EQ(0, r.request->Send());
        ASSERT_TRUE(WaitDone(r.request));
        EXPECT_EQ(kWebErrorTooManyRedirects, r.request->GetResult());
        EXPECT_EQ(kWebRequestNetworkError, r.request->GetState());
        EXPECT_EQ(33u, shell.HopCount());
    }
    for (int64_t status : {301, 302, 303, 305, 307, 308})
    {
        ScriptedConnections shell([&](size_t, const ScriptedHop&) {
            // The shell reports a redirect without a location as a response.
            return std::vector<ScriptedEvent>{{ScriptedEvent::kStatus, status}, {ScriptedEvent::kResponse, 0},
                                              {ScriptedEvent::kFinished}};
        });
        Request r("https://example.test/nowhere");
        ASSERT_EQ(0, r.request->Send());
        ASSERT_TRUE(WaitDone(r.request));
        EXPECT_EQ(kWebErrorInvalidRedirect, r.request->GetResult()) << status;
        EXPECT_EQ(1u, shell.HopCount());
    }
    {
        ScriptedConnections shell([](size_t, const ScriptedHop&) { return ScriptedConnections::Redirect(300, ""); });
        Request r("https://example.test/choices");
        ASSERT_EQ(0, r.request->Send());
        ASSERT_TRUE(WaitDone(r.request));
        EXPECT_EQ(kWebRequestDone, r.request->GetState());
        EXPECT_EQ(300, r.request->GetResponseCode());
    }
    {
        ScriptedConnections shell([](size_t, const ScriptedHop&) { return ScriptedConnections::Redirect(301, "/x"); });
        Request r("https://example.test/limited");
        ASSERT_EQ(0, r.request->SetRedirectLimit(0));
        ASSERT_EQ(0, r.request->Send());
        ASSERT_TRUE(WaitDone(r.request));
        EXPECT_EQ(kWebErrorTooManyRedirects, r.request->GetResult());
        EXPECT_EQ(1u, shell.HopCount());
    }
}

TEST(VezozWebRequest, RedirectsToAnotherOriginDropCredentials)
{
    const struct
    {
        const char* location;
        bool credentialsKept;
        int64_t result;
        size_t hops;
    } cases[] = {
        {"/same-origin", true, 0, 2},
        {"https://example.test:443/explicit-port", true, 0, 2},
        {"https://other.test/elsewhere", false, 0, 2},
        {"http://example.test/downgrade", false, 0, 2},
        {"https://example.test:8443/port", false, 0, 2},
        {"ftp://example.test/file", true, kWebErrorInvalidRedirect, 1},
        {"file:///etc/passwd", true, kWebErrorInvalidRedirect, 1},
    };
    for (const auto& c : cases)
    {
        ScriptedConnections shell([&](size_t hop, const ScriptedHop&) {
            return hop == 0 ? ScriptedConnections::Redirect(302, c.location) : ScriptedConnections::Reply(200, "ok");
        });
        Request r("https://example.test/start");
        r.WithBuffer();
        ASSERT_EQ(0, r.request->SetRequestHeader("Authorization", "Bearer secret"));
        ASSERT_EQ(0, r.request->SetRequestHeader("Cookie", "session=1"));
        ASSERT_EQ(0, r.request->SetRequestHeader("X-Other", "kept"));
        ASSERT_EQ(0, r.request->Send());
        ASSERT_TRUE(WaitDone(r.request));
        EXPECT_EQ(c.result, r.request->GetResult()) << c.location;
        const std::vector<ScriptedHop> hops = shell.Hops();
        ASSERT_EQ(c.hops, hops.size()) << c.location;
        EXPECT_NE(nullptr, hops[0].Header("Authorization"));
        if (c.hops == 2)
        {
            EXPECT_EQ(c.credentialsKept, hops[1].Header("Authorization") != nullptr) << c.location;
            EXPECT_EQ(c.credentialsKept, hops[1].Header("Cookie") != nullptr) << c.location;
            EXPECT_NE(nullptr, hops[1].Header("X-Other"));
        }
    }
}

TEST(VezozWebRequest, AThrowingRedirectRuleFailsTheNextHop)
{
    ScriptedConnections shell([](size_t, const ScriptedHop&) { return ScriptedConnections::Redirect(302, "/next"); });
    LogRecorder log;
    Request r("https://example.test/a");
    webrequesttest::RedirectRuleThrows().store(true);
    ASSERT_EQ(0, r.request->Send());
    ASSERT_TRUE(WaitDone(r.request));
    webrequesttest::RedirectRuleThrows().store(false);
    EXPECT_TRUE(log.Contains("VezozWebRequest redirect failed: "));
    EXPECT_TRUE(r.request->GetUrl().empty());
    EXPECT_EQ(kWebErrorMalformattedUrl, r.request->GetResult());
    EXPECT_EQ(kWebRequestNetworkError, r.request->GetState());
    EXPECT_EQ(1u, shell.HopCount());
}

TEST(VezozWebRequest, HttpErrorsAndNetworkErrorsEndInTheirStates)
{
    const struct
    {
        std::vector<ScriptedEvent> script;
        int64_t result;
        int32_t state;
        const char* body;
    } cases[] = {
        {ScriptedConnections::Reply(404, "not here"), kWebErrorGenericHttpError, kWebRequestHttpError, "not here"},
        {ScriptedConnections::Reply(500, "oops"), kWebErrorGenericHttpError, kWebRequestHttpError, "oops"},
        {{{ScriptedEvent::kFailure, -1009}, {ScriptedEvent::kFinished}}, kWebErrorNoInternetConnection,
         kWebRequestNetworkError, ""},
        {{{ScriptedEvent::kFailure, -1202}, {ScriptedEvent::kFinished}}, kWebErrorSSLCertificateError,
         kWebRequestNetworkError, ""},
    };
    for (const auto& c : cases)
    {
        ScriptedConnections shell([&](size_t, const ScriptedHop&) { return c.script; });
        Request r("https://example.test/x");
        DownloadHandlerBuffer* buffer = r.WithBuffer();
        ASSERT_EQ(0, r.request->Send());
        ASSERT_TRUE(WaitDone(r.request));
        EXPECT_EQ(c.result, r.request->GetResult());
        EXPECT_EQ(c.state, r.request->GetState());
        EXPECT_EQ(c.body, Body(buffer));
    }
}

TEST(VezozWebRequest, HandlersAreHeldOnceAndReleasedWithTheRequest)
{
    Request r("https://example.test/a");
    DownloadHandlerBuffer* buffer = DownloadHandlerBuffer::Create(nullptr);
    EXPECT_EQ(0, r.request->SetDownloadHandler(buffer));
    EXPECT_EQ(0, r.request->SetDownloadHandler(buffer));
    EXPECT_EQ(2, buffer->GetRefCount());
    EXPECT_EQ(0, r.request->SetDownloadHandler(nullptr));
    EXPECT_EQ(1, buffer->GetRefCount());
    buffer->Release();
    EXPECT_EQ(29, r.request->SetRedirectLimit(129));
    EXPECT_EQ(32u, r.request->GetRedirectState().GetRedirectLimit());
}

TEST(VezozWebRequest, TheFactoryNeedsAnInitializedModule)
{
    VezozWebRequestManager& manager = GetVezozWebRequestManager();
    ASSERT_TRUE(manager.IsInitialized());
    const size_t live = manager.GetLiveRequestCount();
    CleanupVezozWebRequestModule();
    EXPECT_EQ(nullptr, VezozWebRequest::Create());
    {
        LogRecorder log;
        VezozWebRequest* direct = new (AllocateWithLabel(sizeof(VezozWebRequest), kMemWebRequest, 16)) VezozWebRequest();
        EXPECT_TRUE(log.Contains("Cannot create web request without initializing the system"));
        EXPECT_EQ(live, manager.GetLiveRequestCount());
        direct->Release();
    }
    InitializeVezozWebRequestModule();
    VezozWebRequest* listed = VezozWebRequest::Create();
    ASSERT_NE(nullptr, listed);
    EXPECT_EQ(live + 1, manager.GetLiveRequestCount());
    listed->Release();
    EXPECT_EQ(live, manager.GetLiveRequestCount());
}

TEST(VezozWebRequestAsyncOperation, CompletesOnceOnTheMainThread)
{
    struct Waiter
    {
        std::atomic<int> resumed{0};
        std::thread::id thread;
        static void Resume(Object*, void* self)
        {
            Waiter& w = *static_cast<Waiter*>(self);
            w.thread = std::this_thread::get_id();
            w.resumed.fetch_add(1);
        }
    };
    ScriptedConnections shell([](size_t, const ScriptedHop&) {
        return std::vector<ScriptedEvent>{{ScriptedEvent::kStall, 30}, {ScriptedEvent::kStatus, 200},
                                          {ScriptedEvent::kResponse, 0}, {ScriptedEvent::kFinished}};
    });
    Request r("https://example.test/a");
    VezozWebRequestAsyncOperation* operation =
        NewAsyncOperation<VezozWebRequestAsyncOperation>(kMemWebRequest, r.request);
    Waiter waiter;
    operation->SetCoroutineCallback(&Waiter::Resume, nullptr, &waiter, nullptr);
    r.request->SetAsyncOperation(operation);
    ASSERT_EQ(0, r.request->Send());
    EXPECT_EQ(0.0f, operation->GetProgress());
    EXPECT_FALSE(operation->IsDone());
    ASSERT_TRUE(WaitDone(r.request));
    for (int i = 0; i < 50; ++i)
        GetBackgroundJobQueue()->ExecuteMainThreadJobs();
    EXPECT_EQ(1, waiter.resumed.load());
    EXPECT_EQ(std::this_thread::get_id(), waiter.thread);
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(1.0f, operation->GetProgress());
    // The completion let go of the request; the creator's reference is the last.
    EXPECT_EQ(nullptr, operation->GetRequest());
    EXPECT_EQ(1, operation->GetReferenceCount());
    operation->Release();
}

TEST(TransportiPhone, AbortDuringATransferCompletesOnce)
{
    ScriptedConnections shell([](size_t, const ScriptedHop&) {
        return std::vector<ScriptedEvent>{{ScriptedEvent::kStatus, 200},  {ScriptedEvent::kResponse, 8},
                                          {ScriptedEvent::kData, 8, "", "first..."}, {ScriptedEvent::kStall, 100},
                                          {ScriptedEvent::kData, 8, "", "second.."}, {ScriptedEvent::kFinished}};
    });
    Request r("https://example.test/slow");
    DownloadHandlerBuffer* buffer = r.WithBuffer();
    ASSERT_EQ(0, r.request->Send());
    for (int i = 0; i < 1000 && buffer->GetDataLength() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    r.request->Abort();
    ASSERT_TRUE(WaitDone(r.request));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(kWebErrorAborted, r.request->GetResult());
    EXPECT_EQ(kWebRequestNetworkError, r.request->GetState());
    EXPECT_EQ("first...", Body(buffer));
    EXPECT_TRUE(buffer->IsStopped());
}

TEST(TransportiPhone, ATimeoutStopsAStalledHop)
{
    for (int64_t timeout : {1000, 0})
    {
        ScriptedConnections shell([timeout](size_t, const ScriptedHop&) {
            // Without a watchdog a short stall shows as well as a long one.
            return std::vector<ScriptedEvent>{{ScriptedEvent::kStall, timeout > 0 ? 1100 : 50}, {ScriptedEvent::kStatus, 200},
                                              {ScriptedEvent::kHeader, 0, "X-Late", "1"},
                                              {ScriptedEvent::kResponse, 0}, {ScriptedEvent::kFinished}};
        });
        Request r("https://example.test/stall");
        r.request->SetTimeoutMs(timeout);
        ASSERT_EQ(0, r.request->Send());
        ASSERT_TRUE(WaitDone(r.request));
        EXPECT_EQ(timeout > 0 ? kWebErrorTimeout : kWebErrorOK, r.request->GetResult()) << timeout;
        EXPECT_EQ((int32_t)(timeout / 1000), shell.Hops()[0].timeoutSeconds);
    }
}

TEST(TransportiPhone, PlatformErrorCodes)
{
    const struct
    {
        int64_t platform;
        int32_t result;
    } cases[] = {
        {-999, 17},  {-1001, 14}, {-1002, 5},  {-1003, 7},  {-1004, 8},  {-1005, 8},  {-1007, 18},
        {-1009, 38}, {-1010, 30}, {-1015, 26}, {-1016, 26}, {-1102, 12}, {-1200, 16}, {-1201, 23},
        {-1203, 23}, {-1206, 23}, {-1207, 2},  {-3003, 11}, {-72007, 14}, {122, 27},  {300, 20},
        {303, 32},   {305, 5},    {306, 6},    {0, 2},      {-1, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.result, TransportiPhone::MapPlatformError(c.platform)) << c.platform;
}

TEST(TransportiPhone, WithoutAShellConnectionTheHopFails)
{
    Request r("https://example.test/a");
    ASSERT_EQ(0, r.request->Send());
    ASSERT_TRUE(WaitDone(r.request));
    EXPECT_EQ(kWebErrorSDKError, r.request->GetResult());
}

TEST(VezozWebRequestManager, UpdateDropsFinishedPolledObjects)
{
    struct Polled final : IWebRequestPolled
    {
        bool finished = false;
        bool IsFinished() override { return finished; }
    };
    Polled a, b, c;
    VezozWebRequestManager manager;
    manager.AddPolled(&a);
    manager.AddPolled(&b);
    manager.AddPolled(&c);
    a.finished = true;
    c.finished = true;
    manager.Update();
    EXPECT_EQ(1u, manager.GetPolledCount());
    b.finished = true;
    manager.Update();
    EXPECT_EQ(0u, manager.GetPolledCount());
}

TEST(VezozWebRequest, ManyRequestsAtOnceFinishAndLeaveTheListEmpty)
{
    ScriptedConnections shell([](size_t hop, const ScriptedHop&) {
        return ScriptedConnections::Reply(200, "body " + std::to_string(hop));
    });
    const size_t live = GetVezozWebRequestManager().GetLiveRequestCount();
    std::vector<VezozWebRequest*> requests;
    for (int i = 0; i < 200; ++i)
    {
        VezozWebRequest* request = VezozWebRequest::Create();
        request->SetUrl(core::string("https://example.test/many"));
        DownloadHandlerBuffer* buffer = DownloadHandlerBuffer::Create(nullptr);
        request->SetDownloadHandler(buffer);
        buffer->Release();
        requests.push_back(request);
    }
    for (VezozWebRequest* request : requests)
        ASSERT_EQ(0, request->Send());
    for (VezozWebRequest* request : requests)
    {
        ASSERT_TRUE(WaitDone(request));
        EXPECT_EQ(kWebRequestDone, request->GetState());
        EXPECT_EQ(0u, Body(request->GetDownloadHandler()).find("body "));
    }
    for (VezozWebRequest* request : requests)
        request->Release();
    EXPECT_EQ(live, GetVezozWebRequestManager().GetLiveRequestCount());
    EXPECT_EQ(200u, shell.HopCount());
}

TEST(TransportiPhone, AChunkedBodyStreamsThroughTheConnection)
{
    ScriptedConnections shell([](size_t, const ScriptedHop&) {
        std::vector<ScriptedEvent> events{{ScriptedEvent::kPullBody}};
        for (ScriptedEvent& e : ScriptedConnections::Reply(201, ""))
            events.push_back(e);
        return events;
    });
    std::string payload(2500, 'p');
    payload[2499] = 'q';
    Request r("https://example.test/stream", kWebRequestPut);
    UploadHandlerRaw* upload = r.WithBody(payload);
    ASSERT_EQ(0, r.request->SetChunkedTransfer(true));
    ASSERT_EQ(0, r.request->Send());
    ASSERT_TRUE(WaitDone(r.request));
    EXPECT_EQ(kWebRequestDone, r.request->GetState());
    const std::vector<ScriptedHop> hops = shell.Hops();
    ASSERT_EQ(1u, hops.size());
    EXPECT_EQ("PUT", hops[0].method);
    EXPECT_FALSE(hops[0].hasBody);
    EXPECT_EQ(2500u, hops[0].bodyLength);
    EXPECT_EQ(3, hops[0].bodyChunks);
    EXPECT_EQ(payload, hops[0].body);
    EXPECT_EQ(2500u, upload->GetPosition());
    EXPECT_EQ(2500u, r.request->GetUploadedBytes());
}

TEST(VezozWebRequest, AHandlerThatFailsToStartEndsTheRequest)
{
    class Refusing final : public DownloadHandler
    {
    public:
        uint32_t ReceiveData(const void*, uint32_t length) override { return length; }
        void ReserveForContentLength(uint64_t) override {}
        void CompleteContent() override { m_Done = true; }
        const uint8_t* GetData() override { return nullptr; }
        uint64_t GetCapacity() override { return 0; }
        uint64_t GetDataLength() override { return 0; }
        float GetProgress() override { return 0; }
        int32_t OnStart() override { return kWebErrorOutOfMemory; }
    };
    ScriptedConnections shell([](size_t, const ScriptedHop&) { return ScriptedConnections::Reply(200, "x"); });
    Request r("https://example.test/a");
    Refusing* handler = new (AllocateWithLabel(sizeof(Refusing), kMemWebRequest, 16)) Refusing();
    r.request->SetDownloadHandler(handler);
    handler->Release();
    ASSERT_EQ(0, r.request->Send());
    ASSERT_TRUE(WaitDone(r.request));
    EXPECT_EQ(kWebErrorOutOfMemory, r.request->GetResult());
    EXPECT_EQ(kWebRequestNetworkError, r.request->GetState());
    EXPECT_EQ(0u, shell.HopCount());
    EXPECT_TRUE(handler->IsStopped());
    EXPECT_FALSE(handler->IsDone());
}

TEST(VezozWebRequestManager, CleanupAbortsTheRequestsInProgress)
{
    ScriptedConnections shell([](size_t, const ScriptedHop&) {
        return std::vector<ScriptedEvent>{{ScriptedEvent::kStatus, 200}, {ScriptedEvent::kStall, 200},
                                          {ScriptedEvent::kResponse, 0}, {ScriptedEvent::kFinished}};
    });
    Request running("https://example.test/running");
    Request waiting("https://example.test/waiting");
    ASSERT_EQ(0, running.request->Send());
    for (int i = 0; i < 1000 && shell.HopCount() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    CleanupVezozWebRequestModule();
    InitializeVezozWebRequestModule();
    ASSERT_TRUE(WaitDone(running.request));
    EXPECT_EQ(kWebErrorAborted, running.request->GetResult());
    // Never sent: the clean-up leaves it as it was.
    EXPECT_EQ(kWebRequestModifiable, waiting.request->GetState());
    EXPECT_EQ(0, waiting.request->GetResult());
}
