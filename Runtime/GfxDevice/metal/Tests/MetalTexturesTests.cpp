/*
 * Checks how uploads, render surfaces, bindings and samplers turn into Metal textures and calls.
 * Most tests make a device, act through gfx or the texture state, then compare three things: the
 * objects an id now answers with, the journalled calls, and the log lines. The ids are arbitrary
 * but differ between tests. Tables of cases share one device and, where calls are counted, clear
 * the journal for each case. The record pool is tested by itself, without a device.
 */
#include "Runtime/GfxDevice/metal/Tests/MetalTextureTestSupport.h"

namespace MetalTexturesTestsFile
{
    using namespace metaltest;

    using MetalTextures = MetalTextureTest;

    // Each case uploads a full requested chain and checks how much of it survives. With 256 x 256
    // and nine levels, 4x4 blocks keep 256 down to 4, seven levels; a 16-texel minimum keeps 256
    // down to 16, five levels; an 8-texel one keeps six. The 8-texel cube stops at 16 all the
    // same, so it makes 5 levels x 6 faces = 30 writes.
    TEST_F(MetalTextures, UploadsTrimBlockLevelsAndWalkEveryLevelAndDepthSlice)
    {
        MakeDevice();
        for (int32_t format : {10, 30, 32, 34})
            SetSampled(format, true);
        struct Case
        {
            const char* what;
            int32_t dimension, format, width, height, depth, requested;
            uint32_t levels, writes;
        } cases[] = {
            {"4x4 blocks drop the 2x2 and 1x1 levels", 2, 34, 256, 256, 1, 9, 7, 7},
            {"a 16-texel PVRTC image drops four levels", 2, 30, 256, 256, 1, 9, 5, 5},
            {"an 8-texel PVRTC image drops three levels", 2, 32, 256, 256, 1, 9, 6, 6},
            {"an 8-texel PVRTC cube drops four levels", 4, 32, 256, 256, 1, 9, 5, 30},
            {"a short chain keeps its count", 2, 4, 64, 64, 1, 3, 3, 3},
            {"a volume writes each level's depth slices", 3, 4, 8, 8, 4, 3, 3, 4 + 2 + 1},
            {"a cube writes six faces", 4, 4, 8, 8, 1, 2, 2, 12},
            {"a format without a pixel format is refused", 2, 10, 16, 16, 1, 1, 0, 0},
        };
        uint32_t id = 10;
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.what);
            // Without this the write count would include the earlier cases.
            mtl::journal::Clear();
            // The source is sized for the requested chain, not the trimmed one, so that a short
            // source is never the reason for a missing level. For the volume, (64 + 16 + 4) x 4
            // bytes x 4 slices gives 1344, more than the 1168 its shrinking depth needs.
            const uint64_t face = CalculateMipChainSize(c.width, c.height, c.format, c.requested) * (uint64_t)c.depth;
            std::vector<uint8_t> data((size_t)face * (c.dimension == 4 ? 6 : 1), 7);
            // For a volume the faceSize argument carries the depth instead of a byte count.
            Upload(++id, c.dimension, c.format, c.width, c.height, c.requested, data, c.dimension == 3 ? (uint64_t)c.depth : face);
            mtl::Texture* t = gfx->GetTextureForID(TextureID(id));
            EXPECT_EQ(RegionWrites().size(), c.writes);
            // A refused format leaves the id without a texture, so there is nothing further to
            // compare.
            if (c.levels == 0)
            {
                EXPECT_EQ(t, nullptr);
                continue;
            }
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->mipmapLevelCount(), c.levels);
            EXPECT_EQ(t->depth(), c.dimension == 3 ? (uint32_t)c.depth : 1u);
        }
    }

    // The two uploads are journalled in order, so writes[0] is the PVRTC one, whose pitches must
    // be zero, and writes[1] the uncompressed one. For 16 x 8 pixels of four bytes that is 64
    // bytes per row and 512 per image. The source is longer than either upload needs, which is
    // allowed.
    TEST_F(MetalTextures, PVRTCWritesPassNoPitchesAndOtherFormatsTheirOwn)
    {
        MakeDevice();
        SetSampled(30, true);
        std::vector<uint8_t> data(4096, 1);
        Upload(20, 2, 30, 32, 32, 1, data);
        Upload(21, 2, 4, 16, 8, 1, data);
        const std::vector<mtl::RecordedCall> writes = RegionWrites();
        ASSERT_EQ(writes.size(), 2u);
        EXPECT_EQ(writes[0].args[7], 0u);
        EXPECT_EQ(writes[0].args[8], 0u);
        EXPECT_EQ(writes[1].args[7], 16u * 4);
        EXPECT_EQ(writes[1].args[8], 16u * 4 * 8);
    }

    // Metal has no three-byte pixel format, so each pixel grows to four bytes with alpha 255. The
    // source levels follow each other without padding: the first takes 2 x 2 x 3 = 12 bytes, so
    // the second begins at byte 12 with 40, 50, 60. A conversion that used the widened size to
    // step through the source would read the second level from the wrong place.
    TEST_F(MetalTextures, RGBIsStoredAsRGBAConvertedLevelByLevel)
    {
        MakeDevice();
        // Two levels of 2 x 2 and 1 x 1 RGB pixels.
        const std::vector<uint8_t> data = {10, 20, 30, 11, 21, 31, 12, 22, 32, 13, 23, 33, 40, 50, 60};
        Upload(30, 2, 3, 2, 2, 2, data);
        mtl::Texture* t = gfx->GetTextureForID(TextureID(30));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->pixelFormat(), mtl::PixelFormatRGBA8Unorm);
        EXPECT_EQ(RegionWrites().size(), 2u);
        EXPECT_EQ(Bytes(t, 0), (std::vector<uint8_t>{10, 20, 30, 255, 11, 21, 31, 255, 12, 22, 32, 255, 13, 23, 33, 255}));
        EXPECT_EQ(Bytes(t, 1), (std::vector<uint8_t>{40, 50, 60, 255}));
    }

    TEST_F(MetalTextures, AnUploadWithoutSizeOrWithAShortSourceWritesNothing)
    {
        MakeDevice();
        std::vector<uint8_t> data(64 * 4, 9);
        Upload(40, 2, 4, 0, 16, 1, data);
        EXPECT_EQ(metal::GetTextureEntry(40), nullptr) << "width 0 does nothing";

        // A good upload first, so that the refused one has an existing texture to remove.
        Upload(41, 2, 4, 8, 8, 1, data);
        ASSERT_NE(gfx->GetTextureForID(TextureID(41)), nullptr);
        LogLines log;
        // Two levels of 8 x 8 need 320 bytes; 256 are given.
        Upload(41, 2, 4, 8, 8, 2, data);
        EXPECT_EQ(metal::GetTextureEntry(41), nullptr) << "the refused upload deletes the id";
        EXPECT_EQ(log.Count("Metal: texture upload of 256 bytes is shorter than the 320 bytes"), 1);
        // The one write belongs to the earlier, complete upload of id 41.
        EXPECT_EQ(RegionWrites().size(), 1u);
    }

    // The same format 34 that is uploaded as blocks when sampled is unpacked here, and the log
    // mentions it once. One 8-byte block covers 4 x 4 pixels, so the single write has a row of 4 x
    // 4 = 16 bytes.
    TEST_F(MetalTextures, AFormatTheDeviceCannotSampleIsDecompressedToRGBA)
    {
        MakeDevice();
        SetSampled(34, false);
        std::vector<uint8_t> data(8, 0); // one ETC block
        LogLines log;
        Upload(50, 2, 34, 4, 4, 1, data);
        mtl::Texture* t = gfx->GetTextureForID(TextureID(50));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->pixelFormat(), mtl::PixelFormatRGBA8Unorm);
        EXPECT_EQ(log.Count("ETC"), 1);
        const std::vector<mtl::RecordedCall> writes = RegionWrites();
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(writes[0].args[7], 16u);
    }

    // 0x100000 is 1048576, one past the largest valid id. The upload, the deletion and the pointer
    // query must each come back without touching a record. The lookup message is checked as a
    // minimum, since one call may look the id up more than once, while the update is reported
    // exactly once.
    TEST_F(MetalTextures, IdsOutOfRangeAreReportedAndChangeNothing)
    {
        MakeDevice();
        LogLines log;
        std::vector<uint8_t> data(64, 1);
        Upload(0x100000, 2, 4, 4, 4, 1, data);
        gfx->DeleteTexture(TextureID(0x100000));
        EXPECT_EQ(gfx->GetNativeTexturePointer(TextureID(0x100000)), nullptr);
        EXPECT_GE(log.Count("Resource ID out of range in GetResource: 1048576 (max is 1048575)"), 3);
        EXPECT_EQ(log.Count("Resource ID out of range in UpdateResource: 1048576 (max is 1048575)"), 1);
    }

    // Once a native pointer has been handed out, its holder keeps using that texture object. New
    // contents of the same shape go into another texture and a copy into the handed-out one is
    // queued. A new shape cannot be copied across, so the queued link is dropped with a log line
    // and the caller has to ask for the pointer again.
    TEST_F(MetalTextures, AHandedOutTextureIsFilledAtThePassEndOrDroppedWhenReshaped)
    {
        MakeDevice();
        std::vector<uint8_t> first(16 * 4, 1), second(16 * 4, 2), bigger(64 * 4, 3);
        Upload(60, 2, 4, 4, 4, 1, first);
        mtl::Texture* native = static_cast<mtl::Texture*>(gfx->GetNativeTexturePointer(TextureID(60)));
        ASSERT_NE(native, nullptr);
        // Asking twice gives the same object and does not count as a change.
        EXPECT_EQ(gfx->GetNativeTexturePointer(TextureID(60)), native);

        Upload(60, 2, 4, 4, 4, 1, second);
        EXPECT_NE(gfx->GetTextureForID(TextureID(60)), native);
        EXPECT_EQ(GetMetalTextureState()->PendingCopyCount(), 1u);
        // The pending copy is carried out when a pass ends, so a pass has to be opened even though
        // nothing is drawn. Submit then waits, without which the bytes could be read too early.
        BeginPass();
        Submit();
        EXPECT_EQ(GetMetalTextureState()->PendingCopyCount(), 0u);
        EXPECT_EQ(Bytes(native), second) << "the pass end copied the new contents into the handed-out texture";

        LogLines log;
        Upload(60, 2, 4, 8, 8, 1, bigger);
        EXPECT_EQ(log.Count("You are reformatting texture, after you got pointer to it (through GetNativeTexturePtr)."), 1);
        EXPECT_EQ(GetMetalTextureState()->PendingCopyCount(), 0u);
        mtl::Texture* again = static_cast<mtl::Texture*>(gfx->GetNativeTexturePointer(TextureID(60)));
        EXPECT_EQ(again, gfx->GetTextureForID(TextureID(60)));
        EXPECT_EQ(again->width(), 8u);
    }

    // First the sample counts: on a device that offers 1 and 4, a request for 8 comes down to 4, 0
    // becomes 1, and 2 goes up to 4. Then surfaces: a multisampled memoryless color surface with
    // its resolve texture, a surface whose flags ask for no texture, and a depth surface with a
    // separate stencil texture.
    TEST_F(MetalTextures, SurfacesCutTheirSampleCountAndGetResolveTextures)
    {
        mtl::DeviceConfig config;
        config.sampleCounts = {1, 4};
        MakeDevice(config);
        struct Case
        {
            uint8_t samples;
            uint32_t expected;
        } cases[] = {{8, 4}, {0, 1}, {2, 4}, {1, 1}, {4, 4}};
        for (const Case& c : cases)
        {
            SCOPED_TRACE(int(c.samples));
            EXPECT_EQ(metal::SurfaceSampleCount(shell.device, c.samples), c.expected);
        }

        // The flag on the surface takes effect when the device has memoryless storage, so the cap
        // is set before the surface is made.
        GetGraphicsCaps().metal.hasMemorylessRenderSurfaces = true;
        RenderSurfaceMetal& msaa = MakeSurface(true, 32, 16);
        msaa.samples = 4;
        msaa.textureID = TextureID(70);
        msaa.flags = kSurfaceCreateMemoryless;
        ASSERT_TRUE(gfx->CreateColorRenderSurfacePlatform(&msaa, 7));
        ASSERT_NE(msaa.texture, nullptr);
        EXPECT_EQ(msaa.texture->textureType(), mtl::TextureType2DMultisample);
        EXPECT_EQ(msaa.texture->storageMode(), mtl::StorageModeMemoryless);
        ASSERT_NE(msaa.resolveTexture, nullptr);
        EXPECT_EQ(msaa.resolveTexture->textureType(), mtl::TextureType2D);
        EXPECT_EQ(msaa.resolveTexture->sampleCount(), 1u);
        // Memoryless contents do not outlast the pass, so the resolve texture needs real storage
        // to keep the result.
        EXPECT_EQ(msaa.resolveTexture->storageMode(), mtl::StorageModePrivate);
        EXPECT_EQ(gfx->GetTextureForID(TextureID(70)), msaa.texture);
        EXPECT_EQ(metal::GetTextureEntry(70)->resolveTexture, msaa.resolveTexture);

        RenderSurfaceMetal& dummy = MakeSurface(true, 32, 16);
        dummy.flags = 0x40;
        // Creation still reports success here, so a caller cannot take true to mean that a texture
        // exists.
        ASSERT_TRUE(gfx->CreateColorRenderSurfacePlatform(&dummy, 7));
        EXPECT_EQ(dummy.texture, nullptr);

        RenderSurfaceMetal& depth = MakeSurface(false, 32, 16);
        ASSERT_TRUE(gfx->CreateDepthRenderSurfacePlatform(&depth, 2));
        ASSERT_NE(depth.texture, nullptr);
        EXPECT_EQ(depth.texture->pixelFormat(), mtl::PixelFormatDepth32Float);
        ASSERT_NE(depth.stencilTexture, nullptr);
        EXPECT_EQ(depth.stencilTexture->pixelFormat(), mtl::PixelFormatStencil8);

        // Destroying the surface clears its own pointer and also the id's record, so the id cannot
        // lead to a released texture.
        gfx->DestroyRenderSurfacePlatform(&msaa);
        EXPECT_EQ(msaa.texture, nullptr);
        EXPECT_EQ(metal::GetTextureEntry(70), nullptr);
        gfx->DestroyRenderSurfacePlatform(&depth);
    }

    // Slots 3 and 7 change, so the textures go out as one range that starts at 3 and has length 7
    // - 3 + 1 = 5, taking in the unset slots 4 to 6. Samplers follow the same range except with
    // vendorNVIDIA set, where the two set slots are sent one by one.
    TEST_F(MetalTextures, BindingSendsChangedSlotsAsOneRangeAndSamplersByTheVendorRule)
    {
        for (bool nvidia : {false, true})
        {
            SCOPED_TRACE(nvidia ? "sampler slots one by one" : "sampler ranges");
            mtl::journal::Clear();
            // Each round needs a device of its own; ReleaseShellDevice at the end of the loop
            // makes room for the next.
            MakeDevice();
            GetGraphicsCaps().metal.vendorNVIDIA = nvidia;
            std::vector<uint8_t> data(64, 5);
            Upload(80, 2, 4, 4, 4, 1, data);
            Upload(81, 2, 4, 4, 4, 1, data);
            BeginPass();
            const GfxTextureBinding bindings[2] = {{3, TextureID(80)}, {7, TextureID(81)}};
            gfx->SetTextures(2, 2, bindings);
            gfx->SetTextures(2, 2, bindings); // unchanged: nothing sent
            Submit();
            const std::vector<mtl::RecordedCall> ranges = EncodedCalls("setFragmentTextures:withRange:");
            ASSERT_EQ(ranges.size(), 1u);
            EXPECT_EQ(ranges[0].args[0], 3u);
            EXPECT_EQ(ranges[0].args[1], 5u);
            EXPECT_TRUE(EncodedCalls("setFragmentTexture:atIndex:").empty());
            EXPECT_EQ(EncodedCalls("setFragmentSamplerStates:withRange:").size(), nvidia ? 0u : 1u);
            EXPECT_EQ(EncodedCalls("setFragmentSamplerState:atIndex:").size(), nvidia ? 2u : 0u);
            ReleaseShellDevice();
        }
    }

    // A sampler is made once for each distinct description and found again afterwards. Wraps 2 and
    // 3 give the same address mode, yet they remain separate entries with separate labels, because
    // the cache goes by the description and not by the resulting Metal state. Anisotropy is held
    // between 1 and 16: 0 becomes 1 and 32 becomes 16.
    TEST_F(MetalTextures, SamplersComeFromTheirDescriptionOnceAndAMissingIdBindsTheDefault)
    {
        MakeDevice();
        TextureStateMetal& state = *GetMetalTextureState();
        struct Case
        {
            uint8_t filter, wrap, aniso;
            uint32_t minFilter, mipFilter, address, maxAnisotropy;
            const char* label;
        } cases[] = {
            {0, 0, 0, 0, 1, 2, 1, "Sampler_flt0_wrap000"},
            {1, 1, 4, 1, 1, 0, 4, "Sampler_flt1_wrap111"},
            {2, 2, 32, 1, 2, 3, 16, "Sampler_flt2_wrap222"},
            {2, 3, 16, 1, 2, 3, 16, "Sampler_flt2_wrap333"},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.label);
            MetalSamplerDesc d;
            d.filterMode = c.filter;
            d.wrapU = d.wrapV = d.wrapW = c.wrap;
            d.anisoLevel = c.aniso;
            mtl::SamplerState* s = state.GetSampler(d);
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(state.GetSampler(d), s);
            EXPECT_EQ(s->descriptor().minFilter, c.minFilter);
            EXPECT_EQ(s->descriptor().mipFilter, c.mipFilter);
            EXPECT_EQ(s->descriptor().sAddressMode, c.address);
            EXPECT_EQ(s->descriptor().maxAnisotropy, c.maxAnisotropy);
            EXPECT_EQ(s->label(), c.label);
        }
        // Four descriptions were each asked for twice, so a count of four shows that the second
        // request made nothing.
        EXPECT_EQ(state.SamplerCacheSize(), 4u);

        // Id 0 and an unknown id differ: 0 changes nothing here and returns false, while 999
        // counts as a change and binds the fallback, a 4 x 4 texture of 64 zero bytes with a
        // sampler of its own.
        EXPECT_FALSE(state.SetTexture(2, 0, 0, -1, TextureID(0)));
        EXPECT_TRUE(state.SetTexture(2, 1, 1, -1, TextureID(999)));
        mtl::Texture* fallback = state.BoundTexture(2, 1);
        ASSERT_NE(fallback, nullptr);
        EXPECT_EQ(fallback->width(), 4u);
        EXPECT_EQ(Bytes(fallback), std::vector<uint8_t>(64, 0));
        EXPECT_EQ(state.BoundSampler(2, 1)->label(), "Sampler_flt0_wrap111");
    }

    // New parameters are stored with the texture and leave the slots already bound alone. Setting
    // the same id again must therefore look up the sampler anew; a shortcut that returned early on
    // an equal id would keep the old one for good.
    TEST_F(MetalTextures, SamplerParametersReachTheSlotWhenItIsSetAgain)
    {
        MakeDevice();
        std::vector<uint8_t> data(64, 5);
        Upload(90, 2, 4, 4, 4, 1, data);
        TextureStateMetal& state = *GetMetalTextureState();
        state.SetTexture(2, 0, 0, -1, TextureID(90));
        mtl::SamplerState* before = state.BoundSampler(2, 0);
        GfxSamplerParams params;
        params.filter = 2;
        params.wrapU = 1;
        params.anisotropy = 32;
        gfx->SetTextureSamplerParams(TextureID(90), &params);
        EXPECT_EQ(state.BoundSampler(2, 0), before);
        state.SetTexture(2, 0, 0, -1, TextureID(90));
        ASSERT_NE(state.BoundSampler(2, 0), before);
        EXPECT_EQ(state.BoundSampler(2, 0)->descriptor().maxAnisotropy, 16u);
        // Only wrapU was changed to 1, so V and W stay 0 and the label ends in 100.
        EXPECT_EQ(state.BoundSampler(2, 0)->label(), "Sampler_flt2_wrap100");
    }
}

