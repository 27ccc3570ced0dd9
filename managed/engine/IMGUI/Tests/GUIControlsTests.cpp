/*
 * Drives the immediate-mode controls with made-up events and checks their results, the event's
 * state and the global GUI state. A test writes the master event with Send, or with Pass when
 * control ids must be given out as in a real pass, and then calls the control. Time comes from a
 * clock the tests move by hand, so repeat delays are exact. Texture drawing is caught at the
 * internal call, and the scroll view tests add a skin with bars of known size. Since much of this
 * state is global, SetUp and TearDown reset it around each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Modules/IMGUI/GUIState.h"
#include "Runtime/Input/InputEvent.h"
#include "Platform/ManagedRuntime/InternalCall.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "managed/engine/Graphics/Graphics.h"
#include "managed/engine/Graphics/Texture2D.h"
#include "managed/engine/IMGUI/GUIClip.h"
#include "managed/engine/IMGUI/GUIContent.h"
#include "managed/engine/IMGUI/SliderHandler.h"
#include "managed/engine/IMGUI/Tests/IMGUITestSupport.h"

namespace GUIControlsTestsFile
{
using namespace VezozEngine;
using IMGUITest::GUIFixture;

// One millisecond in the clock's ticks of 100 ns.
constexpr int64_t kMs = 10000;

// Moves only when a test adds to it, so no delay depends on the speed of the machine.
int64_t s_Now = 0;
int64_t TestClock() { return s_Now; }

// What reached the engine's texture blit.
std::vector<Internal_DrawTextureArguments> s_Draws;
void RecordDraw(void* args)
{
    // Copied whole, because the argument block belongs to the caller and need not outlive the
    // call.
    Internal_DrawTextureArguments copy;
    std::memcpy(static_cast<void*>(&copy), args, sizeof(copy));
    s_Draws.push_back(copy);
}

// Three distinct materials stand for the GUI's blit, blend and rounded ones.
mrt::Ref<mrt::Object> s_Materials[3];
mrt::Ref<mrt::Object> Blit() { return s_Materials[0]; }
mrt::Ref<mrt::Object> Blend() { return s_Materials[1]; }
mrt::Ref<mrt::Object> Rounded() { return s_Materials[2]; }

class GUIControls : public GUIFixture
{
protected:
    void SetUp() override
    {
        GUIFixture::SetUp();
        // These are statics that outlive a test; a leftover hot control or scroller id would
        // change how the first event is handled.
        s_Now = 1000 * kMs;
        GUI::s_Clock = &TestClock;
        GUI::s_LastScrollerId = 0;
        GUIUtility::set_hotControl(0);
        GUIUtility::set_keyboardControl(0);
        GetGUIState().m_Changed = 0;
    }
    void TearDown() override
    {
        // The GUI state is detached first, so that it does not point at the id list while its
        // storage is released.
        GetGUIState().m_ObjectGUIState = nullptr;
        IDList::ReleaseStorage(&m_IDs);
        // Clears the hook, so that later tests do not run on a clock that stands still.
        GUI::s_Clock = nullptr;
        GUIUtility::set_hotControl(0);
        GUIFixture::TearDown();
    }

    // The master event for what follows.
    void Send(EventType type, Vector2 mouse = Vector2(0.0f, 0.0f), char16_t character = 0)
    {
        // Writes into the master event's native record, the one that Event::get_current hands to
        // the controls. Fields not named here, such as the wheel delta, keep their values between
        // calls.
        InputEvent& e = *static_cast<InputEvent*>(Event::get_current()->m_NativeEvent);
        e.mousePosition = Vector2f(mouse.x, mouse.y);
        e.character = character;
        SetType(type);
    }
    // A control that handles an event turns its type into Used, which is how these tests tell
    // handled from ignored.
    static bool Used() { return Event::get_current()->get_type() == EventType::Used; }
    static bool Changed() { return GetGUIState().m_Changed != 0; }

    // One pass of a behaviour whose control ids persist between passes.
    template <class F> auto Pass(EventType type, Vector2 mouse, F body)
    {
        Send(type, mouse);
        // The same list serves each pass, so a control can get the same id in the repaint as it
        // had in the press before.
        GetGUIState().BeginOnGUI(&m_IDs);
        GetGUIState().m_OnGUIDepth = 1;
        // The result is held until the list is detached. The body must return a value, which is
        // why a body without a result of its own returns 0.
        auto result = body();
        GetGUIState().m_ObjectGUIState = nullptr;
        return result;
    }

    mrt::Ref<GUIStyle> Thumb(float fixedWidth)
    {
        // With a width of 0, SliderHandler takes the thumb's size from its padding instead.
        mrt::Ref<GUIStyle> thumb = Style(0);
        SetFixedWidth(thumb, fixedWidth);
        return thumb;
    }

    mrt::Ref<VezozEngine::Texture> NewTexture(int32_t width, int32_t height)
    {
        ::Texture2D* native = CreateObjectOfType<::Texture2D>(kMemTexture);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function must
        // return one.
        EXPECT_TRUE(native->InitTexture(width, height, 4, 0));
        // This program lists no assemblies for the wrapper lookup: connect one by hand.
        mrt::Ref<VezozEngine::Texture2D> wrapper = mrt::New<VezozEngine::Texture2D>();
        ConnectScriptingWrapperToObject(ScriptingObjectPtr(wrapper.Get()), native);
        return wrapper;
    }

    IDList m_IDs{};
};

// Buttons, labels and boxes ---------------------------------------------------

TEST_F(GUIControls, AButtonAnswersTrueOnlyForAPressAndReleaseOnIt)
{
    const Rect r(10.0f, 10.0f, 50.0f, 20.0f);
    const Vector2 inside(20.0f, 20.0f), outside(200.0f, 200.0f);
    mrt::Ref<GUIStyle> style = Style(0);
    // The id 77 is fixed, so the button is the same control in each call without an id list.
    auto button = [&] { return GUI::Button(r, 77, GUIContent::none(), style); };

    // Press on it, release elsewhere: both used, no result, no change.
    Send(EventType::MouseDown, inside);
    // The press is consumed and makes the button hot, but the answer waits for the release.
    EXPECT_FALSE(button());
    EXPECT_TRUE(Used());
    Send(EventType::MouseUp, outside);
    EXPECT_FALSE(button());
    EXPECT_TRUE(Used());
    EXPECT_FALSE(Changed());

    // A release without a press on it is left alone.
    Send(EventType::MouseUp, inside);
    EXPECT_FALSE(button());
    // The button was not hot, so the event must stay free for other controls.
    EXPECT_FALSE(Used());

    Send(EventType::MouseDown, inside);
    button();
    Send(EventType::MouseUp, inside);
    EXPECT_TRUE(button());
    EXPECT_TRUE(Changed());
    Send(EventType::MouseUp, inside);
    EXPECT_FALSE(button()) << "true once";

    // Space only with keyboard focus.
    Send(EventType::KeyDown, outside, u' ');
    EXPECT_FALSE(button());
    // Focus alone separates this key press from the refused one above; the pointer is outside both
    // times.
    GUIUtility::set_keyboardControl(77);
    Send(EventType::KeyDown, outside, u' ');
    EXPECT_TRUE(button());
    EXPECT_TRUE(Used());
}

TEST_F(GUIControls, ALabelRegistersOnlyANonEmptyTooltipUnderAVisiblePointer)
{
    const Rect r(0.0f, 0.0f, 100.0f, 20.0f);
    struct Case
    {
        const char* tooltip;
        bool clipAway;
        bool registers;
    };
    for (const Case& c : {Case{"", false, false}, Case{"tip", true, false}, Case{"tip", false, true}})
    {
        // Clears the tooltip left by the case before, which would otherwise hide a missing
        // registration.
        GetGUIState().SetMouseTooltip(nullptr, 0);
        Send(EventType::Repaint, Vector2(5.0f, 5.0f));
        // The clip lies far from the pointer at 5, 5, so the label is under it but not visible
        // there.
        if (c.clipAway)
            GUIClip::Push(Rect(500.0f, 500.0f, 10.0f, 10.0f), Vector2(0.0f, 0.0f), Vector2(0.0f, 0.0f), false);
        GUI::Label(r, mrt::New<GUIContent>(mrt::Str("text"), nullptr, mrt::Str(c.tooltip)), Style(0));
        // The clip stack is global, so each push needs its pop before the next case.
        if (c.clipAway)
            GUIClip::Pop();
        EXPECT_EQ(GetGUIState().GetMouseTooltip() != nullptr, c.registers) << c.tooltip << " " << c.clipAway;
    }
}

// A box takes its id in every event, so the ids of the controls after it
// stay the same from event to event.
TEST_F(GUIControls, ABoxTakesAnIdInEveryEvent)
{
    const Rect r(0.0f, 0.0f, 40.0f, 20.0f);
    mrt::Ref<GUIStyle> style = Style(0);
    int32_t first = 0;
    for (EventType type : {EventType::Layout, EventType::Repaint, EventType::MouseDown, EventType::MouseUp, EventType::MouseDrag,
                           EventType::KeyDown, EventType::ScrollWheel, EventType::Ignore})
    {
        // Asks for an id right after the box; that id shifts if the box skips its own in some
        // event.
        const int32_t after = Pass(type, Vector2(5.0f, 5.0f), [&] {
            GUI::Box(r, GUIContent::none(), style);
            return GUIUtility::GetControlID(FocusType::Passive);
        });
        if (first == 0)
            first = after;
        EXPECT_EQ(after, first) << (int)type;
    }
    // Ids count from 1 in a fresh list, so the control after the box gets 2.
    EXPECT_EQ(first, 2) << "the box took id 1";
}

TEST_F(GUIControls, ARepeatButtonIsTrueInEveryRepaintWhileHeldOverIt)
{
    const Rect r(0.0f, 0.0f, 20.0f, 20.0f);
    mrt::Ref<GUIStyle> style = Style(0);
    auto repeat = [&] { return GUI::DoRepeatButton(r, GUIContent::none(), style, FocusType::Passive); };
    // The press only makes the button hot; the true answers come with the repaints that follow.
    EXPECT_FALSE(Pass(EventType::MouseDown, Vector2(5.0f, 5.0f), repeat));
    EXPECT_TRUE(Used());
    EXPECT_TRUE(Pass(EventType::Repaint, Vector2(5.0f, 5.0f), repeat));
    EXPECT_TRUE(Pass(EventType::Repaint, Vector2(6.0f, 5.0f), repeat));
    EXPECT_FALSE(Pass(EventType::Repaint, Vector2(50.0f, 5.0f), repeat)) << "held, but the pointer left";
    // Unlike a plain button, a repeat button does not set the changed flag.
    EXPECT_FALSE(Changed());
}

// Texture drawing -------------------------------------------------------------

class TextureDrawing : public GUIControls
{
protected:
    void SetUp() override
    {
        GUIControls::SetUp();
        // The handler is bound by the full signature text, which must match the managed
        // declaration exactly. From here on, draws reach RecordDraw.
        mrt::RegisterInternalCall("VezozEngine.Graphics::Internal_DrawTexture(VezozEngine.Internal_DrawTextureArguments&)",
                                  &RecordDraw);
        mrt::RegisterInternalCall("VezozEngine.GUI::get_blitMaterial()", &Blit);
        mrt::RegisterInternalCall("VezozEngine.GUI::get_blendMaterial()", &Blend);
        mrt::RegisterInternalCall("VezozEngine.GUI::get_roundedRectMaterial()", &Rounded);
        // Made once and kept in statics, so later tests reuse the same three objects and pointer
        // comparisons stay meaningful.
        for (mrt::Ref<mrt::Object>& m : s_Materials)
            if (!m)
            {
                m = mrt::New<VezozEngine::Material>();
                ConnectScriptingWrapperToObject(ScriptingObjectPtr(m.Get()), CreateObjectOfType<::Material>());
            }
        s_Draws.clear();
    }
    // The index is the one used in the cases: 0 for blit, 1 for blend, 2 for rounded.
    VezozEngine::Material* MaterialOf(int i) { return static_cast<VezozEngine::Material*>(s_Materials[i].Get()); }
};

TEST_F(TextureDrawing, ScaleModesPlaceTheTextureAndTheSource)
{
    const Rect r(10.0f, 20.0f, 100.0f, 100.0f);
    struct Case
    {
        int32_t width, height;
        ScaleMode mode;
        Rect screen, source;
    };
    // A 200 x 100 texture fitted into 100 x 100 becomes 100 x 50, and the 50 spare pixels split
    // evenly, so y is 20 + 25 = 45. Cropping keeps the target whole and shows the middle half of
    // the source, from 0.25 to 0.75. With equal aspects both modes change nothing, and an unknown
    // mode still draws once, with empty rectangles.
    const Case cases[] = {
        {200, 100, ScaleMode::ScaleToFit, Rect(10.0f, 45.0f, 100.0f, 50.0f), Rect(0.0f, 0.0f, 1.0f, 1.0f)},
        {200, 100, ScaleMode::ScaleAndCrop, r, Rect(0.25f, 0.0f, 0.5f, 1.0f)},
        {100, 200, ScaleMode::ScaleAndCrop, r, Rect(0.0f, 0.25f, 1.0f, 0.5f)},
        {64, 64, ScaleMode::ScaleToFit, r, Rect(0.0f, 0.0f, 1.0f, 1.0f)},
        {64, 64, ScaleMode::ScaleAndCrop, r, Rect(0.0f, 0.0f, 1.0f, 1.0f)},
        {200, 100, ScaleMode::StretchToFill, r, Rect(0.0f, 0.0f, 1.0f, 1.0f)},
        {200, 100, (ScaleMode)7, Rect::get_zero(), Rect::get_zero()},
    };
    for (const Case& c : cases)
    {
        s_Draws.clear();
        Send(EventType::Repaint);
        GUI::DrawTexture(r, NewTexture(c.width, c.height), c.mode, false);
        // ASSERT, because the next line indexes the first draw.
        ASSERT_EQ(s_Draws.size(), 1u);
        const Internal_DrawTextureArguments& d = s_Draws[0];
        const std::string label = std::to_string(c.width) + "x" + std::to_string(c.height) + " mode " + std::to_string((int)c.mode);
        EXPECT_EQ(d.screenRect, c.screen) << label;
        EXPECT_EQ(d.sourceRect, c.source) << label;
        EXPECT_EQ(d.pass, 0);
        // The OR is zero only if all four borders are zero.
        EXPECT_EQ(d.leftBorder | d.rightBorder | d.topBorder | d.bottomBorder, 0);
    }
}

TEST_F(TextureDrawing, TheMaterialFollowsBordersRadiiAndBlending)
{
    mrt::Ref<VezozEngine::Texture> texture = NewTexture(8, 8);
    const Rect r(0.0f, 0.0f, 8.0f, 8.0f);
    const Color white(1.0f, 1.0f, 1.0f, 1.0f);
    struct Case
    {
        bool blend;
        Vector4 borders;
        float radius;
        int material;
    };
    // A single nonzero border or a radius is enough to choose the rounded material, and it wins
    // over blending. Only with neither does the blend flag decide between the first two.
    const Case cases[] = {
        {false, Vector4::get_zero(), 0.0f, 0},
        {true, Vector4::get_zero(), 0.0f, 1},
        {false, Vector4(0.0f, 0.0f, 1.0f, 0.0f), 0.0f, 2},
        {true, Vector4(0.0f, 0.0f, 1.0f, 0.0f), 0.0f, 2},
        {false, Vector4::get_zero(), 2.0f, 2},
    };
    for (const Case& c : cases)
    {
        s_Draws.clear();
        Send(EventType::Repaint);
        GUI::DrawTexture(r, texture, ScaleMode::StretchToFill, c.blend, 0.0f, white, c.borders, c.radius);
        ASSERT_EQ(s_Draws.size(), 1u);
        EXPECT_EQ(s_Draws[0].mat, MaterialOf(c.material)) << c.blend << " " << c.radius;
    }
}

TEST_F(TextureDrawing, OnlyRepaintDrawsAndANullTextureWarnsOnce)
{
    const Rect r(0.0f, 0.0f, 8.0f, 8.0f);
    // Outside a repaint the call returns before it looks at the texture, so null is not even
    // reported.
    Send(EventType::Layout);
    GUI::DrawTexture(r, nullptr);
    EXPECT_TRUE(s_Draws.empty());
    EXPECT_TRUE(log.empty());
    Send(EventType::Repaint);
    GUI::DrawTexture(r, nullptr);
    EXPECT_TRUE(s_Draws.empty());
    EXPECT_EQ(log.size(), 1u);
}

// Sliders and scrollers -------------------------------------------------------

TEST_F(GUIControls, AnEmptySliderIgnoresPressesAndAThinThumbStartsADrag)
{
    mrt::Ref<GUIStyle> trough = Style(0);
    mrt::Ref<GUIStyle> thumb = Thumb(4.0f);
    // 104 pixels less a 4-pixel thumb leave 100 for the range of 100, so one pixel is one unit
    // below.
    const Rect r(0.0f, 0.0f, 104.0f, 20.0f);

    Send(EventType::MouseDown, Vector2(50.0f, 10.0f));
    // Start and end are both 5, so the press is neither used nor does it take the hot control.
    EXPECT_EQ(GUI::Slider(r, 5.0f, 0.0f, 5.0f, 5.0f, trough, thumb, true, 9), 5.0f);
    EXPECT_FALSE(Used());
    EXPECT_EQ(GUIUtility::get_hotControl(), 0);

    // The thumb sits at 50..54; its 12-pixel selection area reaches 58.
    Send(EventType::MouseDown, Vector2(57.0f, 10.0f));
    EXPECT_EQ(GUI::Slider(r, 50.0f, 0.0f, 0.0f, 100.0f, trough, thumb, true, 9), 50.0f);
    EXPECT_EQ(GUIUtility::get_hotControl(), 9);
    // Taking hold of the thumb is not yet a change of value.
    EXPECT_FALSE(Changed());
    Send(EventType::MouseDrag, Vector2(67.0f, 10.0f));
    // The pointer moved from 57 to 67, so the value goes from 50 to 60.
    EXPECT_EQ(GUI::Slider(r, 50.0f, 0.0f, 0.0f, 100.0f, trough, thumb, true, 9), 60.0f);
    Send(EventType::MouseDrag, Vector2(400.0f, 10.0f));
    // Still measured from the press at 57 with value 50: 393 before the clamp.
    EXPECT_EQ(GUI::Slider(r, 60.0f, 0.0f, 0.0f, 100.0f, trough, thumb, true, 9), 100.0f) << "clamped to end - size";
    Send(EventType::MouseDrag, Vector2(67.0f, 10.0f));
    // The hot control is 9, so the slider with id 10 hands back its value untouched.
    EXPECT_EQ(GUI::Slider(r, 60.0f, 0.0f, 0.0f, 100.0f, trough, thumb, true, 10), 60.0f) << "another control's drag";
}

TEST_F(GUIControls, ATroughPressPagesAtOnceThenAfter250AndEvery30Milliseconds)
{
    mrt::Ref<GUIStyle> trough = Style(0);
    mrt::Ref<GUIStyle> thumb = Thumb(0.0f);
    const Rect r(0.0f, 0.0f, 100.0f, 20.0f);
    const Vector2 pointer(50.0f, 10.0f);
    // Size 10 over 0 to 100 on 100 pixels gives a thumb 10 pixels long and a page of 9.
    auto slider = [&](float value) { return GUI::Slider(r, value, 10.0f, 0.0f, 100.0f, trough, thumb, true, 9); };

    Send(EventType::MouseDown, pointer);
    float value = slider(0.0f);
    // The first page comes with the press itself: the thumb ends at 10, before the pointer at 50.
    EXPECT_EQ(value, 9.0f);
    struct Step
    {
        int64_t advanceMs;
        float expected;
    };
    // The repeat is due at 250 ms and fires on the exact tick. The next is due at 280, so 260 does
    // nothing, 290 fires and sets 320, and 320 fires again.
    for (const Step& s : {Step{100, 9.0f}, Step{150, 18.0f}, Step{10, 18.0f}, Step{30, 27.0f}, Step{30, 36.0f}})
    {
        s_Now += s.advanceMs * kMs;
        Send(EventType::Repaint, pointer);
        value = slider(value);
        EXPECT_FLOAT_EQ(value, s.expected) << s.advanceMs;
    }
    // Once the thumb covers the pointer the paging stops and lets go.
    value = 45.0f;
    // At value 45 the thumb spans 45 to 55 and covers the pointer at 50. The repeat is long
    // overdue, so only the covered pointer can stop it.
    s_Now += 100 * kMs;
    Send(EventType::Repaint, pointer);
    EXPECT_EQ(slider(value), 45.0f);
    EXPECT_EQ(GUIUtility::get_hotControl(), 0);
}

TEST_F(GUIControls, ScrollersClampInEitherDirectionAndStepTheOtherWayWhenReversed)
{
    mrt::Ref<GUIStyle> trough = Style(0);
    mrt::Ref<GUIStyle> thumb = Thumb(0.0f);
    mrt::Ref<GUIStyle> button = Thumb(10.0f);
    const Rect r(0.0f, 0.0f, 120.0f, 20.0f);
    struct Case
    {
        float left, right, value, expected;
    };
    // The top is 100 - 20 = 80 in both directions, so 95 comes back as 80 and -5 as 0. A layout
    // event is used so that nothing but the clamp acts.
    for (const Case& c : {Case{0, 100, 95, 80}, Case{100, 0, 95, 80}, Case{0, 100, -5, 0}, Case{100, 0, -5, 0}})
    {
        Send(EventType::Layout);
        EXPECT_EQ(GUI::Scroller(r, c.value, 20.0f, c.left, c.right, trough, thumb, button, button, true), c.expected)
            << c.left << ".." << c.right << " from " << c.value;
    }
    // A held left button steps down, or up when the range runs backwards.
    for (float right : {100.0f, 0.0f})
    {
        // Gives the ranges 0 to 100 and 100 to 0 in turn.
        const float left = 100.0f - right;
        auto scroller = [&](float value) { return GUI::Scroller(r, value, 20.0f, left, right, trough, thumb, button, button, true); };
        // Forgets the last scroller, so that the first repaint steps at once and does not wait for
        // a delay.
        GUI::s_LastScrollerId = 0;
        Pass(EventType::MouseDown, Vector2(5.0f, 10.0f), [&] { return scroller(40.0f); });
        // The pointer at 5 is on the 10-pixel left button. The step is 10, taken towards the left
        // end of the range: 40 becomes 30, or 50 when reversed.
        EXPECT_EQ(Pass(EventType::Repaint, Vector2(5.0f, 10.0f), [&] { return scroller(40.0f); }), right > left ? 30.0f : 50.0f);
        // Lets go of the button before the second range is tried.
        Pass(EventType::MouseUp, Vector2(200.0f, 10.0f), [&] { return scroller(40.0f); });
    }
}

TEST_F(GUIControls, AHeldStepButtonRepeatsAfter250ThenEvery30AndAReleaseStartsAfresh)
{
    mrt::Ref<GUIStyle> style = Style(0);
    const Rect r(0.0f, 0.0f, 20.0f, 20.0f);
    const Vector2 inside(5.0f, 5.0f);
    auto step = [&] { return GUI::ScrollerStepButton(31, r, style); };
    Pass(EventType::MouseDown, inside, step);
    struct Tick
    {
        int64_t advanceMs;
        bool fires;
    };
    // The first repaint fires without delay. After it, 249 ms is too early and 250 fires, then 29
    // ms is too early and 30 fires.
    for (const Tick& t : {Tick{0, true}, Tick{249, false}, Tick{1, true}, Tick{29, false}, Tick{1, true}})
    {
        s_Now += t.advanceMs * kMs;
        EXPECT_EQ(Pass(EventType::Repaint, inside, step), t.fires) << t.advanceMs;
    }
    // Released through a scroller, the next press steps at once.
    mrt::Ref<GUIStyle> button = Thumb(10.0f);
    auto scroller = [&] { return GUI::Scroller(Rect(0, 0, 120, 20), 50.0f, 20.0f, 0.0f, 100.0f, style, style, button, button, true); };
    // The point 5, 5 also lies on this scroller's left button, which is 10 wide.
    Pass(EventType::MouseDown, inside, scroller);
    Pass(EventType::Repaint, inside, scroller);
    EXPECT_NE(GUI::s_LastScrollerId, 0);
    Pass(EventType::MouseUp, inside, scroller);
    // With the id cleared by the release, a new press on the same scroller counts as a first one.
    EXPECT_EQ(GUI::s_LastScrollerId, 0);
}

TEST_F(GUIControls, ASliderKeepsAGivenIdAndTakesItsOwnForZero)
{
    mrt::Ref<GUIStyle> trough = Style(0);
    mrt::Ref<GUIStyle> thumb = Thumb(4.0f);
    const Rect r(0.0f, 0.0f, 104.0f, 20.0f);
    // At value 0 the thumb spans 0 to 4, so this press lands on it and the hot control shows which
    // id was used.
    Send(EventType::MouseDown, Vector2(2.0f, 10.0f));
    GUI::Slider(r, 0.0f, 0.0f, 0.0f, 100.0f, trough, thumb, true, 4321);
    EXPECT_EQ(GUIUtility::get_hotControl(), 4321);
    // Cleared so that the check below cannot pass on the id left by the first slider.
    GUIUtility::set_hotControl(0);
    Send(EventType::MouseDown, Vector2(2.0f, 10.0f));
    GUI::Slider(r, 0.0f, 0.0f, 0.0f, 100.0f, trough, thumb, true, 0);
    EXPECT_NE(GUIUtility::get_hotControl(), 0);
    EXPECT_NE(GUIUtility::get_hotControl(), 4321);
}

// Groups and scroll views -----------------------------------------------------

class ScrollViews : public GUIControls
{
protected:
    void SetUp() override
    {
        GUIControls::SetUp();
        // The stack of open views is static, so one left open by a failed test would unbalance the
        // next.
        GUI::OpenScrollViews().Clear();
        skin = ScriptableObject::CreateInstance<GUISkin>();
        skin->OnEnable();
        GUI::ApplySkin(skin);
        vertical = skin->get_verticalScrollbar();
        horizontal = skin->get_horizontalScrollbar();
        // Without spacing a bar takes exactly its 15 pixels from the view, which keeps the sizes
        // below simple: 200 - 15 = 185 and 100 - 15 = 85.
        for (const mrt::Ref<GUIStyle>& bar : {vertical, horizontal})
            SetSpacing(bar, 0, 0);
        SetFixedWidth(vertical, 15.0f);
        SetLayoutFields(horizontal, 15.0f, 0);
    }
    void TearDown() override
    {
        // The skin is applied globally, so it is taken off before the rest of the fixture goes.
        GUI::ApplySkin(nullptr);
        GUIControls::TearDown();
    }
    // One begin and end over a 200 x 100 view; the clip pushed inside.
    Vector2 View(EventType type, Vector2 scroll, Rect content, Rect* clip = nullptr, Vector2 mouse = Vector2(50.0f, 50.0f))
    {
        return Pass(type, mouse, [&] {
            const Vector2 result = GUI::BeginScrollView(Rect(0.0f, 0.0f, 200.0f, 100.0f), scroll, content, false, false, horizontal,
                                                        vertical, GUIStyle::get_none());
            // Must be read between begin and end, while the view's clip is still pushed.
            if (clip != nullptr)
                *clip = GUIClip::get_visibleRect();
            GUI::EndScrollView(true);
            return result;
        });
    }
    mrt::Ref<GUISkin> skin;
    mrt::Ref<GUIStyle> vertical, horizontal;
};

TEST_F(ScrollViews, BarsShowWhereTheContentOverflowsAndClipTheView)
{
    Rect clip;
    // Only the vertical bar: 180 fits in 185.
    const Vector2 scroll = View(EventType::Repaint, Vector2(7.0f, 0.0f), Rect(0.0f, 0.0f, 180.0f, 300.0f), &clip);
    EXPECT_EQ(clip.get_width(), 185.0f);
    EXPECT_EQ(clip.get_height(), 100.0f);
    // The content fits in width, so the scroll of 7 passed in drops to 0.
    EXPECT_EQ(scroll.x, 0.0f) << "a horizontal style was given";
    // 190 does not fit beside the vertical bar.
    View(EventType::Repaint, Vector2(0.0f, 0.0f), Rect(0.0f, 0.0f, 190.0f, 300.0f), &clip);
    // The vertical bar leaves 185, too little for 190, so a horizontal bar appears as well and
    // takes 15 from the height.
    EXPECT_EQ(clip.get_height(), 85.0f);
    // Each end removed the view that its begin had put on the stack.
    EXPECT_EQ(GUI::OpenScrollViews().Count(), 0);
}

TEST_F(ScrollViews, TheWheelScrollsOnTheNextBegin)
{
    const Rect content(0.0f, 0.0f, 180.0f, 300.0f);
    InputEvent& e = *static_cast<InputEvent*>(Event::get_current()->m_NativeEvent);
    // Set once before the pass; Send does not touch the delta.
    e.delta = Vector2f(0.0f, 3.0f);
    EXPECT_EQ(View(EventType::ScrollWheel, Vector2(0.0f, 10.0f), content).y, 10.0f) << "the end changes the state only";
    EXPECT_TRUE(Used());
    // A delta of 3 moves the view by 60, so 10 becomes 70 on the next begin.
    EXPECT_EQ(View(EventType::Repaint, Vector2(0.0f, 10.0f), content).y, 70.0f);
    e.delta = Vector2f(0.0f, 30.0f);
    View(EventType::ScrollWheel, Vector2(0.0f, 70.0f), content);
    // The wheel's result wins over the 0 passed in, and it is cut to 300 - 100 = 200.
    EXPECT_EQ(View(EventType::Repaint, Vector2(0.0f, 0.0f), content).y, 200.0f) << "content height - visible height";
}

TEST_F(ScrollViews, OffsetsRoundHalvesToEvenAndLayoutTakesSixIds)
{
    // The id count is taken from a layout pass, in which the view and its bars must reserve their
    // ids although nothing is drawn.
    View(EventType::Layout, Vector2(0.0f, 0.0f), Rect(0.0f, 0.0f, 400.0f, 100.0f));
    EXPECT_EQ(m_IDs.count, 7u) << "its own id and the six of its bars";
    // No bars without styles: the scroll is clamped to the overflow.
    horizontal = GUIStyle::get_none();
    vertical = GUIStyle::get_none();
    struct Case
    {
        float scrollX;
        float offset;
    };
    // The offset has the opposite sign of the scroll. 2.5 goes to 2 and 3.5 to 4, where rounding
    // halves up would give 3 and 4. Both lie well inside the overflow of 400 - 200 = 200.
    for (const Case& c : {Case{2.5f, -2.0f}, Case{3.5f, -4.0f}})
    {
        Vector2 offset(0.0f, 0.0f);
        Pass(EventType::Repaint, Vector2(0.0f, 0.0f), [&] {
            GUI::BeginScrollView(Rect(0.0f, 0.0f, 200.0f, 100.0f), Vector2(c.scrollX, 0.0f), Rect(0.0f, 0.0f, 400.0f, 100.0f), false,
                                 false, horizontal, vertical, GUIStyle::get_none());
            // The topmost clip is the view's own only until EndScrollView pops it.
            offset.x = GetGUIState().m_CanvasGUIState.m_GUIClipState.GetTopmost().scrollOffset.x;
            GUI::EndScrollView(false);
            return 0;
        });
        EXPECT_EQ(offset.x, c.offset) << c.scrollX;
    }
}

TEST_F(ScrollViews, AnEmptyGroupDrawsNothingAndAnUnmatchedEndRaises)
{
    Send(EventType::MouseDown, Vector2(5.0f, 5.0f));
    // Cleared by hand, so that the flag shows what the group alone does.
    GetGUIState().m_CanvasGUIState.m_IsMouseUsed = 0;
    // With no content and the none style, the group must leave the mouse free for what lies behind
    // it.
    GUI::BeginGroup(Rect(0.0f, 0.0f, 50.0f, 50.0f), GUIContent::none(), GUIStyle::get_none());
    GUI::EndGroup();
    EXPECT_EQ(GetGUIState().m_CanvasGUIState.m_IsMouseUsed, 0);
    GUI::BeginGroup(Rect(0.0f, 0.0f, 50.0f, 50.0f), GUIContent::none(), Style(0));
    GUI::EndGroup();
    // The same group with a style of its own does claim the mouse under the pointer.
    EXPECT_EQ(GetGUIState().m_CanvasGUIState.m_IsMouseUsed, 1);
    // No view is open at this point, so the end has nothing to close and must throw.
    EXPECT_THROW(GUI::EndScrollView(true), mrt::InvalidOperationException::Throwable);
}
}
