/*
 * Checks how a screen's panels and the director's records are wired together, and what remains of
 * that wiring when the director is gone. The installer tests fill some fields beforehand, hand out
 * the records and compare pointers: a filled field must survive, an empty one must receive the
 * director's own object. The lifetime tests take a link from a living director, drop the director
 * and call the link again, expecting empty answers. The state panel test covers binding, where the
 * activity left by one binding decides which panel the next one picks. Root, host and object
 * helpers come from the shared fixture.
 */
#include <gtest/gtest.h>

#include "Runtime/SceneManager/SceneManager.h"

#include "game/model/company/Company.h"
#include "game/ui/ScreenServices.h"
#include "game/ui/UiStateHost.h"
#include "game/ui/UiStates.h"
#include "game/ui/panels/ActivityBookingPanel.h"
#include "game/ui/panels/CompanyStatusHud.h"
#include "game/ui/panels/DialogPanel.h"
#include "game/ui/panels/FinalScorePanel.h"
#include "game/ui/panels/GamePickerPanel.h"
#include "game/ui/panels/JobOfferPanel.h"
#include "game/flow/GameDirector.h"
#include "game/model/data/GameGenres.h"
#include "game/ui/panels/NotificationDialog.h"
#include "game/ui/panels/OverlayPanel.h"
#include "game/ui/panels/SideNotificationBar.h"
#include "game/ui/panels/StaffDismissPanel.h"
#include "game/ui/panels/TitlePanel.h"
#include "game/ui/panels/PresetPickerPanel.h"
#include "game/ui/panels/GameEndDialog.h"
#include "game/flow/GameLoading.h"
#include "game/ui/panels/StaffListPanel.h"
#include "game/flow/ResearchRuns.h"
#include "game/flow/CompanyStart.h"
#include "game/flow/DirectorRecord.h"
#include "game/flow/MenuClock.h"
#include "game/flow/MenuSaving.h"
#include "game/flow/RootDefaults.h"
#include "game/ui/panels/ContinuePanel.h"
#include "game/ui/panels/MainMenuPanel.h"
#include "game/ui/panels/NewCompanyPanel.h"
#include "game/ui/panels/SaveSlotsPanel.h"
#include "game/flow/DirectorScreenLinks.h"
#include "game/flow/InterfaceState.h"
#include "game/flow/ResearchDesk.h"
#include "game/flow/StaffActionCatalog.h"
#include "game/ui/GameUiController.h"
#include "game/ui/StaffSearchScreen.h"
#include "game/ui/panels/HireCandidatePanel.h"
#include "game/ui/panels/StaffResearchPanel.h"
#include "game/model/staff/Character.h"
#include "game/ui/panels/Tests/ScreenPanelSupport.h"
#include "game/flow/AutoSave.h"
#include "game/flow/DirectorCreation.h"
#include "game/flow/DirectorSaving.h"
#include "game/flow/GameCreation.h"
#include "game/flow/Tests/DirectorTestSupport.h"
#include "game/model/data/SaveConversion.h"
#include "game/model/messages/Notification.h"
#include "game/ui/panels/DevelopmentProgressHud.h"
#include "game/ui/panels/DevelopmentStagePanel.h"
#include "game/ui/panels/GameCreationPanel.h"
#include "game/ui/panels/ReleaseReportPanel.h"
#include "game/ui/widgets/CommandButton.h"

namespace ScreenServicesTestsFile
{
    using namespace ScreenPanelTest;

    // Adds nothing to PanelFixture and exists to give these tests their own suite name. The
    // members used without a declaration here, such as root, host, sound and created, are
    // inherited from it.
    class ScreenServicesTest : public PanelFixture
    {
    };

    // The comparison is by pointer, so the host has to hand back the very object that
    // DefaultPanelOf gives for the interface. A fresh default of the same type would fail here.
    TEST_F(ScreenServicesTest, WithoutAUiRootTheSeamsKeepTheirDefaults)
    {
        EXPECT_EQ(root->Panels->GetPanel<Game::IDialogPanel>().Get(), Game::DefaultPanelOf<Game::IDialogPanel>().Get());
        EXPECT_EQ(root->Panels->GetPanel<Game::INotificationDialog>().Get(), Game::DefaultPanelOf<Game::INotificationDialog>().Get());
        EXPECT_EQ(root->Panels->GetPanel<Game::IOverlayPanel>().Get(), Game::DefaultPanelOf<Game::IOverlayPanel>().Get());
        // A screen without dialogs must not read as one with a modal open, or whatever waits for
        // the modals to close would wait on panels that do not exist.
        EXPECT_TRUE(root->NoModalOpen());
    }

