/*
 * Small value helpers for the text code. Colour products work on 0 to 255 channels through 0 to 1
 * floats, comparisons scale both sides and compare the truncated integers, and PackUnitPair folds
 * two numbers into one float. All of them are stateless.
 */
#include "managed/text-mesh/components/ValueUtil.h"

#include <algorithm>

#include "Platform/ManagedRuntime/String.h"
#include "managed/ui/Utility/SaturatingToInt.h"

namespace VezozEngine::TextMesh
{
    namespace
    {
        // 128 times 128 gives 64.25, stored as 64; 255 leaves the other channel about unchanged.
        uint8_t Product(uint8_t a, uint8_t b) { return static_cast<uint8_t>(UI::SaturatingToInt(a / 255.0f * b / 255.0f * 255.0f)); }
        // The clamp comes before the narrowing cast, which would otherwise wrap: 200 with tint 1.5
        // is 300 and stays at 255.
        uint8_t Tinted(uint8_t c, float tint) { return static_cast<uint8_t>(UI::SaturatingToInt(std::clamp(c / 255.0f * tint * 255.0f, 0.0f, 255.0f))); }
        // At precision 100, 1.234 and 1.239 both become 123 and match, while 1.241 becomes 124.
        bool SameScaled(float precision, float a, float b) { return UI::SaturatingToInt(a * precision) == UI::SaturatingToInt(b * precision); }
    }

    mrt::Ref<mrt::String> MTX_ValueUtil::CharsToString(const mrt::Ref<mrt::Array<char16_t>>& chars)
    {
        if (!chars)
            return nullptr;
        int32_t n = 0;
        // The length test comes first, so a buffer without a 0 is never read past its end.
        while (n < chars->Length() && (*chars)[n] != 0)
            ++n;
        return mrt::String::New(std::u16string_view(chars->begin(), static_cast<size_t>(n)));
    }

    Color32 MTX_ValueUtil::MultiplyColor32(Color32 a, Color32 b) { return Color32(Product(a.r, b.r), Product(a.g, b.g), Product(a.b, b.b), Product(a.a, b.a)); }

    Color32 MTX_ValueUtil::TintColor32(Color32 c, float tint) { return Color32(Tinted(c.r, tint), Tinted(c.g, tint), Tinted(c.b, tint), Tinted(c.a, tint)); }

    bool MTX_ValueUtil::SameVector3(float precision, Vector3 a, Vector3 b)
    {
        return SameScaled(precision, a.x, b.x) && SameScaled(precision, a.y, b.y) && SameScaled(precision, a.z, b.z);
    }

    bool MTX_ValueUtil::SameQuaternion(float precision, Quaternion a, Quaternion b)
    {
        return SameScaled(precision, a.x, b.x) && SameScaled(precision, a.y, b.y) && SameScaled(precision, a.z, b.z) && SameScaled(precision, a.w, b.w);
    }

    float PackUnitPair(float x, float y)
    {
        // (1, 0.5) gives 511 * 4096 + 255 = 2093311, small enough for a float to hold exactly.
        const double packed = static_cast<double>(UI::SaturatingToInt(static_cast<double>(x) * 511.0)) * 4096.0 + static_cast<double>(UI::SaturatingToInt(static_cast<double>(y) * 511.0));
        return static_cast<float>(packed);
    }
}
