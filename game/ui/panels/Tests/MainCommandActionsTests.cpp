/*
 * Exercises the numbered commands of the main screen against a real director and company. A
 * journal stands in for the root's panels and records each state entered with its argument, so a
 * test runs a command and then reads the journal, the company or the director. Commands that need
 * an earlier game work in two steps: they enter the picker with a closing action, and for a sequel
 * or expansion that action finishes its work some frames later. The other tests cover hints,
 * choice of staff, offers, job cancelling and the opening of screens.
 */
#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/Box.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game/flow/Tests/DirectorTestSupport.h"
#include "game/foundation/core/GameConfig.h"
#include "game/rules/TutorialController.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/GameGenres.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/data/Topic.h"
#include "game/model/messages/Notification.h"
#include "game/model/staff/Character.h"
#include "game/ui/GameUiController.h"
#include "game/ui/UiStateHost.h"
#include "game/ui/panels/GamePickerPanel.h"
#include "game/ui/panels/MainCommandActions.h"
#include "game/ui/ScreenServices.h"
#include "game/ui/panels/MainScreenPanel.h"
#include "game/ui/panels/Tests/ScreenPanelSupport.h"
#include "game/ui/panels/Tests/StateJournal.h"
#include "managed/common-framework/Localization/Tests/LocalizationTestSupport.h"

namespace MainCommandActionsTestsFile
{
    using namespace ScreenPanelTest;
    using Game::GameProject;
    using Game::MainCommandActions;
    using Game::MainScreenPanel;
    using TallowinCommonCore::LogLevel;
    // Each test gets its own world, with the panel, command actions and result controller already
    // joined to it.
    class MainCommandActionsTest : public PanelFixture
    {
    protected:
        void SetUp() override
        {
            PanelFixture::SetUp();
            // Built after the base SetUp because it replaces the root that the base made; the root
            // is then read again, so the panels and the world share one.
            world = std::make_unique<DirectorTest::DirectorWorld>();
            // The world brings its own root: the panels are handed it.
            root = Game::AppRoot::Get();
            director = world->director;
            company = world->company;
            world->world->container->Inject(company);
            // The value that a cancelled creation must return to, as several tests check.
            director->CreationStep = 1;
            states = StateJournal::Make();
            // From here on, entering a state only adds to the journal, and no real screen has to
            // exist.
            root->Panels = states;
            controller = mrt::New<Game::GameUiController>();
            controller->Director = director;
            controller->Log = TallowinCommonCore::Logger::For<Game::GameUiController>();
            actions = mrt::New<MainCommandActions>();
            // Left inactive; only the hint test activates it, since it needs what the panel
            // fetches on waking.
            panel = NewPanel<MainScreenPanel>("MainScreen", false);
            panel->runningGame = director;
            Game::ScreenServices::GivePanelItsRecords(panel, *director);
            // Set after the records are given. A panel without a controller would instead receive
            // the director's, which the job list test relies on.
            panel->resultController = controller;
            panel->commandActions = actions;
        }
        // Panel and controller refer to the director, so they are released before the world, and
        // the base fixture goes last.
        void TearDown() override
        {
            panel = nullptr;
            controller = nullptr;
            world.reset();
            PanelFixture::TearDown();
        }
        // A released game g1 to follow, with one platform.
        mrt::Ref<GameProject> ReleaseBase(bool secondGenre)
        {
            // Genre, topic and platform are new objects of their own, so the tests can prove
            // copying by comparing pointers instead of contents.
            const mrt::Ref<GameProject> g = mrt::New<GameProject>();
            g->id = mrt::Str("g1");
            g->genre = mrt::New<Game::GameGenreType>();
            // Null stands for a game with one genre, the case in which an expansion must leave the
            // second genre unlocked.
            g->secondGenre = secondGenre ? mrt::New<Game::GameGenreType>() : nullptr;
            g->topic = mrt::New<Game::Topic>();
            g->audienceText = mrt::Str("mature");
            g->categoryText = mrt::Str("large");
            g->platforms->Add(mrt::New<Game::Platform>());
            company->releasedGames->Add(g);
            return g;
        }
        // The picker's closing action, as the last entered picker state carries it.
        mrt::Function<void()> PickerClosing()
        {
            // Reads the last entries of the journal, so a command must have entered a state
            // before. An argument of another type gives an empty function.
            EXPECT_EQ(states->states.back(), "GamePicker");
            const mrt::Ref<Game::GamePickerArgs> args = mrt::As<Game::GamePickerArgs>(states->arguments.back());
            return args ? args->onPicked : mrt::Function<void()>{};
        }
        // Steps only the root's delayed work, which is where the action after a pick waits.
        void Frames(int n)
        {
            for (int i = 0; i < n; ++i)
                Game::AppRoot::StepFrameDelays();
        }
        // Lists the headers in queue order, so a test can check number, kind and order in one
        // comparison.
        std::vector<std::string> QueuedHeaders() const
        {
            std::vector<std::string> out;
            for (const auto& n : *company->notificationQueue)
                out.push_back(mrt::ToUtf8(n->header));
            return out;
        }

