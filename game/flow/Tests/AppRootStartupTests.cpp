/*
 * Drives an AppRoot through its start-up and then checks the services it wires: research slots,
 * staff actions, panels, event notices and the unlock pass. The fixture gives each test a fresh
 * root with JSON texts in its Config, a container with the bindings the rules resolve, and small
 * recording classes in place of the slot loader, sound and asset source. Those classes append to
 * one shared list, steps, so a test can compare the order of the start-up, while exits collects
 * the status codes of failed starts. Some tests run CompleteStartup as a whole; others call
 * LoadGameData, OnSaveLoaded or a single query directly. AppRoot keeps static state, so TearDown
 * has to drain and reset it before the next test.
 */
#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/Function.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/TextAsset.h"
#include "game/flow/AppRootStartup.h"
#include "game/foundation/core/GameConfig.h"
#include "game/flow/GameFlowStates.h"
#include "game/services/Installers.h"
#include "game/model/data/RulesSettings.h"
#include "game/model/data/GameGenres.h"
#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/model/company/Company.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/DevelopmentConfig.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/KnowledgeService.h"
#include "game/services/ServiceDefaults.h"
#include "game/model/data/ExperienceLevels.h"
#include "game/model/data/ResearchRegistry.h"
#include "game/model/messages/Notification.h"
#include "game/rules/PlatformCatalog.h"
#include "game/rules/ResourceAssetLoader.h"
#include "game/rules/WeeklyProcessor.h"
#include "game/flow/StaffActionCallbacks.h"
#include "game/flow/StaffActionCatalog.h"
#include "game/flow/GameDirector.h"
#include "game/model/data/ResearchItem.h"
#include "managed/common-framework/Flow/AppStateMachine.h"
#include "game/model/DirectorSeams.h"
#include "game/flow/AppRoot.h"
#include "game/GameAssembly.h"
#include "game/flow/PanelServices.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/engine/Scripting/MonoBehaviour.h"
#include "game/model/root/SoundService.h"
#include "game/model/root/SpecialEvents.h"
#include "testing/TestClasses.h"

// This file's own names: its test program compiles as one unit.
namespace AppRootStartupTestsFile
{

using Game::AppRoot;

namespace
{
    // Hands out whichever company the test has put in its public field; the remaining answers are
    // fixed at null or zero, so no result in these tests can come from the clock or from
    // development progress.
    class CompanyDirector final : public Game::IGameSession
    {
        MRT_CLASS(CompanyDirector, Game::IGameSession)
    public:
        mrt::Ref<Game::Company> company;
        mrt::Ref<Game::Company> GetCompany() override { return company; }
        mrt::Ref<mrt::String> NewGuidString() override { return nullptr; }
        double GetGameTimeMs() override { return 0; }
        double GetDevelopmentProgress() override { return 0; }
        void UpdateTime(double) override {}
    };

    // Finishes at once: done runs inside LoadDefaultSlot, so the steps that follow the slot happen
    // within the same CompleteStartup call and need no frame to be stepped in between.
    class RecordingSlotLoader final : public Game::ISaveSlotLoader
    {
        MRT_CLASS(RecordingSlotLoader, Game::ISaveSlotLoader)
    public:
        // Borrowed from the fixture and dereferenced without a check, so it must be set before the
        // start-up reaches the loader.
        std::vector<std::string>* steps = nullptr;
        void LoadDefaultSlot(mrt::Function<void()> done) override
        {
            steps->push_back("slot");
            done();
        }
    };

    class RecordingSound final : public Game::ISoundService
    {
        MRT_CLASS(RecordingSound, Game::ISoundService)
    public:
        std::vector<std::string>* steps = nullptr;
        void Play(const mrt::Ref<mrt::String>&, double, double) override {}
        void Init() override { steps->push_back("sound"); }
    };

    // Answers each load request with null, so no asset is delivered through it; the start-up tests
    // run with an empty batch.
    class RecordingSource final : public Game::IResourceSource
    {
        MRT_CLASS(RecordingSource, Game::IResourceSource)
    public:
        mrt::Ref<Game::IResourceLoad> LoadAsync(const mrt::Ref<mrt::String>&, const mrt::Ref<mrt::Type>&) override { return nullptr; }
        void UnloadAsset(const mrt::Ref<VezozEngine::Object>&) override {}
        void UnloadUnusedAssets() override {}
    };

