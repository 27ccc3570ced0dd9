/*
 * Drives the standalone input module with scripted touches, axes, buttons and a fake clock, and
 * compares the handler calls it causes, in order, with an expected list. The fixture provides a
 * button inside a list, to show which events pass up to the parent, and a separate object that
 * receives navigation events. Most tests begin with Step, which makes the module the current one;
 * input fed afterwards is then processed. Navigation goes through NavigationFrame, which sets the
 * clock and the input, runs one frame and returns that frame's calls.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "managed/ui/EventSystems/Tests/InputModuleTestSupport.h"

namespace StandaloneInputModuleTestsFile
{
    using namespace InputModuleTest;

    // The touches at x = 10 to 50 and y = 10 fall inside this zone and hit the button; the one at
    // x = 500 misses it.
    const VE::Rect kButtonZone(0.0f, 0.0f, 100.0f, 100.0f);

    class Standalone : public ModuleFixture<StandaloneProbe>
    {
    protected:
        void SetUp() override
        {
            ModuleFixture::SetUp();
            list = Plain<Container>("List");
            // The button is a child of the list, so drag events, which the button does not take,
            // arrive at the list.
            button = Control<ButtonLike>("Button", kButtonZone, list->get_gameObject());
            selected = Plain<AllHandler>("Selected");
        }
        // Starts a drag of the list by finger 0 and leaves it held.
        void StartDrag()
        {
            Feed({MakeTouch(0, 10.0f, 10.0f, Began)});
            // Moving 20 units starts the drag. As the list and not the button handles it, the
            // button's press is given up with OnPointerUp, and no click follows. A failed ASSERT
            // here leaves this helper but not the test that called it.
            ASSERT_EQ(Feed({MakeTouch(0, 30.0f, 10.0f, Moved)}), (Calls{"List.OnBeginDrag", "Button.OnPointerUp", "List.OnDrag"}));
        }
        // A step at the given clock reading with the axes and buttons.
        Calls NavigationFrame(float time, float horizontal, float vertical, std::vector<std::string> down = {})
        {
            // Drops calls caused between frames, such as those from selecting an object, so that
            // the result holds this frame's calls alone.
            EngineTest::TakeCalls();
            input->axes["Horizontal"] = horizontal;
            input->axes["Vertical"] = vertical;
            // Axes keep their value until they are set again, whereas a pressed button counts for
            // one frame and is cleared by EndFrame below.
            input->buttonsDown.insert(down.begin(), down.end());
            // The clock has to be set before the frame runs, because the repeat of a held
            // direction is measured against it.
            TheFakes().unscaledTime = time;
            Frame();
            input->EndFrame();
            return EngineTest::TakeCalls();
        }

        mrt::Ref<Container> list;
        mrt::Ref<ButtonLike> button;
        mrt::Ref<AllHandler> selected;
    };

    TEST_F(Standalone, OnThePhoneATapActivatesTheModuleAndTouchesTakeTheFrame)
    {
        input->mousePresent = true;
        input->touches = {MakeTouch(0, 10.0f, 10.0f, Began)};
        EXPECT_TRUE(module->ShouldActivateModule());
        // This step makes the module current but does not yet process the touch; the press shows
        // up in the next frame.
        Step();
        EXPECT_EQ(system->get_currentInputModule(), module);
        // The touch is Stationary by now and still produces OnPointerDown: a finger that has no
        // record yet is taken as newly pressed whatever its phase.
        EXPECT_EQ(Feed({MakeTouch(0, 10.0f, 10.0f, Stationary)}),
                  (Calls{"Button.OnPointerEnter", "List.OnPointerEnter", "Button.OnPointerDown", "List.OnInitializePotentialDrag"}));
        // On release the exit goes to the button alone, although the enter had reached the list
        // too.
        EXPECT_EQ(Feed({MakeTouch(0, 10.0f, 10.0f, Ended)}), (Calls{"Button.OnPointerUp", "Button.OnPointerClick", "Button.OnPointerExit"}));
        EXPECT_EQ(module->Record(-1), nullptr) << "the mouse is not read in frames with touches";
        Step();
        EXPECT_NE(module->Record(-1), nullptr) << "and is read in the frame without";
    }

    TEST_F(Standalone, TheFocusStopsTheModuleOnlyOnDesktopFamilies)
    {
        Step();
        StartDrag();
        // With family 3 the loss of focus counts; with family 0, set further down, it does not.
        TheFakes().operatingSystemFamily = 3;
        system->OnApplicationFocus(false);
        EXPECT_EQ(Feed({MakeTouch(0, 40.0f, 10.0f, Moved)}), Calls{"List.OnEndDrag"}) << "the update ends the drag; the process does nothing";
        EXPECT_EQ(Feed({MakeTouch(0, 50.0f, 10.0f, Moved)}), Calls{}) << "once";
        EXPECT_EQ(Feed({MakeTouch(1, 10.0f, 10.0f, Ended)}), Calls{});

        TheFakes().operatingSystemFamily = 0;
        // The focus is still lost here. Finger 1 has no record, so its single Ended touch is both
        // press and release, and the whole tap from enter to exit happens in one frame.
        EXPECT_EQ(Feed({MakeTouch(1, 10.0f, 10.0f, Ended)}),
                  (Calls{"Button.OnPointerEnter", "List.OnPointerEnter", "Button.OnPointerDown", "List.OnInitializePotentialDrag",
                         "Button.OnPointerUp", "Button.OnPointerClick", "Button.OnPointerExit"}))
            << "the phone never loses input with the focus";
    }

    TEST_F(Standalone, HeldNavigationRepeatsAfterTheDelayThenAtTheRate)
    {
        Step();
        system->SetSelectedGameObject(selected->get_gameObject());
        // OnUpdateSelected goes to the selected object in every frame of the table, so a move
        // shows as the second call.
        const Calls move{"Selected.OnUpdateSelected", "Selected.OnMove"};
        const Calls none{"Selected.OnUpdateSelected"};
        struct Case
        {
            float time, horizontal, vertical;
            bool buttonDown;
            bool moves;
        };
        // Times are measured from the last move, with a delay of 0.5 and a rate of 10 per second,
        // or 0.1 between moves. After the move at 1.51, 1.55 is too early and 1.62 moves; then
        // 1.70 is too early and 1.73 moves. The turn at 2.45 starts a new count, so 2.60 is still
        // held back by the delay, although 0.15 has passed, and the next move comes after 2.95.
        const Case cases[] = {
            {1.00f, 1.0f, 0.0f, true, true},    // at once
            {1.40f, 1.0f, 0.0f, false, false},  // within the delay
            {1.50f, 1.0f, 0.0f, false, false},  // the delay itself is not past
            {1.51f, 1.0f, 0.0f, false, true},   // past the delay
            {1.55f, 1.0f, 0.0f, false, false},
            {1.62f, 1.0f, 0.0f, false, true},   // then at the rate
            {1.70f, 1.0f, 0.0f, false, false},
            {1.73f, 1.0f, 0.0f, false, true},
            {1.80f, 0.0f, 0.0f, false, false},  // released: the count restarts
            {1.90f, 1.0f, 0.0f, true, true},
            {2.00f, 1.0f, 0.0f, false, false},  // the delay again, not the rate
            {2.45f, 0.0f, 1.0f, false, true},   // turned: at the rate, count 1
            {2.60f, 0.0f, 1.0f, false, false},
            {2.96f, 0.0f, 1.0f, false, true},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.time);
            std::vector<std::string> down;
            if (c.buttonDown)
                down.push_back("Horizontal");
            EXPECT_EQ(NavigationFrame(c.time, c.horizontal, c.vertical, down), c.moves ? move : none);
        }
    }

    TEST_F(Standalone, NavigationWithNothingSelectedStillTimesTheRepeat)
    {
        Step();
        // Nobody receives this move, but its time is noted: 1.2 is then within the delay of 0.5
        // and 1.51 is past it.
        EXPECT_EQ(NavigationFrame(1.0f, -1.0f, 0.0f, {"Horizontal"}), Calls{});
        system->SetSelectedGameObject(selected->get_gameObject());
        EXPECT_EQ(NavigationFrame(1.2f, -1.0f, 0.0f), Calls{"Selected.OnUpdateSelected"}) << "the unseen move started the delay";
        EXPECT_EQ(NavigationFrame(1.51f, -1.0f, 0.0f), (Calls{"Selected.OnUpdateSelected", "Selected.OnMove"}));
        EXPECT_EQ(UI::BaseInputModule::DetermineMoveDirection(-1.0f, 0.0f), UI::MoveDirection::Left);
    }

    TEST_F(Standalone, SubmitThenCancelUnlessTheUpdateWasUsed)
    {
        Step();
        system->SetSelectedGameObject(selected->get_gameObject());
        // Both buttons go down in one frame and both events are sent, submit first.
        EXPECT_EQ(NavigationFrame(1.0f, 0.0f, 0.0f, {"Submit", "Cancel"}),
                  (Calls{"Selected.OnUpdateSelected", "Selected.OnSubmit", "Selected.OnCancel"}));
        // The hook marks the event as used while the update handler runs; the module then sends no
        // move, submit or cancel in that frame.
        selected->hook = [&](const std::string& operation) {
            if (operation == "OnUpdateSelected")
                selected->lastRecord->Use();
        };
        EXPECT_EQ(NavigationFrame(1.1f, 1.0f, 0.0f, {"Submit", "Cancel", "Horizontal"}), Calls{"Selected.OnUpdateSelected"});
        // The hook must go first, or a used event could be the reason for the missing calls
        // instead of the setting. The update call itself does not depend on that setting.
        selected->hook = nullptr;
        system->set_sendNavigationEvents(false);
        EXPECT_EQ(NavigationFrame(1.2f, 1.0f, 0.0f, {"Submit", "Horizontal"}), Calls{"Selected.OnUpdateSelected"});
    }

    TEST_F(Standalone, SupportAndActivationFollowTheDevicesOrTheForceFlag)
    {
        input->mousePresent = false;
        input->touchSupported = false;
        EXPECT_FALSE(module->IsModuleSupported());
        EXPECT_FALSE(module->ShouldActivateModule());
        module->set_forceModuleActive(true);
        EXPECT_TRUE(module->IsModuleSupported());
        EXPECT_TRUE(module->ShouldActivateModule());
        // The flag is taken back so that the cases below depend on the input alone; the mouse and
        // touch support stay reported as absent.
        module->set_forceModuleActive(false);

        struct Case
        {
            const char* what;
            std::function<void(ScriptedInput&)> set;
        };
        const Case cases[] = {
            {"submit", [](ScriptedInput& in) { in.buttonsDown.insert("Submit"); }},
            {"cancel", [](ScriptedInput& in) { in.buttonsDown.insert("Cancel"); }},
            {"horizontal", [](ScriptedInput& in) { in.axes["Horizontal"] = -0.5f; }},
            {"vertical", [](ScriptedInput& in) { in.axes["Vertical"] = 0.5f; }},
            {"left button", [](ScriptedInput& in) { in.down[0] = true; }},
            {"touch", [](ScriptedInput& in) { in.touches = {MakeTouch(0, 1.0f, 1.0f, Began)}; }},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.what);
            c.set(*input);
            EXPECT_TRUE(module->ShouldActivateModule());
            // EndFrame clears what lasts one frame, the buttons; axes and touches stay and are
            // emptied by hand. Otherwise the check that the module is idle again would fail.
            input->EndFrame();
            input->axes.clear();
            input->touches.clear();
            EXPECT_FALSE(module->ShouldActivateModule());
        }
        input->mouse = VE::Vector2(5.0f, 0.0f);
        // UpdateModule takes in the new mouse position, so the module sees a movement without any
        // button being pressed.
        module->UpdateModule();
        EXPECT_TRUE(module->ShouldActivateModule()) << "the mouse moved since the last frame";
        module->set_enabled(false);
        // The force flag is set as well, to show that being disabled outweighs it.
        module->set_forceModuleActive(true);
        EXPECT_FALSE(module->ShouldActivateModule()) << "a disabled module never asks";
    }

    TEST_F(Standalone, ActivationRestoresTheSelectionAndDeactivationClearsEverything)
    {
        const mrt::Ref<AllHandler> first = Plain<AllHandler>("First");
        system->set_firstSelectedGameObject(first->get_gameObject());
        Step();
        EXPECT_EQ(system->get_currentSelectedGameObject(), first->get_gameObject()) << "nothing selected: the first selected";
        // Deactivating clears the selection, so the next activation would pick the first selected
        // object again if another were not chosen in between.
        module->DeactivateModule();
        system->SetSelectedGameObject(selected->get_gameObject());
        module->ActivateModule();
        EXPECT_EQ(system->get_currentSelectedGameObject(), selected->get_gameObject()) << "the current selection stays";

        // One finger is on the button and the other over nothing; both get a record.
        Feed({MakeTouch(0, 10.0f, 10.0f, Began), MakeTouch(1, 500.0f, 10.0f, Began)});
        ASSERT_EQ(module->RecordCount(), 2);
        // The object is selected again after the presses so that the deactivation has something to
        // deselect, and the calls this causes are dropped.
        system->SetSelectedGameObject(selected->get_gameObject());
        EngineTest::TakeCalls();
        module->DeactivateModule();
        // Unlike a release, deactivating sends the exit to the button and to its parent, and the
        // held finger gets neither OnPointerUp nor a click.
        EXPECT_EQ(EngineTest::TakeCalls(), (Calls{"Button.OnPointerExit", "List.OnPointerExit", "Selected.OnDeselect"}));
        EXPECT_EQ(module->RecordCount(), 0);
        EXPECT_EQ(system->get_currentSelectedGameObject(), nullptr);
    }

    TEST_F(Standalone, SettingsDefaultsAndTheObsoleteMembers)
    {
        EXPECT_EQ(mrt::ToUtf8(module->get_horizontalAxis()), "Horizontal");
        EXPECT_EQ(mrt::ToUtf8(module->get_verticalAxis()), "Vertical");
        EXPECT_EQ(mrt::ToUtf8(module->get_submitButton()), "Submit");
        EXPECT_EQ(mrt::ToUtf8(module->get_cancelButton()), "Cancel");
        EXPECT_EQ(module->get_inputActionsPerSecond(), 10.0f);
        EXPECT_EQ(module->get_repeatDelay(), 0.5f);
        EXPECT_EQ(static_cast<int32_t>(module->get_inputMode()), 0);
        // The old setter writes the same state that forceModuleActive reads, so code using either
        // name sees one value.
        module->set_allowActivationOnMobileDevice(true);
        EXPECT_TRUE(module->get_forceModuleActive());

        const auto obsolete = [](const mrt::Ref<mrt::ObsoleteAttribute>& attribute) {
            // A missing attribute becomes a readable text, so the comparison fails with a message
            // instead of reading through an empty reference.
            return attribute ? mrt::ToUtf8(attribute->Message) : std::string("(none)");
        };
        const mrt::ClassInfo* standalone = mrt::TypeOf<UI::StandaloneInputModule>::Get();
        // The mark sits on the getter and the setter separately, so both are looked up by their
        // accessor names.
        for (const char* accessor : {"get_allowActivationOnMobileDevice", "set_allowActivationOnMobileDevice"})
        {
            const mrt::MethodInfo* method = standalone->FindMethod(accessor);
            ASSERT_NE(method, nullptr) << accessor;
            EXPECT_EQ(obsolete(method->GetAttribute<mrt::ObsoleteAttribute>()),
                      "allowActivationOnMobileDevice has been deprecated. Use forceModuleActive instead (VezozUpgradable) -> forceModuleActive");
        }
        // Here the attribute is on the nested enum type itself, and for the touch module below on
        // the class.
        EXPECT_EQ(obsolete(mrt::TypeOf<UI::StandaloneInputModule::InputMode>::Get()->GetAttribute<mrt::ObsoleteAttribute>()),
                  "Mode is no longer needed on input module as it handles both mouse and keyboard simultaneously.");
        const mrt::ClassInfo* touch = mrt::TypeOf<UI::TouchInputModule>::Get();
        EXPECT_EQ(obsolete(touch->GetAttribute<mrt::ObsoleteAttribute>()),
                  "TouchInputModule is no longer required as Touch input is now handled in StandaloneInputModule.");
        EXPECT_EQ(obsolete(touch->FindMethod("get_allowActivationOnStandalone")->GetAttribute<mrt::ObsoleteAttribute>()),
                  "allowActivationOnStandalone has been deprecated. Use forceModuleActive instead (VezozUpgradable) -> forceModuleActive");
    }
}
