/*
 * Runs a web request from setup to completion as a stack of steps that a background job works off,
 * and holds the manager that lists live requests. Send pushes the steps last first; a null step
 * pauses the runner until a transport callback, a resolved redirect or the main thread schedules
 * it again. m_Mutex is held while steps run and by those who resume them, and m_Result keeps the
 * first failure recorded. A followed redirect pushes another round of steps with a response object
 * of its own. Send takes one reference for the runner, which gives it back when the stack is
 * empty.
 */
#include "Modules/VezozWebRequest/Public/VezozWebRequest.h"

#include "Platform/UrlConnection/UrlConnection.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "Modules/VezozWebRequest/Public/CertificateHandler/CertificateHandler.h"
#include "Modules/VezozWebRequest/Public/DownloadHandler/DownloadHandler.h"
#include "Modules/VezozWebRequest/Public/TransportiPhone.h"
#include "Modules/VezozWebRequest/Public/UploadHandler/UploadHandler.h"
#include "Modules/VezozWebRequest/Public/WebRequestMemory.h"
#include "Modules/VezozWebRequest/Public/VezozWebRequestScriptingClasses.h"
#include "Modules/VezozWebRequest/Public/WebRequestResults.h"
#include "Platform/ManagedRuntime/Exception.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Runtime/BaseClasses/ModuleComponentRequirements.h"
#include "Runtime/BaseClasses/PlayerLoopTypes.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/ScriptingExceptionReport.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Utilities/RuntimeInitializeModules.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
    // The parts of a URL a redirect may not change without losing credentials.
    struct Origin
    {
        std::string scheme;
        std::string host;
        std::string port;
    };

    // Splits a URL into what ApplyRedirect compares. Scheme and host are lowered and a user part
    // is dropped: scheme HTTPS with authority user@Host gives https, host and 443. Text without
    // "://" leaves all three fields empty.
    Origin ParseOrigin(const core::string& url)
    {
        Origin origin;
        const std::string text(url.c_str(), url.size());
        const size_t schemeEnd = text.find("://");
        if (schemeEnd == std::string::npos)
            return origin;
        for (size_t i = 0; i < schemeEnd; ++i)
            origin.scheme += (char)std::tolower((unsigned char)text[i]);
        size_t hostStart = schemeEnd + 3;
        size_t hostEnd = text.find_first_of("/?#", hostStart);
        std::string authority = text.substr(hostStart, hostEnd == std::string::npos ? std::string::npos : hostEnd - hostStart);
        const size_t at = authority.rfind('@');
        if (at != std::string::npos)
            authority = authority.substr(at + 1);
        size_t portStart = std::string::npos;
        // A bracketed IPv6 host has colons of its own, so a port is looked for only right behind
        // the ']'.
        if (!authority.empty() && authority[0] == '[')
        {
            const size_t close = authority.find(']');
            if (close != std::string::npos && close + 1 < authority.size() && authority[close + 1] == ':')
                portStart = close + 1;
        }
        else
            portStart = authority.rfind(':');
        std::string host = portStart == std::string::npos ? authority : authority.substr(0, portStart);
        origin.port = portStart == std::string::npos ? std::string() : authority.substr(portStart + 1);
        for (char& c : host)
            c = (char)std::tolower((unsigned char)c);
        origin.host = host;
        // Filling in the default port lets an https URL with :443 written out equal the same one
        // without it.
        if (origin.port.empty())
            origin.port = origin.scheme == "https" ? "443" : origin.scheme == "http" ? "80" : "";
        return origin;
    }

    bool IsHttpScheme(const std::string& scheme) { return scheme == "http" || scheme == "https"; }
}

// ---------------------------------------------------------------------------
// Async operation

VezozWebRequestAsyncOperation::VezozWebRequestAsyncOperation(MemLabelId label, VezozWebRequest* request)
    : AsyncOperation(label), m_Request(request)
{
    // The operation and the request can hold each other. The circle is broken by InvokeCompletion,
    // which drops this reference, or by Send when it fails early and lets the operation go.
    if (request != nullptr)
        request->AddRef();
}

