/*
 * Works out what a slider or scrollbar does with the current GUI event and returns the value the
 * control should now have. Handle picks a handler by event type: a press starts a drag or a page
 * step, a drag moves the value, a release lets go, and a repaint draws and repeats paging. The
 * handlers share geometry helpers that map between values and pixels. Between events the drag
 * origin lives in the SliderState for the id, while the hot control and the repeat time are global
 * to the GUI.
 */
#include "managed/engine/IMGUI/SliderHandler.h"

#include <algorithm>

#include "managed/engine/IMGUI/Event.h"
#include "managed/engine/IMGUI/GUI.h"
#include "managed/engine/IMGUI/GUIContent.h"
#include "managed/engine/IMGUI/GUIUtility.h"

namespace VezozEngine
{
    namespace
    {
        // Repeat delays in process-clock ticks (100 ns).
        constexpr int64_t kFirstRepeatTicks = 250 * 10000;
        constexpr int64_t kRepeatTicks = 30 * 10000;
    }

    float SliderHandler::Handle()
    {
        // Without both styles there is no geometry to work with, so the value goes back unchanged.
        if (!slider || !thumb)
            return currentValue;
        switch (Event::get_current()->GetTypeForControl(id))
        {
            case EventType::MouseDown: return OnMouseDown();
            case EventType::MouseUp: return OnMouseUp();
            case EventType::MouseDrag: return OnMouseDrag();
            case EventType::Repaint: return OnRepaint();
            default: return currentValue;
        }
    }

    float SliderHandler::OnMouseDown()
    {
        // A slider whose start equals its end is turned away here, before ValuesPerPixel could
        // divide by a zero range.
        mrt::Ref<Event> current = Event::get_current();
        if (!position.Contains(current->get_mousePosition()) || IsEmptySlider())
            return currentValue;
        // Side 0 means that no trough paging is under way; only the paging branch below sets it to
        // 1 or -1.
        GUI::troughPressSide = 0;
        GUIUtility::set_hotControl(id);
        current->Use();
        if (ThumbSelectionRect().Contains(current->get_mousePosition()))
        {
            // The drag starts from the clamped value, but the caller gets its own value back and
            // no change is flagged, since a press on the thumb moves nothing.
            StartDraggingWithValue(Clamp(currentValue));
            return currentValue;
        }
        GUI::set_changed(true);
        if (SupportsPageMovements())
        {
            // Clears a flag left by an earlier drag, so that mouse moves during paging do not drag
            // the thumb.
            State()->isDragging = false;
            GUI::nextRepeatTime = GUI::NowTicks() + kFirstRepeatTicks;
            GUI::troughPressSide = CurrentScrollTroughSide();
            return PageMovementValue();
        }
        // Without paging the thumb jumps to the pointer, and the same press goes on as a drag from
        // there.
        const float value = ValueForCurrentMousePosition();
        StartDraggingWithValue(value);
        return Clamp(value);
    }

    float SliderHandler::OnMouseDrag()
    {
        // The hot control says whose drag this is; a slider that did not take the press must not
        // react.
        if (GUIUtility::get_hotControl() != id)
            return currentValue;
        mrt::Ref<SliderState> state = State();
        if (!state->isDragging)
            return currentValue;
        GUI::set_changed(true);
        Event::get_current()->Use();
        // Measured from the stored origin and not from the last value, so rounding does not build
        // up. With one pixel per unit, a drag begun at value 50 and pixel 57 gives 60 at pixel 67.
        return Clamp(state->dragStartValue + (MousePosition() - state->dragStartPos) / ValuesPerPixel());
    }

    float SliderHandler::OnMouseUp()
    {
        // Giving up the hot control is what ends a drag: isDragging stays set, but OnMouseDrag
        // checks the hot control first.
        if (GUIUtility::get_hotControl() == id)
        {
            Event::get_current()->Use();
            GUIUtility::set_hotControl(0);
        }
        return currentValue;
    }

    float SliderHandler::OnRepaint()
    {
        slider->Draw(position, GUIContent::none(), id);
        // A value outside the range leaves the trough drawn without a thumb.
        if (!IsEmptySlider() && currentValue >= MinValue() && currentValue <= MaxValue())
            thumb->Draw(ThumbRect(), GUIContent::none(), id);
        const Vector2 mouse = Event::get_current()->get_mousePosition();
        if (GUIUtility::get_hotControl() != id || !position.Contains(mouse) || IsEmptySlider())
            return currentValue;
        if (ThumbRect().Contains(mouse))
        {
            // The thumb has reached the pointer: paging ends.
            if (GUI::troughPressSide != 0)
                GUIUtility::set_hotControl(0);
            return currentValue;
        }
        // Reached on each repaint while the trough is held, also while the repeat delay is still
        // running.
        GUI::InternalRepaintEditorWindow();
        const int64_t now = GUI::NowTicks();
        // A drag leaves the pressed side at 0, which CurrentScrollTroughSide does not return, so a
        // drag stops here. Paging also pauses when the pointer is on the other side of the thumb
        // from the press.
        if (now < GUI::nextRepeatTime || CurrentScrollTroughSide() != GUI::troughPressSide)
            return currentValue;
        // Counted from now and not from the missed due time, so a late repaint yields one step,
        // not a burst.
        GUI::nextRepeatTime = now + kRepeatTicks;
        if (SupportsPageMovements())
        {
            State()->isDragging = false;
            GUI::set_changed(true);
            return PageMovementValue();
        }
        return Clamp(currentValue);
    }

