#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Classes/VezozWWWConnectionDelegate.h"
#include "Modules/VezozWebRequest/Public/CertificateHandler/CertificateHandler.h"
#include "Modules/VezozWebRequest/Public/DownloadHandler/DownloadHandler.h"
#include "Modules/VezozWebRequest/Public/TransportiPhone.h"
#include "Modules/VezozWebRequest/Public/UploadHandler/UploadHandler.h"
#include "Modules/VezozWebRequest/Public/VezozWebRequest.h"
#include "Modules/VezozWebRequest/Public/WebRequestMemory.h"
#include "Modules/VezozWebRequest/Public/WebRequestResults.h"
#include "Modules/VezozWebRequest/Tests/LocalHttpServer.h"
#include "Modules/VezozWebRequest/Tests/WebRequestTestSupport.h"
#include "Modules/VezozWebRequest/Tls/Tests/TlsTestPki.h"
#include "Platform/UrlConnection/UrlConnection.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Logging/LogSystem.h"

#include <arpa/inet.h>
#include <mbedtls/net_sockets.h>
#include <mbedtls/pk.h>
#include <mbedtls/ssl.h>
#include <mbedtls/x509_crt.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
    using Headers = std::vector<std::pair<std::string, std::string>>;

    // The shell's connection under the platform transport while it lives.
    struct RealConnections
    {
        RealConnections()
        {
            webrequesttest::RegisterRedirectRule();
            IosShellInstallWWWConnection();
        }
        ~RealConnections()
        {
            SetShellConnectionFactory(nullptr);
            urlconnection::SetExtraTrustRootPem("");
        }
    };

    struct HttpRequest
    {
        explicit HttpRequest(const std::string& url, int32_t method = kWebRequestGet)
        {
            request = VezozWebRequest::Create();
            request->SetUrl(core::string(url.c_str()));
            request->SetMethod(method);
            buffer = DownloadHandlerBuffer::Create(nullptr);
            request->SetDownloadHandler(buffer);
            buffer->Release();
        }
        ~HttpRequest() { request->Release(); }

        void WithBody(const std::string& body)
        {
            UploadHandlerRaw* upload = UploadHandlerRaw::Create(body.data(), body.size());
            request->SetUploadHandler(upload);
            upload->Release();
        }

        // Sends and runs the main thread's share until the request is final.
        bool Run() { return request->Send() == 0 && Wait(); }

        bool Wait() { return webrequesttest::WaitDone(request); }

        std::string Body() const
        {
            return std::string(reinterpret_cast<const char*>(buffer->GetData()), (size_t)buffer->GetDataLength());
        }

        VezozWebRequest* request;
        DownloadHandlerBuffer* buffer;
    };

    // Console lines, as the shell prints its notices.
    struct ConsoleRecorder
    {
        ConsoleRecorder()
        {
            std::lock_guard<std::mutex> lock(Lock());
            Lines().clear();
            SetLogOutputHook(&Record);
        }
        ~ConsoleRecorder() { SetLogOutputHook(nullptr); }
        static std::vector<std::string>& Lines()
        {
            static std::vector<std::string> s_Lines;
            return s_Lines;
        }
        // Console lines come from the connection's thread too.
        static std::mutex& Lock()
        {
            static std::mutex s_Lock;
            return s_Lock;
        }
        static bool Record(int, const char* format, va_list args)
        {
            char text[1024];
            vsnprintf(text, sizeof(text), format, args);
            std::lock_guard<std::mutex> lock(Lock());
            Lines().push_back(text);
            return false;
        }
        static int Count(const std::string& text)
        {
            std::lock_guard<std::mutex> lock(Lock());
            int n = 0;
            for (const std::string& line : Lines())
                n += line.find(text) != std::string::npos ? 1 : 0;
            return n;
        }
    };

    // What a connection told its delegate, in order.
    struct RecordingDelegate final : urlconnection::ConnectionDelegate
    {
        void WillRedirect(const urlconnection::Response& r) override
        {
            Add("redirect " + std::to_string(r.status) + " " + *r.Header("Location"));
        }
        void DidReceiveResponse(const urlconnection::Response& r) override
        {
            Add("response " + std::to_string(r.status) + " " + std::to_string(r.expectedContentLength));
            headers = r.headers;
        }
        void DidReceiveData(const uint8_t* bytes, size_t length) override
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            body.append(reinterpret_cast<const char*>(bytes), length);
            if (events.empty() || events.back() != "data")
                events.push_back("data");
        }
        void DidFail(int64_t code, const std::string& why) override
        {
            {
                std::lock_guard<std::mutex> lock(m_Lock);
                reason = why;
            }
            Add("fail " + std::to_string(code));
        }
        void DidFinishLoading() override { Add("finish"); }
        void DidSendBodyData(uint64_t, uint64_t, uint64_t) override {}

        void Add(const std::string& event)
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            events.push_back(event);
            m_Changed.notify_all();
        }
        // Waits for n events (or two seconds).
        std::vector<std::string> Await(size_t n)
        {
            std::unique_lock<std::mutex> lock(m_Lock);
            m_Changed.wait_for(lock, std::chrono::seconds(2), [&] { return events.size() >= n; });
            return events;
        }

        std::mutex m_Lock;
        std::condition_variable m_Changed;
        std::vector<std::string> events;
        Headers headers;
        std::string body;
        std::string reason;
    };

    class CountingCertificateHandler final : public CertificateHandler
    {
    public:
        explicit CountingCertificateHandler(bool accept) : m_Accept(accept) {}
        int32_t ValidateCertificate(const void* list) override
        {
            calls.fetch_add(1);
            parsed = list != nullptr;
            return m_Accept ? 1 : 0;
        }
        std::atomic<int> calls{0};
        bool parsed = false;

    private:
        bool m_Accept;
    };

    struct TlsServer
    {
        explicit TlsServer(TlsProtocolRange range = {2, 2})
        {
            const TestPki& pki = GetTestPki();
            identity.chain = MakeCertList({&pki.leaf.der, &pki.intermediate.der});
            identity.key = MakeKey(pki.leaf);
            identity.range = range;
        }
        ~TlsServer()
        {
            TlsCertListFree(identity.chain);
            TlsKeyFree(identity.key);
        }
        HttpsIdentity identity;
    };

    HttpReply Ok(const std::string& body) { return HttpReply::Make(200, body); }

    // The shell's delegate, watched: what it told the transport's length and
    // upload progress, hop by hop.
    struct WatchedDelegate final : VezozWWWConnectionDelegate
    {
        static std::mutex& Lock()
        {
            static std::mutex s_Lock;
            return s_Lock;
        }
        static std::vector<uint64_t>& Lengths()
        {
            static std::vector<uint64_t> s_Lengths;
            return s_Lengths;
        }
        static std::vector<uint64_t>& Totals()
        {
            static std::vector<uint64_t> s_Totals;
            return s_Totals;
        }
        void DidReceiveResponse(const urlconnection::Response& response) override
        {
            VezozWWWConnectionDelegate::DidReceiveResponse(response);
            std::lock_guard<std::mutex> lock(Lock());
            Lengths().push_back(estimatedLength);
        }
        void WillRedirect(const urlconnection::Response& redirect) override
        {
            VezozWWWConnectionDelegate::WillRedirect(redirect);
            std::lock_guard<std::mutex> lock(Lock());
            Lengths().push_back(estimatedLength);
        }
        void DidSendBodyData(uint64_t written, uint64_t total, uint64_t expected) override
        {
            VezozWWWConnectionDelegate::DidSendBodyData(written, total, expected);
            std::lock_guard<std::mutex> lock(Lock());
            Totals().push_back(total);
        }
        static VezozWWWConnectionDelegate* New() { return new WatchedDelegate(); }
        static VezozWWWConnectionDelegate* NewPlain() { return new VezozWWWConnectionDelegate(); }
    };

    // The watched delegate is the configured class while this lives.
    struct WatchingDelegates
    {
        WatchingDelegates()
        {
            std::lock_guard<std::mutex> lock(WatchedDelegate::Lock());
            WatchedDelegate::Lengths().clear();
            WatchedDelegate::Totals().clear();
            IosShellRegisterWWWDelegateClass(IosShellWWWDelegateClassName(), &WatchedDelegate::New);
        }
        ~WatchingDelegates() { IosShellRegisterWWWDelegateClass(IosShellWWWDelegateClassName(), &WatchedDelegate::NewPlain); }
    };
} // namespace

