// The shell's render surfaces through the OpenGL ES device on Mesa: the
// shell's own GL objects, registered framebuffers, the default framebuffer
// and the present of a display.
#include "PlatformDependent/iPhonePlayer/RenderSurfaceBridge.h"

#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Classes/VezozAppController.h"
#include "PlatformDependent/iPhonePlayer/DisplayBridge.h"
#include "PlatformDependent/iPhonePlayer/GlesContextGlue.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/RenderPasses.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/ResourceIDMap.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/TextureRecordsGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesEglShell.h"

namespace RenderSurfaceBridgeTestsFile
{

namespace
{
    // One edge length for textures, renderbuffers and descriptions, so a presented image can be
    // compared with its source pixel by pixel.
    constexpr int kSize = 48;

    // An OpenGL ES 3 device on an EGL context, the current and real device
    // while it lives, with the shell reporting OpenGL ES 3.
    struct DeviceOnMesa
    {
        // Declared first, so it is built before the constructor body creates the device and
        // destroyed after the destructor body has deleted it.
        GlesEglShell shell;
        GfxDevice* device = nullptr;
        GfxDevice* previous = nullptr;
        GfxDevice* previousReal = nullptr;
        int previousApi = 0;
        int32_t (*previousSlot)() = nullptr;

        DeviceOnMesa()
        {
            // Both the shell state and the module slot must name OpenGL ES 3 before the device is
            // created. Their old values are saved first, because the destructor restores them even
            // when creation fails.
            previousApi = GetShellState().selectedRenderingApi;
            GetShellState().selectedRenderingApi = apiOpenGLES3;
            previousSlot = GetGfxDeviceModuleSlots().renderingApi;
            GetGfxDeviceModuleSlots().renderingApi = [] { return (int32_t)apiOpenGLES3; };
            device = CreateGfxDeviceGLES(kGfxRendererOpenGLES3x);
            // The device pointers have not been touched yet on this path, and the destructor skips
            // them on the same null check.
            if (device == nullptr)
                return;
            previous = SetGfxDevice(device);
            previousReal = GetRealGfxDevicePtr();
            SetRealGfxDevice(device);
            // The calling thread becomes the real device's owner, since the tests drive the device
            // directly from it.
            SetRealGfxDeviceOwnerThread(GetCurrentGfxThreadId());
        }
        // The earlier devices go back in before the deletion, so neither global pointer is left on
        // a deleted device.
        ~DeviceOnMesa()
        {
            if (device != nullptr)
            {
                SetRealGfxDevice(previousReal);
                SetGfxDevice(previous);
                DeleteGfxDevice(device);
            }
            GetGfxDeviceModuleSlots().renderingApi = previousSlot;
            GetShellState().selectedRenderingApi = previousApi;
        }
        GfxDeviceGLES& gles() { return *static_cast<GfxDeviceGLES*>(device); }
    };

