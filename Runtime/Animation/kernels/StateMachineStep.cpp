/*
 * Advances one state machine by one time step. StepStateMachine plays the current state, then lets
 * a jump request or a scan of the transition lists start or interrupt a transition, and finally
 * advances the next state, sets the blend weights and hands over once the transition time reaches
 * 1. What must survive between steps lives in StateMachineMemory, while a StepContext of
 * references carries it with the inputs and mixers through the helpers. The order matters: scans
 * test times that AdvanceState has just written, and weights depend on motions it has just
 * weighed.
 */
#include "Runtime/Animation/kernels/StateMachineStep.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Stands for a state that does not move. Dividing an offset by it gives 0, and the isinf tests
// below keep it out of multiplications, where 0 times infinity would be NaN.
constexpr float kInfiniteDuration = std::numeric_limits<float>::infinity();

// Everything one step shares between its stages.
struct StepContext
{
    const StateMachineConstant& constant;
    StateMachineInput& input;
    StateMachineOutput& output;
    StateMachineMemory& memory;
    StateMachineWorkspace& workspace;

    // One motion set belongs to each synchronized layer. The mixer array, when given, must hold
    // this many entries, since Mixer does not check the index.
    uint32_t MotionSetCount() const { return constant.m_SynchronizedLayerCount; }
    StateMachineMotionSet* Mixer(uint32_t set) const { return output.mixers != nullptr ? output.mixers[set] : nullptr; }
    // A step run without a sender does not count as gone. The test is repeated after messages are
    // sent, because the sender may have become invalid during the call.
    bool SenderGone() const { return input.sender != nullptr && !input.sender->IsValid(); }
    // Null for an index past the array as well as for an empty entry, so stored state indices can
    // be passed in directly.
    const StateConstant* State(uint32_t index) const
    {
        return index < constant.m_StateConstantArray.size() ? constant.m_StateConstantArray[index].Get() : nullptr;
    }
};

// The memory fields of one slot.
struct SlotFields
{
    // These are references, so assigning to a field changes the state machine's memory directly,
    // and messages changes the step's output.
    uint32_t& index;
    float& previousTime;
    float& duration;
    float& speedModifier;
    int32_t& messages;
};

// Lets AdvanceState serve both slots with one body. A slot other than the current one is treated
// as the next.
SlotFields FieldsOf(StepContext& c, StateSlot slot)
{
    if (slot == kCurrentStateSlot)
        return {c.memory.m_CurrentStateIndex, c.memory.m_CurrentStatePreviousTime, c.memory.m_CurrentStateDuration,
                c.memory.m_CurrentStateSpeedModifier, c.output.currentMessages};
    return {c.memory.m_NextStateIndex, c.memory.m_NextStatePreviousTime, c.memory.m_NextStateDuration,
            c.memory.m_NextStateSpeedModifier, c.output.nextMessages};
}

// The parameter of an id and kind; null when absent (id 0 names none).
const ValueConstant* FindParameter(const StepContext& c, uint32_t id, uint32_t kind)
{
    if (id == 0 || c.input.values == nullptr)
        return nullptr;
    const int32_t i = FindValueIndex(c.workspace.values, id);
    if (i < 0)
        return nullptr;
    const ValueConstant& value = c.workspace.values->m_ValueArray[static_cast<uint32_t>(i)];
    // The type must match exactly, so a trigger is not found when a bool is asked for, even though
    // both keep their values in the bool array.
    if (value.m_Type != kind)
        return nullptr;
    // Kinds other than float are measured against the bool array, so this lookup serves float and
    // bool requests only.
    const uint32_t count = kind == kValueFloat ? c.input.values->m_FloatValues.size() : c.input.values->m_BoolValues.size();
    return value.m_Index < count ? &value : nullptr;
}

// On failure value is left untouched, which lets callers load a default first and ignore the
// result.
bool ReadStepFloat(const StepContext& c, uint32_t id, float& value)
{
    const ValueConstant* parameter = FindParameter(c, id, kValueFloat);
    if (parameter == nullptr)
        return false;
    value = c.input.values->m_FloatValues[parameter->m_Index];
    return true;
}

bool ReadStepBool(const StepContext& c, uint32_t id, bool& value)
{
    const ValueConstant* parameter = FindParameter(c, id, kValueBool);
    if (parameter == nullptr)
        return false;
    value = c.input.values->m_BoolValues[parameter->m_Index];
    return true;
}

// A state maps each motion set to one of its trees through an index array, so sets can share a
// tree. A negative index means the state has nothing to play in that set.
const BlendTreeConstant* TreeOfSet(const StateConstant& state, uint32_t set)
{
    if (set >= state.m_BlendTreeConstantIndexArray.size())
        return nullptr;
    const int32_t tree = state.m_BlendTreeConstantIndexArray[set];
    if (tree < 0 || static_cast<uint32_t>(tree) >= state.m_BlendTreeConstantArray.size())
        return nullptr;
    return state.m_BlendTreeConstantArray[static_cast<uint32_t>(tree)].Get();
}

