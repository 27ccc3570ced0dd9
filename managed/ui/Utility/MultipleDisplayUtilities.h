#pragma once

// Pointer positions corrected for a main display that renders at another
// resolution than the system reports, and for drags on another display than
// the main one.

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Math/Vector.h"

namespace VezozEngine::UI
{
    class PointerEventData;

    class MultipleDisplayUtilities final
    {
    public:
        // The mouse position; outside the rendering area of a main display
        // whose rendering and system heights differ, raised by the difference.
        static Vector2 GetMousePositionRelativeToMainDisplayResolution();
        // The drag's pointer position relative to the display of its press:
        // false (and the position untouched) once the pointer is over another
        // display; the event's own position for a press on display 0.
        static bool GetRelativeMousePositionForDrag(const mrt::Ref<PointerEventData>& eventData, Vector2& position);
    };
}
