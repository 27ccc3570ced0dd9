#pragma once

// An element that a rect mask clips: it finds its mask itself, takes the
// mask's canvas-space rectangle for its renderer and culls itself outside.

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Math/Rect.h"

namespace VezozEngine
{
    class GameObject;
    class RectTransform;
}

namespace VezozEngine::UI
{
    class IClippable
    {
    public:
        virtual ~IClippable() = default;
        virtual mrt::Ref<GameObject> get_gameObject() = 0;
        // Find the clipping rect mask again after the mask hierarchy changed.
        virtual void RecalculateClipping() = 0;
        virtual mrt::Ref<RectTransform> get_rectTransform() = 0;
        // Valid false: there is no usable rectangle.
        virtual void Cull(Rect clipRect, bool validRect) = 0;
        virtual void SetClipRect(Rect value, bool validRect) = 0;
    };
}
