#pragma once

// The name hash of fonts, materials, sprites, styles and tag values:
// hash = (hash * 33) XOR code unit over the UTF-16 text, wrapping; "" is 0.

#include <cstdint>
#include <string_view>

#include "Platform/ManagedRuntime/Exception.h"
#include "Platform/ManagedRuntime/String.h"

namespace VezozEngine::TextMesh
{
    constexpr int32_t SimpleTextHash(std::u16string_view text)
    {
        uint32_t hash = 0;
        for (char16_t c : text)
            hash = (hash * 33u) ^ static_cast<uint32_t>(c);
        return static_cast<int32_t>(hash);
    }

    // An absent name raises NullReferenceException.
    inline int32_t SimpleTextHash(const mrt::Ref<mrt::String>& text)
    {
        if (!text)
            mrt::Throw<mrt::NullReferenceException>();
        return SimpleTextHash(text->View());
    }
}
