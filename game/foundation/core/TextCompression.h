#pragma once

// Packs text or bytes with GZip. A packed text is Base64 of the 4-byte
// little-endian byte length of the text's UTF-8 form followed by the GZip
// data of those bytes.

#include <cstdint>

#include "Platform/ManagedRuntime/Array.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"

namespace Game
{
    class TextCompression final : public mrt::Object
    {
        MRT_CLASS(TextCompression, mrt::Object)
    public:
        using Bytes = mrt::Array<uint8_t>;

        // The largest unpacked text accepted: its length is read before the
        // data, so it is checked before anything is allocated for it.
        static constexpr int32_t kMaxUnpackedBytes = 64 * 1024 * 1024;

        static mrt::Ref<Bytes> CompressBytes(const mrt::Ref<Bytes>& bytes);
        // Everything the GZip data unpacks to.
        static mrt::Ref<Bytes> DecompressBytes(const mrt::Ref<Bytes>& bytes);
        static mrt::Ref<mrt::String> CompressString(const mrt::Ref<mrt::String>& text);
        // Text that is no Base64 or whose length prefix is missing, negative,
        // above the cap or unlike the unpacked size raises FormatException;
        // damaged GZip data raises InvalidDataException.
        static mrt::Ref<mrt::String> DecompressString(const mrt::Ref<mrt::String>& packed);

        // The same two without the Base64 layer: the length prefix and the
        // GZip data.
        static mrt::Ref<Bytes> PackText(const mrt::Ref<mrt::String>& text);
        static mrt::Ref<mrt::String> UnpackText(const mrt::Ref<Bytes>& packed);

        static void Bind(mrt::ClassBuilder<TextCompression>& c);
    };

    void RegisterTextCompressionClasses(mrt::Assembly& assembly);
}
