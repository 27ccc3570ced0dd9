/*
 * Pins the arithmetic and the bookkeeping of the layout tree. Some tests build entries and groups
 * by hand and call the calculate and place steps directly, so each expected number follows from
 * the sizes, margins and stretch weights given. Others run the public layout calls inside a
 * simulated GUI pass: a Layout pass records a tree under an instance id, and a later pass with
 * that id walks the same tree and is answered from it. The rest cover what happens when a pass
 * asks for something the recorded tree does not hold, and the errors for misused groups.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "managed/engine/IMGUI/Tests/IMGUITestSupport.h"

namespace GUILayoutTestsFile
{
using namespace VezozEngine;
using IMGUITest::GUIFixture;

// Adds tree builders and a pass runner to the shared fixture. The trees built by hand need no GUI
// pass, because an entry carries its own limits and style.
class ManagedLayout : public GUIFixture
{
protected:
    // Equal minimum and maximum give an entry of fixed size. A stretch above zero lets its width
    // grow past the maximum, and only the width: the stretch of the height is left as the
    // constructor set it.
    mrt::Ref<GUILayoutEntry> Entry(float minW, float maxW, float minH, float maxH, int margin = 0, int stretch = 0)
    {
        mrt::Ref<GUILayoutEntry> e = mrt::New<GUILayoutEntry>(minW, maxW, minH, maxH, Style(margin));
        e->stretchWidth = stretch;
        return e;
    }
    static mrt::Ref<GUILayoutGroup> Row(std::initializer_list<mrt::Ref<GUILayoutEntry>> entries)
    {
        mrt::Ref<GUILayoutGroup> g = mrt::New<GUILayoutGroup>();
        // A new group stacks its children downwards, so a row has to switch direction before
        // anything is calculated.
        g->isVertical = false;
        for (const mrt::Ref<GUILayoutEntry>& e : entries)
            g->Add(e);
        return g;
    }
    // The order matters: CalcWidth gathers the limits that SetHorizontal shares out, and the same
    // holds for the two height steps. Widths come first, so heights are calculated with the final
    // widths already in place.
    static void LayOut(const mrt::Ref<GUILayoutGroup>& g, float width, float height)
    {
        g->CalcWidth();
        g->SetHorizontal(0.0f, width);
        g->CalcHeight();
        g->SetVertical(0.0f, height);
    }
    // A behaviour's handler: Layout then Repaint, with the calls in between.
    template<class F>
    void Pass(int32_t instanceID, EventType type, F body)
    {
        // Set before BeginGUI, so that the pass opens as the wanted type. The instance id picks
        // the tree, so a Repaint has to pass the id of the Layout it replays, and each test keeps
        // to ids of its own.
        SetType(type);
        GUIUtility::BeginGUI(0, instanceID, 1);
        body();
        // Set again because the body may have changed the event's type, and EndGUI should close
        // the pass under the type it was opened with.
        SetType(type);
        GUIUtility::EndGUI(1);
    }
};

TEST_F(ManagedLayout, ARowTakesItsChildrensOuterMarginsAndPlacesThemLeftToRight)
{
    mrt::Ref<GUILayoutEntry> a = Entry(40, 40, 10, 10, 4);
    mrt::Ref<GUILayoutEntry> b = Entry(60, 60, 10, 10, 4);
    mrt::Ref<GUILayoutGroup> row = Row({a, b});
    row->CalcWidth();
    // 40 + 60 plus one gap of 4: the facing margins of neighbours overlap instead of adding up to
    // 8. The outer margins are not in the sum; the row reports them as its own.
    EXPECT_EQ(row->m_ChildMinWidth, 104.0f);
    EXPECT_EQ(row->get_marginLeft(), 4);
    EXPECT_EQ(row->get_marginRight(), 4);
    EXPECT_EQ(row->minWidth, 104.0f) << "no padding with the empty style";
    row->SetHorizontal(0.0f, 300.0f);
    EXPECT_EQ(a->rect.get_x(), 0.0f);
    EXPECT_EQ(a->rect.get_width(), 40.0f);
    // 40 for the first child plus the shared gap of 4. The 300 on offer is not used up, as neither
    // child stretches.
    EXPECT_EQ(b->rect.get_x(), 44.0f);
    EXPECT_EQ(b->rect.get_width(), 60.0f);
}

TEST_F(ManagedLayout, RowWidthsBetweenMinimumAndMaximumThenStretch)
{
    struct Case
    {
        float width;
        int stretch;
        float x0, w0, x1, w1;
    };
    // The row's limits are 100 and 200. At 150 it is halfway, so each child gets 50 + 0.5 * 50 =
    // 75; at 250 both stop at their maximum of 100; at 100 both stay at the minimum. With stretch,
    // 260 leaves 60 beyond the maximum, 30 for each, so 130.
    for (const Case& c : {Case{150, 0, 0, 75, 75, 75}, Case{250, 0, 0, 100, 100, 100}, Case{100, 0, 0, 50, 50, 50},
                          Case{260, 1, 0, 130, 130, 130}})
    {
        mrt::Ref<GUILayoutEntry> a = Entry(50, 100, 10, 10, 0, c.stretch);
        mrt::Ref<GUILayoutEntry> b = Entry(50, 100, 10, 10, 0, c.stretch);
        mrt::Ref<GUILayoutGroup> row = Row({a, b});
        row->CalcWidth();
        row->SetHorizontal(0.0f, c.width);
        EXPECT_EQ(a->rect.get_x(), c.x0) << c.width;
        EXPECT_EQ(a->rect.get_width(), c.w0) << c.width;
        EXPECT_EQ(b->rect.get_x(), c.x1) << c.width;
        EXPECT_EQ(b->rect.get_width(), c.w1) << c.width;
    }
}

TEST_F(ManagedLayout, PositionsRoundHalfToEvenWhileTheRunningPositionStaysExact)
{
    // Two stretching entries share 5 pixels: 2.5 each, placed at 0 and 2.5.
    mrt::Ref<GUILayoutEntry> a = Entry(0, 0, 0, 0, 0, 1);
    mrt::Ref<GUILayoutEntry> b = Entry(0, 0, 0, 0, 0, 1);
    mrt::Ref<GUILayoutGroup> row = Row({a, b});
    row->CalcWidth();
    row->SetHorizontal(0.0f, 5.0f);
    // 2.5 rounds to the even 2, for the width as well as for the second position. The rounded
    // widths therefore add up to 4, not 5.
    EXPECT_EQ(a->rect.get_width(), 2.0f);
    EXPECT_EQ(b->rect.get_x(), 2.0f);
    EXPECT_EQ(b->rect.get_width(), 2.0f);

    // A flexible space beside a stretching button takes 10000/10001 of the spare room.
    Pass(8101, EventType::Layout, [&] {
        GUILayout::BeginHorizontal();
        GUILayoutUtility::GetRect(100.0f, 20.0f, Style(0, 0, true), nullptr);
        GUILayout::FlexibleSpace();
        // ExpandWidth(false) keeps this entry out of the sharing, so only the button, with weight
        // 1, and the space, with weight 10000, divide the spare room.
        GUILayoutUtility::GetRect(8900.0f, 20.0f, GUIStyle::get_none(), GUILayout::Options({GUILayout::ExpandWidth(false)}));
        GUILayout::EndHorizontal();
    });
    mrt::Ref<GUILayoutGroup> top = GUILayoutUtility::current()->currentGroup;
    mrt::Ref<GUILayoutGroup> group = mrt::As<GUILayoutGroup>((*top->entries)[0]);
    ASSERT_TRUE(group);
    // Places the recorded group again at a chosen width. The minimum is 100 + 8900 = 9000, so
    // 10000 leaves 1000 to share.
    group->SetHorizontal(0.0f, 10000.0f);
    GUILayoutEntry& button = *(*group->entries)[0];
    GUILayoutEntry& space = *(*group->entries)[1];
    GUILayoutEntry& last = *(*group->entries)[2];
    EXPECT_EQ(space.stretchWidth, 10000);
    EXPECT_FALSE(space.consideredForMargin);
    // One weight's share, about 0.1. The space gets about 999.9, rounded to 1000, and the last
    // entry starts at about 1100.
    const float extra = 1000.0f / 10001.0f;
    EXPECT_EQ(button.rect.get_width(), 100.0f) << "100 + 1000/10001 rounds to 100";
    EXPECT_EQ(space.rect.get_x(), 100.0f);
    EXPECT_EQ(space.rect.get_width(), std::nearbyint(10000.0f * extra));
    EXPECT_EQ(last.rect.get_x(), std::nearbyint(100.0f + extra + 10000.0f * extra));
}

TEST_F(ManagedLayout, ColumnsClampWhatDoesNotStretch)
{
    mrt::Ref<GUILayoutEntry> fixed = Entry(20, 50, 10, 10);
    mrt::Ref<GUILayoutEntry> stretching = Entry(20, 50, 10, 10, 0, 1);
    mrt::Ref<GUILayoutGroup> column = mrt::New<GUILayoutGroup>();
    column->Add(fixed);
    column->Add(stretching);
    LayOut(column, 300.0f, 100.0f);
    // A column offers its full width to each child: the plain one stops at its maximum of 50,
    // while the stretching one ignores that maximum and takes all 300.
    EXPECT_EQ(fixed->rect.get_width(), 50.0f);
    EXPECT_EQ(stretching->rect.get_width(), 300.0f);
    EXPECT_EQ(stretching->rect.get_y(), 10.0f);
}

TEST_F(ManagedLayout, FixedWidthGroupsAndOptionsOnEmptyStyleGroups)
{
    mrt::Ref<GUILayoutGroup> byOption = Row({Entry(30, 30, 10, 10)});
    byOption->ApplyOptions(GUILayout::Options({GUILayout::Width(80.0f)}));
    mrt::Ref<GUILayoutGroup> byStyle = Row({Entry(200, 200, 10, 10)});
    mrt::Ref<GUIStyle> fixedStyle = Style(0);
    SetFixedWidth(fixedStyle, 90.0f);
    byStyle->set_style(fixedStyle);
    struct Case
    {
        mrt::Ref<GUILayoutGroup> group;
        float width;
    };
    // The fixed width wins over the content in both directions: the child of 30 would make the
    // first group narrower, the child of 200 the second one wider. Minimum and maximum coincide
    // and the stretch is zero, so a parent cannot resize either.
    for (const Case& c : {Case{byOption, 80.0f}, Case{byStyle, 90.0f}})
    {
        c.group->CalcWidth();
        EXPECT_EQ(c.group->minWidth, c.width);
        EXPECT_EQ(c.group->maxWidth, c.width);
        EXPECT_EQ(c.group->stretchWidth, 0);
    }

    // An empty-style row with a height option pads itself with its children's margins.
    mrt::Ref<GUILayoutGroup> plain = Row({Entry(30, 30, 10, 10, 4)});
    mrt::Ref<GUILayoutGroup> withHeight = Row({Entry(30, 30, 10, 10, 4)});
    withHeight->ApplyOptions(GUILayout::Options({GUILayout::Height(20.0f)}));
    plain->CalcWidth();
    withHeight->CalcWidth();
    EXPECT_EQ(plain->minWidth, 30.0f);
    EXPECT_EQ(plain->get_marginLeft(), 4);
    // 30 + 4 + 4: the margins now count as padding inside the row, so it reports none outside. The
    // plain row stays at 30 and passes its 4 outwards.
    EXPECT_EQ(withHeight->minWidth, 38.0f);
    EXPECT_EQ(withHeight->get_marginLeft(), 0);
}

TEST_F(ManagedLayout, ScrollGroups)
{
    mrt::Ref<GUIScrollGroup> wide = mrt::New<GUIScrollGroup>();
    wide->horizontalScrollbar = Style(0);
    wide->verticalScrollbar = Style(0);
    wide->Add(Entry(500, 500, 10, 10));
    wide->CalcWidth();
    wide->SetHorizontal(0.0f, 300.0f);
    // The content needs 500 and the view has 300, so the content is laid out at its full 500 while
    // the group's own rectangle stays at 300.
    EXPECT_TRUE(wide->needsHorizontalScrollbar);
    EXPECT_EQ(wide->clientWidth, 500.0f);
    EXPECT_EQ(wide->rect.get_width(), 300.0f);
    EXPECT_EQ((*wide->entries)[0]->rect.get_width(), 500.0f);

    mrt::Ref<GUIScrollGroup> tall = mrt::New<GUIScrollGroup>();
    tall->horizontalScrollbar = Style(0);
    tall->verticalScrollbar = Style(0);
    tall->Add(Entry(10, 10, 100, 100));
    tall->CalcWidth();
    tall->SetHorizontal(0.0f, 300.0f);
    tall->CalcHeight();
    // The group asks its parent for just 32, although the content is 100 high; calcMinHeight keeps
    // the content's real need.
    EXPECT_EQ(tall->minHeight, 32.0f);
    EXPECT_EQ(tall->calcMinHeight, 100.0f);
}

TEST_F(ManagedLayout, SpacesAreasAndFixedRects)
{
    Pass(8102, EventType::Layout, [&] {
        GUILayout::Space(10.0f);
        GUILayout::BeginHorizontal();
        GUILayout::Space(10.0f);
        GUILayout::EndHorizontal();
        GUILayoutUtility::GetRect(1.0f, 1.0f, GUIStyle::get_none(), nullptr);
        GUILayoutUtility::GetRect(GUIContent::none(), Style(0, 0, true),
                                  GUILayout::Options({GUILayout::Width(50.0f), GUILayout::Height(20.0f)}));
        GUILayout::BeginArea(Rect(10.0f, 20.0f, 200.0f, 100.0f));
        GUILayoutUtility::GetRect(500.0f, 500.0f, GUIStyle::get_none(), nullptr);
        GUILayout::EndArea();
    });
    mrt::Ref<GUILayoutCache> c = GUILayoutUtility::current();
    // Entries are indexed in call order: the space, the row, the 1 by 1 rectangle, the fixed one.
    // A space has extent only along its group's direction, here the height, and in the row below
    // the width.
    GUILayoutEntry& vertical = *(*c->currentGroup->entries)[0];
    EXPECT_EQ(vertical.minWidth, 0.0f);
    EXPECT_EQ(vertical.minHeight, 10.0f);
    EXPECT_FALSE(vertical.consideredForMargin);
    mrt::Ref<GUILayoutGroup> row = mrt::As<GUILayoutGroup>((*c->currentGroup->entries)[1]);
    GUILayoutEntry& horizontal = *(*row->entries)[0];
    EXPECT_EQ(horizontal.minWidth, 10.0f);
    EXPECT_EQ(horizontal.minHeight, 0.0f);
    GUILayoutEntry& fixed = *(*c->currentGroup->entries)[3];
    EXPECT_EQ(fixed.minWidth, 50.0f);
    EXPECT_EQ(fixed.maxWidth, 50.0f);
    EXPECT_EQ(fixed.minHeight, 20.0f);
    EXPECT_EQ(fixed.maxHeight, 20.0f);
    // The style allows stretching, but the width and height options override it.
    EXPECT_EQ(fixed.stretchWidth, 0);
    EXPECT_EQ(fixed.stretchHeight, 0);
    // An area is kept apart from the current group's entries, and its 500 by 500 content does not
    // enlarge the rectangle it was given.
    ASSERT_EQ(c->independentGroups->entries->Count(), 1);
    const Rect area = (*c->independentGroups->entries)[0]->rect;
    EXPECT_EQ(area.get_x(), 10.0f);
    EXPECT_EQ(area.get_y(), 20.0f);
    EXPECT_EQ(area.get_width(), 200.0f);
    EXPECT_EQ(area.get_height(), 100.0f);
}

TEST_F(ManagedLayout, TheRepaintPassReplaysTheRectanglesOfTheLayoutPass)
{
    auto body = [&] {
        GUILayout::BeginHorizontal();
        GUI::Label(GUILayoutUtility::GetRect(40.0f, 20.0f, Style(4), nullptr), GUIContent::none(), GUIStyle::get_none());
        GUI::Label(GUILayoutUtility::GetRect(60.0f, 20.0f, Style(4), nullptr), GUIContent::none(), GUIStyle::get_none());
        GUILayout::EndHorizontal();
    };
    Pass(8103, EventType::Layout, body);
    // Drops what the Layout pass may have recorded, so that the count below covers the Repaint
    // alone.
    seams.clear();
    Pass(8103, EventType::Repaint, body);
    ASSERT_EQ(seams.size(), 2u);
    // The outer margins belong to the rows, which sit at the origin.
    EXPECT_EQ(seams[0].position.get_x(), 0.0f);
    EXPECT_EQ(seams[0].position.get_width(), 40.0f);
    EXPECT_EQ(seams[1].position.get_x(), 44.0f);
    EXPECT_EQ(seams[1].position.get_width(), 60.0f);
}

TEST_F(ManagedLayout, UsedEventsAnswerThePlaceholderButStillOpenGroups)
{
    Pass(8104, EventType::Layout, [&] { GUILayoutUtility::GetRect(40.0f, 20.0f, GUIStyle::get_none(), nullptr); });
    SetType(EventType::Used);
    GUIUtility::BeginGUI(0, 8104, 1);
    mrt::Ref<GUILayoutGroup> top = GUILayoutUtility::current()->currentGroup;
    const Rect r = GUILayoutUtility::GetRect(40.0f, 20.0f, GUIStyle::get_none(), nullptr);
    EXPECT_EQ(r.get_width(), 1.0f);
    EXPECT_EQ(r.get_height(), 1.0f);
    // The placeholder consumes no recorded entry, so the cursor has not moved.
    EXPECT_EQ(top->m_Cursor, 0);
    GUILayout::BeginHorizontal();
    GUILayout::EndHorizontal();
    GUILayout::BeginVertical();
    GUILayout::EndVertical();
    // The one recorded rectangle plus a new group for each Begin call: under a used event, groups
    // are appended, not looked up.
    EXPECT_EQ(top->entries->Count(), 3);
    GUIUtility::EndGUI(1);
}

TEST_F(ManagedLayout, BehavioursKeepTheirOwnTrees)
{
    Pass(8105, EventType::Layout, [&] { GUILayoutUtility::GetRect(40.0f, 20.0f, GUIStyle::get_none(), nullptr); });
    mrt::Ref<GUILayoutGroup> first = GUILayoutUtility::current()->currentGroup;
    Pass(8106, EventType::Layout, [&] { GUILayoutUtility::GetRect(70.0f, 20.0f, GUIStyle::get_none(), nullptr); });
    EXPECT_NE(GUILayoutUtility::current()->currentGroup.Get(), first.Get());
    // Selecting the first id again brings back the very same group object, with its entry of 40
    // untouched by the other behaviour's pass.
    GUILayoutUtility::SelectCache(8105, false);
    EXPECT_EQ(GUILayoutUtility::current()->currentGroup.Get(), first.Get());
    EXPECT_EQ((*first->entries)[0]->minWidth, 40.0f);
}

TEST_F(ManagedLayout, MismatchedReplaysThrow)
{
    Pass(8107, EventType::Layout, [&] { GUILayoutUtility::GetRect(40.0f, 20.0f, GUIStyle::get_none(), nullptr); });
    SetType(EventType::Repaint);
    GUIUtility::BeginGUI(0, 8107, 1);
    GUILayoutUtility::GetRect(40.0f, 20.0f, GUIStyle::get_none(), nullptr);
    try
    {
        GUILayoutUtility::GetRect(40.0f, 20.0f, GUIStyle::get_none(), nullptr);
        // Reached only if nothing was thrown. EXPECT_THROW would not do here, as the message
        // itself is examined.
        ADD_FAILURE() << "one rectangle more than recorded";
    }
    catch (const mrt::ArgumentException::Throwable& e)
    {
        const std::string text = e.Get()->GetMessage()->ToUtf8();
        // The index in the message counts from zero: the second request is control 1 in a group
        // that holds one.
        EXPECT_NE(text.find("control 1's"), std::string::npos) << text;
        EXPECT_NE(text.find("only 1 controls"), std::string::npos) << text;
        EXPECT_NE(text.find("Repaint"), std::string::npos) << text;
    }

    GUIUtility::BeginGUI(0, 8107, 1);
    try
    {
        GUILayout::BeginHorizontal();
        ADD_FAILURE() << "a group replayed over a plain entry";
    }
    catch (const mrt::ArgumentException::Throwable& e)
    {
        // The recorded entry is a plain rectangle, so no group can be replayed from it. Only the
        // event type in the message is checked.
        EXPECT_NE(e.Get()->GetMessage()->ToUtf8().find("Repaint"), std::string::npos);
    }
    GUIUtility::EndGUI(1);
}

TEST_F(ManagedLayout, GroupErrors)
{
    // With no group open, EndLayoutGroup has to report one logged error instead of throwing. The
    // log is cleared first so that the count belongs to this call.
    GUILayoutUtility::current()->groupStack->Clear();
    log.clear();
    GUILayoutUtility::EndLayoutGroup();
    EXPECT_EQ(log.size(), 1u);
    // CreateGroup accepts group classes only: the plain entry class is refused, while a class
    // derived from the group is created as exactly that class.
    EXPECT_THROW(GUILayoutUtility::CreateGroup(mrt::TypeOf<GUILayoutEntry>::Get()), mrt::ArgumentException::Throwable);
    EXPECT_EQ(GUILayoutUtility::CreateGroup(mrt::TypeOf<GUIScrollGroup>::Get())->GetClass(), mrt::TypeOf<GUIScrollGroup>::Get());
}
}
