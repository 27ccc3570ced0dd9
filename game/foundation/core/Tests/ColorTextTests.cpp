/*
 * Checks how colour texts become Color values and which texts are refused. Parse is given a name
 * or digits behind a #, FromHex digits with or without it, and ExpectColor compares the channels
 * and wants full alpha. Malformed text must end in a FormatException, a null text in a
 * NullReferenceException.
 */
#include <gtest/gtest.h>

#include "game/foundation/core/ColorText.h"
#include "game/foundation/core/Tests/GameTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace ColorTextTestsFile
{

using Game::ColorText;
using VezozEngine::Color;

namespace
{
    void ExpectColor(const Color& c, float r, float g, float b)
    {
        EXPECT_FLOAT_EQ(c.r, r);
        EXPECT_FLOAT_EQ(c.g, g);
        EXPECT_FLOAT_EQ(c.b, b);
        EXPECT_FLOAT_EQ(c.a, 1.0f);
    }
}

TEST(ColorText, ParseReadsNamesAndPrefixedHexDigits)
{
    ExpectColor(ColorText::Parse(mrt::Str(ColorText::kNames[1])), 0.0f, 0.7490196f, 1.0f);
    // 0x80 is 128, so green is 128 / 255, about 0.502; lower-case digits must give the same
    // colour.
    ExpectColor(ColorText::Parse(mrt::Str(u"#FF8000")), 1.0f, 128.0f / 255.0f, 0.0f);
    ExpectColor(ColorText::Parse(mrt::Str(u"#ff8000")), 1.0f, 128.0f / 255.0f, 0.0f);
    // Names match exactly, so another case is read as digits, and fails.
    EXPECT_THROW(ColorText::Parse(mrt::Str(u"SKYBLUE")), mrt::FormatException::Throwable);
}

TEST(ColorText, FromHexDropsEveryPrefix)
{
    ExpectColor(ColorText::FromHex(mrt::Str(u"00FF00")), 0.0f, 1.0f, 0.0f);
    // Both # signs go, wherever they stand, which leaves 00FF00.
    ExpectColor(ColorText::FromHex(mrt::Str(u"#00#FF00")), 0.0f, 1.0f, 0.0f);
}

TEST(ColorText, TextsThatAreNoColoursAreRefused)
{
    for (const char16_t* text : {u"#FF80", u"", u"#GG0000"})
        EXPECT_THROW(ColorText::Parse(mrt::Str(text)), mrt::FormatException::Throwable);
    // Without its two # signs this text has four digits left, too few for a colour.
    EXPECT_THROW(ColorText::FromHex(mrt::Str(u"##FF00")), mrt::FormatException::Throwable);
    EXPECT_THROW(ColorText::FromHex(nullptr), mrt::NullReferenceException::Throwable);
}

}  // namespace ColorTextTestsFile
