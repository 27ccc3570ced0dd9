/*
 * Checks the text form of game dates, the wall-clock reading in milliseconds and the JSON
 * converter. Parse reads year/month/week, ToString writes it back, and the converter makes a date
 * from the same text inside JSON. The local clock is static and can be replaced through
 * SetLocalClock, so the fixture passes null after each test to keep a fixed clock from reaching
 * the next one.
 */
#include <gtest/gtest.h>

#include "Platform/AppShell/Clock.h"
#include "Platform/JsonSerializer/JsonSerializer.h"
#include "game/foundation/core/GameDateJsonConverter.h"
#include "game/foundation/core/Tests/GameTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace GameDateTestsFile
{

using Game::GameDate;

namespace
{
    class GameDateTest : public EngineTest::EngineFixture
    {
    protected:
        void TearDown() override
        {
            GameDate::SetLocalClock(nullptr);
            EngineFixture::TearDown();
        }
    };
}

TEST_F(GameDateTest, ParsesYearMonthWeekAndWritesThemBack)
{
    mrt::Ref<GameDate> d = GameDate::Parse(mrt::Str("1/2/3"));
    EXPECT_EQ(d->year, 1);
    EXPECT_EQ(d->month, 2);
    EXPECT_EQ(d->week, 3);
    EXPECT_EQ(d->ToString()->ToUtf8(), "1/2/3");
    // Pieces are read as plain integers without a range check: the leading space is accepted, and
    // month -1 and week 30 are kept as they stand.
    mrt::Ref<GameDate> more = GameDate::Parse(mrt::Str(" 7/-1/30/4"));
    EXPECT_EQ(more->year, 7);
    EXPECT_EQ(more->month, -1);
    EXPECT_EQ(more->week, 30) << "the fourth piece is ignored";
    EXPECT_EQ(more->ToString()->ToUtf8(), "7/-1/30");

    // The kind of exception depends on the fault: a missing third piece fails on the index, an
    // empty or non-numeric piece on the number.
    EXPECT_THROW(GameDate::Parse(mrt::Str("1/2")), mrt::IndexOutOfRangeException::Throwable);
    EXPECT_THROW(GameDate::Parse(mrt::Str("1//3")), mrt::FormatException::Throwable);
    EXPECT_THROW(GameDate::Parse(mrt::Str("1/x/3")), mrt::FormatException::Throwable);
    EXPECT_THROW(GameDate::Parse(nullptr), mrt::NullReferenceException::Throwable);
}

TEST_F(GameDateTest, NowCountsLocalMillisecondsSince1970)
{
    // One day after the epoch is 24 * 60 * 60 * 1000 = 86400000 milliseconds.
    GameDate::SetLocalClock([] { return mrt::DateTime(1970, 1, 2, 0, 0, 0, mrt::DateTimeKind::Local); });
    EXPECT_EQ(GameDate::NowMilliseconds(), 86400000.0);
    EXPECT_EQ(GameDate::NowMillisecondsForSeed(), 86400000.0);
    GameDate::SetLocalClock(nullptr);
    // 1.5e12 milliseconds after 1970 falls in July 2017.
    EXPECT_GT(GameDate::NowMilliseconds(), 1.5e12) << "the machine's clock again";
}

// The wall-clock reading runs on the process clock: on the stepped clock of
// a test or a headless run it moves by the steps and by nothing else.
TEST_F(GameDateTest, NowMovesWithTheSteppedProcessClock)
{
    appshell::UseSteppedClock();
    const double before = GameDate::NowMilliseconds();
    EXPECT_EQ(GameDate::NowMilliseconds(), before);
    ASSERT_TRUE(appshell::StepClock(1.5));
    // The step is in seconds, the reading in milliseconds. Doubles of this size are about 0.0002
    // apart, so the difference is compared with a tolerance.
    EXPECT_NEAR(GameDate::NowMilliseconds() - before, 1500.0, 1e-3);
}

TEST_F(GameDateTest, TheConverterReadsDateTextsAndNeverWrites)
{
    auto converter = mrt::New<Game::GameDateJsonConverter>();
    EXPECT_TRUE(converter->CanConvert(mrt::TypeOf<GameDate>::Get()));
    EXPECT_TRUE(converter->CanRead());
    EXPECT_FALSE(converter->CanWrite());
    jsonser::JsonSerializer s({converter});
    auto d = mrt::Cast<GameDate>(s.Deserialize(R"("3/11/2")", mrt::TypeOf<GameDate>::Get()));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->month, 11);
    // As CanWrite is false, the serializer writes the object field by field, a form the converter
    // can't read back, as the next line shows.
    EXPECT_EQ(s.Serialize(d), R"({"year":3,"month":11,"week":2})") << "written without the converter";
    EXPECT_THROW(s.Deserialize(R"({"year":1})", mrt::TypeOf<GameDate>::Get()), mrt::NullReferenceException::Throwable);
}

}  // namespace GameDateTestsFile
