/*
 * Defines the mouse position query, which does not go straight to Input, and registers a part of
 * the input queries with the runtime by name.
 */
#include "managed/ui/EventSystems/BaseInput.h"

#include "managed/ui/Utility/MultipleDisplayUtilities.h"

namespace VezozEngine::UI
{
    // The position is already relative to the main display, so callers should not convert it
    // again.
    Vector2 BaseInput::get_mousePosition() { return MultipleDisplayUtilities::GetMousePositionRelativeToMainDisplayResolution(); }

    // The IME mode, the composition cursor and GetTouch are left out of this table.
    void BaseInput::Bind(mrt::ClassBuilder<BaseInput>& c)
    {
        c.Method("get_compositionString", &BaseInput::get_compositionString);
        c.Method("get_mousePresent", &BaseInput::get_mousePresent);
        c.Method("GetMouseButtonDown", &BaseInput::GetMouseButtonDown, {"button"});
        c.Method("GetMouseButtonUp", &BaseInput::GetMouseButtonUp, {"button"});
        c.Method("GetMouseButton", &BaseInput::GetMouseButton, {"button"});
        c.Method("get_mousePosition", &BaseInput::get_mousePosition);
        c.Method("get_mouseScrollDelta", &BaseInput::get_mouseScrollDelta);
        c.Method("get_touchSupported", &BaseInput::get_touchSupported);
        c.Method("get_touchCount", &BaseInput::get_touchCount);
        c.Method("GetAxisRaw", &BaseInput::GetAxisRaw, {"axisName"});
        c.Method("GetButtonDown", &BaseInput::GetButtonDown, {"buttonName"});
    }
}
