/*
 * Carries four animator trigger names as managed strings, read and written through plain accessors
 * with no checks. A setter replaces the name inside the object, so each holder of the same object
 * sees the new name at once while the object's identity stays the same. Nothing here tells a
 * holder that a name has changed.
 */
#pragma once

// The trigger names of the animation transition, one per selection state.
// Shared by reference: a selectable's setter compares it by identity.

#include "Platform/ManagedRuntime/ManagedRuntime.h"

namespace VezozEngine::UI
{
    class AnimationTriggers : public mrt::Object
    {
        MRT_CLASS(AnimationTriggers, mrt::Object)
    public:
        AnimationTriggers();

        mrt::Ref<mrt::String> get_normalTrigger() const { return m_NormalTrigger; }
        void set_normalTrigger(const mrt::Ref<mrt::String>& value) { m_NormalTrigger = value; }
        mrt::Ref<mrt::String> get_highlightedTrigger() const { return m_HighlightedTrigger; }
        void set_highlightedTrigger(const mrt::Ref<mrt::String>& value) { m_HighlightedTrigger = value; }
        mrt::Ref<mrt::String> get_pressedTrigger() const { return m_PressedTrigger; }
        void set_pressedTrigger(const mrt::Ref<mrt::String>& value) { m_PressedTrigger = value; }
        mrt::Ref<mrt::String> get_disabledTrigger() const { return m_DisabledTrigger; }
        void set_disabledTrigger(const mrt::Ref<mrt::String>& value) { m_DisabledTrigger = value; }

        static void Bind(mrt::ClassBuilder<AnimationTriggers>& c);

    private:
        // One reference per selection state: normal, highlighted, pressed and disabled. Null is
        // stored like any other value.
        mrt::Ref<mrt::String> m_NormalTrigger;
        mrt::Ref<mrt::String> m_HighlightedTrigger;
        mrt::Ref<mrt::String> m_PressedTrigger;
        mrt::Ref<mrt::String> m_DisabledTrigger;
    };
}
