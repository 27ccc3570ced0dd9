#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Misc/PlayerFacts.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "managed/engine/Application/Application.h"

// This file's own names: its test program compiles as one unit.
namespace ApplicationTestsFile
{

using VezozEngine::Application;
using VezozEngine::BeforeRenderCallbacks;
using VezozEngine::LogMessageHandler;

namespace
{
    // The engine's side, as test doubles.
    std::vector<int32_t> s_QuitCodes;
    struct LoggedEntry
    {
        int32_t type;
        std::string text;
    };
    std::vector<LoggedEntry> s_Logged;

    void Quit(int32_t exitCode) { s_QuitCodes.push_back(exitCode); }
    void Log(int32_t type, mrt::String* message, mrt::Object*)
    {
        s_Logged.push_back({type, message != nullptr ? message->ToUtf8() : std::string()});
    }

    // Every test starts and ends with empty slots and an empty before-render list.
    class ApplicationTest : public ::testing::Test
    {
    protected:
        // The test program runs the engine with the core module, so the class is
        // registered; the engine's quit and log calls give way to doubles here,
        // after the engine registered its own.
        void SetUp() override
        {
            mrt::RegisterInternalCall("VezozEngine.Application::Quit", &Quit);
            mrt::RegisterInternalCall("VezozEngine.DebugLogHandler::Internal_Log", &Log);
            Clear();
        }
        void TearDown() override { Clear(); }
        static void Clear()
        {
            Application::lowMemoryHandler.Store(nullptr);
            Application::mainThreadLogHandler.Store(nullptr);
            Application::threadedLogHandler.Store(nullptr);
            Application::focusHandler.Store(nullptr);
            Application::quitRequestHandlers.Store(nullptr);
            Application::quittingHandler.Store(nullptr);
            BeforeRenderCallbacks::OrderedCallbacks().clear();
            s_QuitCodes.clear();
            s_Logged.clear();
        }
    };

