// The developers' panel's operations and its guard, without drawing: each
// control against what it sets in the running game.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "Platform/ManagedRuntime/Exception.h"
#include "game/flow/AppRoot.h"
#include "game/flow/CameraHolder.h"
#include "game/flow/DirectorSeams.h"
#include "game/flow/DirectorState.h"
#include "game/flow/Tests/DirectorTestSupport.h"
#include "game/foundation/core/GameConfig.h"
#include "game/GameAssembly.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/data/SaveConversion.h"
#include "game/model/messages/Notification.h"
#include "game/model/root/AchievementService.h"
#include "game/model/root/TutorialHints.h"
#include "game/model/staff/Character.h"
#include "game/model/staff/StaffViews.h"
#include "game/flow/GameDebugTools.h"
#include "game/ui/panels/MainScreenDebugPanel.h"
#include "game/ui/panels/ReviewRevealPanel.h"
#include "game/ui/panels/Tests/ScreenPanelSupport.h"
#include "managed/engine/IMGUI/GUIUtility.h"

namespace
{
    using namespace ScreenPanelTest;
    using Game::MainScreenDebugPanel;

    // What the panel sets can be read back, and only the last symbol stays. CountingViews hands
    // out one shared bubble, so the symbol lands here whichever member the panel picks.
    class RecordingBubble final : public Game::ISymbolBubble
    {
        MRT_CLASS(RecordingBubble, Game::ISymbolBubble)
    public:
        int32_t symbol = 0;
        int32_t GetSymbol() override { return symbol; }
        void SetSymbol(int32_t s) override { symbol = s; }
    };

    // Keeps the last speech and its duration. The text is turned into UTF-8 so that tests can
    // compare it with plain literals.
    class RecordingView final : public Game::ICharacterView
    {
        MRT_CLASS(RecordingView, Game::ICharacterView)
    public:
        std::string said;
        double seconds = 0;
        void ShowSpeech(const mrt::Ref<mrt::String>& text, double s) override
        {
            said = mrt::ToUtf8(text);
            seconds = s;
        }
    };

    // One view and one bubble for every member; counts the refreshes asked for.
    class CountingViews final : public Game::IViewRegistry
    {
        MRT_CLASS(CountingViews, Game::IViewRegistry)
    public:
        // View and bubble are made together with the registry and stay the same for its life, so a
        // test can read them after the panel has used them. Their types must therefore be
        // registered before a CountingViews is made.
        mrt::Ref<RecordingView> view = mrt::New<RecordingView>();
        mrt::Ref<RecordingBubble> bubble = mrt::New<RecordingBubble>();
        // Neither the character nor the flag matters here: a view is there for any member, even
        // for one that was never given one.
        mrt::Ref<mrt::Object> FindOrCreateView(Game::Character*, bool) override { return view; }
        mrt::Ref<Game::ISymbolBubble> GetSymbolBubble(Game::Character*) override { return bubble; }
        void RemoveView(Game::Character*) override {}
        void SwitchBoostOn(Game::Character*) override {}
        void RefreshOfficeViews() override { ++refreshes; }
        void UpdateViewSymbols() override { ++symbolRefreshes; }
        void EnsureStaffViews() override { ++rebuilds; }
        // One counter for each kind of refresh, so a test can tell the office drawn again after an
        // extension from updated symbols and from staff views made again after a change of looks.
        int refreshes = 0, symbolRefreshes = 0, rebuilds = 0;
    };

    // Keeps the ids in the order shown, repeats included, so the same hint shown twice gives two
    // entries. The number passed with a hint is dropped.
    class RecordingHints final : public Game::ITutorialHints
    {
        MRT_CLASS(RecordingHints, Game::ITutorialHints)
    public:
        std::vector<std::string> shown;
        void ShowHint(const mrt::Ref<mrt::String>& id, double) override { shown.push_back(mrt::ToUtf8(id)); }
    };

    // Counts only the general service call. Reporting an achievement is refused and leaves no
    // trace.
    class RecordingService final : public Game::IAchievementService
    {
        MRT_CLASS(RecordingService, Game::IAchievementService)
    public:
        int calls = 0;
        bool Report(const mrt::Ref<mrt::String>&) override { return false; }
        void CallGameServiceOperation() override { ++calls; }
    };

