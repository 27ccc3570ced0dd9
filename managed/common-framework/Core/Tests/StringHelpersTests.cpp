/*
 * Checks the string helpers on plain values, with no scene or fixture. Results are compared as
 * UTF-8 or UTF-16 text, and malformed input is covered next to the normal cases, because some of
 * it is passed through and some of it throws.
 */
#include "managed/common-framework/Core/StringHelpers.h"
#include "managed/common-framework/Core/Tests/CoreTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace StringHelpersTestsFile
{

using TallowinCommonCore::StringHelpers;

namespace
{
    // Null becomes a visible marker, so an unexpected null fails the comparison with a readable
    // message and is not dereferenced.
    std::string Utf8(const mrt::Ref<mrt::String>& s) { return s ? s->ToUtf8() : "<null>"; }
}

TEST(StringHelpers, EmptinessTests)
{
    EXPECT_TRUE(StringHelpers::IsNullOrWhiteSpace(nullptr));
    EXPECT_TRUE(StringHelpers::IsNullOrWhiteSpace(mrt::Str("")));
    EXPECT_TRUE(StringHelpers::IsNullOrWhiteSpace(mrt::Str("   ")));
    EXPECT_TRUE(StringHelpers::IsNullOrWhiteSpace(mrt::Str(" \t\n")));
    EXPECT_FALSE(StringHelpers::IsNullOrWhiteSpace(mrt::Str("a")));
    // IsNotEmpty accepts blanks, so it is not the opposite of IsNullOrWhiteSpace: three spaces
    // satisfy both.
    EXPECT_TRUE(StringHelpers::IsNotEmpty(mrt::Str("   ")));
    EXPECT_FALSE(StringHelpers::IsNotEmpty(mrt::Str("")));
    EXPECT_FALSE(StringHelpers::IsNotEmpty(nullptr));
}

TEST(StringHelpers, HexCharacterReferences)
{
    // A reference that does not parse loses just its "&#x" and keeps the rest, as with zz, no
    // digits at all, or nine digits, which overflow 32 bits. A value that parses is cut to one
    // UTF-16 unit: 0x1F600 becomes 0xF600, which is EF 98 80 in UTF-8.
    const struct
    {
        const char* in;
        const char* out;
    } cases[] = {
        {"&#x41;B", "AB"},
        {"&#xzz;B", "zz;B"},
        {"plain", "plain"},
        {"a&#x42;&#x43;c", "aBCc"},
        {"&#x;x", ";x"},
        {"&#x1F600;", "\xEF\x98\x80"}, // the low 16 bits only
        {"&#x123456789;x", "123456789;x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8(StringHelpers::DecodeHexCharacterReferences(mrt::Str(c.in))), c.out) << c.in;
    // Without a closing semicolon the end of the reference cannot be found, and the call throws.
    EXPECT_THROW(StringHelpers::DecodeHexCharacterReferences(mrt::Str("&#x41")), mrt::ArgumentOutOfRangeException::Throwable);
    EXPECT_THROW(StringHelpers::DecodeHexCharacterReferences(nullptr), mrt::NullReferenceException::Throwable);
}

TEST(StringHelpers, ReencodingKeepsWellFormedTextAndReplacesLoneSurrogates)
{
    EXPECT_EQ(std::u16string(StringHelpers::ReencodeAsUtf8(mrt::Str(u"h\u00e9 \U0001F600"))->View()), u"h\u00e9 \U0001F600");
    // The trailing 0 is needed because the view is built from a bare pointer and measures its
    // length up to the terminator.
    const char16_t lone[] = {u'a', 0xD800, u'b', 0};
    EXPECT_EQ(std::u16string(StringHelpers::ReencodeAsUtf8(mrt::Str(std::u16string_view(lone)))->View()), u"a\uFFFDb");
}

TEST(StringHelpers, SplitWordsAtRunsOfWhiteSpace)
{
    mrt::Ref<mrt::List<mrt::Ref<mrt::String>>> words = StringHelpers::SplitWords(mrt::Str("  one \t two\n\nthree  "));
    ASSERT_EQ(words->Count(), 3);
    EXPECT_EQ(Utf8((*words)[0]), "one");
    EXPECT_EQ(Utf8((*words)[1]), "two");
    EXPECT_EQ(Utf8((*words)[2]), "three");
}

TEST(StringHelpers, FormatSecondsShowsTheTimeOfDay)
{
    EXPECT_EQ(Utf8(StringHelpers::FormatSeconds(mrt::Str("mm:ss"), 125.0f)), "02:05");
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds; minutes do not run past 59 to take in the
    // missing hour.
    EXPECT_EQ(Utf8(StringHelpers::FormatSeconds(mrt::Str("mm:ss"), 3725.0f)), "02:05") << "the hour is not in the format";
    EXPECT_EQ(Utf8(StringHelpers::FormatSeconds(mrt::Str("HH:mm:ss"), 3725.0f)), "01:02:05");
    EXPECT_THROW(StringHelpers::FormatSeconds(mrt::Str("mm:ss"), -1.0f), mrt::ArgumentOutOfRangeException::Throwable);
    EXPECT_THROW(StringHelpers::FormatSeconds(mrt::Str("Q"), 1.0f), mrt::FormatException::Throwable);
}

}  // namespace StringHelpersTestsFile
