/*
 * Exercises the stages that rich text passes through, each on its own. The copies turn strings,
 * builders and ranges into a 0-terminated array of code points, resolving escapes, surrogate
 * pairs, line breaks and styles by differing rules. The scanner splits one tag into attribute
 * records, and free functions read colours and numbers out of tag characters. The number formatter
 * and small value helpers follow. The fixture holds what the copies share: the buffer, the style
 * stack and a static style list searched by hash.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/StringBuilder.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"
#include "managed/text-mesh/Tests/TextMeshTestSupport.h"
#include "managed/text-mesh/assets/StyleSheet.h"
#include "managed/text-mesh/components/CodePoints.h"
#include "managed/text-mesh/components/FormattedText.h"
#include "managed/text-mesh/components/RichTextTags.h"
#include "managed/text-mesh/components/TextGeometry.h"
#include "managed/text-mesh/components/ValueUtil.h"

namespace RichTextInputTestsFile
{
    namespace VE = VezozEngine;
    namespace TM = VezozEngine::TextMesh;

    class RichTextInput : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            TextMeshTest::RegisterClassesOnce();
            EngineFixture::SetUp();
            styles.clear();
            AddStyle("bold", "<b>", "</b>");
            AddStyle("loop", "x<style=loop>", "");
            // Opening it gives a bracket, a line break and then bold's own opening. Two closing
            // tags after it therefore give bold's closing first and this style's bracket second.
            AddStyle("inner", "[<br><style=bold>", "]");
        }
        void TearDown() override
        {
            // The list is static and outlives the fixture object, so its references are dropped
            // while the engine world still stands.
            styles.clear();
            EngineFixture::TearDown();
        }

        static void AddStyle(const char* name, const char* opening, const char* closing)
        {
            mrt::Ref<TM::MTX_StyleRecord> style = mrt::New<TM::MTX_StyleRecord>();
            style->styleName = mrt::Str(name);
            style->openingDefinition = mrt::Str(opening);
            style->closingDefinition = mrt::Str(closing);
            // Comes after the strings are set: nothing else here fills nameHash, which FindStyle
            // compares.
            style->Refresh();
            styles.push_back(style);
        }
        // The style sheet as the copies see it.
        static mrt::Ref<TM::MTX_StyleRecord> FindStyle(int32_t hash)
        {
            for (const mrt::Ref<TM::MTX_StyleRecord>& s : styles)
                if (s->nameHash == hash)
                    return s;
            return nullptr;
        }
        // Static because FindStyle is handed over as a plain function, with no fixture object to
        // reach.
        static inline std::vector<mrt::Ref<TM::MTX_StyleRecord>> styles;

        // The copier writes through to this member: it starts null, and the tests read the array
        // that the copy allocated from here.
        mrt::Ref<mrt::Array<int32_t>> buffer;
        TM::TagStack<int32_t> styleStack{mrt::Array<int32_t>::New(16)};
        TM::MTX_CodePointCopy Copier() { return TM::MTX_CodePointCopy(buffer, styleStack, &FindStyle); }

        // The code points before the terminating 0.
        std::vector<int32_t> Codes() const
        {
            // Stops at the first 0 or the array's end, so leftovers of a longer earlier copy are
            // not reported.
            std::vector<int32_t> out;
            for (int32_t i = 0; i < buffer->Length() && (*buffer)[i] != 0; ++i)
                out.push_back((*buffer)[i]);
            return out;
        }
    };

    std::vector<int32_t> CodesOf(std::u16string_view text) { return std::vector<int32_t>(text.begin(), text.end()); }

    enum class Source
    {
        String,
        Builder,
        Format,
        Chars,
        CodePoints,
    };

    TEST_F(RichTextInput, EveryCopyResolvesEscapesPairsAndTagsByItsOwnRules)
    {
        struct Case
        {
            Source source;
            // Reaches CopyString alone. Kind 3 keeps a backslash and n as two codes even with
            // escapes on, where kind 0 turns them into 10.
            int32_t inputKind;
            bool escapes;
            bool tags;
            std::u16string input;
            std::vector<int32_t> expected;
        };
        // Two units, 0xD83D and 0xDE00. Joined they give 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600;
        // CopyChars is expected to leave them as two codes.
        const std::u16string pair = u"\U0001F600";
        // In kind 0 a doubled backslash gives one, and the n after it stays a letter. Eight F
        // digits fill all 32 bits and come out as -1, while an escape with three of its four hex
        // digits stays as typed.
        const std::vector<Case> cases = {
            // A set text keeps backslash sequences as they are.
            {Source::String, 3, true, true, u"\\n", {'\\', 'n'}},
            {Source::String, 0, true, true, u"\\\\nxy", {'\\', 'n', 'x', 'y'}},
            {Source::String, 0, true, true, u"a\\nb\\tc\\r", {'a', 10, 'b', 9, 'c', 13}},
            // Hex escapes need no switch; the control ones do.
            {Source::String, 0, false, true, u"\\u0041\\n", {65, '\\', 'n'}},
            {Source::String, 0, true, true, u"\\u004", CodesOf(u"\\u004")},
            {Source::String, 0, true, true, u"\\UFFFFFFFF", {-1}},
            {Source::String, 0, true, true, u"\\U0001F600", {0x1F600}},
            {Source::String, 3, true, true, pair, {0x1F600}},
            // A high surrogate at the end has no partner and is copied alone.
            {Source::String, 3, true, true, u"a\xD83D", {'a', 0xD83D}},
            {Source::String, 3, true, true, u"<br>x<Br>", {10, 'x', 10}},
            {Source::String, 3, true, false, u"<br>", CodesOf(u"<br>")},
            {Source::Builder, 3, true, false, u"<BR>\\u0041\\n", {10, 65, 10}},
            {Source::Builder, 3, false, false, u"\\u0041", CodesOf(u"\\u0041")},
            {Source::Format, 0, true, true, u"<br>\\n" + pair, {10, '\\', 'n', 0x1F600}},
            {Source::Chars, 0, false, false, u"<bR>\\n\\x" + pair, {10, 10, '\\', 'x', 0xD83D, 0xDE00}},
            {Source::CodePoints, 0, false, false, u"<br>\\t\\u0041", {10, 9, '\\', 'u', '0', '0', '4', '1'}},
            // Styles expand in place; the closing tag closes the innermost.
            {Source::String, 3, true, true, u"<style=bold>A</style>B", CodesOf(u"<b>A</b>B")},
            {Source::String, 3, true, true, u"<STYLE=\"bold\">A</STYLE>", CodesOf(u"<b>A</b>")},
            {Source::String, 3, true, true, u"<style=inner>A</style></style>", {'[', 10, '<', 'b', '>', 'A', '<', '/', 'b', '>', ']'}},
            {Source::String, 3, true, true, u"<style=none>A", CodesOf(u"<style=none>A")},
            {Source::String, 3, true, true, u"<style=bold", CodesOf(u"<style=bold")},
            {Source::String, 3, true, true, u"A</style>B", CodesOf(u"AB")},
            // A style that opens itself expands sixteen times, then is text.
            {Source::String, 3, true, true, u"<style=loop>", CodesOf(std::u16string(16, u'x') + u"<style=loop>")},
        };
        for (const Case& c : cases)
        {
            // Each case starts without a buffer, so codes left by the case before cannot make it
            // pass.
            buffer = nullptr;
            TM::MTX_CodePointCopy copy = Copier();
            const int32_t n = static_cast<int32_t>(c.input.size());
            std::vector<int32_t> wide(c.input.begin(), c.input.end());
            mrt::Ref<mrt::Text::StringBuilder> builder = mrt::New<mrt::Text::StringBuilder>();
            // CopyBuilder takes the escapes flag but neither input kind nor tags flag, and the
            // last three copies take none of them, so those columns have no effect in their rows.
            switch (c.source)
            {
            case Source::String: copy.CopyString(mrt::Str(c.input).Get(), c.inputKind, c.escapes, c.tags); break;
            case Source::Builder:
                builder->Append(mrt::Str(c.input));
                copy.CopyBuilder(builder.Get(), c.escapes);
                break;
            case Source::Format: copy.CopyFormatBuffer(c.input.data(), n); break;
            case Source::Chars: copy.CopyChars(c.input.data(), 0, n); break;
            case Source::CodePoints: copy.CopyCodePoints(wide.data(), 0, n); break;
            }
            const std::string label(c.input.begin(), c.input.end());
            EXPECT_EQ(Codes(), c.expected) << label;
            // Codes() stops at any 0, so this ties Written() to the position of the terminator.
            EXPECT_EQ((*buffer)[copy.Written()], 0) << label;
        }
    }

    TEST_F(RichTextInput, TheBufferStartsAtEightAndGrowsByPowersOfTwo)
    {
        TM::MTX_CodePointCopy copy = Copier();
        copy.CopyString(mrt::Str(u"1234567").Get(), 3, true, true);
        EXPECT_EQ(buffer->Length(), 8) << "seven codes and the 0 fit";
        copy.CopyString(mrt::Str(u"12345678").Get(), 3, true, true);
        // Eight codes and the 0 need nine slots, so the length becomes 16; the forty below need 41
        // and go straight to 64.
        EXPECT_EQ(buffer->Length(), 16);
        copy.CopyString(mrt::Str(std::u16string(40, u'a')).Get(), 3, true, true);
        EXPECT_EQ(buffer->Length(), 64);
        EXPECT_EQ(Codes().size(), 40u);
        // A null text ends the buffer where it stands.
        copy.CopyString(nullptr, 3, true, true);
        // The null text writes a 0 at the front and neither shrinks nor wipes the array, so the
        // previous copy's second letter is still there.
        EXPECT_EQ(buffer->Length(), 64);
        EXPECT_EQ((*buffer)[0], 0);
        EXPECT_EQ((*buffer)[1], 'a');
        // With no array there is nowhere to put that 0, and the null text raises instead of
        // allocating.
        mrt::Ref<mrt::Array<int32_t>> none;
        TM::MTX_CodePointCopy withoutBuffer(none, styleStack, &FindStyle);
        EXPECT_THROW(withoutBuffer.CopyString(nullptr, 3, true, true), mrt::NullReferenceException::Throwable);
    }

    TEST_F(RichTextInput, RangeCopiesReadOnlyInsideTheirRange)
    {
        // "\n" straddles the range's end: the backslash is the last unit.
        const std::u16string text = u"ab\\nc";
        TM::MTX_CodePointCopy copy = Copier();
        // The arguments are a start and a count. Two units from index 1 are b and the backslash,
        // which stays because its n lies outside; a count of three takes the n in and gives 10.
        copy.CopyChars(text.data(), 1, 2);
        EXPECT_EQ(Codes(), (std::vector<int32_t>{'b', '\\'}));
        copy.CopyChars(text.data(), 1, 3);
        EXPECT_EQ(Codes(), (std::vector<int32_t>{'b', 10}));
        const std::vector<int32_t> wide = {'<', 'b', 'r', '>', 'x'};
        copy.CopyCodePoints(wide.data(), 0, 3);
        EXPECT_EQ(Codes(), (std::vector<int32_t>{'<', 'b', 'r'})) << "a tag cut by the range is not matched";
    }

    TEST(RichTextUtilities, CaseTablesHashesAndHexDigits)
    {
        EXPECT_EQ(TM::MTX_TextGeometry::MapCaseB(u'b'), u'B');
        EXPECT_EQ(TM::MTX_TextGeometry::MapCaseB(u'B'), u'B');
        EXPECT_EQ(TM::MTX_TextGeometry::MapCaseA(u'Q'), u'q');
        EXPECT_EQ(TM::MTX_TextGeometry::MapCaseB(char16_t(0xE9)), char16_t(0xE9)) << "beyond the table a unit is itself";
        EXPECT_EQ(TM::MTX_TextGeometry::SimpleTextHash(u""), 0);
        EXPECT_EQ(TM::MTX_TextGeometry::FoldedTextHash(u""), 5381);
        EXPECT_EQ(TM::MTX_TextGeometry::FoldedTextHash(u"Color"), TM::MTX_TextGeometry::FoldedTextHash(u"cOLOR"));
        EXPECT_EQ(TM::MTX_TextGeometry::HexTextToInt(u"FF"), 255);
        EXPECT_EQ(TM::MTX_TextGeometry::HexTextToInt(u"1a"), 26);
        // A unit that is no hex digit counts as 15 without an error, so a caller that must refuse
        // bad digits has to check them itself.
        EXPECT_EQ(TM::MTX_TextGeometry::HexTextToInt(u"g"), 15);
        EXPECT_EQ(TM::MTX_TextGeometry::HexTextToInt(u"FFFFFFFF"), -1);
        for (auto [c, v] : std::vector<std::pair<char16_t, int32_t>>{{u'0', 0}, {u'9', 9}, {u'A', 10}, {u'f', 15}, {u'G', 15}, {u'#', 15}})
            EXPECT_EQ(TM::MTX_TextGeometry::HexDigitToInt(c), v);
    }

    TEST(RichTextUtilities, TagAndValueHashConstantsAreTheHashesOfTheirNames)
    {
        // Letter case counts in a name's hash. The numbers fit 7 times the running value plus the
        // next unit for names: color runs 99, 804, 5736, 40263, 281955. For values they fit 33
        // times the running value, XORed with the next unit: red runs 114, 3799, 125395.
        EXPECT_EQ(TM::TagNameHash(u"b"), 98);
        EXPECT_EQ(TM::TagNameHash(u"B"), 66);
        EXPECT_EQ(TM::TagNameHash(u"color"), 281955);
        EXPECT_EQ(TM::TagValueHash(u"red"), 125395);
        struct Name
        {
            const char* text;
            int32_t hash;
        };
        // The macro turns each entry of the included list into its text and its constant, so a
        // name added to the list is checked with no change here.
        const std::vector<Name> names = {
#define VZ_TAG_NAME(id, text, hash) {text, TM::TagName::id},
#include "managed/text-mesh/components/RichTextTagNames.inc"
#undef VZ_TAG_NAME
        };
        for (const Name& n : names)
            EXPECT_EQ(TM::TagNameHash(std::string_view(n.text)), n.hash) << n.text;
        const std::vector<Name> values = {
#define VZ_TAG_VALUE(id, text, hash) {text, TM::TagValue::id},
#include "managed/text-mesh/components/RichTextValueNames.inc"
#undef VZ_TAG_VALUE
        };
        for (const Name& v : values)
        {
            const std::string_view text(v.text);
            EXPECT_EQ(TM::TagValueHash(std::u16string(text.begin(), text.end())), v.hash) << v.text;
        }
    }

    // The scan of one tag: its text after `<`, then `>` unless cut short.
    struct Scanned
    {
        // Declared before parser, whose initializer takes a view of it; members are initialized in
        // declaration order. The view shares its state, so setting noParseActive here changes the
        // next scan.
        TM::MTX_TagBuffers buffers;
        TM::MTX_TagScan parser = buffers.View();
        TM::MTX_TagScan::ScanResult result;
        int32_t end = 0;
    };
    // Puts the opening bracket at index 0 and starts at 1, just behind it, with a 0 after the
    // text. Buffers stay with s, so a second scan on it starts from the flags the first one left.
    void Scan(Scanned& s, std::u16string_view text)
    {
        std::vector<int32_t> codes = {'<'};
        codes.insert(codes.end(), text.begin(), text.end());
        codes.push_back(0);
        s.result = s.parser.Scan(codes.data(), static_cast<int32_t>(codes.size()), 1, s.end);
    }

    TEST(RichTextParser, ScansNamesValuesAndUnitsIntoAttributeRecords)
    {
        using R = TM::MTX_TagScan::ScanResult;
        using K = TM::TagValueKind;
        struct Case
        {
            std::u16string text;
            R result;
            // Index of the closing bracket, with the opening one at 0: for b it is 2. A rejected
            // scan reports 1, where it started.
            int32_t end;
            int32_t nameHash;
            K valueType;
            // Counted in the tag's own characters, without the opening bracket: red in color=red
            // starts at 6, and at 7 when quoted, as the quotes are left out. A unit is not part of
            // the length, but a colour's number sign is, so #FF000080 has length 9.
            int32_t valueStart;
            int32_t valueLength;
            int32_t valueHash;
            TM::TagUnit unit;
        };
        const int32_t red = TM::TagValue::kred;
        // The rows fix the scanner's limits: one space before the closing bracket passes and two
        // do not, 127 characters fit and 128 do not. A rejected tag still leaves the first record
        // filled, so a caller must look at the result before using the records.
        const std::vector<Case> cases = {
            {u"b>", R::Scanned, 2, 98, K::None, 0, 0, 0, TM::TagUnit::Pixels},
            {u"b >", R::Scanned, 3, 98, K::None, 0, 0, 0, TM::TagUnit::Pixels},
            {u"b  >", R::Rejected, 1, 98, K::None, 0, 0, 0, TM::TagUnit::Pixels},
            {u"color=red>", R::Scanned, 10, TM::TagName::kcolor, K::String, 6, 3, red, TM::TagUnit::Pixels},
            {u"COLOR=red>", R::Scanned, 10, TM::TagName::kCOLOR, K::String, 6, 3, red, TM::TagUnit::Pixels},
            {u"color=\"red\">", R::Scanned, 12, TM::TagName::kcolor, K::String, 7, 3, red, TM::TagUnit::Pixels},
            {u"link=a b c>", R::Scanned, 11, TM::TagName::klink, K::String, 5, 5, TM::TagValueHash(u"a b c"), TM::TagUnit::Pixels},
            {u"size=10px>", R::Scanned, 10, TM::TagName::ksize, K::Numeric, 5, 2, 0, TM::TagUnit::Pixels},
            {u"size=10>", R::Scanned, 8, TM::TagName::ksize, K::Numeric, 5, 2, 0, TM::TagUnit::Pixels},
            {u"size=10 >", R::Scanned, 9, TM::TagName::ksize, K::Numeric, 5, 2, 0, TM::TagUnit::Pixels},
            {u"size=1.5em>", R::Scanned, 11, TM::TagName::ksize, K::Numeric, 5, 3, 0, TM::TagUnit::EmUnits},
            {u"size=50%>", R::Scanned, 9, TM::TagName::ksize, K::Numeric, 5, 2, 0, TM::TagUnit::Percentage},
            {u"mark=#FF000080>", R::Scanned, 15, TM::TagName::kmark, K::ColorCode, 5, 9, 0, TM::TagUnit::Pixels},
            {std::u16string(127, u'a') + u">", R::Scanned, 128, TM::TagNameHash(std::u16string(127, u'a')), K::None, 0, 0, 0, TM::TagUnit::Pixels},
            {std::u16string(128, u'a') + u">", R::Rejected, 1, TM::TagNameHash(std::u16string(128, u'a')), K::None, 0, 0, 0, TM::TagUnit::Pixels},
            {u"b<i>", R::Rejected, 1, 98, K::None, 0, 0, 0, TM::TagUnit::Pixels},
            {u"b", R::Rejected, 1, 98, K::None, 0, 0, 0, TM::TagUnit::Pixels},
            // A ninth record would not fit the table.
            {u"a=1 b=2 c=3 d=4 e=5 f=6 g=7 h=8 i>", R::Rejected, 1, 97, K::Numeric, 2, 1, 0, TM::TagUnit::Pixels},
            {u"a=1 b=2 c=3 d=4 e=5 f=6 g=7 h=8>", R::Scanned, 32, 97, K::Numeric, 2, 1, 0, TM::TagUnit::Pixels},
        };
        for (const Case& c : cases)
        {
            Scanned s;
            Scan(s, c.text);
            const std::string label(c.text.begin(), c.text.end());
            EXPECT_EQ(s.result, c.result) << label;
            EXPECT_EQ(s.end, c.end) << label;
            const TM::TagAttribute& a = s.parser.tagAttributes[0];
            EXPECT_EQ(a.nameHash, c.nameHash) << label;
            EXPECT_EQ(a.valueType, c.valueType) << label;
            EXPECT_EQ(a.valueStart, c.valueStart) << label;
            EXPECT_EQ(a.valueLength, c.valueLength) << label;
            EXPECT_EQ(a.valueHash, c.valueHash) << label;
            EXPECT_EQ(s.parser.tagUnit, c.unit) << label;
        }
        // A 0 or the end of the text ends the scan unaccepted.
        TM::MTX_TagBuffers buffers;
        TM::MTX_TagScan parser = buffers.View();
        const std::vector<int32_t> zero = {'<', 'b', 0, '>'};
        int32_t end = 0;
        // The count of 4 reaches past the 0, so it is the 0 that stops this scan; below, the count
        // of 2 does.
        EXPECT_EQ(parser.Scan(zero.data(), 4, 1, end), R::Rejected);
        const std::vector<int32_t> cut = {'<', 'b'};
        EXPECT_EQ(parser.Scan(cut.data(), 2, 1, end), R::Rejected);
    }

    TEST(RichTextParser, LaterAttributesAndNoParseMode)
    {
        Scanned s;
        Scan(s, u"sprite name=\"x\" index=2 tint=1>");
        ASSERT_EQ(s.result, TM::MTX_TagScan::ScanResult::Scanned);
        // Points into the parser's own table, so the records are checked before the later scans
        // reuse it.
        const TM::TagAttribute* a = s.parser.tagAttributes;
        EXPECT_EQ(a[0].nameHash, TM::TagName::ksprite);
        EXPECT_EQ(a[1].nameHash, TM::TagName::kname);
        EXPECT_EQ(a[1].valueHash, TM::TagValueHash(u"x"));
        EXPECT_TRUE(s.parser.ValueText(a[1]) == u"x");
        EXPECT_EQ(a[2].nameHash, TM::TagName::kindex);
        EXPECT_FLOAT_EQ(TM::ParseTagNumber(s.parser.tagChars, a[2].valueStart, a[2].valueLength), 2.0f);
        EXPECT_EQ(a[3].nameHash, TM::TagName::ktint);
        // The record after the last attribute has name hash 0.
        EXPECT_EQ(a[4].nameHash, 0);

        // While the mode is on, an ordinary tag is refused and its text stays text.
        s.buffers.noParseActive = true;
        Scan(s, u"b>");
        EXPECT_EQ(s.result, TM::MTX_TagScan::ScanResult::Rejected);
        for (const char16_t* closing : {u"/noparse>", u"/NOPARSE>"})
        {
            // Set again in each round because the accepted closing tag clears it. Both spellings
            // are tried, as name hashes differ by letter case.
            s.buffers.noParseActive = true;
            Scan(s, closing);
            EXPECT_EQ(s.result, TM::MTX_TagScan::ScanResult::Accepted);
            EXPECT_FALSE(s.buffers.noParseActive);
        }
        Scan(s, u"/noparse>");
        EXPECT_EQ(s.result, TM::MTX_TagScan::ScanResult::Accepted) << "accepted with the mode off too";
    }

    TEST(RichTextParser, ColoursAndNumbers)
    {
        struct ColourCase
        {
            std::u16string tag;
            VE::Color32 colour;
        };
        // With three or four digits each digit is doubled: the 8 of #F008 becomes 0x88 = 136, and
        // the last 0 of #FF00 is alpha. A length that fits no form, as in #F0, gives opaque white.
        // G reads as 15, so GG is 255.
        const std::vector<ColourCase> whole = {
            {u"#F00", {255, 0, 0, 255}},
            {u"#F008", {255, 0, 0, 136}},
            {u"#FF00", {255, 255, 0, 0}},
            {u"#FF0000", {255, 0, 0, 255}},
            {u"#FF000080", {255, 0, 0, 128}},
            {u"color=#0F0", {0, 255, 0, 255}},
            {u"color=#00FF0080", {0, 255, 0, 128}},
            {u"#FF0", {255, 255, 0, 255}},
            {u"#F0", {255, 255, 255, 255}},
            {u"#GG0000", {255, 0, 0, 255}},
        };
        for (const ColourCase& c : whole)
        {
            const VE::Color32 got = TM::ParseHexColor(c.tag.data(), static_cast<int32_t>(c.tag.size()));
            EXPECT_TRUE(TM::MTX_ValueUtil::SameColor32(got, c.colour)) << std::string(c.tag.begin(), c.tag.end());
        }
        const std::u16string value = u"mark=#00000080";
        // The start is the number sign, and the count includes it. Four units, a three-digit
        // colour, are not accepted at an offset and give opaque white.
        EXPECT_TRUE(TM::MTX_ValueUtil::SameColor32(TM::ParseHexColorAt(value.data(), 5, 9), VE::Color32(0, 0, 0, 128)));
        EXPECT_TRUE(TM::MTX_ValueUtil::SameColor32(TM::ParseHexColorAt(value.data(), 5, 4), VE::Color32(255, 255, 255, 255)));

        struct NumberCase
        {
            std::u16string text;
            // Letters and inner signs are skipped, so 1a2 and 1-2 both read 12. Each point starts
            // again at tenths, so 1.2.3 is 1 + 0.2 + 0.3 = 1.5.
            float value;
            // The end of the range, or the last unit of the separator that stopped the number: the
            // comma at 2 in =3,4 and the space at 3 in =3, 4. The next number starts one further
            // on.
            int32_t lastIndex;
        };
        // Text at index 1, as values stand after a name.
        const std::vector<NumberCase> numbers = {
            {u"=12", 12.0f, 3},
            {u"=-1.25", -1.25f, 6},
            {u"=+4", 4.0f, 3},
            {u"=1.2.3", 1.5f, 6},
            {u"=1a2", 12.0f, 4},
            {u"=1-2", 12.0f, 4},
            {u"=3, 4", 3.0f, 3},
            {u"=3,4", 3.0f, 2},
        };
        for (const NumberCase& n : numbers)
        {
            int32_t last = -1;
            const float got = TM::ParseTagNumber(n.text.data(), 1, static_cast<int32_t>(n.text.size()) - 1, last);
            EXPECT_FLOAT_EQ(got, n.value) << std::string(n.text.begin(), n.text.end());
            EXPECT_EQ(last, n.lastIndex) << std::string(n.text.begin(), n.text.end());
        }
        int32_t last = -1;
        // A text without a number at index 0 gives the named no-number value and sets the index to
        // 0.
        EXPECT_EQ(TM::ParseTagNumber(u"x", 0, 1, last), TM::kNoTagNumber);
        EXPECT_EQ(last, 0);

        float values[16] = {};
        const std::u16string list = u"=1, 2,3";
        EXPECT_EQ(TM::ParseTagNumberList(list.data(), 1, 6, values), 3);
        EXPECT_FLOAT_EQ(values[0], 1.0f);
        EXPECT_FLOAT_EQ(values[1], 2.0f);
        EXPECT_FLOAT_EQ(values[2], 3.0f);
        EXPECT_EQ(TM::ParseTagNumberList(list.data(), 1, 0, values), 0);
        // Twenty numbers, the digits 0 to 9 twice over. The sixteenth is 15 % 10 = 5, the last one
        // that is stored.
        std::u16string many = u"=";
        for (int k = 0; k < 20; ++k)
            many += (k ? u"," : u"") + std::u16string(1, char16_t(u'0' + k % 10));
        EXPECT_EQ(TM::ParseTagNumberList(many.data(), 1, static_cast<int32_t>(many.size()) - 1, values), 16) << "numbers after the sixteenth are ignored";
        EXPECT_FLOAT_EQ(values[15], 5.0f);
    }

    // Fills the buffer with question marks first, so the 0 found behind the result was written by
    // the formatter. The returned count excludes that 0.
    std::u16string Formatted(std::u16string_view pattern, float a, float b, float c, int32_t capacity = 256)
    {
        std::vector<char16_t> buffer(static_cast<size_t>(capacity), u'?');
        TM::MTX_FormatWriter writer{buffer.data(), capacity, TM::kRoundingAddends};
        const int32_t n = writer.Format(pattern, a, b, c);
        EXPECT_EQ(buffer[static_cast<size_t>(n)], 0);
        return std::u16string(buffer.data(), static_cast<size_t>(n));
    }

    TEST(RichTextFormattedText, PlaceholdersDecimalsAndLimits)
    {
        struct Case
        {
            std::u16string pattern;
            float a, b, c;
            std::u16string expected;
        };
        // The decimals are the character after the colon minus the digit 0: x gives 120 - 48 = 72
        // places, and the slash gives -1, which acts as none. Halves go up, so 1.5 becomes 2 and
        // -2.25 becomes -2.2. An index above 2 appends nothing, and a value too large for 32 bits
        // is held at 2147483647.
        const std::vector<Case> cases = {
            // The decimals stay in force; 1.005 as a float lies below 1.005.
            {u"{0:2} and {1}", 1.005f, 2.0f, 255.0f, u"1.00 and 2.00"},
            {u"{0:2}", 2.999f, 0, 0, u"3.00"},
            {u"{0}", 1.5f, 0, 0, u"2"},
            {u"{0:1}|{1}", -2.25f, 0.04f, 0, u"-2.2|0.0"},
            {u"{0}", 0.0f, 0, 0, u"0"},
            {u"{0}{1}{2}", 7.0f, 8.0f, 9.0f, u"789"},
            {u"<{3}>", 7.0f, 0, 0, u"<>"},
            {u"", 7.0f, 0, 0, u""},
            // Placeholders cut off by the pattern's end append nothing.
            {u"a{", 1.0f, 0, 0, u"a"},
            {u"a{0", 1.0f, 0, 0, u"a1"},
            {u"a{0:", 1.0f, 0, 0, u"a"},
            {u"{0:x}", 1.0f, 0, 0, u"1." + std::u16string(72, u'0')},
            {u"{0:/}", 1.5f, 0, 0, u"2"},
            {u"{0}", 3.0e20f, 0, 0, u"2147483647"},
        };
        for (const Case& c : cases)
            EXPECT_EQ(Formatted(c.pattern, c.a, c.b, c.c), c.expected) << std::string(c.pattern.begin(), c.pattern.end());

        // A long result stops at 255 units; the 0 always fits.
        const std::u16string longPattern(300, u'z');
        EXPECT_EQ(Formatted(longPattern, 0, 0, 0).size(), 255u);
        // A number is cut in the middle: 254 letters leave room for one unit, the leading 1 of
        // 12345.
        EXPECT_EQ(Formatted(std::u16string(254, u'z') + u"{0}", 12345.0f, 0, 0), std::u16string(254, u'z') + u"1");
    }

    TEST(RichTextUtilities, ValueUtilitiesAndPacking)
    {
        // Each part is scaled by 511 and cut to a whole number, the first then multiplied by 4096:
        // 511 * 4096 + 511 = 2093567. For 0.5 and 0.25 the parts are 255.5 and 127.75, cut to 255
        // and 127.
        EXPECT_EQ(TM::PackUnitPair(1.0f, 1.0f), 2093567.0f);
        EXPECT_EQ(TM::PackUnitPair(0.5f, 0.25f), 255.0f * 4096.0f + 127.0f);
        // Channels multiply as fractions of 255 and lose the remainder: 128 * 128 / 255 is 64. The
        // tint below doubles 200 to 400, which is held at 255.
        EXPECT_TRUE(TM::MTX_ValueUtil::SameColor32(TM::MTX_ValueUtil::MultiplyColor32({255, 128, 0, 255}, {128, 128, 128, 128}), VE::Color32(128, 64, 0, 128)));
        EXPECT_TRUE(TM::MTX_ValueUtil::SameColor32(TM::MTX_ValueUtil::TintColor32({200, 100, 0, 255}, 2.0f), VE::Color32(255, 200, 0, 255)));
        EXPECT_TRUE(TM::MTX_ValueUtil::SameColor32Rgb({1, 2, 3, 4}, {1, 2, 3, 9}));
        EXPECT_FALSE(TM::MTX_ValueUtil::SameColor32({1, 2, 3, 4}, {1, 2, 3, 9}));
        // The first argument sets the precision: times 10 the x values are 10.1 and 10.5, equal as
        // whole numbers, while times 100 they are 101 and 105.
        EXPECT_TRUE(TM::MTX_ValueUtil::SameVector3(10.0f, {1.01f, 2.0f, 3.0f}, {1.05f, 2.0f, 3.0f}));
        EXPECT_FALSE(TM::MTX_ValueUtil::SameVector3(100.0f, {1.01f, 2.0f, 3.0f}, {1.05f, 2.0f, 3.0f}));
    }

    TEST_F(RichTextInput, CharsToStringStopsAtTheFirstZero)
    {
        mrt::Ref<mrt::Array<char16_t>> chars = mrt::Array<char16_t>::New(4);
        EXPECT_EQ(TM::MTX_ValueUtil::CharsToString(chars)->Length(), 0);
        (*chars)[0] = u'h';
        (*chars)[1] = u'i';
        EXPECT_TRUE(TM::MTX_ValueUtil::CharsToString(chars)->View() == u"hi");
        (*chars)[2] = u'!';
        (*chars)[3] = u'?';
        // With no 0 in the array its length ends the text.
        EXPECT_TRUE(TM::MTX_ValueUtil::CharsToString(chars)->View() == u"hi!?");
    }
}