// Records which triggers the taken transition used up. The parameter values are not changed here,
// so later tests in the same step still read the trigger as set.
void MarkConsumedTriggers(StepContext& c, const BlobArray<OffsetPtr<ConditionConstant>>& conditions)
{
    if (c.workspace.consumedTriggers == nullptr)
        return;
    for (const OffsetPtr<ConditionConstant>& condition : conditions)
    {
        if (condition.IsNull() || condition->m_ConditionMode != kConditionIf)
            continue;
        const int32_t i = FindValueIndex(c.workspace.values, condition->m_EventID);
        if (i < 0)
            continue;
        const ValueConstant& value = c.workspace.values->m_ValueArray[static_cast<uint32_t>(i)];
        // The flag is addressed by the trigger's slot in the bool array, so consumedTriggers
        // follows that numbering and not the order of the value constant.
        if (value.m_Type == kValueTrigger && value.m_Index < c.workspace.consumedTriggerCount)
            c.workspace.consumedTriggers[value.m_Index] = true;
    }
}

// A missing mixer counts as having no motion.
bool HasWeightedMotion(const StepContext& c, StateSlot slot, uint32_t set)
{
    const StateMachineMotionSet* mixer = c.Mixer(set);
    return mixer != nullptr && mixer->HasWeightedMotion(slot);
}

void SendSelectorMessage(StepContext& c, const SelectorStateConstant& selector)
{
    StateMachineMessageSender* sender = c.input.sender;
    if (sender != nullptr && sender->AcceptsStateMachineMessages())
        sender->SendStateMachineMessage(selector.m_FullPathID, c.input.layerIndex,
                                        selector.m_IsEntry ? kStateMachineMessageEnter : kStateMachineMessageExit);
}

// Follows a destination through selector states until it names a real state. State 0 is the answer
// for every dead end: no destination, a bad selector index, a lost sender or a selector with no
// matching transition. Messages are sent and triggers marked along the way, so calling this twice
// for one transition would repeat them.
uint32_t ResolveSelectorDestination(StepContext& c, uint32_t destination)
{
    // A bounded walk: selectors chained in a loop end at state 0.
    for (uint32_t hops = 0; hops <= c.constant.m_SelectorStateConstantArray.size(); ++hops)
    {
        if (c.SenderGone() || destination == kNoDestination)
            return 0;
        // Values below the encoding base are plain state indices. With 2 selectors the loop allows
        // 3 rounds: two to pass through both selectors and a third to return the state here.
        if (destination < kSelectorStateEncoding)
            return destination;
        const uint32_t index = SelectorIndexOfDestination(destination);
        if (index >= c.constant.m_SelectorStateConstantArray.size() ||
            c.constant.m_SelectorStateConstantArray[index].IsNull())
            return 0;
        const SelectorStateConstant& selector = *c.constant.m_SelectorStateConstantArray[index];
        // Adds to the type the caller has set to 1: passing one exit and one entry selector gives
        // 1 | 4 | 2 = 7.
        c.memory.m_TransitionType |= selector.m_IsEntry ? 2u : 4u;
        SendSelectorMessage(c, selector);
        if (c.SenderGone())
            return 0;
        const SelectorTransitionConstant* taken = nullptr;
        // Array order is priority, and the first transition whose conditions all hold is taken.
        // One without conditions matches at once and hides those after it.
        for (const OffsetPtr<SelectorTransitionConstant>& transition : selector.m_TransitionConstantArray)
            if (!transition.IsNull() &&
                TestAllConditions(transition->m_ConditionConstantArray, c.workspace.values, c.input.values))
            {
                taken = transition.Get();
                break;
            }
        if (taken == nullptr)
            return 0;
        MarkConsumedTriggers(c, taken->m_ConditionConstantArray);
        destination = taken->m_Destination;
    }
    return 0;
}

// The state's own speed contributes only its size, so the direction comes from the step speed and
// the parameter. With step speed 1, parameter -2 and state speed -0.5 the result is 1 * -2 * 0.5 =
// -1. speedModifier receives the parameter alone.
float ComputeStateSpeed(StepContext& c, const StateConstant& state, float& speedModifier)
{
    float parameter = 1.0f;
    if (!ReadStepFloat(c, state.m_SpeedParamID, parameter))
        parameter = 1.0f;
    speedModifier = parameter;
    return c.input.speed * parameter * std::fabs(state.m_Speed);
}

// Has each motion set weigh its tree for this state and returns the blended duration in seconds.
// AdvanceState must call it before setting times, since the mixers' weighted motions come from
// here.
float WeighStateMotions(StepContext& c, const StateConstant& state, StateSlot slot)
{
    bool mirror = state.m_Mirror;
    ReadStepBool(c, state.m_MirrorParamID, mirror);
    float cycleOffset = state.m_CycleOffset;
    ReadStepFloat(c, state.m_CycleOffsetParamID, cycleOffset);
    // The offset is a fraction of one cycle, so a parameter outside 0 to 1 is clamped and not
    // wrapped.
    cycleOffset = cycleOffset < 0 ? 0 : (cycleOffset > 1 ? 1 : cycleOffset);

    const uint32_t sets = c.MotionSetCount();
    float duration = 0;
    for (uint32_t i = 0; i < sets; ++i)
    {
        StateMachineMotionSet* mixer = c.Mixer(i);
        const BlendTreeConstant* tree = TreeOfSet(state, i);
        BlendTreeLayerRecords* records = c.workspace.records;
        if (mixer == nullptr || records == nullptr || i >= records->motionSetCount)
            continue;
        BlendTreeInput weighing{c.workspace.values, c.input.values};
        // The mixer is called even when the state has no tree in this set, so it is told about
        // that too. Such a set then adds nothing to the duration.
        mixer->WeighState(slot, state, tree, weighing, *records->outputs[i], *records->workspaces[i], c.input.clips,
                          mirror, cycleOffset);
        if (tree == nullptr)
            continue;
        // A set's duration counts by its own weight and by what later sets with a tree leave
        // uncovered. With durations 2 and 1 and weights 1 and 0.25, the sum is 2 * 1 * 0.75 + 1 *
        // 0.25 = 1.75.
        float share = records->outputs[i]->duration * (c.input.motionSetWeights != nullptr ? c.input.motionSetWeights[i] : 1.0f);
        for (uint32_t u = i + 1; u < sets; ++u)
            if (TreeOfSet(state, u) != nullptr)
                share *= 1.0f - (c.input.motionSetWeights != nullptr ? c.input.motionSetWeights[u] : 1.0f);
        duration += share;
    }
    return duration;
}