    // PanelA and PanelB are empty and differ just in their class, which is what a lookup by type
    // needs to tell one from the other.
    class PanelA final : public mrt::Object
    {
        MRT_CLASS(PanelA, mrt::Object)
    };
    class PanelB final : public mrt::Object
    {
        MRT_CLASS(PanelB, mrt::Object)
    };
    // A panel of the screen; `open` is what it answers as a modal view.
    class QueriedPanel final : public VezozEngine::MonoBehaviour, public Game::IModalView
    {
        MRT_CLASS(QueriedPanel, VezozEngine::MonoBehaviour)
    public:
        // The answer comes from the field alone and not from the game object's active state, so a
        // test can set the two independently.
        bool IsModalShown() override { return open; }
        bool open = false;
        static void Bind(mrt::ClassBuilder<QueriedPanel>&) {}
    };

    // Every designated slot must be filled for the rules to wire; D2 and D3 carry named items.
    std::string RegistryText()
    {
        // Two items are written out by hand and take slots D2 and D3; the remaining slots get
        // generated ids, so a check on engine_2d cannot be met by a generated item.
        std::string items = R"({"Id": "engine_2d"}, {"Id": "sound_mono"})";
        std::string slots = R"("D2": "engine_2d", "D3": "sound_mono")";
        // Adds one item and the slot that points at it, keeping the two lists in step. For kind
        // 'D' and n 4 the slot is "D4" and the item id "item_D4". Both pieces begin with a comma,
        // which is valid because each list already holds its hand-written entries.
        const auto add = [&](char kind, int n) {
            const std::string slot = kind + std::to_string(n);
            items += ", {\"Id\": \"item_" + slot + "\"}";
            slots += ", \"" + slot + "\": \"item_" + slot + "\"";
        };
        // Slots 2 and 3 are skipped because they are already filled above; adding them again would
        // repeat a key in designatedIds. That leaves 79 generated D items.
        for (int n = 1; n <= 81; ++n)
            if (n != 2 && n != 3)
                add('D', n);
        for (int n = 1; n <= 11; ++n)
            add('F', n);
        return "{\"researchItems\": [" + items + "], \"designatedIds\": {" + slots + "}}";
    }
    const std::string kRegistryText = RegistryText();
    constexpr const char* kConfigText = R"({"stage1Items": [{"id": "area_engine", "genreWeights": [1, 1, 1, 1, 1, 1]}]})";
    // The last number of ReleaseDate is the week, so "2/3/4" must load as week 4. The date needs
    // its three parts: the damaged-text test shortens it to "2/3" and expects the load to fail.
    constexpr const char* kCatalogueText = R"({"PlatformsA": [{"id": "pc", "Generation": 1, "ReleaseDate": "2/3/4"}]})";

    class AppRootStartupTest : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineFixture::SetUp();
            // The classes are registered before SetUp creates objects of them further down. A new
            // recording class used by these tests belongs in this list too.
            TestClasses::Register("AppRootStartupTests.dll", [](mrt::Assembly& a) {
                a.Register<CompanyDirector>("AppRootStartupTest", "CompanyDirector");
                a.Register<RecordingSlotLoader>("AppRootStartupTest", "RecordingSlotLoader");
                a.Register<RecordingSound>("AppRootStartupTest", "RecordingSound");
                a.Register<RecordingSource>("AppRootStartupTest", "RecordingSource");
                a.Register<PanelA>("AppRootStartupTest", "PanelA");
                a.Register<PanelB>("AppRootStartupTest", "PanelB");
            });
            root = mrt::New<AppRoot>();
            AppRoot::Set(root);
            // Replaces the real end of the player with a record of the status, so a failed
            // start-up can be examined instead of ending the test program. The lambda holds the
            // fixture, which is why TearDown has to clear it.
            AppRoot::EndPlayer = [this](int32_t status) { exits.push_back(status); };
            root->Config = mrt::New<Game::GameConfig>();
            root->DataRegistry = mrt::New<Game::GameDataRegistry>();
            root->SecondaryData = mrt::New<Game::DevelopmentConfig>();
            root->InjectedData = mrt::New<Game::PlatformCatalog>();
            root->Container = mrt::New<injection::Container>();
            research = mrt::New<Game::ResearchRegistry>();
            // Bound as an instance that the fixture also keeps, so tests can look into the very
            // registry whose slots the rules fill during the load.
            root->Container->Bind<Game::ResearchRegistry>().ToInstance(research);
            // The rules' levels; made here, not injected.
            root->Container->Bind<Game::ExperienceLevels>().ToMethod(
                [](const injection::InjectionContext&) { return mrt::Ref<mrt::Object>(mrt::New<Game::ExperienceLevels>()); });
            root->Container->Bind<Game::BalancingSettings>().ToInstance(mrt::New<Game::BalancingSettings>());
            root->Container->Bind<Game::GameGenres>().ToInstance(mrt::New<Game::GameGenres>());
            SetTexts(kRegistryText, kConfigText, kCatalogueText);

