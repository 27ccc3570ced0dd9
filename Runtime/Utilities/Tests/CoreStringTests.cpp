/*
 * Checks core::string and its helpers, StringMap and StringVector. A string is in one of three
 * states: inline for up to 15 characters, in an owned heap block, or external, pointing at static
 * text it does not own. Many tests follow the moves between these states through is_inline,
 * owns_heap_block, is_external and the address from c_str. Others check that the memory label is
 * kept or chosen as expected, and that operations whose source lies inside the string itself still
 * give the right text.
 */
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/StringVector.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>

namespace
{
    // A 16-byte aligned address has its low four bits clear.
    bool IsAligned16(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 15) == 0; }

    // Static storage lets external strings point here for the whole run, and the single address
    // makes pointer comparisons meaningful.
    constexpr char kLongLiteral[] = "a literal that is longer than fifteen";
}

TEST(CoreString, StorageStatesFollowLength)
{
    core::string empty;
    EXPECT_TRUE(empty.is_inline());
    EXPECT_EQ(kMemString, empty.get_memory_label());
    EXPECT_EQ(0u, empty.size());
    EXPECT_STREQ("", empty.c_str());

    core::string fifteen("123456789012345", kMemTempAlloc);
    EXPECT_TRUE(fifteen.is_inline());
    EXPECT_EQ(15u, fifteen.capacity());
    EXPECT_EQ(kMemTempAlloc, fifteen.get_memory_label());

    // One character past the inline limit. Capacity leaves out the terminator, so a capacity of 16
    // still has a '\0' at index 16.
    core::string sixteen("1234567890123456", kMemUtility);
    EXPECT_TRUE(sixteen.owns_heap_block());
    EXPECT_EQ(16u, sixteen.capacity());
    EXPECT_TRUE(IsAligned16(sixteen.c_str()));
    EXPECT_EQ(kMemUtility, sixteen.get_memory_label());
    EXPECT_EQ('\0', sixteen.c_str()[16]);

    core::string external{core::StaticText("static text")};
    EXPECT_TRUE(external.is_external());
    EXPECT_EQ(11u, external.capacity());
    EXPECT_STREQ("static text", external.c_str());
}

// Characters appended one at a time through every storage state: inline up
// to 15, the move to the heap, growth at full capacity, and shared static
// text, which must be copied before its first change.
TEST(CoreString, AppendingCharactersCrossesEveryStorageState)
{
    core::string built(kMemUtility);
    std::string expected;
    for (int i = 0; i < 100; ++i)
    {
        const char c = static_cast<char>('a' + i % 26);
        // Alternates the two ways to append, so both meet the storage changes; the label must
        // survive them all.
        if (i % 2)
            built += c;
        else
            built.push_back(c);
        expected += c;
        ASSERT_EQ(expected.size(), built.size());
        ASSERT_STREQ(expected.c_str(), built.c_str()) << i;
        // At i = 14 the string holds 15 characters and is still inline; at i = 15 the sixteenth
        // moves it to the heap.
        ASSERT_EQ(i + 1 <= 15, built.is_inline()) << i;
    }
    EXPECT_EQ(kMemUtility, built.get_memory_label());

    static const char kShared[] = "shared";
    core::string external{core::StaticText::FromStaticStorage(kShared)};
    external += '!';
    EXPECT_STREQ("shared!", external.c_str());
    EXPECT_STREQ("shared", kShared);
    EXPECT_FALSE(external.is_external());
}

TEST(CoreString, ReserveMovesBetweenInlineAndHeapAndKeepsText)
{
    core::string s("short");
    s.Reserve(40);
    EXPECT_TRUE(s.owns_heap_block());
    EXPECT_EQ(40u, s.capacity());
    EXPECT_EQ(core::string("short"), s);
    // Ten characters fit the inline buffer, so the text goes back there and the capacity of 40 is
    // given up.
    s.Reserve(10);
    EXPECT_TRUE(s.is_inline());
    EXPECT_EQ(core::string("short"), s);

    // A request below the size never drops characters.
    core::string longer("twenty characters!!!");
    longer.Reserve(3);
    EXPECT_EQ(core::string("twenty characters!!!"), longer);
}

TEST(CoreString, AssignFromOwnTextMovesInPlace)
{
    core::string s("0123456789abcdefghij");
    const char* before = s.c_str();
    const size_t capacity = s.capacity();
    // Of 20 characters, 18 remain from offset 2, so asking for 100 gives 18. The unchanged address
    // and capacity show that the text was shifted within its own buffer.
    s.Assign(s.c_str() + 2, 100);  // length is limited to the current size
    EXPECT_EQ(before, s.c_str());
    EXPECT_EQ(capacity, s.capacity());
    EXPECT_EQ(core::string("23456789abcdefghij"), s);

    core::string inlineText("abcdef");
    inlineText.Assign(inlineText.c_str() + 2, 3);
    EXPECT_EQ(core::string("cde"), inlineText);
}

