/*
 * Checks HTML colour parsing, the colour-temperature curve and the query for the active colour
 * space. Parsing is compared with literal packed colours. The temperature curve is compared with a
 * double-precision copy of its formulas and with a few fixed numbers. The colour-space test
 * installs function pointers in state that outlives each call, so its steps depend on their order
 * and it finishes by clearing the pointer.
 */
#include "Runtime/Math/ColorUtility.h"

#include <gtest/gtest.h>

TEST(ColorUtility, ParseHtmlColorAccepts)
{
    // Three and four digit forms repeat each digit, so the final 8 of #F008 becomes 0x88 = 136.
    // Without alpha digits alpha is 255. Case is ignored in both digits and names.
    const struct
    {
        const char* text;
        ColorRGBA32 expected;
    } cases[] = {
        {"#F00", ColorRGBA32(255, 0, 0, 255)},
        {"#F008", ColorRGBA32(255, 0, 0, 136)},
        {"#FF000080", ColorRGBA32(255, 0, 0, 128)},
        {"#ff0000", ColorRGBA32(255, 0, 0, 255)},
        {"#1a2B3c", ColorRGBA32(0x1A, 0x2B, 0x3C, 255)},
        {"#a1b", ColorRGBA32(0xAA, 0x11, 0xBB, 255)},
        {"red", ColorRGBA32(255, 0, 0, 255)},
        {"RED", ColorRGBA32(255, 0, 0, 255)},
        {"Red", ColorRGBA32(255, 0, 0, 255)},
        {"transparent", ColorRGBA32(0, 0, 0, 0)},
        {"aqua", ColorRGBA32(0, 255, 255, 255)},
        {"cyan", ColorRGBA32(0, 255, 255, 255)},
        {"magenta", ColorRGBA32(255, 0, 255, 255)},
        {"fuchsia", ColorRGBA32(255, 0, 255, 255)},
        {"LightBlue", ColorRGBA32(173, 216, 230, 255)},
        {"grey", ColorRGBA32(128, 128, 128, 255)},
        {"brown", ColorRGBA32(165, 42, 42, 255)},
    };
    for (const auto& c : cases)
    {
        // Starting from 0 exposes a success that writes nothing, except for transparent, whose
        // expected value is 0 too.
        ColorRGBA32 result(0u);
        EXPECT_TRUE(ParseHtmlColor(core::string(c.text), &result)) << c.text;
        EXPECT_EQ(c.expected.GetUInt32(), result.GetUInt32()) << c.text;
    }
}

TEST(ColorUtility, ParseHtmlColorRejectsAndLeavesOpaqueWhite)
{
    // Only 3, 4, 6 or 8 hex digits are accepted, spaces are not trimmed, and a prefix such as "re"
    // matches no name. The spelling "gray" is refused although "grey" is known.
    const char* cases[] = {"gray", "red ", " red", "", "#", "#F", "#FF", "#FFFFF", "#FFFFFFF", "#FFFFFFFFF", "#FFFFFFFFFF", "#GG0000", "#F0F0F0 ", "re"};
    for (const char* text : cases)
    {
        // The odd start value proves that a failed parse writes white itself.
        ColorRGBA32 result(0x12345678u);
        EXPECT_FALSE(ParseHtmlColor(core::string(text), &result)) << '"' << text << '"';
        EXPECT_EQ(0xFFFFFFFFu, result.GetUInt32()) << text;
    }
    // A name followed by an embedded terminator is not the name.
    ColorRGBA32 result(0u);
    // The explicit length 5 keeps the zero byte and the x in the string; a comparison that stopped
    // at the terminator would see "red" and succeed.
    EXPECT_FALSE(ParseHtmlColor(core::string("red\0x", 5, kMemString), &result));
}

namespace
{
// The rational approximations evaluated in double, for comparison.
ColorRGBAf ReferenceTemperature(double kelvin)
{
    // Works in thousands of kelvin, held to 1..40, so 500 K evaluates as 1000 K and 90000 K as
    // 40000 K.
    const double t = kelvin < 1000 ? 1.0 : std::min(kelvin, 40000.0) / 1000;
    const double u = t * t;
    double r, g, b;
    // At exactly 6.57 this strict test takes the else branch, while blue below still uses its low
    // formula because it asks for t > 6.57.
    if (t < 6.57)
    {
        r = 1;
        g = (111.543 * u + 414.271 * t - 399.809) / (84.7356 * u + 164.143 * t + 2779.24);
    }
    else
    {
        r = (0.000633715 * u + 0.216422 * t + 1.35651) / (0.918711 * t - 3.24223);
        g = (0.689955 * u + 734.616 * t + 1370.38) / (1699.87 * t - 4625.69);
    }
    b = t > 6.57 ? 1 : (183.62 * u - 523.53 * t + 348.963) / (78.8614 * u - 214.52 * t + 2848.82);
    auto limit = [](double v) { return float(v < 0 ? 0 : std::min(v, 1.0)); };
    return ColorRGBAf(limit(r), limit(g), limit(b), 1.0f);
}
}

TEST(ColorUtility, ColorTemperatureToRGB)
{
    for (float kelvin : {1000.0f, 1500.0f, 3200.0f, 5500.0f, 6500.0f, 6570.0f, 6600.0f, 10000.0f, 25000.0f, 40000.0f})
    {
        const ColorRGBAf c = ColorTemperatureToRGB(kelvin);
        const ColorRGBAf e = ReferenceTemperature(kelvin);
        EXPECT_NEAR(e.r, c.r, 1e-5f) << kelvin;
        EXPECT_NEAR(e.g, c.g, 1e-5f) << kelvin;
        EXPECT_NEAR(e.b, c.b, 1e-5f) << kelvin;
        EXPECT_EQ(1.0f, c.a);
    }
    const ColorRGBAf warm = ColorTemperatureToRGB(1000.0f);
    EXPECT_EQ(1.0f, warm.r);
    // At t = 1 green is 126.005 / 3028.12 = 0.041612 and blue is 9.053 / 2713.16 = 0.0033367.
    EXPECT_NEAR(0.041612f, warm.g, 1e-5f);
    EXPECT_NEAR(0.0033367f, warm.b, 1e-6f);
    EXPECT_EQ(ColorTemperatureToRGB(1000.0f), ColorTemperatureToRGB(500.0f));
    EXPECT_EQ(ColorTemperatureToRGB(40000.0f), ColorTemperatureToRGB(90000.0f));
    // At 6570 K red and green come from the high formulas, blue from the low.
    const ColorRGBAf edge = ColorTemperatureToRGB(6570.0f);
    // (the low formula would give green 0.9496).
    EXPECT_NEAR(0.95172f, edge.g, 1e-4f);
    EXPECT_LT(edge.b, 1.0f);
    EXPECT_EQ(1.0f, ColorTemperatureToRGB(6600.0f).b);
}

namespace
{
bool LinearSpace(int* colorSpace)
{
    *colorSpace = 1;
    return true;
}
bool NotLoaded(int*)
{
    return false;
}
}

TEST(ColorUtility, ActiveColorSpace)
{
    // Without a query the answer is -1, so this must run before any query is installed. A query
    // that returns false gives -1 as well.
    EXPECT_EQ(-1, GetActiveColorSpace());
    SetActiveColorSpaceQuery(&LinearSpace);
    EXPECT_EQ(1, GetActiveColorSpace());
    SetActiveColorSpaceQuery(&NotLoaded);
    EXPECT_EQ(-1, GetActiveColorSpace());
    SetActiveColorSpaceQuery(nullptr);
    EXPECT_EQ(-1, GetActiveColorSpace());
}