            // The step list is handed over before the loader is given to the root, so the loader
            // never runs with a null list.
            auto slots = mrt::New<RecordingSlotLoader>();
            slots->steps = &steps;
            root->SaveLoader = slots;
            auto sound = mrt::New<RecordingSound>();
            sound->steps = &steps;
            root->sound = sound;
            director = mrt::New<CompanyDirector>();
            director->company = mrt::New<Game::Company>();
            root->Director = director;
            root->AssetLoader = mrt::New<Game::ResourceAssetLoader>();
            root->AssetLoader->Source = mrt::New<RecordingSource>();
            // Marks the end of the headless path; finding "done" last in steps shows that the
            // start-up ran through to its final callback.
            root->afterHeadlessStartup = [this] { steps.push_back("done"); };
        }

        void TearDown() override
        {
            // Runs the delayed calls a test may have left in the static queue while the root is
            // still set. A call queued with the default delay runs on the third step, so four
            // steps outlast it; otherwise it could run during a later test.
            for (int i = 0; i < 4; ++i)
                AppRoot::StepFrameDelays();
            AppRoot::EndPlayer = nullptr;
            // The panel types belong to the class and not to one root, so entries written by a
            // test would still be there for the next one.
            AppRoot::PanelTypes() = {};
            AppRoot::Set(nullptr);
            root = nullptr;
            EngineFixture::TearDown();
        }

        // Builds a native text asset and returns its managed wrapper. The length is passed
        // explicitly, and the instance id is noted in the created list so that the fixture knows
        // of the object.
        mrt::Ref<VezozEngine::TextAsset> Asset(const std::string& content)
        {
            ::TextAsset* native = CreateObjectOfType<::TextAsset>();
            native->SetScriptString(core::string(content.data(), content.size(), kMemString));
            created.push_back(native->GetInstanceID());
            return mrt::Cast<VezozEngine::TextAsset>(ScriptingWrapperForObject(native));
        }

        // Replaces all three texts together. A test that wants one damaged text passes the good
        // constants for the other two, and calls this before the load that is to read them.
        void SetTexts(const std::string& registry, const std::string& config, const std::string& catalogue)
        {
            root->Config->DataRegistryJson = Asset(registry);
            root->Config->SecondaryDataJson = Asset(config);
            root->Config->InjectedDataJson = Asset(catalogue);
        }

        mrt::Ref<AppRoot> root;
        mrt::Ref<Game::ResearchRegistry> research;
        mrt::Ref<CompanyDirector> director;
        std::vector<std::string> steps;
        std::vector<int32_t> exits;
    };
}

TEST_F(AppRootStartupTest, AfterCompleteStartupTheDataIsLoadedAndTheStartupContinues)
{
    // Taken before the start-up on purpose: the checks below read through these references, so
    // they hold only if the load fills the existing objects and does not put new ones in their
    // place.
    const mrt::Ref<Game::GameDataRegistry> heldRegistry = root->DataRegistry;
    const mrt::Ref<Game::PlatformCatalog> heldCatalogue = root->InjectedData;
    root->CompleteStartup();
    EXPECT_TRUE(root->isInitialised);
    EXPECT_TRUE(exits.empty());
    EXPECT_EQ(steps, (std::vector<std::string>{"slot", "sound", "done"})) << "the slot, the sound, then onDone through the empty batch";
    // 92 items: the 2 written by hand, 79 generated for the D slots and 11 for the F slots.
    EXPECT_EQ(heldRegistry->researchItems->Count(), 81 + 11);
    ASSERT_EQ(heldCatalogue->PlatformsA->Count(), 1);
    EXPECT_EQ((*heldCatalogue->PlatformsA)[0]->ReleaseDate->week, 4);
    EXPECT_EQ(root->SecondaryData->stage1Items->Count(), 1);
    // The registry text's ids fill the rules' designated slots.
    ASSERT_TRUE(research->d(Game::Designated::AdvancedDevelopment));
    // The registry text puts engine_2d in slot D2, so this also ties AdvancedDevelopment to that
    // slot.
    EXPECT_TRUE(mrt::String::Equals(research->d(Game::Designated::AdvancedDevelopment)->Id, mrt::Str("engine_2d")));
    EXPECT_EQ(research->d(Game::Designated::AdvancedDevelopment), heldRegistry->FindResearchItem(mrt::Str("engine_2d")))
        << "the slot holds the registry's own item";
    // The F slots are filled by a separate loop in the text; reading its last one, F11, shows that
    // the whole range arrived.
    EXPECT_TRUE(mrt::String::Equals(research->f(Game::Feature::CasualPolishPlus)->Id, mrt::Str("item_F11")));
}