    typedef Application::QuitRequestHandler QuitRequest;
}

TEST_F(ApplicationTest, WithNoHandlersQuitIsAllowedAndTheOtherCallbacksDoNothing)
{
    EXPECT_TRUE(Application::Internal_ApplicationWantsToQuit());
    Application::CallLowMemory();
    Application::CallLogCallback(mrt::String::FromUtf8("m"), mrt::String::FromUtf8("s"), 3, true);
    Application::CallLogCallback(nullptr, nullptr, 0, false);
    Application::InvokeFocusChanged(true);
    Application::Internal_ApplicationQuit();
    Application::InvokeOnBeforeRender();
    EXPECT_TRUE(s_Logged.empty());
}

TEST_F(ApplicationTest, AQuitRequestChainStopsAtTheFirstRefusal)
{
    std::vector<int> asked;
    Application::quitRequestHandlers.Store(QuitRequest::Combine(
        QuitRequest::Combine(QuitRequest::FromCallable([&] { asked.push_back(1); return true; }),
                             QuitRequest::FromCallable([&] { asked.push_back(2); return false; })),
        QuitRequest::FromCallable([&] { asked.push_back(3); return true; })));
    EXPECT_FALSE(Application::Internal_ApplicationWantsToQuit());
    EXPECT_EQ(asked, (std::vector<int>{1, 2}));

    // The chain's own result is its last member's; the rule asks every member.
    asked.clear();
    Application::quitRequestHandlers.Store(
        QuitRequest::Combine(QuitRequest::FromCallable([&] { asked.push_back(1); return false; }),
                             QuitRequest::FromCallable([&] { asked.push_back(2); return true; })));
    EXPECT_FALSE(Application::Internal_ApplicationWantsToQuit());
    EXPECT_EQ(asked, (std::vector<int>{1}));
}

TEST_F(ApplicationTest, AThrowingQuitHandlerIsLoggedAsAnExceptionAndTheNextOneIsAsked)
{
    std::vector<int> asked;
    Application::quitRequestHandlers.Store(QuitRequest::Combine(
        QuitRequest::FromCallable([&]() -> bool {
            asked.push_back(1);
            mrt::Throw<mrt::InvalidOperationException>("cannot decide");
        }),
        QuitRequest::FromCallable([&] { asked.push_back(2); return true; })));
    EXPECT_TRUE(Application::Internal_ApplicationWantsToQuit());
    EXPECT_EQ(asked, (std::vector<int>{1, 2}));
    ASSERT_EQ(s_Logged.size(), 1u);
    EXPECT_EQ(s_Logged[0].type, 4);
    EXPECT_NE(s_Logged[0].text.find("System.InvalidOperationException: cannot decide"), std::string::npos) << s_Logged[0].text;

    // After a throw, a later refusal still counts.
    s_Logged.clear();
    Application::quitRequestHandlers.Store(QuitRequest::Combine(
        QuitRequest::FromCallable([]() -> bool { mrt::Throw<mrt::Exception>("first"); }),
        QuitRequest::FromCallable([] { return false; })));
    EXPECT_FALSE(Application::Internal_ApplicationWantsToQuit());
    EXPECT_EQ(s_Logged.size(), 1u);
}

TEST_F(ApplicationTest, AThrownObjectThatIsNoManagedExceptionGoesOnToTheEngine)
{
    bool thirdAsked = false;
    Application::quitRequestHandlers.Store(QuitRequest::Combine(
        QuitRequest::FromCallable([]() -> bool { throw std::runtime_error("not managed"); }),
        QuitRequest::FromCallable([&] { thirdAsked = true; return true; })));
    EXPECT_THROW(Application::Internal_ApplicationWantsToQuit(), std::runtime_error);
    EXPECT_FALSE(thirdAsked);
    EXPECT_TRUE(s_Logged.empty());
}

TEST_F(ApplicationTest, LogCallbackRunsTheMainThreadHandlerOnlyWhenAskedAndAlwaysBeforeTheThreadedOne)
{
    std::vector<std::string> calls;
    Application::mainThreadLogHandler.Store(LogMessageHandler::FromCallable(
        [&](mrt::Ref<mrt::String> message, mrt::Ref<mrt::String> stack, int32_t type) {
            calls.push_back("main " + message->ToUtf8() + " " + stack->ToUtf8() + " " + std::to_string(type));
        }));
    Application::threadedLogHandler.Store(LogMessageHandler::FromCallable(
        [&](mrt::Ref<mrt::String> message, mrt::Ref<mrt::String>, int32_t type) {
            calls.push_back("threaded " + message->ToUtf8() + " " + std::to_string(type));
        }));

    Application::CallLogCallback(mrt::String::FromUtf8("hello"), mrt::String::FromUtf8("at"), 2, true);
    EXPECT_EQ(calls, (std::vector<std::string>{"main hello at 2", "threaded hello 2"}));
    calls.clear();
    Application::CallLogCallback(mrt::String::FromUtf8("bye"), mrt::String::FromUtf8("at"), 0, false);
    EXPECT_EQ(calls, (std::vector<std::string>{"threaded bye 0"}));

    // With only the main-thread slot set, a message from another thread reaches nobody.
    calls.clear();
    Application::threadedLogHandler.Store(nullptr);
    Application::CallLogCallback(mrt::String::FromUtf8("x"), mrt::String::FromUtf8(""), 3, false);
    EXPECT_TRUE(calls.empty());
}

TEST_F(ApplicationTest, LogHandlersStoredWhileAnotherThreadLogsAreSeenWholeOrNotAtAll)
{
    std::atomic<int> runs{0};
    std::atomic<bool> stop{false};
    std::thread logger([&] {
        while (!stop.load())
            Application::CallLogCallback(mrt::String::FromUtf8("m"), mrt::String::FromUtf8("s"), 3, false);
    });
    for (int i = 0; i < 200; ++i)
    {
        Application::threadedLogHandler.Store(LogMessageHandler::Combine(
            LogMessageHandler::FromCallable([&](mrt::Ref<mrt::String>, mrt::Ref<mrt::String>, int32_t) { ++runs; }),
            LogMessageHandler::FromCallable([&](mrt::Ref<mrt::String>, mrt::Ref<mrt::String>, int32_t) { ++runs; })));
        Application::threadedLogHandler.Store(nullptr);
    }
    stop = true;
    logger.join();
    // Each chain has two members, so a whole chain always adds two.
    EXPECT_EQ(runs.load() % 2, 0);
}

TEST_F(ApplicationTest, FocusLowMemoryAndQuittingReachTheirHandlers)
{
    std::vector<std::string> calls;
    Application::focusHandler.Store(
        Application::FocusHandler::FromCallable([&](bool focus) { calls.push_back(focus ? "focus" : "blur"); }));
    Application::lowMemoryHandler.Store(VezozEngine::LowMemoryHandler::FromCallable([&] { calls.push_back("low"); }));
    Application::quittingHandler.Store(Application::QuittingHandler::FromCallable([&] { calls.push_back("quit"); }));
    Application::InvokeFocusChanged(false);
    Application::InvokeFocusChanged(true);
    Application::CallLowMemory();
    Application::Internal_ApplicationQuit();
    EXPECT_EQ(calls, (std::vector<std::string>{"blur", "focus", "low", "quit"}));
}

TEST_F(ApplicationTest, QuitWithoutACodePassesZeroAndThePlayerIsNoEditor)
{
    Application::Quit();
    Application::Quit(3);
    EXPECT_EQ(s_QuitCodes, (std::vector<int32_t>{0, 3}));
    EXPECT_FALSE(Application::get_isEditor());
}

TEST_F(ApplicationTest, ForwardersReachTheEngineOfThisProgram)
{
    // A forwarder resolves its engine call by full name on first use (a missing
    // one raises MissingMethodException with that name, as the runtime's own
    // tests show); here the engine answers.
    ASSERT_TRUE(Application::get_version());
    EXPECT_EQ(Application::get_version()->ToUtf8(), Application::get_version()->ToUtf8());
    EXPECT_EQ(Application::get_platform(), 8);
}

TEST_F(ApplicationTest, BeforeRenderRunsTheSetCallbacksInListOrderAndSkipsEmptyEntries)
{
    typedef BeforeRenderCallbacks::Callback Callback;
    std::vector<int> calls;
    std::vector<BeforeRenderCallbacks::OrderedCallback>& list = BeforeRenderCallbacks::OrderedCallbacks();
    list.push_back({5, Callback::FromCallable([&] { calls.push_back(1); })});
    list.push_back({6, nullptr});
    // An entry added by a callback during the pass runs in the same pass.
    list.push_back({7, Callback::FromCallable([&] {
                        calls.push_back(2);
                        BeforeRenderCallbacks::OrderedCallbacks().push_back({8, Callback::FromCallable([&] { calls.push_back(3); })});
                    })});
    Application::InvokeOnBeforeRender();
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 3}));
}

