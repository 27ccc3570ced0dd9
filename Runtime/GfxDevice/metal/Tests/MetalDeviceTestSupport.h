/*
 * The shell services and the log hook capture nothing, so they reach the running test through the
 * globals g_Shell and s_Lines. MetalDeviceTest points g_Shell at its own shell, creates a device
 * and queue there, and then builds the graphics device, which asks the services for them. Textures
 * and surfaces made by the helpers belong to the fixture and stay valid until TearDown. Results
 * are read back from the journal, where the calls of an encoder appear once it has ended. TearDown
 * undoes this in a fixed order, so that the final object count is meaningful.
 */
#pragma once

// A Metal device over a configured stand-in device, with a test shell that
// answers the device's questions. Every test ends with no validation error of
// the stand-in and no live stand-in object once the device is gone.

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Metal/MetalObjects.h"
#include "Platform/Metal/MetalValidation.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalShell.h"
#include "Runtime/Logging/LogSystem.h"

namespace metaltest
{
    struct TestShell
    {
        mtl::Device* device = nullptr;
        mtl::CommandQueue* queue = nullptr;
        int32_t physicalMB = 2048;
        RenderSurfaceBase* color = nullptr;
        RenderSurfaceBase* depth = nullptr;
        int presents = 0;
        // What nextDrawable answers, and how often it was asked.
        mtl::Texture* drawable = nullptr;
        int drawablesTaken = 0;
    };
    // Set at the end of SetUp and cleared near the end of TearDown. The services dereference it
    // without a check, so they may run only between those two points.
    inline TestShell* g_Shell = nullptr;

    // The lambdas read g_Shell when they are called, not when they are installed. A test can
    // therefore change physicalMB or the drawable later, and the next call answers with the new
    // value.
    inline MetalShellServices TestShellServices()
    {
        MetalShellServices s;
        s.initMainDisplayRendering = [] {};
        s.metalDevice = [] { return g_Shell->device; };
        s.mainSurfaceCommandQueue = [] { return g_Shell->queue; };
        s.physicalMemoryMB = [] { return g_Shell->physicalMB; };
        s.mainColorSurface = [] { return g_Shell->color; };
        s.mainDepthSurface = [] { return g_Shell->depth; };
        s.present = [] { ++g_Shell->presents; };
        s.nextDrawable = [](void*) {
            // Counted even when the answer is null, so a test can tell a refused drawable from one
            // that was never asked for.
            ++g_Shell->drawablesTaken;
            return g_Shell->drawable;
        };
        return s;
    }

    // Every console and log line written while it lives.
    struct LogLines
    {
        // One slot for the whole process, so only one capture may live at a time: a second would
        // take over the lines, and its destructor would end the capture for both.
        static inline std::vector<std::string>* s_Lines = nullptr;
        std::vector<std::string> lines;
        LogLines()
        {
            // The target is set before the hook goes in, because Hook uses it unchecked. The
            // destructor removes them in the opposite order for the same reason.
            s_Lines = &lines;
            SetLogOutputHook(&Hook);
        }
        ~LogLines()
        {
            SetLogOutputHook(nullptr);
            s_Lines = nullptr;
        }
        static bool Hook(int, const char* format, va_list args)
        {
            // Longer text is cut to 1023 characters, and the searches below see only the cut text.
            char text[1024];
            std::vsnprintf(text, sizeof(text), format, args);
            s_Lines->push_back(text);
            return false;
        }
        // The whole line must match, including a trailing newline if the message was written with
        // one.
        bool Has(const std::string& line) const
        {
            for (const std::string& l : lines)
                if (l == line)
                    return true;
            return false;
        }
        bool HasPrefix(const std::string& prefix) const
        {
            for (const std::string& l : lines)
                if (l.rfind(prefix, 0) == 0)
                    return true;
            return false;
        }
        bool HasText(const std::string& part) const { return Count(part) > 0; }
        // The lines that hold the text.
        int Count(const std::string& part) const
        {
            // Counts lines, not occurrences: a line that holds the text twice adds one.
            int n = 0;
            for (const std::string& l : lines)
                n += l.find(part) != std::string::npos ? 1 : 0;
            return n;
        }
    };
    using ConsoleCapture = LogLines;