namespace MetalTexturesTestsFile
{
    // Scaling replaces the textures of a surface but not the record behind its id, since others
    // may hold that record's address. Sizes are rounded up: 64 x 0.5 is 32, and 32 x 0.3 = 9.6
    // becomes 10.
    TEST_F(MetalTextures, AScaledSurfaceIsRemadeAtItsNewSizeKeepingItsStencil)
    {
        MakeDevice();
        RenderSurfaceMetal& color = MakeSurface(true, 64, 32);
        color.flags = kSurfaceCreateDynamicScale;
        color.textureID = TextureID(100);
        ASSERT_TRUE(gfx->CreateColorRenderSurfacePlatform(&color, 0));
        RenderSurfaceMetal& depth = MakeSurface(false, 64, 32);
        depth.flags = kSurfaceCreateDynamicScale;
        ASSERT_TRUE(gfx->CreateDepthRenderSurfacePlatform(&depth, 2));
        TextureMetal* entry = metal::GetTextureEntry(100);
        ASSERT_NE(entry, nullptr);
        // A marker value: it would be lost if the record were cleared or made again during the
        // rescale.
        entry->flags = 0x5A;

        gfx->SetSurfaceScale(&color, 0.5f, 0.3f);
        gfx->SetSurfaceScale(&depth, 0.5f, 0.3f);
        ASSERT_NE(color.texture, nullptr);
        EXPECT_EQ(color.texture->width(), 32u);
        EXPECT_EQ(color.texture->height(), 10u) << "ceil(32 x 0.3)";
        EXPECT_EQ(color.texture->pixelFormat(), mtl::PixelFormatBGRA8Unorm);
        EXPECT_EQ(gfx->GetTextureForID(TextureID(100)), color.texture);
        EXPECT_EQ(metal::GetTextureEntry(100), entry) << "the id keeps its record";
        EXPECT_EQ(entry->flags, 0x5A);
        ASSERT_NE(depth.stencilTexture, nullptr);
        EXPECT_EQ(depth.stencilTexture->width(), 32u);

        mtl::Texture* same = color.texture;
        gfx->SetSurfaceScale(&color, 0.5f, 0.3f);
        EXPECT_EQ(color.texture, same) << "the same size makes nothing new";
        gfx->DestroyRenderSurfacePlatform(&color);
        gfx->DestroyRenderSurfacePlatform(&depth);
    }