    // The order matters: the panels have to exist before the ScreenRoot component is added,
    // because adding it is what searches the scene and registers them. The bar is left out on
    // purpose, to show both halves of the rule: a panel that is present gets an answer object, a
    // missing one keeps the default.
    TEST_F(ScreenServicesTest, TheUiRootRegistersTheScenesPanelsAndTheirAnswersOnce)
    {
        const auto dialog = NewPanel<Game::DialogPanel>("Dialog");
        const auto overlay = NewPanel<Game::OverlayPanel>("Overlay");
        const auto notifications = NewPanel<Game::NotificationDialog>("NotificationDialog");
        // Without a host on the root, the RootPanelHost found two lines later can only have been
        // put there by the ScreenRoot component.
        root->Panels = nullptr;
        UiObject("UiRoot")->AddComponent<Game::ScreenRoot>();
        ASSERT_TRUE(mrt::As<Game::RootPanelHost>(root->Panels));
        // Two separate routes are checked. ViewLookup finds the concrete panel in the scene, while
        // GetPanel returns an answer object that implements the interface and passes calls on to
        // that panel.
        EXPECT_EQ(Game::ViewLookup::Find<Game::DialogPanel>().Get(), dialog.Get());
        EXPECT_EQ(Game::ViewLookup::Find<Game::OverlayPanel>().Get(), overlay.Get());
        EXPECT_TRUE(mrt::As<Game::DialogAnswer>(root->Panels->GetPanel<Game::IDialogPanel>()));
        EXPECT_TRUE(mrt::As<Game::NotificationDialogAnswer>(root->Panels->GetPanel<Game::INotificationDialog>()));
        EXPECT_TRUE(mrt::As<Game::OverlayAnswer>(root->Panels->GetPanel<Game::IOverlayPanel>()));
        EXPECT_TRUE(mrt::As<Game::OverlayRescueAnswer>(root->Overlay));
        EXPECT_FALSE(Game::ViewLookup::Find<Game::SideNotificationBar>()) << "a panel the scene lacks stays unregistered";
        EXPECT_EQ(root->Panels->GetPanel<Game::ISideNotificationPanel>().Get(), Game::DefaultPanelOf<Game::ISideNotificationPanel>().Get());

        // The count is taken after the first registration and compared after a second one, so a
        // registration that appended without looking for an existing entry would show as a larger
        // number.
        const size_t before = mrt::As<Game::RootPanelHost>(root->Panels)->panels.size();
        Game::ScreenServices::RegisterScenePanels(*root);
        EXPECT_EQ(mrt::As<Game::RootPanelHost>(root->Panels)->panels.size(), before) << "a second start registers nothing twice";

        // Goes through the interface rather than the panel itself, which proves that the answer
        // object is connected to this very overlay and not merely of the right type.
        root->Panels->GetPanel<Game::IOverlayPanel>()->SetShown(true, false);
        EXPECT_TRUE(overlay->get_IsVisible());
        root->Panels->GetPanel<Game::IOverlayPanel>()->SetShown(false, true);
        EXPECT_FALSE(overlay->get_IsVisible()) << "an instant hide";
    }

    // The result controller's refresh every tenth of a week reaches the
    // scene's status HUD: its summary takes the cash log (which otherwise
    // grew for the whole career) and the pending fans; the stage view stays
    // the default one.
    TEST_F(ScreenServicesTest, TheMainScreensRefreshRunsTheStatusHudsCashSummary)
    {
        // The HUD is created before the ScreenRoot component for the same reason as in the test
        // above: registration happens when that component is added.
        NewPanel<Game::CompanyStatusHud>("Company HUD");
        root->Panels = nullptr;
        UiObject("UiRoot")->AddComponent<Game::ScreenRoot>();
        const mrt::Ref<Game::IMainScreen> screen = root->Panels->GetPanel<Game::IMainScreen>();
        ASSERT_TRUE(mrt::As<Game::CompanyHudAnswer>(screen));
        // The HUD answer covers the main screen but has no stage view of its own, so a caller that
        // asks for one gets the shared default object.
        EXPECT_EQ(screen->GetStageView().Get(), Game::DefaultPanelOf<Game::IStageView>().Get());

        auto company = mrt::New<Game::Company>();
        company->AdjustCash(300.0, mrt::Str("Sales"));
        company->AdjustCash(-200.0, mrt::Str("Monthly costs"));
        // The fraction shows the rounding. Of 2.7 pending fans 2 whole ones join the audience, and
        // the pending value goes to 0 instead of keeping the remaining 0.7 for the next refresh.
        company->pendingAudienceChange = 2.7;
        screen->Refresh(company.Get());
        // Emptying the log is part of the refresh. If the summary merely read the two entries,
        // they would be counted again the next time and the list would keep growing.
        EXPECT_EQ(company->cashLog->Count(), 0);
        EXPECT_EQ(company->audience, 2);
        EXPECT_EQ(company->pendingAudienceChange, 0.0);
        // A refresh may come while there is no company. Nothing is checked afterwards: the call
        // just has to return.
        screen->Refresh(nullptr);
    }

