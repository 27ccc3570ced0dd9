/*
 * Runs the creation path of the Metal graphics device and checks what it leaves behind: a
 * DeviceConfig goes into the fixture's shell, the device is built, and the caps, the event
 * callback, the class table and the plugin interface are read back. Much of that state is
 * process-wide, including the caps, the shell services, the class table and the environment.
 * Settings such as the physical memory, an environment variable or a missing class therefore have
 * to be in place before the call that reads them. The tests that loop over rows set up each
 * round's input again for that round.
 */
#include "Runtime/GfxDevice/metal/Tests/MetalDeviceTestSupport.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/GfxDevice/PluginInterfaces.h"
#include "Runtime/GfxDevice/metal/MetalClasses.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/PlayerFacts.h"

namespace GfxDeviceMetalCreationTestsFile
{
    using namespace metaltest;

    // Holds an environment variable for the length of a scope; a null value makes sure that the
    // variable is absent instead. The destructor unsets it in both cases and does not bring back a
    // value it had before.
    struct ScopedEnv
    {
        const char* name;
        // Just the pointer is kept for the destructor, so the name must outlive the object, as a
        // string literal does.
        ScopedEnv(const char* n, const char* value) : name(n)
        {
            if (value != nullptr)
                setenv(name, value, 1);
            else
                unsetenv(name);
        }
        ~ScopedEnv() { unsetenv(name); }
    };

    class MetalCreation : public MetalDeviceTest
    {
    };

    // One row of the caps test: name, featureSets and physicalMB are the input, and the remaining
    // fields are the caps expected from them.
    struct CapsCase
    {
        const char* name;
        std::vector<uint32_t> featureSets;
        // The expected videoMemoryMB follows from this figure: 4096 and 3000 give 1024, 2048 gives
        // 512 and 1000 gives 256.
        int32_t physicalMB;
        bool amd, apple, intel, nvidia;
        int32_t maxTextureSize;
        float videoMemoryMB;
    };

    TEST_F(MetalCreation, CapsFollowTheNameTheFeatureSetsAndTheMemory)
    {
        // The vendor is found in any letter case, since "APPLE" in capitals and "amd" in small
        // letters both count, and each row expects exactly one flag. The limit of 8192 appears
        // just in the AMD row, whose sole feature set is 5; an empty list still expects 16384.
        const CapsCase cases[] = {
            {"Vezoz APPLE A12 GPU", {1, 4, 5, 7}, 3000, false, true, false, false, 16384, 1024.0f},
            {"Radeon amd Pro", {5}, 2048, true, false, false, false, 8192, 512.0f},
            {"Intel(R) Iris", {}, 4096, false, false, true, false, 16384, 1024.0f},
            {"NVIDIA GeForce", {4}, 1000, false, false, false, true, 16384, 256.0f},
        };
        for (const CapsCase& c : cases)
        {
            SCOPED_TRACE(c.name);
            mtl::DeviceConfig config;
            config.name = c.name;
            config.featureSets = c.featureSets;
            shell.physicalMB = c.physicalMB;
            // Opened before the device is made, because the line checked below is logged while
            // MakeDevice fills in the caps.
            ConsoleCapture console;
            MakeDevice(config);
            const GraphicsCaps& caps = GetGraphicsCaps();
            EXPECT_TRUE(console.Has(std::string("Initializing Metal device caps: ") + c.name + "\n"));
            EXPECT_EQ(caps.metal.vendorAMD, c.amd);
            EXPECT_EQ(caps.metal.vendorApple, c.apple);
            EXPECT_EQ(caps.metal.vendorIntel, c.intel);
            EXPECT_EQ(caps.metal.vendorNVIDIA, c.nvidia);
            EXPECT_EQ(caps.maxTextureSize, c.maxTextureSize);
            EXPECT_EQ(caps.videoMemoryMB, c.videoMemoryMB);
            EXPECT_EQ(caps.rendererString, c.name);
            EXPECT_EQ(caps.vendorString, "Apple");
            EXPECT_EQ(caps.grabPassCount, 2) << "grab passes are kept on every Metal device";
            // Drops this row's device so that the next row builds its own from its own config.
            ReleaseShellDevice();
        }
    }

