/*
 * Forwards clip pushes, pops and the visible-rectangle query to the engine's internal calls;
 * rectangles and vectors cross by address, and those addresses are of locals that live only for
 * the call.
 */
#include "managed/engine/IMGUI/GUIClip.h"

#define MRT_ICALL_LIST "managed/engine/InternalCalls/GUIClip.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine
{
    Rect GUIClip::get_visibleRect()
    {
        Rect r = Rect::get_zero();
        icall::GUIClip::get_visibleRect_Injected(&r);
        return r;
    }

    void GUIClip::Internal_Push(Rect screenRect, Vector2 scrollOffset, Vector2 renderOffset, bool resetOffset)
    {
        icall::GUIClip::Internal_Push_Injected(&screenRect, &scrollOffset, &renderOffset, resetOffset);
    }

    void GUIClip::Internal_Pop() { icall::GUIClip::Internal_Pop(); }
}
