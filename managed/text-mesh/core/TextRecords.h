#pragma once

// Small values of the text package: the vertex gradient, the counters of
// nested style tags, the extents of a text's geometry, the tweens the
// dropdown fades with and the pools of temporary lists. The tweens, their
// runner and the pools are the UI package's own: the two packages animate
// and pool alike.

#include <cstdint>

#include "managed/engine/Math/Color.h"
#include "managed/engine/Math/Vector.h"
#include "managed/ui/Utility/ObjectPool.h"
#include "managed/ui/Utility/Tweens.h"

namespace mrt
{
    class String;
}

namespace VezozEngine::TextMesh
{
    // The four corner colours a glyph quad is tinted with.
    struct MTX_VertexGradient
    {
        Color topLeft{0.0f, 0.0f, 0.0f, 0.0f};
        Color topRight{0.0f, 0.0f, 0.0f, 0.0f};
        Color bottomLeft{0.0f, 0.0f, 0.0f, 0.0f};
        Color bottomRight{0.0f, 0.0f, 0.0f, 0.0f};

        MTX_VertexGradient() = default;
        explicit MTX_VertexGradient(Color color) : topLeft(color), topRight(color), bottomLeft(color), bottomRight(color) {}
        MTX_VertexGradient(Color topLeftColor, Color topRightColor, Color bottomLeftColor, Color bottomRightColor)
            : topLeft(topLeftColor), topRight(topRightColor), bottomLeft(bottomLeftColor), bottomRight(bottomRightColor)
        {
        }
    };

    // One wrapping 8-bit counter per nestable style, chosen by the style's
    // bit (bold 1, italic 2, underline 4, strikethrough 64, highlight 512,
    // superscript 128, subscript 256); a style stays on while its count is
    // above 0.
    struct MTX_StyleCounts
    {
        uint8_t bold = 0, italic = 0, underline = 0, strikethrough = 0, highlight = 0, superscript = 0, subscript = 0;

        void Clear() { *this = MTX_StyleCounts(); }
        // The new count; 0 for a bit that selects no counter.
        uint8_t Add(int32_t style);
        // Below 2 the count becomes 0, else it drops by one.
        uint8_t Remove(int32_t style);

    private:
        uint8_t* Counter(int32_t style);
    };

    // Two types with one layout: a text's extents and one mesh's.
    struct MTX_Extents
    {
        Vector2 minimum{0.0f, 0.0f};
        Vector2 maximum{0.0f, 0.0f};
        MTX_Extents() = default;
        MTX_Extents(Vector2 min, Vector2 max) : minimum(min), maximum(max) {}
        mrt::Ref<mrt::String> ToString() const;
    };
    struct MTX_MeshExtents
    {
        Vector2 minimum{0.0f, 0.0f};
        Vector2 maximum{0.0f, 0.0f};
        MTX_MeshExtents() = default;
        MTX_MeshExtents(Vector2 min, Vector2 max) : minimum(min), maximum(max) {}
        mrt::Ref<mrt::String> ToString() const;
    };

    // The alignment numbering of older text assets (1 to 23) as the
    // bit-combined alignment values; anything else is top left (257).
    int32_t ConvertLegacyAlignment(int32_t oldValue);

    // False, the field kept, when every component is equal; else stores.
    bool SetColorIfChanged(Color& field, Color value);

    using ColorTween = UI::ColorTween;
    using ColorTweenMode = UI::ColorTweenMode;
    using FloatTween = UI::FloatTween;
    // Runs one float tween at a time as a coroutine of its host.
    using MTX_TweenDriver = UI::TweenRunner<UI::FloatTween>;
    // A second release of the instance on top of the pool is logged and not
    // kept, so no instance is handed out twice.
    template <class T> using MTX_InstancePool = UI::ObjectPool<T>;
    template <class E> using MTX_PooledLists = UI::ListPool<E>;
}
