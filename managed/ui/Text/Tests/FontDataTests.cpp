/*
 * Checks the font record that UI text carries: its starting values, what happens to its sizes when
 * it is stored and read back, and how data under older field names loads. The tests set values on
 * one record, turn it into bytes with Write, then load those bytes into a new record through
 * ReadBinary or ReadWithTreeOf and compare. The setters keep out-of-range sizes, so the correction
 * seen after loading belongs to reading. OldFontData is registered once for the suite, before a
 * test creates one.
 */
#include <cstdint>

#include <gtest/gtest.h>

#include "managed/ui/Text/FontData.h"
#include "managed/ui/Text/Tests/TextTestSupport.h"
#include "testing/TestClasses.h"

namespace FontDataTestsFile
{
    using namespace TextTest;
    namespace UI = VezozEngine::UI;

    // The record as older data stored it: the renamed fields under their old names.
    class OldFontData final : public mrt::Object
    {
        MRT_CLASS(OldFontData, mrt::Object)
    public:
        mrt::Ref<VE::Font> font;
        int32_t fontSize = 0;
        int32_t fontStyle = 0;
        int32_t alignment = 0;
        bool richText = false;
        // The quoted names go into the type tree built from this class, and the tree reader
        // matches on them. Changing one here changes which former name the test covers.
        static void Bind(mrt::ClassBuilder<OldFontData>& c)
        {
            c.Serializable();
            c.Field("font", &OldFontData::font);
            c.Field("fontSize", &OldFontData::fontSize);
            c.Field("fontStyle", &OldFontData::fontStyle);
            c.Field("alignment", &OldFontData::alignment);
            c.Field("richText", &OldFontData::richText);
        }
    };

    class FontDataTest : public TextTest::TextFixture
    {
    protected:
        static void SetUpTestSuite()
        {
            TestClasses::Register("Game.FontData.dll", [](mrt::Assembly& a) { a.Register<OldFontData>("Game", "OldFontData"); });
        }
    };

    // New gives the bare constructor's zeros, while get_defaultFontData gives usable values such
    // as size 14, range 10 to 40 and line spacing 1.
    TEST_F(FontDataTest, TheConstructorLeavesEverythingZeroAndTheDefaultsAreAFreshRecord)
    {
        const mrt::Ref<UI::FontData> blank = mrt::New<UI::FontData>();
        EXPECT_FALSE(blank->get_font());
        EXPECT_EQ(blank->get_fontSize(), 0);
        EXPECT_EQ(blank->get_fontStyle(), VE::FontStyle::Normal);
        EXPECT_FALSE(blank->get_bestFit());
        EXPECT_EQ(blank->get_minSize(), 0);
        EXPECT_EQ(blank->get_maxSize(), 0);
        EXPECT_EQ(blank->get_alignment(), VE::TextAnchor::UpperLeft);
        EXPECT_FALSE(blank->get_alignByGeometry());
        EXPECT_FALSE(blank->get_richText());
        EXPECT_EQ(blank->get_horizontalOverflow(), 0);
        EXPECT_EQ(blank->get_verticalOverflow(), 0);
        EXPECT_EQ(blank->get_lineSpacing(), 0.0f);

        const mrt::Ref<UI::FontData> defaults = UI::FontData::get_defaultFontData();
        EXPECT_FALSE(defaults->get_font());
        EXPECT_EQ(defaults->get_fontSize(), 14);
        EXPECT_EQ(defaults->get_fontStyle(), VE::FontStyle::Normal);
        EXPECT_FALSE(defaults->get_bestFit());
        EXPECT_EQ(defaults->get_minSize(), 10);
        EXPECT_EQ(defaults->get_maxSize(), 40);
        EXPECT_EQ(defaults->get_alignment(), VE::TextAnchor::UpperLeft);
        EXPECT_FALSE(defaults->get_alignByGeometry());
        EXPECT_TRUE(defaults->get_richText());
        EXPECT_EQ(defaults->get_horizontalOverflow(), 0);
        EXPECT_EQ(defaults->get_verticalOverflow(), 0);
        EXPECT_EQ(defaults->get_lineSpacing(), 1.0f);

        // If the defaults were one shared object, these two changes would show up in the next call
        // as size 99 and rich text off. The first record is still held, so differing addresses do
        // mean two objects.
        defaults->set_fontSize(99);
        defaults->set_richText(false);
        const mrt::Ref<UI::FontData> again = UI::FontData::get_defaultFontData();
        EXPECT_NE(again.Get(), defaults.Get());
        EXPECT_EQ(again->get_fontSize(), 14);
        EXPECT_TRUE(again->get_richText());
    }

