// The OpenGL ES device on Mesa's software rasteriser: creation at each level
// with its log line, the failure without a context, moving the context
// between threads, and a triangle drawn through the device's program and
// draw path, read back against a reference the test computes.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Platform/AppShell/PngImage.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderPasses.h"
#include "Runtime/GfxDevice/Tests/GlesTestSupport.h"
#include "Runtime/GfxDevice/Tests/ShaderVocabularyForTests.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesDeviceDrawSupport.h"
#include "Runtime/GfxDevice/opengles/DeviceTexturesGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesEglShell.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesPictureSupport.h"
#include "Runtime/Graphics/RenderTexture.h"

namespace GfxDeviceGLESOnMesaTestsFile
{
    // The shell's API for the creation function, for one scope.
    using GlesDeviceDrawSupport::ScopedRenderingApi;

    // The tests install an API number for the shell, start the shell, create a device through
    // CreateGfxDeviceGLES and hold it here until the scope ends. The guards are declared in that
    // order because destruction runs backwards: the device has to go while the shell still exists.
    // Several tests also call GL directly to build framebuffers or read pixels, which bypasses the
    // state the device has cached; they then call InvalidateState or bind again what the cache
    // believes is bound. Expected pixels are computed in the test, from the clear colour or, for
    // the triangle, from Reference.
    struct DeviceHolder
    {
        GfxDevice* device = nullptr;
        ~DeviceHolder()
        {
            if (device != nullptr)
                DeleteGfxDevice(device);
        }
        // Neither null nor the type is checked, so use the operators after asserting the creation,
        // and only for a device that CreateGfxDeviceGLES made.
        GfxDeviceGLES& operator*() { return *static_cast<GfxDeviceGLES*>(device); }
        GfxDeviceGLES* operator->() { return static_cast<GfxDeviceGLES*>(device); }
    };

    TEST(GfxDeviceGLESOnMesa, CreationChoosesTheLevelAndLogsIt)
    {
        struct Case
        {
            int32_t renderer;
            bool desktop;
            const char* sw;
            // Three numbers that look alike but differ: the device's own level, the renderer it
            // reports, and the API that the shell is asked to create. The ES 2.0 row has 1, 8 and
            // 2.
            int32_t level, rendererId, shellApi;
            const char* es;
            const char* name;
        };
        const Case cases[] = {
            {11, false, "", 2, 11, 3, " ES ", " <OpenGL ES 3.0>"},
            {8, false, "", 1, 8, 2, " ES ", " <OpenGL ES 2.0>"},
            {17, true, "", 12, 17, 3, " ", " <OpenGL 4.5>"},
            {11, false, "force-clamped", 2, 11, 3, " ES ", " <OpenGL ES 3.0 (no extensions)>"},
        };
        for (const Case& c : cases)
        {
            std::vector<std::string> switches;
            if (*c.sw)
                switches.push_back(c.sw);
            // The switches have to be in place before the device is created, since the clamped row
            // expects them to show in the context level of the log line.
            ScopedGlesSwitches scoped(switches);
            // The slot says 3 for all rows, yet the ES 2.0 row expects the shell to be asked for
            // 2: the request follows the renderer, not this number.
            ScopedRenderingApi api(3);
            GlesEglShell shell(c.desktop);
            // Capturing starts before the creation, because the line to be found is written during
            // it.
            ConsoleCapture console;
            DeviceHolder d;
            d.device = CreateGfxDeviceGLES((GfxDeviceRenderer)c.renderer);
            ASSERT_NE(d.device, nullptr) << c.name;
            EXPECT_EQ(GlesEglShell::CreatedApi(), c.shellApi) << c.name;
            EXPECT_EQ(d->GetLevel(), c.level) << c.name;
            EXPECT_EQ(d->GetApiContextLevel(), c.level) << c.name;
            EXPECT_EQ((int32_t)d->GetRenderer(), c.rendererId) << c.name;
            const GraphicsCaps& caps = GetGraphicsCaps();
            // The version and the context handle are known only once the device exists, so the
            // expected line is put together from the live values. The piece after "OpenGL" brings
            // its own blanks: " ES " for the embedded levels, a single blank for the desktop one.
            char line[256];
            std::snprintf(line, sizeof(line),
                          "OPENGL LOG: Creating OpenGL%s%d.%d graphics device ; Context level %s ; Context handle %d\n", c.es,
                          caps.gles.glesMajorVersion, caps.gles.glesMinorVersion, c.name,
                          (int)d->GetCallLayer().GetCurrentContextHandle());
            // Exactly one: a creation that logged its line twice would fail as well.
            EXPECT_EQ(console.Count(line), 1u) << line;
            EXPECT_TRUE(CheckGLErrors(d->GetCallLayer(), nullptr, __FILE__, __LINE__)) << c.name;
        }
    }

    TEST(GfxDeviceGLESOnMesa, NoMasterContextMeansNoDevice)
    {
        ScopedRenderingApi api(3);
        // This shell is set up to provide no master context, where the other tests use one that
        // does.
        GlesEglShell shell(false, true);
        EXPECT_EQ(CreateGfxDeviceGLES(kGfxRendererOpenGLES3x), nullptr);
        // The shell was still asked for API 3, so the null device comes from the missing context
        // and not from a creation that gave up earlier.
        EXPECT_EQ(GlesEglShell::CreatedApi(), 3);
    }

