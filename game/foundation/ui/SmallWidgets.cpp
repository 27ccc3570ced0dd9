/*
 * Tints a graphic at start, steps a scrolling target each frame and mirrors a button's text into a
 * second label. The scroller carries state from frame to frame: the last pointer and whether it
 * was touched, so a drag needs two touching frames in a row. Its start position counts only once
 * RememberStart has stored it.
 */
#include "game/foundation/ui/SmallWidgets.h"

#include "Platform/Injection/Injectable.h"
#include "game/foundation/ui/TouchInput.h"
#include "managed/engine/Application/Time.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"

namespace Game
{
    namespace VE = VezozEngine;

    void ConfigColorGraphic::CacheGraphic() { graphic = get_gameObject()->GetComponent<VE::UI::Graphic>(); }

    void ConfigColorGraphic::Start()
    {
        if (!graphic)
            CacheGraphic();
        // Without a graphic the method ends before config is looked at; with one, a null config
        // throws.
        if (!graphic)
            return;
        if (!config)
            mrt::ThrowNullReference();
        graphic->set_color(config->TintColorA);
    }

    void AutoScroller::CacheTarget() { target = get_CachedRectTransform(); }

    void AutoScroller::RememberStart()
    {
        if (!target)
            CacheTarget();
        startPosition = target->get_localPosition();
        hasStart = true;
    }

    // Does nothing until RememberStart has run; until then Update scrolls on without jumping back.
    void AutoScroller::Restart()
    {
        if (hasStart)
            target->set_localPosition(startPosition);
    }

    void AutoScroller::Update()
    {
        if (!target)
            mrt::ThrowNullReference();
        const bool touching = TouchInput::IsTouching();
        // The first touching frame has no earlier pointer to measure from, so it still scrolls by
        // speed. With dragFactor 2, a pointer going from y 100 to 112 in the next frame moves the
        // target by 24.
        if (touching && wasTouching)
        {
            const VE::Vector3 pointer = TouchInput::get_PointerPosition();
            const float dy = pointer.y - lastPointer.y;
            target->set_localPosition(target->get_localPosition() + VE::Vector3(0.0f, dy * dragFactor, 0.0f));
        }
        else
        {
            if (target->get_anchoredPosition().y < 0.0f)
                Restart();
            target->set_localPosition(target->get_localPosition() + VE::Vector3(0.0f, speed * VE::Time::get_deltaTime(), 0.0f));
            // Tested after the step: with a height of 300, a target at 299.5 that moves by 1
            // reaches 300.5 and restarts in the same frame.
            if (target->get_anchoredPosition().y > target->get_sizeDelta().y)
                Restart();
        }
        // Stored last, because the branch above needs the values of the frame before.
        wasTouching = touching;
        if (touching)
            lastPointer = TouchInput::get_PointerPosition();
    }

    void DualLabelButton::OnTextSet(const mrt::Ref<mrt::String>& text)
    {
        ButtonWidget::OnTextSet(text);
        VE::TextMesh::RtlTextSetter::SetCanvasText(secondLabel, text);
    }

    // Switches only the label's text component, but the alternate as a whole object. Both
    // references are checked before either changes, so the throw leaves the button as it was.
    void DualLabelButton::SetAlternate(bool on)
    {
        mrt::Ref<VE::TextMesh::MTX_TextBase> text = get_label();
        if (!text || !alternateObject)
            mrt::ThrowNullReference();
        text->set_enabled(!on);
        alternateObject->SetActive(on);
    }

    void ConfigColorGraphic::Bind(mrt::ClassBuilder<ConfigColorGraphic>& c)
    {
        c.Field("config", &ConfigColorGraphic::config).Attr<injection::InjectAttribute>();
        c.Field("graphic", &ConfigColorGraphic::graphic);
        c.Method("Start", &ConfigColorGraphic::Start);
    }

    void AutoScroller::Bind(mrt::ClassBuilder<AutoScroller>& c)
    {
        c.Field("target", &AutoScroller::target);
        c.Field("speed", &AutoScroller::speed);
        c.Field("dragFactor", &AutoScroller::dragFactor);
        c.Method("Update", &AutoScroller::Update);
        c.Method("Restart", &AutoScroller::Restart);
    }

    void DualLabelButton::Bind(mrt::ClassBuilder<DualLabelButton>& c)
    {
        c.Field("secondLabel", &DualLabelButton::secondLabel);
        c.Field("alternateObject", &DualLabelButton::alternateObject);
        c.Method("SetAlternate", &DualLabelButton::SetAlternate, {"on"});
    }

    void TargetFadingWidget::Bind(mrt::ClassBuilder<TargetFadingWidget>& c) { c.Field("target", &TargetFadingWidget::target); }

    void RegisterSmallWidgetClasses(mrt::Assembly& a)
    {
        a.Register<ConfigColorGraphic>("Game", "ConfigColorGraphic");
        a.Register<AutoScroller>("Game", "AutoScroller");
        a.Register<DualLabelButton>("Game", "DualLabelButton");
        a.Register<TargetFadingWidget>("Game", "TargetFadingWidget");
    }
}
