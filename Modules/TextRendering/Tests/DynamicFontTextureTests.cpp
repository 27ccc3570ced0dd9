/*
 * Tests how a dynamic font fills its glyph texture: where glyphs are placed, when the texture
 * grows or is reset, and which entries survive. A typical test makes a font from a generated
 * TrueType face, requests characters and then checks the cached entries, the placed rectangles or
 * the uploads the test device recorded. Making a font already uploads to the device, so tests
 * clear subUploads or take a count before the request they measure. Frame counts matter because a
 * reset keeps only glyphs used in the current frame. s_Rebuilt counts rebuild notifications and is
 * set to 0 before the step under test.
 */
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <string>
#include <vector>

#include "Modules/TextRendering/Font.h"
#include "Modules/TextRendering/RichTextMarkup.h"
#include "Modules/TextRendering/Tests/FontTestSupport.h"
#include "Runtime/Graphics/Image.h"

namespace DynamicFontTextureTestsFile
{
using TextRendering::CharacterInfo;
using TextRendering::Font;
using TextRendering::FontImpl;

class DynamicFontTexture : public FontTest
{
protected:
    Font* StandardFont(int32_t size = 16) { return MakeDynamicFont(TtfWriter::WriteFont(TtfWriter::StandardFace()), {"Test Sans"}, size); }
    // The sub-image uploads of glyphs (not the whole-texture fills).
    std::vector<FontTextureDevice::SubUpload> GlyphUploads() const
    {
        // A glyph's bitmap starts at least one pixel in from the edge because of its padding, so
        // an upload at (0, 0) can only be a fill of the texture.
        std::vector<FontTextureDevice::SubUpload> result;
        for (const auto& u : device.subUploads)
            if (!(u.region.x == 0 && u.region.y == 0))
                result.push_back(u);
        return result;
    }
    // The device's pixels are stored row by row, pixelsWidth to a row, with one byte each.
    uint8_t Pixel(int32_t x, int32_t y) const { return device.pixels[static_cast<size_t>(y) * device.pixelsWidth + x]; }
};

TEST_F(DynamicFontTexture, FirstGlyphIsPlacedInTheCornerWithItsPadding)
{
    Font* font = StandardFont();
    FontImpl& impl = font->GetImpl();
    EXPECT_EQ(impl.GetCellSize(), 128) << "8 x size 16";
    // Drops the fill recorded when the font was made, so that only this request's upload is
    // counted.
    device.subUploads.clear();
    ASSERT_TRUE(Request(*font, u"A"));
    // "A" is 2 x 4 pixels at (1, 0).
    const int32_t w = 2, h = 4;
    const std::vector<FontTextureDevice::SubUpload> uploads = GlyphUploads();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].region, RectInt(1, 1, w, h));
    EXPECT_EQ(uploads[0].mip, 0);
    EXPECT_EQ(uploads[0].format, 54);
    EXPECT_EQ(uploads[0].bytes, std::vector<uint8_t>(w * h, 255)) << "exact bitmap of the rectangle";
    ASSERT_EQ(impl.GetPlacedRects().size(), 1u);
    // The placed rectangle includes a pixel of padding on each side: 4 x 6 at the corner, with the
    // 2 x 4 bitmap uploaded at (1, 1).
    EXPECT_EQ(impl.GetPlacedRects()[0], RectInt(0, 0, w + 2, h + 2));
    // Placing a rectangle uses up its corner and leaves two new candidates, one to its right at
    // (4, 0) and one below it at (0, 6).
    const std::set<FontImpl::Position>& free = impl.GetFreePositions();
    ASSERT_EQ(free.size(), 2u);
    EXPECT_TRUE(free.count(FontImpl::Position{w + 2, 0}) == 1 && free.count(FontImpl::Position{0, h + 2}) == 1);

    const CharacterInfo* a = Entry(*font, 'A');
    ASSERT_NE(a, nullptr);
    // The uv rectangle covers the padding too. It starts at row 6 of 256 and has a negative
    // height, so it runs back to row 0.
    EXPECT_EQ(a->uv, Rectf(0.0f, (h + 2) / 256.0f, (w + 2) / 256.0f, -(h + 2) / 256.0f));
    // The padded quad: left 1 - 1, top 4 + 1, then 2 + 2 wide and 4 + 2 down.
    EXPECT_EQ(a->vert, Rectf(0.0f, 5.0f, 4.0f, -6.0f));
    EXPECT_EQ(a->advance, 5.0f);
    EXPECT_FALSE(a->flipped);
    EXPECT_EQ(impl.m_CharacterRects.size(), 1u);
}

