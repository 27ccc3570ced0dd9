/*
 * Gives both line groups one shared implementation: each layout callback forwards to CalcAlongAxis
 * or SetChildrenAlongAxis with an axis, 0 for width and 1 for height, and a flag that tells a
 * stacked group from a side-by-side one. The measuring callbacks work out sizes and the Set
 * callbacks apply them to the children. The horizontal measure has to come first, because it is
 * the one that collects the children through LayoutGroup.
 */
#pragma once

// Groups that lay their children out in one line: side by side from the left
// (horizontal) or stacked from the top (vertical), sharing the length from
// the children's min, preferred and flexible sizes.

#include "managed/ui/Layout/LayoutGroup.h"

namespace VezozEngine::UI
{
    class HorizontalOrVerticalLayoutGroup : public LayoutGroup
    {
        MRT_CLASS(HorizontalOrVerticalLayoutGroup, LayoutGroup)
    public:
        float get_spacing() const { return m_Spacing; }
        void set_spacing(float value) { SetProperty(m_Spacing, value); }
        bool get_childForceExpandWidth() const { return m_ChildForceExpandWidth; }
        void set_childForceExpandWidth(bool value) { SetProperty(m_ChildForceExpandWidth, value); }
        bool get_childForceExpandHeight() const { return m_ChildForceExpandHeight; }
        void set_childForceExpandHeight(bool value) { SetProperty(m_ChildForceExpandHeight, value); }
        bool get_childControlWidth() const { return m_ChildControlWidth; }
        void set_childControlWidth(bool value) { SetProperty(m_ChildControlWidth, value); }
        bool get_childControlHeight() const { return m_ChildControlHeight; }
        void set_childControlHeight(bool value) { SetProperty(m_ChildControlHeight, value); }

        // The axis runs along the line when isVertical is true for axis 1 or false for axis 0, and
        // across it otherwise: (0, false) concerns the length of a row, (0, true) the width of a
        // column.
        void CalcAlongAxis(int32_t axis, bool isVertical);
        void SetChildrenAlongAxis(int32_t axis, bool isVertical);

        static void Bind(mrt::ClassBuilder<HorizontalOrVerticalLayoutGroup>& c);

    protected:
        HorizontalOrVerticalLayoutGroup() = default;

        float m_Spacing = 0.0f;
        bool m_ChildForceExpandWidth = true;
        bool m_ChildForceExpandHeight = true;
        bool m_ChildControlWidth = true;
        bool m_ChildControlHeight = true;

    private:
        void GetChildSizes(const mrt::Ref<RectTransform>& child, int32_t axis, bool controlSize, bool childForceExpand, float& min,
                           float& preferred, float& flexible);
    };

    class HorizontalLayoutGroup final : public HorizontalOrVerticalLayoutGroup
    {
        MRT_CLASS(HorizontalLayoutGroup, HorizontalOrVerticalLayoutGroup)
    public:
        void CalculateLayoutInputHorizontal() override
        {
            // Collects the children and clears the tracker before anything is measured; without
            // this call the group would keep the child list of an earlier pass.
            LayoutGroup::CalculateLayoutInputHorizontal();
            CalcAlongAxis(0, false);
        }
        // The base is not called again: the children collected by the horizontal measure serve
        // both axes.
        void CalculateLayoutInputVertical() override { CalcAlongAxis(1, false); }
        void SetLayoutHorizontal() override { SetChildrenAlongAxis(0, false); }
        void SetLayoutVertical() override { SetChildrenAlongAxis(1, false); }
    };

    class VerticalLayoutGroup final : public HorizontalOrVerticalLayoutGroup
    {
        MRT_CLASS(VerticalLayoutGroup, HorizontalOrVerticalLayoutGroup)
    public:
        void CalculateLayoutInputHorizontal() override
        {
            LayoutGroup::CalculateLayoutInputHorizontal();
            // Width lies across a stack, so this is the cross axis here, and axis 1 below is the
            // one the children share.
            CalcAlongAxis(0, true);
        }
        void CalculateLayoutInputVertical() override { CalcAlongAxis(1, true); }
        void SetLayoutHorizontal() override { SetChildrenAlongAxis(0, true); }
        void SetLayoutVertical() override { SetChildrenAlongAxis(1, true); }
    };
}
