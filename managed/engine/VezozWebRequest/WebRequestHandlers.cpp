/*
 * Ties managed handler objects to native peers: a constructor asks the engine to create the peer
 * and keeps its address in m_Ptr, and Dispose, also run by the destructors, gives it back. Reading
 * a download as text goes from GetText through the virtual GetData to the bytes, then through
 * GetTextEncoder and CharsetName to the decoder that the content type asks for. The file-based
 * handlers turn a null address from the engine into an ArgumentException.
 */
#include "managed/engine/VezozWebRequest/WebRequestHandlers.h"

#include <string>

#include "Platform/ManagedRuntime/Exception.h"
#include "managed/engine/Debug.h"

#define MRT_ICALL_LIST "managed/engine/InternalCalls/VezozWebRequestModule.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine::Networking
{
    namespace
    {
        // Case is ignored for ASCII letters only, as an ordinal
        // case-insensitive search does for this name.
        int32_t IndexOfIgnoringCase(std::u16string_view text, std::u16string_view name)
        {
            auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; };
            // The sum on the left avoids an unsigned wrap: text.size() - name.size() would become
            // huge for a text shorter than the name. Such a text skips the loop and gives -1.
            for (size_t i = 0; i + name.size() <= text.size(); ++i)
            {
                size_t k = 0;
                while (k < name.size() && lower(text[i + k]) == lower(name[k]))
                    ++k;
                // A full run of matches means the name starts at i: in "text/html; Charset=UTF-8"
                // the search for "charset" returns 11.
                if (k == name.size())
                    return (int32_t)i;
            }
            return -1;
        }

        // Strips any run of single or double quotes from each end, without asking that they pair
        // up: 'utf-8" becomes utf-8. A text of quotes alone becomes empty, which the empty() tests
        // allow for.
        mrt::Ref<mrt::String> TrimQuotes(const mrt::Ref<mrt::String>& text)
        {
            std::u16string_view v = text->View();
            while (!v.empty() && (v.front() == u'\'' || v.front() == u'"'))
                v.remove_prefix(1);
            while (!v.empty() && (v.back() == u'\'' || v.back() == u'"'))
                v.remove_suffix(1);
            return mrt::String::New(v);
        }
    }

    void DownloadHandler::Dispose()
    {
        // A null address means nothing is held, so a Dispose by hand followed by the one in the
        // destructor releases once. It also covers a constructor that threw before it had a peer.
        if (m_Ptr == nullptr)
            return;
        // The call gets the object and not the address, and the engine reads m_Ptr out of it, so
        // the field may be cleared only afterwards.
        icall::DownloadHandler::Release(this);
        m_Ptr = nullptr;
    }

    mrt::Ref<mrt::String> DownloadHandler::GetText()
    {
        // GetData is virtual, so the subclass decides where the bytes come from; the base class
        // returns null, which the next test turns into an empty string.
        const mrt::Ref<mrt::Array<uint8_t>> bytes = GetData();
        if (!bytes || bytes->Length() == 0)
            return mrt::Str("");
        return GetTextEncoder()->GetString(bytes);
    }

    mrt::Ref<mrt::String> DownloadHandler::CharsetName(const mrt::Ref<mrt::String>& contentType)
    {
        if (mrt::String::IsNullOrEmpty(contentType))
            return nullptr;
        const int32_t at = IndexOfIgnoringCase(contentType->View(), u"charset");
        if (at < 0)
            return nullptr;
        // Searching from the match onward skips an earlier parameter's sign: in "a=b;
        // charset=utf-8" the match is at 5 and the sign at 12, which leaves utf-8.
        const int32_t equals = contentType->IndexOf(u'=', at);
        if (equals < 0)
            return nullptr;
        // The quotes go before the cut at ';': a quoted name followed by
        // another parameter keeps its closing quote.
        mrt::Ref<mrt::String> name = TrimQuotes(contentType->Substring(equals + 1)->Trim())->Trim();
        const int32_t semicolon = name->IndexOf(u';');
        if (semicolon >= 0)
            name = name->Substring(0, semicolon);
        return name;
    }

    mrt::Ref<mrt::Encoding> DownloadHandler::GetTextEncoder()
    {
        const mrt::Ref<mrt::String> name = CharsetName(GetContentType());
        if (!name)
            return mrt::Encoding::UTF8();
        // Only an argument error, the answer to a name that the class library does not know, falls
        // back to UTF-8; other exceptions reach the caller.
        try
        {
            return mrt::Encoding::GetEncoding(name);
        }
        catch (const mrt::ArgumentException::Throwable& e)
        {
            const std::string message = "Unsupported character set '" + name->ToUtf8() + "' in the response's content type; decoding as UTF-8 (" +
                                        mrt::ToUtf8(e.Get()->GetMessage()) + ")";
            Debug::LogWarning(mrt::String::FromUtf8(message));
            return mrt::Encoding::UTF8();
        }
    }

    mrt::Ref<mrt::String> DownloadHandler::GetContentType() { return icall::DownloadHandler::GetContentType(this); }

    mrt::Ref<mrt::Array<uint8_t>> DownloadHandler::InternalGetByteArray(DownloadHandler* handler)
    {
        return icall::DownloadHandler::InternalGetByteArray(handler);
    }

    void DownloadHandler::Bind(mrt::ClassBuilder<DownloadHandler>& c)
    {
        c.Field("m_Ptr", &DownloadHandler::m_Ptr).Private();
        // get_data and get_text forward to virtual methods, so this one registration also serves
        // the buffer and file handlers that override them.
        c.Method("get_data", &DownloadHandler::get_data);
        c.Method("get_text", &DownloadHandler::get_text);
        c.Method("GetTextEncoder", &DownloadHandler::GetTextEncoder);
        c.Method("Dispose", &DownloadHandler::Dispose);
    }

    DownloadHandlerBuffer::DownloadHandlerBuffer() { m_Ptr = icall::DownloadHandlerBuffer::Create(this); }

    DownloadHandlerFile::DownloadHandlerFile(const mrt::Ref<mrt::String>& path, bool append)
    {
        if (mrt::String::IsNullOrEmpty(path))
            mrt::Throw<mrt::ArgumentNullException>("path");
        m_Ptr = icall::DownloadHandlerFile::Create(this, path.Get(), append);
        if (m_Ptr == nullptr)
            mrt::Throw<mrt::ArgumentException>(("Cannot open the file " + path->ToUtf8() + " to write the download into").c_str());
    }

    mrt::Ref<mrt::Array<uint8_t>> DownloadHandlerFile::GetData()
    {
        mrt::Throw<mrt::NotSupportedException>("A file download handler keeps no bytes: read the file");
    }

    mrt::Ref<mrt::String> DownloadHandlerFile::GetText()
    {
        mrt::Throw<mrt::NotSupportedException>("A file download handler keeps no text: read the file");
    }

    void DownloadHandlerFile::set_removeFileOnAbort(bool value) { icall::DownloadHandlerFile::SetRemoveFileOnAbort(this, value); }

    void DownloadHandlerFile::Bind(mrt::ClassBuilder<DownloadHandlerFile>& c)
    {
        c.Method("set_removeFileOnAbort", &DownloadHandlerFile::set_removeFileOnAbort);
    }

    void UploadHandler::Dispose()
    {
        if (m_Ptr == nullptr)
            return;
        icall::UploadHandler::Release(this);
        m_Ptr = nullptr;
    }

    void UploadHandler::SetContentType(const mrt::Ref<mrt::String>& value) { icall::UploadHandler::InternalSetContentType(this, value.Get()); }

    void UploadHandler::Bind(mrt::ClassBuilder<UploadHandler>& c)
    {
        c.Field("m_Ptr", &UploadHandler::m_Ptr).Private();
        c.Method("set_contentType", &UploadHandler::set_contentType);
        c.Method("Dispose", &UploadHandler::Dispose);
    }

    UploadHandlerRaw::UploadHandlerRaw(const mrt::Ref<mrt::Array<uint8_t>>& data)
    {
        // The null test comes first because null is allowed here and has no length to ask for.
        if (data && data->Length() == 0)
            mrt::Throw<mrt::ArgumentException>("Cannot create a data handler without payload data");
        m_Ptr = icall::UploadHandlerRaw::Create(this, data.Get());
    }

    UploadHandlerFile::UploadHandlerFile(const mrt::Ref<mrt::String>& filePath)
    {
        if (mrt::String::IsNullOrEmpty(filePath))
            mrt::Throw<mrt::ArgumentNullException>("filePath");
        m_Ptr = icall::UploadHandlerFile::Create(this, filePath.Get());
        if (m_Ptr == nullptr)
            mrt::Throw<mrt::ArgumentException>(("Cannot read the file " + filePath->ToUtf8() + " to upload").c_str());
    }

    void CertificateHandler::Dispose()
    {
        if (m_Ptr == nullptr)
            return;
        icall::CertificateHandler::Release(this);
        m_Ptr = nullptr;
    }

    void CertificateHandler::Bind(mrt::ClassBuilder<CertificateHandler>& c)
    {
        c.Field("m_Ptr", &CertificateHandler::m_Ptr).Private();
        c.Method("ValidateCertificateNative", &CertificateHandler::ValidateCertificateNative);
        c.Method("Dispose", &CertificateHandler::Dispose);
    }
} // namespace VezozEngine::Networking
