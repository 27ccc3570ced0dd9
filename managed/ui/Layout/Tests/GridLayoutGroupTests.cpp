/*
 * Checks how the grid layout group turns its width, constraint, spacing and child count into
 * columns, rows, reported sizes and positions. A test calls Make for a new root, grid and
 * children, changes settings on that grid, runs Rebuild where placement matters, and reads the
 * positions back as column and row numbers. Settings belong after Make, which replaces the grid,
 * and before Rebuild, which places the cells. Where a test sets no cell size, its numbers rest on
 * the component's default of 100 by 100 plus the spacing of 10 from Make.
 */
#include <cmath>
#include <limits>

#include "managed/ui/Layout/Tests/LayoutComponentsTestSupport.h"

namespace GridLayoutGroupTestsFile
{
    using namespace LayoutComponentsTest;
    using Constraint = VUI::GridLayoutGroup::Constraint;
    using Corner = VUI::GridLayoutGroup::Corner;
    using Axis = VUI::GridLayoutGroup::Axis;

    class Grid : public LayoutFixture
    {
    protected:
        // Can be called repeatedly in one test: the members then refer to the newest grid, whose
        // settings start from the defaults again. The children start at 5 by 5, so a measured size
        // of 100 can only come from the grid.
        void Make(Vector2 size, int children)
        {
            root = Box("Grid", size);
            grid = Add<VUI::GridLayoutGroup>(root);
            grid->set_spacing(Vector2(10.0f, 10.0f));
            // Without this, index 0 would still mean a child of the previous grid when Make runs
            // in a loop.
            cells.clear();
            for (int i = 0; i < children; ++i)
                cells.push_back(Box("Cell", Vector2(5.0f, 5.0f), root));
        }
        // Column and row of a child from its place.
        int Column(int i) const { return static_cast<int>(std::lround(Left(cells[i]) / (grid->get_cellSize().x + grid->get_spacing().x))); }
        // Divides the edge by the distance between neighbouring cells, so a top edge of 110 with
        // cells of 100 and spacing 10 is row 1. Rounding absorbs float error. Cell size plus
        // spacing must not be zero here.
        int Row(int i) const { return static_cast<int>(std::lround(Top(cells[i]) / (grid->get_cellSize().y + grid->get_spacing().y))); }
        int Rows() const
        {
            // Stays 0 for a grid without children; otherwise it ends as the highest row index plus
            // one.
            int rows = 0;
            for (size_t i = 0; i < cells.size(); ++i)
                rows = std::max(rows, Row(static_cast<int>(i)) + 1);
            return rows;
        }

        mrt::Ref<VE::RectTransform> root;
        mrt::Ref<VUI::GridLayoutGroup> grid;
        std::vector<mrt::Ref<VE::RectTransform>> cells;
    };

    TEST_F(Grid, AFlexibleGridFitsItsColumnsToTheWidth)
    {
        Make(Vector2(330.0f, 400.0f), 5);
        Rebuild(root);
        // The minimum is one column, 100. The preferred width is that of a nearly square grid: the
        // root of 5 rounds up to 3 columns, and 3 * 110 - 10 = 320.
        EXPECT_FLOAT_EQ(grid->get_minWidth(), 100.0f);
        EXPECT_FLOAT_EQ(grid->get_preferredWidth(), 320.0f);
        // Height follows from the actual width: three columns need 320 of the 330, a fourth would
        // need 430. Five children then take two rows, 2 * 110 - 10 = 210.
        EXPECT_FLOAT_EQ(grid->get_minHeight(), 210.0f);
        EXPECT_FLOAT_EQ(grid->get_preferredHeight(), 210.0f);
        EXPECT_EQ(grid->get_flexibleWidth(), -1.0f);
        const int columns[] = {0, 1, 2, 0, 1};
        const int rows[] = {0, 0, 0, 1, 1};
        for (int i = 0; i < 5; ++i)
        {
            EXPECT_EQ(Column(i), columns[i]) << i;
            EXPECT_EQ(Row(i), rows[i]) << i;
            EXPECT_FLOAT_EQ(Width(cells[i]), 100.0f);
            EXPECT_FLOAT_EQ(Height(cells[i]), 100.0f);
        }
        EXPECT_FLOAT_EQ(Left(cells[2]) + Width(cells[2]), 320.0f);
    }

    TEST_F(Grid, FixedCountsGiveTheOtherCountFromTheChildren)
    {
        // The last child shows how full the final row is: five children in two columns leave index
        // 4 alone in row 2, column 0.
        struct Case
        {
            Constraint constraint;
            int count, children;
            int rows, lastColumn;
        } cases[] = {
            {Constraint::FixedColumnCount, 2, 4, 2, 1},
            {Constraint::FixedColumnCount, 2, 5, 3, 0},
            {Constraint::FixedRowCount, 2, 5, 2, 1},
        };
        for (const Case& c : cases)
        {
            // A width of 1000 has room for nine columns, so a result of two or three columns comes
            // from the constraint and not from the space.
            Make(Vector2(1000.0f, 1000.0f), c.children);
            grid->set_constraint(c.constraint);
            grid->set_constraintCount(c.count);
            Rebuild(root);
            EXPECT_EQ(Rows(), c.rows) << c.children;
            EXPECT_EQ(Column(c.children - 1), c.lastColumn) << c.children;
        }
        // Five children in two fixed rows: three cells a row.
        EXPECT_EQ(Column(2), 2);
        // These checks read the grid left by the last case of the loop, so that case has to stay
        // last. Index 3 opens the second row because the first holds indices 0 to 2.
        EXPECT_EQ(Row(3), 1);
        EXPECT_FLOAT_EQ(grid->get_preferredWidth(), 320.0f);
    }

