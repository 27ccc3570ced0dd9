// Reading rendered pixels back: the screenshot, the engine's ReadPixels and
// the grab into a render texture. Each finishes the GPU work in flight first.

#include <algorithm>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalCommon.h"
#include "Runtime/GfxDevice/metal/MetalFormats.h"
#include "Runtime/GfxDevice/metal/MetalImageServices.h"
#include "Runtime/GfxDevice/metal/MetalTextures.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/MemorylessDepth.h"

namespace MetalReadPixelsFile
{
    const char* const kWriteOnlyBackBuffer =
        "Metal: Cannot read pixels from write-only backbuffer. Uncheck 'Metal Write-Only Backbuffer' in PlayerSettings.";

    // For a multisampled surface the resolve texture holds the single-sample pixels that can be
    // read or copied, so it is preferred when there is one.
    mtl::Texture* ReadSource(const RenderSurfaceMetal& surface)
    {
        mtl::Texture* resolve = SurfaceResolveTexture(surface);
        return resolve != nullptr ? resolve : SurfaceTexture(surface);
    }

    // The rows read from a surface, top row first as Metal stores them.
    struct ReadPixels
    {
        std::vector<uint8_t, stl_allocator<uint8_t, kMemTempAllocId>> bytes;
        int32_t rowBytes = 0;
        int32_t format = 0;
        // Stays false when there was no source or it could not be read; `bytes` then holds zeros.
        bool filled = false;
    };

    // Where pixels go: a block of rows of a texture format.
    struct PixelTarget
    {
        uint8_t* pixels;
        int32_t rowBytes;
        int32_t format;
    };
}

using namespace MetalReadPixelsFile;

namespace metal
{
    // Keeps the contents for the pass that follows the read.
    void LoadCurrentTargets(MetalCommandState& command)
    {
        // The load actions are recorded in the surfaces and in the setup, and both have to agree.
        // Of the colour targets, the first alone is changed.
        RenderTargetSetup& setup = command.setup;
        if (setup.colorCount > 0 && setup.color[0] != nullptr)
            setup.color[0]->loadAction = kRenderBufferLoadLoad;
        if (setup.depth != nullptr)
            setup.depth->loadAction = kRenderBufferLoadLoad;
        setup.colorLoadAction[0] = kRenderBufferLoadLoad;
        setup.depthLoadAction = kRenderBufferLoadLoad;
    }

    void ReadSurfaceRect(GfxDeviceMetalBase& device, RenderSurfaceMetal& surface, int32_t x, int32_t y, int32_t w, int32_t h, ReadPixels& out)
    {
        MetalCommandState& command = device.GetCommandState();
        LoadCurrentTargets(command);
        mtl::Texture* source = ReadSource(surface);
        // Metal requires an encoder to be ended before its command buffer is committed. The commit
        // then waits for completion, because getBytes reads the texture directly on the CPU and
        // would otherwise see pixels from before the pending draws.
        if (command.renderEncoder != nullptr)
            command.EndRenderEncoder();
        command.CommitCommandBuffer(kMetalCommitWaitCompleted);
        // Callers count y from the bottom, Metal from the top. With a height of 100, y 10 and h
        // 20, the first row read is 70. With the inverted projection flag set, y is used as given.
        if (!device.GetInvertProjectionFlag())
            y = (int32_t)surface.height - y - h;
        const mtl::PixelFormat pixelFormat = source != nullptr ? source->pixelFormat() : mtl::PixelFormatRGBA8Unorm;
        const int32_t format = ReadbackTextureFormatOfPixelFormat(pixelFormat);
        // Rows big enough for the surface's own pixels: some formats are
        // reported as formats of fewer bytes.
        const int32_t rowBytes = std::max(GetMetalImageServices().rowBytes(w, format), (int32_t)BytesPerPixel(pixelFormat) * w);
        // Zeroed up front, so that the early returns below still leave defined bytes, a row size
        // and a format for the conversion in ReadSurfaceInto.
        out.bytes.assign((size_t)rowBytes * (size_t)h + 16, 0);
        out.rowBytes = rowBytes;
        out.format = format;
        if (source == nullptr)
            return;
        // Metal does not allow getBytes on a framebuffer-only texture, so this is reported and the
        // rows stay zero.
        if (source->isFramebufferOnly())
        {
            ErrorString(kWriteOnlyBackBuffer);
            return;
        }
        const mtl::Region region = mtl::MakeRegion((uint32_t)x, (uint32_t)y, (uint32_t)w, (uint32_t)h);
        // With a face selected on such a surface, the face is passed as the slice to read, and
        // that form of getBytes also needs the bytes per image. Otherwise the short form reads the
        // first slice.
        const int32_t face = device.GetRenderState().renderTargetFace;
        if (surface.dim == 4 && face >= 0)
            source->getBytes(out.bytes.data(), (size_t)rowBytes, (size_t)rowBytes * (size_t)h, region, 0, (uint32_t)face);
        else
            source->getBytes(out.bytes.data(), (size_t)rowBytes, region, 0);
        out.filled = true;
    }