TEST_F(DynamicFontTexture, WideGlyphIsStoredTransposed)
{
    Font* font = StandardFont();
    device.subUploads.clear();
    ASSERT_TRUE(Request(*font, u"\u2014"));
    const CharacterInfo* dash = Entry(*font, 0x2014);
    ASSERT_NE(dash, nullptr);
    EXPECT_TRUE(dash->flipped);
    const std::vector<FontTextureDevice::SubUpload> uploads = GlyphUploads();
    ASSERT_EQ(uploads.size(), 1u);
    // The dash is 20 wide and 10 high, and its bitmap is stored with the sides swapped. The quad
    // is not swapped: 20 plus 2 of padding gives 22, and the flipped flag tells the two cases
    // apart.
    EXPECT_EQ(uploads[0].region.width, 10);
    EXPECT_EQ(uploads[0].region.height, 20);
    EXPECT_EQ(dash->vert.width, 22.0f) << "the quad keeps the glyph's own shape";
}

TEST_F(DynamicFontTexture, CellSizeFollowsTheFontSizeOrTheFirstGrowth)
{
    Font* sized = StandardFont(16);
    EXPECT_EQ(sized->GetImpl().GetCellSize(), 128);

    Font* unsized = StandardFont(0);
    FontImpl& impl = unsized->GetImpl();
    // Without a font size there is nothing to derive a cell from, so it starts at 1 and is raised
    // by the first growth.
    EXPECT_EQ(impl.GetCellSize(), 1);
    s_Rebuilt = 0;
    ASSERT_TRUE(Request(*unsized, u"A", 16));
    // The first placement cannot fit a cell of 1; the reset keeps the size,
    // the second failure grows the height and the cell to 4 x 16.
    EXPECT_EQ(impl.GetTextureWidth(), 256);
    EXPECT_EQ(impl.GetTextureHeight(), 512);
    EXPECT_EQ(impl.GetCellSize(), 64);
    EXPECT_NE(Entry(*unsized, 'A'), nullptr);
    EXPECT_EQ(s_Rebuilt, 1) << "a request that reset the texture notifies once";
}

TEST_F(DynamicFontTexture, GrowthDoublesTheSmallerSideAndRaisesTheCell)
{
    Font* font = StandardFont(0);
    FontImpl& impl = font->GetImpl();
    struct Step
    {
        int32_t largest;
        int32_t width, height, cell;
    };
    // The texture starts at 256 x 256, and when both sides are equal the height doubles. The cell
    // is 4 times the largest glyph rounded up to a power of two: 3 gives 12, so 16. It never
    // shrinks: 2 would give 8, but 16 stays. For 1000 it would be 4096, yet it ends at 1024, the
    // texture's smaller side.
    const Step steps[] = {
        {0, 256, 512, 1}, {3, 512, 512, 16}, {2, 512, 1024, 16}, {40, 1024, 1024, 256}, {1000, 1024, 2048, 1024},
    };
    for (const Step& s : steps)
    {
        impl.GrowTexture(s.largest);
        EXPECT_EQ(impl.GetTextureWidth(), s.width);
        EXPECT_EQ(impl.GetTextureHeight(), s.height);
        EXPECT_EQ(impl.GetCellSize(), s.cell) << "after growing for " << s.largest;
    }
}

