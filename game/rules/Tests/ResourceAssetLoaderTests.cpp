/*
 * Checks how resource names become loaded assets, and how batches of them are loaded, looked up
 * and released. Most cases run the loader against a fake source, whose loads finish after a set
 * number of polls and which records each request. The fixture writes the loader's events and the
 * caller's callback into one list, so their relative order can be compared. Loading runs as a
 * coroutine on a host component, so a test must advance frames before it looks at results. The
 * last fixture swaps the fake for the engine's own resource source and has to drain background
 * work before it ends.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Misc/GarbageCollector.h"
#include "Runtime/Mono/ScriptingResources.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/serialize/PersistentManager.h"
#include "game/foundation/core/GameConfig.h"
#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/rules/ResourceAssetLoader.h"
#include "managed/engine/Scripting/GameObject.h"

// This file's own names: its test program compiles as one unit.
namespace ResourceAssetLoaderTestsFile
{

using Game::AssetGroups;
using Game::AssetNames;
using Game::ResourceAssetLoader;
using TallowinCommonCore::Logger;

namespace
{
    // Has no behaviour of its own. The loader needs a live component to run its coroutines on, and
    // SetUp attaches this one to a fresh game object.
    class LoaderHost final : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(LoaderHost, VezozEngine::MonoBehaviour)
    };

    // A load that finishes after a set number of polls.
    class FakeLoad final : public Game::IResourceLoad
    {
        MRT_CLASS(FakeLoad, Game::IResourceLoad)
    public:
        // Counts the poll after comparing, so framesToFinish is the number of polls answered with
        // false. With 2, the polls see 0, 1 and 2, and the third one returns true; with 0 the
        // first poll already succeeds.
        bool IsDone() override { return polls++ >= framesToFinish; }
        mrt::Ref<VezozEngine::Object> GetAsset() override { return asset; }
        mrt::Ref<VezozEngine::Object> asset;
        int framesToFinish = 0;
        int polls = 0;
    };

    // Resources by path; records what the loader asks of the engine.
    class FakeSource final : public Game::IResourceSource
    {
        MRT_CLASS(FakeSource, Game::IResourceSource)
    public:
        mrt::Ref<Game::IResourceLoad> LoadAsync(const mrt::Ref<mrt::String>& path, const mrt::Ref<mrt::Type>& type) override
        {
            // The path is stored exactly as the loader passes it, which lets tests see what was
            // done to the name. Requests and types grow together, so the same index in both
            // belongs to one request.
            requests.push_back(path->ToUtf8());
            types.push_back(type);
            mrt::Ref<FakeLoad> load = mrt::New<FakeLoad>();
            // Copied at request time, so a later change to the source's value affects new loads
            // only.
            load->framesToFinish = framesToFinish;
            auto found = assets.find(path->ToUtf8());
            // An unknown path still gives a load that finishes, only with a null asset. That is
            // how tests play a missing resource.
            if (found != assets.end())
                load->asset = found->second;
            return load;
        }
        void UnloadAsset(const mrt::Ref<VezozEngine::Object>& asset) override { unloaded.push_back(asset); }
        void UnloadUnusedAssets() override { ++unusedSweeps; }

        std::map<std::string, mrt::Ref<VezozEngine::Object>> assets;
        std::vector<std::string> requests;
        std::vector<mrt::Ref<mrt::Type>> types;
        std::vector<mrt::Ref<VezozEngine::Object>> unloaded;
        int framesToFinish = 1;
        int unusedSweeps = 0;
    };

    // The names are kept in the order given and repeats are not dropped, since some tests depend
    // on a name occurring twice.
    mrt::Ref<AssetNames> Names(std::initializer_list<const char*> names)
    {
        mrt::Ref<AssetNames> l = mrt::New<AssetNames>();
        for (const char* n : names)
            l->Add(mrt::Str(n));
        return l;
    }

    // Converts to standard strings so that comparisons look at the text and its order, not at
    // string object identity. The list must not be null.
    std::vector<std::string> Texts(const mrt::Ref<AssetNames>& names)
    {
        std::vector<std::string> out;
        for (const mrt::Ref<mrt::String>& n : *names)
            out.push_back(n->ToUtf8());
        return out;
    }

    // Captures the framework's log lines (level, text) while a test runs.
    class LogCapture
    {
    public:
        LogCapture()
        {
            // The sink is one static shared by the whole program and the lambda holds a plain
            // pointer to this object. There should be one capture at a time, and it must stay at
            // the same address until its destructor clears the sink.
            Logger::Sink = TallowinCommonCore::LogSink::FromCallable(
                [this](TallowinCommonCore::LogCategory, TallowinCommonCore::LogLevel level, mrt::Ref<mrt::String>, mrt::Ref<mrt::String> text) {
                    lines.push_back({level, text ? text->ToUtf8() : std::string()});
                });
        }
        ~LogCapture() { Logger::Sink = nullptr; }
        // Only error-level lines count, and the fragment may stand anywhere in the text. A
        // constant that is just the ending of a message therefore matches whatever name comes
        // before it.
        int Errors(const std::string& fragment = "") const
        {
            int n = 0;
            for (const auto& l : lines)
                if (l.first == TallowinCommonCore::LogLevel::Error && l.second.find(fragment) != std::string::npos)
                    ++n;
            return n;
        }
        std::vector<std::pair<TallowinCommonCore::LogLevel, std::string>> lines;
    };

    class AssetGroupsTest : public EngineTest::EngineFixture
    {
    };

    class ResourceAssetLoaderTest : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            // SetUp runs for every test, but the class registration belongs to the process, so a
            // static initialiser does it once. It comes before mrt::New creates any of these
            // types.
            static const bool s_Registered = [] {
                mrt::Assembly& a = *mrt::Registry::Get().FindAssembly(Game::kGameAssembly);
                a.Register<LoaderHost>("GameTests", "LoaderHost");
                a.Register<FakeLoad>("GameTests", "FakeLoad");
                a.Register<FakeSource>("GameTests", "FakeSource");
                return true;
            }();
            (void)s_Registered;
            EngineFixture::SetUp();
            log = std::make_unique<LogCapture>();
            source = mrt::New<FakeSource>();
            settings = mrt::New<Game::GameConfig>();
            loader = mrt::New<ResourceAssetLoader>();
            // The loader and the fixture share the same source and settings objects, so a test can
            // change either after SetUp and the loader sees the change.
            loader->Source = source;
            loader->Settings = settings;
            loader->CoroutineHost = NewGameObject("loader host")->AddComponent<LoaderHost>();
            loader->add_LoadStarted(Recorder("load started"));
            loader->add_LoadFinished(Recorder("load finished"));
            loader->add_UnloadStarted(Recorder("unload started"));
            loader->add_UnloadFinished(Recorder("unload finished"));
        }
        void TearDown() override
        {
            // Takes the log sink down first, so lines logged during the engine's own teardown no
            // longer reach the capture.
            log.reset();
            EngineFixture::TearDown();
        }
        // Each event becomes its label and the size of the name list, such as "load started 2".
        // The handler refers to the fixture's event list, so it must not be raised after the
        // fixture is gone.
        mrt::Ref<ResourceAssetLoader::Batch> Recorder(const char* what)
        {
            std::string label = what;
            return ResourceAssetLoader::Batch::FromCallable([this, label](mrt::Ref<AssetNames> names) {
                events.push_back(label + " " + std::to_string(names->Count()));
            });
        }
        mrt::Ref<TallowinCommonCore::Action> Done()
        {
            return TallowinCommonCore::Action::FromCallable([this] { events.push_back("callback"); });
        }
        // Registers a game object under the path the source will be asked for, which has no
        // extension. The returned object is the one a lookup should give back.
        mrt::Ref<VezozEngine::Object> Asset(const char* path)
        {
            mrt::Ref<VezozEngine::GameObject> go = NewGameObject(path);
            source->assets[path] = go;
            return go;
        }
        void Frames(int n)
        {
            for (int i = 0; i < n; ++i)
                Frame();
        }

        std::unique_ptr<LogCapture> log;
        mrt::Ref<FakeSource> source;
        mrt::Ref<Game::GameConfig> settings;
        mrt::Ref<ResourceAssetLoader> loader;
        // Events and callbacks share this list, so one comparison proves both what happened and in
        // which order.
        std::vector<std::string> events;
    };
}

TEST_F(AssetGroupsTest, GroupsHoldTheirFixedCountsAndAreTakenInGroupOrderOnce)
{
    LogCapture log;
    mrt::Ref<AssetGroups> groups = mrt::New<AssetGroups>();
    EXPECT_EQ(groups->Group1->Count(), 1);
    EXPECT_EQ(groups->Group2->Count(), 8);
    EXPECT_EQ(groups->Group3->Count(), 8);
    EXPECT_EQ(groups->Group4->Count(), 13);

    // Group 2 followed by group 4 is the expected result for both requests below, 8 + 13 = 21
    // names.
    std::vector<std::string> expected = Texts(groups->Group2);
    for (const std::string& n : Texts(groups->Group4))
        expected.push_back(n);
    EXPECT_EQ(Texts(groups->GetAssetNames(mrt::List<int32_t>::From({4, 2}))), expected) << "group order, not request order";
    EXPECT_EQ(Texts(groups->GetAssetNames(mrt::List<int32_t>::From({2, 4, 2}))), expected) << "a repeated number adds its group once";
    EXPECT_EQ(log.Errors(), 0);

    // The array holds 0 and 3. The 0 names no group and logs one range error, while the 3 is still
    // honoured, so one bad number does not spoil the rest.
    mrt::Ref<mrt::Array<int32_t>> outOfRange = mrt::Array<int32_t>::New(2);
    (*outOfRange)[0] = 0;
    (*outOfRange)[1] = 3;
    EXPECT_EQ(Texts(groups->GetAssetNames(outOfRange)), Texts(groups->Group3));
    EXPECT_EQ(log.Errors(AssetGroups::kGroupRangeError), 1);

    // An empty list and a null array are handled alike: an empty result, not null, and one error
    // each, which makes two.
    EXPECT_EQ(groups->GetAssetNames(mrt::List<int32_t>::From({}))->Count(), 0);
    EXPECT_EQ(groups->GetAssetNames(mrt::Ref<mrt::Array<int32_t>>())->Count(), 0);
    EXPECT_EQ(log.Errors(AssetGroups::kNoGroupsError), 2);
}

TEST_F(ResourceAssetLoaderTest, ABatchLoadsInOrderWaitingForEachLoadThenReportsAndSweeps)
{
    mrt::Ref<VezozEngine::Object> desk = Asset("Office/Level2/desk_row");
    mrt::Ref<VezozEngine::Object> floor = Asset("Office/Level2/floor");
    // Two unfinished polls per load keep the first one pending across the next frame, so a second
    // request sent too early would show up.
    source->framesToFinish = 2;
    loader->LoadAsync(Names({"Office/Level2/desk_row.prefab", "Office/Level2/floor.png"}), Done());
    // The start event is raised inside LoadAsync itself, before any frame has run.
    EXPECT_EQ(events, (std::vector<std::string>{"load started 2"}));
    Frame();
    EXPECT_EQ(source->requests.size(), 1u) << "the second load waits for the first";
    Frames(8);
    EXPECT_EQ(source->requests, (std::vector<std::string>{"Office/Level2/desk_row", "Office/Level2/floor"}))
        << "the extensions are not part of the resource path";
    EXPECT_EQ(events, (std::vector<std::string>{"load started 2", "load finished 2", "callback"}));
    // The sweep is made once for the batch, not once per asset.
    EXPECT_EQ(source->unusedSweeps, 1);
    // Lookups use the full name with its extension, although the source was asked without it.
    EXPECT_EQ(loader->GetAsset(mrt::Str("Office/Level2/desk_row.prefab")).Get(), desk.Get());
    EXPECT_EQ(loader->GetAsset(mrt::Str("Office/Level2/floor.png")).Get(), floor.Get());
    EXPECT_EQ(log->Errors(), 0);
}

TEST_F(ResourceAssetLoaderTest, AlternativeNamesLoadAsAnyEngineObjectTheRestAsGameObjects)
{
    Asset("Office/Level2/floor");
    Asset("Office/Level2/room");
    loader->LoadAsync(Names({"Office/Level2/floor.png", "Office/Level2/room.prefab"}), Done());
    Frames(6);
    // Stops the test here if a request is missing, because the next lines index into the list.
    ASSERT_EQ(source->types.size(), 2u);
    EXPECT_EQ(source->types[0]->GetClassInfo(), mrt::TypeOf<VezozEngine::Object>::Get());
    EXPECT_EQ(source->types[1]->GetClassInfo(), mrt::TypeOf<VezozEngine::GameObject>::Get());
}

TEST_F(ResourceAssetLoaderTest, ANameTwiceInOneBatchLogsTheSecondAndAMissingAssetStillCompletesTheBatch)
{
    Asset("Office/Level3/room");
    // Of three names, one is new, one repeats it and one has no asset. That gives two requests,
    // one error of each kind and a single loaded entry, and the callback still comes last.
    loader->LoadAsync(Names({"Office/Level3/room.prefab", "Office/Level3/room.prefab", "Office/Level3/none.prefab"}), Done());
    Frames(10);
    EXPECT_EQ(source->requests, (std::vector<std::string>{"Office/Level3/room", "Office/Level3/none"})) << "the repeat is not loaded again";
    EXPECT_EQ(log->Errors(ResourceAssetLoader::kAlreadyLoadedSuffix), 1);
    EXPECT_EQ(log->Errors(ResourceAssetLoader::kMissingAssetError), 1);
    EXPECT_EQ(events.back(), "callback");
    EXPECT_EQ(loader->Loaded->Count(), 1);
}

TEST_F(ResourceAssetLoaderTest, AnEmptyBatchOnlyRunsTheCallbackAndANullCallbackWarns)
{
    // No frame is advanced in this test, so both callbacks must run inside the call. The exact
    // event list also shows that no start or finish event is raised for an empty or null batch.
    loader->LoadAsync(Names({}), Done());
    loader->LoadAsync(nullptr, Done());
    EXPECT_EQ(events, (std::vector<std::string>{"callback", "callback"}));
    loader->LoadAsync(Names({}), nullptr);
    EXPECT_TRUE(Logged(TallowinCommonCore::CommonUtils::kNullActionWarning));
    EXPECT_EQ(source->requests.size(), 0u);
    EXPECT_EQ(source->unusedSweeps, 0);
}

TEST_F(ResourceAssetLoaderTest, GetAssetOfAnUnloadedOrDestroyedAssetLogsAndGivesNull)
{
    mrt::Ref<VezozEngine::Object> room = Asset("Office/Level4/room");
    loader->LoadAsync(Names({"Office/Level4/room.prefab"}), Done());
    Frames(4);
    EXPECT_EQ(loader->GetAsset(mrt::Str("Office/Level4/other.prefab")).Get(), nullptr);
    EXPECT_EQ(log->Errors(ResourceAssetLoader::kNotLoadedSuffix), 1);
    // The reference held here is not null after the destroy; only the engine object behind it is
    // gone. The loader has to tell this apart from a name it never loaded, and logs a different
    // error for it.
    DestroyNow(room);
    EXPECT_EQ(loader->GetAsset(mrt::Str("Office/Level4/room.prefab")).Get(), nullptr);
    EXPECT_EQ(log->Errors(ResourceAssetLoader::kDeadAssetError), 1);
}

TEST_F(ResourceAssetLoaderTest, UnloadReleasesLiveAssetsForgetsDeadOnesAndReportsUnknownNamesOnlyWhenAsked)
{
    mrt::Ref<VezozEngine::Object> a = Asset("Office/Level2/room");
    mrt::Ref<VezozEngine::Object> b = Asset("Office/Level2/shelf");
    loader->LoadAsync(Names({"Office/Level2/room.prefab", "Office/Level2/shelf.prefab"}), Done());
    Frames(6);
    // Drops the events of the load, so the later comparison sees only those of the unload.
    events.clear();
    DestroyNow(b);
    // The load has already swept once, so the unload is measured as a difference.
    const int sweepsBefore = source->unusedSweeps;

    // One live, one destroyed and one unknown name. The events report 3 because they carry the
    // list as passed in, not the number of assets released.
    loader->Unload(Names({"Office/Level2/room.prefab", "Office/Level2/shelf.prefab", "never/loaded.prefab"}));
    ASSERT_EQ(source->unloaded.size(), 1u) << "only the live asset goes to the engine";
    EXPECT_EQ(source->unloaded[0].Get(), a.Get());
    EXPECT_EQ(loader->Loaded->Count(), 0) << "the dead entry is removed as well";
    EXPECT_EQ(log->Errors(ResourceAssetLoader::kDeadOnUnloadError), 1);
    EXPECT_EQ(log->Errors(ResourceAssetLoader::kNotLoadedOnUnloadSuffix), 0) << "silent without the settings switch";
    EXPECT_EQ(events, (std::vector<std::string>{"unload started 3", "unload finished 3"}));
    EXPECT_EQ(source->unusedSweeps, sweepsBefore + 1);

    settings->ReportMissingOnUnload = true;
    loader->Unload(Names({"never/loaded.prefab"}));
    EXPECT_EQ(log->Errors(ResourceAssetLoader::kNotLoadedOnUnloadSuffix), 1);

    events.clear();
    loader->Unload(Names({}));
    EXPECT_TRUE(events.empty()) << "an empty unload raises nothing";
}

TEST_F(ResourceAssetLoaderTest, RemovedHandlersAreNotRaisedAgain)
{
    mrt::Ref<ResourceAssetLoader::Batch> extra = Recorder("extra");
    loader->add_UnloadStarted(extra);
    // The name was never loaded, yet the events are still raised, which is all this test needs.
    loader->Unload(Names({"x.prefab"}));
    // Removal takes the same handler object that was added. The recorder from SetUp stays in
    // place, so it counts both unloads while the extra one counts only the first.
    loader->remove_UnloadStarted(extra);
    loader->Unload(Names({"x.prefab"}));
    EXPECT_EQ(std::count(events.begin(), events.end(), "extra 1"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "unload started 1"), 2);
}

TEST_F(ResourceAssetLoaderTest, PreloadDefaultsLoadsTheSecondListAfterTheFirst)
{
    Asset("a");
    Asset("b");
    settings->PreloadListA = Names({"a.prefab"});
    // The first list requests a, the second requests b and then meets a again. That makes two
    // requests, one repeat error and two loaded entries.
    settings->PreloadListB = Names({"b.prefab", "a.prefab"});
    loader->PreloadDefaults();
    Frames(10);
    EXPECT_EQ(source->requests, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(log->Errors(ResourceAssetLoader::kAlreadyLoadedSuffix), 1) << "a name of both lists is already in when the second runs";
    EXPECT_EQ(loader->Loaded->Count(), 2);
}

// ---- through the engine's own resource folders ----

namespace
{
    // Stands in for the engine's table of resource paths. GetEntry does no range check, so the
    // index must be below GetEntryCount.
    class FolderIndex final : public IScriptingResourceIndex
    {
    public:
        size_t GetEntryCount() const override { return entries.size(); }
        ScriptingResourceEntry GetEntry(size_t i) const override { return entries[i]; }
        std::vector<ScriptingResourceEntry> entries;
    };

    class EngineResourceLoaderTest : public ResourceAssetLoaderTest
    {
    protected:
        void SetUp() override
        {
            ResourceAssetLoaderTest::SetUp();
            // The engine receives the address of a fixture member, so TearDown must take it out
            // again before the fixture is destroyed.
            SetScriptingResourceIndex(&index);
            // The manager is created only if none exists, since it may already be there from
            // earlier in the same process.
            if (GetPersistentManagerPtr() == nullptr)
                CreatePersistentManager();
            // Replaces the fake source set by the base SetUp, so requests now reach the engine and
            // the fake's records stay empty.
            loader->Source = mrt::New<Game::EngineResourceSource>();
        }
        void TearDown() override
        {
            // The loads and sweeps the loader started finish here, not in a later test.
            GetPreloadManager().WaitForAllAsyncOperationsToComplete();
            WaitForBatchDeleteThreadIdle();
            SetScriptingResourceIndex(nullptr);
            ResourceAssetLoaderTest::TearDown();
        }
        // Each round completes the engine's pending loads and then runs a frame in which the
        // loader can notice it. After 20 rounds it gives up without failing, so the caller must
        // check that the callback came.
        void FramesUntilDone()
        {
            for (int i = 0; i < 20 && (events.empty() || events.back() != "callback"); ++i)
            {
                GetPreloadManager().WaitForAllAsyncOperationsToComplete();
                Frame();
            }
        }
        FolderIndex index;
    };
}

TEST_F(EngineResourceLoaderTest, TheEnginesBackgroundLoadsFillTheBatchAndAMissingResourceOnlyLogs)
{
    mrt::Ref<VezozEngine::GameObject> desk = NewGameObject("desk");
    // The index holds the path in lower case while the batch asks in mixed case, so the lookup has
    // to ignore case. The entry points at an object already in memory; the second name has no
    // entry and takes the missing-asset route.
    index.entries = {{"office/level2/desk_row", desk->GetInstanceID()}};
    loader->LoadAsync(Names({"Office/Level2/desk_row.prefab", "Office/Level2/missing.prefab"}), Done());
    FramesUntilDone();
    ASSERT_EQ(events.back(), "callback");
    EXPECT_EQ(loader->GetAsset(mrt::Str("Office/Level2/desk_row.prefab")).Get(), desk.Get());
    EXPECT_EQ(log->Errors(ResourceAssetLoader::kMissingAssetError), 1);
    EXPECT_EQ(loader->Loaded->Count(), 1);
}

}  // namespace ResourceAssetLoaderTestsFile
