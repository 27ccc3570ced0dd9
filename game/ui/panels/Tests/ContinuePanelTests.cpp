#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/flow/DirectorRecord.h"
#include "game/flow/GameDirector.h"
#include "game/foundation/core/StaticHelpers.h"
#include "managed/common-framework/Localization/Tests/LocalizationTestSupport.h"
#include "game/model/data/SaveStore.h"
#include "game/model/root/PlatformAccount.h"
#include "game/ui/ScreenServices.h"
#include "game/ui/UiStateTable.h"
#include "game/ui/UiStates.h"
#include "game/ui/panels/ContinuePanel.h"
#include "game/ui/panels/DialogPanel.h"
#include "game/ui/panels/OverlayPanel.h"
#include "game/ui/panels/Tests/ScreenPanelSupport.h"
#include "managed/common-framework/Flow/AppStateMachine.h"
#include "Platform/JsonSerializer/JsonSerializer.h"

namespace ContinuePanelTestsFile
{
    using namespace ScreenPanelTest;
    using Game::ContinuePanel;
    using TallowinCommonCore::LogLevel;

    std::string U(const mrt::Ref<mrt::String>& s) { return s ? s->ToUtf8() : std::string("<null>"); }

    // Slot summaries by key; loads and cloud fetches are recorded and held.
    class HeldStore final : public Game::ISaveStore
    {
        MRT_CLASS(HeldStore, Game::ISaveStore)
    public:
        std::map<std::string, std::string> values;
        std::vector<std::string> loads;
        std::vector<mrt::Function<void()>> fetches;
        void LoadSlot(const mrt::Ref<mrt::String>&, LoadDone) override {}
        void SaveSlot(const mrt::Ref<mrt::String>&, const mrt::Ref<mrt::String>&, SaveDone) override {}
        void LoadSlot(const mrt::Ref<mrt::String>& slot, SlotLoaded, mrt::Function<void(mrt::Ref<mrt::String>)>, int32_t, bool) override
        {
            loads.push_back(U(slot));
        }
        void Flush() override {}
        bool GetBool(const mrt::Ref<mrt::String>&, bool fallback) override { return fallback; }
        void SetBool(const mrt::Ref<mrt::String>&, bool) override {}
        mrt::Ref<Game::TutorialRecord> GetTutorialRecord() override { return nullptr; }
        void SavePersistentData() override {}
        mrt::Ref<mrt::String> Read(const mrt::Ref<mrt::String>& key) override
        {
            const auto it = values.find(U(key));
            return it == values.end() ? nullptr : mrt::Str(it->second);
        }
        void FetchCloud(const mrt::Function<void()>& done) override { fetches.push_back(done); }

        void AddSlot(const char* key, const char* company, double saveTime)
        {
            auto summary = mrt::New<Game::SlotSummary>();
            summary->slot = mrt::Str(key);
            summary->companyName = mrt::Str(company);
            summary->saveTime = saveTime;
            values[key] = U(jsonser::JsonConvert::SerializeObject(summary));
        }
    };

    class SwitchedAccount final : public Game::IPlatformAccount
    {
        MRT_CLASS(SwitchedAccount, Game::IPlatformAccount)
    public:
        bool signedIn = false;
        mrt::Ref<mrt::String> GetPlayerAlias() override { return nullptr; }
        bool IsSignedIn() override { return signedIn; }
    };