TEST(CoreString, AssignAllocatesExactlyAndNeverShrinks)
{
    core::string s;
    s = "a text of twenty-four ch";
    EXPECT_EQ(24u, s.capacity());
    // Four characters would fit inline, but the block of 24 is kept for later use.
    s = "tiny";
    EXPECT_TRUE(s.owns_heap_block());
    EXPECT_EQ(24u, s.capacity());
    EXPECT_EQ(core::string("tiny"), s);
}

TEST(CoreString, AppendToItselfDoublesText)
{
    struct Case { const char* text; const char* expected; };
    const Case cases[] = {
        { "abc", "abcabc" },                                         // stays inline
        { "0123456789", "01234567890123456789" },                     // inline to heap
        { "0123456789abcdefghij", "0123456789abcdefghij0123456789abcdefghij" },  // heap reallocates
    };
    for (const Case& c : cases)
    {
        core::string s(c.text);
        // The source is the string's own buffer. When growth moves the text, the source has to be
        // read before the old storage goes away.
        s.Append(s.c_str(), s.size());
        EXPECT_EQ(core::string(c.expected), s) << c.text;
        // Appends from the middle of the string: "abcabc" gains the "bc" at offset 1 and becomes
        // "abcabcbc".
        s.Append(s.c_str() + 1, 2);
        EXPECT_EQ(std::string(c.expected) + std::string(c.expected + 1, 2), std::string(s.c_str())) << c.text;
    }
}

TEST(CoreString, AppendGrowsGeometrically)
{
    core::string s("0123456789abcdef");  // capacity 16
    // The new capacity is the larger of twice the old one and the size needed: 17 characters give
    // 32, as 2 x 16 is more than enough.
    s.Append("x", 1);
    EXPECT_EQ(32u, s.capacity());
    s.Append(std::string(40, 'y').c_str(), 40);  // 57 fits in twice the capacity
    EXPECT_EQ(64u, s.capacity());
    s.Append(std::string(100, 'z').c_str(), 100);  // 157 is beyond twice: exact
    EXPECT_EQ(157u, s.capacity());
    EXPECT_EQ(157u, s.size());
}

TEST(CoreString, CopyOfExternalSharesUntilWritten)
{
    // The braces matter: with parentheses this line would declare a function taking a parameter
    // named kLongLiteral.
    core::string first{core::StaticText(kLongLiteral)};
    core::string copy;
    copy = first;
    EXPECT_TRUE(copy.is_external());
    EXPECT_EQ(first.c_str(), copy.c_str());

    // Writing through operator[] first gives the copy its own storage. The literal and the string
    // it was copied from keep their text.
    copy[0] = 'A';
    EXPECT_TRUE(copy.owns_heap_block());
    EXPECT_EQ('A', copy.c_str()[0]);
    EXPECT_EQ('a', kLongLiteral[0]);
    EXPECT_EQ(kLongLiteral, first.c_str());

    // Leaving the external state does not have to mean the heap: the six characters of the result
    // fit inline.
    core::string shortCopy{core::StaticText("short")};
    shortCopy += "!";
    EXPECT_TRUE(shortCopy.is_inline());
    EXPECT_EQ(core::string("short!"), shortCopy);
}

TEST(CoreString, ExternalTextFromStaticTable)
{
    static const char* const kTable[] = { "first entry", "second entry" };
    for (const char* entry : kTable)
    {
        core::string s(core::StaticText::FromStaticStorage(entry));
        EXPECT_TRUE(s.is_external());
        // Both sides are const char*, so EXPECT_EQ compares addresses and proves that no copy was
        // made.
        EXPECT_EQ(entry, s.c_str());
    }
}

