#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/Stopwatch.h"

// This file's own names: its test program compiles as one unit.
namespace StopwatchTestsFile
{

using mrt::Diagnostics::Stopwatch;

namespace
{
    // Waits until the clock has moved on, so an interval is never empty.
    void LetTimePass()
    {
        const int64_t start = Stopwatch::GetTimestamp();
        while (Stopwatch::GetTimestamp() - start < 2000000)
        {
        }
    }
}

TEST(Stopwatch, ElapsedTimeAddsUpOverRunningIntervalsOnly)
{
    mrt::Ref<Stopwatch> watch = mrt::New<Stopwatch>();
    EXPECT_FALSE(watch->get_IsRunning());
    EXPECT_EQ(watch->get_ElapsedTicks(), 0);
    watch->Start();
    LetTimePass();
    watch->Stop();
    const int64_t first = watch->get_ElapsedTicks();
    EXPECT_GE(first, 2000000);
    EXPECT_GE(watch->get_ElapsedMilliseconds(), 2);
    EXPECT_EQ(watch->get_Elapsed().get_Ticks(), first / 100) << "time-span ticks are 100 ns";
    LetTimePass();
    EXPECT_EQ(watch->get_ElapsedTicks(), first) << "a stopped watch stands still";
    watch->Start();
    watch->Start(); // a second start changes nothing
    LetTimePass();
    EXPECT_GE(watch->get_ElapsedTicks(), first + 2000000) << "a running watch adds to what it had";
    watch->Restart();
    EXPECT_TRUE(watch->get_IsRunning());
    EXPECT_LT(watch->get_ElapsedTicks(), first + 2000000);
    watch->Reset();
    EXPECT_FALSE(watch->get_IsRunning());
    EXPECT_EQ(watch->get_ElapsedTicks(), 0);
    EXPECT_TRUE(Stopwatch::StartNew()->get_IsRunning());
}

}  // namespace StopwatchTestsFile
