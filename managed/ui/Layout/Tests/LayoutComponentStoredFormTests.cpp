/*
 * Checks that the serialized fields of the layout components survive being written and read, and
 * that a grid copes with a stored count its setter would refuse. RoundTrip carries the first part:
 * it changes a source component, writes it to bytes, loads those bytes into new targets with and
 * without a type tree, and compares what the targets write with the original bytes. The second
 * part edits the written bytes of a grid by hand, loads them, and runs a rebuild to see where the
 * cells land.
 */
#include <cstring>
#include <functional>

#include "Runtime/Mono/Serialization/Tests/ManagedFieldTestHelpers.h"
#include "managed/ui/Controls/ScrollRect.h"
#include "managed/ui/Layout/Tests/LayoutComponentsTestSupport.h"

namespace LayoutComponentStoredFormTestsFile
{
    using namespace LayoutComponentsTest;

    // Two empty buffers count as equal without calling memcmp, which requires valid pointers even
    // for a length of zero.
    bool SameBytes(const dynamic_array<uint8_t>& a, const dynamic_array<uint8_t>& b)
    {
        return a.size() == b.size() && (a.size() == 0 || std::memcmp(a.data(), b.data(), a.size()) == 0);
    }

    class StoredLayout : public LayoutFixture
    {
    protected:
        // Settings away from the defaults are written, read back by both
        // readers into a fresh component, and written again unchanged.
        template <class T> void RoundTrip(const std::function<void(const mrt::Ref<T>&)>& change)
        {
            // Stays untouched, so its bytes stand for the defaults of T.
            const mrt::Ref<T> fresh = Add<T>(Box("Fresh", Vector2(10.0f, 10.0f)));
            const mrt::Ref<T> source = Add<T>(Box("Source", Vector2(10.0f, 10.0f)));
            change(source);
            const dynamic_array<uint8_t> data = MFTest::WriteFields(source.Get());
            // Guards the test itself: if the change left the bytes at their defaults, a reader
            // that loads nothing would pass too. A failed ASSERT leaves only this call of
            // RoundTrip, and the calls for the other components still run.
            ASSERT_FALSE(SameBytes(data, MFTest::WriteFields(fresh.Get()))) << source->GetClass()->Name();
            for (bool withTree : {false, true})
            {
                // A new target for each reader, so values loaded by the first cannot hide a field
                // the second one misses.
                const mrt::Ref<T> target = Add<T>(Box("Target", Vector2(10.0f, 10.0f)));
                if (withTree)
                {
                    TypeTree tree;
                    // The tree is built from the source, so it describes the same fields, in the
                    // same order, as the bytes in data.
                    MFTest::BuildTree(source.Get(), tree);
                    ASSERT_TRUE(MFTest::ReadWithTree(target.Get(), tree, data));
                }
                else
                    ASSERT_TRUE(MFTest::ReadFields(target.Get(), data));
                // Comparing bytes covers the written fields without a list of getters. A field
                // added to a component is only tested for real once its lambda below moves it off
                // its default.
                EXPECT_TRUE(SameBytes(MFTest::WriteFields(target.Get()), data)) << source->GetClass()->Name() << " " << withTree;
            }
        }
    };