    // Source and clone share one texture under two ids, and each holds a reference. The source is
    // destroyed first, which would leave the clone's id with a dead texture if the clone had
    // merely copied the pointer.
    TEST_F(MetalTextures, ACloneHoldsItsOwnReferencesAndAnswersForItsId)
    {
        MakeDevice();
        RenderSurfaceDesc desc;
        desc.width = 16;
        desc.height = 16;
        desc.format = 7;
        RenderSurfaceBase* source = gfx->CreateRenderColorSurface(TextureID(110), &desc);
        ASSERT_NE(source, nullptr);
        RenderSurfaceBase* clone = gfx->CloneRenderSurface(TextureID(111), source);
        // Read before the source is destroyed, as the surface itself must not be touched
        // afterwards.
        mtl::Texture* texture = static_cast<RenderSurfaceMetal*>(source)->texture;
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(gfx->GetTextureForID(TextureID(111)), texture);
        gfx->DestroyRenderSurface(source);
        EXPECT_TRUE(mtl::IsAlive(texture)) << "the clone still holds it";
        EXPECT_EQ(gfx->GetTextureForID(TextureID(111)), texture);
        gfx->DestroyRenderSurface(clone);
    }
}

namespace MetalTexturesTestsFile
{
    // The rectangle starts at x 2, y 1 and is two pixels wide. In a 4 x 4 texture of four-byte
    // pixels that is byte 1 x 16 + 2 x 4 = 24, up to 32, and the three-byte source pixels arrive
    // with alpha 255.
    TEST_F(MetalTextures, ARectangleUpdateConvertsAndStaysInsideTheTexture)
    {
        MakeDevice();
        Upload(120, 2, 4, 4, 4, 1, std::vector<uint8_t>(64, 0));
        const std::vector<uint8_t> rgb = {1, 2, 3, 4, 5, 6};
        gfx->UploadTextureSubData2D(TextureID(120), rgb.data(), 0, RectInt(2, 1, 2, 1), GetGraphicsFormat(3, false));
        const std::vector<uint8_t> bytes = Bytes(gfx->GetTextureForID(TextureID(120)));
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 24, bytes.begin() + 32), (std::vector<uint8_t>{1, 2, 3, 255, 4, 5, 6, 255}));
        LogLines log;
        // From x 3, a width of 2 ends at 5, one past the edge, so the update is refused with a log
        // line.
        gfx->UploadTextureSubData2D(TextureID(120), rgb.data(), 0, RectInt(3, 1, 2, 1), GetGraphicsFormat(3, false));
        EXPECT_EQ(log.Count("lies outside the 4 x 4 texture"), 1);
    }
}