TEST(CoreString, LessIsUnsignedBytewise)
{
    struct Case { const char* a; const char* b; bool less; };
    const Case cases[] = {
        { "ab", "abc", true },
        { "abc", "ab", false },
        { "z", "\xC3\xA9", true },
        { "\xC3\xA9", "z", false },
        { "abc", "abc", false },
        { "", "a", true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.less, core::string::Less(core::string(c.a), core::string(c.b))) << c.a << " < " << c.b;
}

TEST(CoreString, CompareModes)
{
    struct Case { const char* s; const char* cstr; int mode; int sign; };
    const Case cases[] = {
        { "abc", "abc", 0, 0 },
        { "abc", "abd", 0, -1 },
        { "ABC", "abc", 0, -1 },
        { "ABC", "abc", 1, 0 },
        { "ab", "abc", 0, -1 },
        { "abc", "ab", 0, 1 },
    };
    for (const Case& c : cases)
    {
        const int r = core::string::Compare(core::string(c.s), c.cstr, c.mode);
        // Reduces the result to -1, 0 or 1, as the size of a nonzero result is not part of what is
        // checked.
        EXPECT_EQ(c.sign, (r > 0) - (r < 0)) << c.s << " vs " << c.cstr;
        const int r2 = core::string::CompareString(core::string(c.s), core::string(c.cstr), c.mode);
        EXPECT_EQ(c.sign, (r2 > 0) - (r2 < 0)) << c.s << " vs " << c.cstr;
    }
    // An embedded terminator meets the end of the C string.
    core::string embedded("ab\0c", 4);
    EXPECT_EQ(1, core::string::Compare(embedded, "ab", 0));
}

TEST(CoreString, FindEdges)
{
    core::string s("hello world");
    // An empty text is found at the position where the search starts.
    EXPECT_EQ(4u, s.find("", 4, 0));
    EXPECT_EQ(core::string::npos, s.find("world", 7));
    EXPECT_EQ(6u, s.find("world"));
    EXPECT_EQ(core::string::npos, s.find("xyz"));
    EXPECT_EQ(2u, s.find('l'));
    EXPECT_EQ(9u, s.rfind('l'));
    EXPECT_EQ(9u, s.find_last_of("l"));
    EXPECT_EQ(10u, s.find_last_not_of("l"));
    EXPECT_EQ(1u, s.find_first_not_of("h"));
    EXPECT_EQ(6u, StringRef("hello world").Find("world", 0, 5));
    // The view covers just "hel", so the "lo" that starts at index 3 must not be found, though the
    // memory behind the view holds it.
    EXPECT_EQ(core::string::npos, StringRef("hello", 3).Find("lo", 0, 2));
}

TEST(CoreString, Concatenations)
{
    core::string a("left", kMemUtility);
    core::string b("right", kMemTempAlloc);
    EXPECT_EQ(core::string("leftright"), a + b);
    // With operator+ the result takes the label of the left operand.
    EXPECT_EQ(kMemUtility, (a + b).get_memory_label());
    EXPECT_EQ(kMemUtility, (a + "x").get_memory_label());
    EXPECT_EQ(kMemUtility, (a + 'x').get_memory_label());
    // StringConcat differs: it takes b's label here, but a string followed by a C string, as on
    // the next line, gives kMemString and not the label of a.
    EXPECT_EQ(kMemTempAlloc, StringConcat("x", b).get_memory_label());
    EXPECT_EQ(kMemString, StringConcat(a, "x").get_memory_label());
    EXPECT_EQ(core::string("ab"), StringConcat("a", "b"));

    struct Case { const char* a; const char* b; const char* expected; };
    // The separator appears only when both sides have text, so an empty part leaves no stray "/".
    const Case cases[] = { { "a", "b", "a/b" }, { "", "b", "b" }, { "a", "", "a" }, { "", "", "" } };
    for (const Case& c : cases)
        EXPECT_EQ(core::string(c.expected), ConcatWithSeparator(core::string(c.a), "/", core::string(c.b)));
}

TEST(CoreString, EraseInString)
{
    core::string s{core::StaticText("0123456789")};
    // The text is external at first, so the erase has to work on a copy of the literal. Dropping
    // three characters at index 2 removes "234".
    EraseInString(s, 2, 3);
    EXPECT_EQ(core::string("0156789"), s);
    // A count that runs past the end is cut to what is there: from index 5 just "89" goes.
    EraseInString(s, 5, 100);
    EXPECT_EQ(core::string("01567"), s);
    EraseInString(s, 1, 0);
    EXPECT_EQ(core::string("01567"), s);
}

TEST(CoreString, Trim)
{
    struct Case { const char* text; const char* expected; };
    const Case cases[] = { { "  a  ", "a" }, { "    ", "" }, { "", "" }, { "ab c", "ab c" } };
    for (const Case& c : cases)
    {
        // The result gets kMemString even though the source uses kMemTempAlloc, so it does not
        // inherit a temporary label.
        core::string result = Trim(core::string(c.text, kMemTempAlloc), " ");
        EXPECT_EQ(core::string(c.expected), result) << '"' << c.text << '"';
        EXPECT_EQ(kMemString, result.get_memory_label());
    }
}

TEST(CoreString, ReplaceAll)
{
    core::string ends("xabcx");
    ReplaceAll(ends, "x", "yy");
    EXPECT_EQ(core::string("yyabcyy"), ends);

    // Same length replaces in place.
    core::string pairs("abababababababababab");
    const char* before = pairs.c_str();
    ReplaceAll(pairs, "ab", "cd");
    EXPECT_EQ(before, pairs.c_str());
    EXPECT_EQ(core::string("cdcdcdcdcdcdcdcdcdcd"), pairs);

    core::string fromStart("a.b.c");
    // The search starts at index 2, so the dot at index 1 stays and the one at index 3 is
    // replaced.
    ReplaceAll(fromStart, ".", "--", 2);
    EXPECT_EQ(core::string("a.b--c"), fromStart);

    core::string unchanged("abc");
    // An empty search text matches everywhere and uses up no characters, so it is treated as
    // nothing to replace.
    ReplaceAll(unchanged, "", "x");
    EXPECT_EQ(core::string("abc"), unchanged);

    core::string temp("a-b-c", kMemTempAlloc);
    ReplaceAllTemp(temp, "-", "");
    EXPECT_EQ(core::string("abc"), temp);
    EXPECT_EQ(kMemTempAlloc, temp.get_memory_label());
}

TEST(CoreString, LowerCaseChangesOnlyAsciiCapitals)
{
    // The last two bytes are one UTF-8 capital letter. Lowering works byte by byte on A to Z and
    // must leave such bytes alone.
    core::string s("AbC-Z\xC3\x89");
    EXPECT_EQ(core::string("abc-z\xC3\x89"), StringToLowerCopy(s));
    StringToLowerInPlace(s);
    EXPECT_EQ(core::string("abc-z\xC3\x89"), s);
}

TEST(CoreString, SwapByPointerOrByCopy)
{
    core::string a("first heap string text");
    core::string b("second heap string text");
    const char* pa = a.c_str();
    const char* pb = b.c_str();
    // Both strings have the same label, so the heap blocks can simply change owners, as the
    // addresses show.
    a.Swap(b);
    EXPECT_EQ(pb, a.c_str());
    EXPECT_EQ(pa, b.c_str());

    core::string c("a heap string under Utility", kMemUtility);
    core::string d("another under TempAlloc label", kMemTempAlloc);
    // Here the labels differ. Each string keeps its label, so the texts change places and not the
    // labels.
    c.Swap(d);
    EXPECT_EQ(kMemUtility, c.get_memory_label());
    EXPECT_EQ(kMemTempAlloc, d.get_memory_label());
    EXPECT_EQ(core::string("another under TempAlloc label"), c);
    EXPECT_EQ(core::string("a heap string under Utility"), d);
}

TEST(CoreString, MoveKeepsLabelsSound)
{
    core::string a("a long text that lives on the heap", kMemUtility);
    core::string moved(std::move(a));
    EXPECT_EQ(kMemUtility, moved.get_memory_label());
    // Reading a after the move is intended: core::string promises an empty string here.
    EXPECT_TRUE(a.empty());

    core::string other(kMemTempAlloc);
    other = std::move(moved);  // different labels: copied, not stolen
    EXPECT_EQ(kMemTempAlloc, other.get_memory_label());
    EXPECT_EQ(core::string("a long text that lives on the heap"), other);
}

TEST(CoreString, EditingHelpers)
{
    core::string s("hello world");
    EXPECT_EQ(core::string("world"), s.substr(6));
    EXPECT_EQ(core::string("lo w"), s.substr(3, 4));
    s.insert(5, ",");
    EXPECT_EQ(core::string("hello, world"), s);
    s.replace(0, 5, "goodbye");
    EXPECT_EQ(core::string("goodbye, world"), s);
    // "world" starts at index 9, behind the seven characters being replaced. The shorter text
    // pulls the tail forward by two, over the source, so the source must be read correctly despite
    // the shift.
    s.replace(0, 7, s.c_str() + 9, 5);  // source inside the string
    EXPECT_EQ(core::string("world, world"), s);
    s.resize(3);
    EXPECT_EQ(core::string("wor"), s);
    s.ResizeFill(6, '!');
    EXPECT_EQ(core::string("wor!!!"), s);
}

TEST(StringMap, OrdersByUnsignedBytes)
{
    // The values are the expected positions and the keys go in out of order, so counting up from 0
    // while iterating proves the sort order.
    StringMap<int> map;
    map[core::string("\xC3\xA9")] = 3;
    map[core::string("ab")] = 1;
    map[core::string("abc")] = 2;
    map[core::string("")] = 0;
    int expected = 0;
    for (const auto& entry : map)
        EXPECT_EQ(expected++, entry.second) << entry.first.c_str();
    StringVector values = { core::string("x"), core::string("y") };
    EXPECT_EQ(core::string("y"), values.back());
}

TEST(CoreString, PrintsAndHashesByText)
{
    std::ostringstream stream;
    // The length of 9 takes in the '\0', and printing must go by size and not stop at the
    // terminator.
    stream << core::string("text\0more", 9);
    EXPECT_EQ(std::string("text\0more", 9), stream.str());
    const std::hash<core::string> hash;
    // One string is inline, the other external. Equal strings must hash alike in any storage
    // state, or hashed containers would miss them.
    EXPECT_EQ(hash(core::string("same")), hash(core::string(core::StaticText("same"))));
}
