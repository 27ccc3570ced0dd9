/*
 * Runs the iOS shell's display surfaces against the engine's Metal device and checks which
 * textures a frame is rendered into, when a drawable is taken, and on which command buffer it is
 * presented. The fixture builds the whole chain for a case: device, API choice, window content,
 * engine device, first surface. Tests then recreate a surface with chosen parameters, render one
 * clear into it, present, and read the result from the surface's fields and from a journal of
 * Metal calls. The journal, the validation errors, the screens and the engine's slots are global,
 * so SetUp resets them and TearDown takes everything apart in a fixed order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Tests/RecordingEngineCalls.h"
#include "Classes/Vezoz/DisplayManager.h"
#include "Classes/Vezoz/MetalHelper.h"
#include "Classes/VezozAppController.h"
#include "Platform/Metal/MetalObjects.h"
#include "Platform/Metal/MetalValidation.h"
#include "PlatformDependent/iPhonePlayer/DisplayBridge.h"
#include "PlatformDependent/iPhonePlayer/RenderSurfaceBridge.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "Runtime/Application/Player/Tests/PlayerTestSupport.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/PluginInterfaces.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalClasses.h"
#include "Runtime/GfxDevice/metal/MetalShell.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/ProcessExit.h"
#include "Runtime/Utilities/Argv.h"

// This file's own names: its test program compiles as one unit.
namespace MetalSurfaceTestsFile
{

namespace
{
    std::vector<int> s_Exits;
    // Installed by SetUp as the process exit function, so a requested exit leaves its status here
    // and the test program goes on.
    void RecordExit(int status) { s_Exits.push_back(status); }
}

// The application delegate with its window content on a 64 x 64 screen,
// choosing Metal on a stand-in device, and the engine's Metal device over
// it, answered by the shell as in the player. Every case ends with no
// validation error and no live stand-in object.
class MetalSurfaceTest : public ::testing::Test
{
protected:
    // Static because the device factory passed to the shell in StartMetal is a lambda without
    // captures. StartMetal creates the device and TearDown releases it.
    static inline mtl::Device* s_Device = nullptr;

    // The engine starts once for the suite; the graphics device and the shell's displays are made
    // anew by StartMetal.
    static void SetUpTestSuite() { ASSERT_TRUE(StartEngine(PlayerTestOptions())); }
    static void TearDownTestSuite() { StopEngine(); }

    void SetUp() override
    {
        // No -nographics while a case runs, since it needs a real graphics device. TearDown sets
        // the arguments again with that switch.
        static const char* const kArguments[] = {"player"};
        SetupArgv(1, kArguments);
        ResetRecordingEngineCalls();
        ResetDisplayTable();
        m_PreviousExit = SetProcessExitFunction(&RecordExit);
        // Landscape right, requested as the engine start does.
        GetIosScreenState() = IosScreenState();
        GetIosScreenState().orientationRequestPending = true;
        GetIosScreenState().requestedOrientation = 3;
        appshell::GetMainScreen() = appshell::Screen();
        // The tests count on this size: a render width of 32 differs from it and needs a target of
        // its own, while the drawable proxies stay 64 wide.
        appshell::GetMainScreen().SetBoundsSize({64, 64});
        appshell::GetMainScreen().SetAppliedOrientation(3);
        mtl::validation::Reset();
        // Starting from zero makes the count at the end of TearDown speak for this case alone.
        ASSERT_EQ(mtl::LiveObjectCount(), 0);
        mtl::journal::Clear();
        mtl::journal::SetEnabled(true);
        m_Pool.emplace();
        // The engine's own surface functions, over its Metal device.
        SetIosPlayerSurfaceCalls(nullptr);
    }

    void TearDown() override
    {
        // The displays give their engine surfaces back while the device lives.
        m_App.reset();
        // The application goes first, then the displays, then the engine's device, and the Metal
        // device last, so that each is released while what it was built on still exists.
        DisplayManager::Shutdown();
        // Null when StartMetal never ran or stopped at an assertion before making the device. The
        // global pointer is cleared before the deletion so that it never names a deleted device.
        if (m_Gfx != nullptr)
        {
            SetRealGfxDevice(nullptr);
            DeleteGfxDevice(m_Gfx);
            m_Gfx = nullptr;
        }
        IosShellReleaseRenderingAPI();
        SetMultisamplingAllowed(false);
        // The slot is emptied before the settings object is destroyed, for the same reason.
        SetManagerInSlot(kBuildSettingsSlot, nullptr);
        if (m_Settings != nullptr)
            DestroySingleObject(m_Settings);
        m_Settings = nullptr;
        SetMetalShellServices(nullptr);
        // The framework bundle is shared by the cases, so properties hidden by one would otherwise
        // still be missing in the next.
        mtl::Bundle::MetalFramework().SetMissingProperties({});
        if (s_Device != nullptr)
            s_Device->release();
        // Cleared because TearDown can run more than once in a test: the looping tests call it by
        // hand, and the test framework calls it again at the end.
        s_Device = nullptr;
        // Running work has to finish and the pool has to drain before the live objects are
        // counted, as autoreleased objects live until their pool goes.
        mtl::timeline::WaitUntilIdle();
        m_Pool.reset();
        mtl::journal::SetEnabled(false);
        mtl::journal::Clear();
        std::string errors;
        // The messages are joined so that a failing count also prints what the validation objected
        // to.
        for (const std::string& e : mtl::validation::Errors())
            errors += e + "\n";
        EXPECT_EQ(mtl::validation::ErrorCount(), 0) << errors;
        EXPECT_EQ(mtl::LiveObjectCount(), 0);
        ResetRecordingEngineCalls();
        appshell::RemoveScreensForTests();
        SetProcessExitFunction(m_PreviousExit);
        static const char* const kArguments[] = {"player", "-nographics"};
        SetupArgv(2, kArguments);
    }

    // Reads the surface from the display at each call, so a test asks again after recreating it.
    static VezozDisplaySurfaceMTL* Main() { return IosShellMainDisplay()->surfaceMTL(); }
    static DisplayConnection& MainDisplay() { return *IosShellMainDisplay(); }

    // A side of -1 requests no render size of its own, and the engine then needs no separate
    // target. With 32 on the 64-wide screen it gets one.
    static RenderingSurfaceParams Params(int samples, int width = -1, int height = -1)
    {
        RenderingSurfaceParams p;
        p.msaaSampleCount = samples;
        p.renderWidth = width;
        p.renderHeight = height;
        return p;
    }

    // Launches, chooses Metal through the build's API list, makes the
    // engine's Metal device and tells the shell graphics are ready: the main
    // display's first surface.
    void StartMetal(const mtl::DeviceConfig& config = mtl::DeviceConfig())
    {
        // The order matters: the device must exist before the factory hands it out, and the
        // settings must be in their slot before selectRenderingAPI picks from their list. The
        // engine's device comes after that choice, and callbackGfxInited last, because it builds
        // the surface with that device.
        s_Device = mtl::Device::Create(config);
        m_Settings = CreateObjectOfType<BuildSettings>(kMemManager);
        m_Settings->m_GraphicsAPIs = {16, 11};
        SetManagerInSlot(kBuildSettingsSlot, m_Settings);
        IosShellSetMetalDeviceFactory([] { return (void*)s_Device; });
        IosShellInitTrampoline();
        m_App = std::make_unique<VezozAppController>();
        m_App->createWindowContent();
        m_App->selectRenderingAPI();
        ASSERT_EQ(VezozSelectedRenderingAPI(), apiMetal);
        m_Gfx = static_cast<GfxDeviceMetal*>(CreateGfxDeviceMetal());
        ASSERT_NE(m_Gfx, nullptr);
        SetRealGfxDevice(m_Gfx);
        ASSERT_NE(Main(), nullptr) << "the device's creation made the main display's record";
        m_App->callbackGfxInited();
    }

    // One clear of the engine's buffers of a display.
    void RenderInto(const VezozDisplaySurfaceBase* s)
    {
        // Setting the target and clearing opens one render encoder, and ending the pass closes it.
        // The journal thus shows a single pass for the engine's rendering, and a present that
        // copies can open an encoder of its own.
        IosPlayerSetRenderTarget(s->engineColorBuffer, s->engineDepthBuffer);
        m_Gfx->Clear(1, ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f), 1.0f, 0);
        m_Gfx->EndCurrentRenderPass(false);
    }

    // Picks the entries of one call, in recorded order, comparing the text because the names are C
    // strings. Callers clear the journal beforehand so that the number found covers only the step
    // under test.
    static std::vector<mtl::journal::Entry> Journal(const char* call)
    {
        std::vector<mtl::journal::Entry> found;
        for (mtl::journal::Entry& e : mtl::journal::Entries())
            if (std::strcmp(e.call, call) == 0)
                found.push_back(std::move(e));
        return found;
    }

    // Works on its own copy of the parameters; a null change returns them as they came. A plain
    // function pointer is enough, since the changes in the case table are lambdas without
    // captures.
    static RenderingSurfaceParams With(RenderingSurfaceParams p, void (*change)(RenderingSurfaceParams&))
    {
        if (change != nullptr)
            change(p);
        return p;
    }

    // Optional, so that SetUp and TearDown decide when the pool opens and drains instead of the
    // fixture's construction and destruction.
    std::optional<mtl::AutoreleasePool> m_Pool;
    std::unique_ptr<VezozAppController> m_App;
    // Owned by the fixture though it is a raw pointer: TearDown gives it to DeleteGfxDevice.
    GfxDeviceMetal* m_Gfx = nullptr;
    ProcessExitFunction m_PreviousExit = nullptr;
    BuildSettings* m_Settings = nullptr;
};

// The errors logged while it lives.
class LoggedErrors
{
public:
    // The log holds this object's address, so the destructor must unregister the same function and
    // address pair before m_Texts goes.
    LoggedErrors() { RegisterLogCallback(&Capture, this); }
    ~LoggedErrors() { UnregisterLogCallback(&Capture, this); }
    // Compares whole messages; a text that is only part of a logged message is not found.
    bool Has(const std::string& text) const { return std::find(m_Texts.begin(), m_Texts.end(), text) != m_Texts.end(); }

private:
    // A static function, so the instance arrives as self. It keeps the message of each entry it is
    // given, whatever its LogType.
    static void Capture(void* self, const LogEntry& entry, LogType, bool)
    {
        static_cast<LoggedErrors*>(self)->m_Texts.push_back(entry.message);
    }
    std::vector<std::string> m_Texts;
};

// With 1 sample and width -1 the engine draws straight into the drawable, and present adds no
// encoder. With width 32 it draws into targetColorRT, and present has to copy that into the
// drawable. With 4 samples it draws into targetAAColorRT, which at width -1 resolves into the
// drawable's texture.
TEST_F(MetalSurfaceTest, TheEngineRendersIntoTheDrawableOrItsTargetAndPresentCopiesOnlyFromATarget)
{
    const struct
    {
        int samples, renderWidth;
        bool target, multisample;
    } cases[] = {
        {1, -1, false, false},
        {4, -1, false, true},
        {1, 32, true, false},
        {4, 32, true, true},
    };
    StartMetal();
    PluginInterfaces* registry = GetPluginInterfaces();
    ASSERT_NE(registry, nullptr);
    auto* plugin = static_cast<MetalPluginInterface*>(registry->GetInterfaceSplit(kMetalPluginInterfaceHigh, kMetalPluginInterfaceLow));
    ASSERT_NE(plugin, nullptr);
    // The shell's two queue queries answer with the main display's queues. Rendering and
    // presenting use different queues, which the last check holds.
    EXPECT_EQ(IosShellMainCommandQueue(), Main()->commandQueue);
    EXPECT_EQ(IosShellMainDrawableCommandQueue(), Main()->drawableCommandQueue);
    EXPECT_NE(Main()->commandQueue, nullptr);
    EXPECT_NE(Main()->drawableCommandQueue, Main()->commandQueue);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.samples << " samples, width " << c.renderWidth);
        MainDisplay().recreateSurface(Params(c.samples, c.renderWidth, c.renderWidth));
        VezozDisplaySurfaceMTL* s = Main();
        EXPECT_EQ(s->targetColorRT != nullptr, c.target);
        EXPECT_EQ(s->targetAAColorRT != nullptr, c.multisample);
        for (mtl::Texture* proxy : s->drawableProxy)
        {
            ASSERT_NE(proxy, nullptr);
            EXPECT_EQ(proxy->label(), "DrawableProxy");
            // The call answers with the state from before it, so this reads what the surface had
            // set on the proxy.
            EXPECT_EQ(proxy->setPurgeableState(1), 4u) << "a proxy's contents may go";
            EXPECT_EQ(proxy->width(), 64u);
        }
        // Until a real drawable is taken, the first proxy takes its place as the surface's
        // texture.
        EXPECT_EQ(s->drawableTexture, s->drawableProxy[0]);
        EXPECT_EQ(s->layer->pixelFormat(), 80u);
        EXPECT_TRUE(s->layer->drawsAsynchronously());
        EXPECT_FALSE(s->layer->presentsWithTransaction());
        if (s->targetColorRT != nullptr)
        {
            EXPECT_EQ(s->targetColorRT->label(), "targetColorRT");
        }
        if (s->targetAAColorRT != nullptr)
        {
            EXPECT_EQ(s->targetAAColorRT->label(), "targetAAColorRT");
            EXPECT_EQ(s->targetAAColorRT->sampleCount(), 4u);
        }

        mtl::journal::Clear();
        // Compared as a difference, so frames a layer presented in earlier cases do not matter.
        const int presentedBefore = s->layer->framesPresented();
        RenderInto(s);
        std::vector<mtl::journal::Entry> passes = Journal("renderCommandEncoderWithDescriptor:");
        ASSERT_EQ(passes.size(), 1u);
        const mtl::RenderPassColorAttachmentDescriptor& attachment = passes[0].pass.colorAttachments[0];
        if (c.target)
        {
            EXPECT_EQ(s->drawable, nullptr) << "rendering into the target takes no drawable";
            EXPECT_EQ(attachment.texture, c.multisample ? s->targetAAColorRT : s->targetColorRT);
        }
        else
        {
            ASSERT_NE(s->drawable, nullptr) << "the first use takes the layer's drawable";
            EXPECT_EQ(s->drawableTexture, s->drawable->texture());
            EXPECT_EQ(attachment.texture, c.multisample ? s->targetAAColorRT : s->drawableTexture);
            EXPECT_EQ(attachment.resolveTexture, c.multisample ? s->drawableTexture : nullptr);
            // A plug-in's queries of the back buffer see the drawable.
            void* seen = c.multisample ? plugin->ResolveTextureFromRenderSurface(s->engineColorBuffer)
                                       : plugin->TextureFromRenderSurface(s->engineColorBuffer);
            EXPECT_EQ(seen, s->drawableTexture);
        }

        // The device's present: the shell presents, the frame is committed,
        // the displays' frames end and start again.
        mtl::journal::Clear();
        m_Gfx->PresentFrame();
        const std::vector<mtl::journal::Entry> entries = mtl::journal::Entries();
        // The size of the list means no present was found yet. The loop stops at the first
        // presentDrawable: and counts the encoders opened before it, render or blit, because
        // either kind can do the copy. For width -1 the count must be 0, for width 32 at least 1.
        size_t present = entries.size(), copies = 0;
        for (size_t i = 0; i < entries.size() && present == entries.size(); ++i)
        {
            if (std::strcmp(entries[i].call, "presentDrawable:") == 0)
                present = i;
            else if (std::strcmp(entries[i].call, "renderCommandEncoderWithDescriptor:") == 0 ||
                     std::strcmp(entries[i].call, "blitCommandEncoder") == 0)
                ++copies;
        }
        ASSERT_LT(present, entries.size()) << "the drawable is presented";
        EXPECT_EQ(copies > 0, c.target) << "only a target is copied into the drawable";
        bool committed = false;
        // The search starts after the present and compares the command buffer, so a commit made
        // earlier or on another buffer does not count.
        for (size_t i = present + 1; i < entries.size(); ++i)
            committed = committed || (std::strcmp(entries[i].call, "commit") == 0 && entries[i].commandBuffer == entries[present].commandBuffer);
        EXPECT_TRUE(committed) << "on the frame's command buffer";
        // Frames are presented as the timeline runs, so the layer's count is read only once it is
        // idle.
        mtl::timeline::WaitUntilIdle();
        EXPECT_EQ(s->layer->framesPresented(), presentedBefore + 1);
        EXPECT_EQ(s->drawable, nullptr) << "the frame's end dropped it";
        EXPECT_EQ(s->drawableTexture, s->drawableProxy[0]);
    }
}

// Each case asks for one departure from the plain surface and checks the fields it should change
// as well as those it should not. Without wide colour support the format stays 80, or 81 when sRGB
// is requested too. A request for 3 samples gives textures with 4.
TEST_F(MetalSurfaceTest, FormatsSamplesStorageAndDepthFollowTheRequestAndTheDevice)
{
    const struct
    {
        const char* what;
        void (*change)(RenderingSurfaceParams&);
        uint32_t colorFormat;
        uint32_t samples; // of the multisample colour, depth and stencil textures; 0: single-sample
        bool memorylessDepth, depthTextures, framebufferOnly;
    } cases[] = {
        {"plain", nullptr, 80, 0, false, true, false},
        {"wide colour without device support", [](RenderingSurfaceParams& p) { p.wideColor = 1; }, 80, 0, false, true, false},
        {"wide sRGB without device support", [](RenderingSurfaceParams& p) { p.wideColor = p.srgb = 1; }, 81, 0, false, true, false},
        {"an unsupported count of 3", [](RenderingSurfaceParams& p) { p.msaaSampleCount = 3; }, 80, 4, false, true, false},
        {"memoryless depth", [](RenderingSurfaceParams& p) { p.metalMemorylessDepth = 1; }, 80, 0, true, true, false},
        {"no depth and stencil", [](RenderingSurfaceParams& p) { p.disableDepthAndStencil = 1; }, 80, 0, false, false, false},
        {"framebuffer only", [](RenderingSurfaceParams& p) { p.metalFramebufferOnly = 1; }, 80, 0, false, true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        StartMetal();
        // Between frames the surface holds no drawable texture, so its
        // system part is built again with the request's format.
        IosShellEndFrameRendering();
        MainDisplay().recreateSurface(With(Params(1), c.change));
        VezozDisplaySurfaceMTL* s = Main();
        EXPECT_EQ(s->colorFormat, c.colorFormat);
        EXPECT_EQ(s->layer->pixelFormat(), c.colorFormat);
        EXPECT_EQ(s->drawableProxy[0]->pixelFormat(), c.colorFormat);
        EXPECT_EQ(s->layer->framebufferOnly(), c.framebufferOnly);
        EXPECT_EQ(s->targetAAColorRT != nullptr, c.samples != 0);
        // These two must hold before going on, because the checks below dereference both textures
        // whenever the case expects them.
        ASSERT_EQ(s->depthRB != nullptr, c.depthTextures);
        ASSERT_EQ(s->stencilRB != nullptr, c.depthTextures);
        // A surface may lack some of these textures, so null ones are skipped. The plain case
        // checks depth and stencil with 1 sample; the request for 3 samples checks all three with
        // 4.
        for (mtl::Texture* t : {s->targetAAColorRT, s->depthRB, s->stencilRB})
        {
            if (t == nullptr)
                continue;
            EXPECT_EQ(t->sampleCount(), c.samples != 0 ? c.samples : 1u);
            EXPECT_EQ(t->textureType(), c.samples != 0 ? mtl::TextureType2DMultisample : mtl::TextureType2D);
        }
        // The engine still gets a depth surface of full width when depth is disabled; only the
        // texture behind it is absent.
        auto* engineDepth = static_cast<RenderSurfaceMetal*>(s->engineDepthBuffer);
        ASSERT_NE(engineDepth, nullptr);
        EXPECT_EQ(engineDepth->width, 64);
        if (c.depthTextures)
        {
            EXPECT_EQ(s->depthRB->storageMode() == mtl::StorageModeMemoryless, c.memorylessDepth);
            EXPECT_NE(s->stencilRB->storageMode(), mtl::StorageModeMemoryless) << "never the stencil texture";
            EXPECT_EQ(engineDepth->texture, s->depthRB);
            EXPECT_EQ(engineDepth->stencilTexture, s->stencilRB);
        }
        else
        {
            EXPECT_EQ(engineDepth->texture, nullptr) << "a depth surface without storage";
        }
        // Rebuilds everything for the next case, so the validation and live object checks run per
        // case too. After the last one the framework's own TearDown meets a fixture without a
        // device, which its null checks allow.
        TearDown();
        SetUp();
    }
}

TEST_F(MetalSurfaceTest, AFrameThatNeverRendersToADisplayTakesNoDrawableAndPresentsNothing)
{
    StartMetal();
    MainDisplay().recreateSurface(Params(1));
    appshell::Screen second;
    second.SetBoundsSize({32, 16});
    appshell::AddScreenForTests(&second);
    int32_t width = 0, height = 0;
    IosShellDisplaySystemSize(&second, &width, &height);
    VezozDisplaySurfaceMTL* other = DisplayManager::Instance()->display(&second)->surfaceMTL();
    VezozDisplaySurfaceMTL* s = Main();
    // The frame renders, but only to the other display.
    RenderInto(other);
    // Shows that the engine did start work in this frame, so the missing drawable below comes from
    // the main display not being rendered to, and not from an empty frame.
    ASSERT_NE(VezozCurrentMTLCommandBuffer(), nullptr);
    mtl::journal::Clear();
    MainDisplay().present();
    EXPECT_EQ(s->drawable, nullptr);
    EXPECT_TRUE(Journal("presentDrawable:").empty());
    // Commits the engine's work for the other display, so that the wait covers it and the main
    // layer's count of 0 is final.
    m_Gfx->Flush();
    mtl::timeline::WaitUntilIdle();
    EXPECT_EQ(s->layer->framesPresented(), 0);
    EXPECT_EQ(s->drawableTexture, s->drawableProxy[0]);
    // From frame end until the next frame start the surface has no texture at all. PresentFrame in
    // the first test also starts the next frame, which is why the proxy is back there.
    IosShellEndFrameRendering();
    EXPECT_EQ(s->drawableTexture, nullptr) << "frame end clears the texture all the same";
}

// Runs two frames on the second screen: one ended too early, with the engine's command buffer
// still open, and one in the proper order. Both are presented, so its layer ends with 2 frames and
// the main one with 0.
TEST_F(MetalSurfaceTest, ASecondaryDisplayPresentsOnACommandBufferOfItsOwnCommittedAtFrameEnd)
{
    StartMetal();
    MainDisplay().recreateSurface(Params(1));
    appshell::Screen second;
    second.SetBoundsSize({32, 16});
    appshell::AddScreenForTests(&second);
    int32_t width = 0, height = 0;
    IosShellDisplaySystemSize(&second, &width, &height);
    EXPECT_EQ(width, 32);
    DisplayConnection* connection = DisplayManager::Instance()->display(&second);
    ASSERT_NE(connection, nullptr);
    VezozDisplaySurfaceMTL* s = connection->surfaceMTL();
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->layer, nullptr);
    EXPECT_NE(s->layer, Main()->layer);
    EXPECT_NE(s->drawableCommandQueue, s->commandQueue);

    RenderInto(s);
    ASSERT_NE(s->drawable, nullptr);
    mtl::journal::Clear();
    // Puts the present on a new command buffer of the drawable queue and leaves it with the
    // surface until frame end. The serial numbers below prove that the present went there and not
    // onto the engine's buffer.
    PresentSecondaryMTL(s);
    ASSERT_NE(s->presentCommandBuffer, nullptr);
    EXPECT_EQ(s->presentCommandBuffer->commandQueue(), s->drawableCommandQueue);
    const std::vector<mtl::journal::Entry> presents = Journal("presentDrawable:");
    ASSERT_EQ(presents.size(), 1u);
    EXPECT_EQ(presents[0].commandBuffer, s->presentCommandBuffer->serial());
    EXPECT_NE(presents[0].commandBuffer, VezozCurrentMTLCommandBuffer()->serial());
    {
        // Ending the frame before the engine's command buffer went is a
        // programming error; the present still goes.
        LoggedErrors errors;
        mtl::CommandBuffer* present = s->presentCommandBuffer;
        // Frame end drops the surface's pointer to this buffer, so a reference of the test's own
        // keeps it alive for reading its status afterwards.
        present->retain();
        IosShellEndFrameRendering();
        EXPECT_TRUE(errors.Has("VezozCurrentMTLCommandBuffer() == nil"));
        EXPECT_NE(present->status(), mtl::CommandBufferStatusNotEnqueued);
        present->release();
    }
    EXPECT_EQ(s->presentCommandBuffer, nullptr);
    // The first frame's engine buffer is still open. It is committed and finished before a new
    // frame starts, so that the second round begins clean.
    m_Gfx->Flush();
    mtl::timeline::WaitUntilIdle();
    IosShellStartFrameRendering();

    // In the device's order: present, commit, then frame end.
    RenderInto(s);
    PresentSecondaryMTL(s);
    // After this commit the engine has no current command buffer, which is the state frame end
    // checks for.
    m_Gfx->Flush();
    {
        // A fresh listener, so the error from the first round cannot be found here.
        LoggedErrors errors;
        IosShellEndFrameRendering();
        EXPECT_FALSE(errors.Has("VezozCurrentMTLCommandBuffer() == nil"));
    }
    mtl::timeline::WaitUntilIdle();
    EXPECT_EQ(s->layer->framesPresented(), 2);
    EXPECT_EQ(Main()->layer->framesPresented(), 0) << "the main display rendered nothing";
}

TEST_F(MetalSurfaceTest, TheHeapDescriptorGetsSettersOnlyForThePropertiesItsClassLacks)
{
    const struct
    {
        std::vector<std::string> missing;
        std::vector<std::string> installed;
    } cases[] = {
        {{}, {}},
        {{"MTLHeapDescriptor.storageMode"}, {"MTLHeapDescriptor.setStorageMode:"}},
        {{"MTLHeapDescriptor.storageMode", "MTLHeapDescriptor.size"},
         {"MTLHeapDescriptor.setStorageMode:", "MTLHeapDescriptor.setSize:"}},
    };
    mtl::Bundle& bundle = mtl::Bundle::MetalFramework();
    for (const auto& c : cases)
    {
        // Has to come before StartMetal, because the patch looks at the class while the engine's
        // device is being created.
        bundle.SetMissingProperties(c.missing);
        StartMetal(); // the device's creation applies the patch
        // The whole list is compared, order included: with only storageMode missing, a setter for
        // size would fail the case.
        EXPECT_EQ(bundle.addedMethods(), c.installed);
        const mtl::Class* heap = bundle.classNamed("MTLHeapDescriptor");
        // Both setters must answer in each case, whether the class had them or the patch added
        // them.
        EXPECT_TRUE(bundle.classRespondsToSelector(heap, "setStorageMode:"));
        EXPECT_TRUE(bundle.classRespondsToSelector(heap, "setSize:"));
        // A second run finds the setters in place and must leave the list as it was.
        IosShellPatchMetalHeapDescriptor();
        EXPECT_EQ(bundle.addedMethods(), c.installed) << "nothing twice";
        TearDown();
        SetUp();
    }
}

} // namespace MetalSurfaceTestsFile
