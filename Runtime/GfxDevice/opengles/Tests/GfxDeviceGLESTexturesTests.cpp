// The OpenGL ES device's texture, surface, copy and readback operations, and
// its draws from GPU-written arguments, on Mesa and on the recording call
// table.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GfxTextureTypes.h"
#include "Runtime/GfxDevice/PluginInterfaces.h"
#include "Runtime/GfxDevice/RenderPasses.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/Tests/GfxLogCapture.h"
#include "Runtime/GfxDevice/opengles/DeviceTexturesGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/SparseTexturesGLES.h"
#include "Runtime/GfxDevice/opengles/StateCacheGLES.h"
#include "Runtime/GfxDevice/opengles/TextureRecordsGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesDeviceDrawSupport.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesPictureSupport.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesRecordingSupport.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureFormat.h"

namespace GfxDeviceGLESTexturesTestsFile
{
// A device on a Mesa context at level 4.
struct MesaGLESDevice
{
    // Members go in reverse order of declaration, after the destructor's body has run. So the GL
    // context, declared first, outlives the capabilities, the console capture and the deletion of
    // the device.
    GlesTestContext context;
    // Stays in use after construction: a test may switch a capability here later, as the present
    // test does with clearsAlphaBeforePresent, and expects the device to follow it.
    GraphicsCaps caps;
    ConsoleCapture console;
    // Null when the context could not be made. Every test therefore asserts context.Ok() before it
    // dereferences this pointer.
    GfxDeviceGLES* device = nullptr;

    MesaGLESDevice()
    {
        GlesPictureSupport::InstallFormatServices();
        if (!context.Ok())
            return;
        // The call layer belongs to the device, so the device comes first. The layer is then
        // filled from the current context, and InitOnPreparedLayer runs last because it relies on
        // entry points and capabilities that are already in place.
        device = NewGfxDevice<GfxDeviceGLES>(kGfxRendererOpenGLES3x);
        InitCallLayerGLES(device->GetCallLayer(), caps, 4);
        device->InitOnPreparedLayer(4);
    }
    ~MesaGLESDevice()
    {
        // A failed context leaves no device to delete, yet the destructor still runs when a test's
        // ASSERT returns early.
        if (device != nullptr)
            DeleteGfxDevice(device);
        // The current call layer is a global that would otherwise outlive the device whose layer
        // it points at. Clearing it lets the next test start with none.
        SetCurrentCallLayer(nullptr);
    }
};

// A device over the recording table.
struct RecordingGLESDevice
{
    // Holds every call made through the installed table. The destructor's body runs before this
    // member goes, so calls made while the device is deleted still have somewhere to be recorded.
    GlesRecorder recorder;
    GraphicsCaps caps;
    GfxDeviceGLES* device = nullptr;

    // Builds a device with no GL context behind it. Capabilities that a real context would answer
    // for are written by hand, then the recording functions go into the call layer, and the device
    // is initialised on top of that. Level 4 is the default; the resolve test also passes 1.
    explicit RecordingGLESDevice(GLContextLevel level = 4)
    {
        GlesPictureSupport::InstallFormatServices();
        // These must be set before FillTranslationTables and InitOnPreparedLayer, which work from
        // them. Tests that need more, such as multisampling or framebuffer discards, add it to
        // caps after construction.
        caps.gles.glesLevel = level;
        caps.gles.isES = true;
        caps.gles.maxTextureUnits = 8;
        caps.gles.hasTextureStorage = true;
        caps.gles.hasSeparateReadDrawFramebuffers = true;
        caps.gles.textureCopyMask = 1;
        caps.gles.hasPackedDepthStencil = true;
        device = NewGfxDevice<GfxDeviceGLES>(kGfxRendererOpenGLES3x);
        CallLayerGLES& layer = device->GetCallLayer();
        recorder.Install(layer.api);
        // The layer is given the address of this object's caps, which is why a test can change
        // r.caps later and see the device behave differently, and why caps has to live as long as
        // the device.
        layer.SetCaps(&caps);
        FillTranslationTables(layer.tables, caps, level);
        device->InitOnPreparedLayer(level);
        // Initialisation issues calls of its own. Dropping them means that a test's counts begin
        // at zero with its first own operation.
        recorder.Clear();
    }
    ~RecordingGLESDevice() { DeleteGfxDevice(device); }
    // Finds the slot by comparing names, then asks the recorder how often that slot was called
    // since the last Clear. A name that is in no slot also gives 0, so an expectation of zero
    // calls depends on the name being spelt as the table spells it.
    size_t Count(const char* name) const
    {
        for (int slot = 0; slot < kGlesEntryPointCount; ++slot)
            if (std::string(GetGlesEntryPointName(slot)) == name)
                return recorder.Count(slot);
        return 0;
    }
    // Same lookup as Count, but returns the recorded calls with their arguments. The result is a
    // copy, so it stays valid after the recorder is cleared or records more.
    std::vector<GlesCall> Of(const char* name) const
    {
        for (int slot = 0; slot < kGlesEntryPointCount; ++slot)
            if (std::string(GetGlesEntryPointName(slot)) == name)
                return recorder.Of(slot);
        return {};
    }
};

// One colour target, without the apply-now flag.
void SetColorTarget(GfxDeviceGLES& device, RenderSurfaceBase* color)
{
    // The flags keep their default, so the setup is remembered by the device and bound later, when
    // something needs the target. Tests use this for the pending state and SetTargetsNow for the
    // applied one.
    RenderTargetSetup setup;
    setup.color[0] = color;
    setup.colorCount = 1;
    device.SetRenderTargets(&setup);
}

// One colour target and a depth target (or none), bound at once.
void SetTargetsNow(GfxDeviceGLES& device, RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    RenderTargetSetup setup;
    setup.color[0] = color;
    setup.colorCount = 1;
    setup.depth = depth;
    // The apply-now flag. Tests that go on to query GL directly, or to draw past the device, need
    // the framebuffer bound when this function returns.
    setup.flags = 0x10;
    device.SetRenderTargets(&setup);
}

// A square surface with the remaining fields at their defaults. Callers that need several samples,
// layers, another dimension or flags change the returned value before creating the surface.
RenderSurfaceDesc Desc(int size, int format)
{
    RenderSurfaceDesc desc;
    desc.width = desc.height = size;
    desc.format = format;
    return desc;
}

TEST(GfxDeviceGLESTextures, AnUploadDrawnIntoARenderSurfaceReadsBackTexelForTexel)
{
    MesaGLESDevice m;
    ASSERT_TRUE(m.context.Ok()) << m.context.Error();
    GfxDeviceGLES& device = *m.device;
    std::vector<unsigned char> texels(4 * 4 * 4);
    // The cast wraps modulo 256: byte 0 is 3, byte 1 is 32, and byte 9 is 264, stored as 8. As 29
    // is odd, the 64 bytes all differ, so a swapped channel, a shifted row or a flipped image
    // cannot compare equal.
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = (unsigned char)(i * 29 + 3);
    GfxTextureUpload upload;
    upload.data = texels.data();
    upload.size = texels.size();
    upload.width = upload.height = 4;
    upload.graphicsFormat = 8;
    const TextureID source = device.AllocateTextureID();
    device.UploadTexture2D(source, &upload);
    // A 4 x 4 texture fills a 4 x 4 target, one texel to a pixel. Point sampling keeps
    // neighbouring texels from being blended in, which an exact comparison could not tolerate.
    GfxSamplerParams point;
    point.filter = 0;
    point.wrapU = point.wrapV = point.wrapW = 1;
    device.SetTextureSamplerParams(source, &point);

    const TextureID targetID = device.AllocateTextureID();
    const RenderSurfaceDesc desc = Desc(4, 8);
    RenderSurfaceBase* target = device.CreateRenderColorSurface(targetID, &desc);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->flags & kSurfaceCreateFailed, 0u);
    RenderTargetSetup setup;
    setup.color[0] = target;
    setup.colorCount = 1;
    // BlitTexture below works on the call layer and not through the device, so nothing on its way
    // would apply a pending setup. The target has to be bound here already.
    setup.flags = 0x10;
    device.SetRenderTargets(&setup);

    DeviceTexturesGLES& state = device.GetTextureState();
    ASSERT_TRUE(CreateBlitProgram(device.GetCallLayer(), state.blit, 1, 0));
    BlitTexture(device.GetCallLayer(), state.units, state.blit, source.m_ID);

    // Ties the image's texture format 4 to graphics format 8, the one used for both the upload and
    // the target. If the two did not match, the bytes read back could not be compared directly
    // with the bytes uploaded.
    ASSERT_EQ(GetGraphicsFormat(4, false), 8);
    Image image(4, 4, 4);
    EXPECT_TRUE(device.ReadbackImage(&image, 0, 0, 4, 4, 0, 0));
    std::vector<unsigned char> read(image.GetImageData(), image.GetImageData() + texels.size());
    EXPECT_EQ(GlesPictureSupport::CompareImages("device-upload", read, texels, 4, 4, 0), 0);

    // A binding of an id without a record leaves texture 0 on its unit.
    GfxTextureBinding bindings[2];
    // Both bindings name unit 3. The first one puts a real texture there, so the 0 seen after the
    // second one is a change and not merely the unit's starting state.
    bindings[0].unit = 3;
    bindings[0].texture = source;
    bindings[1].unit = 3;
    bindings[1].texture = TextureID(4321);
    device.SetTextures(0, 1, bindings);
    EXPECT_NE(device.GetCallLayer().GetBoundTexture(3), 0u);
    device.SetTextures(0, 1, bindings + 1);
    EXPECT_EQ(device.GetCallLayer().GetBoundTexture(3), 0u);
    GfxLogCapture log;
    // One past the highest id, 1048575. Unlike 4321 above, which is within the range and merely
    // has no record, this id is reported. The log capture starts just before, so its first message
    // comes from this call.
    bindings[1].texture = TextureID(1048576);
    device.SetTextures(0, 1, bindings + 1);
    ASSERT_FALSE(log.messages.empty());
    EXPECT_EQ(log.messages[0], "Resource ID out of range in GetResource: 1048576 (max is 1048575)");

    ReleaseBlitProgram(device.GetCallLayer(), state.blit);
    device.DestroyRenderSurface(target);
    device.DeleteTexture(source);
    // Deleting a texture also gives up its record, so that a later lookup of the id finds nothing
    // instead of a name GL no longer knows.
    EXPECT_EQ(GetTextureRecord(source.m_ID), nullptr);
    // GL keeps an error flag until it is read, so one check at the end covers the calls made
    // earlier in the test as well.
    EXPECT_TRUE(CheckGLErrors(device.GetCallLayer(), nullptr, __FILE__, __LINE__));
}

