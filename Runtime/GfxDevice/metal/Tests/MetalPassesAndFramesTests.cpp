/*
 * Checks how the device turns engine calls into Metal passes, command buffers and frames, mostly
 * by reading the journal of recorded Metal calls. The usual path is to bind targets, begin a pass
 * by a clear or directly, flush, and then look up the passes and encoder calls. The journal and
 * the GPU timeline are shared state: loops that count passes clear the journal on each turn, and a
 * test that holds the timeline releases it before it ends. The last test works on a frame timing
 * manager alone, without a device.
 */
#include "Runtime/GfxDevice/metal/Tests/MetalDeviceTestSupport.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/PlayerSettings.h"

namespace MetalPassesAndFramesTestsFile
{
    using namespace metaltest;

    class MetalPasses : public MetalDeviceTest
    {
    protected:
        // Feature sets 0 to 6 without 7 describe a device that cannot defer its store actions, the
        // second half of the store action test.
        static mtl::DeviceConfig WithoutFeatureSet7()
        {
            mtl::DeviceConfig config;
            config.featureSets = {0, 1, 2, 3, 4, 5, 6};
            return config;
        }
    };

    TEST_F(MetalPasses, AClearBeforeAnyDrawBeginsOnePassWithClearLoadActionsAndNoQuad)
    {
        GfxDeviceMetal& device = MakeDevice();
        RenderSurfaceMetal& color = MakeColor();
        RenderSurfaceMetal& depth = MakeDepth();
        const RenderTargetSetup setup = Targets(&color, &depth);
        device.SetRenderTargets(&setup);
        // Binding targets only notes them. If a pass began here, the clear that follows could no
        // longer become its load action.
        EXPECT_TRUE(RenderPasses().empty());
        device.Clear(1 | 2, ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f), 0.25f, 0);
        device.Flush();