TEST(HttpConnection, DeliversResponseThenBodyThenOneCompletion)
{
    const std::string body(5000, 'x');
    LocalHttpServer server([&](const ReceivedHttpRequest&, size_t) { return HttpReply::Make(200, body, {{"X-Kind", "a"}}); });
    RecordingDelegate delegate;
    urlconnection::Request request;
    request.url = server.Url("/file");
    urlconnection::Connection connection(request, &delegate);
    connection.Start();
    const std::vector<std::string> events = delegate.Await(3);
    ASSERT_EQ((std::vector<std::string>{"response 200 5000", "data", "finish"}), events);
    EXPECT_EQ(body, delegate.body);
    urlconnection::Response seen;
    seen.headers = delegate.headers;
    ASSERT_NE(nullptr, seen.Header("x-kind"));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(3u, delegate.events.size());
}

TEST(HttpConnection, RedirectIsHandedBackWithAnAbsoluteLocationAndNotFollowed)
{
    LocalHttpServer server([&](const ReceivedHttpRequest&, size_t) {
        return HttpReply::Make(302, "moved", {{"Location", "/b/c?x=1"}});
    });
    RecordingDelegate delegate;
    urlconnection::Request request;
    request.url = server.Url("/a/here");
    urlconnection::Connection connection(request, &delegate);
    connection.Start();
    EXPECT_EQ(std::vector<std::string>{"redirect 302 " + server.Url("/b/c?x=1")}, delegate.Await(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(1u, delegate.events.size());
    EXPECT_EQ("", delegate.body);
    EXPECT_EQ(1u, server.Requests().size());
}

TEST(HttpConnection, RefusesPlainHttpBeyondThisMachineAndOtherSchemes)
{
    struct Case
    {
        const char* url;
        int64_t code;
    } cases[] = {
        {"http://example.invalid/x", urlconnection::kErrorSecureConnectionRequired},
        {"ftp://127.0.0.1/x", urlconnection::kErrorUnsupportedUrl},
        {"not a url", urlconnection::kErrorUnsupportedUrl},
    };
    for (const Case& c : cases)
    {
        RecordingDelegate delegate;
        urlconnection::Request request;
        request.url = c.url;
        urlconnection::Connection connection(request, &delegate);
        connection.Start();
        EXPECT_EQ(std::vector<std::string>{"fail " + std::to_string(c.code)}, delegate.Await(1)) << c.url;
        std::lock_guard<std::mutex> lock(delegate.m_Lock);
        EXPECT_EQ(c.code == urlconnection::kErrorSecureConnectionRequired, delegate.reason.find("plain http") == 0) << c.url;
    }
}

TEST(HttpConnection, TakesUserInfoOutOfTheUrl)
{
    std::string user, password;
    EXPECT_EQ("http://127.0.0.1:81/x?q=1#f",
              urlconnection::TakeUserInfo("http://us%40er:p%3Aw@127.0.0.1:81/x?q=1#f", &user, &password));
    EXPECT_EQ("us@er", user);
    EXPECT_EQ("p:w", password);
    EXPECT_EQ("https://h/x", urlconnection::TakeUserInfo("https://h/x", &user, &password));
    EXPECT_EQ("", user);
}

TEST(HttpConnection, RequestsEndInTheirStates)
{
    RealConnections shell;
    LocalHttpServer server([](const ReceivedHttpRequest& r, size_t) {
        if (r.target == "/ok")
            return HttpReply::Make(200, "hello", {{"X-Answer", "42"}});
        if (r.target == "/missing")
            return HttpReply::Make(404, "not here");
        if (r.target == "/hang-up")
        {
            HttpReply reply;
            reply.close = true;
            return reply;
        }
        HttpReply slow = Ok("late");
        slow.bytes.swap(slow.rest);
        slow.pauseMs = 2500;
        return slow;
    });
    // A port nobody listens on: one the system gave and took back.
    uint16_t closedPort;
    {
        LocalHttpServer gone([](const ReceivedHttpRequest&, size_t) { return Ok(""); });
        closedPort = gone.Port();
    }
    struct Case
    {
        std::string url;
        int32_t state;
        int64_t result;
        int64_t status;
        const char* body;
        int64_t timeoutMs;
    } cases[] = {
        {server.Url("/ok"), kWebRequestDone, kWebErrorOK, 200, "hello", 0},
        {server.Url("/missing"), kWebRequestHttpError, kWebErrorGenericHttpError, 404, "not here", 0},
        {server.Url("/hang-up"), kWebRequestNetworkError, kWebErrorCannotConnectToHost, 0, "", 0},
        {"http://127.0.0.1:" + std::to_string(closedPort) + "/x", kWebRequestNetworkError, kWebErrorCannotConnectToHost,
         0, "", 0},
        {server.Url("/slow"), kWebRequestNetworkError, kWebErrorTimeout, 0, "", 1000},
        {"ftp://127.0.0.1/x", kWebRequestNetworkError, kWebErrorUnsupportedProtocol, 0, "", 0},
    };
    for (const Case& c : cases)
    {
        HttpRequest request(c.url);
        request.request->SetTimeoutMs(c.timeoutMs);
        ASSERT_TRUE(request.Run()) << c.url;
        EXPECT_EQ(c.state, request.request->GetState()) << c.url;
        EXPECT_EQ(c.result, request.request->GetResult()) << c.url;
        EXPECT_EQ(c.status, request.request->GetResponseCode()) << c.url;
        EXPECT_EQ(c.body, request.Body()) << c.url;
    }
    HttpRequest ok(server.Url("/ok"));
    ASSERT_TRUE(ok.Run());
    const HeaderHelper headers = ok.request->GetResponseHeaders();
    const core::string* answer = headers.GetValue("X-Answer");
    ASSERT_NE(nullptr, answer);
    EXPECT_STREQ("42", answer->c_str());
}

TEST(HttpConnection, RequestFollowsRedirectChainsItself)
{
    RealConnections shell;
    LocalHttpServer server([](const ReceivedHttpRequest& r, size_t) {
        if (r.target == "/found")
            return HttpReply::Make(302, "", {{"Location", "/target"}});
        if (r.target == "/temporary")
            return HttpReply::Make(307, "", {{"Location", "/target"}});
        if (r.target.rfind("/loop/", 0) == 0)
            return HttpReply::Make(302, "", {{"Location", "/loop/" + std::to_string(std::stoi(r.target.substr(6)) + 1)}});
        return Ok(r.method + ":" + r.body);
    });
    HttpRequest found(server.Url("/found"), kWebRequestPost);
    found.WithBody("payload");
    ASSERT_TRUE(found.Run());
    EXPECT_EQ("GET:", found.Body());

    HttpRequest temporary(server.Url("/temporary"), kWebRequestPost);
    temporary.WithBody("payload");
    ASSERT_TRUE(temporary.Run());
    EXPECT_EQ("POST:payload", temporary.Body());
    EXPECT_EQ(200, temporary.request->GetResponseCode());

    HttpRequest loop(server.Url("/loop/0"));
    ASSERT_TRUE(loop.Run());
    EXPECT_EQ(kWebErrorTooManyRedirects, loop.request->GetResult());
}

TEST(HttpConnection, BodiesGoWholeOrInPiecesOfAtMost1024Bytes)
{
    RealConnections shell;
    LocalHttpServer server([](const ReceivedHttpRequest&, size_t) { return Ok("ok"); });
    std::string body(3000, '\0');
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = (char)('a' + i % 26);

    HttpRequest whole(server.Url("/whole"), kWebRequestPost);
    whole.WithBody(body);
    ASSERT_TRUE(whole.Run());
    EXPECT_EQ(3000u, whole.request->GetUploadedBytes());

    HttpRequest chunked(server.Url("/chunked"), kWebRequestPost);
    chunked.WithBody(body);
    chunked.request->SetChunkedTransfer(true);
    ASSERT_TRUE(chunked.Run());

    HttpRequest empty(server.Url("/empty"), kWebRequestPost);
    empty.WithBody("");
    empty.request->SetChunkedTransfer(true);
    ASSERT_TRUE(empty.Run());

    const std::vector<ReceivedHttpRequest> seen = server.Requests();
    ASSERT_EQ(3u, seen.size());
    ASSERT_NE(nullptr, seen[0].Header("Content-Length"));
    EXPECT_EQ("3000", *seen[0].Header("Content-Length"));
    EXPECT_EQ(body, seen[0].body);
    EXPECT_TRUE(seen[1].chunked);
    EXPECT_EQ((std::vector<size_t>{1024, 1024, 952}), seen[1].chunkSizes);
    EXPECT_EQ(body, seen[1].body);
    EXPECT_EQ(nullptr, seen[2].Header("Transfer-Encoding"));
    EXPECT_EQ("", seen[2].body);
}

TEST(HttpConnection, UrlCredentialsAnswerTheFirstChallengeOnly)
{
    RealConnections shell;
    struct Case
    {
        const char* userInfo;
        bool secondChallenge;
        size_t requests;
        bool succeeds;
    } cases[] = {
        {"user:pw@", false, 2, true},
        {"user:pw@", true, 2, false},
        {"user@", false, 1, false},
        {"user:@", false, 1, false},
    };
    for (const Case& c : cases)
    {
        LocalHttpServer server([&](const ReceivedHttpRequest& r, size_t index) {
            if (r.Header("Authorization") == nullptr || c.secondChallenge || index == 0)
                return HttpReply::Make(401, "who?", {{"WWW-Authenticate", "Basic realm=\"test\""}});
            return Ok("welcome");
        });
        const std::string url = server.Url("/x").insert(7, c.userInfo);
        ConsoleRecorder console;
        HttpRequest request(url);
        ASSERT_TRUE(request.Run()) << c.userInfo;
        const std::vector<ReceivedHttpRequest> seen = server.Requests();
        ASSERT_EQ(c.requests, seen.size()) << c.userInfo;
        EXPECT_EQ("/x", seen[0].target);
        EXPECT_EQ(nullptr, seen[0].Header("Authorization"));
        size_t withCredentials = 0;
        for (const ReceivedHttpRequest& r : seen)
            if (const std::string* authorization = r.Header("Authorization"))
            {
                EXPECT_EQ("Basic dXNlcjpwdw==", *authorization);
                ++withCredentials;
            }
        EXPECT_EQ(c.requests - 1, withCredentials) << c.userInfo;
        EXPECT_EQ(c.succeeds, request.request->GetResult() == kWebErrorOK) << c.userInfo;
        EXPECT_EQ(c.succeeds, request.request->GetState() == kWebRequestDone) << c.userInfo;
        for (const std::string& line : ConsoleRecorder::Lines())
            EXPECT_EQ(std::string::npos, line.find("pw@")) << line;
    }
}

TEST(HttpConnection, PlainHttpLogsTheNoticeInAnyCase)
{
    RealConnections shell;
    LocalHttpServer server([](const ReceivedHttpRequest&, size_t) { return Ok("ok"); });
    TlsServer tls;
    LocalHttpServer secure([](const ReceivedHttpRequest&, size_t) { return Ok("ok"); }, &tls.identity);
    urlconnection::SetExtraTrustRootPem(GetTestPki().root.pem);
    std::string upper = server.Url("/x");
    upper.replace(0, 4, "HTTP");
    {
        ConsoleRecorder console;
        HttpRequest request(upper);
        ASSERT_TRUE(request.Run());
        EXPECT_EQ(kWebErrorOK, request.request->GetResult());
        EXPECT_EQ(1, ConsoleRecorder::Count(VezozWWWConnectionDelegate::kHttpNotice));
    }
    {
        ConsoleRecorder console;
        HttpRequest request(secure.Url("/x"));
        ASSERT_TRUE(request.Run());
        EXPECT_EQ(kWebErrorOK, request.request->GetResult());
        EXPECT_EQ(0, ConsoleRecorder::Count(VezozWWWConnectionDelegate::kHttpNotice));
    }
}

TEST(HttpConnection, ServerCertificatesAreCheckedByDefault)
{
    RealConnections shell;
    TlsServer tls;
    LocalHttpServer server([](const ReceivedHttpRequest&, size_t) { return Ok("secret"); }, &tls.identity);

    HttpRequest untrusted(server.Url("/x"));
    ASSERT_TRUE(untrusted.Run());
    EXPECT_EQ(kWebErrorSSLCertificateError, untrusted.request->GetResult());
    EXPECT_EQ(kWebRequestNetworkError, untrusted.request->GetState());
    EXPECT_EQ("", untrusted.Body());
    EXPECT_EQ(kWebErrorSSLCertificateError, TransportiPhone::MapPlatformError(-1202));

    for (bool accept : {true, false})
    {
        CountingCertificateHandler* handler = NewWebRequestObject<CountingCertificateHandler>(accept);
        HttpRequest request(server.Url("/x"));
        request.request->SetCertificateHandler(handler);
        ASSERT_TRUE(request.Run());
        EXPECT_EQ(1, handler->calls.load());
        EXPECT_TRUE(handler->parsed);
        EXPECT_EQ(accept, request.request->GetResult() == kWebErrorOK) << accept;
        EXPECT_EQ(accept ? "secret" : "", request.Body());
        handler->Release();
    }

    // A handler's yes is not kept for the requests after it.
    HttpRequest again(server.Url("/x"));
    ASSERT_TRUE(again.Run());
    EXPECT_EQ(kWebErrorSSLCertificateError, again.request->GetResult());

    urlconnection::SetExtraTrustRootPem(GetTestPki().root.pem);
    HttpRequest trusted(server.Url("/x"));
    ASSERT_TRUE(trusted.Run());
    EXPECT_EQ(kWebErrorOK, trusted.request->GetResult());
    EXPECT_EQ("secret", trusted.Body());
}

TEST(HttpConnection, ACertificateFailureKeepsItsCodeAndSaysWhichCheckFailed)
{
    const TestPki& pki = GetTestPki();
    struct Case
    {
        const char* name;
        const TestCertificate* leaf;
        bool withIntermediate;
        bool trustRoot;
        // The server's own name, or its address, which the certificate does not name.
        bool byAddress;
        const char* reason;
    };
    const Case cases[] = {
        {"expired", &pki.expiredLeaf, true, true, false, "the server's certificate has expired"},
        {"another host", &pki.leaf, true, true, true, "the server's certificate is for another host"},
        {"unknown root", &pki.leaf, true, false, false, "the server's certificate comes from an unknown root"},
        {"another root", &pki.otherLeaf, false, true, false, "the server's certificate comes from an unknown root"},
        {"self-signed", &pki.root, false, false, false, "the server's certificate is self-signed"},
    };
    for (const Case& c : cases)
    {
        RealConnections shell;
        HttpsIdentity identity;
        identity.chain = c.withIntermediate ? MakeCertList({&c.leaf->der, &pki.intermediate.der}) : MakeCertList({&c.leaf->der});
        identity.key = MakeKey(*c.leaf);
        {
            LocalHttpServer server([](const ReceivedHttpRequest&, size_t) { return Ok("secret"); }, &identity);
            if (c.trustRoot)
                urlconnection::SetExtraTrustRootPem(pki.root.pem);
            const std::string url = c.byAddress ? "https://127.0.0.1:" + std::to_string(server.Port()) + "/x" : server.Url("/x");
            HttpRequest request(url);
            ASSERT_TRUE(request.Run()) << c.name;
            EXPECT_EQ(kWebErrorSSLCertificateError, request.request->GetResult()) << c.name;
            EXPECT_EQ(c.reason, std::string(request.request->GetErrorDetail().c_str())) << c.name;
            EXPECT_EQ("", request.Body()) << c.name;
        }
        TlsCertListFree(identity.chain);
        TlsKeyFree(identity.key);
    }

    // A chain that passes leaves nothing to say.
    RealConnections shell;
    TlsServer tls;
    LocalHttpServer server([](const ReceivedHttpRequest&, size_t) { return Ok("secret"); }, &tls.identity);
    urlconnection::SetExtraTrustRootPem(pki.root.pem);
    HttpRequest trusted(server.Url("/x"));
    ASSERT_TRUE(trusted.Run());
    EXPECT_EQ(kWebErrorOK, trusted.request->GetResult());
    EXPECT_EQ("", std::string(trusted.request->GetErrorDetail().c_str()));
}

TEST(HttpConnection, PlainHttpBeyondThisMachineSaysWhyItIsRefused)
{
    RealConnections shell;
    HttpRequest request("http://example.invalid/x");
    ASSERT_TRUE(request.Run());
    EXPECT_EQ(kWebErrorUnknown, request.request->GetResult());
    EXPECT_EQ("plain http is allowed only to this machine (127.0.0.1 or [::1]); other hosts need https",
              std::string(request.request->GetErrorDetail().c_str()));
}

TEST(HttpConnection, ServersBelowTls12AreRefused)
{
    RealConnections shell;
    TlsServer tls({0, 0});
    LocalHttpServer server([](const ReceivedHttpRequest&, size_t) { return Ok("old"); }, &tls.identity);
    urlconnection::SetExtraTrustRootPem(GetTestPki().root.pem);
    HttpRequest request(server.Url("/x"));
    ASSERT_TRUE(request.Run());
    EXPECT_EQ(kWebRequestNetworkError, request.request->GetState());
    EXPECT_EQ(kWebErrorSSLCannotConnect, request.request->GetResult());
    EXPECT_EQ("the server offers no TLS version from 1.2 up", std::string(request.request->GetErrorDetail().c_str()));
    EXPECT_EQ("", request.Body());
    EXPECT_GE(server.ConnectionCount(), 1u);
    EXPECT_TRUE(server.Requests().empty());
}

namespace
{
    // A socket listening for one connection on 127.0.0.1, at a port of the
    // system's choosing.
    int ListenOnLoopback(uint16_t& port)
    {
        const int listening = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(0, bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof(address)));
        socklen_t length = sizeof(address);
        getsockname(listening, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        EXPECT_EQ(0, listen(listening, 1));
        return listening;
    }

    // A TLS 1.2 server on 127.0.0.1 that, once it has read a request, asks
    // the client for a new handshake and watches the first record the client
    // answers with: a handshake record is a client that went along, an alert
    // one that refused. It then answers 200 either way.
    class RenegotiatingServer
    {
    public:
        static constexpr int kAlertRecord = 21;
        static constexpr int kHandshakeRecord = 22;
        // The library's private mark of a finished second handshake.
        static constexpr int kRenegotiationDone = 2;

        // replyAfterRefusal false: a server that insists, ending the stream
        // with a fatal alert once the client has refused.
        explicit RenegotiatingServer(bool replyAfterRefusal = true) : m_ReplyAfterRefusal(replyAfterRefusal)
        {
            const TestPki& pki = GetTestPki();
            mbedtls_x509_crt_init(&m_Chain);
            mbedtls_pk_init(&m_Key);
            mbedtls_ssl_config_init(&m_Config);
            EXPECT_EQ(0, mbedtls_x509_crt_parse_der(&m_Chain, pki.leaf.der.data(), pki.leaf.der.size()));
            EXPECT_EQ(0, mbedtls_x509_crt_parse_der(&m_Chain, pki.intermediate.der.data(), pki.intermediate.der.size()));
            EXPECT_EQ(0, mbedtls_pk_parse_key(&m_Key, pki.leaf.keyDer.data(), pki.leaf.keyDer.size(), nullptr, 0));
            EXPECT_EQ(0, mbedtls_ssl_config_defaults(&m_Config, MBEDTLS_SSL_IS_SERVER, MBEDTLS_SSL_TRANSPORT_STREAM,
                                                     MBEDTLS_SSL_PRESET_DEFAULT));
            mbedtls_ssl_conf_rng(&m_Config, &TestServerRandom, &m_Counter);
            EXPECT_EQ(0, mbedtls_ssl_conf_own_cert(&m_Config, &m_Chain, &m_Key));
            mbedtls_ssl_conf_renegotiation(&m_Config, MBEDTLS_SSL_RENEGOTIATION_ENABLED);
            mbedtls_ssl_conf_min_version(&m_Config, MBEDTLS_SSL_MAJOR_VERSION_3, MBEDTLS_SSL_MINOR_VERSION_3);

            m_Listen = ListenOnLoopback(m_Port);
            m_Thread = std::thread([this] { Serve(); });
        }
        ~RenegotiatingServer()
        {
            shutdown(m_Listen, SHUT_RDWR);
            m_Thread.join();
            close(m_Listen);
            mbedtls_ssl_config_free(&m_Config);
            mbedtls_pk_free(&m_Key);
            mbedtls_x509_crt_free(&m_Chain);
        }

        std::string Url() const { return "https://localhost:" + std::to_string(m_Port) + "/x"; }
        // The type of the first record after the request to renegotiate (-1: none came).
        int Answer() const { return m_Answer.load(); }
        bool Renegotiated() const { return m_Renegotiated.load(); }

    private:
        struct Link
        {
            int socket = -1;
            bool watching = false;
            std::atomic<int>* answer = nullptr;
        };

        static int Send(void* user, const unsigned char* data, size_t length)
        {
            const ssize_t n = send(static_cast<Link*>(user)->socket, data, length, MSG_NOSIGNAL);
            return n < 0 ? MBEDTLS_ERR_NET_SEND_FAILED : (int)n;
        }
        // Waits a little for each read, so a client that only warns leaves
        // the server free to answer.
        static int Receive(void* user, unsigned char* buffer, size_t length)
        {
            Link& link = *static_cast<Link*>(user);
            pollfd ready{link.socket, POLLIN, 0};
            if (poll(&ready, 1, 100) <= 0)
                return MBEDTLS_ERR_SSL_WANT_READ;
            const ssize_t n = recv(link.socket, buffer, length, 0);
            if (n <= 0)
                return MBEDTLS_ERR_NET_RECV_FAILED;
            if (link.watching && link.answer->load() < 0)
                link.answer->store(buffer[0]);
            return (int)n;
        }

        void Serve()
        {
            const int socket = accept(m_Listen, nullptr, nullptr);
            if (socket < 0)
                return;
            Link link{socket, false, &m_Answer};
            mbedtls_ssl_context ssl;
            mbedtls_ssl_init(&ssl);
            mbedtls_ssl_setup(&ssl, &m_Config);
            mbedtls_ssl_set_bio(&ssl, &link, &Send, &Receive, nullptr);
            int ret = MBEDTLS_ERR_SSL_WANT_READ;
            for (int i = 0; i < 100 && (ret == MBEDTLS_ERR_SSL_WANT_READ || ret == MBEDTLS_ERR_SSL_WANT_WRITE); ++i)
                ret = mbedtls_ssl_handshake(&ssl);
            std::string request;
            unsigned char buffer[1024];
            for (int i = 0; ret == 0 && i < 100 && request.find("\r\n\r\n") == std::string::npos; ++i)
            {
                const int n = mbedtls_ssl_read(&ssl, buffer, sizeof(buffer));
                if (n > 0)
                    request.append(reinterpret_cast<const char*>(buffer), (size_t)n);
                else if (n != MBEDTLS_ERR_SSL_WANT_READ)
                    ret = n;
            }
            if (ret == 0 && mbedtls_ssl_renegotiate(&ssl) == 0)
            {
                link.watching = true;
                // A client that refuses sends its warning and waits for the
                // reply; one that goes along completes a new handshake.
                for (int i = 0; i < 20 && m_Answer.load() != kAlertRecord &&
                                ssl.renego_status != kRenegotiationDone; ++i)
                {
                    const int n = mbedtls_ssl_read(&ssl, buffer, sizeof(buffer));
                    if (n < 0 && n != MBEDTLS_ERR_SSL_WANT_READ && n != MBEDTLS_ERR_SSL_WANT_WRITE)
                        break;
                }
                m_Renegotiated = ssl.renego_status == kRenegotiationDone;
                if (!m_ReplyAfterRefusal)
                {
                    mbedtls_ssl_send_alert_message(&ssl, MBEDTLS_SSL_ALERT_LEVEL_FATAL,
                                                   MBEDTLS_SSL_ALERT_MSG_HANDSHAKE_FAILURE);
                    mbedtls_ssl_free(&ssl);
                    close(socket);
                    return;
                }
                static const char kReply[] = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
                mbedtls_ssl_write(&ssl, reinterpret_cast<const unsigned char*>(kReply), sizeof(kReply) - 1);
                mbedtls_ssl_close_notify(&ssl);
            }
            mbedtls_ssl_free(&ssl);
            close(socket);
        }

        const bool m_ReplyAfterRefusal;
        mbedtls_x509_crt m_Chain;
        mbedtls_pk_context m_Key;
        mbedtls_ssl_config m_Config;
        uint32_t m_Counter = 0;
        int m_Listen = -1;
        uint16_t m_Port = 0;
        std::atomic<int> m_Answer{-1};
        std::atomic<bool> m_Renegotiated{false};
        std::thread m_Thread;
    };
} // namespace

TEST(HttpConnection, AServersRequestToRenegotiateIsRefusedAndTheStreamGoesOn)
{
    RealConnections shell;
    RenegotiatingServer server;
    urlconnection::SetExtraTrustRootPem(GetTestPki().root.pem);
    HttpRequest request(server.Url());
    ASSERT_TRUE(request.Run());
    EXPECT_EQ(RenegotiatingServer::kAlertRecord, server.Answer());
    EXPECT_FALSE(server.Renegotiated());
    EXPECT_EQ(kWebErrorOK, request.request->GetResult());
    EXPECT_EQ("ok", request.Body());
}

namespace
{
    // A TLS 1.3 server on 127.0.0.1 that demands a client certificate: in
    // 1.3 the client has finished its handshake before the server checks,
    // so the refusal reaches the client as an alert on the open stream.
    class ClientCertificateServer
    {
    public:
        ClientCertificateServer()
        {
            const TestPki& pki = GetTestPki();
            m_Context = SSL_CTX_new(TLS_server_method());
            SSL_CTX_set_min_proto_version(m_Context, TLS1_3_VERSION);
            const unsigned char* leaf = pki.leaf.der.data();
            X509* certificate = d2i_X509(nullptr, &leaf, (long)pki.leaf.der.size());
            const unsigned char* key = pki.leaf.keyDer.data();
            EVP_PKEY* privateKey = d2i_AutoPrivateKey(nullptr, &key, (long)pki.leaf.keyDer.size());
            EXPECT_EQ(1, SSL_CTX_use_certificate(m_Context, certificate));
            EXPECT_EQ(1, SSL_CTX_use_PrivateKey(m_Context, privateKey));
            const unsigned char* middle = pki.intermediate.der.data();
            SSL_CTX_add_extra_chain_cert(m_Context, d2i_X509(nullptr, &middle, (long)pki.intermediate.der.size()));
            X509_free(certificate);
            EVP_PKEY_free(privateKey);
            SSL_CTX_set_verify(m_Context, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);

            m_Listen = ListenOnLoopback(m_Port);
            m_Thread = std::thread([this] { Serve(); });
        }
        ~ClientCertificateServer()
        {
            shutdown(m_Listen, SHUT_RDWR);
            m_Thread.join();
            close(m_Listen);
            SSL_CTX_free(m_Context);
        }

        std::string Url() const { return "https://localhost:" + std::to_string(m_Port) + "/x"; }

    private:
        void Serve()
        {
            const int socket = accept(m_Listen, nullptr, nullptr);
            if (socket < 0)
                return;
            timeval wait{2, 0};
            setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
            SSL* ssl = SSL_new(m_Context);
            SSL_set_fd(ssl, socket);
            SSL_accept(ssl); // fails: no certificate came; the alert is sent
            SSL_free(ssl);
            // The client's request may still be on its way: closing over
            // unread bytes would reset the stream before the client reads
            // the alert, so the rest is read first.
            shutdown(socket, SHUT_WR);
            char rest[512];
            while (recv(socket, rest, sizeof(rest), 0) > 0)
            {
            }
            close(socket);
        }

        SSL_CTX* m_Context = nullptr;
        int m_Listen = -1;
        uint16_t m_Port = 0;
        std::thread m_Thread;
    };

    // A plain http server as one answers a client hello: it reads what came
    // and answers "400" in plain text.
    class PlainAnswerServer
    {
    public:
        PlainAnswerServer()
        {
            m_Listen = ListenOnLoopback(m_Port);
            m_Thread = std::thread([this] {
                const int socket = accept(m_Listen, nullptr, nullptr);
                if (socket < 0)
                    return;
                char buffer[512];
                pollfd ready{socket, POLLIN, 0};
                if (poll(&ready, 1, 2000) > 0 && recv(socket, buffer, sizeof(buffer), 0) > 0)
                {
                    static const char kAnswer[] = "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
                    send(socket, kAnswer, sizeof(kAnswer) - 1, MSG_NOSIGNAL);
                }
                // Whatever else the client sent is read before the close,
                // which would otherwise reset the stream under the answer.
                shutdown(socket, SHUT_WR);
                while (poll(&ready, 1, 2000) > 0 && recv(socket, buffer, sizeof(buffer), 0) > 0)
                {
                }
                close(socket);
            });
        }
        ~PlainAnswerServer()
        {
            shutdown(m_Listen, SHUT_RDWR);
            m_Thread.join();
            close(m_Listen);
        }

        std::string Url() const { return "https://localhost:" + std::to_string(m_Port) + "/x"; }

    private:
        int m_Listen = -1;
        uint16_t m_Port = 0;
        std::thread m_Thread;
    };
} // namespace

// Every way a secure request can fail says what happened, the handshake's
// failures and the ones that come after it alike.
TEST(HttpConnection, SecureFailuresSayWhatHappened)
{
    RealConnections shell;
    urlconnection::SetExtraTrustRootPem(GetTestPki().root.pem);
    struct Case
    {
        const char* name;
        std::function<std::string()> start; // starts a server, answers its URL
        int64_t result;
        const char* reason;
    };
    std::unique_ptr<PlainAnswerServer> plain;
    std::unique_ptr<RenegotiatingServer> insisting;
    std::unique_ptr<ClientCertificateServer> demanding;
    const Case cases[] = {
        {"a plain http port asked over https",
         [&] {
             plain = std::make_unique<PlainAnswerServer>();
             return plain->Url();
         },
         kWebErrorSSLCannotConnect, "the server did not answer in TLS"},
        {"a refused renegotiation the server then aborts",
         [&] {
             insisting = std::make_unique<RenegotiatingServer>(false);
             return insisting->Url();
         },
         kWebErrorCannotConnectToHost, "the server ended the secure connection: handshake failure"},
        {"a TLS 1.3 server demanding a client certificate",
         [&] {
             demanding = std::make_unique<ClientCertificateServer>();
             return demanding->Url();
         },
         kWebErrorCannotConnectToHost, "the server asks for a client certificate, which is never sent"},
    };
    for (const Case& c : cases)
    {
        HttpRequest request(c.start());
        ASSERT_TRUE(request.Run()) << c.name;
        EXPECT_EQ(kWebRequestNetworkError, request.request->GetState()) << c.name;
        EXPECT_EQ(c.result, request.request->GetResult()) << c.name;
        EXPECT_EQ(c.reason, std::string(request.request->GetErrorDetail().c_str())) << c.name;
        EXPECT_EQ("", request.Body()) << c.name;
    }
}

TEST(HttpConnection, AbortBeforeStartPreventsTheStart)
{
    LocalHttpServer server([](const ReceivedHttpRequest&, size_t) { return Ok("ok"); });
    HeaderHelper headers;
    VezozWWWConnectionDelegate* delegate = IosShellWWWCreate(nullptr, "GET", headers, server.Url("/x").c_str());
    IosShellWWWAbort(delegate);
    IosShellWWWStart(delegate, nullptr, 0, ~0ull, false);
    EXPECT_TRUE(delegate->connectionStarted.load());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(0u, server.ConnectionCount());
    IosShellWWWDestroy(delegate);
}

TEST(HttpConnection, AbortDuringTheBodyEndsTheRequestOnce)
{
    RealConnections shell;
    LocalHttpServer server([](const ReceivedHttpRequest&, size_t) {
        HttpReply reply = HttpReply::Make(200, std::string(100, 'a'), {{"Content-Length", "200"}});
        reply.pauseMs = 800;
        reply.rest = std::string(100, 'b');
        return reply;
    });
    HttpRequest request(server.Url("/x"));
    ASSERT_EQ(0, request.request->Send());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (request.buffer->GetDataLength() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    request.request->Abort();
    request.request->Abort();
    ASSERT_TRUE(request.Wait());
    EXPECT_EQ(kWebErrorAborted, request.request->GetResult());
    EXPECT_EQ(std::string(100, 'a'), request.Body());
}

TEST(HttpConnection, MethodKindsOutsideTheKnownOnesAreRefused)
{
    VezozWebRequest* request = VezozWebRequest::Create();
    ASSERT_EQ(0, request->SetMethod(kWebRequestPut));
    EXPECT_EQ(kWebErrorInvalidMethod, request->SetMethod(7));
    EXPECT_EQ(kWebErrorInvalidMethod, request->SetMethod(-1));
    EXPECT_EQ(kWebRequestPut, request->GetMethod());
    request->Release();
}

TEST(HttpConnection, ExpectedLengthsAndUploadProgressReachTheTransport)
{
    RealConnections shell;
    WatchingDelegates watching;
    LocalHttpServer server([](const ReceivedHttpRequest& r, size_t) {
        if (r.target == "/not-modified")
            return HttpReply::Make(304, "", {{"Content-Length", "10"}});
        if (r.target == "/moved")
            return HttpReply::Make(301, "0123456789", {{"Location", "/sized"}});
        return HttpReply::Make(200, std::string(5000, 's'));
    });
    HttpRequest notModified(server.Url("/not-modified"));
    ASSERT_TRUE(notModified.Run());
    HttpRequest moved(server.Url("/moved"));
    ASSERT_TRUE(moved.Run());
    EXPECT_EQ(5000u, moved.Body().size());

    HttpRequest upload(server.Url("/sized"), kWebRequestPost);
    upload.WithBody(std::string(3000, 'u'));
    upload.request->SetChunkedTransfer(true);
    ASSERT_TRUE(upload.Run());

    std::lock_guard<std::mutex> lock(WatchedDelegate::Lock());
    EXPECT_EQ((std::vector<uint64_t>{0, 0, 5000, 5000}), WatchedDelegate::Lengths());
    EXPECT_EQ((std::vector<uint64_t>{1024, 2048, 3000}), WatchedDelegate::Totals());
    EXPECT_EQ(3000u, upload.request->GetUploadedBytes());
}