// What a native plug-in's texture update saw: the events in order and the
// block's facts at the first event.
struct PluginUpdateLog
{
    std::vector<int32_t> events;
    // Four 32-bit words copied out of the block at the first event: the format, the width, the
    // height and the bytes per pixel.
    uint32_t facts[4] = {};
    uint32_t value = 0;
    // When false, the callback hands back a null pointer, which stands for a plug-in that has
    // nothing to upload this time.
    bool givesPixels = true;
    // The callback returns a pointer into this array and not a copy, so the log must stay alive
    // until the device's update call has returned.
    uint8_t pixels[4 * 4 * 4] = {};
};
// The callback is a plain function pointer and can capture nothing, so it finds its log here. Each
// use sets the pointer before the device call and clears it right afterwards.
PluginUpdateLog* s_PluginUpdate = nullptr;

// Events 7 and 9 open an update in the first and second layout; for these the callback reads the
// block's facts and writes its pixel pointer. Any other event, such as the closing 8 and 10, is
// only noted in the list, so the order of calls can be checked.
void PluginTextureUpdate(int32_t eventId, void* data)
{
    PluginUpdateLog& log = *s_PluginUpdate;
    log.events.push_back(eventId);
    uint8_t* block = static_cast<uint8_t*>(data);
    if (eventId != 7 && eventId != 9)
        return;
    const bool second = eventId == 9;
    // The block is raw bytes, hence memcpy instead of a cast. The facts begin at byte 16 in the
    // first layout and at byte 20 in the second; the word at byte 8 is read the same way for both.
    std::memcpy(log.facts, block + (second ? 20 : 16), sizeof(log.facts));
    std::memcpy(&log.value, block + 8, 4);
    void* pixels = log.givesPixels ? log.pixels : nullptr;
    // The block's start is where the device looks for the pixels once the callback returns.
    // Writing null there is how the plug-in declines the upload.
    std::memcpy(block, &pixels, sizeof(pixels));
}

// The plug-in is told the texture's format and size in the record's layout,
// its pixels land in mip 0, and it is called again to free them; without
// pixels nothing is uploaded but the second call still comes; an id
// without a texture calls nothing.
TEST(GfxDeviceGLESTextures, APluginsTextureUpdateFillsMipZeroAndEndsWithItsSecondEvent)
{
    MesaGLESDevice m;
    ASSERT_TRUE(m.context.Ok()) << m.context.Error();
    GfxDeviceGLES& device = *m.device;
    GlesApi& gl = device.GetCallLayer().api;
    // The texture starts out as zeros, so any other value read later must have come from the
    // plug-in's pixels.
    const std::vector<uint8_t> zeros(4 * 4 * 4, 0);
    GfxTextureUpload upload;
    upload.data = zeros.data();
    upload.size = zeros.size();
    upload.width = upload.height = 4;
    upload.graphicsFormat = 8;
    const TextureID texture = device.AllocateTextureID();
    device.UploadTexture2D(texture, &upload);
    const TextureRecordGLES* record = GetTextureRecord(texture.m_ID);
    ASSERT_NE(record, nullptr);
    GLuint framebuffer = 0;
    // The texture is read through a framebuffer made directly in GL, so what the test sees does
    // not pass through the device's own readback.
    gl.glGenFramebuffers(1, &framebuffer);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, record->name, 0);
    // Binds the framebuffer on every call, because the update between two reads may have changed
    // the binding. It returns the 64 bytes of mip 0.
    auto read = [&] {
        std::vector<uint8_t> pixels(zeros.size());
        gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        gl.glReadPixels(0, 0, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    };

    struct Case
    {
        const char* name;
        uint8_t layout;
        uint32_t id;
        bool givesPixels;
        std::vector<int32_t> events;
    };
    // One row for each layout with pixels, one where the callback returns null, and one whose id
    // lies within the range but has no texture. The last expects no event at all, so the callback
    // must not even be asked.
    const Case cases[] = {
        {"first layout", 0, texture.m_ID, true, {7, 8}},
        {"second layout", 1, texture.m_ID, true, {9, 10}},
        {"no pixels", 0, texture.m_ID, false, {7, 8}},
        {"no texture", 1, texture.m_ID + 100, true, {}},
    };
    // Each updating case gets its own bytes: 10 to 73 in the first, 60 to 123 in the second. In
    // the third, where no pixels are given, the texture must still hold the second's bytes, so an
    // upload that should not happen would show.
    uint8_t fill = 10;
    for (const Case& c : cases)
    {
        PluginUpdateLog log;
        log.givesPixels = c.givesPixels;
        for (size_t i = 0; i < sizeof(log.pixels); ++i)
            log.pixels[i] = (uint8_t)(fill + i);
        s_PluginUpdate = &log;
        const std::vector<uint8_t> before = read();
        // Layout 0 carries both values in one 64-bit word, the texture id above and the plug-in's
        // value below: id 5 with 77 gives 5 * 4294967296 + 77 = 21474836557. Layout 1 keeps the id
        // in packed and the value in second.
        PluginTextureUpdateParams parameters;
        parameters.layout = c.layout;
        // The command buffer's two values: the plug-in's own, then the texture id.
        if (c.layout == 0)
            parameters.packed = ((uint64_t)c.id << 32) | 77u;
        else
        {
            parameters.packed = c.id;
            parameters.second = 77;
        }
        // The texture argument is left empty: the id the device is to use arrives inside the
        // parameters.
        device.IssuePluginCustomTextureUpdate(&PluginTextureUpdate, TextureID(), &parameters);
        s_PluginUpdate = nullptr;
        EXPECT_EQ(log.events, c.events) << c.name;
        if (c.events.empty())
            continue;
        EXPECT_EQ(std::vector<uint32_t>(log.facts, log.facts + 4), (std::vector<uint32_t>{8, 4, 4, 4})) << c.name << ": format, size, bytes per pixel";
        // The word at byte 8 differs by layout. The first passes on the plug-in's own value 77
        // there, the second passes the texture id.
        EXPECT_EQ(log.value, c.layout == 0 ? 77u : c.id) << c.name << ": the block's first word after the pixels";
        const std::vector<uint8_t> after = read();
        // With pixels, mip 0 must equal the plug-in's array byte for byte. Without them it must
        // equal what was read before the call.
        EXPECT_EQ(after, c.givesPixels ? std::vector<uint8_t>(log.pixels, log.pixels + sizeof(log.pixels)) : before) << c.name;
        fill += 50;
    }

    GfxLogCapture messages;
    PluginUpdateLog log;
    s_PluginUpdate = &log;
    PluginTextureUpdateParams outOfRange;
    // Layout 1 takes the id from packed as it stands, so this asks for id 1048576, one past the
    // highest. The update must end in the log message, with the callback never reached.
    outOfRange.layout = 1;
    outOfRange.packed = 1048576;
    device.IssuePluginCustomTextureUpdate(&PluginTextureUpdate, TextureID(), &outOfRange);
    s_PluginUpdate = nullptr;
    EXPECT_TRUE(log.events.empty());
    ASSERT_FALSE(messages.messages.empty());
    EXPECT_EQ(messages.messages[0], "Resource ID out of range in GetResource: 1048576 (max is 1048575)");

    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.glDeleteFramebuffers(1, &framebuffer);
    // The framebuffer was bound and deleted straight in GL, which the device's caches could not
    // see. Resetting them keeps the following device calls from skipping a binding they believe is
    // still there.
    device.InvalidateState();
    device.DeleteTexture(texture);
    EXPECT_TRUE(CheckGLErrors(device.GetCallLayer(), nullptr, __FILE__, __LINE__));
}

TEST(GfxDeviceGLESTextures, TheCurrentSetupWithoutApplyNowIssuesNoGLCall)
{
    RecordingGLESDevice r;
    GfxDeviceGLES& device = *r.device;
    const RenderSurfaceDesc desc = Desc(16, 8);
    RenderSurfaceBase* color = device.CreateRenderColorSurface(device.AllocateTextureID(), &desc);
    RenderTargetSetup setup;
    setup.color[0] = color;
    setup.colorCount = 1;
    device.SetRenderTargets(&setup);
    // The first SetRenderTargets may issue calls. Clearing here leaves just the repeated setup to
    // be judged.
    r.recorder.Clear();
    device.SetRenderTargets(&setup);
    EXPECT_TRUE(r.recorder.calls.empty());
    setup.flags = 0x10;
    device.SetRenderTargets(&setup);
    EXPECT_FALSE(r.recorder.calls.empty()) << "the apply-now flag binds at once";
    // Three calls were made but two switches counted: repeating the current setup without the flag
    // is no switch, while the same setup with the flag goes through.
    EXPECT_EQ(device.GetTextureState().renderTargetSwitches, 2);
    device.DestroyRenderSurface(color);
}

TEST(GfxDeviceGLESTextures, SRGBWritingFollowsTheRequestAndTheTargets)
{
    RecordingGLESDevice r;
    GfxDeviceGLES& device = *r.device;
    const RenderSurfaceDesc linearDesc = Desc(16, 8);
    RenderSurfaceDesc srgbDesc = Desc(16, 4);
    srgbDesc.flags = kRenderSurfaceSRGB;
    RenderSurfaceBase* linear = device.CreateRenderColorSurface(device.AllocateTextureID(), &linearDesc);
    RenderSurfaceBase* srgb = device.CreateRenderColorSurface(device.AllocateTextureID(), &srgbDesc);
    // These setups are not applied at once, yet the sRGB switch is expected right after each of
    // them. The device decides it when the target is chosen, not when the framebuffer is bound.
    auto target = [&](RenderSurfaceBase* color) { SetColorTarget(device, color); };
    // The framebuffer-sRGB switches since the last step: +1 enabled, -1 disabled.
    auto switches = [&] {
        // Walks the whole recording in order, keeps the enables and disables of framebuffer sRGB,
        // and then clears it. Each use therefore reports just what happened since the previous
        // one, and the order of the signs is the order of the calls.
        std::vector<int> seen;
        for (const GlesCall& call : r.recorder.calls)
        {
            const std::string name = GetGlesEntryPointName(call.slot);
            if ((name == "glEnable" || name == "glDisable") && call.args[0] == kGL_FRAMEBUFFER_SRGB)
                seen.push_back(name == "glEnable" ? 1 : -1);
        }
        r.recorder.Clear();
        return seen;
    };
    using Steps = std::vector<int>;

    // Without the switch capability the request is only remembered.
    r.caps.gles.hasSRGBWriteControl = true;
    device.InvalidateState();
    r.recorder.Clear();
    device.SetSRGBWrite(true);
    EXPECT_EQ(switches(), Steps{});
    // The getter tells what is in force and not what was asked for: the request is true here, but
    // GL was never switched.
    EXPECT_FALSE(device.GetSRGBWrite());

    r.caps.gles.hasFramebufferSRGBEnable = true;
    device.InvalidateState();
    // The request made earlier, while the capability was off, is still remembered. The reset first
    // brings GL to a known state with a disable and then enables it for that request, which gives
    // -1 followed by 1.
    EXPECT_EQ(switches(), (Steps{-1, 1})) << "a reset turns it off and applies the request again";
    EXPECT_TRUE(device.GetSRGBWrite());
    device.SetSRGBWrite(true);
    EXPECT_EQ(switches(), Steps{}) << "no change, no call";

    // Following the targets: a linear target turns it off, an sRGB one on.
    r.caps.gles.srgbWriteFollowsTargets = true;
    // The request is still true at this point, so the disable is due to the linear target alone,
    // and the sRGB target that follows brings it back without a new request.
    target(linear);
    EXPECT_EQ(switches(), Steps{-1});
    target(srgb);
    EXPECT_EQ(switches(), Steps{1});
    device.SetSRGBWrite(false);
    EXPECT_EQ(switches(), Steps{-1});
    // Writing is already off after the request above was withdrawn, so neither the linear target
    // nor the renewed request may produce a call. Both are covered by the one empty list.
    target(linear);
    device.SetSRGBWrite(true);
    EXPECT_EQ(switches(), Steps{}) << "the linear target keeps it off";
    device.DestroyRenderSurface(srgb);
    device.DestroyRenderSurface(linear);
}

