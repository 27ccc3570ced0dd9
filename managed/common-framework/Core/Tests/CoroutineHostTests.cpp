/*
 * Checks when delayed and frame-counted actions run, and that a host unable to run them gives a
 * warning instead. The fixture attaches a plain script to a new object as the host. Time moves
 * only when a test calls Frame, so each test can say after exactly which frame an action has to
 * have run.
 */
#include "managed/common-framework/Core/CoroutineHost.h"
#include "managed/common-framework/Core/GUIHelper.h"
#include "managed/common-framework/Core/Tests/CoreTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace CoroutineHostTestsFile
{

using TallowinCommonCore::Action;
using TallowinCommonCore::CoroutineHost;
using TallowinCommonCore::GUIHelper;
using TallowinCommonCore::InvokeExtensions;

namespace
{
    // Has no behaviour of its own; it only gives the routines a component to run on.
    class RoutineHost final : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(RoutineHost, VezozEngine::MonoBehaviour)
    };

    class CoroutineHostTest : public CoreTest::Fixture
    {
    protected:
        void SetUp() override
        {
            static const bool s_Registered = [] {
                mrt::Registry::Get().FindAssembly("Game.dll")->Register<RoutineHost>("Game", "RoutineHost");
                return true;
            }();
            (void)s_Registered;
            Fixture::SetUp();
            go = NewGameObject("Host");
            host = go->AddComponent<RoutineHost>();
        }
        void TearDown() override
        {
            // Released before the base fixture stops the engine that these objects belong to.
            host = nullptr;
            go = nullptr;
            Fixture::TearDown();
        }
        mrt::Ref<VezozEngine::GameObject> go;
        mrt::Ref<RoutineHost> host;
    };
}

TEST_F(CoroutineHostTest, AHostThatCannotRunRoutinesWarnsAndRunsNothing)
{
    bool ran = false;
    mrt::Ref<Action> mark = Action::FromCallable([&] { ran = true; });
    // Disabling the component is enough to refuse a routine, even though its object is still
    // active.
    host->set_enabled(false);
    EXPECT_FALSE(CoroutineHost::StartCoroutineSafe(host, GUIHelper::InvokeAfterSeconds(mark, 0.0f)));
    EXPECT_EQ(Count(kLogTypeWarning, "cannot run coroutines"), 1u);
    EXPECT_FALSE(CoroutineHost::StartCoroutineSafe(nullptr, GUIHelper::InvokeAfterSeconds(mark, 0.0f)));
    // One frame passes before the check, so a routine started by mistake would have had the chance
    // to set the flag.
    Frame(0.1f);
    EXPECT_FALSE(ran);
}

TEST_F(CoroutineHostTest, DelayedAndFrameCountedInvocations)
{
    std::vector<std::string> calls;
    // Zero frames means inside the call itself: the action has run before any Frame.
    InvokeExtensions::InvokeAfterFrames(host, Action::FromCallable([&] { calls.push_back("now"); }), 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"now"}));
    InvokeExtensions::InvokeAfterFrames(host, Action::FromCallable([&] { calls.push_back("frames"); }), 2);
    InvokeExtensions::InvokeDelayed(host, Action::FromCallable([&] { calls.push_back("delayed"); }), 0.25f);
    // Each frame lasts 0.1 seconds. The first completes nothing, the second completes the count of
    // two, and the third brings the time to 0.3, past the delay of 0.25.
    Frame(0.1f);
    EXPECT_EQ(calls.size(), 1u);
    Frame(0.1f);
    EXPECT_EQ(calls.back(), "frames");
    Frame(0.1f);
    EXPECT_EQ(calls.back(), "delayed");
    InvokeExtensions::InvokeDelayed(host, Action::FromCallable([&] { calls.push_back("zero"); }), 0.0f);
    EXPECT_EQ(calls.back(), "zero") << "no delay runs at once";

    // Here the object is switched off while the component stays enabled; the host is refused all
    // the same, with the same warning.
    go->SetActive(false);
    InvokeExtensions::InvokeAfterFrames(host, Action::FromCallable([&] { calls.push_back("inactive"); }), 1);
    Frame(0.1f);
    EXPECT_EQ(calls.back(), "zero") << "an inactive host runs nothing";
    EXPECT_EQ(Count(kLogTypeWarning, "cannot run coroutines"), 1u);
}

}  // namespace CoroutineHostTestsFile
