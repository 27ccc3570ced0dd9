/*
 * Wraps one web request in an object that starts it on construction. Every constructor ends by
 * sending the request, so handlers and headers must be set before that. Readers then pass through
 * Request(), which throws once Dispose has dropped the request, and the text and texture getters
 * first pass WaitUntilDoneIfPossible, which waits for file URLs and logs an error for unfinished
 * web downloads. Escaping is handed on to VezozWebRequest, with UTF-8 as the default encoding.
 */
#include "managed/engine/VezozWebRequestWWW/WWW.h"

#include <string>

#include "managed/engine/Debug.h"
#include "managed/engine/ImageConversion/ImageConversion.h"

namespace VezozEngine
{
    namespace
    {
        using Networking::VezozWebRequest;

        mrt::Ref<Networking::UploadHandler> FormBody(const mrt::Ref<mrt::Array<uint8_t>>& bytes)
        {
            // Null bytes pass and give a body of nothing, but an empty array makes
            // UploadHandlerRaw throw, so the WWW constructor that called this fails before it
            // sends.
            mrt::Ref<Networking::UploadHandler> upload = mrt::New<Networking::UploadHandlerRaw>(bytes);
            upload->set_contentType(mrt::Str("application/x-www-form-urlencoded"));
            return upload;
        }

        bool StartsWithFileScheme(const mrt::Ref<mrt::String>& url)
        {
            const std::u16string_view text = mrt::ViewOf(url);
            constexpr std::u16string_view kScheme = u"file://";
            if (text.size() < kScheme.size())
                return false;
            for (size_t i = 0; i < kScheme.size(); ++i)
            {
                char16_t c = text[i];
                if (c >= u'A' && c <= u'Z')
                    c = char16_t(c - u'A' + u'a');
                if (c != kScheme[i])
                    return false;
            }
            return true;
        }
    }

    WWW::WWW(const mrt::Ref<mrt::String>& url)
    {
        request = VezozWebRequest::Get(url);
        request->SendWebRequest();
    }

    WWW::WWW(const mrt::Ref<mrt::String>& url, const mrt::Ref<WWWForm>& form)
    {
        request = VezozWebRequest::Post(url, form);
        request->set_chunkedTransfer(false);
        request->SendWebRequest();
    }

    WWW::WWW(const mrt::Ref<mrt::String>& url, const mrt::Ref<mrt::Array<uint8_t>>& postData)
    {
        // The method is POST even when postData is null, unlike in the constructor with headers.
        request = mrt::New<VezozWebRequest>(url, mrt::Str("POST"));
        request->set_chunkedTransfer(false);
        request->set_uploadHandler(FormBody(postData));
        // Without a download handler get_text would give an empty string and get_texture null.
        request->set_downloadHandler(mrt::New<Networking::DownloadHandlerBuffer>());
        request->SendWebRequest();
    }

    WWW::WWW(const mrt::Ref<mrt::String>& url, const mrt::Ref<mrt::Array<uint8_t>>& postData, const mrt::Ref<Headers>& headers)
    {
        // Only null selects GET; an empty array still counts as post data and then throws in
        // FormBody.
        request = mrt::New<VezozWebRequest>(url, mrt::Str(postData ? "POST" : "GET"));
        request->set_chunkedTransfer(false);
        request->set_uploadHandler(FormBody(postData));
        request->set_downloadHandler(mrt::New<Networking::DownloadHandlerBuffer>());
        if (!headers)
            mrt::ThrowNullReference();
        for (const auto& header : *headers)
            request->SetRequestHeader(header.Key, header.Value);
        request->SendWebRequest();
    }

    VezozWebRequest& WWW::Request()
    {
        if (!request)
            mrt::ThrowNullReference();
        return *request;
    }

    // Tests request itself and does not go through Request(), so a disposed object reports false
    // and ends a coroutine's wait where the other getters throw.
    bool WWW::get_keepWaiting() { return request && !request->get_isDone(); }
    bool WWW::get_isDone() { return Request().get_isDone(); }
    mrt::Ref<mrt::String> WWW::get_url() { return Request().get_url(); }

