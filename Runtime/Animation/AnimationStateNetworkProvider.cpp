/*
 * Copies the enabled flag, weight and time of a component's animation states to and from a byte
 * buffer of fixed-size records. Both directions build the states first, let RecordCount settle how
 * many records fit, then walk the states by index. A record carries no name or id, so writer and
 * reader must hold their states in the same order.
 */
#include "Runtime/Animation/AnimationStateNetworkProvider.h"

#include <cstring>

namespace
{
// Peer data sizes the walk by what the buffer holds, never by the count
// alone.
int RecordCount(const AnimationStateNetworkTarget& animation, size_t bytes, int count)
{
    // Tested before the cast, as a negative count would become a huge size_t.
    if (count <= 0)
        return 0;
    size_t n = (size_t)count;
    const int states = animation.GetStateCount();
    if (states <= 0)
        return 0;
    if ((size_t)states < n)
        n = (size_t)states;
    // Whole records only: with count 5, 4 states and 30 bytes, 30 / 12 leaves 2.
    if (bytes / kNetworkStateRecordSize < n)
        n = bytes / kNetworkStateRecordSize;
    return (int)n;
}
} // namespace

int AnimationStateNetworkProvider::GetNetworkStateCount(AnimationStateNetworkTarget& animation)
{
    animation.EnsureStates();
    return animation.GetStateCount();
}

int AnimationStateNetworkProvider::WriteNetworkStates(AnimationStateNetworkTarget& animation, uint8_t* buffer,
                                                      size_t bytes, int count)
{
    animation.EnsureStates();
    const int n = RecordCount(animation, bytes, count);
    for (int i = 0; i < n; ++i)
    {
        uint8_t* record = buffer + (size_t)i * kNetworkStateRecordSize;
        record[0] = animation.IsStateEnabled(i) ? 1 : 0;
        const float weight = animation.GetStateWeight(i);
        // The component keeps time as a double; the record holds it at float precision.
        const float time = (float)animation.GetStateTime(i);
        std::memcpy(record + 4, &weight, 4);
        std::memcpy(record + 8, &time, 4);
    }
    return n;
}

int AnimationStateNetworkProvider::ReadNetworkStates(AnimationStateNetworkTarget& animation, const uint8_t* buffer,
                                                     size_t bytes, int count)
{
    animation.EnsureStates();
    const int n = RecordCount(animation, bytes, count);
    for (int i = 0; i < n; ++i)
    {
        const uint8_t* record = buffer + (size_t)i * kNetworkStateRecordSize;
        float weight, time;
        std::memcpy(&weight, record + 4, 4);
        std::memcpy(&time, record + 8, 4);
        animation.SetStateEnabled(i, (record[0] & 1) != 0);
        animation.SetStateWeight(i, weight);
        animation.SetStateTime(i, (double)time);
    }
    return n;
}