TEST_F(AppRootStartupTest, OnceTheDataIsLoadedTheStaffActionsAreWiredToTheDirector)
{
    auto catalog = mrt::New<Game::StaffActionCatalog>();
    // Slot 3 is filled before the load because the wiring puts an availability condition on the
    // item it finds there, which is checked below.
    catalog->Slot(3) = mrt::New<Game::ResearchItem>();
    root->Container->Bind<Game::StaffActionCatalog>().ToInstance(catalog);
    const auto gameDirector = mrt::New<Game::GameDirector>();
    // The factory returns the one captured object for each request, so the identity checks below
    // compare against the same director that the load received.
    root->Container->Bind<Game::GameDirector>().ToMethod([gameDirector](const injection::InjectionContext&) { return mrt::Ref<mrt::Object>(gameDirector); });
    // Calls the data load by itself; neither the save slot nor the sound is involved in this
    // wiring.
    ASSERT_TRUE(root->LoadGameData());
    ASSERT_TRUE(catalog->Callbacks);
    EXPECT_EQ(catalog->Callbacks->gameDirector, gameDirector);
    EXPECT_EQ(gameDirector->StaffActions, catalog);
    EXPECT_EQ(catalog->Records, root->SecondaryData) << "the root's configuration items give the specialty actions";
    EXPECT_TRUE(catalog->Slot(3)->AvailabilityCondition);
    // The catalogue reaches the director through its callbacks and the director reaches the
    // catalogue through StaffActions. Clearing this link opens the ring before the test lets go of
    // both.
    gameDirector->StaffActions = nullptr;
}

TEST_F(AppRootStartupTest, ADamagedTextEndsThePlayerWithAFailureNamingTheText)
{
    struct Case { std::string registry, config, catalogue; const char* name; };
    // Each row damages one text in a different way: JSON cut off in the middle, a number where a
    // list is expected, and a date with two parts instead of three. The name is the quoted text
    // that the error has to mention.
    for (const Case& c : {Case{"{\"researchItems\": [", kConfigText, kCatalogueText, "'DataRegistry'"},
                          Case{kRegistryText, "{\"stage1Items\": 3}", kCatalogueText, "'SecondaryData'"},
                          Case{kRegistryText, kConfigText, R"({"PlatformsA": [{"id": "pc", "Generation": 1, "ReleaseDate": "2/3"}]})", "'InjectedData'"}})
    {
        exits.clear();
        steps.clear();
        // One root serves all the rows, so what the previous row left behind is reset here; the
        // recorded exits and steps are cleared for the same reason.
        root->isInitialised = false;
        root->DataRegistry = mrt::New<Game::GameDataRegistry>();
        SetTexts(c.registry, c.config, c.catalogue);
        root->CompleteStartup();
        // Comparing the whole list checks the status and also that the player was ended once, not
        // again by a later stage.
        EXPECT_EQ(exits, std::vector<int32_t>{1}) << c.name;
        EXPECT_TRUE(steps.empty()) << "the start-up goes no further";
        EXPECT_NE(root->LoadError.find(c.name), std::string::npos) << root->LoadError;
        // The second and third rows carry a good registry text, yet the registry must still be
        // empty: a failure in one text keeps the items of another from being put in place.
        EXPECT_EQ(root->DataRegistry->researchItems->Count(), 0);
    }
}

