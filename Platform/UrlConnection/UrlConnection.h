#pragma once

// The system's URL connection on Linux: one transfer per connection over
// libcurl's multi interface, driven by a single thread that is the
// connection queue; every delegate call comes from that thread. Only http
// and https are spoken, redirects are never followed (they go to the
// delegate), and https checks the peer and its host name against the
// system's roots with TLS 1.2 or later. Plain http goes only to 127.0.0.1
// and ::1. The server-trust step runs inside the handshake: the chain is
// evaluated and, when the delegate asks for it, the leaf's DER is offered so
// the delegate may accept a chain the roots do not.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace urlconnection
{
    using HeaderList = std::vector<std::pair<std::string, std::string>>;

    // The platform's error codes, as the transports' tables know them.
    enum PlatformError : int64_t
    {
        kErrorCancelled = -999,
        kErrorTimedOut = -1001,
        kErrorUnsupportedUrl = -1002,
        kErrorCannotFindHost = -1003,
        kErrorCannotConnectToHost = -1004,
        kErrorConnectionLost = -1005,
        kErrorNotConnected = -1009,
        kErrorBadServerResponse = -1011,
        kErrorUserCancelledAuthentication = -1012,
        kErrorSecureConnectionRequired = -1022,
        kErrorSecureConnectionFailed = -1200,
        kErrorServerCertificateUntrusted = -1202,
    };

    // The one table from libcurl's result codes to the platform's.
    int64_t PlatformErrorForCurl(int curlCode);

    struct Response
    {
        std::string url;
        int64_t status = 0;
        // In the order the server sent them.
        HeaderList headers;
        // From "Content-Length"; -1 when absent or unreadable.
        int64_t expectedContentLength = -1;

        const std::string* Header(const char* name) const;
    };

    // The chain's evaluation, as the delegate sees it.
    enum class TrustResult : int32_t
    {
        kProceed = 1,
        kUnspecified = 4,
        kRecoverableFailure = 5,
        kFatalFailure = 6,
        kOtherError = 7,
    };

    enum class ChallengeAnswer
    {
        kUseCredential,
        kDefaultHandling,
        kCancel,
    };

    struct Credential
    {
        std::string user;
        std::string password;
    };

    class ConnectionDelegate
    {
    public:
        virtual ~ConnectionDelegate() = default;
        // A redirect response whose "Location" is already absolute. The
        // connection does not follow it and reports nothing after this call.
        virtual void WillRedirect(const Response& redirect) = 0;
        virtual void DidReceiveResponse(const Response& response) = 0;
        virtual void DidReceiveData(const uint8_t* bytes, size_t length) = 0;
        // Nothing follows a failure. The reason says what went wrong where the
        // code alone does not (which check a certificate failed, why a URL was
        // refused); empty otherwise.
        virtual void DidFail(int64_t platformCode, const std::string& reason) = 0;
        virtual void DidFinishLoading() = 0;
        virtual void DidSendBodyData(uint64_t bytesWritten, uint64_t totalWritten, uint64_t totalExpected) = 0;
        // Asked only when the request wants the server-trust step. To accept,
        // answer kUseCredential; kCancel fails the handshake.
        virtual ChallengeAnswer ServerTrustChallenge(TrustResult result, const std::vector<uint8_t>& leafDer);
        // A 401 with a challenge: kUseCredential sends the request again with
        // the credential filled in; kDefaultHandling delivers the 401.
        virtual ChallengeAnswer AuthenticationChallenge(const Response& challenge, int32_t previousFailures,
                                                        Credential& credential);
    };

    // The write end of a streamed body: a pipe of 1024 bytes the connection
    // reads from. Closing it ends the body.
    class BodyStream
    {
    public:
        static constexpr size_t kCapacity = 1024;
        // Answers how many bytes fit (at most the room left).
        size_t Write(const uint8_t* bytes, size_t length);
        void Close();

        // The connection's side.
        size_t Read(uint8_t* buffer, size_t length);
        bool IsClosed();
        bool IsEmpty();

    private:
        std::mutex m_Lock;
        uint8_t m_Bytes[kCapacity] = {};
        size_t m_Size = 0;
        bool m_Closed = false;
    };

    struct Request
    {
        std::string method = "GET";
        std::string url;
        HeaderList headers;
        // The whole body; ignored when bodyStream is set.
        std::vector<uint8_t> body;
        std::shared_ptr<BodyStream> bodyStream;
        // Idle time-out in whole seconds; 0 for none.
        uint64_t timeoutSeconds = 0;
        bool wantsServerTrustChallenge = false;
        // Tests and fuzzing: a socket already connected to the peer, used
        // in place of connecting to the URL's host.
        int connectedSocket = -1;
    };

    class Connection
    {
    public:
        // Not started; the delegate must outlive Detach.
        Connection(Request request, ConnectionDelegate* delegate);
        ~Connection();
        Connection(const Connection&) = delete;
        Connection& operator=(const Connection&) = delete;

        // Unless cancelled before, the transfer begins; started either way.
        void Start();
        // One way: no delegate call begins after it. Before Start, Start does nothing.
        void Cancel();
        // Cancels and waits for a delegate call under way on another thread;
        // on the connection queue itself it returns at once.
        void Detach();

        bool IsStarted() const { return m_Started.load(); }
        bool IsCancelled() const { return m_Cancelled.load(); }

        struct Transfer;

    private:
        std::shared_ptr<Transfer> m_Transfer;
        std::atomic<bool> m_Started{false};
        std::atomic<bool> m_Cancelled{false};
    };

    // Splits user and password (percent-decoded) out of a URL and answers
    // the URL without them; scheme, host, port, path, query and fragment stay.
    // A URL that does not parse comes back unchanged.
    std::string TakeUserInfo(const std::string& url, std::string* user, std::string* password);
    // The scheme, lower case; empty when the URL has none.
    std::string SchemeOf(const std::string& url);
    // A target resolved against the URL it came from; empty when it does not parse.
    std::string ResolveReference(const std::string& base, const std::string& reference);

    // Tests only: a PEM root trusted beside the system's roots; empty removes it.
    void SetExtraTrustRootPem(const std::string& pem);
    // Tests only: a resolver in place of the system's, so that a test's names
    // never leave the machine. It answers a host name's numeric address, or
    // empty for a host that does not exist (the request then fails as an
    // unknown host); numeric hosts are not asked. Null restores the system's.
    using HostResolver = std::string (*)(const std::string& host);
    void SetHostResolverForTesting(HostResolver resolver);
    // True on the connection queue's thread.
    bool IsConnectionQueueThread();
} // namespace urlconnection