    // Loading always fails and saving always succeeds, and both call back before they return, so
    // no frames are needed to get the answer. FetchCloud only counts: it never calls its callback,
    // so whatever waits for the fetch does not go on.
    class FetchCountingStore final : public Game::ISaveStore
    {
        MRT_CLASS(FetchCountingStore, Game::ISaveStore)
    public:
        int fetches = 0;
        int refreshes = 0;
        void LoadSlot(const mrt::Ref<mrt::String>&, LoadDone done) override { done(false, nullptr); }
        void SaveSlot(const mrt::Ref<mrt::String>&, const mrt::Ref<mrt::String>&, SaveDone done) override { done(true); }
        void Flush() override {}
        bool GetBool(const mrt::Ref<mrt::String>&, bool fallback) override { return fallback; }
        void SetBool(const mrt::Ref<mrt::String>&, bool) override {}
        mrt::Ref<Game::TutorialRecord> GetTutorialRecord() override { return mrt::New<Game::TutorialRecord>(); }
        void SavePersistentData() override {}
        void FetchCloud(const mrt::Function<void()>&) override { ++fetches; }
        void RefreshCloud() override { ++refreshes; }
    };

    // Reading and writing share one text. A test can play the user who copied something by setting
    // it, or look there for what the panel copied. It starts as an empty string, not as null.
    class PasteBoard final : public Game::IClipboard
    {
        MRT_CLASS(PasteBoard, Game::IClipboard)
    public:
        mrt::Ref<mrt::String> text = mrt::String::Empty();
        void SetText(const mrt::Ref<mrt::String>& t) override { text = t; }
        mrt::Ref<mrt::String> GetText() override { return text; }
    };

    // Makes a new object at each call, so two items with the same id are still different items.
    // Tests compare ids through Ids, not the objects.
    mrt::Ref<Game::ResearchItem> Item(const char* id)
    {
        auto item = mrt::New<Game::ResearchItem>();
        item->Id = mrt::Str(id);
        return item;
    }

    // Turns a list into plain ids that a failed check can print. A null list gives an empty
    // result, just like an empty list, and a null entry shows as "(none)" instead of ending the
    // test.
    std::vector<std::string> Ids(const mrt::Ref<mrt::List<mrt::Ref<Game::ResearchItem>>>& items)
    {
        std::vector<std::string> ids;
        if (items)
            for (const auto& item : *items)
                ids.push_back(item ? mrt::ToUtf8(item->Id) : "(none)");
        return ids;
    }

    // Keeps a reference to the fakes it hands to the panel: a test calls the panel's operation and
    // then reads the fake. The company has a single member, the founder, so operations that pick a
    // member at random have only one choice.
    class DebugPanelTest : public PanelFixture
    {
    protected:
        std::unique_ptr<DirectorTest::DirectorWorld> world;
        mrt::Ref<MainScreenDebugPanel> panel;
        mrt::Ref<CountingViews> views;
        mrt::Ref<RecordingHints> hints;
        mrt::Ref<RecordingService> service;
        mrt::Ref<FetchCountingStore> store;
        mrt::Ref<PasteBoard> paste;
        mrt::Ref<Game::GameDataRegistry> registry;
        mrt::Ref<Game::GameConfig> config;
        mrt::Ref<Game::Character> founder;