        std::unique_ptr<DirectorTest::DirectorWorld> world;
        mrt::Ref<Game::GameDirector> director;
        mrt::Ref<Game::Company> company;
        // States and arguments are recorded in step, so the last entry of one belongs to the last
        // entry of the other.
        mrt::Ref<StateJournal> states;
        mrt::Ref<Game::GameUiController> controller;
        mrt::Ref<MainCommandActions> actions;
        mrt::Ref<MainScreenPanel> panel;
    };

    TEST_F(MainCommandActionsTest, ASequelCopiesTheBaseGamesChoicesAndAnExpansionAlsoLocksThem)
    {
        struct Case
        {
            int command;
            bool secondGenre;
        };
        // Command 2 is the sequel and 3 the expansion. The expansion runs twice because its lock
        // on the second genre depends on the base game.
        for (const Case c : {Case{2, true}, Case{3, true}, Case{3, false}})
        {
            // The cases share one company, so the released games, the project and the step are
            // reset before each.
            company->releasedGames->Clear();
            company->currentProject = nullptr;
            director->CreationStep = 1;
            const mrt::Ref<GameProject> base = ReleaseBase(c.secondGenre);
            actions->RunMainCommand(panel, c.command);
            EXPECT_TRUE(director->GamePick->pickRequired);
            const auto closing = PickerClosing();
            // The test plays the picker's part: it stores the picked id first and then runs the
            // closing action, which relies on that id.
            director->GamePick->pickedGameId = mrt::Str("g1");
            closing();
            EXPECT_FALSE(company->currentProject) << "the pick waits for the screens to settle";
            Frames(3);
            const mrt::Ref<GameProject> project = company->currentProject;
            ASSERT_TRUE(project) << "command " << c.command;
            EXPECT_EQ(mrt::ToUtf8(project->predecessorId), "g1");
            EXPECT_EQ(project->genre.Get(), base->genre.Get());
            EXPECT_EQ(project->secondGenre.Get(), base->secondGenre.Get());
            EXPECT_EQ(project->topic.Get(), base->topic.Get());
            EXPECT_EQ(mrt::ToUtf8(project->audienceText), "mature");
            EXPECT_EQ(mrt::ToUtf8(project->categoryText), "large");
            // Pick and flag are both cleared once used, so the next picker starts without an old
            // choice.
            EXPECT_FALSE(director->GamePick->pickedGameId);
            EXPECT_FALSE(director->GamePick->pickRequired);
            const auto& locks = project->creation->locks;
            // A sequel copies the same choices but has no lock record at all, so the checks below
            // would dereference null.
            if (c.command == 2)
            {
                EXPECT_FALSE(locks) << "a sequel locks nothing";
                EXPECT_FALSE(project->details->IsExtension);
                continue;
            }
            ASSERT_TRUE(locks);
            EXPECT_TRUE(locks->topic && locks->firstGenre && locks->firstPlatform && locks->audience && locks->option);
            // With Case{3, true} this lock must be set, and with Case{3, false} it must not, as
            // there is no second genre to hold.
            EXPECT_EQ(locks->secondGenre, c.secondGenre) << "the second genre only when the game has one";
            EXPECT_FALSE(locks->size) << "the size stays free";
            EXPECT_TRUE(project->details->IsExtension);
            ASSERT_EQ(project->platforms->Count(), 1);
            EXPECT_EQ((*project->platforms)[0].Get(), (*base->platforms)[0].Get());
        }
    }

