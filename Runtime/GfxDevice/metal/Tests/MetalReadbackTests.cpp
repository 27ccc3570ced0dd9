/*
 * Checks the ways pixels and buffer bytes come back from a Metal device: asynchronous requests,
 * image readback, screenshots and grabs into another texture. The fixture owns one readback
 * record, and its request helper starts a request on it, updates it and returns the status.
 * Sources are filled with bytes that tell their own row or slice, so a wrong offset or flip shows
 * in the values. Engine rectangles count rows from the bottom while Metal counts from the top,
 * which is behind most of the expected numbers.
 */
#include "Runtime/GfxDevice/metal/Tests/MetalTextureTestSupport.h"

#include <chrono>
#include <thread>

#include "Runtime/GfxDevice/GfxBufferTypes.h"
#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/GfxDevice/metal/MetalBuffers.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/MemorylessDepth.h"
#include "Runtime/Misc/PlayerSettings.h"

namespace MetalReadbackTestsFile
{
    using namespace metaltest;

    // The status of a request that ended without data. The tests also meet 1 while the GPU has yet
    // to finish and 0 once the data has arrived.
    constexpr uint32_t kFailed = 0x7FFFFFFF;

    class MetalReadback : public MetalTextureTest
    {
    protected:
        void SetUp() override
        {
            // The base fixture has to be set up before a device can be made, and the readback
            // record comes from that device.
            MetalTextureTest::SetUp();
            MakeDevice();
            data = gfx->CreateAsyncReadbackData();
        }
        void TearDown() override
        {
            // All of this needs the device, so it comes before the base's teardown. The record may
            // be null here, as one test deletes it itself.
            gfx->DeleteAsyncReadbackData(data);
            for (GfxBuffer* b : m_Buffers)
                gfx->DeleteBuffer(b);
            if (m_Layer != nullptr)
            {
                // The device has to let go of the back buffer surfaces before the drawable and its
                // layer are released.
                gfx->SetBackBufferColorDepthSurface(nullptr, nullptr);
                m_Drawable->release();
                m_Layer->release();
            }
            MetalTextureTest::TearDown();
        }

        uint32_t Request(AsyncReadbackRequest& r, bool wait = true)
        {
            r.data = data;
            gfx->RequestAsyncReadback(&r, data);
            // With wait set, the update comes back only when the request has ended, so the status
            // is final. Without it, the status is the one just after the request.
            gfx->UpdateAsyncReadback(&r, wait);
            return data->status;
        }

        // A shared texture of the stand-in under an id, each slice's bytes its own.
        mtl::Texture* Register(uint32_t id, uint32_t width, uint32_t height, mtl::TextureType type)
        {
            mtl::Texture* t = MakeTexture(width, height, mtl::PixelFormatRGBA8Unorm, 1, mtl::StorageModeShared, type);
            std::vector<uint8_t> bytes(width * height * 4);
            for (uint32_t slice = 0; slice < MetalTextureSliceCount(*t); ++slice)
            {
                // Byte i of a slice holds slice * 40 + i, cut to eight bits. In a 2x2 cube slice 5
                // ends at 200 + 15 = 215, so no value wraps there.
                for (size_t i = 0; i < bytes.size(); ++i)
                    bytes[i] = (uint8_t)(slice * 40 + i);
                t->replaceRegion(mtl::MakeRegion(0, 0, width, height), 0, slice, bytes.data(), width * 4, bytes.size());
            }
            // The device finds the texture by this id. The pointer goes in as a plain integer, the
            // form in which native textures are handed over.
            gfx->RegisterNativeTexture(TextureID(id), reinterpret_cast<intptr_t>(t));
            return t;
        }

