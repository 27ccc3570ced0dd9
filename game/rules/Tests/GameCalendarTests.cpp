/*
 * Checks how WeeklyProcessor turns year/month/week texts into a count of weeks, and pins the
 * defaults of a fresh RulesSettings. The fixture hands one TestDirector to the calendar, and a
 * test changes its timeScale to stretch the results. The expected numbers follow from 48 weeks to
 * a year and 4 to a month, each piece counting from 1. Relative date texts take another path: they
 * come from the announcements object, which a test has to assign first.
 */
#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/Exception.h"
#include "game/model/data/RulesSettings.h"
#include "game/rules/Tests/RulesTestSupport.h"
#include "game/rules/WeeklyProcessor.h"
#include "game/foundation/core/GameDate.h"
#include "game/rules/CompanyAnnouncements.h"
#include "game/foundation/core/GameConfig.h"
#include "game/model/messages/MessageCatalog.h"

// This file's own names: its test program compiles as one unit.
namespace GameCalendarTestsFile
{

using Game::WeeklyProcessor;

namespace
{
    class GameCalendarTest : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineTest::EngineFixture::SetUp();
            FlowTest::RegisterFlowTestClasses();
            director = mrt::New<FlowTest::TestDirector>();
            calendar = mrt::New<WeeklyProcessor>();
            // The calendar and the tests share this director. A timeScale set on it later in a
            // test takes effect at the next parse, so the calendar needs no rebuilding.
            calendar->Director = director;
        }
        double Weeks(const char16_t* text, bool unscaled = false) { return calendar->ParseDateToWeeks(mrt::String::New(text), unscaled); }

        mrt::Ref<FlowTest::TestDirector> director;
        mrt::Ref<WeeklyProcessor> calendar;
    };
}

TEST_F(GameCalendarTest, DatesCountWeeksFromTheFirstWeekOfTheFirstYear)
{
    // The count is (year - 1) * 48 + (month - 1) * 4 + (week - 1). For 3/6/2 that is 96 + 20 + 1 =
    // 117.
    const std::pair<const char16_t*, double> cases[] = {
        {u"1/1/1", 0}, {u"1/1/4", 3}, {u"1/2/1", 4}, {u"2/1/1", 48}, {u"3/6/2", 117},
        // Anything but three pieces is no date.
        {u"1/1", 0}, {u"1/1/1/1", 0}, {u"", 0}, {u"7", 0},
    };
    for (auto [text, weeks] : cases)
        EXPECT_EQ(Weeks(text), weeks) << mrt::String::New(text)->ToUtf8();
}

TEST_F(GameCalendarTest, TheTimeScaleStretchesDatesAndRoundsHalvesToEven)
{
    // Three weeks times 1.5 is 4.5, which goes down to 4, while 1.5 goes up to 2. Plain half-up
    // rounding would give 5 for the first, so these two cases together fix the rounding rule.
    director->timeScale = 1.5f;
    EXPECT_EQ(Weeks(u"1/1/2"), 2) << "1.5 weeks go to 2";
    EXPECT_EQ(Weeks(u"1/1/4"), 4) << "4.5 weeks go to 4";
    EXPECT_EQ(Weeks(u"2/1/1"), 72);
    EXPECT_EQ(Weeks(u"1/1/4", true), 3) << "unscaled ignores the factor";
    // With 0.5 the date 1/2/2 is 5 weeks in and gives 2.5, and 1/2/4 is 7 weeks in and gives 3.5.
    director->timeScale = 0.5f;
    EXPECT_EQ(Weeks(u"1/2/2"), 2) << "2.5 goes to 2";
    EXPECT_EQ(Weeks(u"1/2/4"), 4) << "3.5 goes to 4";
}

TEST_F(GameCalendarTest, APieceThatIsNoIntegerIsAFormatError)
{
    EXPECT_THROW(Weeks(u"a/1/1"), mrt::FormatException::Throwable);
    EXPECT_THROW(Weeks(u"1/x/1"), mrt::FormatException::Throwable);
    // A trailing slash still makes three pieces, the last one empty. So this text passes the piece
    // count that turns "1/1" into 0 and fails on the number instead.
    EXPECT_THROW(Weeks(u"1/1/"), mrt::FormatException::Throwable);
}

TEST_F(GameCalendarTest, AGameDateIsReadThroughItsText)
{
    director->timeScale = 1.5f;
    // The date 1/1/4 is 3 weeks in, and 3 * 1.5 = 4.5 goes to 4, the same as for its text. The
    // second call passes true and so skips the factor.
    EXPECT_EQ(calendar->GetWeeksOf(mrt::New<Game::GameDate>(1, 1, 4), false), 4);
    EXPECT_EQ(calendar->GetWeeksOf(mrt::New<Game::GameDate>(3, 6, 2), true), 117);
}

TEST_F(GameCalendarTest, AFreshRulesSettingsAssetHasTheDefaultFactorsAndSwitches)
{
    // Nothing is loaded into the settings, so these are the values the type itself starts with. A
    // change to a default has to be made here as well.
    auto settings = mrt::New<Game::RulesSettings>();
    EXPECT_EQ(settings->SizeCostFactor1, 1.0);
    EXPECT_EQ(settings->SizeCostFactor2, 2.0);
    EXPECT_EQ(settings->SizeCostFactor3, 3.0);
    EXPECT_EQ(settings->SizeCostFactor4, 6.0);
    EXPECT_EQ(settings->ExtraPlatformFactor, 1.45);
    EXPECT_EQ(settings->ProgressScale, 9);
    EXPECT_FALSE(settings->MidYearEventOff);
    EXPECT_FALSE(settings->LogRuleErrors);
    EXPECT_TRUE(settings->ShuffleTopics);
    EXPECT_FALSE(settings->NoGameOver);
    EXPECT_FALSE(settings->LateFlopRisk);
}

TEST_F(GameCalendarTest, RelativeDateTextsAreTheAnnouncementsWording)
{
    auto announcements = mrt::New<Game::CompanyAnnouncements>();
    announcements->messages = mrt::New<Game::MessageCatalog>();
    announcements->config = mrt::New<Game::GameConfig>();
    auto from = Game::GameDate::Parse(mrt::Str("3/11/1"));
    // By the calendar's count the two dates lie at weeks 136 and 148, so the text describes a gap
    // of 12 weeks.
    auto to = Game::GameDate::Parse(mrt::Str("4/2/1"));
    EXPECT_THROW(calendar->GetRelativeDateText(from, to), mrt::NullReferenceException::Throwable) << "no announcements yet";
    calendar->Announcements = announcements;
    // The expected text is asked from the announcements object itself, so a change of wording
    // there does not break this test.
    EXPECT_EQ(calendar->GetRelativeDateText(from, to)->ToUtf8(), announcements->GetRelativeDateText(from, to)->ToUtf8());
}

}  // namespace GameCalendarTestsFile