    // The scene's panels get the screen's one reporter, the root's sound and
    // the root itself where the scene set none; what a panel has stays.
    TEST_F(ScreenServicesTest, TheUiRootSuppliesTheReporterAndSoundThePanelsLack)
    {
        const auto dialog = NewPanel<Game::DialogPanel>("Dialog");
        const auto overlay = NewPanel<Game::OverlayPanel>("Overlay");
        const auto bar = NewPanel<Game::SideNotificationBar>("SideBar");
        // The bar keeps the reporter it was created with, which makes it the control: the supply
        // step below may fill gaps but must not replace this one.
        const mrt::Ref<Game::OneTimeLog> own = bar->reporter;
        // The dialog loses reporter and sound, the overlay reporter and root. Between them they
        // cover the three fields that are supplied, while the overlay's sound stays set to prove
        // that a filled field is skipped.
        dialog->reporter = nullptr;
        dialog->sound = nullptr;
        overlay->reporter = nullptr;
        overlay->appRoot = nullptr;
        const mrt::Ref<Game::ISoundService> rootSound = root->sound;
        // The root now holds a different service from the one the overlay already has. Only with
        // two distinct objects can the checks tell a newly supplied sound (the dialog's) from one
        // that was left alone (the overlay's).
        root->sound = mrt::New<CountingSound>();
        Game::ScreenServices::SupplyScenePanels(*root);
        ASSERT_TRUE(dialog->reporter);
        // A reporter without a logger would swallow its messages, so the one made for the screen
        // has to arrive with its logger set.
        EXPECT_TRUE(dialog->reporter->logger);
        EXPECT_EQ(overlay->reporter.Get(), dialog->reporter.Get()) << "one reporter for the screen";
        EXPECT_EQ(bar->reporter.Get(), own.Get());
        EXPECT_EQ(dialog->sound.Get(), root->sound.Get());
        EXPECT_EQ(overlay->sound.Get(), sound.Get());
        EXPECT_EQ(overlay->appRoot.Get(), root.Get());
        // The root gets back the service it held before the swap, so that the counting one does
        // not stay behind on it.
        root->sound = rootSound;
    }

    // The panels that read a record of the running game are handed it by the
    // composition, which sees the director; what a panel has stays.
    TEST_F(ScreenServicesTest, ThePanelsGetTheRunningGamesRecordsTheyRead)
    {
        const auto director = mrt::New<Game::GameDirector>();
        // The genres are set by hand so that the comparison at the end of the test is between two
        // real objects and not between two empty references.
        director->Genres = mrt::New<Game::GameGenres>();
        // The panels are created inactive. Handing out records has to work on a hidden panel too,
        // since it fills fields and does not depend on the panel having been shown.
        const auto picker = NewPanel<Game::GamePickerPanel>("Picker", false);
        const auto score = NewPanel<Game::FinalScorePanel>("FinalScore", false);
        const auto jobs = NewPanel<Game::JobOfferPanel>("Jobs", false);
        const auto dismiss = NewPanel<Game::StaffDismissPanel>("Dismiss", false);
        const auto title = NewPanel<Game::TitlePanel>("Title", false);
        const auto presets = NewPanel<Game::PresetPickerPanel>("Presets", false);
        const auto end = NewPanel<Game::GameEndDialog>("End", false);
        const auto own = mrt::New<Game::GameGenres>();
        // This panel arrives with genres of its own, a different object from the director's. The
        // first hand-out has to leave it in place.
        score->genres = own;
        Game::ScreenServices::GivePanelItsRecords(picker, *director);
        Game::ScreenServices::GivePanelItsRecords(score, *director);
        Game::ScreenServices::GivePanelItsRecords(jobs, *director);
        // Each panel is passed as a plain PanelBase reference, so the installer cannot rely on the
        // static type and has to find out at run time which panel it holds and which records that
        // panel reads.
        for (const mrt::Ref<Game::PanelBase>& panel : {mrt::Ref<Game::PanelBase>(dismiss), mrt::Ref<Game::PanelBase>(title), mrt::Ref<Game::PanelBase>(presets), mrt::Ref<Game::PanelBase>(end)})
            Game::ScreenServices::GivePanelItsRecords(panel, *director);
        EXPECT_EQ(picker->pickState.Get(), director->GamePick.Get());
        EXPECT_EQ(jobs->contractBoard.Get(), director->GetContractBoard().Get());
        EXPECT_EQ(dismiss->researchRuns.Get(), director->GetResearchRuns().Get());
        // Two panels share one loading link. Comparing both with a later call of the getter also
        // shows that the director returns the same object again instead of making a new link per
        // request.
        EXPECT_EQ(title->gameLoading.Get(), director->GetGameLoading().Get());
        EXPECT_EQ(end->gameLoading.Get(), director->GetGameLoading().Get());
        EXPECT_EQ(presets->pending.Get(), director->Pending.Get());
        EXPECT_EQ(presets->presetStart.Get(), director->GetPresetStart().Get());
        EXPECT_EQ(score->genres.Get(), own.Get());
        // The counterpart of the check above: with the field emptied, the same call on the same
        // panel now does fill it. The earlier result was therefore a deliberate skip and not a
        // panel type the installer does not know.
        score->genres = nullptr;
        Game::ScreenServices::GivePanelItsRecords(score, *director);
        EXPECT_EQ(score->genres.Get(), director->Genres.Get());
    }