TEST(GfxDeviceGLESTextures, AfterGLWasUsedBehindTheDeviceItBindsTexturesAndTheTargetAgain)
{
    RecordingGLESDevice r;
    GfxDeviceGLES& device = *r.device;
    // Gives an id to GL name 77 without creating a texture. The name is made up, which the
    // recording table accepts since nothing is executed. The id is given back by hand at the end.
    const uint32_t id = RegisterDisplayTexture(nullptr, 77);
    GfxTextureBinding binding;
    binding.unit = 2;
    binding.texture = TextureID(id);
    const RenderSurfaceDesc desc = Desc(16, 8);
    RenderSurfaceBase* color = device.CreateRenderColorSurface(device.AllocateTextureID(), &desc);
    RenderTargetSetup setup;
    setup.color[0] = color;
    setup.colorCount = 1;
    device.SetTextures(0, 1, &binding);
    device.SetRenderTargets(&setup);
    // Shows first that repeating both settings is silent. Without that, the calls seen after the
    // plug-in event would not prove that the event reset anything.
    r.recorder.Clear();
    device.SetTextures(0, 1, &binding);
    device.SetRenderTargets(&setup);
    EXPECT_TRUE(r.recorder.calls.empty()) << "both are cached";

    // A plug-in event: the plug-in may have bound anything.
    device.AfterPluginEvent();
    // AfterPluginEvent may issue calls of its own while it resets state. They are dropped so that
    // the one glBindTexture counted next belongs to SetTextures.
    r.recorder.Clear();
    device.SetTextures(0, 1, &binding);
    EXPECT_EQ(r.Count("glBindTexture"), 1u) << "the unit cache was reset";
    device.SetRenderTargets(&setup);
    // One switch for the first setup and one after the event; the repeated setup in between added
    // none.
    EXPECT_EQ(device.GetTextureState().renderTargetSwitches, 2) << "the target is chosen again";
    device.DestroyRenderSurface(color);
    FreeTextureRecord(id);
}

TEST(GfxDeviceGLESTextures, ASurfaceDestroyedInOneContextLeavesTheOthersFramebuffersUntilItIsCurrent)
{
    RecordingGLESDevice r;
    GfxDeviceGLES& device = *r.device;
    // Made-up handles: the recording table has no contexts to make current, and the device merely
    // has to tell the two apart.
    const GLContextHandle first = 0x100, second = 0x200;
    const RenderSurfaceDesc desc = Desc(16, 8);
    device.SetActiveContext(first);
    RenderSurfaceBase* color = device.CreateRenderColorSurface(device.AllocateTextureID(), &desc);
    RenderTargetSetup setup;
    setup.color[0] = color;
    setup.colorCount = 1;
    setup.flags = 0x10;
    device.SetRenderTargets(&setup);
    // Framebuffer objects are not shared between GL contexts, whereas textures can be. That is why
    // each context has a cache of its own, and this pointer is kept to look at the first one while
    // the second is current.
    FramebufferCacheGLES* firstCache = device.GetFramebufferCache();
    device.SetActiveContext(second);
    // The setup is the same as in the first context, but the second has no framebuffer for it yet.
    // It must build one, which the counts of 1 and 1 below confirm.
    device.SetRenderTargets(&setup);
    FramebufferCacheGLES* secondCache = device.GetFramebufferCache();
    ASSERT_NE(firstCache, secondCache) << "one cache per context";
    ASSERT_EQ(firstCache->GetFramebufferCount(), 1u);
    ASSERT_EQ(secondCache->GetFramebufferCount(), 1u);

    r.recorder.Clear();
    device.DestroyRenderSurface(color);
    EXPECT_EQ(r.Count("glDeleteFramebuffers"), 1u) << "the current context's framebuffer goes at once";
    EXPECT_EQ(secondCache->GetFramebufferCount(), 0u);
    EXPECT_EQ(firstCache->GetFramebufferCount(), 1u) << "another context's can only go while it is current";
    // Making the first context current again is what releases the framebuffer left over there. The
    // recorder was not cleared in between, so the count rises from 1 to 2.
    device.SetActiveContext(first);
    EXPECT_EQ(r.Count("glDeleteFramebuffers"), 2u);
    EXPECT_EQ(firstCache->GetFramebufferCount(), 0u);
}

TEST(GfxDeviceGLESTextures, IndirectDrawsTakeAComputeBuffersArgumentsAfterTheCommandBarrier)
{
    RecordingGLESDevice r;
    GfxDeviceGLES& device = *r.device;
    GfxBufferDesc desc;
    desc.size = 32;
    desc.target = 0x10;
    GfxBuffer* arguments = device.CreateBuffer(&desc);
    const uint32_t zeros[8] = {};
    device.SetComputeBufferData(arguments, zeros, sizeof(zeros), 0);
    // The indirect draws name their argument buffer by this id and not by the GfxBuffer pointer.
    const uint32_t id = AsBufferGLES(arguments)->id;
    // The same descriptor is reused for the index buffer: six 16-bit indices with a stride of 2,
    // so 12 bytes.
    desc.target = kGfxBufferTargetIndex;
    desc.stride = 2;
    desc.size = 12;
    GfxBuffer* indices = device.CreateBuffer(&desc);
    const uint16_t indexData[6] = {0, 1, 2, 2, 1, 3};
    device.UpdateBuffer(indices, indexData, 0);

    // A dispatch wrote the arguments: the command barrier waits for a
    // command that reads them.
    device.GetTextureState().barriers.UseDeferred(~0ull >> 1, kBarrierCommand);
    r.recorder.Clear();
    // The pending barrier must survive a draw that takes its counts from the CPU. If this draw
    // used it up, the indirect draw after it would read arguments without having waited for their
    // writer.
    device.DrawNullGeometry(kPrimitiveTriangles, 3, 1);
    EXPECT_EQ(r.Count("glMemoryBarrier"), 0u) << "a plain draw does not read arguments";
    device.DrawNullGeometryIndirect(kPrimitiveTriangles, id, 16);
    const std::vector<GlesCall> barriers = r.Of("glMemoryBarrier");
    ASSERT_EQ(barriers.size(), 1u);
    EXPECT_EQ(barriers[0].args[0], kBarrierCommand);
    const std::vector<GlesCall> draws = r.Of("glDrawArraysIndirect");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].args[1], 16u) << "the argument offset";

    device.DrawIndexedNullGeometryIndirect(kPrimitiveTriangles, indices, id, 0);
    const std::vector<GlesCall> indexed = r.Of("glDrawElementsIndirect");
    ASSERT_EQ(indexed.size(), 1u);
    // The index type follows from the buffer's stride: 2 bytes an index gives GL_UNSIGNED_SHORT.
    EXPECT_EQ(indexed[0].args[1], (uint64_t)GL_UNSIGNED_SHORT);

    r.recorder.Clear();
    // Neither 0 nor id + 1000 names a buffer. Both kinds of indirect draw are tried with each,
    // four calls in all, and none of them may reach GL, where the arguments would have no buffer
    // to come from.
    for (uint32_t unknown : {0u, id + 1000})
    {
        device.DrawNullGeometryIndirect(kPrimitiveTriangles, unknown, 0);
        device.DrawIndexedNullGeometryIndirect(kPrimitiveTriangles, indices, unknown, 0);
    }
    EXPECT_EQ(r.Count("glDrawArraysIndirect") + r.Count("glDrawElementsIndirect"), 0u) << "no compute buffer: no draw";
    device.DeleteBuffer(indices);
    device.DeleteBuffer(arguments);
}

TEST(GfxDeviceGLESTextures, ARenderTextureThatGeneratesMipmapsGetsThemOnceTheTargetMovesOn)
{
    RecordingGLESDevice r;
    GfxDeviceGLES& device = *r.device;
    RenderSurfaceDesc mipped = Desc(16, 8);
    // These flags make the surface one whose mipmaps are generated after it was drawn to. The
    // plain surface is created without them and must never enter the pending list.
    mipped.flags = 0x82;
    const RenderSurfaceDesc plainDesc = Desc(16, 8);
    RenderSurfaceBase* withMips = device.CreateRenderColorSurface(device.AllocateTextureID(), &mipped);
    RenderSurfaceBase* plain = device.CreateRenderColorSurface(device.AllocateTextureID(), &plainDesc);
    auto target = [&](RenderSurfaceBase* color) { SetColorTarget(device, color); };
    FramebufferCacheGLES& cache = *device.GetFramebufferCache();
    // Going to the plain surface lists the mipped one; coming back leaves the plain one and lists
    // nothing, so one entry is pending. Leaving the mipped surface a second time must not add
    // another, which the single glGenerateMipmap below confirms.
    target(withMips);
    target(plain);
    target(withMips);
    EXPECT_EQ(cache.GetPendingMipmapCount(), 1u) << "left once, listed once; a plain surface never";
    target(plain);
    r.recorder.Clear();
    // Works off the pending list: generates the mipmaps of each surface in it and empties it.
    cache.ApplyPendingLoads(false);
    EXPECT_EQ(r.Count("glGenerateMipmap"), 1u);
    EXPECT_EQ(cache.GetPendingMipmapCount(), 0u);

    // Left and destroyed before the next draw: nothing is generated for it.
    target(withMips);
    target(plain);
    // The surface is still listed at this moment. Destroying it has to take its entry out too, or
    // the next pass over the list would generate mipmaps for a texture that is gone.
    device.DestroyRenderSurface(withMips);
    EXPECT_EQ(cache.GetPendingMipmapCount(), 0u);
    r.recorder.Clear();
    cache.ApplyPendingLoads(false);
    EXPECT_EQ(r.Count("glGenerateMipmap"), 0u);
    device.DestroyRenderSurface(plain);
}

