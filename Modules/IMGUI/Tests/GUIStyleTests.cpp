/*
 * Covers the style record from its defaults through serialization to placement and measuring,
 * along with the neighbouring content ring and mouse tooltip. Serialization tests fill a style,
 * write it to bytes, read it back through the binary or type tree reader and compare field by
 * field. Measuring tests use a bare font with a fixed line spacing, so the sizes can be worked out
 * by hand. Default font, content ring and GUI state are shared between tests.
 */
#include <gtest/gtest.h>

#include <set>

#include "Modules/IMGUI/GUIState.h"
#include "Modules/IMGUI/GUIStyle.h"
#include "Modules/IMGUI/Tests/IMGUITestSupport.h"
#include "Modules/TextRendering/Font.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/serialize/PPtrRemapVisitor.h"
#include "Runtime/serialize/SerializeUtility.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"

namespace GUIStyleTestsFile
{
using IMGUITest::LogRecorder;
using TextRendering::Font;

// Builds a style whose flags are the opposite of the defaults, so that a field lost on the way
// through a reader shows up as a mismatch.
GUIStyle MakeFullStyle()
{
    GUIStyle style;
    style.m_Name = "Button";
    for (int i = 0; i < 8; ++i)
    {
        style.GetStyleState(i)->m_TextColor = ColorRGBAf(0.1f * i, 0.5f, 0.25f, 1.0f - 0.1f * i);
        // States 0 and 3 get a background and the rest stay null, so set and unset references are
        // both carried through.
        style.GetStyleState(i)->m_Background.SetInstanceID(i == 0 ? 1000 : i == 3 ? 1002 : 0);
    }
    // The sides differ within each offset and between offsets: the first is 1, 2, 3, 4 and the
    // second 2, 3, 4, 5. Swapped sides or swapped offsets are therefore noticed.
    for (int i = 0; i < 4; ++i)
        *style.GetRectOffset(i) = RectOffset(i + 1, i + 2, i + 3, i + 4);
    style.m_Font.SetInstanceID(1004);
    style.m_Alignment = 4;
    style.m_WordWrap = true;
    style.m_RichText = false;
    style.m_TextClipping = 1;
    style.m_ImagePosition = 2;
    style.m_ContentOffset = Vector2f(1.5f, -2.5f);
    style.m_FixedWidth = 30.0f;
    style.m_FixedHeight = 12.0f;
    style.m_FontSize = 18;
    style.m_FontStyle = 2;
    style.m_StretchWidth = false;
    style.m_StretchHeight = true;
    return style;
}

// Compares references by instance id, so the textures and the font need not exist. Red and alpha
// are the channels MakeFullStyle varies per state, which makes them reveal states read in the
// wrong order. Floats are compared exactly because serialization must not change them.
void ExpectSameStyle(GUIStyle& a, GUIStyle& b)
{
    EXPECT_EQ(a.m_Name, b.m_Name);
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(a.GetStyleState(i)->m_Background.GetInstanceID(), b.GetStyleState(i)->m_Background.GetInstanceID()) << i;
        EXPECT_EQ(a.GetStyleState(i)->m_TextColor.r, b.GetStyleState(i)->m_TextColor.r) << i;
        EXPECT_EQ(a.GetStyleState(i)->m_TextColor.a, b.GetStyleState(i)->m_TextColor.a) << i;
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(*a.GetRectOffset(i), *b.GetRectOffset(i)) << i;
    EXPECT_EQ(a.m_Font.GetInstanceID(), b.m_Font.GetInstanceID());
    EXPECT_EQ(a.m_Alignment, b.m_Alignment);
    EXPECT_EQ(a.m_WordWrap, b.m_WordWrap);
    EXPECT_EQ(a.m_RichText, b.m_RichText);
    EXPECT_EQ(a.m_TextClipping, b.m_TextClipping);
    EXPECT_EQ(a.m_ImagePosition, b.m_ImagePosition);
    EXPECT_EQ(a.m_ContentOffset, b.m_ContentOffset);
    EXPECT_EQ(a.m_FixedWidth, b.m_FixedWidth);
    EXPECT_EQ(a.m_FixedHeight, b.m_FixedHeight);
    EXPECT_EQ(a.m_FontSize, b.m_FontSize);
    EXPECT_EQ(a.m_FontStyle, b.m_FontStyle);
    EXPECT_EQ(a.m_StretchWidth, b.m_StretchWidth);
    EXPECT_EQ(a.m_StretchHeight, b.m_StretchHeight);
}

TEST(GUIStyleRecord, ANewStyleHasTheDefaults)
{
    GUIStyle style;
    EXPECT_FALSE(style.m_WordWrap);
    EXPECT_TRUE(style.m_RichText);
    EXPECT_TRUE(style.m_StretchWidth);
    EXPECT_FALSE(style.m_StretchHeight);
    for (int i = 0; i < 8; ++i)
    {
        const ColorRGBAf& c = style.GetStyleState(i)->m_TextColor;
        EXPECT_TRUE(c.r == 0 && c.g == 0 && c.b == 0 && c.a == 1) << i;
        EXPECT_TRUE(style.GetStyleState(i)->m_Background.IsNull());
    }
    // An index outside the range, whether 8 for the eight states or -1 for the offsets, answers
    // null instead of a neighbouring member.
    EXPECT_EQ(style.GetStyleState(8), nullptr);
    EXPECT_EQ(style.GetRectOffset(-1), nullptr);
}

TEST(GUIStyleRecord, RoundTripsThroughTheBinaryAndTypeTreeReaders)
{
    GUIStyle source = MakeFullStyle();
    dynamic_array<uint8_t> bytes;
    WriteObjectToVector(source, bytes);
    GUIStyle binary;
    ASSERT_TRUE(ReadObjectFromVector(binary, bytes));
    ExpectSameStyle(source, binary);

    // The tree describes the layout of the bytes written above, so the second reader finds fields
    // by their description while the first relies on the fixed order.
    TypeTree tree;
    BuildTypeTreeForValue(source, "GUIStyle", tree);
    GUIStyle typed;
    ASSERT_TRUE(ReadValueWithTypeTree(typed, "GUIStyle", tree, bytes));
    ExpectSameStyle(source, typed);
}

TEST(GUIStyleRecord, TruncatedBytesAreRefused)
{
    GUIStyle source = MakeFullStyle();
    dynamic_array<uint8_t> bytes;
    WriteObjectToVector(source, bytes);
    LogRecorder log;
    // The cuts run from the first few bytes to a single missing byte at the end. Each one damages
    // its own copy and reads into a new style, so no cut influences the next.
    for (size_t cut : {(size_t)3, (size_t)8, bytes.size() / 2, bytes.size() - 1})
    {
        dynamic_array<uint8_t> damaged(bytes);
        damaged.resize_uninitialized(cut);
        GUIStyle target;
        EXPECT_FALSE(ReadObjectFromVector(target, damaged)) << "cut at " << cut;
    }
}

// A stored style of a layout without "m_RichText".
struct StyleWithoutRichText
{
    GUIStyle style;
    static const char* GetTypeString() { return "GUIStyle"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(style.m_Name, "m_Name");
        // The string and the lone bool can end at an odd offset; aligning after them puts the next
        // field on an aligned position, and the tree records that layout.
        transfer.Align();
        transfer.Transfer(style.m_Normal, "m_Normal");
        transfer.Transfer(style.m_WordWrap, "m_WordWrap");
        transfer.Align();
        transfer.Transfer(style.m_FontSize, "m_FontSize");
    }
};

TEST(GUIStyleRecord, StoredDataWithoutRichTextKeepsItOn)
{
    StyleWithoutRichText stored;
    stored.style.m_Name = "Old";
    stored.style.m_WordWrap = true;
    // This value is never transferred. If the result is true, it comes from the default of the
    // style being read, not from the stored data.
    stored.style.m_RichText = false;
    stored.style.m_FontSize = 9;
    dynamic_array<uint8_t> bytes;
    WriteObjectToVector(stored, bytes);
    TypeTree tree;
    BuildTypeTreeForValue(stored, "GUIStyle", tree);
    GUIStyle read;
    ASSERT_TRUE(ReadValueWithTypeTree(read, "GUIStyle", tree, bytes));
    EXPECT_EQ(read.m_Name, "Old");
    EXPECT_TRUE(read.m_WordWrap);
    EXPECT_EQ(read.m_FontSize, 9);
    EXPECT_TRUE(read.m_RichText);
}

TEST(GUIStylePlacement, ImageLeftPutsTheTextOnePixelRightOfTheImage)
{
    GUIStyle style;
    style.m_ImagePosition = kImageLeft;
    Rectf image, text;
    // The image sits at the rectangle's corner with its own size. The text starts at 10 + 16 + 1 =
    // 27 and, being 10 high beside an image of 16, at 20 + (16 - 10) / 2 = 23.
    style.PlaceContent(Rectf(10, 20, 200, 40), Vector2f(50, 10), Vector2f(16, 16), image, text);
    EXPECT_EQ(image, Rectf(10, 20, 16, 16));
    EXPECT_EQ(text.x, 10.0f + 16.0f + 1.0f);
    EXPECT_EQ(text.y, 23.0f) << "centred on the image's height";
    style.m_Alignment = 4;
    style.m_ImagePosition = kImageAbove;
    // Alignment 4 centres the stack of image and text, which is 20 + 10 = 30 high, so it begins at
    // (100 - 30) / 2 = 35 and the text follows at 55. Each part is centred on its own width: (100
    // - 20) / 2 = 40 and (100 - 40) / 2 = 30.
    style.PlaceContent(Rectf(0, 0, 100, 100), Vector2f(40, 10), Vector2f(20, 20), image, text);
    EXPECT_EQ(image, Rectf(40, 35, 20, 20));
    EXPECT_EQ(text, Rectf(30, 55, 40, 10));
    style.m_ImagePosition = kTextOnly;
    // Without the image the text is centred alone, at (100 - 10) / 2 = 45, and the image rectangle
    // left from the previous call is overwritten with an empty one.
    style.PlaceContent(Rectf(0, 0, 100, 100), Vector2f(40, 10), Vector2f(20, 20), image, text);
    EXPECT_EQ(image.width, 0.0f);
    EXPECT_EQ(text, Rectf(30, 45, 40, 10));
}

// Records each id it is asked about and returns it unchanged, so the visit collects references
// without altering the style.
class CollectIDs : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t id, uint32_t) override
    {
        seen.insert(id);
        return id;
    }
    std::set<int32_t> seen;
};

