/*
 * Sends texture copies, mip generation and resolves through the device and checks which path each
 * one takes: an encoded blit, a drawn copy or a texture handed over. The fixture puts a recorder
 * in place of the device's drawn copy, so such copies land in g_Drawn and draw nothing unless a
 * test installs the real function. Blits are looked up by selector in the journal after Submit,
 * and some tests compare the bytes of the textures as well. Tests that loop over cases with blits
 * clear the journal for each case, because the counts are totals.
 */
#include "Runtime/GfxDevice/metal/MetalClearShader.h"
#include "Runtime/GfxDevice/metal/Tests/MetalTextureTestSupport.h"

#include "Runtime/GfxDevice/metal/MetalTextureCopies.h"

namespace MetalTextureCopiesTestsFile
{
    using namespace metaltest;

    // The selector by which blit copies are found in the journal. The recorded arguments do not
    // follow its order: the tests read the source level at index 2, the destination texture at 3
    // and the copied size at 6 and 7.
    const char* const kCopy = "copyFromTexture:sourceSlice:sourceLevel:sourceOrigin:sourceSize:toTexture:destinationSlice:destinationLevel:destinationOrigin:";

    // One call of the drawn copy hook. The members stand in the order of the hook's parameters,
    // because the recorder fills them by position.
    struct DrawnCopy
    {
        mtl::Texture* source;
        uint32_t sourceSlice, sourceLevel;
        mtl::Texture* destination;
        uint32_t destinationSlice, destinationLevel;
    };
    // The recorder captures nothing, so it needs a global to write to. SetUp empties it for each
    // test.
    std::vector<DrawnCopy> g_Drawn;

    class MetalTextureCopies : public MetalTextureTest
    {
    protected:
        void SetUp() override
        {
            MetalTextureTest::SetUp();
            g_Drawn.clear();
            MakeDevice();
            // After the device, which installs its own.
            metal::SetDrawnTextureCopy([](GfxDeviceMetalBase&, mtl::Texture* s, uint32_t ss, uint32_t sl, mtl::Texture* d, uint32_t ds,
                                          uint32_t dl) { g_Drawn.push_back({s, ss, sl, d, ds, dl}); });
        }
        void TearDown() override
        {
            // The hook is set apart from the device object, so it is taken out here before the
            // base class tears down; the recorder would otherwise stay installed after the test.
            metal::SetDrawnTextureCopy(nullptr);
            MetalTextureTest::TearDown();
        }

        // An RGBA texture whose every level holds bytes of its own.
        void UploadPattern(uint32_t id, int32_t size, int32_t mips, uint8_t seed)
        {
            std::vector<uint8_t> data((size_t)CalculateMipChainSize(size, size, 4, mips));
            // Byte i is seed + 7 * i modulo 256, so seed 3 gives 3, 10, 17 and so on. Two textures
            // with different seeds differ at each byte, and equal contents can then only come from
            // a copy.
            for (size_t i = 0; i < data.size(); ++i)
                data[i] = (uint8_t)(seed + i * 7);
            Upload(id, 2, 4, size, size, mips, data);
        }

        // A texture of the stand-in registered under an id.
        mtl::Texture* Register(uint32_t id, uint32_t size, mtl::PixelFormat format, mtl::TextureType type, uint32_t levels = 1)
        {
            mtl::Texture* t = MakeTexture(size, size, format, 1, mtl::StorageModeShared, type, levels);
            gfx->RegisterNativeTexture(TextureID(id), reinterpret_cast<intptr_t>(t));
            return t;
        }
    };

    TEST_F(MetalTextureCopies, AWholeCopyTakesTheLevelsBothHaveByteForByte)
    {
        UploadPattern(1, 256, 9, 3);
        // The destination has 4 levels against the source's 9, so the copy must stop at the
        // smaller count, with one blit for each level.
        UploadPattern(2, 256, 4, 200);
        gfx->CopyTexture(TextureID(1), TextureID(2));
        Submit();
        EXPECT_EQ(EncodedCalls(kCopy).size(), 4u);
        mtl::Texture* source = gfx->GetTextureForID(TextureID(1));
        mtl::Texture* destination = gfx->GetTextureForID(TextureID(2));
        for (uint32_t level = 0; level < 4; ++level)
        {
            SCOPED_TRACE(level);
            EXPECT_EQ(Bytes(destination, level), Bytes(source, level));
        }
    }

    TEST_F(MetalTextureCopies, ARegionCopyOfABlockFormatKeepsOneBlock)
    {
        SetSampled(34, true);
        std::vector<uint8_t> data(1024, 1);
        // Five levels asked for keep three: 16, 8 and 4 texels.
        Upload(3, 2, 34, 16, 16, 5, data);
        Upload(4, 2, 34, 16, 16, 5, data);
        GfxTextureRegionCopy copy;
        copy.source = TextureID(3);
        // Level 2 of a 16 texel texture is 16 >> 2 = 4 texels wide, a single 4 x 4 block. The size
        // passed to the blit must stay at that full block.
        copy.sourceMip = 2;
        copy.destination = TextureID(4);
        copy.destinationMip = 2;
        gfx->CopyTextureRegion(&copy);
        Submit();
        const std::vector<mtl::RecordedCall> copies = EncodedCalls(kCopy);
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(copies[0].args[2], 2u);
        EXPECT_EQ(copies[0].args[6], 4u);
        EXPECT_EQ(copies[0].args[7], 4u);
    }

