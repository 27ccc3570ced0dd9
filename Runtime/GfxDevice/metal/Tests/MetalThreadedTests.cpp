#include "Runtime/GfxDevice/metal/Tests/MetalDeviceTestSupport.h"

#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

namespace MetalThreadedTestsFile
{
    using namespace metaltest;

    class MetalThreaded : public MetalDeviceTest
    {
    };

    // Renderer 16 keeps the threaded client: the render thread runs the Metal
    // device, draining what the stand-in autoreleases after each command.
    TEST_F(MetalThreaded, TheRenderThreadDrivesTheMetalDeviceThroughTheClient)
    {
        MakeShellDevice();
        RenderSurfaceMetal& color = MakeColor();
        shell.color = &color;
        const GfxDeviceModuleSlots saved = GetGfxDeviceModuleSlots();
        GetGfxDeviceModuleSlots().createMetalDevice = &CreateGfxDeviceMetal;
        SetGfxThreadingMode(AdjustGfxThreadingModeForRenderer(kGfxThreadingModeThreaded, kGfxRendererMetal));
        ASSERT_EQ(GetGfxThreadingMode(), kGfxThreadingModeThreaded);
        GfxDevice* client = MakeGfxDeviceClient(kGfxRendererMetal, 0);
        ASSERT_NE(client, nullptr);
        ASSERT_NE(GetMetalDevice(), nullptr);
        EXPECT_NE(static_cast<GfxDevice*>(GetMetalDevice()), client) << "the client stands in front of the device";

        // The first present begins the frame on the shell's surfaces; null
        // surfaces then name the back buffer.
        client->PresentFrame();
        const RenderTargetSetup setup = Targets(nullptr, nullptr);
        client->SetRenderTargets(&setup);
        client->Clear(1, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);
        client->PresentFrame();
        client->Finish();

        const std::vector<mtl::journal::Entry> passes = RenderPasses();
        ASSERT_EQ(passes.size(), 1u);
        EXPECT_EQ(passes[0].pass.colorAttachments[0].texture, color.texture);
        EXPECT_EQ(passes[0].pass.colorAttachments[0].loadAction, mtl::LoadActionClear);
        EXPECT_FALSE(JournalOf("commit").empty());
        EXPECT_EQ(shell.presents, 2);

        DeleteGfxDevice(client);
        EXPECT_EQ(GetMetalDevice(), nullptr);
        SetGfxThreadingMode(kGfxThreadingModeDirect);
        GetGfxDeviceModuleSlots() = saved;
    }
}