TEST_F(ApplicationTest, BeforeRenderStopsAtAThrowingCallbackAndReleasesTheLock)
{
    typedef BeforeRenderCallbacks::Callback Callback;
    std::vector<int> calls;
    std::vector<BeforeRenderCallbacks::OrderedCallback>& list = BeforeRenderCallbacks::OrderedCallbacks();
    list.push_back({0, Callback::FromCallable([]() { mrt::Throw<mrt::InvalidOperationException>("broken"); })});
    list.push_back({1, Callback::FromCallable([&] { calls.push_back(1); })});
    EXPECT_THROW(Application::InvokeOnBeforeRender(), mrt::InvalidOperationException::Throwable);
    EXPECT_TRUE(calls.empty());

    bool locked = false;
    std::thread other([&] {
        locked = BeforeRenderCallbacks::Lock().try_lock();
        if (locked)
            BeforeRenderCallbacks::Lock().unlock();
    });
    other.join();
    EXPECT_TRUE(locked) << "the lock stayed held after the exception";
}

namespace
{
    struct SceneLoadRequest
    {
        std::string name;
        int32_t buildIndex;
        int32_t mode;
        int32_t physicsMode;
        bool mustCompleteNextFrame;
    };
    std::vector<SceneLoadRequest> s_SceneLoads;
    std::vector<int32_t> s_FrameRates;

