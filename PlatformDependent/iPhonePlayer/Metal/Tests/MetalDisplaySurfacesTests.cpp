/*
 * Checks how the display surface bridge behaves on a Metal device: drawable surfaces with
 * multisampling, memoryless depth surfaces, resets, and presenting. Each test makes its device
 * through the fixture, wraps textures in surfaces with the bridge calls, and then reads the
 * surface fields, texture reference counts or journalled render passes. The fixture's shell stands
 * in for the window side: a test gives it a drawable and reads back how many were taken. Surfaces
 * are destroyed through the bridge at the end of each test.
 */
#include "Runtime/GfxDevice/metal/Tests/MetalDeviceTestSupport.h"

#include "PlatformDependent/iPhonePlayer/DisplayBridge.h"
#include "PlatformDependent/iPhonePlayer/RenderSurfaceBridge.h"

namespace MetalDisplaySurfacesTestsFile
{
    using namespace metaltest;

    class MetalDisplaySurfaces : public MetalDeviceTest
    {
    };

    TEST_F(MetalDisplaySurfaces, ADisplaySurfaceRendersIntoItsDrawableOncePerFrame)
    {
        GfxDeviceMetal& device = MakeDevice();
        // Only the address of this int matters: it serves as the opaque display handle, and the
        // test never reads a value through it.
        int display = 0;
        mtl::Texture* msaa = MakeTexture(64, 32, mtl::PixelFormatBGRA8Unorm, 4);
        mtl::Texture* resolve = MakeTexture(64, 32, mtl::PixelFormatBGRA8Unorm);
        shell.drawable = MakeTexture(64, 32, mtl::PixelFormatBGRA8Unorm);
        DisplaySurfaceDesc desc;
        desc.width = 64;
        desc.height = 32;
        desc.samples = 4;
        RenderSurfaceBase* color = IosPlayerCreateMetalDrawableSurface(nullptr, msaa, resolve, desc, &display);
        ASSERT_NE(color, nullptr);
        EXPECT_NE(color->textureID.m_ID, 0u);
        EXPECT_EQ(color->samples, 4);
        mtl::Texture* depthTexture = MakeTexture(64, 32, mtl::PixelFormatDepth32Float, 4);
        mtl::Texture* stencilTexture = MakeTexture(64, 32, mtl::PixelFormatStencil8, 4);
        RenderSurfaceBase* depth = IosPlayerSetMetalSurfaceTexture(nullptr, depthTexture, stencilTexture, desc);
        EXPECT_EQ(static_cast<RenderSurfaceMetal*>(depth)->stencilTexture, stencilTexture);
        EXPECT_EQ(depth->colorSurface, 0);

        // Two passes are forced within one frame: ending the first makes the next ensure call open
        // another. Both must draw into the 4-sample texture and resolve into the shell's drawable,
        // not into the resolve texture given at creation, while the count of drawables taken stays
        // at 1.
        IosPlayerSetRenderTarget(color, depth);
        device.EnsureRenderPass();
        device.EndCurrentRenderPass(true);
        device.EnsureRenderPass();
        device.Flush();
        const std::vector<mtl::journal::Entry> passes = RenderPasses();
        ASSERT_EQ(passes.size(), 2u);
        EXPECT_EQ(shell.drawablesTaken, 1) << "the drawable is taken on first use only";
        for (const mtl::journal::Entry& pass : passes)
        {
            EXPECT_EQ(pass.pass.colorAttachments[0].texture, msaa);
            EXPECT_EQ(pass.pass.colorAttachments[0].resolveTexture, shell.drawable);
            EXPECT_EQ(pass.pass.stencilAttachment.texture, stencilTexture);
        }
        IosPlayerDestroyRenderSurfaceId(color);
        IosPlayerDestroyRenderSurfaceId(depth);
    }

    TEST_F(MetalDisplaySurfaces, MemorylessTexturesMakeMemorylessSurfacesAndResetsDropTheTextures)
    {
        GfxDeviceMetal& device = MakeDevice();
        DisplaySurfaceDesc desc;
        desc.width = 32;
        desc.height = 16;
        desc.samples = 0;
        mtl::Texture* memoryless = MakeTexture(32, 16, mtl::PixelFormatDepth32Float, 1, mtl::StorageModeMemoryless);
        RenderSurfaceBase* depth = IosPlayerCreateSurfaceFromTextureMTL(nullptr, false, memoryless, desc);
        EXPECT_EQ(depth->flags & kSurfaceCreateMemoryless, kSurfaceCreateMemoryless);
        EXPECT_EQ(depth->samples, 1) << "0 samples ask for one";
        EXPECT_EQ(memoryless->retainCount(), 2) << "the surface holds its texture";
        // The reset gets a new width to show that the same surface object is kept and resized from
        // 32 to 8, while its texture reference goes and the count falls from 2 to 1.
        desc.width = 8;
        EXPECT_EQ(IosPlayerDestroyRenderSurface(depth, false, desc), depth);
        EXPECT_EQ(static_cast<RenderSurfaceMetal*>(depth)->texture, nullptr);
        EXPECT_EQ(depth->width, 8);
        EXPECT_EQ(memoryless->retainCount(), 1);
        // With no surface to reset, the call makes a new one, so the caller gets a colour
        // placeholder of the requested size.
        RenderSurfaceBase* placeholder = IosPlayerDestroyRenderSurface(nullptr, true, desc);
        ASSERT_NE(placeholder, nullptr);
        EXPECT_EQ(placeholder->width, 8);
        EXPECT_EQ(placeholder->colorSurface, 1);
        IosPlayerDestroyRenderSurfaceId(placeholder);
        IosPlayerDestroyRenderSurfaceId(depth);
        (void)device;
    }

    TEST_F(MetalDisplaySurfaces, PresentingADisplayPublishesATopDownBackBufferAndTakesTheDrawable)
    {
        GfxDeviceMetal& device = MakeDevice();
        int display = 0;
        shell.drawable = MakeTexture(64, 32, mtl::PixelFormatBGRA8Unorm);
        DisplaySurfaceDesc desc;
        desc.width = 64;
        desc.height = 32;
        RenderSurfaceBase* color = IosPlayerCreateMetalDrawableSurface(nullptr, MakeTexture(64, 32, mtl::PixelFormatBGRA8Unorm), nullptr, desc, &display);
        RenderSurfaceMetal& rendered = MakeColor(64, 32);
        IosPlayerPresentDisplay(&rendered, color, nullptr);
        const ScreenBackBufferTexture& published = IosPlayerGetScreenBackBufferTexture();
        EXPECT_EQ(published.width, 64);
        EXPECT_EQ(published.height, 32);
        // The step is negative because the rows run top-down: a height of 32 gives -0.03125.
        EXPECT_FLOAT_EQ(published.texelHeight, -1.0f / 32);
        EXPECT_EQ(shell.drawablesTaken, 1);
        // After the present the surface has let go of the display handle, yet it is the device's
        // active colour target.
        EXPECT_EQ(static_cast<RenderSurfaceMetal*>(color)->displaySurface, nullptr);
        EXPECT_EQ(device.GetActiveRenderColorSurface(0), color);
        device.Flush();
        IosPlayerDestroyRenderSurfaceId(color);
    }
}
