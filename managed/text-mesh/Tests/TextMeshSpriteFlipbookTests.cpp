// Named to sort after the mesh-buffer tests, which catch the mesh uploads
// before any other test of a whole-program run makes one.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "managed/engine/Graphics/Mesh.h"
#include "Runtime/Graphics/Texture2D.h"
#include "managed/text-mesh/Tests/TextBaseTestSupport.h"

namespace TextMeshSpriteFlipbookTestsFile
{
    using namespace TextMeshTest;

    // A text whose layout the test fills: character 0 is a sprite drawn
    // with material 1 from vertex 4 on; the sheet has five records whose
    // atlas x is ten times their index.
    class SpriteFlipbook : public TextBaseFixture
    {
    protected:
        // Builds the least a sprite frame needs: a character record, a font ascent, a sheet with a
        // texture of known size, and two mesh buffers. The numbers are picked so that positions
        // and texture coordinates can be worked out by hand.
        void SetUp() override
        {
            TextBaseFixture::SetUp();
            text = NewText();
            text->layoutInfo = mrt::New<TM::TextLayoutInfo>();
            // The second mesh has room for two quads, so the sprite can sit at vertices 4 to 7
            // while vertices 0 to 3 show whether anything else was written.
            text->layoutInfo->meshes = {TM::MTX_MeshInfo(nullptr, 1), TM::MTX_MeshInfo(nullptr, 2)};
            // The meshes go into the owned list, so that they are destroyed with the test's other
            // objects.
            for (const TM::MTX_MeshInfo& m : text->layoutInfo->meshes)
                owned.push_back(m.mesh);
            const mrt::Ref<TM::MTX_FontAssetData> font = NewAsset<TM::MTX_FontAssetData>("Font");
            font->faceMetrics = mrt::New<TM::MTX_FaceMetrics>();
            font->faceMetrics->ascent = 10.0f;
            TM::MTX_CharacterInfo& c = text->layoutInfo->characters[0];
            c.font = font;
            c.penX = 5.0f;
            c.baselineY = 2.0f;
            c.glyphScale = 0.5f;
            c.materialSlot = 1;
            c.firstVertex = 4;

            sheet = NewAsset<TM::MTX_SpriteAssetData>("Sheet");
            ::Texture2D* native = CreateObjectOfType<::Texture2D>();
            // The size turns atlas units into texture coordinates: x is divided by 100 and y by
            // 50.
            native->InitTexture(100, 50, 4, 0);
            const mrt::Ref<VE::Texture> texture = mrt::Cast<VE::Texture>(ScriptingWrapperForObject(native));
            owned.push_back(texture);
            sheet->spriteSheet = texture;
            sheet->spriteRecords = mrt::New<TM::MTX_SpriteAssetData::RecordList>();
            for (int32_t i = 0; i < 5; ++i)
            {
                const mrt::Ref<TM::MTX_SpriteRecord> r = mrt::New<TM::MTX_SpriteRecord>();
                // A distinct x for each record lets a test read the shown record back from the
                // quad: record 3 lies at x 30, which is u 0.3.
                r->atlasX = 10.0f * static_cast<float>(i);
                r->atlasY = 5.0f;
                r->width = 8.0f;
                r->height = 20.0f;
                r->bearingX = 1.0f;
                r->bearingY = 15.0f;
                r->scale = 2.0f;
                sheet->spriteRecords->Add(r);
            }
            flipbook = text->get_SpriteAnimation();
        }

        // The record index each handed-back mesh showed, over that many frames.
        std::vector<int32_t> FramesShown(int32_t frames)
        {
            // Recovers record indices from what was drawn: u of vertex 4 times 100 gives the atlas
            // x, and a tenth of that is the index, so 0.2 becomes 2. Rounding absorbs the float
            // error. The buffer is read after the frame, so two pushes in one frame would both
            // report the later content.
            std::vector<int32_t> shown;
            for (int32_t i = 0; i < frames; ++i)
            {
                const size_t before = text->pushedMeshes.size();
                PumpFrame(0.02f);
                const TM::MTX_MeshInfo& buffers = text->layoutInfo->meshes[1];
                for (size_t k = before; k < text->pushedMeshes.size(); ++k)
                    shown.push_back(static_cast<int32_t>(std::lround((*buffers.texCoords0)[4].x * 100.0f / 10.0f)));
            }
            return shown;
        }

        mrt::Ref<RecordingText> text;
        mrt::Ref<TM::MTX_SpriteAssetData> sheet;
        mrt::Ref<TM::MTX_SpriteFlipbook> flipbook;
    };

