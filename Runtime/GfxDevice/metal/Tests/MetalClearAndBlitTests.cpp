/*
 * Checks what the Metal device draws on its own account: a clear in the middle of a render pass
 * and the final blit to the drawable. The tests issue device calls and then read the recorded
 * Metal calls and passes, so they see pipelines, load actions and viewports as they were encoded.
 * Recorded arguments that stand for Metal objects are addresses, which the tests cast back to
 * reach the descriptors. The letterbox arithmetic is tested alone, without a device.
 */
#include "Runtime/GfxDevice/metal/Tests/MetalDrawTestSupport.h"

#include "Runtime/GfxDevice/metal/MetalClearShader.h"

namespace MetalClearAndBlitTestsFile
{
    using namespace metaltest;

    // Recorded arguments follow the parts of the selector, so args[2] is the vertex count.
    constexpr const char* kDraw = "drawPrimitives:vertexStart:vertexCount:instanceCount:";

    class MetalClearShaderTest : public MetalDrawTest
    {
    protected:
        // Each test of this fixture calls it first: DrawTriangle takes the declaration and the
        // vertex buffer it leaves behind.
        void SetUpDraws()
        {
            MakeDevice();
            SetTargets();
            BindDrawPrograms();
            declaration = Declaration();
            vertices = &MakeBuffer(256);
        }

        VertexDeclaration* declaration = nullptr;
        MetalBufferRecord* vertices = nullptr;
    };

