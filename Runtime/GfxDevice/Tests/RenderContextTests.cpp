/*
 * Checks how a RenderContext makes its parts on demand, in which order it destroys them and which
 * device is current while it does. The parts are small local types whose destructors append a
 * letter to s_Ended, so a test reads the order of destruction from that list. The list and
 * s_CurrentAtEnd are shared by the tests, so the fixture resets both before each one.
 */
#include "Runtime/GfxDevice/RenderContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"

// This file's own names: its test program compiles as one unit.
namespace RenderContextTestsFile
{
std::vector<std::string> s_Ended;
// Compared as an address and not dereferenced, since the device it names is already destroyed when
// the test looks at it.
GfxDevice* s_CurrentAtEnd = nullptr;

// Name makes parts with the same end order distinct types: HolderC and HolderD both end as
// holders, yet the context keeps one of each.
template<RenderContextEndOrder Order, char Name>
struct Part : RenderContextPart
{
    static constexpr RenderContextEndOrder kEndOrder = Order;
    ~Part() override
    {
        s_Ended.push_back(std::string(1, Name));
        s_CurrentAtEnd = GetGfxDevicePtr();
    }
    int value = 0;
};
using PoolA = Part<RenderContextEndOrder::kPools, 'P'>;
using BuiltinB = Part<RenderContextEndOrder::kBuiltinResources, 'B'>;
using HolderC = Part<RenderContextEndOrder::kHolders, 'C'>;
using HolderD = Part<RenderContextEndOrder::kHolders, 'D'>;

// A holder that gives back to a pool nobody had asked for yet.
struct LateGiver : RenderContextPart
{
    static constexpr RenderContextEndOrder kEndOrder = RenderContextEndOrder::kHolders;
    ~LateGiver() override
    {
        // Recorded before the pool is asked for, so "G" stands ahead of the "P" that this request
        // brings about.
        s_Ended.push_back("G");
        if (context != nullptr)
            context->Get<PoolA>().value = 1;
    }
    RenderContext* context = nullptr;
};

class RenderContextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_Ended.clear();
        s_CurrentAtEnd = nullptr;
    }
};

TEST_F(RenderContextTest, PartsAreMadeOnceAndEndHoldersFirstThenByLastMade)
{
    RenderContext context;
    EXPECT_EQ(context.Find<PoolA>(), nullptr);
    PoolA& pool = context.Get<PoolA>();
    EXPECT_EQ(&context.Get<PoolA>(), &pool) << "one part per type";
    context.Get<HolderC>();
    context.Get<BuiltinB>();
    context.Get<HolderD>();
    EXPECT_EQ(context.GetPartCount(), 4u);
    context.End();
    // Made in the order P, C, B, D. The holders go first, D before C because it was made later,
    // then the builtin resource, then the pool.
    EXPECT_EQ(s_Ended, (std::vector<std::string>{"D", "C", "B", "P"}));
    EXPECT_EQ(context.GetPartCount(), 0u);
    context.Get<PoolA>().value = 7;
    EXPECT_EQ(context.Get<PoolA>().value, 7) << "usable again after ending";
}

TEST_F(RenderContextTest, APartMadeWhileOthersEndEndsToo)
{
    RenderContext context;
    context.Get<LateGiver>().context = &context;
    context.End();
    EXPECT_EQ(s_Ended, (std::vector<std::string>{"G", "P"}));
    EXPECT_EQ(context.GetPartCount(), 0u);
}

TEST_F(RenderContextTest, DroppingEndsOnePartNow)
{
    RenderContext context;
    context.Get<PoolA>();
    context.Get<HolderC>();
    context.Drop<HolderC>();
    // No BuiltinB was made, so this drop finds nothing to end and adds no letter.
    context.Drop<BuiltinB>();
    EXPECT_EQ(s_Ended, (std::vector<std::string>{"C"}));
    EXPECT_EQ(context.Find<HolderC>(), nullptr);
    EXPECT_NE(context.Find<PoolA>(), nullptr);
}

TEST_F(RenderContextTest, TheDeviceEndsItsContextAsTheCurrentDeviceAndPutsTheOtherBack)
{
    RecordingGfxDevice other;
    GfxDevice* previous = SetGfxDevice(&other);
    const void* ended = nullptr;
    {
        // Destroyed at the end of the inner scope while other is the current device, so the switch
        // to device and back happens inside its destruction.
        RecordingGfxDevice device;
        ended = &device;
        device.GetRenderContext().Get<PoolA>();
        EXPECT_EQ(other.GetRenderContext().Find<PoolA>(), nullptr) << "each device has its own";
    }
    EXPECT_EQ(s_Ended, (std::vector<std::string>{"P"}));
    EXPECT_EQ(static_cast<const void*>(s_CurrentAtEnd), ended) << "what a part releases goes to its own device";
    EXPECT_EQ(GetGfxDevicePtr(), &other);
    SetGfxDevice(previous);
}
}
