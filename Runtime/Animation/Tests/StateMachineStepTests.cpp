/*
 * Checks single steps of a state machine: which transition fires, how clocks and blend progress
 * move, and which messages go out. The Machine fixture wires three states, their parameters, a
 * fake mixer and a recording sender into the records a step takes. A test adds conditions and
 * transitions, sets parameter values, steps, and reads the memory, the output and the fakes.
 * Memory carries over from step to step, so a second scenario in one test resets it first. The
 * kernels for exit times and conditions are also called directly, without a step.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <vector>

#include "Runtime/Animation/kernels/StateMachineStep.h"

// Named, not anonymous: the test program may be built as one unit.
namespace state_machine_step_tests
{
// A mixer of one motion set that keeps which state each slot plays, as the
// state machine mixer's ports do, and what the step asked of it.
class FakeMotionSet : public StateMachineMotionSet
{
public:
    const StateConstant* slots[2] = {nullptr, nullptr};
    // -1 is no weight these tests expect from a step, so it shows that the weights were never set.
    float weights[2] = {-1, -1};
    // With a state duration of 1, a step of 0.25 advances the normalized time by 0.25.
    float duration = 1;
    bool frozen = false;
    bool frozenEmpty = false;
    int freezes = 0;
    int binds[2] = {0, 0};
    float lastTime[2] = {0, 0};

    void SetStateWeights(float current, float next) override
    {
        weights[0] = current;
        weights[1] = next;
    }
    // A null tree empties the slot, but the call is still counted.
    void BindState(StateSlot slot, const StateConstant& state, const BlendTreeConstant* tree) override
    {
        slots[slot] = tree != nullptr ? &state : nullptr;
        ++binds[slot];
    }
    // Reports a duration only for a slot that was bound with a tree before; otherwise the output
    // keeps what it held.
    void WeighState(StateSlot slot, const StateConstant&, const BlendTreeConstant* tree, const BlendTreeInput&,
                    BlendTreeOutput& output, BlendTreeWorkspace&, const BlendTreeClipTable&, bool, float) override
    {
        if (tree != nullptr && slots[slot] != nullptr)
            output.duration = duration;
    }
    bool SetStateTime(StateSlot slot, float, float, bool, float time, float, float, StateMachineMemory*) override
    {
        lastTime[slot] = time;
        return slots[slot] != nullptr;
    }
    void SetDefaultValuesInput(StateSlot, bool) override {}
    // Once frozen, the current slot answers for the frozen pose and no longer for the state bound
    // to it.
    bool HasWeightedMotion(StateSlot slot) const override
    {
        if (slot == kCurrentStateSlot && frozen)
            return !frozenEmpty;
        return slots[slot] != nullptr;
    }
    void FreezeCurrentState(bool, bool sourceEmpty) override
    {
        frozen = true;
        frozenEmpty = sourceEmpty;
        ++freezes;
    }
    void FlagFrozenPoseActive() override {}
    // With a frozen source and no next state, slot 0 is kept. Otherwise slot 1 moves down even
    // when it is empty, which leaves the current slot unbound. Weights and counters are not
    // touched.
    void Reset() override
    {
        // The finished transition's destination becomes the current state.
        if (!frozen || slots[1] != nullptr)
            slots[0] = slots[1];
        slots[1] = nullptr;
        frozen = false;
    }
};

class RecordingSender : public StateMachineMessageSender
{
public:
    bool valid = true;
    bool goneAfterMessage = false;
    std::vector<std::pair<uint32_t, int32_t>> messages;

    bool IsValid() const override { return valid; }
    bool AcceptsStateMachineMessages() const override { return true; }
    void SendStateMachineMessage(uint32_t fullPathID, int32_t, int32_t messageId) override
    {
        messages.emplace_back(fullPathID, messageId);
        // Cleared inside the call, so a step learns of it only by asking IsValid again after the
        // message returns.
        if (goneAfterMessage)
            valid = false;
    }
};

// Parameters by id: 1 float "Speed", 2 int "Count", 3 bool "Flag", 4 trigger
// "Go", 5 float "Blend".
enum : uint32_t
{
    kSpeed = 1,
    kCount = 2,
    kFlag = 3,
    kGo = 4,
    kBlend = 5,
    // Has no entry in parameterEntries, so looking it up fails.
    kAbsent = 99
};

// A machine of three states, each playing one (empty) blend tree, and the
// records one step takes; states, transitions and conditions are added in
// code and never move.
struct Machine : ::testing::Test
{
    // A deque leaves its elements in place when it grows at the end, so the offset pointers to
    // earlier ones stay valid. The lists below are kept in deques for the same reason.
    std::deque<StateConstant> states;
    std::deque<TransitionConstant> transitions;
    std::deque<ConditionConstant> conditions;
    std::deque<std::vector<OffsetPtr<TransitionConstant>>> transitionLists;
    std::deque<std::vector<OffsetPtr<ConditionConstant>>> conditionLists;
    std::vector<OffsetPtr<StateConstant>> statePointers = std::vector<OffsetPtr<StateConstant>>(3);
    // Sized up front so that its data pointer holds while transitions are added. A test can add at
    // most four.
    std::vector<OffsetPtr<TransitionConstant>> anyState = std::vector<OffsetPtr<TransitionConstant>>(4);
    uint32_t anyStateCount = 0;
    BlendTreeConstant tree;
    OffsetPtr<BlendTreeConstant> treePointers[3];
    int32_t treeIndex = 0;
    StateMachineConstant constant;

    // Each entry gives an id, a kind and an index into the value array of that kind. Triggers
    // share the bool array: kFlag reads bools[0] and kGo reads bools[1], while kBlend reads
    // floats[1].
    ValueConstant parameterEntries[5] = {
        {kSpeed, kValueFloat, 0}, {kCount, kValueInt, 0}, {kFlag, kValueBool, 0}, {kGo, kValueTrigger, 1},
        {kBlend, kValueFloat, 1}};
    ValueArrayConstant parameterConstant;
    float floats[2] = {1, 0};
    int32_t ints[1] = {0};
    bool bools[2] = {false, false};
    ValueArray parameters;
    // Indexed like bools, so consumed[1] belongs to kGo.
    bool consumed[2] = {false, false};

    float autoWeight = -1;
    StateMachineMemory memory;
    FakeMotionSet mixer;
    StateMachineMotionSet* mixers[1] = {&mixer};
    BlendTreeLeafWeight leaves[1];
    BlendTreeOutput treeOutput{leaves, 1, 0};
    BlendTreeWorkspace treeWorkspace;
    BlendTreeInput treeInput;
    BlendTreeOutput* outputPointers[1] = {&treeOutput};
    BlendTreeWorkspace* workspacePointers[1] = {&treeWorkspace};
    BlendTreeLayerRecords records{1, &treeInput, outputPointers, workspacePointers};
    StateJumpRequest request;
    RecordingSender sender;
    float motionSetWeights[1] = {1};
    StateMachineInput input;
    StateMachineOutput output;
    StateMachineWorkspace workspace;

    // The state array, the layer count and the auto weight array are set before the memory is
    // reset, because the reset is given both records.
    void SetUp() override
    {
        for (uint32_t i = 0; i < 3; ++i)
        {
            StateConstant& state = states.emplace_back();
            state.m_NameID = 100 + i;
            // Full path ids are 200, 201 and 202, so a request for 202 means states[2].
            state.m_FullPathID = 200 + i;
            state.m_BlendTreeConstantIndexArray.Assign(&treeIndex, 1);
            treePointers[i].Set(&tree);
            state.m_BlendTreeConstantArray.Assign(&treePointers[i], 1);
            statePointers[i].Set(&state);
        }
        constant.m_StateConstantArray.Assign(statePointers.data(), 3);
        constant.m_SynchronizedLayerCount = 1;
        parameterConstant.m_ValueArray.Assign(parameterEntries, 5);
        parameters.m_FloatValues.Assign(floats, 2);
        parameters.m_IntValues.Assign(ints, 1);
        parameters.m_BoolValues.Assign(bools, 2);

        memory.m_SynchronizedLayerCount = 1;
        memory.m_SynchronizedLayerAutoWeightArray.Set(&autoWeight);
        // Run while the default state still has its initial value. A test that changes the default
        // must reset again.
        ResetStateMachineMemory(constant, memory);

        input.deltaTime = 0.25f;
        input.values = &parameters;
        input.motionSetWeights = motionSetWeights;
        input.request = &request;
        input.sender = &sender;
        output.mixers = mixers;
        workspace.records = &records;
        workspace.values = &parameterConstant;
        workspace.consumedTriggers = consumed;
        workspace.consumedTriggerCount = 2;
    }

    const ConditionConstant* Condition(uint32_t mode, uint32_t id, float threshold = 0)
    {
        ConditionConstant& condition = conditions.emplace_back();
        condition.m_ConditionMode = mode;
        condition.m_EventID = id;
        condition.m_EventThreshold = threshold;
        return &condition;
    }

    // Fires on its conditions alone, since exit time is switched off. Without conditions it would
    // never fire. The reference stays valid as more transitions are added, so a test can go on
    // setting fields.
    TransitionConstant& Transition(uint32_t destination, std::vector<const ConditionConstant*> when = {})
    {
        TransitionConstant& transition = transitions.emplace_back();
        transition.m_DestinationState = destination;
        std::vector<OffsetPtr<ConditionConstant>>& list = conditionLists.emplace_back(when.size());
        for (size_t i = 0; i < when.size(); ++i)
            list[i].Set(when[i]);
        transition.m_ConditionConstantArray.Assign(list.data(), static_cast<uint32_t>(list.size()));
        transition.m_HasExitTime = false;
        return transition;
    }

    // The outgoing list of a state, in order.
    void Outgoing(uint32_t state, std::vector<TransitionConstant*> list)
    {
        // The position in the list is the order of testing and the value found later in
        // m_TransitionIndex. A second call for the same state replaces its list.
        std::vector<OffsetPtr<TransitionConstant>>& pointers = transitionLists.emplace_back(list.size());
        for (size_t i = 0; i < list.size(); ++i)
            pointers[i].Set(list[i]);
        states[state].m_TransitionConstantArray.Assign(pointers.data(), static_cast<uint32_t>(list.size()));
    }

    void AnyState(TransitionConstant& transition)
    {
        // Assigned again after each addition so that the constant sees the new count.
        anyState[anyStateCount++].Set(&transition);
        constant.m_AnyStateTransitionConstantArray.Assign(anyState.data(), anyStateCount);
    }

    // Repeated steps reuse the same input, so a condition that holds is tested again in each of
    // them.
    void Step(int times = 1)
    {
        for (int i = 0; i < times; ++i)
            StepStateMachine(constant, input, output, memory, workspace);
    }
};
} // namespace state_machine_step_tests

using namespace state_machine_step_tests;

TEST(StateMachineStepKernels, ExitTimesFireWhenCrossedWithTheirOvershoot)
{
    struct Case
    {
        float exitTime, previous, time, speed;
        bool fires;
        float overshoot;
    };
    // The overshoot is the time minus the exit point that was crossed. In the first row that point
    // is 1.75, in the loop before the final time, so 2.80 - 1.75 = 1.05. Played backwards it is
    // negative: 0.4 - 0.5 = -0.1.
    const Case cases[] = {
        {0.75f, 1.70f, 2.80f, 1, true, 1.05f},  // passed in the loop of the time, after a wrap
        {1.5f, 1.4f, 1.6f, 1, true, 0.1f},      // above one: only where it is crossed
        {1.5f, 2.4f, 2.6f, 1, false, 0},
        {0.5f, 0.4f, 0.6f, 1, true, 0.1f},      // at most one: every loop
        {0.5f, 3.4f, 3.6f, 1, true, 0.1f},
        {0.5f, 0.6f, 0.7f, 1, false, 0},
        {0.5f, 0.6f, 0.4f, -1, true, -0.1f},    // played backwards
        {0.5f, 0.4f, 0.6f, -1, false, 0},
    };
    for (const Case& c : cases)
    {
        TransitionConstant transition;
        transition.m_HasExitTime = true;
        transition.m_ExitTime = c.exitTime;
        // The current time comes before the previous one, the reverse of the order in the table.
        // No parameter values are needed because the transition has no conditions.
        const TransitionTestResult result = TestTransition(transition, c.time, c.previous, c.speed, nullptr, nullptr);
        SCOPED_TRACE(testing::Message() << c.exitTime << " from " << c.previous << " to " << c.time);
        EXPECT_EQ(result.fired, c.fires);
        if (c.fires)
        {
            EXPECT_NEAR(result.overshoot, c.overshoot, 1e-5f);
        }
    }
    // Without exit time a transition needs a condition to fire.
    TransitionConstant plain;
    plain.m_HasExitTime = false;
    EXPECT_FALSE(TestTransition(plain, 5, 0, 1, nullptr, nullptr).fired);
}

TEST_F(Machine, ConditionsByParameterKind)
{
    ints[0] = 3;
    floats[0] = 0.5f;
    bools[0] = true;
    bools[1] = true;
    struct Case
    {
        uint32_t mode, id;
        float threshold;
        bool holds;
    };
    // A mode that does not suit the kind of parameter fails whatever the value: If on the int 3 is
    // false, and so is Equals on a float of exactly 0.5. The int comparisons are strict, so 3 is
    // not greater than 3. A trigger reads like a bool, and an id without an entry fails.
    const Case cases[] = {
        {kConditionEquals, kCount, 3.0f, true},   {kConditionGreater, kCount, 3.0f, false},
        {kConditionNotEqual, kCount, 2.0f, true}, {kConditionLess, kCount, 4.0f, true},
        {kConditionIf, kCount, 0, false},         {kConditionGreater, kSpeed, 0.25f, true},
        {kConditionEquals, kSpeed, 0.5f, false},  {kConditionIf, kFlag, 0, true},
        {kConditionIfNot, kFlag, 0, false},       {kConditionIf, kGo, 0, true},
        {kConditionIfNot, kGo, 0, false},         {5, kCount, 3.0f, false},
        {kConditionIf, kAbsent, 0, false},
    };
    for (const Case& c : cases)
    {
        ConditionConstant condition;
        condition.m_ConditionMode = c.mode;
        condition.m_EventID = c.id;
        condition.m_EventThreshold = c.threshold;
        EXPECT_EQ(TestCondition(condition, &parameterConstant, &parameters), c.holds) << c.mode << " on " << c.id;
    }
}

TEST_F(Machine, FirstStepEntersTheDefaultStateAndAdvancesItsClock)
{
    constant.m_DefaultState = 1;
    // SetUp reset the memory before the default state became 1, so it has to be reset once more.
    ResetStateMachineMemory(constant, memory);
    input.firstEval = 1;
    Step();
    EXPECT_EQ(memory.m_CurrentStateIndex, 1u);
    EXPECT_EQ(mixer.slots[0], &states[1]);
    // The first step already moves the clock: 0 + 0.25 / 1 = 0.25.
    EXPECT_FLOAT_EQ(memory.m_CurrentStatePreviousTime, 0.25f);
    EXPECT_EQ(output.currentMessages, kStateMessagesEntering);
    EXPECT_EQ(autoWeight, 1.0f);
    input.firstEval = 0;
    Step();
    EXPECT_FLOAT_EQ(memory.m_CurrentStatePreviousTime, 0.5f);
    EXPECT_EQ(output.currentMessages, kStateMessagesStaying);
    EXPECT_EQ(mixer.binds[0], 1) << "a state with weighted motion is bound once";
}

TEST_F(Machine, TransitionToSelfIsSkippedAndTheNextOneTested)
{
    bools[0] = true;
    const ConditionConstant* flag = Condition(kConditionIf, kFlag);
    // Both transitions share one condition, so the order of the list and the rule about self
    // decide between them.
    TransitionConstant& self = Transition(0, {flag});
    TransitionConstant& away = Transition(2, {flag});
    // Longer than one step, so the transition is still active when it is checked.
    away.m_TransitionDuration = 0.5f;
    Outgoing(0, {&self, &away});
    Step();
    EXPECT_TRUE(memory.m_TransitionActive);
    EXPECT_EQ(memory.m_NextStateIndex, 2u);
    // Counts the skipped transition too: the one that fired is entry 1 of the list.
    EXPECT_EQ(memory.m_TransitionIndex, 1);
    EXPECT_EQ(output.nextMessages, kStateMessagesEntering);
    EXPECT_EQ(mixer.slots[1], &states[2]);

    // Allowed to itself, the first one wins.
    ResetStateMachineMemory(constant, memory);
    self.m_CanTransitionToSelf = true;
    Step();
    EXPECT_EQ(memory.m_NextStateIndex, 0u);
}

TEST_F(Machine, ZeroDurationCompletesInTheStartingStep)
{
    bools[0] = true;
    TransitionConstant& go = Transition(1, {Condition(kConditionIf, kFlag)});
    go.m_TransitionDuration = 0;
    Outgoing(0, {&go});
    Step();
    EXPECT_TRUE(output.transitionCompleted);
    EXPECT_FALSE(memory.m_TransitionActive);
    EXPECT_EQ(memory.m_CurrentStateIndex, 1u);
    // Keeps the state that was left, now that the current index already names the destination.
    EXPECT_EQ(memory.m_ExitStateIndex, 0u);
    // Still speaks of state 0, which was current when the step began.
    EXPECT_EQ(output.currentMessages, kStateMessagesLeaving);
    EXPECT_TRUE(memory.m_TransitionCompleted);

    // The next step resets the mixers: the destination now plays as current.
    bools[0] = false;
    Step();
    EXPECT_FALSE(memory.m_TransitionCompleted);
    // The mixer's Reset moved the state from slot 1 to slot 0.
    EXPECT_EQ(mixer.slots[0], &states[1]);
    EXPECT_EQ(output.currentMessages, kStateMessagesStaying);
}

TEST_F(Machine, TransitionProgressSetsTheMixerWeights)
{
    bools[0] = true;
    TransitionConstant& go = Transition(1, {Condition(kConditionIf, kFlag)});
    // A step adds 0.25 / 0.5 = 0.5 of progress, so the values run 0, 0.5 and then completion in
    // the third step.
    go.m_TransitionDuration = 0.5f;
    go.m_HasFixedDuration = true;
    Outgoing(0, {&go});
    Step();
    // Fired without exit time: no overshoot, so no progress yet.
    EXPECT_FLOAT_EQ(memory.m_TransitionTime, 0.0f);
    Step();
    EXPECT_FLOAT_EQ(memory.m_TransitionTime, 0.5f);
    // The current state has 1 minus the progress and the next state the progress itself.
    EXPECT_FLOAT_EQ(mixer.weights[0], 0.5f);
    EXPECT_FLOAT_EQ(mixer.weights[1], 0.5f);
    Step();
    EXPECT_TRUE(output.transitionCompleted);
    EXPECT_EQ(memory.m_CurrentStateIndex, 1u);
}

TEST_F(Machine, InterruptionSourceNoneBlocksEveryTransitionWhileOneRuns)
{
    bools[0] = true;
    TransitionConstant& first = Transition(1, {Condition(kConditionIf, kFlag)});
    // Long enough that the five steps of 0.25 in this test cannot complete it.
    first.m_TransitionDuration = 10;
    first.m_InterruptionSource = kInterruptionNone;
    Outgoing(0, {&first});
    Step();
    ASSERT_EQ(memory.m_NextStateIndex, 1u);

    // Drives kBlend above the threshold of 0.5, so the any-state transition holds in all three
    // steps and only the interruption source keeps it back.
    floats[1] = 1;
    TransitionConstant& any = Transition(2, {Condition(kConditionGreater, kBlend, 0.5f)});
    AnyState(any);
    Step(3);
    EXPECT_EQ(memory.m_NextStateIndex, 1u);
    EXPECT_FALSE(output.interrupted);

    // With the source allowed to interrupt, the any-state list does.
    first.m_InterruptionSource = kInterruptionSource;
    // The setting is changed on the constant of the running transition, and the next step already
    // obeys it.
    Step();
    EXPECT_EQ(memory.m_NextStateIndex, 2u);
    // -1 says that the new transition came from the any-state list and not from a state's own
    // list.
    EXPECT_EQ(memory.m_TransitionSourceStateIndex, -1);
    EXPECT_TRUE(output.interrupted);
    EXPECT_EQ(output.exitMessages, kStateMessagesLeaving);
    // The interrupted blend is frozen once and serves as the source of the new transition.
    EXPECT_EQ(mixer.freezes, 1);
    EXPECT_TRUE(memory.m_SourceFrozen);
}

TEST_F(Machine, SpeedParameterOfZeroFreezesTheClock)
{
    states[0].m_SpeedParamID = kSpeed;
    floats[0] = 0;
    Step(3);
    // At speed 0 the state never ends, so its duration is infinite and the clock adds nothing.
    EXPECT_TRUE(std::isinf(memory.m_CurrentStateDuration));
    EXPECT_EQ(memory.m_CurrentStatePreviousTime, 0.0f);
    EXPECT_EQ(memory.m_CurrentStateSpeedModifier, 0.0f);

    // A speed parameter the controller lacks counts as 1.
    states[0].m_SpeedParamID = kAbsent;
    Step();
    // The clock was still at 0, so one step at speed 1 brings it to 0.25.
    EXPECT_FLOAT_EQ(memory.m_CurrentStatePreviousTime, 0.25f);
    EXPECT_EQ(memory.m_CurrentStateSpeedModifier, 1.0f);
}

TEST_F(Machine, SelectorWithoutAHoldingTransitionResolvesToStateZero)
{
    SelectorTransitionConstant toTwo;
    toTwo.m_Destination = 2;
    // Guarded by kFlag, which is false at first, so the selector's one transition does not hold.
    std::vector<OffsetPtr<ConditionConstant>> never(1);
    never[0].Set(Condition(kConditionIf, kFlag));
    toTwo.m_ConditionConstantArray.Assign(never.data(), 1);
    OffsetPtr<SelectorTransitionConstant> selectorTransitions[1];
    selectorTransitions[0].Set(&toTwo);
    SelectorStateConstant exit;
    exit.m_FullPathID = 777;
    exit.m_IsEntry = false;
    exit.m_TransitionConstantArray.Assign(selectorTransitions, 1);
    OffsetPtr<SelectorStateConstant> selectors[1];
    selectors[0].Set(&exit);
    constant.m_SelectorStateConstantArray.Assign(selectors, 1);

    // Starting in state 1 makes a fall back to state 0 differ from staying where the machine was.
    memory.m_CurrentStateIndex = 1;
    bools[1] = true;
    // The destination field holds an encoded selector index here, and the step must resolve it to
    // a state.
    TransitionConstant& out = Transition(DestinationOfSelector(0), {Condition(kConditionIf, kGo)});
    out.m_TransitionDuration = 1;
    Outgoing(1, {&out});
    Step();
    EXPECT_EQ(memory.m_NextStateIndex, 0u);
    EXPECT_EQ(memory.m_TransitionType, 1u | 4u);
    // The exit message carries the selector's own path id, and is sent even though none of its
    // transitions held.
    EXPECT_EQ(sender.messages, (std::vector<std::pair<uint32_t, int32_t>>{{777, kStateMachineMessageExit}}));
    EXPECT_TRUE(consumed[1]) << "the trigger of the firing transition is consumed";
    EXPECT_FALSE(consumed[0]);

    // When the selector holds, its destination is taken.
    ResetStateMachineMemory(constant, memory);
    // The reset put the current state back to the default, so it is set again.
    memory.m_CurrentStateIndex = 1;
    bools[0] = true;
    // Needs the trigger to be still set in bools: the step marks consumption in consumed and
    // leaves the parameter value alone.
    Step();
    EXPECT_EQ(memory.m_NextStateIndex, 2u);
}

TEST_F(Machine, SenderGoneDuringAMessageEndsTheStepAtOnce)
{
    SelectorStateConstant entry;
    // The selector has no transitions; it is there so that passing through it sends a message.
    entry.m_IsEntry = true;
    OffsetPtr<SelectorStateConstant> selectors[1];
    selectors[0].Set(&entry);
    constant.m_SelectorStateConstantArray.Assign(selectors, 1);
    bools[0] = true;
    TransitionConstant& out = Transition(DestinationOfSelector(0), {Condition(kConditionIf, kFlag)});
    out.m_TransitionDuration = 1;
    Outgoing(0, {&out});
    sender.goneAfterMessage = true;
    Step();
    ASSERT_EQ(sender.messages.size(), 1u);
    // The message goes out before the transition's fields are written and the destination is
    // bound, so a sender lost at that point leaves both undone.
    EXPECT_EQ(memory.m_TransitionIndex, -1) << "the transition never got its fields";
    EXPECT_EQ(mixer.binds[1], 0) << "the destination was never bound";
}

TEST_F(Machine, WithoutStatesOnlyTheAutoWeightsAreCleared)
{
    autoWeight = 0.7f;
    constant.m_StateConstantArray.Assign(statePointers.data(), 0);
    // An arbitrary value that must survive, showing that a machine without states does not write
    // its messages.
    output.currentMessages = 5;
    Step();
    EXPECT_EQ(autoWeight, 0.0f);
    EXPECT_EQ(output.currentMessages, 5);
    // Still the starting value of the fake, so the mixer was not weighted either.
    EXPECT_EQ(mixer.weights[0], -1.0f);
}

TEST_F(Machine, JumpRequestStartsATransitionThatListsCannotInterrupt)
{
    // The any-state transition to state 1 holds from the first step, so the request has to win
    // over it both when it starts and while it runs.
    bools[0] = true;
    TransitionConstant& any = Transition(1, {Condition(kConditionIf, kFlag)});
    any.m_InterruptionSource = kInterruptionSource;
    AnyState(any);
    // Marks the request's normalizedTime as waiting to be used.
    memory.m_PendingStartTime = true;
    request.stateID = 202;
    request.transitionDuration = 0.5f;
    request.normalizedTime = 0.25f;
    Step();
    EXPECT_TRUE(memory.m_RequestedTransition);
    EXPECT_EQ(memory.m_NextStateIndex, 2u);
    // Exactly the requested 0.25: the step's delta is not added on top, which would give 0.5.
    EXPECT_FLOAT_EQ(memory.m_NextStatePreviousTime, 0.25f) << "the destination starts at the requested time";
    Step();
    EXPECT_EQ(memory.m_NextStateIndex, 2u) << "no list interrupts a requested transition";
}

TEST_F(Machine, ARequestOfStateZeroOnlyCarriesAStartTime)
{
    // A state whose ids are all 0 is no target of such a request.
    states[2].m_NameID = states[2].m_PathID = states[2].m_FullPathID = 0;
    // With a state id of 0 the start time is all the request carries, so it goes to the current
    // state and no transition begins.
    memory.m_PendingStartTime = true;
    request.stateID = 0;
    request.normalizedTime = 0.5f;
    Step();
    EXPECT_FALSE(memory.m_TransitionActive);
    // Cleared once used, so the next step does not set the clock back again.
    EXPECT_FALSE(memory.m_PendingStartTime);
    // 0.5 and not 0.75, since the delta is not added in the step that applies the start time.
    EXPECT_FLOAT_EQ(memory.m_CurrentStatePreviousTime, 0.5f) << "the current state starts at the time";
}
