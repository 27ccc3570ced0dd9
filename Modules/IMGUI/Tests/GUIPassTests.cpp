/*
 * Runs whole GUI passes against a managed Painter whose OnGUI pushes a clip, uses the event or
 * throws, as s_Action says. The tests compare the pass's result with the counted begin and end
 * calls, the recorded log and the clips left over. Display 0's GUI state, the action and the
 * reload flag are shared by all the tests, so set-up and tear-down put back what a pass depends
 * on.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Modules/IMGUI/GUIManager.h"
#include "Modules/IMGUI/GUIState.h"
#include "Modules/IMGUI/IMGUIScriptingClasses.h"
#include "Runtime/Input/InputEvent.h"
#include "Modules/IMGUI/Tests/IMGUITestSupport.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Scripting/ScriptingLookup.h"
#include "testing/TestClasses.h"

namespace GUIPassTestsFile
{
using IMGUITest::LogRecorder;
using IMGUITest::s_ModuleCalls;

// The two actions that use the event also push a clip and never pop it.
enum Action
{
    kNothing,
    kPushAndUse,
    kUseThenThrow,
    kThrow,
};
Action s_Action = kNothing;
int s_Passes = 0;

// A behaviour's managed side: OnGUI does what the test asks.
class Painter final : public mrt::Object
{
    MRT_CLASS(Painter, mrt::Object)
public:
    void OnGUI()
    {
        ++s_Passes;
        GUIState& state = GetGUIState(0);
        InputEvent& event = state.GetEvent();
        if (s_Action == kPushAndUse || s_Action == kUseThenThrow)
        {
            state.m_CanvasGUIState.m_GUIClipState.Push(event, Rectf(0, 0, 10, 10), Vector2f(0, 0), Vector2f(0, 0), false);
            // Set before the throw, so the event is already used in both exception tests that
            // push. Their different results therefore come from how the exception is handled.
            event.type = InputEvent::kUsed;
        }
        if (s_Action == kUseThenThrow || s_Action == kThrow)
            mrt::Throw<mrt::InvalidOperationException>("leaving the GUI");
    }
    static void Bind(mrt::ClassBuilder<Painter>& c) { c.Method("OnGUI", &Painter::OnGUI); }
};

class PainterEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { TestClasses::Register("GUIPassTests.dll", [](mrt::Assembly& a) { a.Register<Painter>("Tests", "Painter"); }); }
};
::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new PainterEnvironment);

class GUIPass : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FillIMGUIScriptingClasses();
        std::memset(block, 0, sizeof(block));
        painter = mrt::New<Painter>();
        onGUI = ScriptingFindMethodByName(mrt::TypeOf<Painter>::Get(), "OnGUI", 0);
        ASSERT_NE(onGUI, nullptr);
        // Reset after the table is filled and the painter made, so the counts cover the pass
        // alone.
        s_ModuleCalls = IMGUITest::ModuleCalls();
        s_Passes = 0;
        GetGUIState(0).GetEvent() = InputEvent(0);
        GetGUIState(0).GetEvent().type = InputEvent::kMouseDown;
    }
    void TearDown() override
    {
        IDList::ReleaseStorage(block);
        // The flag is global; left on, it would keep the passes of later tests from running.
        GetGUIControlState().scriptingReload = false;
        s_Action = kNothing;
        ReleaseIMGUIScriptingClasses();
    }
    // The last argument is the behaviour's instance ID, which the log test expects to find as the
    // context.
    bool Run() { return RunGUIPass(0, block, 1, 0, ScriptingObjectPtr(painter.Get()), onGUI, 77); }
    alignas(16) unsigned char block[64];
    mrt::Ref<Painter> painter;
    ScriptingMethodPtr onGUI = nullptr;
};

TEST_F(GUIPass, APassIsBracketedByTheManagedBeginAndEnd)
{
    EXPECT_FALSE(Run());
    EXPECT_EQ(s_Passes, 1);
    EXPECT_EQ(s_ModuleCalls.beginGUI, 1);
    EXPECT_EQ(s_ModuleCalls.endGUI, 1);
    // The nesting depth and the object's state must be back at their resting values, or the next
    // pass would start inside this one.
    EXPECT_EQ(GetGUIState(0).m_OnGUIDepth, 0);
    EXPECT_EQ(GetGUIState(0).m_ObjectGUIState, nullptr);
}

TEST_F(GUIPass, TheExitRequestCountsAsUsedAndDropsTheClipsQuietly)
{
    s_Action = kUseThenThrow;
    // Makes the managed side accept the exception as an exit request. The pass then ends through
    // EndGUIFromException in place of EndGUI, and the leftover clip is dropped without a message.
    s_ModuleCalls.exitHandled = true;
    LogRecorder log;
    EXPECT_TRUE(Run());
    EXPECT_EQ(s_ModuleCalls.endFromException, 1);
    EXPECT_EQ(s_ModuleCalls.endGUI, 0);
    EXPECT_TRUE(log.messages.empty()) << log.messages.front();
    EXPECT_EQ(GetGUIState(0).m_CanvasGUIState.m_GUIClipState.GetCount(), 0u);
}

TEST_F(GUIPass, AnyOtherExceptionIsLoggedAndCountsAsUnused)
{
    s_Action = kUseThenThrow;
    s_ModuleCalls.exitHandled = false;
    LogRecorder log;
    EXPECT_FALSE(Run());
    // The exception is the one message; the clip still on the stack adds no second.
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.instanceIDs[0], 77) << "the behaviour is the context";
    EXPECT_NE(log.exceptionClasses[0].find("InvalidOperationException"), std::string::npos) << log.exceptionClasses[0];
}

TEST_F(GUIPass, AnUnbalancedPassIsReportedButNotForAUsedEvent)
{
    const char* unbalanced = "GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced.";
    s_Action = kPushAndUse;
    LogRecorder log;
    EXPECT_TRUE(Run());
    EXPECT_EQ(log.Count(unbalanced), 0) << "the event was used";
    // A used event leaves its clip on the stack, and display 0's state outlives the test, so the
    // clip is removed by hand.
    GetGUIState(0).m_CanvasGUIState.m_GUIClipState.Clear();
}

// The flag stops the pass before the managed begin call, so neither that nor OnGUI runs and the
// event counts as unused.
TEST_F(GUIPass, NothingRunsWhileScriptsReload)
{
    GetGUIControlState().scriptingReload = true;
    EXPECT_FALSE(Run());
    EXPECT_EQ(s_Passes, 0);
    EXPECT_EQ(s_ModuleCalls.beginGUI, 0);
}
}