    mrt::Ref<mrt::Object> RecordSceneLoad(mrt::String* name, int32_t buildIndex, void* parameters, bool mustCompleteNextFrame)
    {
        const int32_t* values = static_cast<const int32_t*>(parameters);
        s_SceneLoads.push_back({name != nullptr ? name->ToUtf8() : std::string(), buildIndex, values[0], values[1], mustCompleteNextFrame});
        return nullptr;
    }
    void RecordFrameRate(int32_t frameRate) { s_FrameRates.push_back(frameRate); }
}

TEST_F(ApplicationTest, TargetFrameRateReachesThePlayerAndReadsBack)
{
    const int32_t before = Application::get_targetFrameRate();
    s_FrameRates.clear();
    SetFrameRateChangedHook(&RecordFrameRate);
    Application::set_targetFrameRate(30);
    EXPECT_EQ(Application::get_targetFrameRate(), 30);
    Application::set_targetFrameRate(before);
    SetFrameRateChangedHook(nullptr);
    EXPECT_EQ(s_FrameRates, (std::vector<int32_t>{30, before}));
    EXPECT_EQ(Application::get_targetFrameRate(), before);
}

TEST_F(ApplicationTest, CloudProjectIdIsThePlayerSettingsFieldAndEmptyBeforeTheyAreLoaded)
{
    mrt::Ref<mrt::String> id = Application::get_cloudProjectId();
    ASSERT_TRUE(id) << "empty, not null";
    const PlayerSettings* settings = GetPlayerSettingsIfLoaded();
    EXPECT_EQ(id->ToUtf8(), settings != nullptr ? std::string(settings->cloudProjectId.c_str()) : std::string());
}

TEST_F(ApplicationTest, ActiveSceneNameAndLoadSceneByNameGoThroughTheSceneManager)
{
    if (GetSceneManagerPtr() == nullptr)
        CreateSceneManager();
    RuntimeScene* scene = GetSceneManager().CreateScene("Office");
    RuntimeScene* before = GetSceneManager().GetActiveScene();
    ASSERT_TRUE(GetSceneManager().SetActiveScene(scene));
    ASSERT_TRUE(Application::get_activeSceneName());
    EXPECT_EQ(Application::get_activeSceneName()->ToUtf8(), "Office");

    // Under the full name, which is looked up before the engine's bare one.
    mrt::RegisterInternalCall("VezozEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal_Injected("
                              "System.String,System.Int32,VezozEngine.SceneManagement.LoadSceneParameters&,System.Boolean)",
                              &RecordSceneLoad);
    s_SceneLoads.clear();
    Application::LoadSceneByName(mrt::Str("Street"));
    ASSERT_EQ(s_SceneLoads.size(), 1u);
    EXPECT_EQ(s_SceneLoads[0].name, "Street");
    EXPECT_EQ(s_SceneLoads[0].buildIndex, -1);
    EXPECT_EQ(s_SceneLoads[0].mode, 0) << "single: the loaded scenes give way";
    EXPECT_EQ(s_SceneLoads[0].physicsMode, 0);
    EXPECT_TRUE(s_SceneLoads[0].mustCompleteNextFrame);

    if (before != nullptr)
        GetSceneManager().SetActiveScene(before);
    GetSceneManager().DestroyScene(scene);
}

}  // namespace ApplicationTestsFile
