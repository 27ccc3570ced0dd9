#pragma once

// VezozEngine.GUIClip: the managed forwards to the current GUI state's clip
// stack, on which groups and scroll views move and clip what they hold.

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Math/Rect.h"
#include "managed/engine/Math/Vector.h"

namespace VezozEngine
{
    class GUIClip final : public mrt::Object
    {
        MRT_CLASS(GUIClip, mrt::Object)
    public:
        // The visible part of the current clip, in its own coordinates.
        static Rect get_visibleRect();
        static void Internal_Push(Rect screenRect, Vector2 scrollOffset, Vector2 renderOffset, bool resetOffset);
        static void Internal_Pop();
        static void Push(Rect screenRect, Vector2 scrollOffset, Vector2 renderOffset, bool resetOffset)
        {
            Internal_Push(screenRect, scrollOffset, renderOffset, resetOffset);
        }
        static void Pop() { Internal_Pop(); }
    };
}
