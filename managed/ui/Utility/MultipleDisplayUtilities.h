#pragma once

// Pointer positions corrected for a main display that renders at another
// resolution than the system reports.

#include "managed/engine/Math/Vector.h"

namespace VezozEngine::UI
{
    class MultipleDisplayUtilities final
    {
    public:
        // The mouse position; outside the rendering area of a main display
        // whose rendering and system heights differ, raised by the difference.
        static Vector2 GetMousePositionRelativeToMainDisplayResolution();
    };
}
