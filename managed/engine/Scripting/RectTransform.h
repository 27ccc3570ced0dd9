#pragma once

// VezozEngine.RectTransform: a transform with anchors, pivot and size. The
// properties forward to the engine; offsets, corners and edge placement are
// computed here from fresh reads, in single precision.

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Math/Rect.h"
#include "managed/engine/Scripting/GameObject.h"

namespace VezozEngine
{
    class RectTransform final : public Transform
    {
        MRT_CLASS(RectTransform, Transform)
    public:
        enum Edge : int32_t
        {
            Left = 0,
            Right = 1,
            Top = 2,
            Bottom = 3,
        };
        enum Axis : int32_t
        {
            Horizontal = 0,
            Vertical = 1,
        };
        using ReapplyDrivenProperties = mrt::Action<mrt::Ref<RectTransform>>;

        // Listeners run in the order they were added; one that throws stops
        // the rest and the exception reaches the engine's caller.
        static void add_reapplyDrivenProperties(const mrt::Ref<ReapplyDrivenProperties>& value);
        static void remove_reapplyDrivenProperties(const mrt::Ref<ReapplyDrivenProperties>& value);
        // Called by the engine by name.
        static void SendReapplyDrivenProperties(mrt::Ref<RectTransform> driven);

        Rect get_rect();
        Vector2 get_anchorMin();
        void set_anchorMin(Vector2 value);
        Vector2 get_anchorMax();
        void set_anchorMax(Vector2 value);
        Vector2 get_anchoredPosition();
        void set_anchoredPosition(Vector2 value);
        Vector2 get_sizeDelta();
        void set_sizeDelta(Vector2 value);
        Vector2 get_pivot();
        void set_pivot(Vector2 value);
        void set_anchoredPosition3D(Vector3 value);
        void set_offsetMin(Vector2 value);
        void set_offsetMax(Vector2 value);

        // A null array or one of fewer than 4 elements logs an error and is
        // left as it is; elements past the fourth are never written.
        void GetLocalCorners(mrt::Ref<mrt::Array<Vector3>> fourCornersArray);
        void GetWorldCorners(mrt::Ref<mrt::Array<Vector3>> fourCornersArray);
        // An edge above 3 counts as the left edge.
        void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);
        // An axis other than 0 or 1 raises IndexOutOfRangeException and writes nothing.
        void SetSizeWithCurrentAnchors(Axis axis, float size);

        static void Bind(mrt::ClassBuilder<RectTransform>& c);

    private:
        Vector2 GetParentSize();
    };
}