TEST(GfxDeviceGLESTextures, AClonedSurfaceSharesTheGLTextureUntilTheLastOneGoes)
{
    RecordingGLESDevice r;
    GfxDeviceGLES& device = *r.device;
    const RenderSurfaceDesc desc = Desc(16, 8);
    RenderSurfaceBase* source = device.CreateRenderColorSurface(device.AllocateTextureID(), &desc);
    const TextureRecordGLES* sourceRecord = GetTextureRecord(source->textureID.m_ID);
    ASSERT_NE(sourceRecord, nullptr);
    // Kept by value, because the records are looked up again after the clone has been destroyed
    // and must still show this GL name.
    const uint32_t name = sourceRecord->name;
    RenderSurfaceBase* clone = device.CloneRenderSurface(device.AllocateTextureID(), source);
    const uint32_t cloneID = clone->textureID.m_ID;
    ASSERT_NE(GetTextureRecord(cloneID), nullptr) << "the clone's id has a record of its own";
    EXPECT_EQ(GetTextureRecord(cloneID)->name, name);

    r.recorder.Clear();
    // Removes the clone's record but not the GL texture, since the source's record still names it.
    // Only when the source goes as well is glDeleteTextures issued, once for the pair.
    device.DestroyRenderSurface(clone);
    EXPECT_EQ(r.Count("glDeleteTextures"), 0u) << "the source still uses the texture";
    EXPECT_EQ(GetTextureRecord(cloneID), nullptr);
    ASSERT_NE(GetTextureRecord(source->textureID.m_ID), nullptr);
    EXPECT_EQ(GetTextureRecord(source->textureID.m_ID)->name, name);
    device.DestroyRenderSurface(source);
    EXPECT_EQ(r.Count("glDeleteTextures"), 1u) << "the last one deletes it";
}

TEST(GfxDeviceGLESTextures, ANativeTextureIsBoundUnderItsIdAndForgottenWithoutBeingDeleted)
{
    RecordingGLESDevice r;
    GfxDeviceGLES& device = *r.device;
    const TextureID id = device.AllocateTextureID();
    // Puts a GL name the device did not create under one of its ids. The device binds it like any
    // other texture but does not own it, so it must never delete it.
    device.RegisterNativeTexture(id, 9001);
    ASSERT_NE(GetTextureRecord(id.m_ID), nullptr);
    EXPECT_EQ(GetTextureRecord(id.m_ID)->name, 9001u);
    GfxTextureBinding binding;
    binding.unit = 1;
    binding.texture = id;
    device.SetTextures(0, 1, &binding);
    EXPECT_EQ(device.GetCallLayer().GetBoundTexture(1), 9001u);

    r.recorder.Clear();
    device.UnregisterNativeTexture(id);
    EXPECT_EQ(GetTextureRecord(id.m_ID), nullptr);
    EXPECT_EQ(r.Count("glDeleteTextures"), 0u) << "the plug-in's texture stays alive";
    // The unit has to be forgotten along with the record. If the cache still held 9001, the
    // registration that follows would find the name already bound and skip the bind, though the
    // plug-in may have remade the texture in between.
    EXPECT_EQ(device.GetCallLayer().GetBoundTexture(1), 0u);
    // The name comes back for another texture: it is bound again.
    device.RegisterNativeTexture(id, 9001);
    r.recorder.Clear();
    device.SetTextures(0, 1, &binding);
    EXPECT_EQ(r.Count("glBindTexture"), 1u);
    device.UnregisterNativeTexture(id);
}

TEST(GfxDeviceGLESTextures, ADepthResolveCopiesTheCurrentDepthIntoTheSurfacesTexture)
{
    MesaGLESDevice m;
    ASSERT_TRUE(m.context.Ok()) << m.context.Error();
    GfxDeviceGLES& device = *m.device;
    GlesApi& gl = device.GetCallLayer().api;
    // With one sample the depth can be copied as it is; with four it has to be resolved on the
    // way. The expected result is the same for both.
    for (int samples : {1, 4})
    {
        RenderSurfaceDesc colorDesc = Desc(8, 8), depthDesc = Desc(8, 2);
        colorDesc.samples = depthDesc.samples = samples;
        // Multisampled targets are renderbuffers; their resolves go into textures.
        RenderSurfaceBase* color = device.CreateRenderColorSurface(samples > 1 ? TextureID() : device.AllocateTextureID(), &colorDesc);
        RenderSurfaceBase* depth = device.CreateRenderDepthSurface(TextureID(), &depthDesc);
        const RenderSurfaceDesc resolvedDesc = Desc(8, 2);
        const TextureID resolvedID = device.AllocateTextureID();
        RenderSurfaceBase* resolved = device.CreateRenderDepthSurface(resolvedID, &resolvedDesc);
        ASSERT_NE(GetTextureRecord(resolvedID.m_ID), nullptr);
        SetTargetsNow(device, color, depth);
        // Fills the depth target with 0.25, the value looked for in the resolved texture. The
        // resolved surface itself is never drawn to, so the value can get there by the resolve
        // alone.
        device.Clear(2, ColorRGBAf(0, 0, 0, 1), 0.25f, 0);

        device.ResolveDepthIntoTexture(color, resolved);
        // Asks GL itself which framebuffer is bound and compares that with the device's cache. The
        // resolve binds others on its way, and the two must agree again before the next draw.
        GLint bound = -1;
        gl.glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
        EXPECT_EQ(device.GetFramebufferCache()->GetActiveFramebuffer().name, (uint32_t)bound) << "the target stays bound";
        // Read the texture's depth back through a framebuffer of its own.
        GLuint framebuffer = 0;
        gl.glGenFramebuffers(1, &framebuffer);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, GetTextureRecord(resolvedID.m_ID)->name, 0);
        ASSERT_EQ(gl.glCheckFramebufferStatus(GL_FRAMEBUFFER), (GLenum)GL_FRAMEBUFFER_COMPLETE) << samples;
        uint32_t words[64] = {};
        gl.glReadPixels(0, 0, 8, 8, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, words);
        float values[64];
        // Depth arrives as unsigned 32-bit integers, where 4294967295 stands for 1.0. A depth of
        // 0.25 is thus about 1073741824.
        for (int i = 0; i < 64; ++i)
            values[i] = (float)(words[i] / 4294967295.0);
        // Indices 0, 27 and 63 in a surface 8 wide are the pixels (0, 0), (3, 3) and (7, 7): two
        // opposite corners and one inside, enough to notice a copy that covers just part of the
        // surface.
        for (float value : {values[0], values[27], values[63]})
            EXPECT_NEAR(value, 0.25f, 1e-5f) << samples << " samples";
        gl.glDeleteFramebuffers(1, &framebuffer);
        device.InvalidateState();
        EXPECT_TRUE(CheckGLErrors(device.GetCallLayer(), nullptr, __FILE__, __LINE__)) << samples;

        device.DestroyRenderSurface(resolved);
        device.DestroyRenderSurface(depth);
        device.DestroyRenderSurface(color);
    }
}

TEST(GfxDeviceGLESTextures, AFramebufferTakesTheLabelItsAttachmentsShare)
{
    MesaGLESDevice m;
    ASSERT_TRUE(m.context.Ok()) << m.context.Error();
    GfxDeviceGLES& device = *m.device;
    // The cases compare labels read back from GL. Without label support each would read as empty,
    // and the two rows that expect an empty label would pass for no reason.
    ASSERT_TRUE(device.GetCallLayer().Caps().gles.hasDebugLabel);
    struct Case
    {
        const char* colorName;
        const char* depthName;  // null: no depth surface
        const char* expected;
    };
    // The framebuffer gets a label when all its attachments carry the same one. A differing depth
    // name leaves it empty, and so does a depth surface that was never named, which is what the
    // empty string in the last row stands for.
    const Case cases[] = {
        {"Reflection", nullptr, "Reflection"},
        {"Reflection", "Reflection", "Reflection"},
        {"Reflection", "Depth", ""},
        {"Reflection", "", ""},
    };
    for (const Case& c : cases)
    {
        const RenderSurfaceDesc colorDesc = Desc(8, 8), depthDesc = Desc(8, 2);
        RenderSurfaceBase* color = device.CreateRenderColorSurface(device.AllocateTextureID(), &colorDesc);
        RenderSurfaceBase* depth = c.depthName != nullptr ? device.CreateRenderDepthSurface(TextureID(), &depthDesc) : nullptr;
        device.SetRenderSurfaceName(color, c.colorName);
        if (depth != nullptr && c.depthName[0] != 0)
            device.SetRenderSurfaceName(depth, c.depthName);
        SetTargetsNow(device, color, depth);
        // Room for 128 characters and a terminating zero. Starting from zeros, a framebuffer
        // without a label reads as the empty string.
        char label[129] = {};
        device.GetCallLayer().GetObjectLabel(9, device.GetFramebufferCache()->GetActiveFramebuffer().name, 128, label);
        EXPECT_STREQ(label, c.expected) << c.colorName << " / " << (c.depthName != nullptr ? c.depthName : "none");
        if (depth != nullptr)
            device.DestroyRenderSurface(depth);
        device.DestroyRenderSurface(color);
    }
    EXPECT_TRUE(CheckGLErrors(device.GetCallLayer(), nullptr, __FILE__, __LINE__));
}

TEST(GfxDeviceGLESTextures, PlaceholderTargetsTakeNoWrites)
{
    MesaGLESDevice m;
    ASSERT_TRUE(m.context.Ok()) << m.context.Error();
    GfxDeviceGLES& device = *m.device;
    GlesApi& gl = device.GetCallLayer().api;
    // Every target asks for all four channels, and the depth state asks for writes. A mask that GL
    // reports as off can therefore come only from the placeholder surface and not from the state
    // set here.
    GfxBlendDesc blend{};
    for (GfxBlendTargetDesc& target : blend.targets)
    {
        target.writeMask = 15;
        target.srcColor = target.srcAlpha = 1;
    }
    const GfxDepthDesc depthWrites{1, 4};
    struct Case
    {
        bool colorPlaceholder, depthPlaceholder;
    };
    const Case cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const Case& c : cases)
    {
        RenderSurfaceDesc colorDesc = Desc(8, 8), depthDesc = Desc(8, 2);
        // The flag in the descriptor marks the surface as a placeholder even though its creation
        // works here, so the framebuffer stays complete and nothing but the write masks tells the
        // cases apart.
        colorDesc.flags = c.colorPlaceholder ? (uint32_t)kSurfaceCreateFailed : 0u;
        depthDesc.flags = c.depthPlaceholder ? (uint32_t)kSurfaceCreateFailed : 0u;
        RenderSurfaceBase* color = device.CreateRenderColorSurface(device.AllocateTextureID(), &colorDesc);
        RenderSurfaceBase* depth = device.CreateRenderDepthSurface(TextureID(), &depthDesc);
        SetTargetsNow(device, color, depth);
        // The states are set after the targets, as the masks that reach GL depend on both. The
        // casts are there because the create calls take the opaque state types, while the test
        // fills in the plain descriptors.
        device.SetBlendState(device.CreateBlendState(reinterpret_cast<const GfxBlendState*>(&blend)));
        device.SetDepthState(device.CreateDepthState(reinterpret_cast<const GfxDepthState*>(&depthWrites)));
        GLint colorMask[4] = {-1, -1, -1, -1}, depthMask = -1;
        gl.glGetIntegerv(GL_COLOR_WRITEMASK, colorMask);
        gl.glGetIntegerv(GL_DEPTH_WRITEMASK, &depthMask);
        // Colour and depth are judged separately: a placeholder colour target switches off the
        // colour channels but leaves depth writes alone, and the other way round.
        for (GLint channel : colorMask)
            EXPECT_EQ(channel != 0, !c.colorPlaceholder) << c.colorPlaceholder << c.depthPlaceholder;
        EXPECT_EQ(depthMask != 0, !c.depthPlaceholder) << c.colorPlaceholder << c.depthPlaceholder;
        device.DestroyRenderSurface(depth);
        device.DestroyRenderSurface(color);
    }
    EXPECT_TRUE(CheckGLErrors(device.GetCallLayer(), nullptr, __FILE__, __LINE__));
}

