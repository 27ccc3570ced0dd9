/*
 * Maps pointer positions through the sizes and relative coordinates that Display reports.
 */
#include "managed/ui/Utility/MultipleDisplayUtilities.h"

#include "managed/engine/Application/Display.h"
#include "managed/engine/Input/Input.h"
#include "managed/ui/EventSystems/EventData.h"

namespace VezozEngine::UI
{
    Vector2 MultipleDisplayUtilities::GetMousePositionRelativeToMainDisplayResolution()
    {
        Vector3 position = Input::get_mousePosition();
        const mrt::Ref<Display> main = Display::get_main();
        const int32_t renderingHeight = main->get_renderingHeight();
        const int32_t systemHeight = main->get_systemHeight();
        if (renderingHeight != systemHeight)
        {
            // With a rendering height of 600 and a system height of 900, a mouse at (10, -10)
            // becomes (10, 290), while (10, 500) lies inside the area and stays. A position beyond
            // the width alone also has its y raised.
            const float renderingWidth = static_cast<float>(main->get_renderingWidth());
            if (position.y < 0.0f || position.y > static_cast<float>(renderingHeight) || position.x < 0.0f || position.x > renderingWidth)
                position.y += static_cast<float>(systemHeight - renderingHeight);
        }
        return Vector2(position.x, position.y);
    }

    bool MultipleDisplayUtilities::GetRelativeMousePositionForDrag(const mrt::Ref<PointerEventData>& eventData, Vector2& position)
    {
        const int32_t pressDisplayIndex = eventData->pointerPressRaycast.displayIndex;
        const Vector3 relative = Display::RelativeMouseAt(Vector3(eventData->position.x, eventData->position.y, 0.0f));
        // The z of the relative position carries the index of the display under the pointer.
        // Returning here leaves the output argument unwritten.
        if (static_cast<int32_t>(relative.z) != pressDisplayIndex)
            return false;
        position = pressDisplayIndex != 0 ? Vector2(relative.x, relative.y) : eventData->position;
        return true;
    }
}