    TEST_F(MainCommandActionsTest, APickAfterAnotherLoadDoesNothing)
    {
        ReleaseBase(false);
        actions->RunMainCommand(panel, 2);
        const auto closing = PickerClosing();
        director->GamePick->pickedGameId = mrt::Str("g1");
        closing();
        // Stands for another load between the pick and the delayed work. The callback must notice
        // that the value differs from the one at the time of the pick and give up.
        director->GameRandomValue += 1.0;
        Frames(3);
        EXPECT_FALSE(company->currentProject);
        EXPECT_EQ(director->CreationStep, 1);
        // The flag keeps the value the command gave it, which shows that the stale callback
        // returned before any cleanup.
        EXPECT_TRUE(director->GamePick->pickRequired) << "the stale callback touches nothing";
    }

    TEST_F(MainCommandActionsTest, ClosingThePickerWithoutAPickCancelsASequelButLeavesReleasedGameWorkAlone)
    {
        ReleaseBase(false);
        actions->RunMainCommand(panel, 2);
        auto closing = PickerClosing();
        // No id was stored, so this is a close without a pick: one error is logged, no project
        // remains and the step goes back to 1.
        closing();
        Frames(3);
        EXPECT_EQ(CountWith(LogLevel::Error, "without its notification"), 1);
        EXPECT_FALSE(company->currentProject);
        EXPECT_EQ(director->CreationStep, 1);

        // This command also uses the picker but creates no project, so an empty pick is an
        // ordinary cancel.
        actions->RunMainCommand(panel, 11);
        const mrt::Ref<Game::GamePickerArgs> args = mrt::As<Game::GamePickerArgs>(states->arguments.back());
        ASSERT_TRUE(args);
        EXPECT_FALSE(args->firstFilter);
        EXPECT_TRUE(args->secondFilter);
        // Checked without stepping frames: the flag has to be cleared within the call itself.
        args->onPicked();
        EXPECT_FALSE(director->GamePick->pickRequired);
        // Every error is counted except those with the "reported once" wording; the one left is
        // the error from the sequel above.
        EXPECT_EQ(Count(LogLevel::Error) - CountWith(LogLevel::Error, "reported once"), 1) << "no second error";
        EXPECT_EQ(director->ActiveResearch->Count(), 0);
    }

    TEST_F(MainCommandActionsTest, APickedIdThatNamesNoReleasedGameCancelsTheCreation)
    {
        ReleaseBase(false);
        actions->RunMainCommand(panel, 3);
        const auto closing = PickerClosing();
        // An id is present this time, so the failure shows only when it is looked up among the
        // released games, later than in the case without a pick.
        director->GamePick->pickedGameId = mrt::Str("ghost");
        closing();
        Frames(3);
        EXPECT_EQ(CountWith(LogLevel::Error, "no released game"), 1);
        EXPECT_FALSE(company->currentProject) << "the project made for the pick is dropped";
        EXPECT_EQ(director->CreationStep, 1);
        EXPECT_FALSE(director->GamePick->pickedGameId);
    }

