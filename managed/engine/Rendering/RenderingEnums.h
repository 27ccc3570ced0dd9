#pragma once

// The engine's stencil and colour-mask enumerations with their numeric
// values, as materials store them in integer properties.

#include <cstdint>

namespace VezozEngine::Rendering
{
    enum class StencilOp : int32_t
    {
        Keep = 0,
        Zero = 1,
        Replace = 2,
        IncrementSaturate = 3,
        DecrementSaturate = 4,
        Invert = 5,
        IncrementWrap = 6,
        DecrementWrap = 7,
    };

    enum class CompareFunction : int32_t
    {
        Disabled = 0,
        Never = 1,
        Less = 2,
        Equal = 3,
        LessEqual = 4,
        Greater = 5,
        NotEqual = 6,
        GreaterEqual = 7,
        Always = 8,
    };

    enum class ColorWriteMask : int32_t
    {
        Alpha = 1,
        Blue = 2,
        Green = 4,
        Red = 8,
        All = 15,
    };
}