    TEST_F(MetalTextureCopies, FormatsThatDifferAreDrawnForAWholeCopyAndViewedForASubRegion)
    {
        UploadPattern(5, 8, 1, 9);
        // Same size and same bytes per texel as the RGBA source, but another channel order. The
        // whole copy has to go to the drawn copy, since a blit does not convert between formats.
        mtl::Texture* bgra = Register(6, 8, mtl::PixelFormatBGRA8Unorm, mtl::TextureType2D);
        gfx->CopyTexture(TextureID(5), TextureID(6));
        ASSERT_EQ(g_Drawn.size(), 1u);
        EXPECT_EQ(g_Drawn[0].source, gfx->GetTextureForID(TextureID(5)));
        EXPECT_EQ(g_Drawn[0].destination, bgra);

        GfxTextureSubRegionCopy sub;
        sub.element.source = TextureID(5);
        sub.element.destination = TextureID(6);
        // Texels 2 to 5 of each row go to texels 4 to 7. Both ranges lie inside the 8 texel width.
        sub.sourceX = 2;
        sub.width = 4;
        sub.height = 8;
        sub.destinationX = 4;
        gfx->CopyTextureSubRegion(&sub);
        Submit();
        // The one entry is still that of the whole copy above. The region has to be a blit.
        EXPECT_EQ(g_Drawn.size(), 1u) << "no further drawing";
        const std::vector<mtl::RecordedCall> copies = EncodedCalls(kCopy);
        ASSERT_EQ(copies.size(), 1u);
        // A texture view shares the memory of its parent, so the blit writes through it and the
        // result can be read from bgra itself.
        EXPECT_NE(copies[0].args[3], reinterpret_cast<uint64_t>(bgra)) << "into a view of the destination";
        const std::vector<uint8_t> from = Bytes(gfx->GetTextureForID(TextureID(5)));
        const std::vector<uint8_t> to = Bytes(bgra);
        // A row is 8 texels of 4 bytes, 32 in all. Source texels 2 to 5 are bytes 8 to 23 and land
        // from byte 16 on. They must match without swapped channels, because a view reinterprets
        // the bytes and converts nothing.
        for (uint32_t row = 0; row < 8; ++row)
            EXPECT_TRUE(std::equal(from.begin() + row * 32 + 8, from.begin() + row * 32 + 24, to.begin() + row * 32 + 16)) << row;
    }

    // The device's own drawn copy: one render pass into the destination
    // with the final blit's program, drawing the quad.
    TEST_F(MetalTextureCopies, TheDevicesDrawnCopyRendersTheSourceIntoTheDestination)
    {
        // Replaces the recorder from SetUp, so this copy really encodes a pass. TearDown clears
        // the hook again.
        metal::SetDrawnTextureCopy(&DrawMetalTextureCopy);
        UploadPattern(5, 8, 1, 9);
        mtl::Texture* bgra = Register(6, 8, mtl::PixelFormatBGRA8Unorm, mtl::TextureType2D);
        gfx->CopyTexture(TextureID(5), TextureID(6));
        Submit();
        const std::vector<mtl::journal::Entry> passes = RenderPasses();
        ASSERT_EQ(passes.size(), 1u);
        EXPECT_EQ(passes[0].pass.colorAttachments[0].texture, bgra);
        const std::vector<mtl::RecordedCall> pipelines = EncodedCalls("setRenderPipelineState:");
        ASSERT_EQ(pipelines.size(), 1u);
        // The journal keeps object arguments as integers, so the pointer is cast back to read the
        // label.
        EXPECT_EQ(reinterpret_cast<const mtl::RenderPipelineState*>(pipelines[0].args[0])->label(), "Final Blit");
        EXPECT_EQ(EncodedCalls("setFragmentTexture:atIndex:").size(), 1u);
    }

