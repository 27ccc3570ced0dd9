/*
 * Runs the regex class over short inputs and compares what comes back as UTF-8 text. Two local
 * helpers turn C strings into runtime strings, call the static Replace and Split, and convert the
 * results back, so the tests can compare plain std::string values. Replacement syntax comes first,
 * then matches, groups, options and splitting, and last the exceptions for a bad pattern and null
 * arguments.
 */
#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/Regex.h"

// This file's own names: its test program compiles as one unit.
namespace RegexTestsFile
{

using mrt::Str;
using mrt::Text::RegularExpressions::Regex;
using mrt::Text::RegularExpressions::RegexOptions;

namespace
{
    std::string Replace(const char* input, const char* pattern, const char* with)
    {
        return Regex::Replace(Str(input), Str(pattern), Str(with))->ToUtf8();
    }
    std::vector<std::string> Split(const char* input, const char* pattern)
    {
        std::vector<std::string> out;
        mrt::Ref<mrt::Array<mrt::Ref<mrt::String>>> parts = Regex::Split(Str(input), Str(pattern));
        for (int32_t i = 0; i < parts->Length(); ++i)
            out.push_back((*parts)[i]->ToUtf8());
        return out;
    }
}

TEST(Regex, ReplaceSubstitutesGroupsAndHandlesEmptyMatches)
{
    // The pattern "a*" matches "aaa" twice, first the three letters and then nothing at the end,
    // hence "xx". An empty pattern matches before each character and at the end, but not between
    // the two UTF-16 halves of U+1F600. "$9" names a group the pattern lacks, so it stays as text,
    // and the braces in "${1}0" keep the 0 out of the group number.
    const struct
    {
        const char* input;
        const char* pattern;
        const char* with;
        const char* expected;
    } cases[] = {
        {"a  b\t\tc", "\\s+", " ", "a b c"},
        {"john smith", "(\\w+) (\\w+)", "$2, $1", "smith, john"},
        {"x1y", "(\\d)", "${1}0", "x10y"},
        {"ab", "b", "$$", "a$"},
        {"ab", "b", "[$&]", "a[b]"},
        {"ab", "b", "$9", "a$9"},
        {"abc", "", "-", "-a-b-c-"},
        {"aaa", "a*", "x", "xx"},
        {"\u00e9t\u00e9", "\\w+", "w", "w"},
        {"\U0001F600", "", "-", "-\U0001F600-"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Replace(c.input, c.pattern, c.with), c.expected) << c.input << " / " << c.pattern;
}

TEST(Regex, MatchSplitAndOptions)
{
    mrt::Ref<Regex> r = mrt::New<Regex>(Str("(b+)(x)?"));
    mrt::Ref<mrt::Text::RegularExpressions::Match> m = r->Match(Str("aabbbc"));
    ASSERT_TRUE(m->get_Success());
    EXPECT_EQ(m->get_Index(), 2);
    EXPECT_EQ(m->get_Length(), 3);
    EXPECT_EQ(m->Group(1)->ToUtf8(), "bbb");
    EXPECT_EQ(m->Group(2)->ToUtf8(), "") << "an unmatched group is empty";
    EXPECT_FALSE(r->Match(Str("ccc"))->get_Success());
    // A failed match is still an object with an empty value, so callers can read it without a null
    // check.
    EXPECT_EQ(r->Match(Str("ccc"))->get_Value()->Length(), 0);
    EXPECT_TRUE(mrt::New<Regex>(Str("ABC"), RegexOptions::IgnoreCase)->IsMatch(Str("xabcx")));
    EXPECT_FALSE(Regex::IsMatch(Str("xabcx"), Str("ABC")));
    // The empty text between the two semicolons counts as a part, so three separators give four
    // parts.
    EXPECT_EQ(Split("a,b;;c", "[,;]"), (std::vector<std::string>{"a", "b", "", "c"}));
    EXPECT_EQ(Split("abc", "x"), (std::vector<std::string>{"abc"}));
}

TEST(Regex, BadPatternsAndArgumentsAreRefused)
{
    EXPECT_THROW(mrt::New<Regex>(Str("(a")), mrt::ArgumentException::Throwable);
    EXPECT_THROW(mrt::New<Regex>(nullptr), mrt::ArgumentNullException::Throwable);
    EXPECT_THROW(Regex::IsMatch(nullptr, Str("a")), mrt::ArgumentNullException::Throwable);
    // Text with a lone surrogate is still searched.
    const char16_t lone[] = {u'a', 0xD800, u'b', 0};
    // The view is built from a pointer, so the closing 0 ends the text and is not part of it.
    EXPECT_TRUE(Regex::IsMatch(Str(std::u16string_view(lone)), Str("b")));
}

}  // namespace RegexTestsFile