namespace MetalTexturesTestsFile
{
    // The fourth argument of SetTexture names the mip. Mip 1 of an 8 x 8 texture is bound as a
    // view with one level, 4 x 4 in size, whose parent is the registered texture; -1 binds the
    // texture itself.
    TEST_F(MetalTextures, AWritableTextureBoundAtAMipIsAViewOfThatLevel)
    {
        MakeDevice();
        GetGraphicsCaps().metal.hasTextureViews = true;
        mtl::TextureDescriptor d;
        d.width = d.height = 8;
        d.mipmapLevelCount = 4;
        d.usage = mtl::TextureUsageShaderRead | mtl::TextureUsageShaderWrite;
        mtl::Texture* writable = shell.device->newTextureWithDescriptor(d);
        gfx->RegisterNativeTexture(TextureID(130), reinterpret_cast<intptr_t>(writable));
        // The test gives up its own reference here, so the bindings below rest on the one the
        // registration holds.
        writable->release();
        TextureStateMetal& state = *GetMetalTextureState();
        ASSERT_TRUE(state.SetTexture(0, 2, -1, 1, TextureID(130)));
        mtl::Texture* view = state.BoundTexture(0, 2);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->parentTexture(), writable);
        EXPECT_EQ(view->mipmapLevelCount(), 1u);
        EXPECT_EQ(view->width(), 4u);
        ASSERT_TRUE(state.SetTexture(0, 3, -1, -1, TextureID(130)));
        EXPECT_EQ(state.BoundTexture(0, 3), writable) << "no mip: the whole texture";
        // Slots 2 and 3 were both set and nothing has been applied since, so the range covers
        // exactly these two.
        EXPECT_EQ(state.TextureRange(0, TextureStateMetal::kSinceApply).lowest, 2);
        EXPECT_EQ(state.TextureRange(0, TextureStateMetal::kSinceApply).highest, 3);
        state.ClearStages(0, 0);
    }
}

