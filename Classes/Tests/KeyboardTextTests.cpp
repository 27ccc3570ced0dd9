/*
 * Checks the editing rules of an on-screen keyboard's text, counted in UTF-16 units: how a change
 * is fitted to a limit, how emoji are refused and how UTF-8 input is decoded. The change tests
 * hand KeyboardShouldChangeText a text, a range and a replacement, then look at its answer and,
 * for the limit, at the text it leaves behind.
 */
#include "Classes/UI/KeyboardText.h"

#include <gtest/gtest.h>

#include <string>

// This file's own names: its test program compiles as one unit.
namespace KeyboardTextTestsFile
{

// On yes the text stays untouched; on no it may already hold the part that fits. Pasting xyz over
// bc in abcde with limit 5: three units remain outside the range, so two fit and the text becomes
// axyde. A range outside the text is refused without a change, and limit 0 means none.
TEST(KeyboardText, TheLimitAppliesWhatFitsAndAnswersNo)
{
    struct Case
    {
        const char* name;
        std::u16string text;
        size_t location, length;
        std::u16string replacement;
        int32_t limit;
        bool answer;
        std::u16string after;
    } cases[] = {
        {"typing four at the end of three", u"abc", 3, 0, u"defg", 5, false, u"abcde"},
        {"one more at the limit", u"abcde", 5, 0, u"f", 5, false, u"abcde"},
        {"pasting three over two at the limit", u"abcde", 1, 2, u"xyz", 5, false, u"axyde"},
        {"a change that fits", u"abc", 1, 1, u"xy", 5, true, u"abc"},
        {"no limit", u"abcdef", 6, 0, u"ghij", 0, true, u"abcdef"},
        {"shortening an over-long text", u"abcdefg", 0, 3, u"x", 5, true, u"abcdefg"},
        {"over the limit already: the range goes", u"abcdefg", 2, 1, u"xy", 5, false, u"abdefg"},
        {"half a pair never enters", u"abcd", 4, 0, u"\U0001F600", 5, false, u"abcd"},
        {"a range ending past the text", u"abc", 2, 2, u"x", 0, false, u"abc"},
        {"a range starting past the text", u"abc", 4, 0, u"x", 0, false, u"abc"},
    };
    for (Case& c : cases)
    {
        EXPECT_EQ(KeyboardShouldChangeText(c.text, c.location, c.length, c.replacement, c.limit), c.answer) << c.name;
        EXPECT_EQ(c.text, c.after) << c.name;
    }
}

// The text has two units and the limit is 10, so a refusal can only come from the emoji.
TEST(KeyboardText, EmojiAreRefusedWithinTheLimit)
{
    struct Case
    {
        std::u16string replacement;
        bool emoji;
    } cases[] = {
        {u"1\u20E3", true},     {u"1", false},          {u"\U0001F600", true},  {u"\u00A9", true},
        {u"\u2764\uFE0F", true}, {u"e\u0301", false},   {u"\U00010348", false}, {u"a\U0001F680b", true},
        {u"\u3299", true},      {u"\u3298", false},
    };
    for (const Case& c : cases)
    {
        std::u16string text = u"ab";
        EXPECT_EQ(ContainsEmoji(c.replacement), c.emoji) << (int)c.replacement[0];
        EXPECT_EQ(KeyboardShouldChangeText(text, 2, 0, c.replacement, 10), !c.emoji) << (int)c.replacement[0];
    }
    EXPECT_EQ(ComposedSequenceLength(u"1\u20E3x", 0), 2u);
    EXPECT_EQ(ComposedSequenceLength(u"\U0001F1EB\U0001F1F7", 0), 4u);
}

TEST(KeyboardText, MalformedUtf8BecomesTheReplacementCharacter)
{
    EXPECT_EQ(KeyboardTextFromUtf8("h\xC3\xA9"), u"h\u00E9");
    EXPECT_EQ(KeyboardTextFromUtf8("\xF0\x9F\x98\x80"), u"\U0001F600");
    EXPECT_EQ(KeyboardTextFromUtf8("a\xC3"), u"a\uFFFD");
    // A three-byte encoded surrogate yields one U+FFFD, while the overlong pair below yields one
    // per byte.
    EXPECT_EQ(KeyboardTextFromUtf8("\xED\xA0\x80z"), u"\uFFFDz");
    EXPECT_EQ(KeyboardTextFromUtf8("\xC0\xAF"), u"\uFFFD\uFFFD");
}

}  // namespace KeyboardTextTestsFile