TEST_F(DynamicFontTexture, ResetKeepsOnlyTheGlyphsOfTheCurrentFrame)
{
    Font* font = StandardFont(16);
    FontImpl& impl = font->GetImpl();
    TimeManager& time = GetTimeManager();
    time.SetFrameCount(10);
    ASSERT_TRUE(Request(*font, u"ABC"));
    time.SetFrameCount(11);
    ASSERT_TRUE(Request(*font, u"D"));
    // This query has a side effect the test needs: without the new stamp, A would date from frame
    // 10 and be dropped with B and C.
    EXPECT_TRUE(impl.IsGlyphCached('A', 16, 0, nullptr, 1.0f)) << "stamps A as used in frame 11";
    // A block of a whole em at size 200 does not fit a cell of 128.
    s_Rebuilt = 0;
    ASSERT_TRUE(Request(*font, u"\u2588", 200));
    EXPECT_NE(Entry(*font, 'A'), nullptr);
    EXPECT_NE(Entry(*font, 'D'), nullptr);
    EXPECT_EQ(Entry(*font, 'B'), nullptr) << "last used in an earlier frame";
    EXPECT_EQ(Entry(*font, 'C'), nullptr);
    EXPECT_NE(Entry(*font, 0x2588, 200), nullptr);
    // sumSq = 200^2 + 2 x 16^2 = 40512 over the density of the 4 cached
    // glyphs (4 x 256 / 65536): needed = floor(40512 / 0.015625 x 1.1 + 0.5)
    // = 2852045, so the texture grows to 2048 x 2048 before the reset, the
    // cell to 1024 (4 x 200 rounded up).
    EXPECT_EQ(impl.GetTextureWidth(), 2048);
    EXPECT_EQ(impl.GetTextureHeight(), 2048);
    EXPECT_EQ(impl.GetCellSize(), 1024);
    EXPECT_EQ(s_Rebuilt, 1);
}

// A request that overflows the texture grows it for the largest glyph it
// will hold again, the larger glyphs this frame already uses among them.
TEST_F(DynamicFontTexture, GrowthCountsTheLargerGlyphsOfTheFrame)
{
    Font* font = StandardFont(16);
    FontImpl& impl = font->GetImpl();
    // The frame count stays at 30 for the whole test, so the blocks requested first still count as
    // in use when the letters overflow the texture.
    GetTimeManager().SetFrameCount(30);
    ASSERT_TRUE(Request(*font, u"\u2588\u2589", 40));
    ASSERT_EQ(impl.GetCellSize(), 128) << "two blocks of 40 fit the first texture";
    std::u16string letters;
    // Builds "AaBb" and so on, 52 letters. In the 12 sizes from 20 to 31 they make 624 glyphs,
    // enough to overflow a texture of 256 x 256.
    for (char16_t c = u'A'; c <= u'Z'; ++c)
        letters += {c, char16_t(c + (u'a' - u'A'))};
    // Letters of at most 31: alone they would keep the cell at 128.
    for (int32_t size = 20; size <= 31; ++size)
        ASSERT_TRUE(Request(*font, letters, size)) << size;
    // Makes sure growth really took place; otherwise the check of the cell would say nothing about
    // how it was chosen.
    ASSERT_GT(impl.GetTextureWidth() * impl.GetTextureHeight(), 256 * 256) << "the letters overflowed it";
    // 4 x 31 = 124 rounds up to 128, while 4 x 40 = 160 rounds up to 256, so the cell shows which
    // glyph size was used.
    EXPECT_EQ(impl.GetCellSize(), 256) << "grown for the blocks of 40 the frame holds";
    EXPECT_NE(Entry(*font, 0x2588, 40), nullptr);
}

TEST_F(DynamicFontTexture, SpacesTakeRoomAndControlCodesAreNeverRequested)
{
    Font* font = StandardFont();
    ASSERT_TRUE(Request(*font, u" \t\nA\x1f"));
    // The two rectangles are for the space and "A"; tab, line feed and U+001F get neither a place
    // nor an entry.
    EXPECT_EQ(font->GetImpl().GetPlacedRects().size(), 2u);
    const CharacterInfo* space = Entry(*font, ' ');
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(space->advance, 4.0f) << "a glyph without pixels keeps its advance";
    EXPECT_EQ(Entry(*font, '\t'), nullptr);
    EXPECT_EQ(Entry(*font, 0x1f), nullptr);
}

TEST_F(DynamicFontTexture, TextThatCannotFitTheLargestTextureFails)
{
    Font* font = StandardFont(500);
    GfxLogCapture log;
    // Two blocks of 4000 pixels need two cells of 4096.
    EXPECT_FALSE(Request(*font, u"\u2588\u2589", 500, 0, 8.0f));
    EXPECT_TRUE(Logged(log, "Failed to update dynamic font (Test Font) texture; all the needed characters do not fit onto a "
                            "single texture (max size 4096). Try using less text or a smaller font size."));
    // The texture was grown to its limit before the request gave up, and it keeps that size after
    // the failure.
    EXPECT_EQ(font->GetImpl().GetTextureWidth(), 4096);
    EXPECT_EQ(font->GetImpl().GetTextureHeight(), 4096);
}

