/*
 * Runs the Metal device behind the threaded client, so commands given on the test's thread are
 * carried out on the render thread. Each test calls MakeClient first, works through the client,
 * and calls Finish before it reads anything the render thread writes, such as the journal, the log
 * or a buffer's storage. The module slots and the threading mode are global: MakeClient changes
 * them and TearDown puts them back.
 */
#include "Runtime/GfxDevice/metal/Tests/MetalDeviceTestSupport.h"

#include <numeric>

#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/GfxDevice/metal/MetalBuffers.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

namespace MetalThreadedTestsFile
{
    using namespace metaltest;

    class MetalThreaded : public MetalDeviceTest
    {
    protected:
        // Renderer 16 keeps the threaded client: the render thread runs the
        // Metal device, draining what the stand-in autoreleases after each
        // command.
        GfxDevice* MakeClient()
        {
            MakeShellDevice();
            RenderSurfaceMetal& color = MakeColor();
            shell.color = &color;
            // Saved before the first change, as TearDown restores the slots from this copy,
            // including those a test replaces later.
            m_Saved = GetGfxDeviceModuleSlots();
            GetGfxDeviceModuleSlots().createMetalDevice = &CreateGfxDeviceMetal;
            SetGfxThreadingMode(AdjustGfxThreadingModeForRenderer(kGfxThreadingModeThreaded, kGfxRendererMetal));
            // The adjustment may choose another mode for a renderer; without the threaded one
            // these tests would exercise no second thread.
            EXPECT_EQ(GetGfxThreadingMode(), kGfxThreadingModeThreaded);
            client = MakeGfxDeviceClient(kGfxRendererMetal, 0);
            return client;
        }
        void TearDown() override
        {
            // Null when a test never made its client; the slots were then not saved and must not
            // be overwritten from m_Saved.
            if (client != nullptr)
            {
                // The client goes first: deleting it also takes down the Metal device, which still
                // needs the shell that the base class releases afterwards.
                DeleteGfxDevice(client);
                EXPECT_EQ(GetMetalDevice(), nullptr);
                SetGfxThreadingMode(kGfxThreadingModeDirect);
                GetGfxDeviceModuleSlots() = m_Saved;
            }
            MetalDeviceTest::TearDown();
        }

        GfxDevice* client = nullptr;
        GfxDeviceModuleSlots m_Saved;
    };

    TEST_F(MetalThreaded, TheRenderThreadDrivesTheMetalDeviceThroughTheClient)
    {
        ASSERT_NE(MakeClient(), nullptr);
        ASSERT_NE(GetMetalDevice(), nullptr);
        EXPECT_NE(static_cast<GfxDevice*>(GetMetalDevice()), client) << "the client stands in front of the device";

        // The first present begins the frame on the shell's surfaces; null
        // surfaces then name the back buffer.
        client->PresentFrame();
        const RenderTargetSetup setup = Targets(nullptr, nullptr);
        client->SetRenderTargets(&setup);
        client->Clear(1, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);
        client->PresentFrame();
        // Waits until the render thread has worked through the commands; the checks below would
        // otherwise race with it.
        client->Finish();

        const std::vector<mtl::journal::Entry> passes = RenderPasses();
        // Two presents but one pass: the first present opens none, and the clear becomes the load
        // action of the pass rather than a pass of its own.
        ASSERT_EQ(passes.size(), 1u);
        EXPECT_EQ(passes[0].pass.colorAttachments[0].texture, static_cast<RenderSurfaceMetal*>(shell.color)->texture);
        EXPECT_EQ(passes[0].pass.colorAttachments[0].loadAction, mtl::LoadActionClear);
        EXPECT_FALSE(JournalOf("commit").empty());
        EXPECT_EQ(shell.presents, 2);
    }

