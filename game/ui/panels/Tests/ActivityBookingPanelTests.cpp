/*
 * Checks the dialog that books a staff search: how its budget slider sets price and length, and
 * what a confirm leaves behind. Most tests open it by its state name, with the desk's number boxed
 * as the argument, then move the slider or pick an option and confirm. The outcome is read from
 * the company's cash and scheduled notifications and from the search record in the director's UI
 * state. Closing takes effect on a later frame, so a frame is run before the state's name is
 * checked.
 */
#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/Box.h"
#include "game/foundation/core/GameConfig.h"
#include "game/foundation/ui/ToggleWidgets.h"
#include "game/model/company/Company.h"
#include "game/model/messages/Notification.h"
#include "game/rules/TutorialController.h"
#include "game/model/staff/Character.h"
#include "game/model/staff/StaffState.h"
#include "game/ui/GameUiController.h"
#include "game/ui/ScreenServices.h"
#include "game/ui/panels/ActivityBookingPanel.h"
#include "game/ui/panels/Tests/DevelopmentPanelSupport.h"
#include "managed/text-mesh/components/CanvasText.h"

namespace ActivityBookingPanelTestsFile
{
    using namespace ScreenPanelTest;
    using Game::ActivityBookingPanel;
    using Game::StaffSearch;
    using TallowinCommonCore::LogLevel;

    // Builds the panel by hand with a confirm button, three option toggles and a slider, then
    // attaches it to a state machine. The company starts with 5000000, enough for the dearest
    // search at 2000000, so only the test that lowers the cash meets a refusal.
    class ActivityBookingPanelTest : public DevelopmentPanelFixture
    {
    protected:
        void SetUp() override
        {
            DevelopmentPanelFixture::SetUp();
            // Kept inactive until the director, the records and the widgets are assigned, so the
            // panel doesn't wake half wired.
            panel = NewPanel<ActivityBookingPanel>("ActivityBookingPanel", false);
            const mrt::Ref<VE::GameObject> go = panel->get_gameObject();
            panel->runningGame = director;
            Game::ScreenServices::GivePanelItsRecords(panel, *director);
            const mrt::Ref<VE::GameObject> confirm = ButtonObject("ConfirmButton");
            confirm->get_transform()->SetParent(go->get_transform(), false);
            panel->confirmButton = confirm->AddComponent<Game::ButtonWidget>();
            // The order matters: toggles 0, 1 and 2 stand for the first option, the second option
            // and the one named by labelKey3, and the tests find their markers by these indexes.
            for (const char* name : {"Option0", "Option1", "Option2"})
            {
                const mrt::Ref<VE::GameObject> o = ButtonObject(name);
                o->get_transform()->SetParent(go->get_transform(), false);
                const auto toggle = o->AddComponent<Game::SelectableButtonWidget>();
                toggle->selectionMarker = UiObject("Marker", o);
                panel->optionToggles->Add(toggle);
            }
            panel->budgetSlider = UiObject("Budget", go)->AddComponent<VE::UI::Slider>();
            // CostAt and WeeksAt take a budget from 0 to 100, so the slider needs the same range
            // for Slide(100) to mean the dearest search.
            panel->budgetSlider->set_maxValue(100);
            panel->costText = UiObject("Cost", go)->AddComponent<MTX_CanvasText>();
            // A colour unlike the warning's pure red in its components, so a test can tell the
            // designed colour from the warning by red and green alone.
            panel->costText->set_Color(VE::Color(0.2f, 0.3f, 0.4f, 1));
            go->SetActive(true);
            Machine(panel, Game::UiStateNames::StaffSearch);
            company->cash = 5000000;
        }
        void TearDown() override
        {
            // The fixture lets go of the panel before the base class takes its world down.
            panel = nullptr;
            DevelopmentPanelFixture::TearDown();
        }
        void Slide(float value)
        {
            // Sets the value and also calls the panel's handler, so the tests don't depend on the
            // slider's change event being connected.
            panel->budgetSlider->set_value(value);
            panel->OnBudgetChanged(value);
        }
        bool Marked(int i) { return (*panel->optionToggles)[i]->selectionMarker->get_activeSelf(); }
        // Reads the slot anew on each call. After a second booking it gives the new record, so a
        // test that wants the first must keep its own reference.
        mrt::Ref<StaffSearch> Booking() { return mrt::As<StaffSearch>(director->UiState->StaffSearch); }