        void SetUp() override
        {
            // Done once for the whole test program and ahead of the first mrt::New below.
            // RecordingView and RecordingBubble are in the list because CountingViews makes them
            // in its own initialisers.
            static const bool s_Registered = [] {
                mrt::Assembly* a = mrt::Registry::Get().FindAssembly(Game::kGameAssembly);
                a->Register<CountingViews>("DebugPanelTests", "CountingViews");
                a->Register<RecordingBubble>("DebugPanelTests", "RecordingBubble");
                a->Register<RecordingView>("DebugPanelTests", "RecordingView");
                a->Register<RecordingHints>("DebugPanelTests", "RecordingHints");
                a->Register<RecordingService>("DebugPanelTests", "RecordingService");
                a->Register<FetchCountingStore>("DebugPanelTests", "FetchCountingStore");
                a->Register<PasteBoard>("DebugPanelTests", "PasteBoard");
                return true;
            }();
            (void)s_Registered;
            PanelFixture::SetUp();
            world = std::make_unique<DirectorTest::DirectorWorld>();
            panel = UiObject("Debug")->AddComponent<MainScreenDebugPanel>();
            // The services are set by hand from here on, so the tests do not lean on
            // ResolveServices. The test of that method clears runningGame and debugTools again
            // before it calls it.
            panel->appRoot = root;
            panel->runningGame = world->director;
            panel->debugTools = Game::GameDebugToolsOf(world->director.Get());
            panel->eventDefinitions = Game::ReviewRevealPanel::EventsOf(world->director->Container);
            views = mrt::New<CountingViews>();
            hints = mrt::New<RecordingHints>();
            service = mrt::New<RecordingService>();
            store = mrt::New<FetchCountingStore>();
            paste = mrt::New<PasteBoard>();
            config = mrt::New<Game::GameConfig>();
            registry = mrt::New<Game::GameDataRegistry>();
            // The order matters: the item at index 1 becomes the excluded one below, and tests
            // expect the other two in this order.
            for (const char* id : {"engine_a", "never_offered", "design_b"})
                registry->researchItems->Add(Item(id));
            // The excluded entry is the very object from the research list, not another item with
            // the same id, so it is found by identity as well as by id.
            registry->ExcludedItems->Add((*registry->researchItems)[1]);
            registry->FeatureItems->Add(Item("feature_x"));
            // Kept out of the research list, so a company that has researched exactly this item
            // can only have got it from the control that grants it.
            registry->AdvancedDevelopmentItem = Item("advanced_development");
            panel->viewRegistry = views;
            panel->tutorial = hints;
            panel->gameService = service;
            panel->saveManager = store;
            panel->clipboard = paste;
            panel->dataRegistry = registry;
            panel->assetLookup = config;
            panel->sound = sound;
            panel->cameraHolder = UiObject("Camera")->AddComponent<Game::CameraHolder>();
            panel->extraItemRegistry = mrt::New<mrt::List<mrt::Ref<Game::ResearchItem>>>();
            // Stands only in the panel's extra list, so finding it in the company's extra research
            // shows that this list was used.
            panel->extraItemRegistry->Add(Item("extra_y"));
            // The world's own staff would make random picks uncertain and change the counts in the
            // diagnostics, so the founder takes their place alone.
            world->company->staff->Clear();
            founder = mrt::New<Game::Character>();
            founder->name = mrt::Str("Founder");
            // The founder gets the same registry as the panel, so speech and symbols reach the
            // same fakes whichever of the two the code goes through.
            founder->viewRegistry = views;
            world->company->staff->Add(founder);
        }
        void TearDown() override
        {
            // Panel and founder go before the world they work on, and the world before the base
            // fixture, which was set up first.
            panel = nullptr;
            founder = nullptr;
            world.reset();
            PanelFixture::TearDown();
        }
    };

    TEST_F(DebugPanelTest, TenYearsMoveTheWeekCounter480WeeksAtOnceAndCashChangesLeaveNoLog)
    {
        // Clock and week counter have to agree at the start: at 4000 ms a week, 160000 ms is week
        // 40. Ten years of 48 weeks add 480, which gives 520.
        world->director->ElapsedGameMs = 40 * 4000.0;
        world->company->week = 40;
        panel->DebugAddYears(10);
        EXPECT_EQ(world->company->week, 520);
        const int32_t entries = world->company->cashLog->Count();
        const double cash = world->company->cash;
        // One step up and two down leave the company one step poorer. Had the first call been lost
        // the difference would be two steps down, had the second been lost one step up, so the sum
        // checks both.
        panel->DebugAddCash(MainScreenDebugPanel::kCashStep);
        panel->DebugAddCash(-2 * MainScreenDebugPanel::kCashStep);
        EXPECT_EQ(world->company->cash, cash - MainScreenDebugPanel::kCashStep);
        EXPECT_EQ(world->company->cashLog->Count(), entries);
    }

    TEST_F(DebugPanelTest, TheSaveLevelStaysWithinFourToSeven)
    {
        struct Case
        {
            int32_t start, delta, expected;
        };
        // The first two cases push against a bound and stay there. The last two arrive at it, 6 +
        // 1 = 7 and 5 - 1 = 4, so both bounds are themselves allowed levels.
        for (const Case c : {Case{4, -1, 4}, Case{7, 1, 7}, Case{6, 1, 7}, Case{5, -1, 4}})
        {
            panel->debugSaveLevel = c.start;
            panel->ChangeSaveLevel(c.delta);
            EXPECT_EQ(panel->debugSaveLevel, c.expected) << c.start << " " << c.delta;
        }
    }