VezozWebRequestAsyncOperation::~VezozWebRequestAsyncOperation() { ReleaseRequest(); }

void VezozWebRequestAsyncOperation::ReleaseRequest()
{
    if (VezozWebRequest* request = m_Request.exchange(nullptr))
        request->Release();
}

bool VezozWebRequestAsyncOperation::IsDone() const
{
    VezozWebRequest* request = m_Request.load();
    return request == nullptr || request->IsDone();
}

float VezozWebRequestAsyncOperation::GetProgress() const
{
    VezozWebRequest* request = m_Request.load();
    if (IsDone())
        return 1.0f;
    // The average is over the handlers present: upload at 1.0 and download at 0.5 give 0.75, while
    // a download alone at 0.5 gives 0.5.
    const int handlers = (request->GetDownloadHandler() != nullptr) + (request->GetUploadHandler() != nullptr);
    if (handlers == 0)
        return 0.0f;
    const float progress = (request->GetUploadProgress() + request->GetDownloadProgress()) / handlers;
    return std::clamp(progress, 0.0f, 1.0f);
}

void VezozWebRequestAsyncOperation::InvokeCompletion()
{
    AsyncOperation::InvokeCompletion();
    ReleaseRequest();
}

// ---------------------------------------------------------------------------
// Request

VezozWebRequest* VezozWebRequest::Create()
{
    if (!GetVezozWebRequestManager().IsInitialized())
        return nullptr;
    return NewWebRequestObject<VezozWebRequest>();
}

VezozWebRequest::VezozWebRequest() : m_Url(kMemWebRequest), m_CustomMethod(kMemWebRequest), m_ErrorDetail(kMemWebRequest)
{
    m_Redirect.SetRedirectLimit(32);
    m_State.store(kWebRequestModifiable);
    // Fails while the manager is not initialized; m_Listed then keeps the destructor from removing
    // an entry that was never added.
    m_Listed = GetVezozWebRequestManager().AddRequest(this);
    if (!m_Listed)
        ErrorString("Cannot create web request without initializing the system");
}

VezozWebRequest::~VezozWebRequest()
{
    if (m_Download != nullptr)
        m_Download->Release();
    if (m_Upload != nullptr)
        m_Upload->Release();
    if (m_Certificate != nullptr)
        m_Certificate->Release();
    DeleteWebRequestObject(m_Transport.exchange(nullptr));
    for (StatusHelper* response : m_Responses)
        DeleteWebRequestObject(response);
    if (m_AsyncOperation != nullptr)
        m_AsyncOperation->Release();
    if (m_Listed)
        GetVezozWebRequestManager().RemoveRequest(this);
}

void VezozWebRequest::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // The runner holds a reference from Send until its steps are done, so the last release cannot
    // fall in the middle of a hop. For a request never sent, Abort here is what tells the download
    // handler that nothing will come.
    Abort();
    DeleteWebRequestObject(this);
}

VezozWebRequestTransport* VezozWebRequest::CreateTransport()
{
    if (IsLocalFileUrl(m_Url.c_str()))
        return NewWebRequestObject<TransportVFS>();
    return NewWebRequestObject<TransportiPhone>();
}

// Stores the code unless a failure is already there, and returns whichever one stands. With
// kWebErrorGenericHttpError recorded, a later kWebErrorAborted changes nothing and the former
// comes back. A failed exchange reloads current, so the loop tests the newest value.
int64_t VezozWebRequest::RecordResult(int64_t code)
{
    int64_t current = m_Result.load();
    while (current < kWebErrorFirstFailure)
    {
        if (m_Result.compare_exchange_weak(current, code))
            return code;
    }
    return current;
}

// Returns from the setter that uses it. The setters write without m_Mutex, so they must not run
// once the runner may be reading the same fields.
#define VZ_WEB_REQUEST_GUARD() \
    if (!IsModifiable())       \
        return kWebErrorCannotModifyRequest

