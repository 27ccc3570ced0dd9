/*
 * Follows fences of a pool through being acquired, passing on the device and returning to the free
 * list. The pool holds one reference to an acquired fence until ProcessPending finds it passed;
 * the generation then rises, and the node becomes free once the last reference goes. Test hooks
 * stand in for the device: a global set decides what has not passed, and a global list records the
 * device fences released.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "Runtime/Graphics/GPUFencePool.h"

namespace GPUFencePoolTestsFile
{

// Fences whose device object is in this set have not passed yet.
std::set<void*> s_NotPassed;
std::vector<void*> s_ReleasedDeviceFences;
bool HasPassed(void* deviceFence) { return s_NotPassed.count(deviceFence) == 0; }
void ReleaseDeviceFence(void* deviceFence) { s_ReleasedDeviceFences.push_back(deviceFence); }

class GPUFencePoolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_NotPassed.clear();
        s_ReleasedDeviceFences.clear();
        EXPECT_NE(GetGPUFencePool(), nullptr) << "made with the rendering module";
    }
    // The hooks are global, so they go back to defaults here. Otherwise later tests would keep
    // calling the functions above.
    void TearDown() override { SetGPUFenceDeviceHooks(GPUFenceDeviceHooks()); }
    // A pool of the test's own, not the engine's.
    std::unique_ptr<GPUFencePool> owned = std::make_unique<GPUFencePool>();
    // Must stay declared after the owning pointer, since members are initialised in order and this
    // one reads it.
    GPUFencePool* pool = owned.get();
};

TEST_F(GPUFencePoolTest, AnUnsignalledFenceComesBackAtTheNextProcessingWhenFencesAlwaysPass)
{
    EXPECT_EQ(pool->CountFree(), 32u);
    GPUFence* fence = pool->Acquire();
    // The single reference belongs to the pool, which is why the fence comes back below without a
    // call to Release.
    EXPECT_EQ(fence->referenceCount.load(), 1);
    EXPECT_EQ(fence->generation.load(), 1);
    EXPECT_EQ(pool->CountFree(), 31u);
    pool->ProcessPending();
    EXPECT_EQ(fence->generation.load(), 2);
    EXPECT_EQ(fence->referenceCount.load(), 0);
    EXPECT_EQ(pool->CountFree(), 32u);
    EXPECT_EQ(pool->Acquire(), fence) << "the returned node is the next one handed out";
}

TEST_F(GPUFencePoolTest, FencesBeyondTheFirstThirtyTwoAreNewNodesThatStayInThePool)
{
    std::set<GPUFence*> distinct;
    // Takes the 32 initial nodes and makes the pool grow by 8.
    for (int i = 0; i < 40; ++i)
        distinct.insert(pool->Acquire());
    EXPECT_EQ(distinct.size(), 40u);
    EXPECT_EQ(pool->GetAllocatedCount(), 40u);
    EXPECT_EQ(pool->CountFree(), 0u);
    pool->ProcessPending();
    EXPECT_EQ(pool->CountFree(), 40u);
    for (int i = 0; i < 40; ++i)
        pool->Acquire();
    EXPECT_EQ(pool->GetAllocatedCount(), 40u) << "the grown nodes are reused";
}

TEST_F(GPUFencePoolTest, AFenceNotPassedStaysPendingAcrossProcessingsAndAnExtraHolderKeepsIt)
{
    SetGPUFenceDeviceHooks({&HasPassed, &ReleaseDeviceFence});
    int deviceObject = 0;
    GPUFence* waiting = pool->Acquire();
    waiting->deviceFence = &deviceObject;
    s_NotPassed.insert(&deviceObject);
    GPUFence* held = pool->Acquire();
    held->referenceCount.fetch_add(1);  // a recorded fence command still holds it

    for (int round = 0; round < 3; ++round)
    {
        pool->ProcessPending();
        EXPECT_EQ(waiting->generation.load(), 1) << round;
        EXPECT_EQ(waiting->referenceCount.load(), 1) << round;
    }
    // It passed in the first round and is not processed again, so its generation stays at 2 after
    // three rounds.
    EXPECT_EQ(held->generation.load(), 2);
    // Of the 32 nodes, one waits for the device and one is kept by its extra reference.
    EXPECT_EQ(pool->CountFree(), 30u) << "the held fence is not free before its holder lets go";
    held->Release();
    EXPECT_EQ(pool->CountFree(), 31u);

    s_NotPassed.clear();
    pool->ProcessPending();
    EXPECT_EQ(waiting->generation.load(), 2);
    EXPECT_EQ(waiting->deviceFence, nullptr);
    EXPECT_EQ(s_ReleasedDeviceFences.back(), &deviceObject);
    EXPECT_EQ(pool->CountFree(), 32u);
}

// A fence that passed and is held only by a holder (a command buffer) when
// the pool goes is freed by that holder, never handed back to the pool.
TEST_F(GPUFencePoolTest, AFenceHeldPastThePoolsEndIsFreedByItsLastHolder)
{
    GPUFence* held = pool->Acquire();
    held->referenceCount.fetch_add(1);
    pool->ProcessPending();
    EXPECT_EQ(held->referenceCount.load(), 1) << "passed: only its holder keeps it";
    GPUFence* pending = pool->Acquire();
    pending->referenceCount.fetch_add(1);
    // One fence has already passed here and the other is still pending. The pool must clear its
    // pointer in both, because that is how the final Release knows to free the node instead of
    // returning it. Neither pointer may be used after the two releases at the end.
    owned.reset();
    EXPECT_EQ(held->pool, nullptr);
    EXPECT_EQ(pending->pool, nullptr);
    EXPECT_EQ(pending->referenceCount.load(), 1) << "the pool let go of its pending reference";
    held->Release();
    pending->Release();
}

}  // namespace GPUFencePoolTestsFile
