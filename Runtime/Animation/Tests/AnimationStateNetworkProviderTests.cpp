/*
 * Drives AnimationStateNetworkProvider against an in-memory double of the component, so the byte
 * form of the states is checked without a real animation. A record is twelve bytes; the tests feed
 * handmade records in, limit the read by bytes, count and states, and pass states out and back in.
 * The double's setters leave traces (clock, wrapped time, event searches) that show whether the
 * provider went through them rather than around them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Animation/AnimationStateNetworkProvider.h"

// Named, not anonymous: the test program may be built as one unit.
namespace animation_state_network_tests
{
// States that behave as the component's do where the provider relies on
// it: enabling records the clock as last update, a set time wraps over the
// clip length and asks for an event search.
struct StatesDouble : AnimationStateNetworkTarget
{
    // The tests read and set these fields directly, past the virtual calls the provider uses.
    struct State
    {
        bool enabled = false;
        // -1 marks a state that has not been enabled through SetStateEnabled; the clock starts at
        // 42.5, so the two cannot be confused.
        double lastUpdate = -1;
        float weight = 0;
        double time = 0, wrapped = 0;
        // Goes up by one for each SetStateTime call, so it also tells how many records reached the
        // state.
        int eventSearches = 0;
    };
    std::vector<State> states;
    bool built = false;
    double clock = 42.5;
    double length = 2.0;

    explicit StatesDouble(int n) : states((size_t)n) {}
    void EnsureStates() override { built = true; }
    int GetStateCount() const override { return (int)states.size(); }
    bool IsStateEnabled(int i) const override { return states[(size_t)i].enabled; }
    void SetStateEnabled(int i, bool enabled) override
    {
        State& s = states[(size_t)i];
        // Only the step from disabled to enabled takes the clock; enabling a state that is already
        // enabled leaves lastUpdate alone.
        if (enabled && !s.enabled)
            s.lastUpdate = clock;
        s.enabled = enabled;
    }
    float GetStateWeight(int i) const override { return states[(size_t)i].weight; }
    void SetStateWeight(int i, float w) override { states[(size_t)i].weight = w; }
    double GetStateTime(int i) const override { return states[(size_t)i].time; }
    void SetStateTime(int i, double t) override
    {
        State& s = states[(size_t)i];
        s.time = t;
        // With the length of 2.0 a time of 5.5 wraps to 1.5, while time keeps the 5.5 as set.
        s.wrapped = std::fmod(t, length);
        ++s.eventSearches;
    }
};

// Builds one record: the enabled byte at 0, the weight at 4, the time at 8. Bytes 1 to 3 are
// padding and keep 0xEE, so a reader that took them for part of the flag would show it.
std::vector<uint8_t> Record(uint8_t enabled, float weight, float time)
{
    std::vector<uint8_t> r(12, 0xEE);
    r[0] = enabled;
    std::memcpy(r.data() + 4, &weight, 4);
    std::memcpy(r.data() + 8, &time, 4);
    return r;
}

TEST(AnimationStateNetwork, ReadAppliesEnabledWeightAndTimeThroughTheStates)
{
    StatesDouble animation(2);
    // Starts enabled, so that the second record has something to turn off.
    animation.states[1].enabled = true;
    std::vector<uint8_t> bytes = Record(1, 0.3f, 5.5f);
    const std::vector<uint8_t> second = Record(0xFE, 0.7f, 1.0f);  // bit 0 clear: disabled
    bytes.insert(bytes.end(), second.begin(), second.end());
    AnimationStateNetworkProvider provider;
    EXPECT_EQ(provider.ReadNetworkStates(animation, bytes.data(), bytes.size(), 2), 2);
    EXPECT_TRUE(animation.built);
    const StatesDouble::State& a = animation.states[0];
    EXPECT_TRUE(a.enabled);
    EXPECT_EQ(a.lastUpdate, 42.5);
    EXPECT_EQ(a.weight, 0.3f);
    EXPECT_EQ(a.time, 5.5);
    EXPECT_EQ(a.wrapped, 1.5) << "the time goes through the state's setter";
    EXPECT_EQ(a.eventSearches, 1);
    EXPECT_FALSE(animation.states[1].enabled);
    EXPECT_EQ(animation.states[1].weight, 0.7f);
}

TEST(AnimationStateNetwork, PeerBytesBoundTheRecordsRead)
{
    // The expected read is the least of whole records, count and states, and 0 for a negative
    // count. 35 bytes hold two whole records (35 / 12), so three asked for give two; 120 bytes
    // hold ten, but three states take three.
    const struct
    {
        size_t bytes;
        int count;
        int states;
        int read;
    } cases[] = {
        {36, 3, 3, 3}, {35, 3, 3, 2}, {11, 3, 3, 0}, {0, 3, 3, 0}, {120, 9, 3, 3},
        {36, 2, 3, 2}, {36, -1, 3, 0}, {36, 3, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.bytes << " bytes, count " << c.count << ", " << c.states << " states");
        StatesDouble animation(c.states);
        // The extra byte keeps data() a real pointer in the case of 0 bytes; the provider is still
        // told c.bytes.
        std::vector<uint8_t> bytes(c.bytes + 1, 1);
        AnimationStateNetworkProvider provider;
        EXPECT_EQ(provider.ReadNetworkStates(animation, bytes.data(), c.bytes, c.count), c.read);
        int touched = 0;
        for (const StatesDouble::State& s : animation.states)
            touched += s.eventSearches;
        EXPECT_EQ(touched, c.read);
    }
}

TEST(AnimationStateNetwork, WriteThenReadRoundTrips)
{
    StatesDouble source(3);
    for (int i = 0; i < 3; ++i)
    {
        source.states[(size_t)i].enabled = i != 1;
        source.states[(size_t)i].weight = 0.25f * (float)i;
        // 0.1 has no exact float form, so the copy is compared with the time after a trip through
        // float.
        source.states[(size_t)i].time = 0.1 * i;
    }
    AnimationStateNetworkProvider provider;
    EXPECT_EQ(provider.GetNetworkStateCount(source), 3);
    std::vector<uint8_t> bytes(36, 0xAB);
    EXPECT_EQ(provider.WriteNetworkStates(source, bytes.data(), bytes.size(), 3), 3);
    // Byte 13 is the first padding byte of the second record (12 + 1) and must still hold the
    // fill.
    EXPECT_EQ(bytes[13], 0xAB) << "padding is not written";
    StatesDouble copy(3);
    provider.ReadNetworkStates(copy, bytes.data(), bytes.size(), 3);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(copy.states[i].enabled, source.states[i].enabled);
        EXPECT_EQ(copy.states[i].weight, source.states[i].weight);
        EXPECT_EQ(copy.states[i].time, (double)(float)source.states[i].time);
    }
    // A buffer of two records takes two.
    EXPECT_EQ(provider.WriteNetworkStates(source, bytes.data(), 24, 3), 2);
}
} // namespace animation_state_network_tests
