/*
 * Drives a Metal device through its drawing interface and checks the state it is left in: viewport
 * and scissor, the target setup, the subpass remap key and the frame timing records. Each test
 * makes its device first, then surfaces that it binds as targets or pass attachments, and reads
 * the outcome from the command state or a getter. The GPU timeline is shared between tests, so the
 * one that holds it lets it go again.
 */
#include "Runtime/GfxDevice/metal/Tests/MetalDeviceTestSupport.h"

#include "Runtime/GfxDevice/RenderPasses.h"

namespace MetalOperationsTestsFile
{
    using namespace metaltest;

    class MetalOperations : public MetalDeviceTest
    {
    protected:
        // The attachment only points to its surface, which therefore has to outlive the pass.
        // Loading by clear is what gives the clear values set later a use.
        RenderPassAttachment Attachment(RenderSurfaceBase& surface, int32_t store = kRenderBufferStoreStore)
        {
            RenderPassAttachment a;
            a.surface = &surface;
            a.loadAction = kRenderBufferLoadClear;
            a.storeAction = store;
            return a;
        }

        // The numbers are positions in the pass's attachment list with the depth attachment
        // counted, not colour slots; turning one into the other is the device's work.
        static RenderSubPass SubPass(std::initializer_list<int32_t> colors, std::initializer_list<int32_t> inputs)
        {
            RenderSubPass s;
            for (int32_t c : colors)
                s.colors.push_back(c);
            for (int32_t i : inputs)
                s.inputs.push_back(i);
            return s;
        }
    };

    TEST_F(MetalOperations, ViewportAndScissorFlipForTheTargetExceptTheStereoViewports)
    {
        MakeDevice();
        RenderSurfaceMetal& color = MakeColor(64, 32);
        color.backBuffer = 1;
        const RenderTargetSetup setup = Targets(&color, nullptr);
        gfx->SetRenderTargets(&setup);
        // The target is 32 rows high, so the flipped rectangle starts at 32 - 4 - 8 = 20. In mode
        // 1 the same rectangle keeps its y of 4.
        const struct
        {
            int32_t mode;
            RectInt expected;
        } cases[] = {{0, RectInt{2, 20, 16, 8}}, {1, RectInt{2, 4, 16, 8}}};
        for (const auto& c : cases)
        {
            gfx->SetSinglePassStereo(c.mode);
            // Both turns set the same rectangle, so another one goes in between; a viewport left
            // over from the first turn can then not pass for the second's.
            gfx->SetViewport(RectInt{0, 0, 1, 1});
            gfx->SetViewport(RectInt{2, 4, 16, 8});
            const RectInt v = gfx->GetViewport();
            EXPECT_EQ(v.y, c.expected.y) << c.mode;
            EXPECT_EQ(v.height, c.expected.height) << c.mode;
            EXPECT_EQ(v.x, 2) << c.mode;
        }
        gfx->SetSinglePassStereo(0);
        // The stereo interface's per-eye rectangles: the viewport as given,
        // the scissor flipped like the viewport.
        ISinglePassStereoImpl& stereo = *gfx;
        stereo.StereoSetViewport(RectInt{2, 4, 16, 8});
        EXPECT_EQ(gfx->GetViewport().y, 4);
        for (bool viaStereo : {false, true})
        {
            if (viaStereo)
                stereo.StereoApplyScissorRect(RectInt{2, 4, 16, 8});
            else
                gfx->SetScissorRect(RectInt{2, 4, 16, 8});
            EXPECT_EQ(gfx->GetCommandState().scissor.y, 20) << viaStereo;
            EXPECT_EQ(gfx->GetCommandState().scissor.height, 8) << viaStereo;
            // Moves the scissor away, so that the stereo turn has to produce 20 itself and cannot
            // pass on what the plain call left.
            gfx->SetScissorRect(RectInt{0, 0, 1, 1});
        }
    }