    // A shader variant handed to the device to free is freed, not kept.
    TEST(GfxDeviceGLESOnMesa, DestroyingASubProgramDeletesIt)
    {
        // Its destructor reports through the pointer, so the flag must outlive the variant. The
        // override also shows that the deletion goes through SubProgram's virtual destructor.
        struct Variant final : SubProgram
        {
            bool* gone;
            explicit Variant(bool* g) : gone(g) {}
            ~Variant() override { *gone = true; }
        };
        ScopedRenderingApi api(3);
        GlesEglShell shell;
        DeviceHolder d;
        d.device = CreateGfxDeviceGLES(kGfxRendererOpenGLES3x);
        ASSERT_NE(d.device, nullptr);
        bool gone = false;
        // Ownership passes to the device here; the test must not delete the variant itself.
        d->DestroySubProgram(new Variant(&gone));
        EXPECT_TRUE(gone);
    }

    TEST(GfxDeviceGLESOnMesa, ThreadOwnershipMovesTheContext)
    {
        ScopedRenderingApi api(3);
        GlesEglShell shell;
        DeviceHolder d;
        d.device = CreateGfxDeviceGLES(kGfxRendererOpenGLES3x);
        ASSERT_NE(d.device, nullptr);
        const GLContextHandle context = GetCurrentGLContextHandle();
        // A GL context can be current on one thread at a time, so this thread has to let go before
        // the worker can take it.
        d->ReleaseThreadOwnership();
        EXPECT_EQ(GetCurrentGLContextHandle(), kInvalidGLContextHandle);
        GLContextHandle onThread = kInvalidGLContextHandle;
        std::thread worker([&] {
            d->AcquireThreadOwnership();
            onThread = GetCurrentGLContextHandle();
            // A real GL call on the worker, to use the context there and not merely compare its
            // handle.
            d->Finish();
            // Without this the context would still be current on the worker, and the main thread
            // could not take it back below.
            d->ReleaseThreadOwnership();
        });
        // The join orders the worker's write to onThread before the read that follows, so the
        // variable needs no lock.
        worker.join();
        EXPECT_EQ(onThread, context);
        d->AcquireThreadOwnership();
        EXPECT_EQ(GetCurrentGLContextHandle(), context);
        // Presenting from the first thread again shows that the shell's present still works after
        // the context has travelled there and back.
        d->PresentFrame();
        EXPECT_EQ(GlesEglShell::Presents(), 1);
    }

    TEST(GfxDeviceGLESOnMesa, PresentClearsOnlyTheBackBuffersAlphaWhenAskedTo)
    {
        ScopedRenderingApi api(3);
        GlesEglShell shell;
        DeviceHolder d;
        d.device = CreateGfxDeviceGLES(kGfxRendererOpenGLES3x);
        ASSERT_NE(d.device, nullptr);
        GlesDeviceDrawSupport::BackBufferTarget target(*d, 8);
        ASSERT_TRUE(target.Complete());
        // Capabilities are global and outlive this device, so the changed flag is undone at the
        // end from this copy.
        const GraphicsCaps saved = GetGraphicsCaps();
        for (bool clearsAlpha : {false, true})
        {
            // The flag changes after the device was created, so PresentFrame has to look at it
            // when it is called rather than remember it from creation.
            GetGraphicsCaps().gles.clearsAlphaBeforePresent = clearsAlpha;
            d->BeginFrame();
            d->SetViewport(RectInt(0, 0, 8, 8));
            // An alpha of 0.5 is stored as about 128, far enough from 255 to tell a cleared alpha
            // from an untouched one.
            d->Clear(1, ColorRGBAf(0.2f, 0.4f, 0.6f, 0.5f), 1.0f, 0);
            d->EndFrame();
            d->PresentFrame();
            const std::vector<uint8_t> pixels = target.Read();
            // The first pixel, pixel 27 (column 3 of row 3 in a row of 8) and the last one, so a
            // clear confined to one corner would be noticed.
            for (size_t p : {size_t(0), size_t(4 * 27), pixels.size() - 4})
            {
                EXPECT_NEAR(pixels[p + 0], 51, 1) << clearsAlpha;
                EXPECT_NEAR(pixels[p + 1], 102, 1) << clearsAlpha;
                EXPECT_NEAR(pixels[p + 2], 153, 1) << clearsAlpha;
                // Only alpha may differ between the two rounds. The colour checks above are the
                // same for both, which catches a clear that forgets to mask the colour channels.
                EXPECT_NEAR(pixels[p + 3], clearsAlpha ? 255 : 128, 1) << clearsAlpha;
            }
        }
        GetGraphicsCaps() = saved;
        EXPECT_TRUE(CheckGLErrors(d->GetCallLayer(), nullptr, __FILE__, __LINE__));
    }

