/*
 * Drives small display widgets by passing values on to the texts, images and graphics they refer
 * to. Callers set a value or a visibility and the widget formats it at once; nothing is refreshed
 * per frame. Visibility works on whole game objects, while the Enabled setters work on the
 * components and keep their own flag, so the two do not affect each other's stored state.
 */
#include "managed/common-framework/Ui/Widgets.h"

#include <cmath>
#include <limits>
#include <string>

#include "managed/ui/Utility/SaturatingToInt.h"

namespace TallowinCommonCore
{
    namespace
    {
        // A destroyed engine object can still be referenced, so optional parts are tested with the
        // engine's conversion and not with a plain null check.
        bool Exists(const mrt::Ref<VezozEngine::Object>& o) { return VezozEngine::Object::op_Implicit(o); }

        // The image's clamp lets NaN through: it fills nothing instead.
        void SetFill(const mrt::Ref<VezozEngine::UI::Image>& image, float fraction) { image->set_fillAmount(std::isnan(fraction) ? 0.0f : fraction); }

        mrt::Ref<mrt::String> WithSuffix(const std::u16string& text, const mrt::Ref<mrt::String>& suffix)
        {
            return mrt::String::Concat(mrt::Str(text), suffix);
        }
    }

    void GraphicControl::set_Enabled(bool value)
    {
        // The flag is stored before the graphic is touched, so it has already changed if a missing
        // graphic raises. The getter reports this flag, not the graphic's own state.
        m_Enabled = value;
        graphic->set_enabled(value);
    }

    float GraphicControl::get_Alpha() { return graphic->get_color().a; }

    void GraphicControl::set_Alpha(float value)
    {
        // The colour is a local copy, so the new alpha reaches the graphic only through set_color.
        VezozEngine::Color c = graphic->get_color();
        c.a = value;
        graphic->set_color(c);
    }

    void GraphicControl::Bind(mrt::ClassBuilder<GraphicControl>& c)
    {
        c.Field("graphic", &GraphicControl::graphic);
        c.Field("Enabled", &GraphicControl::m_Enabled);
    }

    void RankingRow::SetEntry(const mrt::Ref<RankingEntry>& entry, int32_t offset)
    {
        if (!entry)
        {
            positionText->set_text(mrt::String::Empty());
            nameText->set_text(mrt::String::Empty());
            valueText->set_text(mrt::String::Empty());
            return;
        }
        // A negative index means no position, and the offset is not applied to it. Index 0 with
        // offset 1 shows "1"; index -1 shows the dash whatever the offset.
        if (entry->index < 0)
            positionText->set_text(mrt::Str(kNoPosition));
        else
        {
            // Wraps to 32 bits as the position's integer does.
            const auto position = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(entry->index) + static_cast<uint64_t>(offset)));
            // Index 2147483647 with offset 1 shows as -2147483648.
            positionText->set_text(mrt::Str(std::to_string(position)));
        }
        nameText->set_text(entry->name);
        if (Exists(valueText))
            valueText->set_text(entry->value);
    }

    void RankingRow::SetColor(VezozEngine::Color colour)
    {
        // Unset texts are skipped, so a row lacking one still colours the others.
        for (const mrt::Ref<VezozEngine::UI::Text>& t : {positionText, nameText, valueText})
            if (Exists(t))
                t->set_color(colour);
    }

    void RankingRow::Bind(mrt::ClassBuilder<RankingRow>& c)
    {
        c.Field("positionText", &RankingRow::positionText);
        c.Field("nameText", &RankingRow::nameText);
        c.Field("valueText", &RankingRow::valueText);
    }

    void IconLabel::Bind(mrt::ClassBuilder<IconLabel>& c)
    {
        c.Field("text", &IconLabel::text);
        c.Field("image", &IconLabel::image);
    }

    void ProgressBar::SetBarVisible(bool visible)
    {
        fill->get_gameObject()->SetActive(visible);
        if (Exists(background))
            background->get_gameObject()->SetActive(visible);
    }

    void ProgressBar::SetLabelVisible(bool visible)
    {
        if (Exists(label))
            label->get_gameObject()->SetActive(visible);
    }

    void ProgressBar::set_Enabled(bool value)
    {
        m_Enabled = value;
        if (Exists(label))
            label->set_enabled(value);
        fill->set_enabled(value);
        if (Exists(background))
            background->set_enabled(value);
    }

    void ProgressBar::SetProgress(float fraction, const mrt::Ref<mrt::String>& suffix)
    {
        // The fill is set before the label is looked at, so a bar without a label still moves.
        SetFill(fill, fraction);
        if (!Exists(label))
            return;
        const double x = fraction;
        // 0.005 shows "<1", while 0 and negative values go on to the percentage. The comparison is
        // made in double, where 0.01f is about 0.0099999998, so it still counts as small.
        if (x > static_cast<double>(std::numeric_limits<float>::denorm_min()) && x <= 0.01)
            label->set_text(mrt::String::Concat(mrt::Str(kSmallProgress), suffix));
        else
        {
            // Rounding down keeps 100 for a full bar: 0.999 reads 99. The label is not held to
            // 100, so 1.5 reads 150.
            const int32_t percent = VezozEngine::UI::SaturatingToInt(std::floor(fraction * 100.0f));
            label->set_text(mrt::String::Concat(mrt::Str(std::to_string(percent)), suffix));
        }
    }

    void ProgressBar::Bind(mrt::ClassBuilder<ProgressBar>& c)
    {
        c.Field("label", &ProgressBar::label);
        c.Field("fill", &ProgressBar::fill);
        c.Field("background", &ProgressBar::background);
        c.Field("Enabled", &ProgressBar::m_Enabled);
    }

    void ValueBar::SetFillVisible(bool visible) { fill->get_gameObject()->SetActive(visible); }

    void ValueBar::SetBarVisible(bool visible)
    {
        fill->get_gameObject()->SetActive(visible);
        background->get_gameObject()->SetActive(visible);
    }

    void ValueBar::set_Enabled(bool value)
    {
        m_Enabled = value;
        label->set_enabled(value);
        fill->set_enabled(value);
    }

    void ValueBar::SetValue(float current, float maximum, const mrt::Ref<mrt::String>& suffix)
    {
        // With 120 of 100 the value becomes 100 and the fill 1; with 30 of 120 the fill is 0.25.
        // If both are 0 the division gives NaN, which SetFill shows as an empty bar.
        const float value = maximum < current ? maximum : current;
        SetFill(fill, value / maximum);
        label->set_text(WithSuffix(mrt::FormatFloating(value, true, u""), suffix));
    }

    void ValueBar::Bind(mrt::ClassBuilder<ValueBar>& c)
    {
        c.Field("label", &ValueBar::label);
        c.Field("fill", &ValueBar::fill);
        c.Field("background", &ValueBar::background);
        c.Field("Enabled", &ValueBar::m_Enabled);
    }
}
