/*
 * Checks how a selectable control turns pointer input, selection, the interactable flag and canvas
 * groups into a visible state, shown as a tint, a swapped sprite or an animator trigger. The
 * recording control keeps the states it was told to show, so tests compare the last of them with
 * the state they want and also look at the renderer, image or animator. Step feeds named input to
 * a shared control and pointer, and what one step leaves behind is the start of the next. The
 * animator tests also need a frame after each step before the state machine moves.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/UI/CanvasGroup.h"
#include "managed/engine/Graphics/Sprite.h"
#include "managed/engine/Graphics/Texture2D.h"
#include "managed/ui/Core/Image.h"
#include "managed/ui/Controls/Tests/ControlsTestSupport.h"
#include "Runtime/Director/Animation/Animator.h"
#include "managed/engine/Animation/AnimationModule.h"
#include "testing/AnimatorControllerInCode.h"

namespace SelectableTestsFile
{
    using namespace ControlsTest;
    using VE::Color;
    using VE::Vector2;
    using VE::Vector3;
    using Button = VUI::PointerEventData::InputButton;

    // These have to match the control's default colour block, because SetUp changes nothing in
    // that block but the fade duration.
    const Color kNormal(1.0f, 1.0f, 1.0f, 1.0f);
    const Color kHighlighted(245.0f / 255.0f, 245.0f / 255.0f, 245.0f / 255.0f, 1.0f);
    const Color kPressed(200.0f / 255.0f, 200.0f / 255.0f, 200.0f / 255.0f, 1.0f);
    const Color kDisabled(200.0f / 255.0f, 200.0f / 255.0f, 200.0f / 255.0f, 128.0f / 255.0f);

    Color TintOf(State s)
    {
        switch (s)
        {
            case State::Normal: return kNormal;
            case State::Highlighted: return kHighlighted;
            case State::Pressed: return kPressed;
            case State::Disabled: return kDisabled;
        }
        // Reached only for a value outside the four states. It is the same opaque black that the
        // control shows for an unknown state.
        return Color(0.0f, 0.0f, 0.0f, 1.0f);
    }

    class Selectables : public Fixture
    {
    protected:
        void SetUp() override
        {
            Fixture::SetUp();
            NewEventSystem();
            control = AddSelectable(NewUiObject("Control"));
            VUI::ColorBlock instant = control->get_colors();
            // Without a fade the renderer has its final colour as soon as a step returns, so
            // ExpectShown needs no frame in between.
            instant.set_fadeDuration(0.0f);
            control->set_colors(instant);
            pointer = NewPointer();
        }
        // One input step as the input module delivers it.
        void Step(const std::string& step)
        {
            const mrt::Ref<VE::GameObject> go = control->get_gameObject();
            if (step == "enter")
                control->OnPointerEnter(pointer);
            else if (step == "exit")
                control->OnPointerExit(pointer);
            else if (step == "down")
            {
                control->OnPointerDown(pointer);
                // Set after the handler, so the press itself sees no press target, while a later
                // exit or up finds this object as the one pressed.
                pointer->set_pointerPress(go);
            }
            else if (step == "up")
            {
                control->OnPointerUp(pointer);
                // Cleared only after the handler, so the release still knows which object was
                // pressed.
                pointer->set_pointerPress(nullptr);
            }
            else if (step == "rdown" || step == "mdown")
                control->OnPointerDown(NewPointer(step == "rdown" ? Button::Right : Button::Middle));
            else if (step == "deselect")
                system->SetSelectedGameObject(nullptr);
            else
                FAIL() << step;
        }
        // Compares the recorded state and the colour that reached the renderer. States are
        // compared by name so that a failure prints readable text. It only holds with a fade
        // duration of zero or an instant change.
        void ExpectShown(State want)
        {
            EXPECT_STREQ(StateName(control->Last()), StateName(want));
            EXPECT_EQ(RendererColor(control), TintOf(want));
        }

        mrt::Ref<RecordingSelectable> control;
        mrt::Ref<VUI::PointerEventData> pointer;
    };

    // A button look driven by an animator: one state per selection state,
    // entered from any state by the trigger of that name.
    class AnimatedSelectables : public Selectables
    {
    protected:
        void SetUp() override
        {
            Selectables::SetUp();
            using namespace testing_controllers;
            // The names must equal the control's trigger names and are also the ones Current looks
            // up, so a name changed here has to change there as well.
            const char* const names[] = {"Normal", "Highlighted", "Pressed", "Disabled"};
            std::vector<ParameterSpec> parameters;
            std::vector<StateSpec> states;
            std::vector<TransitionSpec> transitions;
            for (const char* name : names)
            {
                parameters.push_back({name, kValueTrigger});
                states.push_back({name});
                transitions.push_back({name, name});
            }
            look = std::make_unique<ControllerInCode>(parameters, states, transitions, std::vector<InstanceID>{});
            controller = look->Create("Button");
            ASSERT_NE(controller, nullptr);
            control->set_transition(VUI::Selectable::Transition::Animation);
            animator = control->get_gameObject()->AddComponent<VE::Animator>();
            ASSERT_TRUE(animator);
        }
        void TearDown() override
        {
            // The control and its animator go first, so no animator still uses the controller when
            // that is destroyed.
            DestroyNow(control->get_gameObject());
            DestroySingleObject(controller);
            Selectables::TearDown();
        }
        // Kept apart from SetUp so that a test can send input while the animator has no controller
        // yet.
        void Bind()
        {
            animator->set_runtimeAnimatorController(
                mrt::As<VE::RuntimeAnimatorController>(mrt::Ref<mrt::Object>(ScriptingWrapperForObject(controller).Get())));
        }
        // Needs a live animator, because the native pointer behind the wrapper is dereferenced at
        // once.
        Animator& Native() const { return *static_cast<Animator*>(static_cast<Object*>(ScriptingObjectGetCachedPtr(animator.Get()))); }
        std::string Current() const
        {
            AnimatorStateInfo info;
            if (!Native().GetAnimatorStateInfo(0, 0, info))
                return "<none>";
            // The state info carries a hash and no text, so each known name is hashed and
            // compared. The two bracketed results tell an animator without state information from
            // one in an unexpected state.
            for (const char* name : {"Normal", "Highlighted", "Pressed", "Disabled"})
                if (info.nameID == StringToHash(name))
                    return name;
            return "<other>";
        }

        std::unique_ptr<testing_controllers::ControllerInCode> look;
        AnimatorController* controller = nullptr;
        mrt::Ref<VE::Animator> animator;
    };

    TEST_F(AnimatedSelectables, APressResetsTheStaleTriggersAndTheAnimatorReachesPressedInTheNextFrame)
    {
        Bind();
        // The controller takes effect when a frame runs; only then does the animator have bound
        // playables and accept triggers from the control.
        testing_controllers::DirectorAnimationFrame(0.02f);
        ASSERT_TRUE(animator->get_hasBoundPlayables());
        EXPECT_EQ(Current(), "Normal");
        Step("enter");
        testing_controllers::DirectorAnimationFrame(0.02f);
        EXPECT_EQ(Current(), "Highlighted");
        // A trigger left over from elsewhere would win the next step were it
        // not reset with the others.
        animator->SetTrigger(mrt::Str("Disabled"));
        Step("down");
        testing_controllers::DirectorAnimationFrame(0.02f);
        EXPECT_EQ(Current(), "Pressed");
        Step("up");
        testing_controllers::DirectorAnimationFrame(0.02f);
        EXPECT_EQ(Current(), "Highlighted");
    }

    TEST_F(AnimatedSelectables, AnAnimatorWithoutBoundPlayablesIsLeftAlone)
    {
        EXPECT_FALSE(animator->get_hasBoundPlayables());
        // The control changes its state here, but no trigger may be stored for later, so the first
        // bound frame still enters Normal.
        Step("enter");
        Bind();
        testing_controllers::DirectorAnimationFrame(0.02f);
        EXPECT_EQ(Current(), "Normal") << "the press before the binding set no trigger";
        animator->set_enabled(false);
        Step("down");
        // Enabled again before the frame, so a trigger that had been set during the press would
        // show up now.
        animator->set_enabled(true);
        testing_controllers::DirectorAnimationFrame(0.02f);
        EXPECT_EQ(Current(), "Normal") << "a disabled animator gets no trigger";
    }

    TEST_F(Selectables, InputSequencesShowTheirStates)
    {
        struct Case
        {
            VUI::Navigation::Mode mode;
            std::vector<std::pair<std::string, State>> steps;
        };
        const VUI::Navigation::Mode kAuto = VUI::Navigation::Mode::Automatic, kNone = VUI::Navigation::Mode::None;
        const Case cases[] = {
            {kAuto, {{"enter", State::Highlighted}, {"down", State::Pressed}, {"up", State::Highlighted}}},
            // Pressed here, dragged off: highlighted while down, then only while selected.
            {kAuto,
             {{"enter", State::Highlighted},
              {"down", State::Pressed},
              {"exit", State::Highlighted},
              {"up", State::Highlighted},
              {"deselect", State::Normal}}},
            // Without navigation a press does not select.
            {kNone, {{"enter", State::Highlighted}, {"down", State::Pressed}, {"exit", State::Highlighted}, {"up", State::Normal}}},
            {kAuto, {{"enter", State::Highlighted}, {"rdown", State::Highlighted}, {"mdown", State::Highlighted}}},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
            // Brings the shared control back to rest: not selected, pointer outside and not down.
            // The new pointer carries no press target over from the case before.
            system->SetSelectedGameObject(nullptr);
            control->OnPointerExit(pointer);
            control->set_isPointerDown(false);
            pointer = NewPointer();
            VUI::Navigation navigation = VUI::Navigation::get_defaultNavigation();
            navigation.set_mode(c.mode);
            control->set_navigation(navigation);
            for (const auto& [step, want] : c.steps)
            {
                SCOPED_TRACE(step);
                // Taken before each step, because the list of shown states keeps growing through
                // all cases.
                const size_t before = control->shown.size();
                Step(step);
                if (step == "rdown" || step == "mdown")
                {
                    // Other buttons must not even show the same state again, so the list length is
                    // checked as well as the state.
                    EXPECT_EQ(control->shown.size(), before);
                    EXPECT_FALSE(control->get_isPointerDown());
                }
                ExpectShown(want);
            }
            EXPECT_EQ(system->get_currentSelectedGameObject() == control->get_gameObject(),
                      c.mode != kNone && c.steps.back().first != "deselect" && c.steps.size() > 1 && c.steps[1].first == "down");
        }
    }

    TEST_F(Selectables, InteractableOffClearsTheSelectionAndOnRecomputesWithoutEventData)
    {
        Step("enter");
        Step("down");
        Step("up");
        ASSERT_EQ(system->get_currentSelectedGameObject(), control->get_gameObject());
        // The control is selected at this point, so turning it off has to release the selection
        // too; otherwise keyboard moves would still start from a disabled control.
        control->set_interactable(false);
        EXPECT_FALSE(system->get_currentSelectedGameObject());
        ExpectShown(State::Disabled);
        control->set_interactable(true);
        // The pointer is still inside.
        ExpectShown(State::Highlighted);
        EXPECT_EQ(control->get_currentSelectionState(), State::Highlighted);
    }

    TEST_F(Selectables, CanvasGroupsCountUpToTheFirstThatIgnoresItsParents)
    {
        struct Case
        {
            const char* what;
            bool rootInteractable, midInteractable, midIgnoresParents;
            bool disabled;
        };
        // Groups are read from the leaf upwards, and a group that ignores its parents still counts
        // itself. In the second case mid forbids, so the leaf is disabled; in the third mid allows
        // and root is never asked.
        const Case cases[] = {
            {"root forbids", false, true, false, true},
            {"mid forbids and ignores parents", true, false, true, true},
            {"root forbids above an ignoring group", false, true, true, false},
            {"all allow", true, true, false, false},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.what);
            const mrt::Ref<VE::GameObject> root = NewUiObject("Root");
            const mrt::Ref<VE::GameObject> mid = NewUiObject("Mid", root);
            const mrt::Ref<RecordingSelectable> s = AddSelectable(NewUiObject("Leaf", mid));
            const mrt::Ref<VE::CanvasGroup> rootGroup = root->AddComponent<VE::CanvasGroup>();
            const mrt::Ref<VE::CanvasGroup> midGroup = mid->AddComponent<VE::CanvasGroup>();
            rootGroup->set_interactable(c.rootInteractable);
            midGroup->set_interactable(c.midInteractable);
            UiTest::NativeOf<::UI::CanvasGroup>(midGroup)->SetIgnoreParentGroupsForLoad(c.midIgnoresParents);
            // Called by hand once all three flags are set, so the leaf reads the groups again in
            // their final form.
            s->OnCanvasGroupChanged();
            EXPECT_EQ(s->IsInteractable(), !c.disabled);
            EXPECT_EQ(s->Last() == State::Disabled, c.disabled);
        }
    }

    TEST_F(Selectables, AnInactiveObjectRecordsItsStateButShowsNothing)
    {
        const mrt::Ref<VE::GameObject> parent = NewUiObject("Parent");
        const mrt::Ref<RecordingSelectable> s = AddSelectable(NewUiObject("Child", parent));
        const Color before = RendererColor(s);
        parent->SetActive(false);
        ASSERT_FALSE(s->get_gameObject()->get_activeInHierarchy());
        // Called directly, since the point is what a change of state does while the parent is
        // inactive: the renderer must keep its colour.
        s->Show(static_cast<int32_t>(State::Pressed), true);
        EXPECT_EQ(RendererColor(s), before);
        // Out of range: black, and only on an active object.
        parent->SetActive(true);
        s->Show(9, true);
        EXPECT_EQ(RendererColor(s), Color(0.0f, 0.0f, 0.0f, 1.0f));
    }

    TEST_F(Selectables, TheTintMultipliesAllChannelsAndFadesOverTheFadeDurationInUnscaledTime)
    {
        VUI::ColorBlock block = VUI::ColorBlock::get_defaultColorBlock();
        block.set_fadeDuration(0.0f);
        block.set_colorMultiplier(2.0f);
        control->set_colors(block);
        // The multiplier applies to alpha as well, so normal white becomes 2 in all four channels
        // and is not cut off at 1.
        EXPECT_EQ(RendererColor(control), Color(2.0f, 2.0f, 2.0f, 2.0f));
        block.set_fadeDuration(0.5f);
        control->set_colors(block);
        control->OnPointerEnter(pointer);
        // 245 / 255 * 2 is about 1.92, so red has to fall from 2 to 1.92 during the fade.
        const float target = kHighlighted.r * 2.0f;
        Tick(0.25f);
        const Color halfway = RendererColor(control);
        // Half of the 0.5 second fade has passed. The test asks only for a value strictly between
        // start and target, so it does not depend on the shape of the curve.
        EXPECT_GT(halfway.r, target);
        EXPECT_LT(halfway.r, 2.0f);
        // Normal and highlighted have the same alpha, so it must stay at 2 for the whole fade.
        EXPECT_FLOAT_EQ(halfway.a, 2.0f);
        // Brings the total to 1 second, twice the fade, which also shows that the colour stops at
        // the target and does not run past it.
        for (int i = 0; i < 3; ++i)
            Tick(0.25f);
        EXPECT_FLOAT_EQ(RendererColor(control).r, target);
    }

    TEST_F(Selectables, DisablingResetsTheLookAndEnablingShowsTheStateAtOnce)
    {
        VUI::ColorBlock block = control->get_colors();
        // Long enough that a colour still fading would be caught: no frame runs in this test, so
        // only instant changes can reach the renderer.
        block.set_fadeDuration(5.0f);
        control->set_colors(block);
        Step("enter");
        control->set_enabled(false);
        EXPECT_EQ(RendererColor(control), kNormal);
        EXPECT_FALSE(control->get_isPointerInside());
        // Disabling has cleared the pointer flag, so the highlight after enabling can only come
        // from this selection flag.
        control->set_hasSelection(true);
        control->set_enabled(true);
        // Instant despite the long fade.
        EXPECT_EQ(control->Last(), State::Highlighted);
        EXPECT_EQ(RendererColor(control), kHighlighted);
    }

    TEST_F(Selectables, TheSpriteSwapOverridesTheImagesSpriteAndNormalRestoresIt)
    {
        ::Texture2D* native = CreateObjectOfType<::Texture2D>(kMemTexture);
        ASSERT_TRUE(native->InitTexture(8, 8, 4, 0));
        const mrt::Ref<VE::Texture2D> texture = mrt::Cast<VE::Texture2D>(ScriptingWrapperForObject(native));
        // The ids go into the fixture's list of created objects, and newSprite adds each sprite
        // there too.
        created.push_back(texture->GetInstanceID());
        auto newSprite = [&] {
            const mrt::Ref<VE::Sprite> sprite = VE::Sprite::Create(texture, VE::Rect(0, 0, 8, 8), Vector2(0.5f, 0.5f), 100.0f);
            created.push_back(sprite->GetInstanceID());
            return sprite;
        };
        const mrt::Ref<VE::Sprite> own = newSprite(), highlighted = newSprite(), pressed = newSprite(), disabled = newSprite();

        const mrt::Ref<VE::GameObject> go = NewUiObject("Swapped");
        go->AddComponent<VE::CanvasRenderer>();
        // Added before the selectable, which picks up the graphic on its own object as its image;
        // the assertion below confirms it.
        const mrt::Ref<VUI::Image> image = go->AddComponent<VUI::Image>();
        image->set_sprite(own);
        const mrt::Ref<RecordingSelectable> s = go->AddComponent<RecordingSelectable>();
        ASSERT_EQ(s->get_image(), image);
        VUI::SpriteState sprites;
        sprites.set_highlightedSprite(highlighted);
        sprites.set_pressedSprite(pressed);
        sprites.set_disabledSprite(disabled);
        s->set_spriteState(sprites);
        s->set_transition(VUI::Selectable::Transition::SpriteSwap);

        const mrt::Ref<VUI::PointerEventData> p = NewPointer();
        s->OnPointerEnter(p);
        EXPECT_EQ(image->get_overrideSprite(), highlighted);
        s->OnPointerDown(p);
        EXPECT_EQ(image->get_overrideSprite(), pressed);
        // Disabled wins over a press that is still held, so the swap moves on without a release.
        s->set_interactable(false);
        EXPECT_EQ(image->get_overrideSprite(), disabled);
        // The press was never released and the pointer is still inside, so both are undone and the
        // selection cleared before Normal can be expected.
        s->set_interactable(true);
        s->OnPointerUp(p);
        s->OnPointerExit(p);
        system->SetSelectedGameObject(nullptr);
        EXPECT_EQ(s->Last(), State::Normal);
        // With no override in place the getter returns the image's own sprite, so this shows that
        // the override is gone.
        EXPECT_EQ(image->get_overrideSprite(), own);
        // Disabling shows no override either.
        s->OnPointerEnter(p);
        s->set_enabled(false);
        EXPECT_EQ(image->get_overrideSprite(), own);
        // A graphic that is not an image has nothing to swap.
        EXPECT_FALSE(control->get_image());
    }

    TEST_F(Selectables, EdgePointsScaleTheLongerComponentToTheBorder)
    {
        const mrt::Ref<VE::RectTransform> rect = mrt::As<VE::RectTransform>(NewUiObject("Edge", nullptr, 0.0f, 0.0f, 200.0f, 80.0f)->get_transform());
        struct Case
        {
            Vector2 dir;
            Vector3 want;
        };
        // The direction is divided by its longer component and then scaled by half the size, 100 x
        // 40. For (-4, 2) that is (-1, 0.5), so the point is (-100, 20). The zero direction is not
        // divided and stays at the centre.
        for (const Case& c : {Case{Vector2(0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f)}, Case{Vector2(0.3f, 1.0f), Vector3(0.15f * 200.0f, 40.0f, 0.0f)},
                              Case{Vector2(-4.0f, 2.0f), Vector3(-100.0f, 20.0f, 0.0f)}})
        {
            const Vector3 got = VUI::Selectable::GetPointOnRectEdge(rect, c.dir);
            EXPECT_FLOAT_EQ(got.x, c.want.x);
            EXPECT_FLOAT_EQ(got.y, c.want.y);
            EXPECT_EQ(got.z, 0.0f);
        }
        // A missing rect gives the zero vector, so callers need no check of their own.
        EXPECT_EQ(VUI::Selectable::GetPointOnRectEdge(nullptr, Vector2(1.0f, 0.0f)), Vector3(0.0f, 0.0f, 0.0f));
    }
}