    TEST_F(MainCommandActionsTest, EachHintedCommandShowsItsOwnHintOnceThroughTheRootsTutorial)
    {
        world->world->config->SkipHints = false;
        // Awake, the panel takes the running game's tutorial from the root.
        panel->get_gameObject()->SetActive(true);
        // The loop below depends on it: without the tutorial no command could show its hint.
        ASSERT_TRUE(panel->tutorial);
        struct Case
        {
            // Chooses between the two command tables, whose numbers overlap: 2 is the sequel in
            // the main table but a different command in the mode table.
            bool main;
            int32_t command;
            const char* hint;
        };
        const Case cases[] = {{true, 0, "hint3"}, {true, 5, "hint20"}, {true, 6, "hint36"}, {true, 10, "hint38"}, {false, 2, "hint32"}};
        // Looks in the scheduled and the queued notifications together, so a hint counts the same
        // whether or not it has already moved to the queue.
        const auto hintsScheduled = [this] {
            // Due at once, a hint may already be in the queue.
            std::vector<std::string> ids;
            for (const auto& list : {company->scheduledNotifications, company->notificationQueue})
                for (const auto& n : *list)
                    if (n->type == Game::NotificationType::Hint)
                        ids.push_back(mrt::ToUtf8(n->text));
            return ids;
        };
        // Notifications carry the hint's text and not its id, so the id of a case is turned into
        // its text for the comparison.
        const auto text = [this](const char* id) {
            for (const auto& record : director->Tutorial->Hints->Hints)
                if (mrt::ToUtf8(record->Id) == id)
                    return mrt::ToUtf8(record->Text);
            return std::string();
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.hint);
            // Hints of earlier cases stay in the lists, so each case is measured by its growth:
            // two runs may add one entry, not two.
            const size_t before = hintsScheduled().size();
            for (int i = 0; i < 2; ++i)
                c.main ? actions->RunMainCommand(panel, c.command) : actions->RunModeCommand(panel, c.command);
            const std::vector<std::string> after = hintsScheduled();
            ASSERT_EQ(after.size(), before + 1) << "once, however often the command runs";
            EXPECT_EQ(std::count(after.begin(), after.end(), text(c.hint)), 1);
        }
    }

    TEST_F(MainCommandActionsTest, TheTwoChoiceCommandsOpenOneNotificationKindWithDifferentVariants)
    {
        std::vector<std::string> kinds;
        for (const int command : {5, 6})
        {
            actions->RunMainCommand(panel, command);
            // Read right after each command, because the second one puts its own notification in
            // Pending.
            kinds.push_back(mrt::ToUtf8(director->Pending->kind));
        }
        EXPECT_EQ(QueuedHeaders(), (std::vector<std::string>{"kind_screen_notice_10", "kind_screen_notice_10"}));
        // The headers are equal, so only the pending kind tells the two choices apart.
        EXPECT_NE(kinds[0], kinds[1]);
        EXPECT_EQ(world->ui->presentations, 2) << "each is shown at once";
    }

    // The company's research command hands its run to a free member: the one
    // last tapped while he is free, else the first free one (a member still
    // training would lose his training to it).
    TEST_F(MainCommandActionsTest, TheResearchCommandChoosesAFreeMemberForItsRun)
    {
        // Appends to the staff, so the order of these calls is the order in which the first free
        // member is sought.
        const auto hire = [&](const char* id, int32_t state) {
            const mrt::Ref<Game::Character> member = mrt::New<Game::Character>();
            member->id = mrt::Str(id);
            member->state = state;
            company->staff->Add(member);
            return member;
        };
        hire("busy", Game::StaffState::Researching);
        hire("resting", Game::StaffState::Vacation);
        // Stands before free2 but after two members who are not free, so "first free" differs both
        // from "first" and from "last".
        hire("free", Game::StaffState::Idle);
        const mrt::Ref<Game::Character> other = hire("free2", Game::StaffState::Idle);
        // Created only when there is none, because the loop below writes the selected id through
        // it.
        if (!director->UiState)
            director->UiState = mrt::New<Game::UiState>();
        const struct
        {
            const char* selected;
            // A selected member is kept only while he is free: free2 stays. One at work, one on
            // vacation, no selection and an id that names nobody all lead to "free".
            const char* chosen;
        } cases[] = {{"busy", "free"}, {"resting", "free"}, {nullptr, "free"}, {"free2", "free2"}, {"gone", "free"}};
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.selected ? c.selected : "(none)");
            director->UiState->SelectedCharacterId = c.selected ? mrt::Str(c.selected) : nullptr;
            actions->RunMainCommand(panel, 5);
            EXPECT_EQ(mrt::ToUtf8(director->UiState->SelectedCharacterId), c.chosen);
        }
        other->state = Game::StaffState::Researching;
        director->UiState->SelectedCharacterId = nullptr;
        // The member shown on the panel is a second source for the choice; he is now at work, so
        // he must be passed over in the same way.
        panel->selectedCharacter = other;
        actions->RunMainCommand(panel, 5);
        EXPECT_EQ(mrt::ToUtf8(director->UiState->SelectedCharacterId), "free") << "the shown member is at work";
    }

    TEST_F(MainCommandActionsTest, AnAcceptedOfferIsGoneSoItCannotBeAcceptedTwice)
    {
        const mrt::Ref<Game::Character> member = mrt::New<Game::Character>();
        member->id = mrt::Str("m2");
        company->staff->Add(member);
        panel->selectedCharacter = member;
        // Value 3 is meant to differ from the template's duration of 1, so the check below can see
        // it being carried over. The expiry lies far ahead, so the offer is still open when the
        // command runs.
        company->progress->offer = mrt::New<Game::WorkOffer>();
        company->progress->offer->offerValue = 3;
        company->progress->offer->offerExpiry = 1e9;
        const mrt::Ref<Game::GameDataRegistry> data = mrt::New<Game::GameDataRegistry>();
        data->researchItems = mrt::New<Game::GameDataRegistry::Items>();
        const mrt::Ref<Game::ResearchItem> offer = mrt::New<Game::ResearchItem>();
        // The command finds the template by this id; without one it only logs an error, as the
        // test of the lacking screen shows.
        offer->Id = mrt::Str(MainCommandActions::kOfferTemplateId);
        // A staff action's template carries its points and duration.
        offer->ResearchPointsOverride = 0;
        offer->DurationOverride = 1;
        offer->PriceOverride = 0.0;
        data->researchItems->Add(offer);
        panel->dataRegistry = data;
        director->PauseGame(true);

        actions->RunMainCommand(panel, 9);
        // Zeroing the expiry is how the offer is used up, as the offer object itself stays in
        // place.
        EXPECT_EQ(company->progress->offer->offerExpiry, 0.0) << "the menu offers it only before its expiry";
        // The command writes the offer's value into the shared template, so its duration goes from
        // 1 to 3.
        EXPECT_EQ(offer->DurationOverride.GetValueOrDefault(), 3);
        EXPECT_EQ(mrt::ToUtf8(director->UiState->SelectedCharacterId), "m2");
        EXPECT_EQ(director->ActiveResearch->Count(), 1);
        // The pause taken before the command is released by it.
        EXPECT_FALSE(director->IsPausedBy(true));
    }

    TEST_F(MainCommandActionsTest, DecliningTheCancelJobQuestionResumesAndConfirmingEmptiesTheJobsSlot)
    {
        const mrt::Ref<mrt::Object> job = mrt::New<Game::GameRunInfo>();
        director->firstJob = job;
        director->secondJob = mrt::New<Game::GameRunInfo>();
        // Mode 0 goes with firstJob, so only that slot may be emptied later.
        company->progress->workMode = 0;
        director->PauseGame(true);
        // Set by hand, as if the question were on screen; declining must clear it, release the
        // pause and leave the job in its slot.
        panel->cancelJobQuestionOpen = true;
        actions->DeclineCancelJob(panel);
        EXPECT_FALSE(panel->cancelJobQuestionOpen);
        EXPECT_FALSE(director->IsPausedBy(true));
        EXPECT_EQ(director->firstJob.Get(), job.Get());

        // Declining released the first pause, so a new one is needed to see that confirming
        // releases it too.
        director->PauseGame(true);
        MainCommandActions::OnCancelJobConfirmed(panel, job);
        EXPECT_FALSE(director->firstJob);
        EXPECT_TRUE(director->secondJob) << "only the mode's own slot";
        EXPECT_FALSE(director->IsPausedBy(true));
    }

    TEST_F(MainCommandActionsTest, TheCancelJobQuestionJoinsItsThreeParagraphs)
    {
        DirectorTest::SetText(MainCommandActions::kCancelJobTextKeys[0], "One.");
        DirectorTest::SetText(MainCommandActions::kCancelJobTextKeys[1], "Two.");
        DirectorTest::SetText(MainCommandActions::kCancelJobTextKeys[2], "Three.");
        // The three texts are joined in key order with an empty line between them and nothing
        // after the last.
        EXPECT_EQ(mrt::ToUtf8(MainCommandActions::CancelJobText()), "One.\n\nTwo.\n\nThree.");
    }

    TEST_F(MainCommandActionsTest, ACommandWhoseScreenTheSceneLacksDoesNothingButSaySo)
    {
        // With a released game to follow, the lack of the picker's screen is the only reason left
        // for the sequel to stop.
        ReleaseBase(false);
        // The screen's UI states with only the main screen bound, held for the test.
        LocaTest::UseFrameworkScripts();
        // While this host exists, a command can find that its screen is not bound; the other tests
        // run without one.
        const mrt::Ref<Game::UiStateHost> host = Game::UiStateHost::Create(nullptr, nullptr);
        ASSERT_TRUE(host);
        actions->RunMainCommand(panel, 2);
        // The check on the screen comes before any change, so a refused command leaves no pick
        // waiting, and the journal stays empty.
        EXPECT_FALSE(director->GamePick->pickRequired) << "the sequel waits for the game picker's screen";
        EXPECT_TRUE(states->states.empty());
        EXPECT_EQ(CountWith(LogLevel::Warning, "GamePicker"), 1);
        // This command enters no screen, so it gets past that check and stops only at the
        // template, which this test never provides.
        actions->RunMainCommand(panel, 9);
        EXPECT_EQ(CountWith(LogLevel::Error, "offer template"), 1) << "a command without a screen of its own still runs";
        // The machine goes with the test, so that no later test finds it.
        VE::Object::DestroyImmediate(host->machine->get_gameObject(), false);
    }
}

