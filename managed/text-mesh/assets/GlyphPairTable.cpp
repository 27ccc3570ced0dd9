/*
 * Edits a list of pair records and binds the three types' fields for serialization. Adding a pair
 * or removing one by its codes first asks IndexOf, a linear scan for the ordered pair, so an add
 * costs time in proportion to the table. Records keep the order they were added in until SortPairs
 * puts a sorted list in place of the old one.
 */
#include "managed/text-mesh/assets/GlyphPairTable.h"

#include "managed/engine/Scripting/EngineAttributes.h"

namespace VezozEngine::TextMesh
{
    GlyphPairTable::GlyphPairTable() : m_Pairs(mrt::New<RecordList>()) {}

    void GlyphAdjustment::Bind(mrt::ClassBuilder<GlyphAdjustment>& c)
    {
        c.Serializable();
        c.Field("offsetX", &GlyphAdjustment::offsetX);
        c.Field("offsetY", &GlyphAdjustment::offsetY);
        c.Field("advanceX", &GlyphAdjustment::advanceX);
        c.Field("advanceY", &GlyphAdjustment::advanceY);
    }

    void GlyphPairRecord::Bind(mrt::ClassBuilder<GlyphPairRecord>& c)
    {
        using Serialization::FormerlySerializedAsAttribute;
        c.Serializable();
        // The former name lets assets saved under it still fill this field; without it their codes
        // would not be found.
        c.Field("firstCode", &GlyphPairRecord::m_FirstCode).Private().Attr<SerializeField>().Attr<FormerlySerializedAsAttribute>(mrt::Str("AscII_Left"));
        c.Field("firstAdjustment", &GlyphPairRecord::m_FirstAdjustment).Private().Attr<SerializeField>();
        c.Field("secondCode", &GlyphPairRecord::m_SecondCode).Private().Attr<SerializeField>().Attr<FormerlySerializedAsAttribute>(mrt::Str("AscII_Right"));
        c.Field("secondAdjustment", &GlyphPairRecord::m_SecondAdjustment).Private().Attr<SerializeField>();
        c.Field("legacyAdvanceOffset", &GlyphPairRecord::m_LegacyAdvanceOffset)
            .Private()
            .Attr<SerializeField>()
            .Attr<FormerlySerializedAsAttribute>(mrt::Str("XadvanceOffset"));
    }

    void GlyphPairTable::Bind(mrt::ClassBuilder<GlyphPairTable>& c)
    {
        c.Serializable();
        c.Field("pairs", &GlyphPairTable::m_Pairs).Private().Attr<SerializeField>();
    }

    int32_t GlyphPairTable::IndexOf(uint32_t left, uint32_t right) const
    {
        // Gives the first match or -1. Order counts: a record for (65, 86) does not answer for
        // (86, 65).
        return m_Pairs->FindIndex([&](const mrt::Ref<GlyphPairRecord>& record) {
            return record->m_FirstCode == left && record->m_SecondCode == right;
        });
    }

    void GlyphPairTable::AddCopyOfLast()
    {
        if (m_Pairs->Count() == 0)
        {
            m_Pairs->Add(mrt::New<GlyphPairRecord>(0u, 0u, 0.0f));
            return;
        }
        const mrt::Ref<GlyphPairRecord>& last = (*m_Pairs)[m_Pairs->Count() - 1];
        // This constructor takes no adjustments, so the new record starts with both at zero even
        // where the last one has them set.
        m_Pairs->Add(mrt::New<GlyphPairRecord>(last->m_FirstCode, last->m_SecondCode, last->m_LegacyAdvanceOffset));
    }

    int32_t GlyphPairTable::AddPair(uint32_t left, GlyphAdjustment leftAdjustment, uint32_t right, GlyphAdjustment rightAdjustment)
    {
        if (IndexOf(left, right) >= 0)
            return -1;
        m_Pairs->Add(mrt::New<GlyphPairRecord>(left, leftAdjustment, right, rightAdjustment));
        return 0;
    }

    int32_t GlyphPairTable::AddLegacyPair(uint32_t left, uint32_t right, float legacyOffset)
    {
        if (IndexOf(left, right) >= 0)
            return -1;
        // The offset is only stored here; the adjustments stay zero until ConvertLegacyOffset runs
        // on the record.
        m_Pairs->Add(mrt::New<GlyphPairRecord>(left, right, legacyOffset));
        return 0;
    }

    void GlyphPairTable::RemovePair(uint32_t left, uint32_t right)
    {
        // Takes out the first match only, so a duplicate made by AddCopyOfLast survives one call.
        // An absent pair changes nothing.
        const int32_t index = IndexOf(left, right);
        if (index >= 0)
            m_Pairs->RemoveAt(index);
    }

    void GlyphPairTable::RemovePairAt(int32_t index) { m_Pairs->RemoveAt(index); }

    void GlyphPairTable::SortPairs()
    {
        if (m_Pairs->Count() == 0)
            return;
        mrt::Ref<RecordList> sorted = mrt::New<RecordList>(m_Pairs->Count());
        for (int32_t i = 0; i < m_Pairs->Count(); ++i)
            sorted->Add((*m_Pairs)[i]);
        sorted->Sort([](const mrt::Ref<GlyphPairRecord>& a, const mrt::Ref<GlyphPairRecord>& b) {
            // The second code decides only between equal first codes: (65, 90) comes before (66,
            // 10).
            return a->m_FirstCode != b->m_FirstCode ? a->m_FirstCode < b->m_FirstCode : a->m_SecondCode < b->m_SecondCode;
        });
        // Whoever kept a Ref to the former list still sees the unsorted order.
        m_Pairs = sorted;
    }
}