    TEST_F(DebugPanelTest, AFailureInTheRowsIsLoggedButTheGuisExitGoesOn)
    {
        int after = 0;
        // The throw leaves the row's body at once, so the counter after it stays 0. The exception
        // must end in Guarded, with one error in the log that carries its message; otherwise it
        // would end this test.
        MainScreenDebugPanel::Guarded([&after] {
            mrt::Throw<mrt::InvalidOperationException>("broken row");
            ++after;
        });
        EXPECT_EQ(after, 0);
        EXPECT_EQ(CountWith(TallowinCommonCore::LogLevel::Error, "broken row"), 1);
        // ExitGUIException is how the GUI leaves the current pass, not a failure, so the guard has
        // to hand it on to its caller instead of swallowing it.
        EXPECT_THROW(MainScreenDebugPanel::Guarded([] { mrt::Throw<VezozEngine::ExitGUIException>(); }), mrt::Thrown<VezozEngine::ExitGUIException>);
    }

    TEST_F(DebugPanelTest, TheDebugLogKeepsItsLastTenThousandCharactersOnceItReachesFifteenThousand)
    {
        // The log belongs to the root, so it is emptied first to make the lengths below this
        // test's own, and again at the end.
        root->debugText = nullptr;
        // Appending adds nothing of its own: 14999 characters give a length of 14999, one short of
        // the cut.
        root->AppendDebugLog(mrt::Str(std::string(14999, 'a')));
        EXPECT_EQ(root->debugText->Length(), 14999);
        // The 15000th character sets off the cut. The new "b" is still the last one, so the end of
        // the log is kept and the oldest text goes.
        root->AppendDebugLog(mrt::Str("b"));
        ASSERT_EQ(root->debugText->Length(), Game::AppRoot::kDebugLogKept);
        EXPECT_EQ(root->debugText->View().back(), u'b');
        root->debugText = nullptr;
    }

