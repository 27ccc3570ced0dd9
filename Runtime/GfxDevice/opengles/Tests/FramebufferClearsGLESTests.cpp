// Which buffers a clear of the active target reaches.

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GfxDevice/opengles/FramebuffersGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesRecordingSupport.h"

namespace FramebufferClearsGLESTestsFile
{
using GlesRecordingSupport::RecordingDevice;

// The masks of the glClear calls made by one cache clear of every buffer.
std::vector<uint64_t> ClearMasks(RecordingDevice& device, const AttachmentSetGLES& set)
{
    FramebufferCacheGLES cache(device.layer, nullptr);
    cache.SetRenderTarget(set, RenderTargetActionsGLES());
    device.recorder.calls.clear();
    const float color[4] = {0.2f, 0.4f, 0.6f, 1.0f};
    cache.Clear(7, color, 1.0f, 0);
    std::vector<uint64_t> masks;
    for (const GlesCall& call : device.Of("glClear"))
        masks.push_back(call.args.at(0));
    return masks;
}

// A target without surfaces is the window's back buffer, whose depth and
// stencil the cache knows nothing of: a camera clearing it must still reach
// them, or nothing it draws passes the depth test of the last frame.
TEST(FramebufferClearsGLES, TheBackBufferIsClearedWholeATextureOnlyWhereItHasBuffers)
{
    RecordingDevice device;
    RenderSurfaceGLES color;
    color.textureID = 0;
    color.renderbuffer = 5;
    color.width = color.height = 16;
    RenderSurfaceGLES depthless = color;
    depthless.flags = kRenderSurfaceNoAttachment;
    depthless.isColor = false;

    struct Case
    {
        const char* what;
        AttachmentSetGLES set;
        uint64_t mask;
    } cases[] = {
        {"back buffer", AttachmentSetGLES(), GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT},
        {"colour only", FramebufferCacheGLES::MakeAttachmentSet(&color, nullptr), GL_COLOR_BUFFER_BIT},
        {"depth without storage", FramebufferCacheGLES::MakeAttachmentSet(&color, &depthless), GL_COLOR_BUFFER_BIT},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClearMasks(device, c.set), std::vector<uint64_t>{c.mask}) << c.what;
}
}
