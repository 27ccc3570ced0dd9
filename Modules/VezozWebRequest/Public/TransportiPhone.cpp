/*
 * Carries one hop over a connection made by the installed factory and turns its callbacks into
 * status, headers, body data and a single completion on the request. Start keeps the hop's
 * pointers, gathers the body and sets m_CompletionPending; finish, redirect, timeout and abort
 * then compete to swap that flag from 1 to 0, and the one that gets the 1 calls
 * VezozWebRequest::CompleteTransfer. Callbacks arrive on the connection's thread while an abort
 * may come from another, so the flags and the result are atomic and the connection pointer sits
 * behind m_ConnectionLock.
 */
#include "Modules/VezozWebRequest/Public/TransportiPhone.h"

#include <strings.h>
#include <vector>

#include "Modules/VezozWebRequest/Public/CertificateHandler/CertificateHandler.h"
#include "Modules/VezozWebRequest/Public/DownloadHandler/DownloadHandler.h"
#include "Modules/VezozWebRequest/Public/HeaderHelper.h"
#include "Modules/VezozWebRequest/Public/ShellConnection.h"
#include "Modules/VezozWebRequest/Public/UploadHandler/UploadHandler.h"
#include "Modules/VezozWebRequest/Public/VezozWebRequest.h"
#include "Modules/VezozWebRequest/Public/WebRequestResults.h"
#include "Modules/VezozWebRequest/Tls/TlsInterface.h"
#include "Runtime/Utilities/EngineVersion.h"

namespace
{
    std::atomic<ShellConnectionFactory> s_ShellConnectionFactory{nullptr};

    const char* MethodText(int32_t method, const core::string& custom)
    {
        switch (method)
        {
            case kWebRequestGet: return "GET";
            case kWebRequestPost: return "POST";
            case kWebRequestPut: return "PUT";
            case kWebRequestHead: return "HEAD";
            case kWebRequestCustom: return custom.c_str();
            default: return "unknown";
        }
    }

    // Only http and https go to the shell's connection.
    bool IsHttpUrl(const char* url)
    {
        return strncasecmp(url, "http://", 7) == 0 || strncasecmp(url, "https://", 8) == 0;
    }
}

void SetShellConnectionFactory(ShellConnectionFactory factory) { s_ShellConnectionFactory.store(factory); }
ShellConnectionFactory GetShellConnectionFactory() { return s_ShellConnectionFactory.load(); }

TransportiPhone::~TransportiPhone() { ReleaseConnection(); }

// Takes the pointer out under the lock, so two callers cannot both free one connection. Cleanup
// runs after the lock is dropped, so a callback calling Cancel just then is not held up.
void TransportiPhone::ReleaseConnection()
{
    ShellConnection* connection;
    {
        ScopedMutexLock lock(m_ConnectionLock);
        connection = m_Connection;
        m_Connection = nullptr;
    }
    if (connection != nullptr)
    {
        connection->Cleanup();
        delete connection;
    }
}

void TransportiPhone::Cleanup() { ReleaseConnection(); }

void TransportiPhone::Cancel()
{
    // The lock is held across the call so that ReleaseConnection cannot delete the connection
    // while it is cancelling.
    ScopedMutexLock lock(m_ConnectionLock);
    if (m_Connection != nullptr)
        m_Connection->Cancel();
}

int32_t TransportiPhone::GetFinalResult()
{
    // A status of 400 or more outranks m_Result: a 404 gives kWebErrorGenericHttpError even if the
    // connection itself finished without a failure.
    if (m_Response != nullptr && m_Response->GetStatusCode() >= 400)
        return kWebErrorGenericHttpError;
    return m_Result.load();
}

int64_t TransportiPhone::GetResponseCode() { return m_Response != nullptr ? m_Response->GetStatusCode() : 0; }