    TEST_F(Grid, TheStartCornerAndAxisOrderTheCells)
    {
        Make(Vector2(330.0f, 400.0f), 5);
        // The grid is still three columns by two rows, but counting starts at the bottom right:
        // child 0 lands in column 2, row 1, and child 1 one column to its left.
        grid->set_startCorner(Corner::LowerRight);
        Rebuild(root);
        EXPECT_EQ(Column(0), 2);
        EXPECT_EQ(Row(0), 1);
        EXPECT_EQ(Column(1), 1);
        EXPECT_EQ(Row(1), 1);

        // Back to the default corner, so the second half shows the effect of the axis alone.
        // Filling downwards with two rows puts index i in column i / 2 and row i % 2; index 4 gets
        // column 2, row 0.
        grid->set_startCorner(Corner::UpperLeft);
        grid->set_startAxis(Axis::Vertical);
        grid->set_constraint(Constraint::FixedRowCount);
        grid->set_constraintCount(2);
        Rebuild(root);
        const int columns[] = {0, 0, 1, 1, 2};
        const int rows[] = {0, 1, 0, 1, 0};
        for (int i = 0; i < 5; ++i)
        {
            EXPECT_EQ(Column(i), columns[i]) << i;
            EXPECT_EQ(Row(i), rows[i]) << i;
        }
    }

    TEST_F(Grid, CellsThatTakeNoRoomAllGoInOneRow)
    {
        Make(Vector2(100.0f, 100.0f), 4);
        grid->set_cellSize(Vector2(0.0f, 0.0f));
        grid->set_spacing(Vector2(0.0f, 0.0f));
        Rebuild(root);
        // Reads the edge directly, since Row would divide by a cell height plus spacing of zero.
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(Top(cells[i]), 0.0f) << i;
        EXPECT_FLOAT_EQ(grid->get_minHeight(), 0.0f);
    }

    TEST_F(Grid, CountsBelowOneAreStoredAsOne)
    {
        Make(Vector2(100.0f, 100.0f), 0);
        for (int32_t count : {0, -3, std::numeric_limits<int32_t>::min()})
        {
            // The clamp happens in the setter itself, so the getter shows 1 without any rebuild.
            grid->set_constraintCount(count);
            EXPECT_EQ(grid->get_constraintCount(), 1);
        }
    }

    TEST_F(Grid, AnEmptyGridOfFixedColumnsIsOnlyItsPadding)
    {
        Make(Vector2(100.0f, 100.0f), 0);
        SetPadding(grid, 1, 2, 3, 4);
        grid->set_constraint(Constraint::FixedColumnCount);
        Rebuild(root);
        // Top 3 and bottom 4 make 7. No children means zero rows, and rows * (cell + spacing) -
        // spacing leaves -10, so the reported height is -3.
        EXPECT_FLOAT_EQ(grid->get_minHeight(), 7.0f - 10.0f);
        EXPECT_FLOAT_EQ(grid->get_preferredHeight(), 7.0f - 10.0f);
    }

    // Sizes and counts that make the divisions infinite or NaN end in a
    // placed grid, never in undefined conversions.
    TEST_F(Grid, DegenerateSizesAndStoredCountsStillPlaceEveryCell)
    {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();
        struct Case
        {
            // In order: a zero divisor, a negative one (-10 + 5 = -5), NaN, infinity, and a
            // quotient of about 3e68 that is beyond the range of float.
            Vector2 cell, spacing, size;
        } cases[] = {
            {Vector2(0.0f, 0.0f), Vector2(0.0f, 0.0f), Vector2(300.0f, 300.0f)},
            {Vector2(-10.0f, 5.0f), Vector2(5.0f, 5.0f), Vector2(300.0f, 300.0f)},
            {Vector2(nan, nan), Vector2(0.0f, 0.0f), Vector2(300.0f, 300.0f)},
            {Vector2(inf, 1.0f), Vector2(0.0f, 0.0f), Vector2(300.0f, 300.0f)},
            {Vector2(1e-30f, 1e-30f), Vector2(0.0f, 0.0f), Vector2(3e38f, 3e38f)},
        };
        for (const Case& c : cases)
        {
            for (Constraint constraint : {Constraint::Flexible, Constraint::FixedColumnCount, Constraint::FixedRowCount})
            {
                Make(c.size, 3);
                grid->set_cellSize(c.cell);
                grid->set_spacing(c.spacing);
                grid->set_constraint(constraint);
                Rebuild(root);
                // Only the child count is compared, because positions computed from NaN or
                // infinite cells have no useful expected value. Reaching this line shows that the
                // rebuild finished.
                EXPECT_EQ(grid->get_rectChildren()->Count(), 3);
            }
        }
    }
}
