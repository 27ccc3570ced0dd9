/*
 * Checks text formatting from the placeholder parser down to the integer conversions it uses.
 * Expected strings pin what happens to valid placeholders, to malformed ones, which are copied
 * through as text, and to named arguments, which also keep their position. The last test writes
 * integers straight into a block buffer.
 */
#include <gtest/gtest.h>

#include "Runtime/Utilities/FormatText.h"
#include "Runtime/Utilities/BlockBuffer.h"

TEST(FormatText, PlaceholdersBracesAndAlignment)
{
    EXPECT_STREQ(FormatText("{0}.{1} {2}", "Job", "Worker", 3).c_str(), "Job.Worker 3");
    // Each row is formatted with 42 as the only argument, so "{5}" has no match and stays as
    // written. In "{0,7:F2}" the spec is applied first: "42.00" has five characters, so two spaces
    // fill the width of 7. A width below the text's length, as in "{0,1}", cuts nothing off.
    struct { const char* format; const char* expected; } cases[] = {
        {"{{0}}", "{0}"},
        {"{5}", "{5}"},
        {"{0,5}", "   42"},
        {"{0,-5}|", "42   |"},
        {"a}b", "a}b"},
        {"a}}b", "a}b"},
        {"open { here", "open { here"},
        {"{0:D5}", "00042"},
        {"{0,7:F2}", "  42.00"},
        {"{x}", "{x}"},
        {"{0,1}", "42"},
        {"{0", "{0"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(FormatText(c.format, 42).c_str(), c.expected) << c.format;
    EXPECT_STREQ(FormatText("no arguments {0}").c_str(), "no arguments {0}");
}

TEST(FormatText, NamedArguments)
{
    FormatNamed<const char*> queue{"queue", "Jobs"};
    FormatNamed<int32_t> index{"index", 7};
    // The index argument is reached twice, by name as "007" and by its position 1 as "7".
    EXPECT_STREQ(FormatText("{queue}:{index:D3} {1}", queue, index).c_str(), "Jobs:007 7");
    EXPECT_STREQ(FormatText("{other}", queue).c_str(), "{other}");
    // Unnamed arguments are never matched by name.
    EXPECT_STREQ(FormatText("{queue}", "queue").c_str(), "{queue}");

    core::string out("> ");
    FormatNamed<int32_t> n{"n", 5};
    // The list holds pointers to the arguments, not copies, so n has to outlive the append call.
    const void* values[] = {&n};
    static const FormatArgumentInfo infos[] = {{&FormatNamedIntegerArgument, "int"}};
    static const FormatArgumentDescriptor descriptor{1, 1, infos};
    // Appending keeps the "> " already in the string.
    FormatTextAppend(out, "{n:X}", FormatArgumentList{&descriptor, values});
    EXPECT_STREQ(out.c_str(), "> 05");
}

TEST(FormatText, IntegerSpecs)
{
    // Hex output is filled to whole bytes, so 5 gives "05" and 256 gives "0100". Rounding can
    // carry into the exponent: 999 with "e1" is 9.99e2, which becomes 1.0e+003. An unknown spec
    // such as "Q" gives plain digits.
    struct { int32_t value; const char* spec; const char* expected; } cases[] = {
        {255, "X", "FF"}, {255, "x4", "00ff"}, {5, "X", "05"}, {256, "X", "0100"}, {0, "X", "00"},
        {42, "D5", "00042"}, {42, "F2", "42.00"}, {-7, "D3", "-007"}, {42, "F", "42"}, {42, "d", "42"},
        {123456, "E2", "1.23E+005"}, {125, "E1", "1.3E+002"}, {999, "e1", "1.0e+003"}, {7, "E", "7.000000E+000"},
        {2000000000, "", "2000000000"}, {12345, "G3", "1.235E+04"}, {12345, "g3", "1.235e+04"}, {123, "G3", "123"}, {1234, "G3", "1.234E+03"},
        {-2147483647 - 1, "", "-2147483648"}, {-255, "X", "-FF"}, {3, "Q", "3"},
    };
    for (const auto& c : cases)
    {
        core::string out;
        FormatInteger(out, c.value, c.spec, std::strlen(c.spec));
        EXPECT_STREQ(out.c_str(), c.expected) << c.value << " " << c.spec;
    }
}

TEST(FormatText, NumbersAppendedToBlockBuffers)
{
    BlockBuffer buffer(4, kMemTempAlloc);
    // Written as a subtraction because 2147483648 does not fit an int, so the lowest value has no
    // direct literal.
    AppendIntToString(buffer, -2147483647 - 1);
    BlockBuffer::Append(buffer, " ", 1);
    AppendUnsignedToString(buffer, 4294967295u);
    EXPECT_STREQ(BlockBuffer::ToString(buffer).c_str(), "-2147483648 4294967295");
}
