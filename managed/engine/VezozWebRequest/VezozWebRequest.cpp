/*
 * Wraps a native web request for managed callers. Settings are checked and normalised here, then
 * handed through internal calls to the native peer behind m_Ptr, and a non-zero code comes back as
 * an exception with the engine's text. Settings must be made before the request is sent, results
 * are read once it is done, and disposal aborts and releases the peer. URLs pass through the
 * helpers at the end, which turn what a caller typed into a full URL and work out redirect
 * targets.
 */
#include "managed/engine/VezozWebRequest/VezozWebRequest.h"

#include <string>

#include "Platform/ManagedRuntime/Exception.h"
#include "Platform/ManagedRuntime/Regex.h"
#include "managed/engine/VezozWebRequest/WWWTranscoder.h"

// Must be defined before the include below, which reads the list of internal calls from it.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/VezozWebRequestModule.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine::Networking
{
    namespace
    {
        // An engine refusal of a setting becomes the engine's text.
        void RaiseOnCode(int32_t code)
        {
            // Zero means that the native side accepted the setting.
            if (code == 0)
                return;
            mrt::Throw<mrt::InvalidOperationException>(mrt::ToUtf8(VezozWebRequest::ErrorText(code)));
        }
    }

    void VezozWebRequestAsyncOperation::Bind(mrt::ClassBuilder<VezozWebRequestAsyncOperation>& c)
    {
        c.Field("webRequest", &VezozWebRequestAsyncOperation::webRequest).Private();
        c.Method("get_webRequest", &VezozWebRequestAsyncOperation::get_webRequest);
    }

    // The native peer has to exist before the URL and the method are set, because both setters
    // call into it. C++ does not run the destructor of an object whose constructor throws, so the
    // catch block releases the peer itself, for example after a URL that does not parse.
    VezozWebRequest::VezozWebRequest(const mrt::Ref<mrt::String>& url, const mrt::Ref<mrt::String>& method)
    {
        m_Ptr = icall::VezozWebRequest::Create();
        try
        {
            set_url(url);
            set_method(method);
        }
        catch (...)
        {
            // A request that is never made gives its native peer back.
            InternalDestroy();
            throw;
        }
    }

    VezozWebRequest::VezozWebRequest(const mrt::Ref<mrt::String>& url, const mrt::Ref<mrt::String>& method,
                                     const mrt::Ref<DownloadHandler>& download, const mrt::Ref<UploadHandler>& upload)
        : VezozWebRequest(url, method)
    {
        // The delegated constructor has finished by now, so the object counts as built. If one of
        // these setters throws, the destructor runs and cleans up, and no catch block is needed.
        set_downloadHandler(download);
        set_uploadHandler(upload);
    }

    // Does the same work as Dispose. After an explicit Dispose the peer is already gone, but the
    // handlers still held are disposed once more, so a handler's Dispose has to bear repeated
    // calls.
    VezozWebRequest::~VezozWebRequest()
    {
        DisposeHandlers();
        InternalDestroy();
    }

    mrt::Ref<VezozWebRequest> VezozWebRequest::Get(const mrt::Ref<mrt::String>& url)
    {
        // The reply is collected in memory, and the null upload handler means that no body is
        // sent.
        return mrt::New<VezozWebRequest>(url, mrt::Str("GET"), mrt::New<DownloadHandlerBuffer>(), nullptr);
    }

    mrt::Ref<VezozWebRequest> VezozWebRequest::Post(const mrt::Ref<mrt::String>& url, const mrt::Ref<mrt::String>& postData)
    {
        mrt::Ref<VezozWebRequest> request = mrt::New<VezozWebRequest>(url, mrt::Str("POST"));
        SetupPost(*request, postData);
        return request;
    }

    mrt::Ref<VezozWebRequest> VezozWebRequest::Post(const mrt::Ref<mrt::String>& url, const mrt::Ref<WWWForm>& formData)
    {
        mrt::Ref<VezozWebRequest> request = mrt::New<VezozWebRequest>(url, mrt::Str("POST"));
        SetupPost(*request, formData);
        return request;
    }

    // Escapes the whole string as one value, so "a b&c" is sent as "a%20b%26c" and its '&' does
    // not separate fields. Text that already has the form "a=1&b=2" would have its separators
    // escaped too.
    void VezozWebRequest::SetupPost(VezozWebRequest& request, const mrt::Ref<mrt::String>& postData)
    {
        // Stays null for null or empty text. The upload handler is made all the same, since it
        // carries the content type.
        mrt::Ref<mrt::Array<uint8_t>> payload;
        if (!mrt::String::IsNullOrEmpty(postData))
            payload = mrt::Encoding::UTF8()->GetBytes(WWWTranscoder::DataEncode(postData, mrt::Encoding::UTF8()));
        mrt::Ref<UploadHandler> upload = mrt::New<UploadHandlerRaw>(payload);
        upload->set_contentType(mrt::Str("application/x-www-form-urlencoded"));
        request.set_uploadHandler(upload);
        request.set_downloadHandler(mrt::New<DownloadHandlerBuffer>());
    }

    // Takes the body and the headers from the form. A null form still gets both handlers, but no
    // payload and no headers.
    void VezozWebRequest::SetupPost(VezozWebRequest& request, const mrt::Ref<WWWForm>& formData)
    {
        mrt::Ref<mrt::Array<uint8_t>> payload;
        if (formData)
        {
            payload = formData->get_data();
            // An empty array is passed on as null, so a form without fields sends no body, though
            // its headers are still set below.
            if (payload->Length() == 0)
                payload = nullptr;
        }
        request.set_uploadHandler(mrt::New<UploadHandlerRaw>(payload));
        request.set_downloadHandler(mrt::New<DownloadHandlerBuffer>());
        if (!formData)
            return;
        const auto headers = formData->get_headers();
        // The headers go through the ordinary setter and its checks. For a multipart form the
        // content type carries the boundary, without which the receiver could not split the body.
        for (const auto& header : *headers)
            request.SetRequestHeader(header.Key, header.Value);
    }

    mrt::Ref<mrt::String> VezozWebRequest::HttpStatusText(int64_t code) { return icall::VezozWebRequest::GetHTTPStatusString(code); }
    mrt::Ref<mrt::String> VezozWebRequest::ErrorText(int32_t code) { return icall::VezozWebRequest::GetWebErrorString(code); }

    // The order of the checks decides the result: null gives null, an empty string comes back as
    // it is even without an encoding, and only then does a missing encoding give null.
    mrt::Ref<mrt::String> VezozWebRequest::EscapeURL(const mrt::Ref<mrt::String>& s, const mrt::Ref<mrt::Encoding>& e)
    {
        if (!s)
            return nullptr;
        if (s->Length() == 0)
            return s;
        if (!e)
            return nullptr;
        // Escaping works on the encoded bytes, so the encoding decides how many escapes a
        // character outside ASCII needs: two for an accented "e" in UTF-8.
        return e->GetString(WWWTranscoder::UrlEncode(e->GetBytes(s)));
    }

    mrt::Ref<mrt::String> VezozWebRequest::UnEscapeURL(const mrt::Ref<mrt::String>& s, const mrt::Ref<mrt::Encoding>& e)
    {
        if (!s)
            return nullptr;
        // Nothing to decode, so the same object is returned before the encoding is looked at.
        if (s->IndexOf(u'%') < 0 && s->IndexOf(u'+') < 0)
            return s;
        if (!e)
            mrt::ThrowNullReference();
        return e->GetString(WWWTranscoder::UrlDecode(e->GetBytes(s)));
    }

    void VezozWebRequest::set_method(const mrt::Ref<mrt::String>& value)
    {
        if (mrt::String::IsNullOrEmpty(value))
            mrt::Throw<mrt::ArgumentException>("Cannot set a VezozWebRequest's method to an empty or null string");
        // The invariant rules keep the result independent of the user's language, so "get" and
        // "GET" select the same kind everywhere.
        const mrt::Ref<mrt::String> upper = value->ToUpperInvariant();
        // This is a view into the upper-case string, which must stay alive while the view is in
        // use. A name that matches none of the four goes down as a custom method in capitals:
        // "patch" becomes "PATCH".
        const std::u16string_view name = upper->View();
        if (name == u"GET")
            SetMethodKind(Method::Get);
        else if (name == u"POST")
            SetMethodKind(Method::Post);
        else if (name == u"PUT")
            SetMethodKind(Method::Put);
        else if (name == u"HEAD")
            SetMethodKind(Method::Head);
        else
            SetCustomMethod(upper);
    }

    void VezozWebRequest::SetMethodKind(Method kind)
    {
        // The managed test comes before the native call so that the message names the setting that
        // was refused. The other setters do the same.
        if (!get_isModifiable())
            mrt::Throw<mrt::InvalidOperationException>("VezozWebRequest method cannot be modified after the request has been sent");
        RaiseOnCode(icall::VezozWebRequest::SetMethod(this, (int32_t)kind));
    }

    void VezozWebRequest::SetCustomMethod(const mrt::Ref<mrt::String>& name)
    {
        if (!get_isModifiable())
            mrt::Throw<mrt::InvalidOperationException>("VezozWebRequest method cannot be modified after the request has been sent");
        RaiseOnCode(icall::VezozWebRequest::SetCustomMethod(this, name.Get()));
    }

    mrt::Ref<mrt::String> VezozWebRequest::get_url() { return icall::VezozWebRequest::GetUrl(this); }

    void VezozWebRequest::set_url(const mrt::Ref<mrt::String>& value)
    {
        // The URL is worked out before the modifiable test, so on a request already sent a target
        // that does not parse raises its parse error and not the one about modification.
        const mrt::Ref<mrt::String> url = VezozEngineInternal::WebRequestUtils::MakeInitialUrl(value, mrt::Str(kLocalBaseUrl));
        if (!get_isModifiable())
            mrt::Throw<mrt::InvalidOperationException>("VezozWebRequest URL cannot be modified after the request has been sent");
        RaiseOnCode(icall::VezozWebRequest::SetUrl(this, url.Get()));
    }

    void VezozWebRequest::set_chunkedTransfer(bool value)
    {
        if (!get_isModifiable())
            mrt::Throw<mrt::InvalidOperationException>("VezozWebRequest chunking cannot be modified after the request has been sent");
        RaiseOnCode(icall::VezozWebRequest::SetChunked(this, value));
    }

    void VezozWebRequest::SetRequestHeader(const mrt::Ref<mrt::String>& name, const mrt::Ref<mrt::String>& value)
    {
        if (mrt::String::IsNullOrEmpty(name))
            mrt::Throw<mrt::ArgumentException>("Cannot set a Request Header with a null or empty name");
        // Only null is refused here. An empty value goes on to the native side.
        if (!value)
            mrt::Throw<mrt::ArgumentException>("Cannot set a Request header with a null");
        if (!get_isModifiable())
            mrt::Throw<mrt::InvalidOperationException>("VezozWebRequest headers cannot be modified after the request has been sent");
        // The native side may still refuse a name that it keeps for itself, such as Connection.
        RaiseOnCode(icall::VezozWebRequest::InternalSetRequestHeader(this, name.Get(), value.Get()));
    }

    void VezozWebRequest::set_uploadHandler(const mrt::Ref<UploadHandler>& value)
    {
        if (!get_isModifiable())
            mrt::Throw<mrt::InvalidOperationException>("VezozWebRequest upload handler cannot be modified after the request has been sent");
        // The native side is asked first, and the managed reference changes only after it has
        // accepted. If it refuses, the earlier handler stays in place on this object.
        RaiseOnCode(icall::VezozWebRequest::SetUploadHandler(this, value.Get()));
        // This reference keeps the handler alive while the request may still use it. A handler
        // replaced here is not disposed by this call.
        uploadHandler = value;
    }

    void VezozWebRequest::set_downloadHandler(const mrt::Ref<DownloadHandler>& value)
    {
        if (!get_isModifiable())
            mrt::Throw<mrt::InvalidOperationException>("VezozWebRequest download handler cannot be modified after the request has been sent");
        // Same order as for the upload handler: a refusal leaves the earlier download handler in
        // the field.
        RaiseOnCode(icall::VezozWebRequest::SetDownloadHandler(this, value.Get()));
        downloadHandler = value;
    }

    // This state is asked of the native peer on each call and not cached, so it can change between
    // two reads while the request runs.
    bool VezozWebRequest::get_isModifiable() { return icall::VezozWebRequest::get_isModifiable(this); }
    bool VezozWebRequest::get_isDone() { return icall::VezozWebRequest::get_isDone(this); }
    bool VezozWebRequest::get_isNetworkError() { return icall::VezozWebRequest::get_isNetworkError(this); }
    bool VezozWebRequest::get_isHttpError() { return icall::VezozWebRequest::get_isHttpError(this); }
    int64_t VezozWebRequest::get_responseCode() { return icall::VezozWebRequest::get_responseCode(this); }

    // Null means that no error is known. An HTTP error takes precedence over the engine's own text
    // and is worded from the status code: 404 gives "HTTP/1.1 404 Not Found".
    mrt::Ref<mrt::String> VezozWebRequest::get_error()
    {
        const bool http = get_isHttpError();
        if (!get_isNetworkError() && !http)
            return nullptr;
        if (http)
        {
            const int64_t code = get_responseCode();
            return mrt::Str("HTTP/1.1 " + std::to_string(code) + " " + mrt::ToUtf8(HttpStatusText(code)));
        }
        // The engine's text, and what failed where the code does not say.
        const mrt::Ref<mrt::String> text = ErrorText(icall::VezozWebRequest::GetError(this));
        const mrt::Ref<mrt::String> detail = icall::VezozWebRequest::GetErrorDetail(this);
        // Without a detail the general text stands alone. With one, the result reads "Unknown
        // Error: " followed by the detail.
        if (!text || !detail)
            return text;
        return mrt::Str(mrt::ToUtf8(text) + ": " + mrt::ToUtf8(detail));
    }

    mrt::Ref<VezozWebRequestAsyncOperation> VezozWebRequest::SendWebRequest()
    {
        const mrt::Ref<mrt::Object> begun = icall::VezozWebRequest::BeginWebRequest(this);
        // The cast gives null when no operation was begun, as for a request aborted before it was
        // sent, and the caller then gets null without an exception.
        auto operation = mrt::Ref<VezozWebRequestAsyncOperation>(dynamic_cast<VezozWebRequestAsyncOperation*>(begun.Get()));
        if (operation)
            operation->webRequest = mrt::Ref<VezozWebRequest>(this);
        return operation;
    }

    void VezozWebRequest::Abort() { icall::VezozWebRequest::Abort(this); }

    // Can be called again: the handlers are disposed according to their flags, and the peer is
    // released only the first time.
    void VezozWebRequest::Dispose()
    {
        DisposeHandlers();
        InternalDestroy();
    }

    // Each flag leaves its handler to the caller when it is off. The fields are not cleared, so a
    // handler kept this way can still be reached through the request.
    void VezozWebRequest::DisposeHandlers()
    {
        if (disposeDownloadHandlerOnDispose && downloadHandler)
            downloadHandler->Dispose();
        if (disposeUploadHandlerOnDispose && uploadHandler)
            uploadHandler->Dispose();
        if (disposeCertificateHandlerOnDispose && certificateHandler)
            certificateHandler->Dispose();
    }

    void VezozWebRequest::InternalDestroy()
    {
        // A null pointer means that the peer was released earlier, so repeated calls end here.
        if (m_Ptr == nullptr)
            return;
        // Abort comes before Release so that a running request is stopped first. Both calls are
        // given this object and find the peer through m_Ptr, so the pointer is cleared last.
        icall::VezozWebRequest::Abort(this);
        icall::VezozWebRequest::Release(this);
        m_Ptr = nullptr;
    }

    void VezozWebRequest::Bind(mrt::ClassBuilder<VezozWebRequest>& c)
    {
        c.Field("m_Ptr", &VezozWebRequest::m_Ptr).Private();
        c.Method("get_url", &VezozWebRequest::get_url);
        c.Method("set_url", &VezozWebRequest::set_url);
        c.Method("set_method", &VezozWebRequest::set_method);
        c.Method("SetRequestHeader", &VezozWebRequest::SetRequestHeader);
        c.Method("get_downloadHandler", &VezozWebRequest::get_downloadHandler);
        c.Method("set_downloadHandler", &VezozWebRequest::set_downloadHandler);
        c.Method("get_uploadHandler", &VezozWebRequest::get_uploadHandler);
        c.Method("set_uploadHandler", &VezozWebRequest::set_uploadHandler);
        c.Method("get_isDone", &VezozWebRequest::get_isDone);
        c.Method("get_error", &VezozWebRequest::get_error);
        c.Method("get_responseCode", &VezozWebRequest::get_responseCode);
        c.Method("SendWebRequest", &VezozWebRequest::SendWebRequest);
        // The older name stays bound, marked as obsolete, with a message that points to its
        // replacement.
        c.Method("Send", &VezozWebRequest::Send)
            .Attr<mrt::ObsoleteAttribute>(
                "Use SendWebRequest.  It returns a VezozWebRequestAsyncOperation which contains a reference to the WebRequest object.");
        c.Method("Abort", &VezozWebRequest::Abort);
        c.Method("Dispose", &VezozWebRequest::Dispose);
    }
} // namespace VezozEngine::Networking