        mrt::Ref<ActivityBookingPanel> panel;
    };

    TEST(ActivityBookingBudget, TheEaseRunsFromNothingToAllThroughItsMidpoint)
    {
        EXPECT_DOUBLE_EQ(ActivityBookingPanel::EaseBudget(0, 0, 1, 1), 0);
        // Half the time gives 0.234375, well under half the change: the ease starts slowly and
        // catches up towards the end.
        EXPECT_DOUBLE_EQ(ActivityBookingPanel::EaseBudget(0.5, 0, 1, 1), 0.234375);
        EXPECT_DOUBLE_EQ(ActivityBookingPanel::EaseBudget(1, 0, 1, 1), 1);
        // Start, change and duration scale it as a tween does.
        EXPECT_DOUBLE_EQ(ActivityBookingPanel::EaseBudget(2, 5, 4, 4), 5 + 4 * 0.234375);
    }

    TEST(ActivityBookingBudget, PricesAndLengthsFollowTheSlider)
    {
        struct Case
        {
            double slider, cost, weeks;
        };
        // The length grows evenly, 1.5 + 1.5 * 0.5 = 2.25 weeks at the middle, but the price
        // doesn't: at 50 it is 480000, far below 1010000, which would be half way between the two
        // ends.
        for (const Case c : {Case{0, 20000, 1.5}, Case{50, 480000, 2.25}, Case{100, 2000000, 3.0}})
        {
            EXPECT_DOUBLE_EQ(ActivityBookingPanel::CostAt(c.slider), c.cost) << c.slider;
            EXPECT_DOUBLE_EQ(ActivityBookingPanel::WeeksAt(c.slider), c.weeks) << c.slider;
        }
    }

    TEST_F(ActivityBookingPanelTest, OpeningPausesAndAConfirmAtTheLowestBudgetPaysSchedulesAndKeepsTheSearch)
    {
        // A known start week makes the end easy to follow: 40 + 1.5 = 41.5.
        company->week = 40;
        Open(Game::UiStateNames::StaffSearch, mrt::BoxValue<int32_t>(3));
        EXPECT_TRUE(director->IsPausedBy(true));
        // The slider hasn't been moved, so the cost on opening is that of budget 0.
        EXPECT_DOUBLE_EQ(panel->cost, 20000);
        const double cash = company->cash;
        // Counts are taken before the confirm and compared as differences, so entries the world
        // already holds don't matter.
        const int32_t logged = company->cashLog->Count();
        const int32_t scheduled = company->scheduledNotifications->Count();
        panel->OnConfirmClicked();
        EXPECT_DOUBLE_EQ(company->cash, cash - 20000);
        EXPECT_EQ(company->cashLog->Count(), logged + 1);
        ASSERT_EQ(company->scheduledNotifications->Count(), scheduled + 1);
        // The new notification is appended, so the count from before the confirm is its index.
        const auto finished = (*company->scheduledNotifications)[scheduled];
        EXPECT_TRUE(mrt::String::Equals(finished->header, Game::GameUiController::KindKey(Game::GameUiController::kStaffSearchFinishedKind)));
        EXPECT_DOUBLE_EQ(finished->delay, 1.5);
        const auto booking = Booking();
        ASSERT_TRUE(booking);
        EXPECT_DOUBLE_EQ(booking->Cost, 20000);
        EXPECT_DOUBLE_EQ(booking->Quality, 0);
        EXPECT_EQ(booking->RoleCode, Game::StaffState::Idle) << "the desk is where the spot stood, not what the hire starts in";
        EXPECT_DOUBLE_EQ(booking->StartWeek, 40);
        EXPECT_DOUBLE_EQ(booking->EndWeek, 41.5);
        // The seed is optional in the record, so its presence is checked before its value. The
        // range is 0 up to but not including 65535.
        ASSERT_TRUE(booking->Seed.HasValue());
        EXPECT_GE(booking->Seed.Value(), 0);
        EXPECT_LT(booking->Seed.Value(), 65535);
        EXPECT_TRUE(mrt::String::IsNullOrEmpty(booking->SpecializationKey)) << "no option is needed";
        Frames(1);
        EXPECT_EQ(State(), "InGame");
        EXPECT_FALSE(director->IsPausedBy(true)) << "the close resumes the dialog pause";
    }