TEST(GUIStyleRecord, TheRemapVisitorReachesTheBackgroundsAndTheFont)
{
    GUIStyle style = MakeFullStyle();
    // Every state gets its own id, because a set would hide a skipped state whose id was shared or
    // null.
    for (int i = 0; i < 8; ++i)
        style.GetStyleState(i)->m_Background.SetInstanceID(2000 + i);
    CollectIDs collect;
    PPtrRemapVisitor visitor(0, true);
    visitor.SetFunctor(&collect);
    visitor.Visit(style);
    // Eight backgrounds and the font make nine ids.
    EXPECT_EQ(collect.seen, (std::set<int32_t>{1004, 2000, 2001, 2002, 2003, 2004, 2005, 2006, 2007}));
}

// Supplies a font with a line spacing of 14 at size 10, from which the expected heights are
// derived.
class StyleMeasure : public ::testing::Test
{
protected:
    void SetUp() override
    {
        font = CreateObjectOfType<Font>();
        font->m_LineSpacing = 14.0f;
        font->m_FontSize = 10;
        style.m_Font = font;
    }
    void TearDown() override
    {
        DestroySingleObject(font);
        // The default font is static, and the test for a missing font relies on none being left
        // behind.
        GUIStyle::SetDefaultFont(0);
    }
    Font* font = nullptr;
    GUIStyle style;
};