    TEST_F(FontDataTest, LoadingClampsTheSizesThroughBothReadersAndSettersDoNot)
    {
        struct Case
        {
            int32_t size, min, max;
            int32_t wantSize, wantMin, wantMax;
        };
        // The wanted values fit size held to 0..300, then minimum to 0..size, then maximum to
        // size..300. For {500, 600, 5} the size becomes 300, the minimum drops to 300 and the
        // maximum rises to 300. For {20, 30, 10} both ends of the range meet the size, 20.
        const Case cases[] = {
            {500, 600, 5, 300, 300, 300},
            {-4, -1, 20, 0, 0, 20},
            {14, 10, 40, 14, 10, 40},
            {20, 30, 10, 20, 20, 20},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << c.size << " " << c.min << " " << c.max);
            const mrt::Ref<UI::FontData> source = mrt::New<UI::FontData>();
            source->set_fontSize(c.size);
            source->set_minSize(c.min);
            source->set_maxSize(c.max);
            // Line spacing and alignment have no clamp in this test, so they must come back as
            // set, which also shows that the fields around the sizes were read in step.
            source->set_lineSpacing(1.5f);
            source->set_alignment(VE::TextAnchor::LowerRight);
            // Run-time setters store what they are given.
            EXPECT_EQ(source->get_fontSize(), c.size);
            EXPECT_EQ(source->get_minSize(), c.min);
            EXPECT_EQ(source->get_maxSize(), c.max);
            const dynamic_array<uint8_t> data = Write(source.Get());
            for (bool withTree : {false, true})
            {
                SCOPED_TRACE(withTree ? "type tree" : "binary");
                const mrt::Ref<UI::FontData> target = mrt::New<UI::FontData>();
                ASSERT_TRUE(withTree ? ReadWithTreeOf(source.Get(), target.Get(), data) : ReadBinary(target.Get(), data));
                EXPECT_EQ(target->get_fontSize(), c.wantSize);
                EXPECT_EQ(target->get_minSize(), c.wantMin);
                EXPECT_EQ(target->get_maxSize(), c.wantMax);
                EXPECT_EQ(target->get_lineSpacing(), 1.5f);
                EXPECT_EQ(target->get_alignment(), VE::TextAnchor::LowerRight);
            }
        }
    }

    // The old names exist in the type tree alone, so this goes through ReadWithTreeOf; ReadBinary
    // is handed bytes without a description of them.
    TEST_F(FontDataTest, FieldsStoredUnderTheirFormerNamesReadIntoTheirFields)
    {
        const mrt::Ref<OldFontData> old = mrt::New<OldFontData>();
        old->font = VE::Font::New();
        old->fontSize = 22;
        old->fontStyle = 3;
        old->alignment = 7;
        old->richText = true;
        const dynamic_array<uint8_t> data = Write(old.Get());

        const mrt::Ref<UI::FontData> target = mrt::New<UI::FontData>();
        ASSERT_TRUE(ReadWithTreeOf(old.Get(), target.Get(), data));
        EXPECT_EQ(target->get_font().Get(), old->font.Get());
        EXPECT_EQ(target->get_fontSize(), 22);
        EXPECT_EQ(target->get_fontStyle(), VE::FontStyle::BoldAndItalic);
        EXPECT_EQ(target->get_alignment(), VE::TextAnchor::LowerCenter);
        EXPECT_TRUE(target->get_richText());
        // Not stored: the clamps bring the range to the stored size.
        EXPECT_EQ(target->get_minSize(), 0);
        // The record stored neither end of the range, so both start at the constructor's 0. The
        // minimum 0 already lies within 0..22, while the maximum 0 is below the size and is raised
        // to 22.
        EXPECT_EQ(target->get_maxSize(), 22);
    }
}
