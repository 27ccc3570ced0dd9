/*
 * Compresses bytes and text with GZip and restores them. CompressString runs through PackText and
 * CompressBytes before the Base64 step, and DecompressString goes back through UnpackText.
 * UnpackText reads the stream itself instead of calling DecompressBytes, so that it can stop at
 * the stored length. Nothing is shared between calls: each opens its own stream and buffers.
 */
#include "game/foundation/core/TextCompression.h"

#include <cstring>
#include <vector>

#include "Platform/ManagedRuntime/Compression.h"
#include "Platform/ManagedRuntime/Convert.h"
#include "Platform/ManagedRuntime/Encoding.h"
#include "Platform/ManagedRuntime/Exception.h"

namespace Game
{
    namespace
    {
        using mrt::IO::Compression::GZipStream;

        constexpr int32_t kReadChunk = 4096;

        mrt::Ref<TextCompression::Bytes> ToArray(const std::vector<uint8_t>& bytes)
        {
            mrt::Ref<TextCompression::Bytes> a = TextCompression::Bytes::New(static_cast<int32_t>(bytes.size()));
            // An empty vector may have a null data pointer, which must not be passed to memcpy
            // even for zero bytes.
            if (!bytes.empty())
                std::memcpy(a->begin(), bytes.data(), bytes.size());
            return a;
        }
    }

    mrt::Ref<TextCompression::Bytes> TextCompression::CompressBytes(const mrt::Ref<Bytes>& bytes)
    {
        if (!bytes)
            mrt::Throw<mrt::ArgumentNullException>("bytes");
        mrt::Ref<GZipStream> gzip = GZipStream::OpenWrite();
        gzip->Write(bytes, 0, bytes->Length());
        // Closing finishes the GZip data, including its trailer, so it has to come before ToArray;
        // otherwise the result could be cut short.
        gzip->Close();
        return gzip->ToArray();
    }

    mrt::Ref<TextCompression::Bytes> TextCompression::DecompressBytes(const mrt::Ref<Bytes>& bytes)
    {
        mrt::Ref<GZipStream> gzip = GZipStream::OpenRead(bytes);
        mrt::Ref<Bytes> chunk = Bytes::New(kReadChunk);
        std::vector<uint8_t> out;
        for (;;)
        {
            // A read may return fewer bytes than asked for. Only zero means the end, and only the
            // first got bytes of the chunk belong to this read.
            int32_t got = gzip->Read(chunk, 0, kReadChunk);
            if (got == 0)
                break;
            // An array holds at most 2^31 - 1 bytes.
            if (out.size() + static_cast<size_t>(got) > static_cast<size_t>(INT32_MAX))
                mrt::Throw<mrt::OutOfMemoryException>("The unpacked data is too long for one array.");
            out.insert(out.end(), chunk->begin(), chunk->begin() + got);
        }
        gzip->Close();
        return ToArray(out);
    }

    mrt::Ref<TextCompression::Bytes> TextCompression::PackText(const mrt::Ref<mrt::String>& text)
    {
        mrt::Ref<Bytes> utf8 = mrt::Encoding::UTF8()->GetBytes(text);
        mrt::Ref<Bytes> gzip = CompressBytes(utf8);
        mrt::Ref<Bytes> packed = Bytes::New(gzip->Length() + 4);
        if (gzip->Length() > 0)
            std::memcpy(packed->begin() + 4, gzip->begin(), static_cast<size_t>(gzip->Length()));
        // The prefix counts UTF-8 bytes, not characters. Shifting makes the byte order independent
        // of the machine: a length of 300 is stored as 44, 1, 0, 0.
        uint32_t length = static_cast<uint32_t>(utf8->Length());
        for (int i = 0; i < 4; ++i)
            (*packed)[i] = static_cast<uint8_t>(length >> (8 * i));
        return packed;
    }

    mrt::Ref<mrt::String> TextCompression::UnpackText(const mrt::Ref<Bytes>& packed)
    {
        if (!packed)
            mrt::Throw<mrt::ArgumentNullException>("packed");
        if (packed->Length() < 4)
            mrt::Throw<mrt::FormatException>("The packed text is too short to hold its length.");
        uint32_t raw = 0;
        for (int i = 0; i < 4; ++i)
            raw |= static_cast<uint32_t>((*packed)[i]) << (8 * i);
        // A prefix with its top bit set turns negative here and is refused by the range check.
        int32_t n = static_cast<int32_t>(raw);
        // The stored length is outside input: it sizes nothing before it is
        // checked, and the data must unpack to exactly that many bytes.
        if (n < 0 || n > kMaxUnpackedBytes)
            mrt::Throw<mrt::FormatException>("The packed text's length is out of range.");

        mrt::Ref<GZipStream> gzip = GZipStream::OpenRead(packed, 4, packed->Length() - 4);
        mrt::Ref<Bytes> chunk = Bytes::New(kReadChunk);
        std::vector<uint8_t> text;
        // Reserves at most 65,536 bytes up front, so a short input that claims 64 MiB takes more
        // memory only as data really arrives.
        text.reserve(static_cast<size_t>(n < kReadChunk * 16 ? n : kReadChunk * 16));
        while (static_cast<int32_t>(text.size()) < n)
        {
            // Asking for no more than the remainder keeps the text from growing past n. With n =
            // 5000 the first read asks for 4096 bytes and, if that is filled, the next for 904.
            int32_t want = n - static_cast<int32_t>(text.size());
            int32_t got = gzip->Read(chunk, 0, want < kReadChunk ? want : kReadChunk);
            // Data that ends early leaves the text short, which the size comparison below reports.
            if (got == 0)
                break;
            text.insert(text.end(), chunk->begin(), chunk->begin() + got);
        }
        // When the text has its full length, one more byte is requested: getting it means the data
        // is longer than the prefix says. For n = 0 the loop is skipped and this is the only read.
        bool sizeDiffers = static_cast<int32_t>(text.size()) != n || gzip->Read(chunk, 0, 1) != 0;
        // The stream is closed before the mismatch is raised, so both outcomes leave it closed.
        gzip->Close();
        if (sizeDiffers)
            mrt::Throw<mrt::FormatException>("The packed text does not unpack to its stored length.");
        return mrt::Encoding::UTF8()->GetString(text.data(), text.size());
    }

    mrt::Ref<mrt::String> TextCompression::CompressString(const mrt::Ref<mrt::String>& text)
    {
        return mrt::Convert::ToBase64String(PackText(text));
    }

    mrt::Ref<mrt::String> TextCompression::DecompressString(const mrt::Ref<mrt::String>& packed)
    {
        return UnpackText(mrt::Convert::FromBase64String(packed));
    }

    void TextCompression::Bind(mrt::ClassBuilder<TextCompression>& c)
    {
        c.Method("CompressBytes", &TextCompression::CompressBytes, {"bytes"});
        c.Method("DecompressBytes", &TextCompression::DecompressBytes, {"bytes"});
        c.Method("CompressString", &TextCompression::CompressString, {"text"});
        c.Method("DecompressString", &TextCompression::DecompressString, {"packed"});
    }

    void RegisterTextCompressionClasses(mrt::Assembly& assembly)
    {
        assembly.Register<TextCompression>("Game", "TextCompression");
    }
}