    // What the render loops ask for as the default HDR format keeps light
    // brighter than 1: a value cleared into one such buffer and drawn from it
    // into another reads back as it was, where 8-bit RGBA would clamp it.
    TEST(GfxDeviceGLESOnMesa, AValueAboveOneSurvivesARoundThroughDefaultHDRBuffers)
    {
        // The format questions asked below go through these services, so they are installed before
        // the device is created.
        GlesPictureSupport::InstallFormatServices();
        ScopedRenderingApi api(3);
        GlesEglShell shell;
        DeviceHolder d;
        d.device = CreateGfxDeviceGLES(kGfxRendererOpenGLES3x);
        ASSERT_NE(d.device, nullptr);
        const GraphicsCaps& caps = GetGraphicsCaps();
        ASSERT_TRUE(caps.IsFormatSupported(48, 3, 0)) << "Mesa renders into half floats";
        EXPECT_EQ(d->GetDefaultHDRRenderTextureFormat(), 2) << "half-float RGBA";
        EXPECT_EQ(d->GetDefaultRenderTextureFormat(), 0) << "8-bit RGBA";

        // Translates the render texture format number into the graphics format number that a
        // surface description takes; the two are numbered differently.
        const int32_t format = GetRenderTextureGraphicsFormat(d->GetDefaultHDRRenderTextureFormat(), false);
        RenderSurfaceDesc desc;
        desc.width = desc.height = 4;
        desc.format = format;
        const TextureID firstID = d->AllocateTextureID(), secondID = d->AllocateTextureID();
        RenderSurfaceBase* first = d->CreateRenderColorSurface(firstID, &desc);
        RenderSurfaceBase* second = d->CreateRenderColorSurface(secondID, &desc);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        // Makes a surface the only colour target. The viewport is set again with the target, so
        // that a clear or draw covers all of its 4 by 4 pixels.
        auto bind = [&](RenderSurfaceBase* color) {
            RenderTargetSetup setup;
            setup.color[0] = color;
            setup.colorCount = 1;
            setup.flags = 0x10;
            d->SetRenderTargets(&setup);
            d->SetViewport(RectInt(0, 0, 4, 4));
        };
        // All four values are exact in half floats, so the test can compare without a tolerance.
        // 2.5 and 6.0 are the ones an 8-bit target would cut to 1.
        const float hdr[4] = {2.5f, 0.25f, 6.0f, 1.0f};
        bind(first);
        d->Clear(1, ColorRGBAf(hdr[0], hdr[1], hdr[2], hdr[3]), 1.0f, 0);
        bind(second);
        // With the second buffer at zero, the values read back can only have come from the draw.
        d->Clear(1, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
        DeviceTexturesGLES& textures = d->GetTextureState();
        // The program is made inside the device's own texture state, so it is released by hand
        // before the device goes.
        ASSERT_TRUE(CreateBlitProgram(d->GetCallLayer(), textures.blit, 1, 0));
        // Draws the first surface's texture into whichever target is bound, here the second, so
        // the bind above must come before it.
        BlitTexture(d->GetCallLayer(), textures.units, textures.blit, firstID.m_ID);

        GlesApi& gl = d->GetCallLayer().api;
        // Bound directly on the API table: the device's cache does not see this, and
        // InvalidateState at the end makes it forget what it believed.
        gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, d->GetFramebufferCache()->GetActiveFramebuffer().name);
        float pixel[4] = {};
        // Read as floats, since bytes would lose everything above 1. The pixel at (2, 1) is off
        // the diagonal and away from the corner.
        gl.glReadPixels(2, 1, 1, 1, GL_RGBA, GL_FLOAT, pixel);
        EXPECT_TRUE(CheckGLErrors(d->GetCallLayer(), nullptr, __FILE__, __LINE__));
        for (int c = 0; c < 4; ++c)
            EXPECT_FLOAT_EQ(pixel[c], hdr[c]) << "channel " << c;

        ReleaseBlitProgram(d->GetCallLayer(), textures.blit);
        d->DestroyRenderSurface(first);
        d->DestroyRenderSurface(second);
        d->InvalidateState();
    }

    // The back-buffer pair handed to the device becomes the framebuffer
    // cache's back buffer as well as the base's: a frame's clear of the back
    // buffer lands in the pair's framebuffer.
    TEST(GfxDeviceGLESOnMesa, ABackBufferPairIsWhereTheFrameDraws)
    {
        ScopedRenderingApi api(3);
        GlesEglShell shell;
        DeviceHolder d;
        d.device = CreateGfxDeviceGLES(kGfxRendererOpenGLES3x);
        ASSERT_NE(d.device, nullptr);
        GlesApi& gl = d->GetCallLayer().api;
        GLuint renderbuffer = 0, framebuffer = 0;
        gl.glGenRenderbuffers(1, &renderbuffer);
        gl.glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
        gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 8, 8);
        gl.glGenFramebuffers(1, &framebuffer);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
        // The calls above changed bindings without the device, so its cached state is dropped
        // before it is used again.
        d->InvalidateState();
        // The texture argument is 0 and the renderbuffer is given, so this surface stands on a
        // renderbuffer. The copy test further down passes them the other way round.
        RenderSurfaceBase* color = d->CreateDisplayRenderSurface(nullptr, true, 0, renderbuffer, GL_RGBA8, 8, 8, 1);
        ASSERT_NE(color, nullptr);
        // Ties the surface to the framebuffer made above. This has to come before the surface is
        // chosen as back buffer, because the choice names only the surface and the framebuffer is
        // looked up from it.
        d->RegisterSurfaceFramebuffer(color, nullptr, framebuffer);
        EXPECT_EQ(d->GetDefaultFramebufferName(), 0u) << "registering alone chooses nothing";

        // Choosing the pair is the step that changes the default framebuffer; the depth half may
        // be null.
        d->SetBackBufferColorDepthSurface(color, nullptr);
        EXPECT_EQ(d->GetDefaultFramebufferName(), framebuffer);
        ASSERT_NE(d->GetBackBufferColorSurface(), nullptr);
        EXPECT_EQ(d->GetBackBufferColorSurface()->width, 8);

