#include <gtest/gtest.h>

#include "game/foundation/core/StepTiming.h"

#include <string>
#include <vector>

// This file's own names: its test program compiles as one unit.
namespace StepTimingTestsFile
{

using Game::StepTiming::Install;
using Game::StepTiming::Scope;

namespace
{
    struct Reported
    {
        std::string step;
        int64_t total;
        int64_t own;
    };
    std::vector<Reported> s_Reported;

    void Record(const char* step, int64_t total, int64_t own) { s_Reported.push_back({step, total, own}); }

    class StepTimingTest : public ::testing::Test
    {
    protected:
        void SetUp() override { s_Reported.clear(); }
        void TearDown() override { Install(nullptr); }
    };
}

TEST_F(StepTimingTest, NestedStepsReportInnerFirstAndTheOuterOwnTimeLeavesThemOut)
{
    Install(&Record);
    {
        Scope outer("outer");
        {
            Scope first("first");
            {
                Scope deep("deep");
            }
        }
        Scope second("second");
    }
    {
        Scope after("after");
    }
    ASSERT_EQ(s_Reported.size(), 5u);
    const char* order[] = {"deep", "first", "second", "outer", "after"};
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(s_Reported[i].step, order[i]);
        EXPECT_GE(s_Reported[i].own, 0);
        EXPECT_LE(s_Reported[i].own, s_Reported[i].total);
    }
    const Reported& deep = s_Reported[0];
    const Reported& first = s_Reported[1];
    const Reported& second = s_Reported[2];
    const Reported& outer = s_Reported[3];
    EXPECT_EQ(deep.own, deep.total);
    EXPECT_EQ(first.own, first.total - deep.total);
    // Only the steps directly inside count against the outer one, each once.
    EXPECT_EQ(outer.own, outer.total - first.total - second.total);
    // A step after the outer one ended is nobody's inner step.
    EXPECT_EQ(s_Reported[4].own, s_Reported[4].total);
}

TEST_F(StepTimingTest, OnlyStepsThatBeginAndEndWithASinkAreReported)
{
    {
        Scope untimed("begun without a sink");
        Install(&Record);
        Scope inner("begun with one");
    }
    // The step begun untimed is no outer step: the one inside it is all its own.
    ASSERT_EQ(s_Reported.size(), 1u);
    EXPECT_EQ(s_Reported[0].step, "begun with one");
    EXPECT_EQ(s_Reported[0].own, s_Reported[0].total);

    s_Reported.clear();
    {
        Scope outer("outer");
        {
            Scope removed("ends after the sink is removed");
            Install(nullptr);
        }
        Install(&Record);
    }
    // The step that ended silently still counted as inside the outer one.
    ASSERT_EQ(s_Reported.size(), 1u);
    EXPECT_EQ(s_Reported[0].step, "outer");
    EXPECT_LE(s_Reported[0].own, s_Reported[0].total);

    s_Reported.clear();
    Install(nullptr);
    {
        Scope nothing("no sink");
    }
    EXPECT_TRUE(s_Reported.empty());
}

}