    mrt::Ref<mrt::String> WWW::get_error()
    {
        VezozWebRequest& r = Request();
        if (!r.get_isDone())
            return nullptr;
        // A network error goes first and hides the status code. Otherwise 404 gives "404 Not
        // Found" and 399 gives null.
        if (r.get_isNetworkError())
            return r.get_error();
        const int64_t code = r.get_responseCode();
        if (code >= 400)
            return mrt::Str(std::to_string(code) + " " + mrt::ToUtf8(VezozWebRequest::HttpStatusText(code)));
        return nullptr;
    }

    // True means the result can be read now. The file loop blocks the calling thread, so it relies
    // on the request finishing without that thread's help.
    bool WWW::WaitUntilDoneIfPossible()
    {
        VezozWebRequest& r = Request();
        if (r.get_isDone())
            return true;
        if (StartsWithFileScheme(r.get_url()))
        {
            // Local files finish on the transport's own thread.
            while (!r.get_isDone())
            {
            }
            return true;
        }
        Debug::LogError(mrt::Str("You are trying to load data from a www stream which has not completed the download yet.\n"
                                 "You need to yield the download or wait until isDone returns true."));
        return false;
    }

    mrt::Ref<mrt::String> WWW::get_text()
    {
        if (!WaitUntilDoneIfPossible())
            return mrt::Str("");
        VezozWebRequest& r = Request();
        // The status code is not asked for, so the body of a 404 page is still returned. The
        // handler test keeps the call below from dereferencing null.
        if (r.get_isNetworkError() || !r.get_downloadHandler())
            return mrt::Str("");
        return r.get_downloadHandler()->get_text();
    }

    mrt::Ref<Texture2D> WWW::CreateTextureFromDownloadedData(bool markNonReadable)
    {
        // An unfinished web download yields a new 2 by 2 texture; null is kept for a network error
        // or a missing handler.
        if (!WaitUntilDoneIfPossible())
            return Texture2D::New(2, 2);
        VezozWebRequest& r = Request();
        if (r.get_isNetworkError() || !r.get_downloadHandler())
            return nullptr;
        mrt::Ref<Texture2D> texture = Texture2D::New(2, 2);
        ImageConversion::LoadImage(texture, r.get_downloadHandler()->get_data(), markNonReadable);
        return texture;
    }

    void WWW::Dispose()
    {
        if (!request)
            return;
        request->Dispose();
        // Clearing the reference makes a second Dispose, such as the destructor's, do nothing and
        // makes Request() throw from then on.
        request = nullptr;
    }

    mrt::Ref<mrt::String> WWW::EscapeURL(const mrt::Ref<mrt::String>& s) { return EscapeURL(s, mrt::Encoding::UTF8()); }
    mrt::Ref<mrt::String> WWW::EscapeURL(const mrt::Ref<mrt::String>& s, const mrt::Ref<mrt::Encoding>& e) { return VezozWebRequest::EscapeURL(s, e); }
    mrt::Ref<mrt::String> WWW::UnEscapeURL(const mrt::Ref<mrt::String>& s) { return UnEscapeURL(s, mrt::Encoding::UTF8()); }
    mrt::Ref<mrt::String> WWW::UnEscapeURL(const mrt::Ref<mrt::String>& s, const mrt::Ref<mrt::Encoding>& e)
    {
        return VezozWebRequest::UnEscapeURL(s, e);
    }

    void WWW::Bind(mrt::ClassBuilder<WWW>& c)
    {
        c.Attr<mrt::ObsoleteAttribute>("Use VezozWebRequest, a fully featured replacement which is more efficient and has additional features");
        c.Method("get_keepWaiting", &WWW::get_keepWaiting);
        c.Method("get_isDone", &WWW::get_isDone);
        c.Method("get_url", &WWW::get_url);
        c.Method("get_error", &WWW::get_error);
        c.Method("get_text", &WWW::get_text);
        c.Method("get_texture", &WWW::get_texture);
        c.Method("Dispose", &WWW::Dispose);
    }

    void RegisterVezozWebRequestWWWModuleClasses(mrt::Assembly& assembly) { assembly.Register<WWW>("VezozEngine", "WWW"); }
} // namespace VezozEngine
