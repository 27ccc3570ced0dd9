/*
 * Works out how many columns and rows a grid of equal cells needs, reports the space that takes,
 * and then sizes and places the children. The horizontal passes come first: the vertical input
 * pass reads the group's current width to count columns, so that width must be settled by then.
 * Counting is done in floats with small tolerances and converted back with saturation. The child
 * list in m_RectChildren is shared by all passes, and a child's index alone decides its cell.
 */
#include "managed/ui/Layout/GridLayoutGroup.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "managed/engine/Math/Mathf.h"

namespace VezozEngine::UI
{
    namespace
    {
        // Layout values can be infinite or NaN: the conversions saturate.
        int32_t CeilToInt(float value) { return SaturateToInt32(std::ceil(static_cast<double>(value))); }
        int32_t FloorToInt(float value) { return SaturateToInt32(std::floor(static_cast<double>(value))); }
        int32_t AtLeastOne(int32_t value) { return value > 1 ? value : 1; }
        // Below the lower bound gives it, else above the upper bound gives that.
        int32_t ClampCount(int32_t value, int32_t lower, int32_t upper)
        {
            // The order of the tests matters when the bounds cross. With no children the upper
            // bound is 0 and the lower 1: a count of 3 then gives 0, and a count of 0 gives 1.
            if (value < lower)
                return lower;
            if (value > upper)
                return upper;
            return value;
        }

        // Cells of one size and gap that fit in a length; every cell fits when
        // a cell and its gap take no room.
        int32_t CellsThatFit(float length, float padding, float cell, float spacing)
        {
            // Also keeps the division below from meeting a zero or negative divisor.
            if (cell + spacing <= 0.0f)
                return std::numeric_limits<int32_t>::max();
            // A row of k cells has k - 1 gaps, so one spacing is added to the length before
            // dividing by cell plus gap. Length 340, padding 20, cell 100 and spacing 10 give
            // 330.001 / 110, so 3 cells. The 0.001 keeps an exact fit from rounding down to 2, and
            // a length too short for one cell still gives 1.
            return AtLeastOne(FloorToInt((length - padding + spacing + 0.001f) / (cell + spacing)));
        }
    }

    void GridLayoutGroup::CalculateLayoutInputHorizontal()
    {
        // Only this pass calls the base version; the vertical one uses m_RectChildren as it finds
        // it.
        LayoutGroup::CalculateLayoutInputHorizontal();
        const int32_t n = m_RectChildren->Count();
        int32_t minColumns = 0;
        int32_t preferredColumns = 0;
        // With fixed rows the columns follow from the child count: 7 children in 2 rows give 3.5 -
        // 0.001, rounded up to 4. The 0.001 stops a quotient that float rounding left just above a
        // whole number from adding an empty column.
        if (m_Constraint == Constraint::FixedColumnCount)
            minColumns = preferredColumns = UsableConstraintCount();
        else if (m_Constraint == Constraint::FixedRowCount)
            minColumns = preferredColumns = CeilToInt(static_cast<float>(n) / static_cast<float>(UsableConstraintCount()) - 0.001f);
        else
        {
            // Can shrink to a single column but prefers a roughly square grid: 10 children have a
            // root of about 3.16, so 4 columns.
            minColumns = 1;
            preferredColumns = CeilToInt(std::sqrt(static_cast<float>(n)));
        }
        const float padding = static_cast<float>(m_Padding->get_horizontal());
        const float step = m_CellSize.x + m_Spacing.x;
        // Each column brings a gap, and the last one is taken off again: padding 20, cell 100,
        // spacing 10 and 3 columns make 20 + 330 - 10 = 340.
        SetLayoutInputForAxis(padding + step * static_cast<float>(minColumns) - m_Spacing.x,
                              padding + step * static_cast<float>(preferredColumns) - m_Spacing.x, -1.0f, 0);
    }

    void GridLayoutGroup::CalculateLayoutInputVertical()
    {
        const int32_t n = m_RectChildren->Count();
        int32_t minRows = 0;
        if (m_Constraint == Constraint::FixedColumnCount)
            minRows = CeilToInt(static_cast<float>(n) / static_cast<float>(UsableConstraintCount()) - 0.001f);
        else if (m_Constraint == Constraint::FixedRowCount)
            minRows = UsableConstraintCount();
        else
        {
            const float width = get_rectTransform()->get_rect().get_size().x;
            const int32_t cellCountX =
                CellsThatFit(width, static_cast<float>(m_Padding->get_horizontal()), m_CellSize.x, m_Spacing.x);
            // The column count is at least 1, so this never divides by zero. When cells take no
            // room the count is the largest integer, the quotient is tiny, and any children share
            // one row.
            minRows = CeilToInt(static_cast<float>(n) / static_cast<float>(cellCountX));
        }
        const float minSpace =
            static_cast<float>(m_Padding->get_vertical()) + (m_CellSize.y + m_Spacing.y) * static_cast<float>(minRows) - m_Spacing.y;
        // Minimum and preferred are equal because the row count is already decided by this point.
        SetLayoutInputForAxis(minSpace, minSpace, -1.0f, 1);
    }