    // The menus get the saving, the clock and the store they use (and the
    // new company its start and the office's views); what the scene set stays.
    TEST_F(ScreenServicesTest, TheMenusGetTheSavingTheClockAndTheStore)
    {
        // The journal type is registered before the first SlotJournal is created, the same order
        // the autosave test keeps.
        ScreenPanelTest::RegisterSlotJournal();
        const auto director = mrt::New<Game::GameDirector>();
        director->Saves = mrt::New<ScreenPanelTest::SlotJournal>();
        director->Views = mrt::New<Game::NoViews>();
        const auto menu = NewPanel<Game::MainMenuPanel>("Menu", false);
        const auto slots = NewPanel<Game::SaveSlotsPanel>("Slots", false);
        const auto start = NewPanel<Game::ContinuePanel>("Start", false);
        const auto company = NewPanel<Game::NewCompanyPanel>("Company", false);
        const auto own = mrt::New<ScreenPanelTest::SlotJournal>();
        // The continue panel gets a store other than the director's. The other fields of that
        // panel are still empty, so the test also shows that the decision is made field by field
        // and not for the panel as a whole.
        start->saveManager = own;
        for (const mrt::Ref<Game::PanelBase>& panel : {mrt::Ref<Game::PanelBase>(menu), mrt::Ref<Game::PanelBase>(slots), mrt::Ref<Game::PanelBase>(start), mrt::Ref<Game::PanelBase>(company)})
            Game::ScreenServices::GivePanelItsRecords(panel, *director);
        // The links are fetched after the hand-out and still have to be the objects the panels
        // hold. This needs the director to keep its links once they are made: a getter that built
        // a new one per call would fail these comparisons.
        const mrt::Ref<Game::IMenuSaving> saving = director->GetMenuSaving();
        const mrt::Ref<Game::IMenuClock> clock = director->GetMenuClock();
        EXPECT_EQ(menu->menuSaving.Get(), saving.Get());
        EXPECT_EQ(slots->menuSaving.Get(), saving.Get());
        EXPECT_EQ(start->menuSaving.Get(), saving.Get());
        EXPECT_EQ(company->menuSaving.Get(), saving.Get());
        EXPECT_EQ(menu->menuClock.Get(), clock.Get());
        EXPECT_EQ(start->menuClock.Get(), clock.Get());
        EXPECT_EQ(company->menuClock.Get(), clock.Get());
        EXPECT_EQ(menu->saveManager.Get(), director->Saves.Get());
        EXPECT_EQ(slots->saveManager.Get(), director->Saves.Get());
        EXPECT_EQ(start->saveManager.Get(), own.Get()) << "the scene's store stays";
        EXPECT_EQ(company->companyStart.Get(), director->GetCompanyStart().Get());
        EXPECT_EQ(company->views.Get(), director->Views.Get());
    }

    // The menus' links answer for the director they were made by while it
    // lives, and reach nothing once it is gone.
    TEST_F(ScreenServicesTest, TheMenusLinksFollowTheirDirectorAndOutliveItHarmlessly)
    {
        // Not const, because the test later drops this reference to end the director while the
        // three links live on.
        auto director = mrt::New<Game::GameDirector>();
        director->Company = mrt::New<Game::Company>();
        // An ordinary slot label. The company counts as saved in a slot until the label is changed
        // to the autosave slot's name below, which flips the second answer and leaves the first
        // one true.
        director->Company->label = mrt::Str("2");
        const mrt::Ref<Game::IMenuSaving> saving = director->GetMenuSaving();
        const mrt::Ref<Game::IMenuClock> clock = director->GetMenuClock();
        const mrt::Ref<Game::ICompanyStart> start = director->GetCompanyStart();
        EXPECT_TRUE(saving->HasCompanyLabel());
        EXPECT_FALSE(saving->CompanyOnlyInAutosave());
        // The links read the director's present state on each call. The label is changed after the
        // link was made, and the answer has to follow it.
        director->Company->label = mrt::Str(Game::SavingState::kAutosaveSlot);
        EXPECT_TRUE(saving->CompanyOnlyInAutosave());
        clock->StartClock();
        EXPECT_TRUE(director->IsClockRunning);
        // Step 4 is an arbitrary leftover from an earlier creation. Starting a company has to
        // reset it to 1, and the 1.4 passed in has to arrive as the run's time scale.
        director->CreationStep = 4;
        start->StartCompany(1.4f);
        EXPECT_EQ(director->CreationStep, 1);
        EXPECT_EQ(director->RunInfo->TimeScale, 1.4f);

        // The links must not keep the director alive. If one held it strongly, the company label
        // set above would still be there and the next check would fail.
        director = nullptr;
        EXPECT_FALSE(saving->HasCompanyLabel());
        EXPECT_FALSE(saving->CareerOver());
        // The list itself is still a real object, merely empty, so a menu can loop over the slots
        // without testing for a missing list first.
        EXPECT_EQ(saving->GetSaveSlots()->Count(), 0);
        EXPECT_FALSE(saving->FindLatestSaveSlot());
        EXPECT_FALSE(clock->IsStopped());
        // Both outcomes of the load set the same flag, success and failure alike. With the
        // director gone neither may run, so a caller must not count on one of the callbacks to
        // finish its own work.
        bool answered = false;
        saving->LoadSlotThen(mrt::Str("1"), [&] { answered = true; }, [&](mrt::Ref<mrt::String>) { answered = true; });
        saving->BeginNewGame([&] { answered = true; });
        clock->ShowDueNotifications([&] { answered = true; });
        // This call gives no result to compare. It is enough that it returns without touching the
        // ended director.
        start->StartCompany(1.0f);
        EXPECT_FALSE(answered) << "a gone director answers nothing";
    }

