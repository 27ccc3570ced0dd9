#pragma once

// The platform transport: a hop carried by the shell's URL connection, which
// calls back into the entry points below from its own thread. Exactly one of
// finish, failure, redirect, timeout or abort completes a hop.

#include <atomic>
#include <cstdint>
#include <string>

#include "Modules/VezozWebRequest/Public/WebRequestTransport.h"
#include "Runtime/Threads/Mutex.h"

class ShellConnection;

class TransportiPhone final : public VezozWebRequestTransport
{
public:
    TransportiPhone() = default;
    ~TransportiPhone() override;

    void Abort() override { Stop(17); }
    void Cleanup() override;
    void Cancel() override;
    int32_t GetResult() override { return m_Result.load(); }
    int32_t Start(const TransferDescriptor& descriptor) override;
    int32_t GetFinalResult() override;
    int64_t GetResponseCode() override;
    bool IsSynchronous() override { return false; }

    // Entry points of the connection.
    void OnResponseStatus(int64_t status);
    void OnResponseHeader(const char* name, const char* value);
    void OnResponse(int64_t expectedLength);
    void OnData(const void* bytes, uint32_t length, int64_t expectedLength);
    // The reason (may be null or empty) goes with the failure to the request.
    void OnFailure(int64_t platformCode, const char* reason = nullptr);
    void OnFinished();
    void OnBytesSent(uint64_t totalBytesWritten);
    const uint8_t* GetBodyChunk(uint32_t& size);
    void AdvanceBody(uint64_t count);
    int32_t ValidateServerCertificate(const void* der, size_t length);

    // The platform's error codes as result codes; 2 for any other.
    static int32_t MapPlatformError(int64_t platformCode);

private:
    void Stop(int32_t code);
    // True (and the hop stopped with 14) once the timeout has passed.
    bool TimedOut();
    bool IsAborted() const { return m_Aborted.load() != 0; }
    bool IsRedirectResponse();
    void ReleaseConnection();

    VezozWebRequest* m_Request = nullptr;
    UploadHandler* m_Upload = nullptr;
    std::atomic<DownloadHandler*> m_Download{nullptr};
    StatusHelper* m_Response = nullptr;
    CertificateHandler* m_Certificate = nullptr;
    // Guards the connection pointer between the worker, the connection's
    // thread and an abort from anywhere.
    Mutex m_ConnectionLock;
    ShellConnection* m_Connection = nullptr;
    std::atomic<int64_t> m_Aborted{0};
    std::atomic<int64_t> m_CompletionPending{0};
    std::atomic<int32_t> m_Result{0};
    // Set and read on the connection's thread, from the failure to the finish.
    std::string m_FailureReason;
    double m_StartTime = 0.0;
    double m_Timeout = 0.0;
};

// The plain functions the shell's connection reports through, each with the
// transport it was made for; they forward to the entry points above.
void IosTransportReceivedStatus(void* udata, int64_t status);
void IosTransportReceivedHeader(void* udata, const char* name, const char* value);
void IosTransportReceivedResponse(void* udata, int64_t expectedLength);
void IosTransportReceivedData(void* udata, const void* bytes, uint32_t length, int64_t expectedLength);
void IosTransportFailed(void* udata, int64_t platformCode, const char* reason);
void IosTransportFinished(void* udata);
void IosTransportSentBody(void* udata, uint64_t totalBytesWritten);
int32_t IosTransportCheckCertificate(void* udata, const void* der, size_t length);
// Up to maxSize bytes of the body still to send (size 0 when none).
const uint8_t* IosTransportNextUploadChunk(void* udata, uint32_t maxSize, uint32_t& size);
void IosTransportUploadConsumed(void* udata, uint64_t count);
