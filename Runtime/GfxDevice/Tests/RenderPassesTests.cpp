/*
 * Runs render passes against a device that records its calls, and compares what arrives there with
 * what the pass asked for. A test fills a RenderPassSetup with attachments and with subpasses that
 * name them by index, begins the pass, steps through the subpasses and ends it. Begin works out
 * load and store actions for the subpasses and keeps them in the device's pass state, which the
 * later steps read. Refusals are reported through the log, so GfxLogCapture lets the tests compare
 * exact messages.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/RenderPasses.h"
#include "Runtime/GfxDevice/Tests/GfxLogCapture.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Math/Color.h"

// This file's own names: its test program compiles as one unit.
namespace RenderPassesTestsFile
{

namespace
{
    // Keeps what the base hands the device: each render-target setup and clear.
    class PassDevice : public RecordingGfxDevice
    {
    public:
        struct ClearCall
        {
            uint32_t flags;
            ColorRGBAf color;
            float depth;
            uint32_t stencil;
        };
        std::vector<RenderTargetSetup> targets;
        std::vector<ClearCall> clears;

        void SetRenderTargets(const RenderTargetSetup* setup) override
        {
            // Stored by value, so a test can read the setup after the call that passed it has
            // returned.
            targets.push_back(*setup);
            RecordingGfxDevice::SetRenderTargets(setup);
        }
        void Clear(uint32_t flags, const ColorRGBAf& color, float depth, uint32_t stencil) override
        {
            clears.push_back(ClearCall{flags, color, depth, stencil});
        }
    };

    RenderSurfaceBase Surface(bool color, uint16_t width, uint16_t height, uint8_t samples = 1)
    {
        // The braces initialise the members that are not set below. The resolve test depends on
        // this: its noTarget surface counts as having no resolve surface because nobody gave it
        // one.
        RenderSurfaceBase surface{};
        surface.colorSurface = color ? 1 : 0;
        surface.width = width;
        surface.height = height;
        surface.samples = samples;
        return surface;
    }

    RenderPassAttachment Attachment(RenderSurfaceBase* surface, int32_t load, int32_t store)
    {
        RenderPassAttachment attachment;
        attachment.surface = surface;
        attachment.loadAction = load;
        attachment.storeAction = store;
        return attachment;
    }

    // Both lists hold indices into the setup's attachments. The order of the inputs matters,
    // because an input's position in the list gives the number in the texture name it is bound to.
    RenderSubPass SubPass(std::initializer_list<int32_t> colors, std::initializer_list<int32_t> inputs = {})
    {
        RenderSubPass subPass;
        for (int32_t c : colors)
            subPass.colors.push_back(c);
        for (int32_t i : inputs)
            subPass.inputs.push_back(i);
        return subPass;
    }

    class RenderPasses : public ::testing::Test
    {
    protected:
        // The three surfaces agree in size and sample count, so a pass over them meets the
        // matching rules; a test that wants a mismatch adds its own surface.
        RenderSurfaceBase colorA = Surface(true, 1024, 768);
        RenderSurfaceBase colorB = Surface(true, 1024, 768);
        RenderSurfaceBase depth = Surface(false, 1024, 768);
        PassDevice device;
    };
}

TEST_F(RenderPasses, SetRenderTargetsRefusesSurfacesOfTheWrongKind)
{
    struct Case
    {
        RenderSurfaceBase* colors[2];
        uint32_t colorCount;
        RenderSurfaceBase* depth;
        const char* message;
    };
    const Case cases[] = {
        {{&colorA, &depth}, 2, nullptr, "SetRenderTargets: Cannot set a depth surface as a color render target"},
        {{&colorA, nullptr}, 1, &colorB, "SetRenderTargets: Cannot set a color surface as a depth render target"},
    };
    for (const Case& c : cases)
    {
        RenderTargetSetup setup;
        setup.color[0] = c.colors[0];
        setup.color[1] = c.colors[1];
        setup.colorCount = c.colorCount;
        setup.depth = c.depth;
        // Not zero, so the check after the loop can tell that a refused setup left the device's
        // render state alone.
        setup.mipLevel = 3;
        // Made anew for each case, so the comparison sees the messages of that case and no earlier
        // ones.
        GfxLogCapture log;
        ValidateSetRenderTargets(device, setup);
        EXPECT_EQ(log.messages, (std::vector<std::string>{c.message}));
    }
    EXPECT_TRUE(device.targets.empty());
    EXPECT_EQ(device.GetRenderState().renderTargetMip, 0);

    // A depth surface past the colour count is not looked at.
    RenderTargetSetup setup;
    setup.color[0] = &colorA;
    setup.color[1] = &depth;
    setup.colorCount = 1;
    setup.depth = &depth;
    setup.cubemapFace = 4;
    setup.mipLevel = 2;
    setup.depthSlice = 7;
    GfxLogCapture log;
    // An accepted setup reaches the device once, and its face, mip and slice are then found in the
    // render state.
    ValidateSetRenderTargets(device, setup);
    EXPECT_TRUE(log.messages.empty());
    EXPECT_EQ(device.targets.size(), 1u);
    EXPECT_EQ(device.GetRenderState().renderTargetFace, 4);
    EXPECT_EQ(device.GetRenderState().renderTargetMip, 2);
    EXPECT_EQ(device.GetRenderState().renderTargetSlice, 7);
}

TEST_F(RenderPasses, BeginChecksAttachmentsInOrder)
{
    // A depth surface that the cases use in the depth slot, so its size is the one thing wrong
    // with it.
    RenderSurfaceBase small = Surface(false, 512, 512);
    // A 0x0 surface is left out of the size comparison. Placed first, it leaves the 1024x768 of
    // colorA as the reference, so small is reported as attachment 2; placed between matching
    // surfaces, it does no harm.
    RenderSurfaceBase empty = Surface(true, 0, 0);
    // Same size as colorA, so the sample count is what differs.
    RenderSurfaceBase multisampled = Surface(true, 1024, 768, 4);
    struct Case
    {
        std::vector<RenderSurfaceBase*> attachments;
        size_t subPassCount;
        int32_t depthIndex;
        std::vector<int32_t> colors;
        // Null stands for a setup that must be accepted without a message.
        const char* message;
    };
    // In the third row the subpass names attachment 0 alone and the null attachment 1 is still
    // refused, so the attachments are checked whether or not a subpass uses them.
    const Case cases[] = {
        {{}, 1, -1, {}, "BeginRenderPass: No attachments specified"},
        {{&colorA}, 0, -1, {}, "BeginRenderPass: No subpasses specified"},
        {{&colorA, nullptr}, 1, -1, {0}, "BeginRenderPass: Attachment surface == NULL"},
        {{&colorA, &small}, 1, 1, {0},
         "BeginRenderPass: Attachment resolutions must match: (1024x768) vs (512x512) in attachment 1"},
        {{&colorA, &multisampled}, 1, -1, {0, 1}, "BeginRenderPass: Attachment AA sample counts must match"},
        {{&colorA, &colorB}, 1, 1, {0}, "BeginRenderPass: Cannot use color surface as depth attachment"},
        {{&colorA, &depth}, 1, -1, {0, 1}, "BeginRenderPass: Cannot use depth surface as color attachment"},
        {{&colorA, &empty, &colorB, &depth}, 1, 3, {0, 1, 2}, nullptr},
        {{&empty, &colorA, &small}, 1, 2, {0, 1},
         "BeginRenderPass: Attachment resolutions must match: (1024x768) vs (512x512) in attachment 2"},
    };
    for (const Case& c : cases)
    {
        RenderPassSetup setup;
        for (RenderSurfaceBase* surface : c.attachments)
            setup.attachments.push_back(Attachment(surface, 0, 0));
        for (size_t i = 0; i < c.subPassCount; ++i)
        {
            RenderSubPass subPass;
            for (int32_t color : c.colors)
                subPass.colors.push_back(color);
            setup.subPasses.push_back(subPass);
        }
        setup.depthAttachment = c.depthIndex;
        GfxLogCapture log;
        EXPECT_EQ(ValidateBeginRenderPass(setup), c.message == nullptr);
        EXPECT_EQ(log.messages, c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    }
}

// Follows one pass of two subpasses from begin to end, then makes the same calls outside a pass.
TEST_F(RenderPasses, ClearsHappenAtTheFirstUseAndLaterSubpassesLoad)
{
    RenderPassSetup setup;
    setup.attachments.push_back(Attachment(&colorA, kRenderBufferLoadClear, kRenderBufferStoreStore));
    // Not needed afterwards, but read as an input later: stored throughout.
    setup.attachments.push_back(Attachment(&colorB, kRenderBufferLoadDontCare, kRenderBufferStoreDontCare));
    setup.attachments.push_back(Attachment(&depth, kRenderBufferLoadClear, kRenderBufferStoreDontCare));
    // For a depth attachment the first clear value is the depth, which arrives as the depth
    // argument of the clear; the stencil value is set through its own method.
    setup.attachments[2].clearValue[0] = 0.25f;
    setup.attachments[2].SetClearStencil(9);
    setup.depthAttachment = 2;
    setup.subPasses.push_back(SubPass({0, 1}));
    // Attachment 0 is drawn to a second time, while attachment 1 turns from a colour target into
    // an input. That leaves this subpass with one colour, and it needs what the first subpass
    // wrote to attachment 1.
    setup.subPasses.push_back(SubPass({0}, {1}));

    RenderPassBegin(device, setup);
    ASSERT_EQ(device.targets.size(), 1u);
    EXPECT_EQ(device.GetCurrentSubpass(), 0);
    // Use this reference before the next subpass begins: SetRenderTargets appends to the same
    // vector, which may move its elements.
    const RenderTargetSetup& first = device.targets[0];
    EXPECT_EQ(first.flags, kRenderTargetFlagPass);
    EXPECT_EQ(first.colorCount, 2u);
    EXPECT_EQ(first.colorLoadAction[0], kRenderBufferLoadClear);
    EXPECT_EQ(first.colorLoadAction[1], kRenderBufferLoadDontCare);
    EXPECT_EQ(first.colorStoreAction[1], kRenderBufferStoreStore);
    EXPECT_EQ(first.depthLoadAction, kRenderBufferLoadClear);
    EXPECT_EQ(first.depthStoreAction, kRenderBufferStoreDontCare);
    ASSERT_EQ(device.clears.size(), 1u);
    // One call clears the colour and the depth attachment together; a pass that clears nothing but
    // colours sends flags of 1.
    EXPECT_EQ(device.clears[0].flags, 7u);
    EXPECT_EQ(device.clears[0].depth, 0.25f);
    EXPECT_EQ(device.clears[0].stencil, 9u);

    ValidateNextSubPass(device);
    ASSERT_EQ(device.targets.size(), 2u);
    const RenderTargetSetup& second = device.targets[1];
    EXPECT_EQ(second.colorCount, 1u);
    // The setup asks for a clear of this attachment, but that was done at its first use. Clearing
    // again would wipe what the first subpass drew, so the action becomes a load and the number of
    // clears stays at one.
    EXPECT_EQ(second.colorLoadAction[0], kRenderBufferLoadLoad);
    EXPECT_EQ(second.depthLoadAction, kRenderBufferLoadLoad);
    EXPECT_EQ(second.depthStoreAction, kRenderBufferStoreStore);
    EXPECT_EQ(device.clears.size(), 1u);
    // The actions are kept per subpass and, within it, per colour slot: actions[0] slot 1 is
    // colorB in the first subpass.
    const SubPassActions& later = device.GetRenderPassState().actions[1];
    EXPECT_EQ(later.colorStoreActions[0], kRenderBufferStoreStore);
    EXPECT_EQ(device.GetRenderPassState().actions[0].colorStoreActions[1], kRenderBufferStoreStore);

    GfxLogCapture log;
    ValidateNextSubPass(device);
    EXPECT_EQ(log.messages, (std::vector<std::string>{"NextSubPass: Already at the last subpass"}));
    // A step past the last subpass is logged and leaves the pass open, so it can still be ended
    // normally.
    EXPECT_NE(device.GetCurrentSubpass(), -1);
    ValidateEndRenderPass(device);
    EXPECT_EQ(device.GetCurrentSubpass(), -1);
    // The end itself logged nothing; this is still the message from the refused step.
    EXPECT_EQ(log.messages.size(), 1u);
    // With the current subpass back at -1, both calls log their message and do nothing that
    // changes the state checked here.
    ValidateEndRenderPass(device);
    ValidateNextSubPass(device);
    EXPECT_EQ(log.messages, (std::vector<std::string>{"NextSubPass: Already at the last subpass",
                                                      "EndRenderPass: Not inside a renderpass",
                                                      "NextSubPass: Not inside a renderpass"}));
}

TEST_F(RenderPasses, OneClearServesTheColoursWithTheLaterColour)
{
    RenderPassSetup setup;
    setup.attachments.push_back(Attachment(&colorA, kRenderBufferLoadClear, kRenderBufferStoreStore));
    setup.attachments.push_back(Attachment(&colorB, kRenderBufferLoadClear, kRenderBufferStoreStore));
    for (int i = 0; i < 4; ++i)
    {
        setup.attachments[0].clearValue[i] = 0.1f;
        setup.attachments[1].clearValue[i] = 0.9f;
    }
    // The arguments are slice, mip and face in that order, as the checks at the end show: 5, 2 and
    // 3.
    setup.attachments[0].SetTarget(5, 2, 3);
    setup.subPasses.push_back(SubPass({0, 1}));
    RenderPassBegin(device, setup);
    ASSERT_EQ(device.clears.size(), 1u);
    EXPECT_EQ(device.clears[0].flags, 1u);
    // A clear call carries a single colour for its targets. Attachment 1 comes after attachment 0,
    // so its 0.9 replaces the 0.1.
    EXPECT_EQ(device.clears[0].color, ColorRGBAf(0.9f, 0.9f, 0.9f, 0.9f));
    ASSERT_EQ(device.targets.size(), 1u);
    // The setup names no depth attachment, and by default that means no depth target.
    EXPECT_EQ(device.targets[0].depth, nullptr);
    EXPECT_EQ(device.targets[0].depthSlice, 5);
    EXPECT_EQ(device.targets[0].mipLevel, 2);
    EXPECT_EQ(device.targets[0].cubemapFace, 3);
}

TEST_F(RenderPasses, ADepthOnlySubpassLeavesMipFaceAndSliceAtZero)
{
    RenderPassSetup setup;
    setup.attachments.push_back(Attachment(&depth, kRenderBufferLoadLoad, kRenderBufferStoreStore));
    // These values must not reach the target. Mip, face and slice are taken from a colour
    // attachment, and this subpass has none, so they stay 0 and neither the 4 nor the -1 is passed
    // on.
    setup.attachments[0].SetTarget(-1, 4, -1);
    setup.depthAttachment = 0;
    setup.subPasses.push_back(SubPass({}));
    // Turns into the read-only depth flag, added to the flag that marks targets set by a pass.
    setup.subPasses[0].readsDepth = true;
    RenderPassBegin(device, setup);
    ASSERT_EQ(device.targets.size(), 1u);
    const RenderTargetSetup& target = device.targets[0];
    EXPECT_EQ(target.colorCount, 0u);
    EXPECT_EQ(target.depth, &depth);
    EXPECT_EQ(target.mipLevel, 0);
    EXPECT_EQ(target.cubemapFace, 0);
    EXPECT_EQ(target.depthSlice, 0);
    EXPECT_EQ(target.flags, kRenderTargetFlagPass | kRenderTargetFlagReadOnlyDepth);
    EXPECT_TRUE(device.clears.empty());
}

TEST_F(RenderPasses, InputsAreBoundAsFramebufferFetchTextures)
{
    // Static, so the lambda below can use it without a capture. It keeps its contents between runs
    // of the test, hence the clear.
    static std::vector<std::string> s_Bound;
    s_Bound.clear();
    GfxDeviceModuleSlots& slots = GetGfxDeviceModuleSlots();
    // The slots are shared through a reference, so the test puts this copy back at its end;
    // otherwise later tests would go on calling the lambda.
    const GfxDeviceModuleSlots saved = slots;
    slots.setGlobalShaderTexture = [](const char* name, TextureID texture) {
        s_Bound.push_back(std::string(name) + "=" + std::to_string(texture.m_ID));
    };
    colorA.textureID = TextureID(21);
    colorB.textureID = TextureID(22);
    RenderPassSetup setup;
    setup.attachments.push_back(Attachment(&colorA, kRenderBufferLoadLoad, kRenderBufferStoreStore));
    setup.attachments.push_back(Attachment(&colorB, kRenderBufferLoadLoad, kRenderBufferStoreStore));
    setup.subPasses.push_back(SubPass({0, 1}));
    // The inputs are listed in reverse to tell position from attachment index: input 0 is
    // attachment 1 with texture 22, input 1 is attachment 0 with texture 21.
    setup.subPasses.push_back(SubPass({0}, {1, 0}));
    RenderPassBegin(device, setup);
    // The first subpass has no inputs, so beginning the pass binds nothing.
    EXPECT_TRUE(s_Bound.empty());
    ValidateNextSubPass(device);
    EXPECT_EQ(s_Bound, (std::vector<std::string>{"_VezozFBInput0=22", "_VezozFBInput1=21"}));
    slots = saved;
}

TEST_F(RenderPasses, ThePassEndResolvesOnlyAntialiasedSurfacesWithATarget)
{
    RenderSurfaceBase resolveColor = Surface(true, 1024, 768);
    RenderSurfaceBase resolveDepth = Surface(false, 1024, 768);
    RenderSurfaceBase single = Surface(true, 1024, 768);
    // Given a target on purpose, so the refusal can come from nothing but the single sample.
    single.resolveSurface = &resolveColor;
    RenderSurfaceBase noTarget = Surface(true, 1024, 768, 4);
    RenderSurfaceBase msColor = Surface(true, 1024, 768, 4);
    msColor.resolveSurface = &resolveColor;
    RenderSurfaceBase msDepth = Surface(false, 1024, 768, 4);
    msDepth.resolveSurface = &resolveDepth;

    // The base body reads the device's copy; the checks at begin are not its concern.
    GfxRenderPassState& state = device.GetRenderPassState();
    state.setup.attachments.push_back(Attachment(&single, 0, kRenderBufferStoreResolve));
    state.setup.attachments.push_back(Attachment(&noTarget, 0, kRenderBufferStoreStoreAndResolve));
    state.setup.attachments.push_back(Attachment(&msColor, 0, kRenderBufferStoreResolve));
    state.setup.attachments.push_back(Attachment(&msDepth, 0, kRenderBufferStoreStoreAndResolve));
    // The same surface with a plain store asks for no resolve and so adds no second message.
    state.setup.attachments.push_back(Attachment(&single, 0, kRenderBufferStoreStore));
    // The pass state is filled by hand here, so the subpass must be set too: at -1 the end would
    // be refused as outside a pass.
    device.SetCurrentSubpass(0);
    GfxLogCapture log;
    // Emptied so that Names() lists just the calls that ending the pass makes.
    device.calls.clear();
    ValidateEndRenderPass(device);
    EXPECT_EQ(log.messages, (std::vector<std::string>{"Error: Attempting to resolve a render surface that isn't antialiased.",
                                                      "Error: Attempting to resolve render surface with no resolve target specified."}));
    // The two refused attachments come first and do not stop the loop: msColor and msDepth are
    // still resolved, each by the call for its kind of surface.
    EXPECT_EQ(device.Names(), (std::vector<std::string>{"EndRenderPass", "ResolveColorSurface", "ResolveDepthIntoTexture"}));
    EXPECT_EQ(device.GetCurrentSubpass(), -1);
}

}  // namespace RenderPassesTestsFile