    class ContinuePanelTest : public PanelFixture
    {
    protected:
        void SetUp() override
        {
            static const bool s_Registered = [] {
                mrt::Assembly* game = mrt::Registry::Get().FindAssembly(Game::kGameAssembly);
                game->Register<HeldStore>("ContinuePanelTest", "HeldStore");
                game->Register<SwitchedAccount>("ContinuePanelTest", "SwitchedAccount");
                return true;
            }();
            (void)s_Registered;
            PanelFixture::SetUp();
            savedSignIn = root->SignInState;
            savedItself = root->continueStartupItself;
            root->SignInState = 0;

            dialog = NewPanel<Game::DialogPanel>("Dialog", false);
            const mrt::Ref<VE::GameObject> dialogObject = dialog->get_gameObject();
            dialog->root = UiObject("Root", dialogObject);
            dialog->firstButton = ButtonIn(dialog->root, "FirstButton");
            dialog->secondButton = ButtonIn(dialog->root, "SecondButton");
            dialogObject->SetActive(true);
            host->Register(dialog, mrt::TypeOf<Game::DialogPanel>::Get());
            overlay = NewPanel<Game::OverlayPanel>("Overlay");
            host->Register(overlay, mrt::TypeOf<Game::OverlayPanel>::Get());
            overlay->HideNow();

            store = mrt::New<HeldStore>();
            director = mrt::New<Game::GameDirector>();
            director->Saves = store;
            director->Log = TallowinCommonCore::Logger::For<Game::GameDirector>();
            account = mrt::New<SwitchedAccount>();

            panel = NewPanel<ContinuePanel>("Start Screen", false);
            panel->runningGame = director;
            Game::ScreenServices::GivePanelItsRecords(panel, *director);
            panel->gameServices = account;
            const mrt::Ref<VE::GameObject> go = panel->get_gameObject();
            panel->continueButton = ButtonIn(go, "ContinueButton");
            panel->closeButton = panel->continueButton;
            panel->continueLabel = UiObject("Caption", go)->AddComponent<MTX_CanvasText>();
            panel->newestSlotText = UiObject("NewestSlot", go)->AddComponent<MTX_CanvasText>();
            panel->setUpGame = [this](mrt::Function<void()> done) {
                ++setUps;
                done();
                return true;
            };
            go->SetActive(true);
            Frame();
            Game::ButtonWidget::set_IsLocked(false);
        }
        void TearDown() override
        {
            root->SignInState = savedSignIn;
            root->continueStartupItself = savedItself;
            panel = nullptr;
            director = nullptr;
            PanelFixture::TearDown();
        }
        // Frames of 0.1 s for that many seconds.
        void Run(double seconds)
        {
            for (int i = 0; i < static_cast<int>(seconds * 10 + 0.5); ++i)
                TimedFrame(0.1);
        }
        void Press(const mrt::Ref<Game::ButtonWidget>& button)
        {
            Game::ButtonWidget::set_IsLocked(false);
            button->InvokeClick();
        }
        static std::string Loca(const char16_t* key) { return U(Game::StaticHelpers::LocaGet(mrt::Str(key))); }

        mrt::Ref<Game::DialogPanel> dialog;
        mrt::Ref<Game::OverlayPanel> overlay;
        mrt::Ref<HeldStore> store;
        mrt::Ref<Game::GameDirector> director;
        mrt::Ref<SwitchedAccount> account;
        mrt::Ref<ContinuePanel> panel;
        int setUps = 0;
        int32_t savedSignIn = 0;
        bool savedItself = true;
    };

    TEST_F(ContinuePanelTest, ASignInAfterThreeSecondsAsksNothingAndFetchesTwoSecondsLater)
    {
        account->signedIn = true;
        Run(3.0);
        root->SignInState = 1;
        Run(1.9);
        EXPECT_TRUE(store->fetches.empty()) << "still in the two seconds' pause";
        Run(0.2);
        ASSERT_EQ(store->fetches.size(), 1u);
        EXPECT_EQ(setUps, 0) << "the set-up waits for the cloud copy";
        store->fetches[0]();
        EXPECT_EQ(setUps, 1);
        EXPECT_TRUE(panel->ready);
        EXPECT_TRUE(director->StartScreenReady);
        EXPECT_TRUE(director->IsClockRunning) << "the game's clock runs from the ready start screen on";
        EXPECT_FALSE(dialog->get_IsShown());
        EXPECT_EQ(CountWith(LogLevel::Warning, "sign-in"), 0);
    }

    TEST_F(ContinuePanelTest, ASignInThatNeverEndsAsksEveryTenSecondsUntilThePlayerGoesOn)
    {
        Run(9.9);
        EXPECT_FALSE(dialog->get_IsShown());
        Run(0.2);
        ASSERT_TRUE(dialog->get_IsShown());
        EXPECT_EQ(CountWith(LogLevel::Warning, "sign-in has not finished"), 1);
        Run(5.0);
        EXPECT_EQ(CountWith(LogLevel::Warning, "sign-in has not finished"), 1) << "once per arming";

        Press(dialog->firstButton);
        EXPECT_FALSE(dialog->get_IsShown()) << "keep waiting";
        Run(9.9);
        EXPECT_FALSE(dialog->get_IsShown());
        Run(0.2);
        ASSERT_TRUE(dialog->get_IsShown()) << "ten seconds after the answer";

        Press(dialog->secondButton);
        EXPECT_FALSE(panel->waitingForSignIn) << "go on";
        Run(2.1);
        EXPECT_EQ(setUps, 1);
        EXPECT_TRUE(store->fetches.empty()) << "not signed in: no cloud copy";
    }