    // Read, turn bottom-up and convert into the destination.
    bool ReadSurfaceInto(GfxDeviceMetalBase& device, RenderSurfaceMetal& surface, int32_t x, int32_t y, int32_t w, int32_t h,
                         const PixelTarget& destination)
    {
        ReadPixels read;
        ReadSurfaceRect(device, surface, x, y, w, h, read);
        // Runs whether or not the read succeeded: after a failed one the destination receives
        // converted zeros. The result of the read is therefore passed on separately, through
        // `filled`.
        GetMetalImageServices().convert(read.format, read.bytes.data(), read.rowBytes, destination.format, destination.pixels,
                                        destination.rowBytes, w, h, true);
        return read.filled;
    }
}

namespace
{
    // A rectangle of the surface, every edge inside it.
    bool InsideSurface(const RenderSurfaceMetal& surface, int32_t left, int32_t bottom, int32_t width, int32_t height)
    {
        // The sums are made in 64 bits, so a left of 2147483647 with a width of 1 is refused
        // instead of wrapping to a negative number. A width or height of 0 passes; callers that
        // cannot use an empty rectangle check for it themselves.
        return left >= 0 && bottom >= 0 && width >= 0 && height >= 0 && (int64_t)left + width <= (int64_t)surface.width &&
               (int64_t)bottom + height <= (int64_t)surface.height;
    }
}

// Expects outRGBA to hold width * height * 4 bytes, packed without row padding. Arguments are
// checked before any device state changes, so a refused call leaves the targets alone.
bool GfxDeviceMetal::CaptureScreenshot(int32_t left, int32_t bottom, int32_t width, int32_t height, uint8_t* outRGBA)
{
    RenderSurfaceMetal* color = static_cast<RenderSurfaceMetal*>(GetBackBufferColorSurface());
    if (outRGBA == nullptr || color == nullptr || width <= 0 || height <= 0 || !GetMetalImageServices().Installed() ||
        !InsideSurface(*color, left, bottom, width, height))
        return false;
    RenderTargetSetup backBuffer;
    backBuffer.colorCount = 1;
    backBuffer.color[0] = color;
    backBuffer.depth = GetBackBufferDepthSurface();
    // The back buffer becomes the current target before the read, and the previous targets are not
    // restored here. Callers have to set their own again.
    SetRenderTargetsImpl(backBuffer, nullptr, nullptr);
    const PixelTarget destination = {outRGBA, width * 4, 4};
    // A write-only back buffer leaves the pixels unfilled: not a screenshot.
    const bool filled = metal::ReadSurfaceInto(*this, *color, left, bottom, width, height, destination);
    // The read committed the current command buffer, so a new one is made ready for the work that
    // follows.
    m_Command.EnsureCommandBuffer();
    return filled;
}

// Reads from the first colour target of the current setup into the image's own memory. Null
// targets, missing image services and images that cannot be described return false without a
// message; the two bounds errors are logged.
bool GfxDeviceMetal::ReadbackImage(ImageReference* image, int32_t left, int32_t bottom, int32_t width, int32_t height, int32_t destX,
                                       int32_t destY)
{
    RenderSurfaceMetal* color = m_Command.setup.colorCount > 0 ? static_cast<RenderSurfaceMetal*>(m_Command.setup.color[0]) : nullptr;
    const MetalImageServices& images = GetMetalImageServices();
    uint8_t* pixels = nullptr;
    int32_t rowBytes = 0, format = 0, imageWidth = 0, imageHeight = 0;
    if (color == nullptr || !images.Installed() || !images.describeImage(image, &pixels, &rowBytes, &format, &imageWidth, &imageHeight))
        return false;
    if (!InsideSurface(*color, left, bottom, width, height))
    {
        ErrorString("Reading pixels out of bounds of the current active render texture");
        return false;
    }
    if (destX < 0 || destY < 0 || destX + width > imageWidth || destY + height > imageHeight)
    {
        // Rows past the image would be written over whatever follows it.
        ErrorString("Reading pixels into a rectangle outside the destination image");
        return false;
    }
    // Memoryless contents exist just while their pass runs and are not backed by memory, so there
    // is nothing to read afterwards.
    if ((color->flags & kSurfaceCreateMemoryless) != 0)
        return false;
    metal::LoadCurrentTargets(m_Command);
    // Points at the first destination pixel: with rows of 256 bytes, destY 2 and destX 3 in a
    // 4-byte format, that is 512 + 12 = 524 bytes in. The row product is made in pointer width, so
    // large images do not overflow 32 bits.
    const PixelTarget destination = {pixels + (intptr_t)rowBytes * destY + images.textureSize(destX, 1, format), rowBytes, format};
    metal::ReadSurfaceInto(*this, *color, left, bottom, width, height, destination);
    m_Command.EnsureCommandBuffer();
    return true;
}