    TEST_F(StoredLayout, EveryGroupElementFitterAndScrollRectRoundTrips)
    {
        RoundTrip<VUI::HorizontalLayoutGroup>([](const mrt::Ref<VUI::HorizontalLayoutGroup>& g) {
            SetPadding(g, 1, 2, 3, 4);
            g->set_childAlignment(VE::TextAnchor::LowerCenter);
            g->set_spacing(6.5f);
            g->set_childForceExpandWidth(false);
            g->set_childControlHeight(false);
        });
        RoundTrip<VUI::VerticalLayoutGroup>([](const mrt::Ref<VUI::VerticalLayoutGroup>& g) {
            g->set_childForceExpandHeight(false);
            g->set_childControlWidth(false);
        });
        RoundTrip<VUI::GridLayoutGroup>([](const mrt::Ref<VUI::GridLayoutGroup>& g) {
            g->set_startCorner(VUI::GridLayoutGroup::Corner::LowerLeft);
            g->set_startAxis(VUI::GridLayoutGroup::Axis::Vertical);
            g->set_cellSize(Vector2(30.0f, 40.0f));
            g->set_spacing(Vector2(1.0f, 2.0f));
            g->set_constraint(VUI::GridLayoutGroup::Constraint::FixedRowCount);
            g->set_constraintCount(5);
        });
        // The seven numbers differ from one another, so a reader that mixes up two of these fields
        // changes the bytes written back.
        RoundTrip<VUI::LayoutElement>([](const mrt::Ref<VUI::LayoutElement>& e) {
            e->set_ignoreLayout(true);
            e->set_minWidth(1.0f);
            e->set_minHeight(2.0f);
            e->set_preferredWidth(3.0f);
            e->set_preferredHeight(4.0f);
            e->set_flexibleWidth(5.0f);
            e->set_flexibleHeight(6.0f);
            e->set_layoutPriority(7);
        });
        RoundTrip<VUI::ContentSizeFitter>([](const mrt::Ref<VUI::ContentSizeFitter>& f) {
            f->set_horizontalFit(VUI::ContentSizeFitter::FitMode::MinSize);
            f->set_verticalFit(VUI::ContentSizeFitter::FitMode::PreferredSize);
        });
        RoundTrip<VUI::AspectRatioFitter>([](const mrt::Ref<VUI::AspectRatioFitter>& f) {
            f->set_aspectRatio(1.75f);
            f->set_aspectMode(VUI::AspectRatioFitter::AspectMode::EnvelopeParent);
        });
        // Captures this because Box is a member of the fixture. The content is a reference to
        // another object, so this call also covers a field that is not a plain value.
        RoundTrip<VUI::ScrollRect>([this](const mrt::Ref<VUI::ScrollRect>& s) {
            s->set_content(Box("Content", Vector2(10.0f, 10.0f)));
            s->set_horizontal(false);
            s->set_movementType(VUI::ScrollRect::MovementType::Clamped);
            s->set_elasticity(0.25f);
            s->set_inertia(false);
            s->set_decelerationRate(0.5f);
            s->set_scrollSensitivity(3.0f);
            s->set_verticalScrollbarVisibility(VUI::ScrollRect::ScrollbarVisibility::AutoHide);
            s->set_horizontalScrollbarSpacing(4.0f);
            s->set_verticalScrollbarSpacing(-2.0f);
        });
    }

    // Only the setter clamps the count: a stored 0 still lays the grid out.
    TEST_F(StoredLayout, AStoredGridCountOfZeroActsAsOne)
    {
        // Both constraints are tried, because each uses the count for a different axis.
        for (auto constraint : {VUI::GridLayoutGroup::Constraint::FixedColumnCount, VUI::GridLayoutGroup::Constraint::FixedRowCount})
        {
            const mrt::Ref<VUI::GridLayoutGroup> source = Add<VUI::GridLayoutGroup>(Box("Source", Vector2(10.0f, 10.0f)));
            source->set_constraint(constraint);
            // Seven is a marker to look for in the bytes. The zero cannot be set here, as the
            // setter would store 1.
            source->set_constraintCount(7);
            dynamic_array<uint8_t> data = MFTest::WriteFields(source.Get());
            int32_t stored = 0;
            ASSERT_GE(data.size(), 4u);
            std::memcpy(&stored, data.data() + data.size() - 4, 4);
            // The patch relies on the count being the last field written. If another field is ever
            // written after it, this stops the test before the wrong bytes are zeroed, and the
            // offset must be adapted.
            ASSERT_EQ(stored, 7);
            std::memset(data.data() + data.size() - 4, 0, 4);

            const mrt::Ref<VE::RectTransform> root = Box("Grid", Vector2(500.0f, 500.0f));
            const mrt::Ref<VUI::GridLayoutGroup> grid = Add<VUI::GridLayoutGroup>(root);
            // Loads the constraint together with the patched count. The getter then returns 0,
            // which shows that reading bypasses the clamp in the setter.
            ASSERT_TRUE(MFTest::ReadFields(grid.Get(), data));
            EXPECT_EQ(grid->get_constraintCount(), 0);
            std::vector<mrt::Ref<VE::RectTransform>> cells;
            for (int i = 0; i < 3; ++i)
                cells.push_back(Box("Cell", Vector2(5.0f, 5.0f), root));
            Rebuild(root);
            // One column (or one row) of three cells.
            const bool column = constraint == VUI::GridLayoutGroup::Constraint::FixedColumnCount;
            // Nothing sets a spacing here, so cells of 100 touch and the third starts at 2 * 100 =
            // 200 along the filled axis. The other axis stays at 0, as a second column or row
            // would not.
            EXPECT_NEAR(column ? Top(cells[2]) : Left(cells[2]), 200.0f, 1e-3f);
            EXPECT_NEAR(column ? Left(cells[2]) : Top(cells[2]), 0.0f, 1e-3f);
            // One cell across and no spacing gives 100 on the axis the constraint fixes.
            EXPECT_FLOAT_EQ(column ? grid->get_minWidth() : grid->get_minHeight(), 100.0f);
        }
    }
}
