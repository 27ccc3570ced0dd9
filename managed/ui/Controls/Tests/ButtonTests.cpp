/*
 * Checks how a button turns clicks and submits into its click event and into the looks it shows.
 * The fixture counts event calls, lets a test plug more work into the listener, and reads the
 * looks from the recording button's list. Time moves only through Tick, so a test decides in which
 * frame a submit's pressed look ends.
 */
#include <functional>

#include <gtest/gtest.h>

#include "managed/ui/Controls/Tests/ControlsTestSupport.h"

namespace ButtonTestsFile
{
    using namespace ControlsTest;
    using Input = VUI::PointerEventData::InputButton;

    class Buttons : public Fixture
    {
    protected:
        void SetUp() override
        {
            Fixture::SetUp();
            NewEventSystem();
            button = AddControl<RecordingButton>(NewUiObject("Button"));
            button->get_onClick()->AddListener(VE::Events::EventCallback<>::FromCallable([this] {
                // Counted before the hook runs, so an event whose hook disables the button is
                // still counted.
                ++clicks;
                if (onClick)
                    onClick();
            }));
            // Drops any look recorded during set-up, so tests count from an empty list.
            button->shown.clear();
        }
        mrt::Ref<RecordingButton> button;
        int clicks = 0;
        std::function<void()> onClick;
    };

    TEST_F(Buttons, OnlyALeftClickOnAnActiveInteractableButtonInvokesTheEvent)
    {
        for (Input b : {Input::Right, Input::Middle, Input::Left})
            button->OnPointerClick(NewPointer(b));
        EXPECT_EQ(clicks, 1);
        // The pressed look of a pointer comes from down and up, not the click.
        EXPECT_TRUE(button->shown.empty());

        // Interactable is restored before the object goes inactive, so the second pair of calls is
        // blocked by inactivity alone.
        button->set_interactable(false);
        button->OnPointerClick(NewPointer());
        button->OnSubmit(NewPointer());
        button->set_interactable(true);
        button->get_gameObject()->SetActive(false);
        button->OnPointerClick(NewPointer());
        button->OnSubmit(NewPointer());
        EXPECT_EQ(clicks, 1);
    }

    TEST_F(Buttons, ASubmitShowsPressedUntilTheFadeHasPassedInWholeFrames)
    {
        button->OnSubmit(NewPointer());
        EXPECT_EQ(clicks, 1);
        ASSERT_EQ(button->shown.size(), 1u);
        EXPECT_EQ(button->shown[0], State::Pressed);
        // The start adds this frame's delta (0); then 0.04, 0.08, 0.12.
        for (int frame = 1; frame <= 3; ++frame)
        {
            Tick(0.04f);
            EXPECT_EQ(button->shown.size(), 1u) << frame;
        }
        // The sum of 0.12 from the third frame is tested only when the coroutine resumes, so the
        // restore comes in the fourth.
        Tick(0.04f);
        ASSERT_EQ(button->shown.size(), 2u);
        EXPECT_EQ(button->shown[1], State::Normal);
    }

    TEST_F(Buttons, WithoutFadeTheStateIsRestoredWithinTheSubmit)
    {
        VUI::ColorBlock block = button->get_colors();
        block.set_fadeDuration(0.0f);
        button->set_colors(block);
        button->shown.clear();
        // With the pointer inside, the state to return to is Highlighted, which tells a real
        // restore from a fixed return to Normal.
        button->OnPointerEnter(NewPointer());
        button->shown.clear();
        button->OnSubmit(NewPointer());
        ASSERT_EQ(button->shown.size(), 2u);
        EXPECT_EQ(button->shown[0], State::Pressed);
        EXPECT_EQ(button->shown[1], State::Highlighted);
    }

    TEST_F(Buttons, TwoSubmitsRunTwoCoroutinesThatEachRestoreTheState)
    {
        button->OnSubmit(NewPointer());
        Tick(0.05f);
        // The second submit comes while the first still waits and does not cancel it. Six more
        // frames of 0.05, 0.3 in all, let both finish.
        button->OnSubmit(NewPointer());
        for (int i = 0; i < 6; ++i)
            Tick(0.05f);
        EXPECT_EQ(clicks, 2);
        ASSERT_EQ(button->shown.size(), 4u);
        EXPECT_EQ(button->shown[0], State::Pressed);
        EXPECT_EQ(button->shown[1], State::Pressed);
        EXPECT_EQ(button->shown[2], State::Normal);
        EXPECT_EQ(button->shown[3], State::Normal);
    }

    TEST_F(Buttons, AListenerThatDisablesTheButtonGetsOneEventAndNoPressedLook)
    {
        // The event runs before the pressed look, so the submit has to test the button again after
        // its listeners.
        onClick = [this] { button->set_interactable(false); };
        button->shown.clear();
        button->OnSubmit(NewPointer());
        EXPECT_EQ(clicks, 1);
        for (State s : button->shown)
            EXPECT_NE(s, State::Pressed);
        Tick(0.2f);
        EXPECT_EQ(clicks, 1);
    }
}
