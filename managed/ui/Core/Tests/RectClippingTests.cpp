/*
 * Drives rectangle masks and clippable graphics through a small canvas world and checks the
 * rectangles, validity flags and cull states that come out. Masks and graphics are built under a
 * canvas, frames are run so that the clipping pass happens, and the counters and last values kept
 * by ClipCountingGraphic are read afterwards; some tests call Cull, PerformClipping or
 * RemoveClippable directly instead. Cull events and the graphic's own notifications land in one
 * shared trace, which makes their order testable. Positions count from the parent's lower left
 * corner, and the root canvas has that corner at (-50, -50).
 */
#include <gtest/gtest.h>

#include "managed/ui/Core/Tests/MaskingTestSupport.h"

namespace RectClippingTestsFile
{
using namespace MaskingTest;
using VE::Rect;

// The same list the test graphics write to, so listener entries and OnCullingChanged entries
// interleave in the order they happened.
std::vector<std::string>& Heard() { return Trace(); }
// Records the culled state the event carries and the renderer's flag then.
mrt::Ref<ClipCountingGraphic>& Listened()
{
    // A function-local static outlives a single test, so the reference held here has to be dropped
    // in TearDown.
    static mrt::Ref<ClipCountingGraphic> s_Graphic;
    return s_Graphic;
}
// The event hands over only the bool, so the graphic is looked up through Listened(), which must
// be set by then because it is dereferenced here.
void OnCullState(bool culled)
{
    Heard().push_back(std::string("event:") + (culled ? "true" : "false") + " renderer:" +
                      (Listened()->get_canvasRenderer()->get_cull() ? "culled" : "shown"));
}

class RectClipping : public MaskingWorld
{
protected:
    void SetUp() override
    {
        MaskingWorld::SetUp();
    }
    void TearDown() override
    {
        // Dropped before the world goes down; the static would otherwise carry this test's graphic
        // into the next one.
        Listened() = nullptr;
        MaskingWorld::TearDown();
    }
    // Serves one graphic at a time: after a second call, events of the first graphic would be
    // logged with the second one's renderer state. The reference is stored before the listener is
    // added, so an event raised from then on finds it set.
    void Listen(const mrt::Ref<ClipCountingGraphic>& g)
    {
        Listened() = g;
        g->get_onCullStateChanged()->AddListener(VE::Events::EventCallback<bool>::Create(&OnCullState));
    }
    static bool Culled(const mrt::Ref<ClipCountingGraphic>& g) { return g->get_canvasRenderer()->get_cull(); }
};

TEST_F(RectClipping, RectanglesIntersect)
{
    struct Case
    {
        Rect a, b, expected;
    };
    // First row: x runs from max(0, 5) = 5 to min(10, 15) = 10, so the width is 5, and y works out
    // the same. A real gap, as in the second row, gives the all-zero rectangle instead of a
    // negative width of 10 - 20.
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}},
        {{0, 0, 10, 10}, {20, 0, 5, 5}, {0, 0, 0, 0}},
        {{0, 0, 10, 10}, {10, 2, 5, 5}, {10, 2, 0, 5}}, // touching: valid, zero width
        {{0, 0, 10, 10}, {2, 2, 3, 3}, {2, 2, 3, 3}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VUI::Clipping::RectIntersect(c.a, c.b), c.expected) << mrt::ToUtf8(c.a.ToString()) << " & " << mrt::ToUtf8(c.b.ToString());
}

