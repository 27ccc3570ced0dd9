#pragma once

// What the controls that hold a value along one axis (slider, scrollbar) do
// with a move event: a move along their axis without a neighbour that way
// steps the value, any other direction navigates. In automatic navigation
// the control has no neighbour along its own axis.

#include <cstdint>

#include "managed/ui/Controls/Selectable.h"

namespace VezozEngine::UI
{
    enum class AxisMove
    {
        Step,
        Navigate,
        Nothing,
    };

    // Step: sign is +1 to raise the value, -1 to lower it.
    inline AxisMove ClassifyAxisMove(Selectable& control, MoveDirection direction, int32_t axis, bool reversed, float& sign)
    {
        const bool horizontal = axis == 0;
        switch (direction)
        {
        case MoveDirection::Left:
            if (!horizontal || control.FindSelectableOnLeft())
                return AxisMove::Navigate;
            sign = reversed ? 1.0f : -1.0f;
            return AxisMove::Step;
        case MoveDirection::Right:
            if (!horizontal || control.FindSelectableOnRight())
                return AxisMove::Navigate;
            sign = reversed ? -1.0f : 1.0f;
            return AxisMove::Step;
        case MoveDirection::Up:
            if (horizontal || control.FindSelectableOnUp())
                return AxisMove::Navigate;
            sign = reversed ? -1.0f : 1.0f;
            return AxisMove::Step;
        case MoveDirection::Down:
            if (horizontal || control.FindSelectableOnDown())
                return AxisMove::Navigate;
            sign = reversed ? 1.0f : -1.0f;
            return AxisMove::Step;
        default:
            return AxisMove::Nothing;
        }
    }

    // A new direction with layouts: the control's rectangle turns across its
    // diagonal when the axis changed, then mirrors along the new axis when
    // the reversal changed.
    inline void FlipLayoutForDirection(const mrt::Ref<RectTransform>& rect, int32_t oldAxis, bool oldReverse, int32_t axis, bool reverse)
    {
        if (axis != oldAxis)
            RectTransformUtility::SwapLayoutAxes(rect, true, true);
        if (reverse != oldReverse)
            RectTransformUtility::MirrorLayoutOnAxis(rect, axis, true, true);
    }

    // Whether the finder of a direction on finderAxis has no answer because
    // automatic navigation leaves that axis to the control.
    inline bool AxisOwnsMoves(const Selectable& control, int32_t axis, int32_t finderAxis)
    {
        return control.get_navigation().get_mode() == Navigation::Mode::Automatic && axis == finderAxis;
    }
}