    inline std::vector<mtl::journal::Entry> JournalOf(const char* call)
    {
        std::vector<mtl::journal::Entry> found;
        for (mtl::journal::Entry& e : mtl::journal::Entries())
            if (std::strcmp(e.call, call) == 0)
                found.push_back(std::move(e));
        return found;
    }

    // The render passes begun, with their descriptors.
    inline std::vector<mtl::journal::Entry> RenderPasses()
    {
        return JournalOf("renderCommandEncoderWithDescriptor:");
    }

    // The calls of the encoders ended so far with the given selector.
    inline std::vector<mtl::RecordedCall> EncodedCalls(const char* selector)
    {
        // Recorded calls hang on the endEncoding entry, so an encoder that is still open adds
        // nothing. The result is ordered by the end of the encoders, then by call.
        std::vector<mtl::RecordedCall> found;
        for (const mtl::journal::Entry& e : JournalOf("endEncoding"))
            for (const mtl::RecordedCall& c : e.calls)
                if (std::strcmp(c.selector, selector) == 0)
                    found.push_back(c);
        return found;
    }

    class MetalDeviceTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            mtl::validation::Reset();
            // A leak from an earlier test stops this one here. GoogleTest still runs TearDown
            // after that, which copes because gfx and the shell pointers are null and nothing is
            // owned yet.
            ASSERT_EQ(mtl::LiveObjectCount(), 0);
            mtl::journal::Clear();
            mtl::journal::SetEnabled(true);
            m_Pool.emplace();
            g_Shell = &shell;
        }

        void TearDown() override
        {
            // The device goes before the textures its surfaces point to, and those go before the
            // shell's queue and device.
            DestroyDevice();
            for (mtl::Object* o : m_Owned)
                o->release();
            m_Owned.clear();
            ReleaseShellDevice();
            shell = TestShell();
            SetMetalShellServices(nullptr);
            // The hold is lifted before the wait for idle, in case a test left the timeline held.
            mtl::timeline::SetHeld(false);
            mtl::timeline::WaitUntilIdle();
            // Autoreleased objects live until the pool drains, so this has to come before the live
            // objects are counted.
            m_Pool.reset();
            mtl::journal::SetEnabled(false);
            mtl::journal::Clear();
            g_Shell = nullptr;
            // Checked after the teardown steps, so that errors raised by destroying the device
            // count too.
            EXPECT_EQ(mtl::validation::ErrorCount(), 0) << Errors();
            EXPECT_EQ(mtl::LiveObjectCount(), 0);
        }

        static std::string Errors()
        {
            std::string all;
            for (const std::string& e : mtl::validation::Errors())
                all += e + "\n";
            return all;
        }

        // The stand-in device and queue the shell answers with.
        void MakeShellDevice(const mtl::DeviceConfig& config = mtl::DeviceConfig())
        {
            // Overwrites the pointers without releasing them, so a second configuration in one
            // test needs ReleaseShellDevice first.
            shell.device = mtl::Device::Create(config);
            shell.queue = shell.device->newCommandQueue();
            MetalShellServices services = TestShellServices();
            SetMetalShellServices(&services);
        }

        GfxDeviceMetal& MakeDevice(const mtl::DeviceConfig& config = mtl::DeviceConfig())
        {
            MakeShellDevice(config);
            gfx = static_cast<GfxDeviceMetal*>(CreateGfxDeviceMetal());
            EXPECT_NE(gfx, nullptr);
            // The shell's surface calls reach the real device.
            SetRealGfxDevice(gfx);
            return *gfx;
        }

        // The device, then the shell's device and queue, so that a case can
        // start again on another configuration.
        void ReleaseShellDevice()
        {
            // Does nothing if the device is already gone, as in TearDown. With the null checks
            // below, this makes a repeated call harmless.
            DestroyDevice();
            if (shell.queue != nullptr)
                shell.queue->release();
            if (shell.device != nullptr)
                shell.device->release();
            shell.queue = nullptr;
            shell.device = nullptr;
        }

        void DestroyDevice()
        {
            if (gfx != nullptr)
            {
                // Unregistered before it is deleted, so that surface calls cannot reach a dead
                // device.
                SetRealGfxDevice(nullptr);
                DeleteGfxDevice(gfx);
            }
            gfx = nullptr;
        }

        mtl::Texture* MakeTexture(uint32_t width, uint32_t height, mtl::PixelFormat format, uint32_t samples = 1,
                                  mtl::StorageMode mode = mtl::StorageModePrivate, mtl::TextureType type = mtl::TextureType2D,
                                  uint32_t levels = 1)
        {
            mtl::TextureDescriptor d;
            // More than one sample overrides the type argument.
            d.textureType = samples > 1 ? mtl::TextureType2DMultisample : type;
            d.width = width;
            d.height = height;
            d.pixelFormat = format;
            d.sampleCount = samples;
            d.storageMode = mode;
            d.mipmapLevelCount = levels;
            d.arrayLength = 1;
            d.usage = mtl::TextureUsageRenderTarget | mtl::TextureUsageShaderRead;
            mtl::Texture* t = shell.device->newTextureWithDescriptor(d);
            EXPECT_NE(t, nullptr);
            // The fixture keeps the reference that the new call returned and drops it in TearDown,
            // so callers must not release the texture.
            m_Owned.push_back(t);
            return t;
        }

        RenderSurfaceMetal& MakeSurface(bool color, uint16_t width, uint16_t height)
        {
            m_Surfaces.emplace_back();
            RenderSurfaceMetal& s = m_Surfaces.back();
            // Fields not set below read as zero. The texture pointers stay null until MakeColor,
            // MakeDepth or the test fills them in.
            std::memset(static_cast<void*>(&s), 0, sizeof(s));
            s.width = width;
            s.height = height;
            s.samples = 1;
            s.mipCount = 1;
            s.dim = 2;
            s.colorSurface = color ? 1 : 0;
            return s;
        }

        RenderSurfaceMetal& MakeColor(uint16_t width = 64, uint16_t height = 32)
        {
            RenderSurfaceMetal& s = MakeSurface(true, width, height);
            s.texture = MakeTexture(width, height, mtl::PixelFormatRGBA8Unorm);
            return s;
        }

        RenderSurfaceMetal& MakeDepth(uint16_t width = 64, uint16_t height = 32, bool stencil = false)
        {
            RenderSurfaceMetal& s = MakeSurface(false, width, height);
            s.texture = MakeTexture(width, height, mtl::PixelFormatDepth32Float);
            // Stencil is a second texture of its own format beside the depth texture, not a
            // combined format.
            if (stencil)
                s.stencilTexture = MakeTexture(width, height, mtl::PixelFormatStencil8);
            return s;
        }

        // One colour target is always counted; depth may be null for a pass without a depth
        // texture.
        static RenderTargetSetup Targets(RenderSurfaceBase* color, RenderSurfaceBase* depth)
        {
            RenderTargetSetup setup;
            setup.colorCount = 1;
            setup.color[0] = color;
            setup.depth = depth;
            return setup;
        }

        TestShell shell;
        GfxDeviceMetal* gfx = nullptr;

    private:
        // Optional so that TearDown can drain it at a chosen moment instead of when the fixture is
        // destroyed.
        std::optional<mtl::AutoreleasePool> m_Pool;
        std::vector<mtl::Object*> m_Owned;
        // A deque, because adding a surface must not move the earlier ones: tests hold references
        // to them.
        std::deque<RenderSurfaceMetal> m_Surfaces;
    };
}
