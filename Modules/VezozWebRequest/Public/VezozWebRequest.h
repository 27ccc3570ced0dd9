#pragma once

// The engine's HTTP and local-file request. Configured while modifiable,
// sent as a stack of steps run by the background job workers, carried hop by
// hop by a transport chosen from its URL, finished in one of three final
// states with the first error kept, completed through its async operation on
// the main thread. VezozWebRequestManager lists the live requests and ties
// the module into start-up, shut-down and the player loop.

#include <atomic>
#include <cstdint>
#include <vector>

#include "Modules/VezozWebRequest/Public/HeaderHelper.h"
#include "Modules/VezozWebRequest/Public/WebRequestTransport.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/PreloadManager/AsyncOperation.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/CoreString.h"

class CertificateHandler;
class DownloadHandler;
class UploadHandler;
class VezozWebRequest;

enum VezozWebRequestState : int32_t
{
    kWebRequestConstructing = 0,
    kWebRequestModifiable = 1,
    kWebRequestInProgress = 2,
    kWebRequestDone = 3,
    kWebRequestNetworkError = 4,
    kWebRequestHttpError = 5,
};

class VezozWebRequestAsyncOperation final : public AsyncOperation
{
public:
    VezozWebRequestAsyncOperation(MemLabelId label, VezozWebRequest* request);
    ~VezozWebRequestAsyncOperation() override;

    bool IsDone() const override;
    // 1 when done; else the mean of the handlers' progress, 0 with neither.
    float GetProgress() const override;
    // The base behaviour, then the request is let go.
    void InvokeCompletion() override;

    VezozWebRequest* GetRequest() const { return m_Request.load(); }

private:
    void ReleaseRequest();

    std::atomic<VezozWebRequest*> m_Request;
};

class VezozWebRequest
{
public:
    typedef void (*Step)(VezozWebRequest& request);
    static constexpr const char* kVersionHeader = "X-Vezoz-Version";
    static constexpr const char* kVersion = "6.4.24f1";

    // Null while the module is not initialized. The caller owns the one reference.
    static VezozWebRequest* Create();

    // Listed with the manager; logs an error and stays unlisted when the
    // module is not initialized.
    VezozWebRequest();

    VezozWebRequest(const VezozWebRequest&) = delete;
    VezozWebRequest& operator=(const VezozWebRequest&) = delete;

    // File URLs go to the file transport, everything else to the platform's.
    virtual VezozWebRequestTransport* CreateTransport();
    virtual ~VezozWebRequest();
    virtual int32_t Send();
    virtual void Abort();
    virtual float GetDownloadProgress();
    virtual uint64_t GetDownloadedBytes();
    virtual float GetUploadProgress();
    virtual uint64_t GetUploadedBytes();

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // The last reference aborts and destroys the request.
    void Release();
    int32_t GetRefCount() const { return m_RefCount.load(); }

    // Setters answer 31 unless the request is modifiable.
    int32_t SetUrl(const core::string& url);
    int32_t SetMethod(int32_t method);
    int32_t SetCustomMethod(const core::string& method);
    int32_t SetChunkedTransfer(bool chunked);
    int32_t SetRequestHeader(const char* name, const char* value);
    int32_t SetRedirectLimit(int64_t limit);
    int32_t SetUploadHandler(UploadHandler* handler);
    int32_t SetDownloadHandler(DownloadHandler* handler);
    int32_t SetCertificateHandler(CertificateHandler* handler);
    // Native callers only (the uploaders); a negative value counts as none.
    void SetTimeoutMs(int64_t timeoutMs) { m_TimeoutMs = timeoutMs; }
    // The begin operation: the request holds the operation until it finishes.
    void SetAsyncOperation(VezozWebRequestAsyncOperation* operation);

    int32_t GetState() const { return m_State.load(); }
    bool IsModifiable() const { return GetState() == kWebRequestModifiable; }
    bool IsDone() const { return GetState() >= kWebRequestDone; }
    bool IsNetworkError() const { return GetState() == kWebRequestNetworkError; }
    bool IsHttpError() const { return GetState() == kWebRequestHttpError; }
    int64_t GetResult() const { return m_Result.load(); }
    core::string GetUrl();
    int32_t GetMethod() const { return m_Method; }
    int64_t GetResponseCode();
    // The headers of the last response (empty before any).
    HeaderHelper GetResponseHeaders();
    HeaderHelper GetRequestHeadersCopy();
    size_t GetResponseCount();
    DownloadHandler* GetDownloadHandler() const { return m_Download; }
    UploadHandler* GetUploadHandler() const { return m_Upload; }
    RedirectHelper GetRedirectState();