TEST_F(DynamicFontTexture, RenderingModesStylesAndMissingCharacters)
{
    {
        GfxLogCapture log;
        // Indexed by rendering mode, 0 to 3. These must log nothing; a mode outside the table,
        // such as 7, logs a message and falls back to the flags of mode 0.
        const uint32_t expected[] = {FT_LOAD_NO_HINTING, FT_LOAD_DEFAULT, FT_LOAD_TARGET_MONO, FT_LOAD_NO_HINTING};
        for (int32_t mode = 0; mode < 4; ++mode)
            EXPECT_EQ(TextRendering::GetFontLoadFlags(mode), expected[mode]) << "mode " << mode;
        EXPECT_TRUE(log.messages.empty());
        EXPECT_EQ(TextRendering::GetFontLoadFlags(7), static_cast<uint32_t>(FT_LOAD_NO_HINTING));
        EXPECT_TRUE(Logged(log, "Unknown font rendering mode."));
    }

    Font* font = StandardFont();
    FontImpl& impl = font->GetImpl();
    // Monochrome rendering comes back as gray scaled to 255.
    impl.m_FontRenderingMode = 2;
    // FreeType's monochrome bitmaps hold one bit per pixel, so the upload must have been widened
    // to a byte per pixel. "B" is 3 x 5, which makes 15 bytes of 255.
    device.subUploads.clear();
    ASSERT_TRUE(Request(*font, u"B"));
    ASSERT_EQ(GlyphUploads().size(), 1u);
    EXPECT_EQ(GlyphUploads()[0].bytes, std::vector<uint8_t>(3 * 5, 255));
    // Back to mode 0, so that the style checks below compare glyphs rendered in the normal way.
    impl.m_FontRenderingMode = 0;

    // Size 0 asks for the font's own size; the entries are then found under 16.
    ASSERT_TRUE(Request(*font, u"H", 0, 1));
    ASSERT_TRUE(Request(*font, u"H", 0, 2));
    ASSERT_TRUE(Request(*font, u"H"));
    // Looked up only after all three requests, since a request can add to the cache or reset it
    // while these pointers refer to its entries.
    const CharacterInfo* plain = Entry(*font, 'H');
    const CharacterInfo* bold = Entry(*font, 'H', 16, 1);
    const CharacterInfo* italic = Entry(*font, 'H', 16, 2);
    ASSERT_TRUE(plain && bold && italic);
    // Strength max(16 / 55, 1) = 1 pixel: one more column and row, top raised by 1.
    EXPECT_EQ(bold->vert.width, plain->vert.width + 1.0f);
    // Heights are negative because the quad runs down from its top, so one more row makes the
    // value smaller by 1.
    EXPECT_EQ(bold->vert.height, plain->vert.height - 1.0f);
    EXPECT_EQ(bold->vert.y, plain->vert.y + 1.0f) << "the top raised by the strength";
    EXPECT_EQ(bold->advance, plain->advance) << "the advance is not widened";
    // The shear of 0.25 widens the 4-row "H" by a column.
    EXPECT_EQ(italic->vert.width, plain->vert.width + 1.0f);
    EXPECT_EQ(italic->vert.height, plain->vert.height);

    // A face that says bold is not emboldened again.
    TtfWriter::Face boldFace = TtfWriter::StandardFace("Bold Sans");
    boldFace.bold = true;
    boldFace.style = "Bold";
    Font* boldFont = MakeDynamicFont(TtfWriter::WriteFont(boldFace), {"Bold Sans"});
    ASSERT_TRUE(Request(*boldFont, u"H", 0, 1));
    ASSERT_NE(Entry(*boldFont, 'H', 16, 1), nullptr);
    // The face is already bold, so the glyph requested with style 1 has the same quad as the plain
    // "H" of the other font.
    EXPECT_EQ(Entry(*boldFont, 'H', 16, 1)->vert, plain->vert);

    // No face has U+4E00: a zero-size entry that still takes a padded square.
    const size_t placedBefore = impl.GetPlacedRects().size();
    ASSERT_TRUE(Request(*font, u"\u4e00"));
    const CharacterInfo* missing = Entry(*font, 0x4E00);
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->advance, 0.0f);
    // An empty bitmap still gets its padding: left 0 - 1, top 0 + 1, then 0 + 2 wide and 0 + 2
    // down.
    EXPECT_EQ(missing->vert, Rectf(-1.0f, 1.0f, 2.0f, -2.0f));
    ASSERT_EQ(impl.GetPlacedRects().size(), placedBefore + 1);
    EXPECT_EQ(impl.GetPlacedRects().back().width, 2);
    EXPECT_EQ(impl.GetPlacedRects().back().height, 2);
}