namespace VezozEngineInternal
{
    namespace
    {
        // A target written as a bare host name (with an optional port and
        // path) and no scheme.
        const mrt::Text::RegularExpressions::Regex& DomainPattern()
        {
            // Built on first use and then kept for the life of the process. The name needs at
            // least one dot: "example.com/a/b" and "example.com:8080" match, while "relative/page"
            // does not, and neither does text with a scheme in front.
            static const mrt::Ref<mrt::Text::RegularExpressions::Regex> s_Pattern = mrt::New<mrt::Text::RegularExpressions::Regex>(
                mrt::Str("^\\s*[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)+(:[0-9]+)?(/.*)?$"));
            return *s_Pattern;
        }
    }

    mrt::Ref<mrt::String> WebRequestUtils::UrlDecode(const mrt::Ref<mrt::String>& encoded)
    {
        const auto utf8 = mrt::Encoding::UTF8();
        return utf8->GetString(VezozEngine::WWWTranscoder::UrlDecode(utf8->GetBytes(encoded)));
    }

    // Tries the readings of a target in a fixed order: a path on the local host, a bare host name,
    // an absolute URL, and last a path relative to the local base. The first that works wins.
    // prependProtocol records that the scheme came from localUrl and not from the caller's text,
    // which MakeUriString needs to know.
    mrt::Ref<mrt::String> WebRequestUtils::MakeInitialUrl(const mrt::Ref<mrt::String>& targetUrl, const mrt::Ref<mrt::String>& localUrl)
    {
        if (mrt::String::IsNullOrEmpty(targetUrl))
            return mrt::Str("");
        const mrt::Ref<mrt::Uri> localUri = mrt::New<mrt::Uri>(localUrl);
        mrt::Ref<mrt::String> target = targetUrl;
        mrt::Ref<mrt::Uri> targetUri;
        bool prependProtocol = false;
        if (target->StartsWith(u"/"))
        {
            targetUri = mrt::New<mrt::Uri>(localUri, target);
            prependProtocol = true;
        }
        if (!targetUri && DomainPattern().IsMatch(target))
        {
            target = mrt::Str(localUri->get_Scheme()->ToUtf8() + "://" + target->ToUtf8());
            prependProtocol = true;
        }
        mrt::Ref<mrt::Exception> remembered;
        // A target that starts with a dot, such as "./here", can only be relative, so the absolute
        // attempt is left out.
        if (!targetUri && !target->StartsWith(u"."))
        {
            try
            {
                targetUri = mrt::New<mrt::Uri>(target);
            }
            catch (const mrt::FormatException::Throwable& e)
            {
                // Not final yet: "relative/page" fails here and succeeds below against the local
                // base. The exception is kept in case that fails too.
                remembered = e.Get();
            }
        }
        if (!targetUri)
        {
            try
            {
                targetUri = mrt::New<mrt::Uri>(localUri, target);
                prependProtocol = true;
            }
            catch (const mrt::FormatException::Throwable&)
            {
                // No exception is remembered only when the target began with a dot and the
                // absolute attempt was skipped. Otherwise the first failure is raised, since it is
                // about the text as an absolute URL.
                if (!remembered)
                    mrt::ThrowNullReference();
                mrt::Throw(remembered);
            }
        }
        return MakeUriString(targetUri, target, prependProtocol);
    }

