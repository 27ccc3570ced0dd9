#include <gtest/gtest.h>

#include "game/ui/panels/PresetPickerPanel.h"
#include "game/ui/panels/Tests/DevelopmentPanelSupport.h"

namespace PresetPickerPanelTestsFile
{
    using namespace ScreenPanelTest;
    using Game::PresetCatalog;
    using Game::PresetEntry;
    using Game::PresetPickerPanel;

    class PresetPickerPanelTest : public DevelopmentPanelFixture
    {
    protected:
        void SetUp() override
        {
            DevelopmentPanelFixture::SetUp();
            panel = NewPanel<PresetPickerPanel>("PresetPickerPanel", false);
            const mrt::Ref<VE::GameObject> go = panel->get_gameObject();
            panel->gameDirector = director;
            panel->presetCatalog = mrt::New<PresetCatalog>();
            panel->firstList = UiObject("FirstList", go);
            panel->secondList = UiObject("SecondList", go);
            panel->listContent = UiObject("Content", go)->get_transform();
            panel->emptyMarker = UiObject("Empty", go);
            const mrt::Ref<VE::GameObject> start = ButtonObject("StartButton");
            start->get_transform()->SetParent(go->get_transform(), false);
            panel->startButton = start->AddComponent<Game::ButtonWidget>();
            go->SetActive(true);
            Machine(panel, Game::UiStateNames::PresetPicker);
            company->officeLevel = 2;
            director->Pending->kind = mrt::Str(PresetEntry::kPaidKind);
        }
        void TearDown() override
        {
            panel = nullptr;
            DevelopmentPanelFixture::TearDown();
        }
        mrt::Ref<PresetEntry> Entry(int i) { return (*panel->entries)[i]; }

        mrt::Ref<PresetPickerPanel> panel;
    };

    TEST_F(PresetPickerPanelTest, TheKindChoosesTheEntriesAndTheLayoutAndTheOfficeLocksTheBiggerOnes)
    {
        Open(Game::UiStateNames::PresetPicker, QueuedRequest());
        ASSERT_EQ(panel->entries->Count(), 3);
        EXPECT_FALSE(Entry(0)->locked);
        EXPECT_FALSE(Entry(1)->locked);
        EXPECT_TRUE(Entry(2)->locked) << "the third office opens it";
        EXPECT_TRUE(panel->firstList->get_activeSelf());
        EXPECT_FALSE(panel->secondList->get_activeSelf());
        EXPECT_FALSE(panel->emptyMarker->get_activeSelf());
        Open(Game::UiStateNames::InGame, nullptr);
        director->Pending->kind = mrt::Str(PresetCatalog::kPlanKind);
        Open(Game::UiStateNames::PresetPicker, QueuedRequest());
        EXPECT_EQ(panel->entries->Count(), 2);
        EXPECT_FALSE(panel->firstList->get_activeSelf());
        EXPECT_TRUE(panel->secondList->get_activeSelf());
    }

    TEST_F(PresetPickerPanelTest, ALockedEntryIsPickedButNotStartedAndAReopeningForgetsThePick)
    {
        Open(Game::UiStateNames::PresetPicker, QueuedRequest());
        panel->OnItemClicked(Entry(2));
        EXPECT_FALSE(panel->startButton->IsInteractable());
        panel->OnStartClicked();
        EXPECT_TRUE(IsShaking(panel->startButton));
        Frames(3);
        EXPECT_EQ(State(), "PresetPicker");
        EXPECT_FALSE(director->ActivePreset);
        panel->OnItemClicked(Entry(0));
        EXPECT_TRUE(panel->startButton->IsInteractable());
        PressBack(*panel);
        Frames(1);
        EXPECT_EQ(State(), "InGame");
        EXPECT_EQ(done, 1) << "every close consumes the notification";
        Open(Game::UiStateNames::PresetPicker, QueuedRequest());
        EXPECT_FALSE(panel->selected);
        EXPECT_FALSE(panel->startButton->IsInteractable());
    }

    TEST_F(PresetPickerPanelTest, TheDirectorsStartRunsTwoFramesAfterTheSwitchToTheGame)
    {
        // A plan only refreshes the development display: no new game starts.
        director->Pending->kind = mrt::Str(PresetCatalog::kPlanKind);
        const double cash = company->cash;
        Open(Game::UiStateNames::PresetPicker, QueuedRequest());
        panel->OnItemClicked(Entry(0));
        panel->OnStartClicked();
        // The frame of the tap: the machine switches at its own update.
        Game::AppRoot::StepFrameDelays();
        TimedFrame(0.01);
        EXPECT_EQ(State(), "InGame");
        EXPECT_EQ(done, 1) << "the panel has closed before the start";
        Game::AppRoot::StepFrameDelays();
        EXPECT_FALSE(director->ActivePreset) << "one frame later";
        Game::AppRoot::StepFrameDelays();
        ASSERT_TRUE(director->ActivePreset) << "two frames later";
        EXPECT_EQ(mrt::ToUtf8(director->ActivePreset->id), "preset_plan_polish");
        EXPECT_DOUBLE_EQ(company->cash, cash);
    }

    TEST_F(PresetPickerPanelTest, AnEmptyAnswerShowsTheMarkerAndHidesStart)
    {
        director->Pending->kind = mrt::Str("no such kind");
        Open(Game::UiStateNames::PresetPicker, QueuedRequest());
        EXPECT_EQ(panel->entries->Count(), 0);
        EXPECT_TRUE(panel->emptyMarker->get_activeSelf());
        EXPECT_FALSE(panel->startButton->get_gameObject()->get_activeSelf());
    }
}