TEST(GfxDeviceGLESTextures, ResolvesAndCopiesReportWhatTheyCannotDo)
{
    RecordingGLESDevice r;
    GfxDeviceGLES& device = *r.device;
    GfxLogCapture log;
    const RenderSurfaceDesc colorDesc = Desc(8, 8), depthDesc = Desc(8, 2);
    RenderSurfaceBase* color = device.CreateRenderColorSurface(device.AllocateTextureID(), &colorDesc);
    RenderSurfaceBase* depth = device.CreateRenderDepthSurface(TextureID(), &depthDesc);
    device.ResolveColorSurface(depth, color);
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0], "RenderTexture: Resolving non-color surfaces.");

    struct Case
    {
        int sourceFormat, destinationFormat;
        bool copies;
    };
    // RGBA8 to R32 float: both 4 bytes a block; RGBA8 to RGBA16 float: 4 and 8.
    const Case cases[] = {{8, 49, true}, {8, 48, false}};
    for (const Case& c : cases)
    {
        log.messages.clear();
        // No texel data is given, so the uploads merely define the two textures with their
        // formats, which is all the copy has to look at.
        GfxTextureUpload upload;
        upload.width = upload.height = 4;
        const TextureID a = device.AllocateTextureID(), b = device.AllocateTextureID();
        upload.graphicsFormat = c.sourceFormat;
        device.UploadTexture2D(a, &upload);
        upload.graphicsFormat = c.destinationFormat;
        device.UploadTexture2D(b, &upload);
        r.recorder.Clear();
        device.CopyTexture(a, b);
        EXPECT_EQ(r.Count("glCopyImageSubData"), c.copies ? 1u : 0u) << c.destinationFormat;
        if (!c.copies)
        {
            ASSERT_EQ(log.messages.size(), 1u);
            // The message is checked in pieces because the numbers of the two internal formats
            // stand between them. The block sizes 4 and 8 are the part that explains the refusal.
            EXPECT_EQ(log.messages[0].rfind("Graphics.CopyTexture can only copy between same texture format groups (OpenGL internal formats: src=", 0), 0u);
            EXPECT_NE(log.messages[0].find("blockSize=4 ; dst="), std::string::npos);
            EXPECT_NE(log.messages[0].find("blockSize=8)"), std::string::npos);
        }
        device.DeleteTexture(a);
        device.DeleteTexture(b);
    }
    device.DestroyRenderSurface(color);
    device.DestroyRenderSurface(depth);
}

// One level of one element at the source's size there, or a rectangle of it;
// a copy that finds no destination copies nothing.
TEST(GfxDeviceGLESTextures, ElementAndRectangleCopiesCopyOneLevelOfOneLayer)
{
    RecordingGLESDevice r;
    GfxDeviceGLES& device = *r.device;
    GfxTextureUpload upload;
    upload.width = upload.height = 16;
    upload.graphicsFormat = 8;
    upload.mipCount = 3;
    const TextureID a = device.AllocateTextureID(), b = device.AllocateTextureID();
    device.UploadTexture2D(a, &upload);
    device.UploadTexture2D(b, &upload);
    // Widened to 64 bits to match the recorder, which stores every argument as a 64-bit value
    // whatever its GL type.
    const uint64_t nameA = GetTextureRecord(a.m_ID)->name, nameB = GetTextureRecord(b.m_ID)->name;
    r.recorder.Clear();

    GfxTextureRegionCopy region;
    region.source = a;
    region.sourceMip = 1;
    region.destination = b;
    region.destinationMip = 2;
    device.CopyTextureRegion(&region);
    GfxTextureSubRegionCopy rectangle;
    rectangle.element.source = a;
    rectangle.element.destination = b;
    rectangle.sourceX = 2;
    rectangle.sourceY = 3;
    rectangle.width = 4;
    rectangle.height = 5;
    rectangle.destinationX = 1;
    rectangle.destinationY = 6;
    device.CopyTextureSubRegion(&rectangle);
    const std::vector<GlesCall> copies = r.Of("glCopyImageSubData");
    ASSERT_EQ(copies.size(), 2u);
    // The order is that of glCopyImageSubData: name, target, level, x, y and z of the source, the
    // same six for the destination, then width, height and depth. In the second row the rectangle
    // of 4 x 5 goes from (2, 3) to (1, 6), and a depth of 1 keeps both copies to one layer.
    const std::vector<uint64_t> wanted[] = {{nameA, GL_TEXTURE_2D, 1, 0, 0, 0, nameB, GL_TEXTURE_2D, 2, 0, 0, 0, 8, 8, 1},
                                            {nameA, GL_TEXTURE_2D, 0, 2, 3, 0, nameB, GL_TEXTURE_2D, 0, 1, 6, 0, 4, 5, 1}};
    for (size_t i = 0; i < copies.size(); ++i)
        EXPECT_EQ(std::vector<uint64_t>(copies[i].args.begin(), copies[i].args.begin() + 15), wanted[i]) << i;

    GfxLogCapture log;
    r.recorder.Clear();
    // The region is reused with just its destination emptied, so the message and the absent copy
    // are due to that alone.
    region.destination = TextureID();
    device.CopyTextureRegion(&region);
    EXPECT_EQ(r.Count("glCopyImageSubData"), 0u);
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0], "Graphics.CopyTexture could not find destination GL texture object. Maybe it is a RenderTexture that is not created yet?");
    device.DeleteTexture(a);
    device.DeleteTexture(b);
}

TEST(GfxDeviceGLESTextures, GrabbingAWholeMultisampledTargetResolvesStraightIntoTheTexture)
{
    RecordingGLESDevice r;
    // Set after the device was initialised but before the surfaces are made, as the creation of a
    // multisampled surface already depends on it.
    r.caps.gles.hasMSAA = true;
    r.caps.gles.maxMSAASamples = 4;
    r.caps.gles.hasFramebufferBlit = true;
    GfxDeviceGLES& device = *r.device;
    RenderSurfaceDesc desc = Desc(32, 8);
    desc.samples = 4;
    RenderSurfaceBase* source = device.CreateRenderColorSurface(device.AllocateTextureID(), &desc);
    desc.samples = 1;
    RenderSurfaceBase* destination = device.CreateRenderColorSurface(device.AllocateTextureID(), &desc);
    RenderTargetSetup setup;
    setup.color[0] = source;
    setup.colorCount = 1;
    device.SetRenderTargets(&setup);
    // The setup has not been applied yet, but the device must already name its surface as the
    // active one, because grabbing starts from that surface.
    EXPECT_EQ(device.GetActiveRenderColorSurface(0), source);

    struct Case
    {
        int x, width;
        // The copies value serves for four counters. A temporary surface exists just when a copy
        // is needed, and it brings one new texture, one deleted texture and one deleted
        // framebuffer with it. For x 4 and width 16 that means one blit and one of each of these;
        // for the whole target one blit and none of them.
        size_t blits, copies;
    };
    // The whole target resolves with one blit. GL blits multisampled pixels
    // only to the same place, so a part of it resolves into a temporary
    // surface first and is copied from there; the temporary then goes.
    for (const Case c : {Case{0, 32, 1, 0}, Case{4, 16, 1, 1}})
    {
        r.recorder.Clear();
        device.GrabIntoRenderTexture(destination, nullptr, c.x, 0, c.width, 32);
        EXPECT_EQ(r.Count("glBlitFramebuffer"), c.blits) << c.width;
        EXPECT_EQ(r.Count("glCopyTexSubImage2D"), c.copies) << c.width;
        EXPECT_EQ(r.Count("glGenTextures"), c.copies) << c.width;
        EXPECT_EQ(r.Count("glDeleteTextures"), c.copies) << c.width;
        EXPECT_EQ(r.Count("glDeleteFramebuffers"), c.copies) << c.width;
    }
    // A single-sampled source of the same format is copied.
    desc.samples = 1;
    RenderSurfaceBase* plain = device.CreateRenderColorSurface(device.AllocateTextureID(), &desc);
    setup.color[0] = plain;
    device.SetRenderTargets(&setup);
    r.recorder.Clear();
    device.GrabIntoRenderTexture(destination, nullptr, 0, 0, 32, 32);
    EXPECT_EQ(r.Count("glCopyTexSubImage2D"), 1u);
    EXPECT_EQ(r.Count("glBlitFramebuffer"), 0u);
    for (RenderSurfaceBase* s : {source, destination, plain})
        device.DestroyRenderSurface(s);
}