int32_t VezozWebRequest::SetUrl(const core::string& url)
{
    VZ_WEB_REQUEST_GUARD();
    m_Url.assign(url.c_str(), url.size());
    return 0;
}

int32_t VezozWebRequest::SetMethod(int32_t method)
{
    VZ_WEB_REQUEST_GUARD();
    // A kind outside the known ones would reach the wire as no method at all.
    if (method < kWebRequestGet || method > kWebRequestCustom)
        return kWebErrorInvalidMethod;
    m_Method = method;
    m_CustomMethod.assign("");
    return 0;
}

int32_t VezozWebRequest::SetCustomMethod(const core::string& method)
{
    VZ_WEB_REQUEST_GUARD();
    m_CustomMethod.assign(method.c_str(), method.size());
    m_Method = kWebRequestCustom;
    return 0;
}

int32_t VezozWebRequest::SetChunkedTransfer(bool chunked)
{
    VZ_WEB_REQUEST_GUARD();
    m_Chunked = chunked;
    return 0;
}

int32_t VezozWebRequest::SetRequestHeader(const char* name, const char* value)
{
    VZ_WEB_REQUEST_GUARD();
    // The leading :: picks the free function; without it the method's own name would hide it.
    return ::SetRequestHeader(m_Headers, name, value, true);
}

int32_t VezozWebRequest::SetRedirectLimit(int64_t limit)
{
    VZ_WEB_REQUEST_GUARD();
    return m_Redirect.SetRedirectLimit(limit);
}

int32_t VezozWebRequest::SetUploadHandler(UploadHandler* handler)
{
    VZ_WEB_REQUEST_GUARD();
    // Setting the same handler again must stop here: releasing it first could free it before
    // AddRef.
    if (handler == m_Upload)
        return 0;
    if (m_Upload != nullptr)
        m_Upload->Release();
    m_Upload = handler;
    if (handler != nullptr)
        handler->AddRef();
    return 0;
}

int32_t VezozWebRequest::SetDownloadHandler(DownloadHandler* handler)
{
    VZ_WEB_REQUEST_GUARD();
    if (handler == m_Download)
        return 0;
    if (m_Download != nullptr)
        m_Download->Release();
    m_Download = handler;
    if (handler != nullptr)
        handler->AddRef();
    return 0;
}

int32_t VezozWebRequest::SetCertificateHandler(CertificateHandler* handler)
{
    VZ_WEB_REQUEST_GUARD();
    if (handler == m_Certificate)
        return 0;
    if (m_Certificate != nullptr)
        m_Certificate->Release();
    m_Certificate = handler;
    if (handler != nullptr)
        handler->AddRef();
    return 0;
}

#undef VZ_WEB_REQUEST_GUARD

void VezozWebRequest::SetAsyncOperation(VezozWebRequestAsyncOperation* operation)
{
    // Retained before the old one is released, so that setting the same operation twice cannot
    // destroy it.
    if (operation != nullptr)
        operation->Retain();
    if (m_AsyncOperation != nullptr)
        m_AsyncOperation->Release();
    m_AsyncOperation = operation;
}

core::string VezozWebRequest::GetErrorDetail()
{
    // CompleteTransfer may write this text on another thread, so a copy is made under the lock.
    // The runner holds the same lock while it works, and a caller can wait here for that long.
    ScopedMutexLock lock(m_Mutex);
    return core::string(m_ErrorDetail.c_str(), m_ErrorDetail.size(), kMemWebRequest);
}

core::string VezozWebRequest::GetUrl()
{
    ScopedMutexLock lock(m_Mutex);
    return core::string(m_Url.c_str(), m_Url.size(), kMemWebRequest);
}

int64_t VezozWebRequest::GetResponseCode()
{
    ScopedMutexLock lock(m_Mutex);
    StatusHelper* last = LastResponse();
    return last ? last->GetStatusCode() : 0;
}

HeaderHelper VezozWebRequest::GetResponseHeaders()
{
    ScopedMutexLock lock(m_Mutex);
    StatusHelper* last = LastResponse();
    return last ? last->CopyHeaders() : HeaderHelper();
}