// Moves one slot forward in normalized time, where 1 is a full pass through the state. It has
// three ways to find the new time: a pending start time, a jump that began in this step, or the
// last time plus the increment.
void AdvanceState(StepContext& c, StateSlot slot, bool requestStarted)
{
    SlotFields fields = FieldsOf(c, slot);
    const StateConstant* state = c.State(fields.index);
    if (state == nullptr)
        return;
    float base = WeighStateMotions(c, *state, slot);
    // A state without weighted duration runs as if it lasted one second, which also keeps the
    // divisions below defined.
    if (base == 0)
        base = 1;
    // Kept in memory because a frozen source state is no longer weighed; StepStateMachine then
    // derives the current duration from this value.
    if (slot == kNextStateSlot)
        c.memory.m_NextStateBaseDuration = base;
    const float speed = ComputeStateSpeed(c, *state, fields.speedModifier);
    const float duration = speed == 0 ? kInfiniteDuration : base / std::fabs(speed);
    fields.duration = duration;
    // With a base of 2 seconds, speed 1 and a step of 0.1 seconds the increment is 0.05. A speed
    // of 0 gives no increment and an infinite duration.
    const float increment = speed * c.input.deltaTime / base;

    StateJumpRequest* request = c.input.request;
    float time;
    float previous = fields.previousTime;
    // ScanTransitionList leaves its start time in the request with id 0, and the next state picks
    // it up here in the same step. A pending id-0 request that is already there when the step
    // begins is applied to the current state.
    if (c.memory.m_PendingStartTime && request != nullptr && request->stateID == 0)
    {
        const float offset = std::signbit(speed) ? -request->timeOffset : request->timeOffset;
        // The offset is in seconds and the start time is normalized. Starting at 0.25 with 0.1
        // seconds over a 2 second state gives 0.25 + 0.05 = 0.3; when playing backwards the offset
        // is subtracted.
        time = request->normalizedTime + offset / duration;
        // The previous time is placed one increment back, so the first frame covers a normal step
        // and not a jump from the slot's old time.
        previous = time - increment;
        c.memory.m_PendingStartTime = false;
        request->timeOffset = 0;
    }
    else if (requestStarted && request != nullptr)
    {
        // StepStateMachine has already stored the requested normalized time in this field. The
        // time offset is cleared after use so that it is applied once.
        time = c.memory.m_NextStatePreviousTime + request->timeOffset / duration;
        previous = time - increment;
        request->timeOffset = 0;
    }
    else
        time = fields.previousTime + increment;

    for (uint32_t i = 0; i < c.MotionSetCount(); ++i)
    {
        StateMachineMotionSet* mixer = c.Mixer(i);
        if (mixer == nullptr)
            continue;
        // Starts as the normal time, so a state without a time parameter keeps it.
        float driven = time;
        const bool parameterDriven = ReadStepFloat(c, state->m_TimeParamID, driven);
        const bool weighted = mixer->SetStateTime(slot, duration, fields.speedModifier, parameterDriven,
                                                  parameterDriven ? driven : time, time, previous, &c.memory);
        // A state that does not write defaults and has nothing weighted in this set needs the
        // default values as its input. One such set is enough to raise the flag for the whole
        // output.
        const bool defaultsInput = !state->m_WriteDefaultValues && !weighted;
        mixer->SetDefaultValuesInput(slot, defaultsInput);
        if (defaultsInput)
            c.output.noWriteDefaults = true;
    }
    // A value set earlier in the step, such as the entering messages of a new transition, must win
    // over the choice made here.
    if (fields.messages == kStateMessageNone)
        fields.messages = c.input.firstEval == 1 ? kStateMessagesEntering : kStateMessagesStaying;
    // Stores the regular playback time even when a parameter drives the motion, so exit times are
    // tested against the regular time.
    fields.previousTime = time;
    c.output.ikOnFeet |= state->m_IKOnFeet;
}

// Hands every mixer the slot's state and the tree for its set, which may be null. An index without
// a state leaves the mixers as they are.
void BindStateMotions(StepContext& c, StateSlot slot)
{
    const StateConstant* state = c.State(FieldsOf(c, slot).index);
    if (state == nullptr)
        return;
    for (uint32_t i = 0; i < c.MotionSetCount(); ++i)
        if (StateMachineMotionSet* mixer = c.Mixer(i))
            mixer->BindState(slot, *state, TreeOfSet(*state, i));
}

// The time of the list being scanned.
struct TimeRecord
{
    // t is the state's time after this step, p the time before it and s the speed modifier, whose
    // sign tells the exit-time test which way time ran. A sourceIndex of -1 marks the any-state
    // list.
    float t = 0;
    float p = 0;
    float s = 1;
    int32_t sourceIndex = -1;
};

// Losing the sender is kept apart from finding nothing, because the step must then end at once and
// not go on with the running transition.
enum ScanResult
{
    kScanNothing,
    kScanFired,
    kScanSenderGone,
};