TEST_F(AppRootStartupTest, WithoutASceneStartupTheRootCompletesOneFrameAfterItWakes)
{
    // With this flag off, Awake leaves the start-up unfinished and the frames have to complete it.
    // The first Update still finds it pending and the second one finishes it, which gives anything
    // else that wakes in the same frame its turn first.
    root->continueStartupItself = false;
    root->Awake();
    EXPECT_FALSE(root->isInitialised);
    EXPECT_EQ(root->SignInState, 0) << "sign-in has started";
    root->Update(0.1f);
    EXPECT_FALSE(root->isInitialised);
    root->Update(0.1f);
    EXPECT_TRUE(root->isInitialised);
}

// Once the save store is read the root reads the player's lasting knowledge.
TEST_F(AppRootStartupTest, TheLastingKnowledgeIsReadAtStart)
{
    auto saves = mrt::New<Game::MemorySaveStore>();
    // The knowledge is read from the slot of this name; the text holds one seen item, which gives
    // the count of 1 below.
    saves->slots["knowledge"] = R"({"seenResearchItems":[{"keyId":"item1"}]})";
    root->Knowledge = mrt::New<Game::KnowledgeService>();
    // The store has to be in place before OnSaveLoaded, since that call does the reading.
    root->Knowledge->saveStore = saves;
    root->OnSaveLoaded();
    ASSERT_TRUE(root->Knowledge->store && root->Knowledge->store->seenResearchItems);
    EXPECT_EQ(root->Knowledge->store->seenResearchItems->Count(), 1);
}

TEST_F(AppRootStartupTest, TheScreenStateListenerIsAddedOnceAndThePanelsAreLookedUp)
{
    auto machine = mrt::New<TallowinCommonCore::AppStateMachine>();
    root->ScreenStates = machine;
    auto host = mrt::New<Game::RootPanelHost>();
    auto a = mrt::New<PanelA>();
    auto b = mrt::New<PanelB>();
    host->Register(a, mrt::TypeOf<PanelA>::Get());
    host->Register(b, mrt::TypeOf<PanelB>::Get());
    root->Panels = host;
    // The index decides which field of the root receives the panel: 0 goes to SidePanelA and 4 to
    // MessageLogPanel. PanelB is given to index 0 on purpose, so a match by name would fail. The
    // other entries have no type, and SidePanelB therefore stays null.
    AppRoot::PanelTypes()[0] = mrt::TypeOf<PanelB>::Get();
    AppRoot::PanelTypes()[4] = mrt::TypeOf<PanelA>::Get();

    // Called twice to show that a second save load does not add a second state listener.
    root->OnSaveLoaded();
    root->OnSaveLoaded();
    EXPECT_EQ(root->SidePanelA, mrt::Ref<mrt::Object>(b));
    EXPECT_EQ(root->MessageLogPanel, mrt::Ref<mrt::Object>(a));
    EXPECT_FALSE(root->SidePanelB);
    machine->StateChanged.Invoke(mrt::String::New(Game::ReleaseState::kName));
    EXPECT_EQ(root->FrameRateMode, 1) << "a high-frame-rate state";
    machine->StateChanged.Invoke(mrt::Str("SomeOtherState"));
    EXPECT_EQ(root->FrameRateMode, 0);
    // One removal takes the root's only subscription away.
    machine->StateChanged.Remove(mrt::Delegate<void(mrt::Ref<mrt::String>)>::Create(root, &AppRoot::OnScreenStateChanged));
    // The mode is 0 from the state before. Had the root subscribed twice, one listener would have
    // survived the single Remove and would set the mode to 1 here.
    machine->StateChanged.Invoke(mrt::String::New(Game::ReleaseState::kName));
    EXPECT_EQ(root->FrameRateMode, 0) << "the root listened once";
}