    TEST_F(MetalCreation, SplittingFollowsTheEnvironmentAndLogsOnlyWhenSet)
    {
        // A variable that is set gets logged even when it turns splitting off. The log shows the
        // resulting flag and not the text, so "3" is reported as 1.
        const struct
        {
            const char* value;
            bool on;
            const char* logged;
        } cases[] = {
            {nullptr, false, nullptr},
            {"0", false, "Metal command buffer splitting enabled: 0"},
            {"3", true, "Metal command buffer splitting enabled: 1"},
        };
        // One device serves all rows, as InitMetal is called directly and has to read the variable
        // afresh each time.
        MakeShellDevice();
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.value != nullptr ? c.value : "unset");
            // Must exist before InitMetal runs. It is destroyed at the end of each round, so no
            // value leaks into the next row.
            ScopedEnv env("VEZOZ_METAL_SPLITTING_CB_COMMITS", c.value);
            ConsoleCapture console;
            GetGraphicsCaps().InitMetal(shell.device);
            EXPECT_EQ(GetGraphicsCaps().metal.commandBufferSplitting, c.on);
            if (c.logged != nullptr)
            {
                EXPECT_TRUE(console.Has(c.logged));
            }
            else
            {
                EXPECT_FALSE(console.HasPrefix("Metal command buffer splitting"));
            }
        }
    }

    // The version-gated rows read the player's fixed platform level "13.0",
    // not the machine's system version.
    TEST_F(MetalCreation, VersionRowsReadThePlayersPlatformLevel)
    {
        mtl::DeviceConfig config;
        config.name = "Intel HD Graphics";
        config.featureSets = {1, 4, 5};
        shell.device = mtl::Device::Create(config);
        shell.queue = shell.device->newCommandQueue();
        MetalShellServices services = TestShellServices();
        // Level 13.0 is encoded as 130000. It is asked for before and after the services are
        // installed, so the answer must not depend on which services are in place.
        ASSERT_EQ(GetMetalShellServices().osVersion(), 130000);
        SetMetalShellServices(&services);
        ASSERT_EQ(GetMetalShellServices().osVersion(), 130000);
        GetGraphicsCaps().InitMetal(shell.device);
        const GraphicsCapsMetal& caps = GetGraphicsCaps().metal;
        EXPECT_TRUE(caps.hasPipelineDescriptors);
        EXPECT_TRUE(caps.hasOS10) << "memoryless render textures";
        EXPECT_TRUE(caps.hasMemorylessRenderSurfaces);
        EXPECT_FALSE(caps.swapStencilFacesWithFlippedWinding);
        EXPECT_TRUE(caps.vendorIntel);
        EXPECT_TRUE(caps.intelDriverLevelOK);
        EXPECT_TRUE(caps.hasHeaps) << "level 13 with feature set 5";
    }

    TEST_F(MetalCreation, NoShellDeviceCreatesNothing)
    {
        // No shell device is made first, so the services have none to hand out. Creation must then
        // return null, set no global device and leave no mtl object alive.
        MetalShellServices services = TestShellServices();
        SetMetalShellServices(&services);
        EXPECT_EQ(CreateGfxDeviceMetal(), nullptr);
        EXPECT_EQ(GetMetalDevice(), nullptr);
        EXPECT_EQ(mtl::LiveObjectCount(), 0);
    }

    // The callback is a plain function without a context argument, so it reports through this
    // variable; -1 means that no event has arrived.
    int32_t s_LastEvent = -1;
    void OnDeviceEvent(int32_t event)
    {
        s_LastEvent = event;
    }

    TEST_F(MetalCreation, TheDeviceAnnouncesRenderer16AndStartsOutsideAnyPass)
    {
        // Registration has to come before MakeDevice, as the initialize event is raised during
        // creation. It is removed right after, so later device events do not reach the callback.
        GetGlobalCallbacks().Get<kGlobalCallbackGraphicsDeviceEvent>().Register(&OnDeviceEvent);
        s_LastEvent = -1;
        GfxDeviceMetal& device = MakeDevice();
        GetGlobalCallbacks().Get<kGlobalCallbackGraphicsDeviceEvent>().Unregister(&OnDeviceEvent);
        EXPECT_EQ(s_LastEvent, kGfxDeviceEventInitialize);
        EXPECT_EQ(GetLastInitializedRenderer(), kGfxRendererMetal);
        EXPECT_EQ(device.GetRenderer(), kGfxRendererMetal);
        EXPECT_EQ(GetMetalDevice(), &device);
        EXPECT_EQ(device.GetNativeDevicePointer(), shell.device);
        EXPECT_EQ(device.GetCommandState().commandBuffer, nullptr);
        EXPECT_FALSE(device.GetCommandState().inRenderPass);
        ASSERT_NE(device.GetBackBufferColorSurface(), nullptr);
        EXPECT_EQ(device.GetBackBufferColorSurface()->backBuffer, 1);
        EXPECT_EQ(device.GetBackBufferColorSurface()->colorSurface, 1);
        EXPECT_EQ(device.GetBackBufferDepthSurface()->colorSurface, 0);
        EXPECT_EQ(device.GetFrameSemaphore().GetCount(), 4);
    }

    TEST_F(MetalCreation, TheClassTableLooksEachNameUpAndKeepsAMissingOneNull)
    {
        // The class is missing just while the table is filled. The list is cleared before the
        // lookups and the entry must still be null, which shows that the table keeps what
        // registration found.
        mtl::Bundle::MetalFramework().SetMissingClasses({"MTLHeapDescriptor"});
        RegisterMetalClasses();
        mtl::Bundle::MetalFramework().SetMissingClasses({});
        for (int32_t i = 0; i < kMetalClassCount; ++i)
        {
            const mtl::Class* c = GetMetalClass((MetalClassIndex)i);
            if (i == kMTLHeapDescriptor)
            {
                EXPECT_EQ(c, nullptr);
            }
            else
            {
                ASSERT_NE(c, nullptr) << i;
            }
        }
        // The names show that index and class line up, which a table shifted by one entry would
        // pass on the null checks alone.
        EXPECT_STREQ(GetMetalClass(kMTLDepthStencilDescriptor)->name, "MTLDepthStencilDescriptor");
        EXPECT_STREQ(GetMetalClass(kMTLAttributeDescriptor)->name, "MTLAttributeDescriptor");
    }

    TEST_F(MetalCreation, PluginsReachTheEncoderOnlyInsideAPassAndTheRightTexturesOfSurfaces)
    {
        GfxDeviceMetal& device = MakeDevice();
        PluginInterfaces* registry = GetPluginInterfaces();
        ASSERT_NE(registry, nullptr);
        // The interface is asked for by an id in two halves, and the cast is unchecked, so the
        // type named here must belong to that id.
        auto* table = static_cast<MetalPluginInterface*>(registry->GetInterfaceSplit(kMetalPluginInterfaceHigh, kMetalPluginInterfaceLow));
        ASSERT_NE(table, nullptr);
        EXPECT_NE(registry->GetInterfaceSplit(kMetalPluginInterfaceV2High, kMetalPluginInterfaceV2Low), nullptr);
        EXPECT_EQ(table->MetalDevice(), shell.device);

        RenderSurfaceMetal& color = MakeColor();
        // The surfaces are set up as opposites: color has a resolve texture, and depth has a
        // stencil texture. Asking either one for the other's texture must give null and not some
        // unrelated texture.
        color.samples = 4;
        color.resolveTexture = MakeTexture(64, 32, mtl::PixelFormatRGBA8Unorm);
        RenderSurfaceMetal& depth = MakeDepth(64, 32, true);
        EXPECT_EQ(table->StencilTextureFromRenderSurface(&color), nullptr);
        EXPECT_EQ(table->ResolveTextureFromRenderSurface(&depth), nullptr);
        EXPECT_EQ(table->StencilTextureFromRenderSurface(&depth), depth.stencilTexture);
        EXPECT_EQ(table->ResolveTextureFromRenderSurface(&color), color.resolveTexture);
        EXPECT_EQ(table->TextureFromRenderSurface(&color), color.texture);

        EXPECT_EQ(table->CurrentCommandEncoder(), nullptr);
        EXPECT_EQ(table->CurrentRenderPassDescriptor(), nullptr);
        // A second color surface without a resolve texture, so the pass is expected to draw
        // straight into plain.texture.
        RenderSurfaceMetal& plain = MakeColor();
        const RenderTargetSetup setup = Targets(&plain, &depth);
        device.SetRenderTargets(&setup);
        // After the targets are set and cleared a pass is open, and the same table that answered
        // null above must now give the live encoder, command buffer and descriptor.
        device.Clear(1, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        EXPECT_NE(table->CurrentCommandEncoder(), nullptr);
        EXPECT_NE(table->CurrentCommandBuffer(), nullptr);
        ASSERT_NE(table->CurrentRenderPassDescriptor(), nullptr);
        EXPECT_EQ(static_cast<mtl::RenderPassDescriptor*>(table->CurrentRenderPassDescriptor())->colorAttachments[0].texture, plain.texture);
        // A plugin may close the encoder itself; the table has to show that at once, and the
        // device must still be able to flush.
        table->EndCurrentCommandEncoder();
        EXPECT_EQ(table->CurrentCommandEncoder(), nullptr);
        device.Flush();
    }
}
