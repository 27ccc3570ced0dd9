/*
 * Drives a real MainMenuPanel on a test director and checks what its actions leave in the save
 * store, the pause flag, the state machine, the clipboard and the broadcast service. The fixture
 * makes the panel asleep, hands it fakes and widgets, binds it to a state machine and then wakes
 * it. Tests act through the panel's own handlers or through button clicks and read the fakes back.
 * The buttons follow a page some frames late, so frames must be stepped between opening the menu
 * and looking at them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/JsonSerializer/JsonSerializer.h"
#include "game/flow/DirectorRecord.h"
#include "game/flow/DirectorSeams.h"
#include "game/flow/AppRoot.h"
#include "game/flow/GameDirector.h"
#include "game/flow/Tests/DirectorTestSupport.h"
#include "game/foundation/core/TimedRoutines.h"
#include "game/model/company/Company.h"
#include "game/model/root/ScreenRecordingService.h"
#include "game/services/ServiceDefaults.h"
#include "game/ui/ScreenServices.h"
#include "game/ui/UiStateTable.h"
#include "game/ui/UiStates.h"
#include "game/ui/panels/MainMenuPanel.h"
#include "game/ui/panels/Tests/ScreenPanelSupport.h"
#include "managed/engine/PlayerPrefs.h"
#include "managed/common-framework/Flow/AppStateMachine.h"
#include "managed/common-framework/Localization/Tests/LocalizationTestSupport.h"

namespace MainMenuPanelTestsFile
{
    using namespace ScreenPanelTest;
    using Game::MainMenuPanel;

    // Counts the copies and drops the text, so a test can prove how often the panel copied but not
    // what.
    class CountingClipboard final : public Game::IClipboard
    {
        MRT_CLASS(CountingClipboard, Game::IClipboard)
    public:
        int copies = 0;
        void SetText(const mrt::Ref<mrt::String>&) override { ++copies; }
    };

    // Keeps the calls in order and answers nothing by itself. Starting or stopping leaves
    // broadcasting as it was, so a test sets that flag by hand and plays the service's reply with
    // ServiceChosen or ServiceFailed.
    class FakeBroadcast final : public Game::IBroadcastService
    {
        MRT_CLASS(FakeBroadcast, Game::IBroadcastService)
    public:
        bool broadcasting = false;
        std::vector<std::string> calls;
        bool get_IsAvailable() override { return true; }
        bool get_IsBroadcasting() override { return broadcasting; }
        void StopBroadcast() override { calls.push_back("stop"); }
        void StartBroadcast() override { calls.push_back("start"); }
        void SelectBroadcastService() override { calls.push_back("select"); }
    };

    class MainMenuPanelTest : public PanelFixture
    {
    protected:
        void SetUp() override
        {
            // The static initialiser runs once in the test program, although SetUp runs before
            // each test. It stands ahead of the first mrt::New of either type.
            static const bool s_Registered = [] {
                mrt::Assembly* game = mrt::Registry::Get().FindAssembly(Game::kGameAssembly);
                game->Register<CountingClipboard>("MainMenuPanelTest", "CountingClipboard");
                game->Register<FakeBroadcast>("MainMenuPanelTest", "FakeBroadcast");
                return true;
            }();
            (void)s_Registered;
            PanelFixture::SetUp();
            LocaTest::UseFrameworkScripts();
            // The manual clock goes in before the world is made and comes out after the world is
            // gone, so the world never lives under another clock.
            DirectorTest::ManualClock::Install();
            world = std::make_unique<DirectorTest::DirectorWorld>();
            store = mrt::New<Game::MemorySaveStore>();
            // The store is set and the interface cleared before NewGame, so the new game already
            // works against the memory store.
            director().Saves = store;
            director().Ui = nullptr;
            director().NewGame();
            director().CreationStep = 1;
            // Without a slot name the save button has to stay disabled. Tests that want to save
            // give the company a label first.
            director().Company->label = nullptr;
            clipboard = mrt::New<CountingClipboard>();
            director().Clipboard = clipboard;
            // Kept so that TearDown can put it back; otherwise the root would go on holding this
            // test's director after the test.
            savedDirector = root->Director;
            root->Director = world->director;
            root->set_EndDialogActive(false);

            broadcast = mrt::New<FakeBroadcast>();
            menu = NewPanel<MainMenuPanel>("Main Menu", false);
            Game::ScreenServices::GivePanelItsRecords(menu, director());
            const mrt::Ref<VE::GameObject> go = menu->get_gameObject();
            menu->broadcast = broadcast;
            // The list counts from zero and the names from one: Page1 is at index 0 and Page8 at
            // index 7.
            for (int i = 1; i <= 8; ++i)
                menu->pages->Add(UiObject(("Page" + std::to_string(i)).c_str(), go));
            menu->menuRoot = UiObject("MenuRoot", go);
            menu->popup = UiObject("Popup", go);
            menu->continueButton = ButtonIn(go, "ContinueButton");
            menu->saveButton = ButtonIn(go, "SaveButton");
            menu->loadButton = ButtonIn(go, "LoadButton");
            menu->streamButton = ButtonIn(go, "StreamButton");
            // Bound before it wakes, as the screen's host binds it.
            machine = TallowinCommonCore::AppStateMachine::Create(mrt::Str("UI"), Game::CreateUiStates(), mrt::Str(Game::UiStateNames::InGame));
            // The panel is bound to the first state of the table, while the machine starts in
            // InGame. Tests that need another state change to it and step a frame.
            menu->BindToState(machine, false, (*machine->get_States())[0]);
            go->SetActive(true);
            Frame();
        }
        void TearDown() override
        {
            // Lets frame delays that a test has started run out while the menu and the world still
            // exist. Left waiting, they would come due in a later test.
            for (int i = 0; i < 3; ++i)
                Game::AppRoot::StepFrameDelays();
            root->Director = savedDirector;
            root->set_EndDialogActive(false);
            menu = nullptr;
            machine = nullptr;
            world.reset();
            DirectorTest::ManualClock::Uninstall();
            PanelFixture::TearDown();
        }
        Game::GameDirector& director() { return *world->director; }
        // The menu opens at its home page; the buttons follow two frames later.
        void Open()
        {
            menu->OnShown(nullptr);
            // A delay of two frames counts from the frame after the current one, so it takes a
            // third step to come due.
            for (int i = 0; i < 3; ++i)
                RootFrame();
        }
        // Puts only the slot's summary among the store's values. The saved game itself would be in
        // store->slots, which stays untouched, so an entry there later proves that the panel
        // saved.
        void AddSlot(const char* key)
        {
            auto summary = mrt::New<Game::SlotSummary>();
            summary->slot = mrt::Str(key);
            summary->saveTime = 100;
            store->values[key] = jsonser::JsonConvert::SerializeObject(summary)->ToUtf8();
        }
        void Click(const mrt::Ref<Game::ButtonWidget>& button)
        {
            // The lock is static and shared by the buttons. Clearing it keeps an earlier click
            // from deciding what this one does.
            Game::ButtonWidget::set_IsLocked(false);
            button->InvokeClick();
        }
        std::string State() { return mrt::ToUtf8(machine->get_CurrentStateName()); }

        std::unique_ptr<DirectorTest::DirectorWorld> world;
        mrt::Ref<Game::MemorySaveStore> store;
        mrt::Ref<CountingClipboard> clipboard;
        mrt::Ref<Game::IGameSession> savedDirector;
        mrt::Ref<FakeBroadcast> broadcast;
        mrt::Ref<MainMenuPanel> menu;
        mrt::Ref<TallowinCommonCore::AppStateMachine> machine;
    };

    // Opens the same menu three times: without saves or slot name, then with both while the end
    // dialog is up, then with both and no dialog. Continue and load follow the saves; save needs
    // the slot name and no end dialog.
    TEST_F(MainMenuPanelTest, TheHomeButtonsFollowTheCompanysSlotAndTheSaves)
    {
        Open();
        EXPECT_FALSE(menu->continueButton->get_gameObject()->get_activeSelf()) << "no saves: nothing to continue";
        EXPECT_FALSE(menu->loadButton->IsInteractable());
        EXPECT_FALSE(menu->saveButton->IsInteractable()) << "no slot name";
        EXPECT_TRUE(director().IsPausedByInterface) << "the menu pauses the game";

        AddSlot("1");
        director().Company->label = mrt::Str("1");
        // The flag is up only while Open runs. The save button is still disabled after the flag is
        // cleared, so its state is worked out when the page appears and not again until the next
        // Open.
        root->set_EndDialogActive(true);
        Open();
        root->set_EndDialogActive(false);
        EXPECT_TRUE(menu->continueButton->get_gameObject()->get_activeSelf());
        EXPECT_TRUE(menu->continueButton->IsInteractable());
        EXPECT_TRUE(menu->loadButton->IsInteractable());
        EXPECT_FALSE(menu->saveButton->IsInteractable()) << "the end dialog ran when the home page appeared";

        Open();
        EXPECT_TRUE(menu->saveButton->IsInteractable());
    }

    TEST_F(MainMenuPanelTest, ADisabledButtonShakesAndDoesNothingElse)
    {
        Open();
        // InGame, the machine's first state, is also where a successful save ends, so staying
        // there would prove nothing. From Title a wrong move can be seen.
        machine->ChangeState(mrt::Str(Game::UiStateNames::Title), nullptr);
        Frame();
        for (const mrt::Ref<Game::ButtonWidget>& button : {menu->continueButton, menu->saveButton, menu->loadButton})
        {
            // Without saves the home page hides the continue button, so it is shown by force to be
            // clicked while disabled.
            button->get_gameObject()->SetActive(true);
            // Read anew for each button, so the check asks for exactly one more shake whatever is
            // still running.
            const size_t shaking = Game::TimedRoutines::ShakingTransforms()->Count();
            Click(button);
            EXPECT_EQ(Game::TimedRoutines::ShakingTransforms()->Count(), static_cast<int32_t>(shaking) + 1);
            EXPECT_EQ(State(), "Title") << "the menu stays";
            for (int i = 0; i < 10; ++i)
                TimedFrame(0.1);
        }
        EXPECT_TRUE(store->slots.empty());
    }

    TEST_F(MainMenuPanelTest, SaveWritesTheCompanysSlotAndClosesTheMenu)
    {
        AddSlot("2");
        director().Company->label = mrt::Str("2");
        // Starting from MainMenu makes the InGame at the end a change that the save brought about.
        machine->ChangeState(mrt::Str(Game::UiStateNames::MainMenu), nullptr);
        Frame();
        Open();
        // Stops the test here if the button is disabled, since the click would then only shake it
        // and the checks below would mislead.
        ASSERT_TRUE(menu->saveButton->IsInteractable());
        Click(menu->saveButton);
        Frame();
        EXPECT_EQ(store->slots.count("2"), 1u);
        EXPECT_EQ(State(), "InGame");
    }

    // Closing from a settings page sends the settings to the cloud copy too;
    // from any other page nothing is written.
    TEST_F(MainMenuPanelTest, ClosingFromTheSettingsPagesFlushesWithTheUpload)
    {
        struct Case
        {
            // Counts from zero, while ShowPage counts from one: Case{5, 1} opens page 6 and
            // expects one upload.
            int32_t page;
            int uploads;
        };
        for (const Case& c : {Case{1, 1}, Case{5, 1}, Case{3, 0}})
        {
            SCOPED_TRACE(c.page);
            // The store serves all three rounds, so its counters go back to zero before each.
            store->flushes = store->uploads = 0;
            machine->ChangeState(mrt::Str(Game::UiStateNames::MainMenu), nullptr);
            Frame();
            Open();
            menu->ShowPage(c.page + 1);
            menu->OnCloseClicked();
            EXPECT_EQ(store->uploads, c.uploads);
            EXPECT_EQ(store->flushes, c.uploads);
        }
    }

    // The automatic sign-in comes back, and the cloud copy is fetched, only
    // once a sign-in by hand has worked: not when it is asked for, not on a failure.
    TEST_F(MainMenuPanelTest, TheSignInKeepsTheOptOutUntilItsResultAndOnlyASuccessClearsIt)
    {
        const mrt::Ref<mrt::String> optOut = mrt::Str("signInOptOut");
        for (const bool success : {false, true})
        {
            SCOPED_TRACE(success);
            // Set again in each round, so the success round does not lean on what the failure
            // round left.
            VezozEngine::PlayerPrefs::SetInt(optOut, 1);
            store->cloudFetches = 0;
            root->SignInState = 2;
            // The result is laid down before the click but arrives only with Deliver. The check in
            // between therefore sees the panel while it is still waiting.
            root->SignInService->result = success;
            menu->OnSignInClicked();
            EXPECT_EQ(VezozEngine::PlayerPrefs::GetInt(optOut, 0), 1) << "nothing changes before the result";
            root->SignInService->Deliver();
            EXPECT_EQ(VezozEngine::PlayerPrefs::GetInt(optOut, 0), success ? 0 : 1);
            EXPECT_EQ(store->cloudFetches, success ? 1 : 0);
        }
        // Preferences outlive the fixture, so the key is removed for the tests that follow.
        VezozEngine::PlayerPrefs::DeleteKey(optOut);
    }

    TEST_F(MainMenuPanelTest, ThreeFingersHeldOverFiveSecondsCopyTheDiagnosticsOncePerOpening)
    {
        Open();
        // The second argument is the time passed. Two holds of 4 seconds make 8, yet nothing is
        // copied, because the step with two fingers sends the count back to zero.
        menu->UpdateHold(3, 4.0f);
        menu->UpdateHold(2, 0.1f);
        menu->UpdateHold(3, 4.0f);
        EXPECT_EQ(clipboard->copies, 0) << "lifting a finger starts the hold again";
        // A fourth finger does not break the hold: 4.0 + 1.1 = 5.1 seconds, just over the limit.
        menu->UpdateHold(4, 1.1f);
        EXPECT_EQ(clipboard->copies, 1);
        // Neither holding on for 10 seconds nor a fresh hold of 5.1 copies again; the Open below
        // is what arms it once more.
        menu->UpdateHold(3, 10.0f);
        menu->UpdateHold(1, 0.1f);
        menu->UpdateHold(3, 5.1f);
        EXPECT_EQ(clipboard->copies, 1) << "once per opening";
        Open();
        menu->UpdateHold(3, 5.1f);
        EXPECT_EQ(clipboard->copies, 2);
    }

    TEST_F(MainMenuPanelTest, BackLeavesASubPageOfPageTwoForPageTwoAndEveryOtherPageForHome)
    {
        Open();
        menu->popup->SetActive(true);
        PressBack(*menu);
        EXPECT_FALSE(menu->popup->get_activeSelf()) << "at home the key only closes the popup";
        EXPECT_TRUE(menu->get_IsHomeShown());
        // Both columns count from one. Page 6 leads to 2, which is currentPage 1 and index 1 in
        // the list; page 2 itself leads home.
        const struct
        {
            int32_t page;
            int32_t after;
        } cases[] = {{6, 2}, {7, 2}, {3, 1}, {8, 1}, {2, 1}};
        for (const auto& c : cases)
        {
            menu->ShowPage(c.page);
            PressBack(*menu);
            EXPECT_EQ(menu->currentPage + 1, c.after) << "from page " << c.page;
            EXPECT_TRUE((*menu->pages)[c.after - 1]->get_activeSelf());
        }
    }

    TEST_F(MainMenuPanelTest, TheStatisticsPagesRaiseTheFrameRate)
    {
        Open();
        // Going through the pages in order also covers the way out: from page 5 to page 6 the mode
        // must fall from 1 back to 0.
        for (int32_t page = 1; page <= 8; ++page)
        {
            menu->ShowPage(page);
            EXPECT_EQ(root->FrameRateMode, page == 4 || page == 5 ? 1 : 0) << "page " << page;
        }
    }

    TEST_F(MainMenuPanelTest, TheStreamButtonStopsABroadcastOrPausesUntilTheServiceIsChosen)
    {
        Open();
        // Opening the menu has paused the game. Resuming first means that a pause seen below comes
        // from the stream button.
        director().ResumeGame(true);
        broadcast->broadcasting = true;
        Click(menu->streamButton);
        EXPECT_EQ(broadcast->calls, std::vector<std::string>{"stop"});
        EXPECT_FALSE(director().IsPausedByInterface);

        broadcast->calls.clear();
        broadcast->broadcasting = false;
        Click(menu->streamButton);
        EXPECT_EQ(broadcast->calls, std::vector<std::string>{"select"});
        EXPECT_TRUE(director().IsPausedByInterface);
        // Plays the service's reply: the pause ends and the start follows the selection.
        broadcast->ServiceChosen();
        EXPECT_FALSE(director().IsPausedByInterface);
        EXPECT_EQ(broadcast->calls, (std::vector<std::string>{"select", "start"}));

        // The fake still reports no broadcast after its start, so this click asks for the service
        // again and pauses, ready for the failure below.
        Click(menu->streamButton);
        EXPECT_TRUE(director().IsPausedByInterface);
        broadcast->ServiceFailed(3);
        EXPECT_FALSE(director().IsPausedByInterface);
    }
}

namespace MainMenuPanelTestsFile
{
    // The home page's captions follow the language: a changed text shows
    // at the next language change, the stream button's with them.
    TEST_F(MainMenuPanelTest, TheHomeCaptionsComeFromTheLanguageTable)
    {
        // The position in kCaptionKeys ties a text to its button: index 2 is save and index 0
        // continue. A new order there would move captions to other buttons.
        DirectorTest::SetText(Game::MainMenuPanel::kCaptionKeys[2], "Sichern");
        DirectorTest::SetText(Game::MainMenuPanel::kCaptionKeys[0], "Weiter");
        // No broadcast is running in the fake, so the stream button takes its start caption.
        DirectorTest::SetText(Game::MainMenuPanel::kStartBroadcastKey, "Senden");
        menu->OnLanguageChanged();
        const auto caption = [](const mrt::Ref<Game::ButtonWidget>& b) {
            return mrt::ToUtf8(b->get_gameObject()->GetComponentInChildren<MTX_CanvasText>()->get_Text());
        };
        EXPECT_EQ(caption(menu->saveButton), "Sichern");
        EXPECT_EQ(caption(menu->continueButton), "Weiter");
        EXPECT_EQ(caption(menu->streamButton), "Senden");
    }
}
