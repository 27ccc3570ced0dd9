/*
 * Carries one request from creation to teardown for the transport held in udata. IosShellWWWCreate
 * looks up a delegate class and a request provider by name, takes the credentials out of the URL
 * and builds the request. IosShellWWWStart adds the body, timeout and certificate setting, then
 * creates and starts the connection. From there the connection drives the delegate through its
 * callbacks, which forward to the IosTransport functions. Create has to come before Start, and
 * Destroy ends the delegate's life.
 */
#include "Classes/VezozWWWConnectionDelegate.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "Modules/VezozWebRequest/Public/TransportiPhone.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogSystem.h"

namespace
{
    // The most bytes asked of the transport at a time. A shorter piece is read as the end of the
    // body, so the size of a piece carries meaning.
    constexpr uint32_t kUploadChunk = 1024;
    constexpr uint64_t kNoTimeout = ~0ull;

    const char* const kDelegateClassName = "VezozWWWConnectionDelegate";
    const char* const kRequestProviderClassName = "VezozWWWRequestDefaultProvider";

    VezozWWWConnectionDelegate* NewBaseDelegate() { return new VezozWWWConnectionDelegate(); }
    VezozWWWRequestProvider* NewDefaultProvider() { return new VezozWWWRequestDefaultProvider(); }

    // Creators by name, behind a lock so that registering and looking up may happen on different
    // threads. It is an aggregate: the brace initialisers below fill lock and entries in this
    // order, so a new or moved field must be matched there.
    template <typename Creator>
    struct ClassTable
    {
        std::mutex lock;
        std::vector<std::pair<std::string, Creator>> entries;

        // Registering a name again replaces its creator, so a name has one entry and Find one
        // answer. Using the default class name therefore replaces the default.
        void Add(const char* name, Creator creator)
        {
            std::lock_guard<std::mutex> guard(lock);
            for (auto& entry : entries)
                if (entry.first == name)
                {
                    entry.second = creator;
                    return;
                }
            entries.emplace_back(name, creator);
        }
        // Answers null for an unknown name. The creator is only returned here and runs after the
        // lock is released, so it may use the table itself without a deadlock.
        Creator Find(const char* name)
        {
            std::lock_guard<std::mutex> guard(lock);
            for (const auto& entry : entries)
                if (entry.first == name)
                    return entry.second;
            return nullptr;
        }
    };

    // Built on first use, so a registration made during static initialisation of another source
    // file still finds a ready table with the default entry in it.
    ClassTable<WWWDelegateCreator>& DelegateClasses()
    {
        static ClassTable<WWWDelegateCreator> s_Table{{}, {{kDelegateClassName, &NewBaseDelegate}}};
        return s_Table;
    }

    ClassTable<WWWRequestProviderCreator>& ProviderClasses()
    {
        static ClassTable<WWWRequestProviderCreator> s_Table{{}, {{kRequestProviderClassName, &NewDefaultProvider}}};
        return s_Table;
    }

    bool IsRedirectStatus(int64_t status) { return status >= 300 && status <= 399; }

    ShellConnection* CreateShellConnection(TransportiPhone* transport, const char* method, const HeaderHelper& headers,
                                           const char* url)
    {
        return IosShellWWWCreate(transport, method, headers, url);
    }
} // namespace

const char* IosShellWWWDelegateClassName() { return kDelegateClassName; }
const char* IosShellWWWRequestProviderClassName() { return kRequestProviderClassName; }

void IosShellRegisterWWWDelegateClass(const char* name, WWWDelegateCreator creator) { DelegateClasses().Add(name, creator); }
void IosShellRegisterWWWRequestProviderClass(const char* name, WWWRequestProviderCreator creator)
{
    ProviderClasses().Add(name, creator);
}

urlconnection::Request VezozWWWRequestDefaultProvider::allocRequestForHTTPMethod(const char* method,
                                                                                const std::string& url,
                                                                                const HeaderHelper& headers)
{
    urlconnection::Request request;
    // A null method becomes GET, since a std::string cannot be built from a null pointer.
    request.method = method != nullptr ? method : "GET";
    request.url = url;
    for (const HeaderEntry& entry : headers.GetEntries())
        request.headers.emplace_back(std::string(entry.name.c_str()), std::string(entry.value.c_str()));
    return request;
}