// Starts the first transition in the list that fires, writing it to memory and its start time to
// the request. Only the first count entries are tested, which is how ordered interruption shields
// the running transition from those behind it.
ScanResult ScanTransitionList(StepContext& c, const BlobArray<OffsetPtr<TransitionConstant>>& list, uint32_t count,
                              const TimeRecord& time, float& overshoot)
{
    StateMachineMemory& m = c.memory;
    for (uint32_t i = 0; i < count && i < list.size(); ++i)
    {
        if (list[i].IsNull())
            continue;
        const TransitionConstant& transition = *list[i];
        const TransitionTestResult test =
            TestTransition(transition, time.t, time.p, time.s, c.workspace.values, c.input.values);
        if (!test.fired)
            continue;
        // Applies only when no transition is running. The raw destination is compared, so a path
        // through a selector back to the same state is not caught here.
        if (!transition.m_CanTransitionToSelf && !m.m_TransitionActive &&
            transition.m_DestinationState == m.m_CurrentStateIndex)
            continue;
        // Triggers are marked once the transition is certain to be taken; one that was skipped
        // above leaves them available to later entries.
        MarkConsumedTriggers(c, transition.m_ConditionConstantArray);
        m.m_TransitionActive = true;
        m.m_TransitionType = 1;
        // This may send messages to the sender, hence the check right after it.
        m.m_NextStateIndex = ResolveSelectorDestination(c, transition.m_DestinationState);
        if (c.SenderGone())
            return kScanSenderGone;
        // The position in the list and the source index belong together: GetActiveTransition needs
        // both to find this transition again in later steps.
        m.m_TransitionIndex = static_cast<int32_t>(i);
        m.m_TransitionSourceStateIndex = time.sourceIndex;
        m.m_TransitionDuration = transition.m_TransitionDuration;
        m.m_TransitionOffset = transition.m_TransitionOffset;
        m.m_TransitionTime = 0;
        m.m_TransitionStartTime = transition.m_HasExitTime ? transition.m_ExitTime : time.t;
        m.m_PendingStartTime = true;
        m.m_FixedDurationTransition = transition.m_HasFixedDuration;
        if (StateJumpRequest* request = c.input.request)
        {
            // The request object is reused to carry the start time to AdvanceState; id 0 keeps it
            // from being taken for a jump to a state.
            request->stateID = 0;
            request->normalizedTime = m.m_TransitionOffset;
            // Overshoot is a fraction of the source state, so it becomes seconds before the
            // destination divides by its own duration. An overshoot of 0.05 in a 2 second state
            // carries over 0.1 seconds.
            request->timeOffset = std::isinf(m.m_CurrentStateDuration) ? 0 : test.overshoot * m.m_CurrentStateDuration;
        }
        c.output.nextMessages = kStateMessagesEntering;
        overshoot = test.overshoot;
        return kScanFired;
    }
    return kScanNothing;
}

// The lists the interruption passes scan, tested in order until one fires.
ScanResult RunInterruptionPasses(StepContext& c, const TransitionConstant* running, bool wasActive,
                                 float currentTimeBefore, float& overshoot)
{
    StateMachineMemory& m = c.memory;
    const int32_t source = running != nullptr ? running->m_InterruptionSource : kInterruptionNone;
    // Without a transition the any-state list and the current state's list are scanned. During
    // one, sources 1 and 2 add a single state's list and 3 and 4 add both. A transition started by
    // a request has no constant, so running is null and no pass is made.
    int32_t passes = 0;
    if (!m.m_TransitionActive)
        passes = 2;
    else if (running != nullptr)
        passes = (source == 1 || source == 2) ? 2 : ((source == 3 || source == 4) ? 3 : 0);

    // Tells which list the running transition came from: 0 any-state, 1 the current state, 2
    // another state, as can happen after an interruption.
    const int32_t origin = m.m_TransitionSourceStateIndex == -1 ? 0
                           : static_cast<uint32_t>(m.m_TransitionSourceStateIndex) == m.m_CurrentStateIndex ? 1 : 2;
    const bool ordered = running != nullptr && running->m_OrderedInterruption && wasActive;
    const int32_t holdingPass = m.m_TransitionActive ? InterruptionPassOf(source, origin) : -1;

    TimeRecord current;
    current.t = m.m_CurrentStatePreviousTime;
    // The time from before AdvanceState ran. For a frozen source it equals t, so no exit time can
    // be crossed.
    current.p = currentTimeBefore;
    current.s = m.m_CurrentStateSpeedModifier;
    current.sourceIndex = static_cast<int32_t>(m.m_CurrentStateIndex);
    TimeRecord destination;
    destination.t = m.m_NextStatePreviousTime;
    // The next state has not been advanced yet in this step, so its earlier time is worked out by
    // going one step back from the stored one.
    destination.p = destination.t - c.input.deltaTime * c.input.speed / m.m_NextStateDuration;
    destination.s = m.m_NextStateSpeedModifier;
    destination.sourceIndex = static_cast<int32_t>(m.m_NextStateIndex);

    const bool active = m.m_TransitionActive;
    for (int32_t pass = 0; pass < passes; ++pass)
    {
        // A transition started by a jump request is not given up for one from the lists.
        if (m.m_RequestedTransition)
            return kScanNothing;
        // Under ordered interruption a list that ranks behind the one holding the running
        // transition cannot interrupt it.
        if (ordered && holdingPass >= 0 && pass > holdingPass)
            return kScanNothing;
        const BlobArray<OffsetPtr<TransitionConstant>>* list = nullptr;
        // The any-state list has no state of its own, so its exit times are tested against the
        // current state's times.
        TimeRecord time = current;
        if (pass == 0)
        {
            list = &c.constant.m_AnyStateTransitionConstantArray;
            time.sourceIndex = -1;
        }
        else
        {
            // Which state's list this pass scans: 1 the source, 2 the destination.
            int32_t which = 1;
            if (active)
            {
                // Source 3 scans the source state in pass 1 and the destination in pass 2; source
                // 4 does it the other way round. InterruptionPassOf encodes the same numbering and
                // must change along with this.
                if (source == 2 || (source == 3 && pass == 2) || (source == 4 && pass == 1))
                    which = 2;
            }
            const uint32_t stateIndex = which == 2 ? m.m_NextStateIndex : m.m_CurrentStateIndex;
            if (which == 2)
                time = destination;
            const StateConstant* state = c.State(stateIndex);
            if (state == nullptr)
                continue;
            list = &state->m_TransitionConstantArray;
        }
        uint32_t count = list->size();
        // Leaves only the transitions ahead of the running one: with index 2, entries 0 and 1 can
        // interrupt and entry 2 cannot restart itself.
        if (ordered && pass == holdingPass && origin != 2 && m.m_TransitionIndex >= 0)
            count = static_cast<uint32_t>(m.m_TransitionIndex);
        const ScanResult result = ScanTransitionList(c, *list, count, time, overshoot);
        if (result != kScanNothing)
            return result;
        if (c.SenderGone())
            return kScanSenderGone;
    }
    return kScanNothing;
}