    // The creation, development and release screens are handed the game
    // creation, the autosave and the records they read; what the scene gave stays.
    TEST_F(ScreenServicesTest, TheMakingScreensGetTheCreationTheAutosaveAndTheirRecords)
    {
        const auto director = mrt::New<Game::GameDirector>();
        const auto creationPanel = NewPanel<Game::GameCreationPanel>("Creation", false);
        const auto stage = NewPanel<Game::DevelopmentStagePanel>("Stage", false);
        const auto hud = NewPanel<Game::DevelopmentProgressHud>("Hud", false);
        const auto report = NewPanel<Game::ReleaseReportPanel>("Report", false);
        // The creation panel brings its own weekly processor, which differs from the director's.
        // The other three panels start without records, so one hand-out shows both the skip and
        // the fill.
        const auto own = mrt::New<Game::WeeklyProcessor>();
        creationPanel->weeklyProcessor = own;
        for (const mrt::Ref<Game::PanelBase>& panel : {mrt::Ref<Game::PanelBase>(creationPanel), mrt::Ref<Game::PanelBase>(stage),
                                                        mrt::Ref<Game::PanelBase>(hud), mrt::Ref<Game::PanelBase>(report)})
            Game::ScreenServices::GivePanelItsRecords(panel, *director);
        // Creation and autosave are reached through two different parts of the director. Fetching
        // them after the hand-out checks again that the links are kept and shared, here by up to
        // four panels.
        const mrt::Ref<Game::IGameCreation> creation = director->Creation().GetGameCreation(*director);
        const mrt::Ref<Game::IAutoSave> autoSave = director->Saving().GetAutoSave();
        EXPECT_EQ(creationPanel->creation.Get(), creation.Get());
        EXPECT_EQ(creationPanel->autoSave.Get(), autoSave.Get());
        EXPECT_EQ(creationPanel->weeklyProcessor.Get(), own.Get());
        EXPECT_EQ(stage->creation.Get(), creation.Get());
        EXPECT_EQ(stage->autoSave.Get(), autoSave.Get());
        EXPECT_EQ(stage->stageAreas.Get(), director->ItemCatalog.Get());
        // The same weekly processor serves the stage panel as its source of features and, further
        // down, the release report as its rules. Each panel sees it through a field of its own.
        EXPECT_EQ(stage->featureSource.Get(), director->WeeklyProcessor.Get());
        EXPECT_EQ(hud->creation.Get(), creation.Get());
        EXPECT_EQ(report->creation.Get(), creation.Get());
        EXPECT_EQ(report->autoSave.Get(), autoSave.Get());
        EXPECT_EQ(report->releaseRules.Get(), director->WeeklyProcessor.Get());
        EXPECT_EQ(report->dataRegistry.Get(), director->DataRegistry.Get());
        EXPECT_EQ(report->tutorial.Get(), director->Tutorial.Get());
        EXPECT_EQ(report->container.Get(), director->Container.Get());
    }