    TEST_F(ActivityBookingPanelTest, ABookingBringsTheHiringHintWhenItsCandidatesAreDueAndTheAgencysMailAfterIt)
    {
        // The hint and the mail are booked only with hints switched on, which this test does for
        // itself.
        world->world->config->SkipHints = false;
        Open(Game::UiStateNames::StaffSearch, mrt::BoxValue<int32_t>(3));
        Slide(100);
        const int32_t scheduled = company->scheduledNotifications->Count();
        panel->OnConfirmClicked();
        // Copies just the entries this confirm appended, in their order: hint, mail, end of
        // search.
        std::vector<mrt::Ref<Game::Notification>> added(company->scheduledNotifications->begin() + scheduled, company->scheduledNotifications->end());
        ASSERT_EQ(added.size(), 3u) << "the hint, the agency's mail and the search's end";
        const Game::HintRecord& hint = *director->Tutorial->Hints->Hint(Game::TutorialController::kBookingHint);
        EXPECT_EQ(added[0]->type, Game::NotificationType::Hint);
        EXPECT_TRUE(mrt::String::Equals(added[0]->header, hint.Header));
        EXPECT_DOUBLE_EQ(added[0]->delay, 3.0) << "the best search: three weeks";
        EXPECT_EQ(added[1]->type, Game::NotificationType::News);
        // Half a week after the hint, so the player reads the hint first.
        EXPECT_DOUBLE_EQ(added[1]->delay, 3.5);
        // The hint counts as seen from the moment it is scheduled, three weeks before it is due.
        // That is what keeps a second search from scheduling it again.
        bool seen = false;
        for (const auto& id : *company->seenHints)
            seen = seen || mrt::String::Equals(id, hint.Id);
        EXPECT_TRUE(seen);

        // A second search finds the hint seen: neither the hint nor the mail again.
        director->UiState->StaffSearch = nullptr;
        const int32_t again = company->scheduledNotifications->Count();
        Open(Game::UiStateNames::StaffSearch, mrt::BoxValue<int32_t>(3));
        panel->OnConfirmClicked();
        // One entry is left, the notification that the search has finished.
        EXPECT_EQ(company->scheduledNotifications->Count(), again + 1);
    }

    TEST_F(ActivityBookingPanelTest, CashEqualToTheCostBooksWithoutTheWarningColourAndOneUnitLessShakesAndStays)
    {
        Open(Game::UiStateNames::StaffSearch, nullptr);
        Slide(100);
        company->cash = 2000000;
        // The cash was changed behind the panel's back, so the cost display is brought up to date
        // by hand. Having exactly the price is enough and brings no warning.
        panel->UpdateCost();
        EXPECT_EQ(panel->costText->get_Color().r, 0.2f) << "the designed colour";
        company->cash = 1999999;
        panel->UpdateCost();
        EXPECT_EQ(panel->costText->get_Color().r, 1.0f);
        EXPECT_EQ(panel->costText->get_Color().g, 0.0f);
        // A refused confirm changes nothing in the company: no cash leaves, no record is written,
        // and the dialog stays open so that a cheaper budget can be chosen.
        panel->OnConfirmClicked();
        EXPECT_TRUE(IsShaking(panel->confirmButton));
        EXPECT_DOUBLE_EQ(company->cash, 1999999);
        EXPECT_FALSE(director->UiState->StaffSearch);
        Frames(1);
        EXPECT_EQ(State(), "StaffSearch");
        // Two frames of half a second give the shake time to end before the next press.
        Frames(2, 0.5);
        EXPECT_FALSE(IsShaking(panel->confirmButton));
        company->cash = 2000000;
        panel->OnConfirmClicked();
        // Paying with the exact sum leaves zero, which is a valid balance here.
        EXPECT_DOUBLE_EQ(company->cash, 0);
        EXPECT_DOUBLE_EQ(Booking()->EndWeek - Booking()->StartWeek, 3.0);
    }

