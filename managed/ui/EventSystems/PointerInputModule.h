#pragma once

// The input module base for pointers: one record per pointer id kept across
// frames, raycast each frame, enter and exit as the pointer moves, and the
// press, click, drag and drop steps shared by the concrete modules. The map
// and the press steps are open to subclasses: the game's own module reads
// the record of a finger from the map.

#include <cstdint>

#include "Platform/ManagedRuntime/Dictionary.h"
#include "managed/engine/EngineTypes.h"
#include "managed/ui/EventSystems/BaseInputModule.h"

namespace VezozEngine::UI
{
    class PointerInputModule : public BaseInputModule
    {
        MRT_CLASS(PointerInputModule, BaseInputModule)
    public:
        static constexpr int32_t kMouseLeftId = -1;
        static constexpr int32_t kMouseRightId = -2;
        static constexpr int32_t kMouseMiddleId = -3;

        class MouseButtonEventData : public mrt::Object
        {
            MRT_CLASS(MouseButtonEventData, mrt::Object)
        public:
            PointerEventData::FramePressState buttonState = PointerEventData::FramePressState::Pressed;
            mrt::Ref<PointerEventData> buttonData;

            bool PressedThisFrame() const
            {
                return buttonState == PointerEventData::FramePressState::Pressed ||
                       buttonState == PointerEventData::FramePressState::PressedAndReleased;
            }
            bool ReleasedThisFrame() const
            {
                return buttonState == PointerEventData::FramePressState::Released ||
                       buttonState == PointerEventData::FramePressState::PressedAndReleased;
            }
        };

        class ButtonState : public mrt::Object
        {
            MRT_CLASS(ButtonState, mrt::Object)
        public:
            PointerEventData::InputButton get_button() const { return m_Button; }
            void set_button(PointerEventData::InputButton value) { m_Button = value; }
            mrt::Ref<MouseButtonEventData> get_eventData() const { return m_EventData; }
            void set_eventData(const mrt::Ref<MouseButtonEventData>& value) { m_EventData = value; }

        private:
            PointerEventData::InputButton m_Button = PointerEventData::InputButton::Left;
            mrt::Ref<MouseButtonEventData> m_EventData;
        };

        class MouseState : public mrt::Object
        {
            MRT_CLASS(MouseState, mrt::Object)
        public:
            MouseState();
            bool AnyPressesThisFrame() const;
            bool AnyReleasesThisFrame() const;
            // The entry of the button, appended when there is none.
            mrt::Ref<ButtonState> GetButtonState(PointerEventData::InputButton button);
            void SetButtonState(PointerEventData::InputButton button, PointerEventData::FramePressState stateForMouseButton,
                                const mrt::Ref<PointerEventData>& data);

        private:
            mrt::Ref<mrt::List<mrt::Ref<ButtonState>>> m_TrackedButtons;
        };

        PointerInputModule();
        ~PointerInputModule() override;

        virtual mrt::Ref<MouseState> GetMousePointerEventData() { return GetMousePointerEventData(0); }
        virtual mrt::Ref<MouseState> GetMousePointerEventData(int32_t id);
        virtual void ProcessMove(const mrt::Ref<PointerEventData>& pointerEvent);
        virtual void ProcessDrag(const mrt::Ref<PointerEventData>& pointerEvent);

        bool IsPointerOverGameObject(int32_t pointerId) override;
        mrt::Ref<mrt::String> ToString() const override;

        static void Bind(mrt::ClassBuilder<PointerInputModule>& c);

    protected:
        using PointerMap = mrt::Dictionary<int32_t, mrt::Ref<PointerEventData>>;

        // True when the record was made now.
        bool GetPointerData(int32_t id, mrt::Ref<PointerEventData>& data, bool create);
        void RemovePointerData(const mrt::Ref<PointerEventData>& data);
        mrt::Ref<PointerEventData> GetLastPointerEventData(int32_t id);
        mrt::Ref<PointerEventData> GetTouchPointerEventData(const Touch& input, bool& pressed, bool& released);
        static void CopyFromTo(const mrt::Ref<PointerEventData>& from, const mrt::Ref<PointerEventData>& to);
        PointerEventData::FramePressState StateForMouseButton(int32_t buttonId);
        static bool ShouldStartDrag(Vector2 pressPos, Vector2 currentPos, float threshold, bool useDragThreshold);
        void ClearSelection();
        void DeselectIfSelectionChanged(const mrt::Ref<GameObject>& currentOverGo, const mrt::Ref<BaseEventData>& pointerEvent);

        // The press and release steps of one pointer (the touch form and
        // the mouse form); both remember the record as the last input
        // pointer event.
        virtual void ProcessTouchPress(const mrt::Ref<PointerEventData>& pointerEvent, bool pressed, bool released);
        virtual void ProcessMousePress(const mrt::Ref<MouseButtonEventData>& data);
        // Each direct touch in the engine's order, handled completely; true
        // when there were touches.
        virtual bool ProcessTouchEvents();
        // End-drag to the last pressed record when it is dragging, which is
        // then forgotten: what a module does when focus goes.
        void EndDragOfInputPointerEvent();

        mrt::Ref<PointerMap> m_PointerData;
        mrt::Ref<PointerEventData> m_InputPointerEvent;

    private:
        void PressedBranch(const mrt::Ref<PointerEventData>& pointerEvent, const mrt::Ref<GameObject>& currentOverGo, bool handleEnter);
        void ReleasedBranch(const mrt::Ref<PointerEventData>& pointerEvent, const mrt::Ref<GameObject>& currentOverGo);
        void RaycastInto(const mrt::Ref<PointerEventData>& pointerEvent);

        mrt::Ref<MouseState> m_MouseState;
    };
}