namespace MetalTexturesTestsFile
{
    // Follows the pool through two full blocks. 255 records fill the first and one more opens the
    // second; 254 further ones fill that as well, although a record of the first block is free by
    // then. The next request finds the freed record, and with all 510 in use the one after that
    // adds a third block.
    TEST(MetalTextureMetalPool, RecordsComeFromBlocksOf255AndAreTakenAgainOnceGiven)
    {
        TextureMetalPool pool;
        std::vector<TextureMetal*> taken;
        for (int i = 0; i < 255; ++i)
            taken.push_back(pool.Take());
        EXPECT_EQ(pool.BlockCount(), 1u);
        TextureMetal* extra = pool.Take();
        EXPECT_EQ(pool.BlockCount(), 2u);
        TextureMetal* middle = taken[100];
        // Dirties the record before it goes back, so that the later check for zero proves it was
        // cleared.
        middle->flags = 1;
        pool.Give(middle);
        // The block that served last serves until it is full, then the list
        // is walked for a free record before a block is added.
        for (int i = 0; i < 254; ++i)
            taken.push_back(pool.Take());
        EXPECT_EQ(pool.BlockCount(), 2u);
        TextureMetal* again = pool.Take();
        EXPECT_EQ(again, middle) << "the freed record of the first block";
        EXPECT_EQ(again->flags, 0) << "a record starts zeroed";
        EXPECT_EQ(pool.BlockCount(), 2u);
        pool.Take();
        EXPECT_EQ(pool.BlockCount(), 3u);
        pool.Give(extra);
    }
}

