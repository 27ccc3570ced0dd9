/*
 * Finds the record of the primary pointer for the panels and keeps multi-finger touches from
 * clicking. The look-up goes from the stored map to the module's last event and then to a fresh
 * record, so its callers get a record in each case.
 */
#include "game/foundation/ui/GameInputModule.h"

#include "managed/engine/Application/Application.h"
#include "managed/ui/EventSystems/BaseInput.h"
#include "managed/ui/EventSystems/EventSystem.h"

namespace Game
{
    namespace VUI = VezozEngine::UI;

    int32_t GameInputModule::PrimaryPointerId() { return VezozEngine::Application::get_isEditor() ? kMouseLeftId : 0; }

    mrt::Ref<VUI::PointerEventData> GameInputModule::GetPointerData()
    {
        const int32_t id = PrimaryPointerId();
        mrt::Ref<VUI::PointerEventData> data;
        if (m_PointerData->TryGetValue(id, data))
            return data;
        if (m_InputPointerEvent && m_InputPointerEvent->pointerId == id)
            return m_InputPointerEvent;
        return mrt::New<VUI::PointerEventData>(get_eventSystem());
    }

    void GameInputModule::ProcessTouchPress(const mrt::Ref<VUI::PointerEventData>& pointerEvent, bool pressed, bool released)
    {
        // Press and release go to the base in two calls, so that the click mark can be cleared
        // between them even when both fall in one frame. Cleared before the press it would be set
        // again, and after the release the click would already be out.
        if (pressed)
            StandaloneInputModule::ProcessTouchPress(pointerEvent, true, false);
        if (get_input()->get_touchCount() > 1)
            pointerEvent->eligibleForClick = false;
        if (released)
            StandaloneInputModule::ProcessTouchPress(pointerEvent, false, true);
    }

    void GameInputModule::Bind(mrt::ClassBuilder<GameInputModule>& c)
    {
        c.Method("GetPointerData", static_cast<mrt::Ref<VUI::PointerEventData> (GameInputModule::*)()>(&GameInputModule::GetPointerData));
    }
}