    void GridLayoutGroup::SetCellsAlongAxis(int32_t axis)
    {
        const int32_t n = m_RectChildren->Count();
        if (axis == 0)
        {
            // Sizes only: positions need both axes and come in the vertical pass.
            for (int32_t i = 0; i < n; ++i)
            {
                const mrt::Ref<RectTransform> rect = (*m_RectChildren)[i];
                m_Tracker.Add(mrt::RefTo(this), rect, 0x3F06);
                // Both anchors sit on one point, the parent's top left corner, so the sizeDelta
                // set next is the cell's full size and not an offset from a stretched one.
                rect->set_anchorMin(Vector2(0.0f, 1.0f));
                rect->set_anchorMax(Vector2(0.0f, 1.0f));
                rect->set_sizeDelta(m_CellSize);
            }
            return;
        }

        const Vector2 size = get_rectTransform()->get_rect().get_size();
        int32_t cellCountX = 1;
        int32_t cellCountY = 1;
        // These counts are capacities: in the flexible case they say how many cells fit, which can
        // be far more than there are children.
        if (m_Constraint == Constraint::FixedColumnCount)
        {
            cellCountX = UsableConstraintCount();
            cellCountY = CeilToInt(static_cast<float>(n) / static_cast<float>(cellCountX) - 0.001f);
        }
        else if (m_Constraint == Constraint::FixedRowCount)
        {
            cellCountY = UsableConstraintCount();
            cellCountX = CeilToInt(static_cast<float>(n) / static_cast<float>(cellCountY) - 0.001f);
        }
        else
        {
            cellCountX = CellsThatFit(size.x, static_cast<float>(m_Padding->get_horizontal()), m_CellSize.x, m_Spacing.x);
            cellCountY = CellsThatFit(size.y, static_cast<float>(m_Padding->get_vertical()), m_CellSize.y, m_Spacing.y);
        }

        // Splits the corner into two flags: LowerRight is 3, so 3 % 2 = 1 means right and 3 / 2 =
        // 1 means lower.
        const int32_t cornerX = static_cast<int32_t>(m_StartCorner) % 2;
        const int32_t cornerY = static_cast<int32_t>(m_StartCorner) / 2;

        int32_t cellsPerMainAxis, actualCellCountX, actualCellCountY;
        if (m_StartAxis == Axis::Horizontal)
        {
            cellsPerMainAxis = cellCountX;
            // Trims the capacity to what the children fill, so that alignment works on the
            // occupied block. With room for 5 columns and 2 children, the block is 2 cells wide
            // and 1 high.
            actualCellCountX = ClampCount(cellCountX, 1, n);
            actualCellCountY = ClampCount(cellCountY, 1, CeilToInt(static_cast<float>(n) / static_cast<float>(cellsPerMainAxis)));
        }
        else
        {
            cellsPerMainAxis = cellCountY;
            actualCellCountY = ClampCount(cellCountY, 1, n);
            actualCellCountX = ClampCount(cellCountX, 1, CeilToInt(static_cast<float>(n) / static_cast<float>(cellsPerMainAxis)));
        }
        // A fixed count of 0 or less rows or columns never divides below.
        cellsPerMainAxis = AtLeastOne(cellsPerMainAxis);

        // Cells plus the gaps between them, with padding left out.
        const Vector2 requiredSpace(
            static_cast<float>(actualCellCountX) * m_CellSize.x + static_cast<float>(actualCellCountX - 1) * m_Spacing.x,
            static_cast<float>(actualCellCountY) * m_CellSize.y + static_cast<float>(actualCellCountY - 1) * m_Spacing.y);
        const Vector2 startOffset(GetStartOffset(0, requiredSpace.x), GetStartOffset(1, requiredSpace.y));

        for (int32_t i = 0; i < n; ++i)
        {
            int32_t positionX, positionY;
            if (m_StartAxis == Axis::Horizontal)
            {
                // With 3 cells per row, child 4 lands in column 1 of row 1. The vertical start
                // axis swaps quotient and remainder.
                positionX = i % cellsPerMainAxis;
                positionY = i / cellsPerMainAxis;
            }
            else
            {
                positionX = i / cellsPerMainAxis;
                positionY = i % cellsPerMainAxis;
            }
            // Mirrors the index within the occupied block: with 3 columns, child 0 moves from
            // column 0 to column 2. Using the capacity here would push the children past the block
            // that was aligned.
            if (cornerX == 1)
                positionX = actualCellCountX - 1 - positionX;
            if (cornerY == 1)
                positionY = actualCellCountY - 1 - positionY;
            const mrt::Ref<RectTransform> rect = (*m_RectChildren)[i];
            // Both axes are written in this one pass, since a cell's column and row are known only
            // together.
            SetChildAlongAxis(rect, 0, startOffset.x + (m_CellSize.x + m_Spacing.x) * static_cast<float>(positionX), m_CellSize.x);
            SetChildAlongAxis(rect, 1, startOffset.y + (m_CellSize.y + m_Spacing.y) * static_cast<float>(positionY), m_CellSize.y);
        }
    }

    void GridLayoutGroup::Bind(mrt::ClassBuilder<GridLayoutGroup>& c)
    {
        // All six settings are serialized, so stored data can reach the fields without passing the
        // setters.
        c.Field("m_StartCorner", &GridLayoutGroup::m_StartCorner).Protected().Attr<SerializeField>();
        c.Field("m_StartAxis", &GridLayoutGroup::m_StartAxis).Protected().Attr<SerializeField>();
        c.Field("m_CellSize", &GridLayoutGroup::m_CellSize).Protected().Attr<SerializeField>();
        c.Field("m_Spacing", &GridLayoutGroup::m_Spacing).Protected().Attr<SerializeField>();
        c.Field("m_Constraint", &GridLayoutGroup::m_Constraint).Protected().Attr<SerializeField>();
        c.Field("m_ConstraintCount", &GridLayoutGroup::m_ConstraintCount).Protected().Attr<SerializeField>();
    }
}