    TEST_F(ContinuePanelTest, AFailedSignInGoesOnWithoutTheCloudFetches)
    {
        store->AddSlot("1", "Bright Pixel", 100);
        root->SignInState = 2;
        Run(2.2);
        EXPECT_EQ(setUps, 1);
        Press(panel->continueButton);
        EXPECT_TRUE(store->fetches.empty());
        EXPECT_EQ(store->loads, std::vector<std::string>{"1"});
    }

    TEST_F(ContinuePanelTest, AHungCloudFetchIsGivenUpAfterFifteenSeconds)
    {
        account->signedIn = true;
        root->SignInState = 1;
        Run(2.1);
        ASSERT_EQ(store->fetches.size(), 1u);
        Run(14.8);
        EXPECT_EQ(setUps, 0);
        Run(0.3);
        EXPECT_EQ(setUps, 1) << "the screen goes on with the saves on the device";
        EXPECT_EQ(CountWith(LogLevel::Warning, "did not arrive within 15 s"), 1);
        store->fetches[0]();
        Run(1.0);
        EXPECT_EQ(setUps, 1) << "the late answer sets nothing up again";
        EXPECT_TRUE(panel->ready);
    }

    TEST_F(ContinuePanelTest, TheNewestSaveIsContinuedAndOnATieTheEarlierInTheList)
    {
        const struct
        {
            std::vector<std::pair<const char*, double>> slots;
            const char* loaded;
            const char* shown;
        } cases[] = {
            {{{"1", 100}, {"2", 300}, {"3", 200}}, "2", "Company 2"},
            {{{"1", 300}, {"3", 300}}, "1", "Company 1"},
            {{{"autosave", 300}, {"4", 300}}, "autosave", "Company autosave"},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.loaded);
            store->values.clear();
            store->loads.clear();
            for (const auto& [key, time] : c.slots)
                store->AddSlot(key, ("Company " + std::string(key)).c_str(), time);
            panel->OnReady();
            EXPECT_EQ(U(panel->continueLabel->get_Text()), Loca(ContinuePanel::kContinueKey));
            EXPECT_EQ(U(panel->newestSlotText->get_Text()), c.shown);
            Press(panel->continueButton);
            EXPECT_EQ(store->loads, std::vector<std::string>{c.loaded});
            EXPECT_TRUE(overlay->get_IsVisible()) << "the load runs behind the overlay";
        }
    }

    TEST_F(ContinuePanelTest, WithoutSavesTheButtonStartsANewGame)
    {
        LocaTest::UseFrameworkScripts();
        const auto machine = TallowinCommonCore::AppStateMachine::Create(mrt::Str("UI"), Game::CreateUiStates(), mrt::Str(Game::UiStateNames::InGame));
        ASSERT_TRUE(machine);
        panel->BindToState(machine, false, machine->get_States()->operator[](0));
        Frame();
        root->SignInState = 2;
        Run(2.2);
        ASSERT_TRUE(panel->ready);
        EXPECT_EQ(U(panel->continueLabel->get_Text()), Loca(ContinuePanel::kNewGameKey));
        Press(panel->continueButton);
        Frame();
        EXPECT_EQ(U(machine->get_CurrentStateName()), "NewGame");
        EXPECT_TRUE(store->loads.empty());
        EXPECT_FALSE(panel->ready) << "the button works once per readiness";
    }

    TEST_F(ContinuePanelTest, APressBeforeTheScreenIsReadyOnlyWarns)
    {
        Press(panel->continueButton);
        EXPECT_EQ(CountWith(LogLevel::Warning, "not ready yet"), 1);
        EXPECT_TRUE(store->loads.empty());
        EXPECT_FALSE(overlay->get_IsVisible());
    }

    TEST_F(ContinuePanelTest, TheStartScreenTakesTheStartUpOverFromTheRoot)
    {
        EXPECT_FALSE(root->continueStartupItself);
        EXPECT_TRUE(panel->get_IsVisible()) << "an unbound start screen opens itself";
        EXPECT_FALSE(panel->continueButton->get_gameObject()->get_activeSelf()) << "the button waits for the game";
    }
}
