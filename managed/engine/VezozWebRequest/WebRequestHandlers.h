#pragma once

// The managed peers of the web-request module's handlers
// (VezozEngine.Networking): the download handler and its in-memory buffer,
// the upload handler and its raw-bytes body, the certificate handler. Each
// holds its native handler's address in its first field; Dispose and the
// finalizer release it once, and a zero address means released or none.

#include <cstdint>

#include "Platform/ManagedRuntime/Array.h"
#include "Platform/ManagedRuntime/Encoding.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/String.h"

namespace VezozEngine::Networking
{
    class DownloadHandler : public mrt::Object
    {
        MRT_CLASS(DownloadHandler, mrt::Object)
    public:
        ~DownloadHandler() override { Dispose(); }
        void Dispose();

        mrt::Ref<mrt::Array<uint8_t>> get_data() { return GetData(); }
        mrt::Ref<mrt::String> get_text() { return GetText(); }
        // The base class keeps no bytes.
        virtual mrt::Ref<mrt::Array<uint8_t>> GetData() { return nullptr; }
        // The bytes decoded with GetTextEncoder; "" for none.
        virtual mrt::Ref<mrt::String> GetText();
        // The charset parameter of the response's content type, UTF-8 when
        // there is none or the class library does not know its name (after
        // one warning).
        mrt::Ref<mrt::Encoding> GetTextEncoder();
        mrt::Ref<mrt::String> GetContentType();
        // The character-set name of a content type as GetTextEncoder asks
        // the class library for it; null when the text names none.
        static mrt::Ref<mrt::String> CharsetName(const mrt::Ref<mrt::String>& contentType);

        // The engine reads the native address from the first field.
        void* m_Ptr = nullptr;
        static void Bind(mrt::ClassBuilder<DownloadHandler>& c);

    protected:
        static mrt::Ref<mrt::Array<uint8_t>> InternalGetByteArray(DownloadHandler* handler);
    };

    // The whole body in memory.
    class DownloadHandlerBuffer : public DownloadHandler
    {
        MRT_CLASS(DownloadHandlerBuffer, DownloadHandler)
    public:
        DownloadHandlerBuffer();
        // A copy of the bytes received so far (empty when none).
        mrt::Ref<mrt::Array<uint8_t>> GetData() override { return InternalGetByteArray(this); }
        static void Bind(mrt::ClassBuilder<DownloadHandlerBuffer>&) {}
    };

    // The body written to a file as it arrives (created, or truncated
    // unless appending); its bytes are not kept, so data and text are not
    // available. A path that cannot be opened raises ArgumentException.
    class DownloadHandlerFile : public DownloadHandler
    {
        MRT_CLASS(DownloadHandlerFile, DownloadHandler)
    public:
        explicit DownloadHandlerFile(const mrt::Ref<mrt::String>& path) : DownloadHandlerFile(path, false) {}
        DownloadHandlerFile(const mrt::Ref<mrt::String>& path, bool append);
        mrt::Ref<mrt::Array<uint8_t>> GetData() override;
        mrt::Ref<mrt::String> GetText() override;
        // An aborted download deletes what it wrote.
        void set_removeFileOnAbort(bool value);
        static void Bind(mrt::ClassBuilder<DownloadHandlerFile>& c);
    };

    class UploadHandler : public mrt::Object
    {
        MRT_CLASS(UploadHandler, mrt::Object)
    public:
        ~UploadHandler() override { Dispose(); }
        void Dispose();

        void set_contentType(const mrt::Ref<mrt::String>& value) { SetContentType(value); }
        virtual void SetContentType(const mrt::Ref<mrt::String>& value);

        void* m_Ptr = nullptr;
        static void Bind(mrt::ClassBuilder<UploadHandler>& c);
    };

    // A body of a copy of the given bytes; null sends no bytes, an empty
    // array raises ArgumentException and makes no native peer.
    class UploadHandlerRaw : public UploadHandler
    {
        MRT_CLASS(UploadHandlerRaw, UploadHandler)
    public:
        explicit UploadHandlerRaw(const mrt::Ref<mrt::Array<uint8_t>>& data);
        static void Bind(mrt::ClassBuilder<UploadHandlerRaw>&) {}
    };

    // A body read from a file while it is sent; its length is the file's
    // size when the handler is made. A file that cannot be read raises
    // ArgumentException and makes no native peer.
    class UploadHandlerFile : public UploadHandler
    {
        MRT_CLASS(UploadHandlerFile, UploadHandler)
    public:
        explicit UploadHandlerFile(const mrt::Ref<mrt::String>& filePath);
        static void Bind(mrt::ClassBuilder<UploadHandlerFile>&) {}
    };

    // Judges a server's certificate during the handshake; the base class
    // rejects every one.
    class CertificateHandler : public mrt::Object
    {
        MRT_CLASS(CertificateHandler, mrt::Object)
    public:
        ~CertificateHandler() override { Dispose(); }
        void Dispose();

        virtual bool ValidateCertificate(const mrt::Ref<mrt::Array<uint8_t>>&) { return false; }
        // The engine calls it by name.
        bool ValidateCertificateNative(mrt::Ref<mrt::Array<uint8_t>> certificateData) { return ValidateCertificate(certificateData); }

        void* m_Ptr = nullptr;
        static void Bind(mrt::ClassBuilder<CertificateHandler>& c);
    };
} // namespace VezozEngine::Networking