HeaderHelper VezozWebRequest::GetRequestHeadersCopy()
{
    ScopedMutexLock lock(m_Mutex);
    return m_Headers;
}

size_t VezozWebRequest::GetResponseCount()
{
    ScopedMutexLock lock(m_Mutex);
    return m_Responses.size();
}

RedirectHelper VezozWebRequest::GetRedirectState()
{
    ScopedMutexLock lock(m_Mutex);
    return m_Redirect;
}

float VezozWebRequest::GetDownloadProgress()
{
    if (IsDone())
        return 1.0f;
    return m_Download ? m_Download->GetProgress() : 0.0f;
}

uint64_t VezozWebRequest::GetDownloadedBytes() { return m_Download ? m_Download->GetReceivedBytes() : 0; }

float VezozWebRequest::GetUploadProgress()
{
    if (IsDone())
        return 1.0f;
    return m_Upload ? m_Upload->GetProgress() : 0.0f;
}

uint64_t VezozWebRequest::GetUploadedBytes() { return m_Upload ? m_Upload->GetPosition() : 0; }

void VezozWebRequest::Push(Step step) { m_Steps.push_back(step); }

void VezozWebRequest::ScheduleRunner()
{
    m_Fence = GetBackgroundJobQueue()->ScheduleJobDepends(&RunSteps, this, JobFence());
}

int32_t VezozWebRequest::Send()
{
    if (GetState() != kWebRequestModifiable)
        return kWebErrorAlreadySent;
    const int64_t recorded = m_Result.load();
    // A failure recorded before sending, such as an early Abort, ends the request here: no runner
    // starts, and the operation is dropped without its completion being queued.
    if (recorded >= kWebErrorFirstFailure)
    {
        if (m_AsyncOperation != nullptr)
        {
            m_AsyncOperation->Release();
            m_AsyncOperation = nullptr;
        }
        m_State.store(recorded == kWebErrorGenericHttpError ? kWebRequestHttpError : kWebRequestNetworkError);
        return (int32_t)recorded;
    }
    ScopedMutexLock lock(m_Mutex);
    m_HasScriptingDomain = IsScriptingRuntimeStarted();
    // The stack runs from the back, so these are pushed in reverse: StartStep runs first, then
    // ResponseStep, then FinishStep.
    Push(&FinishStep);
    Push(&ResponseStep);
    Push(&StartStep);
    m_State.store(kWebRequestInProgress);
    // This reference belongs to the runner; RunSteps releases it once the stack is empty, and a
    // pause keeps it.
    AddRef();
    ScheduleRunner();
    return 0;
}

void VezozWebRequest::Abort()
{
    int64_t before = m_Result.load();
    // Only a request without a failure takes the abort code. Afterwards before holds what was
    // there earlier, and the test below uses it to skip OnAbort on a second Abort.
    while (before < kWebErrorFirstFailure && !m_Result.compare_exchange_weak(before, kWebErrorAborted))
    {
    }
    const int32_t state = GetState();
    // A null transport means StartStep has not stored one yet; it looks for an error again after
    // storing it, so the abort is not lost.
    if (state == kWebRequestInProgress)
        if (VezozWebRequestTransport* transport = m_Transport.load())
            transport->Abort();
    if ((state == kWebRequestModifiable || state == kWebRequestInProgress) && before != kWebErrorAborted &&
        m_Download != nullptr)
        m_Download->OnAbort();
}

void VezozWebRequest::RunSteps(void* userData)
{
    VezozWebRequest& request = *static_cast<VezozWebRequest*>(userData);
    {
        // The lock's scope ends before Release below, which may delete the request and the mutex
        // with it.
        ScopedMutexLock lock(request.m_Mutex);
        while (!request.m_Steps.empty())
        {
            Step step = request.m_Steps.back();
            // Taken off before it is called, because a step may push others.
            request.m_Steps.pop_back();
            // A pause: whoever resumes the request schedules the runner again.
            if (step == nullptr)
                return;
            step(request);
        }
    }
    request.Release();
}