// Splits the fade between two places. A set with motion in both states blends their poses; a set
// with motion in only one plays that pose in full and fades its automatic layer weight instead.
void SetMotionSetWeights(StepContext& c)
{
    // The step that completes a transition passes 1; the destination then
    // plays alone instead of being extrapolated past its own pose.
    const float t = std::min(c.memory.m_TransitionTime, 1.0f);
    float* auto_ = c.memory.m_SynchronizedLayerAutoWeightArray.Get();
    for (uint32_t i = 0; i < c.MotionSetCount(); ++i)
    {
        StateMachineMotionSet* mixer = c.Mixer(i);
        if (mixer == nullptr)
            continue;
        const bool next = mixer->HasWeightedMotion(kNextStateSlot);
        const bool current = mixer->HasWeightedMotion(kCurrentStateSlot);
        // Here the automatic weight keeps the 1 that SetAutoWeightsFromCurrent gave it, since the
        // set has motion throughout the transition.
        if (next && current)
            mixer->SetStateWeights(1 - t, t);
        else if (current)
        {
            // With t = 0.25 the pose keeps weight 1 and the set's layer weight drops to 0.75. In
            // the opposite case below it would have risen to 0.25.
            mixer->SetStateWeights(1, 0);
            if (auto_ != nullptr)
                auto_[i] = 1 - t;
        }
        else if (next)
        {
            mixer->SetStateWeights(0, 1);
            if (auto_ != nullptr)
                auto_[i] = t;
        }
        else
        {
            // Neither state has motion in this set, so its automatic weight of 0 hides it whatever
            // the state weights are.
            mixer->SetStateWeights(1 - t, t);
            if (auto_ != nullptr)
                auto_[i] = 0;
        }
    }
}

// Turns the next state into the current one. The old current state is copied to the exit fields
// first, because the assignments further down overwrite it.
void CompleteTransition(StepContext& c)
{
    StateMachineMemory& m = c.memory;
    c.output.transitionCompleted = true;
    m.m_ExitStateIndex = m.m_CurrentStateIndex;
    m.m_ExitStatePreviousTime = m.m_CurrentStatePreviousTime;
    m.m_ExitStateDuration = m.m_CurrentStateDuration;
    m.m_ExitStateSpeedModifier = m.m_CurrentStateSpeedModifier;
    c.output.currentMessages = kStateMessagesLeaving;
    m.m_TransitionActive = false;
    m.m_TransitionTime = 0;
    m.m_TransitionIndex = m.m_TransitionSourceStateIndex = -1;
    m.m_TransitionOffset = 0;
    m.m_RequestedTransition = false;
    m.m_CurrentStateIndex = m.m_NextStateIndex;
    m.m_CurrentStatePreviousTime = m.m_NextStatePreviousTime;
    m.m_CurrentStateDuration = m.m_NextStateDuration;
    m.m_CurrentStateSpeedModifier = m.m_NextStateSpeedModifier;
    // The mixers are not reset here, since their result for this step is still to be used. The
    // flag makes the next step do it.
    m.m_TransitionCompleted = true;
}

// Gives the weights their starting point for the step: a set counts in full when the current state
// has motion in it and not at all otherwise.
void SetAutoWeightsFromCurrent(StepContext& c)
{
    float* weights = c.memory.m_SynchronizedLayerAutoWeightArray.Get();
    if (weights == nullptr)
        return;
    for (uint32_t i = 0; i < c.MotionSetCount(); ++i)
        weights[i] = HasWeightedMotion(c, kCurrentStateSlot, i) ? 1.0f : 0.0f;
}

void ZeroAutoWeights(StepContext& c)
{
    float* weights = c.memory.m_SynchronizedLayerAutoWeightArray.Get();
    if (weights == nullptr)
        return;
    for (uint32_t i = 0; i < c.memory.m_SynchronizedLayerCount; ++i)
        weights[i] = 0;
}
} // namespace

