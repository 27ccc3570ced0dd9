/*
 * Checks how horizontal and vertical layout groups pick, size and place their children, and when a
 * change queues another layout pass. The geometry tests build a group, run a rebuild and compare
 * the result with numbers worked out by hand; many run once per direction, with axis 0 for
 * horizontal and 1 for vertical. The marking tests work the other way round: they push a child out
 * of place and see whether the next canvas update puts it back. For that the queue must be empty
 * first, so pending marks are flushed before the child is moved.
 */
#include <cmath>

#include "managed/ui/Layout/Tests/LayoutComponentsTestSupport.h"

namespace LayoutGroupTestsFile
{
    using namespace LayoutComponentsTest;

    // Builds a known line of children and measures it without regard to direction, so that one
    // test body can check both kinds of group.
    class LayoutGroups : public LayoutFixture
    {
    protected:
        // A horizontal or vertical group with padding 10 on both ends of the
        // line (0 across it), spacing 5 and three children of min 0 and
        // preferred 20, 30 and 40 along the line.
        struct Line
        {
            mrt::Ref<VE::RectTransform> root;
            // Held through the shared base type, so a test can set properties without knowing
            // which direction was built.
            mrt::Ref<VUI::HorizontalOrVerticalLayoutGroup> group;
            // In sibling order, which is also the order along the line.
            std::vector<mrt::Ref<VE::RectTransform>> children;
        };
        // The preferred total is 10 + 20 + 5 + 30 + 5 + 40 + 10 = 120 and the minimum total is 20
        // of padding + 10 of spacing = 30. Tests choose their length relative to these two totals,
        // so a change to any number here shifts their expected values. Padding is passed as left,
        // right, top, bottom.
        Line MakeLine(bool vertical, float length, float across = 50.0f)
        {
            Line line;
            line.root = Box("Group", vertical ? Vector2(across, length) : Vector2(length, across));
            if (vertical)
                line.group = Add<VUI::VerticalLayoutGroup>(line.root);
            else
                line.group = Add<VUI::HorizontalLayoutGroup>(line.root);
            if (vertical)
                SetPadding(line.group, 0, 0, 10, 10);
            else
                SetPadding(line.group, 10, 10, 0, 0);
            line.group->set_spacing(5.0f);
            for (float preferred : {20.0f, 30.0f, 40.0f})
            {
                // The vertical child leaves its width unset with -1, so that just the sizes along
                // the line are given in both directions.
                mrt::Ref<VE::RectTransform> child = vertical ? NewElement("C", line.root, -1.0f, -1.0f, 0.0f, preferred)
                                                             : NewElement("C", line.root, 0.0f, preferred);
                line.children.push_back(child);
            }
            return line;
        }
        // Distance from the leading edge of the group: the left edge, or the top edge with values
        // growing downwards.
        static float Along(bool vertical, const mrt::Ref<VE::RectTransform>& r) { return vertical ? Top(r) : Left(r); }
        static float Length(bool vertical, const mrt::Ref<VE::RectTransform>& r) { return vertical ? Height(r) : Width(r); }
    };