TEST_F(RectClipping, CullDecidesOnTheValidFlagAndAStrictOverlap)
{
    mrt::Ref<VE::Canvas> canvas = NewCanvas("Canvas");
    mrt::Ref<ClipCountingGraphic> g = NewMaskable("Graphic", canvas->get_transform(), 10, 10);
    Listen(g);
    const Rect own(-50, -50, 10, 10); // the graphic in the root canvas's space
    struct Case
    {
        Rect clip;
        bool valid, culled;
    };
    // The graphic covers -50 to -40 on both axes. A clip starting at -45 shares 5 units with it
    // and shows it; one starting at x = -40 shares only the edge and culls it. With the flag false
    // even the graphic's own rectangle culls.
    const Case cases[] = {
        {own, false, true},                 // no usable rectangle
        {{-45, -45, 20, 20}, true, false},  // overlaps
        {{-40, -50, 10, 10}, true, true},   // touches along an edge only
        {{-40, -50, 10, 10}, true, true},   // same outcome again: no event
        {{-100, -100, 500, 500}, true, false},
    };
    for (const Case& c : cases)
    {
        // The rows run on one graphic and build on each other: it starts out shown, so the first
        // row already counts as a change.
        g->Cull(c.clip, c.valid);
        EXPECT_EQ(Culled(g), c.culled) << mrt::ToUtf8(c.clip.ToString());
    }
    // One event per change, raised after the flag is set and before the
    // graphic hears of the change.
    EXPECT_EQ(Heard(), (std::vector<std::string>{"marker", "event:true renderer:culled", "OnCullingChanged",  //
                                                 "marker", "event:false renderer:shown", "OnCullingChanged", //
                                                 "marker", "event:true renderer:culled", "OnCullingChanged", //
                                                 "marker", "event:false renderer:shown", "OnCullingChanged"}));
    // Four notifications for five calls, because the fourth row repeats the outcome of the third.
    EXPECT_EQ(g->culling, (std::vector<std::string>{"OnCullingChanged:culled", "OnCullingChanged:shown", "OnCullingChanged:culled",
                                                    "OnCullingChanged:shown"}));
}

TEST_F(RectClipping, NestedMasksClipToTheirIntersectionInTheRootCanvasSpace)
{
    mrt::Ref<VE::Canvas> canvas = NewCanvas("Canvas");
    mrt::Ref<VUI::RectMask2D> outer = NewRectMask("Outer", canvas->get_transform(), 60, 60, 10, 10);
    mrt::Ref<VUI::RectMask2D> inner = NewRectMask("Inner", outer->get_transform(), 80, 20, 30, 5);
    mrt::Ref<ClipCountingGraphic> inOuter = NewMaskable("InOuter", outer->get_transform(), 10, 10);
    mrt::Ref<ClipCountingGraphic> inInner = NewMaskable("InInner", inner->get_transform(), 10, 10);
    PumpFrame();
    // Outer: (-40, -40, 60, 60); inner: (-10, -35, 80, 20) cut to x < 20.
    EXPECT_EQ(inOuter->lastClipRect, Rect(-40, -40, 60, 60));
    // Inner starts 30 right and 5 up from outer's corner at (-40, -40), hence (-10, -35). Its
    // right edge would be at 70, but outer ends at -40 + 60 = 20, which leaves a width of 30; the
    // height of 20 fits whole.
    EXPECT_EQ(inInner->lastClipRect, Rect(-10, -35, 30, 20));
    EXPECT_TRUE(inInner->lastClipValid);
    EXPECT_TRUE(RendererClips(inInner->get_canvasRenderer()));
    EXPECT_FALSE(Culled(inInner));

    // Moved so that the two only touch: nothing is left and the targets are culled.
    inner->get_rectTransform()->set_anchoredPosition(VE::Vector2(60, 5));
    PumpFrame();
    EXPECT_FALSE(inInner->lastClipValid);
    EXPECT_FALSE(RendererClips(inInner->get_canvasRenderer()));
    EXPECT_TRUE(Culled(inInner));
}

