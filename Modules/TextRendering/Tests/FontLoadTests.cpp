/*
 * Covers loading a dynamic font from bytes, from names or from both: which names it ends up with,
 * which faces are cached, what its metrics are, and whether its memory is returned. Loading
 * happens inside MakeDynamicFont, so machine fonts must be installed and logs captured before that
 * call. Generated faces give metrics that are easy to work out, while one test reads a real font
 * from disk and is skipped without it. The last test stops and restarts the FreeType library that
 * the others depend on.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Modules/TextRendering/Font.h"
#include "Modules/TextRendering/Tests/FontTestSupport.h"
#include "Modules/TextRendering/TextRenderingModule.h"
#include "tools/DistanceFieldBaker/DistanceFieldBaker.h"

namespace FontLoadTestsFile
{
using TextRendering::FaceKey;
using TextRendering::Font;

class FontLoad : public FontTest
{
protected:
    // Copies the names into standard strings so that a whole list can be compared at once.
    static std::vector<std::string> Names(Font& font)
    {
        std::vector<std::string> names;
        for (const core::string& n : font.GetImpl().m_FontNames)
            names.push_back(n.c_str());
        return names;
    }
};

TEST_F(FontLoad, NamesComeFromTheFileOrFallBackToArial)
{
    {
        // The capture ends with this block, so messages from the cases below are not collected.
        GfxLogCapture log;
        Font* font = MakeDynamicFont({}, {});
        EXPECT_TRUE(Logged(log, "Font does not contain font names!"));
        EXPECT_EQ(Names(*font), (std::vector<std::string>{"Arial"}));
    }
    struct Case
    {
        const char* family;
        bool withFamily;
        std::vector<std::string> names;
        std::vector<std::string> expected;
    };
    // The file's own family goes to the front unless it already stands there: "Test Sans" is not
    // repeated, while "File Family" is put before the given name. A file without a family name
    // still takes the front place, with a fixed text as its name.
    const Case cases[] = {
        {"Test Sans", true, {"Test Sans", "Other"}, {"Test Sans", "Other"}},
        {"File Family", true, {"Test Sans"}, {"File Family", "Test Sans"}},
        {"Nameless", false, {"Test Sans"}, {"Unreadeable font name.", "Test Sans"}},
    };
    for (const Case& c : cases)
    {
        TtfWriter::Face face = TtfWriter::StandardFace(c.family);
        face.withFamilyName = c.withFamily;
        Font* font = MakeDynamicFont(TtfWriter::WriteFont(face), c.names);
        EXPECT_EQ(Names(*font), c.expected) << c.family;
    }
}

TEST_F(FontLoad, BoldFaceIsCachedUnderBothStylesAndMetricsComeFromTheFirstFace)
{
    TtfWriter::Face face = TtfWriter::StandardFace("Heavy Sans");
    face.bold = true;
    face.style = "Bold";
    // Size 32 is twice the 16 pixels per em of the face, so the metrics double: ascender 12
    // becomes 24 and height 18 becomes 36.
    Font* font = MakeDynamicFont(TtfWriter::WriteFont(face), {"Heavy Sans"}, 32);
    const TextRendering::FaceCache& cache = font->GetImpl().GetFaceCache();
    ASSERT_EQ(cache.size(), 2u);
    EXPECT_NE(cache.at(FaceKey{"Heavy Sans", 1}), nullptr);
    EXPECT_NE(cache.at(FaceKey{"Heavy Sans", 0}), nullptr);
    // Separate faces let each cache entry be closed by itself; one face under both keys could be
    // closed twice.
    EXPECT_NE(cache.at(FaceKey{"Heavy Sans", 1}), cache.at(FaceKey{"Heavy Sans", 0})) << "a face of its own";
    // Ascender 12 pixels at 16 per em, at size 32; height (12 + 4 + 2) pixels.
    EXPECT_EQ(font->GetImpl().m_Ascent, 24.0f);
    EXPECT_EQ(font->m_LineSpacing, 36.0f);
}

TEST_F(FontLoad, UiTextAndMeshTextSpaceTheLinesOfOneFaceAlike)
{
    // DejaVu Sans, whose height in font units (2384 of 2048 per em) is no
    // whole number of pixels at these sizes, so rounding would show.
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    // A missing file leaves the vector empty, which the next check turns into a skip.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty())
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    DistanceFieldBaker::BakedFont baked;
    std::string error;
    const DistanceFieldBaker::Settings settings;
    // One character is enough, as just the line height of the baked font is used.
    ASSERT_TRUE(DistanceFieldBaker::Bake(bytes, {'A'}, settings, baked, error)) << error;
    // The exact heights are 13.96875, 18.625 and 41.90625, so rounding to whole pixels would miss
    // by far more than the tolerances below.
    for (int32_t size : {12, 16, 36})
    {
        const Font* font = MakeDynamicFont(bytes, {"DejaVu Sans"}, size);
        // UI text: face height x pixels per em / units per em, unrounded.
        const float ui = font->m_LineSpacing;
        // Mesh text: the asset's line advance at its design size, scaled.
        const float mesh = baked.lineHeight * (float)size / (float)settings.designSize;
        std::printf("DejaVu Sans at %d px: UI text line height %.4f, mesh text %.4f\n", size, ui, mesh);
        EXPECT_FLOAT_EQ(ui, 2384.0f * (float)size / 2048.0f) << size;
        // Looser than the check above, because the mesh value passes through the design size and
        // back.
        EXPECT_NEAR(mesh, ui, 1e-4) << size;
    }
}

TEST_F(FontLoad, UnreadableBytesStillRenderThroughTheNames)
{
    // Installed before the font is made, since the metrics are taken during loading.
    InstallSystemFont(TtfWriter::StandardFace("Test Sans"), "test-sans.ttf");
    GfxLogCapture log;
    // Equal bytes are no font file, so opening them fails and leaves the names as the way to a
    // face.
    const std::vector<uint8_t> junk(64, 0x5A);
    Font* font = MakeDynamicFont(junk, {"Test Sans"});
    EXPECT_TRUE(Logged(log, "Failed to load font from memory"));
    EXPECT_EQ(font->GetImpl().m_Ascent, 12.0f) << "metrics from the machine's face of the first name";
    ASSERT_TRUE(Request(*font, u"A"));
    const TextRendering::CharacterInfo* a = Entry(*font, 'A');
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->vert.width, 4.0f) << "rendered from the machine's font";
}

TEST_F(FontLoad, FreeTypeMemoryIsLabelledAndReturned)
{
    // Taken with the library already running, so the library's own blocks are in both counts.
    const int32_t before = TextRendering::GetFreeTypeLiveBlocks();
    Font* font = MakeDynamicFont(TtfWriter::WriteFont(TtfWriter::StandardFace()));
    ASSERT_TRUE(Request(*font, u"Hello"));
    EXPECT_GT(TextRendering::GetFreeTypeLiveBlocks(), before);
    // The font is destroyed here, so its pointer must leave the fixture's list first.
    made.erase(std::find(made.begin(), made.end(), font));
    DestroySingleObject(font);
    EXPECT_EQ(TextRendering::GetFreeTypeLiveBlocks(), before);
}

TEST_F(FontLoad, LibraryStartReportsAFailingMemoryRecord)
{
    // The library is already running and has to be stopped before a start can be tested.
    TextRendering::CleanupFreeType();
    {
        GfxLogCapture log;
        // The allocator gives null each time, so the start fails and returns a non-zero code.
        EXPECT_EQ(TextRendering::InitializeFreeType([](size_t) -> void* { return nullptr; }), 7);
        EXPECT_TRUE(Logged(log, "FT_Init_FreeType: cannot allocate memory manager"));
        EXPECT_TRUE(Logged(log, "Could not initialize FreeType"));
    }
    // A failed start must not block a later one; this also leaves a working library behind.
    EXPECT_EQ(TextRendering::InitializeFreeType(), 0);
    EXPECT_NE(TextRendering::GetFreeTypeLibrary(), nullptr);
}
}
