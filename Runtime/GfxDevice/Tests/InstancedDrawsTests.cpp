/*
 * Tests how a list of instance keys is cut into runs and how large an instancing batch becomes on
 * a device. A run covers neighbouring instances with equal keys and never crosses a batch
 * boundary; its offset is its place in the batch, and needsSetup tells whether the key changed
 * since the run before. Batch sizing is checked through the instance count, the used bytes and the
 * buffer size packed into the key.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GfxDevice/InstancedDraws.h"

namespace InstancedDrawsTestsFile
{
// Copies the runs into a std::vector, so the temporary array can end with this call.
std::vector<InstanceRun> Runs(const std::vector<InstanceRunKey>& keys, uint32_t maxInstances)
{
    dynamic_array<InstanceRun> runs(kMemTempAlloc);
    CutInstanceRuns(keys.data(), int32_t(keys.size()), maxInstances, runs);
    return std::vector<InstanceRun>(runs.begin(), runs.end());
}

TEST(InstancedDraws, OneKeyCutsIntoWholeBatchesEachAtBaseInstanceZero)
{
    const std::vector<InstanceRun> runs = Runs(std::vector<InstanceRunKey>(1000, InstanceRunKey{7, 0}), 250);
    ASSERT_EQ(runs.size(), 4u);
    for (size_t i = 0; i < runs.size(); ++i)
    {
        EXPECT_EQ(runs[i].firstInstance, int32_t(250 * i));
        EXPECT_EQ(runs[i].instanceCount, 250);
        EXPECT_EQ(runs[i].offset, 0) << "each run opens a batch";
        EXPECT_EQ(runs[i].needsSetup, i == 0 ? 1 : 0) << "the same key needs no new setup";
    }
}

TEST(InstancedDraws, KeyChangesSplitRunsInsideOneBatch)
{
    // Alternating keys: one run per instance, each at its offset in the batch.
    std::vector<InstanceRunKey> keys;
    for (int i = 0; i < 6; ++i)
        keys.push_back(InstanceRunKey{uint64_t(i & 1), 0});
    std::vector<InstanceRun> runs = Runs(keys, 4);
    ASSERT_EQ(runs.size(), 6u);
    // Six runs of one instance in batches of 4: the first four fill a batch, and the fifth starts
    // again at offset 0.
    const int32_t offsets[6] = {0, 1, 2, 3, 0, 1};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(runs[i].offset, offsets[i]) << i;
        EXPECT_EQ(runs[i].instanceCount, 1);
        EXPECT_EQ(runs[i].needsSetup, 1);
    }
    // A run that fills the batch ends it; the next run of the same key opens
    // a new batch without setup. A sub-mesh change also needs setup.
    keys = {{1, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 1}};
    // Key 1 takes slot 0 and three of the four key 2 instances take slots 1 to 3, which fills the
    // batch. The fourth opens the next batch at 0, and the new sub-mesh follows at 1.
    runs = Runs(keys, 4);
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[1].offset, 1);
    EXPECT_EQ(runs[1].instanceCount, 3);
    EXPECT_EQ(runs[2].offset, 0);
    EXPECT_EQ(runs[2].instanceCount, 1);
    EXPECT_EQ(runs[2].needsSetup, 0);
    EXPECT_EQ(runs[3].offset, 1);
    EXPECT_EQ(runs[3].needsSetup, 1);
}

TEST(InstancedDraws, FlexibleBatchesAreSizedPerDevice)
{
    InstancingLayout layout;
    layout.flexibleArraySize = true;
    layout.maxInstances = 500;
    // The upper 32 bits hold the buffer size and the lower 32 bits an identifier that sizing must
    // leave alone.
    layout.bufferKeys.push_back((uint64_t(32000) << 32) | 77);
    InstancedProperty matrix{};
    matrix.type = kInstancedMatrix << 4;
    matrix.components = 16;
    matrix.stride = 80;
    matrix.offset = 16;
    layout.properties.push_back(matrix);
    layout.largestPropertyOfBuffer.push_back(0);
    struct Case
    {
        const char* device;
        uint32_t flags;
        uint32_t sizedFor;
        uint64_t bufferSize;
    };
    // The used bytes of 20 instances: 19 x 80 + 16 + 64 = 1,600.
    const Case cases[] = {
        {"OpenGL ES", kInstancingSupported | kInstancingFlexibleArraySize | kInstancingRoundBatchCount, 32, 4096},
        {"Metal", kInstancingSupported | kInstancingFlexibleArraySize | kInstancingExactBufferSize, 20, 1600},
    };
    for (const Case& c : cases)
    {
        uint64_t key = 0;
        int32_t used = 0;
        // Rounding takes 20 instances up to 32, which span 31 x 80 + 80 = 2,560 bytes in a 4,096
        // byte buffer. The exact size flag keeps 20 and 1,600. The used bytes count the 20 real
        // instances either way.
        EXPECT_EQ(SizeInstancingBatch(layout, 20, c.flags, &key, &used), c.sizedFor) << c.device;
        EXPECT_EQ(used, 1600) << c.device;
        EXPECT_EQ(key >> 32, c.bufferSize) << c.device;
        EXPECT_EQ(key & 0xFFFFFFFFu, 77u);
    }
    // The device flags still allow flexible sizes here, so it is the layout's own flag that stops
    // the resizing.
    layout.flexibleArraySize = false;
    uint64_t key = 0;
    int32_t used = 0;
    EXPECT_EQ(SizeInstancingBatch(layout, 20, cases[0].flags, &key, &used), 20u);
    EXPECT_EQ(key >> 32, 32000u) << "declared sizes stay";
}
}