TEST_F(StyleMeasure, EmptyContentMeasuresLineHeightPlusPadding)
{
    style.m_Padding = RectOffset(2, 2, 3, 3);
    GUIContent empty;
    // The width is padding alone, 2 + 2 = 4, but the height still holds one line: 14 + 3 + 3 = 20.
    // CalcHeight counts no line for empty content and gives 3 + 3 = 6.
    EXPECT_EQ(style.CalcSize(empty), Vector2f(4, 20));
    EXPECT_EQ(style.CalcHeight(empty, 50.0f), 6.0f);
}

TEST_F(StyleMeasure, LineHeightScalesWithTheStyleSizeUpTo500)
{
    EXPECT_EQ(style.GetLineHeight(), 14.0f);
    style.m_FontSize = 20;
    // The font's spacing is scaled by the ratio of the sizes: 14 * 20 / 10 = 28. Size 600 is
    // limited to 500, which gives 14 * 500 / 10 = 700.
    EXPECT_EQ(style.GetLineHeight(), 28.0f);
    style.m_FontSize = 600;
    EXPECT_EQ(style.GetLineHeight(), 700.0f);
}

TEST_F(StyleMeasure, StatesWithoutBackgroundsAlwaysDrawNormal)
{
    for (bool hover : {false, true})
        for (bool active : {false, true})
            for (bool on : {false, true})
                for (bool focus : {false, true})
                    EXPECT_EQ(&style.ChooseState({.hover = hover, .active = active, .on = on, .keyboardFocus = focus}), &style.m_Normal);
}

