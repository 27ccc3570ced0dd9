#pragma once

// The older input module of touches only; without touch support the left
// mouse button stands in for one finger. Obsolete: the standalone module
// does the same work together with navigation.

#include "managed/ui/EventSystems/PointerInputModule.h"

namespace VezozEngine::UI
{
    class TouchInputModule : public PointerInputModule
    {
        MRT_CLASS(TouchInputModule, PointerInputModule)
    public:
        TouchInputModule();
        ~TouchInputModule() override;

        // The former name of forceModuleActive, obsolete in the reflection data.
        bool get_allowActivationOnStandalone() const { return m_ForceModuleActive; }
        void set_allowActivationOnStandalone(bool value) { m_ForceModuleActive = value; }
        bool get_forceModuleActive() const { return m_ForceModuleActive; }
        void set_forceModuleActive(bool value) { m_ForceModuleActive = value; }

        void UpdateModule() override;
        bool IsModuleSupported() override;
        bool ShouldActivateModule() override;
        void Process() override;
        void DeactivateModule() override;
        mrt::Ref<mrt::String> ToString() const override;

        static void Bind(mrt::ClassBuilder<TouchInputModule>& c);

    protected:
        // The mouse plays the finger where touch is not supported.
        bool UseFakeInput();
        void FakeTouches();

    private:
        Vector2 m_LastMousePosition{0.0f, 0.0f};
        Vector2 m_MousePosition{0.0f, 0.0f};
        bool m_ForceModuleActive = false;
    };
}
