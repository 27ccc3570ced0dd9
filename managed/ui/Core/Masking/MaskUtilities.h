#pragma once

// Stencil depths, the canvas that bounds a masking hierarchy, the rect masks
// that clip an element, and the notifications below a mask that changed.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"

namespace VezozEngine
{
    class Component;
    class Transform;
}

namespace VezozEngine::UI
{
    class IClippable;
    class RectMask2D;

    class MaskUtilities final
    {
    public:
        // Every maskable element below the mask's object recalculates its masking.
        static void NotifyStencilStateChanged(const mrt::Ref<Component>& mask);
        // Every clippable element below the mask's object recalculates its clipping.
        static void Notify2DMaskStateChanged(const mrt::Ref<Component>& mask);
        // The nearest canvas with override sorting, else the outermost one.
        static mrt::Ref<Transform> FindRootSortOverrideCanvas(const mrt::Ref<Transform>& start);
        // The number of enabled masks with active graphics on the ancestors,
        // up to and including the stop transform.
        static int32_t GetStencilDepth(const mrt::Ref<Transform>& transform, const mrt::Ref<Transform>& stopAfter);
        static bool IsDescendantOrSelf(const mrt::Ref<Transform>& father, const mrt::Ref<Transform>& child);
        // The nearest active rect mask above the element, unless a canvas
        // with override sorting lies between them.
        static mrt::Ref<RectMask2D> GetRectMaskForClippable(const mrt::Ref<IClippable>& clippable);
        // The rect masks that clip the clipper, outermost first.
        static void GetRectMasksForClip(const mrt::Ref<RectMask2D>& clipper, const mrt::Ref<mrt::List<mrt::Ref<RectMask2D>>>& masks);
    };
}
