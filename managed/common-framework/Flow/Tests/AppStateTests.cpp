/*
 * Checks how states bind, show, hide and update their interface elements, and how the timers of
 * both read. The panels write each hook to the shared call log, while the Plain states stay
 * silent, so the log holds panel calls alone. The machine binds elements in its first frame, which
 * is why tests fill the element lists before calling Start.
 */
#include "managed/common-framework/Flow/AppState.h"

#include <functional>
#include <string>
#include <utility>

#include "managed/common-framework/Flow/AppStateMachine.h"
#include "managed/common-framework/Flow/CommonUIElement.h"
#include "managed/common-framework/Flow/Tests/FlowTestSupport.h"
#include "managed/engine/Application/Time.h"

// This file's own names: its test program compiles as one unit.
namespace AppStateTestsFile
{

using namespace TallowinCommonCore;
using EngineTest::Calls;
using EngineTest::TakeCalls;
using FlowTest::S;
using Strings = std::vector<std::string>;

namespace
{
    // Its empty hooks keep the state out of the call log.
    class Plain final : public AppState
    {
        MRT_CLASS(Plain, AppState)
    public:
        explicit Plain(const char* name) : AppState(mrt::Str(name)) {}

    protected:
        void OnEnter(const mrt::Ref<mrt::Object>&) override {}
        void OnExit() override {}
    };

    // Notes each protocol hook with the game object's active flag at that moment.
    class Panel : public CommonUIElement
    {
        MRT_CLASS(Panel, CommonUIElement)
    public:
        void OnSetup() override { Note("Setup"); }
        void OnStateEnter(const mrt::Ref<mrt::Object>&) override { Note("Enter"); }
        void OnStateExit() override { Note("Exit"); }
        void OnShown(const mrt::Ref<mrt::Object>&) override { Note("Shown"); }
        void OnHidden() override { Note("Hidden"); }

    private:
        // Builds entries such as P.Setup- or P.Enter+, where the sign tells whether the object was
        // active. One string comparison thus checks the order of the hooks and the moment of
        // showing or hiding.
        void Note(const char* hook)
        {
            Calls().push_back(mrt::ToUtf8(get_name()) + "." + hook + (get_gameObject()->get_activeSelf() ? "+" : "-"));
        }
    };

    // Adds nothing to Panel; it exists so that the exact-type lookup has a derived class to tell
    // from its base.
    class SpecialPanel final : public Panel
    {
        MRT_CLASS(SpecialPanel, Panel)
    };

    // Notes its per-frame update and runs the test's change of the list once.
    class UpdatedPanel final : public Panel
    {
        MRT_CLASS(UpdatedPanel, Panel)
    public:
        static inline std::function<void()> s_Change;
        void OnStateUpdate() override
        {
            Calls().push_back(mrt::ToUtf8(get_name()) + ".Update");
            // The exchange empties the static before the change runs, so the first panel updated
            // performs it and later ones find nothing to do.
            if (std::function<void()> change = std::exchange(s_Change, nullptr))
                change();
        }
    };

    struct Registration
    {
        Registration()
        {
            mrt::Assembly* game = mrt::Registry::Get().FindAssembly("Game.dll");
            game->Register<Plain>("Game", "StateTestPlain");
            game->Register<Panel>("Game", "StateTestPanel");
            game->Register<SpecialPanel>("Game", "StateTestSpecialPanel");
            game->Register<UpdatedPanel>("Game", "StateTestUpdatedPanel");
        }
    };

