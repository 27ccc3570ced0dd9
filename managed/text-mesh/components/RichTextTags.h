#pragma once

// The rich-text tag scanner: the characters between `<` and `>` go into a
// fixed buffer and are split into up to eight attribute records whose names
// and string values are reduced to integer hashes while they are read, so
// a tag is chosen by comparing one integer. The tag table that applies a
// scanned tag to a text's running state lives with the text base.

#include <cstdint>
#include <string_view>

#include "managed/engine/Math/Color.h"
#include "managed/text-mesh/components/LayoutRecords.h"
#include "managed/text-mesh/core/TextHash.h"

namespace VezozEngine::TextMesh
{
    enum class TagUnit : int32_t
    {
        Pixels = 0,
        EmUnits = 1,
        Percentage = 2,
    };

    // h = 7h + c over the units, wrapping; case-sensitive.
    constexpr int32_t TagNameHash(std::u16string_view name)
    {
        uint32_t hash = 0;
        for (char16_t c : name)
            hash = (hash << 3) - hash + static_cast<uint32_t>(c);
        return static_cast<int32_t>(hash);
    }
    constexpr int32_t TagNameHash(std::string_view name)
    {
        uint32_t hash = 0;
        for (char c : name)
            hash = (hash << 3) - hash + static_cast<uint32_t>(static_cast<unsigned char>(c));
        return static_cast<int32_t>(hash);
    }
    // A value's hash is its name hash of the style and asset lookups.
    constexpr int32_t TagValueHash(std::u16string_view value) { return SimpleTextHash(value); }

    // The hash of every tag and attribute name the table knows, and of the
    // value keywords, as literal constants.
    namespace TagName
    {
#define VZ_TAG_NAME(id, text, hash) inline constexpr int32_t id = hash;
#include "managed/text-mesh/components/RichTextTagNames.inc"
#undef VZ_TAG_NAME
    }
    namespace TagValue
    {
#define VZ_TAG_VALUE(id, text, hash) inline constexpr int32_t id = hash;
#include "managed/text-mesh/components/RichTextValueNames.inc"
#undef VZ_TAG_VALUE
    }

    // The marker of a missing number; a literal -9999 counts as missing.
    inline constexpr float kNoTagNumber = -9999.0f;

    // One scan over a text's parser storage (the tag buffer of 128 units,
    // the 8 attribute records and the no-parse flag); a scan allocates
    // nothing.
    struct MTX_TagScan
    {
        static constexpr int32_t kTagCapacity = 128;
        static constexpr int32_t kAttributeCount = 8;
        static constexpr int32_t kNumberCount = 16;

        char16_t* tagChars;
        TagAttribute* tagAttributes;
        bool* noParseActive;
        // The characters of the tag (the index of its `>`).
        int32_t tagLength = 0;
        TagUnit tagUnit = TagUnit::Pixels;

        enum class ScanResult
        {
            // Malformed, or refused by no-parse mode.
            Rejected,
            // The closing no-parse tag: accepted, nothing more to do.
            Accepted,
            // Split into attributes; the caller chooses the tag.
            Scanned,
        };

        // Scans from startIndex (just after `<`) over chars[0..length) to
        // the closing `>`, whose index goes to endIndex.
        ScanResult Scan(const int32_t* chars, int32_t length, int32_t startIndex, int32_t& endIndex);

        // The value text of an attribute (empty without a value).
        std::u16string_view ValueText(const TagAttribute& attribute) const;
        // A whole tag of the forms #RGB, #RGBA, #RRGGBB, #RRGGBBAA.
        bool IsColorShortcut() const;
    };

    // Parser storage of its own, for scans outside a text component.
    struct MTX_TagBuffers
    {
        char16_t tagChars[MTX_TagScan::kTagCapacity] = {};
        TagAttribute tagAttributes[MTX_TagScan::kAttributeCount];
        float tagNumbers[MTX_TagScan::kNumberCount] = {};
        bool noParseActive = false;

        MTX_TagScan View() { return MTX_TagScan{tagChars, tagAttributes, &noParseActive}; }
    };

    // A colour from a whole tag by its length (#RGB .. #RRGGBBAA, or the
    // same after "color="); other lengths give opaque white. tagChars holds
    // at least tagLength units.
    Color32 ParseHexColor(const char16_t* tagChars, int32_t tagLength);
    // A #RRGGBB or #RRGGBBAA value; other lengths give opaque white.
    Color32 ParseHexColorAt(const char16_t* tagChars, int32_t start, int32_t length);
    // The number in tagChars[start .. start + length); kNoTagNumber when
    // start is 0. lastIndex is the end, or the comma that ended the number
    // (or the space after it).
    float ParseTagNumber(const char16_t* tagChars, int32_t start, int32_t length, int32_t& lastIndex);
    float ParseTagNumber(const char16_t* tagChars, int32_t start, int32_t length);
    // Comma-separated numbers into values (room for 16; further numbers
    // are ignored); returns how many were stored.
    int32_t ParseTagNumberList(const char16_t* tagChars, int32_t start, int32_t length, float* values);
}
