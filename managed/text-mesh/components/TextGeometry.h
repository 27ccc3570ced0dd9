#pragma once

// The small text utilities of the geometry toolbox: two case tables, the
// name hashes and hexadecimal parsing. The tag-literal matching of the code
// point copies compares units after `MapCaseB`, whose case the literals are
// written in.

#include <cstdint>
#include <string_view>

#include "Platform/ManagedRuntime/String.h"
#include "managed/text-mesh/core/TextHash.h"

namespace VezozEngine::TextMesh
{
    struct MTX_TextGeometry
    {
        // Both tables cover the ASCII range; other units map to themselves.
        static constexpr int32_t kCaseTableLength = 128;

        // To lower case.
        static constexpr char16_t MapCaseA(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }
        // To upper case.
        static constexpr char16_t MapCaseB(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }
        // Code points beyond 16 bits are used as they are.
        static constexpr int32_t MapCaseB(int32_t c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

        static constexpr int32_t SimpleTextHash(std::u16string_view text) { return TextMesh::SimpleTextHash(text); }
        // h = 5381, then (h * 33) XOR the lower-case unit, wrapping.
        static constexpr int32_t FoldedTextHash(std::u16string_view text)
        {
            uint32_t hash = 5381;
            for (char16_t c : text)
                hash = (hash * 33u) ^ static_cast<uint32_t>(MapCaseA(c));
            return static_cast<int32_t>(hash);
        }
        // A null text raises NullReferenceException.
        static int32_t SimpleTextHash(const mrt::Ref<mrt::String>& text) { return TextMesh::SimpleTextHash(text); }
        static int32_t FoldedTextHash(const mrt::Ref<mrt::String>& text);

        // '0'-'9', 'A'-'F', 'a'-'f'; anything else counts as 15.
        static constexpr int32_t HexDigitToInt(int32_t c)
        {
            if (c >= '0' && c <= '9')
                return c - '0';
            if (c >= 'A' && c <= 'F')
                return c - 'A' + 10;
            if (c >= 'a' && c <= 'f')
                return c - 'a' + 10;
            return 15;
        }
        // Digit i weighs 16^(n - 1 - i); the sum wraps in 32 bits. A null
        // text raises NullReferenceException.
        static int32_t HexTextToInt(const mrt::Ref<mrt::String>& text);
        static int32_t HexTextToInt(std::u16string_view text);
    };
}