// Puts the machine in its default state with no transition and all times at 0. The layer count and
// the weight array itself belong to the memory's layout and are kept; only the weights are
// cleared.
void ResetStateMachineMemory(const StateMachineConstant& constant, StateMachineMemory& memory)
{
    const uint32_t count = memory.m_SynchronizedLayerCount;
    float* autoWeights = memory.m_SynchronizedLayerAutoWeightArray.Get();
    memory.m_CurrentStateIndex = constant.m_DefaultState;
    memory.m_NextStateIndex = memory.m_ExitStateIndex = memory.m_InterruptedStateIndex = 0;
    // -1 means no transition, since 0 would name the first entry of a list.
    memory.m_TransitionIndex = memory.m_TransitionSourceStateIndex = -1;
    memory.m_TransitionType = 1;
    memory.m_CurrentStatePreviousTime = memory.m_NextStatePreviousTime = 0;
    memory.m_InterruptedStatePreviousTime = memory.m_ExitStatePreviousTime = 0;
    memory.m_CurrentStateDuration = memory.m_NextStateDuration = memory.m_NextStateBaseDuration = 0;
    memory.m_ExitStateDuration = memory.m_InterruptedStateDuration = 0;
    memory.m_CurrentStateSpeedModifier = memory.m_NextStateSpeedModifier = 0;
    memory.m_ExitStateSpeedModifier = memory.m_InterruptedStateSpeedModifier = 0;
    memory.m_TransitionStartTime = memory.m_TransitionTime = 0;
    memory.m_TransitionDuration = memory.m_TransitionOffset = 0;
    memory.m_SourceFrozen = memory.m_TransitionActive = memory.m_RequestedTransition = false;
    memory.m_PendingStartTime = memory.m_FixedDurationTransition = false;
    memory.m_TransitionCompleted = memory.m_RebindStates = false;
    for (uint32_t i = 0; autoWeights != nullptr && i < count; ++i)
        autoWeights[i] = 0;
}

// A condition on a parameter that is absent, has an unsupported type or points past its array does
// not hold, so the transition that depends on it cannot fire.
bool TestCondition(const ConditionConstant& condition, const ValueArrayConstant* values, const ValueArray* parameters)
{
    const int32_t i = FindValueIndex(values, condition.m_EventID);
    if (i < 0 || parameters == nullptr)
        return false;
    const ValueConstant& value = values->m_ValueArray[static_cast<uint32_t>(i)];
    float number = 0;
    int32_t integer = 0;
    bool flag = false;
    switch (value.m_Type)
    {
        case kValueFloat:
            if (value.m_Index >= parameters->m_FloatValues.size())
                return false;
            number = parameters->m_FloatValues[value.m_Index];
            break;
        case kValueInt:
            if (value.m_Index >= parameters->m_IntValues.size())
                return false;
            integer = parameters->m_IntValues[value.m_Index];
            break;
        // Triggers are stored among the bools and read the same way; they differ only in being
        // marked as consumed.
        case kValueBool:
        case kValueTrigger:
            if (value.m_Index >= parameters->m_BoolValues.size())
                return false;
            flag = parameters->m_BoolValues[value.m_Index];
            break;
        default:
            return false;
    }
    return ConditionHolds(condition.m_ConditionMode, value.m_Type, number, integer, flag, condition.m_EventThreshold);
}

bool TestAllConditions(const BlobArray<OffsetPtr<ConditionConstant>>& conditions, const ValueArrayConstant* values,
                       const ValueArray* parameters)
{
    // An empty list holds, while a null entry fails the whole list. TestTransition therefore has
    // to treat transitions without conditions separately.
    for (const OffsetPtr<ConditionConstant>& condition : conditions)
        if (condition.IsNull() || !TestCondition(*condition, values, parameters))
            return false;
    return true;
}

// Needs the exit time to have been crossed in this step, if there is one, and then all conditions
// to hold. Without an exit time and without conditions the result is returned untested, as an
// empty list would otherwise count as fulfilled.
TransitionTestResult TestTransition(const TransitionConstant& transition, float t, float p, float s,
                                    const ValueArrayConstant* values, const ValueArray* parameters)
{
    TransitionTestResult result;
    if (transition.m_HasExitTime)
    {
        const float e = transition.m_ExitTime;
        bool crossed = false;
        if (e > 1)
        {
            // An exit time above 1 is met once, on the total time. With e = 2.5, p = 2.45 and t =
            // 2.55 it is crossed with an overshoot of 0.05. Being strict on one side only keeps a
            // step that lands exactly on e from being counted twice.
            crossed = s >= 0 ? (p < e && e <= t) : (t <= e && e < p);
            result.overshoot = t - e;
        }
        else
        {
            // Repeating every loop: the loop p is in, then the loop t is in.
            const float ip = std::floor(p);
            const float it = std::floor(t);
            // With e = 0.1, p = 1.95 and t = 2.15, loop 1 compares 0.95 and 1.15 and finds
            // nothing. Loop 2 compares -0.05 and 0.15 and finds the crossing, with an overshoot of
            // 0.05.
            for (float k : {ip, it})
            {
                const float fp = p - k;
                const float ft = t - k;
                if (s >= 0 ? (fp < e && e <= ft) : (ft <= e && e < fp))
                {
                    crossed = true;
                    result.overshoot = ft - e;
                    break;
                }
                // Both times lie in the same loop, so a second round would repeat the same test.
                if (it == ip)
                    break;
            }
        }
        if (!crossed)
            return TransitionTestResult();
    }
    else if (transition.m_ConditionConstantArray.size() == 0)
        return result;
    result.fired = TestAllConditions(transition.m_ConditionConstantArray, values, parameters);
    if (!result.fired)
        result.overshoot = 0;
    return result;
}