// GL reads no pixels from a multisampled target and blits its pixels only to
// the same place: reading one back, and copying a part of it, go through a
// resolved copy.
TEST(GfxDeviceGLESTextures, AMultisampledTargetIsReadAndCopiedInPartThroughAResolvedCopy)
{
    MesaGLESDevice m;
    ASSERT_TRUE(m.context.Ok()) << m.context.Error();
    GfxDeviceGLES& device = *m.device;
    GlesApi& gl = device.GetCallLayer().api;
    RenderSurfaceDesc desc = Desc(16, 8);
    desc.samples = 4;
    RenderSurfaceBase* color = device.CreateRenderColorSurface(TextureID(), &desc);
    SetTargetsNow(device, color, nullptr);
    // The bytes this leaves are the floats times 255: 0.2 gives 51, 0.4 gives 102 and 0.6 gives
    // 153.
    device.Clear(1, ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f), 1.0f, 0);
    // Clears keep to the scissor rectangle, so the second clear reaches the columns 8 to 15 alone.
    // The two halves make a wrong horizontal offset visible.
    device.SetScissorRect(RectInt(8, 0, 8, 16));
    device.Clear(1, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    device.DisableScissor();

    std::vector<unsigned char> expected(16 * 16 * 4);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            const unsigned char left[4] = {51, 102, 153, 255}, right[4] = {255, 0, 0, 255};
            std::memcpy(&expected[(size_t)(y * 16 + x) * 4], x < 8 ? left : right, 4);
        }
    Image image(16, 16, 4);
    // Zeros match neither half, so a readback that writes nothing cannot pass on what the image
    // happened to contain.
    std::memset(image.GetImageData(), 0, expected.size());
    EXPECT_TRUE(device.ReadbackImage(&image, 0, 0, 16, 16, 0, 0));
    std::vector<unsigned char> read(image.GetImageData(), image.GetImageData() + expected.size());
    EXPECT_EQ(GlesPictureSupport::CompareImages("multisampled-readback", read, expected, 16, 16, 1), 0);

    // The right half into a texture of its size.
    const RenderSurfaceDesc halfDesc{8, 16, 1, 1, 2, 8, 0};
    const TextureID halfID = device.AllocateTextureID();
    RenderSurfaceBase* half = device.CreateRenderColorSurface(halfID, &halfDesc);
    device.GrabIntoRenderTexture(half, nullptr, 8, 0, 8, 16);
    // Counted after the first grab, since that one may add framebuffers which stay in the cache.
    // The second grab needs nothing new to stay, so any growth would be the temporary surface's
    // framebuffer left behind.
    const size_t framebuffers = device.GetFramebufferCache()->GetFramebufferCount();
    device.GrabIntoRenderTexture(half, nullptr, 8, 0, 8, 16);
    EXPECT_EQ(device.GetFramebufferCache()->GetFramebufferCount(), framebuffers) << "the resolved copy goes";
    GLuint framebuffer = 0;
    gl.glGenFramebuffers(1, &framebuffer);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, GetTextureRecord(halfID.m_ID)->name, 0);
    std::vector<unsigned char> copied(8 * 16 * 4, 0);
    gl.glReadPixels(0, 0, 8, 16, GL_RGBA, GL_UNSIGNED_BYTE, copied.data());
    gl.glDeleteFramebuffers(1, &framebuffer);
    device.InvalidateState();
    std::vector<unsigned char> red(8 * 16 * 4);
    // The vector starts as zeros, so setting the first and the fourth byte of each pixel makes it
    // opaque red.
    for (size_t i = 0; i < red.size(); i += 4)
        red[i] = 255, red[i + 3] = 255;
    EXPECT_EQ(GlesPictureSupport::CompareImages("multisampled-part", copied, red, 8, 16, 1), 0);
    EXPECT_TRUE(CheckGLErrors(device.GetCallLayer(), nullptr, __FILE__, __LINE__));
    device.DestroyRenderSurface(half);
    device.DestroyRenderSurface(color);
}

// The screen capture reads what the shell bound for reading, the presented
// frame: the multisampled back buffer resolved into the display's
// framebuffer, while the back buffer is drawn on again and the next target's
// set-up waits. On ES 2 one binding serves draw and read: applying the
// set-up must not take it over.
TEST(GfxDeviceGLESTextures, TheScreenCaptureReadsTheFrameTheShellBoundForReading)
{
    // Level 4 has separate draw and read bindings and level 1 has one for both. The context and
    // the device are made by hand here because MesaGLESDevice is tied to level 4.
    for (const int level : {4, 1})
    {
        SCOPED_TRACE(level);
        GlesTestContext context;
        ASSERT_TRUE(context.Ok()) << context.Error();
        GlesPictureSupport::InstallFormatServices();
        GraphicsCaps caps;
        ConsoleCapture console;
        GfxDeviceGLES* device = NewGfxDevice<GfxDeviceGLES>(level == 4 ? kGfxRendererOpenGLES3x : kGfxRendererOpenGLES20);
        CallLayerGLES& layer = device->GetCallLayer();
        InitCallLayerGLES(layer, caps, level);
        device->InitOnPreparedLayer(level);
        FramebufferCacheGLES& cache = *device->GetFramebufferCache();

        RenderSurfaceDesc desc = Desc(8, 8);
        // Only the level 4 run has a multisampled back buffer. At level 1 the frame is drawn
        // straight into the display, and no resolve takes place.
        desc.samples = level == 4 ? 4 : 1;
        RenderSurfaceBase* backBuffer = device->CreateRenderColorSurface(TextureID(), &desc);
        desc.samples = 1;
        RenderSurfaceBase* display = device->CreateRenderColorSurface(device->AllocateTextureID(), &desc);
        // The frame: blue, the right half red, drawn into the back buffer
        // and resolved into the display (ES 3), or drawn into the display.
        SetTargetsNow(*device, level == 4 ? backBuffer : display, nullptr);
        device->Clear(1, ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f), 1.0f, 0);
        device->SetScissorRect(RectInt(4, 0, 4, 8));
        device->Clear(1, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
        device->DisableScissor();
        if (level == 4)
            device->ResolveColorSurface(backBuffer, display);
        // Looks the framebuffer up in the device's own cache, with the display as its single
        // colour attachment and no depth. It is the object that is bound for reading further down.
        const GLContextObject displayFramebuffer =
            cache.GetFramebuffer(FramebufferCacheGLES::MakeAttachmentSet(GetRenderSurfaceGLES(display), nullptr));
        // The back buffer is drawn on again, and the next frame's first
        // target is set without being applied.
        SetTargetsNow(*device, backBuffer, nullptr);
        // Green appears nowhere in the expected picture. If the capture read the back buffer
        // instead of the presented frame, every pixel would differ.
        device->Clear(1, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), 1.0f, 0);
        RenderSurfaceBase* next = device->CreateRenderColorSurface(device->AllocateTextureID(), &desc);
        // Leaves a setup pending on purpose. The capture must work while it waits, and applying it
        // would bind a framebuffer of the next target, which on level 1 would replace the one to
        // be read.
        SetColorTarget(*device, next);
        // Has to be the last step before the capture: creating surfaces and setting targets can
        // change the bindings, and the capture reads whatever is bound for reading at that moment.
        layer.BindFramebuffer(1, displayFramebuffer);

        std::vector<unsigned char> expected(8 * 8 * 4);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
            {
                const unsigned char left[4] = {51, 102, 153, 255}, right[4] = {255, 0, 0, 255};
                std::memcpy(&expected[(size_t)(y * 8 + x) * 4], x < 4 ? left : right, 4);
            }
        std::vector<unsigned char> read(expected.size(), 0);
        EXPECT_TRUE(device->CaptureScreenshot(0, 0, 8, 8, read.data()));
        EXPECT_EQ(GlesPictureSupport::CompareImages("screen-capture-level" + std::to_string(level), read, expected, 8, 8, 0), 0);
        EXPECT_TRUE(CheckGLErrors(layer, nullptr, __FILE__, __LINE__));
        for (RenderSurfaceBase* surface : {next, display, backBuffer})
            device->DestroyRenderSurface(surface);
        DeleteGfxDevice(device);
        SetCurrentCallLayer(nullptr);
    }
}

// Mesa has no OpenGL ES 2 resolve entry point: it stands in with a blit of
// the bound read framebuffer into the draw one, and the discards are counted.
namespace Es2ResolveOnMesa
{
    GlesApi* s_Api = nullptr;
    int s_Size = 0;
    int s_Discards = 0;
    void (*s_Invalidate)(GLenum, GLsizei, const GLenum*) = nullptr;