    // What the shell makes for a display at another size than the layer's:
    // the engine's colour texture with its framebuffer, and the layer's
    // renderbuffer with the system framebuffer.
    struct ShellObjects
    {
        // All four are plain GL names owned by this struct. The surfaces made over them only
        // borrow them, which the tests check with glIsFramebuffer and its siblings.
        GLuint texture = 0, targetFB = 0, systemRB = 0, systemFB = 0;
        ShellObjects()
        {
            glGenTextures(1, &texture);
            glBindTexture(GL_TEXTURE_2D, texture);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            // The texture has a single level, and GL's default minifying filter expects mipmaps.
            // Without this setting the texture would be incomplete and could not be sampled
            // properly.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glBindTexture(GL_TEXTURE_2D, 0);
            glGenFramebuffers(1, &targetFB);
            glBindFramebuffer(GL_FRAMEBUFFER, targetFB);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
            glGenRenderbuffers(1, &systemRB);
            glBindRenderbuffer(GL_RENDERBUFFER, systemRB);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kSize, kSize);
            glGenFramebuffers(1, &systemFB);
            glBindFramebuffer(GL_FRAMEBUFFER, systemFB);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, systemRB);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }
        ~ShellObjects()
        {
            glDeleteFramebuffers(1, &targetFB);
            glDeleteFramebuffers(1, &systemFB);
            glDeleteRenderbuffers(1, &systemRB);
            glDeleteTextures(1, &texture);
        }
        // Reads a framebuffer's whole colour image as RGBA bytes, 48 * 48 * 4 = 9216 of them. The
        // read binding is put back afterwards because these direct calls bypass the device, whose
        // cached binding would otherwise no longer match GL.
        static std::vector<unsigned char> Read(GLuint framebuffer)
        {
            std::vector<unsigned char> pixels((size_t)kSize * kSize * 4);
            GLint previous = 0;
            glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
            glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            glBindFramebuffer(GL_READ_FRAMEBUFFER, (GLuint)previous);
            return pixels;
        }
    };

    // Gives the largest error of any channel in any pixel. The index modulo four picks the
    // channel, and the colour is scaled to bytes first: 0.2 becomes 51, 0.4 becomes 102. A uniform
    // image of the right colour gives 0.
    int MaxDifference(const std::vector<unsigned char>& pixels, const float color[4])
    {
        int worst = 0;
        for (size_t i = 0; i < pixels.size(); ++i)
            worst = std::max(worst, std::abs((int)pixels[i] - (int)std::lround(color[i % 4] * 255.0f)));
        return worst;
    }
}

