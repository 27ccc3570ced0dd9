/*
 * Drives the preset picker through a screen machine and checks what it lists, what can be started
 * and when the start takes effect. The kind in the director's pending data decides the entries and
 * the layout, and the company's office level decides which entries are locked. A test sets these
 * first, opens the panel with a queued request, then calls the click handlers directly and steps
 * frames by hand. The result is read from the panel, the machine's state and the director's active
 * preset.
 */
#include <gtest/gtest.h>

#include "game/flow/DirectorCreation.h"
#include "game/ui/panels/PresetPickerPanel.h"
#include "game/ui/panels/Tests/DevelopmentPanelSupport.h"

namespace PresetPickerPanelTestsFile
{
    using namespace ScreenPanelTest;
    using Game::PresetCatalog;
    using Game::PresetEntry;
    using Game::PresetPickerPanel;

    // Wires one closed panel for a test, with office level 2 and the paid kind as the starting
    // point. A test that needs another kind changes it before it opens the panel.
    class PresetPickerPanelTest : public DevelopmentPanelFixture
    {
    protected:
        void SetUp() override
        {
            DevelopmentPanelFixture::SetUp();
            panel = NewPanel<PresetPickerPanel>("PresetPickerPanel", false);
            const mrt::Ref<VE::GameObject> go = panel->get_gameObject();
            panel->runningGame = director;
            // The panel and the director share this pending object, so a kind set through the
            // director is what the panel reads at its next opening.
            panel->pending = director->Pending;
            panel->presetStart = director->GetPresetStart();
            panel->container = director->Container;
            panel->presetCatalog = mrt::New<PresetCatalog>();
            panel->firstList = UiObject("FirstList", go);
            panel->secondList = UiObject("SecondList", go);
            panel->listContent = UiObject("Content", go)->get_transform();
            panel->emptyMarker = UiObject("Empty", go);
            const mrt::Ref<VE::GameObject> start = ButtonObject("StartButton");
            start->get_transform()->SetParent(go->get_transform(), false);
            panel->startButton = start->AddComponent<Game::ButtonWidget>();
            // Activated after the wiring above and before the machine takes the panel over.
            go->SetActive(true);
            Machine(panel, Game::UiStateNames::PresetPicker);
            company->officeLevel = 2;
            director->Pending->kind = mrt::Str(PresetEntry::kPaidKind);
        }
        void TearDown() override
        {
            // The fixture's own reference goes before the base tears down the world the panel is
            // wired to.
            panel = nullptr;
            DevelopmentPanelFixture::TearDown();
        }
        // Reads the panel's current list, counting from zero, so it is meant for use after an
        // opening has filled it.
        mrt::Ref<PresetEntry> Entry(int i) { return (*panel->entries)[i]; }

        mrt::Ref<PresetPickerPanel> panel;
    };

    TEST_F(PresetPickerPanelTest, TheKindChoosesTheEntriesAndTheLayoutAndTheOfficeLocksTheBiggerOnes)
    {
        Open(Game::UiStateNames::PresetPicker, QueuedRequest());
        // Fatal, because the lines below index up to the third entry and must not run on a shorter
        // list.
        ASSERT_EQ(panel->entries->Count(), 3);
        EXPECT_FALSE(Entry(0)->locked);
        EXPECT_FALSE(Entry(1)->locked);
        EXPECT_TRUE(Entry(2)->locked) << "the third office opens it";
        EXPECT_TRUE(panel->firstList->get_activeSelf());
        EXPECT_FALSE(panel->secondList->get_activeSelf());
        EXPECT_FALSE(panel->emptyMarker->get_activeSelf());
        // The panel is closed before the kind changes, so the second opening has to choose both
        // the entries and the layout afresh.
        Open(Game::UiStateNames::InGame, nullptr);
        director->Pending->kind = mrt::Str(PresetCatalog::kPlanKind);
        Open(Game::UiStateNames::PresetPicker, QueuedRequest());
        EXPECT_EQ(panel->entries->Count(), 2);
        EXPECT_FALSE(panel->firstList->get_activeSelf());
        EXPECT_TRUE(panel->secondList->get_activeSelf());
    }