    TEST_F(MetalOperations, TheActiveTargetsAgainKeepThePassAndAGivenUpStore)
    {
        MakeDevice();
        RenderSurfaceMetal& color = MakeColor();
        RenderSurfaceMetal& depth = MakeDepth();
        RenderTargetSetup setup = Targets(&color, &depth);
        setup.colorStoreAction[0] = kRenderBufferStoreDontCare;
        gfx->SetRenderTargets(&setup);
        gfx->Clear(1 | 2, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        ASSERT_NE(gfx->GetCommandState().renderEncoder, nullptr) << "a pass in progress";
        mtl::RenderCommandEncoder* encoder = gfx->GetCommandState().renderEncoder;

        // The same two surfaces as before, with only the colour actions changed: the store is
        // asked for again and the contents are to be loaded.
        RenderTargetSetup again = setup;
        again.colorStoreAction[0] = kRenderBufferStoreStore;
        again.colorLoadAction[0] = kRenderBufferLoadLoad;
        gfx->SetRenderTargets(&again);
        EXPECT_EQ(gfx->GetCommandState().renderEncoder, encoder) << "no pass ended";
        // The pass in progress was begun with the colour store given up, and asking for the store
        // later does not win it back.
        EXPECT_EQ(gfx->GetCommandState().setup.colorStoreAction[0], kRenderBufferStoreDontCare);
        EXPECT_EQ(gfx->GetCommandState().setup.colorLoadAction[0], kRenderBufferLoadLoad) << "the other actions are taken over";

        // Other targets end the pass.
        RenderSurfaceMetal& other = MakeColor();
        const RenderTargetSetup different = Targets(&other, &depth);
        gfx->SetRenderTargets(&different);
        // Binding different surfaces only ends the old pass. No encoder exists until something
        // needs a new one.
        EXPECT_EQ(gfx->GetCommandState().renderEncoder, nullptr);
        EXPECT_EQ(gfx->GetActiveRenderColorSurface(0), &other);
    }

    TEST_F(MetalOperations, ANativePassRenumbersOutputsAndInputsWithoutTheDepthAttachment)
    {
        MakeDevice();
        RenderSurfaceMetal& a = MakeColor();
        RenderSurfaceMetal& depth = MakeDepth();
        RenderSurfaceMetal& b = MakeColor();
        RenderPassSetup pass;
        pass.attachments.push_back(Attachment(a));
        pass.attachments.push_back(Attachment(depth));
        pass.attachments.push_back(Attachment(b, kRenderBufferStoreDontCare));
        pass.attachments[0].clearValue[1] = 0.5f;
        pass.attachments[1].clearValue[0] = 0.25f;
        // Attachment 1 is the depth, so it takes no colour slot: attachment 0 becomes slot 0 and
        // attachment 2 moves down to slot 1.
        pass.depthAttachment = 1;
        pass.subPasses.push_back(SubPass({0, 2}, {}));
        pass.subPasses.push_back(SubPass({2}, {1, 0}));
        RenderPassBegin(*gfx, pass);

        const RenderTargetSetup& setup = gfx->GetCommandState().setup;
        ASSERT_EQ(setup.colorCount, 2u);
        EXPECT_EQ(setup.color[0], &a);
        EXPECT_EQ(setup.color[1], &b);
        EXPECT_EQ(setup.depth, &depth);
        EXPECT_EQ(setup.colorStoreAction[1], kRenderBufferStoreDontCare);
        EXPECT_EQ(gfx->GetCommandState().renderEncoder, nullptr) << "the first draw begins it";
        // Colours 0 and 2 are colour slots 0 and 1: fields 0 to 7 as they are.
        EXPECT_EQ(gfx->GetSubpassRemapKey(), 0x7654321076543210ull);

        // Each hex digit of the key is a field, counted from the low end: the low eight are
        // inputs, the high eight outputs. Here the low half 76543206 has input 0 at 6 and input 1
        // at 0, the high half 76543211 has output 0 at 1, and unused fields keep their own number.
        ValidateNextSubPass(*gfx);
        // Output 0 writes attachment 2 (slot 1); input 0 reads the depth
        // attachment (7, less one), input 1 attachment 0.
        EXPECT_EQ(gfx->GetSubpassRemapKey(), 0x7654321176543206ull);

        ValidateEndRenderPass(*gfx);
        // After the pass both halves count the other way, with field 0 at 7, so this key cannot be
        // mistaken for the plain numbering of the first subpass.
        EXPECT_EQ(gfx->GetSubpassRemapKey(), 0x0123456701234567ull);
    }

    TEST_F(MetalOperations, ANativePassOfMoreThanEightColoursIsRefused)
    {
        MakeDevice();
        RenderSurfaceMetal& first = MakeColor();
        const RenderTargetSetup before = Targets(&first, nullptr);
        gfx->SetRenderTargets(&before);
        RenderPassSetup pass;
        // Nine attachments are one too many although the only subpass writes just one of them: the
        // limit is on the pass's colours, not on a subpass's outputs.
        for (int i = 0; i < 9; ++i)
            pass.attachments.push_back(Attachment(MakeColor()));
        pass.subPasses.push_back(SubPass({0}, {}));
        ConsoleCapture console;
        RenderPassBegin(*gfx, pass);
        EXPECT_TRUE(console.HasText("at most 8 colour attachments"));
        EXPECT_EQ(gfx->GetCommandState().setup.colorCount, 1u) << "the targets as they were";
        EXPECT_EQ(gfx->GetActiveRenderColorSurface(0), &first);
        ValidateEndRenderPass(*gfx);
    }

    TEST_F(MetalOperations, PresentsRotateTheFrameRecordsAndFinishDoesNotWait)
    {
        GfxDeviceMetal& device = MakeDevice();
        RenderSurfaceMetal& color = MakeColor();
        shell.color = &color;
        device.MetalBeginFrame(&color, nullptr);
        FrameTimingManagerMetal& timing = device.GetFrameTimingManager();
        ASSERT_EQ(timing.CurrentIndex(), 0);
        uint64_t last = 0;
        for (int i = 0; i < 4; ++i)
        {
            device.PresentFrame();
            EXPECT_GE(timing.Current().present, last) << i;
            EXPECT_NE(timing.Current().present, 0u) << i;
            last = timing.Current().present;
        }
        // Four presents from index 0 end at 1, as a ring of three records gives: 1, 2, 0, 1.
        EXPECT_EQ(timing.CurrentIndex(), 1);
        // With the GPU held nothing completes: Finish commits and returns.
        mtl::timeline::SetHeld(true);
        device.Clear(1, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        // A Finish that waited for the GPU would never return here, because only this thread lets
        // the timeline go, further down.
        device.Finish();
        EXPECT_GE(mtl::timeline::Pending(), 1);
        EXPECT_NE(device.GetCommandState().commandBuffer, nullptr) << "the next one is ready";
        mtl::timeline::Release();
        mtl::timeline::SetHeld(false);
        mtl::timeline::WaitUntilIdle();
    }
}
