/*
 * Checks that the stored fields of the mesh text and the canvas text survive being written and
 * read back, through a binary reader and a type tree reader. Sources and targets are made on
 * inactive objects; the source gets its values through the ordinary setters, is written to bytes,
 * and fresh components read those bytes. The same steps also produce seed files for a fuzz target,
 * but only when an environment variable names a directory.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "managed/text-mesh/Tests/CanvasTextTestSupport.h"
#include "managed/text-mesh/components/MeshText.h"
#include "testing/FuzzSeedFile.h"

namespace TextComponentStoredFormTestsFile
{
    using namespace TextMeshTest;

    class TextComponentStoredForm : public CanvasTextFixture
    {
    protected:
        // Added asleep, as a scene's loading has it before the fields are read.
        template <class T> mrt::Ref<T> Asleep(const char* name, const mrt::Ref<VE::Transform>& parent)
        {
            const mrt::Ref<VE::RectTransform> rect = NewRect(name, parent, 200.0f, 60.0f);
            // Has to come before AddComponent: on an active object the component would wake at
            // once, with its default fields.
            rect->get_gameObject()->SetActive(false);
            return rect->get_gameObject()->AddComponent<T>();
        }
        // Returns the common base, so one test body serves both classes. The canvas text is placed
        // under the fixture's canvas, the mesh text has no parent.
        mrt::Ref<TM::MTX_TextBase> Make(bool canvas, const char* name)
        {
            if (canvas)
                return Asleep<TM::MTX_CanvasText>(name, canvasObject->get_transform());
            return Asleep<TM::MTX_MeshText>(name, nullptr);
        }
        // Every stored field away from its default.
        void Mark(const mrt::Ref<TM::MTX_TextBase>& t)
        {
            // set_color and set_Color are separate properties. They get different values, so a
            // reader that mixed them up would be noticed.
            t->set_color(VE::Color(0.25f, 0.5f, 0.75f, 0.5f));
            t->set_raycastTarget(false);
            t->set_maskable(false);
            t->set_Text(mrt::Str("Hired <b>4</b> staff"));
            t->set_RightToLeft(true);
            t->set_FontAsset(font);
            t->set_Color(VE::Color(0.1f, 0.2f, 0.3f, 0.4f));
            t->set_FontSize(22.0f);
            t->set_AutoFit(true);
            t->set_AutoFitMin(9.0f);
            t->set_AutoFitMax(40.0f);
            t->set_StyleBits(1);
            t->set_Alignment(514);
            t->set_Wrap(true);
            t->set_Overflow(3);
            t->set_TagsEnabled(false);
        }
        // The literals repeat those in Mark, so the two functions must change together. Colours
        // and font are compared with the source instead.
        static void ExpectStoredFields(const mrt::Ref<TM::MTX_TextBase>& read, const mrt::Ref<TM::MTX_TextBase>& source)
        {
            EXPECT_EQ(read->get_color(), source->get_color());
            EXPECT_FALSE(read->get_raycastTarget());
            EXPECT_FALSE(read->get_maskable());
            // The next line dereferences the text, so a null has to stop here. The assertion
            // leaves only this function; the calling test goes on.
            ASSERT_TRUE(read->get_Text());
            EXPECT_EQ(read->get_Text()->ToUtf8(), "Hired <b>4</b> staff");
            EXPECT_TRUE(read->get_RightToLeft());
            // Compares references: the stored font must resolve to the very same asset, not to an
            // equal one.
            EXPECT_TRUE(read->get_FontAsset() == source->get_FontAsset());
            EXPECT_EQ(read->get_Color(), source->get_Color());
            EXPECT_EQ(read->get_FontSize(), 22.0f);
            EXPECT_TRUE(read->get_AutoFit());
            EXPECT_EQ(read->get_AutoFitMin(), 9.0f);
            EXPECT_EQ(read->get_AutoFitMax(), 40.0f);
            EXPECT_EQ(read->get_StyleBits(), 1);
            EXPECT_EQ(read->get_Alignment(), 514);
            EXPECT_TRUE(read->get_Wrap());
            EXPECT_EQ(read->get_Overflow(), 3);
            EXPECT_FALSE(read->get_TagsEnabled());
        }
    };

    // Both components, both readers: what one writes the other reads back,
    // and a cut-off form is refused.
    TEST_F(TextComponentStoredForm, StoredFieldsRoundTripAndACutFormIsRefused)
    {
        for (const bool canvas : {false, true})
        {
            SCOPED_TRACE(canvas ? "canvas text" : "mesh text");
            const mrt::Ref<TM::MTX_TextBase> source = Make(canvas, "Source");
            Mark(source);
            const dynamic_array<uint8_t> data = StoredFormTest::Write(source.Get());

            const mrt::Ref<TM::MTX_TextBase> binary = Make(canvas, "Binary");
            ASSERT_TRUE(StoredFormTest::ReadBinary(binary.Get(), data));
            // Each reader fills a component of its own. Reusing the first would let its values
            // hide a field that the second reader skips.
            const mrt::Ref<TM::MTX_TextBase> tree = Make(canvas, "Tree");
            ASSERT_TRUE(StoredFormTest::ReadWithOwnTree(source.Get(), tree.Get(), data));
            for (const mrt::Ref<TM::MTX_TextBase>& read : {binary, tree})
                ExpectStoredFields(read, source);

            dynamic_array<uint8_t> cut(kMemTempAlloc);
            // Keeps the first half of the bytes, so the data ends before the fields do and the
            // reader must report failure.
            cut.assign(data.begin(), data.begin() + data.size() / 2);
            EXPECT_FALSE(StoredFormTest::ReadBinary(Make(canvas, "Cut").Get(), cut));
        }
    }

    // The seeds of the text components' fuzz target:
    // VZ_WRITE_TEXT_COMPONENT_SEEDS=<dir> writes them (fuzz/corpus/TextComponentsRead
    // is made this way). The first byte picks the class, the reader and, for
    // the canvas text, a clipping parent.
    TEST_F(TextComponentStoredForm, FuzzSeeds)
    {
        const char* dir = std::getenv("VZ_WRITE_TEXT_COMPONENT_SEEDS");
        // An ordinary run is reported as skipped, neither passed nor failed, and writes no file.
        if (dir == nullptr)
            GTEST_SKIP() << "seeds are written only on request";
        // The length is passed apart from the bytes, so the truncated seed can use the full buffer
        // and stop halfway.
        auto write = [&](const std::string& name, uint8_t mode, const dynamic_array<uint8_t>& bytes, size_t length) {
            EXPECT_TRUE(WriteFuzzSeed(dir, name, mode, bytes.data(), length)) << name;
        };
        for (const bool canvas : {false, true})
        {
            const mrt::Ref<TM::MTX_TextBase> source = Make(canvas, "Seed");
            Mark(source);
            // The font's material as the stored material.
            source->set_material(font->material);
            const dynamic_array<uint8_t> stored = StoredFormTest::Write(source.Get());
            const std::string kind = canvas ? "canvas" : "mesh";
            // Bit 0 of the mode byte picks the canvas class, 2 selects the type tree reader and 4
            // adds the clipping parent. The canvas seeds thus get 1, 1 | 2 = 3 and 1 | 4 = 5, the
            // mesh seeds 0 and 2.
            const uint8_t bit = canvas ? 1 : 0;
            write(kind + "-binary", bit, stored, stored.size());
            write(kind + "-typetree", bit | 2, stored, stored.size());
            write(kind + "-truncated", bit, stored, stored.size() / 2);
            if (canvas)
                write("canvas-clipped", bit | 4, stored, stored.size());
        }
        // Mode 0 with no data at all: the mesh text's binary reader meets the end at its first
        // field.
        write("empty", 0, {}, 0);
    }
}
