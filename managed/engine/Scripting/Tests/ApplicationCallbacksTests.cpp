/*
 * Handlers are stored in the static slots of the managed Application, the engine-side
 * ApplicationProxy entry points are called, and the tests check which handlers ran and what answer
 * came back. The slots outlive a test, so the fixture empties them during teardown. The last test
 * goes the other way, from Application's static methods into the native InputManager.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Input/InputManager.h"
#include "Runtime/Scripting/CoreScriptingInvokers.h"
#include "managed/engine/Application/Application.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace ApplicationCallbacksTestsFile
{

using VezozEngine::Application;

// The engine reaches the managed Application by name through its core class
// table; these tests go the engine's way, with the real class.
class ApplicationCallbacks : public EngineTest::EngineFixture
{
protected:
    // The handlers capture locals of the test body by reference, and those are gone by now. One
    // left in a slot would touch dead variables when a later test calls the engine entry points.
    void TearDown() override
    {
        Application::quitRequestHandlers.Store(nullptr);
        Application::focusHandler.Store(nullptr);
        Application::quittingHandler.Store(nullptr);
        EngineTest::EngineFixture::TearDown();
    }
};

TEST_F(ApplicationCallbacks, TheEnginesQuitAndFocusCallsReachTheHandlers)
{
    std::vector<std::string> calls;
    ScriptingExceptionPtr exception;
    // With an empty slot nothing objects, so the answer is true.
    EXPECT_TRUE(ApplicationProxy::Internal_ApplicationWantsToQuit(&exception));

    // This false is what turns the engine's answer from the true above into false.
    Application::quitRequestHandlers.Store(Application::QuitRequestHandler::FromCallable([&] {
        calls.push_back("asked");
        return false;
    }));
    Application::focusHandler.Store(Application::FocusHandler::FromCallable([&](bool focus) {
        calls.push_back(focus ? "focus" : "blur");
    }));
    Application::quittingHandler.Store(Application::QuittingHandler::FromCallable([&] { calls.push_back("quitting"); }));

    EXPECT_FALSE(ApplicationProxy::Internal_ApplicationWantsToQuit(&exception));
    EXPECT_FALSE(exception);
    ApplicationProxy::InvokeFocusChanged(false, &exception);
    // The quit call does not depend on the answer given before: "quitting" is recorded although
    // the handler had refused.
    ApplicationProxy::Internal_ApplicationQuit(&exception);
    EXPECT_FALSE(exception);
    EXPECT_EQ(calls, (std::vector<std::string>{"asked", "blur", "quitting"}));
}

TEST_F(ApplicationCallbacks, AThrowingQuitHandlerReachesTheEngineLogAndTheQuitGoesAhead)
{
    // The return type is spelled out because the body only throws; the lambda would otherwise be
    // deduced as returning void.
    Application::quitRequestHandlers.Store(Application::QuitRequestHandler::FromCallable([]() -> bool {
        mrt::Throw<mrt::InvalidOperationException>("handler broke");
    }));
    log.clear();
    ScriptingExceptionPtr exception;
    // The exception ends in the log. It neither counts as a refusal nor comes back through the out
    // parameter.
    EXPECT_TRUE(ApplicationProxy::Internal_ApplicationWantsToQuit(&exception));
    EXPECT_FALSE(exception);
    EXPECT_TRUE(Logged("handler broke"));
}

TEST_F(ApplicationCallbacks, ForwardersReachTheEngine)
{
    // Remembered so that a manager which was there before the test is left alive at the end.
    const bool made = GetInputManagerPtr() == nullptr;
    if (made)
        CreateInputManager();
    EXPECT_EQ(Application::get_platform(), 8);
    EXPECT_TRUE(Application::get_isPlaying());
    EXPECT_EQ(Application::get_vezozVersion()->ToUtf8(), "6.4.24f1");
    // An exit code of 5 is planted first, so the 0 read below shows that Quit() wrote its own
    // code.
    GetInputManagerPtr()->SetShouldQuit(false, 5);
    Application::Quit();
    EXPECT_TRUE(GetInputManagerPtr()->ShouldQuit());
    EXPECT_EQ(GetInputManagerPtr()->GetExitCode(), 0);
    // Takes the quit request back, since the manager outlives this test when it was not created
    // here.
    GetInputManagerPtr()->SetShouldQuit(false, 0);
    if (made)
        DestroyInputManager();
}

}  // namespace ApplicationCallbacksTestsFile
