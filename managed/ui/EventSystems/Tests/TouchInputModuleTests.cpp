/*
 * Drives the touch module frame by frame and compares the handler calls it causes, in order, with
 * the expected list. The tests set the fake input's touches, mouse and buttons, let the event
 * system step, and then read the recorded calls. They cover the mouse as a finger, the conditions
 * for activation, and a drag cut short by loss of focus.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "managed/ui/EventSystems/Tests/InputModuleTestSupport.h"

namespace TouchInputModuleTestsFile
{
    using namespace InputModuleTest;

    // The button sits inside the list, so one press can reach both: in these tests the button gets
    // the pointer calls and the list gets the drag calls.
    class TouchModule : public ModuleFixture<TouchProbe>
    {
    protected:
        void SetUp() override
        {
            ModuleFixture::SetUp();
            list = Plain<Container>("List");
            button = Control<ButtonLike>("Button", VE::Rect(0.0f, 0.0f, 100.0f, 100.0f), list->get_gameObject());
        }
        // Runs one frame with the given button edges and returns only the calls of that frame.
        Calls MouseFrame(float x, bool down, bool up)
        {
            // Drops calls recorded earlier, which would otherwise show up in this frame's result.
            EngineTest::TakeCalls();
            input->mouse = VE::Vector2(x, 10.0f);
            input->down[0] = down;
            input->up[0] = up;
            // Held follows from the edges: a down frame gives (false || true) && !false, so true,
            // and it stays true until an up frame clears it.
            input->held[0] = (input->held[0] || down) && !up;
            Step();
            return EngineTest::TakeCalls();
        }

        mrt::Ref<Container> list;
        mrt::Ref<ButtonLike> button;
    };

    TEST_F(TouchModule, WithoutTouchSupportTheMouseIsOneFinger)
    {
        input->touchSupported = false;
        EXPECT_FALSE(module->IsModuleSupported());
        // Without touch support the module counts as supported only when forced, so this must
        // precede the step that selects it.
        module->set_forceModuleActive(true);
        Step();
        ASSERT_EQ(system->get_currentInputModule(), module);
        EXPECT_EQ(MouseFrame(10.0f, true, false),
                  (Calls{"Button.OnPointerEnter", "List.OnPointerEnter", "Button.OnPointerDown", "List.OnInitializePotentialDrag"}));
        EXPECT_EQ(MouseFrame(10.0f, false, true), (Calls{"Button.OnPointerUp", "Button.OnPointerClick", "Button.OnPointerExit"}));
        EXPECT_EQ(MouseFrame(12.0f, false, false), Calls{}) << "no hover without the button held";
        EXPECT_NE(module->Record(-1), nullptr) << "the mouse record stays";
        EXPECT_NE(mrt::ToUtf8(module->ToString()).find("Faked"), std::string::npos);
    }

    TEST_F(TouchModule, ActivationWantsTouchesOrTheFakeFinger)
    {
        EXPECT_TRUE(module->IsModuleSupported());
        EXPECT_FALSE(module->ShouldActivateModule()) << "touch supported and no touches";
        input->touches = {MakeTouch(0, 10.0f, 10.0f, Began)};
        EXPECT_TRUE(module->ShouldActivateModule());
        input->touches.clear();
        input->touchSupported = false;
        input->down[0] = true;
        EXPECT_TRUE(module->ShouldActivateModule());
        input->down[0] = false;
        EXPECT_FALSE(module->ShouldActivateModule());
        input->mouse = VE::Vector2(3.0f, 4.0f);
        // The move is judged from positions that UpdateModule stores, so setting the mouse alone
        // would not be noticed.
        module->UpdateModule();
        EXPECT_TRUE(module->ShouldActivateModule()) << "the mouse moved";
    }

    TEST_F(TouchModule, TouchesTakeTheStandaloneRoadAndLosingFocusEndsTheDragOnce)
    {
        input->touches = {MakeTouch(0, 10.0f, 10.0f, Began)};
        Step();
        ASSERT_EQ(system->get_currentInputModule(), module);
        Feed({MakeTouch(0, 10.0f, 10.0f, Stationary)});
        // Moving from x 10 to 30 starts the drag; the list takes it over and the button is
        // released without a click.
        EXPECT_EQ(Feed({MakeTouch(0, 30.0f, 10.0f, Moved)}), (Calls{"List.OnBeginDrag", "Button.OnPointerUp", "List.OnDrag"}));
        EXPECT_NE(mrt::ToUtf8(module->ToString()).find("Pointer 0"), std::string::npos);

        system->OnApplicationFocus(false);
        input->mouse = VE::Vector2(7.0f, 0.0f);
        // The finger is still down, yet the drag ends on the first frame without focus, and the
        // next frame must not end it again.
        EXPECT_EQ(Feed({MakeTouch(0, 30.0f, 10.0f, Stationary)}), Calls{"List.OnEndDrag"});
        EXPECT_EQ(Feed({MakeTouch(0, 30.0f, 10.0f, Stationary)}), Calls{});
        input->touchSupported = false;
        input->mouse = VE::Vector2(9.0f, 0.0f);
        // The stored positions go from (7, 0) to (9, 0), a squared distance of 4, which counts as
        // movement.
        module->UpdateModule();
        EXPECT_TRUE(module->ShouldActivateModule()) << "the mouse positions kept updating without focus";
    }
}