// A request may name a state by its full path, its path or its name. When several states match,
// the lowest index is returned.
int32_t FindStateByID(const StateMachineConstant& constant, uint32_t id)
{
    for (uint32_t i = 0; i < constant.m_StateConstantArray.size(); ++i)
    {
        const StateConstant* state = constant.m_StateConstantArray[i].Get();
        if (state != nullptr && (state->m_FullPathID == id || state->m_PathID == id || state->m_NameID == id))
            return static_cast<int32_t>(i);
    }
    return -1;
}

// Returns null for a transition started by a request, which stores -1 as its index. A source of -1
// with a valid index means the any-state list.
const TransitionConstant* GetActiveTransition(const StateMachineConstant& constant, const StateMachineMemory& memory)
{
    if (memory.m_TransitionIndex < 0)
        return nullptr;
    const BlobArray<OffsetPtr<TransitionConstant>>* list = &constant.m_AnyStateTransitionConstantArray;
    if (memory.m_TransitionSourceStateIndex != -1)
    {
        const uint32_t source = static_cast<uint32_t>(memory.m_TransitionSourceStateIndex);
        if (source >= constant.m_StateConstantArray.size() || constant.m_StateConstantArray[source].IsNull())
            return nullptr;
        list = &constant.m_StateConstantArray[source]->m_TransitionConstantArray;
    }
    const uint32_t index = static_cast<uint32_t>(memory.m_TransitionIndex);
    return index < list->size() ? (*list)[index].Get() : nullptr;
}

// Tells in which pass of RunInterruptionPasses the running transition's own list comes up, or -1
// when that list is not scanned. For source 3 and a transition that came from the destination, the
// answer is 2.
int32_t InterruptionPassOf(int32_t source, int32_t origin)
{
    if (origin == 0)
        return 0;
    switch (source)
    {
        case kInterruptionSource:
            return origin == 1 ? 1 : -1;
        case kInterruptionDestination:
            return origin == 2 ? 1 : -1;
        case kInterruptionSourceThenDestination:
            return origin == 1 ? 1 : (origin == 2 ? 2 : -1);
        case kInterruptionDestinationThenSource:
            return origin == 2 ? 1 : (origin == 1 ? 2 : -1);
        default:
            return -1;
    }
}

