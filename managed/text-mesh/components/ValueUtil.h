#pragma once

// Value comparisons and colour products of the text package, and the
// texture-coordinate packing of its mesh generators.

#include <cstdint>

#include "Platform/ManagedRuntime/Array.h"
#include "managed/engine/Math/Color.h"
#include "managed/engine/Math/Quaternion.h"
#include "managed/engine/Math/Vector.h"

namespace mrt
{
    class String;
}

namespace VezozEngine::TextMesh
{
    struct MTX_ValueUtil
    {
        // The characters up to the first 0 (or the end); null gives null.
        static mrt::Ref<mrt::String> CharsToString(const mrt::Ref<mrt::Array<char16_t>>& chars);
        static bool SameColor32(Color32 a, Color32 b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }
        static bool SameColor32Rgb(Color32 a, Color32 b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
        static bool SameColor(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }
        static bool SameColorRgb(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
        // Per channel truncate(a / 255 * b / 255 * 255).
        static Color32 MultiplyColor32(Color32 a, Color32 b);
        // Per channel truncate(clamp(c / 255 * tint * 255, 0, 255)).
        static Color32 TintColor32(Color32 c, float tint);
        // truncate(v * precision) equal per component.
        static bool SameVector3(float precision, Vector3 a, Vector3 b);
        static bool SameQuaternion(float precision, Quaternion a, Quaternion b);
    };

    // truncate(x * 511) * 4096 + truncate(y * 511) in double, one float.
    float PackUnitPair(float x, float y);
}