    // A child is left out when it is inactive, or when it has ignorers and none of them lets it
    // through. One component that does not ignore is enough to bring it back in.
    TEST_F(LayoutGroups, OnlyActiveChildrenThatSomeIgnorerLetsThroughAreLaidOut)
    {
        mrt::Ref<VE::RectTransform> root = Box("Group", Vector2(300.0f, 100.0f));
        mrt::Ref<VUI::HorizontalLayoutGroup> group = Add<VUI::HorizontalLayoutGroup>(root);
        mrt::Ref<VE::RectTransform> plain = Box("Plain", Vector2(10.0f, 10.0f), root);
        mrt::Ref<VE::RectTransform> inactive = Box("Inactive", Vector2(10.0f, 10.0f), root);
        inactive->get_gameObject()->SetActive(false);
        mrt::Ref<VE::RectTransform> ignored = Box("Ignored", Vector2(10.0f, 10.0f), root);
        Add<VUI::LayoutElement>(ignored)->set_ignoreLayout(true);
        mrt::Ref<VE::RectTransform> mixed = Box("Mixed", Vector2(10.0f, 10.0f), root);
        Add<VUI::LayoutElement>(mixed)->set_ignoreLayout(true);
        // This second element keeps ignoreLayout at its default, and that outvotes the first one.
        Add<VUI::LayoutElement>(mixed);
        // A disabled ignorer still asks to be left out.
        mrt::Ref<VE::RectTransform> disabledIgnorer = Box("DisabledIgnorer", Vector2(10.0f, 10.0f), root);
        mrt::Ref<VUI::LayoutElement> off = Add<VUI::LayoutElement>(disabledIgnorer);
        off->set_ignoreLayout(true);
        off->set_enabled(false);

        // Set by hand before the rebuild: finding (7, 8) again afterwards shows that the group did
        // not place the inactive child.
        inactive->set_anchoredPosition(Vector2(7.0f, 8.0f));
        Rebuild(root);

        const mrt::Ref<mrt::List<mrt::Ref<VE::RectTransform>>> children = group->get_rectChildren();
        // An assert, because the two lookups below need both entries to exist. The order must be
        // that of the siblings.
        ASSERT_EQ(children->Count(), 2);
        EXPECT_EQ((*children)[0], plain);
        EXPECT_EQ((*children)[1], mixed);
        EXPECT_EQ(inactive->get_anchoredPosition().x, 7.0f);
        EXPECT_EQ(inactive->get_anchoredPosition().y, 8.0f);
        EXPECT_EQ(inactive->get_sizeDelta().x, 10.0f);
    }

    // Axis 0 follows the column of the anchor and axis 1 its row, counted from the upper left.
    // UpperRight and LowerLeft are the cases that would show swapped axes. The values 0, 0.5 and 1
    // are exact in binary, so plain equality is enough.
    TEST_F(LayoutGroups, AlignmentGivesHalfStepsOnEachAxis)
    {
        mrt::Ref<VUI::HorizontalLayoutGroup> group = Add<VUI::HorizontalLayoutGroup>(Box("Group", Vector2(100.0f, 100.0f)));
        struct Case
        {
            VE::TextAnchor alignment;
            float x, y;
        } cases[] = {{VE::TextAnchor::UpperLeft, 0.0f, 0.0f},
                     {VE::TextAnchor::MiddleCenter, 0.5f, 0.5f},
                     {VE::TextAnchor::LowerRight, 1.0f, 1.0f},
                     {VE::TextAnchor::UpperRight, 1.0f, 0.0f},
                     {VE::TextAnchor::LowerLeft, 0.0f, 1.0f}};
        for (const Case& c : cases)
        {
            group->set_childAlignment(c.alignment);
            EXPECT_EQ(group->GetAlignmentOnAxis(0), c.x) << static_cast<int>(c.alignment);
            EXPECT_EQ(group->GetAlignmentOnAxis(1), c.y) << static_cast<int>(c.alignment);
        }
    }

    // The start is the leading padding plus the alignment factor times the spare length, and a
    // negative spare length is not clamped. Across, 0.5 * (100 - 140) = -20 gives a start of -10,
    // so the content of 120 runs from -10 to 110 and sticks out by 10 at each end.
    TEST_F(LayoutGroups, CentredContentWiderThanTheGroupOverflowsBothSidesEqually)
    {
        mrt::Ref<VUI::HorizontalLayoutGroup> group = Add<VUI::HorizontalLayoutGroup>(Box("Group", Vector2(100.0f, 50.0f)));
        // Top and bottom differ so that the vertical check can tell which of the two the offset
        // starts from.
        SetPadding(group, 10, 10, 4, 6);
        group->set_childAlignment(VE::TextAnchor::MiddleCenter);
        // 120 + 20 padding in 100: 40 too wide.
        EXPECT_FLOAT_EQ(group->GetStartOffset(0, 120.0f), 10.0f - 20.0f);
        // 30 + 10 padding in 50: 10 to spare, half of it above.
        EXPECT_FLOAT_EQ(group->GetStartOffset(1, 30.0f), 4.0f + 5.0f);
    }

