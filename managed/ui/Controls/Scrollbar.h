#pragma once

// The scrollbar as the scroll rect sees it: a value and a handle size, both
// 0..1, and an event raised when the value changes. The full control (its
// handle, dragging and navigation) builds on this.

#include "managed/engine/Events/VezozEvent.h"
#include "managed/ui/EventSystems/UIBehaviour.h"

namespace VezozEngine::UI
{
    class Scrollbar : public UIBehaviour
    {
        MRT_CLASS(Scrollbar, UIBehaviour)
    public:
        class ScrollEvent final : public Events::VezozEvent<float>
        {
            MRT_CLASS(ScrollEvent, Events::VezozEvent<float>)
        };

        Scrollbar() : m_OnValueChanged(mrt::New<ScrollEvent>()) {}

        float get_value() const { return m_Value; }
        void set_value(float value) { Set(value, true); }
        void SetValueWithoutNotify(float input) { Set(input, false); }
        float get_size() const { return m_Size; }
        void set_size(float value);
        mrt::Ref<ScrollEvent> get_onValueChanged() const { return m_OnValueChanged; }
        void set_onValueChanged(const mrt::Ref<ScrollEvent>& value) { m_OnValueChanged = value; }

        static void Bind(mrt::ClassBuilder<Scrollbar>& c);

    protected:
        virtual void Set(float input, bool sendCallback);

        float m_Value = 0.0f;
        float m_Size = 0.2f;
        mrt::Ref<ScrollEvent> m_OnValueChanged;
    };
}
