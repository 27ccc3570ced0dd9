/*
 * Checks how the main screen's command menu reacts to company and director state, using a panel
 * assembled by hand on top of a test game world. A test usually calls MakePanel, sets jobs,
 * creation step, offers or switches, and then opens the menu, because the choice of commands is
 * made at opening. Results are read from which button objects are active, from the director's
 * pause flag and from the sounds played. A tapped button reaches the panel, which calls
 * ICommandActions, and a journal standing in for the real commands keeps the calls as text. Menu
 * openings share one director, so a test that reopens the menu first closes it and has the game
 * running again.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/flow/GameDirector.h"
#include "game/flow/Tests/DirectorTestSupport.h"
#include "game/foundation/core/GameConfig.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/core/TextFormat.h"
#include "game/foundation/ui/ButtonWidget.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/staff/Character.h"
#include "game/ui/UiStateHost.h"
#include "game/ui/ScreenServices.h"
#include "game/flow/OfficeCommands.h"
#include "game/flow/RootDefaults.h"
#include "game/flow/StaffActionCatalog.h"
#include "game/ui/panels/MainScreenPanel.h"
#include "game/ui/panels/NotificationDialog.h"
#include "game/ui/panels/SideNotificationBar.h"
#include "game/ui/panels/Tests/ScreenPanelSupport.h"
#include "game/ui/widgets/CommandButton.h"
#include "managed/common-framework/Localization/Tests/LocalizationTestSupport.h"
#include "game/ui/widgets/ScreenHelpers.h"
#include "managed/engine/Animation/AnimationModule.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/text-mesh/components/CanvasText.h"
#include "Runtime/Director/Animation/Animator.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "testing/AnimatorControllerInCode.h"

namespace MainScreenPanelTestsFile
{
    using namespace ScreenPanelTest;
    using Game::ButtonWidget;
    using Game::CommandButton;
    using Game::MainScreenPanel;
    using TallowinCommonCore::LogLevel;

    // What the menu's buttons asked for.
    class CommandJournal final : public Game::ICommandActions
    {
        MRT_CLASS(CommandJournal, Game::ICommandActions)
    public:
        // Calls in the order they came, as "main 1", "mode 0" or "declined". Comparing the whole
        // vector therefore also catches a second or unexpected call, not just a missing one.
        std::vector<std::string> heard;
        void RunMainCommand(const mrt::Ref<MainScreenPanel>&, int32_t index) override { heard.push_back("main " + std::to_string(index)); }
        void RunModeCommand(const mrt::Ref<MainScreenPanel>&, int32_t index) override { heard.push_back("mode " + std::to_string(index)); }
        void DeclineCancelJob(const mrt::Ref<MainScreenPanel>&) override { heard.push_back("declined"); }
    };

    // Fixture that gives each test its own director world and journal. The panel stays null until
    // the test calls MakePanel, so a test can change settings before the panel wakes up.
    class MainScreenPanelTest : public PanelFixture
    {
    protected:
        void SetUp() override
        {
            // SetUp runs before each test, but the initializer of a function-local static runs
            // once per process, so the journal class is registered a single time however many
            // tests follow.
            static const bool s_Registered = [] {
                mrt::Registry::Get().FindAssembly(Game::kGameAssembly)->Register<CommandJournal>("ScreenPanelTest", "CommandJournal");
                return true;
            }();
            (void)s_Registered;
            PanelFixture::SetUp();
            // The world goes up after the base fixture and is taken down before it, so it exists
            // only while the base fixture's state does.
            world = std::make_unique<DirectorTest::DirectorWorld>();
            root = Game::AppRoot::Get();
            root->Panels = host;
            director = world->director;
            company = world->company;
            // The tests treat step 1 as an idle company that may start something new, and set step
            // 3 where a game has to be in the making.
            director->CreationStep = 1;
            config = world->world->config;
            journal = mrt::New<CommandJournal>();
            // The founder is added only when the world brought no staff, so (*company->staff)[0]
            // is valid in every test and no second founder appears.
            if (company->staff->Count() == 0)
                Member("founder");
        }
        void TearDown() override
        {
            // The panel refers to the director and config of the world, so its reference is
            // dropped before the world is reset.
            panel = nullptr;
            world.reset();
            PanelFixture::TearDown();
        }

        // The panel with `buttons` command buttons under its layout.
        void MakePanel(int buttons = MainScreenPanel::kCommandCount)
        {
            // The panel is created inactive so that its fields and child objects can be filled in
            // first. Its wake-up then finds the buttons when the object is activated at the end of
            // this method.
            panel = NewPanel<MainScreenPanel>("MainScreen", false);
            const mrt::Ref<VE::GameObject> go = panel->get_gameObject();
            panel->runningGame = director;
            Game::ScreenServices::GivePanelItsRecords(panel, *director);
            // Set after the records are handed over, so the test's config and journal are what the
            // panel ends up with.
            panel->assetLookup = config;
            panel->commandActions = journal;
            panel->commandLayout = UiObject("CommandLayout", go);
            // The menu's rectangle is the transform of the layout object itself, so moving it
            // moves the command buttons parented below.
            panel->commandMenuRect = mrt::As<VE::RectTransform>(panel->commandLayout->get_transform());
            for (int i = 0; i < buttons; ++i)
            {
                // Pads the index to two digits, so 3 gives "Command03" and 12 gives "Command12",
                // and the names sort as text in the same order as the indices.
                const std::string name = std::string(i < 10 ? "Command0" : "Command") + std::to_string(i);
                const mrt::Ref<VE::GameObject> button = ButtonObject(name.c_str());
                button->get_transform()->SetParent(panel->commandLayout->get_transform(), false);
                button->AddComponent<VE::CanvasGroup>();
                button->AddComponent<ButtonWidget>();
                button->AddComponent<CommandButton>();
            }
            const mrt::Ref<VE::GameObject> decision = ButtonObject("DecisionButton");
            decision->get_transform()->SetParent(go->get_transform(), false);
            panel->decisionButton = decision->AddComponent<ButtonWidget>();
            panel->touchBlocker = UiObject("TouchBlocker", go)->AddComponent<Game::TouchBlocker>();
            panel->blur = UiObject("Blur", go)->AddComponent<Game::BackgroundBlur>();
            panel->savedNotice = UiObject("SavedNotice", go);
            panel->debugObject = UiObject("Debug", go);
            panel->debugText = UiObject("DebugText", go)->AddComponent<MTX_CanvasText>();
            // Activation comes last, and the frame after it lets the start-up work run before a
            // test looks at the panel.
            go->SetActive(true);
            Frame();
            // The lock is static and so shared by all button widgets; clearing it here keeps an
            // earlier lock from swallowing the first click.
            ButtonWidget::set_IsLocked(false);
        }
        // Looks at the button object's own active flag, not at its parents, so it tells which
        // commands were chosen and not whether the menu as a whole is visible. The index must be
        // one the panel holds.
        bool Shown(int index) { return panel->CommandAt(index)->get_gameObject()->get_activeSelf(); }
        // Walks the buttons from the lowest index up, so the result is in ascending order and can
        // be compared directly with a literal such as {0}.
        std::vector<int> ShownCommands()
        {
            std::vector<int> shown;
            for (int i = 0; i < panel->commandButtons->Count(); ++i)
                if (Shown(i))
                    shown.push_back(i);
            return shown;
        }
        // Clicks through the widget without a pointer or hit test. The shared lock is lifted
        // first, so when the journal stays empty after a tap, the lock is not the reason.
        void Tap(int index)
        {
            ButtonWidget::set_IsLocked(false);
            panel->CommandAt(index)->get_Button()->InvokeClick();
        }
        // Counts click sounds over everything played so far, so a caller takes the number before
        // an action and compares the difference.
        int Clicks() const
        {
            int n = 0;
            for (const std::string& s : sound->played)
                n += s == mrt::ToUtf8(mrt::Str(Game::ISoundService::kClickSound)) ? 1 : 0;
            return n;
        }
        // Appends to the company's staff and returns the same object, so a test can go on changing
        // it. The id is not checked against members already there.
        mrt::Ref<Game::Character> Member(const char* id, int32_t state = Game::StaffState::Idle)
        {
            auto member = mrt::New<Game::Character>();
            member->id = mrt::Str(id);
            member->state = state;
            member->condition = mrt::New<Game::CharacterCondition>();
            company->staff->Add(member);
            return member;
        }

        std::unique_ptr<DirectorTest::DirectorWorld> world;
        mrt::Ref<Game::GameDirector> director;
        mrt::Ref<Game::Company> company;
        // The same object the panel gets as its assetLookup, so a test can change a setting after
        // MakePanel and the panel sees it.
        mrt::Ref<Game::GameConfig> config;
        mrt::Ref<CommandJournal> journal;
        mrt::Ref<MainScreenPanel> panel;
    };

    TEST_F(MainScreenPanelTest, ACommandCountOtherThanSixteenIsAnErrorNamingSixteenAndThePanelGoesOn)
    {
        // Fifteen buttons have the indices 0 to 14, one short of kCommandCount.
        MakePanel(15);
        // The error has to name both the expected and the found number, and each must be logged
        // exactly once.
        EXPECT_EQ(CountWith(LogLevel::Error, "expected 16"), 1);
        EXPECT_EQ(CountWith(LogLevel::Error, "holds 15"), 1);
        EXPECT_EQ(panel->commandButtons->Count(), 15);
        EXPECT_FALSE(panel->get_DecisionButtonShown()) << "the wake-up goes on past the error";
    }

    TEST_F(MainScreenPanelTest, TheGarageMenuOffersTheFoundersCompanyCommandsPausesAndRunsTheTappedOne)
    {
        MakePanel();
        // The garage is office level 1. The expectations below depend on that level and on a
        // founder being present, so both are asserted before the menu opens.
        ASSERT_EQ(company->officeLevel, 1);
        ASSERT_GT(company->staff->Count(), 0) << "the world's company has its founder";
        panel->OpenCommandMenu(640.0f, 360.0f);
        ASSERT_TRUE(panel->get_IsCommandMenuOpen());
        EXPECT_TRUE(director->IsPausedByInterface);
        EXPECT_EQ(panel->selectedCharacter, (*company->staff)[0]) << "the garage's commands are the founder's";
        EXPECT_TRUE(Shown(1)) << "an idle company may start a new game";
        EXPECT_FALSE(Shown(7)) << "no office command in the garage";
        EXPECT_FALSE(Shown(12)) << "no staff details in the garage";
        EXPECT_FALSE(Shown(14)) << "the founder cannot be dismissed";
        EXPECT_TRUE(panel->touchBlocker->get_Enabled()) << "until the next frame";
        // Update is called by hand, which separates the two moments: opening the menu leaves the
        // touch blocker as it was, and the next update switches it off.
        panel->Update();
        EXPECT_FALSE(panel->touchBlocker->get_Enabled()) << "the office takes no drag while the menu is open";
        EXPECT_TRUE(panel->blur->get_IsBlurred());

        Tap(1);
        EXPECT_EQ(journal->heard, std::vector<std::string>{"main 1"});
    }

    // Engines are built between games once the development research is
    // done: the command shows with the other idle commands and runs as the
    // sixteenth.
    TEST_F(MainScreenPanelTest, TheEngineCommandShowsOnceTheDevelopmentResearchIsDoneAndTheCompanyIdle)
    {
        MakePanel();
        company->gameData = mrt::New<Game::GameDataRegistry>();
        // The research list is compared with this very item, so the same object is added to
        // `researched` below to count the research as done.
        company->gameData->AdvancedDevelopmentItem = mrt::New<Game::ResearchItem>();
        panel->OpenCommandMenu(640.0f, 360.0f);
        EXPECT_FALSE(Shown(15)) << "nothing to build an engine of yet";
        // Closing the menu and then calling ResumeGame(true) puts the director back into a running
        // state, so the next opening does not start from the pause of the last one.
        panel->CloseCommandMenuIfOpen();
        director->ResumeGame(true);
        company->researched->Add(company->gameData->AdvancedDevelopmentItem);
        panel->OpenCommandMenu(640.0f, 360.0f);
        EXPECT_TRUE(Shown(15));
        Tap(15);
        EXPECT_EQ(journal->heard, std::vector<std::string>{"main 15"});
        panel->CloseCommandMenuIfOpen();
        director->ResumeGame(true);
        // The research stays done here, so the creation step alone is what hides the command.
        director->CreationStep = 3;
        panel->OpenCommandMenu(640.0f, 360.0f);
        EXPECT_FALSE(Shown(15)) << "not while a game is being made";
    }

    // The main-commands controller goes to the shown buttons' animators in
    // the garage (the founder chosen), in a larger office with nobody under
    // the pointer, and with the work-mode commands; without controllers in
    // the settings the animators keep their own.
    TEST_F(MainScreenPanelTest, TheMenuGivesTheShownButtonsTheAnimatorOfItsMode)
    {
        using testing_controllers::ControllerInCode;
        ControllerInCode mainLook({}, {{"Appear"}}, {}, {});
        ControllerInCode memberLook({}, {{"Appear"}}, {}, {});
        AnimatorController* mainController = mainLook.Create("MainCommands");
        AnimatorController* memberController = memberLook.Create("CharacterCommands");
        ASSERT_TRUE(mainController && memberController);
        // The config fields hold managed references while the test creates native controllers, so
        // this fetches the scripting wrapper of the native object and casts it to the field's
        // type.
        const auto managed = [](AnimatorController* c) {
            return mrt::As<VE::RuntimeAnimatorController>(mrt::Ref<mrt::Object>(ScriptingWrapperForObject(c).Get()));
        };
        MakePanel();
        std::vector<Animator*> animators;
        for (int i = 0; i < panel->commandButtons->Count(); ++i)
        {
            const mrt::Ref<VE::Animator> animator = panel->CommandAt(i)->get_Button()->get_gameObject()->AddComponent<VE::Animator>();
            // Keeps the native animator behind each managed one, in button order, so that
            // controllers can be compared by native pointer.
            animators.push_back(static_cast<Animator*>(animator->GetCachedPtr()));
            ASSERT_NE(animators.back(), nullptr);
        }
        const auto controllerOf = [&](int i) { return animators[static_cast<size_t>(i)]->GetRuntimeAnimatorController(); };

        panel->OpenCommandMenu(640.0f, 360.0f);
        ASSERT_TRUE(Shown(1));
        EXPECT_EQ(controllerOf(1), nullptr) << "no controller in the settings: the animator keeps its own";
        // With the menu open this call only closes it. The test uses calls in pairs: the first
        // opens and is checked, the second closes.
        panel->OpenCommandMenu(640.0f, 360.0f);

        config->MainCommandsAnimator = managed(mainController);
        config->CharacterCommandsAnimator = managed(memberController);
        panel->OpenCommandMenu(640.0f, 360.0f);
        ASSERT_TRUE(panel->get_IsCommandMenuOpen());
        EXPECT_EQ(controllerOf(1), mainController) << "the garage's menu is the company's";
        EXPECT_EQ(controllerOf(7), nullptr) << "a hidden button is left alone";
        panel->OpenCommandMenu(640.0f, 360.0f);

        // A larger office with nobody under the pointer: still the company's commands.
        config->MainCommandsAnimator = managed(memberController);
        // Button 1 still carries mainController from the garage opening, so finding
        // memberController on the shown buttons means that this opening assigned the controller
        // afresh.
        company->officeLevel = 2;
        panel->OpenCommandMenu(640.0f, 360.0f);
        ASSERT_TRUE(panel->get_IsCommandMenuOpen());
        EXPECT_EQ(panel->selectedCharacter, nullptr);
        for (const int i : ShownCommands())
            EXPECT_EQ(controllerOf(i), memberController) << "button " << i;
        panel->OpenCommandMenu(640.0f, 360.0f);

        // The work-mode commands use the main-commands controller too.
        config->MainCommandsAnimator = managed(mainController);
        // A plain object is enough as a job, because the menu only needs the slot to be filled.
        // Together with work mode 0 it switches the menu to the mode commands.
        director->firstJob = mrt::New<mrt::Object>();
        company->progress->workMode = 0;
        panel->OpenCommandMenu(640.0f, 360.0f);
        ASSERT_TRUE(Shown(0));
        EXPECT_EQ(controllerOf(0), mainController);
        panel->OpenCommandMenu(640.0f, 360.0f);

        // The panel reference is released before the native controllers its animators used are
        // destroyed.
        panel = nullptr;
        DestroySingleObject(mainController);
        DestroySingleObject(memberController);
    }

    TEST_F(MainScreenPanelTest, ATapWhileOpenOnlyClosesTheMenuWithAClickAndTheGameResumed)
    {
        MakePanel();
        panel->OpenCommandMenu(640.0f, 360.0f);
        ASSERT_TRUE(panel->get_IsCommandMenuOpen());
        // Taken after the menu has opened, so a sound from the opening itself cannot be mistaken
        // for the closing click.
        const int clicks = Clicks();
        panel->OpenCommandMenu(100.0f, 100.0f);
        EXPECT_FALSE(panel->get_IsCommandMenuOpen()) << "no new menu at the new point";
        EXPECT_EQ(Clicks(), clicks + 1);
        EXPECT_FALSE(director->IsPausedByInterface);
        EXPECT_FALSE(panel->blur->get_IsBlurred());
        Tap(1);
        EXPECT_TRUE(journal->heard.empty()) << "a fading button no longer answers";
    }

    TEST_F(MainScreenPanelTest, WithNoCommandAvailableNothingOpensAndTheGameRuns)
    {
        MakePanel();
        // Both conditions are needed for an empty menu: step 3 removes the commands of an idle
        // company, and staff on vacation leaves nobody to give a command to.
        director->CreationStep = 3;
        for (const mrt::Ref<Game::Character>& member : *company->staff)
            member->state = Game::StaffState::Vacation;
        panel->OpenCommandMenu(640.0f, 360.0f);
        EXPECT_FALSE(panel->get_IsCommandMenuOpen());
        // Pausing for a menu that never appears would leave the player with a stopped game and
        // nothing to close, so the pause must depend on at least one command being available.
        EXPECT_FALSE(director->IsPausedByInterface);
        EXPECT_TRUE(ShownCommands().empty());
    }

    TEST_F(MainScreenPanelTest, TheDebugSwitchForEveryCommandShowsAndBindsAllSixteen)
    {
        // Two settings work together here: debug features must not be hidden, and every menu
        // button must be marked available.
        config->HideDebugFeatures = false;
        config->AllMenuButtonsAvailable = true;
        MakePanel();
        // Step 3 would normally hide commands such as 1 and 15, so seeing all sixteen shows that
        // the switch overrides the usual conditions.
        director->CreationStep = 3;
        panel->OpenCommandMenu(640.0f, 360.0f);
        EXPECT_EQ(ShownCommands().size(), 16u);
        // Command 14 is the one refused for the founder in the garage, so this tap also shows that
        // a button brought in by the switch is bound to its command.
        Tap(14);
        EXPECT_EQ(journal->heard, std::vector<std::string>{"main 14"});
        panel->CloseCommandMenuIfOpen();
        director->ResumeGame(true);

        // A running job leaves the offers out of its mode's menu, even here.
        company->progress->workMode = 0;
        director->firstJob = mrt::New<mrt::Object>();
        panel->OpenCommandMenu(640.0f, 360.0f);
        EXPECT_EQ(ShownCommands(), std::vector<int>{0});
    }

    TEST_F(MainScreenPanelTest, AnyWorkModeButOneOffersTheModeCommandsOfItsJobSlot)
    {
        struct Case
        {
            const char* what;
            // May hold no value at all, which is a case of its own and not the same as mode 0.
            mrt::Nullable<int32_t> mode;
            bool firstJob;
            bool secondJob;
            std::vector<int> shown;
            // Defaults to false, so only the row that needs offers on the board has to say so.
            bool offers = false;
        };
        // Mode 0 looks at the first job slot, and any other mode, including none, at the second. A
        // job in the slot gives command 0, and offers without a job give command 1. Row two has
        // mode 0 with a job only in the second slot: the first slot is empty and there are no
        // offers, so nothing is shown.
        const Case cases[] = {
            {"mode 0 with a job in the first slot", 0, true, false, {0}},
            {"mode 0 with a job only in the second slot", 0, false, true, {}},
            {"no mode uses the second slot", mrt::Nullable<int32_t>(), false, true, {0}},
            {"mode 2 with a job in its slot", 2, false, true, {0}},
            {"mode 0 with the board's offers of the mode and no job", 0, false, false, {1}, true},
        };
        MakePanel();
        const auto board = director->GetContractProviders();
        // Kept aside because the loop clears the provider for rows without offers and has to put
        // it back for the row with them.
        const mrt::Ref<Game::ContractProvider> work = board->WorkProvider;
        for (const Case& c : cases)
        {
            // The job list is offered while the director's board has offers of the mode.
            board->WorkProvider = c.offers ? work : nullptr;
            // The mode and both slots are written for every row, also with null, so no row
            // inherits a job from the one before.
            company->progress->workMode = c.mode;
            director->firstJob = c.firstJob ? mrt::New<mrt::Object>() : nullptr;
            director->secondJob = c.secondJob ? mrt::New<mrt::Object>() : nullptr;
            panel->OpenCommandMenu(640.0f, 360.0f);
            EXPECT_EQ(ShownCommands(), c.shown) << c.what;
            // For the row with no commands the menu never opened; the call then has nothing to
            // close, and the same clean-up serves all rows.
            panel->CloseCommandMenuIfOpen();
            director->ResumeGame(true);
        }
        company->progress->workMode = 0;
        director->firstJob = mrt::New<mrt::Object>();
        panel->OpenCommandMenu(640.0f, 360.0f);
        Tap(0);
        EXPECT_EQ(journal->heard, std::vector<std::string>{"mode 0"});
    }

    TEST_F(MainScreenPanelTest, AnOfficeTapOpensTheMenuOnlyPastTheGuardAfterTheStateBegan)
    {
        MakePanel();
        LocaTest::UseFrameworkScripts();
        const mrt::Ref<Game::UiStateHost> states = Game::UiStateHost::Create(panel, nullptr);
        ASSERT_TRUE(states);
        created.push_back(states->machine->get_gameObject()->GetInstanceID());
        Frame();
        ASSERT_TRUE(panel->get_gameObject()->get_activeSelf()) << "the main screen shows in the in-game state";
        // Goes through the tap handler and not straight to OpenCommandMenu, because the handler is
        // where the time since the state began is checked.
        panel->OnOfficeTapped();
        EXPECT_FALSE(panel->get_IsCommandMenuOpen()) << "within 0.1 s of the state's start";
        // 0.2 s is past the 0.1 s guard. The closing tap further down needs no wait, since the
        // guard counts from the start of the state and not from the last tap.
        TimedFrame(0.2);
        panel->OnOfficeTapped();
        EXPECT_TRUE(panel->get_IsCommandMenuOpen());
        panel->OnOfficeTapped();
        EXPECT_FALSE(panel->get_IsCommandMenuOpen()) << "the next tap closes it";
    }

    TEST_F(MainScreenPanelTest, TheOfferButtonCarriesTheOfferValueInShortFormUntilItExpires)
    {
        // The {0} is the place for the value; without it in the text the caption could not contain
        // the number looked for below.
        DirectorTest::SetText(u"command_accept_offer", "Take the offer ({0})");
        MakePanel();
        company->progress->offer = mrt::New<Game::WorkOffer>();
        company->progress->offer->offerValue = 25000;
        company->progress->offer->offerExpiry = 5000;
        // At 1000 the offer that ends at 5000 is still open. The later check sets the clock to
        // exactly 5000 and expects it gone, so the expiry time itself no longer counts as valid.
        director->ElapsedGameMs = 1000;
        panel->OpenCommandMenu(640.0f, 360.0f);
        ASSERT_TRUE(Shown(9));
        const std::string caption = mrt::ToUtf8(panel->CommandAt(9)->get_Button()->get_label()->get_Text());
        // Compares with the output of ShortNumber, so the test holds whatever short form that
        // function chooses for 25000.
        EXPECT_NE(caption.find(mrt::ToUtf8(Game::TextFormat::ShortNumber(25000))), std::string::npos) << caption;
        panel->CloseCommandMenuIfOpen();
        director->ResumeGame(true);

        director->ElapsedGameMs = 5000;
        panel->OpenCommandMenu(640.0f, 360.0f);
        EXPECT_FALSE(Shown(9)) << "an expired offer is gone";
    }

    TEST_F(MainScreenPanelTest, ABlockingSideBarOrAnOpenDialogKeepsTheMenuShut)
    {
        MakePanel();
        const mrt::Ref<Game::SideNotificationBar> bar = NewPanel<Game::SideNotificationBar>("SideBar", false);
        panel->sideNotificationBar = bar;
        bar->set_IsBlocking(true);
        panel->OpenCommandMenu(640.0f, 360.0f);
        EXPECT_FALSE(panel->get_IsCommandMenuOpen());
        EXPECT_EQ(CountWith(LogLevel::Warning, "side notification bar"), 1);
        // The bar is released before the debug switch is set, so the second refusal can only come
        // from the debug panel.
        bar->set_IsBlocking(false);

        root->set_ShowDebugGui(true);
        panel->OpenCommandMenu(640.0f, 360.0f);
        EXPECT_FALSE(panel->get_IsCommandMenuOpen()) << "the debug panel takes the tap";
        root->set_ShowDebugGui(false);
        bar->get_gameObject()->SetActive(false);
    }

    TEST_F(MainScreenPanelTest, TheBackKeyClosesTheOpenMenuAndResumesInsteadOfGoingBack)
    {
        MakePanel();
        panel->OpenCommandMenu(640.0f, 360.0f);
        ASSERT_TRUE(director->IsPausedByInterface);
        PressBack(*panel);
        // The key press alone has to close the menu and lift the pause; the test makes no
        // ResumeGame call to help it.
        EXPECT_FALSE(panel->get_IsCommandMenuOpen());
        EXPECT_FALSE(director->IsPausedByInterface);
        EXPECT_TRUE(journal->heard.empty());
    }

    TEST_F(MainScreenPanelTest, TheBackKeyAnswersTheOpenCancelJobQuestionAsADecline)
    {
        MakePanel();
        const mrt::Ref<Game::NotificationDialog> dialog = NewPanel<Game::NotificationDialog>("NotificationDialog", false);
        dialog->root = UiObject("Root", dialog->get_gameObject());
        dialog->get_gameObject()->SetActive(true);
        Frame();
        panel->notificationDialog = dialog;
        dialog->SetShown(true);
        ASSERT_TRUE(dialog->get_IsShown());

        PressBack(*panel);
        EXPECT_TRUE(journal->heard.empty()) << "a question the panel did not ask is not its to answer";
        EXPECT_TRUE(dialog->get_IsShown());

        // An open dialog is not enough for the panel to answer it. This flag marks the question as
        // the panel's own, and only then does the back key send a decline and close the dialog.
        panel->cancelJobQuestionOpen = true;
        PressBack(*panel);
        EXPECT_EQ(journal->heard, std::vector<std::string>{"declined"});
        EXPECT_FALSE(dialog->get_IsShown());
    }

    TEST_F(MainScreenPanelTest, TheDecisionButtonFollowsTheProjectAndPlaysItsSoundOnlyWhenAsked)
    {
        MakePanel();
        const mrt::Ref<Game::GameProject> project = mrt::New<Game::GameProject>();
        company->currentProject = project;
        // A new project may already bring its details, so they are created only when absent.
        if (!project->details)
            project->details = mrt::New<Game::GameProjectDetails>();
        project->details->decisionAvailable = true;
        const std::string decisionSound = mrt::ToUtf8(mrt::Str(MainScreenPanel::kDecisionSound));
        auto sounds = [&] {
            int n = 0;
            for (const std::string& s : sound->played)
                n += s == decisionSound ? 1 : 0;
            return n;
        };
        // The argument forces the sound. Without it the sound goes with a change of state: hidden
        // to shown gives 1, the repeated call leaves it at 1, and the forced call makes it 2.
        panel->RefreshDecisionButton(false);
        EXPECT_TRUE(panel->get_DecisionButtonShown());
        EXPECT_EQ(sounds(), 1);
        panel->RefreshDecisionButton(false);
        EXPECT_EQ(sounds(), 1) << "an unchanged state plays nothing";
        panel->RefreshDecisionButton(true);
        EXPECT_EQ(sounds(), 2) << "a forced refresh plays it again";

        panel->OpenCommandMenu(640.0f, 360.0f);
        panel->OnDecisionButtonClicked();
        EXPECT_TRUE(panel->get_DecisionButtonShown()) << "not while the menu is open";
        EXPECT_FALSE(project->details->decisionOpened);
        panel->CloseCommandMenuIfOpen();

        // The click is expected to write progress into this state object, so it has to exist
        // before the click that counts.
        director->DecisionState = mrt::New<Game::DecisionState>();
        panel->OnDecisionButtonClicked();
        EXPECT_FALSE(panel->get_DecisionButtonShown());
        EXPECT_TRUE(project->details->decisionOpened);
        EXPECT_DOUBLE_EQ(director->DecisionState->progress, 1.0);

        // Opening the decision hides the button only until the next refresh: decisionAvailable is
        // still true and decisionTaken still false, so it returns. Once decisionTaken is set, a
        // refresh hides it for good.
        panel->RefreshDecisionButton(false);
        ASSERT_TRUE(panel->get_DecisionButtonShown());
        project->details->decisionTaken = true;
        panel->RefreshDecisionButton(false);
        EXPECT_FALSE(panel->get_DecisionButtonShown()) << "a taken decision hides it, whatever is available";
    }

    TEST_F(MainScreenPanelTest, WithTheDebugSwitchTheDebugTextShowsButHiddenDebugFeaturesStayHidden)
    {
        MakePanel();
        // The text follows this switch alone, while the debug object also needs HideDebugFeatures
        // to be false. The steps go through switch on with features hidden, switch on with
        // features allowed, and switch off.
        root->set_ShowDebugGui(true);
        panel->Update();
        EXPECT_TRUE(panel->debugText->get_gameObject()->get_activeSelf());
        EXPECT_FALSE(panel->debugObject->get_activeSelf());
        config->HideDebugFeatures = false;
        panel->Update();
        EXPECT_TRUE(panel->debugObject->get_activeSelf());
        root->set_ShowDebugGui(false);
        panel->Update();
        EXPECT_FALSE(panel->debugText->get_gameObject()->get_activeSelf());
        EXPECT_FALSE(panel->debugObject->get_activeSelf());
    }

    TEST_F(MainScreenPanelTest, ClampingMovesTheMenuBackInsideTheScreen)
    {
        MakePanel();
        panel->commandMenuRect->set_sizeDelta(VE::Vector2(400.0f, 200.0f));
        // Positions are measured from the screen centre. With 1280 by 720 and a menu of 400 by
        // 200, x may reach 640 - 200 = 440 and y 360 - 100 = 260 either way. So 600 becomes 440,
        // and (-900, -400) becomes (-440, -260), while a position inside stays as it is.
        const std::pair<VE::Vector2, VE::Vector2> cases[] = {
            {{0.0f, 0.0f}, {0.0f, 0.0f}},
            {{600.0f, 0.0f}, {440.0f, 0.0f}},
            {{-900.0f, -400.0f}, {-440.0f, -260.0f}},
        };
        for (const auto& [from, to] : cases)
        {
            panel->commandMenuRect->set_anchoredPosition(from);
            Game::StaticHelpers::ClampIntoScreen(panel->commandMenuRect, 1280.0f, 720.0f);
            EXPECT_FLOAT_EQ(panel->commandMenuRect->get_anchoredPosition().x, to.x);
            EXPECT_FLOAT_EQ(panel->commandMenuRect->get_anchoredPosition().y, to.y);
        }
    }
}

namespace MainScreenPanelTestsFile
{
    // The screen's installer hands the main screen what its menu and its
    // commands work on, the root's own figure registry going first; once the
    // game is gone its running work reads as nothing running and starts nothing.
    TEST_F(MainScreenPanelTest, TheInstallerHandsTheRunningWorkAndAGoneGameStartsNothing)
    {
        director->StaffActions = mrt::New<Game::StaffActionCatalog>();
        director->Views = mrt::New<Game::NoViews>();
        auto fresh = NewPanel<MainScreenPanel>("Handed", false);
        fresh->appRoot = Game::AppRoot::Get();
        const mrt::Ref<Game::IViewRegistry> rootViews = fresh->appRoot->viewRegistry;
        // With no registry on the root, the installer falls back to the director's Views. The old
        // value was saved above and is put back once both cases are checked.
        fresh->appRoot->viewRegistry = nullptr;
        Game::ScreenServices::GivePanelItsRecords(fresh, *director);
        ASSERT_TRUE(fresh->officeCommands);
        EXPECT_EQ(fresh->contractBoard.Get(), director->GetContractBoard().Get());
        EXPECT_EQ(fresh->gamePick.Get(), director->GamePick.Get());
        EXPECT_EQ(fresh->pending.Get(), director->Pending.Get());
        EXPECT_EQ(fresh->staffActions.Get(), director->StaffActions.Get());
        EXPECT_EQ(fresh->viewRegistry.Get(), director->Views.Get());
        const auto own = mrt::New<Game::NoViews>();
        fresh->appRoot->viewRegistry = own;
        // The first call filled this field, so it is emptied to show that the second call leaves
        // it alone when the root has a registry.
        fresh->viewRegistry = nullptr;
        Game::ScreenServices::GivePanelItsRecords(fresh, *director);
        EXPECT_FALSE(fresh->viewRegistry) << "the root's registry is taken at wake-up";
        fresh->appRoot->viewRegistry = rootViews;

        mrt::Ref<Game::IOfficeCommands> work = Game::OfficeCommandsOf(director.Get());
        director->GameRandomValue = 7.0;
        director->firstJob = mrt::New<mrt::Object>();
        EXPECT_EQ(work->GetLoadStamp(), 7.0);
        // True asks for the first job slot and false for the second; only the first is filled
        // here.
        EXPECT_TRUE(work->GetRunningJob(true));
        EXPECT_FALSE(work->GetRunningJob(false));
        director->UiState = nullptr;
        work->SetSelectedMemberId(mrt::Str("m1"));
        ASSERT_TRUE(director->UiState) << "a game without an interface state gets one";
        EXPECT_EQ(mrt::ToUtf8(work->GetSelectedMemberId()), "m1");

        auto gone = mrt::New<Game::GameDirector>();
        // The slot is filled so that a null answer later comes from the missing game and not from
        // an empty slot.
        gone->firstJob = mrt::New<mrt::Object>();
        work = Game::OfficeCommandsOf(gone.Get());
        // This was the test's only reference. The commands were made from a plain pointer and must
        // not keep the director alive, so from here they have to answer without one.
        gone = nullptr;
        EXPECT_FALSE(work->IsFreeForNewWork());
        EXPECT_FALSE(work->GetRunningJob(true));
        EXPECT_FALSE(work->GetSelectedMemberId());
        EXPECT_EQ(work->GetLoadStamp(), 0.0);
        // These calls have no result to compare; it is enough that they return without touching
        // the director that is gone.
        work->SetCreationStep(2);
        work->CancelJob(mrt::New<mrt::Object>());
        work->ShowDueNotifications();
        // A null director gives no commands object at all, unlike a director that disappears
        // later, whose commands object remains and answers with empty values.
        EXPECT_FALSE(Game::OfficeCommandsOf(nullptr));
    }
}
