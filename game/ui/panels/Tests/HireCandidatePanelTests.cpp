/*
 * Checks the panel that shows the candidates a staff search has found, from its opening through a
 * queued notification to a hire, a refusal or the back key. The fixture plants a search in the
 * director's UI state and numbered name lists for the candidates, then opens the panel through its
 * screen state. Closing must settle several shared things together: the search, the notification
 * in the company's queue, its completion callback and the pause. The last test adds a row prefab
 * and watches the list fill over time.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/ui/ScreenServices.h"
#include "game/model/staff/Character.h"
#include "game/ui/GameUiController.h"
#include "game/ui/panels/HireCandidatePanel.h"
#include "game/ui/panels/Tests/DevelopmentPanelSupport.h"
#include "managed/ui/Controls/Button.h"
#include "managed/ui/Core/Image.h"

namespace HireCandidatePanelTestsFile
{
    using namespace ScreenPanelTest;
    using Game::Candidate;
    using Game::GameUiController;
    using Game::HireCandidatePanel;
    using TallowinCommonCore::LogLevel;

    mrt::Ref<GameUiController::Texts> Numbered(const char* stem, int count)
    {
        // Numbers run from 0, so the stem "S" with 40 gives S0 to S39.
        auto list = mrt::New<GameUiController::Texts>();
        for (int i = 0; i < count; ++i)
            list->Add(mrt::Str(std::string(stem) + std::to_string(i)));
        return list;
    }

    class HireCandidatePanelTest : public DevelopmentPanelFixture
    {
    protected:
        void SetUp() override
        {
            DevelopmentPanelFixture::SetUp();
            // A fixed seed keeps the company's random draws the same from run to run.
            company->random = mrt::New<Game::MersenneTwister>(int32_t{11});
            director->UiState = GameUiController::NewUiState();
            ui = mrt::New<GameUiController>();
            ui->Director = director;
            ui->Log = TallowinCommonCore::Logger::For<GameUiController>();
            // Names() returns a reference to lists shared beyond this fixture, so they are copied
            // before being replaced. The lines below put in new list objects and leave the old
            // ones untouched, which is why this copy is enough to restore them.
            saved = GameUiController::Names();
            GameUiController::NameLists& n = GameUiController::Names();
            n.SpecialistNamesA1 = n.SpecialistNamesB1 = n.SpecialistNamesMixed1 = Numbered("S", 40);
            n.SpecialistNamesA2 = n.SpecialistNamesB2 = n.SpecialistNamesMixed2 = Numbered("T", 40);
            n.FirstNames1 = Numbered("Ann", 60);
            n.FirstNames2 = Numbered("Bea", 60);
            n.LastNames = Numbered("Lee", 80);
            // Also held by the fixture, because closing the panel takes the search out of the UI
            // state and a later pass has to put it back.
            search = mrt::New<Game::StaffSearch>();
            search->Quality = 0.5;
            search->Seed = 77.0;
            director->UiState->StaffSearch = search;

            // Inactive until the director, the result controller, the records and the confirm
            // button are in place.
            panel = NewPanel<HireCandidatePanel>("HireCandidatePanel", false);
            panel->runningGame = director;
            panel->resultController = ui;
            Game::ScreenServices::GivePanelItsRecords(panel, *director);
            const mrt::Ref<VE::GameObject> confirm = ButtonObject("ConfirmButton");
            confirm->get_transform()->SetParent(panel->get_transform(), false);
            panel->confirmButton = confirm->AddComponent<Game::ButtonWidget>();
            panel->get_gameObject()->SetActive(true);
            Machine(panel, Game::UiStateNames::HireCandidate);
        }
        void TearDown() override
        {
            panel = nullptr;
            GameUiController::Names() = saved;
            // The controller and the weekly processor let go of the director before the base
            // fixture takes the world down.
            ui->Director = nullptr;
            world->weekly->Director = nullptr;
            DevelopmentPanelFixture::TearDown();
        }
        void OpenWithRequest() { Open(Game::UiStateNames::HireCandidate, QueuedRequest("search finished")); }
        int32_t Staff() const { return company->staff->Count(); }

        mrt::Ref<GameUiController> ui;
        GameUiController::NameLists saved;
        mrt::Ref<Game::StaffSearch> search;
        mrt::Ref<HireCandidatePanel> panel;
    };

    TEST_F(HireCandidatePanelTest, OpeningPausesListsTheSearchsCandidatesAndAPickedOneIsHiredOnConfirm)
    {
        OpenWithRequest();
        EXPECT_TRUE(director->IsPausedBy(true));
        // Two candidates are the least this test needs, since it picks index 0 and then index 1.
        ASSERT_GT(panel->candidates->Count(), 1);
        EXPECT_FALSE(panel->candidate) << "nobody is picked at the opening";
        const int32_t before = Staff();
        // Holds its own reference, because the search has ended by the time the name is compared.
        const mrt::Ref<Candidate> second = (*panel->candidates)[1];
        panel->OnCandidateClicked((*panel->candidates)[0]);
        panel->OnCandidateClicked(second);
        panel->OnConfirmClicked();
        // A new hire goes to the end of the list, so its index is the old count: with 3 people
        // before, the hire is at index 3. The count is asserted first because that index is read
        // next.
        ASSERT_EQ(Staff(), before + 1);
        EXPECT_TRUE(mrt::String::Equals((*company->staff)[before]->name, second->Name)) << "the last pick is hired";
        Frames(1);
        EXPECT_EQ(State(), "InGame");
        EXPECT_FALSE(director->UiState->StaffSearch) << "the search has ended";
        // Confirming also takes the request out of the queue and runs its callback once, so the
        // same result cannot come up again.
        EXPECT_FALSE(company->notificationQueue->Contains(notice));
        EXPECT_FALSE(director->IsPausedBy(true));
        EXPECT_EQ(done, 1);
    }

    TEST_F(HireCandidatePanelTest, ConfirmWithoutAPickShakesAndHiresNobody)
    {
        OpenWithRequest();
        const int32_t before = Staff();
        panel->OnConfirmClicked();
        // A refusal is visible only as the shake: the staff is unchanged and the panel's state is
        // still current a frame later.
        EXPECT_TRUE(IsShaking(panel->confirmButton));
        EXPECT_EQ(Staff(), before);
        Frames(1);
        EXPECT_EQ(State(), "HireCandidate");
    }

    TEST_F(HireCandidatePanelTest, TheBackKeyHiresNobodyWithOrWithoutAPickButEndsTheSearch)
    {
        for (const bool pick : {false, true})
        {
            // The first pass ended the search, so the second needs it put back before it can open
            // with candidates.
            director->UiState->StaffSearch = search;
            OpenWithRequest();
            const int32_t before = Staff();
            if (pick)
                panel->OnCandidateClicked((*panel->candidates)[0]);
            // A picked candidate alone hires nobody; only the confirm does, so both passes must
            // leave the staff count as it was.
            PressBack(*panel);
            Frames(1);
            EXPECT_EQ(State(), "InGame") << pick;
            EXPECT_EQ(Staff(), before) << pick;
            EXPECT_FALSE(director->UiState->StaffSearch) << "a new search may start: " << pick;
            EXPECT_FALSE(director->IsPausedBy(true)) << pick;
        }
        // Each pass queued its own request, and each callback has run once, although nobody was
        // hired.
        EXPECT_EQ(done, 2);
    }

    TEST_F(HireCandidatePanelTest, AClosingWithoutARequestLogsAndStillGivesBackThePause)
    {
        // Without a request there is no notification to finish. The close logs one error and
        // leaves the search standing, but the pause taken at the opening must still be returned or
        // the game would stay stopped.
        Open(Game::UiStateNames::HireCandidate, nullptr);
        ASSERT_TRUE(director->IsPausedBy(true));
        PressBack(*panel);
        Frames(1);
        EXPECT_EQ(CountWith(LogLevel::Error, "without the search's notification"), 1);
        EXPECT_FALSE(director->IsPausedBy(true)) << "the game runs again";
        EXPECT_TRUE(director->UiState->StaffSearch) << "nothing else is done";
    }

    // With its row prefab the panel lists one row per candidate, one every
    // 0.1 s, and a tap on a row picks that row's candidate.
    TEST_F(HireCandidatePanelTest, TheRowsFillOneEveryTenthOfASecondAndATapPicksTheirCandidate)
    {
        const mrt::Ref<VE::GameObject> prefab = UiObject("Candidate Row", nullptr);
        prefab->AddComponent<VE::UI::Image>();
        prefab->AddComponent<VE::UI::Button>();
        prefab->AddComponent<Game::ButtonWidget>();
        panel->itemPrefab = prefab->AddComponent<Game::CandidateRow>();
        // Switched off once its components are on, so the template itself is not seen as a row.
        prefab->SetActive(false);
        panel->listParent = UiObject("List", panel->get_gameObject())->get_transform();
        panel->filler->container = mrt::New<injection::Container>();
        OpenWithRequest();
        const int32_t count = panel->candidates->Count();
        ASSERT_GT(count, 1);
        // One frame of 0.05 s is half the interval between rows, so the list cannot be complete
        // yet.
        Frames(1, 0.05);
        const auto* early = panel->filler->ItemsUnder(panel->listParent);
        // No list at all counts as no rows, since the filler may not have begun.
        EXPECT_LT(early ? static_cast<int32_t>(early->size()) : 0, count) << "not all at once";
        // Three frames of 0.05 s allow 0.15 s per candidate against the 0.1 s a row takes; with 4
        // candidates that is 0.6 s for a need of about 0.4 s.
        Frames(static_cast<int>(count) * 3, 0.05);
        // Asked for again and not reused from above, because the earlier answer may have been
        // null.
        const auto* rows = panel->filler->ItemsUnder(panel->listParent);
        ASSERT_TRUE(rows);
        ASSERT_EQ(static_cast<int32_t>(rows->size()), count);
        (*rows)[1]->OnClick();
        // Compares the objects themselves and not their names, so the rows must stand in the same
        // order as the candidates.
        EXPECT_EQ(panel->candidate, (*panel->candidates)[1]);
    }
}