VezozWWWConnectionDelegate* VezozWWWConnectionDelegate::newDelegateWithCStringURL(const char* url, void* udata)
{
    return newDelegateWithURL(url != nullptr ? std::string(url) : std::string(), udata);
}

// The class is looked up on each call, so a replacement registered later applies from the next
// delegate on. The caller gets a raw pointer that it owns; IosShellWWWDestroy deletes it.
VezozWWWConnectionDelegate* VezozWWWConnectionDelegate::newDelegateWithURL(const std::string& url, void* udata)
{
    WWWDelegateCreator creator = DelegateClasses().Find(IosShellWWWDelegateClassName());
    AssertMsg(creator != nullptr, "You MUST subclass VezozWWWConnectionDelegate");
    VezozWWWConnectionDelegate* delegate = creator != nullptr ? creator() : NewBaseDelegate();
    delegate->initWithURL(url, udata);
    return delegate;
}

urlconnection::Request VezozWWWConnectionDelegate::newRequestForHTTPMethod(const char* method, const std::string& url,
                                                                          const HeaderHelper& headers)
{
    WWWRequestProviderCreator creator = ProviderClasses().Find(IosShellWWWRequestProviderClassName());
    AssertMsg(creator != nullptr, "You MUST implement VezozWWWRequestProvider protocol");
    // The provider lives for this one call. The request is returned by value, so a provider must
    // not leave pointers to itself in it.
    std::unique_ptr<VezozWWWRequestProvider> provider(creator != nullptr ? creator() : NewDefaultProvider());
    return provider->allocRequestForHTTPMethod(method, url, headers);
}

VezozWWWConnectionDelegate::~VezozWWWConnectionDelegate() { cleanup(); }

void VezozWWWConnectionDelegate::initWithURL(const std::string& requestUrl, void* transport)
{
    retryCount = 0;
    // Only the URL without its user part goes on the wire; the credentials
    // wait for a challenge and are never logged.
    url = extractUserPassFromUrl(requestUrl);
    udata = transport;
    // The scheme must be exactly "http"; an https URL prints nothing. The notice is a fixed text
    // without the URL.
    if (urlconnection::SchemeOf(requestUrl) == "http")
        PrintConsole("%s\n", kHttpNotice);
}

std::string VezozWWWConnectionDelegate::extractUserPassFromUrl(const std::string& requestUrl)
{
    return urlconnection::TakeUserInfo(requestUrl, &user, &password);
}

// A cancel that came first has set connectionCancelled, and the connection is then not started.
// Nothing in this class clears either flag, so a delegate serves one connection.
void VezozWWWConnectionDelegate::startConnection()
{
    if (!connectionCancelled.load() && connection != nullptr)
        connection->Start();
    connectionStarted.store(true);
}

void VezozWWWConnectionDelegate::cancelConnection()
{
    if (connectionStarted.load() && connection != nullptr)
        connection->Cancel();
    connectionCancelled.store(true);
}

// May run more than once: after the first pass connection is null and the later steps find nothing
// to do. The connection was given this delegate for its callbacks, so it is detached before it is
// released.
void VezozWWWConnectionDelegate::cleanup()
{
    cancelConnection();
    if (connection != nullptr)
        connection->Detach();
    connection.reset();
    outputStream.reset();
}

void VezozWWWConnectionDelegate::Start(const uint8_t* body, uint32_t bodyLength, int32_t timeoutSeconds,
                                       bool wantsCertificateCheck)
{
    // Zero and negative timeouts mean none: 30 goes on as 30, while 0 or -1 becomes kNoTimeout,
    // which IosShellWWWStart stores in the request as 0.
    IosShellWWWStart(this, body, bodyLength, timeoutSeconds > 0 ? (uint64_t)timeoutSeconds : kNoTimeout,
                     wantsCertificateCheck);
}