TEST_F(RectClipping, AMaskOutsideAnOverlayCanvasCullsItsTargetsButStillHandsOverItsRectangle)
{
    mrt::Ref<VE::Canvas> canvas = NewCanvas("Canvas");
    mrt::Ref<VUI::RectMask2D> mask = NewRectMask("Away", canvas->get_transform(), 20, 20, 300, 0);
    mrt::Ref<ClipCountingGraphic> g = NewMaskable("Graphic", mask->get_transform(), 10, 10);
    PumpFrame();
    // An offset of 300 from the canvas corner at -50 gives x = 250. The graphic lies inside this
    // rectangle and the rectangle is valid, so the cull below comes from the mask missing the
    // canvas, not from the graphic missing the mask.
    EXPECT_EQ(g->lastClipRect, Rect(250, -50, 20, 20));
    EXPECT_TRUE(g->lastClipValid);
    EXPECT_TRUE(Culled(g));

    // A world-space canvas is never culled by its rectangle.
    SetRenderMode(canvas, VE::RenderMode::WorldSpace);
    // The small move makes the next pass look at the graphic again, since an unmoved target under
    // an unchanged mask is skipped. It stays inside the mask, covering 1 to 11 of 20.
    g->get_rectTransform()->set_anchoredPosition(VE::Vector2(1, 1));
    PumpFrame();
    EXPECT_FALSE(Culled(g));
}

TEST_F(RectClipping, StaticTargetsAreNotReculledUntilTheyMoveOrAreForced)
{
    mrt::Ref<VE::Canvas> canvas = NewCanvas("Canvas");
    mrt::Ref<VUI::RectMask2D> mask = NewRectMask("Mask", canvas->get_transform(), 50, 50);
    mrt::Ref<ClipCountingGraphic> a = NewMaskable("A", mask->get_transform(), 10, 10);
    RenderFrame(canvas);
    RenderFrame(canvas);
    // Sampled only after two frames, because the first passes still hand the rectangle to a new
    // target and would blur the comparison.
    const int32_t culls = a->culls, clips = a->clipRects;
    RenderFrame(canvas);
    EXPECT_EQ(a->culls, culls) << "unchanged mask, unmoved graphic";
    EXPECT_EQ(a->clipRects, clips);

    // The two counters separate two triggers: culling follows the graphic's movement, handing over
    // follows a change of the mask's rectangle.
    a->get_rectTransform()->set_anchoredPosition(VE::Vector2(5, 5));
    RenderFrame(canvas);
    EXPECT_EQ(a->culls, culls + 1) << "moved";
    EXPECT_EQ(a->clipRects, clips) << "the rectangle did not change";

    // A new target forces the next pass to hand the rectangle to all.
    mrt::Ref<ClipCountingGraphic> b = NewMaskable("B", mask->get_transform(), 10, 10);
    RenderFrame(canvas);
    // The count of a rises although neither it nor the mask changed; the arrival of b alone causes
    // it.
    EXPECT_EQ(a->clipRects, clips + 1);
    EXPECT_EQ(b->clipRects, 1);

    // Removing a target switches its clipping off at once.
    ASSERT_TRUE(RendererClips(b->get_canvasRenderer()));
    mask->RemoveClippable(mrt::Ref<VUI::IClippable>(b));
    EXPECT_FALSE(RendererClips(b->get_canvasRenderer()));
}

TEST_F(RectClipping, DisablingACulledTargetUnculsIt)
{
    mrt::Ref<VE::Canvas> canvas = NewCanvas("Canvas");
    mrt::Ref<VUI::RectMask2D> mask = NewRectMask("Mask", canvas->get_transform(), 20, 20);
    mrt::Ref<ClipCountingGraphic> g = NewMaskable("Graphic", mask->get_transform(), 10, 10);
    // Covers 40 to 50 on both axes, outside the 20 by 20 mask.
    g->get_rectTransform()->set_anchoredPosition(VE::Vector2(40, 40));
    Listen(g);
    PumpFrame();
    ASSERT_TRUE(Culled(g));
    g->set_enabled(false);
    EXPECT_FALSE(Culled(g));
    // size() is unsigned, so size() - 2 would wrap around on a shorter trace. The event is second
    // from the end because OnCullingChanged follows it.
    ASSERT_GE(Heard().size(), 2u);
    EXPECT_EQ(Heard()[Heard().size() - 2], "event:false renderer:shown");
    EXPECT_FALSE(RendererClips(g->get_canvasRenderer()));
}

