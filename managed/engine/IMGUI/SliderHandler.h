#pragma once

// The slider's per-event logic: thumb drag, trough paging with repeat and
// drawing, carried by a value that lives for one call. The drag origin
// survives between events in a SliderState kept under the control id.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/IMGUI/GUIStyle.h"
#include "managed/engine/Math/Rect.h"

namespace VezozEngine
{
    class SliderState final : public mrt::Object
    {
        MRT_CLASS(SliderState, mrt::Object)
    public:
        float dragStartPos = 0.0f;
        float dragStartValue = 0.0f;
        bool isDragging = false;
    };

    struct SliderHandler
    {
        Rect position;
        float currentValue;
        float size;
        float start;
        float end;
        mrt::Ref<GUIStyle> slider;
        mrt::Ref<GUIStyle> thumb;
        bool horiz;
        int32_t id;

        float Handle();

        // The geometry, public for the controls built on it.
        Rect ThumbRect();
        Rect ThumbSelectionRect();
        float Clamp(float value);

    private:
        float OnMouseDown();
        float OnMouseDrag();
        float OnMouseUp();
        float OnRepaint();
        mrt::Ref<SliderState> State();
        void StartDraggingWithValue(float dragStartValue);
        float MousePosition();
        float ValuesPerPixel();
        float ThumbSize();
        float MaxValue();
        float MinValue();
        float PageMovementValue();
        float ValueForCurrentMousePosition();
        float ThumbEndPosition();
        int32_t CurrentScrollTroughSide();
        bool SupportsPageMovements();
        bool IsEmptySlider() const { return start == end; }
    };
}
