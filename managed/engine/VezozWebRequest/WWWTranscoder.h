#pragma once

// VezozEngine.WWWTranscoder: byte strings to and from percent-escaped (URL)
// and quoted-printable forms, and the seven-bit test. The byte-level core
// (EncodeBytes, DecodeBytes, HexPairToByte) serves the array operations and
// the form bodies alike.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "Platform/ManagedRuntime/Array.h"
#include "Platform/ManagedRuntime/Encoding.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/String.h"

namespace VezozEngine
{
    class WWWTranscoder final : public mrt::Object
    {
        MRT_CLASS(WWWTranscoder, mrt::Object)
    public:
        WWWTranscoder() = delete;

        // The fixed texts of the escapes; the two forbidden sets are the
        // printable characters each form always escapes.
        static constexpr uint8_t kUrlEscape = '%';
        static constexpr std::string_view kUrlSpace = "+";
        static constexpr std::string_view kDataSpace = "%20";
        static constexpr std::string_view kUrlForbidden = "@&;:<>=?\"'/\\!#%+$,{}|^[]`";
        static constexpr uint8_t kQpEscape = '=';
        static constexpr std::string_view kQpSpace = "_";
        static constexpr std::string_view kQpForbidden = "&;=?\"'%+_";

        // Null arrays raise the null-reference error.
        static mrt::Ref<mrt::Array<uint8_t>> UrlEncode(const mrt::Ref<mrt::Array<uint8_t>>& bytes);
        static mrt::Ref<mrt::Array<uint8_t>> DataEncode(const mrt::Ref<mrt::Array<uint8_t>>& bytes);
        static mrt::Ref<mrt::String> DataEncode(const mrt::Ref<mrt::String>& text, const mrt::Ref<mrt::Encoding>& encoding);
        static mrt::Ref<mrt::String> QPEncode(const mrt::Ref<mrt::String>& text, const mrt::Ref<mrt::Encoding>& encoding);
        static mrt::Ref<mrt::Array<uint8_t>> UrlDecode(const mrt::Ref<mrt::Array<uint8_t>>& bytes);
        static bool SevenBitClean(const mrt::Ref<mrt::String>& text, const mrt::Ref<mrt::Encoding>& encoding);
        static bool SevenBitClean(const mrt::Ref<mrt::Array<uint8_t>>& bytes);

        static std::vector<uint8_t> EncodeBytes(const uint8_t* input, size_t length, uint8_t escape,
                                                std::string_view space, std::string_view forbidden, bool upperCase);
        static std::vector<uint8_t> DecodeBytes(const uint8_t* input, size_t length, uint8_t escape,
                                                std::string_view space);
        // The two characters at offset as one byte; '?' when either is no
        // hexadecimal digit (a byte below 16 counts as its own value).
        static uint8_t HexPairToByte(const uint8_t* input, size_t offset);
        static bool SevenBitClean(const uint8_t* input, size_t length);
    };
} // namespace VezozEngine