    TEST_F(ActivityBookingPanelTest, ASecondTapOnTheChosenOptionLeavesNoneChosen)
    {
        Open(Game::UiStateNames::StaffSearch, nullptr);
        // Choosing an option moves the single marker to it, so at most one is marked at a time.
        panel->OnOptionClicked(mrt::Str(ActivityBookingPanel::kSecondOptionKey));
        EXPECT_FALSE(Marked(0));
        EXPECT_TRUE(Marked(1));
        panel->OnOptionClicked(mrt::Str(ActivityBookingPanel::kFirstOptionKey));
        EXPECT_TRUE(Marked(0));
        EXPECT_FALSE(Marked(1));
        panel->OnOptionClicked(mrt::Str(ActivityBookingPanel::kFirstOptionKey));
        EXPECT_FALSE(Marked(0));
        // Taking the choice back leaves the key null, while a fresh opening leaves an empty
        // string. Code that reads the key has to treat both as no choice.
        EXPECT_FALSE(panel->selectedKey);
        // The third option's key is read from the panel's field, whereas the first two are
        // constants.
        panel->OnOptionClicked(panel->labelKey3);
        EXPECT_TRUE(Marked(2));
        Slide(50);
        panel->OnConfirmClicked();
        EXPECT_TRUE(mrt::String::Equals(Booking()->SpecializationKey, panel->labelKey3)) << "the third label is its own key";
        EXPECT_DOUBLE_EQ(Booking()->Cost, 480000);
    }

    TEST_F(ActivityBookingPanelTest, TwoBookingsReplaceTheRecordAndKeepBothNotifications)
    {
        const int32_t scheduled = company->scheduledNotifications->Count();
        Open(Game::UiStateNames::StaffSearch, nullptr);
        panel->OnConfirmClicked();
        const auto first = Booking();
        // Lets the first booking close the dialog before it is opened again.
        Frames(1);
        Open(Game::UiStateNames::StaffSearch, nullptr);
        EXPECT_TRUE(panel->selectedKey && panel->selectedKey->Length() == 0) << "each opening starts without a choice";
        Slide(100);
        panel->OnConfirmClicked();
        // The second booking writes a new object in place of the first, so a reference kept from
        // before still describes the earlier search.
        EXPECT_NE(Booking().Get(), first.Get());
        EXPECT_DOUBLE_EQ(Booking()->Cost, 2000000);
        // Replacing the record doesn't withdraw the first search's notification: one per booking
        // stays scheduled.
        EXPECT_EQ(company->scheduledNotifications->Count(), scheduled + 2);
    }

    TEST_F(ActivityBookingPanelTest, AnArgumentThatIsNoWholeNumberIsLoggedAndTheDefaultDeskIsBooked)
    {
        // The desk is expected as a boxed whole number. A string is reported as an error once, and
        // the dialog opens with its default desk instead of failing.
        Open(Game::UiStateNames::StaffSearch, mrt::Str("desk"));
        EXPECT_EQ(CountWith(LogLevel::Error, "not a whole number"), 1);
        EXPECT_EQ(State(), "StaffSearch") << "the panel opened";
        panel->OnConfirmClicked();
        EXPECT_EQ(panel->variant, ActivityBookingPanel::kDefaultVariant);
        EXPECT_EQ(Booking()->RoleCode, Game::StaffState::Idle);
    }