    // The game creation reads the stage, the stage's choices, the running
    // contract and the engine as the director keeps them; once the director
    // is gone it reaches nothing and keeps nothing.
    TEST_F(ScreenServicesTest, TheGameCreationReadsTheDirectorsAreasAndNothingOnceItIsGone)
    {
        auto director = mrt::New<Game::GameDirector>();
        const mrt::Ref<Game::IGameCreation> creation = director->Creation().GetGameCreation(*director);
        // The free function and the director's own getter have to lead to one object, so it does
        // not matter which of the two a piece of code uses.
        EXPECT_EQ(creation.Get(), Game::GameCreationOf(director.Get()).Get()) << "one link per director";
        // Storage counts from 0 while the question counts stages from 1: index 1 holds the values
        // for stage 2, which is why StageDefaults(2) returns 20, 30, 50. Stage 0 and stage 4 lie
        // outside the range and give nothing instead of reading beyond the stored stages.
        director->Creation().StageDefaults[1] = {20, 30, 50};
        ASSERT_TRUE(creation->StageDefaults(2));
        EXPECT_EQ(*creation->StageDefaults(2), (std::vector<double>{20, 30, 50}));
        EXPECT_FALSE(creation->StageDefaults(0));
        EXPECT_FALSE(creation->StageDefaults(4));
        // The link returns the director's own list by reference. An id added through it is
        // therefore added to the director, and a returned copy would leave the size below at 0.
        creation->ChosenFeatureIds().emplace_back(u"design_tool");
        EXPECT_EQ(director->Creation().ChosenFeatureIds.size(), 1u);
        EXPECT_FALSE(creation->HasActiveContract());
        // A notification is put where a contract is expected. HasActiveContract asks merely
        // whether something is there, GetActiveContract also asks for the type, so the first is
        // true while the second is empty. Code that needs the contract has to test the second.
        director->ActiveContract = mrt::New<Game::Notification>();
        EXPECT_TRUE(creation->HasActiveContract()) << "a record of any type runs";
        EXPECT_FALSE(creation->GetActiveContract()) << "but is no contract";
        director->EngineInDevelopment = mrt::New<Game::EngineProject>();
        EXPECT_EQ(creation->EngineInDevelopment().Get(), director->EngineInDevelopment.Get());
        // Shows that the call writes through to the director: the 2 is set on one side and cleared
        // from the other.
        director->Creation().BubblesInFlight = 2;
        creation->ClearBubblesInFlight();
        EXPECT_EQ(director->Creation().BubblesInFlight, 0);

        director = nullptr;
        EXPECT_FALSE(creation->StageDefaults(2));
        // The function returns a reference, so even without a director there has to be a list for
        // it to refer to. That list must be empty and must not show the id that was added above.
        EXPECT_TRUE(creation->ChosenFeatureIds().empty());
        EXPECT_FALSE(creation->HasActiveContract());
        EXPECT_FALSE(creation->EngineInDevelopment());
        // Stage 0 stands for no creation at all, matching the range above, where 0 has no
        // defaults.
        EXPECT_EQ(creation->CurrentStage(), 0);
        // The three actions have nothing to report. The test passes if they return instead of
        // reaching for the ended director.
        creation->AdvanceCreationStep();
        creation->AbandonProject();
        creation->FinishBugFixing();
    }

    // The autosave a screen asks for is written two frames on; one whose
    // director has ended by then writes nothing.
    TEST_F(ScreenServicesTest, TheAutosaveIsWrittenTwoFramesOnAndNothingOnceTheDirectorHasEnded)
    {
        RegisterSlotJournal();
        const mrt::Ref<SlotJournal> saves = mrt::New<SlotJournal>();
        // The world is held by a unique_ptr so that the test can end it, and the director with it,
        // between asking for a save and the frame in which it would be written.
        auto world = std::make_unique<DirectorTest::DirectorWorld>();
        world->director->Saves = saves;
        const mrt::Ref<Game::IAutoSave> autoSave = world->director->Saving().GetAutoSave();
        EXPECT_EQ(autoSave.Get(), Game::AutoSaveOf(world->director.Get()).Get()) << "one link per director";
        autoSave->AutoSaveSoon();
        // One running total per entry. The first three are 0 and the last is 1, so the request
        // does not write at once, and it writes once, not again in a later frame. A synchronous
        // save would show a 1 in the first place.
        EXPECT_EQ(SavesByFrame(*saves, 4), (std::vector<size_t>{0, 0, 0, 1}));
        ASSERT_EQ(saves->saved.size(), 1u);
        EXPECT_EQ(saves->saved[0], "autosave");

        autoSave->AutoSaveSoon();
        // The request is pending when the world ends. The journal is held by the test and
        // survives, so the total can still be read: it stays at the 1 from the first save.
        world.reset();
        EXPECT_EQ(SavesByFrame(*saves, 4), (std::vector<size_t>{1, 1, 1, 1}));
    }

    // A panel that outlives the director holds its research runs weakly:
    // ending a member's run then reaches nothing.
    TEST_F(ScreenServicesTest, TheResearchRunsOfAGoneDirectorEndNothing)
    {
        auto director = mrt::New<Game::GameDirector>();
        const mrt::Ref<Game::IResearchRuns> runs = director->GetResearchRuns();
        director = nullptr;
        const auto member = mrt::New<Game::Character>();
        member->id = mrt::Str("m1");
        // The member has an id but no director keeps a run for it any longer. The call has no
        // result, so returning normally is the whole check.
        runs->EndRunOf(*member);
    }