void VezozWWWConnectionDelegate::WriteNextChunk()
{
    uint32_t size = 0;
    const uint8_t* chunk = IosTransportNextUploadChunk(udata, kUploadChunk, size);
    const size_t written = size > 0 ? outputStream->Write(chunk, size) : 0;
    // Only what the stream accepted is reported as consumed, which may be less than the piece
    // offered.
    if (written > 0)
        IosTransportUploadConsumed(udata, written);
    // The body ends with a short piece that was written whole. A body of 2500 bytes goes as 1024,
    // 1024 and 452, and the last closes the stream. One of 2048 needs a third, empty piece to
    // close it. Dropping the stream makes DidSendBodyData stop asking.
    if (size < kUploadChunk && written == size)
    {
        outputStream->Close();
        outputStream.reset();
    }
}

// The order matters to the transport: status, then headers, then the response with its length. The
// byte count restarts with each response.
void VezozWWWConnectionDelegate::handleResponse(const urlconnection::Response& response)
{
    status = response.status;
    IosTransportReceivedStatus(udata, status);
    for (const auto& header : response.headers)
        IosTransportReceivedHeader(udata, header.first.c_str(), header.second.c_str());
    // Zero stands for a length that is not known or not wanted. A 200 announcing 5000 gives 5000;
    // a 302 announcing 154 gives 0, as does an expected length of -1.
    estimatedLength = response.expectedContentLength >= 1 && !IsRedirectStatus(status)
                          ? (uint64_t)response.expectedContentLength
                          : 0;
    dataRecievd = 0;
    IosTransportReceivedResponse(udata, (int64_t)estimatedLength);
}

// The response is passed on before the cancel, so the transport already holds the redirect's
// status and headers when the connection is stopped.
void VezozWWWConnectionDelegate::WillRedirect(const urlconnection::Response& redirect)
{
    // The transport decides where to go next.
    handleResponse(redirect);
    cancelConnection();
}

void VezozWWWConnectionDelegate::DidReceiveData(const uint8_t* bytes, size_t length)
{
    dataRecievd += length;
    IosTransportReceivedData(udata, bytes, (uint32_t)length, (int64_t)estimatedLength);
}

// The error goes first and the finish second, so the transport hears of the finish on failure as
// well as on success, with the reason already known.
void VezozWWWConnectionDelegate::DidFail(int64_t platformCode, const std::string& reason)
{
    IosTransportFailed(udata, platformCode, reason.c_str());
    IosTransportFinished(udata);
}

void VezozWWWConnectionDelegate::DidFinishLoading() { IosTransportFinished(udata); }

// The transport is given the running total, not the size of the last write. outputStream is null
// for a body attached whole and after the last piece, and then there is nothing more to feed.
void VezozWWWConnectionDelegate::DidSendBodyData(uint64_t, uint64_t totalWritten, uint64_t)
{
    IosTransportSentBody(udata, totalWritten);
    if (outputStream != nullptr)
        WriteNextChunk();
}

// Without a certificate handler the platform's default handling applies. With one, the handler's
// answer decides: nonzero accepts, zero cancels, and a missing leaf certificate cancels without
// asking it.
urlconnection::ChallengeAnswer VezozWWWConnectionDelegate::ServerTrustChallenge(urlconnection::TrustResult,
                                                                               const std::vector<uint8_t>& leafDer)
{
    if (!wantCertificateCallback)
        return urlconnection::ChallengeAnswer::kDefaultHandling;
    if (leafDer.empty())
        return urlconnection::ChallengeAnswer::kCancel;
    return IosTransportCheckCertificate(udata, leafDer.data(), leafDer.size()) != 0
               ? urlconnection::ChallengeAnswer::kUseCredential
               : urlconnection::ChallengeAnswer::kCancel;
}