void StepStateMachine(const StateMachineConstant& constant, StateMachineInput& input, StateMachineOutput& output,
                      StateMachineMemory& memory, StateMachineWorkspace& workspace)
{
    StepContext c{constant, input, output, memory, workspace};
    StateMachineMemory& m = memory;
    // Cleared ahead of the early return, so a machine without states does not report an old
    // interruption.
    output.interrupted = false;
    if (constant.m_StateConstantArray.size() == 0)
    {
        ZeroAutoWeights(c);
        return;
    }
    output.transitionCompleted = false;
    output.currentMessages = output.nextMessages = output.exitMessages = kStateMessageNone;

    // Done one step after the transition ended, so that the finished step's motions stayed
    // readable. A frozen source pose is released at the same time.
    if (m.m_TransitionCompleted)
    {
        for (uint32_t i = 0; i < c.MotionSetCount(); ++i)
            if (StateMachineMotionSet* mixer = c.Mixer(i))
                mixer->Reset();
        m.m_SourceFrozen = false;
        m.m_TransitionCompleted = false;
    }
    // Binds on the first step, after a reset, or when asked to rebind. A frozen source plays a
    // stored pose, so a rebind request does not touch it.
    if (!HasWeightedMotion(c, kCurrentStateSlot, 0) || (m.m_RebindStates && !m.m_SourceFrozen))
        BindStateMotions(c, kCurrentStateSlot);
    for (uint32_t i = 0; i < c.MotionSetCount(); ++i)
        if (StateMachineMotionSet* mixer = c.Mixer(i))
            mixer->SetStateWeights(1, 0);

    // Must be read before AdvanceState replaces it, as the exit-time tests need both ends of the
    // step.
    const float currentTimeBefore = m.m_CurrentStatePreviousTime;
    if (!m.m_SourceFrozen)
        AdvanceState(c, kCurrentStateSlot, false);
    else if (const StateConstant* state = c.State(m.m_CurrentStateIndex))
    {
        // The frozen state does not move, but its duration must follow the present speed, since it
        // sets the pace of a transition that is measured relative to it.
        const float speed = ComputeStateSpeed(c, *state, m.m_CurrentStateSpeedModifier);
        m.m_CurrentStateDuration = speed == 0 ? kInfiniteDuration : m.m_NextStateBaseDuration / std::fabs(speed);
        output.currentMessages = kStateMessagesStaying;
    }

    // Remembered now because a request or a scan may set the flag, and only a transition that was
    // already running can be interrupted.
    const bool wasActive = m.m_TransitionActive;
    if (wasActive)
    {
        // Saves the destination before a new transition overwrites the next-state fields; if
        // nothing interrupts, the copy does no harm.
        m.m_InterruptedStateIndex = m.m_NextStateIndex;
        m.m_InterruptedStatePreviousTime = m.m_NextStatePreviousTime;
        m.m_InterruptedStateDuration = m.m_NextStateDuration;
        m.m_InterruptedStateSpeedModifier = m.m_NextStateSpeedModifier;
    }
    SetAutoWeightsFromCurrent(c);

    // The transition running before anything starts a new one.
    const TransitionConstant* running = GetActiveTransition(constant, m);
    const bool runningFixed = running != nullptr && running->m_HasFixedDuration;

    bool requestStarted = false;
    StateJumpRequest* request = input.request;
    // Id 0 names no state: such a request only carries a start time.
    if (m.m_PendingStartTime && request != nullptr && request->stateID != 0)
    {
        // An id that matches no state changes nothing, and the request stays pending for the next
        // step.
        const int32_t state = FindStateByID(constant, request->stateID);
        if (state >= 0)
        {
            m.m_PendingStartTime = false;
            m.m_TransitionActive = m.m_RequestedTransition = true;
            m.m_NextStateIndex = static_cast<uint32_t>(state);
            // Marks the transition as coming from no list, so GetActiveTransition finds none for
            // it in later steps.
            m.m_TransitionIndex = m.m_TransitionSourceStateIndex = -1;
            m.m_TransitionDuration = request->transitionDuration;
            // The stored next-state time is read by AdvanceState further down, which adds the
            // request's offset in seconds.
            m.m_TransitionOffset = m.m_NextStatePreviousTime = request->normalizedTime;
            m.m_TransitionTime = request->transitionTime;
            m.m_TransitionStartTime = m.m_CurrentStatePreviousTime;
            m.m_FixedDurationTransition = request->fixedDuration;
            output.interrupted = wasActive;
            output.nextMessages = kStateMessagesEntering;
            requestStarted = true;
        }
    }

    // Without a sender the step ends here: the lists are not scanned and the next state is not
    // advanced.
    if (input.sender == nullptr)
        return;

    bool firedFromList = false;
    float overshoot = 0;
    if (!requestStarted)
    {
        // A jump request that started in this step takes precedence, so the lists are scanned only
        // without one.
        const ScanResult result = RunInterruptionPasses(c, running, wasActive, currentTimeBefore, overshoot);
        if (result == kScanSenderGone)
            return;
        firedFromList = result == kScanFired;
        if (firedFromList)
            output.interrupted = wasActive;
    }

    if (output.interrupted)
    {
        output.exitMessages = kStateMessagesLeaving;
        // The blend shown so far becomes the source pose of the new transition. A second
        // interruption during the same fade keeps the pose already frozen.
        if (!m.m_SourceFrozen)
        {
            for (uint32_t i = 0; i < c.MotionSetCount(); ++i)
                if (StateMachineMotionSet* mixer = c.Mixer(i))
                    mixer->FreezeCurrentState(output.ikOnFeet, !mixer->HasWeightedMotion(kCurrentStateSlot));
            m.m_SourceFrozen = true;
        }
        for (uint32_t i = 0; i < c.MotionSetCount(); ++i)
            if (StateMachineMotionSet* mixer = c.Mixer(i))
                mixer->FlagFrozenPoseActive();
    }

    if (!m.m_TransitionActive)
        return;
    const bool startedNow = firedFromList || requestStarted;
    if (startedNow || m.m_RebindStates)
        BindStateMotions(c, kNextStateSlot);
    const bool fixed = m.m_FixedDurationTransition || runningFixed;
    float increment;
    // Overshoot is a fraction of the source state. A fixed transition runs in seconds, so it is
    // scaled: 0.05 of a 2 second state is 0.1 seconds, which is 0.2 of a 0.5 second transition.
    if (firedFromList)
        increment = overshoot * (fixed ? (std::isinf(m.m_CurrentStateDuration) ? 1.0f : m.m_CurrentStateDuration) : 1.0f);
    else
    {
        // A transition that is not fixed has its length given as a fraction of the current state.
        // With a step of 0.1, a 2 second state and a length of 0.25, the increment is 0.05 / 0.25
        // = 0.2.
        const float unit = fixed ? 1.0f : (m.m_CurrentStateDuration == 0 ? 1.0f : m.m_CurrentStateDuration);
        increment = input.deltaTime * input.speed / unit;
    }
    // A length of 0 completes the transition in this step and avoids a division by zero.
    increment = m.m_TransitionDuration == 0 ? 1.0f : increment / m.m_TransitionDuration;
    m.m_TransitionTime += increment;
    // The last argument is true just for a request started now; a transition from the lists brings
    // its start time through the pending request instead.
    AdvanceState(c, kNextStateSlot, startedNow && m.m_RequestedTransition);
    if (const StateConstant* destination = c.State(m.m_NextStateIndex))
        output.ikOnFeet |= destination->m_IKOnFeet;

    // Comes after the next state was weighed, because the split depends on which slots have
    // motion, and before completion, which clears the transition time.
    SetMotionSetWeights(c);
    if (m.m_TransitionTime >= 1)
        CompleteTransition(c);
}

// Plays the current state without looking at requests to jump or at transitions, and binds it anew
// on each call. The message fields are not cleared first, so a value already in currentMessages
// stays.
void AdvanceCurrentStateOnly(const StateMachineConstant& constant, StateMachineInput& input,
                             StateMachineOutput& output, StateMachineMemory& memory,
                             StateMachineWorkspace& workspace)
{
    if (constant.m_StateConstantArray.size() == 0)
        return;
    StepContext c{constant, input, output, memory, workspace};
    BindStateMotions(c, kCurrentStateSlot);
    AdvanceState(c, kCurrentStateSlot, false);
    SetAutoWeightsFromCurrent(c);
}