    // The staff panels get the search they book and close, the research
    // desk and the interface state; the desk and the state are asked each
    // time, so a catalogue wired later and the state a load puts in place
    // are the ones read.
    TEST_F(ScreenServicesTest, TheStaffPanelsGetTheirSearchDeskAndInterfaceState)
    {
        const auto director = mrt::New<Game::GameDirector>();
        // The controller is set before the hand-out because the panels receive it directly. The
        // interface state and the catalogue are set afterwards, and those are reached through
        // links that ask the director when they are used.
        const auto ui = mrt::New<Game::GameUiController>();
        director->GameUiController = ui;
        const auto hud = NewPanel<Game::CompanyStatusHud>("Hud", false);
        const auto booking = NewPanel<Game::ActivityBookingPanel>("Booking", false);
        const auto hire = NewPanel<Game::HireCandidatePanel>("Hire", false);
        const auto research = NewPanel<Game::StaffResearchPanel>("StaffResearch", false);
        for (const mrt::Ref<Game::PanelBase>& panel : {mrt::Ref<Game::PanelBase>(hud), mrt::Ref<Game::PanelBase>(booking), mrt::Ref<Game::PanelBase>(hire), mrt::Ref<Game::PanelBase>(research)})
            Game::ScreenServices::GivePanelItsRecords(panel, *director);
        EXPECT_EQ(hud->resultController.Get(), ui.Get());
        EXPECT_EQ(hire->resultController.Get(), ui.Get());
        for (const mrt::Ref<Game::StaffSearchScreen>& search : {booking->staffSearch, hire->staffSearch})
        {
            ASSERT_TRUE(search);
            // The cast turns the director into the interface pointer that the search stores, so
            // that both sides of the comparison have the same pointer type.
            EXPECT_EQ(search->Director.Get(), static_cast<Game::IGameSession*>(director.Get()));
            EXPECT_EQ(search->Ui.Get(), ui.Get());
        }
        ASSERT_TRUE(hud->interfaceState && research->researchDesk);
        // The state object is replaced after the panels got their links, as happens when a game is
        // loaded. A link that had stored the old object would fail the checks below.
        director->UiState = mrt::New<Game::UiState>();
        director->UiState->SelectedCharacterId = mrt::Str("m3");
        const auto catalog = VE::ScriptableObject::CreateInstance<Game::StaffActionCatalog>();
        director->StaffActions = catalog;
        EXPECT_EQ(hud->interfaceState->GetUiState().Get(), director->UiState.Get());
        EXPECT_EQ(research->researchDesk->GetStaffActions().Get(), catalog.Get());
        // The desk takes the selected member from the interface state, so the id set on the new
        // state has to come out here without a second hand-out.
        EXPECT_EQ(mrt::ToUtf8(research->researchDesk->GetSelectedMemberId()), "m3");
        EXPECT_EQ(research->researchDesk->GetActiveResearch().Get(), director->ActiveResearch.Get());
    }

    // A panel that outlives the director holds its desk and interface state
    // weakly: they then read nothing and start nothing.
    TEST_F(ScreenServicesTest, TheDeskAndInterfaceStateOfAGoneDirectorReachNothing)
    {
        auto director = mrt::New<Game::GameDirector>();
        director->StaffActions = VE::ScriptableObject::CreateInstance<Game::StaffActionCatalog>();
        const mrt::Ref<Game::IResearchDesk> desk = Game::ResearchDeskOf(*director);
        const mrt::Ref<Game::IInterfaceState> state = Game::InterfaceStateOf(*director);
        // Both links have to answer while the director lives. Without this check the empty answers
        // further down could also come from links that were empty from the start.
        ASSERT_TRUE(desk->GetStaffActions() && state->GetUiState());
        director = nullptr;
        EXPECT_FALSE(desk->GetStaffActions());
        EXPECT_FALSE(desk->GetActiveResearch());
        EXPECT_FALSE(desk->GetSelectedMemberId());
        EXPECT_FALSE(state->GetUiState());
        // Real arguments are passed, so a missing item cannot be the reason that nothing starts.
        // The three calls return nothing and merely have to come back.
        desk->StartResearch(mrt::New<Game::ResearchItem>(), mrt::Str("research"));
        desk->StartTopicResearch(mrt::Str("topic"));
        state->ShowDueNotifications();
    }

