#pragma once

// The shell's HTTP connection: one delegate per hop of a platform transport.
// It builds the request (through the configured request provider), attaches
// the body whole or streams it in pieces of at most 1024 bytes, runs it on
// the URL connection and reports status, headers, body, upload progress,
// failure and completion to the transport from the connection's thread.
// Redirects are handed back, never followed; a 401 challenge is answered
// once with the user and password taken out of the URL; the server's
// certificate goes to the request's certificate handler when it has one.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "Modules/VezozWebRequest/Public/ShellConnection.h"
#include "Platform/UrlConnection/UrlConnection.h"

class VezozWWWConnectionDelegate;

// Makes the request of one hop; the default provider copies method, URL and
// every header.
class VezozWWWRequestProvider
{
public:
    virtual ~VezozWWWRequestProvider() = default;
    virtual urlconnection::Request allocRequestForHTTPMethod(const char* method, const std::string& url,
                                                             const HeaderHelper& headers) = 0;
};

class VezozWWWRequestDefaultProvider final : public VezozWWWRequestProvider
{
public:
    urlconnection::Request allocRequestForHTTPMethod(const char* method, const std::string& url,
                                                     const HeaderHelper& headers) override;
};

class VezozWWWConnectionDelegate : public ShellConnection, public urlconnection::ConnectionDelegate
{
public:
    static constexpr const char* kHttpNotice =
        "You are using download over http. Currently Vezoz adds NSAllowsArbitraryLoads to Info.plist to simplify "
        "transition, but it will be removed soon. Please consider updating to https.";

    static VezozWWWConnectionDelegate* newDelegateWithCStringURL(const char* url, void* udata);
    static VezozWWWConnectionDelegate* newDelegateWithURL(const std::string& url, void* udata);
    static urlconnection::Request newRequestForHTTPMethod(const char* method, const std::string& url,
                                                          const HeaderHelper& headers);

    VezozWWWConnectionDelegate() = default;
    ~VezozWWWConnectionDelegate() override;

    void initWithURL(const std::string& url, void* udata);
    std::string extractUserPassFromUrl(const std::string& url);
    void startConnection();
    void cancelConnection();
    void abort() { cancelConnection(); }
    void cleanup();
    void handleResponse(const urlconnection::Response& response);
    // A hook for replacements: true when it dealt with the challenge itself
    // (its answer and credential are used as they stand).
    virtual bool handleAuthenticationChallenge(const urlconnection::Response&, urlconnection::ChallengeAnswer&,
                                               urlconnection::Credential&)
    {
        return false;
    }

    // The transport's view (ShellConnection).
    void Start(const uint8_t* body, uint32_t bodyLength, int32_t timeoutSeconds, bool wantsCertificateCheck) override;
    void Cancel() override { cancelConnection(); }
    void Cleanup() override { cleanup(); }

    // The URL connection's callbacks.
    void WillRedirect(const urlconnection::Response& redirect) override;
    void DidReceiveResponse(const urlconnection::Response& response) override { handleResponse(response); }
    void DidReceiveData(const uint8_t* bytes, size_t length) override;
    void DidFail(int64_t platformCode, const std::string& reason) override;
    void DidFinishLoading() override;
    void DidSendBodyData(uint64_t bytesWritten, uint64_t totalWritten, uint64_t totalExpected) override;
    urlconnection::ChallengeAnswer ServerTrustChallenge(urlconnection::TrustResult result,
                                                        const std::vector<uint8_t>& leafDer) override;
    urlconnection::ChallengeAnswer AuthenticationChallenge(const urlconnection::Response& challenge,
                                                           int32_t previousFailures,
                                                           urlconnection::Credential& credential) override;

    void* udata = nullptr;
    urlconnection::Request request;
    std::unique_ptr<urlconnection::Connection> connection;
    std::string url;
    std::string user;
    std::string password;
    int64_t status = 0;
    uint64_t estimatedLength = 0;
    uint64_t dataRecievd = 0;
    int32_t retryCount = 0;
    std::shared_ptr<urlconnection::BodyStream> outputStream;
    // Set from the engine's threads and read on the connection's.
    std::atomic<bool> connectionStarted{false};
    std::atomic<bool> connectionCancelled{false};
    bool shouldAbort = false;
    bool manuallyHandleRedirect = false;
    bool wantCertificateCallback = false;

private:
    // Asks the transport for the next piece and writes it; closes the stream
    // after a short piece.
    void WriteNextChunk();
};

// The two class-name settings, read at every request.
const char* IosShellWWWDelegateClassName();
const char* IosShellWWWRequestProviderClassName();
// Replacement classes are registered under their names.
typedef VezozWWWConnectionDelegate* (*WWWDelegateCreator)();
typedef VezozWWWRequestProvider* (*WWWRequestProviderCreator)();
void IosShellRegisterWWWDelegateClass(const char* name, WWWDelegateCreator creator);
void IosShellRegisterWWWRequestProviderClass(const char* name, WWWRequestProviderCreator creator);

// The plain functions the platform transport calls.
VezozWWWConnectionDelegate* IosShellWWWCreate(void* udata, const char* method, const HeaderHelper& headers,
                                              const char* url);
// timeoutSeconds: all bits set for none.
void IosShellWWWStart(VezozWWWConnectionDelegate* delegate, const void* body, uint32_t length,
                      uint64_t timeoutSeconds, bool wantCertificateCallback);
void IosShellWWWAbort(VezozWWWConnectionDelegate* delegate);
void IosShellWWWDestroy(VezozWWWConnectionDelegate* delegate);

// Makes these connections the platform transport's (the shell does it at launch).
void IosShellInstallWWWConnection();
