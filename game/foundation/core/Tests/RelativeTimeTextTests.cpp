/*
 * Pins down the wording of a moment's age: the unit a span falls in, its count, and the language
 * record that supplies the phrase. Most checks go through Ago, which sets a moment some ticks
 * before a constant now and passes both on, so the result does not depend on the day of the run.
 * One test uses the overload that takes its now from the game's clock instead.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/foundation/core/GameDate.h"
#include "game/foundation/core/RelativeTimeText.h"
#include "game/foundation/core/Tests/GameTestSupport.h"

namespace RelativeTimeTextTestsFile
{
    using Game::RelativeTimeCulture;
    using Game::RelativeTimeLocales;
    using Game::RelativeTimeText;

    constexpr int64_t kSecond = mrt::DateTime::kTicksPerSecond;
    constexpr int64_t kMinute = 60 * kSecond;
    constexpr int64_t kHour = 60 * kMinute;
    constexpr int64_t kDay = 24 * kHour;

    const mrt::DateTime kNow(2026, 12, 31, 3, 0, 0, mrt::DateTimeKind::Local);

    // Positive ticks lie in the past and negative ones in the future: Ago(-5 * kSecond) is a
    // moment five seconds ahead.
    std::string Ago(int64_t ticks, const char* culture = "en-GB")
    {
        const mrt::DateTime moment(kNow.get_Ticks() - ticks, mrt::DateTimeKind::Local);
        return mrt::ToUtf8(RelativeTimeText::ToRelativeText(moment, kNow, RelativeTimeCulture::FromName(mrt::Str(culture))));
    }

    // Seconds, minutes and hours drop the remainder: 59 minutes 59 seconds stays 59 minutes, and
    // 90 minutes is 1 hour. Half a second either way reads as 0 seconds, so a moment barely ahead
    // is not yet "just now".
    TEST(RelativeTimeText, EachSpanPicksItsPhraseAndCount)
    {
        // Days are used up to 30 and months up to 365 days; at 366 the text turns to years.
        const struct
        {
            int64_t span;
            const char* text;
        } cases[] = {
            {0, "0 seconds ago"},
            {1 * kSecond, "1 second ago"},
            {45 * kSecond, "45 seconds ago"},
            {60 * kSecond, "1 minute ago"},
            {59 * kMinute + 59 * kSecond, "59 minutes ago"},
            {90 * kMinute, "1 hour ago"},
            {25 * kHour, "1 day ago"},
            {30 * kDay, "30 days ago"},
            {31 * kDay, "1 month ago"},
            {45 * kDay, "2 months ago"},
            {60 * kDay, "3 months ago"},
            {62 * kDay, "2 months ago"},
            {365 * kDay, "13 months ago"},
            {366 * kDay, "2 years ago"},
            {730 * kDay, "2 years ago"},
            {731 * kDay, "3 years ago"},
            {kSecond / 2, "0 seconds ago"},
            {-kSecond / 2, "0 seconds ago"},
            {-5 * kSecond, "just now"},
            {-2 * kDay, "just now"},
        };
        // The span is printed in whole seconds on failure, so the two half-second rows both show
        // 0.
        for (const auto& c : cases)
            EXPECT_EQ(Ago(c.span), c.text) << c.span / kSecond << " s";
    }

    // A save's time comes from the game's clock (a stepped run sets its
    // own), so its age is read against that clock too, not the machine's:
    // a save made seconds before on a clock years behind the machine's is
    // seconds old.
    mrt::DateTime GameClockNow() { return kNow; }
    TEST(RelativeTimeText, TheAgeIsReadAgainstTheGamesClock)
    {
        Game::GameDate::SetLocalClock(&GameClockNow);
        const mrt::DateTime moment(kNow.get_Ticks() - 5 * kSecond, mrt::DateTimeKind::Local);
        const std::string text = mrt::ToUtf8(RelativeTimeText::ToRelativeText(moment, RelativeTimeCulture::FromName(mrt::Str("en-GB"))));
        // The clock is global, so it is put back before the check and later tests do not read the
        // constant.
        Game::GameDate::SetLocalClock(nullptr);
        EXPECT_EQ(text, "5 seconds ago");
    }

    TEST(RelativeTimeText, TheCulturesLanguageChoosesTheRecordAndUnknownLanguagesTheDefault)
    {
        EXPECT_EQ(Ago(3 * kDay, "de-DE"), "vor 3 Tagen");
        EXPECT_EQ(Ago(kDay, "fr"), "il y a 1 jour");
        EXPECT_EQ(Ago(3 * kDay, "xx-YY"), "3 days ago");
        EXPECT_EQ(Ago(3 * kDay, "EN"), "3 days ago") << "codes match case-sensitively: the default";
        // GetPhrases takes a null culture as the default, while ToRelativeText throws on one. The
        // + 1 turns a language index into a record index, because the language with two scripts
        // fills two records ahead of the default.
        EXPECT_EQ(RelativeTimeText::GetPhrases(nullptr), RelativeTimeLocales::Get(RelativeTimeLocales::kDefaultIndex + 1));
        EXPECT_EQ(RelativeTimeText::GetPhrases(RelativeTimeCulture::FromName(mrt::Str("en-US"))),
                  RelativeTimeLocales::Get(RelativeTimeLocales::kDefaultIndex + 1));
        // The language of two scripts: by the culture's name or its parent's.
        EXPECT_EQ(Ago(2 * kHour, "zh-CN"), "2 小时前");
        EXPECT_EQ(Ago(2 * kHour, "zh-SG"), "2 小时前") << "through its parent zh-Hans";
        // The bare code zh takes the same record as zh-TW; the simplified one needs a matching
        // name or parent.
        EXPECT_EQ(Ago(2 * kHour, "zh-TW"), "2 小時前");
        EXPECT_EQ(Ago(2 * kHour, "zh"), "2 小時前");
        EXPECT_EQ(RelativeTimeText::GetPhrases(RelativeTimeCulture::FromName(mrt::Str("zh-CN"))), RelativeTimeLocales::Get(10));
        // With zh-CN at record 10 and its sister variant at 11, the next language is at 12, one
        // more than its language index of 11.
        EXPECT_EQ(RelativeTimeText::GetPhrases(RelativeTimeCulture::FromName(mrt::Str("fi"))), RelativeTimeLocales::Get(12))
            << "after the two variants every record sits one place further";
    }

    TEST(RelativeTimeText, TheTableHoldsEveryRecordAndANullCultureIsAnArgumentError)
    {
        for (int r = 0; r < RelativeTimeLocales::kRecordCount; ++r)
        {
            // The loop runs over records, so both script variants are visited. Each phrase needs
            // its {0}, where the count goes.
            const mrt::Ref<Game::RelativeTimePhrases> p = RelativeTimeLocales::Get(r);
            ASSERT_TRUE(p && p->Years) << r;
            EXPECT_NE(mrt::ToUtf8(p->Years).find("{0}"), std::string::npos) << r;
            // Callers share one object per record, so a change to it would show up everywhere.
            EXPECT_EQ(RelativeTimeLocales::Get(r), p) << "made once and kept";
        }
        // IndexOf gives a position among languages, not a record number; Get needs the shift
        // described above for those after the variants.
        EXPECT_EQ(RelativeTimeLocales::IndexOf(mrt::Str("en")), RelativeTimeLocales::kDefaultIndex);
        EXPECT_EQ(RelativeTimeLocales::IndexOf(mrt::Str("zh")), RelativeTimeLocales::kVariantIndex);
        EXPECT_THROW(RelativeTimeText::ToRelativeText(kNow, kNow, nullptr), mrt::ArgumentNullException::Throwable);
    }
}
