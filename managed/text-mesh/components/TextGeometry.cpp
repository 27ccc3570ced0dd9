#include "managed/text-mesh/components/TextGeometry.h"

#include <cmath>

#include "Platform/ManagedRuntime/Exception.h"

namespace VezozEngine::TextMesh
{
    int32_t MTX_TextGeometry::FoldedTextHash(const mrt::Ref<mrt::String>& text)
    {
        if (!text)
            mrt::Throw<mrt::NullReferenceException>();
        return FoldedTextHash(text->View());
    }

    int32_t MTX_TextGeometry::HexTextToInt(std::u16string_view text)
    {
        const int32_t n = static_cast<int32_t>(text.size());
        uint32_t sum = 0;
        for (int32_t i = 0; i < n; ++i)
        {
            // The weight is a power of two as a float, truncated; beyond 32
            // bits it no longer fits and counts as 0 (its low word).
            const float weight = std::exp2(static_cast<float>((n - 1 - i) * 4));
            const uint32_t w = weight < 4294967296.0f ? static_cast<uint32_t>(weight) : 0u;
            sum += static_cast<uint32_t>(HexDigitToInt(text[static_cast<size_t>(i)])) * w;
        }
        return static_cast<int32_t>(sum);
    }

    int32_t MTX_TextGeometry::HexTextToInt(const mrt::Ref<mrt::String>& text)
    {
        if (!text)
            mrt::Throw<mrt::NullReferenceException>();
        return HexTextToInt(text->View());
    }
}