// Copies on the GPU, without waiting for it or passing through CPU memory. The pass has to be
// ended for the copy, so most of the work here is making sure that a later pass can take up the
// same targets.
void GfxDeviceMetalBase::GrabIntoRenderTexture(RenderSurfaceBase* surface, RenderSurfaceBase*, int32_t left, int32_t bottom, int32_t width,
                                               int32_t height)
{
    RenderSurfaceMetal* destination = static_cast<RenderSurfaceMetal*>(surface);
    if (destination == nullptr || destination->texture == nullptr)
        return;
    // The checks below rely on an open pass for the current targets; if none could be opened,
    // there is nothing to grab from.
    EnsureRenderPass();
    if (m_Command.renderEncoder == nullptr)
        return;
    RenderSurfaceMetal* color = m_Command.setup.colorCount > 0 ? static_cast<RenderSurfaceMetal*>(m_Command.setup.color[0]) : nullptr;
    mtl::Texture* source = color != nullptr ? ReadSource(*color) : nullptr;
    if (source == nullptr)
        return;
    if (source->isFramebufferOnly())
    {
        ErrorString(kWriteOnlyBackBuffer);
        return;
    }
    const RenderSurfaceMetal* depth = static_cast<const RenderSurfaceMetal*>(m_Command.setup.depth);
    // The depth of a memoryless target is never stored, so the pass cannot be
    // continued; the automatic setting stops choosing memoryless depth.
    if (depth != nullptr && (depth->flags & kSurfaceCreateMemoryless) != 0)
    {
        if (IsMemorylessDepthForced())
            ErrorString("Metal: Cannot grab pixels into RenderTexture if current render target is framebuffer with memoryless "
                        "depth, because this would require depth store (In PlayerSettings change Memoryless Depth to 'Unused' "
                        "or 'Automatic')");
        MemorylessDepthFlag::Clear();
        return;
    }
    metal::LoadCurrentTargets(m_Command);
    // The next pass will load the depth, so a depth marked to be dropped has to be stored now.
    // This has to be settled before the encoder is ended, and as with the load actions it is
    // written to both the setup and the surface.
    if (GetGraphicsCaps().metal.hasFeatureSet7 && color->samples > 1 && m_Command.setup.depthStoreAction == kRenderBufferStoreDontCare)
    {
        m_Command.setup.depthStoreAction = kRenderBufferStoreStore;
        if (m_Command.setup.depth != nullptr)
            m_Command.setup.depth->storeAction = kRenderBufferStoreStore;
    }
    mtl::Texture* target = destination->texture;
    // A blit copies texels without conversion and needs matching formats. With differing formats,
    // CopyTexture is used if the rectangle starts at 0, 0 and covers the whole target, which must
    // also be a renderable colour format; other cases copy nothing.
    if (source->pixelFormat() == target->pixelFormat())
    {
        m_Command.EndRenderEncoder();
        if (mtl::BlitCommandEncoder* blit = m_Command.GetBlitEncoder())
        {
            // Turns the bottom-based rectangle into Metal's top-based origin: a source 720 high
            // with bottom 100 and height 200 starts at row 420. The copy lands at the target's own
            // origin.
            const mtl::Origin from = {(uint32_t)left, (uint32_t)((int32_t)source->height() - bottom - height), 0};
            blit->copyFromTexture(source, 0, 0, from, mtl::Size{(uint32_t)width, (uint32_t)height, 1}, target, 0, 0, mtl::Origin());
            blit->endEncoding();
        }
    }
    else if (left == 0 && bottom == 0 && metal::IsColorRenderTargetFormat(target->pixelFormat()) && (int32_t)target->width() == width &&
             (int32_t)target->height() == height)
        CopyTexture(color->textureID, destination->textureID);
    // The path with differing formats has not ended the pass opened above, so an encoder can still
    // be open at this point.
    if (m_Command.renderEncoder != nullptr)
        m_Command.EndRenderEncoder();
}
