/*
 * Declares the grid's settings and its four layout entry points. The two input methods report the
 * space needed, and the two set methods share one private routine that takes the axis as a number.
 * Each property setter hands its field to SetProperty instead of assigning it directly.
 */
#pragma once

// A group that puts its children in a grid of equal cells, from any corner,
// filling rows or columns first; the column or row count follows from the
// width or is fixed.

#include "managed/ui/Layout/LayoutGroup.h"

namespace VezozEngine::UI
{
    class GridLayoutGroup final : public LayoutGroup
    {
        MRT_CLASS(GridLayoutGroup, LayoutGroup)
    public:
        // The numbers carry meaning: an odd value is a right corner, and 2 or more is a lower one.
        // SetCellsAlongAxis takes them apart by arithmetic, so they must not be reordered.
        enum class Corner : int32_t
        {
            UpperLeft = 0,
            UpperRight = 1,
            LowerLeft = 2,
            LowerRight = 3,
        };
        // Names the direction filled first: Horizontal completes a row before starting the next,
        // Vertical a column.
        enum class Axis : int32_t
        {
            Horizontal = 0,
            Vertical = 1,
        };
        enum class Constraint : int32_t
        {
            Flexible = 0,
            FixedColumnCount = 1,
            FixedRowCount = 2,
        };

        Corner get_startCorner() const { return m_StartCorner; }
        void set_startCorner(Corner value) { SetProperty(m_StartCorner, value); }
        Axis get_startAxis() const { return m_StartAxis; }
        void set_startAxis(Axis value) { SetProperty(m_StartAxis, value); }
        Vector2 get_cellSize() const { return m_CellSize; }
        void set_cellSize(Vector2 value) { SetProperty(m_CellSize, value); }
        Vector2 get_spacing() const { return m_Spacing; }
        void set_spacing(Vector2 value) { SetProperty(m_Spacing, value); }
        Constraint get_constraint() const { return m_Constraint; }
        void set_constraint(Constraint value) { SetProperty(m_Constraint, value); }
        int32_t get_constraintCount() const { return m_ConstraintCount; }
        // Clamped before it reaches SetProperty, so 0 and -3 both arrive as 1.
        void set_constraintCount(int32_t value) { SetProperty(m_ConstraintCount, value < 1 ? 1 : value); }

        void CalculateLayoutInputHorizontal() override;
        void CalculateLayoutInputVertical() override;
        // Children have their final place only after the vertical call; this one gives them their
        // size and anchors.
        void SetLayoutHorizontal() override { SetCellsAlongAxis(0); }
        void SetLayoutVertical() override { SetCellsAlongAxis(1); }

        static void Bind(mrt::ClassBuilder<GridLayoutGroup>& c);

    private:
        void SetCellsAlongAxis(int32_t axis);
        // A stored count below 1 (the setter never stores one) counts as 1.
        int32_t UsableConstraintCount() const { return m_ConstraintCount < 1 ? 1 : m_ConstraintCount; }

        Corner m_StartCorner = Corner::UpperLeft;
        Axis m_StartAxis = Axis::Horizontal;
        Vector2 m_CellSize = Vector2(100.0f, 100.0f);
        Vector2 m_Spacing = Vector2(0.0f, 0.0f);
        Constraint m_Constraint = Constraint::Flexible;
        // Has no effect while the constraint is Flexible.
        int32_t m_ConstraintCount = 2;
    };
}