urlconnection::ChallengeAnswer VezozWWWConnectionDelegate::AuthenticationChallenge(
    const urlconnection::Response& challenge, int32_t, urlconnection::Credential& credential)
{
    // A replacement hook that returns true without setting an answer gets this cancel.
    urlconnection::ChallengeAnswer answer = urlconnection::ChallengeAnswer::kCancel;
    if (handleAuthenticationChallenge(challenge, answer, credential))
        return answer;
    // Counts only challenges the hook left alone. The first makes it 1 and is answered from the
    // URL's credentials; a second makes it 2 and is cancelled, as the same pair would only be sent
    // again.
    ++retryCount;
    if (retryCount > 1)
        return urlconnection::ChallengeAnswer::kCancel;
    if (user.empty() || password.empty())
        return urlconnection::ChallengeAnswer::kCancel;
    credential.user = user;
    credential.password = password;
    return urlconnection::ChallengeAnswer::kUseCredential;
}

// The delegate comes first because the request needs its url field, which no longer holds the user
// and password.
VezozWWWConnectionDelegate* IosShellWWWCreate(void* udata, const char* method, const HeaderHelper& headers,
                                              const char* url)
{
    VezozWWWConnectionDelegate* delegate = VezozWWWConnectionDelegate::newDelegateWithCStringURL(url, udata);
    delegate->request = VezozWWWConnectionDelegate::newRequestForHTTPMethod(method, delegate->url, headers);
    return delegate;
}

void IosShellWWWStart(VezozWWWConnectionDelegate* delegate, const void* body, uint32_t length, uint64_t timeoutSeconds,
                      bool wantCertificateCallback)
{
    urlconnection::Request& request = delegate->request;
    if (length != 0)
    {
        if (body != nullptr)
        {
            const uint8_t* bytes = static_cast<const uint8_t*>(body);
            request.body.assign(bytes, bytes + length);
            // Content-Length headers are dropped in whatever letter case, so the one added below
            // is the only one. Walking backwards keeps the indices still to be visited valid after
            // an erase.
            for (size_t i = request.headers.size(); i-- > 0;)
                if (strcasecmp(request.headers[i].first.c_str(), "Content-Length") == 0)
                    request.headers.erase(request.headers.begin() + (ptrdiff_t)i);
            char text[16];
            snprintf(text, sizeof(text), "%d", (int)length);
            request.headers.emplace_back("Content-Length", text);
        }
        else
        {
            // A streamed body: the first piece now, the rest as the
            // connection reports what it sent.
            uint32_t size = 0;
            const uint8_t* chunk = IosTransportNextUploadChunk(delegate->udata, kUploadChunk, size);
            if (size > 0)
            {
                auto stream = std::make_shared<urlconnection::BodyStream>();
                request.bodyStream = stream;
                const size_t written = stream->Write(chunk, size);
                IosTransportUploadConsumed(delegate->udata, written);
                // A first piece of 300 bytes is the whole body, so the stream closes at once.
                // After a full piece, or one the stream took only in part, the delegate keeps the
                // stream and WriteNextChunk carries on.
                if (size < kUploadChunk && written == size)
                    stream->Close();
                else
                    delegate->outputStream = stream;
            }
        }
    }
    request.timeoutSeconds = timeoutSeconds == kNoTimeout ? 0 : timeoutSeconds;
    // The flag is only ever raised here: passing false leaves one set earlier as it is.
    if (wantCertificateCallback)
        delegate->wantCertificateCallback = true;
    request.wantsServerTrustChallenge = delegate->wantCertificateCallback;
    // Body, timeout and trust setting are put in the request before the connection is made from
    // it. outputStream too must be in place before the start, since callbacks on the connection's
    // thread read it.
    delegate->connection = std::make_unique<urlconnection::Connection>(request, delegate);
    delegate->manuallyHandleRedirect = true;
    delegate->startConnection();
}

void IosShellWWWAbort(VezozWWWConnectionDelegate* delegate) { delegate->abort(); }

void IosShellWWWDestroy(VezozWWWConnectionDelegate* delegate)
{
    // Cleaning up before the delete detaches the connection while a replacement subclass is still
    // whole. In the base destructor its overrides would already be gone.
    delegate->cleanup();
    delete delegate;
}

void IosShellInstallWWWConnection() { SetShellConnectionFactory(&CreateShellConnection); }
