#pragma once

// What lies under a screen point of a laid-out text: the character, word,
// line or link it hits or lies nearest to, and the caret index a click
// gives. The queries read the component's last layout result and its
// transform and never lay out. Beside them, the small text utilities: two
// case tables, the name hashes and hexadecimal parsing. The tag-literal
// matching of the code point copies compares units after `MapCaseB`, whose
// case the literals are written in.

#include <cstdint>
#include <string_view>

#include "Platform/ManagedRuntime/String.h"
#include "managed/engine/Math/Vector.h"
#include "managed/text-mesh/core/TextHash.h"

namespace VezozEngine
{
    class Camera;
    class RectTransform;
    class Transform;
}

namespace VezozEngine::TextMesh
{
    class MTX_TextBase;

    // A line segment.
    struct PointPair
    {
        Vector3 pointA{0.0f, 0.0f, 0.0f};
        Vector3 pointB{0.0f, 0.0f, 0.0f};
    };

    enum class CaretSide : int32_t
    {
        Left = 1,
        Right = 2,
    };

    struct MTX_TextGeometry
    {
        // ---- queries; the camera may be null (screen-space canvases) ----
        // A point that misses the text's plane is queried as (0, 0, 0).
        static int32_t CaretIndexAt(const mrt::Ref<MTX_TextBase>& component, Vector3 position, const mrt::Ref<Camera>& camera);
        static int32_t CaretIndexAndSideAt(const mrt::Ref<MTX_TextBase>& component, Vector3 position, const mrt::Ref<Camera>& camera,
                                           CaretSide& side);
        static int32_t NearestLineAt(const mrt::Ref<MTX_TextBase>& component, Vector3 position, const mrt::Ref<Camera>& camera);
        static int32_t NearestCharacterOnLineAt(const mrt::Ref<MTX_TextBase>& component, Vector3 position, int32_t line,
                                                const mrt::Ref<Camera>& camera, bool visibleOnly);
        static bool PointInRectTransform(const mrt::Ref<RectTransform>& rect, Vector3 position, const mrt::Ref<Camera>& camera);
        static int32_t CharacterAt(const mrt::Ref<MTX_TextBase>& component, Vector3 position, const mrt::Ref<Camera>& camera, bool visibleOnly);
        static int32_t NearestCharacterAt(const mrt::Ref<MTX_TextBase>& component, Vector3 position, const mrt::Ref<Camera>& camera,
                                          bool visibleOnly);
        static int32_t WordAt(const mrt::Ref<MTX_TextBase>& component, Vector3 position, const mrt::Ref<Camera>& camera);
        static int32_t NearestWordAt(const mrt::Ref<MTX_TextBase>& component, Vector3 position, const mrt::Ref<Camera>& camera);
        static int32_t LineAt(const mrt::Ref<MTX_TextBase>& component, Vector3 position, const mrt::Ref<Camera>& camera);
        static int32_t LinkAt(const mrt::Ref<MTX_TextBase>& component, Vector3 position, const mrt::Ref<Camera>& camera);
        static int32_t NearestLinkAt(const mrt::Ref<MTX_TextBase>& component, Vector3 position, const mrt::Ref<Camera>& camera);

        // ---- geometry ----
        // 0 <= ab.am <= ab.ab and 0 <= bc.bm <= bc.bc.
        static bool PointInParallelogram(Vector3 point, Vector3 a, Vector3 b, Vector3 c);
        // The screen point's ray met with the transform's plane in front of
        // the ray's origin; else false with (0, 0, 0).
        static bool ScreenToPlanePoint(const mrt::Ref<Transform>& transform, Vector2 screenPoint, const mrt::Ref<Camera>& camera,
                                       Vector3& worldPoint);
        // A segment in the plane gives true with the point left at zero.
        static bool SegmentPlaneIntersection(const PointPair& segment, Vector3 planePoint, Vector3 planeNormal, Vector3& point);
        static float SegmentDistanceSquared(Vector3 a, Vector3 b, Vector3 point);

        // ---- text utilities ----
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