        d->BeginFrame();
        // A target without surfaces is the back buffer.
        RenderTargetSetup none;
        none.colorCount = 1;
        none.cubemapFace = -1;
        d->SetRenderTargets(&none);
        // Checked before the clear, so that a wrong target is told apart from a clear that went
        // wrong.
        EXPECT_EQ(d->GetFramebufferCache()->GetActiveFramebuffer().name, framebuffer);
        d->SetViewport(RectInt(0, 0, 8, 8));
        d->Clear(1, ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f), 1.0f, 0);
        d->EndFrame();
        uint8_t pixel[4] = {};
        // Bound by name rather than through the device, so the pixel comes from the pair's
        // framebuffer whatever the device has bound.
        gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        gl.glReadPixels(3, 3, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        // 0.2 * 255 = 51 and 0.6 * 255 = 153. Red and blue differ, so swapped channels would fail.
        EXPECT_NEAR(pixel[0], 51, 1);
        EXPECT_NEAR(pixel[2], 153, 1);

        d->DestroyDisplayRenderSurface(color);
        // The framebuffer and the renderbuffer were made by the test, so the test deletes them,
        // after the surface that refers to them.
        gl.glDeleteFramebuffers(1, &framebuffer);
        gl.glDeleteRenderbuffers(1, &renderbuffer);
        d->InvalidateState();
        EXPECT_TRUE(CheckGLErrors(d->GetCallLayer(), nullptr, __FILE__, __LINE__));
    }

    // The active target's size and kind are colour target 0's: the back
    // buffer the shell handed over, a render surface with another colour
    // after it, and nothing before any target is set.
    TEST(GfxDeviceGLESOnMesa, TheActiveTargetsSizeAndKindAreColourTargetZeros)
    {
        ScopedRenderingApi api(3);
        GlesEglShell shell;
        DeviceHolder d;
        d.device = CreateGfxDeviceGLES(kGfxRendererOpenGLES3x);
        ASSERT_NE(d.device, nullptr);
        EXPECT_EQ(d->GetActiveRenderTargetWidth(), 0);
        EXPECT_EQ(d->GetActiveRenderTargetHeight(), 0);
        EXPECT_FALSE(d->IsActiveRenderTargetBackBuffer());

        GlesDeviceDrawSupport::BackBufferTarget display(*d, 8);
        // The surface is declared 12 wide although the target beneath was made with 8. The
        // expected size is the declared one, and unequal sides would show a swap of width and
        // height.
        RenderSurfaceBase* color = d->CreateDisplayRenderSurface(nullptr, true, 0, display.color, GL_RGBA8, 12, 8, 1);
        ASSERT_NE(color, nullptr);
        d->RegisterSurfaceFramebuffer(color, nullptr, display.framebuffer);
        d->SetBackBufferColorDepthSurface(color, nullptr);
        RenderSurfaceDesc desc;
        desc.format = 8;
        desc.width = 16;
        desc.height = 4;
        RenderSurfaceBase* wide = d->CreateRenderColorSurface(d->AllocateTextureID(), &desc);
        // The description is reused for the second surface; its format stays as set above.
        desc.width = desc.height = 32;
        RenderSurfaceBase* square = d->CreateRenderColorSurface(d->AllocateTextureID(), &desc);
        ASSERT_NE(wide, nullptr);
        ASSERT_NE(square, nullptr);
        // The second colour differs in size or kind from the first, so an answer taken from target
        // 1 would show: the middle row would give 32 by 32 instead of 16 by 4. The last row has
        // the back buffer in slot 1 and must still answer false.
        const struct
        {
            const char* name;
            RenderSurfaceBase* colors[2];
            int32_t width, height;
            bool backBuffer;
        } cases[] = {
            {"the back buffer", {d->GetBackBufferColorSurface(), nullptr}, 12, 8, true},
            {"a render surface before another", {wide, square}, 16, 4, false},
            {"a render surface before the back buffer", {square, d->GetBackBufferColorSurface()}, 32, 32, false},
        };
        for (const auto& c : cases)
        {
            RenderTargetSetup setup;
            // The count must match the filled slots, so a null second colour means one target.
            setup.colorCount = c.colors[1] != nullptr ? 2 : 1;
            setup.color[0] = c.colors[0];
            setup.color[1] = c.colors[1];
            setup.cubemapFace = -1;
            d->SetRenderTargets(&setup);
            EXPECT_EQ(d->GetActiveRenderTargetWidth(), c.width) << c.name;
            EXPECT_EQ(d->GetActiveRenderTargetHeight(), c.height) << c.name;
            EXPECT_EQ(d->IsActiveRenderTargetBackBuffer(), c.backBuffer) << c.name;
        }

        // The device gives up the back buffer before the surface behind it is destroyed.
        d->SetBackBufferColorDepthSurface(nullptr, nullptr);
        d->DestroyRenderSurface(wide);
        d->DestroyRenderSurface(square);
        d->DestroyDisplayRenderSurface(color);
        d->InvalidateState();
    }

    // A kept picture is copied texel for texel out of the back buffer and
    // back into it when GL takes the copy: the shell's back buffer is a
    // texture when the game renders below the window's size. A texture made
    // in the unsized RGBA format refuses copies from and to the picture's
    // RGBA8 texture: both copies answer false (the caller draws instead) and
    // leave no GL error behind for a later call to take as its own.
    TEST(GfxDeviceGLESOnMesa, APictureIsCopiedWithTheBackBufferOnlyWhereGLTakesTheCopy)
    {
        ScopedRenderingApi api(3);
        GlesEglShell shell;
        DeviceHolder d;
        d.device = CreateGfxDeviceGLES(kGfxRendererOpenGLES3x);
        ASSERT_NE(d.device, nullptr);
        GlesApi& gl = d->GetCallLayer().api;
        // The two rows differ only in how GL stores the back buffer's texture, so the flag tells
        // whether GL is expected to take both copies.
        const struct
        {
            const char* name;
            GLint internalFormat;
            bool copies;
        } cases[] = {{"RGBA8 texture", GL_RGBA8, true}, {"unsized RGBA texture", GL_RGBA, false}};
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.name);
            GLuint texture = 0, framebuffer = 0;
            gl.glGenTextures(1, &texture);
            gl.glBindTexture(GL_TEXTURE_2D, texture);
            // Complete without mipmaps, as the shell makes it.
            gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            gl.glTexImage2D(GL_TEXTURE_2D, 0, c.internalFormat, 8, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            gl.glGenFramebuffers(1, &framebuffer);
            gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
            // Both formats must give a complete framebuffer, otherwise a refused copy could be
            // blamed on the target instead of the format.
            ASSERT_EQ(gl.glCheckFramebufferStatus(GL_FRAMEBUFFER), (GLenum)GL_FRAMEBUFFER_COMPLETE);
            // The texture and framebuffer were bound behind the device, so what it remembers of
            // them no longer holds.
            d->InvalidateState();
            // Described as RGBA8 in both rows, also where the texture is unsized, so the
            // description does not tell the two apart.
            RenderSurfaceBase* color = d->CreateDisplayRenderSurface(nullptr, true, texture, 0, GL_RGBA8, 8, 8, 1);
            ASSERT_NE(color, nullptr);
            d->RegisterSurfaceFramebuffer(color, nullptr, framebuffer);
            d->SetBackBufferColorDepthSurface(color, nullptr);
            RenderSurfaceDesc desc;
            desc.width = desc.height = 8;
            desc.format = 8;
            RenderSurfaceBase* picture = d->CreateRenderColorSurface(d->AllocateTextureID(), &desc);
            ASSERT_NE(picture, nullptr);

            d->BeginFrame();
            RenderTargetSetup backBuffer;
            backBuffer.colorCount = 1;
            backBuffer.cubemapFace = -1;
            d->SetRenderTargets(&backBuffer);
            d->SetViewport(RectInt(0, 0, 8, 8));
            d->Clear(1, ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f), 1.0f, 0);
            // Keeps the first colour in the picture, or answers false and leaves the frame usable.
            EXPECT_EQ(d->CopyActiveTargetToSurface(picture, RectInt(0, 0, 8, 8)), c.copies);
            // Red covers the first colour, so that the copy back has something to replace. Without
            // this clear the final pixel would look right even if no copy had been made.
            d->Clear(1, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
            EXPECT_EQ(d->CopySurfaceToActiveTarget(picture, RectInt(0, 0, 8, 8)), c.copies);
            d->EndFrame();
            // Asked before the test makes GL calls of its own again, so an error found here comes
            // from the frame and its copies.
            EXPECT_TRUE(CheckGLErrors(d->GetCallLayer(), nullptr, __FILE__, __LINE__));
            uint8_t pixel[4] = {};
            gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            gl.glReadPixels(5, 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
            // The copied-back picture, else the red clear the copy was to cover.
            EXPECT_NEAR(pixel[0], c.copies ? 51 : 255, 1);
            // Blue separates the outcomes as clearly as red does: 0.6 gives 153 after a copy,
            // while the red clear leaves 0.
            EXPECT_NEAR(pixel[2], c.copies ? 153 : 0, 1);

            // The next row makes a new device, so everything is undone here: first the choice of
            // back buffer, then the surfaces, then the GL objects they stood on.
            d->SetBackBufferColorDepthSurface(nullptr, nullptr);
            d->DestroyRenderSurface(picture);
            d->DestroyDisplayRenderSurface(color);
            gl.glDeleteFramebuffers(1, &framebuffer);
            gl.glDeleteTextures(1, &texture);
            d->InvalidateState();
        }
    }

    // Presenting, the shell binds framebuffers of its own for drawing (the
    // display's, after the multisample resolve) behind the device's choice of
    // target. The next frame's draws still go into the back buffer, though
    // the frame sets the same target as the one before.
    TEST(GfxDeviceGLESOnMesa, EachFrameDrawsIntoTheBackBufferWhateverThePresentLeftBound)
    {
        ScopedRenderingApi api(3);
        GlesEglShell shell;
        DeviceHolder d;
        d.device = CreateGfxDeviceGLES(kGfxRendererOpenGLES3x);
        ASSERT_NE(d.device, nullptr);
        // Two separate targets, one for the device to draw into and one to play the display, so a
        // draw that lands in the wrong one is seen in its pixels.
        GlesDeviceDrawSupport::BackBufferTarget backBuffer(*d, 8);
        GlesDeviceDrawSupport::BackBufferTarget display(*d, 8);
        ASSERT_TRUE(backBuffer.Complete());
        ASSERT_TRUE(display.Complete());
        // A framebuffer is named together with its context here. The cache is told directly,
        // without any surface, as the test needs only the binding.
        d->GetFramebufferCache()->SetBackBuffer(GLContextObject{backBuffer.framebuffer, d->GetCallLayer().GetCurrentContextHandle()});
        GlesApi& gl = d->GetCallLayer().api;
        // The display starts black, so any red or green found in it later must have come from a
        // frame.
        gl.glBindFramebuffer(GL_FRAMEBUFFER, display.framebuffer);
        gl.glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        gl.glClear(GL_COLOR_BUFFER_BIT);
        d->InvalidateState();

        // One setup without surfaces, used for both frames. As it never changes, a device that
        // skipped repeated targets without looking at the binding would draw the second frame into
        // the display.
        const RenderTargetSetup toBackBuffer;
        const ColorRGBAf colors[2] = {ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f)};
        for (int frame = 0; frame < 2; ++frame)
        {
            SCOPED_TRACE(frame);
            d->BeginFrame();
            d->SetRenderTargets(&toBackBuffer);
            d->SetViewport(RectInt(0, 0, 8, 8));
            d->Clear(1, colors[frame], 1.0f, 0);
            d->EndFrame();
            // Frame 0 leaves the display bound through the lines below, and frame 1 is the one
            // that has to recover from it.
            d->PresentFrame();
            // The shell's present, through the device's binding cache.
            d->GetCallLayer().BindFramebufferBoth(GLContextObject{display.framebuffer, d->GetCallLayer().GetCurrentContextHandle()});

            // Read behind the device, then bound again as its cache knows.
            const std::vector<uint8_t> drawn = backBuffer.Read(), shown = display.Read();
            // The reads bind framebuffers directly. Putting back the cached draw binding (index 0)
            // and read binding (index 1) keeps GL and the cache in step, so the next frame meets
            // only the change made by the present.
            gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, d->GetCallLayer().GetFramebufferBinding(0).name);
            gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, d->GetCallLayer().GetFramebufferBinding(1).name);
            // Red for the first frame and green for the second: a second frame that missed the
            // back buffer would leave it red.
            const uint8_t expected[4] = {uint8_t(frame == 0 ? 255 : 0), uint8_t(frame == 0 ? 0 : 255), 0, 255};
            for (size_t p = 0; p < drawn.size(); p += 4)
            {
                ASSERT_EQ(std::memcmp(&drawn[p], expected, 4), 0) << "back buffer pixel " << p / 4;
                // Alpha is left out, because the display was cleared to opaque black.
                ASSERT_EQ(shown[p + 0] | shown[p + 1] | shown[p + 2], 0) << "display pixel " << p / 4;
            }
        }
        EXPECT_TRUE(CheckGLErrors(d->GetCallLayer(), nullptr, __FILE__, __LINE__));
    }

    // One text holds both stages, each under its own macro. The position passes through the object
    // matrix and then the view-projection, and the colour goes through unchanged, so a pixel is
    // the plain interpolation of the corner colours that Reference computes.
    const char* const kProgram300 =
        "#ifdef VERTEX\n"
        "#version 300 es\n"
        "uniform highp mat4 vezoz_ObjectToWorld;\n"
        "uniform highp mat4 vezoz_MatrixVP;\n"
        "in highp vec4 in_POSITION0;\n"
        "in mediump vec4 in_COLOR0;\n"
        "out mediump vec4 vs_COLOR0;\n"
        "void main() { vs_COLOR0 = in_COLOR0; gl_Position = vezoz_MatrixVP * (vezoz_ObjectToWorld * in_POSITION0); }\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "#version 300 es\n"
        "precision mediump float;\n"
        "in mediump vec4 vs_COLOR0;\n"
        "layout(location = 0) out mediump vec4 SV_Target0;\n"
        "void main() { SV_Target0 = vs_COLOR0; }\n"
        "#endif\n";

    // The same program in the older dialect, with attributes, varyings and gl_FragColor. It has no
    // version line, which in OpenGL ES means version 1.00.
    const char* const kProgram100 =
        "#ifdef VERTEX\n"
        "uniform highp mat4 vezoz_ObjectToWorld;\n"
        "uniform highp mat4 vezoz_MatrixVP;\n"
        "attribute highp vec4 in_POSITION0;\n"
        "attribute mediump vec4 in_COLOR0;\n"
        "varying mediump vec4 vs_COLOR0;\n"
        "void main() { vs_COLOR0 = in_COLOR0; gl_Position = vezoz_MatrixVP * (vezoz_ObjectToWorld * in_POSITION0); }\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "precision mediump float;\n"
        "varying mediump vec4 vs_COLOR0;\n"
        "void main() { gl_FragColor = vs_COLOR0; }\n"
        "#endif\n";

    const int kSize = 64;
    // In the unit square the view-projection maps onto the target.
    const float kCorners[3][2] = {{0.1f, 0.1f}, {0.9f, 0.25f}, {0.35f, 0.9f}};
    // One pure channel for each corner, so red, green and blue show the three weights directly.
    // Weights of 0.5, 0.25 and 0.25 give 128, 64 and 64, and alpha stays 255.
    const float kColors[3][4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};

    // Twice the signed area of the triangle a, b, (x, y): positive when the point lies to the left
    // of the line from a to b, zero on the line.
    double Edge(const float* a, const float* b, double x, double y) { return (b[0] - a[0]) * (y - a[1]) - (b[1] - a[1]) * (x - a[0]); }

    // 0 outside, 1 inside, 2 too near an edge to say which.
    int Reference(int x, int y, uint8_t out[4])
    {
        // Pixels are sampled at their centres, as the rasteriser does: x = 32 becomes 32.5 / 64 =
        // 0.508.
        const double px = (x + 0.5) / kSize, py = (y + 0.5) / kSize;
        // 0.8 * 0.8 - 0.15 * 0.25 = 0.6025, positive as the corners run counter-clockwise.
        // Dividing by it makes the weights add up to 1 and keeps them positive inside.
        const double area = Edge(kCorners[0], kCorners[1], kCorners[2][0], kCorners[2][1]);
        // The weight of a corner comes from the edge opposite to it, so it is 1 at that corner and
        // 0 along that edge.
        const double w0 = Edge(kCorners[1], kCorners[2], px, py) / area;
        const double w1 = Edge(kCorners[2], kCorners[0], px, py) / area;
        const double w2 = Edge(kCorners[0], kCorners[1], px, py) / area;
        // In units of weight, which here is a little under one pixel: the height above the first
        // edge is about 0.74, and 0.02 * 0.74 * 64 is about 0.95.
        const double margin = 0.02;
        if (w0 < -margin || w1 < -margin || w2 < -margin)
        {
            const uint8_t background[4] = {0, 0, 0, 255};
            std::memcpy(out, background, 4);
            return 0;
        }
        for (int c = 0; c < 4; ++c)
            out[c] = (uint8_t)std::lround(255.0 * (w0 * kColors[0][c] + w1 * kColors[1][c] + w2 * kColors[2][c]));
        // One small weight is enough to put the pixel in the doubtful band; out then holds the
        // interpolated colour, not the background.
        return w0 < margin || w1 < margin || w2 < margin ? 2 : 1;
    }

    void WritePng(const std::string& path, const std::vector<uint8_t>& rgba) { GlesDeviceDrawSupport::WritePng(path, rgba, kSize); }

    // Counts the calls that a repeated draw must not make, passing them on.
    struct CallCounter
    {
        // All static, because the replacements are plain function pointers and can't carry an
        // object. So only one counter may be alive at a time: a second would save the first one's
        // wrapper as the original, and that wrapper would then call itself.
        static inline int uniforms = 0, programs = 0, states = 0, draws = 0;
        static inline decltype(GlesApi::glUniform4fv) uniform4fv = nullptr;
        static inline decltype(GlesApi::glUniformMatrix4fv) uniformMatrix4fv = nullptr;
        static inline decltype(GlesApi::glUseProgram) useProgram = nullptr;
        static inline decltype(GlesApi::glEnable) enable = nullptr;
        static inline decltype(GlesApi::glDisable) disable = nullptr;
        static inline decltype(GlesApi::glVertexAttribPointer) vertexAttribPointer = nullptr;
        static inline decltype(GlesApi::glDrawArrays) drawArrays = nullptr;

        // Counts restart at zero, and the originals are saved before any entry is replaced, since
        // the wrappers call through the saved pointers.
        explicit CallCounter(GlesApi& api) : m_Api(api)
        {
            uniforms = programs = states = draws = 0;
            uniform4fv = api.glUniform4fv;
            uniformMatrix4fv = api.glUniformMatrix4fv;
            useProgram = api.glUseProgram;
            enable = api.glEnable;
            disable = api.glDisable;
            vertexAttribPointer = api.glVertexAttribPointer;
            drawArrays = api.glDrawArrays;
            api.glUniform4fv = [](GLint l, GLsizei n, const GLfloat* v) { ++uniforms; uniform4fv(l, n, v); };
            api.glUniformMatrix4fv = [](GLint l, GLsizei n, GLboolean t, const GLfloat* v) { ++uniforms; uniformMatrix4fv(l, n, t, v); };
            api.glUseProgram = [](GLuint p) { ++programs; useProgram(p); };
            api.glEnable = [](GLenum c) { ++states; enable(c); };
            api.glDisable = [](GLenum c) { ++states; disable(c); };
            // Counted as state, together with enable and disable: a repeated draw from the same
            // stream should not set its attributes again.
            api.glVertexAttribPointer = [](GLuint i, GLint n, GLenum t, GLboolean z, GLsizei st, const void* p) {
                ++states;
                vertexAttribPointer(i, n, t, z, st, p);
            };
            api.glDrawArrays = [](GLenum m, GLint f, GLsizei n) { ++draws; drawArrays(m, f, n); };
        }
        // Puts the originals back, so that the rest of the frame and the device's destruction run
        // without the wrappers.
        ~CallCounter()
        {
            m_Api.glUniform4fv = uniform4fv;
            m_Api.glUniformMatrix4fv = uniformMatrix4fv;
            m_Api.glUseProgram = useProgram;
            m_Api.glEnable = enable;
            m_Api.glDisable = disable;
            m_Api.glVertexAttribPointer = vertexAttribPointer;
            m_Api.glDrawArrays = drawArrays;
        }
        // The table belongs to the device, which must therefore outlive the counter.
        GlesApi& m_Api;
    };

    TEST(GfxDeviceGLESOnMesa, TriangleReadsBackAsComputed)
    {
        EnsureShaderVocabulary();
        struct Case
        {
            GfxDeviceRenderer renderer;
            int32_t api;
            const char* text;
            const char* name;
        };
        // The shell's API, the renderer and the shader dialect have to agree within a row.
        const Case cases[] = {{kGfxRendererOpenGLES3x, 3, kProgram300, "es300"}, {kGfxRendererOpenGLES20, 2, kProgram100, "es100"}};
        for (const Case& c : cases)
        {
            ScopedRenderingApi api(c.api);
            GlesEglShell shell;
            DeviceHolder d;
            d.device = CreateGfxDeviceGLES(c.renderer);
            ASSERT_NE(d.device, nullptr) << c.name;
            GlesApi& gl = d->GetCallLayer().api;
            GlesDeviceDrawSupport::BackBufferTarget target(*d, kSize);
            ASSERT_TRUE(target.Complete());

            // Filled in by the program's creation. Its separate parameters are what the frame
            // setup needs later, hence the check that they exist.
            GpuProgramCreationData record;
            const int32_t type = GetGraphicsCaps().gles.gpuProgramTypes.at(0);
            GpuProgram* program = d->CreateGpuProgram(type, c.text, &record);
            ASSERT_NE(program, nullptr) << c.name;
            ASSERT_TRUE(program->IsSupported()) << c.name;
            ASSERT_NE(record.separate, nullptr);

            GfxBufferDesc desc;
            // Three vertices of seven floats, 28 bytes each.
            desc.size = 3 * 28;
            GfxBuffer* vertices = d->CreateBuffer(&desc);
            float data[3][7];
            for (int v = 0; v < 3; ++v)
            {
                data[v][0] = kCorners[v][0];
                data[v][1] = kCorners[v][1];
                data[v][2] = 0.0f;
                // The colour begins at float 3, byte 12, which is the offset given to channel 3
                // below.
                std::memcpy(&data[v][3], kColors[v], sizeof(kColors[v]));
            }
            d->UpdateBuffer(vertices, data, 0);
            // Passed on as a VertexChannelsInfo by reinterpreting the pointer, so the two types
            // must keep the same memory layout. Channels not set here have dimension 0.
            VertexLayoutGLES layout{};
            layout.channels[0].dimension = 3;
            layout.channels[3].offset = 12;
            layout.channels[3].dimension = 4;

            // The corners run counter-clockwise, which the engine's winding
            // culls: the frame draws without culling.
            GlesDeviceDrawSupport::BeginUnitSquareFrame(*d, program, record.separate, kSize);
            const GfxVertexStream stream{vertices, 28};
            GfxDrawRange range;
            range.vertexCount = 3;
            // This first draw is left out of the counting, as it has to set the program, the
            // uniforms and the vertex state.
            d->DrawBuffers(nullptr, 0, &stream, 1, &range, 1, d->GetVertexDeclaration(reinterpret_cast<const VertexChannelsInfo*>(&layout), 0));
            {
                // Nothing changed: the second draw is the draw call alone.
                CallCounter counter(gl);
                d->DrawBuffers(nullptr, 0, &stream, 1, &range, 1, d->GetVertexDeclaration(reinterpret_cast<const VertexChannelsInfo*>(&layout), 0));
                EXPECT_EQ(CallCounter::draws, 1) << c.name;
                EXPECT_EQ(CallCounter::uniforms, 0) << c.name;
                EXPECT_EQ(CallCounter::programs, 0) << c.name;
                EXPECT_EQ(CallCounter::states, 0) << c.name;
            }
            // Outside the counter's scope, so calls made on ending the frame are not held against
            // the second draw.
            d->EndFrame();

            const std::vector<uint8_t> pixels = target.Read();
            EXPECT_TRUE(CheckGLErrors(d->GetCallLayer(), nullptr, __FILE__, __LINE__)) << c.name;

            std::vector<uint8_t> difference(pixels.size(), 0);
            int wrong = 0, inside = 0;
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x)
                {
                    uint8_t expected[4];
                    // Tells which rule applies to the pixel and supplies the colour to compare
                    // with.
                    const int kind = Reference(x, y, expected);
                    const uint8_t* got = &pixels[((size_t)y * kSize + x) * 4];
                    const uint8_t background[4] = {0, 0, 0, 255};
                    bool ok = true;
                    for (int ch = 0; ch < 4; ++ch)
                    {
                        const int delta = std::abs((int)got[ch] - (int)expected[ch]);
                        // Outside the triangle the background must match exactly; inside, one step
                        // per channel is allowed for rounding.
                        if ((kind == 0 && delta != 0) || (kind == 1 && delta > 1))
                            ok = false;
                    }
                    if (kind == 2)
                    {
                        // Near an edge either answer will do, but it must hold for the whole
                        // pixel: all channels as computed or all as background, never a mix of the
                        // two.
                        bool asInside = true, asOutside = true;
                        for (int ch = 0; ch < 4; ++ch)
                        {
                            asInside = asInside && std::abs((int)got[ch] - (int)expected[ch]) <= 1;
                            asOutside = asOutside && got[ch] == background[ch];
                        }
                        ok = asInside || asOutside;
                    }
                    // Counts what the reference calls inside, whatever the device drew.
                    inside += kind == 1;
                    if (!ok)
                    {
                        ++wrong;
                        uint8_t* out = &difference[((size_t)y * kSize + x) * 4];
                        out[0] = out[3] = 255;
                    }
                }
            // Guards against a reference that finds no triangle and so checks little. The triangle
            // covers about 1234 pixels, of which roughly 1090 remain once the band along the edges
            // is taken off.
            EXPECT_GT(inside, 500) << c.name;
            EXPECT_EQ(wrong, 0) << c.name;
            if (wrong != 0)
            {
                WritePng(std::string("GfxDeviceGLESTriangle_") + c.name + ".png", pixels);
                WritePng(std::string("GfxDeviceGLESTriangle_") + c.name + "_difference.png", difference);
            }
            // The counted repeat is a real draw too, so two calls of one triangle each are
            // expected.
            EXPECT_EQ(d->GetFrameStats().drawCalls, 2u);
            EXPECT_EQ(d->GetFrameStats().triangles, 2u);

            d->DestroyGpuProgram(program);
            // The parameters in the record are released separately from the program.
            DestroyGpuProgramParametersHolder(record);
            d->DeleteBuffer(vertices);
        }
    }
}
