#pragma once

// VezozEngine.Networking.VezozWebRequest, the managed peer of one of the
// engine's web requests: its settings while the engine lets them change (a
// refusal raises with the engine's text), sending, the outcome, and the
// release of the native request and of the handlers it owns.
// VezozEngineInternal.WebRequestUtils turns the URLs callers give into
// absolute ones and resolves redirect targets for the engine.

#include <cstdint>

#include "Platform/ManagedRuntime/Encoding.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/String.h"
#include "Platform/ManagedRuntime/Uri.h"
#include "managed/engine/Scripting/AsyncOperation.h"
#include "managed/engine/VezozWebRequest/WWWForm.h"
#include "managed/engine/VezozWebRequest/WebRequestHandlers.h"

namespace VezozEngine::Networking
{
    class VezozWebRequest;

    class VezozWebRequestAsyncOperation final : public AsyncOperation
    {
        MRT_CLASS(VezozWebRequestAsyncOperation, AsyncOperation)
    public:
        mrt::Ref<VezozWebRequest> get_webRequest() const { return webRequest; }
        mrt::Ref<VezozWebRequest> webRequest;
        static void Bind(mrt::ClassBuilder<VezozWebRequestAsyncOperation>& c);
    };

    class VezozWebRequest final : public mrt::Object
    {
        MRT_CLASS(VezozWebRequest, mrt::Object)
    public:
        enum class Method : int32_t { Get = 0, Post = 1, Put = 2, Head = 3 };

        // The base the url setter resolves against: it gives bare host
        // names a scheme and relative targets a place.
        static constexpr const char* kLocalBaseUrl = "http://localhost/";

        VezozWebRequest(const mrt::Ref<mrt::String>& url, const mrt::Ref<mrt::String>& method);
        VezozWebRequest(const mrt::Ref<mrt::String>& url, const mrt::Ref<mrt::String>& method, const mrt::Ref<DownloadHandler>& downloadHandler,
                        const mrt::Ref<UploadHandler>& uploadHandler);
        ~VezozWebRequest() override;

        static mrt::Ref<VezozWebRequest> Get(const mrt::Ref<mrt::String>& url);
        static mrt::Ref<VezozWebRequest> Post(const mrt::Ref<mrt::String>& url, const mrt::Ref<mrt::String>& postData);
        static mrt::Ref<VezozWebRequest> Post(const mrt::Ref<mrt::String>& url, const mrt::Ref<WWWForm>& formData);
        static void SetupPost(VezozWebRequest& request, const mrt::Ref<mrt::String>& postData);
        static void SetupPost(VezozWebRequest& request, const mrt::Ref<WWWForm>& formData);

        // The engine's result code of a request aborted before it went out.
        static constexpr int32_t kErrorAborted = 17;
        // The reason phrase of an HTTP status ("Not Found").
        static mrt::Ref<mrt::String> HttpStatusText(int64_t code);
        // The engine's text of a result code; null for success.
        static mrt::Ref<mrt::String> ErrorText(int32_t code);
        static mrt::Ref<mrt::String> EscapeURL(const mrt::Ref<mrt::String>& s, const mrt::Ref<mrt::Encoding>& e);
        static mrt::Ref<mrt::String> UnEscapeURL(const mrt::Ref<mrt::String>& s, const mrt::Ref<mrt::Encoding>& e);

        void set_method(const mrt::Ref<mrt::String>& value);
        mrt::Ref<mrt::String> get_url();
        void set_url(const mrt::Ref<mrt::String>& value);
        void set_chunkedTransfer(bool value);
        void SetRequestHeader(const mrt::Ref<mrt::String>& name, const mrt::Ref<mrt::String>& value);
        mrt::Ref<UploadHandler> get_uploadHandler() const { return uploadHandler; }
        void set_uploadHandler(const mrt::Ref<UploadHandler>& value);
        mrt::Ref<DownloadHandler> get_downloadHandler() const { return downloadHandler; }
        void set_downloadHandler(const mrt::Ref<DownloadHandler>& value);
        mrt::Ref<CertificateHandler> get_certificateHandler() const { return certificateHandler; }

        bool get_isModifiable();
        bool get_isDone();
        bool get_isNetworkError();
        bool get_isHttpError();
        int64_t get_responseCode();
        // Null without an error; the status and its reason for an HTTP
        // error, else the engine's message.
        mrt::Ref<mrt::String> get_error();

        bool get_disposeDownloadHandlerOnDispose() const { return disposeDownloadHandlerOnDispose; }
        void set_disposeDownloadHandlerOnDispose(bool value) { disposeDownloadHandlerOnDispose = value; }
        bool get_disposeUploadHandlerOnDispose() const { return disposeUploadHandlerOnDispose; }
        void set_disposeUploadHandlerOnDispose(bool value) { disposeUploadHandlerOnDispose = value; }
        bool get_disposeCertificateHandlerOnDispose() const { return disposeCertificateHandlerOnDispose; }
        void set_disposeCertificateHandlerOnDispose(bool value) { disposeCertificateHandlerOnDispose = value; }

        // Null when the start was aborted.
        mrt::Ref<VezozWebRequestAsyncOperation> SendWebRequest();
        mrt::Ref<VezozWebRequestAsyncOperation> Send() { return SendWebRequest(); }
        void Abort();
        void Dispose();

        static void Bind(mrt::ClassBuilder<VezozWebRequest>& c);

        // The engine reads the native request from the first field.
        void* m_Ptr = nullptr;

    private:
        void SetMethodKind(Method kind);
        void SetCustomMethod(const mrt::Ref<mrt::String>& name);
        void DisposeHandlers();
        void InternalDestroy();

        mrt::Ref<DownloadHandler> downloadHandler;
        mrt::Ref<UploadHandler> uploadHandler;
        mrt::Ref<CertificateHandler> certificateHandler;
        bool disposeCertificateHandlerOnDispose = true;
        bool disposeDownloadHandlerOnDispose = true;
        bool disposeUploadHandlerOnDispose = true;
    };
} // namespace VezozEngine::Networking

namespace VezozEngineInternal
{
    class WebRequestUtils final : public mrt::Object
    {
        MRT_CLASS(WebRequestUtils, mrt::Object)
    public:
        WebRequestUtils() = delete;
        static mrt::Ref<mrt::String> MakeInitialUrl(const mrt::Ref<mrt::String>& targetUrl, const mrt::Ref<mrt::String>& localUrl);
        static mrt::Ref<mrt::String> MakeUriString(const mrt::Ref<mrt::Uri>& targetUri, const mrt::Ref<mrt::String>& targetUrl, bool prependProtocol);
        static mrt::Ref<mrt::String> UrlDecode(const mrt::Ref<mrt::String>& encoded);
        // The engine calls it by name when a response redirects.
        static mrt::Ref<mrt::String> RedirectTo(mrt::Ref<mrt::String> baseUri, mrt::Ref<mrt::String> redirectUri);
        static void Bind(mrt::ClassBuilder<WebRequestUtils>& c);
    };
} // namespace VezozEngineInternal