    TEST_F(MetalTextureCopies, ACubeCopiesSixSlicesAndACubeArrayOne)
    {
        struct Case
        {
            mtl::TextureType type;
            // A cube has six faces and one level here, which makes six blits. With a cube array as
            // the source only one slice is copied, although the destination is a cube in both
            // cases.
            size_t copies;
        } cases[] = {{mtl::TextureTypeCube, 6}, {mtl::TextureTypeCubeArray, 1}};
        uint32_t id = 10;
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.type);
            mtl::journal::Clear();
            // Each case takes two fresh ids, 11 and 12 and then 13 and 14, so id - 1 is the source
            // and id the destination.
            Register(++id, 4, mtl::PixelFormatRGBA8Unorm, c.type);
            Register(++id, 4, mtl::PixelFormatRGBA8Unorm, mtl::TextureTypeCube);
            gfx->CopyTexture(TextureID(id - 1), TextureID(id));
            Submit();
            EXPECT_EQ(EncodedCalls(kCopy).size(), c.copies);
        }
    }

    TEST_F(MetalTextureCopies, APVRTCSubRegionIsRefusedAndAWholePVRTCCopyMade)
    {
        SetSampled(30, true);
        std::vector<uint8_t> data(4096, 1);
        Upload(20, 2, 30, 32, 32, 1, data);
        Upload(21, 2, 30, 32, 32, 1, data);
        GfxTextureSubRegionCopy sub;
        sub.element.source = TextureID(20);
        sub.element.destination = TextureID(21);
        sub.sourceX = 4;
        sub.width = 16;
        sub.height = 16;
        {
            // The log is watched only around the refused call, and the message must appear exactly
            // once.
            LogLines log;
            gfx->CopyTextureSubRegion(&sub);
            EXPECT_EQ(log.Count("Metal: CopyTexture cannot be used with a subregion of a texture that has a PVRTC pixel format\n"), 1);
        }
        gfx->CopyTexture(TextureID(20), TextureID(21));
        Submit();
        // One blit in total proves both halves: the whole copy was encoded and the refused region
        // left nothing behind.
        EXPECT_EQ(EncodedCalls(kCopy).size(), 1u);
    }

    TEST_F(MetalTextureCopies, SurfaceNamesMarkMultisampledTexturesAndTheirResolves)
    {
        struct Case
        {
            uint8_t samples;
            const char* label;
        } cases[] = {{4, "Scene MSAA"}, {1, "Scene"}};
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.label);
            RenderSurfaceMetal& s = MakeSurface(true, 16, 16);
            // The sample count must be set before the surface is created, since it decides whether
            // there is a resolve texture. With 4 samples the labels become "Scene MSAA" and "Scene
            // MSAA resolved"; with 1 the name is used as given.
            s.samples = c.samples;
            ASSERT_TRUE(gfx->CreateColorRenderSurfacePlatform(&s, 7));
            gfx->SetRenderSurfaceName(&s, "Scene");
            EXPECT_EQ(s.texture->label(), c.label);
            if (c.samples > 1)
            {
                ASSERT_NE(s.resolveTexture, nullptr);
                EXPECT_EQ(s.resolveTexture->label(), std::string(c.label) + " resolved");
            }
            gfx->DestroyRenderSurfacePlatform(&s);
        }
    }

    TEST_F(MetalTextureCopies, MipsAreGeneratedOnlyForTexturesWithLevels)
    {
        UploadPattern(30, 8, 4, 1);
        // A single level leaves nothing to generate, and Metal does not accept the call for such a
        // texture. Only texture 30 may produce one.
        UploadPattern(31, 8, 1, 1);
        gfx->GenerateMips(TextureID(30));
        gfx->GenerateMips(TextureID(31));
        Submit();
        EXPECT_EQ(EncodedCalls("generateMipmapsForTexture:").size(), 1u);
    }
}

namespace MetalTextureCopiesTestsFile
{
    TEST_F(MetalTextureCopies, AResolveAdoptsAMemorylessSourcesTextureAndCopiesAnyOther)
    {
        for (bool memoryless : {true, false})
        {
            SCOPED_TRACE(memoryless ? "memoryless: adopted" : "copied");
            mtl::journal::Clear();
            RenderSurfaceMetal& from = MakeSurface(true, 8, 8);
            from.texture = MakeTexture(8, 8, mtl::PixelFormatRGBA8Unorm, 1, mtl::StorageModeShared);
            // Both cases use textures in shared storage, so the surface's flag alone decides. Real
            // memoryless contents have no memory behind them that a blit could read, which is why
            // the texture is handed over instead.
            from.flags = memoryless ? (uint32_t)kSurfaceCreateMemoryless : 0u;
            RenderSurfaceMetal& to = MakeSurface(true, 8, 8);
            // Separate ids keep the texture registered in the first case from being found in the
            // second.
            to.textureID = TextureID(memoryless ? 40 : 41);
            to.texture = MakeTexture(8, 8, mtl::PixelFormatRGBA8Unorm, 1, mtl::StorageModeShared);
            to.texture->retain(); // the surface's own reference
            gfx->ResolveColorSurface(&from, &to);
            Submit();
            EXPECT_EQ(to.texture == from.texture, memoryless);
            // Adopting also registers the texture under the destination's id. A copy leaves the
            // registration alone, and as this test never registers id 41, the lookup gives null.
            EXPECT_EQ(gfx->GetTextureForID(to.textureID), memoryless ? from.texture : nullptr);
            EXPECT_EQ(EncodedCalls(kCopy).size(), memoryless ? 0u : 1u);
            // Drops the reference of whichever texture the surface ends up with: the source's
            // after an adoption, otherwise the one retained above.
            metal::Release(to.texture);
        }
    }
}
