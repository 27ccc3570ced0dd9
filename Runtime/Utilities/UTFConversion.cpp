#include "Runtime/Utilities/UTFConversion.h"

namespace
{
    // Trailing bytes by lead byte; 0xF8..0xFF count 4 and 5 and are never legal.
    constexpr uint8_t kTrailingBytesForUTF8[256] = {
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
        2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5,
    };
    // Removes the marker bits of a sequence of 1 + index bytes in one subtraction.
    constexpr uint32_t kOffsetsFromUTF8[6] = {0x00000000u, 0x00003080u, 0x000E2080u, 0x03C82080u, 0xFA082080u, 0x82082080u};
    constexpr uint8_t kFirstByteMark[7] = {0x00, 0x00, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};

    constexpr uint32_t kReplacementCharacter = 0xFFFD;
    constexpr uint32_t kMaxBMP = 0xFFFF;
    constexpr uint32_t kMaxUTF16 = 0x10FFFF;
    constexpr uint32_t kSurrogateHighStart = 0xD800;
    constexpr uint32_t kSurrogateHighEnd = 0xDBFF;
    constexpr uint32_t kSurrogateLowStart = 0xDC00;
    constexpr uint32_t kSurrogateLowEnd = 0xDFFF;
}

bool IsLegalUTF8(const uint8_t* bytes, int length)
{
    if (length < 1 || length > 4)
        return false;
    const uint8_t* p = bytes + length;
    uint8_t a;
    // Every continuation byte, from the last one down to the second.
    switch (length)
    {
    case 4:
        if ((a = *--p) < 0x80 || a > 0xBF)
            return false;
        [[fallthrough]];
    case 3:
        if ((a = *--p) < 0x80 || a > 0xBF)
            return false;
        [[fallthrough]];
    case 2:
        if ((a = *--p) > 0xBF)
            return false;
        switch (bytes[0])
        {
        case 0xE0: if (a < 0xA0) return false; break;
        case 0xED: if (a > 0x9F) return false; break;
        case 0xF0: if (a < 0x90) return false; break;
        case 0xF4: if (a > 0x8F) return false; break;
        default: if (a < 0x80) return false;
        }
        [[fallthrough]];
    case 1:
        if (bytes[0] >= 0x80 && bytes[0] < 0xC2)
            return false;
    }
    return bytes[0] <= 0xF4;
}

UTFConversionResult ConvertUTF8ToUTF16Core(const uint8_t** sourceCursor, const uint8_t* sourceEnd, UTF16** targetCursor, bool lenient)
{
    const uint8_t* source = *sourceCursor;
    UTF16* target = *targetCursor;
    UTFConversionResult result = kUTFConversionOK;
    while (source < sourceEnd)
    {
        const int trailing = kTrailingBytesForUTF8[*source];
        if (trailing >= sourceEnd - source)
        {
            result = kUTFSourceExhausted;
            break;
        }
        if (!IsLegalUTF8(source, trailing + 1))
        {
            result = kUTFSourceIllegal;
            break;
        }
        uint32_t ch = 0;
        for (int i = 0; i < trailing; ++i)
            ch = (ch + *source++) << 6;
        ch += *source++;
        ch -= kOffsetsFromUTF8[trailing];

        if (ch > kMaxBMP && ch <= kMaxUTF16)
            *target++ = static_cast<UTF16>(kReplacementCharacter);
        else if (ch > kMaxUTF16 || (ch >= kSurrogateHighStart && ch <= kSurrogateLowEnd))
        {
            if (!lenient)
            {
                source -= trailing + 1;
                result = kUTFSourceIllegal;
                break;
            }
            *target++ = static_cast<UTF16>(kReplacementCharacter);
        }
        else
            *target++ = static_cast<UTF16>(ch);
    }
    *sourceCursor = source;
    *targetCursor = target;
    return result;
}

UTFConversionResult ConvertUTF16ToUTF8Core(const UTF16** sourceCursor, const UTF16* sourceEnd, uint8_t** targetCursor, uint8_t* targetEnd,
                                           bool lenient)
{
    const UTF16* source = *sourceCursor;
    uint8_t* target = *targetCursor;
    UTFConversionResult result = kUTFConversionOK;
    while (source < sourceEnd)
    {
        const UTF16* start = source;
        uint32_t ch = *source++;
        if (ch >= kSurrogateHighStart && ch <= kSurrogateHighEnd)
        {
            // A high surrogate as the last unit is encoded alone.
            if (source < sourceEnd)
            {
                const uint32_t low = *source;
                if (low >= kSurrogateLowStart && low <= kSurrogateLowEnd)
                {
                    ch = ((ch - kSurrogateHighStart) << 10) + (low - kSurrogateLowStart) + 0x10000;
                    ++source;
                }
                else if (!lenient)
                {
                    source = start;
                    result = kUTFSourceIllegal;
                    break;
                }
            }
        }
        else if (!lenient && ch >= kSurrogateLowStart && ch <= kSurrogateLowEnd)
        {
            source = start;
            result = kUTFSourceIllegal;
            break;
        }

        int bytes;
        if (ch < 0x80)
            bytes = 1;
        else if (ch < 0x800)
            bytes = 2;
        else if (ch < 0x10000)
            bytes = 3;
        else
            bytes = 4;
        if (bytes > targetEnd - target)
        {
            source = start;
            result = kUTFTargetExhausted;
            break;
        }
        target += bytes;
        for (int i = bytes - 1; i > 0; --i)
        {
            *--target = static_cast<uint8_t>((ch | 0x80) & 0xBF);
            ch >>= 6;
        }
        *--target = static_cast<uint8_t>(ch | kFirstByteMark[bytes]);
        target += bytes;
    }
    *sourceCursor = source;
    *targetCursor = target;
    return result;
}

bool ConvertUTF8ToUTF16(const char* utf8, size_t byteCount, UTF16* out, size_t* unitCount)
{
    const uint8_t* source = reinterpret_cast<const uint8_t*>(utf8);
    UTF16* target = out;
    const UTFConversionResult result = byteCount == 0 ? kUTFConversionOK : ConvertUTF8ToUTF16Core(&source, source + byteCount, &target, true);
    if (result == kUTFSourceIllegal)
    {
        *unitCount = 0;
        return false;
    }
    *unitCount = static_cast<size_t>(target - out);
    return true;
}

bool ConvertUTF16ToUTF8(const UTF16* units, size_t unitCount, char* out, size_t* byteCount)
{
    const UTF16* source = units;
    uint8_t* start = reinterpret_cast<uint8_t*>(out);
    uint8_t* target = start;
    const UTFConversionResult result =
        unitCount == 0 ? kUTFConversionOK : ConvertUTF16ToUTF8Core(&source, source + unitCount, &target, start + 4 * unitCount, true);
    if (result != kUTFConversionOK)
    {
        *byteCount = 0;
        return false;
    }
    *byteCount = static_cast<size_t>(target - start);
    return true;
}
