/*
 * Checks how CanvasScaler turns screen size, density and settings into the scale factor and
 * reference pixels per unit of its canvas. The fixture replaces the global screen manager with one
 * whose size and density the tests set, and answers display size queries from a table. A typical
 * test changes the screen or the scaler's settings, runs Handle or Update, and reads the result
 * from the canvas, because setters alone write nothing to it. Global state is put back in
 * TearDown, so the tests do not depend on their order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "Runtime/Application/Player/PlayerLoop.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "managed/engine/Application/Display.h"
#include "managed/engine/EngineTypes.h"
#include "managed/ui/Layout/CanvasScaler.h"
#include "managed/ui/Tests/UiTestWorld.h"

namespace CanvasScalerTestsFile
{
using namespace UiTest;
using VUI::CanvasScaler;
using Mode = CanvasScaler::ScaleMode;
using Match = CanvasScaler::ScreenMatchMode;

// The fields are public so that a test can resize the screen between two calls of Handle.
// Resolution requests are ignored, which leaves the test as the only source of changes. A dpi of 0
// makes the scaler use its fallback density.
class FixedScreen : public ScreenManager
{
public:
    int GetWidth() const override { return width; }
    int GetHeight() const override { return height; }
    float GetDPI() const override { return dpi; }
    void RequestResolution(int, int, int, int) override {}
    int width = 1600;
    int height = 900;
    float dpi = 0.0f;
};

// Rendering sizes of the fake displays, by their native handle.
std::map<void*, std::pair<int32_t, int32_t>> s_DisplaySizes;
// An unknown handle leaves both outputs as the caller set them.
void RenderingSizeOf(void* display, int32_t* width, int32_t* height)
{
    const auto it = s_DisplaySizes.find(display);
    if (it == s_DisplaySizes.end())
        return;
    *width = it->second.first;
    *height = it->second.second;
}

// The screen manager pointer is global, so the fixture remembers the previous one and points the
// global at its own member for the length of one test.
class Scaler : public UiTestWorld
{
protected:
    void SetUp() override
    {
        UiTestWorld::SetUp();
        m_PreviousScreen = GetScreenManagerPtr();
        SetScreenManager(&screen);
        mrt::RegisterInternalCall("VezozEngine.Display::GetRenderingExtImpl(System.IntPtr,System.Int32&,System.Int32&)", &RenderingSizeOf);
    }
    void TearDown() override
    {
        // Replaces the handles a test may have put in the display list; those are addresses of its
        // local variables and mean nothing once it has returned.
        VE::Display::RecreateDisplayList(mrt::Array<void*>::From({nullptr}));
        s_DisplaySizes.clear();
        // Has to happen before the fixture goes away, since the global pointer still refers to its
        // screen member.
        SetScreenManager(m_PreviousScreen);
        UiTestWorld::TearDown();
    }

    // A root canvas with a scaler in the given mode, enabled.
    mrt::Ref<CanvasScaler> NewScaler(Mode mode, VE::RenderMode renderMode = VE::RenderMode::ScreenSpaceOverlay)
    {
        // Each call replaces the canvas member, so the expectations that follow read the canvas of
        // the newest scaler.
        canvas = NewCanvas("Root", renderMode);
        mrt::Ref<CanvasScaler> scaler = canvas->get_gameObject()->AddComponent<CanvasScaler>();
        scaler->set_uiScaleMode(mode);
        // Applies the mode, which the setter only stores.
        scaler->Handle();
        return scaler;
    }

    FixedScreen screen;
    mrt::Ref<VE::Canvas> canvas;

private:
    ScreenManager* m_PreviousScreen = nullptr;
};

// The screen is 1600 x 900 and the expected factors rest on a reference of 800 x 600, so the width
// ratio is 2 and the height ratio 1.5. Halfway, the logarithms are averaged: (1 + 0.585) / 2 =
// 0.792, and 2 to that power is about 1.732, the square root of 2 x 1.5.
TEST_F(Scaler, AReferenceResolutionFitsTheScreenByTheMatchMode)
{
    struct Case
    {
        const char* what;
        Match match;
        float weight;
        float factor;
    } cases[] = {
        {"match the width", Match::MatchWidthOrHeight, 0.0f, 2.0f},
        {"match the height", Match::MatchWidthOrHeight, 1.0f, 1.5f},
        {"halfway: the geometric mean", Match::MatchWidthOrHeight, 0.5f, std::pow(2.0f, (1.0f + std::log2(1.5f)) / 2.0f)},
        {"a weight above 1 counts as 1", Match::MatchWidthOrHeight, 2.0f, 1.5f},
        {"a weight below 0 counts as 0", Match::MatchWidthOrHeight, -1.0f, 2.0f},
        {"expand: the smaller ratio", Match::Expand, 0.0f, 1.5f},
        {"shrink: the larger ratio", Match::Shrink, 0.0f, 2.0f},
        {"an unknown match mode gives 0", static_cast<Match>(3), 0.0f, 0.0f},
    };
    // One scaler serves all the cases, so each factor must also replace the one left by the case
    // before.
    mrt::Ref<CanvasScaler> scaler = NewScaler(Mode::ScaleWithScreenSize);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        scaler->set_screenMatchMode(c.match);
        scaler->set_matchWidthOrHeight(c.weight);
        scaler->Handle();
        // A tolerance rather than equality, as the halfway case goes through logarithms and the
        // canvas keeps a small floor above the 0 of the last case.
        EXPECT_NEAR(canvas->get_scaleFactor(), c.factor, 1e-4f);
        EXPECT_FLOAT_EQ(canvas->get_referencePixelsPerUnit(), 100.0f);
    }
}

// The matched factor is kept between frames: each of its inputs changing on
// its own gives the factor of the new inputs, and going back gives the old.
TEST_F(Scaler, AMatchedFactorFollowsEachOfItsInputs)
{
    mrt::Ref<CanvasScaler> scaler = NewScaler(Mode::ScaleWithScreenSize);
    scaler->set_screenMatchMode(Match::MatchWidthOrHeight);
    scaler->set_matchWidthOrHeight(0.0f);
    struct Step
    {
        const char* what;
        int width;
        int height;
        float referenceWidth;
        float match;
        float factor;
    } steps[] = {
        {"the screen as made", 1600, 900, 800.0f, 0.0f, 2.0f},
        {"the same inputs again", 1600, 900, 800.0f, 0.0f, 2.0f},
        {"a wider screen", 2400, 900, 800.0f, 0.0f, 3.0f},
        {"a wider reference", 2400, 900, 1200.0f, 0.0f, 2.0f},
        {"a taller screen, matched by height", 2400, 1200, 1200.0f, 1.0f, 2.0f},
        {"a shorter screen", 2400, 600, 1200.0f, 1.0f, 1.0f},
        {"back to the first inputs", 1600, 900, 800.0f, 0.0f, 2.0f},
    };
    // Matched by width, 2400 / 800 gives 3 and 2400 / 1200 gives 2. Matched by height, 1200 / 600
    // gives 2 and 600 / 600 gives 1. A kept factor that missed a change of input would show up as
    // the number of the step before.
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.what);
        screen.width = s.width;
        screen.height = s.height;
        // The reference height is 600 in every step; only the width varies.
        scaler->set_referenceResolution(VE::Vector2(s.referenceWidth, 600.0f));
        scaler->set_matchWidthOrHeight(s.match);
        scaler->Handle();
        EXPECT_NEAR(canvas->get_scaleFactor(), s.factor, 1e-4f);
    }
}

// In a run that skips the canvases' layout (nobody looks) a scaler's frame
// leaves the scale it was enabled with, whatever the screen does; enabling
// it fits the screen still, and once the layout runs again its frames follow
// the screen.
TEST_F(Scaler, WhileTheCanvasesAreNotLaidOutAFrameLeavesTheScaleAsEnabled)
{
    mrt::Ref<CanvasScaler> scaler = NewScaler(Mode::ScaleWithScreenSize);
    scaler->set_screenMatchMode(Match::MatchWidthOrHeight);
    scaler->set_referenceResolution(VE::Vector2(800.0f, 600.0f));
    scaler->set_matchWidthOrHeight(0.0f);
    // Update is the scaler's per-frame path, the one the skip flag affects; Handle would not show
    // the difference.
    scaler->Update();
    ASSERT_NEAR(canvas->get_scaleFactor(), 2.0f, 1e-4f) << "the screen's 1600 x 900 over 800 wide";
    // The flag outlives this scaler, so it is cleared again further down. The checks in between
    // are EXPECT, which do not leave the test early with the flag still set.
    SetPlayerCanvasUpdatesSkipped(true);
    screen.width = 2400;
    scaler->Update();
    EXPECT_NEAR(canvas->get_scaleFactor(), 2.0f, 1e-4f);
    // Disabling resets the canvas to 1, so the 3 read after enabling can only come from a new fit:
    // 2400 / 800.
    scaler->set_enabled(false);
    scaler->set_enabled(true);
    EXPECT_NEAR(canvas->get_scaleFactor(), 3.0f, 1e-4f) << "enabled again, it fits the screen";
    screen.width = 1600;
    scaler->Update();
    EXPECT_NEAR(canvas->get_scaleFactor(), 3.0f, 1e-4f);
    SetPlayerCanvasUpdatesSkipped(false);
    // The first frame with layout running again picks up the width of 1600 set while it was
    // skipped.
    scaler->Update();
    EXPECT_NEAR(canvas->get_scaleFactor(), 2.0f, 1e-4f);
}

// A scale factor of 0 is raised to 0.01 and a sprite density of 0 to 1. A reference side too close
// to 0 to divide by is moved out to 0.00001 with its sign kept, so -0.000001 becomes -0.00001,
// while 640 passes unchanged.
TEST_F(Scaler, SettersGuardTheValuesThatWouldBreakTheComputation)
{
    mrt::Ref<CanvasScaler> scaler = NewScaler(Mode::ConstantPixelSize);
    scaler->set_scaleFactor(0.0f);
    EXPECT_FLOAT_EQ(scaler->get_scaleFactor(), 0.01f);
    scaler->set_defaultSpriteDPI(0.0f);
    EXPECT_FLOAT_EQ(scaler->get_defaultSpriteDPI(), 1.0f);
    scaler->set_referenceResolution(VE::Vector2(0.0f, -0.0f));
    EXPECT_FLOAT_EQ(scaler->get_referenceResolution().x, 0.00001f);
    EXPECT_FLOAT_EQ(scaler->get_referenceResolution().y, 0.00001f) << "the sign of -0 is +1";
    scaler->set_referenceResolution(VE::Vector2(-0.000001f, 640.0f));
    EXPECT_FLOAT_EQ(scaler->get_referenceResolution().x, -0.00001f);
    EXPECT_FLOAT_EQ(scaler->get_referenceResolution().y, 640.0f);
    // Still the 1 written by the Handle in NewScaler, although the scaler now holds 0.01.
    EXPECT_FLOAT_EQ(canvas->get_scaleFactor(), 1.0f) << "setters apply nothing until the next handle";
}

// The factor is the density divided by the units per inch: 326 / 72 for points, 254 / 2.54 = 100
// for centimetres. The reference pixels per unit are 100 times the units per inch over the sprite
// density of 96, so points give 100 x 72 / 96 = 75. A unit outside the enum counts as one per
// inch.
TEST_F(Scaler, APhysicalUnitScalesByTheScreensDensity)
{
    struct Case
    {
        const char* what;
        float dpi;
        CanvasScaler::Unit unit;
        float factor;
        float referencePixelsPerUnit;
    } cases[] = {
        {"points on a 326-dpi screen", 326.0f, CanvasScaler::Unit::Points, 326.0f / 72.0f, 75.0f},
        {"no density known: the fallback", 0.0f, CanvasScaler::Unit::Points, 96.0f / 72.0f, 75.0f},
        {"centimetres", 254.0f, CanvasScaler::Unit::Centimeters, 100.0f, 100.0f * 2.54f / 96.0f},
        {"an unknown unit counts one per inch", 326.0f, static_cast<CanvasScaler::Unit>(7), 326.0f, 100.0f / 96.0f},
        {"a negative unit too", 326.0f, static_cast<CanvasScaler::Unit>(-1), 326.0f, 100.0f / 96.0f},
    };
    mrt::Ref<CanvasScaler> scaler = NewScaler(Mode::ConstantPhysicalSize);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        screen.dpi = c.dpi;
        scaler->set_physicalUnit(c.unit);
        scaler->Handle();
        EXPECT_NEAR(canvas->get_scaleFactor(), c.factor, 1e-4f);
        EXPECT_NEAR(canvas->get_referencePixelsPerUnit(), c.referencePixelsPerUnit, 1e-4f);
    }
}

TEST_F(Scaler, OnlyRootCanvasesAreScaledAndWorldSpaceUsesTheDynamicPixelsPerUnit)
{
    mrt::Ref<CanvasScaler> world = NewScaler(Mode::ConstantPixelSize, VE::RenderMode::WorldSpace);
    // Set to a different number than the dynamic pixels per unit, so a result of 3 would reveal
    // that the wrong setting was used.
    world->set_scaleFactor(3.0f);
    world->set_dynamicPixelsPerUnit(4.0f);
    for (Mode mode : {Mode::ConstantPixelSize, Mode::ScaleWithScreenSize, Mode::ConstantPhysicalSize})
    {
        world->set_uiScaleMode(mode);
        world->Handle();
        EXPECT_FLOAT_EQ(canvas->get_scaleFactor(), 4.0f) << "mode " << static_cast<int>(mode);
    }

    mrt::Ref<VE::Canvas> root = NewCanvas("Outer");
    mrt::Ref<VE::RectTransform> inner = NewRect("Inner", root->get_transform());
    mrt::Ref<VE::Canvas> nested = inner->get_gameObject()->AddComponent<VE::Canvas>();
    // The rest proves something only if the canvas really is nested, hence the ASSERT.
    ASSERT_FALSE(nested->get_isRootCanvas());
    mrt::Ref<CanvasScaler> scaler = inner->get_gameObject()->AddComponent<CanvasScaler>();
    scaler->set_scaleFactor(5.0f);
    scaler->Handle();
    EXPECT_FLOAT_EQ(nested->get_scaleFactor(), root->get_scaleFactor()) << "a nested canvas keeps its root's scale";
    EXPECT_NE(nested->get_scaleFactor(), 5.0f);
}

// Display 0 is given a size of 400 x 300 that must not be used: it would yield 0.5 instead of 2.
// Display 1 is 2400 x 1800, which is 3 times the reference on both sides, so the match weight
// plays no part.
TEST_F(Scaler, TheTargetDisplayChoosesTheSizeThatIsFitted)
{
    int first = 0, second = 0;
    // The addresses of two local variables serve as native handles; only their being distinct
    // matters.
    s_DisplaySizes[&first] = {400, 300};
    s_DisplaySizes[&second] = {2400, 1800};
    VE::Display::RecreateDisplayList(mrt::Array<void*>::From({static_cast<void*>(&first), static_cast<void*>(&second)}));

    mrt::Ref<CanvasScaler> scaler = NewScaler(Mode::ScaleWithScreenSize);
    EXPECT_FLOAT_EQ(canvas->get_scaleFactor(), 2.0f) << "display 0: the screen's 1600 x 900";
    // Set on the native canvas directly; the scaler notices at the next Handle. Index 2 further
    // down lies past the two displays in the list.
    NativeOf<::UI::Canvas>(canvas)->SetTargetDisplay(1);
    scaler->Handle();
    EXPECT_FLOAT_EQ(canvas->get_scaleFactor(), 3.0f) << "display 1: its rendering size";
    NativeOf<::UI::Canvas>(canvas)->SetTargetDisplay(2);
    scaler->Handle();
    EXPECT_FLOAT_EQ(canvas->get_scaleFactor(), 2.0f) << "a display not connected: the screen again";
}

TEST_F(Scaler, TheCanvasIsWrittenOnlyOnAChangeAndReset)
{
    // The Handle inside NewScaler has left 1 as the last factor the scaler computed.
    mrt::Ref<CanvasScaler> scaler = NewScaler(Mode::ConstantPixelSize);
    // A factor the canvas got elsewhere stays while the computed one is the
    // cached 1: nothing changed from the scaler's view.
    canvas->set_scaleFactor(3.0f);
    scaler->Handle();
    EXPECT_FLOAT_EQ(canvas->get_scaleFactor(), 3.0f);

    // Both values now differ from the last ones computed, so the next Handle writes both, over the
    // 3 set from outside as well.
    scaler->set_scaleFactor(2.0f);
    scaler->set_referencePixelsPerUnit(64.0f);
    scaler->Handle();
    EXPECT_FLOAT_EQ(canvas->get_scaleFactor(), 2.0f);
    EXPECT_FLOAT_EQ(canvas->get_referencePixelsPerUnit(), 64.0f);
    scaler->set_enabled(false);
    EXPECT_FLOAT_EQ(canvas->get_scaleFactor(), 1.0f) << "disabling writes the defaults";
    EXPECT_FLOAT_EQ(canvas->get_referencePixelsPerUnit(), 100.0f);
}

// Two kinds of degenerate size are tried: both sides 0 in each match mode, then only the width 0
// while matching by width.
TEST_F(Scaler, AZeroSizeKeepsTheLastFactor)
{
    mrt::Ref<CanvasScaler> scaler = NewScaler(Mode::ScaleWithScreenSize);
    ASSERT_FLOAT_EQ(canvas->get_scaleFactor(), 2.0f);
    screen.width = 0;
    screen.height = 0;
    for (Match match : {Match::MatchWidthOrHeight, Match::Expand, Match::Shrink})
    {
        scaler->set_screenMatchMode(match);
        scaler->set_matchWidthOrHeight(0.5f);
        scaler->Handle();
    }
    // A minimised window gives log2(0) and 0 / 0 halfway; expand and shrink
    // give a factor of 0, which is passed on (the canvas keeps its floor).
    EXPECT_TRUE(std::isfinite(canvas->get_scaleFactor()));
    // Shrink runs last in the loop, so the tiny factor read here is what the canvas made of a 0.
    EXPECT_LT(canvas->get_scaleFactor(), 0.001f);
    screen.width = 1600;
    screen.height = 900;
    scaler->set_screenMatchMode(Match::MatchWidthOrHeight);
    scaler->set_matchWidthOrHeight(0.0f);
    // Brings the factor back to 1600 / 800 = 2, giving the final step a known value to keep.
    scaler->Handle();
    screen.width = 0;
    scaler->Handle();
    EXPECT_FLOAT_EQ(canvas->get_scaleFactor(), 2.0f) << "log2(0) is not passed on";
}

// Needs no canvas or screen, so it runs without the fixture; asking for the UI assembly first
// makes the class available for lookup by name.
TEST(CanvasScalerFields, TheTenSettingsCarryTheirTooltips)
{
    UiTestWorld::UiAssembly();
    const std::pair<const char*, const char*> fields[] = {
        {"m_UiScaleMode", "Determines how UI elements in the Canvas are scaled."},
        {"m_ReferencePixelsPerUnit", "If a sprite has this 'Pixels Per Unit' setting, then one pixel in the sprite will cover one unit in the UI."},
        {"m_ScaleFactor", "Scales all UI elements in the Canvas by this factor."},
        {"m_ReferenceResolution",
         "The resolution the UI layout is designed for. If the screen resolution is larger, the UI will be scaled up, and if it's smaller, "
         "the UI will be scaled down. This is done in accordance with the Screen Match Mode."},
        {"m_ScreenMatchMode", "A mode used to scale the canvas area if the aspect ratio of the current resolution doesn't fit the reference resolution."},
        {"m_MatchWidthOrHeight", "Determines if the scaling is using the width or height as reference, or a mix in between."},
        {"m_PhysicalUnit", "The physical unit to specify positions and sizes in."},
        {"m_FallbackScreenDPI", "The DPI to assume if the screen DPI is not known."},
        {"m_DefaultSpriteDPI",
         "The pixels per inch to use for sprites that have a 'Pixels Per Unit' setting that matches the 'Reference Pixels Per Unit' setting."},
        {"m_DynamicPixelsPerUnit", "The amount of pixels per unit to use for dynamically created bitmaps in the UI, such as Text."},
    };
    const mrt::ClassInfo* klass = mrt::TypeOf<CanvasScaler>::Get();
    for (const auto& [name, tooltip] : fields)
    {
        const mrt::FieldInfo* field = klass->FindField(name);
        // ASSERT, because the next line dereferences the field; a missing name ends the test and
        // is printed.
        ASSERT_NE(field, nullptr) << name;
        const mrt::Ref<VE::TooltipAttribute> attribute = field->GetAttribute<VE::TooltipAttribute>();
        ASSERT_TRUE(attribute) << name;
        EXPECT_EQ(mrt::ToUtf8(attribute->m_Tooltip), tooltip) << name;
    }
}
}  // namespace CanvasScalerTestsFile
