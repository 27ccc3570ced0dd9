/*
 * Delivers a state or state machine message to the behaviours registered for a path hash and
 * layer. The two Send functions pack the arguments and choose the hash, then the dispatcher finds
 * the index range by binary search, maps the message id to a method slot and calls the sender for
 * each index in turn. The sender owns the table and the behaviours, and its table must be sorted
 * for the search to work.
 */
#include "Runtime/Animation/StateMachineBehaviourDispatch.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
// Layer is compared as signed, so layer -1 sorts before layer 0 under the same hash.
bool KeyBelow(uint32_t hash, int32_t layer, const StateMachineBehaviourIndexEntry& entry)
{
    return hash < entry.hash || (hash == entry.hash && layer < entry.layerIndex);
}
} // namespace

int32_t StateMachineMessageMethodSlot(int32_t messageId)
{
    // Ids are single bits, and bit n maps to slot 21 + n: id 8 is bit 3, hence 24. A combination
    // such as 3 gives -1.
    switch (messageId)
    {
        case 1: return 21;
        case 2: return 22;
        case 4: return 23;
        case 8: return 24;
        case 16: return 25;
        case 32: return 26;
        case 64: return 27;
        default: return -1;
    }
}

void FindBehaviourRange(const StateMachineBehaviourIndexEntry* table, uint32_t count, uint32_t hash,
                        int32_t layerIndex, uint32_t& first, uint32_t& rangeCount)
{
    first = rangeCount = 0;
    if (table == nullptr)
        return;
    // The first entry not below the key, taken when the key is not below it.
    uint32_t low = 0, high = count;
    // Entries before low are below the key and those from high on are not. With keys (5,0), (5,1),
    // (9,0) and a search for (5,1), mid 1 sets high to 1, mid 0 sets low to 1, and entry 1
    // matches.
    while (low < high)
    {
        const uint32_t mid = low + (high - low) / 2;
        const StateMachineBehaviourIndexEntry& entry = table[mid];
        if (entry.hash < hash || (entry.hash == hash && entry.layerIndex < layerIndex))
            low = mid + 1;
        else
            high = mid;
    }
    if (low < count && !KeyBelow(hash, layerIndex, table[low]))
    {
        first = table[low].firstIndex;
        rangeCount = table[low].count;
    }
}

bool DispatchStateMachineBehaviourMessage(StateMachineBehaviourSender& sender, uint32_t hash,
                                          const StateMachineMessageArguments& arguments, int32_t messageId)
{
    uint32_t tableCount = 0;
    const StateMachineBehaviourIndexEntry* table = sender.GetBehaviourIndexTable(tableCount);
    uint32_t first, count;
    FindBehaviourRange(table, tableCount, hash, arguments.layerIndex, first, count);
    const int32_t slot = StateMachineMessageMethodSlot(messageId);
    const uint32_t behaviours = sender.GetBehaviourCount();
    bool anyCompleted = false;
    // The 64-bit sum cannot wrap for a large first and count. Validity is asked again before each
    // behaviour because the previous call may have ended the animator.
    for (uint64_t index = first; index < static_cast<uint64_t>(first) + count && sender.IsValid(); ++index)
    {
        if (index >= behaviours || !sender.IsBehaviourCallable(static_cast<uint32_t>(index)))
            continue;
        // Tested inside the loop, so an unknown id warns once per callable behaviour and stays
        // silent when there is none.
        if (slot < 0)
        {
            WarningStringWithInstanceID(FormatString("Unknow Message ID: %x", messageId), sender.GetAnimatorInstanceID());
            continue;
        }
        const int32_t parameters = sender.GetMethodParameterCount(static_cast<uint32_t>(index), slot);
        if (parameters < 0)
            continue;
        // The extra parameter is the controller playable: state methods otherwise take animator,
        // state info and layer, machine methods animator and path hash.
        const bool appendPlayable = (arguments.stateMessage && parameters == 4) || (!arguments.stateMessage && parameters == 3);
        // A failed call does not stop the round; one completed call is enough for true.
        if (sender.InvokeBehaviourMethod(static_cast<uint32_t>(index), slot, arguments, appendPlayable))
            anyCompleted = true;
    }
    return anyCompleted;
}

bool SendStateMessage(StateMachineBehaviourSender& sender, const AnimatorStateInfo& stateInfo, int32_t layerIndex,
                      int32_t messageId)
{
    StateMachineMessageArguments arguments;
    arguments.stateMessage = true;
    arguments.stateInfo = stateInfo;
    arguments.layerIndex = layerIndex;
    return DispatchStateMachineBehaviourMessage(sender, stateInfo.fullPathID, arguments, messageId);
}

bool SendStateMachineMessage(StateMachineBehaviourSender& sender, uint32_t stateMachinePathHash, int32_t layerIndex,
                             int32_t messageId)
{
    StateMachineMessageArguments arguments;
    arguments.stateMessage = false;
    arguments.stateMachinePathHash = stateMachinePathHash;
    arguments.layerIndex = layerIndex;
    return DispatchStateMachineBehaviourMessage(sender, stateMachinePathHash, arguments, messageId);
}