    // Picking and starting are separate steps: a locked entry can be selected, but it leaves the
    // start button disabled. The handler is called directly, past the disabled button, to show
    // that it refuses by itself and answers with a shake.
    TEST_F(PresetPickerPanelTest, ALockedEntryIsPickedButNotStartedAndAReopeningForgetsThePick)
    {
        Open(Game::UiStateNames::PresetPicker, QueuedRequest());
        panel->OnItemClicked(Entry(2));
        EXPECT_FALSE(panel->startButton->IsInteractable());
        panel->OnStartClicked();
        EXPECT_TRUE(IsShaking(panel->startButton));
        // Gives a wrongly accepted start a few frames to show itself as a screen change or an
        // active preset.
        Frames(3);
        EXPECT_EQ(State(), "PresetPicker");
        EXPECT_FALSE(director->Creation().ActivePreset);
        panel->OnItemClicked(Entry(0));
        EXPECT_TRUE(panel->startButton->IsInteractable());
        PressBack(*panel);
        Frames(1);
        EXPECT_EQ(State(), "InGame");
        EXPECT_EQ(done, 1) << "every close consumes the notification";
        Open(Game::UiStateNames::PresetPicker, QueuedRequest());
        // The last pick was an unlocked entry with the button enabled, so both checks here would
        // fail if the selection outlived the close.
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
        // The panel leaves the screen in this update, and the wait of two frames is counted from
        // here.
        TimedFrame(0.01);
        EXPECT_EQ(State(), "InGame");
        EXPECT_EQ(done, 1) << "the panel has closed before the start";
        Game::AppRoot::StepFrameDelays();
        // Two delay steps have run since the tap but only one since the switch, so a wait counted
        // from the tap would already have set the preset here.
        EXPECT_FALSE(director->Creation().ActivePreset) << "one frame later";
        Game::AppRoot::StepFrameDelays();
        // Fatal, because the next line reads the preset's id through this reference.
        ASSERT_TRUE(director->Creation().ActivePreset) << "two frames later";
        EXPECT_EQ(mrt::ToUtf8(director->Creation().ActivePreset->id), "preset_plan_polish");
        EXPECT_DOUBLE_EQ(company->cash, cash);
    }

    // A kind the catalog does not know gives an empty list and no error. Start is then hidden
    // altogether, unlike with a locked entry, where it stays visible but disabled.
    TEST_F(PresetPickerPanelTest, AnEmptyAnswerShowsTheMarkerAndHidesStart)
    {
        director->Pending->kind = mrt::Str("no such kind");
        Open(Game::UiStateNames::PresetPicker, QueuedRequest());
        EXPECT_EQ(panel->entries->Count(), 0);
        EXPECT_TRUE(panel->emptyMarker->get_activeSelf());
        EXPECT_FALSE(panel->startButton->get_gameObject()->get_activeSelf());
    }

    // Each layout fills with its own row prefab; a row says what its entry
    // pays, or that it waits for a larger office.
    TEST_F(PresetPickerPanelTest, EachLayoutFillsWithItsOwnRowsAndTheirDetailSaysSumOrLock)
    {
        // A sum passes through two of these texts: 40 becomes "40K" in the thousands format, and
        // that becomes "Pays 40K" in the row's.
        DirectorTest::SetText(Game::PresetRow::kSumKey, "Pays {0}");
        DirectorTest::SetText(u"TextFormat.Thousands", "{0}K");
        DirectorTest::SetText(Game::PresetRow::kLockedKey, "Locked");
        panel->firstItemPrefab = PickRowPrefab<Game::PresetRow>("Sponsored Row");
        panel->secondItemPrefab = PickRowPrefab<Game::PresetRow>("Plan Row");
        // The plans' rows tell themselves apart by a third part.
        UiObject("Plan Mark", panel->secondItemPrefab->get_gameObject());
        // Writes each row as its detail text, a semicolon and its number of children, with a bar
        // between rows; two plan rows without text give ";4|;4". The child count tells which
        // prefab a row came from. The filler is chosen by the pending kind, so this has to be
        // called before the kind is changed for the next opening.
        const auto details = [&] {
            std::string out;
            const auto& filler = director->Pending->kind->View() == Game::PresetEntry::kPaidKind ? panel->firstFiller : panel->secondFiller;
            const auto views = filler->ItemsUnder(panel->listContent);
            for (const auto& view : *views)
                out += (out.empty() ? "" : "|") + mrt::ToUtf8(mrt::As<Game::PresetRow>(view)->detailText->get_Text()) + ";" +
                       std::to_string(view->get_transform()->get_childCount());
            return out;
        };
        Open(Game::UiStateNames::PresetPicker, QueuedRequest());
        // Lets 20 frames of 0.02 pass, 0.4 in all, so the rows are in place before they are read.
        Frames(20, 0.02);
        EXPECT_EQ(details(), "Pays 40K;3|Pays 120K;3|Locked;3") << "office level 2 opens the first two";
        PressBack(*panel);
        Frames(1);
        director->Pending->kind = mrt::Str(Game::PresetCatalog::kPlanKind);
        Open(Game::UiStateNames::PresetPicker, QueuedRequest());
        Frames(20, 0.02);
        EXPECT_EQ(details(), ";4|;4") << "the plans pay nothing";
        // Both fillers put their rows under the same content object, so rows left by the first
        // would stand among the plans.
        EXPECT_EQ(RowsUnder(panel->firstFiller, panel->listContent), 0) << "the sponsored games' rows are gone";
    }
}
