#pragma once

// Small UI widgets: a control over one graphic, a ranking row of three
// texts, an icon with a label, a percent progress bar and a value bar. A
// missing required reference raises the null-reference exception.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/common-framework/Core/CommonBehaviour.h"
#include "managed/common-framework/Core/FrameworkComponent.h"
#include "managed/engine/Math/Color.h"
#include "managed/ui/Core/Image.h"
#include "managed/ui/Text/Text.h"

namespace TallowinCommonCore
{
    class GraphicControl : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(GraphicControl, VezozEngine::MonoBehaviour)
    public:
        mrt::Ref<VezozEngine::UI::Graphic> graphic;

        bool get_Enabled() const { return m_Enabled; }
        void set_Enabled(bool value);
        float get_Alpha();
        // Keeps red, green and blue.
        void set_Alpha(float value);

        static void Bind(mrt::ClassBuilder<GraphicControl>& c);

    private:
        bool m_Enabled = false;
    };

    // One line of a ranking.
    class RankingEntry final : public mrt::Object
    {
        MRT_CLASS(RankingEntry, mrt::Object)
    public:
        RankingEntry() = default;
        RankingEntry(int64_t index, mrt::Ref<mrt::String> name, mrt::Ref<mrt::String> value)
            : index(index), name(std::move(name)), value(std::move(value))
        {
        }
        int64_t index = 0;
        mrt::Ref<mrt::String> name;
        mrt::Ref<mrt::String> value;
    };

    class RankingRow : public FrameworkComponent
    {
        MRT_CLASS(RankingRow, FrameworkComponent)
    public:
        // Shown in place of a position for an entry without one.
        static constexpr const char* kNoPosition = "-";

        mrt::Ref<VezozEngine::UI::Text> positionText;
        mrt::Ref<VezozEngine::UI::Text> nameText;
        // May be unset.
        mrt::Ref<VezozEngine::UI::Text> valueText;

        // Positions count from offset; null empties the row.
        void SetEntry(const mrt::Ref<RankingEntry>& entry, int32_t offset);
        void SetColor(VezozEngine::Color colour);

        static void Bind(mrt::ClassBuilder<RankingRow>& c);
    };

    class IconLabel : public FrameworkComponent
    {
        MRT_CLASS(IconLabel, FrameworkComponent)
    public:
        mrt::Ref<VezozEngine::UI::Text> text;
        mrt::Ref<VezozEngine::UI::Image> image;

        void SetIcon(const mrt::Ref<VezozEngine::Sprite>& sprite) { image->set_sprite(sprite); }
        void SetLabel(const mrt::Ref<mrt::String>& label) { text->set_text(label); }

        static void Bind(mrt::ClassBuilder<IconLabel>& c);
    };

    class ProgressBar : public CommonBehaviour
    {
        MRT_CLASS(ProgressBar, CommonBehaviour)
    public:
        // Shown for a progress above zero that would read as 0 percent.
        static constexpr const char* kSmallProgress = "<1";

        // May be unset.
        mrt::Ref<VezozEngine::UI::Text> label;
        mrt::Ref<VezozEngine::UI::Image> fill;
        // May be unset.
        mrt::Ref<VezozEngine::UI::Graphic> background;

        void SetBarVisible(bool visible);
        void SetLabelVisible(bool visible);
        bool get_Enabled() const { return m_Enabled; }
        void set_Enabled(bool value);
        void SetProgress(float fraction) { SetProgress(fraction, mrt::String::Empty()); }
        void SetProgress(float fraction, const mrt::Ref<mrt::String>& suffix);

        static void Bind(mrt::ClassBuilder<ProgressBar>& c);

    private:
        bool m_Enabled = false;
    };

    class ValueBar : public CommonBehaviour
    {
        MRT_CLASS(ValueBar, CommonBehaviour)
    public:
        mrt::Ref<VezozEngine::UI::Text> label;
        mrt::Ref<VezozEngine::UI::Image> fill;
        mrt::Ref<VezozEngine::UI::Graphic> background;

        void SetFillVisible(bool visible);
        void SetBarVisible(bool visible);
        bool get_Enabled() const { return m_Enabled; }
        void set_Enabled(bool value);
        void SetValue(float current, float maximum) { SetValue(current, maximum, mrt::String::Empty()); }
        // The value is lowered to the maximum.
        void SetValue(float current, float maximum, const mrt::Ref<mrt::String>& suffix);

        static void Bind(mrt::ClassBuilder<ValueBar>& c);

    private:
        bool m_Enabled = false;
    };
}
