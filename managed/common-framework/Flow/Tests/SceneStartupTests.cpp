#include <map>
#include <set>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "managed/common-framework/Core/CommonUtils.h"
#include "managed/common-framework/Flow/SceneStartup.h"
#include "managed/common-framework/Flow/Tests/FlowTestSupport.h"
#include "managed/engine/Scripting/AsyncOperation.h"
#include "managed/engine/Scripting/SceneManager.h"

// This file's own names: its test program compiles as one unit.
namespace SceneStartupTestsFile
{

using namespace TallowinCommonCore;
using FlowTest::S;
using Strings = std::vector<std::string>;
using Mode = TallowinCommonCore::SceneLoadMode;
using VezozEngine::SceneManagement::SceneManager;

namespace
{
    // The scene loads the loader asks for, answered without scene files: a
    // known name gets a fresh scene and an operation whose completion the
    // test decides; a name the build lacks is reported and gets no operation,
    // as the engine's scene manager does.
    struct Loads
    {
        Strings names;
        std::vector<int32_t> modes;
        std::set<std::string> missing;
        std::map<mrt::Object*, bool> done;
        std::vector<mrt::Ref<VezozEngine::AsyncOperation>> operations;
        std::vector<RuntimeScene*> scenes;
    };
    Loads* s_Loads = nullptr;

    mrt::Ref<mrt::Object> RecordLoad(mrt::String* name, int32_t, void* parameters, bool mustCompleteNextFrame)
    {
        const std::string text = name->ToUtf8();
        s_Loads->names.push_back(text);
        s_Loads->modes.push_back(static_cast<const int32_t*>(parameters)[0]);
        if (s_Loads->missing.count(text) != 0)
        {
            ErrorString(core::string(("Scene '" + text + "' couldn't be loaded because it has not been added to the build settings").c_str()));
            return nullptr;
        }
        s_Loads->scenes.push_back(GetSceneManager().CreateScene(("Assets/Scenes/" + text).c_str()));
        mrt::Ref<VezozEngine::AsyncOperation> operation = mrt::New<VezozEngine::AsyncOperation>();
        s_Loads->done[operation.Get()] = mustCompleteNextFrame;
        s_Loads->operations.push_back(operation);
        return operation;
    }

    bool IsDone(mrt::Object* operation) { return s_Loads->done[operation]; }

