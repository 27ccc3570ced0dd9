/*
 * Measures and places children in a single row or column, with isVertical telling which.
 * CalcAlongAxis stores the group's minimum, preferred and flexible totals for an axis, and
 * SetChildrenAlongAxis reads them back to share out the real size, so it must run second for that
 * axis. Both take child sizes from GetChildSizes with the same switches; otherwise the totals
 * would not match the children being placed. Along the line sizes add up, and across it the
 * largest child counts.
 */
#include "managed/ui/Layout/HorizontalOrVerticalLayoutGroup.h"

#include "managed/engine/Math/Mathf.h"
#include "managed/ui/Layout/LayoutUtility.h"

namespace VezozEngine::UI
{
    namespace
    {
        // a when a > b, else b: a NaN on the left loses.
        float Larger(float a, float b) { return a > b ? a : b; }
    }

    void HorizontalOrVerticalLayoutGroup::GetChildSizes(const mrt::Ref<RectTransform>& child, int32_t axis, bool controlSize,
                                                        bool childForceExpand, float& min, float& preferred, float& flexible)
    {
        if (!controlSize)
        {
            // A child whose size is not controlled counts with its present size as both minimum
            // and preferred, so it neither shrinks nor grows by itself.
            min = child->get_sizeDelta()[axis];
            preferred = min;
            flexible = 0.0f;
        }
        else
        {
            min = LayoutUtility::GetMinSize(child, axis);
            preferred = LayoutUtility::GetPreferredSize(child, axis);
            flexible = LayoutUtility::GetFlexibleSize(child, axis);
        }
        // Applies to uncontrolled children too: they get a share of the spare room as a wider
        // slot, while their own size stays.
        if (childForceExpand)
            flexible = Mathf::Max(flexible, 1.0f);
    }

