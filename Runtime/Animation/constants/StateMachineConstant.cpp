/*
 * Converts old clip numbering, evaluates single transition conditions and checks a state machine's
 * stored indices. The check walks from the machine to its any-state transitions, its selectors and
 * then its states with their blend trees, stopping at the first entry that fails. Ordinary and
 * selector transitions share the same rules for destinations and conditions, so a change to those
 * helpers affects both.
 */
#include "Runtime/Animation/constants/StateMachineConstant.h"

#include "Runtime/Animation/constants/ControllerConstant.h"

void RenumberClipsByLeafInfo(StateConstant& state, const BlobArray<LeafInfoConstant>& leafInfos)
{
    for (const OffsetPtr<BlendTreeConstant>& tree : state.m_BlendTreeConstantArray)
    {
        if (tree.IsNull())
            continue;
        for (const OffsetPtr<BlendTreeNodeConstant>& node : tree->m_NodeArray)
        {
            // Empty slots are skipped here, whereas ValidateStateMachine rejects a state that has
            // them.
            if (node.IsNull())
                continue;
            // Every match is tested against the id as stored.
            const uint32_t stored = node->m_ClipID;
            // The search does not stop at a match, so a later one overwrites an earlier one. For
            // ids {7, 9} with offset 4, a stored 9 becomes 1 + 4 = 5; a 5 in a later list does not
            // match again. An id found nowhere stays as it is.
            for (const LeafInfoConstant& info : leafInfos)
                for (uint32_t l = 0; l < info.m_IDArray.size(); ++l)
                    if (info.m_IDArray[l] == stored)
                        node->m_ClipID = l + info.m_IndexOffset;
        }
    }
}

bool ConditionHolds(uint32_t mode, uint32_t valueKind, float floatValue, int32_t intValue, bool boolValue,
                    float threshold)
{
    const bool isFloat = valueKind == kValueFloat;
    const bool isInt = valueKind == kValueInt;
    // Integers are compared as floats, so beyond 2^24 neighbouring values can become equal.
    const float number = isInt ? (float)intValue : floatValue;
    switch (mode)
    {
        case kConditionIf:
            return (valueKind == kValueBool || valueKind == kValueTrigger) && boolValue;
        case kConditionIfNot:
            // Triggers fail here even when unset; only a bool can satisfy the negated test.
            return valueKind == kValueBool && !boolValue;
        case kConditionGreater:
            return (isFloat || isInt) && number > threshold;
        case kConditionLess:
            return (isFloat || isInt) && number < threshold;
        case kConditionEquals:
            return isInt && number == threshold;
        // Not the plain opposite of the equality mode: a float value fails both.
        case kConditionNotEqual:
            return isInt && number != threshold;
        default:
            return false;
    }
}

namespace state_machine_constant
{
bool DestinationHolds(uint32_t destination, const StateMachineConstant& machine)
{
    // The no-destination marker is the largest uint32_t and would fail the state range test below,
    // so it is accepted first.
    if (destination == kNoDestination)
        return true;
    if (IsSelectorDestination(destination))
        return SelectorIndexOfDestination(destination) < machine.m_SelectorStateConstantArray.size();
    return destination < machine.m_StateConstantArray.size();
}

// A reader guided by a type tree leaves a slot empty when its record is
// missing from the data.
bool ConditionsHold(const BlobArray<OffsetPtr<ConditionConstant>>& conditions)
{
    for (const OffsetPtr<ConditionConstant>& condition : conditions)
        if (condition.IsNull())
            return false;
    return true;
}

bool TransitionsHold(const BlobArray<OffsetPtr<TransitionConstant>>& transitions, const StateMachineConstant& machine)
{
    for (const OffsetPtr<TransitionConstant>& transition : transitions)
        if (transition.IsNull() || !DestinationHolds(transition->m_DestinationState, machine) ||
            !ConditionsHold(transition->m_ConditionConstantArray))
            return false;
    return true;
}
} // namespace state_machine_constant

bool ValidateStateMachine(const StateMachineConstant& machine, uint32_t clipCount)
{
    using namespace state_machine_constant;
    const uint32_t stateCount = machine.m_StateConstantArray.size();
    // A machine without states passes whatever its default state says, so users must look at the
    // state count before using that index.
    if (stateCount != 0 && machine.m_DefaultState >= stateCount)
        return false;
    if (!TransitionsHold(machine.m_AnyStateTransitionConstantArray, machine))
        return false;
    for (const OffsetPtr<SelectorStateConstant>& selector : machine.m_SelectorStateConstantArray)
    {
        if (selector.IsNull())
            return false;
        for (const OffsetPtr<SelectorTransitionConstant>& transition : selector->m_TransitionConstantArray)
            if (transition.IsNull() || !DestinationHolds(transition->m_Destination, machine) ||
                !ConditionsHold(transition->m_ConditionConstantArray))
                return false;
    }
    for (const OffsetPtr<StateConstant>& state : machine.m_StateConstantArray)
    {
        if (state.IsNull() || !TransitionsHold(state->m_TransitionConstantArray, machine))
            return false;
        // Entry i drives synchronized layer i of the machine.
        if (state->m_BlendTreeConstantIndexArray.size() > machine.m_SynchronizedLayerCount)
            return false;
        const uint32_t treeCount = state->m_BlendTreeConstantArray.size();
        for (int32_t tree : state->m_BlendTreeConstantIndexArray)
            if (tree < -1 || (tree >= 0 && (uint32_t)tree >= treeCount))
                return false;
        for (const OffsetPtr<BlendTreeConstant>& tree : state->m_BlendTreeConstantArray)
            if (tree.IsNull() || !ValidateBlendTree(*tree, clipCount))
                return false;
    }
    return true;
}