void VezozWebRequest::StartStep(VezozWebRequest& request)
{
    if (request.HasError())
        return;
    if (request.m_Upload != nullptr)
    {
        request.m_Upload->Rewind();
        if (request.m_Headers.Find("Content-Type") == nullptr)
        {
            const core::string& type = request.m_Upload->GetContentType();
            request.m_Headers.Set("Content-Type", type.empty() ? "application/octet-stream" : type.c_str(), true);
        }
    }
    request.m_Headers.Set(kVersionHeader, kVersion, true);
    if (request.m_Download != nullptr)
    {
        const int32_t started = request.m_Download->OnStart();
        if (started != 0)
        {
            request.RecordResult(started);
            return;
        }
    }
    if (request.m_Transport.load() == nullptr)
        request.m_Transport.store(request.CreateTransport());
    VezozWebRequestTransport* transport = request.m_Transport.load();
    if (request.HasError())
        transport->Abort();
    request.RecordResult(transport->GetResult());
}

void VezozWebRequest::ResponseStep(VezozWebRequest& request)
{
    const int64_t result = request.m_Result.load();
    if (result == kWebErrorOKCached || result >= kWebErrorFirstFailure)
        return;
    StatusHelper* last = request.LastResponse();
    if (last != nullptr && last->IsFinal())
        return;
    // After the first hop only a 307 carries the body again.
    const bool sendBody = last == nullptr || last->GetStatusCode() == 307;
    if (request.m_Upload != nullptr)
        request.m_Upload->Rewind();
    StatusHelper* response = NewWebRequestObject<StatusHelper>();
    request.m_Responses.push_back(response);

    VezozWebRequestTransport* transport = request.m_Transport.load();
    // The descriptor is gone when this step returns. A transport may keep the pointers in it, but
    // must copy whatever text it needs later.
    TransferDescriptor descriptor;
    descriptor.url.assign(request.m_Url.c_str(), request.m_Url.size());
    descriptor.timeoutMs = request.m_TimeoutMs < 0 ? 0 : request.m_TimeoutMs;
    descriptor.method = request.m_Method;
    descriptor.customMethod.assign(request.m_CustomMethod.c_str(), request.m_CustomMethod.size());
    descriptor.chunked = request.m_Chunked;
    descriptor.extraFlagA = request.m_ExtraFlagA;
    descriptor.extraFlagB = request.m_ExtraFlagB;
    descriptor.headers = &request.m_Headers;
    descriptor.upload = sendBody ? request.m_Upload : nullptr;
    descriptor.download = request.m_Download;
    descriptor.response = response;
    descriptor.certificate = request.m_Certificate;
    descriptor.request = &request;
    const int32_t started = transport->Start(descriptor);

    const bool synchronous = transport->IsSynchronous();
    const int64_t effective = request.RecordResult(started);
    // An asynchronous hop that did start still has its CompleteTransfer to come, even if an abort
    // has been recorded meanwhile, so only its own start code counts and the runner must pause for
    // it. A synchronous one is over already, and there an earlier failure counts too.
    if ((synchronous ? effective : started) >= kWebErrorFirstFailure)
    {
        response->SetStatusCode(transport->GetResponseCode());
        return;
    }
    if (!synchronous)
    {
        // The runner keeps m_Mutex until it meets this null, so a completion that comes early
        // waits and resumes it afterwards.
        request.Push(nullptr);
        return;
    }
    request.RecordResult(request.EvaluateResponse());
}

