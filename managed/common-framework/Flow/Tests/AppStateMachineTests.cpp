/*
 * Drives a state machine through simulated frames and checks when it changes state, what it
 * reports and which hooks run in which order. The Screen states write their hooks to the shared
 * call log, and the Machine fixture collects the names from StateChanged in its own list. A test
 * starts the machine, asks for a change, runs a frame with Tick or a span with RunFor, and
 * compares both records. Since the log and the captured lines build up, tests empty them with
 * TakeCalls and TakeLines just before the step they measure.
 */
#include "managed/common-framework/Flow/AppState.h"
#include "managed/common-framework/Flow/AppStateMachine.h"
#include "managed/common-framework/Flow/CommonUIElement.h"
#include "managed/common-framework/Flow/EffectPlayer.h"
#include "managed/common-framework/Flow/Tests/FlowTestSupport.h"
#include "managed/engine/Application/Time.h"

// This file's own names: its test program compiles as one unit.
namespace AppStateMachineTestsFile
{

using namespace TallowinCommonCore;
using EngineTest::Calls;
using EngineTest::TakeCalls;
using FlowTest::S;
using Strings = std::vector<std::string>;

namespace
{
    // Records its hooks; asks for a change from its update when told to.
    class Screen final : public AppState
    {
        MRT_CLASS(Screen, AppState)
    public:
        explicit Screen(const char* name) : AppState(mrt::Str(name)), m_Tag(name) {}
        mrt::Ref<mrt::String> changeFromUpdate;
        // Holds the very object passed to OnEnter, so a test can check that the data arrived as
        // the same reference.
        mrt::Ref<mrt::Object> lastData;

    protected:
        void OnInitialize() override { Calls().push_back(m_Tag + ".Initialize"); }
        void OnEnter(const mrt::Ref<mrt::Object>& data) override
        {
            lastData = data;
            Calls().push_back(m_Tag + ".Enter");
        }
        void OnUpdate() override
        {
            Calls().push_back(m_Tag + ".Update");
            // The exchange clears the field before the request is made, so one setting gives one
            // request and the next update asks for nothing.
            if (changeFromUpdate)
                ChangeState(std::exchange(changeFromUpdate, nullptr));
        }
        void OnLateUpdate() override { Calls().push_back(m_Tag + ".LateUpdate"); }
        void OnExit() override { Calls().push_back(m_Tag + ".Exit"); }

    private:
        std::string m_Tag;
    };

    struct Registration
    {
        Registration() { mrt::Registry::Get().FindAssembly("Game.dll")->Register<Screen>("Game", "MachineTestScreen"); }
    };