        // A colour surface of shared storage whose rows hold their row number.
        RenderSurfaceMetal& RowSurface(uint16_t width, uint16_t height, uint32_t id = 0)
        {
            RenderSurfaceMetal& s = MakeSurface(true, width, height);
            s.texture = MakeTexture(width, height, mtl::PixelFormatRGBA8Unorm, 1, mtl::StorageModeShared);
            s.textureID = TextureID(id);
            std::vector<uint8_t> bytes(size_t(width) * height * 4);
            // A row is width * 4 bytes, so at width 4 bytes 0 to 15 hold 0 and bytes 16 to 31 hold
            // 1. Row 0 is Metal's, at the top.
            for (size_t i = 0; i < bytes.size(); ++i)
                bytes[i] = (uint8_t)(i / (width * 4u));
            s.texture->replaceRegion(mtl::MakeRegion(0, 0, width, height), 0, bytes.data(), width * 4u);
            // An id of 0 stands for a surface that is not registered, which is enough where it is
            // only used as a target.
            if (id != 0)
                gfx->RegisterNativeTexture(TextureID(id), reinterpret_cast<intptr_t>(s.texture));
            return s;
        }

        GfxAsyncReadbackData* data = nullptr;
        std::vector<GfxBuffer*> m_Buffers;
        mtl::Layer* m_Layer = nullptr;
        mtl::Drawable* m_Drawable = nullptr;
    };