namespace MetalTexturesTestsFile
{
    // Both cases ask for four samples and must end with single-sample depth and stencil textures
    // to resolve into. Where the device resolves depth, the main texture keeps its four samples.
    // Without that, and with the keep-MSAA usage, the main texture has one sample too, and the
    // surface's depthFormat field reads 2 instead of 0.
    TEST_F(MetalTextures, MultisampledDepthGetsItsSingleSampleTexturesByTheDevicesResolveRule)
    {
        MakeDevice();
        struct Case
        {
            const char* what;
            bool hardwareResolve;
            uint8_t resolveUsage;
            uint8_t depthFormat;
            uint32_t textureSamples;
        } cases[] = {
            {"the device resolves depth itself", true, 0, 0, 4},
            {"keep-MSAA copies without depth resolve", false, kResolveUsageKeepMSAA, 2, 1},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.what);
            GetGraphicsCaps().metal.hasDepthResolve = c.hardwareResolve;
            RenderSurfaceMetal& depth = MakeSurface(false, 16, 16);
            depth.samples = 4;
            depth.resolveUsage = c.resolveUsage;
            ASSERT_TRUE(gfx->CreateDepthRenderSurfacePlatform(&depth, 2));
            ASSERT_NE(depth.texture, nullptr);
            EXPECT_EQ(depth.texture->sampleCount(), c.textureSamples);
            EXPECT_EQ(depth.depthFormat, c.depthFormat);
            ASSERT_NE(depth.depthResolveTexture, nullptr);
            EXPECT_EQ(depth.depthResolveTexture->sampleCount(), 1u);
            EXPECT_EQ(depth.depthResolveTexture->pixelFormat(), mtl::PixelFormatDepth32Float);
            ASSERT_NE(depth.stencilResolveTexture, nullptr);
            EXPECT_EQ(depth.stencilResolveTexture->pixelFormat(), mtl::PixelFormatStencil8);
            gfx->DestroyRenderSurfacePlatform(&depth);
        }
    }
}