    void Resolve()
    {
        // The resolve entry point takes no arguments and covers the whole framebuffer, so the size
        // comes from s_Size. Source and destination rectangles are the same, as a multisampled
        // blit demands.
        s_Api->glBlitFramebuffer(0, 0, s_Size, s_Size, 0, 0, s_Size, s_Size, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    void Invalidate(GLenum target, GLsizei count, const GLenum* attachments)
    {
        // Counts the discard and still carries it out, so samples that are wrongly thrown away may
        // also show in the second readback.
        ++s_Discards;
        s_Invalidate(target, count, attachments);
    }
}

// Reading back a multisampled target that keeps only its resolved copy must
// not throw away the samples it is still being drawn into.
TEST(GfxDeviceGLESTextures, AnEs2ReadbackLeavesTheMultisampledTargetItsSamples)
{
    GlesTestContext context;
    ASSERT_TRUE(context.Ok()) << context.Error();
    GlesPictureSupport::InstallFormatServices();
    GraphicsCaps caps;
    ConsoleCapture console;
    GfxDeviceGLES* device = NewGfxDevice<GfxDeviceGLES>(kGfxRendererOpenGLES20);
    CallLayerGLES& layer = device->GetCallLayer();
    InitCallLayerGLES(layer, caps, 1);
    // These replace what the context answered, so they come after InitCallLayerGLES. The
    // translation tables were filled from the earlier values and are built again below, before the
    // device initialises on them.
    caps.gles.hasMSAA = true;
    caps.gles.maxMSAASamples = 4;
    caps.gles.hasFramebufferDiscard = true;
    // As the resolve extension gives them.
    caps.gles.hasSeparateReadDrawFramebuffers = true;
    FillTranslationTables(layer.tables, caps, 1);
    device->InitOnPreparedLayer(1);
    GlesApi& gl = layer.api;
    ASSERT_NE(gl.glBlitFramebuffer, nullptr);
    ASSERT_NE(gl.glInvalidateFramebuffer, nullptr);
    Es2ResolveOnMesa::s_Api = &gl;
    Es2ResolveOnMesa::s_Size = 16;
    Es2ResolveOnMesa::s_Discards = 0;
    Es2ResolveOnMesa::s_Invalidate = gl.glInvalidateFramebuffer;
    gl.glResolveMultisampleFramebufferAPPLE = &Es2ResolveOnMesa::Resolve;
    gl.glInvalidateFramebuffer = &Es2ResolveOnMesa::Invalidate;

    RenderSurfaceDesc desc = Desc(16, 8);
    desc.samples = 4;
    RenderSurfaceBase* color = device->CreateRenderColorSurface(TextureID(), &desc);
    RenderTargetSetup setup;
    setup.color[0] = color;
    setup.colorCount = 1;
    // With this action only the resolved copy is to outlive the pass, so a resolve is normally
    // followed by discarding the samples. A readback in the middle of the pass also resolves, and
    // must leave that step out.
    setup.colorStoreAction[0] = kRenderBufferStoreResolve;
    setup.flags = 0x10;
    device->SetRenderTargets(&setup);
    device->Clear(1, ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f), 1.0f, 0);

    const std::vector<unsigned char> blue = [] {
        std::vector<unsigned char> pixels(16 * 16 * 4);
        for (size_t i = 0; i < pixels.size(); i += 4)
            pixels[i] = 51, pixels[i + 1] = 102, pixels[i + 2] = 153, pixels[i + 3] = 255;
        return pixels;
    }();
    // Twice: the second readback sees what the first left in the target.
    for (int pass = 0; pass < 2; ++pass)
    {
        Image image(16, 16, 4);
        std::memset(image.GetImageData(), 0, blue.size());
        EXPECT_TRUE(device->ReadbackImage(&image, 0, 0, 16, 16, 0, 0));
        const std::vector<unsigned char> read(image.GetImageData(), image.GetImageData() + blue.size());
        EXPECT_EQ(GlesPictureSupport::CompareImages("es2-multisampled-readback", read, blue, 16, 16, 1), 0) << pass;
    }
    // The picture alone might survive a discard, since GL is free to leave the contents as they
    // were. The count settles it.
    EXPECT_EQ(Es2ResolveOnMesa::s_Discards, 0) << "a readback discards none of the target";
    EXPECT_TRUE(CheckGLErrors(layer, nullptr, __FILE__, __LINE__));
    device->DestroyRenderSurface(color);
    DeleteGfxDevice(device);
    SetCurrentCallLayer(nullptr);
}

// OpenGL ES 2 resolves through its own entry point; an array is resolved
// layer by layer.
TEST(GfxDeviceGLESTextures, ColourResolvesTakeTheLevelsWayAndEveryLayer)
{
    struct Case
    {
        GLContextLevel level;
        int layers;
        size_t appleResolves, blits, layerAttachments;
    };
    // Level 1 takes one call of its own entry point and no blit; level 4 takes a blit. The array
    // of three layers needs three blits and six attachments, one source and one destination layer
    // for each.
    for (const Case c : {Case{1, 1, 1, 0, 0}, Case{4, 1, 0, 1, 0}, Case{4, 3, 0, 3, 6}})
    {
        RecordingGLESDevice r(c.level);
        r.caps.gles.hasMSAA = true;
        r.caps.gles.maxMSAASamples = 4;
        // Blits are off at level 1, which leaves the resolve entry point as the way to go.
        r.caps.gles.hasFramebufferBlit = c.level > 1;
        GfxDeviceGLES& device = *r.device;
        RenderSurfaceDesc desc = Desc(16, 8);
        desc.samples = 4;
        desc.depth = c.layers;
        desc.dimension = c.layers > 1 ? 5 : 2;
        RenderSurfaceBase* source = device.CreateRenderColorSurface(TextureID(), &desc);
        desc.samples = 1;
        RenderSurfaceBase* destination = device.CreateRenderColorSurface(device.AllocateTextureID(), &desc);
        r.recorder.Clear();
        device.ResolveColorSurface(source, destination);
        EXPECT_EQ(r.Count("glResolveMultisampleFramebufferAPPLE"), c.appleResolves) << c.level << " " << c.layers;
        EXPECT_EQ(r.Count("glBlitFramebuffer"), c.blits) << c.level << " " << c.layers;
        // Each layer of the source and of the destination is attached once.
        EXPECT_EQ(r.Count("glFramebufferTextureLayer"), c.layerAttachments) << c.level << " " << c.layers;
        EXPECT_EQ(r.Count("glInvalidateFramebuffer"), 0u) << "the source is not a target";
        // A source bound as the target whose store action keeps only the
        // resolved copy loses its samples after the resolve.
        r.caps.gles.hasFramebufferDiscard = c.level > 1;
        for (uint8_t store : {kRenderBufferStoreStore, kRenderBufferStoreStoreAndResolve, kRenderBufferStoreResolve,
                              kRenderBufferStoreDontCare})
        {
            RenderTargetSetup setup;
            setup.color[0] = source;
            setup.colorCount = 1;
            setup.colorStoreAction[0] = store;
            setup.flags = 0x10;
            device.SetRenderTargets(&setup);
            r.recorder.Clear();
            device.ResolveColorSurface(source, destination);
            // Storing, alone or together with a resolve, means the samples are still wanted. The
            // other two actions give them up, so one discard is expected after the resolve.
            const bool discards = c.level > 1 && (store == kRenderBufferStoreResolve || store == kRenderBufferStoreDontCare);
            EXPECT_EQ(r.Count("glInvalidateFramebuffer"), discards ? 1u : 0u) << c.level << " " << (int)store;
            // Moves to another target before the next round, so the source is bound anew with its
            // next store action. The recorder is cleared after that binding, so calls made by this
            // change are not counted.
            SetTargetsNow(device, destination, nullptr);
        }
        device.DestroyRenderSurface(destination);
        device.DestroyRenderSurface(source);
    }
}

// Under the upload-wait capability the first upload of a frame waits for the
// GPU once.
TEST(GfxDeviceGLESTextures, TheFirstUploadOfAFrameWaitsForTheGPUWhenAsked)
{
    for (bool waits : {false, true})
    {
        RecordingGLESDevice r;
        r.caps.gles.waitsBeforeUploads = waits;
        GfxDeviceGLES& device = *r.device;
        std::vector<unsigned char> texels(4 * 4 * 4, 7);
        GfxTextureUpload upload;
        upload.data = texels.data();
        upload.size = texels.size();
        upload.width = upload.height = 4;
        upload.graphicsFormat = 8;
        const TextureID a = device.AllocateTextureID(), b = device.AllocateTextureID();
        const size_t expected = waits ? 1 : 0;
        // Three uploads are made in each frame, of which just the first may wait. The second frame
        // shows that BeginFrame or EndFrame arms the wait again.
        for (int frame = 1; frame <= 2; ++frame)
        {
            device.BeginFrame();
            device.UploadTexture2D(a, &upload);
            device.UploadTextureSubData2D(b, texels.data(), 0, RectInt(0, 0, 4, 4), 8);
            device.UploadTexture2D(b, &upload);
            device.EndFrame();
            // The recorder is never cleared in this loop, so the count adds up: 1 after the first
            // frame and 2 after the second when waiting is on, and 0 both times when it is off.
            EXPECT_EQ(r.Count("glFinish"), expected * frame) << waits;
        }
        device.DeleteTexture(a);
        device.DeleteTexture(b);
    }
}

// The attachment lists the device hands GL, gathered as they are given.
std::vector<uint32_t> s_Listed;

// A discarded surface loads nothing at its next activation and, while it is
// bound, is not kept when the target changes; a pending target keeps its
// actions. Depth and stencil of the active target go at once on request;
// the stereo target picks the back buffer of its eye.
TEST(GfxDeviceGLESTextures, DiscardedContentsAreNotKeptAndNotLoaded)
{
    RecordingGLESDevice r;
    r.caps.gles.hasFramebufferDiscard = true;
    GfxDeviceGLES& device = *r.device;
    GlesApi& api = device.GetCallLayer().api;
    // Lambdas without captures turn into plain function pointers, which is why the lists go into a
    // variable at namespace scope. They replace the recorder's entries for these two calls and
    // append, so each step clears the list first.
    api.glInvalidateFramebuffer = [](GLenum, GLsizei count, const GLenum* list) { s_Listed.insert(s_Listed.end(), list, list + count); };
    api.glDrawBuffers = [](GLsizei count, const GLenum* list) { s_Listed.insert(s_Listed.end(), list, list + count); };
    const RenderSurfaceDesc colorDesc = Desc(8, 8), depthDesc = Desc(8, 2);
    RenderSurfaceBase* color = device.CreateRenderColorSurface(device.AllocateTextureID(), &colorDesc);
    RenderSurfaceBase* depth = device.CreateRenderDepthSurface(device.AllocateTextureID(), &depthDesc);
    RenderSurfaceBase* other = device.CreateRenderColorSurface(device.AllocateTextureID(), &colorDesc);

    struct Case
    {
        bool applied;
        RenderSurfaceBase* discarded;
        std::vector<uint32_t> invalidated;
    };
    // A discarded colour surface is dropped as one attachment and a depth surface as two, depth
    // and stencil. In the last row the setup is still pending, so nothing of it is bound and there
    // is nothing to drop.
    const Case cases[] = {
        {true, color, {GL_COLOR_ATTACHMENT0}},
        {true, depth, {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT}},
        {false, color, {}},
    };
    for (const Case& c : cases)
    {
        RenderTargetSetup setup;
        setup.color[0] = color;
        setup.colorCount = 1;
        setup.depth = depth;
        setup.flags = c.applied ? 0x10 : 0;
        device.SetRenderTargets(&setup);
        // Reset to 0 in every round, because an earlier round may have left the value 2 that the
        // discard is expected to set.
        c.discarded->loadAction = 0;
        device.DiscardSurfaceContents(c.discarded);
        EXPECT_EQ(c.discarded->loadAction, 2);
        s_Listed.clear();
        // Leaving the target is the moment at which unwanted attachments are handed to GL, so the
        // list is cleared just before this call and read just after it.
        SetTargetsNow(device, other, nullptr);
        EXPECT_EQ(s_Listed, c.invalidated) << c.applied;
    }

    SetTargetsNow(device, color, depth);
    s_Listed.clear();
    device.InvalidateDepthStencil();
    EXPECT_EQ(s_Listed, (std::vector<uint32_t>{GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT}));
    // The new target has no depth surface. The same request must then stay silent instead of
    // naming attachments that are not there.
    SetTargetsNow(device, other, nullptr);
    s_Listed.clear();
    device.InvalidateDepthStencil();
    EXPECT_TRUE(s_Listed.empty()) << "no depth surface";

    for (bool right : {true, false})
    {
        s_Listed.clear();
        device.SetStereoTarget(right);
        EXPECT_EQ(s_Listed, (std::vector<uint32_t>{right ? 0x0403u : 0x0402u}));
    }
    for (RenderSurfaceBase* s : {color, depth, other})
        device.DestroyRenderSurface(s);
}

// The stereo support's constant buffers: each its own entry of the device's
// list, a write lands in the block it names at its offset and marks that
// buffer for upload only when the bytes change; blocks the device never made
// and writes past a buffer's end change nothing.
TEST(GfxDeviceGLESTextures, StereoConstantWritesReachTheirBlockAndMarkItOnlyWhenTheyChangeIt)
{
    RecordingGLESDevice r;
    GfxDeviceGLES& device = *r.device;
    // The calls go through the interface the device implements for stereo support, while the
    // constant buffer list is looked at directly to see the effect.
    ISinglePassStereoImpl& stereo = device;
    ConstantBufferListGLES& list = device.GetConstantBuffers();
    const std::vector<unsigned char> zeros(1088, 0);
    const uint32_t first = stereo.StereoCreateConstantBuffer("first", 1088, zeros.data());
    const uint32_t second = stereo.StereoCreateConstantBuffer("second", 1088, zeros.data());
    ASSERT_NE(first, second);
    const size_t entries = list.GetCount();
    ASSERT_GE(entries, 2u);
    // The list may already hold buffers of the device itself, so the two new ones are taken from
    // its end: with five entries they are 3 and 4.
    const int firstEntry = (int)entries - 2, secondEntry = (int)entries - 1;
    // Flushing uploads what is marked and clears the marks, so that a mark seen later must come
    // from the write under test.
    list.Flush();
    ASSERT_FALSE(list.IsDirty(firstEntry));
    ASSERT_FALSE(list.IsDirty(secondEntry));

    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m.m_Data[i] = (float)(i + 1);
    // A matrix is 64 bytes, so this fills bytes 64 to 127 of the second block and must leave the
    // first block unmarked.
    stereo.StereoWriteMatrix((int32_t)second, 64, m);
    EXPECT_FALSE(list.IsDirty(firstEntry));
    EXPECT_TRUE(list.IsDirty(secondEntry));
    list.Flush();
    // The values written are already in the block, so no upload is due. Without this comparison
    // every repeated write would cost one.
    stereo.StereoWriteMatrix((int32_t)second, 64, m);
    EXPECT_FALSE(list.IsDirty(secondEntry)) << "the same bytes again";

    const Vector4f v(1.0f, 2.0f, 3.0f, 4.0f);
    // Offset 1072 plus the 16 bytes of a vector ends exactly at 1088, the last position that still
    // fits.
    stereo.StereoWriteVector((int32_t)first, 1088 - 16, v);
    EXPECT_TRUE(list.IsDirty(firstEntry)) << "the last vector of the block";
    list.Flush();

    std::vector<unsigned char> block(1088, 7);
    stereo.StereoUploadConstants(first, block.data(), (uint32_t)block.size());
    EXPECT_TRUE(list.IsDirty(firstEntry));
    EXPECT_FALSE(list.IsDirty(secondEntry));
    list.Flush();

    // Offset 1080 plus 16 bytes would end at 1096, eight bytes past the block, so the whole write
    // is refused and not cut short. The three calls after it use ids that were never handed out.
    stereo.StereoWriteVector((int32_t)first, 1088 - 8, v);
    stereo.StereoWriteMatrix(-1, 0, m);
    stereo.StereoWriteMatrix((int32_t)second + 1, 0, m);
    stereo.StereoUploadConstants(second + 1, block.data(), (uint32_t)block.size());
    EXPECT_FALSE(list.IsDirty(firstEntry)) << "a write past the end";
    EXPECT_FALSE(list.IsDirty(secondEntry));
    // A write to an unknown id must not create a buffer for it either.
    EXPECT_EQ(list.GetCount(), entries);
}

// The back buffer's alpha is made opaque before the present behind neither
// cache: afterwards the active target is bound again and the channels the
// current blend writes are still the ones written.
TEST(GfxDeviceGLESTextures, TheOpaqueAlphaBeforePresentLeavesTargetAndWriteMaskAsTheyWere)
{
    MesaGLESDevice m;
    ASSERT_TRUE(m.context.Ok()) << m.context.Error();
    GfxDeviceGLES& device = *m.device;
    GlesApi& gl = device.GetCallLayer().api;
    m.caps.gles.clearsAlphaBeforePresent = true;
    GlesDeviceDrawSupport::BackBufferTarget backBuffer(device, 8);
    ASSERT_TRUE(backBuffer.Complete());
    const RenderSurfaceDesc desc = Desc(8, 8);
    RenderSurfaceBase* color = device.CreateRenderColorSurface(device.AllocateTextureID(), &desc);
    SetTargetsNow(device, color, nullptr);
    GfxBlendDesc blend;
    // All zero means that no target writes any channel. The mask set inside the present to write
    // alpha has to be undone again, and with all channels off a leftover one shows up at once.
    std::memset(&blend, 0, sizeof(blend));
    for (GfxBlendTargetDesc& target : blend.targets)
        target.srcColor = target.srcAlpha = 1;
    device.SetBlendState(device.CreateBlendState(reinterpret_cast<const GfxBlendState*>(&blend)));

    device.PresentFrame();
    GLint bound = -1, mask[4] = {-1, -1, -1, -1};
    gl.glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ((uint32_t)bound, device.GetFramebufferCache()->GetActiveFramebuffer().name);
    gl.glGetIntegerv(GL_COLOR_WRITEMASK, mask);
    EXPECT_EQ(std::vector<GLint>(mask, mask + 4), std::vector<GLint>(4, 0));

    // The next clear reaches the target.
    device.Clear(1, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    Image image(8, 8, 4);
    std::memset(image.GetImageData(), 0, 8 * 8 * 4);
    device.ReadbackImage(&image, 0, 0, 8, 8, 0, 0);
    // Pixel 27 in a surface 8 wide is (3, 3), 108 bytes into the image.
    const unsigned char* pixel = image.GetImageData() + 4 * 27;
    EXPECT_EQ(std::vector<int>(pixel, pixel + 4), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(backBuffer.Read()[3], 255) << "the back buffer's alpha";
    EXPECT_TRUE(CheckGLErrors(device.GetCallLayer(), nullptr, __FILE__, __LINE__));
    device.DestroyRenderSurface(color);
}
}

namespace GfxDeviceGLESTexturesTestsFile
{
// The device's sparse textures: created with the context's page size as the
// tile, a tile committed with its data and decommitted without, and the
// entry forgotten with the texture.
TEST(GfxDeviceGLESTextures, SparseTexturesCommitTheirTilesThroughTheDeviceAndGoWithTheTexture)
{
    RecordingGLESDevice r;
    r.caps.gles.hasSparseTextures = true;
    // What the recorder answers when the device asks for the page size of the format: tiles of 64
    // x 32.
    r.recorder.internalFormatAnswers[kGL_VIRTUAL_PAGE_SIZE_X] = 64;
    r.recorder.internalFormatAnswers[kGL_VIRTUAL_PAGE_SIZE_Y] = 32;
    r.recorder.textureParameters[kGL_NUM_SPARSE_LEVELS] = 1;
    const TextureID id(4711);
    // The tile size comes back in one 64-bit value, the height above and the width below: 32 *
    // 4294967296 + 64 = 137438953536. The 256 x 128 texture is four tiles wide and four high.
    EXPECT_EQ(r.device->CreateSparseTexture(id, 256, 128, 8, 3), (32ull << 32) | 64u);
    std::vector<unsigned char> tile(64 * 32 * 4, 7);
    r.recorder.Clear();
    r.device->UploadSparseTextureTile(id, 1, 2, 0, tile.data());
    ASSERT_EQ(r.Count("glTexPageCommitment"), 1u);
    // The ninth argument of the call is the commit flag: 1 gives the tile memory, 0 takes it away.
    // The tile is committed before its texels are uploaded, as pages without memory keep nothing.
    EXPECT_EQ(r.Of("glTexPageCommitment")[0].args[8], 1u);
    EXPECT_EQ(r.Count("glTexSubImage2D"), 1u);
    r.recorder.Clear();
    // Null data means that the tile is given up, so there must be a decommit and no upload.
    r.device->UploadSparseTextureTile(id, 1, 2, 0, nullptr);
    ASSERT_EQ(r.Count("glTexPageCommitment"), 1u);
    EXPECT_EQ(r.Of("glTexPageCommitment")[0].args[8], 0u);
    EXPECT_EQ(r.Count("glTexSubImage2D"), 0u);

    // A size that is not a multiple of the page: 1 x 1 and no entry.
    EXPECT_EQ(r.device->CreateSparseTexture(TextureID(4712), 100, 128, 8, 1), (1ull << 32) | 1u);
    EXPECT_EQ(FindSparseTexture(4712), nullptr);
    r.device->DeleteTexture(TextureID(4712));
    ASSERT_NE(FindSparseTexture(4711), nullptr);
    r.device->DeleteTexture(id);
    EXPECT_EQ(FindSparseTexture(4711), nullptr);
    r.recorder.Clear();
    // Tiles are found through the sparse entry. With that gone the upload must stop before GL,
    // where the deleted name could by now belong to another texture.
    r.device->UploadSparseTextureTile(id, 0, 0, 0, tile.data());
    EXPECT_EQ(r.Count("glTexPageCommitment"), 0u) << "a deleted texture has no tiles";
}

// Making a render surface and setting another texture's sampling both bind
// a texture on unit 0 on their way: unit 0 holds the draw's texture again
// afterwards, so that a draw whose bindings the cache already counts as made
// samples what was bound for it (a picture's texture made between a draw's
// bindings and the draw sampled itself).
TEST(GfxDeviceGLESTextures, MakingASurfaceOrSettingSamplingLeavesTheDrawsTextureOnUnitZero)
{
    MesaGLESDevice m;
    ASSERT_TRUE(m.context.Ok()) << m.context.Error();
    GfxDeviceGLES& device = *m.device;
    std::vector<unsigned char> texels(4 * 4 * 4, 200);
    GfxTextureUpload upload;
    upload.data = texels.data();
    upload.size = texels.size();
    upload.width = upload.height = 4;
    upload.graphicsFormat = 8;
    const TextureID drawn = device.AllocateTextureID();
    const TextureID other = device.AllocateTextureID();
    device.UploadTexture2D(drawn, &upload);
    device.UploadTexture2D(other, &upload);
    const RenderSurfaceDesc desc = Desc(8, 8);
    // The first step adds the surface it makes here, so that it lives through the checks and is
    // destroyed at the end.
    std::vector<RenderSurfaceBase*> surfaces;
    struct Case
    {
        const char* name;
        std::function<void()> step;
    } cases[] = {
        {"a colour surface made", [&] { surfaces.push_back(device.CreateRenderColorSurface(device.AllocateTextureID(), &desc)); }},
        {"another texture's sampling set",
         [&] {
             GfxSamplerParams point;
             point.filter = 0;
             device.SetTextureSamplerParams(other, &point);
         }},
    };
    GlesApi& api = device.GetCallLayer().api;
    for (const Case& c : cases)
    {
        GfxTextureBinding binding;
        binding.unit = 0;
        binding.texture = drawn;
        // Bound anew for each case, so both steps start with the drawn texture on unit 0 and the
        // cache counting it as made.
        device.SetTextures(0, 1, &binding);
        c.step();
        // The 2D binding that GL reports is the active unit's, and the step may have left another
        // unit active.
        api.glActiveTexture(GL_TEXTURE0);
        GLint bound = 0;
        api.glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ((uint32_t)bound, GetTextureRecord(drawn.m_ID)->name) << c.name;
        // GL and the cache are checked separately: a cache that still names the drawn texture
        // while GL holds another would make the next SetTextures skip the bind it needs.
        EXPECT_EQ(device.GetCallLayer().GetBoundTexture(0), (uint32_t)bound) << c.name << ": the cache holds what GL holds";
    }
    for (RenderSurfaceBase* surface : surfaces)
        device.DestroyRenderSurface(surface);
    device.DeleteTexture(drawn);
    device.DeleteTexture(other);
}
}
