#pragma once

// A font asset's pair adjustments: for an ordered pair of character codes,
// how each glyph moves and how its advance changes beside the other. The
// table is the stored form; the font asset turns it into a map keyed by
// `GlyphPairKey` when it builds its glyph dictionary.

#include <cstdint>

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Object.h"
#include "Platform/ManagedRuntime/Reflection.h"

namespace VezozEngine::TextMesh
{
    struct GlyphAdjustment
    {
        float offsetX = 0.0f;
        float offsetY = 0.0f;
        float advanceX = 0.0f;
        float advanceY = 0.0f;

        GlyphAdjustment operator+(const GlyphAdjustment& other) const
        {
            return {offsetX + other.offsetX, offsetY + other.offsetY, advanceX + other.advanceX, advanceY + other.advanceY};
        }
        bool operator==(const GlyphAdjustment& other) const = default;

        static void Bind(mrt::ClassBuilder<GlyphAdjustment>& c);
    };

    // Stored with the older field names "AscII_Left", "AscII_Right" and
    // "XadvanceOffset" accepted for the codes and the legacy offset.
    class GlyphPairRecord final : public mrt::Object
    {
        MRT_CLASS(GlyphPairRecord, mrt::Object)
    public:
        GlyphPairRecord() = default;
        GlyphPairRecord(uint32_t left, uint32_t right, float legacyOffset)
            : m_FirstCode(left), m_SecondCode(right), m_LegacyAdvanceOffset(legacyOffset)
        {
        }
        GlyphPairRecord(uint32_t left, GlyphAdjustment leftAdjustment, uint32_t right, GlyphAdjustment rightAdjustment)
            : m_FirstCode(left), m_FirstAdjustment(leftAdjustment), m_SecondCode(right), m_SecondAdjustment(rightAdjustment)
        {
        }

        uint32_t get_firstCode() const { return m_FirstCode; }
        void set_firstCode(uint32_t value) { m_FirstCode = value; }
        GlyphAdjustment get_firstAdjustment() const { return m_FirstAdjustment; }
        uint32_t get_secondCode() const { return m_SecondCode; }
        void set_secondCode(uint32_t value) { m_SecondCode = value; }
        GlyphAdjustment get_secondAdjustment() const { return m_SecondAdjustment; }
        float get_legacyAdvanceOffset() const { return m_LegacyAdvanceOffset; }
        // The older assets' single offset becomes the left glyph's advance.
        void ConvertLegacyOffset() { m_FirstAdjustment.advanceX = m_LegacyAdvanceOffset; }

        uint32_t m_FirstCode = 0;
        GlyphAdjustment m_FirstAdjustment;
        uint32_t m_SecondCode = 0;
        GlyphAdjustment m_SecondAdjustment;
        float m_LegacyAdvanceOffset = 0.0f;

        static void Bind(mrt::ClassBuilder<GlyphPairRecord>& c);
    };

    // Codes are expected below 65536; larger ones make keys that may
    // coincide (the arithmetic wraps).
    struct GlyphPairKey
    {
        uint32_t left = 0;
        uint32_t right = 0;
        int32_t key = 0;

        GlyphPairKey() = default;
        GlyphPairKey(uint32_t leftCode, uint32_t rightCode)
            : left(leftCode), right(rightCode), key(static_cast<int32_t>(leftCode + (rightCode << 16)))
        {
        }
    };

    class GlyphPairTable final : public mrt::Object
    {
        MRT_CLASS(GlyphPairTable, mrt::Object)
    public:
        using RecordList = mrt::List<mrt::Ref<GlyphPairRecord>>;

        GlyphPairTable();

        const mrt::Ref<RecordList>& get_pairs() const { return m_Pairs; }
        // A record with the last one's codes and legacy offset (codes 0 on
        // an empty table), even though the pair then stands twice.
        void AddCopyOfLast();
        // 0 when added; -1, nothing changed, when the pair is present.
        int32_t AddPair(uint32_t left, GlyphAdjustment leftAdjustment, uint32_t right, GlyphAdjustment rightAdjustment);
        int32_t AddLegacyPair(uint32_t left, uint32_t right, float legacyOffset);
        void RemovePair(uint32_t left, uint32_t right);
        // ArgumentOutOfRangeException outside the list.
        void RemovePairAt(int32_t index);
        // A new list of the same records by first, then second code; stable.
        void SortPairs();

        mrt::Ref<RecordList> m_Pairs;

        static void Bind(mrt::ClassBuilder<GlyphPairTable>& c);

    private:
        int32_t IndexOf(uint32_t left, uint32_t right) const;
    };
}