    // The overload without a size may move the child but must not resize it; the one with a size
    // does both. The log of driven properties must show the same difference.
    TEST_F(LayoutGroups, PlacingWithoutASizeKeepsTheChildsSize)
    {
        mrt::Ref<VE::RectTransform> root = Box("Group", Vector2(200.0f, 100.0f));
        mrt::Ref<VUI::HorizontalLayoutGroup> group = Add<VUI::HorizontalLayoutGroup>(root);
        mrt::Ref<VE::RectTransform> child = Box("Child", Vector2(30.0f, 20.0f), root);
        // Drops what the setup may have logged, so the count below covers just the calls of this
        // test.
        DrivenLog().clear();
        group->SetChildAlongAxis(child, 0, 15.0f);
        group->SetChildAlongAxis(child, 1, 25.0f);
        EXPECT_FLOAT_EQ(Left(child), 15.0f);
        EXPECT_FLOAT_EQ(Top(child), 25.0f);
        EXPECT_FLOAT_EQ(Width(child), 30.0f);
        EXPECT_FLOAT_EQ(Height(child), 20.0f);
        group->SetChildAlongAxis(child, 0, 5.0f, 60.0f);
        group->SetChildAlongAxis(child, 1, 6.0f, 70.0f);
        EXPECT_FLOAT_EQ(Width(child), 60.0f);
        EXPECT_FLOAT_EQ(Height(child), 70.0f);
        // A null child is accepted and logs nothing: five calls are made, but four entries are
        // expected.
        group->SetChildAlongAxis(nullptr, 0, 5.0f);
        ASSERT_EQ(DrivenLog().size(), 4u);
        // The entries are in call order. Passing a size adds 0x1000 to the mask on axis 0 and
        // 0x2000 on axis 1; the rest of the mask stays as in the call without a size.
        EXPECT_EQ(DrivenLog()[0].mask, 0x0F02);
        EXPECT_EQ(DrivenLog()[1].mask, 0x0F04);
        EXPECT_EQ(DrivenLog()[2].mask, 0x1F02);
        EXPECT_EQ(DrivenLog()[3].mask, 0x2F04);
    }

    // Covers the three ranges of available length: at the preferred total, between minimum and
    // preferred, and above preferred with force expand.
    TEST_F(LayoutGroups, TheLineSharesItsLengthBetweenMinPreferredAndFlexible)
    {
        for (bool vertical : {false, true})
        {
            SCOPED_TRACE(vertical ? "vertical" : "horizontal");
            // At 120 each child gets its preferred size. At 75 the line is (75 - 30) / (120 - 30)
            // = half way from minimum to preferred, so with a minimum of 0 each child gets half
            // its preferred size. At 220 the 100 left over is split evenly, a third for each child
            // on top of its preferred size.
            struct Case
            {
                float length;
                bool forceExpand;
                float sizes[3];
            } cases[] = {
                {120.0f, false, {20.0f, 30.0f, 40.0f}},
                {75.0f, false, {10.0f, 15.0f, 20.0f}},
                {220.0f, true, {20.0f + 100.0f / 3.0f, 30.0f + 100.0f / 3.0f, 40.0f + 100.0f / 3.0f}},
            };
            for (const Case& c : cases)
            {
                Line line = MakeLine(vertical, c.length);
                if (vertical)
                    line.group->set_childForceExpandHeight(c.forceExpand);
                else
                    line.group->set_childForceExpandWidth(c.forceExpand);
                Rebuild(line.root);
                const int axis = vertical ? 1 : 0;
                // The totals come from the children, padding and spacing, so they are the same for
                // every length in the table.
                EXPECT_FLOAT_EQ(line.group->GetTotalMinSize(axis), 30.0f);
                EXPECT_FLOAT_EQ(line.group->GetTotalPreferredSize(axis), 120.0f);
                // Walks along the line from the leading padding. For the length 120 the children
                // start at 10, 35 and 70, and the last one ends at 110, just before the trailing
                // padding.
                float position = 10.0f;
                for (int i = 0; i < 3; ++i)
                {
                    // A tolerance is needed because the thirds in the last case are rounded.
                    EXPECT_NEAR(Length(vertical, line.children[i]), c.sizes[i], 1e-4f) << c.length << " child " << i;
                    EXPECT_NEAR(Along(vertical, line.children[i]), position, 1e-4f) << c.length << " child " << i;
                    position += c.sizes[i] + 5.0f;
                }
            }
        }
    }