    TEST_F(ActivityBookingPanelTest, AHireFromASearchBookedAtAnyDeskStartsIdle)
    {
        // Each desk's number is also a work state (3 engine work, 4 contract
        // work, 5 away...): a hire started in it sat there and never worked.
        const auto ui = mrt::New<Game::GameUiController>();
        ui->Director = director;
        // Desks 5 and 6 stand in the largest office, whose seven seats take every hire.
        company->officeLevel = 4;
        // The desk is the one thing that varies. Six searches at the lowest price cost 120000
        // together, so cash never decides the result.
        for (const int32_t desk : {1, 2, 3, 4, 5, 6})
        {
            Open(Game::UiStateNames::StaffSearch, mrt::BoxValue<int32_t>(desk));
            panel->OnConfirmClicked();
            Frames(1);
            ASSERT_TRUE(Booking()) << "desk " << desk;
            // The candidate is filled in by hand, which leaves the search's random draw out of the
            // test.
            auto candidate = mrt::New<Game::Candidate>();
            candidate->Name = mrt::Str("Hire at desk " + std::to_string(desk));
            candidate->Level = 0.4;
            candidate->SkillA = candidate->SkillB = 0.3;
            candidate->TraitC = candidate->TraitD = 0.5;
            candidate->Salary = 5000;
            const int32_t before = company->staff->Count();
            ui->HireCandidate(candidate);
            ASSERT_EQ(company->staff->Count(), before + 1) << "desk " << desk;
            // The new hire is appended, so the old staff count is the index.
            const mrt::Ref<Game::Character> hire = (*company->staff)[before];
            // Idle: his first update takes up the stage, engine or contract work there is.
            EXPECT_EQ(hire->state, Game::StaffState::Idle) << "desk " << desk;
        }
        // Clears the controller's reference to the director before the controller goes.
        ui->Director = nullptr;
    }

    TEST_F(ActivityBookingPanelTest, TheBackKeyClosesWithoutBookingOnlyWhileNothingModalShows)
    {
        Open(Game::UiStateNames::StaffSearch, nullptr);
        const double cash = company->cash;
        // Back takes the path of a close without a confirm: the state returns to the game and the
        // dialog's pause is lifted, but cash and search record stay as they were.
        PressBack(*panel);
        Frames(1);
        EXPECT_EQ(State(), "InGame");
        EXPECT_DOUBLE_EQ(company->cash, cash);
        EXPECT_FALSE(director->UiState->StaffSearch);
        EXPECT_FALSE(director->IsPausedBy(true));
    }
}

#include "game/flow/GameFlowStates.h"
#include "game/ui/ScreenServices.h"
#include "game/ui/UiStateHost.h"

namespace ActivityBookingPanelTestsFile
{
    // Follows the way from the flow into the panel: the state is entered by name on the host, and
    // the binding brings up the panel with the argument passed along.
    TEST_F(ActivityBookingPanelTest, TheScreensHostOpensTheSceneBookingPanelWhenTheFlowEntersTheStaffSearch)
    {
        const mrt::Ref<Game::UiStateHost> states = Game::UiStateHost::Create(nullptr, host.Get());
        ASSERT_TRUE(states);
        // The state host is made outside the fixture's helpers, so its object is entered in the
        // fixture's list of created ones here.
        created.push_back(states->machine->get_gameObject()->GetInstanceID());
        // As the scene has it when its screen registers: awake and active.
        panel->get_gameObject()->SetActive(true);
        Game::ScreenServices::BindStatePanels(*states);
        Frames(1);
        // Binding hides a panel that was active in the scene, so it doesn't lie over the game
        // before its state is entered.
        EXPECT_FALSE(panel->get_IsVisible()) << "shown only in its state";
        host->EnterState(mrt::Str(Game::StaffSearchState::kName), mrt::BoxValue<int32_t>(4));
        // Entering a state takes effect over the following frames, so a few are run before the
        // name and the visibility are read.
        Frames(4);
        EXPECT_EQ(mrt::ToUtf8(states->get_CurrentStateName()), "StaffSearch");
        EXPECT_TRUE(panel->get_IsVisible());
        EXPECT_EQ(panel->variant, 4) << "the desk the office handed over";
        EXPECT_TRUE(director->IsPausedBy(true));
    }
}
