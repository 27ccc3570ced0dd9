#pragma once

// Rectangle intersection for rect masks.

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Math/Rect.h"

namespace VezozEngine::UI
{
    class RectMask2D;

    class Clipping final
    {
    public:
        // Touching rectangles give a valid rectangle of zero width or height;
        // disjoint ones the zero rectangle.
        static Rect RectIntersect(Rect a, Rect b);
        // The intersection of every mask's canvas rectangle; valid false and
        // the zero rectangle when it is empty or the list is.
        static Rect FindCullAndClipWorldRect(const mrt::Ref<mrt::List<mrt::Ref<RectMask2D>>>& rectMaskParents, bool& validRect);
    };
}
