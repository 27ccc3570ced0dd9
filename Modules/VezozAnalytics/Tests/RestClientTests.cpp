/*
 * Runs the analytics REST client against a small web server on the loopback address and checks its
 * handlers and the endpoint policy on their own. A test gives the client a URL and a sink, starts
 * a request, then pumps main thread jobs until the sink has seen the end. Get and Post return true
 * when no request could be started, so a successful start is asserted as false. The policy and the
 * connection factory are shared by the whole process, so the fixture sets them up and takes them
 * down around each test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Modules/VezozAnalytics/EndpointPolicy.h"
#include "Modules/VezozAnalytics/RestClient.h"
#include "Modules/VezozWebRequest/Public/ShellConnection.h"
#include "Modules/VezozWebRequest/Public/VezozWebRequest.h"
#include "Modules/VezozWebRequest/Public/WebRequestMemory.h"
#include "Modules/VezozWebRequest/Tests/LocalHttpServer.h"
#include "Modules/VezozWebRequest/Tests/LoopbackConnection.h"
#include "Modules/VezozWebRequest/Tests/WebRequestTestSupport.h"
#include "Runtime/File/FileFunctions.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"

namespace
{
    using VezozEngine::Analytics::RestDownloader;
    using VezozEngine::Analytics::RestFileDownloader;

    // The loopback server with the replies the analytics tests script, the
    // shell's connection under the transport, and a policy naming the
    // server's paths.
    class RestClientTest : public ::testing::Test
    {
    protected:
        RestClientTest()
            : server([](const ReceivedHttpRequest& r, size_t) {
                  if (r.target == "/doc")
                      return HttpReply::Make(200, "{\"prefs\":{}}", {{"ETAG", "\"v1\""}});
                  if (r.target == "/missing")
                      return HttpReply::Make(404, "no");
                  // Other paths, /slow and /post among them, get this reply. The swap moves all
                  // prepared bytes into the part sent after the pause, so the client hears nothing
                  // for 3000 ms.
                  HttpReply slow = HttpReply::Make(200, "late");
                  slow.bytes.swap(slow.rest);
                  slow.pauseMs = 3000;
                  return slow;
              })
        {
            webrequesttest::RegisterRedirectRule();
            InstallLoopbackConnection();
            // The URLs contain the server's port, so they can be listed only once the server
            // exists. The path /elsewhere is left out, which the test of refused URLs relies on.
            GetAnalyticsEndpointPolicy().Configure(
                {Url("/doc"), Url("/missing"), Url("/slow"), Url("/post")});
        }
        ~RestClientTest() override
        {
            // Undone here so that the next test starts without them. The server is a member and
            // goes away only after this body has run.
            GetAnalyticsEndpointPolicy().Clear();
            SetShellConnectionFactory(nullptr);
        }

        core::string Url(const char* path) const { return core::string(server.Url(path).c_str()); }

        // Runs the main thread's share until the sink heard the end (ten seconds at most).
        static bool WaitForSink(const RestDownloader& sink)
        {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!sink.IsDone() && std::chrono::steady_clock::now() < deadline)
            {
                // Part of a request's work waits for the main thread, which here is the test
                // itself. Without this call the sink might never hear the end.
                GetBackgroundJobQueue()->ExecuteMainThreadJobs();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            // Asks the sink once more, so an end that arrives right at the deadline still counts.
            return sink.IsDone();
        }

        LocalHttpServer server;
    };

    struct CountingListener final : VezozEngine::Analytics::IRestDownloaderListener
    {
        // A count rather than a flag, so that a second completion shows. It is atomic because the
        // call may come from a thread other than the test's.
        void OnRestDownloaderCompleted(RestDownloader&) override { calls.fetch_add(1); }
        std::atomic<int> calls{0};
    };
}

TEST_F(RestClientTest, AGetReadsItsStatusAndHeadersAndTheCodeStaysCachedAfterRelease)
{
    CountingListener listener;
    RestDownloader sink(&listener);
    WebRequestRestClient client;
    client.SetUrl(Url("/doc"));
    client.SetDownloader(&sink);
    ASSERT_FALSE(client.Get());
    ASSERT_TRUE(WaitForSink(sink));
    EXPECT_FALSE(sink.IsError());
    EXPECT_EQ(1, listener.calls.load());
    // The sink can be done a little before the client is, so this waits up to 200 times 5 ms,
    // about a second, before the headers are read.
    for (int i = 0; i < 200 && !client.IsDone(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The server sent the name as ETAG, so this also shows that the lookup ignores case.
    ASSERT_NE(nullptr, client.GetResponseHeader("ETag"));
    EXPECT_EQ("\"v1\"", std::string(client.GetResponseHeader("ETag")->c_str()));
    EXPECT_EQ(nullptr, client.GetResponseHeader("X-None"));
    EXPECT_EQ(200u, client.GetResponseCode());
    // Releasing drops the request, and the client then answers with the status code it remembered.
    client.ReleaseRequest();
    EXPECT_EQ(200u, client.GetResponseCode());

    RestDownloader missing;
    client.SetUrl(Url("/missing"));
    client.SetDownloader(&missing);
    ASSERT_FALSE(client.Get());
    ASSERT_TRUE(WaitForSink(missing));
    for (int i = 0; i < 200 && !client.IsDone(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(404u, client.GetResponseCode());
}

TEST_F(RestClientTest, AnEmptyBodyMakesNoUploadHandlerAndAPostCarriesItsOwnCopy)
{
    RestDownloader sink;
    WebRequestRestClient client;
    client.SetUrl(Url("/post"));
    client.SetDownloader(&sink);
    // A length of 0 makes the body empty even though the pointer is valid.
    client.SetBody("ignored", 0);
    ASSERT_FALSE(client.Post());
    EXPECT_EQ(nullptr, client.GetRequest()->GetUploadHandler());
    ASSERT_TRUE(WaitForSink(sink));

    std::string body = "{\"events\":[]}";
    RestDownloader second;
    client.SetHeader("Content-Type", "application/json");
    client.SetHeader("Content-Length", "999");
    client.SetBody(body.data(), body.size());
    client.SetDownloader(&second);
    ASSERT_FALSE(client.Post());
    // Overwrites the caller's text while the request is still running. The server must see the
    // original, so the client may not refer to the caller's memory after Post.
    body.assign(body.size(), 'x');
    ASSERT_TRUE(WaitForSink(second));
    const std::vector<ReceivedHttpRequest> seen = server.Requests();
    // The empty post counts as well, so the one with a body is at index 1.
    ASSERT_EQ(2u, seen.size());
    EXPECT_EQ("POST", seen[1].method);
    EXPECT_EQ("{\"events\":[]}", seen[1].body);
    ASSERT_NE(nullptr, seen[1].Header("Content-Type"));
    EXPECT_EQ("application/json", *seen[1].Header("Content-Type"));
    // The request's protected names are left out; the client keeps them.
    EXPECT_NE(nullptr, client.GetRequestHeader("Content-Length"));
}

TEST_F(RestClientTest, WithoutTheWebRequestModuleNothingIsSentAndTheSinkHearsNothing)
{
    CountingListener listener;
    RestDownloader sink(&listener);
    WebRequestRestClient client;
    client.SetUrl(Url("/doc"));
    client.SetDownloader(&sink);
    // With the module down no request can be created. The checks before it is brought back are
    // EXPECT and not ASSERT, since a fatal one would leave the test, and the module down for the
    // tests after it.
    CleanupVezozWebRequestModule();
    EXPECT_TRUE(client.Get());
    EXPECT_TRUE(client.Post());
    InitializeVezozWebRequestModule();
    EXPECT_EQ(nullptr, client.GetRequest());
    EXPECT_EQ(0u, client.GetResponseCode());
    // Gives a stray completion or a late connection time to show before the counts are read.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(0, listener.calls.load());
    EXPECT_EQ(0u, server.Requests().size());
}

TEST_F(RestClientTest, AnAbortStopsADelayedReplyAndTheSinkSeesItsStopOnce)
{
    CountingListener listener;
    RestDownloader sink(&listener);
    WebRequestRestClient client;
    client.SetUrl(Url("/slow"));
    client.SetDownloader(&sink);
    ASSERT_FALSE(client.Get());
    // Waits up to two seconds for the request to be running, so that Abort meets a reply being
    // waited for and not a request still in the queue.
    for (int i = 0; i < 400 && client.GetRequest()->GetState() != kWebRequestInProgress; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto started = std::chrono::steady_clock::now();
    client.Abort();
    ASSERT_TRUE(WaitForSink(sink));
    EXPECT_TRUE(sink.IsError());
    // 2500 ms is less than the server's pause of 3000 ms, so passing means that the abort ended
    // the wait and not the late reply.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(2500));
    EXPECT_EQ(nullptr, client.GetRequest());
    // Listens a little longer, because a second completion would come only after the first.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(1, listener.calls.load());
}

TEST_F(RestClientTest, AFileSinkWritesExactlyTheBytesReceived)
{
    char pattern[] = "/tmp/vz-rest-sink-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    const core::string root(pattern);
    RestFileDownloader sink;
    // Neither a nor b exists yet; Prepare has to create the missing folders above the file.
    ASSERT_TRUE(sink.Prepare(root + "/a/b/config"));
    WebRequestRestClient client;
    client.SetUrl(Url("/doc"));
    client.SetDownloader(&sink);
    ASSERT_FALSE(client.Get());
    ASSERT_TRUE(WaitForSink(sink));
    EXPECT_EQ(12u, sink.GetWritten());
    EXPECT_EQ(12u, GetFileLength(root + "/a/b/config"));
    char bytes[12];
    ASSERT_TRUE(ReadFromFile(root + "/a/b/config", bytes, 0, 12));
    // The bytes carry no terminating zero, so the length is given explicitly.
    EXPECT_EQ("{\"prefs\":{}}", std::string(bytes, 12));

    // A folder where the parent should be, and a folder at the path itself.
    RestFileDownloader blocked;
    ASSERT_TRUE(WriteBytesToFile("x", 1, root + "/file"));
    // /file is a regular file, so no folder can be made below it. /a is a folder created by the
    // first sink, so it cannot be opened as a file.
    EXPECT_FALSE(blocked.Prepare(root + "/file/inner/config"));
    EXPECT_FALSE(blocked.Prepare(root + "/a"));
    DeleteFileOrDirectory(root.c_str(), true);
}

TEST(RestHandlers, UploadAndDownloadHandlersFollowTheirRules)
{
    WebRequestUploadHandler empty(nullptr, 0, "application/json");
    char buffer[8];
    // A body without data answers a read with kReadFailed, while a body that has been read to its
    // end answers 0, as shown below.
    EXPECT_EQ(UploadHandler::kReadFailed, empty.Read(buffer, 1, 8));
    EXPECT_EQ(1.0f, empty.GetProgress());
    // The size goes in as the amount wanted and comes back as the amount available: 8 becomes 0
    // here, and 100 becomes 6 for the filled body.
    uint32_t size = 8;
    EXPECT_EQ(nullptr, empty.Peek(size));
    EXPECT_EQ(0u, size);

    WebRequestUploadHandler body("abcdef", 6, "application/json");
    EXPECT_EQ("application/json", std::string(body.GetContentType().c_str()));
    // Read takes an element size and a count and returns bytes: 2 times 2 gives 4. The next call
    // asks for 8 and gets the remaining 2.
    EXPECT_EQ(4u, body.Read(buffer, 2, 2));
    EXPECT_EQ(2u, body.Read(buffer, 1, 8));
    EXPECT_EQ(0u, body.Read(buffer, 1, 8));
    body.Rewind();
    size = 100;
    ASSERT_NE(nullptr, body.Peek(size));
    EXPECT_EQ(6u, size);

    RestDownloader sink;
    WebRequestDownloadHandler* handler = NewWebRequestObject<WebRequestDownloadHandler>(&sink);
    // With no length announced, the handler reports one half. The 0.5 further down is also what 2
    // of 4 announced bytes make.
    EXPECT_EQ(0.5f, handler->GetProgress());
    handler->ReserveForContentLength(4);
    EXPECT_EQ(2u, handler->ReceiveData("ab", 2));
    EXPECT_EQ(0.5f, handler->GetProgress());
    // After Detach the handler takes no more bytes and no longer reports to the sink, so it may
    // outlive it. The test then drops its own reference with Release.
    handler->Detach();
    EXPECT_EQ(0u, handler->ReceiveData("cd", 2));
    handler->CompleteContent();
    EXPECT_FALSE(sink.IsDone());
    handler->Release();
}

TEST(EndpointPolicy, OnlyTheSettingsUrlsAndDocumentEndpointsOfTheirOriginsAreAllowed)
{
    EndpointPolicy policy;
    EXPECT_FALSE(policy.AllowsRequest("https://events.example.test/v1"));
    // Not every entry is taken over: the empty one and the plain http one for an outside host stay
    // refused, while plain http is accepted for the loopback addresses.
    policy.Configure({"https://events.example.test/v1", "http://127.0.0.1:8080/config", "", "http://example.test/x",
                      "http://[::1]:9/crash"});
    // A query is ignored in the comparison, but path and port count: /v2 and port 8081 are refused
    // although their hosts are configured. A user name before the host also leads to a refusal.
    struct Case
    {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://events.example.test/v1", true},
        {"https://events.example.test/v1?x=1", true},
        {"https://events.example.test/v2", false},
        {"https://EVENTS.example.test/v1x", false},
        {"http://127.0.0.1:8080/config", true},
        {"http://127.0.0.1:8081/config", false},
        {"http://example.test/x", false},
        {"http://[::1]:9/crash", true},
        {"https://user@events.example.test/v1", false},
        {"ftp://events.example.test/v1", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.allowed, policy.AllowsRequest(c.url)) << c.url;

    const core::string current("https://events.example.test/v1");
    // An endpoint from a document may have a new path if its origin is a configured one. It is
    // returned and from then on allowed, whereas a path nobody accepted, like /v2 above, is
    // refused.
    EXPECT_EQ("https://events.example.test/v3", std::string(policy.AcceptDocumentEndpoint("https://events.example.test/v3", current).c_str()));
    EXPECT_TRUE(policy.AllowsRequest("https://events.example.test/v3"));
    // 443 is the default port of https, so this is the same origin. The text comes back as it was
    // given, with the port.
    EXPECT_EQ("https://events.example.test:443/v4",
              std::string(policy.AcceptDocumentEndpoint("https://events.example.test:443/v4", current).c_str()));
    // These differ in scheme, port or host. In the last two the configured host is only the start
    // of a longer name, or the user part before the @ sign. Each time the current URL is returned
    // and the refused one stays refused.
    for (const char* other : {"http://events.example.test/v1", "https://events.example.test:8443/v1",
                              "https://elsewhere.test/v1", "https://events.example.test.elsewhere.test/v1",
                              "https://events.example.test@elsewhere.test/v1"})
    {
        EXPECT_EQ(current, policy.AcceptDocumentEndpoint(other, current)) << other;
        EXPECT_FALSE(policy.AllowsRequest(other)) << other;
    }
}

TEST_F(RestClientTest, AUrlOutsideThePolicyFailsWithoutAConnection)
{
    CountingListener listener;
    RestDownloader sink(&listener);
    WebRequestRestClient client;
    client.SetUrl(Url("/elsewhere"));
    client.SetDownloader(&sink);
    EXPECT_TRUE(client.Get());
    EXPECT_TRUE(client.Post());
    // Same port and path as an allowed URL, but with the host written as a name. That spelling is
    // not in the policy, so the request is refused.
    client.SetUrl(core::string(("http://localhost:" + std::to_string(server.Port()) + "/doc").c_str()));
    EXPECT_TRUE(client.Get());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Counts connections and not requests: a refused URL must fail before anything is opened.
    EXPECT_EQ(0u, server.ConnectionCount());
    EXPECT_EQ(0, listener.calls.load());
}
