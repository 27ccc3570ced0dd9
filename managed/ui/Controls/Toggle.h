#pragma once

// The on/off control: flips when clicked or submitted, fades its check mark
// in or out and reports every change with the new value. Toggles that share
// a group keep at most one of them on.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Events/VezozEvent.h"
#include "managed/ui/Controls/Selectable.h"
#include "managed/ui/Core/CanvasUpdateRegistry.h"

namespace VezozEngine::UI
{
    class ToggleGroup;

    class Toggle : public Selectable, public IPointerClickHandler, public ISubmitHandler, public ICanvasElement
    {
        MRT_CLASS(Toggle, Selectable)
    public:
        enum class ToggleTransition : int32_t
        {
            None = 0,
            Fade = 1,
        };

        class ToggleEvent final : public Events::VezozEvent<bool>
        {
            MRT_CLASS(ToggleEvent, Events::VezozEvent<bool>)
        };

        Toggle();
        ~Toggle() override;

        ToggleTransition toggleTransition = ToggleTransition::Fade;
        // The check mark whose alpha shows the value.
        mrt::Ref<Graphic> graphic;
        mrt::Ref<ToggleEvent> onValueChanged;

        mrt::Ref<ToggleGroup> get_group() const;
        void set_group(const mrt::Ref<ToggleGroup>& value);
        bool get_isOn() const { return m_IsOn; }
        void set_isOn(bool value) { Set(value, true); }
        void Set(bool value) { Set(value, true); }

        void OnPointerClick(const mrt::Ref<PointerEventData>& eventData) override;
        void OnSubmit(const mrt::Ref<BaseEventData>& eventData) override;

        // What the canvas update loop asks of an element; a toggle is never
        // queued, so these do nothing.
        void Rebuild(CanvasUpdate) override {}
        void LayoutComplete() override {}
        void GraphicUpdateComplete() override {}
        mrt::Ref<Transform> get_transform() override { return Component::get_transform(); }
        bool IsDestroyed() override { return UIBehaviour::IsDestroyed(); }

        void OnEnable() override;
        void OnDisable() override;
        void Start() override;
        void OnDidApplyAnimationProperties() override;

        static void Bind(mrt::ClassBuilder<Toggle>& c);

    private:
        void SetToggleGroup(const mrt::Ref<ToggleGroup>& newGroup, bool setMemberValue);
        void Set(bool value, bool sendCallback);
        void PlayEffect(bool instant);
        void InternalToggle();

        mrt::Ref<ToggleGroup> m_Group;
        bool m_IsOn = false;
    };

    class ToggleGroup : public UIBehaviour
    {
        MRT_CLASS(ToggleGroup, UIBehaviour)
    public:
        ToggleGroup();

        bool get_allowSwitchOff() const { return m_AllowSwitchOff; }
        void set_allowSwitchOff(bool value) { m_AllowSwitchOff = value; }

        void RegisterToggle(const mrt::Ref<Toggle>& toggle);
        void UnregisterToggle(const mrt::Ref<Toggle>& toggle);
        // Turns every other registered toggle off; an unregistered toggle
        // raises ArgumentException and changes nothing.
        void NotifyToggleOn(const mrt::Ref<Toggle>& toggle);
        bool AnyTogglesOn();
        // The toggles that are on, evaluated as it is stepped: changes made
        // after the call show.
        mrt::Enumerator ActiveToggles();
        void SetAllTogglesOff();

        static void Bind(mrt::ClassBuilder<ToggleGroup>& c);

    protected:
        void OnDestroy() override;

    private:
        void ValidateToggleIsInGroup(const mrt::Ref<Toggle>& toggle);

        bool m_AllowSwitchOff = false;
        mrt::Ref<mrt::List<mrt::Ref<Toggle>>> m_Toggles;
    };
}