    TEST_F(MetalReadback, RefusedRequestsEndFailedAtOnce)
    {
        std::vector<uint8_t> out(64);
        // A valid 4x4 texture, so that the cases using id 5 fail for the reason they name and not
        // for a missing texture.
        Register(5, 4, 4, mtl::TextureType2D);
        struct Case
        {
            const char* what;
            int32_t kind;
            uint32_t id;
            int32_t x, width, height, depth;
        } cases[] = {
            {"a buffer id not in the map", 0, 4242, 0, 16, 1, 1},
            {"kind 7", 7, 5, 0, 4, 4, 1},
            {"a texture id without a record", 1, 77, 0, 4, 4, 1},
            {"a region past the texture", 1, 5, 2, 4, 4, 1},
            {"slices past the texture", 1, 5, 0, 4, 4, 2},
        };
        // The region case reaches column 2 + 4 = 6 of 4, and the slice case asks for two slices of
        // a texture that has one.
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.what);
            AsyncReadbackRequest r;
            r.kind = c.kind;
            r.resourceID = c.id;
            r.destination = out.data();
            r.graphicsFormat = GetGraphicsFormat(4, false);
            r.x = c.x;
            r.width = c.width;
            r.height = c.height;
            r.depth = c.depth;
            // Without waiting, the status is already the failed one: a refused request never
            // becomes pending, so nobody has to poll it.
            EXPECT_EQ(Request(r, false), kFailed);
        }
    }

    TEST_F(MetalReadback, ABufferReadbackCopiesItsDataBytes)
    {
        std::vector<uint8_t> bytes(32);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = (uint8_t)(100 + i);
        GfxBufferDesc desc;
        desc.size = 32;
        desc.target = 0x20;
        GfxBuffer* buffer = gfx->CreateBuffer(&desc);
        // The list gives the buffer to TearDown, which deletes it even when an expectation fails.
        m_Buffers.push_back(buffer);
        gfx->UpdateBuffer(buffer, bytes.data(), 0);
        std::vector<uint8_t> out(16, 0);
        AsyncReadbackRequest r;
        r.resourceID = AsBufferMetal(buffer)->desc.bufferID;
        r.destination = out.data();
        // Bytes 8 to 23 of the buffer, so the values 108 to 123 are expected. The kind is left at
        // its default, which reads a buffer.
        r.x = 8;
        r.width = 16;
        EXPECT_EQ(Request(r), 0u);
        EXPECT_EQ(out, std::vector<uint8_t>(bytes.begin() + 8, bytes.begin() + 24)) << "data, not the counter word";
    }

    TEST_F(MetalReadback, ACubeRequestReadsItsSixSlicesIntoFloats)
    {
        Register(6, 2, 2, mtl::TextureTypeCube);
        // Six slices of 2x2 pixels with four floats each make 96 floats. They start at -1, which
        // no converted byte can give, so a value not written shows.
        std::vector<float> out(6 * 2 * 2 * 4, -1.0f);
        AsyncReadbackRequest r;
        r.kind = 3;
        r.resourceID = 6;
        r.destination = out.data();
        r.graphicsFormat = GetGraphicsFormat(20, false); // four floats a pixel
        r.width = 2;
        r.height = 2;
        // The cube's faces are asked for as six slices of depth and arrive one after another, 16
        // floats each.
        r.depth = 6;
        EXPECT_EQ(Request(r), 0u);
        for (int slice = 0; slice < 6; ++slice)
        {
            SCOPED_TRACE(slice);
            // Each byte is scaled to 0 to 1: the last one of slice 5 is 215, so 215 / 255, about
            // 0.843, is expected.
            for (int i = 0; i < 16; ++i)
                EXPECT_FLOAT_EQ(out[slice * 16 + i], (float)(uint8_t)(slice * 40 + i) / 255.0f);
        }
    }

    TEST_F(MetalReadback, DeletingAPendingRecordWaitsForItsCompletion)
    {
        Register(7, 4, 4, mtl::TextureType2D);
        std::vector<uint8_t> out(64, 0);
        AsyncReadbackRequest r;
        r.kind = 1;
        r.resourceID = 7;
        r.destination = out.data();
        r.graphicsFormat = GetGraphicsFormat(4, false);
        r.width = 4;
        r.height = 4;
        r.depth = 1;
        mtl::timeline::SetHeld(true);
        // With the GPU held the copy cannot finish, so the request stays pending with status 1.
        EXPECT_EQ(Request(r, false), 1u);
        // The delete below blocks this thread, so another one has to let the GPU go; otherwise the
        // delete would never return.
        std::thread release([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            mtl::timeline::SetHeld(false);
        });
        gfx->DeleteAsyncReadbackData(data);
        // The record is gone, and TearDown must not delete it a second time.
        data = nullptr;
        release.join();
        EXPECT_EQ(out[5], 5) << "the handler had written the destination before the record went";
    }

    TEST_F(MetalReadback, ReadbackImageStaysInsideTheTargetAndComesOutBottomUp)
    {
        RenderSurfaceMetal& s = RowSurface(4, 4);
        RenderTargetSetup setup = Targets(&s, nullptr);
        gfx->SetRenderTargets(&setup);
        std::vector<uint8_t> pixels(4 * 4 * 4, 0xCC);
        // The image is 16 bytes a row, so pixels[16] is the start of its second row and pixels[32]
        // of its third.
        ImageReference image(4, 4, 16, 4, pixels.data());
        EXPECT_TRUE(gfx->ReadbackImage(&image, 0, 0, 4, 4, 0, 0)) << "ending exactly at the edges";
        {
            // One rectangle for each edge: 5 columns of 4, rows up to 1 + 4 = 5 of 4, then a start
            // left of the target and one below it. Each is refused with its own message, hence the
            // count of four.
            LogLines log;
            EXPECT_FALSE(gfx->ReadbackImage(&image, 0, 0, 5, 4, 0, 0));
            EXPECT_FALSE(gfx->ReadbackImage(&image, 0, 1, 4, 4, 0, 0));
            EXPECT_FALSE(gfx->ReadbackImage(&image, -1, 0, 2, 2, 0, 0)) << "a rectangle starting left of the target";
            EXPECT_FALSE(gfx->ReadbackImage(&image, 0, -1, 2, 2, 0, 0));
            EXPECT_EQ(log.Count("Reading pixels out of bounds of the current active render texture"), 4);
        }
        // Rows 1 and 2 from the bottom are Metal's rows 4 - 1 - 2 = 1 and 2;
        // the image starts with the lower one.
        std::fill(pixels.begin(), pixels.end(), 0xCC);
        // Only two rows are read, so the image's third row keeps its 0xCC fill.
        ASSERT_TRUE(gfx->ReadbackImage(&image, 0, 1, 4, 2, 0, 0));
        EXPECT_EQ(pixels[0], 2);
        EXPECT_EQ(pixels[16], 1);
        EXPECT_EQ(pixels[32], 0xCC);
        const std::vector<mtl::journal::Entry> reads = JournalOf("getBytes:bytesPerRow:bytesPerImage:fromRegion:mipmapLevel:slice:");
        ASSERT_FALSE(reads.empty());
        EXPECT_EQ(reads.back().calls[0].args[4], 1u) << "Metal's row";
    }

    TEST_F(MetalReadback, ASurfaceTheDeviceMadeIsReadBackAfterItsClear)
    {
        RenderSurfaceMetal& s = MakeSurface(true, 4, 4);
        ASSERT_TRUE(gfx->CreateColorRenderSurfacePlatform(&s, 7));
        RenderTargetSetup setup = Targets(&s, nullptr);
        gfx->SetRenderTargets(&setup);
        gfx->Clear(1, ColorRGBAf(1, 0, 0, 1), 1.0f, 0); // colour: a pass on the surface
        std::vector<uint8_t> pixels(4 * 4 * 4, 0xCC);
        ImageReference image(4, 4, 16, 4, pixels.data());
        EXPECT_TRUE(gfx->ReadbackImage(&image, 0, 0, 4, 4, 0, 0));
        // One read of the texture brings the whole image, rather than one for each row.
        EXPECT_EQ(JournalOf("getBytes:bytesPerRow:bytesPerImage:fromRegion:mipmapLevel:slice:").size(), 1u);
        gfx->SetRenderTargets(&setup);
        gfx->DestroyRenderSurfacePlatform(&s);
    }

    TEST_F(MetalReadback, ReadRowsHoldTheSurfacesOwnPixelsWhenTheyAreReportedSmaller)
    {
        // RGBA16Unorm is reported as a 4-byte format; its rows are 8 bytes a pixel.
        RenderSurfaceMetal& s = MakeSurface(true, 4, 4);
        s.texture = MakeTexture(4, 4, (mtl::PixelFormat)110, 1, mtl::StorageModeShared);
        RenderTargetSetup setup = Targets(&s, nullptr);
        gfx->SetRenderTargets(&setup);
        std::vector<uint8_t> pixels(4 * 4 * 4, 0xCC);
        ImageReference image(4, 4, 16, 4, pixels.data());
        EXPECT_TRUE(gfx->ReadbackImage(&image, 0, 0, 4, 4, 0, 0));
        const std::vector<mtl::journal::Entry> reads = JournalOf("getBytes:bytesPerRow:bytesPerImage:fromRegion:mipmapLevel:slice:");
        ASSERT_EQ(reads.size(), 1u);
        // Four pixels of 8 bytes make rows of 32. Going by the reported 4-byte format would give
        // 16, too short for what Metal writes.
        EXPECT_EQ(reads[0].calls[0].args[7], 32u);
    }

    TEST_F(MetalReadback, AScreenshotOfAWriteOnlyBackBufferFails)
    {
        m_Layer = mtl::Layer::Create(shell.device, 4, 4);
        m_Drawable = m_Layer->nextDrawable();
        // The test keeps its own reference to the drawable, because its texture serves as the back
        // buffer; TearDown releases it.
        m_Drawable->retain();
        RenderSurfaceMetal& color = MakeSurface(true, 4, 4);
        color.texture = m_Drawable->texture();
        gfx->SetBackBufferColorDepthSurface(&color, nullptr);
        std::vector<uint8_t> out(64, 0);
        LogLines log;
        EXPECT_FALSE(gfx->CaptureScreenshot(0, 0, 4, 4, out.data()));
        EXPECT_EQ(log.Count("Metal: Cannot read pixels from write-only backbuffer."), 1);
        // The texture belongs to the drawable, so the surface gives it up before another back
        // buffer takes its place.
        color.texture = nullptr;

        RenderSurfaceMetal& readable = RowSurface(4, 4);
        gfx->SetBackBufferColorDepthSurface(&readable, nullptr);
        // The same call works on a texture that can be read, so the failure above came from the
        // back buffer and not from the rectangle.
        EXPECT_TRUE(gfx->CaptureScreenshot(0, 0, 4, 4, out.data()));
        EXPECT_EQ(out[0], 3) << "bottom row first";
        EXPECT_FALSE(gfx->CaptureScreenshot(-1, 0, 2, 2, out.data())) << "outside the back buffer";
        // Rows 3 and 4 from the bottom are asked for, and the buffer ends with row 3.
        EXPECT_FALSE(gfx->CaptureScreenshot(0, 3, 4, 2, out.data()));
    }

    TEST_F(MetalReadback, AGrabBetweenTexturesOfOneFormatIsAGPUCopy)
    {
        RenderSurfaceMetal& s = RowSurface(4, 4, 40);
        RenderTargetSetup setup = Targets(&s, nullptr);
        gfx->SetRenderTargets(&setup);
        RenderSurfaceMetal& grab = MakeSurface(true, 4, 2);
        grab.texture = MakeTexture(4, 2, mtl::PixelFormatRGBA8Unorm, 1, mtl::StorageModeShared);
        gfx->GrabIntoRenderTexture(&grab, nullptr, 0, 0, 4, 2);
        // Until the command buffer is submitted the copy is only encoded, and the bytes read below
        // would be the old ones.
        Submit();
        EXPECT_EQ(EncodedCalls("copyFromTexture:sourceSlice:sourceLevel:sourceOrigin:sourceSize:toTexture:destinationSlice:destinationLevel:destinationOrigin:")
                      .size(),
                  1u);
        const std::vector<uint8_t> bytes = Bytes(grab.texture);
        // The grab starts at Metal's row 4 - 0 - 2 = 2 and keeps Metal's row order, unlike a
        // readback into an image, which puts the bottom row first.
        EXPECT_EQ(bytes[0], 2) << "the bottom two rows, Metal's rows 2 and 3";
        EXPECT_EQ(bytes[16], 3);
    }

    // A grab over a memoryless depth would need that depth stored: nothing
    // is copied, the forced setting says why, and the automatic one stops
    // choosing memoryless depth.
    TEST_F(MetalReadback, AGrabOverMemorylessDepthCopiesNothingAndEndsTheAutomaticChoice)
    {
        PlayerSettings* settings = CreateObjectOfType<PlayerSettings>();
        SetManagerInSlot(kPlayerSettingsSlot, settings);
        const char* const message = "Metal: Cannot grab pixels into RenderTexture if current render target is framebuffer with "
                                    "memoryless depth, because this would require depth store (In PlayerSettings change Memoryless "
                                    "Depth to 'Unused' or 'Automatic')";
        // Mode 1 forces memoryless depth and mode 2 leaves the choice to the flag, which is why
        // only the first logs the message and stays in use.
        for (int32_t mode : {1, 2})
        {
            SCOPED_TRACE(mode);
            settings->framebufferDepthMemorylessMode = mode;
            // The refused grab takes the flag away, so each turn has to set it again.
            MemorylessDepthFlag::Set();
            EXPECT_TRUE(IsMemorylessDepthInUse());
            RenderSurfaceMetal& s = RowSurface(4, 4, 40 + mode);
            RenderSurfaceMetal& depth = MakeSurface(false, 4, 4);
            ASSERT_TRUE(gfx->CreateDepthRenderSurfacePlatform(&depth, 2));
            // The surface is created as an ordinary one and only then marked, so the mark is what
            // the grab has to go by. It is taken off again before the surface is destroyed.
            depth.flags |= kSurfaceCreateMemoryless;
            RenderTargetSetup setup = Targets(&s, &depth);
            gfx->SetRenderTargets(&setup);
            RenderSurfaceMetal& grab = MakeSurface(true, 4, 2);
            grab.texture = MakeTexture(4, 2, mtl::PixelFormatRGBA8Unorm, 1, mtl::StorageModeShared);
            LogLines log;
            gfx->GrabIntoRenderTexture(&grab, nullptr, 0, 0, 4, 2);
            Submit();
            EXPECT_TRUE(EncodedCalls("copyFromTexture:sourceSlice:sourceLevel:sourceOrigin:sourceSize:toTexture:destinationSlice:"
                                     "destinationLevel:destinationOrigin:")
                            .empty());
            EXPECT_EQ(log.Count(message), mode == 1 ? 1 : 0);
            // The flag is cleared in both modes. In mode 2 that ends memoryless depth; in mode 1
            // the setting still decides.
            EXPECT_FALSE(MemorylessDepthFlag::IsSet());
            EXPECT_EQ(IsMemorylessDepthInUse(), mode == 1) << "forced stays in use";
            gfx->SetRenderTargets(&setup);
            depth.flags &= ~uint32_t(kSurfaceCreateMemoryless);
            gfx->DestroyRenderSurfacePlatform(&depth);
        }
        // The flag is global and the last turn left it cleared, so it is set again for whatever
        // runs next.
        MemorylessDepthFlag::Set();
        SetManagerInSlot(kPlayerSettingsSlot, nullptr);
        DestroySingleObject(settings);
        EXPECT_FALSE(IsMemorylessDepthForced()) << "no settings, no memoryless depth";
    }
}