// Returns kWebErrorOK when the hop is under way and its outcome will come through
// CompleteTransfer; another code is itself the outcome.
int32_t TransportiPhone::Start(const TransferDescriptor& descriptor)
{
    m_Request = descriptor.request;
    m_Upload = descriptor.upload;
    m_Download.store(descriptor.download);
    m_Response = descriptor.response;
    m_Certificate = descriptor.certificate;
    // m_Aborted is never set back to 0, so a stopped transport refuses later hops too.
    if (IsAborted())
        return kWebErrorAborted;

    const char* method = MethodText(descriptor.method, descriptor.customMethod);
    m_StartTime = GetTimeSinceStartup();
    // A timeout of 0 turns the check off; 2500 ms becomes 2.5 s. Both clock fields are set again
    // for each hop, so a redirect gets the full time anew.
    m_Timeout = descriptor.timeoutMs > 0 ? descriptor.timeoutMs / 1000.0 : 0.0;

    // The previous hop's connection goes before this hop's arrives.
    ReleaseConnection();
    if (descriptor.url.empty())
        return kWebErrorMalformattedUrl;
    if (!IsHttpUrl(descriptor.url.c_str()))
        return kWebErrorUnsupportedProtocol;
    ShellConnectionFactory factory = s_ShellConnectionFactory.load();
    if (factory == nullptr)
        return kWebErrorSDKError;

    std::vector<uint8_t> body;
    uint32_t bodyLength = 0;
    if (m_Upload != nullptr)
    {
        const uint64_t length = m_Upload->GetRemainingBytes();
        bodyLength = (uint32_t)length;
        if (!descriptor.chunked)
        {
            body.resize((size_t)length);
            uint64_t copied = 0;
            // Read may hand over less than was asked. If 100 bytes were announced and only 60 come
            // before it gives 0, body and bodyLength both shrink to 60. kReadFailed is a huge
            // number and has to be caught before it is added to copied.
            while (copied < length)
            {
                const uint32_t read = m_Upload->Read(body.data() + copied, 1, (uint32_t)(length - copied));
                if (read == UploadHandler::kReadFailed)
                    return kWebErrorAborted;
                if (read == 0)
                    break;
                copied += read;
            }
            body.resize((size_t)copied);
            bodyLength = (uint32_t)copied;
        }
    }

    m_FailureReason.clear();
    // Set before the connection exists, because its callbacks can come as soon as it starts and
    // OnFinished reports nothing when it finds 0.
    m_CompletionPending.store(1);
    ShellConnection* connection = factory(this, method, *descriptor.headers, descriptor.url.c_str());
    if (connection == nullptr)
    {
        // The returned code reports this failure, so the flag is taken back; otherwise a later
        // abort would complete the hop a second time.
        m_CompletionPending.store(0);
        return kWebErrorSDKError;
    }
    {
        // Storing and starting under one lock means a Cancel from another thread meets either no
        // connection or one already started. The body vector dies with this method, so its pointer
        // holds only during the connection's Start.
        ScopedMutexLock lock(m_ConnectionLock);
        m_Connection = connection;
        const bool streamed = descriptor.chunked || m_Upload == nullptr;
        connection->Start(streamed ? nullptr : body.data(), bodyLength, (int32_t)(descriptor.timeoutMs / 1000),
                          m_Certificate != nullptr);
    }
    return kWebErrorOK;
}

// The first caller decides the code; a timeout after an abort returns at once. m_Aborted goes
// first so that callbacks still arriving drop their work. With no hop pending the request is not
// called, which is the case when StartStep aborts a transport that has not started.
void TransportiPhone::Stop(int32_t code)
{
    if (m_Aborted.exchange(1) != 0)
        return;
    m_Result.store(code);
    Cancel();
    if (m_CompletionPending.exchange(0) != 0)
        VezozWebRequest::CompleteTransfer(m_Request, code);
}

// No timer runs here: the clock is read only when a callback asks. With a start at 10.0 and a
// timeout of 2.5, the first callback at 12.5 or later stops the hop.
bool TransportiPhone::TimedOut()
{
    if (m_Timeout > 0.0 && GetTimeSinceStartup() - m_StartTime >= m_Timeout)
    {
        Stop(kWebErrorTimeout);
        return true;
    }
    return false;
}

bool TransportiPhone::IsRedirectResponse() { return m_Response != nullptr && m_Response->IsFollowedRedirect(); }

void TransportiPhone::OnResponseStatus(int64_t status)
{
    if (IsAborted())
        return;
    m_Response->SetStatusCode(status);
    if (status >= 400)
        m_Result.store(kWebErrorGenericHttpError);
}

void TransportiPhone::OnResponseHeader(const char* name, const char* value)
{
    if (IsAborted() || TimedOut())
        return;
    m_Response->AddHeader(name, value);
}

void TransportiPhone::OnResponse(int64_t expectedLength)
{
    if (IsAborted() || TimedOut())
        return;
    DownloadHandler* download = m_Download.load();
    if (download != nullptr)
        download->OnHeaders(m_Response->CopyHeaders());
    // A followed redirect ends the hop here, without waiting for OnFinished. Its body never
    // reaches the download handler, since OnData turns away data for such a response.
    if (IsRedirectResponse())
    {
        if (m_CompletionPending.exchange(0) != 0)
            VezozWebRequest::CompleteTransfer(m_Request, m_Result.load());
        return;
    }
    if (expectedLength > 0 && download != nullptr)
        download->ReserveForContentLength((uint64_t)expectedLength);
}

void TransportiPhone::OnData(const void* bytes, uint32_t length, int64_t expectedLength)
{
    if (IsAborted() || TimedOut() || IsRedirectResponse())
        return;
    DownloadHandler* download = m_Download.load();
    if (download == nullptr)
        return;
    if (expectedLength > 0)
        download->ReserveForContentLength((uint64_t)expectedLength);
    download->ReceiveData(bytes, length);
}

// Only notes the failure. OnFinished must follow, as it is what delivers the code and the reason
// to the request.
void TransportiPhone::OnFailure(int64_t platformCode, const char* reason)
{
    m_FailureReason.assign(reason != nullptr ? reason : "");
    m_Result.store(MapPlatformError(platformCode));
}

