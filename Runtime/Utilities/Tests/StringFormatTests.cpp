/*
 * Checks printf-style formatting into engine strings and the expansion of numbered placeholders.
 * The formatting functions cut long results at fixed limits and differ in that limit and in the
 * memory label of the result. Placeholder expansion takes a list of text arguments ended by a null
 * pointer and does not cut at the size of its stack buffer.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/Utilities/StringFormat.h"

// This file's own names: its test program compiles as one unit.
namespace StringFormatTestsFile
{

namespace
{
    std::string S(const core::string& s) { return std::string(s.c_str(), s.size()); }
}

TEST(FormatString, FormatsAndCutsAt10239Characters)
{
    EXPECT_EQ("a 1 b", S(FormatString("%s %d %c", "a", 1, 'b')));
    EXPECT_EQ(kMemString, FormatString("x").get_memory_label());

    std::string longText(12000, 'q');
    core::string cut = FormatString("%s", longText.c_str());
    EXPECT_EQ(10239u, cut.size());
    EXPECT_EQ(longText.substr(0, 10239), S(cut));
}

TEST(FormatTempString, LabelsAndLimit)
{
    core::string s = FormatTempString("%d", 42);
    EXPECT_EQ("42", S(s));
    EXPECT_EQ(kMemTempAlloc, s.get_memory_label());

    core::string empty = FormatTempString("%s", "");
    EXPECT_TRUE(empty.empty());
    // An empty result carries the ordinary string label and not the temporary one.
    EXPECT_EQ(kMemString, empty.get_memory_label());

    std::string longText(12000, 'q');
    // The limit here is one character more than the 10239 of FormatString.
    EXPECT_EQ(10240u, FormatTempString("%s", longText.c_str()).size());
}

TEST(SnprintfBounded, TerminatesAndReportsTheSmallerLength)
{
    char buf[8];
    std::memset(buf, 'z', sizeof(buf));
    // Reports the smaller of the full length and the buffer size, here min(10, 8) = 8, although
    // only 7 characters and the terminator fit. A result equal to the buffer size therefore means
    // the text was cut.
    EXPECT_EQ(8, SnprintfBounded(buf, sizeof(buf), "%s", "0123456789"));
    EXPECT_STREQ("0123456", buf);
    EXPECT_EQ(3, SnprintfBounded(buf, sizeof(buf), "%d", 123));
    EXPECT_STREQ("123", buf);
}

TEST(FormatPlaceholders, ExpansionRules)
{
    struct Case
    {
        const char* message;
        const char* expected;
    };
    // One argument, "A".
    const Case oneArgument[] = {
        {"x{0}y", "xAy"},
        {"{1}", "{1}"},               // no such argument: copied literally
        {"<{a}>", "<>"},              // a letter: dropped up to the brace
        {"{{0}}", "{0}"},             // doubled braces
        {"{05}", "A"},                // only the first digit counts
        {"a}b", "a}b"},
        {"x{0", "xA"},                // ends before the closing brace
        {"x{7", "x"},
        {"{0}{0}", "AA"},
    };
    // The closing nullptr ends the argument list and every call needs it, since the function has
    // no other way to know the count.
    for (const Case& c : oneArgument)
        EXPECT_EQ(c.expected, S(FormatPlaceholders(c.message, "A", nullptr))) << c.message;

    EXPECT_EQ("{0} {{x}}", S(FormatPlaceholders("{0} {{x}}", nullptr)));  // no arguments: unchanged
    // One digit reaches ten arguments at most: {9} gives "j", and "k" cannot be named.
    EXPECT_EQ("b-a-j", S(FormatPlaceholders("{1}-{0}-{9}", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", nullptr)));
    // The first null ends the list, so "ignored" is not seen and {2} stays as literal text.
    EXPECT_EQ("a{2}", S(FormatPlaceholders("{0}{2}", "a", nullptr, "ignored", nullptr)));
}

TEST(FormatPlaceholders, LargeOutputLeavesTheStackBuffer)
{
    std::string big(5000, 'w');
    core::string s = FormatPlaceholders("[{0}|{0}]", big.c_str(), nullptr);
    EXPECT_EQ("[" + big + "|" + big + "]", S(s));
}

}  // namespace StringFormatTestsFile
