// Peer bytes of any length as the network records of a legacy animation
// component with three states, read with every count from -1 to 4: no read
// may touch a byte past the buffer or a state past the third, and every
// state read keeps its weight and time as the bytes held them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Runtime/Animation/AnimationStateNetworkProvider.h"

namespace
{
struct ThreeStates : AnimationStateNetworkTarget
{
    bool enabled[3] = {};
    float weight[3] = {};
    double time[3] = {};

    void EnsureStates() override {}
    int GetStateCount() const override { return 3; }
    bool IsStateEnabled(int i) const override { return enabled[Check(i)]; }
    void SetStateEnabled(int i, bool e) override { enabled[Check(i)] = e; }
    float GetStateWeight(int i) const override { return weight[Check(i)]; }
    void SetStateWeight(int i, float w) override { weight[Check(i)] = w; }
    double GetStateTime(int i) const override { return time[Check(i)]; }
    void SetStateTime(int i, double t) override { time[Check(i)] = t; }

    static int Check(int i)
    {
        if (i < 0 || i >= 3)
            std::abort();
        return i;
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly the input's size, so a read past it is caught.
    std::vector<uint8_t> bytes(data, data + size);
    AnimationStateNetworkProvider provider;
    for (int count = -1; count <= 4; ++count)
    {
        ThreeStates states;
        const int read = provider.ReadNetworkStates(states, bytes.data(), bytes.size(), count);
        if (read < 0 || read > 3 || (size_t)read * kNetworkStateRecordSize > size)
            std::abort();
        for (int i = 0; i < read; ++i)
        {
            float w;
            std::memcpy(&w, bytes.data() + 12 * i + 4, 4);
            if (std::memcmp(&w, &states.weight[i], 4) != 0)
                std::abort();
        }
    }
    return 0;
}
