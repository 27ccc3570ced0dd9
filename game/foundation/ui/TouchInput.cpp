/*
 * Forwards each question to the engine's Input class and keeps no copy of the answers; IsTouching
 * tests the same count that get_TouchCount returns, so one finger or several give true.
 */
#include "game/foundation/ui/TouchInput.h"

#include "managed/engine/Input/Input.h"

namespace Game
{
    int32_t TouchInput::get_TouchCount() { return VezozEngine::Input::get_touchCount(); }
    bool TouchInput::IsTouching() { return VezozEngine::Input::get_touchCount() > 0; }
    VezozEngine::Vector3 TouchInput::get_PointerPosition() { return VezozEngine::Input::get_mousePosition(); }

    void TouchInput::Bind(mrt::ClassBuilder<TouchInput>& c)
    {
        c.Method("get_TouchCount", &TouchInput::get_TouchCount);
        c.Method("IsTouching", &TouchInput::IsTouching);
        c.Method("get_PointerPosition", &TouchInput::get_PointerPosition);
    }
}