// Judges a hop that transferred without failure. A response that is not a followed redirect ends
// with the transport's final result; a redirect must pass the limit and carry a Location before
// the next round is pushed.
int32_t VezozWebRequest::EvaluateResponse()
{
    VezozWebRequestTransport* transport = m_Transport.load();
    StatusHelper* response = LastResponse();
    response->SetStatusCode(transport->GetResponseCode());
    if (!response->IsFollowedRedirect())
        return transport->GetFinalResult();
    const int32_t counted = m_Redirect.CountRedirect(response->GetStatusCode());
    if (counted != 0)
        return counted;
    if (response->GetHeaders().GetValue("Location") == nullptr)
        return kWebErrorInvalidRedirect;
    // These run in reverse: the null pauses until ResolveRedirect has set the new URL,
    // RedirectMethodStep adjusts the method, and ResponseStep starts the hop.
    Push(&ResponseStep);
    Push(&RedirectMethodStep);
    Push(nullptr);
    if (m_HasScriptingDomain)
        GetBackgroundJobQueue()->ScheduleJobDepends(&ResolveRedirect, this, JobFence());
    else
        GetBackgroundJobQueue()->Enqueue(&ResolveRedirect, this);
    return 0;
}

void VezozWebRequest::ApplyRedirect(const core::string& target, bool resolved)
{
    // The old origin has to be taken before m_Url is overwritten below.
    const Origin from = ParseOrigin(m_Url);
    const bool fromFile = IsLocalFileUrl(m_Url.c_str());
    m_Url.assign(target.c_str(), target.size());
    if (!resolved)
        return;
    // Only web addresses (or a file from a file) are followed, and
    // credentials never travel to another origin.
    const Origin to = ParseOrigin(m_Url);
    if (!IsHttpScheme(to.scheme) && !(fromFile && IsLocalFileUrl(m_Url.c_str())))
    {
        RecordResult(kWebErrorInvalidRedirect);
        return;
    }
    // A move from https to http on the same host counts as another origin. The two headers leave
    // the request's own set, so they stay away on later hops too, even one that returns to the
    // first origin.
    if (from.scheme != to.scheme || from.host != to.host || from.port != to.port)
    {
        m_Headers.Remove("Authorization");
        m_Headers.Remove("Cookie");
    }
}

void VezozWebRequest::ResolveRedirect(void* userData)
{
    VezozWebRequest& request = *static_cast<VezozWebRequest*>(userData);
    ScopedMutexLock lock(request.m_Mutex);
    core::string location(kMemWebRequest);
    if (const core::string* value = request.LastResponse()->GetHeaders().GetValue("Location"))
        location.assign(value->c_str(), value->size());

    core::string target(kMemWebRequest);
    bool resolved = false;
    {
        // The thread is attached to the scripting runtime for the length of the managed call; an
        // exception is logged and goes no further.
        ScriptingThreadAttachScope attach;
        ScriptingExceptionPtr exception;
        resolved = Scripting::VezozEngineInternal::WebRequestUtilsProxy::RedirectTo(request.m_Url.c_str(),
                                                                                  location.c_str(), target, &exception);
        if (exception != nullptr)
            LogScriptingException(exception, 0, "VezozWebRequest redirect failed: ");
    }
    request.ApplyRedirect(target, resolved);
    // Scheduled whatever the outcome, for without it the request would stay paused for good.
    request.ScheduleRunner();
}

// Has to run before the next ResponseStep, while the transport still holds the redirect's status.
// A POST answered with 303 goes on as a GET, and ResponseStep leaves the body out; after 307 both
// method and body stay.
void VezozWebRequest::RedirectMethodStep(VezozWebRequest& request)
{
    VezozWebRequestTransport* transport = request.m_Transport.load();
    const int64_t status = transport->GetResponseCode();
    if (status == 302 || status == 303)
    {
        request.m_Method = kWebRequestGet;
        if (request.m_Download == nullptr)
        {
            // The target as shown: a name and password in it stay out of the log.
            std::string user, password;
            const std::string shown = urlconnection::TakeUserInfo(request.m_Url.c_str(), &user, &password);
            VZ_LOG_MESSAGE(FormatString("Redirect to %s expects a GET, but DownloadHandler is not set", shown.c_str()).c_str(),
                           kLogModeAssert, 0);
        }
    }
    request.RecordResult(transport->GetFinalResult());
}