    TEST_F(SpriteFlipbook, FramesRunForwardBackwardOrNotAtAll)
    {
        ASSERT_EQ(flipbook->ownerText.Lock().Get(), text.Get()) << "found on wake-up";
        // Forward from 2 to 4 wraps to 2 again. A negative rate still shows the start first, then
        // jumps to the end and counts down: 2, 4, 3, 2. An end of 7 lies past the five records and
        // is held to the last, 4.
        const struct
        {
            int32_t start, end, rate;
            std::vector<int32_t> first;
        } cases[] = {
            {2, 4, 10, {2, 3, 4, 2}},
            {2, 4, -10, {2, 4, 3, 2}},
            {2, 7, 10, {2, 3, 4, 2, 3}},
            {2, 4, 0, {}},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.rate);
            // The character must be free again, since a start for one that is already animated is
            // ignored.
            flipbook->HaltAllAnimations();
            text->pushedMeshes.clear();
            flipbook->StartAnimation(0, sheet, c.start, c.end, c.rate);
            // Forty frames of 0.02 make 0.8 seconds, enough for the longest list of five; later
            // steps are cut off before comparing.
            std::vector<int32_t> shown = FramesShown(40);
            if (shown.size() > c.first.size())
                shown.resize(c.first.size());
            EXPECT_EQ(shown, c.first);
        }
    }

    TEST_F(SpriteFlipbook, OneAnimationPerCharacterUntilHalted)
    {
        flipbook->StartAnimation(0, sheet, 2, 4, 10);
        flipbook->StartAnimation(0, sheet, 2, 4, 10);
        // The running set is keyed by character, so the second start finds character 0 there and
        // adds nothing. A second coroutine would also show as doubled steps, such as 2, 2, 3.
        EXPECT_EQ(flipbook->runningCharacters->Count(), 1);
        std::vector<int32_t> shown = FramesShown(30);
        ASSERT_GE(shown.size(), 3u);
        shown.resize(3);
        EXPECT_EQ(shown, (std::vector<int32_t>{2, 3, 4})) << "one coroutine, not two";

        flipbook->HaltAllAnimations();
        EXPECT_EQ(flipbook->runningCharacters->Count(), 0);
        text->pushedMeshes.clear();
        // Halting must stop the coroutine itself and not just empty the set: thirty more frames
        // bring no mesh.
        EXPECT_TRUE(FramesShown(30).empty());

        // The routine cannot be rewound; Reset throws, as it does for C# iterators.
        EXPECT_THROW(mrt::New<TM::MTX_FlipbookRoutine>()->Reset(), mrt::NotSupportedException::Throwable);
    }

    TEST_F(SpriteFlipbook, TheQuadOfAFrameIsWrittenBottomLeftFirst)
    {
        flipbook->StartAnimation(0, sheet, 2, 4, 10);
        // Pumps up to the first push, with a limit of 50 frames so that a flipbook that does not
        // run fails the next check instead of looping forever.
        for (int32_t frame = 0; frame < 50 && text->pushedMeshes.empty(); ++frame)
            PumpFrame(0.02f);
        ASSERT_EQ(text->pushedMeshes.size(), 1u);
        const TM::MTX_MeshInfo& buffers = text->layoutInfo->meshes[1];
        EXPECT_EQ(text->pushedMeshes[0].first.Get(), buffers.mesh.Get());
        EXPECT_EQ(text->pushedMeshes[0].second, 1) << "the character's material index";

        // Record 2, scale 10 / 20 x 2 x 0.5 = 0.5 from the origin (5, 2).
        const float positions[4][2] = {{5.5f, -0.5f}, {5.5f, 9.5f}, {9.5f, 9.5f}, {9.5f, -0.5f}};
        // Record 2 covers x 20 to 28 of 100 and y 5 to 25 of 50, hence u 0.2 to 0.28 and v 0.1 to
        // 0.5.
        const float uvs[4][2] = {{0.2f, 0.1f}, {0.2f, 0.5f}, {0.28f, 0.5f}, {0.28f, 0.1f}};
        // Corners run bottom left, top left, top right, bottom right. Left is 5 + 1 x 0.5 = 5.5
        // and right adds 8 x 0.5; top is 2 + 15 x 0.5 = 9.5 and bottom is 20 x 0.5 lower, at -0.5.
        for (int32_t k = 0; k < 4; ++k)
        {
            EXPECT_FLOAT_EQ((*buffers.positions)[4 + k].x, positions[k][0]) << k;
            EXPECT_FLOAT_EQ((*buffers.positions)[4 + k].y, positions[k][1]) << k;
            EXPECT_EQ((*buffers.positions)[4 + k].z, 0.0f) << k;
            EXPECT_FLOAT_EQ((*buffers.texCoords0)[4 + k].x, uvs[k][0]) << k;
            EXPECT_FLOAT_EQ((*buffers.texCoords0)[4 + k].y, uvs[k][1]) << k;
        }
        EXPECT_EQ((*buffers.positions)[0].x, 0.0f) << "other quads untouched";
    }
}