    // Each control once, from a fresh company, against what it sets.
    TEST_F(DebugPanelTest, EachControlSetsWhatItsCaptionSays)
    {
        using Game::Company;
        // The two functions refer to the test's locals and to the fixture, so they may run only
        // inside this test. The control's name goes into the trace and tells which round failed.
        struct Case
        {
            const char* control;
            std::function<void()> press;
            std::function<void()> check;
        };
        // Taken once for all rounds. The loop below replaces lists inside the company but never
        // the company or its progress, so both references stay valid.
        Company& company = *world->company;
        Game::CompanyProgress& progress = *company.progress;
        const Case cases[] = {
            {"Points +1000", [&] { panel->DebugAddPoints(MainScreenDebugPanel::kPointsStep); }, [&] { EXPECT_EQ(company.researchPoints, 1005); }},
            {"Fans +1M", [&] { panel->DebugAddFans(MainScreenDebugPanel::kFansStep); }, [&] { EXPECT_EQ(company.audience, 1000005); }},
            {"Extra command", [&] { panel->DebugEnableExtraCommand(); },
             [&] {
                 EXPECT_TRUE(progress.extraCommandOn);
                 EXPECT_TRUE(progress.extraCommandShown);
             }},
            // With one member both draws pick him.
            {"Specialist flags", [&] { panel->DebugSetProfileFlags(); },
             [&] {
                 EXPECT_TRUE(founder->condition->SpecialistFirstFlag);
                 EXPECT_TRUE(founder->condition->SpecialistSecondFlag);
             }},
            {"Click sound", [&] { panel->PlayClickSound(); }, [&] { EXPECT_EQ(sound->played, std::vector<std::string>{"click"}); }},
            {"Random research", [&] { panel->DebugAddRandomResearch(); },
             [&] {
                 // Checked before index 0 is read. The draw is random, so the next line asks only
                 // that the item is one of the registry's and not which one.
                 ASSERT_EQ(company.availableResearch->Count(), 1);
                 EXPECT_TRUE(registry->researchItems->Contains((*company.availableResearch)[0]));
             }},
            {"Creation hint item", [&] { panel->DebugAddCreationHintItem(); },
             [&] { EXPECT_EQ(Ids(company.researched), std::vector<std::string>{"advanced_development"}); }},
            {"Speech bubble", [&] { panel->ShowTestBubble(); },
             [&] {
                 EXPECT_EQ(views->view->said, "Testing, testing");
                 EXPECT_EQ(views->view->seconds, 2.0) << "the settings' bubble time";
             }},
            {"Symbol 3", [&] { panel->DebugShowTestSymbols(); },
             [&] {
                 EXPECT_EQ(views->bubble->symbol, MainScreenDebugPanel::kTestSymbol);
                 EXPECT_EQ(views->symbolRefreshes, 1);
             }},
            {"Training test", [&] { panel->DebugTrainingTest(); },
             [&] {
                 // Only the sum is checked, so the gain may be spread over the four skills in any
                 // way. One point is 1/500 of a skill: sums from 0.002 to 0.04 count as 1 to 20
                 // points, and the 1e-9 allows for rounding.
                 const double gained = (founder->designSkill + founder->techSkill + founder->speedSkill + founder->researchSkill) * 500.0;
                 EXPECT_GE(gained, 1.0 - 1e-9);
                 EXPECT_LE(gained, 20.0 + 1e-9);
             }},
            {"Cloud + HUD panel", [&] { panel->FetchCloudAndSwitchPanel(); },
             [&] {
                 EXPECT_EQ(std::pair(store->refreshes, store->fetches), std::pair(1, 0)) << "the list of saved games only, not the settings";
                 EXPECT_TRUE(config->ShowAlternativePanel);
             }},
            {"Game service", [&] { panel->CallGameService(); }, [&] { EXPECT_EQ(service->calls, 1); }},
            {"Camera shift", [&] { panel->ToggleCameraShift(); }, [&] { EXPECT_TRUE(panel->cameraHolder->get_Shifted()); }},
            {"Rating notice", [&] { company.scheduledNotifications->Add(mrt::New<Game::Notification>(mrt::Str("later"))); panel->ScheduleRatingNotice(); },
             [&] {
                 // The press puts "later" into the list ahead of the call. With two entries there
                 // and another header in front, the new notice must have been inserted before the
                 // waiting one, not added behind it.
                 ASSERT_EQ(company.scheduledNotifications->Count(), 2);
                 const auto& first = (*company.scheduledNotifications)[0];
                 EXPECT_DOUBLE_EQ(first->delay, 0.5) << "first in the list, due in half a week";
                 EXPECT_NE(mrt::ToUtf8(first->header), "later");
             }},
            {"Open pasted link", [&] { paste->text = mrt::Str("abc"); panel->OpenPastedAddress(); },
             [&] { EXPECT_EQ(mrt::ToUtf8(panel->clipboardText), "abc"); }},
            {"Bubble in 3 s", [&] { root->set_ShowDebugGui(true); panel->ShowDelayedBubble(); },
             [&] { EXPECT_FALSE(root->get_ShowDebugGui()) << "the panel closes first"; }},
        };
        // Has to be in the language table before the loop, since the speech bubble case expects
        // this text in the view.
        DirectorTest::SetText(MainScreenDebugPanel::kBubbleKey, "Testing, testing");
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.control);
            // Points, audience and the two research lists start anew in each round. Beginning at 5
            // shows that a step is added and not simply set: 5 + 1000 = 1005. Other things, such
            // as the fakes' counters and the progress flags, run on from case to case, so a new
            // case must not expect them untouched.
            company.researchPoints = 5;
            company.audience = 5;
            company.availableResearch = mrt::New<Company::ResearchItems>();
            company.researched = mrt::New<Company::ResearchItems>();
            c.press();
            c.check();
        }
    }

    TEST_F(DebugPanelTest, ResearchEverythingGrantsAllButTheNeverOfferedItemsTheExtrasAndAnEngine)
    {
        using Game::Company;
        Company& company = *world->company;
        company.researched = mrt::New<Company::ResearchItems>();
        // Something the company already has, to show whether the operation adds to the old list or
        // replaces it.
        company.researched->Add(Item("stale"));
        // A week picked for this test, so the 77 found in the engine's completedWeek below can be
        // traced to the company's week.
        company.week = 77;
        const mrt::Ref<Game::ResearchItem> offer = Item("staff_offer");
        std::vector<std::string> completedBy;
        // Notes the name of the member the step ran for, or "(none)" if it was called without one.
        // It writes to a local list, so it must not run after this test.
        offer->CompletionStep = [&completedBy](Game::Character* c) { completedBy.push_back(c ? mrt::ToUtf8(c->name) : "(none)"); };
        // Added behind the fixture's three items, so it is expected after design_b and before the
        // feature item, which follows the research items.
        registry->researchItems->Add(offer);

        panel->DebugRichCompany();
        EXPECT_EQ(Ids(company.researched), (std::vector<std::string>{"engine_a", "design_b", "staff_offer", "feature_x"}))
            << "a new list: the old items go, the never-offered item stays out";
        EXPECT_EQ(completedBy, std::vector<std::string>{"Founder"}) << "the offer template completes on the first member";
        // Only the last entry is checked, so the company may hold other extra research in front of
        // it.
        EXPECT_EQ(Ids(company.extraResearch).back(), "extra_y");
        EXPECT_EQ(company.researchPoints, MainScreenDebugPanel::kPointsStep);
        // Both conditions stop the test before index 0 is read from a list that is null or empty.
        ASSERT_TRUE(company.researchBundles);
        ASSERT_EQ(company.researchBundles->Count(), 1);
        const Game::ResearchBundle& engine = *(*company.researchBundles)[0];
        EXPECT_EQ(engine.number, 1);
        EXPECT_EQ(mrt::ToUtf8(engine.name), "Debug Engine");
        EXPECT_EQ(engine.cost, MainScreenDebugPanel::kEnginePrice);
        EXPECT_EQ(engine.completedWeek, 77);
        // The next number follows the engines already there: after engine 1 from the call above,
        // this one gets 2.
        panel->DebugAddEngine();
        EXPECT_EQ((*company.researchBundles)[1]->number, 2);
    }

    TEST_F(DebugPanelTest, TheExtensionsOpenOnlyAtTheTopOfficeLevelWithTheirCountersClearedAndTheirHint)
    {
        Game::CompanyProgress& progress = *world->company->progress;
        // All four counters start at 3, so it can be seen which pair an opening clears and which
        // it leaves alone.
        progress.extensionACountA = progress.extensionACountB = progress.extensionBCountA = progress.extensionBCountB = 3;
        // The opening is asked for although the row is hidden at these levels. DebugOpenExtension
        // must refuse by itself and not rely on the button being out of reach.
        for (const int32_t level : {1, 2, 3})
        {
            world->company->officeLevel = level;
            EXPECT_FALSE(panel->ShowsExtensionRow()) << "no extension buttons at level " << level;
            panel->DebugOpenExtension(true);
        }
        EXPECT_FALSE(progress.extensionAOpen);
        EXPECT_EQ(views->refreshes, 0);

        world->company->officeLevel = MainScreenDebugPanel::kExtensionLevel;
        EXPECT_TRUE(panel->ShowsExtensionRow());
        // false stands for extension B and true for A. After this call B's counters are 0 while A
        // is still closed with its 3.
        panel->DebugOpenExtension(false);
        EXPECT_TRUE(progress.extensionBOpen);
        EXPECT_EQ(progress.extensionBCountA + progress.extensionBCountB, 0);
        EXPECT_FALSE(progress.extensionAOpen) << "each button opens its own extension";
        EXPECT_EQ(progress.extensionACountA, 3);
        panel->DebugOpenExtension(true);
        EXPECT_TRUE(progress.extensionAOpen);
        EXPECT_EQ(progress.extensionACountA + progress.extensionACountB, 0);
        EXPECT_EQ(views->refreshes, 2) << "the office is drawn again after each";
        // Both extensions show the same hint. Two entries in all also mean that the three refused
        // attempts above showed none.
        EXPECT_EQ(hints->shown, (std::vector<std::string>{"hint8", "hint8"}));
    }

    TEST_F(DebugPanelTest, StaffDiagnosticsWriteALinePerFactAndPerMemberAndTheLogGoesToTheClipboard)
    {
        // Starts from no log at all, which is null and not an empty string; copying has to cope
        // with that.
        root->debugText = nullptr;
        panel->CopyDebugLog();
        EXPECT_EQ(mrt::ToUtf8(paste->text), "") << "no log copies as an empty text";

        auto busy = mrt::New<Game::Character>();
        busy->name = mrt::Str("Busy");
        // Any state other than the founder's 0 would make him busy for this purpose only if the
        // count leaves it out: with state 2 he is not among the idle, so the line below says 1 for
        // a staff of two.
        busy->state = 2;
        world->company->staff->Add(busy);
        world->director->SetCreationStep(1);
        panel->AppendStaffDiagnostics();
        const std::string log = mrt::ToUtf8(root->debugText);
        EXPECT_NE(log.find("New game possible: yes\n"), std::string::npos) << log;
        EXPECT_NE(log.find("Idle staff: 1\n"), std::string::npos) << log;
        // Searched as one piece, so the two lines must stand directly after each other and in the
        // order of the staff list. The log may hold other lines around them.
        EXPECT_NE(log.find("State 0, name Founder\nState 2, name Busy\n"), std::string::npos) << log;

        panel->CopyDebugLog();
        // The panel keeps the copied text in its own field as well as on the clipboard, and both
        // must hold the whole log.
        EXPECT_EQ(mrt::ToUtf8(panel->clipboardText), log);
        EXPECT_EQ(mrt::ToUtf8(paste->text), log);
        root->debugText = nullptr;
    }

    TEST_F(DebugPanelTest, PastedTextReachesTheAddressOnlyAsOneEscapedQueryValue)
    {
        struct Case
        {
            const char* pasted;
            const char* opened;
        };
        // Left as they are, "@", "/", "?" and "#" would be read as parts of the address instead of
        // the value. Each becomes a percent code with lower-case digits, so "/" gives %2f. A space
        // turns into "+", a line break into %0a, and an empty text leaves the value empty.
        for (const Case c : {Case{"", "https://www.vezoz.example/debug?text="}, Case{"abc", "https://www.vezoz.example/debug?text=abc"},
                             Case{"@evil.example/x?y=1#z", "https://www.vezoz.example/debug?text=%40evil.example%2fx%3fy%3d1%23z"},
                             Case{"a b\nc", "https://www.vezoz.example/debug?text=a+b%0ac"}})
            EXPECT_EQ(mrt::ToUtf8(MainScreenDebugPanel::PastedAddress(mrt::Str(c.pasted))), c.opened) << c.pasted;
    }

    TEST_F(DebugPanelTest, TheTestSavesOfALevelAreListedByCaptionAndAMissingOneIsAnError)
    {
        // The level is the start of the file name. For level 6, "level6 Rich.json" gives the
        // resource "level6 Rich" without its ending and the caption " Rich", which keeps the space
        // after the level. The names of levels 4 and 7 must drop out.
        for (const char* name : {"level4 Garage in year 1.json", "level6 Third office.json", "level6 Rich.json", "level7 Top office.json"})
            config->DebugSaveNames->Add(mrt::Str(name));
        panel->debugSaveLevel = 6;
        const auto saves = panel->TestSavesOfLevel();
        std::vector<std::string> resources, captions;
        for (const auto& save : saves)
        {
            resources.push_back(mrt::ToUtf8(save.resourceName));
            captions.push_back(mrt::ToUtf8(save.caption));
        }
        EXPECT_EQ(resources, (std::vector<std::string>{"level6 Third office", "level6 Rich"}));
        EXPECT_EQ(captions, (std::vector<std::string>{" Third office", " Rich"}));
        // A save that cannot be found throws nothing. It leaves one error that names the resource
        // with its folder in front.
        panel->LoadTestSave(mrt::Str("level6 Nowhere"));
        EXPECT_EQ(CountWith(TallowinCommonCore::LogLevel::Error, "TestSaves/level6 Nowhere"), 1);
    }

    TEST_F(DebugPanelTest, AppliedLooksGoToTheFirstMemberAndTheStaffViewsAreMadeAgain)
    {
        struct Case
        {
            int32_t lookA, lookB, group;
        };
        // The values 8 and 9 lie on the two sides of the limit: 8 still gives group 0 and 9 gives
        // group 1. Group 0 is expected again in the second case, before the change to 1.
        for (const Case c : {Case{3, 5, 0}, Case{8, 1, 0}, Case{9, 12, 1}})
        {
            panel->debugLookA = c.lookA;
            panel->debugLookB = c.lookB;
            panel->DebugApplyLooks();
            EXPECT_EQ(founder->condition->appearanceA, c.lookA);
            EXPECT_EQ(founder->condition->appearanceB, c.lookB);
            EXPECT_EQ(founder->appearanceGroup, c.group) << "looks above 8 are the large ones";
        }
        // One rebuild for each of the three rounds, so every apply made the views again.
        EXPECT_EQ(views->rebuilds, 3);
    }
}