    // What the failure kept as the result was, where its code alone does not
    // say (which certificate check failed, why a URL was refused); empty
    // otherwise.
    core::string GetErrorDetail();

    // A transport that finished a hop on its own thread ends it here; the
    // reason, when given, tells what a failure code does not.
    static void CompleteTransfer(VezozWebRequest* request, int32_t code, const char* reason = nullptr);

private:
    using Steps = std::vector<Step, stl_allocator<Step, kMemWebRequestId>>;
    using Responses = std::vector<StatusHelper*, stl_allocator<StatusHelper*, kMemWebRequestId>>;

    // Records code unless an error is already there; answers the code kept.
    int64_t RecordResult(int64_t code);
    bool HasError() const { return m_Result.load() >= 2; }
    void Push(Step step);
    void ScheduleRunner();
    StatusHelper* LastResponse() { return m_Responses.empty() ? nullptr : m_Responses.back(); }
    int32_t EvaluateResponse();
    void Finalize();
    void ApplyRedirect(const core::string& target, bool resolved);

    static void RunSteps(void* userData);
    static void StartStep(VezozWebRequest& request);
    static void ResponseStep(VezozWebRequest& request);
    static void RedirectMethodStep(VezozWebRequest& request);
    static void FinishStep(VezozWebRequest& request);
    static void FinalizeStep(VezozWebRequest& request);
    static void ResolveRedirect(void* userData);
    static void CompleteContentOnMainThread(void* userData);
    static void CompleteOperationOnMainThread(void* userData);

    std::atomic<int32_t> m_RefCount{1};
    std::atomic<VezozWebRequestTransport*> m_Transport{nullptr};
    RedirectHelper m_Redirect;
    HeaderHelper m_Headers;
    Responses m_Responses;
    DownloadHandler* m_Download = nullptr;
    UploadHandler* m_Upload = nullptr;
    CertificateHandler* m_Certificate = nullptr;
    core::string m_Url;
    int32_t m_Method = kWebRequestGet;
    core::string m_CustomMethod;
    core::string m_ErrorDetail;
    std::atomic<int64_t> m_Result{0};
    std::atomic<int32_t> m_State{kWebRequestConstructing};
    Steps m_Steps;
    Mutex m_Mutex;
    bool m_HasScriptingDomain = false;
    VezozWebRequestAsyncOperation* m_AsyncOperation = nullptr;
    JobFence m_Fence;
    int64_t m_TimeoutMs = 0;
    bool m_Chunked = false;
    bool m_ExtraFlagA = true;
    bool m_ExtraFlagB = false;
    bool m_Listed = false;
};

// Something the manager's update polls and drops once finished.
class IWebRequestPolled
{
public:
    virtual ~IWebRequestPolled() = default;
    virtual bool IsFinished() = 0;
};

class VezozWebRequestManager
{
public:
    VezozWebRequestManager() = default;
    virtual ~VezozWebRequestManager() = default;
    virtual void OnInitialize() {}
    virtual void OnShutdown() {}

    bool IsInitialized() const { return m_Initialized.load(); }
    // Once; installs the update in "EarlyUpdate/VezozWebRequestUpdate".
    void Initialize();
    // Aborts every request in progress.
    void Cleanup();
    // Drops every polled object that reports itself finished.
    void Update();

    // False (and not listed) while not initialized.
    bool AddRequest(VezozWebRequest* request);
    void RemoveRequest(VezozWebRequest* request);
    size_t GetLiveRequestCount();
    void AddPolled(IWebRequestPolled* polled);
    size_t GetPolledCount();

private:
    Mutex m_PolledLock;
    std::vector<IWebRequestPolled*, stl_allocator<IWebRequestPolled*, kMemWebRequestId>> m_Polled;
    // m_Polled.size(), changed under its lock: a frame with nothing polled
    // takes no lock.
    std::atomic<size_t> m_PolledCount{0};
    std::atomic<bool> m_Initialized{false};
    Mutex m_RequestsLock;
    std::vector<VezozWebRequest*, stl_allocator<VezozWebRequest*, kMemWebRequestId>> m_Requests;
};

VezozWebRequestManager& GetVezozWebRequestManager();
void VezozWebRequestUpdateCallback();

// The module's place in the engine's module table.
void RegisterVezozWebRequestModule();
// The module's hooks, for the lifecycle and for tests.
void InitializeVezozWebRequestModule();
// The module's internal calls (once per process).
void RegisterVezozWebRequestBindings();
void CleanupVezozWebRequestModule();