        const std::vector<mtl::journal::Entry> passes = RenderPasses();
        ASSERT_EQ(passes.size(), 1u);
        const mtl::RenderPassDescriptor& pass = passes[0].pass;
        EXPECT_EQ(pass.colorAttachments[0].texture, color.texture);
        EXPECT_EQ(pass.colorAttachments[0].loadAction, mtl::LoadActionClear);
        // Comparing exactly works because 0.25 and 0.75 have exact binary values, so going from
        // float to double changes nothing.
        EXPECT_EQ(pass.colorAttachments[0].clearColor.red, 0.25);
        EXPECT_EQ(pass.colorAttachments[0].clearColor.blue, 0.75);
        EXPECT_EQ(pass.depthAttachment.texture, depth.texture);
        EXPECT_EQ(pass.depthAttachment.loadAction, mtl::LoadActionClear);
        // The engine's clear depth of 0.25 reaches Metal as 1 - 0.25 = 0.75.
        EXPECT_EQ(pass.depthAttachment.clearDepth, 0.75) << "Metal depth is reversed";
        // A clear done by drawing a quad would show up as one of these two calls, whichever way
        // the quad was drawn.
        for (const char* draw : {"drawPrimitives:vertexStart:vertexCount:instanceCount:", "drawIndexedPrimitives:indexCount:indexType:indexBuffer:indexBufferOffset:instanceCount:"})
            EXPECT_TRUE(EncodedCalls(draw).empty());
        EXPECT_EQ(JournalOf("commit").size(), 1u);
    }

    TEST_F(MetalPasses, TargetChangesWithoutADrawBeginNoPass)
    {
        GfxDeviceMetal& device = MakeDevice();
        RenderSurfaceMetal& a = MakeColor();
        RenderSurfaceMetal& b = MakeColor();
        const RenderTargetSetup first = Targets(&a, nullptr);
        const RenderTargetSetup second = Targets(&b, nullptr);
        device.SetRenderTargets(&first);
        device.SetRenderTargets(&second);
        device.Flush();
        EXPECT_TRUE(RenderPasses().empty());
        EXPECT_EQ(device.GetActiveRenderColorSurface(0), &b);
        // The test sets no viewport, so this size can only come from binding the second target,
        // which happens although no pass begins.
        EXPECT_EQ(device.GetViewport().width, 64);
        EXPECT_EQ(device.GetViewport().height, 32);
    }

    TEST_F(MetalPasses, TheSetupsPlacementPicksTheLevelSliceAndPlane)
    {
        // Values out of range are clamped: face 7 becomes 5, the last of a cube's six, mip 3 of
        // two levels becomes 1, and negative ones become 0. The depth slice goes to the texture
        // slice for an array but to the depth plane for a 3D texture, and the other one stays 0.
        const struct
        {
            const char* what;
            int32_t dim;
            uint8_t mips;
            int32_t mip, face, slice;
            uint32_t level, textureSlice, plane;
        } cases[] = {
            {"cube face 7", 4, 1, 0, 7, 0, 0, 5, 0},
            {"cube face -1", 4, 1, 0, -1, 0, 0, 0, 0},
            {"mip 3 of 2 levels", 2, 2, 3, -1, 0, 1, 0, 0},
            {"negative mip", 2, 2, -2, -1, 0, 0, 0, 0},
            {"array slice 3", 5, 1, 0, -1, 3, 0, 3, 0},
            {"3D slice 2", 3, 1, 0, -1, 2, 0, 0, 2},
        };
        GfxDeviceMetal& device = MakeDevice();
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.what);
            // The journal runs on from case to case, so without this the count of one pass would
            // fail on the second turn and passes[0] would be the first case's.
            mtl::journal::Clear();
            RenderSurfaceMetal& color = MakeColor();
            color.dim = c.dim;
            color.mipCount = c.mips;
            RenderTargetSetup setup = Targets(&color, nullptr);
            setup.mipLevel = c.mip;
            setup.cubemapFace = c.face;
            setup.depthSlice = c.slice;
            device.SetRenderTargets(&setup);
            // Begins the pass directly, since a target change without a draw or clear would leave
            // nothing in the journal to look at.
            device.EnsureRenderPass();
            device.Flush();
            const std::vector<mtl::journal::Entry> passes = RenderPasses();
            ASSERT_EQ(passes.size(), 1u);
            EXPECT_EQ(passes[0].pass.colorAttachments[0].level, c.level);
            EXPECT_EQ(passes[0].pass.colorAttachments[0].slice, c.textureSlice);
            EXPECT_EQ(passes[0].pass.colorAttachments[0].depthPlane, c.plane);
        }
    }

    // With deferred store actions every attachment starts with action 4 and
    // gets its action when the pass ends; without them the descriptor has it.
    TEST_F(MetalPasses, StoreActionsAreDeferredToThePassEndWhereSupported)
    {
        for (bool deferred : {true, false})
        {
            SCOPED_TRACE(deferred ? "deferred" : "at the start");
            // The two turns differ only in the feature sets, and the final store actions have to
            // be the same on both; only the place where they are given changes.
            GfxDeviceMetal& device = MakeDevice(deferred ? mtl::DeviceConfig() : WithoutFeatureSet7());
            mtl::journal::Clear();
            RenderSurfaceMetal& color = MakeColor();
            RenderSurfaceMetal& depth = MakeDepth(64, 32, true);
            RenderTargetSetup setup = Targets(&color, &depth);
            setup.colorStoreAction[0] = kStoreIntentKeepAndResolve;
            // This one action covers both planes: the stencil is expected to end with the same
            // don't-care as the depth.
            setup.depthStoreAction = kStoreIntentDiscard;
            device.SetRenderTargets(&setup);
            device.EnsureRenderPass();
            device.Flush();
            const std::vector<mtl::journal::Entry> passes = RenderPasses();
            ASSERT_EQ(passes.size(), 1u);
            const mtl::RenderPassDescriptor& pass = passes[0].pass;
            const std::vector<mtl::RecordedCall> colorStores = EncodedCalls("setColorStoreAction:atIndex:");
            const std::vector<mtl::RecordedCall> depthStores = EncodedCalls("setDepthStoreAction:");
            const std::vector<mtl::RecordedCall> stencilStores = EncodedCalls("setStencilStoreAction:");
            if (deferred)
            {
                EXPECT_EQ(pass.colorAttachments[0].storeAction, mtl::StoreActionUnknown);
                EXPECT_EQ(pass.depthAttachment.storeAction, mtl::StoreActionUnknown);
                EXPECT_EQ(pass.stencilAttachment.storeAction, mtl::StoreActionUnknown);
                // One call per attachment: a second would mean that the action was decided twice,
                // and none would leave the pass to end with its action still unknown.
                ASSERT_EQ(colorStores.size(), 1u);
                EXPECT_EQ(colorStores[0].args[0], mtl::StoreActionStore) << "keep-and-resolve without a resolve texture stores";
                ASSERT_EQ(depthStores.size(), 1u);
                EXPECT_EQ(depthStores[0].args[0], mtl::StoreActionDontCare);
                ASSERT_EQ(stencilStores.size(), 1u);
                EXPECT_EQ(stencilStores[0].args[0], mtl::StoreActionDontCare);
            }
            else
            {
                // The descriptor already has the final actions, the very ones the deferred turn
                // sets on the encoder, so no encoder call may follow.
                EXPECT_EQ(pass.colorAttachments[0].storeAction, mtl::StoreActionStore);
                EXPECT_EQ(pass.depthAttachment.storeAction, mtl::StoreActionDontCare);
                EXPECT_EQ(pass.stencilAttachment.storeAction, mtl::StoreActionDontCare);
                EXPECT_TRUE(colorStores.empty());
                EXPECT_TRUE(depthStores.empty());
            }
            // Lets go of this turn's device, so that the next turn's MakeDevice starts from its
            // own configuration.
            ReleaseShellDevice();
        }
    }

    TEST_F(MetalPasses, AMemorylessMultisampledSurfaceResolvesAtThePassEnd)
    {
        GfxDeviceMetal& device = MakeDevice();
        // All four intents have to give the same action. Memoryless samples exist only during the
        // pass, so there is nowhere to store them, and the resolve texture is the one place where
        // the image can stay; even the discard intent resolves.
        for (uint8_t intent : {kStoreIntentKeep, kStoreIntentResolve, kStoreIntentKeepAndResolve, kStoreIntentDiscard})
        {
            SCOPED_TRACE(int(intent));
            mtl::journal::Clear();
            RenderSurfaceMetal& color = MakeSurface(true, 64, 32);
            color.samples = 4;
            color.texture = MakeTexture(64, 32, mtl::PixelFormatRGBA8Unorm, 4, mtl::StorageModeMemoryless);
            // The resolve target has the same size and format but single samples and ordinary
            // storage, so it still holds the image after the pass.
            color.resolveTexture = MakeTexture(64, 32, mtl::PixelFormatRGBA8Unorm);
            RenderTargetSetup setup = Targets(&color, nullptr);
            setup.colorStoreAction[0] = intent;
            device.SetRenderTargets(&setup);
            device.EnsureRenderPass();
            device.Flush();
            const std::vector<mtl::journal::Entry> passes = RenderPasses();
            ASSERT_EQ(passes.size(), 1u);
            EXPECT_EQ(passes[0].pass.colorAttachments[0].resolveTexture, color.resolveTexture);
            const std::vector<mtl::RecordedCall> stores = EncodedCalls("setColorStoreAction:atIndex:");
            ASSERT_EQ(stores.size(), 1u);
            EXPECT_EQ(stores[0].args[0], mtl::StoreActionMultisampleResolve);
        }
    }

    // Frames: the first present's frame, then four frames on a held GPU; the
    // fifth present waits until the GPU finishes the oldest of them.
    TEST_F(MetalPasses, AFifthFrameInFlightWaitsForTheOldest)
    {
        GfxDeviceMetal& device = MakeDevice();
        RenderSurfaceMetal& color = MakeColor();
        RenderSurfaceMetal& depth = MakeDepth();
        shell.color = &color;
        shell.depth = &depth;
        device.MetalBeginFrame(&color, &depth);
        mtl::timeline::SetHeld(true);
        // Taken after the timeline is held, so this is the oldest frame that cannot finish, the
        // one the fifth present has to wait for.
        const int32_t first = metal::CurrentFrame();
        for (int i = 0; i < 4; ++i)
        {
            device.Clear(1, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
            device.PresentFrame();
        }
        // All four presents came back with nothing completed, so four frames may be in flight
        // without a wait.
        EXPECT_EQ(mtl::timeline::Pending(), 4);
        std::atomic<bool> presented{false};
        // The fifth present blocks, so it needs a thread of its own while this one goes on to
        // release the GPU. A new thread has no autorelease pool, so it makes one for the Metal
        // objects the present creates.
        std::thread fifth([&] {
            mtl::AutoreleasePool pool;
            device.PresentFrame();
            presented = true;
        });
        // Gives the thread time to reach its wait, so that the flag below tells whether the
        // present came back while the GPU was still held.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(presented.load());
        // Completing one command buffer, the oldest, has to be enough for the fifth present. If it
        // waited for more, the join would never return.
        mtl::timeline::Release(1);
        fifth.join();
        EXPECT_TRUE(presented.load());
        EXPECT_EQ(metal::CompletedFrame(), first);
        EXPECT_EQ(shell.presents, 5);
        mtl::timeline::Release();
        mtl::timeline::SetHeld(false);
        mtl::timeline::WaitUntilIdle();
        // Five frames in all, numbered first to first + 4, and with the hold gone the last of them
        // is complete too.
        EXPECT_EQ(metal::CompletedFrame(), first + 4);
    }

    TEST_F(MetalPasses, OnlyFrameTimingStatsAddAGpuTimeHandler)
    {
        PlayerSettings* settings = CreateObjectOfType<PlayerSettings>();
        SetManagerInSlot(kPlayerSettingsSlot, settings);
        for (bool stats : {false, true})
        {
            SCOPED_TRACE(stats ? "stats on" : "stats off");
            // Set before the device is made, so the value is in place whenever the device comes to
            // read it.
            settings->enableFrameTimingStats = stats;
            GfxDeviceMetal& device = MakeDevice();
            RenderSurfaceMetal& color = MakeColor();
            shell.color = &color;
            device.MetalBeginFrame(&color, nullptr);
            // The serial is noted before the present, which commits this command buffer. Handlers
            // are then counted by it, because the journal may hold those of other command buffers
            // as well.
            const int frame = device.GetCommandState().commandBuffer->serial();
            device.PresentFrame();
            // One completed handler is the frame fence's; a second is the GPU time's.
            size_t handlers = 0;
            for (const mtl::journal::Entry& e : JournalOf("addCompletedHandler:"))
                handlers += e.commandBuffer == frame ? 1 : 0;
            EXPECT_EQ(handlers, stats ? 2u : 1u);
            ReleaseShellDevice();
        }
        // The slot is emptied before the object goes, so that it does not point to destroyed
        // settings.
        SetManagerInSlot(kPlayerSettingsSlot, nullptr);
        DestroySingleObject(settings);
    }

    TEST_F(MetalPasses, WaitingForCompletionWaitsForTheComputeCommandBufferFirst)
    {
        GfxDeviceMetal& device = MakeDevice();
        MetalCommandState& commands = device.GetCommandState();
        commands.EnsureCommandBuffer();
        const int main = commands.commandBuffer->serial();
        // Asking for the compute encoder opens a second command buffer beside the main one, so
        // both are open when the commit comes.
        ASSERT_NE(commands.GetComputeEncoder(), nullptr);
        const int compute = commands.computeCommandBuffer->serial();
        // Drops the entries of the setup, because the whole journal is compared below and an extra
        // call would fail the test.
        mtl::journal::Clear();
        commands.CommitCommandBuffer(kMetalCommitWaitCompleted);
        std::vector<std::pair<std::string, int>> sequence;
        for (const mtl::journal::Entry& e : mtl::journal::Entries())
            sequence.emplace_back(e.call, e.commandBuffer);
        // The compute buffer is ended, committed and waited for in full before the main one is
        // even enqueued, so graphics work can rely on the results of the compute work.
        const std::vector<std::pair<std::string, int>> expected = {
            {"endEncoding", compute}, {"commit", compute}, {"waitUntilCompleted", compute},
            {"enqueue", main},        {"commit", main},    {"waitUntilCompleted", main},
        };
        EXPECT_EQ(sequence, expected);
        EXPECT_EQ(commands.commandBuffer, nullptr);
        EXPECT_EQ(commands.computeCommandBuffer, nullptr);
    }

    TEST_F(MetalPasses, AQueueChangeCommitsTheOpenCommandBufferAndStartsOnTheNewQueue)
    {
        GfxDeviceMetal& device = MakeDevice();
        MetalCommandState& commands = device.GetCommandState();
        commands.EnsureCommandBuffer();
        const int before = commands.commandBuffer->serial();
        mtl::CommandQueue* other = shell.device->newCommandQueue();
        mtl::CommandQueue* original = shell.queue;
        // The shell now hands out another queue, but the device takes no notice until it next
        // needs a command buffer, which is the call below.
        shell.queue = other;
        mtl::journal::Clear();
        commands.EnsureCommandBuffer();
        EXPECT_EQ(commands.commandQueue, other);
        ASSERT_NE(commands.commandBuffer, nullptr);
        EXPECT_EQ(commands.commandBuffer->commandQueue(), other);
        const std::vector<mtl::journal::Entry> commits = JournalOf("commit");
        ASSERT_EQ(commits.size(), 1u);
        // The work already recorded belongs to the old queue, so its command buffer is committed
        // there and not dropped.
        EXPECT_EQ(commits[0].commandBuffer, before);
        device.Flush();
        // The device goes first, while the queue it works on still exists. Only then does the
        // shell get its own queue back and the test give up the one it made.
        DestroyDevice();
        shell.queue = original;
        other->release();
    }

    TEST_F(MetalPasses, ASplitRequestDuringAPassCommitsWhenThePassEnds)
    {
        GfxDeviceMetal& device = MakeDevice();
        // The capability is global, so it is switched off again below; otherwise later tests would
        // run with splitting on.
        GetGraphicsCaps().metal.commandBufferSplitting = true;
        RenderSurfaceMetal& color = MakeColor();
        const RenderTargetSetup setup = Targets(&color, nullptr);
        device.SetRenderTargets(&setup);
        device.EnsureRenderPass();
        const int first = device.GetCommandState().commandBuffer->serial();
        // Metal does not allow a commit while an encoder is open, so the request has to be
        // remembered until the pass ends.
        device.SplitCommandBuffer();
        EXPECT_TRUE(JournalOf("commit").empty());
        device.EndCurrentRenderPass(true);
        const std::vector<mtl::journal::Entry> commits = JournalOf("commit");
        ASSERT_EQ(commits.size(), 1u);
        EXPECT_EQ(commits[0].commandBuffer, first);
        // A fresh command buffer is there at once after the split, so that recording can go on
        // without a further call.
        ASSERT_NE(device.GetCommandState().commandBuffer, nullptr);
        EXPECT_NE(device.GetCommandState().commandBuffer->serial(), first);
        GetGraphicsCaps().metal.commandBufferSplitting = false;
        device.Flush();
    }
}