// The host remembers its answers by type; every change of the registry, by
// its calls or on the open list, is seen by the next lookup.
TEST_F(AppRootStartupTest, ThePanelLookupFollowsEveryChangeOfTheRegistry)
{
    auto host = mrt::New<Game::RootPanelHost>();
    mrt::ClassInfo* typeA = mrt::TypeOf<PanelA>::Get();
    mrt::ClassInfo* typeB = mrt::TypeOf<PanelB>::Get();
    mrt::ClassInfo* service = mrt::TypeOf<Game::INotificationDialog>::Get();
    auto a = mrt::New<PanelA>();
    auto b = mrt::New<PanelB>();
    // Asking twice lets the host remember that it found nothing; the Register calls that follow
    // must undo that remembered miss.
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_FALSE(host->FindPanel(typeA));
        EXPECT_FALSE(host->FindPanel(service));
    }
    host->Register(a, typeA);
    EXPECT_EQ(host->FindPanel(typeA), mrt::Ref<mrt::Object>(a));
    EXPECT_FALSE(host->FindPanel(typeB));
    // Registered under a service type that PanelB does not derive from, so the two lookups below
    // take different ways to the same panel: its own class and the listed type.
    host->Register(b, service);
    EXPECT_EQ(host->FindPanel(typeB), mrt::Ref<mrt::Object>(b)) << "found by its class";
    EXPECT_EQ(host->FindPanel(service), mrt::Ref<mrt::Object>(b)) << "found by the type it was registered under";
    // Adds the type to both entries. Panel a stands first in the list, so it takes over the answer
    // that b gave a moment ago.
    host->AddTypeToAll(service);
    EXPECT_EQ(host->FindPanel(service), mrt::Ref<mrt::Object>(a)) << "the first panel registered under it";
    // Changes the open list directly, without a call the host could notice; the next lookup still
    // has to see it. With a gone, the service falls back to b.
    host->panels.erase(host->panels.begin());
    EXPECT_EQ(host->FindPanel(service), mrt::Ref<mrt::Object>(b));
    EXPECT_FALSE(host->FindPanel(typeA));
    // Entered with no listed types, so a can be found by its class but not under the service type.
    host->panels.push_back(Game::RootPanelHost::Entry{a, {}});
    EXPECT_EQ(host->FindPanel(typeA), mrt::Ref<mrt::Object>(a));
    // The list is now b, then a. Emptying b's entry leaves nothing for typeB, and the service has
    // no answer either because a came back without listed types.
    host->panels.front().panel = nullptr;
    EXPECT_FALSE(host->FindPanel(typeB)) << "an emptied entry is no answer";
    EXPECT_FALSE(host->FindPanel(service));
}

// Answers asked for in turns, a type over and over, or one found nowhere,
// stay those of the registry as it stands.
TEST_F(AppRootStartupTest, ThePanelLookupAnswersTheSameInWhateverOrderTypesAreAsked)
{
    auto host = mrt::New<Game::RootPanelHost>();
    mrt::ClassInfo* typeA = mrt::TypeOf<PanelA>::Get();
    mrt::ClassInfo* typeB = mrt::TypeOf<PanelB>::Get();
    mrt::ClassInfo* service = mrt::TypeOf<Game::INotificationDialog>::Get();
    mrt::ClassInfo* missing = mrt::TypeOf<Game::ISideNotificationPanel>::Get();
    auto a = mrt::New<PanelA>();
    auto b = mrt::New<PanelB>();
    host->Register(a, typeA);
    host->Register(b, service);
    // Pairs each type with the panel that should answer. The last type was registered by nobody,
    // so it covers the remembered miss.
    const std::pair<mrt::ClassInfo*, mrt::Object*> expected[] = {{typeA, a.Get()}, {typeB, b.Get()}, {service, b.Get()}, {missing, nullptr}};
    // Mixes forward, backward, repeated and alternating requests, so an answer remembered for one
    // type would show up if it were given for another.
    for (const int order : {0, 1, 2, 3, 3, 2, 1, 0, 2, 2, 0, 3, 1, 3, 0, 1})
        EXPECT_EQ(host->FindPanel(expected[order].first).Get(), expected[order].second) << "asking " << order;
    // The first entry keeps its listed typeA but now holds b, so typeA, typeB and the service all
    // lead to b, while the missing type still finds nothing.
    host->panels.front().panel = b;
    for (const int order : {3, 2, 1, 0})
        EXPECT_EQ(host->FindPanel(expected[order].first).Get(), order == 3 ? nullptr : b.Get()) << "asking " << order << " once the first entry changed";
}

