/*
 * Checks that DeferredLog queues its lines on the MainThreadDispatcher instead of writing them at
 * once, and that its two switches decide whether a line is queued at all. The fixture sets up a
 * fresh dispatcher for each test; a test then runs a Frame to see the text in the log, or calls
 * Drained to count the queued actions. The switches are static, so TearDown puts them back to
 * verbose off and warnings on, the values the tests expect to start from.
 */
#include <gtest/gtest.h>

#include "game/foundation/core/DeferredLog.h"
#include "game/foundation/core/MainThreadDispatcher.h"
#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/foundation/core/ValueRecords.h"

// This file's own names: its test program compiles as one unit.
namespace DeferredLogTestsFile
{

using Game::DeferredLog;
using Game::MainThreadDispatcher;

namespace
{
    class DeferredLogTest : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineFixture::SetUp();
            MainThreadDispatcher::ResetStaticState();
            MainThreadDispatcher::Initialize();
            dispatcher = MainThreadDispatcher::GetInstance();
            created.push_back(dispatcher->get_gameObject()->GetInstanceID());
        }
        void TearDown() override
        {
            DeferredLog::set_verbose(false);
            DeferredLog::set_warningsEnabled(true);
            dispatcher = nullptr;
            EngineFixture::TearDown();
            // Reset again after the base teardown, so that no static reference to this test's
            // dispatcher reaches the next test.
            MainThreadDispatcher::ResetStaticState();
        }
        // The actions the dispatcher drains in its next Update.
        int Drained()
        {
            // Update leaves the drained actions in the batch, where they are counted. Clearing the
            // batch afterwards makes the next call count only what was queued since.
            dispatcher->Update();
            int n = dispatcher->GetBatch()->Count();
            dispatcher->GetBatch()->Clear();
            return n;
        }
        mrt::Ref<MainThreadDispatcher> dispatcher;
    };
}

TEST_F(DeferredLogTest, LinesAreWrittenOnTheNextDrainOnly)
{
    DeferredLog::set_verbose(true);
    DeferredLog::Log(mrt::Str("verbose line"));
    EXPECT_FALSE(Logged("verbose line"));
    Frame();
    EXPECT_TRUE(Logged("verbose line"));
    EXPECT_TRUE(Logged(": verbose line"));
}

TEST_F(DeferredLogTest, SwitchesDecideWhatIsEnqueued)
{
    ASSERT_FALSE(DeferredLog::get_verbose());
    ASSERT_TRUE(DeferredLog::get_warningsEnabled());
    DeferredLog::Log(mrt::Str("quiet"));
    EXPECT_EQ(Drained(), 0) << "verbose is off";
    DeferredLog::Warn(mrt::Str("w"));
    DeferredLog::Error(mrt::Str("e"));
    EXPECT_EQ(Drained(), 2);
    // One switch governs both levels: with warnings off, the error line is not queued either.
    DeferredLog::set_warningsEnabled(false);
    DeferredLog::Warn(mrt::Str("w"));
    DeferredLog::Error(mrt::Str("e"));
    EXPECT_EQ(Drained(), 0);
}

TEST_F(DeferredLogTest, FormatLineFillsTagTimeLevelAndMessage)
{
    std::string line = DeferredLog::FormatLine(mrt::Str("[t]"), mrt::Str("Lvl"), mrt::Str("msg"))->ToUtf8();
    // "[t]hh:mm:ss.fff Lvl: msg"
    ASSERT_EQ(line.size(), std::string("[t]00:00:00.000 Lvl: msg").size()) << line;
    EXPECT_EQ(line.substr(0, 3), "[t]");
    EXPECT_EQ(line[5], ':');
    // The tag takes 3 characters and hh:mm:ss.fff takes 12, so the level begins at index 15. The
    // time itself changes from run to run, so only its length and first colon are checked.
    EXPECT_EQ(line.substr(15), " Lvl: msg");
    Game::CodeAndText item(7, mrt::Str("seven"));
    EXPECT_EQ(DeferredLog::Describe(&item)->ToUtf8(), "item 7");
    EXPECT_EQ(DeferredLog::Describe(nullptr)->ToUtf8(), "(no item)");
}

TEST_F(DeferredLogTest, FlagSetRecordReportsIndexMinusOneThroughTheLog)
{
    auto set = mrt::Array<bool>::New(2);
    (*set)[1] = true;
    const bool first = true, second = false, third = true;
    auto record = mrt::New<Game::FlagSetRecord>(first, second, third, set, mrt::Array<bool>::New(0));
    EXPECT_TRUE(record->IsInFirstSet(1));
    // Index -1 answers false and queues an error line, while the valid index before it queues
    // nothing, hence one drained action for the two calls.
    EXPECT_FALSE(record->IsInFirstSet(-1));
    EXPECT_EQ(Drained(), 1) << "one error line while warnings are on";
    // The second set has length 0, so even index 0 is out of range and throws instead of being
    // logged.
    EXPECT_THROW(record->IsInSecondSet(0), mrt::IndexOutOfRangeException::Throwable);
    EXPECT_EQ(record->ToString()->ToUtf8(), "FlagSetRecord(first=True, second=False, third=True, firstSet=[False, True], secondSet=[])");
}

}  // namespace DeferredLogTestsFile