namespace MainCommandActionsTestsFile
{
    // The job list of the company's work mode is the job offer panel's
    // state, opened with the mode; a main screen placed in the scene without
    // a result controller is handed the running game's by the screen's installer.
    TEST_F(MainCommandActionsTest, TheJobListCommandOpensTheJobOffersOfTheWorkMode)
    {
        company->progress->workMode = 0;
        // Cleared, so the controller found on the panel below can only be the one the installer
        // took from the director.
        panel->resultController = nullptr;
        director->GameUiController = controller;
        Game::ScreenServices::GivePanelItsRecords(panel, *director);
        ASSERT_EQ(panel->resultController, controller);
        // The result controller switches through the running root.
        ASSERT_TRUE(Game::AppRoot::Get());
        // The controller changes states through the current root, so the journal has to sit on
        // that one to record the switch.
        Game::AppRoot::Get()->Panels = states;
        actions->RunModeCommand(panel, 1);
        ASSERT_EQ(states->states.size(), 1u);
        EXPECT_EQ(states->states.back(), "JobOffer");
        // Gives null when the argument is anything but a boxed int32, which the assertion catches
        // before the value is read.
        const auto* mode = dynamic_cast<const mrt::Box<int32_t>*>(states->arguments.back().Get());
        ASSERT_NE(mode, nullptr);
        // Equals the work mode set above, so the panel will list the work jobs only.
        EXPECT_EQ(mode->value, 0);
    }

    // The engine command opens the feature build as a screen of its own: no
    // notification to consume, nothing to run when it closes.
    TEST_F(MainCommandActionsTest, TheEngineCommandOpensTheFeatureBuildWithoutANotification)
    {
        ASSERT_TRUE(Game::AppRoot::Get());
        Game::AppRoot::Get()->Panels = states;
        actions->RunMainCommand(panel, 15);
        ASSERT_EQ(states->states.size(), 1u);
        EXPECT_EQ(states->states.back(), "FeatureBuild");
        const mrt::Ref<Game::NoticeArgs> args = mrt::As<Game::NoticeArgs>(states->arguments.back());
        // An argument object is still passed; it is its two members that are empty, so the screen
        // can read it without a special case.
        ASSERT_TRUE(args);
        EXPECT_FALSE(args->Notification);
        EXPECT_FALSE(bool(args->OnDone));
    }
}