    // The slots take plain function pointers, which cannot capture anything, so the lending client
    // and the lists of buffers are kept in statics.
    GfxDevice* s_Lender = nullptr;
    std::vector<GfxBuffer*> s_Lent, s_Returned;
    GfxBuffer* LendThroughClient(uint64_t size, uint32_t usageFlags, uint32_t stride)
    {
        GfxBufferDesc desc;
        desc.size = size;
        desc.target = usageFlags;
        desc.usage = kGfxBufferUsageDynamic;
        desc.stride = stride;
        s_Lent.push_back(s_Lender->CreateBuffer(&desc));
        return s_Lent.back();
    }
    void TakeBack(GfxBuffer* buffer) { s_Returned.push_back(buffer); }

    // Scratch memory is prepared on the real device at once, and the render
    // thread may still draw last frame's geometry from a pooled buffer: a
    // client's temporary geometry buffers are the render-buffer manager's.
    TEST_F(MetalThreaded, TheClientsTemporaryGeometryBuffersTakeNoScratchMemory)
    {
        ASSERT_NE(MakeClient(), nullptr);
        ASSERT_TRUE(UsesScratchGeometryBuffers(*client));
        s_Lender = client;
        GetGfxDeviceModuleSlots().getTempBuffer = &LendThroughClient;
        GetGfxDeviceModuleSlots().releaseTempBuffer = &TakeBack;
        const GeometryBufferRef ref = AllocateTempGeometryBuffer(*client, kGeometryBufferVertex, 100);
        ASSERT_EQ(s_Lent.size(), 1u);
        EXPECT_EQ(ref.buffer, s_Lent[0]);
        EXPECT_EQ(ref.scratch, nullptr);
        EXPECT_EQ(ref.mapped, nullptr) << "written through the client";
        ReleaseFrameTempGeometryBuffers();
        // The buffers come back at the end of the frame, each once and in the order they were
        // lent.
        EXPECT_EQ(s_Returned, s_Lent);
        ReleaseAllDynamicGeometry(*client);
        client->DeleteBuffer(ref.buffer);
        client->Finish();
        // The statics outlive the test and would hold pointers to deleted buffers.
        s_Lent.clear();
        s_Returned.clear();
    }

    // Each preparation gives a scratch buffer its size anew; the client checks
    // its writes against the latest.
    TEST_F(MetalThreaded, AWriteAfterALargerPreparationReachesTheScratchRange)
    {
        ASSERT_NE(MakeClient(), nullptr);
        GfxScratchBufferHandle* scratch = nullptr;
        GfxBuffer* buffer = client->CreateScratchBuffer(&scratch, 64, kGfxBufferTargetVertex, 2);
        ASSERT_NE(buffer, nullptr);
        ASSERT_NE(scratch, nullptr);
        // The buffer was made for 64 bytes. A client that still checked against that size would
        // reject the 256-byte write below as an illegal range.
        client->PrepareScratchBuffer(scratch, buffer, 256);
        std::vector<uint8_t> bytes(256);
        // Gives the values 0 to 255 once each, so a shifted or shortened copy shows up in the
        // comparison.
        std::iota(bytes.begin(), bytes.end(), uint8_t(0));
        {
            LogLines lines;
            void* target = client->BeginBufferWrite(buffer, 0, 256);
            ASSERT_NE(target, nullptr);
            std::memcpy(target, bytes.data(), bytes.size());
            client->EndBufferWrite(buffer, 256);
            client->Finish();
            EXPECT_EQ(lines.Count("Illegal offset/size"), 0);
        }
        const BufferMetal& b = *AsBufferMetal(buffer);
        ASSERT_EQ(b.desc.size, 256u);
        // The buffer is a range within larger storage, so its bytes start at the offset and not at
        // contents.
        EXPECT_EQ(std::memcmp(b.storage.contents + b.storage.offset, bytes.data(), bytes.size()), 0);
        DeleteGfxDeviceObject(scratch);
        client->DeleteBuffer(buffer);
        client->Finish();
    }
}
