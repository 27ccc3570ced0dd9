/*
 * Counts nested styles, formats extents as text, maps old alignment numbers to new ones and
 * reports colour changes. Add and Remove both find their byte through Counter, so a style it does
 * not know changes nothing and returns 0. The other functions keep no count or state between
 * calls.
 */
#include "managed/text-mesh/core/TextRecords.h"

#include "Platform/ManagedRuntime/Format.h"
#include "Platform/ManagedRuntime/String.h"

namespace VezozEngine::TextMesh
{
    // Expects a single style bit: a combination such as 3 matches no case and gives null.
    uint8_t* MTX_StyleCounts::Counter(int32_t style)
    {
        switch (style)
        {
            case 1: return &bold;
            case 2: return &italic;
            case 4: return &underline;
            case 64: return &strikethrough;
            case 512: return &highlight;
            case 128: return &superscript;
            case 256: return &subscript;
            default: return nullptr;
        }
    }

    uint8_t MTX_StyleCounts::Add(int32_t style)
    {
        uint8_t* counter = Counter(style);
        if (counter == nullptr)
            return 0;
        *counter = static_cast<uint8_t>(*counter + 1);
        return *counter;
    }

    // Stops at 0, so a surplus removal leaves 0 instead of wrapping to 255.
    uint8_t MTX_StyleCounts::Remove(int32_t style)
    {
        uint8_t* counter = Counter(style);
        if (counter == nullptr)
            return 0;
        *counter = *counter < 2 ? 0 : static_cast<uint8_t>(*counter - 1);
        return *counter;
    }

    namespace
    {
        std::u16string Number(float value) { return mrt::FormatFloating(value, true, u"F2"); }

        mrt::Ref<mrt::String> ExtentsText(Vector2 minimum, Vector2 maximum)
        {
            return mrt::Str(u"Min (" + Number(minimum.x) + u", " + Number(minimum.y) + u")   Max (" + Number(maximum.x) + u", " +
                            Number(maximum.y) + u")");
        }
    }

    mrt::Ref<mrt::String> MTX_Extents::ToString() const { return ExtentsText(minimum, maximum); }
    mrt::Ref<mrt::String> MTX_MeshExtents::ToString() const { return ExtentsText(minimum, maximum); }

    int32_t ConvertLegacyAlignment(int32_t oldValue)
    {
        static const int32_t kNew[23] = {258,  260,  264,  513,  514,  516,  520,  1025, 1026, 1028, 1032, 2049,
                                         2050, 2052, 2056, 4097, 4098, 4100, 4104, 8193, 8194, 8196, 8200};
        // Old values start at 1, hence the shift: 1 gives 258, 23 gives 8200, and 0 or 24 gives
        // 257.
        return oldValue >= 1 && oldValue <= 23 ? kNew[oldValue - 1] : 257;
    }

    bool SetColorIfChanged(Color& field, Color value)
    {
        // Compares all four channels exactly, with no tolerance, so a tiny difference still counts
        // as a change.
        if (field.r == value.r && field.g == value.g && field.b == value.b && field.a == value.a)
            return false;
        field = value;
        return true;
    }
}
