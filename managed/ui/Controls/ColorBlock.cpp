/*
 * Supplies the default colours, equality, hashing and field binding of the colour record. The
 * typed comparison is the base of the boxed one and of the operators. Equality, hash and binding
 * each name the six fields by hand, so a new field has to be added in all three, and in the
 * defaults as well.
 */
#include "managed/ui/Controls/ColorBlock.h"

#include <bit>

#include "managed/engine/Math/BoxedValue.h"
#include "managed/engine/Scripting/EngineAttributes.h"

namespace VezozEngine::UI
{
    namespace
    {
        // Takes channels on the 0 to 255 scale: 200 becomes 200 / 255, about 0.784.
        constexpr Color FromBytes(float r, float g, float b, float a) { return Color(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f); }
    }

    ColorBlock ColorBlock::get_defaultColorBlock()
    {
        // A fresh block is zero throughout, multiplier included, so each of the six fields has to
        // be set here.
        ColorBlock block;
        block.m_NormalColor = FromBytes(255.0f, 255.0f, 255.0f, 255.0f);
        block.m_HighlightedColor = FromBytes(245.0f, 245.0f, 245.0f, 255.0f);
        block.m_PressedColor = FromBytes(200.0f, 200.0f, 200.0f, 255.0f);
        // The same grey as the pressed colour, but about half transparent: 128 / 255 is roughly
        // 0.502.
        block.m_DisabledColor = FromBytes(200.0f, 200.0f, 200.0f, 128.0f);
        block.m_ColorMultiplier = 1.0f;
        block.m_FadeDuration = 0.1f;
        return block;
    }

    bool ColorBlock::Equals(const ColorBlock& other) const
    {
        return m_NormalColor == other.m_NormalColor && m_HighlightedColor == other.m_HighlightedColor &&
               m_PressedColor == other.m_PressedColor && m_DisabledColor == other.m_DisabledColor &&
               m_ColorMultiplier == other.m_ColorMultiplier && m_FadeDuration == other.m_FadeDuration;
    }

    bool ColorBlock::Equals(const mrt::Ref<mrt::Object>& other) const
    {
        const ColorBlock* block = AsBoxed<ColorBlock>(other);
        // A null block means the object held no boxed colour block, and that counts as unequal.
        return block != nullptr && Equals(*block);
    }

    int32_t ColorBlock::GetHashCode() const
    {
        int32_t hash = m_NormalColor.GetHashCode();
        for (const Color& c : {m_HighlightedColor, m_PressedColor, m_DisabledColor})
            hash = hash * 31 + c.GetHashCode();
        // The two floats enter by their bit pattern, so 0.1 and 0.2 are not both cut to 0.
        hash = hash * 31 + std::bit_cast<int32_t>(m_ColorMultiplier);
        return hash * 31 + std::bit_cast<int32_t>(m_FadeDuration);
    }

    void ColorBlock::Bind(mrt::ClassBuilder<ColorBlock>& c)
    {
        using Former = Serialization::FormerlySerializedAsAttribute;
        c.Serializable();
        c.Field("m_NormalColor", &ColorBlock::m_NormalColor).Private().Attr<SerializeField>().Attr<Former>(mrt::Str("normalColor"));
        // Two former names are accepted, so data saved under either one still loads into this
        // field.
        c.Field("m_HighlightedColor", &ColorBlock::m_HighlightedColor)
            .Private()
            .Attr<SerializeField>()
            .Attr<Former>(mrt::Str("highlightedColor"))
            .Attr<Former>(mrt::Str("m_SelectedColor"));
        c.Field("m_PressedColor", &ColorBlock::m_PressedColor).Private().Attr<SerializeField>().Attr<Former>(mrt::Str("pressedColor"));
        c.Field("m_DisabledColor", &ColorBlock::m_DisabledColor).Private().Attr<SerializeField>().Attr<Former>(mrt::Str("disabledColor"));
        c.Field("m_ColorMultiplier", &ColorBlock::m_ColorMultiplier).Private().Attr<SerializeField>().Attr<RangeAttribute>(1.0f, 5.0f);
        c.Field("m_FadeDuration", &ColorBlock::m_FadeDuration).Private().Attr<SerializeField>().Attr<Former>(mrt::Str("fadeDuration"));
    }
}