    // The command is added before its button exists, so it cannot have found it on being added.
    // The button is then switched off before the first request, which means the search has to run
    // on demand and has to include inactive children.
    TEST_F(ScreenServicesTest, ACommandButtonFindsItsButtonBelowIt)
    {
        const mrt::Ref<VE::GameObject> go = UiObject("Command01");
        const mrt::Ref<Game::CommandButton> command = go->AddComponent<Game::CommandButton>();
        const mrt::Ref<VE::GameObject> inner = ButtonObject("Button");
        inner->get_transform()->SetParent(go->get_transform(), false);
        const mrt::Ref<Game::ButtonWidget> button = inner->AddComponent<Game::ButtonWidget>();
        inner->SetActive(false);
        EXPECT_EQ(command->get_Button().Get(), button.Get()) << "also while hidden";
    }
    // Binding a panel to its state hides it, or shows it when its state is
    // the current one, and with it the panels below it. A later class's
    // search sees the activity as the earlier bindings left it: the active
    // panels of the class first, else the first stored in the scene (the
    // lower instance id).
    TEST_F(ScreenServicesTest, AStatePanelIsChosenByTheActivityTheEarlierBindingsLeft)
    {
        LocaTest::UseFrameworkScripts();
        // The panels are roots of a scene of their own: those stored
        // inactive are found only in a scene.
        const bool madeManager = GetSceneManagerPtr() == nullptr;
        // A scene manager is made only if the process has none, and the flag decides at the end
        // whether it is destroyed. One that something else set up is left running.
        if (madeManager)
            CreateSceneManager();
        auto* const scene = GetSceneManager().CreateScene("Panels");
        struct Case
        {
            const char* name;
            bool bookingShown;  // the booking panel's state is the current one
            // Says which of the two lists the binding is expected to take: the one below the
            // booking panel, or else the root stored inactive.
            bool listBelowTaken;
        };
        // In the first case the booking panel starts active and its state is not current. Binding
        // hides it and the list below it, so neither list is active and the lower instance id
        // wins. In the second it starts hidden and its state is current: binding shows it, the
        // list below becomes active and is taken despite its higher id.
        for (const Case& c : {Case{"binding hides the list below", false, false}, Case{"binding shows the list below", true, true}})
        {
            SCOPED_TRACE(c.name);
            // Two lists: the one of the lower instance id stays a root,
            // stored inactive; the other goes below the booking panel, active
            // itself.
            const auto one = NewPanel<Game::StaffListPanel>("List", false);
            const auto other = NewPanel<Game::StaffListPanel>("List", false);
            // The roles are given out by comparing the ids, not by order of creation, so the test
            // does not depend on how instance ids are numbered.
            const bool oneFirst = one->GetInstanceID() < other->GetInstanceID();
            const auto stored = oneFirst ? one : other;
            const auto below = oneFirst ? other : one;
            // Starts in the opposite of the state the binding should leave, so that the binding
            // has to change something. If it did nothing, the check on activeSelf below would
            // fail.
            const auto booking = NewPanel<Game::ActivityBookingPanel>("Booking", !c.bookingShown);
            below->get_transform()->SetParent(booking->get_transform(), false);
            below->get_gameObject()->SetActive(true);
            // The list is switched on itself, but whether it is active in the scene depends on its
            // parent. This check fixes the situation before the binding, which is the reverse of
            // the one afterwards.
            ASSERT_EQ(below->get_gameObject()->get_activeInHierarchy(), !c.bookingShown);
            const mrt::Ref<Game::UiStateHost> states = Game::UiStateHost::Create(nullptr, host.Get());
            ASSERT_TRUE(states);
            // Puts the machine's object on the fixture's list by its id, since the loop further
            // down destroys only the panels.
            created.push_back(states->machine->get_gameObject()->GetInstanceID());
            // The state is entered before the panels are bound, because binding compares a panel's
            // state with the current one to decide whether to show it.
            if (c.bookingShown)
                states->StartIn(Game::UiStateNames::StaffSearch);

            Game::ScreenServices::BindStatePanels(*states);
            EXPECT_EQ(booking->get_gameObject()->get_activeSelf(), c.bookingShown);
            // Looks at both lists without assuming which one was bound, so a wrong choice is
            // reported by the comparison with the expected panel below and not as a missing state.
            const mrt::Ref<TallowinCommonCore::AppState> listState = below->get_CurrentState() ? below->get_CurrentState() : stored->get_CurrentState();
            ASSERT_TRUE(listState);
            EXPECT_EQ(mrt::ToUtf8(listState->get_Name()), "StaffList");
            ASSERT_EQ(listState->get_Elements()->Count(), 1);
            const mrt::Ref<Game::PanelBase> taken = (c.listBelowTaken ? mrt::Ref<Game::PanelBase>(below) : mrt::Ref<Game::PanelBase>(stored));
            const mrt::Ref<Game::PanelBase> left = (c.listBelowTaken ? mrt::Ref<Game::PanelBase>(stored) : mrt::Ref<Game::PanelBase>(below));
            EXPECT_EQ((*listState->get_Elements())[0].Get(), taken.Get());
            EXPECT_FALSE(left->get_CurrentState()) << "one panel a state";

            // The child goes first. Destroying the booking panel takes its children along, so the
            // list below it has to be destroyed while it still exists. Clearing up here also keeps
            // the first case's panels out of the second case's search.
            for (const mrt::Ref<Game::PanelBase>& panel : {mrt::Ref<Game::PanelBase>(below), mrt::Ref<Game::PanelBase>(booking), mrt::Ref<Game::PanelBase>(stored)})
                VE::Object::DestroyImmediate(panel->get_gameObject());
        }
        // The scene is destroyed while its manager still exists, and the manager itself goes last.
        GetSceneManager().DestroyScene(scene);
        if (madeManager)
            DestroySceneManager();
    }
}