TEST_F(DynamicFontTexture, AdvancesAreRoundedWhenTheFontSaysSo)
{
    for (bool round : {true, false})
    {
        Font* font = StandardFont(15);
        // Set before the request, because the advance is worked out then and stored in the entry.
        // Each pass makes its own font, so no entry from the other setting is found.
        font->GetImpl().m_ShouldRoundAdvanceValue = round;
        ASSERT_TRUE(Request(*font, u"A"));
        const CharacterInfo* a = Entry(*font, 'A', 15);
        ASSERT_NE(a, nullptr);
        // 5 pixels at 16 per em are 4.6875 at 15.
        EXPECT_EQ(a->advance, round ? 5.0f : 4.6875f);
    }
}

TEST_F(DynamicFontTexture, RichTextRunsAskForTheirSizesAndStyles)
{
    Font* font = StandardFont();
    // The tags overlap on purpose: "A" is plain at 16, "B" bold at 16, and "C" takes 20 from the
    // size tag while it stays bold.
    const std::vector<uint16_t> text = Utf16(u"A<b>B<size=20>C</size></b>");
    std::vector<FormatChange> formats;
    GetFormatString(text.data(), static_cast<int32_t>(text.size()), formats);
    // Two opening and two closing tags; if they did not nest, the list would be empty and the tags
    // would count as text.
    ASSERT_EQ(formats.size(), 4u);
    ASSERT_TRUE(font->GetImpl().RequestCharacters(text.data(), static_cast<int32_t>(text.size()), 0, 0, &formats, 1.0f));
    EXPECT_NE(Entry(*font, 'A'), nullptr);
    EXPECT_NE(Entry(*font, 'B', 16, 1), nullptr);
    EXPECT_NE(Entry(*font, 'C', 20, 1), nullptr);
    EXPECT_EQ(Entry(*font, '<'), nullptr) << "tag text is not requested";
    EXPECT_EQ(font->GetImpl().GetCharacterCache().size(), 3u);
}

TEST_F(DynamicFontTexture, UploadsFollowTheDevicePath)
{
    // The sub-image path: a reset fills W x H zeros; each glyph is one upload.
    {
        Font* font = StandardFont();
        // Creating the font resets its texture, which on this path shows up as one upload of 256 x
        // 256 zeros.
        const auto fills = std::count_if(device.subUploads.begin(), device.subUploads.end(), [](const auto& u) {
            return u.region == RectInt(0, 0, 256, 256) && u.bytes == std::vector<uint8_t>(256 * 256, 0);
        });
        EXPECT_EQ(fills, 1);
        device.subUploads.clear();
        ASSERT_TRUE(Request(*font, u"ABC"));
        EXPECT_EQ(device.subUploads.size(), 3u);
        // The texture read back as the uploads leave it: bitmaps at their rectangles, zeros elsewhere.
        int32_t lit = 0;
        for (uint8_t p : device.pixels)
            lit += p != 0;
        // The areas of "A", "B" and "C" add up to 8 + 15 + 24 = 47 pixels. Any overlap, or a value
        // left in the padding, would change the count.
        EXPECT_EQ(lit, 2 * 4 + 3 * 5 + 4 * 6);
        for (const auto& u : device.subUploads)
            for (int32_t y = 0; y < u.region.height; ++y)
                for (int32_t x = 0; x < u.region.width; ++x)
                    EXPECT_EQ(Pixel(u.region.x + x, u.region.y + y), 255);
    }

    // The CPU-image path: no sub-image uploads, one whole upload per request.
    GetGraphicsCaps().usesCPUImageTextureUpdates = true;
    // Made after the switch, so this font's texture is set up and filled on the CPU-image path
    // from the start.
    Font* font = StandardFont();
    Texture2D* texture = static_cast<Texture2D*>(font->m_Texture.Resolve());
    device.subUploads.clear();
    // Counted after the font was made, so that its own uploads do not count. Two glyphs in one
    // request must then add exactly one.
    const int32_t uploadsBefore = device.Count("UploadTexture2D");
    ASSERT_TRUE(Request(*font, u"AB"));
    EXPECT_TRUE(device.subUploads.empty());
    EXPECT_EQ(device.Count("UploadTexture2D"), uploadsBefore + 1);
    ImageReference image;
    ASSERT_TRUE(texture->GetWriteImage(&image, 0, 0));
    // Row 1, column 1 is the first pixel of the bitmap behind its padding, while byte 0 lies in
    // the padding and stays 0.
    EXPECT_EQ(image.GetImageData()[1 * image.GetRowBytes() + 1], 255) << "A at (1, 1)";
    EXPECT_EQ(image.GetImageData()[0], 0);
}

