#include "managed/engine/VezozWebRequest/WWWTranscoder.h"

#include <cstring>

namespace VezozEngine
{
    namespace
    {
        const char kUpperHex[] = "0123456789ABCDEF";
        const char kLowerHex[] = "0123456789abcdef";

        mrt::Ref<mrt::Array<uint8_t>> ToArray(const std::vector<uint8_t>& bytes)
        {
            mrt::Ref<mrt::Array<uint8_t>> array = mrt::Array<uint8_t>::New((int32_t)bytes.size());
            if (!bytes.empty())
                std::memcpy(array->Data(), bytes.data(), bytes.size());
            return array;
        }

        const uint8_t* BytesOf(const mrt::Ref<mrt::Array<uint8_t>>& array)
        {
            return static_cast<const uint8_t*>(array->Data());
        }

        size_t LengthOf(const mrt::Ref<mrt::Array<uint8_t>>& array) { return (size_t)array->LongLength(); }

        mrt::Ref<mrt::String> AsAscii(const std::vector<uint8_t>& bytes)
        {
            return mrt::String::FromUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        }
    }

    std::vector<uint8_t> WWWTranscoder::EncodeBytes(const uint8_t* input, size_t length, uint8_t escape,
                                                    std::string_view space, std::string_view forbidden, bool upperCase)
    {
        const char* hex = upperCase ? kUpperHex : kLowerHex;
        std::vector<uint8_t> out;
        out.reserve(length * 2);
        for (size_t i = 0; i < length; ++i)
        {
            const uint8_t b = input[i];
            if (b == ' ')
                out.insert(out.end(), space.begin(), space.end());
            else if (b >= 32 && b <= 126 && forbidden.find((char)b) == std::string_view::npos)
                out.push_back(b);
            else
            {
                out.push_back(escape);
                out.push_back((uint8_t)hex[b >> 4]);
                out.push_back((uint8_t)hex[b & 15]);
            }
        }
        return out;
    }

    uint8_t WWWTranscoder::HexPairToByte(const uint8_t* input, size_t offset)
    {
        uint32_t result = 0;
        for (size_t k = 0; k < 2; ++k)
        {
            const uint32_t c = input[offset + k];
            uint32_t d = c;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (c >= 'A' && c <= 'F')
                d = c - 55;
            else if (c >= 'a' && c <= 'f')
                d = c - 87;
            if (d > 15)
                return '?';
            result = (result * 16 + d) & 0xFF;
        }
        return (uint8_t)result;
    }

    std::vector<uint8_t> WWWTranscoder::DecodeBytes(const uint8_t* input, size_t length, uint8_t escape,
                                                    std::string_view space)
    {
        std::vector<uint8_t> out;
        out.reserve(length);
        size_t i = 0;
        while (i < length)
        {
            if (!space.empty() && space.size() <= length - i && std::memcmp(input + i, space.data(), space.size()) == 0)
            {
                out.push_back(' ');
                i += space.size();
            }
            else if (input[i] == escape && i + 2 < length)
            {
                out.push_back(HexPairToByte(input, i + 1));
                i += 3;
            }
            else
                out.push_back(input[i++]);
        }
        return out;
    }

    bool WWWTranscoder::SevenBitClean(const uint8_t* input, size_t length)
    {
        for (size_t i = 0; i < length; ++i)
            if (input[i] < 32 || input[i] > 126)
                return false;
        return true;
    }

    mrt::Ref<mrt::Array<uint8_t>> WWWTranscoder::UrlEncode(const mrt::Ref<mrt::Array<uint8_t>>& bytes)
    {
        return ToArray(EncodeBytes(BytesOf(bytes), LengthOf(bytes), kUrlEscape, kUrlSpace, kUrlForbidden, false));
    }

    mrt::Ref<mrt::Array<uint8_t>> WWWTranscoder::DataEncode(const mrt::Ref<mrt::Array<uint8_t>>& bytes)
    {
        return ToArray(EncodeBytes(BytesOf(bytes), LengthOf(bytes), kUrlEscape, kDataSpace, kUrlForbidden, false));
    }

    mrt::Ref<mrt::String> WWWTranscoder::DataEncode(const mrt::Ref<mrt::String>& text, const mrt::Ref<mrt::Encoding>& encoding)
    {
        const mrt::Ref<mrt::Array<uint8_t>> bytes = encoding->GetBytes(text);
        return AsAscii(EncodeBytes(BytesOf(bytes), LengthOf(bytes), kUrlEscape, kDataSpace, kUrlForbidden, false));
    }

    mrt::Ref<mrt::String> WWWTranscoder::QPEncode(const mrt::Ref<mrt::String>& text, const mrt::Ref<mrt::Encoding>& encoding)
    {
        const mrt::Ref<mrt::Array<uint8_t>> bytes = encoding->GetBytes(text);
        return AsAscii(EncodeBytes(BytesOf(bytes), LengthOf(bytes), kQpEscape, kQpSpace, kQpForbidden, true));
    }

    mrt::Ref<mrt::Array<uint8_t>> WWWTranscoder::UrlDecode(const mrt::Ref<mrt::Array<uint8_t>>& bytes)
    {
        return ToArray(DecodeBytes(BytesOf(bytes), LengthOf(bytes), kUrlEscape, kUrlSpace));
    }

    bool WWWTranscoder::SevenBitClean(const mrt::Ref<mrt::String>& text, const mrt::Ref<mrt::Encoding>& encoding)
    {
        const mrt::Ref<mrt::Array<uint8_t>> bytes = encoding->GetBytes(text);
        return SevenBitClean(BytesOf(bytes), LengthOf(bytes));
    }

    bool WWWTranscoder::SevenBitClean(const mrt::Ref<mrt::Array<uint8_t>>& bytes)
    {
        return SevenBitClean(BytesOf(bytes), LengthOf(bytes));
    }
} // namespace VezozEngine
