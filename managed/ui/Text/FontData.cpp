/*
 * Supplies the default font settings, repairs loaded sizes and describes the record's fields to
 * the serializer. The size limits are applied only after loading, in OnAfterDeserialize; the
 * setters store whatever they are given, so a size of 500 stays until then.
 */
#include "managed/ui/Text/FontData.h"

#include <algorithm>

#include "managed/engine/Scripting/EngineAttributes.h"

namespace VezozEngine::UI
{
    // The font itself stays null, so a caller that needs one has to set it. The sizes 10, 14 and
    // 40 already satisfy the range that loading enforces.
    mrt::Ref<FontData> FontData::get_defaultFontData()
    {
        mrt::Ref<FontData> data = mrt::New<FontData>();
        data->m_FontSize = 14;
        data->m_LineSpacing = 1.0f;
        data->m_FontStyle = static_cast<int32_t>(FontStyle::Normal);
        data->m_BestFit = false;
        data->m_MinSize = 10;
        data->m_MaxSize = 40;
        data->m_Alignment = static_cast<int32_t>(TextAnchor::UpperLeft);
        data->m_HorizontalOverflow = 0;
        data->m_VerticalOverflow = 0;
        data->m_RichText = true;
        data->m_AlignByGeometry = false;
        return data;
    }

    void FontData::OnAfterDeserialize()
    {
        // The font size goes first because it bounds the other two, and once within 0 to 300 it
        // keeps both later clamps' limits in order, as std::clamp requires. Loaded as size 14, min
        // 20, max 10, all three end at 14.
        m_FontSize = std::clamp(m_FontSize, 0, 300);
        m_MinSize = std::clamp(m_MinSize, 0, m_FontSize);
        m_MaxSize = std::clamp(m_MaxSize, m_FontSize, 300);
    }

    void FontData::Bind(mrt::ClassBuilder<FontData>& c)
    {
        using Serialization::FormerlySerializedAsAttribute;
        c.Serializable().Implements<ISerializationCallbackReceiver>();
        // The quoted names are the keys of stored data; the former name lets data saved under
        // "font" still load.
        c.Field("m_Font", &FontData::m_Font).Private().Attr<SerializeField>().Attr<FormerlySerializedAsAttribute>(mrt::Str("font"));
        c.Field("m_FontSize", &FontData::m_FontSize).Private().Attr<SerializeField>().Attr<FormerlySerializedAsAttribute>(
            mrt::Str("fontSize"));
        c.Field("m_FontStyle", &FontData::m_FontStyle).Private().Attr<SerializeField>().Attr<FormerlySerializedAsAttribute>(
            mrt::Str("fontStyle"));
        c.Field("m_BestFit", &FontData::m_BestFit).Private().Attr<SerializeField>();
        c.Field("m_MinSize", &FontData::m_MinSize).Private().Attr<SerializeField>();
        c.Field("m_MaxSize", &FontData::m_MaxSize).Private().Attr<SerializeField>();
        c.Field("m_Alignment", &FontData::m_Alignment).Private().Attr<SerializeField>().Attr<FormerlySerializedAsAttribute>(
            mrt::Str("alignment"));
        c.Field("m_AlignByGeometry", &FontData::m_AlignByGeometry).Private().Attr<SerializeField>();
        c.Field("m_RichText", &FontData::m_RichText).Private().Attr<SerializeField>().Attr<FormerlySerializedAsAttribute>(
            mrt::Str("richText"));
        c.Field("m_HorizontalOverflow", &FontData::m_HorizontalOverflow).Private().Attr<SerializeField>();
        c.Field("m_VerticalOverflow", &FontData::m_VerticalOverflow).Private().Attr<SerializeField>();
        c.Field("m_LineSpacing", &FontData::m_LineSpacing).Private().Attr<SerializeField>();
    }
}