void VezozWebRequest::FinishStep(VezozWebRequest& request)
{
    if (VezozWebRequestTransport* transport = request.m_Transport.load())
    {
        if (!request.HasError())
            transport->Cancel();
        // Cleanup stops the connection's callbacks, so none of them writes to the download handler
        // while it is completed below.
        transport->Cleanup();
    }
    if (DownloadHandler* download = request.m_Download)
    {
        // Polls every 10 ms until the handler has caught up, with m_Mutex held all the while.
        while (download->IsBusy())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!request.HasError())
        {
            download->OnBeforeComplete();
            if (download->NeedsMainThreadCompletion())
            {
                // FinalizeStep waits under the null until CompleteContentOnMainThread has run and
                // scheduled the runner again.
                request.Push(&FinalizeStep);
                request.Push(nullptr);
                GetBackgroundJobQueue()->Enqueue(&CompleteContentOnMainThread, &request);
                return;
            }
            download->CompleteContent();
        }
        else
            download->OnAbort();
    }
    request.Finalize();
}

void VezozWebRequest::CompleteContentOnMainThread(void* userData)
{
    VezozWebRequest& request = *static_cast<VezozWebRequest*>(userData);
    ScopedMutexLock lock(request.m_Mutex);
    request.m_Download->CompleteContent();
    request.ScheduleRunner();
}

void VezozWebRequest::FinalizeStep(VezozWebRequest& request) { request.Finalize(); }

void VezozWebRequest::Finalize()
{
    // The handler's own verdict is recorded before the state is chosen, so a failure in processing
    // the content turns the request into an error.
    if (m_Download != nullptr)
        RecordResult(m_Download->GetFinalResult());
    const int64_t result = m_Result.load();
    m_State.store(result < kWebErrorFirstFailure        ? kWebRequestDone
                  : result == kWebErrorGenericHttpError ? kWebRequestHttpError
                                                        : kWebRequestNetworkError);
    if (m_AsyncOperation != nullptr)
    {
        // The state is already final here, so the completion finds the request finished. The
        // reference moves to CompleteOperationOnMainThread, which releases it; clearing the member
        // keeps the destructor from doing so again.
        GetBackgroundJobQueue()->Enqueue(&CompleteOperationOnMainThread, m_AsyncOperation);
        m_AsyncOperation = nullptr;
    }
}

void VezozWebRequest::CompleteOperationOnMainThread(void* userData)
{
    VezozWebRequestAsyncOperation* operation = static_cast<VezozWebRequestAsyncOperation*>(userData);
    operation->InvokeCompletion();
    operation->Release();
}

// Resumes a paused request when its hop is over. A hop may call it once only, since every call
// schedules a runner.
void VezozWebRequest::CompleteTransfer(VezozWebRequest* request, int32_t code, const char* reason)
{
    ScopedMutexLock lock(request->m_Mutex);
    const int64_t before = request->m_Result.load();
    const int64_t effective = request->RecordResult(code);
    if (effective >= kWebErrorFirstFailure)
    {
        // The reason belongs to this failure only if it is the one kept.
        if (before < kWebErrorFirstFailure && reason != nullptr && *reason != 0)
            request->m_ErrorDetail.assign(reason);
        if (StatusHelper* last = request->LastResponse())
            last->SetStatusCode(request->m_Transport.load()->GetResponseCode());
    }
    else
        request->RecordResult(request->EvaluateResponse());
    // After a redirect two runners are scheduled, this one and ResolveRedirect's. The first to run
    // takes the null step and leaves, the second goes on, so the next hop never starts before the
    // URL is set.
    request->ScheduleRunner();
}

// ---------------------------------------------------------------------------
// Manager and module

namespace
{
    // The manager is built in static storage and nothing here destroys it, so references to it
    // stay good until the process ends.
    alignas(16) unsigned char s_WebRequestManagerStorage[sizeof(VezozWebRequestManager)];
    std::atomic<VezozWebRequestManager*> s_WebRequestManager{nullptr};
    Mutex s_WebRequestManagerCreation;
}

