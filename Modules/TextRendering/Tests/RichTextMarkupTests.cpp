/*
 * Feeds short marked-up strings to the tag scanner and compares the records it returns with
 * tables. Every test goes through Scan, which turns a string into a list of records holding a
 * tag's offset, length, flag bits and values. Opening and closing tags have records of their own,
 * and tags that do not nest leave the whole list empty. The colour test sends each value through
 * the colour parser alone and then through a tag, so the two paths have to agree.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Modules/TextRendering/RichTextMarkup.h"
#include "Runtime/Math/ColorUtility.h"

namespace RichTextMarkupTestsFile
{
// Offsets and lengths in the result count UTF-16 units. The cast works because char16_t and
// uint16_t have the same width.
std::vector<FormatChange> Scan(const std::u16string& text)
{
    std::vector<FormatChange> formats;
    GetFormatString(reinterpret_cast<const uint16_t*>(text.data()), static_cast<int32_t>(text.size()), formats);
    return formats;
}

// start is the offset of "<" and length runs through ">". In flags the tables show 1 for bold, 2
// for italic, 4 for colour, 8 for size, 0x10 for material and 0x20 for quad, with 0x8000 added on
// a closing tag.
struct Expected
{
    int32_t start, length, flags;
    uint32_t color;
    int32_t size;
};

struct Case
{
    const char* what;
    std::u16string text;
    std::vector<Expected> records;
};

TEST(RichTextMarkup, ScansTagsAsTabled)
{
    // These are packed values for GetUInt32. Opaque red reads the same from either end, so the
    // table does not depend on the byte order.
    const uint32_t white = 0xFFFFFFFFu, red = 0xFF0000FFu;
    // In "nested" the records follow the text, so the italic pair sits between the bold ones. In
    // "size value" the blank and the plus are passed over and reading stops at x, giving 42.
    // U+0162 has the low byte 0x62, which is "b", and counts as bold. A quad gives two records at
    // the same offset: the 24 units of its tag, then a closing one of length 0.
    const Case cases[] = {
        {"plain", u"no tags", {}},
        {"nested", u"<b>x<i>y</i></b>", {{0, 3, 1, white, 0}, {4, 3, 2, white, 0}, {8, 4, 0x8002, white, 0}, {12, 4, 0x8001, white, 0}}},
        {"crossed", u"<b>x<i>y</b></i>", {}},
        {"upper case", u"<COLOR=red>x</COLOR>", {{0, 11, 4, red, 0}, {12, 8, 0x8004, white, 0}}},
        {"closing needs >", u"<b>x</b >", {}},
        {"closing with =", u"<b>x</b=1>", {}},
        {"colour without value", u"<color>x</color>", {{0, 7, 4, white, 0}, {8, 8, 0x8004, white, 0}}},
        {"size without value", u"<size>x</size>", {{0, 6, 8, white, 0}, {7, 7, 0x8008, white, 0}}},
        {"size value", u"<size= +42x>a</size>", {{0, 12, 8, white, 42}, {13, 7, 0x8008, white, 0}}},
        {"quoted colour", u"<color=\"red\">x</color>", {{0, 13, 4, red, 0}, {14, 8, 0x8004, white, 0}}},
        {"two quotes", u"<color=\"\">x</color>", {{0, 10, 4, white, 0}, {11, 8, 0x8004, white, 0}}},
        {"< at the end", u"text<", {}},
        {"unclosed tag", u"<b></b><size=12", {}},
        {"bold with =", u"<b=x>y</b>", {{0, 3, 1, white, 0}, {6, 4, 0x8001, white, 0}}},
        {"low byte letter", u"<\u0162>x</b>", {{0, 3, 1, white, 0}, {4, 4, 0x8001, white, 0}}},
        {"quad closes itself", u"a<quad size=20 color=red>b", {{1, 24, 0x2c, red, 20}, {1, 0, 0x802c, red, 20}}},
        {"attribute names are text", u"<x><b>y</b><width=3>", {{3, 3, 1, white, 0}, {7, 4, 0x8001, white, 0}}},
    };
    for (const Case& c : cases)
    {
        const std::vector<FormatChange> got = Scan(c.text);
        // Stops here on a different count, because the loop below indexes both lists with the same
        // i.
        ASSERT_EQ(got.size(), c.records.size()) << c.what;
        for (size_t i = 0; i < got.size(); ++i)
        {
            EXPECT_EQ(got[i].start, c.records[i].start) << c.what << " #" << i;
            EXPECT_EQ(got[i].length, c.records[i].length) << c.what << " #" << i;
            EXPECT_EQ(got[i].flags, c.records[i].flags) << c.what << " #" << i;
            EXPECT_EQ(got[i].color.GetUInt32(), c.records[i].color) << c.what << " #" << i;
            EXPECT_EQ(got[i].size, c.records[i].size) << c.what << " #" << i;
        }
    }
}

TEST(RichTextMarkup, UnclosedOpeningTagRunsToTheEndAndQuadAttributesParse)
{
    // Alone, a tag that never reaches ">" covers the rest of the string; the set then does not nest.
    std::vector<FormatChange> formats = Scan(u"<quad x=0.25 y=-1.5e1 width=zz height=.5 material=3>");
    // One quad yields its opening and its closing record; the attributes are read from the first.
    ASSERT_EQ(formats.size(), 2u);
    EXPECT_EQ(formats[0].x, 0.25f);
    // The exponent form is accepted: -1.5e1 is -15.
    EXPECT_EQ(formats[0].y, -15.0f);
    EXPECT_EQ(formats[0].width, 1.0f) << "a value that does not parse keeps the default";
    EXPECT_EQ(formats[0].height, 0.5f);
    EXPECT_EQ(formats[0].material, 3);
    // 0x20 for the quad plus 0x10 for the material. Position, width and height set no bit.
    EXPECT_EQ(formats[0].flags, 0x30);
    // The bold pair is complete, yet its records go too, because the italic tag has no partner.
    EXPECT_EQ(Scan(u"<b>x</b><i>y").size(), 0u);
}

TEST(RichTextMarkup, ColourValuesParseAsTabled)
{
    struct Colour
    {
        const char* text;
        bool ok;
        uint8_t r, g, b, a;
    };
    // Short hex forms double each digit: "#f80c" is ff, 88, 00, cc, or 255, 136, 0, 204. Without
    // alpha digits the colour is opaque. Names ignore case. Five digits, a non-hex digit or an
    // unknown name fail, and those rows expect white.
    const Colour colours[] = {
        {"red", true, 255, 0, 0, 255},        {"cyan", true, 0, 255, 255, 255},      {"blue", true, 0, 0, 255, 255},
        {"darkblue", true, 0, 0, 160, 255},   {"lightblue", true, 173, 216, 230, 255}, {"purple", true, 128, 0, 128, 255},
        {"yellow", true, 255, 255, 0, 255},   {"lime", true, 0, 255, 0, 255},        {"fuchsia", true, 255, 0, 255, 255},
        {"white", true, 255, 255, 255, 255},  {"silver", true, 192, 192, 192, 255},  {"grey", true, 128, 128, 128, 255},
        {"black", true, 0, 0, 0, 255},        {"orange", true, 255, 165, 0, 255},    {"brown", true, 165, 42, 42, 255},
        {"maroon", true, 128, 0, 0, 255},     {"green", true, 0, 128, 0, 255},       {"olive", true, 128, 128, 0, 255},
        {"navy", true, 0, 0, 128, 255},       {"teal", true, 0, 128, 128, 255},      {"aqua", true, 0, 255, 255, 255},
        {"magenta", true, 255, 0, 255, 255},  {"TRANSPARENT", true, 0, 0, 0, 0},     {"#f80", true, 255, 136, 0, 255},
        {"#f80c", true, 255, 136, 0, 204},    {"#12AbEf", true, 0x12, 0xAB, 0xEF, 255}, {"#12345678", true, 0x12, 0x34, 0x56, 0x78},
        {"#12345", false, 255, 255, 255, 255}, {"#12345g", false, 255, 255, 255, 255}, {"pink", false, 255, 255, 255, 255},
    };
    for (const Colour& c : colours)
    {
        ColorRGBA32 color;
        EXPECT_EQ(ParseHtmlColor(core::string(c.text, kMemString), &color), c.ok) << c.text;
        EXPECT_EQ(color, ColorRGBA32(c.r, c.g, c.b, c.a)) << c.text;
        // The same value in a tag: white when it does not parse.
        const std::string tag = std::string("<color=") + c.text + ">x</color>";
        // Widening char by char is enough, since the table holds ASCII text.
        const std::u16string text(tag.begin(), tag.end());
        const std::vector<FormatChange> formats = Scan(text);
        // Both tags are recorded even when the value does not parse.
        ASSERT_EQ(formats.size(), 2u) << c.text;
        EXPECT_EQ(formats[0].color, ColorRGBA32(c.r, c.g, c.b, c.a)) << c.text;
    }
}
}