    mrt::Ref<mrt::String> WebRequestUtils::MakeUriString(const mrt::Ref<mrt::Uri>& targetUri, const mrt::Ref<mrt::String>& targetUrl, bool prependProtocol)
    {
        // Decoding also turns '+' into a space, so a path without '%' is left alone and "/a+b.txt"
        // keeps its plus.
        const auto decodedWhenEscaped = [](mrt::Ref<mrt::String> path) { return path->IndexOf(u'%') >= 0 ? UrlDecode(path) : path; };
        if (targetUri->get_IsFile())
        {
            if (!targetUri->get_IsLoopback())
                return targetUri->get_OriginalString();
            std::string path = mrt::ToUtf8(decodedWhenEscaped(targetUri->get_AbsolutePath()));
            if (!path.empty() && path[0] != '/')
                path.insert(path.begin(), '/');
            return mrt::Str("file://" + path);
        }
        const std::string scheme = mrt::ToUtf8(targetUri->get_Scheme());
        const std::u16string_view target = targetUrl->View();
        if (!prependProtocol && target.size() >= scheme.size() + 2 && target[scheme.size() + 1] != u'/')
        {
            std::string text = scheme + ":";
            text.reserve(target.size());
            if (scheme == "jar")
            {
                std::string path = mrt::ToUtf8(decodedWhenEscaped(targetUri->get_AbsolutePath()));
                if (path.size() > 6 && path.starts_with("file:/") && path[6] != '/')
                    text += "file://" + path.substr(5);
                else
                    text += path;
            }
            else
                text += mrt::ToUtf8(targetUri->get_PathAndQuery()) + mrt::ToUtf8(targetUri->get_Fragment());
            return mrt::Str(text);
        }
        // Text that already holds '%' is taken as escaped and kept as written, so "%20" does not
        // become "%2520". Other text gets the normalised form: the space is escaped, the host is
        // put in lower case and the default port is dropped.
        return target.find(u'%') != std::u16string_view::npos ? targetUri->get_OriginalString() : targetUri->get_AbsoluteUri();
    }

