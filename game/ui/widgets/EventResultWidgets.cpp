/*
 * Provides a row that shows a label and a value and can swell for a moment, and a tier area that
 * picks random places for points. The row's pulse sets the scale at once and leaves it to Update
 * to count down and restore it.
 */
#include "game/ui/widgets/EventResultWidgets.h"

#include "game/model/company/Company.h"
#include "managed/engine/Application/Time.h"
#include "managed/engine/PlayerPrefs.h"
#include "managed/engine/Math/Rect.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/engine/Scripting/RectTransform.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"

namespace Game
{
    namespace VE = VezozEngine;
    using VE::TextMesh::RtlTextSetter;

    void GainRowWidget::SetTexts(const mrt::Ref<mrt::String>& label, const mrt::Ref<mrt::String>& value)
    {
        if (labelText)
            RtlTextSetter::SetCanvasText(labelText, label);
        SetValueText(value);
    }

    void GainRowWidget::SetValueText(const mrt::Ref<mrt::String>& value)
    {
        // Remembered even when the row has no text component to show it.
        shownValue = value;
        if (valueText)
            RtlTextSetter::SetCanvasText(valueText, value);
    }

    void GainRowWidget::Pulse(float scale, float seconds)
    {
        ++pulses;
        // A new pulse restarts the countdown instead of adding to it. The time must be above 0:
        // with 0, Update returns early and the scale stays enlarged.
        pulseLeft = seconds;
        get_transform()->set_localScale(VE::Vector3(scale, scale, 1));
    }

    void GainRowWidget::Update()
    {
        if (pulseLeft <= 0)
            return;
        // Unscaled time lets the pulse end while the game is paused. With 0.25 seconds and frames
        // of 0.1, the third frame falls below 0 and restores the scale.
        pulseLeft -= VE::Time::get_unscaledDeltaTime();
        if (pulseLeft <= 0)
            get_transform()->set_localScale(VE::Vector3(1, 1, 1));
    }

    void GainRowWidget::Bind(mrt::ClassBuilder<GainRowWidget>& c)
    {
        c.Field("labelText", &GainRowWidget::labelText);
        c.Field("valueText", &GainRowWidget::valueText);
        c.Method("Update", &GainRowWidget::Update);
    }

    void EventTierWidget::Setup(const mrt::Ref<EventOption>& shown) { offer = shown; }

    VE::Vector2 EventTierWidget::RandomPointPosition() const
    {
        if (!area)
            return VE::Vector2(0, 0);
        const VE::Rect r = area->get_rect();
        // The rectangle is relative to the area's pivot, so the anchored position is added
        // afterwards. An area 200 wide with a centred pivot gives x from -100 to 100; anchored at
        // 50, the result lies between -50 and 150.
        const VE::Vector2 at(VE::Random::Range(r.get_x(), r.get_x() + r.get_width()), VE::Random::Range(r.get_y(), r.get_y() + r.get_height()));
        const VE::Vector2 offset = area->get_anchoredPosition();
        return VE::Vector2(at.x + offset.x, at.y + offset.y);
    }

    void EventTierWidget::Bind(mrt::ClassBuilder<EventTierWidget>& c)
    {
        c.Field("area", &EventTierWidget::area);
        c.Field("pointContainer", &EventTierWidget::pointContainer);
        c.Field("pointScale", &EventTierWidget::pointScale);
        c.Field("sideThreshold", &EventTierWidget::sideThreshold);
    }

    void RegisterEventResultWidgetClasses(mrt::Assembly& assembly)
    {
        assembly.Register<GainRowWidget>("Game", "GainRowWidget");
        assembly.Register<EventTierWidget>("Game", "EventTierWidget");
    }
}
