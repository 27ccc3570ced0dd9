/*
 * Compares ShapeArabic with exact UTF-16 results from a table, then checks that LastMode follows
 * each call.
 */
#include "Platform/ArabicShaping/ArabicShaping.h"

#include <gtest/gtest.h>

namespace
{
    struct ShapeCase
    {
        const char* what;
        std::u16string input;
        int32_t mode;
        std::u16string expected;
    };

    // seen, lam, alef, meem: initial seen, final lam-alef ligature, isolated meem.
    const std::u16string kSalam = u"\u0633\u0644\u0627\u0645";

    TEST(ArabicShaping, ShapesLettersKeepsOrderAndMapsDigitsByMode)
    {
        // The four letters of the joined word give three units, because lam and alef merge, and
        // meem stays isolated because alef does not join to the letter after it. The surrogate
        // literals are split since a hex escape would otherwise swallow the following b as a
        // digit.
        const ShapeCase cases[] = {
            {"empty", u"", 0, u""},
            {"joined word with lam-alef", kSalam, 0, u"\uFEB3\uFEFC\uFEE1"},
            {"lone lam-alef", u"\u0644\u0627", 0, u"\uFEFB"},
            {"Latin and punctuation unchanged", u"Hi, 12!", 0, u"Hi, 12!"},
            {"digits mode 0", u"09", 0, u"09"},
            {"digits mode 1", u"09", 1, u"\u0660\u0669"},
            {"digits mode 2", u"09", 2, u"\u06F0\u06F9"},
            {"mode outside 0..2 leaves digits", u"5", 7, u"5"},
            {"unpaired surrogate passes", u"a\xD800" u"b", 0, u"a\xD800" u"b"},
        };
        for (const ShapeCase& c : cases)
            EXPECT_EQ(ArabicShaping::ShapeArabic(c.input, c.mode), c.expected) << c.what;
    }

    TEST(ArabicShaping, KeepsTheLastMode)
    {
        ArabicShaping::ShapeArabic(u"1", 2);
        EXPECT_EQ(ArabicShaping::LastMode(), 2);
        // Empty text skips the shaping, yet the mode must still go from 2 to 0.
        ArabicShaping::ShapeArabic(u"", 0);
        EXPECT_EQ(ArabicShaping::LastMode(), 0);
    }
}