    class Machine : public FlowTest::FlowFixture
    {
    protected:
        void SetUp() override
        {
            // A static local, so the type is registered once per test program however many tests
            // use the fixture, and before the first Screen is made.
            static Registration s_Registration;
            FlowFixture::SetUp();
            menu = mrt::New<Screen>("Menu");
            office = mrt::New<Screen>("Office");
            report = mrt::New<Screen>("Report");
            states = mrt::New<AppStateMachine::StateList>();
            for (const mrt::Ref<Screen>& s : {menu, office, report})
                states->Add(s);
        }
        // Create makes the machine's game object itself, so its id is added by hand to the
        // fixture's list before the base teardown runs. The time scale is global and some tests
        // set it to 0, so it goes back to 1 for the next test.
        void TearDown() override
        {
            if (machine)
                created.push_back(machine->get_gameObject()->GetInstanceID());
            machine = nullptr;
            VezozEngine::Time::set_timeScale(1.0f);
            FlowFixture::TearDown();
        }
        // A machine started with its first frame; the calls so far dropped.
        void Start(const char* startName = "Menu")
        {
            machine = AppStateMachine::Create(S("Test"), states, S(startName));
            ASSERT_TRUE(machine);
            // Subscribed before the first frame, so an event raised for the start state would land
            // in changed; the first test relies on that. The hook log still holds the start-up
            // calls afterwards.
            machine->StateChanged += mrt::Action<mrt::Ref<mrt::String>>::FromCallable(
                [this](mrt::Ref<mrt::String> name) { changed.push_back(mrt::ToUtf8(name)); });
            Tick();
        }
        // An effect player with one transition effect of that duration.
        mrt::Ref<EffectPlayer> AddEffectPlayer(float duration)
        {
            // The effect sits on a child object, and that child's name, Fade, is what the
            // transition test passes to set_DefaultTransition. Both tests that use this add the
            // player before the machine starts.
            mrt::Ref<VezozEngine::GameObject> go = NewGameObject("Effects");
            mrt::Ref<VezozEngine::GameObject> fade = NewGameObject("Fade");
            fade->get_transform()->SetParent(go->get_transform());
            fade->AddComponent<EffectItem>()->duration = duration;
            return go->AddComponent<EffectPlayer>();
        }
        mrt::Ref<Screen> menu, office, report;
        mrt::Ref<AppStateMachine::StateList> states;
        mrt::Ref<AppStateMachine> machine;
        Strings changed;
    };
}

TEST_F(Machine, StartInitialisesEveryStateAndEntersTheStartStateWithoutAnEvent)
{
    Start("Office");
    // Initialisation follows list order even though the start state is second. The start state is
    // entered, updated and late-updated within the first frame, and the previous name stays empty.
    EXPECT_EQ(TakeCalls(), (Strings{"Menu.Initialize", "Office.Initialize", "Report.Initialize", "Office.Enter", "Office.Update",
                                    "Office.LateUpdate"}));
    EXPECT_TRUE(changed.empty());
    EXPECT_EQ(mrt::ToUtf8(machine->get_PreviousStateName()), "");
    EXPECT_EQ(mrt::ToUtf8(machine->get_CurrentStateName()), "Office");
}

TEST_F(Machine, AStartNameThatMatchesNoStateStartsWithTheFirst)
{
    Start("Nowhere");
    EXPECT_EQ(mrt::ToUtf8(machine->get_CurrentStateName()), "Menu");
}

TEST_F(Machine, AChangeAskedInTheUpdateIsEnteredInThatFramesLateUpdateAfterTheOldStatesHooks)
{
    Start();
    TakeCalls();
    menu->changeFromUpdate = S("Office");
    Tick();
    // The old state finishes both of its frame hooks before it exits. Office is entered in the
    // same frame but gets its first update in the next one.
    EXPECT_EQ(TakeCalls(), (Strings{"Menu.Update", "Menu.LateUpdate", "Menu.Exit", "Office.Enter"}));
    EXPECT_EQ(changed, (Strings{"Office"}));
    EXPECT_EQ(mrt::ToUtf8(machine->get_PreviousStateName()), "Menu");
    Tick();
    EXPECT_EQ(TakeCalls(), (Strings{"Office.Update", "Office.LateUpdate"})) << "one change per request";
}

TEST_F(Machine, PreviousNameAndPendingDataFollowEachChange)
{
    Start();
    // Checked by reference, so the same object must reach both OnEnter and the pending data.
    const mrt::Ref<mrt::Object> data = S("payload");
    machine->ChangeState(S("Office"), data);
    Tick();
    EXPECT_EQ(mrt::ToUtf8(machine->get_PreviousStateName()), "Menu");
    EXPECT_EQ(office->lastData, data);
    EXPECT_EQ(machine->get_PendingData(), data) << "kept after the change";
    machine->ChangeState(S("Report"));
    Tick();
    EXPECT_EQ(mrt::ToUtf8(machine->get_PreviousStateName()), "Office");
    EXPECT_FALSE(machine->get_PendingData()) << "a change without data clears it";
    EXPECT_EQ(changed, (Strings{"Office", "Report"}));
}

TEST_F(Machine, TwoRequestsBeforeTheLateUpdateLeaveTheLaterOne)
{
    Start();
    machine->ChangeState(S("Office"));
    machine->ChangeState(S("Report"));
    Tick();
    // One event for two requests: Menu goes straight to Report, and Office is not announced in
    // between.
    EXPECT_EQ(changed, (Strings{"Report"}));
}

TEST_F(Machine, AnUnknownNameIsAnErrorAndLeavesNothingPending)
{
    Start();
    TakeLines();
    machine->ChangeState(S("Nowhere"));
    EXPECT_EQ(Errors(), 1 + 1) << Dump();  // no effect player, and the unknown name
    EXPECT_TRUE(HasLine("Nowhere"));
    EXPECT_TRUE(mrt::String::IsNullOrEmpty(machine->get_PendingStateName()));
    Tick();
    EXPECT_TRUE(changed.empty());
    EXPECT_EQ(mrt::ToUtf8(machine->get_CurrentStateName()), "Menu");
}

TEST_F(Machine, APendingStateRemovedFromTheListBeforeTheLateUpdateIsDroppedWithAnError)
{
    Start();
    machine->ChangeState(S("Report"));
    states->RemoveAt(2);
    // Emptied after the request, because ChangeState without an effect player logs an error of its
    // own. The one error counted below is therefore the dropped change.
    TakeLines();
    TakeCalls();
    Tick();
    EXPECT_EQ(Errors(), 1) << Dump();
    EXPECT_TRUE(HasLine("Report"));
    // The name was valid when asked for and is looked up again in the late update. As the lookup
    // fails before anything is left, Menu gets no Exit.
    EXPECT_EQ(TakeCalls(), (Strings{"Menu.Update", "Menu.LateUpdate"})) << "the current state stays";
    EXPECT_TRUE(changed.empty());
    EXPECT_TRUE(mrt::String::IsNullOrEmpty(machine->get_PendingStateName()));
}

TEST_F(Machine, NextStateWalksTheListAndWarnsOnTheLast)
{
    Start("Office");
    machine->NextState(nullptr);
    Tick();
    EXPECT_EQ(mrt::ToUtf8(machine->get_CurrentStateName()), "Report");
    // Office is second of three, so the first call reaches Report, the last. Lines are dropped
    // here so that the single warning belongs to the second call.
    TakeLines();
    machine->NextState(nullptr);
    Tick();
    EXPECT_EQ(Warnings(), 1) << Dump();
    EXPECT_EQ(mrt::ToUtf8(machine->get_CurrentStateName()), "Report");
    EXPECT_EQ(changed, (Strings{"Report"}));
}

TEST_F(Machine, CreateWithoutStatesIsAnErrorAndMakesNoGameObject)
{
    // A null list and an empty one must behave alike: null returned, one error with the machine's
    // name, and no object under the name StateMachine Empty.
    for (const mrt::Ref<AppStateMachine::StateList>& list : {mrt::Ref<AppStateMachine::StateList>(), mrt::New<AppStateMachine::StateList>()})
    {
        TakeLines();
        EXPECT_FALSE(AppStateMachine::Create(S("Empty"), list, S("Menu")));
        EXPECT_EQ(Errors(), 1) << Dump();
        EXPECT_TRUE(HasLine("Empty"));
        EXPECT_FALSE(VezozEngine::Object::op_Implicit(VezozEngine::GameObject::Find(S("StateMachine Empty"))));
    }
}

TEST_F(Machine, PreviousStateFromTheFirstStateIsRejectedAsUnknown)
{
    Start();
    TakeLines();
    // Called on the state, which passes the request on to its machine. Menu was the start state,
    // so there is no earlier name to go back to.
    menu->PreviousState();
    Tick();
    EXPECT_GE(Errors(), 1);
    EXPECT_TRUE(changed.empty());
}

TEST_F(Machine, ATransitionSwitchesHalfWayThroughTheEffectInRealTimeEvenAtTimeScaleZero)
{
    mrt::Ref<EffectPlayer> effects = AddEffectPlayer(2.0f);
    Start();
    machine->set_DefaultTransition(S("Fade"));
    VezozEngine::Time::set_timeScale(0.0f);
    machine->ChangeStateWithTransition(S("Office"));
    EXPECT_TRUE(machine->IsTransitionPlaying());
    // The effect lasts 2 seconds, so the switch is due at 1. The first run ends at 0.9 and the
    // second at about 1.1, either side of it. With the time scale at 0, only the real clock can
    // bring this about.
    RunFor(0.9f);
    EXPECT_TRUE(changed.empty()) << "not before half the effect";
    RunFor(0.2f);
    EXPECT_EQ(changed, (Strings{"Office"}));

    TakeLines();
    machine->ChangeState(S("Report"));
    EXPECT_EQ(Warnings(), 1) << "dropped while the effect still plays";
    // Brings the total to about 2.1 seconds, past the end of the effect. The request made at 1.1
    // was dropped rather than queued, so Report has to be asked for again.
    RunFor(1.0f);
    EXPECT_FALSE(machine->IsTransitionPlaying());
    EXPECT_EQ(changed, (Strings{"Office"}));
    machine->ChangeState(S("Report"));
    Tick();
    EXPECT_EQ(changed, (Strings{"Office", "Report"}));
}

// Panels close through the default transition; a machine that has an
// effect player but no default transition still changes, at once.
TEST_F(Machine, ATransitionWithoutADefaultEffectChangesAtOnce)
{
    AddEffectPlayer(2.0f);
    Start();
    TakeLines();
    machine->ChangeStateWithTransition(S("Office"));
    Tick();
    EXPECT_EQ(changed, (Strings{"Office"}));
    EXPECT_FALSE(machine->IsTransitionPlaying());
    // An effect player is present here, so the error that the other tests get for a missing one
    // does not appear either.
    EXPECT_EQ(Errors(), 0) << Dump();
}

TEST_F(Machine, TimeInStateFollowsTheScaledClockAndRealTimeTheRealOne)
{
    Start();
    // Both clocks already ran during the first frame, so the real time is compared as a difference
    // and the scaled time with its value from before the freeze.
    const float realBefore = menu->get_RealTimeInState();
    const float before = menu->get_TimeInState();
    VezozEngine::Time::set_timeScale(0.0f);
    RunFor(1.0f);
    EXPECT_FLOAT_EQ(menu->get_TimeInState(), before);
    EXPECT_NEAR(menu->get_RealTimeInState() - realBefore, 1.0f, 1e-3f);
    EXPECT_FLOAT_EQ(machine->get_TimeInCurrentState(), before);
}

}  // namespace AppStateMachineTestsFile