    TEST_F(MetalClearShaderTest, AClearAfterTheFirstDrawDrawsTheClearQuadInTheSamePass)
    {
        SetUpDraws();
        DrawTriangle(declaration, *vertices);
        // Bit 1 asks for colour and bit 2 for depth. The pass already holds a draw, so its load
        // actions come too late to clear and a quad has to do it.
        gfx->Clear(1 | 2, ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f), 0.5f, 0);
        DrawTriangle(declaration, *vertices);
        EXPECT_EQ(RenderPasses().size(), 1u);
        const std::vector<mtl::RecordedCall> draws = Calls(kDraw);
        // Triangle, clear quad, triangle: index 1 is the clear, both here and in the pipelines
        // below.
        ASSERT_EQ(draws.size(), 3u);
        EXPECT_EQ(draws[1].args[2], 6u) << "the quad as two triangles";
        const std::vector<mtl::RecordedCall> pipelines = Calls("setRenderPipelineState:");
        ASSERT_EQ(pipelines.size(), 3u) << "the clear's pipeline, then the draw's again";
        const auto* clear = reinterpret_cast<const mtl::RenderPipelineState*>(pipelines[1].args[0]);
        EXPECT_EQ(clear->label(), "Hidden/InternalClearMetal");
        // The clear sets its own pipeline in between. If it did not restore the caller's programs,
        // the second triangle would be drawn with the clear's.
        EXPECT_EQ(pipelines[0].args[0], pipelines[2].args[0]) << "the programs come back";
        EXPECT_EQ(clear->descriptor().colorAttachments[0].writeMask, 0xFu);
        ASSERT_NE(gfx->GetClearShader(), nullptr);
        EXPECT_EQ(gfx->GetBoundProgram(1), vertex);
    }

    TEST_F(MetalClearShaderTest, ADepthOnlyClearLeavesColourTargetZeroUnwritten)
    {
        SetUpDraws();
        DrawTriangle(declaration, *vertices);
        gfx->Clear(2, ColorRGBAf(1, 0, 0, 1), 0.0f, 0);
        const std::vector<mtl::RecordedCall> pipelines = Calls("setRenderPipelineState:");
        ASSERT_EQ(pipelines.size(), 2u);
        const mtl::RenderPipelineColorAttachmentDescriptor& color =
            reinterpret_cast<const mtl::RenderPipelineState*>(pipelines[1].args[0])->descriptor().colorAttachments[0];
        // The quad is drawn for depth alone, so the write mask is what keeps the red of the clear
        // colour out of the target.
        EXPECT_EQ(color.writeMask, 0u);
        const std::vector<mtl::RecordedCall> depth = Calls("setDepthStencilState:");
        ASSERT_FALSE(depth.empty());
        // Nothing is drawn after the clear, so the last state set is the clear's. It has to pass
        // against whatever depth is stored and still write, or nearer values would survive.
        const mtl::DepthStencilDescriptor& d = reinterpret_cast<const mtl::DepthStencilState*>(depth.back().args[0])->descriptor();
        EXPECT_EQ(d.depthCompareFunction, 7u) << "always";
        EXPECT_TRUE(d.depthWriteEnabled);
    }

    TEST_F(MetalClearShaderTest, WithoutClearProgramsThePassBeginsAgainWithClearLoadActions)
    {
        SetUpDraws();
        DrawTriangle(declaration, *vertices);
        mtl::DeviceConfig failing = shell.device->config();
        // Switched on only after the first triangle, so the draw's own programs exist already and
        // just the clear's cannot be made.
        failing.failCreations = mtl::kCreateLibrary;
        shell.device->setConfig(failing);
        gfx->Clear(1, ColorRGBAf(0, 1, 0, 1), 1.0f, 0);
        failing.failCreations = 0;
        shell.device->setConfig(failing);
        gfx->Flush();
        const std::vector<mtl::journal::Entry> passes = RenderPasses();
        ASSERT_EQ(passes.size(), 2u);
        EXPECT_EQ(passes[1].pass.colorAttachments[0].loadAction, mtl::LoadActionClear);
        EXPECT_EQ(passes[1].pass.colorAttachments[0].clearColor.green, 1.0);
        // The second pass has to load the depth the first one left; clearing it too would lose
        // values the caller wanted to keep.
        EXPECT_EQ(passes[1].pass.depthAttachment.loadAction, mtl::LoadActionLoad) << "depth was not asked for";
        // Only the triangle: the load action did the clearing, so no quad was encoded.
        EXPECT_EQ(Calls(kDraw).size(), 1u);
    }

    TEST(MetalLetterbox, TheSourceKeepsItsAspectRatioCentredInTheTarget)
    {
        // 64x48 into 160x90 is limited by height: 64 * 90 / 48 = 120 wide, leaving (160 - 120) / 2
        // = 20 on each side. 160x90 into 64x48 is limited by width: 90 * 64 / 160 = 36 high, with
        // 6 above and below. A source without width has no ratio and gets the whole target.
        const struct
        {
            uint32_t sw, sh, tw, th;
            RectInt want;
        } cases[] = {
            {64, 48, 160, 90, RectInt(20, 0, 120, 90)},
            {160, 90, 64, 48, RectInt(0, 6, 64, 36)},
            {64, 32, 128, 64, RectInt(0, 0, 128, 64)},
            {0, 32, 128, 64, RectInt(0, 0, 128, 64)},
        };
        for (const auto& c : cases)
        {
            const RectInt r = MetalLetterboxRect(c.sw, c.sh, c.tw, c.th);
            EXPECT_EQ(r.x, c.want.x) << c.sw << "x" << c.sh;
            EXPECT_EQ(r.y, c.want.y);
            EXPECT_EQ(r.width, c.want.width);
            EXPECT_EQ(r.height, c.want.height);
        }
    }

    class MetalFinalBlitTest : public MetalDrawTest
    {
    protected:
        void TearDown() override
        {
            // The blit's Metal objects go before the base fixture takes the device away. A test
            // may have released them already, so Release has to stand a second call.
            blit.Release();
            MetalDrawTest::TearDown();
        }
        MetalFinalBlit blit;
    };

    TEST_F(MetalFinalBlitTest, WithLetterboxTheDrawableIsClearedToBlackAndDrawnInTheCentre)
    {
        // The bars of a letterbox are not covered by the picture, so the drawable must be cleared.
        // Without them the blit covers all of it, and the old contents need neither a load nor a
        // clear.
        const struct
        {
            bool letterbox;
            mtl::LoadAction load;
            size_t viewports;
        } cases[] = {{true, mtl::LoadActionClear, 1}, {false, mtl::LoadActionDontCare, 0}};
        for (const auto& c : cases)
        {
            MakeDevice();
            mtl::Texture* source = MakeTexture(64, 48, mtl::PixelFormatRGBA8Unorm);
            mtl::Texture* drawable = MakeTexture(160, 90, mtl::PixelFormatBGRA8Unorm);
            ASSERT_TRUE(blit.Prepare(drawable));
            // Drops what the preparation recorded, so the counts below belong to the blit alone.
            mtl::journal::Clear();
            blit.BlitTexture(*gfx, source, 0, 0, 0, 0, c.letterbox);
            gfx->Flush();
            const std::vector<mtl::journal::Entry> passes = RenderPasses();
            ASSERT_EQ(passes.size(), 1u);
            const mtl::RenderPassColorAttachmentDescriptor& a = passes[0].pass.colorAttachments[0];
            EXPECT_EQ(a.texture, drawable);
            EXPECT_EQ(a.loadAction, c.load) << c.letterbox;
            EXPECT_EQ(a.storeAction, mtl::StoreActionStore);
            EXPECT_EQ(a.clearColor.alpha, 1.0);
            EXPECT_EQ(a.clearColor.red, 0.0);
            const std::vector<mtl::RecordedCall> viewports = EncodedCalls("setViewport:");
            ASSERT_EQ(viewports.size(), c.viewports);
            EXPECT_EQ(EncodedCalls("drawIndexedPrimitives:indexCount:indexType:indexBuffer:indexBufferOffset:instanceCount:").size(), 1u);
            const std::vector<mtl::RecordedCall> textures = EncodedCalls("setFragmentTexture:atIndex:");
            ASSERT_EQ(textures.size(), 1u);
            EXPECT_EQ(textures[0].args[0], reinterpret_cast<uint64_t>(source));
            EXPECT_EQ(EncodedCalls("setVertexBuffer:offset:atIndex:").size(), 1u);
            // The next case makes a new device, so the blit must give up what it made from this
            // one before the device is released.
            blit.Release();
            ReleaseShellDevice();
        }
    }

    TEST_F(MetalFinalBlitTest, EachSwitchOfTheDrawablesPixelFormatRemakesThePipeline)
    {
        MakeDevice();
        mtl::Texture* bgra = MakeTexture(32, 32, mtl::PixelFormatBGRA8Unorm);
        mtl::Texture* rgba = MakeTexture(32, 32, mtl::PixelFormatRGBA8Unorm);
        std::vector<uint32_t> formats;
        mtl::RenderPipelineState* previous = nullptr;
        int made = 0;
        // The first target makes a pipeline, the second keeps it, the third and fourth remake it:
        // 3 in all. Only the latest format's pipeline is kept, so going back to an earlier format
        // makes a new one.
        for (mtl::Texture* target : {bgra, bgra, rgba, bgra})
        {
            // Held, so that a new pipeline cannot take the old one's address.
            if (previous != nullptr)
                previous->retain();
            ASSERT_TRUE(blit.Prepare(target));
            if (blit.GetPipeline() != previous)
                ++made;
            if (previous != nullptr)
                previous->release();
            previous = blit.GetPipeline();
            formats.push_back(previous->colorPixelFormat(0));
            EXPECT_EQ(previous->label(), "Final Blit");
        }
        EXPECT_EQ(made, 3) << "not for the same format twice";
        // 80 and 70 are the raw Metal values of BGRA8Unorm and RGBA8Unorm.
        EXPECT_EQ(formats, (std::vector<uint32_t>{80, 80, 70, 80}));
    }
}