namespace MetalPassesAndFramesTestsFile
{
    // Captures read the two frames before the current one, newest first, and
    // stop at a frame without its information record.
    TEST(FrameTimingManagerMetal, CapturesTheTwoFramesBeforeTheCurrentOne)
    {
        FrameTimingManagerMetal timing;
        const uint32_t older[3] = {1, 2, 3};
        const uint32_t newer[3] = {4, 5, 6};
        EXPECT_EQ(timing.CaptureFrameTimings(), 0);
        timing.Present(older);
        // GPU time goes in as seconds and comes out as milliseconds: 0.004 s is the 4.0 expected
        // below.
        timing.AddGpuTime(0.004);
        timing.EndFrame();
        EXPECT_EQ(timing.CaptureFrameTimings(), 0) << "the current frame is not captured";
        timing.Present(newer);
        // The second present makes the older frame a past one, while the newer is now current and
        // so left out: one frame is captured.
        EXPECT_EQ(timing.CaptureFrameTimings(), 1);
        // A present without an information record still moves on by one frame, which puts both
        // earlier ones behind the current.
        timing.Present(nullptr);
        ASSERT_EQ(timing.CaptureFrameTimings(), 2);
        int32_t count = 0;
        const FrameTimingManagerMetal::Result* results = timing.Results(count);
        // The first two values change places on the way out: 4, 5, 6 is read as 5, 4, 6, and the
        // older frame's 1, 2, 3 starts with 2.
        EXPECT_EQ(results[0].info[0], 5u) << "second, first, third";
        EXPECT_EQ(results[0].info[1], 4u);
        EXPECT_EQ(results[0].info[2], 6u);
        EXPECT_EQ(results[1].info[0], 2u);
        EXPECT_DOUBLE_EQ(results[1].gpuFrameMs, 4.0);
        EXPECT_EQ(timing.GetVSyncsPerSecond(), 60.0f) << "no screen record";
    }
}