    void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int32_t axis, bool isVertical)
    {
        const float combinedPadding = static_cast<float>(axis == 0 ? m_Padding->get_horizontal() : m_Padding->get_vertical());
        const bool controlSize = axis == 0 ? m_ChildControlWidth : m_ChildControlHeight;
        const bool childForceExpandSize = axis == 0 ? m_ChildForceExpandWidth : m_ChildForceExpandHeight;

        float totalMin = combinedPadding;
        float totalPreferred = combinedPadding;
        float totalFlexible = 0.0f;

        // True when the axis runs across the line: a horizontal group on axis 1, or a vertical
        // group on axis 0. Equal values cancel, so a vertical group on axis 1 gives false.
        const bool alongOtherAxis = isVertical ^ (axis == 1);
        const int32_t count = m_RectChildren->Count();
        for (int32_t i = 0; i < count; ++i)
        {
            float min, preferred, flexible;
            GetChildSizes((*m_RectChildren)[i], axis, controlSize, childForceExpandSize, min, preferred, flexible);
            if (alongOtherAxis)
            {
                // Padding is added per child because the totals already start at the padding; an
                // empty group therefore reports just its padding.
                totalMin = Larger(min + combinedPadding, totalMin);
                totalPreferred = Larger(preferred + combinedPadding, totalPreferred);
                totalFlexible = Larger(flexible, totalFlexible);
            }
            else
            {
                totalMin += min + m_Spacing;
                totalPreferred += preferred + m_Spacing;
                totalFlexible += flexible;
            }
        }
        // The loop adds a gap after every child, so the last one comes off: three children of 50
        // with spacing 10 and padding 20 make 20 + 180 - 10 = 190. An empty group added no gap and
        // must not lose one.
        if (!alongOtherAxis && count > 0)
        {
            totalMin -= m_Spacing;
            totalPreferred -= m_Spacing;
        }
        // A child may report a preferred size below its minimum. Raising the total here keeps the
        // divisor of the interpolation in SetChildrenAlongAxis from going negative.
        totalPreferred = Larger(totalMin, totalPreferred);
        SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
    }

    void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int32_t axis, bool isVertical)
    {
        const float size = get_rectTransform()->get_rect().get_size()[axis];
        const bool controlSize = axis == 0 ? m_ChildControlWidth : m_ChildControlHeight;
        const bool childForceExpandSize = axis == 0 ? m_ChildForceExpandWidth : m_ChildForceExpandHeight;
        const float alignmentOnAxis = GetAlignmentOnAxis(axis);
        const float combinedPadding = static_cast<float>(axis == 0 ? m_Padding->get_horizontal() : m_Padding->get_vertical());
        const bool alongOtherAxis = isVertical ^ (axis == 1);

        if (alongOtherAxis)
        {
            const float innerSize = size - combinedPadding;
            for (int32_t i = 0; i < m_RectChildren->Count(); ++i)
            {
                const mrt::Ref<RectTransform> child = (*m_RectChildren)[i];
                float min, preferred, flexible;
                GetChildSizes(child, axis, controlSize, childForceExpandSize, min, preferred, flexible);
                // Below min gives min, else above the upper bound gives it.
                const float upper = flexible > 0.0f ? size : preferred;
                // Each child is fitted on its own across the line. With an inner size of 180, a
                // minimum of 50 and a preferred size of 100, a child without flexible size gets
                // 100 and a flexible one the full 180.
                float requiredSpace = innerSize;
                if (requiredSpace < min)
                    requiredSpace = min;
                else if (requiredSpace > upper)
                    requiredSpace = upper;
                const float startOffset = GetStartOffset(axis, requiredSpace);
                if (controlSize)
                    SetChildAlongAxis(child, axis, startOffset, requiredSpace);
                else
                {
                    // The child keeps its size and is only shifted inside its slot: a slot of 100,
                    // a child of 60 and an alignment of 0.5 give an offset of 20.
                    const float offsetInCell = (requiredSpace - child->get_sizeDelta()[axis]) * alignmentOnAxis;
                    SetChildAlongAxis(child, axis, startOffset + offsetInCell);
                }
            }
            return;
        }

        float pos = static_cast<float>(axis == 0 ? m_Padding->get_left() : m_Padding->get_top());
        const float totalMin = GetTotalMinSize(axis);
        const float totalPreferred = GetTotalPreferredSize(axis);
        const float totalFlexible = GetTotalFlexibleSize(axis);
        // Alignment matters along the line only when room is left and no child will take it.
        // Padding is subtracted because GetStartOffset is given the content's size alone, as in
        // the branch above.
        if (totalFlexible == 0.0f && totalPreferred < size)
            pos = GetStartOffset(axis, totalPreferred - combinedPadding);

        // Says how far the children move from minimum to preferred size: with totals of 200 and
        // 300 and a size of 250 it is 0.5. Equal totals leave it at 0, which avoids dividing zero
        // by zero.
        float minMaxLerp = 0.0f;
        if (totalMin != totalPreferred)
            minMaxLerp = Mathf::Clamp01((size - totalMin) / (totalPreferred - totalMin));
        // Room beyond the preferred total, per unit of flexible size: size 400, preferred 300 and
        // flexible 2 give 50 for each unit. It stays 0 until the preferred total is exceeded.
        float itemFlexibleMultiplier = 0.0f;
        if (size > totalPreferred && totalFlexible > 0.0f)
            itemFlexibleMultiplier = (size - totalPreferred) / totalFlexible;

        for (int32_t i = 0; i < m_RectChildren->Count(); ++i)
        {
            const mrt::Ref<RectTransform> child = (*m_RectChildren)[i];
            float min, preferred, flexible;
            GetChildSizes(child, axis, controlSize, childForceExpandSize, min, preferred, flexible);
            // When the group is smaller than its minimum total both factors are 0, so children
            // keep their minimum size and run past the end.
            const float childSize = min + (preferred - min) * minMaxLerp + flexible * itemFlexibleMultiplier;
            if (controlSize)
                SetChildAlongAxis(child, axis, pos, childSize);
            else
            {
                const float offsetInCell = (childSize - child->get_sizeDelta()[axis]) * alignmentOnAxis;
                SetChildAlongAxis(child, axis, pos + offsetInCell);
            }
            // Advances by the slot and not by the child's own size, so an uncontrolled child does
            // not pull the following ones out of place.
            pos += childSize + m_Spacing;
        }
    }

    void HorizontalOrVerticalLayoutGroup::Bind(mrt::ClassBuilder<HorizontalOrVerticalLayoutGroup>& c)
    {
        // The expand and control switches come in width and height pairs; the layout methods
        // choose one of each by axis.
        c.Field("m_Spacing", &HorizontalOrVerticalLayoutGroup::m_Spacing).Protected().Attr<SerializeField>();
        c.Field("m_ChildForceExpandWidth", &HorizontalOrVerticalLayoutGroup::m_ChildForceExpandWidth).Protected().Attr<SerializeField>();
        c.Field("m_ChildForceExpandHeight", &HorizontalOrVerticalLayoutGroup::m_ChildForceExpandHeight).Protected().Attr<SerializeField>();
        c.Field("m_ChildControlWidth", &HorizontalOrVerticalLayoutGroup::m_ChildControlWidth).Protected().Attr<SerializeField>();
        c.Field("m_ChildControlHeight", &HorizontalOrVerticalLayoutGroup::m_ChildControlHeight).Protected().Attr<SerializeField>();
    }
}