VezozWebRequestManager& GetVezozWebRequestManager()
{
    // The acquire pairs with the release below: a thread that sees the pointer sees a fully built
    // manager. The second load, under the lock, keeps two first callers from building it twice.
    VezozWebRequestManager* manager = s_WebRequestManager.load(std::memory_order_acquire);
    if (manager != nullptr)
        return *manager;
    ScopedMutexLock lock(s_WebRequestManagerCreation);
    manager = s_WebRequestManager.load();
    if (manager == nullptr)
    {
        manager = new (s_WebRequestManagerStorage) VezozWebRequestManager();
        s_WebRequestManager.store(manager, std::memory_order_release);
    }
    return *manager;
}

void VezozWebRequestManager::Initialize()
{
    if (m_Initialized.load())
        return;
    OnInitialize();
    m_Initialized.store(true);
    SetPlayerLoopSystemCallback("EarlyUpdate/VezozWebRequestUpdate", &VezozWebRequestUpdateCallback);
}

void VezozWebRequestManager::Cleanup()
{
    if (!m_Initialized.load())
        return;
    {
        // The lock keeps entries from being removed, and their memory freed, while the loop looks
        // at them.
        ScopedMutexLock lock(m_RequestsLock);
        for (VezozWebRequest* request : m_Requests)
            if (request->GetState() == kWebRequestInProgress)
                request->Abort();
    }
    OnShutdown();
    m_Initialized.store(false);
}

void VezozWebRequestManager::Update()
{
    // The count is kept beside the list so that an update with nothing to poll takes no lock.
    if (m_PolledCount.load(std::memory_order_acquire) == 0)
        return;
    ScopedMutexLock lock(m_PolledLock);
    for (size_t i = 0; i < m_Polled.size();)
    {
        if (m_Polled[i]->IsFinished())
        {
            // The last entry fills the gap and i stays put, so that entry is tested next: from A,
            // B, C with A finished, C is looked at in A's place.
            m_Polled[i] = m_Polled.back();
            m_Polled.pop_back();
        }
        else
            ++i;
    }
    m_PolledCount.store(m_Polled.size(), std::memory_order_release);
}

bool VezozWebRequestManager::AddRequest(VezozWebRequest* request)
{
    if (!m_Initialized.load())
        return false;
    ScopedMutexLock lock(m_RequestsLock);
    m_Requests.push_back(request);
    return true;
}

void VezozWebRequestManager::RemoveRequest(VezozWebRequest* request)
{
    ScopedMutexLock lock(m_RequestsLock);
    auto it = std::find(m_Requests.begin(), m_Requests.end(), request);
    if (it == m_Requests.end())
        return;
    *it = m_Requests.back();
    m_Requests.pop_back();
}

size_t VezozWebRequestManager::GetLiveRequestCount()
{
    ScopedMutexLock lock(m_RequestsLock);
    return m_Requests.size();
}

void VezozWebRequestManager::AddPolled(IWebRequestPolled* polled)
{
    ScopedMutexLock lock(m_PolledLock);
    m_Polled.push_back(polled);
    m_PolledCount.store(m_Polled.size(), std::memory_order_release);
}

size_t VezozWebRequestManager::GetPolledCount()
{
    ScopedMutexLock lock(m_PolledLock);
    return m_Polled.size();
}

void VezozWebRequestUpdateCallback() { GetVezozWebRequestManager().Update(); }

namespace
{
    // The address of this object is what identifies the module, and registration looks for it so
    // as not to register twice.
    ModuleComponentRequirements s_WebRequestModuleDescriptor = {};
    void WebRequestModuleRegistered() {}
}

void InitializeVezozWebRequestModule()
{
    RegisterVezozWebRequestBindings();
    GetVezozWebRequestManager().Initialize();
}
void CleanupVezozWebRequestModule() { GetVezozWebRequestManager().Cleanup(); }

void RegisterVezozWebRequestModule()
{
    for (const void* descriptor : GetModuleLifecycleCallbacks().moduleDescriptors)
        if (descriptor == &s_WebRequestModuleDescriptor)
            return;
    RegisterModuleLifecycle(&s_WebRequestModuleDescriptor, &WebRequestModuleRegistered, &InitializeVezozWebRequestModule, &CleanupVezozWebRequestModule);
}
