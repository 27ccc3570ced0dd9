/*
 * Pins down the exact text of numbers shown to the player: trimmed decimals, short forms with a
 * unit, percentages and the separators of a language. The plain trimming cases need no setup. The
 * others run on a fixture that fills the current localization table with known patterns, because
 * the formatter looks up its patterns and separators there; a test changes an entry through
 * SetText and formats again to see the effect.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "game/foundation/core/TextFormat.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/core/Tests/GameTestSupport.h"
#include "managed/common-framework/Localization/Localization.h"

// This file's own names: its test program compiles as one unit.
namespace TextFormatTestsFile
{

using Game::TextFormat;

TEST(TextFormat, TrimDecimalKeepsAtMostTwoDecimalsWithoutTrailingZeros)
{
    struct Case
    {
        double x;
        const char* expected;
    };
    // Rounding to two decimals comes before trimming: 2.996 becomes 3.00 and then 3. The half in
    // 0.125 goes away from zero, to 0.13, unlike the one-decimal texts below. Trimming must stop
    // at the decimal point, or 10 would lose its own zero.
    for (Case c : {Case{5.0, "5"}, {-3.0, "-3"}, {0.0, "0"}, {10.0, "10"}, {2.5, "2.5"}, {2.05, "2.05"}, {2.001, "2"},
                   {2.996, "3"}, {-2.996, "-3"}, {0.1, "0.1"}, {0.125, "0.13"}, {-1.5, "-1.5"}, {1.25, "1.25"},
                   {1234567.0, "1,234,567"}, {1234.5, "1,234.5"}})
        EXPECT_EQ(TextFormat::TrimDecimal(c.x)->ToUtf8(), c.expected) << c.x;
}

TEST(TextFormat, TrimDecimalLeavesValuesWithoutDecimalsAlone)
{
    // These texts have no decimal places to trim and must come through whole.
    EXPECT_EQ(TextFormat::TrimDecimal(INFINITY)->ToUtf8(), "Infinity");
    EXPECT_EQ(TextFormat::TrimDecimal(-INFINITY)->ToUtf8(), "-Infinity");
    EXPECT_EQ(TextFormat::TrimDecimal(std::nan(""))->ToUtf8(), "NaN");
}

namespace
{
    using TallowinCommonCore::Localization;

    // The current language's table holding the unit patterns.
    class ShortNumbers : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            // The engine fixture comes up first and goes down last, so both table resets happen
            // while it is up.
            EngineFixture::SetUp();
            Localization::ResetForTests();
            SetText(TextFormat::kMillionsKey, "{0}M");
            SetText(TextFormat::kThousandsKey, "{0}K");
            // The tilde makes this pattern visible in a result, which shows whether a text went
            // through it.
            SetText(TextFormat::kOneDecimalKey, "~{0}");
            SetText(TextFormat::kPercentKey, "{0} %");
        }
        void TearDown() override
        {
            Localization::ResetForTests();
            EngineFixture::TearDown();
        }
        void SetText(const char* key, const char* text)
        {
            auto entry = mrt::New<TallowinCommonCore::LocaEntry>();
            entry->Text = mrt::Str(text);
            Localization::get_CurrentTable()->Set(mrt::Str(key), entry);
        }
        static std::string Short(double x) { return TextFormat::ShortNumber(x)->ToUtf8(); }
    };
}

TEST_F(ShortNumbers, LargeValuesUseTheirUnitPatternWithOneDecimal)
{
    struct Case
    {
        double x;
        const char* expected;
    };
    // The unit is chosen by magnitude before rounding: 999.95 is below 1000, so it rounds to 1000
    // without a K, and 999999 stays in thousands. Halves go to the even digit: 1.25 gives 1.2 and
    // 1.35 gives 1.4. Values below 1000 carry no tilde, so they don't use the one-decimal pattern.
    for (Case c : {Case{1000000, "1M"}, {1250000, "1.2M"}, {1350000, "1.4M"}, {-2500000, "-2.5M"}, {1000, "1K"}, {-1500, "-1.5K"},
                   {999.4, "999.4"}, {999.95, "1000"}, {0, "0"}, {-12.25, "-12.2"},
                   // The thousands value 1000 in the two-decimal text keeps its group separator.
                   {999999, "1,000K"}})
        EXPECT_EQ(Short(c.x), c.expected) << c.x;
}

TEST_F(ShortNumbers, AnEmptyPatternFallsBackToThePlainRoundedNumber)
{
    SetText(TextFormat::kMillionsKey, "");
    // The fallback shows the whole value, neither divided nor grouped. The next line shows that
    // the thousands pattern is unaffected.
    EXPECT_EQ(Short(2340000), "2340000");
    EXPECT_EQ(Short(2340), "2.3K");
    EXPECT_EQ(TextFormat::RoundedValueText(2.25)->ToUtf8(), "~2.2");
}

TEST_F(ShortNumbers, LocalizedTextsComeFromTheFrameworkLookup)
{
    EXPECT_EQ(Game::StaticHelpers::LocaGet(mrt::Str(TextFormat::kThousandsKey))->ToUtf8(), "{0}K");
    // A missing key comes back as its own text. The lookup with a note also records the miss, and
    // the note with it, in the missing table.
    EXPECT_EQ(Game::StaticHelpers::LocaGet(mrt::Str("no.such.key"))->ToUtf8(), "no.such.key");
    auto note = mrt::Str(Game::StaticHelpers::kDefaultNote);
    EXPECT_EQ(Game::StaticHelpers::LocaGetWithNote(mrt::Str("other.key"), note)->ToUtf8(), "other.key");
    ASSERT_TRUE(Localization::get_MissingTable()->entries->ContainsKey(mrt::Str("other.key")));
    EXPECT_EQ(mrt::ToUtf8(Localization::get_MissingTable()->entries->Get(mrt::Str("other.key"))->Note), "game text");
}

TEST_F(ShortNumbers, PercentFillsItsPatternWithOneDecimalHalvesToEven)
{
    struct Case
    {
        double x;
        const char* expected;
    };
    // The input is already in percent, so 40 means 40 % and not 0.4, and 150 is not clamped.
    for (Case c : {Case{40, "40 %"}, {12.25, "12.2 %"}, {12.75, "12.8 %"}, {-0.25, "-0.2 %"}, {0, "0 %"}, {150, "150 %"}})
        EXPECT_EQ(TextFormat::Percent(c.x)->ToUtf8(), c.expected) << c.x;
}

// A table that gives the decimal comma and the group full stop (German's):
// every number text of the one place takes them, a number's own digits and
// the patterns' units unchanged; a table without the two keys keeps the
// invariant ones (the cases above).
TEST_F(ShortNumbers, ALanguagesSeparatorsReplaceTheInvariantOnes)
{
    SetText("TextFormat.DecimalSeparator", ",");
    SetText("TextFormat.GroupSeparator", ".");
    struct Case
    {
        double x;
        const char* trimmed;
        const char* shortText;
    };
    // 1234.5 holds both separators, so they can't simply be replaced one after the other: 1,234.5
    // would become 1.234.5 and then 1,234,5.
    for (Case c : {Case{1234567.0, "1.234.567", "1,2M"}, {1234.5, "1.234,5", "1,2K"}, {2.25, "2,25", "2,2"}, {-1.5, "-1,5", "-1,5"}, {10.0, "10", "10"},
                   {999999, "999.999", "1.000K"}})
    {
        EXPECT_EQ(TextFormat::TrimDecimal(c.x)->ToUtf8(), c.trimmed) << c.x;
        EXPECT_EQ(Short(c.x), c.shortText) << c.x;
    }
    EXPECT_EQ(TextFormat::Percent(12.25)->ToUtf8(), "12,2 %");
    EXPECT_EQ(TextFormat::RoundedValueText(2.25)->ToUtf8(), "~2,2");
    EXPECT_EQ(Game::StaticHelpers::FormatNumber(1234.5)->ToUtf8(), "1.234,50");
    // Takes a number that is already text and changes only its separator; no leading zero is
    // added.
    EXPECT_EQ(Game::LanguageNumber(".25")->ToUtf8(), ",25");
    // A separator entry longer than one character is not a separator: the invariant one stays.
    SetText("TextFormat.DecimalSeparator", "dec");
    // The group entry is still a full stop, so both separators now look the same.
    EXPECT_EQ(TextFormat::TrimDecimal(1234.5)->ToUtf8(), "1.234.5");
}

}  // namespace TextFormatTestsFile
