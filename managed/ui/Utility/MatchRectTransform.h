#pragma once

// Keeps one rectangle transform laid over another (a caret object over the
// text it belongs to): when any of the eight placement values differs, all
// eight are copied, in a fixed order.

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Scripting/RectTransform.h"

namespace VezozEngine::UI
{
    // Local position, rotation and scale, the two anchors, anchored position,
    // size delta and pivot; true when they were copied.
    inline bool MatchRectTransform(const mrt::Ref<RectTransform>& target, const mrt::Ref<RectTransform>& source)
    {
        if (target->get_localPosition() == source->get_localPosition() && target->get_localRotation() == source->get_localRotation() &&
            target->get_localScale() == source->get_localScale() && target->get_anchorMin() == source->get_anchorMin() &&
            target->get_anchorMax() == source->get_anchorMax() && target->get_anchoredPosition() == source->get_anchoredPosition() &&
            target->get_sizeDelta() == source->get_sizeDelta() && target->get_pivot() == source->get_pivot())
            return false;
        target->set_localPosition(source->get_localPosition());
        target->set_localRotation(source->get_localRotation());
        target->set_localScale(source->get_localScale());
        target->set_anchorMin(source->get_anchorMin());
        target->set_anchorMax(source->get_anchorMax());
        target->set_anchoredPosition(source->get_anchoredPosition());
        target->set_sizeDelta(source->get_sizeDelta());
        target->set_pivot(source->get_pivot());
        return true;
    }
}