void TransportiPhone::OnFinished()
{
    // Cleared first, so that data arriving after the finish finds no handler.
    m_Download.store(nullptr);
    if (m_CompletionPending.exchange(0) != 0)
        VezozWebRequest::CompleteTransfer(m_Request, m_Result.load(), m_FailureReason.c_str());
}

void TransportiPhone::OnBytesSent(uint64_t totalBytesWritten)
{
    if (TimedOut())
        return;
    if (m_Upload != nullptr)
        m_Upload->OnBytesSent(totalBytesWritten, GetTimeSinceStartup() - m_StartTime);
}

// size comes in as the most the caller takes and goes out as the bytes at the returned pointer.
// Nothing is consumed until AdvanceBody.
const uint8_t* TransportiPhone::GetBodyChunk(uint32_t& size)
{
    if (IsAborted() || TimedOut() || m_Upload == nullptr)
    {
        size = 0;
        return nullptr;
    }
    return m_Upload->Peek(size);
}

void TransportiPhone::AdvanceBody(uint64_t count)
{
    if (m_Upload != nullptr)
        m_Upload->Advance(count);
}

int32_t TransportiPhone::ValidateServerCertificate(const void* der, size_t length)
{
    if (m_Certificate == nullptr)
        return 0;
    TlsErrorState state = TlsErrorStateCreate();
    // Bytes that do not parse answer 0. The list is freed right after the handler returns, so the
    // handler cannot keep it.
    TlsCertList list = TlsCertListParseDer(static_cast<const uint8_t*>(der), length, &state);
    if (list == nullptr)
        return 0;
    const int32_t accepted = m_Certificate->ValidateCertificate(list);
    TlsCertListFree(list);
    return accepted;
}

int32_t TransportiPhone::MapPlatformError(int64_t platformCode)
{
    switch (platformCode)
    {
        case -999: return kWebErrorAborted;
        case -1001: return kWebErrorTimeout;
        case -1002: return kWebErrorMalformattedUrl;
        case -1003: return kWebErrorCannotResolveHost;
        case -1004:
        case -1005: return kWebErrorCannotConnectToHost;
        case -1007: return kWebErrorTooManyRedirects;
        case -1009: return kWebErrorNoInternetConnection;
        case -1010: return kWebErrorInvalidRedirect;
        case -1015:
        case -1016: return kWebErrorUnrecognizedContentEncoding;
        case -1102: return kWebErrorReadError;
        case -1200: return kWebErrorSSLCannotConnect;
        case -1201:
        case -1202:
        case -1203:
        case -1204:
        case -1205:
        case -1206: return kWebErrorSSLCertificateError;
        case -3003: return kWebErrorWriteError;
        case -72007: return kWebErrorTimeout;
        case 122: return kWebErrorLoginFailed;
        case 300: return kWebErrorSSLNotSupported;
        case 303: return kWebErrorHeaderNameContainsInvalidCharacters;
        case 305: return kWebErrorMalformattedUrl;
        case 306: return kWebErrorCannotResolveProxy;
        default: return kWebErrorUnknown;
    }
}

namespace
{
    TransportiPhone& TransportOf(void* udata) { return *static_cast<TransportiPhone*>(udata); }
}

void IosTransportReceivedStatus(void* udata, int64_t status) { TransportOf(udata).OnResponseStatus(status); }
void IosTransportReceivedHeader(void* udata, const char* name, const char* value)
{
    TransportOf(udata).OnResponseHeader(name, value);
}
void IosTransportReceivedResponse(void* udata, int64_t expectedLength) { TransportOf(udata).OnResponse(expectedLength); }
void IosTransportReceivedData(void* udata, const void* bytes, uint32_t length, int64_t expectedLength)
{
    TransportOf(udata).OnData(bytes, length, expectedLength);
}
void IosTransportFailed(void* udata, int64_t platformCode, const char* reason)
{
    TransportOf(udata).OnFailure(platformCode, reason);
}
void IosTransportFinished(void* udata) { TransportOf(udata).OnFinished(); }
void IosTransportSentBody(void* udata, uint64_t totalBytesWritten) { TransportOf(udata).OnBytesSent(totalBytesWritten); }
int32_t IosTransportCheckCertificate(void* udata, const void* der, size_t length)
{
    return TransportOf(udata).ValidateServerCertificate(der, length);
}
const uint8_t* IosTransportNextUploadChunk(void* udata, uint32_t maxSize, uint32_t& size)
{
    // size goes in as maxSize, and a larger answer is cut back to it; a null chunk is always
    // paired with 0.
    size = maxSize;
    const uint8_t* chunk = TransportOf(udata).GetBodyChunk(size);
    if (chunk == nullptr || size > maxSize)
        size = chunk == nullptr ? 0 : maxSize;
    return chunk;
}
void IosTransportUploadConsumed(void* udata, uint64_t count) { TransportOf(udata).AdvanceBody(count); }
