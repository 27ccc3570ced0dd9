#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/Word.h"

// This file's own names: its test program compiles as one unit.
namespace WordTestsFile
{

namespace
{
    std::string S(const core::string& s) { return std::string(s.c_str(), s.size()); }
}

TEST(FormatBytes, UnitBoundaries)
{
    struct Case
    {
        int64_t bytes;
        const char* text;
    };
    const Case cases[] = {
        {-1, "Unknown"},
        {0, "0 B"},
        {511, "511 B"},
        {512, "0.5 KB"},
        {524287, "512.0 KB"},
        {524288, "0.5 MB"},
        {1048575, "1.0 MB"},  // 1023 / 1024.0 after the integer division
        {536870911, "512.0 MB"},
        {536870912, "0.50 GB"},
        {INT64_C(5368709120), "5.00 GB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, S(FormatBytes(c.bytes))) << c.bytes;

    EXPECT_EQ(kMemString, FormatBytes(-5).get_memory_label());
    EXPECT_EQ(kMemTempAlloc, FormatBytes(5).get_memory_label());
}

TEST(NumberToString, PrintfConversions)
{
    EXPECT_EQ("-2147483648", S(IntToString(INT32_MIN)));
    EXPECT_EQ("4294967295", S(UnsignedToString(UINT32_MAX)));
    EXPECT_EQ("-9223372036854775808", S(Int64ToString(INT64_MIN)));
    EXPECT_EQ("18446744073709551615", S(UInt64ToString(UINT64_MAX)));
    EXPECT_EQ("1.500000", S(DoubleToString(1.5)));
    EXPECT_EQ(309u + 7u, DoubleToString(1.7976931348623157e308).size());  // no silent cut
}

TEST(StringToNumber, IntegersSkipWhiteSpaceTakeOneSignAndStopAtNonDigit)
{
    struct Case
    {
        const char* text;
        int32_t asInt;
        uint32_t asUInt;
        int64_t asInt64;
        uint64_t asUInt64;
    };
    const Case cases[] = {
        {"\t-42x", -42, 0, -42, 0},
        {" \n\v\f\r+17", 17, 17, 17, 17},
        {"  \t ", 0, 0, 0, 0},
        {"", 0, 0, 0, 0},
        {"-", 0, 0, 0, 0},
        {"--5", 0, 0, 0, 0},
        {"abc", 0, 0, 0, 0},
        {"12 34", 12, 12, 12, 12},
        {"4294967297", 1, 1, 4294967297LL, 4294967297ULL},  // wraps, no overflow check
        {"9223372036854775808", 0, 0, INT64_MIN, 9223372036854775808ULL},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.asInt, StringToInt(c.text)) << c.text;
        EXPECT_EQ(c.asUInt, StringToUInt(c.text)) << c.text;
        EXPECT_EQ(c.asInt64, StringToInt64(c.text)) << c.text;
        EXPECT_EQ(c.asUInt64, StringToUInt64(c.text)) << c.text;
    }
    // A view is not read past its length.
    EXPECT_EQ(12, StringToInt(StringRef("1234", 2)));
}

TEST(StringToNumber, FloatSimpleHasNoExponentAndCountsWhatItTakes)
{
    struct Case
    {
        const char* text;
        float value;
        size_t consumed;
    };
    const Case cases[] = {
        {"-1.5e3", -1.5f, 4},
        {"+2.25", 2.25f, 5},
        {"3.", 3.0f, 2},
        {".5", 0.5f, 2},
        {" 1", 0.0f, 0},  // no white-space skipping
        {"", 0.0f, 0},
        {"-", 0.0f, 1},
        {"100", 100.0f, 3},
    };
    for (const Case& c : cases)
    {
        size_t consumed = 99;
        EXPECT_FLOAT_EQ(c.value, StringToFloatSimple(c.text, &consumed)) << c.text;
        EXPECT_EQ(c.consumed, consumed) << c.text;
    }
    EXPECT_FLOAT_EQ(7.0f, StringToFloatSimple("7"));
}

TEST(SplitString, PiecesLimitsAndViews)
{
    struct Case
    {
        const char* text;
        int maxParts;
        std::vector<std::string> pieces;
    };
    const Case cases[] = {
        {",a,,b,", 0, {"a", "b"}},
        {"a,b,c", 2, {"a", "b,c"}},
        {"a,,b,,c", 2, {"a", "b,,c"}},
        {"a,b,c", 3, {"a", "b", "c"}},
        {"a,b,c", 10, {"a", "b", "c"}},
        {"a,b,c", 1, {"a,b,c"}},
        {",a,b", 1, {",a,b"}},
        {"a,b,c", -1, {"a", "b", "c"}},
        {"", 0, {}},
        {",,,", 0, {}},
        {"tail", 0, {"tail"}},
    };
    for (const Case& c : cases)
    {
        std::vector<core::string> out;
        out.emplace_back("kept");  // pieces are appended
        SplitString(c.text, ',', out, c.maxParts);
        ASSERT_EQ(c.pieces.size() + 1, out.size()) << c.text << " max " << c.maxParts;
        EXPECT_EQ("kept", S(out[0]));
        for (size_t i = 0; i < c.pieces.size(); ++i)
        {
            EXPECT_EQ(c.pieces[i], S(out[i + 1])) << c.text;
            EXPECT_EQ(kMemString, out[i + 1].get_memory_label());
        }

        std::vector<StringRef> refs;
        SplitStringToRefs(c.text, ',', refs, c.maxParts);
        ASSERT_EQ(c.pieces.size(), refs.size()) << c.text;
        for (size_t i = 0; i < c.pieces.size(); ++i)
        {
            EXPECT_EQ(c.pieces[i], std::string(refs[i].data, refs[i].length));
            EXPECT_GE(refs[i].data, c.text);  // views into the source
        }
    }
}

TEST(HexText, RoundTripsAndAcceptsBothCases)
{
    const uint8_t bytes[] = {0x00, 0x7f, 0xab, 0xff, 0x10};
    char hex[10];
    BytesToHexString(bytes, 5, hex);
    EXPECT_EQ("007fabff10", std::string(hex, 10));

    uint8_t lower[5], upper[5];
    HexStringToBytes("007fabff10", 5, lower);
    HexStringToBytes("007FABFF10", 5, upper);
    EXPECT_EQ(0, std::memcmp(bytes, lower, 5));
    EXPECT_EQ(0, std::memcmp(bytes, upper, 5));
}

TEST(HexText, HashAndGUIDForms)
{
    Hash128 h;
    for (int i = 0; i < 16; ++i)
        h.hashData.bytes[i] = static_cast<uint8_t>(i * 17);
    EXPECT_EQ("00112233445566778899aabbccddeeff", S(Hash128ToString(h)));

    // Each word as 8 digits, lowest nibble first.
    const uint32_t guid[4] = {0x12345678u, 0x0000000Fu, 0xA0000000u, 0u};
    EXPECT_EQ("87654321f00000000000000a00000000", S(GUIDToString(guid)));
}

TEST(CStrings, PrefixSuffixAndCompares)
{
    EXPECT_TRUE(BeginsWith("texture", "tex"));
    EXPECT_TRUE(BeginsWith("texture", ""));
    EXPECT_FALSE(BeginsWith("te", "tex"));
    EXPECT_TRUE(BeginsWithCaseInsensitive("TeXture", "tEx"));

    EXPECT_TRUE(EndsWith("file.png", 8, ".png", 4));
    EXPECT_FALSE(EndsWith("png", 3, ".png", 4));
    EXPECT_TRUE(EndsWithCaseInsensitive("FILE.PNG", 8, ".png", 4));
    EXPECT_FALSE(EndsWithCaseInsensitive("file.jpg", 8, ".png", 4));

    EXPECT_EQ(0, StrCmp("abc", "abc"));
    EXPECT_LT(StrCmp("abc", "abd"), 0);
    EXPECT_GT(StrCmp("\xC3", "a"), 0);  // unsigned bytes
    EXPECT_LT(StrCmp("ab", "abc"), 0);
    EXPECT_EQ(0, StrICmp("BatchMode", "batchmode"));
    EXPECT_NE(0, StrICmp("batch", "batchmode"));

    EXPECT_EQ(0, StrNCmp("abcX", "abcY", 3));
    EXPECT_NE(0, StrNCmp("abcX", "abcY", 4));
    EXPECT_EQ(0, StrNCmp("ab", "ab", 10));
    EXPECT_LT(StrNCmp("ab", "abc", 10), 0);
}

TEST(CStrings, SearchCopyAndClassify)
{
    const char* text = "hello world";
    EXPECT_EQ(text + 6, StrStr(text, "world"));
    EXPECT_EQ(text, StrNStr(text, "", 0));
    EXPECT_EQ(nullptr, StrNStr(text, "hello", 4));
    EXPECT_EQ(text, StrNStr(text, "hello", 5));
    EXPECT_EQ(nullptr, StrNStr(text, "world", 10));
    EXPECT_EQ(text + 6, StrNStr(text, "world", 11));
    EXPECT_EQ(nullptr, StrNStr("a\0b", "b", 3));  // stops at the terminator

    char dest[4];
    CopyStringTruncated(dest, "abcdef", sizeof(dest), 6);
    EXPECT_STREQ("abc", dest);
    CopyStringTruncated(dest, "abcdef", sizeof(dest), 2);
    EXPECT_STREQ("ab", dest);

    EXPECT_TRUE(HasURLScheme(core::string("https://example")));
    EXPECT_TRUE(HasURLScheme(core::string("file:///tmp")));
    EXPECT_FALSE(HasURLScheme(core::string("://x")));
    EXPECT_FALSE(HasURLScheme(core::string("c:\\path")));
    EXPECT_FALSE(HasURLScheme(core::string("ht1tp://x")));

    const uint16_t ascii[] = {'a', 127};
    const uint16_t wide[] = {'a', 128};
    EXPECT_TRUE(IsASCII(ascii, 2));
    EXPECT_FALSE(IsASCII(wide, 2));
    EXPECT_TRUE(IsASCII(wide, 1));
}

}  // namespace WordTestsFile
