/*
 * Checks how a text object turns one laid-out character into four coloured, textured vertices and
 * how those vertices reach a mesh buffer. StoreGlyphVertices and StoreSpriteVertices write the
 * character's own record, which the tests read back through VertexColor and Uv; FillCharacterQuad
 * and FillCharacterGeometry then copy that record into the buffer at usedVertexCount. Underlines
 * and highlights take their place in buffer 0 from an index the caller passes by reference
 * instead. Corner order differs between the two stores: the record begins top-left, the buffer
 * begins bottom-left.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "Runtime/Graphics/Texture2D.h"
#include "managed/text-mesh/Tests/TextBaseTestSupport.h"

namespace TextMeshVertexBuilderTestsFile
{
    using namespace TextMeshTest;
    using VE::Color32;
    using VE::Vector2;
    using VE::Vector3;

    bool SameColor(Color32 a, Color32 b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

    // One character on a 512 x 256 atlas, its glyph at (100, 50) sized 20 x 30.
    class GlyphBuilder : public TextBaseFixture
    {
    protected:
        void SetUp() override
        {
            // The base set-up runs first, before NewText and NewAsset are used.
            TextBaseFixture::SetUp();
            text = NewText("Text");
            font = NewAsset<TM::MTX_FontAssetData>("Font");
            font->faceMetrics = mrt::New<TM::MTX_FaceMetrics>();
            font->faceMetrics->atlasWidth = 512.0f;
            font->faceMetrics->atlasHeight = 256.0f;
            glyph = mrt::New<TM::MTX_GlyphRecord>();
            glyph->atlasX = 100.0f;
            glyph->atlasY = 50.0f;
            glyph->width = 20.0f;
            glyph->height = 30.0f;
            text->fontAsset = font;
            text->activeFont = font;
            text->activeElement = glyph;
            text->layoutInfo = mrt::New<TM::TextLayoutInfo>();
            text->layoutInfo->characters.resize(2);
            mesh = VE::Mesh::New();
            owned.push_back(mesh);
            // Buffer 0 is the one buffer here, so the tests pass material index 0 and read results
            // through Buffer().
            text->layoutInfo->meshes.assign(1, TM::MTX_MeshInfo(mesh, 2));
            // With charCount at 0 the Store calls write into characters[0], the record that
            // Character() returns.
            text->charCount = 0;
            TM::MTX_CharacterInfo& c = Character();
            // An 8 x 10 quad with its bottom-left corner at the origin; the positions differ per
            // corner, so a mixed-up corner shows.
            c.topLeftCorner = Vector3(0.0f, 10.0f, 0.0f);
            c.bottomLeftCorner = Vector3(0.0f, 0.0f, 0.0f);
            c.topRightCorner = Vector3(8.0f, 10.0f, 0.0f);
            c.bottomRightCorner = Vector3(8.0f, 0.0f, 0.0f);
        }
        TM::MTX_CharacterInfo& Character() { return text->layoutInfo->characters[0]; }
        TM::MTX_MeshInfo& Buffer() { return text->layoutInfo->meshes[0]; }
        // Record order: top-left, bottom-left, top-right, bottom-right.
        Color32 VertexColor(int32_t corner) { return TM::MTX_QuadOrder::RecordVertex(Character(), corner)->vertexColor; }
        Vector2 Uv(int32_t corner) { return TM::MTX_QuadOrder::RecordVertex(Character(), corner)->texCoord0; }

        mrt::Ref<RecordingText> text;
        mrt::Ref<TM::MTX_FontAssetData> font;
        mrt::Ref<TM::MTX_GlyphRecord> glyph;
        mrt::Ref<VE::Mesh> mesh;
    };

    TEST_F(GlyphBuilder, GlyphColoursTakeTheTextAlphaAndGradientsUnlessAColourTagIsOpen)
    {
        // The glyph colour asks for alpha 200 and the text has 128; the stored vertex must keep
        // the glyph's red, green and blue but carry 128.
        text->color32 = Color32(255, 255, 255, 128);
        text->StoreGlyphVertices(Color32(10, 20, 30, 200), 0.0f, 0.0f);
        for (int32_t corner = 0; corner < 4; ++corner)
            EXPECT_TRUE(SameColor(VertexColor(corner), Color32(10, 20, 30, 128))) << corner;

        text->color32 = Color32(255, 255, 255, 255);
        text->gradientEnabled = true;
        // The gradient takes its corners as top-left, top-right, bottom-left, bottom-right, while
        // the record goes down the left side first. That is why the expected list below reads red,
        // blue, green, white rather than red, green, blue, white.
        text->cornerColors = TM::MTX_VertexGradient(VE::Color(1, 0, 0, 1), VE::Color(0, 1, 0, 1), VE::Color(0, 0, 1, 1), VE::Color(1, 1, 1, 0.5f));
        text->colorStack.SetDefault(Color32(255, 255, 255, 255));
        // One entry above the default stands for an open colour tag. While it is there the
        // gradient is skipped, unless ignoreColorTags is set.
        text->colorStack.Add(Color32(255, 0, 0, 255));
        const Color32 white(255, 255, 255, 255);
        struct Case
        {
            bool ignoreColorTags;
            Color32 expected[4];
        };
        // The last alpha is 127 because 0.5 * 255 = 127.5 is truncated, not rounded.
        const Case cases[] = {
            {false, {white, white, white, white}},
            {true, {Color32(255, 0, 0, 255), Color32(0, 0, 255, 255), Color32(0, 255, 0, 255), Color32(255, 255, 255, 127)}},
        };
        for (const Case& c : cases)
        {
            text->ignoreColorTags = c.ignoreColorTags;
            text->StoreGlyphVertices(white, 0.0f, 0.0f);
            for (int32_t corner = 0; corner < 4; ++corner)
                EXPECT_TRUE(SameColor(VertexColor(corner), c.expected[corner])) << c.ignoreColorTags << " corner " << corner;
        }

        // A gradient tag tints on top of the corner colours.
        text->activeGradientPreset = NewAsset<TM::MTX_ColorGradientPreset>("Half");
        // ignoreColorTags is still true from the last case, so the corner gradient applies and the
        // preset multiplies it: red 255 * 0.5 gives 127, and alpha stays 255. Only the top-left
        // preset colour is set, so only corner 0 is checked.
        text->activeGradientPreset->topLeft = VE::Color(0.5f, 0.5f, 0.5f, 1.0f);
        text->StoreGlyphVertices(white, 0.0f, 0.0f);
        EXPECT_TRUE(SameColor(VertexColor(0), Color32(127, 0, 0, 255)));
    }

    TEST_F(GlyphBuilder, AtlasCoordinatesFlipVAndIgnoreTheStylePaddingWithoutTheFeature)
    {
        struct Case
        {
            bool feature;
            float pad;
        };
        // Padding is 2 and style padding 3. Without the material feature only the 2 counts; with
        // it the two add up to 5.
        for (const Case c : {Case{false, 2.0f}, Case{true, 5.0f}})
        {
            text->materialHasFeature = c.feature;
            text->StoreGlyphVertices(Color32(255, 255, 255, 255), 2.0f, 3.0f);
            // Padding widens the glyph rectangle on all sides. With pad 2, u runs from 98/512 to
            // 122/512 and v from 1 - 48/256 at the top to 1 - 82/256 at the bottom. Both atlas
            // sizes are powers of two, so these values are exact and can be compared with
            // EXPECT_EQ.
            const float left = (100.0f - c.pad) / 512.0f;
            const float right = (100.0f + c.pad + 20.0f) / 512.0f;
            const float top = 1.0f - (50.0f - c.pad) / 256.0f;
            const float bottom = 1.0f - (50.0f + c.pad + 30.0f) / 256.0f;
            EXPECT_EQ(Uv(0), Vector2(left, top)) << c.feature;
            EXPECT_EQ(Uv(1), Vector2(left, bottom)) << c.feature;
            EXPECT_EQ(Uv(2), Vector2(right, top)) << c.feature;
            EXPECT_EQ(Uv(3), Vector2(right, bottom)) << c.feature;
        }
        // Padding changes the atlas coordinates only here; the vertex position is still the
        // character's own corner.
        EXPECT_EQ(Character().vertexTopRight.position, Vector3(8.0f, 10.0f, 0.0f));
    }

    TEST_F(GlyphBuilder, SpritesKeepTheirColourUntilTintedAndStayTintedAfterwards)
    {
        ::Texture2D* native = CreateObjectOfType<::Texture2D>();
        native->InitTexture(200, 100, 4, 0);
        const mrt::Ref<VE::Texture> texture = mrt::Cast<VE::Texture>(ScriptingWrapperForObject(native));
        owned.push_back(texture);
        text->activeSpriteSheet = NewAsset<TM::MTX_SpriteAssetData>("Sheet");
        text->activeSpriteSheet->spriteSheet = texture;
        text->activeSpriteColor = Color32(255, 255, 255, 255);
        text->color32 = Color32(255, 255, 255, 255);
        const Color32 tagged(255, 0, 0, 128);

        struct Step
        {
            bool spriteTint;
            Color32 expected;
        };
        // The order of the steps matters: the third turns spriteTint off again and still expects
        // the tinted colour, which holds only because the second step ran before it on the same
        // text object.
        const Step steps[] = {
            {false, Color32(255, 255, 255, 255)},  // not faded by the colour tag's alpha
            {true, Color32(255, 0, 0, 128)},
            {false, Color32(255, 0, 0, 128)},  // the tint flag stays
        };
        for (const Step& s : steps)
        {
            text->spriteTint = s.spriteTint;
            text->StoreSpriteVertices(tagged);
            for (int32_t corner = 0; corner < 4; ++corner)
                EXPECT_TRUE(SameColor(VertexColor(corner), s.expected)) << s.spriteTint << " corner " << corner;
        }
        // Sheets count y upward.
        EXPECT_EQ(Uv(1), Vector2(0.5f, 0.5f));
        // On the 200 x 100 sheet the glyph at (100, 50) sized 20 x 30 spans u 100/200 to 120/200
        // and v 50/100 to 80/100, with no padding and no flip, unlike font glyphs.
        EXPECT_EQ(Uv(0), Vector2(0.5f, 0.8f));
        EXPECT_EQ(Uv(3), Vector2(0.6f, 0.5f));
    }

    TEST_F(GlyphBuilder, QuadsLandInBufferOrderAndBoxesGetABackFace)
    {
        TM::MTX_CharacterInfo& c = Character();
        const Vector3 corners[4] = {Vector3(0, 1, 0), Vector3(0, 0, 0), Vector3(1, 1, 0), Vector3(1, 0, 0)};
        const Color32 colors[4] = {Color32(1, 0, 0, 255), Color32(2, 0, 0, 255), Color32(3, 0, 0, 255), Color32(4, 0, 0, 255)};
        for (int32_t k = 0; k < 4; ++k)
        {
            auto* v = const_cast<TM::MTX_GlyphVertex*>(TM::MTX_QuadOrder::RecordVertex(c, k));
            v->position = corners[k];
            v->vertexColor = colors[k];
        }
        // Pretends one quad is already stored, so the new one must start at vertex 4 and leave the
        // count at 8.
        Buffer().usedVertexCount = 4;
        text->FillCharacterQuad(0, 0);
        EXPECT_EQ(c.firstVertex, 4);
        EXPECT_EQ(Buffer().usedVertexCount, 8);
        // Entry k names the record corner found at buffer slot k: bottom-left, top-left,
        // top-right, bottom-right.
        const int32_t bufferFromRecord[4] = {1, 0, 2, 3};
        for (int32_t k = 0; k < 4; ++k)
        {
            EXPECT_EQ((*Buffer().positions)[4 + k], corners[bufferFromRecord[k]]) << k;
            EXPECT_TRUE(SameColor((*Buffer().vertexColors)[4 + k], colors[bufferFromRecord[k]])) << k;
        }

        text->fontSize = 10.0f;
        text->fontScale = 0.5f;
        // Rewinds the buffer so the front face lands in slots 0 to 3 and the back face in 4 to 7.
        Buffer().usedVertexCount = 0;
        text->FillCharacterGeometry(0, 0, true);
        EXPECT_EQ(Buffer().usedVertexCount, 8);
        for (int32_t k = 0; k < 4; ++k)
        {
            // The back face repeats the front one, moved along z by fontSize * fontScale = 10 *
            // 0.5 = 5, and has its own fixed colour instead of the character's.
            EXPECT_EQ((*Buffer().positions)[4 + k], (*Buffer().positions)[k] + Vector3(0.0f, 0.0f, 5.0f)) << k;
            EXPECT_TRUE(SameColor((*Buffer().vertexColors)[4 + k], Color32(255, 255, 128, 255))) << k;
        }
    }

    TEST_F(GlyphBuilder, AShortUnderlineGetsHalfLengthCapsAndAZeroWidthMiddle)
    {
        text->underscoreGlyph = glyph;
        text->materialPadding = 1.0f;
        int32_t index = 4;
        // The run goes from x 0 to x 4, too short for two full caps of the 20-wide glyph, so each
        // cap shrinks to 2. Three quads of four vertices move index from 4 to 16.
        text->BuildLineDecoration(index, Color32(9, 8, 7, 255), Vector3(0.0f, 2.0f, 0.0f), Vector3(4.0f, 1.0f, 0.0f), 1.0f, 1.0f, 1.0f, -1.5f);
        EXPECT_EQ(index, 16);
        EXPECT_GE(Buffer().positions->Length(), 16) << "buffer 0 grew";
        // Taken after the call, since growing the buffer may put another array in its place.
        const mrt::Array<Vector3>& p = *Buffer().positions;
        // The lower of the two y values, 1, is the base line. The bottom edge lies below it by
        // glyph height plus padding, 30 + 1, and the top edge one padding above it, at 2.
        EXPECT_EQ(p[4], Vector3(0.0f, 1.0f - 31.0f, 0.0f)) << "both ends on the lower y";
        EXPECT_EQ(p[5], Vector3(0.0f, 2.0f, 0.0f));
        EXPECT_EQ(p[6].x, 2.0f) << "a cap of half the run";
        EXPECT_EQ(p[8].x, p[11].x) << "the middle has no width";
        EXPECT_EQ(p[9].x, 2.0f);
        EXPECT_EQ(p[14], Vector3(4.0f, 2.0f, 0.0f));
        const mrt::Array<Vector2>& uv2 = *Buffer().texCoords1;
        // The x part holds the packed position along the run: (1, 1) gives 511 * 4096 + 511 =
        // 2093567 and (1, 0) gives 511 * 4096 = 2093056. The y part is the last argument without
        // its sign, so -1.5 becomes 1.5.
        EXPECT_EQ(uv2[14], Vector2(2093567.0f, 1.5f)) << "end cap top";
        EXPECT_EQ(uv2[15], Vector2(2093056.0f, 1.5f)) << "end cap bottom";
        EXPECT_EQ(uv2[4], Vector2(0.0f, 1.5f));
        // The first cap ends at 2 of 4, halfway: 0.5 * 511 truncates to 255.
        EXPECT_EQ(uv2[6].x, 255.0f * 4096.0f + 511.0f);
        EXPECT_EQ(Buffer().usedVertexCount, 0) << "decorations leave the used count";
        EXPECT_TRUE(SameColor((*Buffer().vertexColors)[10], Color32(9, 8, 7, 255)));
    }

    TEST_F(GlyphBuilder, AHighlightKeepsZOnTwoCornersAndDecorationsNeedTheUnderscore)
    {
        int32_t index = 0;
        const mrt::Ref<TM::MTX_SettingsData> settings = NewAsset<TM::MTX_SettingsData>("Settings");
        AddResource(TM::MTX_SettingsData::kResourcePath, settings);
        // Fetches the settings beforehand and drops whatever was logged so far, so that the count
        // below covers the highlight call alone.
        TM::MTX_SettingsData::get_Instance();
        TakeLog();
        // With no underscore glyph set, the call leaves index untouched and writes a warning.
        text->BuildHighlight(index, Color32(1, 2, 3, 255), Vector3(0, 0, 5), Vector3(10, 10, 7));
        EXPECT_EQ(index, 0);
        EXPECT_EQ(TakeLog().size(), 1u) << "one warning per call";
        settings->suppressWarnings = true;
        text->BuildLineDecoration(index, Color32(1, 2, 3, 255), Vector3(0, 0, 0), Vector3(10, 0, 0), 1, 1, 1, 1);
        EXPECT_EQ(index, 0);
        EXPECT_TRUE(TakeLog().empty()) << "warnings suppressed";

        text->underscoreGlyph = glyph;
        // The highlight colour comes in with alpha 255, but the vertices must end up with the tag
        // colour's 100.
        text->tagColor = Color32(0, 0, 0, 100);
        text->BuildHighlight(index, Color32(1, 2, 3, 255), Vector3(0, 0, 5), Vector3(10, 10, 7));
        EXPECT_EQ(index, 4);
        const mrt::Array<Vector3>& p = *Buffer().positions;
        // The start z stays on the bottom-left corner and the end z on the top-right; the other
        // two corners get z 0.
        EXPECT_EQ(p[0], Vector3(0, 0, 5));
        EXPECT_EQ(p[1], Vector3(0, 10, 0));
        EXPECT_EQ(p[2], Vector3(10, 10, 7));
        EXPECT_EQ(p[3], Vector3(10, 0, 0));
        // The glyph's middle is (100 + 20 / 2, 50 + 30 / 2) = (110, 65), with v flipped as for
        // font glyphs.
        EXPECT_EQ((*Buffer().texCoords0)[2], Vector2(110.0f / 512.0f, 1.0f - 65.0f / 256.0f)) << "the underscore's centre";
        EXPECT_TRUE(SameColor((*Buffer().vertexColors)[3], Color32(1, 2, 3, 100)));
    }

    TEST(GlyphBuilderPacking, PackTexCoordTruncatesEachUnitToNineBits)
    {
        struct Case
        {
            float x, y, scale;
            Vector2 expected;
        };
        // Each unit is scaled by 511 and cut toward zero, then x is multiplied by 4096 and y
        // added. The negative row pins the direction: -0.5 * 511 = -255.5 becomes -255, where
        // rounding down would give -256. The scale passes through unchanged.
        const Case cases[] = {
            {0.5f, 1.0f, 2.0f, Vector2(255.0f * 4096.0f + 511.0f, 2.0f)},
            {1.0f, 1.0f, 3.0f, Vector2(2093567.0f, 3.0f)},
            {-0.5f, 0.0f, 4.0f, Vector2(-255.0f * 4096.0f, 4.0f)},
        };
        for (const Case& c : cases)
            EXPECT_EQ(TM::MTX_TextBase::PackTexCoord(c.x, c.y, c.scale), c.expected) << c.x << "," << c.y;
    }
}