namespace
{
    // The quick save writes the autosave slot; two frames after it is done
    // the command menu is closed.
    TEST_F(DebugPanelTest, TheQuickSaveWritesTheAutosaveAndClosesTheMenuTwoFramesLater)
    {
        RegisterSlotJournal();
        const mrt::Ref<SlotJournal> journal = mrt::New<SlotJournal>();
        // The quick save goes through the running game's store and not through the panel's
        // saveManager, so the journal has to be placed here to see it.
        world->director->Saves = journal;
        int closed = 0;
        // The callback refers to a local counter. The loop below steps the frames until it has
        // run, so it does not fire after the counter is gone.
        panel->closeCommandMenu = [&closed] { ++closed; };
        panel->QuickSave();
        ASSERT_FALSE(journal->saved.empty());
        EXPECT_EQ(journal->saved.front(), mrt::ToUtf8(mrt::Str(Game::SavingState::kAutosaveSlot)));
        std::vector<int> closedByFrame;
        for (int i = 0; i < 4; ++i)
        {
            // The counter is noted before each step, so the entries stand for 0, 1, 2 and 3 steps
            // done. The 1 in the last place means that the third step closed the menu.
            closedByFrame.push_back(closed);
            Game::AppRoot::StepFrameDelays();
        }
        // The save is done at once; the menu closes two frames after the current one.
        EXPECT_EQ(closedByFrame, (std::vector<int>{0, 0, 0, 1}));
        world->director->Saves = nullptr;
    }
}