    // With force expand off nobody takes the 300 - 120 = 180 left over, so the children keep their
    // preferred sizes and the whole block moves to the far end.
    TEST_F(LayoutGroups, WithoutFlexibleChildrenTheAlignmentMovesTheBlock)
    {
        for (bool vertical : {false, true})
        {
            SCOPED_TRACE(vertical ? "vertical" : "horizontal");
            Line line = MakeLine(vertical, 300.0f);
            line.group->set_childForceExpandWidth(false);
            line.group->set_childForceExpandHeight(false);
            // Each direction uses the anchor that is at the far end along the line but at the near
            // end across it.
            line.group->set_childAlignment(vertical ? VE::TextAnchor::LowerLeft : VE::TextAnchor::UpperRight);
            Rebuild(line.root);
            const mrt::Ref<VE::RectTransform> last = line.children[2];
            EXPECT_FLOAT_EQ(Length(vertical, last), 40.0f);
            EXPECT_FLOAT_EQ(Along(vertical, last) + Length(vertical, last), 300.0f - 10.0f);
        }
    }

    // When the group does not control sizes it still hands out cells, but it only moves the child
    // inside its cell and never stretches it.
    TEST_F(LayoutGroups, AChildWhoseSizeIsNotControlledKeepsItAndIsAlignedInItsCell)
    {
        for (bool vertical : {false, true})
        {
            SCOPED_TRACE(vertical ? "vertical" : "horizontal");
            mrt::Ref<VE::RectTransform> root = Box("Group", vertical ? Vector2(50.0f, 200.0f) : Vector2(200.0f, 50.0f));
            mrt::Ref<VUI::HorizontalOrVerticalLayoutGroup> group;
            if (vertical)
                group = Add<VUI::VerticalLayoutGroup>(root);
            else
                group = Add<VUI::HorizontalLayoutGroup>(root);
            group->set_childControlWidth(false);
            group->set_childControlHeight(false);
            group->set_childAlignment(VE::TextAnchor::MiddleCenter);
            // Its layout element would ask for 80; the group reads its size instead.
            mrt::Ref<VE::RectTransform> a = NewElement("A", root, 80.0f, 80.0f, 80.0f, 80.0f);
            a->set_sizeDelta(Vector2(30.0f, 30.0f));
            mrt::Ref<VE::RectTransform> b = Box("B", Vector2(50.0f, 50.0f), root);
            Rebuild(root);
            const int axis = vertical ? 1 : 0;
            // 30 + 50 of current sizes. For an uncontrolled child the same number serves as
            // minimum and as preferred size, so both totals agree.
            EXPECT_FLOAT_EQ(group->GetTotalMinSize(axis), 80.0f);
            EXPECT_FLOAT_EQ(group->GetTotalPreferredSize(axis), 80.0f);
            EXPECT_FLOAT_EQ(Width(a), 30.0f);
            EXPECT_FLOAT_EQ(Height(a), 30.0f);
            // Force expand: each cell is 30 or 50 plus 60 of the 120 to spare;
            // the child sits in the middle of it.
            EXPECT_FLOAT_EQ(Along(vertical, a), 30.0f);
            // The first cell ends at 30 + 60 = 90. The second is 50 + 60 = 110 long, which leaves
            // 60 around its child, half of it in front.
            EXPECT_FLOAT_EQ(Along(vertical, b), 90.0f + 30.0f);
        }
    }

