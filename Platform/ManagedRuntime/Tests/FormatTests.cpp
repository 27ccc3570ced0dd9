/*
 * Checks composite and numeric formatting and the parsers that read such text, mostly with tables
 * of input and expected output. The helpers U8 and U16 convert between the runtime's UTF-16 and
 * the UTF-8 used in tables and failure messages. Parsing is checked in two forms: the Try
 * functions return false, while the others raise an exception whose type separates malformed text
 * from a value out of range.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Platform/ManagedRuntime/ManagedRuntime.h"

// This file's own names: its test program compiles as one unit.
namespace FormatTestsFile
{

using namespace mrt;

namespace {
std::string U8(const std::u16string& s) { return Utf16ToUtf8(s); }
std::u16string U16(const char* s) { return Utf8ToUtf16(s); }
} // namespace

TEST(FormatTests, CompositeFormatting)
{
    // Items 0 to 4 are 3.14159, 7, "text", a null string and true; the null string prints as
    // nothing. Doubled braces print one brace, so "{{{1}}}" is a brace, item 1 and a brace. A
    // negative width aligns left: -8 pads "3.14" on the right with four spaces.
    struct Case
    {
        std::u16string format;
        std::string expected;
    } cases[] = {
        {u"{0}", "3.14159"},
        {u"[{0,8:F2}]", "[    3.14]"},
        {u"[{0,-8:F2}]", "[3.14    ]"},
        {u"[{0,-5:F2}]", "[3.14 ]"},
        {u"{1} and {0}", "7 and 3.14159"},
        {u"{{{1}}}", "{7}"},
        {u"{{0}}", "{0}"},
        {u"{2}|{3}|{4}", "text||True"},
        {u"{1 , 4 }", "   7"},
        {u"{1:D3}", "007"},
        {u"no items", "no items"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToUtf8(Format(c.format, 3.14159, 7, Str("text"), Ref<String>(), true)), c.expected) << U8(c.format);
}

TEST(FormatTests, MalformedCompositeFormatsRaiseFormatException)
{
    // Only item 0 exists, so "{1}" is refused as well. A space before the index is an error,
    // although the table above accepts spaces after it.
    for (const char16_t* f : {u"{", u"}", u"{0", u"{a}", u"{0,}", u"{0:F2", u"{1}", u"x}y", u"{0,-}", u"{ 0}"})
        EXPECT_THROW(Format(f, 1), FormatException::Throwable) << U8(f);
}

TEST(FormatTests, IntegerFormats)
{
    // D counts digits without the sign, so -7 with D3 is "-007". In "0;(0);zero" the sections
    // serve positive, negative and zero values, and the negative one prints no minus of its own.
    // The currency strings are split after \xA4 because a hex escape would otherwise take in the
    // digit that follows.
    struct Case
    {
        int64_t value;
        const char16_t* format;
        const char* expected;
    } cases[] = {
        {0, u"", "0"},          {-42, u"", "-42"},        {1234567, u"N0", "1,234,567"},
        {-1234567, u"N0", "-1,234,567"}, {1234, u"N", "1,234.00"}, {5, u"F2", "5.00"},
        {7, u"D3", "007"},      {-7, u"D3", "-007"},       {255, u"X", "FF"},
        {255, u"x4", "00ff"},   {-1, u"X", "FFFFFFFF"},    {12, u"P0", "1,200 %"},
        {12345, u"E2", "1.23E+004"}, {12345, u"G2", "1.2E+04"}, {1500, u"C0", "\xC2\xA4" "1,500"},
        {-1500, u"C", "(\xC2\xA4" "1,500.00)"}, {1234, u"#,##0", "1,234"}, {5, u"000", "005"},
        {-5, u"0;(0)", "(5)"},  {0, u"0;(0);zero", "zero"}, {42, u"'n='0", "n=42"},
    };
    // The second argument is the integer's size in bytes. It matters for negative hex: -1 prints
    // as 8 digits for 4 bytes, 16 for 8 and 2 for 1.
    for (const Case& c : cases)
        EXPECT_EQ(U8(FormatInteger(c.value, 4, c.format)), c.expected) << c.value << " " << U8(c.format);
    EXPECT_EQ(U8(FormatInteger(-1, 8, u"X")), "FFFFFFFFFFFFFFFF");
    EXPECT_EQ(U8(FormatInteger(-1, 1, u"X")), "FF");
    // The largest 64-bit unsigned value, which the signed function could not take.
    EXPECT_EQ(U8(FormatUnsigned(18446744073709551615ull, 8, u"N0")), "18,446,744,073,709,551,615");
}

TEST(FormatTests, FloatingFormats)
{
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. A value that rounds to zero
    // loses its sign, as -0.001 does with F2. A comma after the last digit place divides by 1000,
    // so 1234567 becomes 1234.567 and prints as "1,235K". An empty format shows up to 15 digits,
    // while R shows as many as reading back needs.
    struct Case
    {
        double value;
        const char16_t* format;
        const char* expected;
    } cases[] = {
        {3.14159, u"F2", "3.14"},  {2.5, u"F0", "3"},        {-2.5, u"F0", "-3"},
        {0.125, u"F2", "0.13"},    {-0.001, u"F2", "0.00"},  {1234.5678, u"N2", "1,234.57"},
        {0.5, u"P", "50.00 %"},    {0.1234, u"P1", "12.3 %"}, {1234.5678, u"E3", "1.235E+003"},
        {0.00012, u"e2", "1.20e-004"}, {0.1, u"", "0.1"},    {1.0 / 3, u"", "0.333333333333333"},
        {1e20, u"", "1E+20"},      {1e-7, u"", "1E-07"},     {123456.789, u"G4", "1.235E+05"},
        {100, u"", "100"},         {0.0, u"F2", "0.00"},     {5.75, u"0.0", "5.8"},
        {5.75, u"0.##", "5.75"},   {5.0, u"0.##", "5"},      {0.5, u"#.##", ".5"},
        {1234567.891, u"#,##0.00", "1,234,567.89"}, {0.256, u"0%", "26%"}, {1234567, u"#,##0,K", "1,235K"},
        {std::nan(""), u"F2", "NaN"}, {INFINITY, u"", "Infinity"}, {-INFINITY, u"N", "-Infinity"},
        {0.1 + 0.2, u"R", "0.30000000000000004"}, {0.5, u"R", "0.5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(U8(FormatFloating(c.value, false, c.format)), c.expected) << c.value << " " << U8(c.format);
    // Widened to double, 0.1f is about 0.100000001490116, which 15 digits would show.
    EXPECT_EQ(U8(FormatFloating(0.1f, true, u"")), "0.1") << "single precision shows 7 digits";
    EXPECT_EQ(U8(FormatFloating(1.0f / 3, true, u"")), "0.3333333");
    // D and X are for integers only, so a floating value refuses them.
    EXPECT_THROW(FormatFloating(1.5, false, u"D2"), FormatException::Throwable);
    EXPECT_THROW(FormatFloating(1.5, false, u"X"), FormatException::Throwable);
}

TEST(FormatTests, BoxedValuesFormatThroughTheirClass)
{
    // Each boxed value obeys the format of its own type: 2.25 rounds to 2.3, and 10 becomes two
    // hex digits.
    EXPECT_EQ(ToUtf8(Format(u"{0:F1}|{1:X2}|{2}", BoxValue(2.25), BoxValue(int32_t(10)), BoxValue(char16_t(u'z')))),
              "2.3|0A|z");
    EXPECT_EQ(ToUtf8(ToString(int16_t(-3), u"D4")), "-0003");
    Ref<Array<Ref<Object>>> args = Array<Ref<Object>>::From({BoxValue(1), Ref<Object>(Str("two"))});
    EXPECT_EQ(ToUtf8(FormatArray(Str("{0}-{1}"), args)), "1-two");
}

TEST(FormatTests, IntegerParsing)
{
    // The limits are tested from both sides: 2147483647 is accepted and 2147483648 is not. Outer
    // spaces and a sign are allowed, but group commas and hex prefixes are not.
    struct Case
    {
        const char* text;
        bool ok;
        int32_t value;
    } cases[] = {
        {"42", true, 42},       {"  -17 ", true, -17},      {"+5", true, 5},
        {"2147483647", true, INT32_MAX}, {"-2147483648", true, INT32_MIN}, {"2147483648", false, 0},
        {"", false, 0},         {"-", false, 0},            {"1.5", false, 0},
        {"1,000", false, 0},    {"0x10", false, 0},         {"99999999999999999999999", false, 0},
    };
    for (const Case& c : cases)
    {
        int32_t v = 0;
        EXPECT_EQ(TryParseInt32(U16(c.text), v), c.ok) << c.text;
        // Only a successful parse has its value compared; what a failed one leaves in v is not
        // pinned.
        if (c.ok)
        {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    // Well-formed text that is too large raises a different exception from text that is no number.
    EXPECT_THROW(ParseInt32(Str("2147483648")), OverflowException::Throwable);
    EXPECT_THROW(ParseInt32(Str("abc")), FormatException::Throwable);
    EXPECT_THROW(ParseInt32(nullptr), ArgumentNullException::Throwable);
    // "-1" is a valid number below the range, hence an overflow; "-0" is zero and is accepted.
    EXPECT_THROW(ParseUInt32(Str("-1")), OverflowException::Throwable);
    EXPECT_EQ(ParseUInt32(Str("-0")), 0u);
    // The digits without the sign exceed INT64_MAX by one, so a parser that built the positive
    // value first would fail here.
    EXPECT_EQ(ParseInt64(Str("-9223372036854775808")), INT64_MIN);
}

TEST(FormatTests, FloatingAndBooleanParsing)
{
    // Unlike integers, floating text may have group commas. Too small a value, 1e-400, is accepted
    // as 0, while too large a one, 1e400, is refused.
    struct Case
    {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"3.5", true, 3.5},      {" -0.25 ", true, -0.25}, {"1,234.5", true, 1234.5},
        {"1e3", true, 1000},     {"2.5E-2", true, 0.025},  {".5", true, 0.5},
        {"5.", true, 5},         {"1e-400", true, 0},      {"abc", false, 0},
        {"1e", false, 0},        {"", false, 0},           {"1.2.3", false, 0},
        {"1e400", false, 0},     {"--1", false, 0},
    };
    for (const Case& c : cases)
    {
        // Starts at -1 so that the case expecting 0 cannot pass on an untouched variable.
        double v = -1;
        EXPECT_EQ(TryParseDouble(U16(c.text), v), c.ok) << c.text;
        if (c.ok)
        {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    double v = 0;
    EXPECT_TRUE(TryParseDouble(u"NaN", v) && std::isnan(v));
    EXPECT_TRUE(TryParseDouble(u"-Infinity", v) && v < 0 && std::isinf(v));
    EXPECT_THROW(ParseDouble(Str("1e400")), OverflowException::Throwable);
    // 1e39 fits a double but lies above the largest float, about 3.4e38.
    EXPECT_THROW(ParseSingle(Str("1e39")), OverflowException::Throwable);
    EXPECT_EQ(ParseSingle(Str("0.1")), 0.1f);
    // What formatting writes, parsing reads back.
    for (double d : {0.1, 1.0 / 3, 123456.789, -2.5e-10})
        EXPECT_EQ(ParseDouble(String::New(FormatFloating(d, false, u"R"))), d);

    // Outer spaces and letter case are ignored, but only the words true and false count, so "yes"
    // is malformed.
    EXPECT_TRUE(ParseBoolean(Str(" true ")));
    EXPECT_FALSE(ParseBoolean(Str("FALSE")));
    EXPECT_THROW(ParseBoolean(Str("yes")), FormatException::Throwable);
}

}  // namespace FormatTestsFile