TEST_F(AppRootStartupTest, TheEventNoticeGoesToTheFrontOfTheScheduleWithItsDelay)
{
    auto events = mrt::New<Game::SpecialEventRecords>();
    // Walks over the addresses of the two event slots so that each gets its own builder. Comparing
    // the address tells which slot it is, and the notice's header then shows which event was
    // chosen.
    for (mrt::Ref<Game::RescueEvent>* slot : {&events->AndroidPlatformEvent, &events->OtherPlatformEvent})
    {
        *slot = mrt::New<Game::RescueEvent>();
        const bool android = slot == &events->AndroidPlatformEvent;
        (*slot)->Builder = [android](Game::Company*) { return mrt::New<Game::Notification>(mrt::Str(android ? "android" : "other")); };
    }
    root->Events = events;
    auto waiting = mrt::New<Game::Notification>(mrt::Str("waiting"));
    // A notice that is already waiting, with another delay, makes both the position of the new one
    // and its own delay visible.
    waiting->delay = 5;
    director->company->scheduledNotifications->Add(waiting);

    root->ScheduleEventNotification(1.5);
    const auto& scheduled = *director->company->scheduledNotifications;
    ASSERT_EQ(scheduled.Count(), 2);
    EXPECT_TRUE(mrt::String::Equals(scheduled[0]->header, mrt::Str("other"))) << "the headless player is not the Android player";
    EXPECT_EQ(scheduled[0]->delay, 1.5);
}

TEST_F(AppRootStartupTest, ExtraItemsAddUpWithoutThoseOfTheCurrentProject)
{
    // With no items the sum must be zero without asking for the company, so a missing director
    // does no harm.
    root->Director = nullptr;
    EXPECT_EQ(root->SumExtraItemValues(), 0.0) << "no items: the company is not asked";
    root->Director = director;
    auto item = [](double value) {
        auto i = mrt::New<Game::ResearchItem>();
        i->LevelValueOverride = value;
        return i;
    };
    auto own = item(300);
    root->ExtraItems->Add(item(1000));
    root->ExtraItems->Add(own);
    // The expected sum is built from ExtraItemValue, so the test checks which items are counted
    // and not how a single value is worked out. There is no current project yet, and both items
    // count.
    EXPECT_EQ(root->SumExtraItemValues(), root->ExtraItemValue((*root->ExtraItems)[0]) + root->ExtraItemValue(own));
    director->company->currentProject = mrt::New<Game::GameProject>();
    director->company->currentProject->features = mrt::New<mrt::List<mrt::Ref<Game::ResearchItem>>>();
    // The very same item object is now a feature of the current project, so it drops out and the
    // item made with 1000 is left.
    director->company->currentProject->features->Add(own);
    EXPECT_EQ(root->SumExtraItemValues(), root->ExtraItemValue((*root->ExtraItems)[0]));
}


// The unlock pass leaves the development items to the weekly processing:
// once the development unlock is researched, the three always-offered items
// never come through the pass (nor its notice), whatever their conditions say.
TEST_F(AppRootStartupTest, TheLoadedRegistryLeavesTheWeeklyProcessingsDevelopmentItemsOutOfTheUnlockPass)
{
    // Given to the root before the load, because it is the load that connects the registry to the
    // weekly processing.
    auto weekly = mrt::New<Game::WeeklyProcessor>();
    weekly->Registry = root->DataRegistry;
    root->weeklyProcessor = weekly;
    ASSERT_TRUE(root->LoadGameData());
    const mrt::Ref<Game::GameDataRegistry>& data = root->DataRegistry;
    ASSERT_TRUE(data->handledResearchItems) << "the load wires the registry to the weekly processing";
    // The text names no always-offered items: three of its records, and its development unlock.
    ASSERT_GE(data->researchItems->Count(), 5);
    // Starts at index 2 to pass over the two hand-written items, one of which, engine_2d, serves
    // as the unlock below. In the order of the text these three are item_D1, item_D4 and item_D5.
    for (int32_t i = 2; i < 5; ++i)
        data->AlwaysOfferedItems->Add((*data->researchItems)[i]);
    data->AdvancedDevelopmentItem = data->FindResearchItem(mrt::Str("engine_2d"));
    ASSERT_TRUE(data->AdvancedDevelopmentItem);

    auto company = mrt::New<Game::Company>();
    company->gameData = data;
    company->researched = mrt::New<Game::GameDataRegistry::Items>();
    // The answer must be an empty list; a null one would turn into -1 and fail the comparison.
    const mrt::Ref<Game::GameDataRegistry::Items> before = data->handledResearchItems(company.Get());
    EXPECT_EQ(before ? before->Count() : -1, 0) << "nothing before the development unlock";
    company->researched->Add(data->AdvancedDevelopmentItem);
    const mrt::Ref<Game::GameDataRegistry::Items> handled = data->handledResearchItems(company.Get());
    ASSERT_TRUE(handled);
    ASSERT_GE(handled->Count(), 3);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ((*handled)[i].Get(), (*data->AlwaysOfferedItems)[i].Get()) << i;

    // Makes the conditions hold, so an item missing from the result was left out because it is
    // handled elsewhere and not because it was not yet due.
    for (const mrt::Ref<Game::ResearchItem>& item : *data->AlwaysOfferedItems)
        item->Requirement = [](Game::Company*) { return true; };
    data->UnlockNewResearchItems(company.Get());
    ASSERT_TRUE(company->availableResearch);
    for (const mrt::Ref<Game::ResearchItem>& item : *data->AlwaysOfferedItems)
        EXPECT_FALSE(company->availableResearch->Contains(item)) << item->Id->ToUtf8();
}