    // Across the line there is no sharing between children: each one is fitted on its own into the
    // inner space, at full size if flexible and otherwise at its preferred size.
    TEST_F(LayoutGroups, AcrossTheLineAChildFillsTheInnerSpaceOnlyWhenFlexible)
    {
        for (bool vertical : {false, true})
        {
            SCOPED_TRACE(vertical ? "vertical" : "horizontal");
            mrt::Ref<VE::RectTransform> root = Box("Group", Vector2(100.0f, 100.0f));
            mrt::Ref<VUI::HorizontalOrVerticalLayoutGroup> group;
            if (vertical)
                group = Add<VUI::VerticalLayoutGroup>(root);
            else
                group = Add<VUI::HorizontalLayoutGroup>(root);
            SetPadding(group, 10, 20, 10, 20);
            mrt::Ref<VE::RectTransform> child = NewElement("C", root, 0.0f, 30.0f, 0.0f, 30.0f);
            Rebuild(root);
            // Force expand has not been switched off yet, so the child is stretched to 100 - 10 -
            // 20 = 70.
            EXPECT_FLOAT_EQ(vertical ? Width(child) : Height(child), 70.0f);

            // Both flags are cleared because the one that matters here is the one across the line,
            // which differs between the two directions.
            group->set_childForceExpandWidth(false);
            group->set_childForceExpandHeight(false);
            group->set_childAlignment(VE::TextAnchor::LowerRight);
            Rebuild(root);
            EXPECT_FLOAT_EQ(vertical ? Width(child) : Height(child), 30.0f);
            // At the far side of the inner space: 100 - 20 - 30.
            EXPECT_FLOAT_EQ(vertical ? Left(child) : Top(child), 50.0f);
        }
    }

    TEST_F(LayoutGroups, AnEmptyGroupReportsItsPadding)
    {
        for (bool vertical : {false, true})
        {
            mrt::Ref<VE::RectTransform> root = Box("Group", Vector2(100.0f, 100.0f));
            mrt::Ref<VUI::HorizontalOrVerticalLayoutGroup> group;
            if (vertical)
                group = Add<VUI::VerticalLayoutGroup>(root);
            else
                group = Add<VUI::HorizontalLayoutGroup>(root);
            // Spacing belongs between children. With none it must add nothing, and counting one
            // gap fewer than the children must not subtract 7 either.
            group->set_spacing(7.0f);
            SetPadding(group, 1, 2, 3, 5);
            Rebuild(root);
            // Width is 1 + 2 and height is 3 + 5, whichever way the group runs.
            EXPECT_EQ(group->get_minWidth(), 3.0f) << vertical;
            EXPECT_EQ(group->get_preferredWidth(), 3.0f) << vertical;
            EXPECT_EQ(group->get_flexibleWidth(), 0.0f) << vertical;
            EXPECT_EQ(group->get_minHeight(), 8.0f) << vertical;
            EXPECT_EQ(group->get_preferredHeight(), 8.0f) << vertical;
            EXPECT_EQ(group->get_flexibleHeight(), 0.0f) << vertical;
            EXPECT_EQ(group->get_layoutPriority(), 0);
        }
    }

    // Marking is seen through the canvas update: a queued root is laid out
    // again, so a child moved by hand goes back to its place.
    class GroupMarking : public LayoutGroups
    {
    protected:
        // The order matters. Building the line queues marks of its own, so the canvas update has
        // to use them up before the child is displaced; otherwise the first check would report a
        // layout that the test did not cause.
        void SetUp() override
        {
            LayoutGroups::SetUp();
            line = MakeLine(false, 120.0f);
            Rebuild(line.root);
            VE::Canvas::ForceUpdateCanvases();
            Disturb();
        }
        // Moves the first child far from its place at 10. This must not mark the group itself, or
        // each negative check would fail.
        void Disturb() { line.children[0]->set_anchoredPosition(Vector2(-500.0f, 0.0f)); }
        // Runs the pending updates and looks whether the first child is back at the leading
        // padding of 10. It then displaces the child again, so a later call reports just what was
        // marked in between.
        bool LaidOutAgain()
        {
            VE::Canvas::ForceUpdateCanvases();
            const bool again = std::fabs(Left(line.children[0]) - 10.0f) < 0.01f;
            Disturb();
            return again;
        }
        Line line;
    };

    // Setting a property to the value it already has must not queue anything, while any real
    // change does.
    TEST_F(GroupMarking, OnlyARealChangeOfAPropertyMarksTheLayout)
    {
        line.group->set_childAlignment(line.group->get_childAlignment());
        line.group->set_padding(line.group->get_padding());
        line.group->set_spacing(5.0f);
        line.group->set_childControlWidth(true);
        EXPECT_FALSE(LaidOutAgain());
        // The spacing ends where it began, yet both steps are changes: a mark is not taken back
        // when the old value returns.
        line.group->set_spacing(6.0f);
        line.group->set_spacing(5.0f);
        EXPECT_TRUE(LaidOutAgain());
    }

