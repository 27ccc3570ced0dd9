/*
 * Checks what a font stores and what it answers from that data: glyph lookups in fixed fonts, the
 * layout written to bytes, and how older layouts read into today's fields. The lookup tests fill a
 * fixed font's fields, awake it, then query it with sizes, styles and codes that match or miss.
 * The storage tests write a value to bytes, describe the layout with a type tree built from the
 * same value, and read the bytes back through that tree. Old layouts come from small structs that
 * write fields under earlier versions, so no stored font files are needed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Modules/TextRendering/Font.h"
#include "Modules/TextRendering/Tests/FontTestSupport.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/serialize/SerializeUtility.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"
#include "Runtime/serialize/TypeConversions.h"

namespace FontDataTestsFile
{
using TextRendering::CharacterInfo;
using TextRendering::Font;

// Entries share one quad, 5 wide and 10 high, and vary in code, advance and the left edge u. A
// distinct u is how a test tells which entry a lookup returned, since uv.x comes back unchanged.
// Fields not set here keep what the constructor of CharacterInfo gives them.
CharacterInfo Glyph(int32_t index, float advance, float u = 0.0f)
{
    CharacterInfo info;
    info.index = index;
    info.uv = Rectf(u, 0.5f, 0.1f, -0.2f);
    info.vert = Rectf(0.0f, 10.0f, 5.0f, -10.0f);
    info.advance = advance;
    return info;
}

class FontData : public FontTest
{
protected:
    // A fixed font of size 12 whose entries are given; awaked so that its cache is built.
    Font* MakeFixedFont(int32_t convertCase, const std::vector<CharacterInfo>& glyphs)
    {
        Font* font = NewFont("Fixed");
        font->m_FontSize = 12;
        font->GetImpl().m_ConvertCase = convertCase;
        for (const CharacterInfo& g : glyphs)
            font->GetImpl().m_CharacterRects.push_back(g);
        // Comes after the fields and entries are in place: the cache is built from them here, so
        // an entry pushed later would not be in it.
        font->AwakeAfterLoad(2);
        return font;
    }
};

// The font has size 12 and no case conversion, so a lookup can differ from it in size, style or
// code. A different size or style still yields the stored glyph and is reported through the error
// value, 1 for size and 2 for style; a missing code makes the lookup return false.
TEST_F(FontData, FixedFontLookupsApplyTheSizeStyleAndCaseRules)
{
    Font* plain = MakeFixedFont(0, {Glyph('A', 5.0f, 0.25f), Glyph('a', 4.0f, 0.5f)});
    Rectf uv, vert;
    // Starts as true so that the false expected below must have been written by the lookup.
    bool flipped = true;
    uint32_t error = 0;
    ASSERT_TRUE(plain->GetImpl().GetGlyphInfo('A', 30, 0, &error, 2.0f, uv, vert, flipped));
    EXPECT_EQ(uv.x, 0.25f) << "another size answers the font's own glyph";
    EXPECT_FALSE(flipped);
    EXPECT_EQ(error, 1u);
    // Cleared so that the 2 expected next comes from the advance lookup alone, not mixed with the
    // 1 of the first lookup.
    error = 0;
    EXPECT_EQ(plain->GetImpl().GetGlyphAdvance('A', 12, 1, &error, 1.0f), 5.0f);
    EXPECT_EQ(error, 2u) << "bold on a fixed font";
    // Passes null for the error, which the lookup accepts. The rects still hold the values of 'A',
    // so the zeros checked next prove that a miss overwrites them.
    EXPECT_FALSE(plain->GetImpl().GetGlyphInfo('B', 12, 0, nullptr, 1.0f, uv, vert, flipped));
    EXPECT_EQ(uv, Rectf()) << "an absent key answers zeros";

    struct Case
    {
        int32_t convertCase;
        int32_t code;
        float expectedU;
    };
    // Both letters are in each font with different u values, 0.25 for 'A' and 0.5 for 'a', so the
    // result shows which code was searched after conversion. For 321, which is 0x141, the low byte
    // 0x41 is 'A', and lowering it gives 'a' and so 0.5.
    const Case cases[] = {
        {1, 'a', 0.25f},  // upper-case font: "a" under "A"
        {1, 'A', 0.25f},
        {2, 'A', 0.5f},   // lower-case font: "A" under "a"
        {2, 321, 0.5f},   // 321 is 0x41 as a signed byte, then lowered
        {0, 'a', 0.5f},
    };
    for (const Case& c : cases)
    {
        // A new font for each case, because the conversion rule is set before the font awakes.
        Font* font = MakeFixedFont(c.convertCase, {Glyph('A', 5.0f, 0.25f), Glyph('a', 4.0f, 0.5f)});
        ASSERT_TRUE(font->GetImpl().GetGlyphInfo(c.code, 0, 0, nullptr, 1.0f, uv, vert, flipped))
            << "case " << c.convertCase << " code " << c.code;
        EXPECT_EQ(uv.x, c.expectedU) << "case " << c.convertCase << " code " << c.code;
    }
}

// A dynamic font answers by code alone: 32 and 0x4E00 count as present though the font was given
// neither file bytes nor an installed family, while 31 does not. A fixed font answers from its
// entries.
TEST_F(FontData, HasCharacterAndCharacterIndexAtOffset)
{
    Font* dynamicFont = MakeDynamicFont({}, {"Absent Family"});
    EXPECT_FALSE(dynamicFont->HasCharacter(31));
    EXPECT_TRUE(dynamicFont->HasCharacter(32));
    EXPECT_TRUE(dynamicFont->HasCharacter(0x4E00));

    // Advances of 5, 7 and 0 put the ends of the letters in "AB" at 5 and 12, the boundaries that
    // the offsets below probe.
    Font* fixed = MakeFixedFont(0, {Glyph('A', 5.0f), Glyph('B', 7.0f), Glyph('C', 0.0f)});
    EXPECT_TRUE(fixed->HasCharacter('A'));
    EXPECT_FALSE(fixed->HasCharacter('D'));
    struct Case
    {
        std::u16string text;
        float offset;
        int32_t expected;
    };
    // An offset on a boundary belongs to the next character: 4 is in 'A', 5 and 11.9 are in 'B'.
    // At 12 the text is used up and the answer is its length, 2; the empty text gives 0 by the
    // same rule. With the zero-advance 'C' in the text, an offset past the end gives -1 instead of
    // the length 3.
    const Case cases[] = {
        {u"AB", 4.0f, 0}, {u"AB", 5.0f, 1}, {u"AB", 11.9f, 1}, {u"AB", 12.0f, 2}, {u"ACB", 100.0f, -1}, {u"", 1.0f, 0},
    };
    for (const Case& c : cases)
    {
        // Held in a local so that the pointer passed below stays valid through the call.
        const std::vector<uint16_t> units = Utf16(c.text);
        EXPECT_EQ(fixed->GetImpl().CharacterIndexAtOffset(units.data(), static_cast<int32_t>(units.size()), 0, 0, c.offset),
                  c.expected)
            << "offset " << c.offset;
    }
}

// Checks the state straight after creation with a null script object: no AwakeAfterLoad is called
// here, and the font must already be fixed, without characters and at its default spacings.
TEST_F(FontData, CreateFontFromScriptGivesAnEmptyFixedFont)
{
    Font* font = TextRendering::CreateFontFromScript(ScriptingObjectPtr(), "Made In Script");
    ASSERT_NE(font, nullptr);
    // No fixture helper made this font, so it is added to the list of fonts by hand.
    made.push_back(font);
    EXPECT_STREQ(font->GetName(), "Made In Script");
    EXPECT_FALSE(font->GetImpl().IsDynamic());
    EXPECT_TRUE(font->GetImpl().GetCharacterCache().empty());
    EXPECT_EQ(font->m_LineSpacing, 0.1f);
    EXPECT_EQ(font->GetImpl().m_Tracking, 1.0f);
}

// Name, type, meta flags (bit 0) and the align flag of each field, as stored.
struct FieldRow
{
    const char* name;
    const char* type;
    bool recorded;
    bool aligned;
};

// One font is written once and read back twice, first as a plain stream and then guided by a type
// tree, and both copies must agree with what was set. After that the tree itself is compared with
// a table, which pins the names, types, flags and order of the stored fields.
TEST_F(FontData, RoundTripsThroughEveryVisitorAtVersionFive)
{
    Font* font = MakeFixedFont(1, {Glyph('A', 5.0f, 0.25f), Glyph('B', 7.0f)});
    // The floats differ from one another and so do the signed ints, so two fields swapped in the
    // stream would show up below.
    font->m_LineSpacing = 14.5f;
    font->m_FontSize = 12;
    TextRendering::FontImpl& impl = font->GetImpl();
    impl.m_Tracking = 1.25f;
    impl.m_CharacterPadding = 2;
    impl.m_KerningValues.push_back({{'A', 'V'}, -1.5f});
    for (int i = 0; i < 5; ++i)
        impl.m_FontData.push_back('x');
    impl.m_Ascent = 11.0f;
    impl.m_Descent = -3.0f;
    impl.m_DefaultStyle = 2;
    impl.m_FontNames.push_back(core::string("One", kMemFont));
    impl.m_FontNames.push_back(core::string("Family Two", kMemFont));
    impl.m_FontRenderingMode = 3;
    impl.m_ShouldRoundAdvanceValue = false;

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*font, bytes);
    Font* binary = NewFont();
    ASSERT_TRUE(ReadObjectFromVector(*binary, bytes));

    TypeTree tree;
    // The tree is built from the same font as the bytes, so its nodes describe that stream field
    // by field.
    BuildTypeTreeForValue(*font, "Font", tree);
    Font* typed = NewFont();
    ASSERT_TRUE(ReadValueWithTypeTree(*typed, "Font", tree, bytes));

    for (Font* back : {binary, typed})
    {
        TextRendering::FontImpl& b = back->GetImpl();
        EXPECT_EQ(back->m_LineSpacing, 14.5f);
        EXPECT_EQ(back->m_FontSize, 12);
        EXPECT_EQ(b.m_Tracking, 1.25f);
        EXPECT_EQ(b.m_CharacterPadding, 2);
        EXPECT_EQ(b.m_ConvertCase, 1);
        // The sizes are asserted and not just expected, since the lines after them index into the
        // arrays.
        ASSERT_EQ(b.m_CharacterRects.size(), 2u);
        EXPECT_EQ(b.m_CharacterRects[0].uv, Rectf(0.25f, 0.5f, 0.1f, -0.2f));
        EXPECT_EQ(b.m_CharacterRects[1].advance, 7.0f);
        ASSERT_EQ(b.m_KerningValues.size(), 1u);
        EXPECT_EQ(b.m_KerningValues[0].second, -1.5f);
        EXPECT_EQ(b.m_FontData.size(), 5u);
        EXPECT_EQ(b.m_Descent, -3.0f);
        EXPECT_EQ(b.m_DefaultStyle, 2u);
        ASSERT_EQ(b.m_FontNames.size(), 2u);
        EXPECT_STREQ(b.m_FontNames[1].c_str(), "Family Two");
        EXPECT_EQ(b.m_FontRenderingMode, 3);
        EXPECT_FALSE(b.m_ShouldRoundAdvanceValue);
    }

    // Rows stand in stored order, and a new field needs its row in the same place: one missing row
    // shifts the names of those after it. m_FontSize is stored as a float although the tests set
    // whole numbers.
    const FieldRow rows[] = {
        {"m_Name", "string", true, true},
        {"m_LineSpacing", "float", false, false},
        {"m_DefaultMaterial", "PPtr<Material>", false, false},
        {"m_FontSize", "float", true, false},
        {"m_Texture", "PPtr<Texture>", true, true},
        {"m_AsciiStartOffset", "int", false, false},
        {"m_Tracking", "float", false, false},
        {"m_CharacterSpacing", "int", false, false},
        {"m_CharacterPadding", "int", false, false},
        {"m_ConvertCase", "int", false, false},
        {"m_CharacterRects", "vector", false, true},
        {"m_KerningValues", "map", true, false},
        {"m_PixelScale", "float", true, true},
        {"m_FontData", "vector", true, true},
        {"m_Ascent", "float", true, false},
        {"m_Descent", "float", true, false},
        {"m_DefaultStyle", "unsigned int", true, false},
        {"m_FontNames", "vector", true, true},
        {"m_FallbackFonts", "vector", true, true},
        {"m_FontRenderingMode", "int", false, false},
        {"m_UseLegacyBoundsCalculation", "bool", true, false},
        {"m_ShouldRoundAdvanceValue", "bool", true, true},
    };
    TypeTreeIterator field = tree.Root().FirstChild();
    EXPECT_EQ(tree.Root().GetNode().m_Version, 5);
    for (const FieldRow& row : rows)
    {
        // Asserted because the checks after it read from the node; a tree that ends early stops
        // here with the name of the first missing field.
        ASSERT_FALSE(field.IsNull()) << row.name;
        EXPECT_STREQ(field.Name(), row.name);
        EXPECT_STREQ(field.Type(), row.type) << row.name;
        EXPECT_EQ((field.GetNode().m_MetaFlag & 1) != 0, row.recorded) << row.name;
        EXPECT_EQ((field.GetNode().m_MetaFlag & kFieldMetaAlignBytes) != 0, row.aligned) << row.name;
        field = field.NextSibling();
    }
    EXPECT_TRUE(field.IsNull()) << "no field past the table";
}

// The stored layouts of older fonts: the fields a version had, in its order.
struct OldFont
{
    // Goes into the tree as the version number and also chooses which fields Transfer writes, so
    // setting it once keeps the two in step.
    int version = 4;
    core::string m_Name{"Old", kMemString};
    float m_LineSpacing = 10.0f;
    float m_FontSize = 12.0f;
    int32_t m_AsciiStartOffset = 0;
    bool m_GridFont = false;
    int32_t m_FontCountX = 0;
    int32_t m_FontCountY = 0;
    // A plain vector of pairs, so the same code can be stored twice and the order is kept; the
    // grid test relies on both.
    std::vector<SerializedPair<int32_t, float> > m_PerCharacterKerning;
    int32_t m_ConvertCase = 0;
    float m_Ascent = 8.0f;
    // Written from version 5 on. The value is far from the descent expected for version 4, so it
    // cannot be mistaken for one worked out by the reader.
    float m_Descent = 99.0f;

    static const char* GetTypeString() { return "Font"; }
    // Writing the bytes and building the tree both go through this function, so they see the same
    // fields. Versions up to 3 add the grid fields and the kerning between the start offset and
    // the case rule; version 4 has neither these nor a descent.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_LineSpacing, "m_LineSpacing");
        transfer.Transfer(m_FontSize, "m_FontSize");
        transfer.Transfer(m_AsciiStartOffset, "m_AsciiStartOffset");
        if (version <= 3)
        {
            transfer.Transfer(m_GridFont, "m_GridFont");
            transfer.Transfer(m_FontCountX, "m_FontCountX");
            transfer.Transfer(m_FontCountY, "m_FontCountY");
            transfer.Transfer(m_PerCharacterKerning, "m_PerCharacterKerning");
        }
        transfer.Transfer(m_ConvertCase, "m_ConvertCase");
        transfer.Transfer(m_Ascent, "m_Ascent");
        if (version >= 5)
            transfer.Transfer(m_Descent, "m_Descent");
    }
};

// Builds tree and bytes from the same object, so version and layout match, then reads them into
// the font and returns it for use in one expression. A failed read is recorded but does not end
// the test, so the checks that follow still run.
Font* ReadOld(FontData& test, OldFont& old, Font* into)
{
    (void)test;
    TypeTree tree;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    BuildTypeTreeForValue(old, "Font", tree);
    WriteObjectToVector(old, bytes);
    EXPECT_TRUE(ReadValueWithTypeTree(*into, "Font", tree, bytes));
    return into;
}

TEST_F(FontData, OlderVersionsReadIntoTheCurrentFields)
{
    RegisterAllowedTypeConversions();
    OldFont v4;
    Font* four = ReadOld(*this, v4, NewFont());
    // Version 4 stored no descent, so it is derived from the other metrics: ascent 8 minus line
    // spacing 10 gives -2.
    EXPECT_EQ(four->GetImpl().m_Descent, 8.0f - 10.0f);
    EXPECT_EQ(four->m_LineSpacing, 10.0f);
    EXPECT_EQ(four->m_FontSize, 12);

    // In version 1 the stored line spacing of 10 is read as 11, where version 4 above keeps 10.
    OldFont v1;
    v1.version = 1;
    Font* one = ReadOld(*this, v1, NewFont());
    EXPECT_EQ(one->m_LineSpacing, 11.0f);

    // A grid font stores no entries, just a layout: 16 columns by 8 rows starting at code 32.
    // Reading expands it into 128 entries, one for each cell, so entry i stands for code 32 + i.
    OldFont grid;
    grid.version = 3;
    grid.m_GridFont = true;
    grid.m_FontCountX = 16;
    grid.m_FontCountY = 8;
    grid.m_AsciiStartOffset = 32;
    // The keys are codes, and the start offset turns them into entries: 33 is entry 1 and 40 is
    // entry 8. Code 33 appears twice and the later 0.75 wins. Code 532 would be entry 500, outside
    // the 128, and must be ignored. An entry without a pair, such as 2, gets an advance of 1.
    grid.m_PerCharacterKerning = {{33, 0.5f}, {40, 0.25f}, {33, 0.75f}, {32 + 500, 9.0f}};
    Font* g = ReadOld(*this, grid, NewFont());
    const dynamic_array<CharacterInfo>& rects = g->GetImpl().m_CharacterRects;
    ASSERT_EQ(rects.size(), 128u);
    // Cells are 1/16 = 0.0625 wide and 1/8 = 0.125 high, counted from the top row down. Cell 0
    // starts at y = 1 - 0.125 = 0.875; cell 17 is row 1, column 1, so x is 0.0625 and y is 1 - 2 *
    // 0.125 = 0.75.
    EXPECT_EQ(rects[0].uv, Rectf(0.0f, 0.875f, 0.0625f, 0.125f));
    EXPECT_EQ(rects[17].uv, Rectf(0.0625f, 0.75f, 0.0625f, 0.125f));
    EXPECT_EQ(rects[1].advance, 0.75f) << "the last entry of a character";
    EXPECT_EQ(rects[8].advance, 0.25f);
    EXPECT_EQ(rects[2].advance, 1.0f);
    EXPECT_EQ(rects[5].vert, Rectf(0.0f, 0.0f, 1.0f, -1.0f));
    EXPECT_EQ(g->GetImpl().m_PixelScale, -16.0f);
}

// Writes a character record in the older layout, with "width" where the current type has
// "advance", under a version chosen by the test. The version is not a field of the record; it
// reaches the reader through the tree.
struct CharacterInfoV1
{
    uint32_t index = 7;
    Rectf uv{0.1f, 0.2f, 0.3f, 0.4f};
    // The quad's width of 6.5 differs from the stored width of 3, so the advance read back shows
    // which of the two was used.
    Rectf vert{0.0f, 5.0f, 6.5f, -5.0f};
    float width = 3.0f;
    int version = 1;
    static const char* GetTypeString() { return "CharacterInfo"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(index, "index");
        transfer.Transfer(uv, "uv");
        transfer.Transfer(vert, "vert");
        transfer.Transfer(width, "width");
    }
};

TEST_F(FontData, StoredCharacterInfoOfVersionOneOrWithWidth)
{
    struct Case
    {
        int version;
        float expectedAdvance;
    };
    // Version 1 takes the quad's width; a version-2 record with "width" fills "advance".
    for (const Case& c : {Case{1, 6.5f}, Case{2, 3.0f}})
    {
        CharacterInfoV1 old;
        old.version = c.version;
        TypeTree tree;
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        BuildTypeTreeForValue(old, "CharacterInfo", tree);
        WriteObjectToVector(old, bytes);
        CharacterInfo info;
        ASSERT_TRUE(ReadValueWithTypeTree(info, "CharacterInfo", tree, bytes));
        EXPECT_EQ(info.index, 7);
        EXPECT_EQ(info.uv, old.uv);
        EXPECT_EQ(info.advance, c.expectedAdvance) << "version " << c.version;
    }
}
}