    mrt::Ref<SliderState> SliderHandler::State()
    {
        return mrt::Cast<SliderState>(GUIUtility::GetStateObject(mrt::TypeOf<SliderState>::Get()->GetTypeObject(), id));
    }

    void SliderHandler::StartDraggingWithValue(float dragStartValue)
    {
        mrt::Ref<SliderState> state = State();
        state->dragStartPos = MousePosition();
        state->dragStartValue = dragStartValue;
        state->isDragging = true;
    }

    float SliderHandler::MousePosition()
    {
        // Relative to the slider's own corner, along the axis it slides on.
        const Vector2 mouse = Event::get_current()->get_mousePosition();
        return horiz ? mouse.x - position.get_x() : mouse.y - position.get_y();
    }

    float SliderHandler::ValuesPerPixel()
    {
        mrt::Ref<RectOffset> padding = slider->get_padding();
        const float extent = horiz ? position.get_width() - (float)padding->get_horizontal()
                                   : position.get_height() - (float)padding->get_vertical();
        // The quotient is pixels per unit of value, so callers divide a pixel distance by it. A
        // 104-pixel trough without padding, a 4-pixel thumb and a range of 0 to 100 give 1. It is
        // negative when start lies above end.
        return (extent - ThumbSize()) / (end - start);
    }

    float SliderHandler::ThumbSize()
    {
        // A fixed size of 0 counts as unset, and the thumb's padding along the axis is used
        // instead.
        const float fixed = horiz ? thumb->get_fixedWidth() : thumb->get_fixedHeight();
        if (fixed != 0.0f)
            return fixed;
        mrt::Ref<RectOffset> padding = thumb->get_padding();
        return (float)(horiz ? padding->get_horizontal() : padding->get_vertical());
    }

    // The value marks the low end of the visible span, so it stops size short of the top: 0 to 100
    // with size 20 ends at 80.
    float SliderHandler::MaxValue() { return std::max(start, end) - size; }
    float SliderHandler::MinValue() { return std::min(start, end); }

    float SliderHandler::Clamp(float value)
    {
        const float lo = MinValue();
        const float hi = MaxValue();
        return value < lo ? lo : (value > hi ? hi : value);
    }

    Rect SliderHandler::ThumbRect()
    {
        mrt::Ref<RectOffset> padding = slider->get_padding();
        const float v = ValuesPerPixel();
        const float c = Clamp(currentValue);
        const float t = ThumbSize();
        if (horiz)
        {
            if (start < end)
                return Rect(v * (c - start) + position.get_x() + (float)padding->get_left(), position.get_y() + (float)padding->get_top(),
                            v * size + t, position.get_height() - (float)padding->get_vertical());
            // Here v is negative, so subtracting v * size widens the thumb. From 100 down to 0
            // over 100 pixels, with size 20, no padding and a thumb size of 0, value 80 gives an
            // offset of 0 and a width of 20.
            return Rect(v * (c + size - start) + position.get_x() + (float)padding->get_left(), position.get_y(), t - v * size,
                        position.get_height());
        }
        if (start < end)
            return Rect(position.get_x() + (float)padding->get_left(), v * (c - start) + position.get_y() + (float)padding->get_top(),
                        position.get_width() - (float)padding->get_horizontal(), v * size + t);
        return Rect(position.get_x() + (float)padding->get_left(), v * (c + size - start) + position.get_y() + (float)padding->get_top(),
                    position.get_width() - (float)padding->get_horizontal(), t - v * size);
    }

    Rect SliderHandler::ThumbSelectionRect()
    {
        Rect r = ThumbRect();
        const float minSide = 12.0f;
        if (r.get_width() < minSide)
        {
            // The shift needs the old width, so it comes before set_width. A thumb 4 wide at 50
            // becomes 12 wide at 46 and can be pressed up to 58.
            r.set_x(r.get_x() - (minSide - r.get_width()) * 0.5f);
            r.set_width(minSide);
        }
        if (r.get_height() < minSide)
        {
            r.set_y(r.get_y() - (minSide - r.get_height()) * 0.5f);
            r.set_height(minSide);
        }
        return r;
    }

    float SliderHandler::ThumbEndPosition()
    {
        Rect r = ThumbRect();
        return horiz ? r.get_xMax() - position.get_x() : r.get_yMax() - position.get_y();
    }

    int32_t SliderHandler::CurrentScrollTroughSide()
    {
        const Vector2 mouse = Event::get_current()->get_mousePosition();
        Rect r = ThumbRect();
        // Compares with the thumb's near edge only, so a pointer over the thumb also counts as
        // side 1.
        return (horiz ? mouse.x > r.get_x() : mouse.y > r.get_y()) ? 1 : -1;
    }

    float SliderHandler::PageMovementValue()
    {
        const float direction = start > end ? -1.0f : 1.0f;
        // A page is nine tenths of the visible size, so a tenth stays in view. The sign turns with
        // a reversed range, which keeps the thumb moving towards the pointer.
        const float step = 0.9f * size * direction;
        return Clamp(ThumbEndPosition() < MousePosition() ? currentValue + step : currentValue - step);
    }

    float SliderHandler::ValueForCurrentMousePosition()
    {
        Rect r = ThumbRect();
        const float half = (horiz ? r.get_width() : r.get_height()) / 2.0f;
        // With size 0, a 4-pixel thumb, one pixel per unit and start 0, a press at 30 gives 28,
        // and the thumb's middle lands under the pointer.
        return (MousePosition() - half) / ValuesPerPixel() + start - size / 2.0f;
    }

    // A plain slider has size 0 and could not page, since its step would be 0.
    bool SliderHandler::SupportsPageMovements() { return size != 0.0f && GUI::get_usePageScrollbars(); }
}