TEST_F(RectClipping, AnOverrideSortingCanvasBetweenMakesTheGraphicLeaveItsMask)
{
    mrt::Ref<VE::Canvas> canvas = NewCanvas("Canvas");
    mrt::Ref<VUI::RectMask2D> mask = NewRectMask("Mask", canvas->get_transform(), 20, 20);
    mrt::Ref<VE::RectTransform> sorted = NewRect("Sorted", mask->get_transform(), 20, 20);
    mrt::Ref<VE::Canvas> nested = sorted->get_gameObject()->AddComponent<VE::Canvas>();
    mrt::Ref<ClipCountingGraphic> g = NewMaskable("Graphic", sorted, 10, 10);
    PumpFrame();
    ASSERT_EQ(g->clipRects, 1) << "joined while the nested canvas sorts with its parent";
    nested->set_overrideSorting(true);
    // The lookup gives the new answer straight away; RecalculateClipping then acts on it and
    // switches the renderer's clipping off.
    EXPECT_EQ(VUI::MaskUtilities::GetRectMaskForClippable(mrt::Ref<VUI::IClippable>(g)).Get(), nullptr);
    g->RecalculateClipping();
    EXPECT_FALSE(RendererClips(g->get_canvasRenderer()));
    const int32_t clips = g->clipRects;
    // A resized mask has a new rectangle to hand to its targets, so an unchanged count shows that
    // the graphic has left.
    mask->get_rectTransform()->set_sizeDelta(VE::Vector2(30, 30));
    PumpFrame();
    EXPECT_EQ(g->clipRects, clips) << "no longer a target";
}

TEST_F(RectClipping, AMaskOutsideAnyCanvasDoesNothing)
{
    mrt::Ref<VUI::RectMask2D> mask = NewRectMask("Loose", nullptr, 20, 20);
    mrt::Ref<ClipCountingGraphic> g = NewMaskable("Graphic", mask->get_transform(), 10, 10);
    // The mask has no parent and so no canvas above it; the pass ends before it touches the
    // target, and both counters stay at zero.
    mask->PerformClipping();
    EXPECT_EQ(g->clipRects, 0);
    EXPECT_EQ(g->culls, 0);
}

TEST_F(RectClipping, RaycastsOutsideAMaskAreRejected)
{
    mrt::Ref<VE::Canvas> canvas = NewCanvas("Canvas");
    mrt::Ref<VUI::Mask> stencil = NewMask("Stencil", canvas->get_transform(), 20, 20);
    // Reaches far past its 20 by 20 mask, so a point at (40, 10) lies on the graphic and yet
    // outside the mask.
    mrt::Ref<ClipCountingGraphic> underStencil = NewMaskable("UnderStencil", stencil->get_transform(), 100, 100);
    mrt::Ref<VUI::RectMask2D> rect = NewRectMask("Rect", canvas->get_transform(), 20, 20, 50, 50);
    mrt::Ref<ClipCountingGraphic> underRect = NewMaskable("UnderRect", rect->get_transform(), 100, 100);
    // Screen points of an overlay canvas are its world points.
    const VE::Vector3 stencilInside = stencil->get_transform()->TransformPoint(VE::Vector3(10, 10, 0));
    const VE::Vector3 rectInside = rect->get_transform()->TransformPoint(VE::Vector3(10, 10, 0));
    // Seen from the canvas corner this is (40, 10): beyond the stencil mask, which ends at 20, and
    // short of the rect mask, which starts at 50. One point therefore serves both rejections.
    const VE::Vector3 outside = stencil->get_transform()->TransformPoint(VE::Vector3(40, 10, 0));
    EXPECT_TRUE(underStencil->Raycast(VE::Vector2(stencilInside.x, stencilInside.y), nullptr));
    EXPECT_FALSE(underStencil->Raycast(VE::Vector2(outside.x, outside.y), nullptr));
    EXPECT_TRUE(underRect->Raycast(VE::Vector2(rectInside.x, rectInside.y), nullptr));
    EXPECT_FALSE(underRect->Raycast(VE::Vector2(outside.x, outside.y), nullptr));
    stencil->set_enabled(false);
    EXPECT_TRUE(underStencil->Raycast(VE::Vector2(outside.x, outside.y), nullptr)) << "a disabled mask lets everything through";
}
}
