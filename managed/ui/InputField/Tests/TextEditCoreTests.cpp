/*
 * Calls the editing core's free functions directly, with literal strings and indices, so no field,
 * fixture or running engine world is set up. The cases sit on the edges: dropped characters,
 * indices outside the text, reversed ranges and a full text.
 */
#include <gtest/gtest.h>

#include "managed/ui/InputField/TextEditCore.h"

// The parts of the shared editing core that the two fields set apart: the
// line rules of a typed character in both one-line modes, and the range and
// word reads at the text's edges.
namespace TextEditCoreTestsFile
{
    namespace Core = VezozEngine::UI::TextEditCore;

    // Turns the in-place change into a return value, with the keep-or-drop answer in typed. For a
    // dropped character the returned value is just the one passed in, so callers check typed
    // alone.
    char16_t Mapped(char16_t c, bool multiLine, bool oneLineTypesEndOfText, bool& typed)
    {
        Core::KeyRules rules;
        rules.multiLine = multiLine;
        rules.oneLineTypesEndOfText = oneLineTypesEndOfText;
        typed = Core::MapTypedLineCharacter(c, rules);
        return c;
    }

    TEST(TextEditCore, MultiLineTypesReturnAndEndOfTextAsLineFeeds)
    {
        bool typed = false;
        EXPECT_EQ(Mapped(u'\r', true, false, typed), u'\n');
        EXPECT_TRUE(typed);
        EXPECT_EQ(Mapped(3, true, false, typed), u'\n');
        EXPECT_TRUE(typed);
        EXPECT_EQ(Mapped(u'\t', true, false, typed), u'\t');
        EXPECT_TRUE(typed);
    }

    TEST(TextEditCore, OneLineDropsLineCharactersAndEndOfTextOnlyWhenAsked)
    {
        bool typed = true;
        // The end-of-text flag is on here to show that it does not let the other line characters
        // through.
        for (char16_t c : {u'\t', u'\r', u'\n'})
        {
            Mapped(c, false, true, typed);
            EXPECT_FALSE(typed);
        }
        Mapped(3, false, false, typed);
        EXPECT_FALSE(typed);
        EXPECT_EQ(Mapped(3, false, true, typed), u'\n');
        EXPECT_TRUE(typed);
        EXPECT_EQ(Mapped(u'a', false, false, typed), u'a');
        EXPECT_TRUE(typed);
    }

    TEST(TextEditCore, WordStartsStopAfterASeparatorAndAtTheEnds)
    {
        const std::u16string_view separators = u" .,\t\r\n";
        const std::u16string_view text = u"one two.three";
        // The separators in this text are at 3 and 7 and its length is 13. From 0 the search
        // begins at 1, finds 3 and stops at 4; from 12 nothing is left to search, so the answer is
        // 13.
        EXPECT_EQ(Core::NextWordStart(text, 0, separators), 4);
        EXPECT_EQ(Core::NextWordStart(text, 4, separators), 8);
        EXPECT_EQ(Core::NextWordStart(text, 12, separators), 13);
        EXPECT_EQ(Core::PreviousWordStart(text, 13, separators), 8);
        // From 5 the search runs back from 3 and finds the space there, giving 4; from 4 it runs
        // back from 2, finds none and gives 0.
        EXPECT_EQ(Core::PreviousWordStart(text, 5, separators), 4);
        EXPECT_EQ(Core::PreviousWordStart(text, 4, separators), 0);
        EXPECT_EQ(Core::PreviousWordStart(u"", 3, separators), 0);
    }

    TEST(TextEditCore, RangesAreClampedAndTakenInEitherOrder)
    {
        const mrt::Ref<mrt::String> text = mrt::Str("abcdef");
        EXPECT_EQ(mrt::ViewOf(Core::RangeText(text, 4, 1)), u"bcd");
        EXPECT_EQ(mrt::ViewOf(Core::RangeText(text, -3, 99)), u"abcdef");
        // The ends 5 and 2 are put in order, so "cde" goes and "abf" stays.
        EXPECT_EQ(mrt::ViewOf(Core::RemoveRange(text, 5, 2)), u"abf");
        mrt::Ref<mrt::String> edited = text;
        EXPECT_TRUE(Core::InsertCharacter(edited, 99, u'g', 0));
        EXPECT_EQ(mrt::ViewOf(edited), u"abcdefg");
        // The text now holds seven characters, which equals the limit, so the insert is refused.
        EXPECT_FALSE(Core::InsertCharacter(edited, 0, u'x', 7));
        EXPECT_EQ(mrt::ViewOf(edited), u"abcdefg");
    }
}