// The screens ask the root about its seven panels: which of them shows
// decides whether a panel is open and whether the main screen may be used.
TEST_F(AppRootStartupTest, ThePanelQueriesReadTheLookedUpPanels)
{
    struct Case
    {
        const char* what;
        // Panels B, C, D, E and the overlay: made (1) or missing (0).
        bool made = true;
        bool missingE = false;
        bool activeB = false, activeC = false, activeD = false, activeE = false;
        bool openE = false, overlayShown = false;
        // These three have no default, unlike the inputs above, so each row should state its
        // expected answers.
        bool modalOpen, canUse, clear;
    };
    // Each row changes one thing against "all hidden". Being active and being open count
    // separately for E: open makes it modal but leaves the main screen usable, while active blocks
    // the screen without being modal. Panels that are missing block the use of the main screen,
    // yet it still counts as clear.
    const Case cases[] = {
        {.what = "all hidden", .modalOpen = false, .canUse = true, .clear = true},
        {.what = "nothing looked up", .made = false, .modalOpen = false, .canUse = false, .clear = true},
        {.what = "E missing", .missingE = true, .modalOpen = false, .canUse = false, .clear = true},
        {.what = "B visible", .activeB = true, .modalOpen = true, .canUse = false, .clear = false},
        {.what = "C active", .activeC = true, .modalOpen = true, .canUse = false, .clear = false},
        {.what = "D active", .activeD = true, .modalOpen = false, .canUse = false, .clear = false},
        {.what = "E open", .openE = true, .modalOpen = true, .canUse = true, .clear = true},
        {.what = "E active", .activeE = true, .modalOpen = false, .canUse = false, .clear = true},
        {.what = "overlay shown", .overlayShown = true, .modalOpen = false, .canUse = false, .clear = false},
    };
    // A behaviour's script must be a class of a loaded assembly.
    static const bool s_Registered = [] {
        // Adds the class to the game's own assembly. It sits in the initialiser of a static, so it
        // runs once in the process even if the test is repeated.
        mrt::Registry::Get().FindAssembly(Game::kGameAssembly)->Register<QueriedPanel>("GameTests", "QueriedPanel");
        return true;
    }();
    (void)s_Registered;
    for (const Case& c : cases)
    {
        // Makes a panel as a component on its own game object, or null when the row has nothing
        // looked up. The active flag goes to the object and the open flag to the component.
        const auto panel = [&](const char* name, bool active, bool open) -> mrt::Ref<mrt::Object> {
            if (!c.made)
                return nullptr;
            const mrt::Ref<VezozEngine::GameObject> object = NewGameObject(name);
            const mrt::Ref<QueriedPanel> p = object->AddComponent<QueriedPanel>();
            p->open = open;
            object->SetActive(active);
            return p;
        };
        root->SidePanelB = panel("B", c.activeB, false);
        root->SidePanelC = panel("C", c.activeC, false);
        root->SidePanelD = panel("D", c.activeD, false);
        root->SidePanelE = c.missingE ? nullptr : panel("E", c.activeE, c.openE);
        // The overlay's object stays inactive in each row; whether it is shown comes from its
        // modal answer alone.
        root->OverlayPanel = panel("Overlay", false, c.overlayShown);
        EXPECT_EQ(root->IsModalPanelOpen(), c.modalOpen) << c.what;
        EXPECT_EQ(root->CanUseMainScreen(), c.canUse) << c.what;
        EXPECT_EQ(root->IsMainScreenClear(), c.clear) << c.what;
    }
}

}  // namespace AppRootStartupTestsFile
