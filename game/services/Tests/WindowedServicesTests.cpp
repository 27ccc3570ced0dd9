/*
 * Tests that pin down which services a built game world ends up with, and that those services
 * reach the objects that use them. A test that wants the windowed player calls UseLocalStandIns
 * before GameWorld::Build and then identifies the bound services by casting them to concrete
 * classes; a test that skips the call gets the do-nothing stores or its own substitutes. The
 * choice lives in process-wide state, so the fixture clears it after each test and gives each one
 * a fresh data folder. Social and cloud answers wait in queues, so a test has to drain the right
 * queue before it checks a result.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <stdlib.h>

#include "Modules/GameCenter/GameCenterGlue.h"
#include "Platform/JsonSerializer/JsonSerializer.h"
#include "Runtime/Mono/MonoManager.h"
#include "managed/engine/GameCenter/GameCenterPlatform.h"
#include "game/services/social/EngineSocialPlatform.h"
#include "Platform/NativeServices/SavedGames.h"
#include "game/flow/AppRootStartup.h"
#include "game/flow/DirectorSeams.h"
#include "game/flow/GameDirector.h"
#include "game/rules/TutorialController.h"
#include "game/flow/PanelServices.h"
#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/model/data/SaveManager.h"
#include "game/flow/AppRoot.h"
#include "game/events/EventDefinitions.h"
#include "game/events/RatingPrompt.h"
#include "game/services/PlatformServiceClasses.h"
#include "game/services/Installers.h"
#include "game/services/PlatformServices.h"
#include "game/services/ServiceDefaults.h"
#include "game/services/recording/StreamingBridge.h"
#include "game/services/save/CloudSaveAdapter.h"
#include "game/services/social/AchievementManager.h"
#include "game/services/social/SocialService.h"
#include "game/services/sound/GameSound.h"
#include "game/services/save/WebRequests.h"
#include "game/services/web/EngineWebTransport.h"
#include "game/services/web/TransferServiceStandIn.h"
#include "game/ui/panels/NewsletterPanel.h"
#include "game/ui/headless/HeadlessViewRegistry.h"
#include "game/ui/office/OfficeView.h"
#include "game/ui/office/ViewRegistry.h"
#include "testing/GameWorld.h"
#include "testing/TestClasses.h"

namespace WindowedServicesTestsFile
{

namespace
{
    // Holds the temporary data folder and the setup and cleanup of the static state the tests
    // share. A test that leaves something else changed, such as the current AppRoot, has to put it
    // back itself.
    class WindowedServicesTest : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineFixture::SetUp();
            // The local social kit answers through the engine's social platform.
            RegisterGameCenterBindings();
            MonoManager& scripts = GetMonoManager();
            // A negative index means the assembly is not listed yet. The check keeps a later SetUp
            // in the same process from adding the name a second time.
            if (scripts.FindAssemblyIndex(VezozEngine::SocialPlatforms::kGameCenterModuleAssembly) < 0)
            {
                scripts.GetAssemblyNames().push_back(VezozEngine::SocialPlatforms::kGameCenterModuleAssembly);
                scripts.LoadAssemblies();
            }
            ResetGameCenterForTests();
            // mkdtemp replaces the X characters in place, so the pattern must be a writable array
            // and holds the real path afterwards. If it fails, the assertion leaves SetUp, the
            // test body is skipped and TearDown still runs with an empty folder name.
            char pattern[] = "/tmp/vz-windowed-XXXXXX";
            ASSERT_NE(mkdtemp(pattern), nullptr);
            folder = pattern;
            // Set before a test body runs, because the cloud folder, the achievement file and the
            // slot files are all expected below this path.
            Game::FileStore::DataFolder = folder;
        }
        void TearDown() override
        {
            if (auto kit = socialkit::Kit::Installed())
                kit->WaitIdle();
            ResetGameCenterForTests();
            VezozEngine::SocialPlatforms::GameCenter::GameCenterPlatform::ResetState();
            VezozEngine::SocialPlatforms::ActivePlatform::Reset();
            // Undoes UseLocalStandIns. Without it the next test could start with the windowed
            // services, and the one that expects no saved-games service would fail.
            Game::PlatformServices::Clear();
            TallowinCommonCore::AnalyticsService::ClearBackends();
            Game::FileStore::DataFolder.clear();
            // The error_code overload reports a failed removal in ec instead of throwing, so a
            // leftover file neither fails the test nor skips the base TearDown.
            std::error_code ec;
            std::filesystem::remove_all(folder, ec);
            EngineFixture::TearDown();
        }
        std::string folder;
    };

    // Without a running player loop the test steps the engine's answers.
    void StepTheEngineForTheSeam()
    {
        // The cast gives null both when no social platform is set and when it is of another class.
        // The assertion then returns from this helper only; the calling test goes on.
        auto* seam = dynamic_cast<Game::EngineSocialPlatform*>(Game::PlatformServices::Social());
        ASSERT_NE(seam, nullptr);
        // The order matters: the kit has to finish its work before there is an answer for the
        // engine to deliver, and each step delivers one callback. The lambda captures nothing, so
        // it can outlive this helper.
        seam->stepEngine = [] {
            if (auto kit = socialkit::Kit::Installed())
                kit->WaitIdle();
            RunOneGameCenterCallback();
        };
    }

    // Keeps the names of the played sounds in call order and drops the two numbers, so a test can
    // compare the whole sequence with a list.
    class RecordingSound final : public Game::ISoundService
    {
        MRT_CLASS(RecordingSound, Game::ISoundService)
    public:
        std::vector<std::string> played;
        void Play(const mrt::Ref<mrt::String>& name, double, double) override { played.push_back(mrt::ToUtf8(name)); }
    };

    // Records the slot-source questions it is asked.
    class AskedSlotPanel final : public Game::ISaveSlotPanel
    {
        MRT_CLASS(AskedSlotPanel, Game::ISaveSlotPanel)
    public:
        // One entry per question, cloud name first and local name second, as in "there / here".
        // Swapped arguments would therefore show up in the comparison.
        std::vector<std::string> asked;
        // The latest "use the local copy" answer, kept so that the test can give it after the
        // question has been checked. Empty until a question is asked.
        mrt::Function<void()> chooseLocal;
        void ShowSave(mrt::Function<void(mrt::Ref<mrt::String>)>) override {}
        void ShowLoad() override {}
        // Only records: it calls neither choice, so the load stays open until the test runs
        // chooseLocal. The other choice and the final flag are ignored.
        void AskSlotSource(const mrt::Ref<Game::SaveSlotMetadata>& cloud, const mrt::Ref<Game::SaveSlotMetadata>& local,
                           const mrt::Function<void()>&, const mrt::Function<void()>& chooseLocalCopy, bool) override
        {
            asked.push_back(mrt::ToUtf8(cloud->companyName) + " / " + mrt::ToUtf8(local->companyName));
            chooseLocal = chooseLocalCopy;
        }
    };
}

// One career goes through binding, sign-in, an achievement report and a cloud save. The parts
// build on each other: the sign-in also starts the cloud fetch that the save and load at the end
// depend on.
TEST_F(WindowedServicesTest, TheWindowedPlayerBindsTheRealStoresOverTheLocalStandIns)
{
    const char* argv[] = {"vezoz-player"};
    // Comes before Build, which is where the services are bound. A count of 1 passes just the
    // program name, so no switch is in effect.
    Game::PlatformServices::UseLocalStandIns(1, argv);
    GameTest::GameWorld world;
    auto saves = mrt::New<Game::SaveManager>();
    world.Substitute<Game::ISaveStore>(saves);
    world.Build();

    // The test never sets a cloud store on its save manager, so finding the adapter here shows
    // that Build attached it.
    EXPECT_TRUE(mrt::As<Game::CloudSaveAdapter>(saves->cloudStore));
    // The concrete type is needed for Folder() here and for the queue that is drained further
    // down.
    auto* cloud = dynamic_cast<nativeservices::LocalCloudFolder*>(Game::PlatformServices::SavedGames());
    ASSERT_NE(cloud, nullptr);
    EXPECT_EQ(cloud->Folder(), folder + "/cloud") << "a fresh data folder starts with an empty cloud";
    ASSERT_NE(Game::PlatformServices::Social(), nullptr);
    EXPECT_TRUE(mrt::As<Game::DirectorAchievements>(world.Get<Game::IAchievementManager>()));
    auto manager = world.Get<Game::AchievementManager>();
    EXPECT_EQ(manager->saveManager, saves);
    EXPECT_TRUE(manager->social);
    EXPECT_TRUE(mrt::As<Game::AnalyticsForwarder>(world.Get<Game::IAnalyticsService>()));

    // The root's sign-in signs the local player in, then the sync is asked for.
    const mrt::Ref<Game::AppRoot> root = world.Get<Game::PlatformServiceLinks>()->root;
    ASSERT_TRUE(root && root->SignInService);
    std::vector<bool> heard;
    int syncs = 0;
    // Replaces the manager's delay hook with a counter. The function handed to it is never run, so
    // the sync counts as asked for but is not carried out.
    manager->delayed = [&](mrt::Function<void()>, float) { ++syncs; };
    // The address of heard serves as the key of this registration; RemoveCompletion must be given
    // the same address.
    root->SignInService->AddCompletion(&heard, [&](bool ok) { heard.push_back(ok); });
    StepTheEngineForTheSeam();
    root->SignInService->SignIn();
    EXPECT_TRUE(heard.empty()) << "the answer comes in a later frame";
    // Draining delivers the waiting sign-in answer: heard is empty before this call and holds a
    // single true after it.
    Game::PlatformServices::Social()->Queue().Drain();
    EXPECT_EQ(heard, (std::vector<bool>{true}));
    EXPECT_EQ(syncs, 1);
    // The completion refers to local variables, so it is taken off before they go out of scope.
    root->SignInService->RemoveCompletion(&heard);

    // An unlocked achievement reaches the social kit's file in the data folder.
    std::string nativeId;
    const mrt::Ref<Game::AchievementIdTable> idTable = world.Get<Game::AchievementIdTable>();
    // The loop visits the whole table, but the emptiness check keeps the first non-empty id: with
    // "", "a" and "b" the result is "a".
    for (const auto& entry : *idTable)
        if (nativeId.empty())
            nativeId = mrt::ToUtf8(entry->platformId);
    // An empty id must stop the test here, because searching the stored text for an empty string
    // succeeds whatever the file contains.
    ASSERT_FALSE(nativeId.empty());
    std::vector<bool> reported;
    Game::PlatformServices::Social()->ReportProgress(nativeId, 100.0, [&](bool ok) { reported.push_back(ok); });
    Game::PlatformServices::Social()->Queue().Drain();
    std::ifstream stored(folder + "/achievements.json");
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration. A missing file gives an empty text, which fails the search below.
    const std::string storedText((std::istreambuf_iterator<char>(stored)), std::istreambuf_iterator<char>());
    EXPECT_EQ(reported, std::vector<bool>{true});
    EXPECT_NE(storedText.find(nativeId), std::string::npos) << storedText;

    // Signing in fetched the cloud: its saved games now load.
    cloud->Queue().Drain();
    EXPECT_TRUE(saves->IsCloudAvailable());
    int saved = 0;
    // The completion counts the save. It is checked after the drain, and the assertion stops the
    // test if nothing was stored, since the load below would then prove nothing.
    saves->SaveSlot(mrt::Str("1"), mrt::Str("in the cloud"), [&] { ++saved; }, nullptr);
    cloud->Queue().Drain();
    ASSERT_EQ(saved, 1);
    // With the local slot file gone, the text loaded next has to come from the cloud copy.
    std::filesystem::remove(folder + "/slot_1.txt");
    std::vector<std::pair<std::string, int32_t>> loaded;
    // A null text is recorded as "<null>", so a failed load shows up as a readable mismatch
    // instead of a null conversion.
    saves->LoadSlot(
        mrt::Str("1"), [&](mrt::Ref<mrt::String> t, int32_t source) { loaded.push_back({t ? mrt::ToUtf8(t) : "<null>", source}); },
        nullptr, 0, true);
    cloud->Queue().Drain();
    // The number names the source of the text: 0 for the cloud here, 1 for the local copy in the
    // slot question test.
    EXPECT_EQ(loaded, (std::vector<std::pair<std::string, int32_t>>{{"in the cloud", 0}}));
    // The world goes down while the services it was bound to still exist; the fixture clears those
    // afterwards.
    world.TearDown();
}

// The scene's root can wake before the services' links: it then holds the
// stand-in root's do-nothing achievements, and the links hand it the
// game's manager too, so its pages and panels list and report them.
TEST_F(WindowedServicesTest, TheLiveRootReportsThroughTheGamesAchievementManager)
{
    const char* argv[] = {"vezoz-player"};
    Game::PlatformServices::UseLocalStandIns(1, argv);
    // The current root is static, so the one found here is kept and put back at the end of the
    // test.
    const mrt::Ref<Game::AppRoot> before = Game::AppRoot::Get();
    GameTest::GameWorld world;
    world.Substitute<Game::ISaveStore>(mrt::New<Game::SaveManager>());
    world.Build();
    // Created after Build, so the links have not met this root yet. That reproduces a scene root
    // that wakes on its own.
    const mrt::Ref<Game::AppRoot> woken = mrt::New<Game::AppRoot>();
    Game::AppRoot::Set(woken);
    const mrt::Ref<Game::AchievementManager> manager = world.Get<Game::AchievementManager>();
    ASSERT_TRUE(manager);
    EXPECT_FALSE(mrt::As<Game::AchievementManager>(woken->achievements)) << "a new root starts with the do-nothing one";
    // Run by hand now that the new root is the current one. The links must serve both it and the
    // root they already hold.
    world.Get<Game::PlatformServiceLinks>()->Initialize();
    // Compares raw pointers: both roots have to share the one manager, not hold equal copies, or a
    // report through one would be missed by the other.
    EXPECT_EQ(woken->achievements.Get(), manager.Get());
    EXPECT_EQ(world.Get<Game::PlatformServiceLinks>()->root->achievements.Get(), manager.Get());
    EXPECT_EQ(woken->achievements->GetDefinitions()->Count(), manager->GetDefinitions()->Count());
    Game::AppRoot::Set(before);
    world.TearDown();
}

TEST_F(WindowedServicesTest, TheWindowedPlayerPlaysThroughTheScenesSound)
{
    const char* argv[] = {"vezoz-player"};
    Game::PlatformServices::UseLocalStandIns(1, argv);
    GameTest::GameWorld world;
    auto saves = mrt::New<Game::SaveManager>();
    world.Substitute<Game::ISaveStore>(saves);
    auto sound = mrt::New<Game::GameSound>();
    // The scene's sound is put in place before Build, so that the bound service can wrap it.
    world.game->gameSound = sound;
    world.Build();
    // The cast gives null for any other implementation, such as the silent sound, so the assertion
    // below also checks which class was bound.
    const auto service = mrt::As<Game::GameSoundService>(world.Get<Game::ISoundService>());
    ASSERT_TRUE(service);
    EXPECT_EQ(service->sound, sound);
    EXPECT_EQ(world.director->Sound.Get(), service.Get());
    EXPECT_EQ(Game::AppRoot::Get()->sound.Get(), service.Get()) << "the root's Init and Activate reach the sound";
    // The sound object was created bare; these checks show that Build also filled in its own links
    // to the save manager, director, analytics, configuration and logger.
    EXPECT_EQ(sound->saveManager.Get(), saves.Get());
    EXPECT_EQ(sound->gameDirector, world.director);
    EXPECT_TRUE(sound->analytics && sound->gameConfig && sound->logger);
    EXPECT_TRUE(mrt::As<Game::BridgeScreenRecording>(world.Get<Game::IScreenRecording>()));
    const auto office = mrt::As<Game::GameOfficeSound>(world.Get<Game::IOfficeSound>());
    ASSERT_TRUE(office) << "the staff's work sounds play through it too";
    EXPECT_EQ(office->sound, sound);
    world.TearDown();
}

TEST_F(WindowedServicesTest, WithoutTheStandInsTheDoNothingStoresStay)
{
    GameTest::GameWorld world;
    auto saves = mrt::New<Game::SaveManager>();
    world.Substitute<Game::ISaveStore>(saves);
    world.game->gameSound = mrt::New<Game::GameSound>();
    world.Build();
    EXPECT_TRUE(mrt::As<Game::SilentSound>(world.Get<Game::ISoundService>())) << "a driven career keeps its silent sound";
    EXPECT_TRUE(mrt::As<Game::NoCloudSaveStore>(saves->cloudStore));
    EXPECT_TRUE(mrt::As<Game::NoAchievementManager>(world.Get<Game::IAchievementManager>()));
    EXPECT_TRUE(mrt::As<Game::RecordingAnalytics>(world.Get<Game::IAnalyticsService>()));
    EXPECT_EQ(Game::PlatformServices::SavedGames(), nullptr);
    world.TearDown();
}

// The office scene writes the camera's room into the saved record: only the
// windowed player wakes it, so driven careers and their saves stay as they were.
TEST_F(WindowedServicesTest, TheOfficeSceneIsTheWindowedPlayersAndSleepsInEveryOtherRun)
{
    for (const bool windowed : {false, true})
    {
        SCOPED_TRACE(windowed ? "windowed" : "driven");
        const char* argv[] = {"vezoz-player"};
        if (windowed)
            Game::PlatformServices::UseLocalStandIns(1, argv);
        GameTest::GameWorld world;
        const mrt::Ref<VezozEngine::GameObject> scene = NewGameObject("Office Scene");
        // The object stays inactive while the view is added and given its host, and is switched on
        // only once the view is complete.
        scene->SetActive(false);
        const mrt::Ref<Game::OfficeView> view = scene->AddComponent<Game::OfficeView>();
        view->hostBehaviour = view;
        scene->SetActive(true);
        world.game->officeView = view;
        world.Build();

        const mrt::Ref<Game::IViewRegistry> registry = world.Get<Game::IViewRegistry>();
        const auto office = mrt::As<Game::ViewRegistry>(registry);
        // The scene was switched on before Build, so an inactive scene in the driven run means
        // that Build put it to sleep.
        EXPECT_EQ(scene->get_activeSelf(), windowed);
        EXPECT_EQ(bool(view->director), windowed) << "the view is injected only where it is bound";
        EXPECT_EQ(bool(office), windowed);
        // Holds in both passes: in the windowed run the same registry object also casts to
        // ViewRegistry, so the office registry is itself a headless one.
        EXPECT_TRUE(mrt::As<Game::HeadlessViewRegistry>(registry)) << "the headless views stay under the office";
        if (office)
        {
            EXPECT_EQ(office->office, view);
        }
        world.TearDown();
        Game::PlatformServices::Clear();
    }
}

TEST_F(WindowedServicesTest, TheSlotSourceQuestionPausesTheGameReachesTheSlotPanelAndEachChoiceClicks)
{
    // The two test classes are registered with the runtime before the first mrt::New of either.
    TestClasses::Register("WindowedServicesTests.dll",
                          [](mrt::Assembly& a) {
                              a.Register<AskedSlotPanel>("WindowedServicesTests", "AskedSlotPanel");
                              a.Register<RecordingSound>("WindowedServicesTests", "RecordingSound");
                          });
    GameTest::GameWorld world;
    auto saves = mrt::New<Game::SaveManager>();
    world.Substitute<Game::ISaveStore>(saves);
    auto sound = mrt::New<RecordingSound>();
    world.Substitute<Game::ISoundService>(sound);
    world.Build();
    // The save manager was created without a question handler; Build attached this one, which
    // carries the question to the director's panels.
    auto question = mrt::As<Game::SaveSlotPanelQuestion>(saves->slotSourceQuestion);
    ASSERT_TRUE(question);
    auto director = world.Get<Game::GameDirector>();
    auto host = mrt::As<Game::RootPanelHost>(director->Ui);
    ASSERT_TRUE(host);
    auto panel = mrt::New<AskedSlotPanel>();
    // Registered under the interface type, because the question asks for a save slot panel and
    // knows nothing of this test class.
    host->Register(panel, mrt::TypeOf<Game::ISaveSlotPanel>::Get());

    // Builds a slot's metadata as the JSON text that the key-value stores hold.
    auto record = [](const char* company, int64_t savedAt) {
        auto r = mrt::New<Game::SaveSlotMetadata>();
        r->companyName = mrt::Str(company);
        r->savedAt = savedAt;
        return mrt::Str(jsonser::JsonSerializer().Serialize(r));
    };
    // Slot 2 gets a differing record on each side, local with time 1 and cloud with time 2, so the
    // load has two candidates to ask about.
    saves->localCopy->Set(mrt::Str("2"), record("here", 1));
    saves->cloudCopy = mrt::New<Game::KeyValueStore>();
    saves->cloudCopy->Set(mrt::Str("2"), record("there", 2));
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // LoadSlot reads it.
    std::ofstream(folder + "/slot_2.txt", std::ios::binary) << "local text";

    // Pairs the last argument of LoadSlot with the expected pause: true leaves the game running,
    // false pauses it while the question is open.
    struct Case
    {
        bool noPause;
        bool paused;
    };
    for (const Case& c : {Case{true, false}, Case{false, true}})
    {
        SCOPED_TRACE(c.noPause);
        // Pause flag, questions and sounds are reset, so each pass sees just its own effects.
        director->IsPausedByInterface = false;
        panel->asked.clear();
        sound->played.clear();
        std::vector<std::pair<std::string, int32_t>> loaded;
        saves->LoadSlot(
            mrt::Str("2"), [&](mrt::Ref<mrt::String> t, int32_t source) { loaded.push_back({t ? mrt::ToUtf8(t) : "<null>", source}); },
            nullptr, 0, c.noPause);
        EXPECT_EQ(panel->asked, (std::vector<std::string>{"there / here"}));
        EXPECT_EQ(director->IsPausedBy(true), c.paused);
        ASSERT_TRUE(panel->chooseLocal);
        // Asking makes no sound; the click belongs to the choice made on the next line.
        EXPECT_TRUE(sound->played.empty());
        // Answers the open question. The stored function plays the click and completes the load
        // through the callback above, which writes to loaded, so it has to run within this pass.
        panel->chooseLocal();
        EXPECT_EQ(sound->played, (std::vector<std::string>{"click"}));
        EXPECT_EQ(loaded, (std::vector<std::pair<std::string, int32_t>>{{"local text", 1}}));
    }
    world.TearDown();
}

// The saves on disk carry the rating prompt's "may ask" value and the root's
// two logs: a rating answer reaches the persistent record, a save log line
// the root.
TEST_F(WindowedServicesTest, TheSavesOnDiskReachTheRatingPromptsValueAndTheRootsLogs)
{
    GameTest::GameWorld world;
    auto saves = mrt::New<Game::SaveManager>();
    world.Substitute<Game::ISaveStore>(saves);
    world.Build();
    const auto events = world.Get<Game::EventDefinitions>();
    ASSERT_TRUE(events->Rating);
    ASSERT_TRUE(events->Rating->Persistent);
    EXPECT_EQ(events->Rating->Persistent->saveManager, saves);
    ASSERT_TRUE(saves->persistentData);
    // Starts from 1 so that the 0 written through the rating prompt is a visible change in the
    // same record.
    saves->persistentData->promptFlag = 1;
    events->Rating->SetMayAskForRating(0);
    EXPECT_EQ(saves->persistentData->promptFlag, 0);
    // The test never asks for a save, so a stored value under this key shows that setting the flag
    // wrote the record out.
    EXPECT_TRUE(saves->Read(mrt::Str(Game::SaveManager::kPersistentDataKey))) << "saved at once";
    EXPECT_TRUE(saves->appRoot);
    world.TearDown();
}

// The game clock's reduced ticker rate: off by default, on when the game
// configuration forces it or when the player's stored record asks for it.
TEST_F(WindowedServicesTest, TheClocksReducedTickerRateFollowsTheConfigurationAndTheStoredChoice)
{
    GameTest::GameWorld world;
    auto saves = mrt::New<Game::SaveManager>();
    world.Substitute<Game::ISaveStore>(saves);
    world.Build();
    const auto director = world.Get<Game::GameDirector>();
    ASSERT_TRUE(director->Options);
    ASSERT_TRUE(director->GameConfig);
    // Three states are checked: neither source set gives false, the configuration alone gives
    // true, and the stored text alone gives true.
    EXPECT_FALSE(director->Options->IsReducedTickerRate());
    director->GameConfig->ReducedTickerRate = true;
    EXPECT_TRUE(director->Options->IsReducedTickerRate());
    // Switched off again first, so the final true can come only from the player's record.
    director->GameConfig->ReducedTickerRate = false;
    ASSERT_TRUE(saves->persistentData);
    saves->persistentData->tickModeText = mrt::Str(Game::PersistentSettings::kReducedTickText);
    EXPECT_TRUE(director->Options->IsReducedTickerRate());
    world.TearDown();
}

// The hint mode the settings store in the player's record is the one the
// tutorial follows: with hints off a hint is not shown.
TEST_F(WindowedServicesTest, TheTutorialFollowsTheHintModeStoredInThePlayersRecord)
{
    GameTest::GameWorld world;
    auto saves = mrt::New<Game::SaveManager>();
    world.Substitute<Game::ISaveStore>(saves);
    world.Build();
    const auto tutorial = world.Get<Game::TutorialController>();
    ASSERT_TRUE(tutorial->tutorialModeStore);
    EXPECT_FALSE(tutorial->tutorialModeStore->IsHintsOff());
    ASSERT_TRUE(saves->persistentData);
    // The text is changed in the record after Build and the next query already follows it, so the
    // store reads the record when asked and keeps no copy from the start.
    saves->persistentData->hintModeText = mrt::Str(Game::PersistentSettings::kOff);
    EXPECT_TRUE(tutorial->tutorialModeStore->IsHintsOff());
    EXPECT_FALSE(tutorial->ShouldShow(mrt::Str("hint5")));
    saves->persistentData->hintModeText = mrt::Str(Game::PersistentSettings::kEveryGame);
    EXPECT_TRUE(tutorial->tutorialModeStore->IsPerGameMode());
    world.TearDown();
}

TEST_F(WindowedServicesTest, ANamedTransferFolderIsTheOnlyWayASaveLeavesTheDataFolder)
{
    // Lies inside the test's data folder, so TearDown removes it as well. The string must stay
    // alive while argv points into it.
    const std::string transfer = folder + "/shared-transfer";
    const char* argv[] = {"vezoz-player", "-transfer-folder", transfer.c_str(), "-transfer-counted-codes"};
    // The count of 4 covers the program name, the folder switch, its value and the counted-codes
    // switch, which takes no value.
    Game::PlatformServices::UseLocalStandIns(4, argv);
    GameTest::GameWorld world;
    world.Substitute<Game::ISaveStore>(mrt::New<Game::SaveManager>());
    world.Build();
    const auto service = mrt::As<Game::TransferServiceStandIn>(Game::WebTransports::Current());
    ASSERT_TRUE(service);
    EXPECT_EQ(service->folder, transfer);
    EXPECT_TRUE(service->countedCodes);
    EXPECT_EQ(service->shape.codePrefix, "VZ-");
    world.TearDown();

    // Without the switch every request stays offline.
    Game::PlatformServices::Clear();
    const char* plain[] = {"vezoz-player"};
    // The previous choice was cleared first, so the offline transport found below follows from
    // this argument list alone.
    Game::PlatformServices::UseLocalStandIns(1, plain);
    GameTest::GameWorld second;
    second.Substitute<Game::ISaveStore>(mrt::New<Game::SaveManager>());
    second.Build();
    EXPECT_TRUE(mrt::As<Game::OfflineWebTransport>(Game::WebTransports::Current()));
    second.TearDown();
}

// The web services go out only to an address the player is given; Clear
// puts the unbound addresses back.
TEST_F(WindowedServicesTest, TheGamesWebRequestsGoToTheNamedAddressOnly)
{
    // Both addresses are static and are overwritten by the call below, so they are copied here to
    // compare with what Clear restores.
    const std::string transferPattern = Game::WebRequests::addressPattern;
    const std::string newsletter = Game::NewsletterPanel::endpointAddress;
    const char* argv[] = {"vezoz-player", "-web-address", "https://services.example.org/"};
    Game::PlatformServices::UseLocalStandIns(3, argv);
    GameTest::GameWorld world;
    world.Substitute<Game::ISaveStore>(mrt::New<Game::SaveManager>());
    world.Build();
    EXPECT_TRUE(mrt::As<Game::EngineWebTransport>(Game::WebTransports::Current()));
    // The given address ends in a slash and the kept one does not, so the paths appended to it
    // below are joined by a single slash.
    EXPECT_EQ(Game::PlatformServices::WebAddress(), "https://services.example.org");
    EXPECT_EQ(Game::WebRequests::BuildUrl("upload"), "https://services.example.org/saves/upload");
    EXPECT_EQ(Game::NewsletterPanel::endpointAddress, "https://services.example.org/subscribe");
    world.TearDown();

    Game::PlatformServices::Clear();
    EXPECT_EQ(Game::WebRequests::addressPattern, transferPattern);
    EXPECT_EQ(Game::NewsletterPanel::endpointAddress, newsletter);
    // An empty address binds nothing.
    const char* empty[] = {"vezoz-player", "-web-address", ""};
    // The switch is present but its value is empty, which counts as no address: the transport
    // stays offline, as it does without the switch.
    Game::PlatformServices::UseLocalStandIns(3, empty);
    GameTest::GameWorld second;
    second.Substitute<Game::ISaveStore>(mrt::New<Game::SaveManager>());
    second.Build();
    EXPECT_TRUE(mrt::As<Game::OfflineWebTransport>(Game::WebTransports::Current()));
    EXPECT_TRUE(Game::PlatformServices::WebAddress().empty());
    second.TearDown();
}

}