TEST(GUIStyleFonts, WithoutAnyFontTheFallbackIsReportedAndSizesArePadding)
{
    GUIStyle style;
    style.m_Padding = RectOffset(1, 2, 3, 4);
    LogRecorder log;
    // With no font there is no line height, so only the padding remains: 1 + 2 = 3 wide and 3 + 4
    // = 7 high.
    EXPECT_EQ(style.CalcSize(GUIContent()), Vector2f(3, 7));
    EXPECT_GE(log.Count("Couldn't load default font or font material!"), 1);
}

TEST(GUIContentRing, AFifthConversionReusesTheFirstSlotAndNullWarns)
{
    LogRecorder log;
    // The ring has four slots. The test compares with whichever slot comes first, so it does not
    // matter how far earlier conversions advanced the ring.
    GUIContent* first = &GUIContent::FromManaged(nullptr);
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(&GUIContent::FromManaged(nullptr), first);
    EXPECT_EQ(&GUIContent::FromManaged(nullptr), first);
    // One warning per call: the first, three in the loop and the fifth that comes round again.
    EXPECT_EQ(log.Count("GUIContent is null. Use GUIContent.none."), 5);
    EXPECT_FALSE(first->HasText());
    EXPECT_TRUE(first->m_Tooltip.empty());
    EXPECT_EQ(first->m_Image, 0);
}

TEST(GUIStyleTooltips, TheMouseTooltipLastsUntilThePassEnds)
{
    GUIState& state = GetGUIState(0);
    // The tooltip needs an open pass but no control ids, so no list is handed over.
    state.BeginOnGUI(nullptr);
    // The text has no terminator; its length is passed separately.
    const uint16_t text[] = {'h', 'i'};
    state.SetMouseTooltip(text, 2);
    ASSERT_NE(state.GetMouseTooltip(), nullptr);
    EXPECT_EQ(state.GetMouseTooltip()[1], 'i');
    state.EndOnGUI();
    EXPECT_EQ(state.GetMouseTooltip(), nullptr);
}
}
