#pragma once

// The clickable control: raises its click event on a left click or when the
// event system submits it; a submit shows the pressed look for one fade.

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Events/VezozEvent.h"
#include "managed/ui/Controls/Selectable.h"

namespace VezozEngine::UI
{
    class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler
    {
        MRT_CLASS(Button, Selectable)
    public:
        class ButtonClickedEvent final : public Events::VezozEvent<>
        {
            MRT_CLASS(ButtonClickedEvent, Events::VezozEvent<>)
        };

        Button();

        mrt::Ref<ButtonClickedEvent> get_onClick() const { return m_OnClick; }
        void set_onClick(const mrt::Ref<ButtonClickedEvent>& value) { m_OnClick = value; }

        void OnPointerClick(const mrt::Ref<PointerEventData>& eventData) override;
        void OnSubmit(const mrt::Ref<BaseEventData>& eventData) override;

        static void Bind(mrt::ClassBuilder<Button>& c);

    private:
        void Press();
        // Holds the pressed look until the fade time has passed in whole
        // frames of unscaled time, then shows the current state again.
        mrt::Enumerator OnFinishSubmit();

        mrt::Ref<ButtonClickedEvent> m_OnClick;
    };
}