TEST_F(DynamicFontTexture, ResetsReinitialiseOnTheGles3Device)
{
    for (GfxDeviceRenderer renderer : {kGfxRendererNull, kGfxRendererOpenGLES3x})
    {
        // This device lives for one pass only, so the font made on it is destroyed and the outer
        // device put back before the pass ends.
        FontTextureDevice typed(renderer);
        GfxDevice* outer = SetGfxDevice(&typed);
        Font* font = StandardFont();
        const int32_t before = typed.Count("UploadTexture2D");
        ASSERT_TRUE(font->GetImpl().ResetTexture());
        ASSERT_TRUE(font->GetImpl().ResetTexture());
        // Two resets must give two whole uploads on OpenGL ES 3 and none on the null renderer. The
        // difference leaves out what making the font uploaded.
        EXPECT_EQ(typed.Count("UploadTexture2D") - before, renderer == kGfxRendererOpenGLES3x ? 2 : 0) << renderer;
        DestroySingleObject(font);
        // The font is already destroyed, so its pointer must not stay in the fixture's list.
        made.erase(std::find(made.begin(), made.end(), font));
        SetGfxDevice(outer);
    }
}

// The refresher is registered as a plain function without arguments, so the test passes it the
// font and reads its call count through these globals.
Font* s_NestedFont = nullptr;
int s_Refreshes = 0;
void RefreshWithNestedReset()
{
    // Counted before the nested request, which can call this function again. That inner call sees
    // 2 and requests nothing, so the recursion ends there.
    ++s_Refreshes;
    // The first refresh lays out text that resets the texture again.
    if (s_Refreshes == 1 && s_NestedFont != nullptr)
    {
        const std::u16string text = u"\u2589";
        s_NestedFont->GetImpl().RequestCharacters(reinterpret_cast<const uint16_t*>(text.data()), 1, 300, 0, nullptr, 1.0f);
    }
}

TEST_F(DynamicFontTexture, RebuiltTextureNotifiesOnceThroughNestedRequests)
{
    Font* font = StandardFont();
    s_NestedFont = font;
    s_Refreshes = 0;
    s_Rebuilt = 0;
    // The large block makes the request reset the texture, and the refresher then starts a second
    // request while the first is still running. Both must share a single notification.
    TextRendering::AddTextMeshRefresher(&RefreshWithNestedReset);
    EXPECT_TRUE(Request(*font, u"\u2588", 200));
    // Unregistered, and the font pointer cleared, so that later font rebuilds do not run this
    // callback on a font from this test.
    TextRendering::RemoveTextMeshRefresher(&RefreshWithNestedReset);
    s_NestedFont = nullptr;
    EXPECT_EQ(s_Refreshes, 2) << "the outer and the nested refresh";
    EXPECT_EQ(s_Rebuilt, 1);

    // Rebuilding every font resets and refreshes without a notification.
    Font* other = StandardFont();
    ASSERT_TRUE(Request(*font, u"AB"));
    ASSERT_TRUE(Request(*other, u"C"));
    s_Rebuilt = 0;
    // Any start other than 0 keeps the callback from making its nested request, as that happens
    // only when the count becomes 1.
    s_Refreshes = 5;
    TextRendering::AddTextMeshRefresher(&RefreshWithNestedReset);
    TextRendering::RebuildAllFontTextures();
    TextRendering::RemoveTextMeshRefresher(&RefreshWithNestedReset);
    // One refresh serves both fonts, so the count goes from 5 to 6 and not to 7. Neither cache
    // keeps an entry, although the glyphs were used in the current frame.
    EXPECT_EQ(s_Refreshes, 6);
    EXPECT_TRUE(font->GetImpl().GetCharacterCache().empty());
    EXPECT_TRUE(other->GetImpl().GetCharacterCache().empty());
    EXPECT_EQ(s_Rebuilt, 0);
}
}