namespace
{
    // A panel the scene left without the running game takes the root's and
    // its debug tools; tools whose game is gone do nothing.
    TEST_F(DebugPanelTest, ThePanelTakesTheRootsRunningGameAndAGoneGamesToolsDoNothing)
    {
        // Both are cleared, since the fixture has filled them and ResolveServices must be seen to
        // find them by itself.
        panel->runningGame = nullptr;
        panel->debugTools = nullptr;
        const mrt::Ref<Game::IGameSession> before = root->Director;
        root->Director = world->director;
        panel->ResolveServices();
        // The root gets its own game back at once, for the base fixture. The panel keeps the one
        // it took in ResolveServices, as the next check shows.
        root->Director = before;
        EXPECT_EQ(panel->runningGame.Get(), world->director.Get());
        ASSERT_TRUE(panel->debugTools);
        // From zero, one year leaves exactly kYearMs on the clock, and the week counter must read
        // 48 without a frame being stepped.
        world->director->ElapsedGameMs = 0;
        panel->DebugAddYears(1);
        EXPECT_DOUBLE_EQ(world->director->ElapsedGameMs, MainScreenDebugPanel::kYearMs);
        EXPECT_DOUBLE_EQ(world->company->week, 48.0) << "the week follows at once";

        auto gone = mrt::New<Game::GameDirector>();
        const mrt::Ref<Game::IGameDebugTools> tools = Game::GameDebugToolsOf(gone.Get());
        // Drops the test's reference to the game while the tools live on. They must not keep the
        // game alive themselves, or the calls below would still reach it.
        gone = nullptr;
        tools->MoveGameTimeOn(MainScreenDebugPanel::kYearMs);
        tools->CopyStateToClipboard();
        tools->LoadFromText(mrt::Str("{}"));
        // With the game gone, a question gets the empty answer: false here and null for the
        // running activity. Asking for the tools of no game gives null instead of tools that do
        // nothing.
        EXPECT_FALSE(tools->IsCreationIdle());
        EXPECT_FALSE(tools->GetRunningActivity());
        EXPECT_FALSE(Game::GameDebugToolsOf(nullptr));
    }
}