    // A group that is its own root reacts to a change of its size. A group nested in another
    // leaves that alone, even when the outer group is disabled.
    TEST_F(GroupMarking, ASizeChangeMarksOnlyARootGroup)
    {
        line.root->set_sizeDelta(Vector2(121.0f, 50.0f));
        // Back to the length of 120, so the group is marked although its final size is unchanged.
        line.root->set_sizeDelta(Vector2(120.0f, 50.0f));
        EXPECT_TRUE(LaidOutAgain());

        mrt::Ref<VE::RectTransform> outer = Box("Outer", Vector2(400.0f, 400.0f));
        mrt::Ref<VUI::VerticalLayoutGroup> outerGroup = Add<VUI::VerticalLayoutGroup>(outer);
        // Disabled on purpose: it still makes the inner group a nested one, as the check after
        // SetParent shows.
        outerGroup->set_enabled(false);
        line.root->SetParent(outer);
        EXPECT_TRUE(line.group->get_isRootLayoutGroup() == false);
        // Uses up what the new parent has queued and displaces the child once more, so the check
        // below sees the size change alone.
        VE::Canvas::ForceUpdateCanvases();
        Disturb();
        line.root->set_sizeDelta(Vector2(122.0f, 50.0f));
        EXPECT_FALSE(LaidOutAgain());
    }

    // Changes the group's spacing from inside the layout pass.
    class SpacingChanger : public VUI::UIBehaviour, public VUI::ILayoutController
    {
        MRT_CLASS(SpacingChanger, VUI::UIBehaviour)
    public:
        mrt::Ref<VUI::HorizontalOrVerticalLayoutGroup> group;
        void SetLayoutHorizontal() override
        {
            // Acts once: the reference is dropped below, so later passes find null and leave the
            // spacing alone.
            if (group)
                group->set_spacing(group->get_spacing() + 1.0f);
            group = nullptr;
        }
        void SetLayoutVertical() override {}
    };

    // A change made while layout is running cannot be queued in that same pass. The group puts its
    // mark off, and it takes effect after the next frame.
    TEST_F(GroupMarking, ADirtyGroupDuringTheLayoutStageIsMarkedOneFrameLater)
    {
        // The static initialiser registers the class once per process, however often the test is
        // repeated, and must run before the component is added.
        static const bool s_Registered = [] {
            mrt::Registry::Get().FindAssembly("Game.dll")->Register<SpacingChanger>("Game", "LayoutSpacingChanger").Implements<VUI::ILayoutController>();
            return true;
        }();
        (void)s_Registered;
        // A controller of another root changes the spacing inside the
        // layout stage.
        mrt::Ref<VE::RectTransform> other = Box("Other", Vector2(10.0f, 10.0f));
        mrt::Ref<SpacingChanger> changer = Add<SpacingChanger>(other);
        changer->group = line.group;
        VUI::LayoutRebuilder::MarkLayoutForRebuild(other);
        VE::Canvas::ForceUpdateCanvases();
        // 5 + 1, which proves that the controller ran inside the update.
        EXPECT_EQ(line.group->get_spacing(), 6.0f);
        // Displaces the child whatever the pass above did with it, so that the next check starts
        // from a known state.
        Disturb();
        EXPECT_FALSE(LaidOutAgain());
        // Lets the delayed mark run.
        Frame();
        EXPECT_TRUE(LaidOutAgain());
    }

    // Steps the delayed mark by hand. It pauses once, ends on the next step and stays ended; a
    // rejected Reset in between must not rewind it.
    TEST_F(LayoutGroups, TheDelayedMarkCannotBeReset)
    {
        mrt::Ref<VE::RectTransform> root = Box("Group", Vector2(100.0f, 100.0f));
        mrt::Ref<VUI::HorizontalLayoutGroup> group = Add<VUI::HorizontalLayoutGroup>(root);
        mrt::Ref<mrt::IEnumerator> routine = group->DelayedSetDirty(root);
        EXPECT_TRUE(routine->MoveNext());
        EXPECT_THROW(routine->Reset(), mrt::NotSupportedException::Throwable);
        EXPECT_FALSE(routine->MoveNext());
        EXPECT_FALSE(routine->MoveNext());
    }
}