TEST(RenderSurfaceBridgeOnMesa, TheShellsFramebuffersAreTheDevicesAndAPresentArrivesInTheDisplay)
{
    DeviceOnMesa d;
    ASSERT_NE(d.device, nullptr) << "no OpenGL ES 3 device on Mesa";
    // Declared after the device, so its GL calls find a current context both when the objects are
    // made and when they are deleted.
    ShellObjects shell;
    DisplaySurfaceDesc desc;
    desc.width = desc.height = kSize;

    // The engine's target over the shell's texture, without depth; the
    // system pair over the layer's renderbuffer.
    RenderSurfaceBase* color = IosPlayerCreateColorSurface(nullptr, true, shell.texture, 0, GL_RGBA8, desc);
    // With a null surface this call returns a new one, here the depth half of the pair, and the
    // test treats it as a placeholder without storage.
    RenderSurfaceBase* depth = IosPlayerDestroyRenderSurface(nullptr, false, desc);
    RenderSurfaceBase* systemColor = IosPlayerCreateColorSurface(nullptr, true, 0, shell.systemRB, GL_RGBA8, desc);
    RenderSurfaceBase* systemDepth = IosPlayerDestroyRenderSurface(nullptr, false, desc);
    ASSERT_NE(color, nullptr);
    ASSERT_NE(depth, nullptr);
    EXPECT_NE(color->textureID.m_ID, 0u) << "a texture-backed surface gets an id";
    ASSERT_NE(GetTextureRecord(color->textureID.m_ID), nullptr);
    // The id is the engine's own; the record behind it must lead to the shell's GL texture name.
    EXPECT_EQ(GetTextureRecord(color->textureID.m_ID)->name, shell.texture);
    EXPECT_EQ(systemColor->textureID.m_ID, 0u) << "a renderbuffer surface has no texture";
    EXPECT_EQ(depth->flags, 0x40u) << "no depth: a placeholder";
    EXPECT_EQ(depth->width, kSize);
    EXPECT_EQ(color->width, kSize);
    // Registration ties a colour and depth pair to a framebuffer the shell made. It comes before
    // the re-creation and the present, which are expected to find targetFB and systemFB through
    // these pairs.
    IosPlayerGlesRegisterFramebuffer(color, depth, shell.targetFB);
    IosPlayerGlesRegisterFramebuffer(systemColor, systemDepth, shell.systemFB);

    // Re-creation makes the pair's framebuffer the default one and the target.
    IosPlayerRecreateRenderingSurface(color, depth);
    GfxDeviceGLES& device = d.gles();
    EXPECT_EQ(device.GetDefaultFramebufferName(), shell.targetFB);
    EXPECT_EQ(IosGLESGetDefaultFramebuffer().framebuffer, shell.targetFB) << "the record is refilled from the device";
    ASSERT_NE(device.GetFramebufferCache(), nullptr);
    EXPECT_EQ(device.GetFramebufferCache()->GetActiveFramebuffer().name, shell.targetFB);
    // The screen size follows the surface that was made the rendering target.
    EXPECT_EQ(GetIosScreenState().screenWidth, kSize);
    // A target without surfaces is the back buffer: the same framebuffer.
    RenderTargetSetup none;
    // One colour slot with no surface in it, and no cubemap face selected, stands for the back
    // buffer.
    none.colorCount = 1;
    none.cubemapFace = -1;
    device.SetRenderTargets(&none);
    EXPECT_EQ(device.GetFramebufferCache()->GetActiveFramebuffer().name, shell.targetFB);

    const float cleared[4] = {0.2f, 0.4f, 0.6f, 1.0f};
    IosPlayerSetRenderTarget(color, depth);
    device.Clear(1, ColorRGBAf(cleared[0], cleared[1], cleared[2], cleared[3]), 1.0f, 0);
    // A difference of one is allowed for rounding when the float colour is stored in eight bits.
    EXPECT_LE(MaxDifference(ShellObjects::Read(shell.targetFB), cleared), 1) << "the clear went into the shell's framebuffer";

    // The source is the colour surface and the destination the system pair. The call also
    // publishes the source as the screen's back buffer texture and leaves the system framebuffer
    // active, as the checks below require.
    IosPlayerPresentDisplay(color, systemColor, systemDepth);
    const ScreenBackBufferTexture& published = IosPlayerGetScreenBackBufferTexture();
    EXPECT_NE(published.textureID, 0u);
    EXPECT_EQ(published.width, kSize);
    EXPECT_EQ(published.height, kSize);
    // The sign matters here: a positive 1/48 is expected, so a flipped image would fail this
    // check.
    EXPECT_FLOAT_EQ(published.texelHeight, 1.0f / kSize) << "GL textures run bottom-up";
    ASSERT_NE(GetTextureRecord(published.textureID), nullptr);
    EXPECT_EQ(GetTextureRecord(published.textureID)->name, shell.texture);
    EXPECT_LE(MaxDifference(ShellObjects::Read(shell.systemFB), cleared), 1) << "the present drew into the display";
    EXPECT_EQ(device.GetFramebufferCache()->GetActiveFramebuffer().name, shell.systemFB);

    // The surfaces go; the shell's objects stay the shell's.
    const uint32_t colorID = color->textureID.m_ID;
    // Destroying a surface drops the engine's records only. The texture record and the default
    // framebuffer go, while the four GL names must still exist.
    for (RenderSurfaceBase* s : {color, depth, systemColor, systemDepth})
        IosPlayerDestroyRenderSurfaceId(s);
    EXPECT_EQ(GetTextureRecord(colorID), nullptr);
    EXPECT_TRUE(glIsFramebuffer(shell.targetFB));
    EXPECT_TRUE(glIsFramebuffer(shell.systemFB));
    EXPECT_TRUE(glIsTexture(shell.texture));
    EXPECT_TRUE(glIsRenderbuffer(shell.systemRB));
    EXPECT_EQ(device.GetDefaultFramebufferName(), 0u) << "the default framebuffer went with its surfaces";
    // GL keeps an error until it is asked for, so this one query covers the calls above it.
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST(RenderSurfaceBridgeOnMesa, AReCreatedSurfaceForgetsItsOldFramebufferAndTexture)
{
    DeviceOnMesa d;
    ASSERT_NE(d.device, nullptr) << "no OpenGL ES 3 device on Mesa";
    // Two sets live at once, so the old and new framebuffer names differ and a stale one cannot
    // pass for the new one.
    ShellObjects first, second;
    DisplaySurfaceDesc desc;
    desc.width = desc.height = kSize;
    RenderSurfaceBase* color = IosPlayerCreateColorSurface(nullptr, true, first.texture, 0, GL_RGBA8, desc);
    RenderSurfaceBase* depth = IosPlayerDestroyRenderSurface(nullptr, false, desc);
    IosPlayerGlesRegisterFramebuffer(color, depth, first.targetFB);
    // Makes the first framebuffer the default, so that the later check for 0 shows it was really
    // dropped.
    IosPlayerRecreateRenderingSurface(color, depth);
    // Kept for the lookup after re-creation, when the surface's own id has already become 0.
    const uint32_t id = color->textureID.m_ID;

    // The shell rebuilt its objects: the same surface over a renderbuffer now.
    EXPECT_EQ(IosPlayerCreateColorSurface(color, true, 0, second.systemRB, GL_RGBA8, desc), color);
    EXPECT_EQ(color->textureID.m_ID, 0u);
    EXPECT_EQ(GetTextureRecord(id), nullptr) << "the old texture's record went";
    EXPECT_EQ(d.gles().GetDefaultFramebufferName(), 0u) << "the old framebuffer is not the default any more";
    // Re-creating the colour surface dropped its old framebuffer, so the pair is registered again
    // before it becomes the target.
    IosPlayerGlesRegisterFramebuffer(color, depth, second.systemFB);
    IosPlayerRecreateRenderingSurface(color, depth);
    EXPECT_EQ(d.gles().GetDefaultFramebufferName(), second.systemFB);
    EXPECT_TRUE(glIsFramebuffer(first.targetFB)) << "the shell deletes its own framebuffers";
    IosPlayerDestroyRenderSurfaceId(color);
    IosPlayerDestroyRenderSurfaceId(depth);
}

namespace
{
    // A double's surfaces: records of its own, far smaller than the device's.
    struct DoubleSurface
    {
        // The size is the only data a double has, and it is read through DoubleSize alone.
        int32_t width = kSize, height = kSize;
    };
    // Owns the doubles. Holding them by pointer keeps their addresses fixed while the vector
    // grows.
    std::vector<std::unique_ptr<DoubleSurface>> s_DoubleSurfaces;
    // The colour and depth surfaces last handed to DoubleDefault, which the test compares with the
    // ones it created.
    RenderSurfaceBase* s_DefaultPair[2] = {nullptr, nullptr};

    // An existing surface comes back unchanged; otherwise a new double is made. The returned
    // pointer serves only as a handle: nothing may read it as a RenderSurfaceBase, since a
    // DoubleSurface lies behind it.
    RenderSurfaceBase* MakeDoubleSurface(RenderSurfaceBase* existing, bool, uint32_t, uint32_t, uint32_t, const DisplaySurfaceDesc&)
    {
        if (existing != nullptr)
            return existing;
        s_DoubleSurfaces.push_back(std::make_unique<DoubleSurface>());
        return reinterpret_cast<RenderSurfaceBase*>(s_DoubleSurfaces.back().get());
    }
    RenderSurfaceBase* MakeDoubleDepth(RenderSurfaceBase* existing, bool isColor, const DisplaySurfaceDesc& desc)
    {
        return MakeDoubleSurface(existing, isColor, 0, 0, 0, desc);
    }
    void DoubleSize(const RenderSurfaceBase* surface, int32_t* width, int32_t* height)
    {
        // Turns the handle back into its real type before any field is read.
        const DoubleSurface* s = reinterpret_cast<const DoubleSurface*>(surface);
        *width = s->width;
        *height = s->height;
    }
    // The target and registration doubles do nothing, so no surface reaches the device through
    // them.
    void DoubleTarget(RenderSurfaceBase*, RenderSurfaceBase*) {}
    void DoubleRegister(RenderSurfaceBase*, RenderSurfaceBase*, uint32_t) {}
    void DoubleDefault(RenderSurfaceBase* color, RenderSurfaceBase* depth)
    {
        s_DefaultPair[0] = color;
        s_DefaultPair[1] = depth;
    }
}

TEST(RenderSurfaceBridgeOnMesa, ADoublesSurfacesAreNeverReadByTheDeviceWhenTheyBecomeTheDefault)
{
    DeviceOnMesa d;
    ASSERT_NE(d.device, nullptr) << "no OpenGL ES 3 device on Mesa";
    IosPlayerSurfaceCalls calls;
    calls.createColorSurface = &MakeDoubleSurface;
    calls.destroyRenderSurface = &MakeDoubleDepth;
    calls.registerFramebuffer = &DoubleRegister;
    calls.renderSurfaceSize = &DoubleSize;
    calls.setRenderTarget = &DoubleTarget;
    calls.setDefaultFramebuffer = &DoubleDefault;
    // The table is a local of this test, so the previous one is saved here and put back before the
    // table goes out of scope.
    const IosPlayerSurfaceCalls* previous = GetIosPlayerSurfaceCalls();
    SetIosPlayerSurfaceCalls(&calls);
    DisplaySurfaceDesc desc;
    RenderSurfaceBase* color = IosPlayerCreateColorSurface(nullptr, true, 0, 0, GL_RGBA8, desc);
    RenderSurfaceBase* depth = IosPlayerDestroyRenderSurface(nullptr, false, desc);
    // No GL framebuffer is made for 7; the double ignores the number, so any value would do.
    IosPlayerGlesRegisterFramebuffer(color, depth, 7);
    IosPlayerRecreateRenderingSurface(color, depth);
    SetIosPlayerSurfaceCalls(previous);
    EXPECT_EQ(s_DefaultPair[0], color);
    EXPECT_EQ(s_DefaultPair[1], depth);
    EXPECT_EQ(d.gles().GetDefaultFramebufferName(), 0u) << "the device kept its own default";
    // The description was given no size in this test, so the 48 comes from DoubleSize, which shows
    // that the bridge asks the table for the size.
    EXPECT_EQ(GetIosScreenState().screenWidth, kSize);
    // Frees the doubles, so neither surface may be used after this.
    s_DoubleSurfaces.clear();
}

TEST(RenderSurfaceBridge, ThePresentAsksTheScreenshotInterfaceAndRunsItsPendingCapture)
{
    // Stands in for the screenshot module. Capturing clears the pending flag, so one request leads
    // to one capture.
    struct PendingCapture : ICaptureScreenshot
    {
        bool pending = false;
        int captures = 0;
        bool IsCapturePending() override { return pending; }
        void Capture() override
        {
            ++captures;
            pending = false;
        }
    } capture;
    // The interface is a program-wide pointer and the capture object is a local, so the earlier
    // interface is restored at the end.
    ICaptureScreenshot* previous = GetCaptureScreenshotInterface();
    SetCaptureScreenshotInterface(&capture);
    EXPECT_FALSE(IosPlayerBeforePresent());
    // With nothing pending, the call after the present must not capture.
    IosPlayerAfterPresent();
    EXPECT_EQ(capture.captures, 0);
    capture.pending = true;
    // The question before the present only reports the request; the capture itself runs in the
    // call after it, which the count of 1 confirms.
    EXPECT_TRUE(IosPlayerBeforePresent());
    IosPlayerAfterPresent();
    EXPECT_EQ(capture.captures, 1);
    SetCaptureScreenshotInterface(nullptr);
    EXPECT_FALSE(IosPlayerBeforePresent()) << "no interface, no capture";
    SetCaptureScreenshotInterface(previous);
}

}  // namespace RenderSurfaceBridgeTestsFile
