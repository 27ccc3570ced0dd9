#pragma once

// Clips the elements below it to its rectangle, intersected with the
// rectangles of the active rect masks above it, without the stencil: once
// per frame, between layout and graphics, it hands the canvas-space
// rectangle to every element registered with it.

#include <vector>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Math/Rect.h"
#include "managed/engine/Math/Vector.h"
#include "managed/engine/Scripting/RectTransform.h"
#include "managed/ui/Core/Culling/IClippable.h"
#include "managed/ui/Core/Culling/ClipperRegistry.h"
#include "managed/ui/Core/Culling/RectangularVertexClipper.h"
#include "managed/ui/Core/Graphic.h"
#include "managed/ui/EventSystems/UIBehaviour.h"

namespace VezozEngine
{
    class Camera;
    class Canvas;
}

namespace VezozEngine::UI
{
    class RectMask2D : public UIBehaviour, public IClipper, public ICanvasRaycastFilter
    {
        MRT_CLASS(RectMask2D, UIBehaviour)
    public:
        RectMask2D();

        mrt::Ref<RectTransform> get_rectTransform();
        // The mask's rectangle in its root-most canvas's space.
        Rect get_canvasRect();

        bool IsRaycastLocationValid(Vector2 sp, const mrt::Ref<Camera>& eventCamera) override;
        void PerformClipping() override;
        void AddClippable(const mrt::Ref<IClippable>& clippable);
        void RemoveClippable(const mrt::Ref<IClippable>& clippable);

        void OnEnable() override;
        void OnDisable() override;
        void OnTransformParentChanged() override;
        void OnCanvasHierarchyChanged() override;

        static void Bind(mrt::ClassBuilder<RectMask2D>& c);

    private:
        mrt::Ref<Canvas> Canvas_();
        Rect RootCanvasRect();

        mrt::Ref<RectangularVertexClipper> m_VertexClipper;
        mrt::Ref<RectTransform> m_RectTransform;
        // In insertion order; each target at most once.
        std::vector<mrt::Ref<IClippable>> m_ClipTargets;
        bool m_ShouldRecalculateClipRects = false;
        mrt::Ref<mrt::List<mrt::Ref<RectMask2D>>> m_Clippers;
        Rect m_LastClipRectCanvasSpace;
        bool m_ForceClip = false;
        mrt::Ref<Canvas> m_Canvas;
        mrt::Ref<mrt::Array<Vector3>> m_Corners;
    };
}
