#pragma once

// The input module of touch screens, mice, keyboards and controllers: each
// frame the selected object gets its update event, navigation moves with
// key repeat, submit and cancel go to the selection, then touches are
// processed, and the mouse only in frames without touches. The game's own
// input module derives from it.

#include <cstdint>

#include "managed/ui/EventSystems/PointerInputModule.h"

namespace VezozEngine::UI
{
    class StandaloneInputModule : public PointerInputModule
    {
        MRT_CLASS(StandaloneInputModule, PointerInputModule)
    public:
        // Obsolete in the reflection data: the module handles both.
        enum class InputMode : int32_t
        {
            Mouse = 0,
            Buttons = 1,
        };

        StandaloneInputModule();
        ~StandaloneInputModule() override;

        // Always the mouse: the module handles every device at once.
        InputMode get_inputMode() const { return InputMode::Mouse; }

        // The former name of forceModuleActive, obsolete in the reflection data.
        bool get_allowActivationOnMobileDevice() const { return m_ForceModuleActive; }
        void set_allowActivationOnMobileDevice(bool value) { m_ForceModuleActive = value; }
        bool get_forceModuleActive() const { return m_ForceModuleActive; }
        void set_forceModuleActive(bool value) { m_ForceModuleActive = value; }
        float get_inputActionsPerSecond() const { return m_InputActionsPerSecond; }
        void set_inputActionsPerSecond(float value) { m_InputActionsPerSecond = value; }
        float get_repeatDelay() const { return m_RepeatDelay; }
        void set_repeatDelay(float value) { m_RepeatDelay = value; }
        mrt::Ref<mrt::String> get_horizontalAxis() const { return m_HorizontalAxis; }
        void set_horizontalAxis(const mrt::Ref<mrt::String>& value) { m_HorizontalAxis = value; }
        mrt::Ref<mrt::String> get_verticalAxis() const { return m_VerticalAxis; }
        void set_verticalAxis(const mrt::Ref<mrt::String>& value) { m_VerticalAxis = value; }
        mrt::Ref<mrt::String> get_submitButton() const { return m_SubmitButton; }
        void set_submitButton(const mrt::Ref<mrt::String>& value) { m_SubmitButton = value; }
        mrt::Ref<mrt::String> get_cancelButton() const { return m_CancelButton; }
        void set_cancelButton(const mrt::Ref<mrt::String>& value) { m_CancelButton = value; }

        void UpdateModule() override;
        bool IsModuleSupported() override;
        bool ShouldActivateModule() override;
        void ActivateModule() override;
        void DeactivateModule() override;
        void Process() override;

        mrt::Ref<GameObject> GetCurrentFocusedGameObject() const { return m_CurrentFocusedGameObject; }

        static void Bind(mrt::ClassBuilder<StandaloneInputModule>& c);

    protected:
        // Desktop families lose input with the focus; the phone never does.
        static bool ShouldIgnoreEventsOnNoFocus();
        void ProcessMouseEvent() { ProcessMouseEvent(0); }
        void ProcessMouseEvent(int32_t id);
        bool SendUpdateEventToSelectedObject();
        bool SendMoveEventToSelectedObject();
        bool SendSubmitEventToSelectedObject();
        Vector2 GetRawMoveVector();

    private:
        bool IgnoringInputWithoutFocus();

        float m_PrevActionTime = 0.0f;
        Vector2 m_LastMoveVector{0.0f, 0.0f};
        int32_t m_ConsecutiveMoveCount = 0;
        Vector2 m_LastMousePosition{0.0f, 0.0f};
        Vector2 m_MousePosition{0.0f, 0.0f};
        mrt::Ref<GameObject> m_CurrentFocusedGameObject;

        mrt::Ref<mrt::String> m_HorizontalAxis;
        mrt::Ref<mrt::String> m_VerticalAxis;
        mrt::Ref<mrt::String> m_SubmitButton;
        mrt::Ref<mrt::String> m_CancelButton;
        float m_InputActionsPerSecond = 10.0f;
        float m_RepeatDelay = 0.5f;
        bool m_ForceModuleActive = false;
    };
}
