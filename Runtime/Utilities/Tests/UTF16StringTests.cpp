/*
 * Checks a UTF-16 string that either owns its buffer or borrows characters from elsewhere, as the
 * owns flag tells. Converting, copying and assigning give an owned buffer, while borrowing only
 * keeps the pointer. Empty text needs no buffer at all.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Utilities/UTF16String.h"

namespace
{
    std::vector<UTF16> Units(const UTF16String& s)
    {
        // An empty string has null text and length 0, which gives an empty range here.
        return std::vector<UTF16>(s.text, s.text + s.length);
    }
}

TEST(UTF16String, ConvertsUTF8AndOwnsTheBuffer)
{
    UTF16String s("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", kMemUTF16String);
    EXPECT_TRUE(s.owns);
    // Characters past U+FFFF become the one unit U+FFFD, not a surrogate pair.
    EXPECT_EQ((std::vector<UTF16>{'a', 0x00E9, 0x20AC, 0xFFFD}), Units(s));

    UTF16String empty("", kMemUTF16String);
    EXPECT_EQ(nullptr, empty.text);
    EXPECT_EQ(0, empty.length);
    EXPECT_FALSE(empty.owns);
}

TEST(UTF16String, InvalidUTF8LeavesAnEmptyText)
{
    const char* invalid[] = {
        "a\x80",             // stray continuation byte
        "\xC0\xAF",          // overlong
        "\xED\xA0\x80",      // surrogate code point
        "\xF4\x90\x80\x80",  // past U+10FFFF
    };
    for (const char* text : invalid)
    {
        UTF16String s(text, kMemUTF16String);
        // An error discards everything, even the valid "a" before the stray byte. A text that
        // merely ends too early keeps its beginning, as the next test shows.
        EXPECT_EQ(0, s.length) << text;
    }
}

TEST(UTF16String, ATextCutInsideACharacterKeepsWhatCameBefore)
{
    UTF16String cut("ab\xE2\x82", kMemUTF16String);
    EXPECT_EQ((std::vector<UTF16>{'a', 'b'}), Units(cut));
    UTF16String lead("\xC3", kMemUTF16String);
    EXPECT_EQ(0, lead.length);
}

TEST(UTF16String, CopiesAndAssignmentsOwnTheirOwnBuffers)
{
    UTF16String a("hello", kMemUTF16String);
    UTF16String b(a, kMemFont);
    EXPECT_NE(a.text, b.text);
    EXPECT_EQ(Units(a), Units(b));
    EXPECT_EQ(kMemFont, b.label);

    UTF16String c(kMemUTF16String);
    c = b;
    EXPECT_EQ(Units(a), Units(c));
    // Assignment copies the characters but not the label, so the new buffer still belongs to the
    // target's label.
    EXPECT_EQ(kMemUTF16String, c.label);  // keeps the target's label
    UTF16String& same = c;
    // Assigning a string to itself must not free the buffer before its characters are copied.
    c = same;
    EXPECT_EQ(Units(a), Units(c));

    c.CopyString("xy", 2);
    EXPECT_EQ((std::vector<UTF16>{'x', 'y'}), Units(c));
    c.CopyString("xy", 0);
    EXPECT_EQ(0, c.length);
}

TEST(UTF16String, BorrowedCharactersAreNotFreed)
{
    static const UTF16 managed[] = {'m', 'g', 'd'};
    UTF16String s("owned", kMemUTF16String);
    s.BorrowString(managed, 3);
    // The flag has to drop when an owning string starts to borrow, or the destructor would free
    // the static array.
    EXPECT_FALSE(s.owns);
    EXPECT_EQ(managed, s.text);
    EXPECT_EQ(3, s.length);

    s.BorrowString(nullptr, 0);
    EXPECT_EQ(nullptr, s.text);
    EXPECT_EQ(0, s.length);
}