    class Startup : public FlowTest::FlowFixture
    {
    protected:
        void SetUp() override
        {
            static const bool s_Hooks = [] {
                mrt::RegisterInternalCall("VezozEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal_Injected("
                                          "System.String,System.Int32,VezozEngine.SceneManagement.LoadSceneParameters&,System.Boolean)",
                                          &RecordLoad);
                mrt::RegisterInternalCall("VezozEngine.AsyncOperation::get_isDone()", &IsDone);
                return true;
            }();
            (void)s_Hooks;
            FlowFixture::SetUp();
            if (GetSceneManagerPtr() == nullptr)
                CreateSceneManager();
            first = GetSceneManager().CreateScene("Assets/Scenes/Startup");
            GetSceneManager().SetActiveScene(first);
            s_Loads = &loads;
        }
        void TearDown() override
        {
            startup = nullptr;
            loads.operations.clear();
            FlowFixture::TearDown();
            for (RuntimeScene* scene : loads.scenes)
                GetSceneManager().DestroyScene(scene);
            GetSceneManager().DestroyScene(first);
            s_Loads = nullptr;
        }
        // The loader on an inactive object, so that its data is in place
        // before its wake-up; activating it runs Awake.
        void Make(Mode mode, std::initializer_list<const char*> scenes, const char* active = nullptr)
        {
            std::string json = "{\"scenes\": [";
            const char* separator = "";
            for (const char* name : scenes)
            {
                json += std::string(separator) + "{\"name\": \"" + name + "\", \"path\": \"Assets/Scenes/" + name + ".scene\"}";
                separator = ", ";
            }
            json += "]}";
            mrt::Ref<VezozEngine::GameObject> go = NewGameObject("Startup");
            go->SetActive(false);
            startup = go->AddComponent<SceneStartup>();
            startup->mode = mode;
            startup->data = S(json.c_str());
            startup->activeScene = active ? S(active) : nullptr;
            startup->ProgressChanged += mrt::Action<float>::FromCallable([this](float p) { progress.push_back(p); });
            startup->Finished += mrt::Action<>::FromCallable([this] {
                ++finished;
                activeWhenFinished = SceneManager::GetActiveScene().get_handle();
            });
            go->SetActive(true);
        }
        void CompleteAll()
        {
            for (auto& entry : loads.done)
                entry.second = true;
        }
        Loads loads;
        RuntimeScene* first = nullptr;
        mrt::Ref<SceneStartup> startup;
        std::vector<float> progress;
        int finished = 0;
        int32_t activeWhenFinished = 0;
    };
}

TEST_F(Startup, ImmediateLoadsTheOtherScenesAdditivelyInOneFrameAndFinishesInStart)
{
    mrt::Ref<VezozEngine::GameObject> keeper = NewGameObject("Keeper");
    keeper->SetActive(false);
    keeper->AddComponent<PersistentRoot>();
    Make(Mode::Immediate, {"Office", "Startup", "Shop"}, "Office");
    EXPECT_EQ(loads.names, (Strings{"Office", "Shop"})) << "the start-up scene's own entry is dropped";
    EXPECT_EQ(loads.modes, (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(finished, 0);
    Tick();
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(activeWhenFinished, first->GetHandle()) << "the active scene changes after the subscribers ran";
    EXPECT_EQ(SceneManager::GetActiveScene().get_handle(), loads.scenes[0]->GetHandle());
    EXPECT_EQ(keeper->get_scene().get_handle(), GetSceneManager().GetDontDestroyOnLoadScene()->GetHandle());
    EXPECT_TRUE(progress.empty());
    Tick();
    EXPECT_EQ(finished, 1);
}

TEST_F(Startup, OnePerFrameReportsEachSceneInItsOwnFrameThenFinishes)
{
    Make(Mode::OnePerFrame, {"A", "B", "C", "D"});
    EXPECT_TRUE(loads.names.empty());
    for (float expected : {0.25f, 0.5f, 0.75f, 1.0f})
    {
        Tick();
        ASSERT_FALSE(progress.empty());
        EXPECT_FLOAT_EQ(progress.back(), expected);
        EXPECT_EQ(finished, 0);
    }
    EXPECT_EQ(progress.size(), 4u);
    Tick();
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(loads.names, (Strings{"A", "B", "C", "D"}));
}

TEST_F(Startup, AsyncScenesCompletingInOneFrameReportProgressOnce)
{
    Make(Mode::AsyncAdditive, {"A", "B", "C"});
    Tick();
    EXPECT_EQ(loads.names, (Strings{"A", "B", "C"}));
    EXPECT_TRUE(progress.empty());
    CompleteAll();
    Tick();
    EXPECT_EQ(progress, (std::vector<float>{1.0f}));
    EXPECT_EQ(finished, 0);
    Tick();
    EXPECT_EQ(finished, 1);
}

TEST_F(Startup, AnAsyncSceneTheBuildLacksIsSkippedAndStartUpStillFinishes)
{
    loads.missing.insert("Gone");
    Make(Mode::AsyncAdditive, {"Gone", "Office"});
    Tick();
    EXPECT_TRUE(HasLine("Gone")) << "the scene manager's report";
    TakeLines();
    CompleteAll();
    Tick();
    Tick();
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(progress, (std::vector<float>{1.0f}));
    EXPECT_EQ(Errors(), 0) << Dump();
}

TEST_F(Startup, AnEmptyListFinishesInStartOnTheThirdOrOnTheSecondStep)
{
    struct Case
    {
        Mode mode;
        int framesToFinish;
    };
    for (const Case& c : {Case{Mode::Immediate, 1}, Case{Mode::AsyncAdditive, 2}, Case{Mode::OnePerFrame, 1}})
    {
        finished = 0;
        progress.clear();
        Make(c.mode, {});
        int frames = 0;
        while (finished == 0 && frames < 5)
        {
            Tick();
            ++frames;
        }
        EXPECT_EQ(frames, c.framesToFinish) << static_cast<int>(c.mode);
        EXPECT_TRUE(progress.empty());
        EXPECT_EQ(SceneManager::GetActiveScene().get_handle(), first->GetHandle()) << "no active scene named";
    }
}

TEST_F(Startup, UnreadableDataLoadsNothing)
{
    mrt::Ref<VezozEngine::GameObject> go = NewGameObject("Startup");
    go->SetActive(false);
    startup = go->AddComponent<SceneStartup>();
    startup->data = S("not json");
    TakeLines();
    go->SetActive(true);
    Tick();
    EXPECT_GE(Errors(), 1);
    EXPECT_TRUE(loads.names.empty());
}

TEST_F(Startup, SceneNamesLoseTheSuffixAndTheFolder)
{
    mrt::Ref<SceneEntry> entry = mrt::New<SceneEntry>();
    entry->path = S("Assets/Scenes/Office.scene");
    EXPECT_EQ(mrt::ToUtf8(SceneStartup::GetSceneName(entry)), "Office");
    EXPECT_THROW(SceneStartup::GetSceneName(nullptr), mrt::NullReferenceException::Throwable);
}

}  // namespace SceneStartupTestsFile