    mrt::Ref<mrt::String> WebRequestUtils::RedirectTo(mrt::Ref<mrt::String> baseUri, mrt::Ref<mrt::String> redirectUri)
    {
        if (!redirectUri)
            mrt::ThrowNullReference();
        // Must come before the look at the first character below, which an empty string does not
        // have.
        if (redirectUri->Length() == 0)
            mrt::Throw<mrt::IndexOutOfRangeException>("Index was outside the bounds of the array.");
        // A leading slash is forced to be relative, so that a path like "/r" is not taken for an
        // absolute address in its own right.
        const mrt::Ref<mrt::Uri> target =
            mrt::New<mrt::Uri>(redirectUri, redirectUri->View()[0] == u'/' ? mrt::UriKind::Relative : mrt::UriKind::RelativeOrAbsolute);
        if (target->get_IsAbsoluteUri())
            return target->get_AbsoluteUri();
        // The base is parsed only here, so an absolute redirect target is returned without looking
        // at the base.
        return mrt::New<mrt::Uri>(mrt::New<mrt::Uri>(baseUri), target)->get_AbsoluteUri();
    }

    // MakeUriString is not bound, as it is a step of MakeInitialUrl and relies on the flag worked
    // out there.
    void WebRequestUtils::Bind(mrt::ClassBuilder<WebRequestUtils>& c)
    {
        c.Method("MakeInitialUrl", &WebRequestUtils::MakeInitialUrl);
        c.Method("UrlDecode", &WebRequestUtils::UrlDecode);
        c.Method("RedirectTo", &WebRequestUtils::RedirectTo);
    }
} // namespace VezozEngineInternal