    class States : public FlowTest::FlowFixture
    {
    protected:
        void SetUp() override
        {
            static Registration s_Registration;
            FlowFixture::SetUp();
            first = mrt::New<Plain>("First");
            second = mrt::New<Plain>("Second");
            list = mrt::New<AppStateMachine::StateList>();
            list->Add(first);
            list->Add(second);
        }
        void TearDown() override
        {
            // Some tests never start a machine and one clears it after destroying its object, so
            // the reference may be null here.
            if (machine)
                created.push_back(machine->get_gameObject()->GetInstanceID());
            machine = nullptr;
            VezozEngine::Time::set_timeScale(1.0f);
            FlowFixture::TearDown();
        }
        template<class T>
        mrt::Ref<T> AddPanel(const char* name)
        {
            return NewGameObject(name)->AddComponent<T>();
        }
        // Creates the machine and runs one frame, in which the elements are bound and First is
        // entered. Elements added to a state's list later miss that binding.
        void Start()
        {
            machine = AppStateMachine::Create(S("States"), list, S("First"));
            Tick();
        }
        mrt::Ref<Plain> first, second;
        mrt::Ref<AppStateMachine::StateList> list;
        mrt::Ref<AppStateMachine> machine;
    };
}

TEST_F(States, DestroyedElementsAreDroppedWithOneWarningGivingTheirNumberAndTheRestBind)
{
    mrt::Ref<Panel> kept = AddPanel<Panel>("Kept");
    mrt::Ref<Panel> goneA = AddPanel<Panel>("GoneA");
    mrt::Ref<Panel> goneB = AddPanel<Panel>("GoneB");
    // The destroyed panels stand on both sides of the living one, so the clean-up has to cope with
    // gaps at the start and at the end of the list.
    for (const mrt::Ref<Panel>& p : {goneA, kept, goneB})
        first->get_Elements()->Add(p);
    DestroyNow(goneA->get_gameObject());
    DestroyNow(goneB->get_gameObject());
    TakeLines();
    Start();
    EXPECT_EQ(Warnings(), 1) << Dump();
    // The two losses share one warning, which carries their number, and the state's own list
    // shrinks from 3 to 1.
    EXPECT_TRUE(HasLine("2")) << Dump();
    EXPECT_EQ(first->get_Elements()->Count(), 1);
    EXPECT_EQ(kept->get_StateMachine(), machine);
    EXPECT_TRUE(kept->get_gameObject()->get_activeSelf()) << "shown by the entered state";
}

TEST_F(States, AStateAndItsDestroyedElementAreFreedTogether)
{
    mrt::Ref<Panel> panel = AddPanel<Panel>("P");
    first->get_Elements()->Add(panel);
    Start();
    // State and element refer to each other once bound, and the state knows its machine. Weak
    // references show whether such a ring is undone when the objects are destroyed.
    const mrt::WeakRef<Plain> state = first;
    const mrt::WeakRef<Panel> element = panel;
    const mrt::WeakRef<AppStateMachine> owner = machine;
    DestroyNow(panel->get_gameObject());
    DestroyNow(machine->get_gameObject());
    panel = nullptr;
    machine = nullptr;
    first = nullptr;
    // The list has to go as well, because it still holds the first state. The fixture keeps the
    // second one, so the dead machine also shows that a remaining state does not hold on to it.
    list = nullptr;
    EXPECT_FALSE(element.IsAlive());
    EXPECT_FALSE(state.IsAlive());
    EXPECT_FALSE(owner.IsAlive());
}

TEST_F(States, BindingHidesTheElementRunsSetupOnceAndEnteringShowsIt)
{
    mrt::Ref<Panel> panel = AddPanel<Panel>("P");
    first->get_Elements()->Add(panel);
    second->get_Elements()->Add(panel);
    Start();
    // The panel is already inactive when Setup runs, and active before Enter and Shown. Although
    // two states list it, Setup appears once, while both states are recorded on the panel.
    EXPECT_EQ(TakeCalls(), (Strings{"P.Setup-", "P.Enter+", "P.Shown+"}));
    ASSERT_EQ(panel->get_States()->Count(), 2);
    EXPECT_EQ(panel->get_CurrentState(), first) << "the entered state, not the last bound";
}

TEST_F(States, AnElementSharedByBothStatesLeavesAndEntersAgainInOneChange)
{
    mrt::Ref<Panel> shared = AddPanel<Panel>("Shared");
    mrt::Ref<Panel> only = AddPanel<Panel>("Only");
    first->get_Elements()->Add(shared);
    first->get_Elements()->Add(only);
    second->get_Elements()->Add(shared);
    Start();
    TakeCalls();
    machine->ChangeState(S("Second"));
    Tick();
    // The old state hides all its panels in list order before the new one shows any. The shared
    // panel is not spared: it goes inactive before Exit and active again before Enter, all within
    // one frame.
    EXPECT_EQ(TakeCalls(), (Strings{"Shared.Exit-", "Shared.Hidden-", "Only.Exit-", "Only.Hidden-", "Shared.Enter+", "Shared.Shown+"}));
    EXPECT_TRUE(shared->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(only->get_gameObject()->get_activeSelf());
    EXPECT_EQ(shared->get_CurrentState(), second);
}

TEST_F(States, GetElementMatchesTheExactTypeOnlyAndReportsAMiss)
{
    mrt::Ref<SpecialPanel> special = AddPanel<SpecialPanel>("Special");
    first->get_Elements()->Add(special);
    Start();
    TakeLines();
    EXPECT_EQ(first->GetElement<SpecialPanel>(), special);
    EXPECT_EQ(Errors(), 0);
    // The miss returns null and logs one error naming the state, whereas the exact match above
    // logs nothing.
    EXPECT_FALSE(first->GetElement<Panel>()) << "a base class of the element does not match";
    EXPECT_EQ(Errors(), 1) << Dump();
    EXPECT_TRUE(HasLine("First"));
}

TEST_F(States, AFramesUpdateReachesTheElementsAsTheyStoodWhenItBegan)
{
    // A few elements and more than a few: the first element's update drops
    // the last one and adds a new one, and neither change shows in that pass.
    for (const int count : {2, 4, 5, 9})
    {
        SCOPED_TRACE(count);
        // A state of its own, without a machine: DoUpdate is called directly, so no binding or
        // showing mixes into the log.
        mrt::Ref<Plain> state = mrt::New<Plain>("S");
        Strings expected;
        for (int i = 0; i < count; ++i)
        {
            const std::string name = "E" + std::to_string(i);
            state->get_Elements()->Add(AddPanel<UpdatedPanel>(name.c_str()));
            expected.push_back(name + ".Update");
        }
        mrt::Ref<UpdatedPanel> added = AddPanel<UpdatedPanel>("Added");
        const mrt::Ref<mrt::List<mrt::Ref<CommonUIElement>>> elements = state->get_Elements();
        // Captures this round's locals by reference, so it must be used up before the round ends;
        // the first DoUpdate sees to that. With two elements the first pass logs E0 and E1,
        // although E1 is removed during it, and the second logs E0 and Added.
        UpdatedPanel::s_Change = [&] {
            elements->RemoveAt(elements->Count() - 1);
            elements->Add(added);
        };
        TakeCalls();
        state->DoUpdate();
        EXPECT_EQ(TakeCalls(), expected);
        expected.back() = "Added.Update";
        state->DoUpdate();
        EXPECT_EQ(TakeCalls(), expected) << "the next pass reads the changed list";
    }
}

TEST_F(States, RealTimeInAStateNeverEnteredIsTheRealTimeSinceStartup)
{
    Start();
    RunFor(0.5f);
    // With no entry time recorded, the real timer counts from the program's start, while the
    // scaled timer gives 0.
    EXPECT_FLOAT_EQ(second->get_RealTimeInState(), VezozEngine::Time::get_realtimeSinceStartup());
    EXPECT_FLOAT_EQ(second->get_TimeInState(), 0.0f);
}

TEST_F(States, ElementTimersReadTheCurrentStateAndAreZeroWithoutOne)
{
    mrt::Ref<Panel> panel = AddPanel<Panel>("P");
    EXPECT_FLOAT_EQ(panel->get_TimeInState(), 0.0f);
    EXPECT_FLOAT_EQ(panel->get_RealTimeInState(), 0.0f);
    EXPECT_FLOAT_EQ(panel->get_TimeSinceShown(), 0.0f);
    first->get_Elements()->Add(panel);
    Start();
    RunFor(1.0f);
    EXPECT_NEAR(panel->get_RealTimeInState(), 1.0f, 1e-3f);
    // The panel is shown in the same step in which its state is entered, so both real timers start
    // together.
    EXPECT_FLOAT_EQ(panel->get_TimeSinceShown(), panel->get_RealTimeInState());
    EXPECT_FLOAT_EQ(panel->get_TimeInState(), first->get_TimeInState());
}

TEST_F(States, ForwardersWithoutAnOwnerRaiseTheNullReferenceError)
{
    // Start is not called, so neither the state nor the panel has a machine to forward to.
    EXPECT_THROW(first->ChangeState(S("Second")), mrt::NullReferenceException::Throwable);
    EXPECT_THROW(first->get_IsCurrent(), mrt::NullReferenceException::Throwable);
    mrt::Ref<Panel> unbound = AddPanel<Panel>("Unbound");
    EXPECT_THROW(unbound->ChangeState(S("Second")), mrt::NullReferenceException::Throwable);
}

TEST_F(States, AnElementBoundByASecondMachineIsReportedAndFollowsTheNewOne)
{
    mrt::Ref<Panel> panel = AddPanel<Panel>("P");
    first->get_Elements()->Add(panel);
    Start();
    mrt::Ref<AppStateMachine::StateList> other = mrt::New<AppStateMachine::StateList>();
    mrt::Ref<Plain> third = mrt::New<Plain>("Third");
    third->get_Elements()->Add(panel);
    other->Add(third);
    // In this test second is a machine, hiding the fixture's state of that name. The teardown
    // knows the first machine alone, so this one's object is listed by hand.
    mrt::Ref<AppStateMachine> second = AppStateMachine::Create(S("Other"), other, S("Third"));
    created.push_back(second->get_gameObject()->GetInstanceID());
    TakeLines();
    // Binding happens in this frame, not in Create, so the error is logged after the lines were
    // dropped. The panel then answers with the newer machine.
    Tick();
    EXPECT_EQ(Errors(), 1) << Dump();
    EXPECT_EQ(panel->get_StateMachine(), second);
}

}  // namespace AppStateTestsFile
