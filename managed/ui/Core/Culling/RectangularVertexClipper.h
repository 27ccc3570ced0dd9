#pragma once

// Turns a rect transform into a rectangle in a canvas's local space; its
// corner arrays are made once and reused.

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Math/Rect.h"
#include "managed/engine/Math/Vector.h"

namespace VezozEngine
{
    class Canvas;
    class RectTransform;
}

namespace VezozEngine::UI
{
    class RectangularVertexClipper final : public mrt::Object
    {
        MRT_CLASS(RectangularVertexClipper, mrt::Object)
    public:
        RectangularVertexClipper();
        // The zero rectangle without a (live) canvas.
        Rect GetCanvasRect(const mrt::Ref<RectTransform>& t, const mrt::Ref<Canvas>& c);

    private:
        mrt::Ref<mrt::Array<Vector3>> m_WorldCorners;
        mrt::Ref<mrt::Array<Vector3>> m_CanvasCorners;
    };
}
