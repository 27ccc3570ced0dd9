#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "managed/ui/Controls/Button.h"
#include "managed/ui/Controls/Toggle.h"
#include "managed/ui/Core/GraphicRaycaster.h"
#include "managed/ui/Core/Image.h"
#include "managed/ui/EventSystems/EventSystem.h"
#include "managed/ui/EventSystems/StandaloneInputModule.h"
#include "managed/ui/Tests/FingerWorld.h"

namespace TapEndToEndTestsFile
{
    using namespace UiTest;
    using State = VUI::Selectable::SelectionState;

    // Taps scripted for the feeder reach the UI the way the player's go
    // (FingerWorld): an overlay canvas with its graphic raycaster and an
    // event system with a standalone input module.
    class TapEndToEnd : public FingerWorld
    {
    protected:
        void SetUp() override
        {
            FingerWorld::SetUp();
            canvas = NewCanvas("Canvas");
            canvas->get_gameObject()->AddComponent<VUI::GraphicRaycaster>();
            mrt::Ref<VE::GameObject> events = NewGameObject("EventSystem");
            system = events->AddComponent<VUI::EventSystem>();
            events->AddComponent<VUI::StandaloneInputModule>();
        }

        // An image on the canvas at (x, y) to (x + w, y + h) in screen pixels.
        mrt::Ref<VE::GameObject> Panel(const char* name, float x, float y, float w, float h,
                                       const mrt::Ref<VE::Transform>& parent = nullptr)
        {
            mrt::Ref<VUI::Image> image = NewGraphic<VUI::Image>(name, parent ? parent : canvas->get_transform(), w, h);
            mrt::Cast<VE::RectTransform>(image->get_transform())->set_anchoredPosition(VE::Vector2(x, y));
            return image->get_gameObject();
        }

        // One tap at a screen pixel: down in the first frame, up two frames
        // later; the selection state shown by the control after each frame.
        std::vector<State> Tap(float px, float py, const mrt::Ref<VUI::Selectable>& watched = nullptr)
        {
            const std::string at = PointsOf(px, py);
            const double now = 0.05;
            Feed(std::to_string(now) + " finger down 1 " + at + "\n" + std::to_string(now + 0.2) + " finger up 1 " + at + "\n");
            std::vector<State> states;
            for (int frame = 0; frame < 5; ++frame)
            {
                RunFrame();
                if (watched)
                    states.push_back(watched->get_currentSelectionState());
            }
            return states;
        }

        mrt::Ref<VE::Canvas> canvas;
        mrt::Ref<VUI::EventSystem> system;
    };

    // A tap on a button under its label clicks it once; the button shows
    // pressed while the finger is down and highlighted after it (the press
    // selected it); a tap on empty space clicks nothing.
    TEST_F(TapEndToEnd, ATapOnAButtonUnderItsLabelClicksItOnce)
    {
        mrt::Ref<VE::GameObject> go = Panel("Button", 40, 40, 200, 100);
        mrt::Ref<VUI::Button> button = go->AddComponent<VUI::Button>();
        NewGraphic("Label", go->get_transform(), 100, 40)->get_rectTransform()->set_anchoredPosition(VE::Vector2(50, 30));
        int clicks = 0;
        button->get_onClick()->AddListener(VE::Events::EventCallback<>::FromCallable([&clicks] { ++clicks; }));
        RunFrame();

        const std::vector<State> states = Tap(140, 90, button);
        EXPECT_EQ(clicks, 1);
        ASSERT_EQ(states.size(), 5u);
        EXPECT_EQ(states[1], State::Pressed) << "the finger is down";
        EXPECT_EQ(states[2], State::Pressed) << "the finger is still down";
        EXPECT_EQ(states[4], State::Highlighted) << "after the tap";
        EXPECT_EQ(system->get_currentSelectedGameObject(), go);

        Tap(400, 400);
        EXPECT_EQ(clicks, 1) << "a tap outside every graphic";
    }

    // A tap on a toggle of a group of three moves the on state to it, one
    // event per toggle that changed.
    TEST_F(TapEndToEnd, ATapOnAToggleOfAGroupMovesTheOnStateToIt)
    {
        mrt::Ref<VUI::ToggleGroup> group = NewGameObject("Group")->AddComponent<VUI::ToggleGroup>();
        std::vector<std::string> events;
        std::vector<mrt::Ref<VUI::Toggle>> toggles;
        for (int i = 0; i < 3; ++i)
        {
            const std::string name(1, char('A' + i));
            mrt::Ref<VUI::Toggle> toggle = Panel(name.c_str(), 40.0f + 120.0f * i, 200, 100, 50)->AddComponent<VUI::Toggle>();
            toggle->set_isOn(i == 0);
            toggle->set_group(group);
            toggle->onValueChanged->AddListener(
                VE::Events::EventCallback<bool>::FromCallable([&events, name](bool on) { events.push_back(name + (on ? "=on" : "=off")); }));
            toggles.push_back(toggle);
        }
        RunFrame();
        events.clear();

        Tap(40 + 120 + 50, 225);
        EXPECT_EQ(events, (std::vector<std::string>{"A=off", "B=on"}));
        EXPECT_FALSE(toggles[0]->get_isOn());
        EXPECT_TRUE(toggles[1]->get_isOn());
        EXPECT_FALSE(toggles[2]->get_isOn());

        events.clear();
        Tap(400, 400);
        EXPECT_TRUE(events.empty()) << "a tap outside every graphic";
        EXPECT_TRUE(toggles[1]->get_isOn());
    }
}
