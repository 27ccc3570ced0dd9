// The small operations of the Metal device that keep its own records: the
// raster setters, the render-surface descriptions and usage, the frame's
// user data, and the stereo hooks that touch no draw.

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

namespace
{
    constexpr int32_t kStereoMatrixPieces = 16; // eight matrices per eye, interleaved
    constexpr uint32_t kStereoMatrixBytes = 64;
    constexpr int32_t kStereoVectorPieces = 4; // two vectors per eye
    constexpr uint32_t kStereoVectorBytes = 16;
}

void GfxDeviceMetalBase::SetWireframe(bool wire)
{
    if ((m_FillMode != 0) == wire)
        return;
    m_FillMode = wire ? 1 : 0;
    m_RasterDirty = true;
}

void GfxDeviceMetalBase::SetGlobalDepthBias(float bias, float slopeBias)
{
    // The base stores both and marks the device state changed; the bias is
    // part of the raster state applied at the next draw.
    GfxThreadableDevice::SetGlobalDepthBias(bias, slopeBias);
    m_RasterDirty = true;
}

void GfxDeviceMetalBase::CopyRenderSurfaceDesc(RenderSurfaceBase* destination, const RenderSurfaceBase* source)
{
    if (destination == nullptr || source == nullptr)
        return;
    RenderSurfaceMetal& to = *static_cast<RenderSurfaceMetal*>(destination);
    const RenderSurfaceMetal& from = *static_cast<const RenderSurfaceMetal*>(source);
    const bool sameSurface = to.textureID == from.textureID && to.width == from.width && to.height == from.height;
    const uint8_t ownUsage = to.resolveUsage;
    const uint8_t ownDepthFormat = to.depthFormat;
    GfxThreadableDevice::CopyRenderSurfaceDesc(destination, source);
    // Another description of the same surface keeps what was asked of this one.
    if (sameSurface)
    {
        to.resolveUsage = ownUsage;
        if (!to.colorSurface)
            to.depthFormat = ownDepthFormat;
    }
}

void GfxDeviceMetalBase::SetSurfaceUsageFlags(RenderSurfaceBase* surface, uint32_t flags)
{
    if (surface == nullptr)
        return;
    RenderSurfaceMetal& s = *static_cast<RenderSurfaceMetal*>(surface);
    // Without store-and-resolve the multisampled contents of a surface being
    // rendered to can no longer be kept.
    if ((flags & kResolveUsageKeepMSAA) != 0 && !GetGraphicsCaps().metal.hasMemorylessAndStoreAndResolve && s.texture != nullptr)
    {
        const RenderTargetSetup& setup = m_Command.setup;
        bool active = setup.depth != nullptr && static_cast<RenderSurfaceMetal*>(setup.depth)->texture == s.texture;
        for (uint32_t i = 0; i < setup.colorCount && i < (uint32_t)kMaxSupportedRenderTargets; ++i)
            active = active || (setup.color[i] != nullptr && static_cast<RenderSurfaceMetal*>(setup.color[i])->texture == s.texture);
        if (active)
            flags &= ~(uint32_t)kResolveUsageKeepMSAA;
    }
    s.resolveUsage = (uint8_t)flags;
}

void GfxDeviceMetal::SetFrameUserData(void* userData)
{
    std::lock_guard<std::mutex> lock(m_FrameTiming->Mutex());
    m_FrameTiming->SetCurrentInfo(static_cast<const uint32_t*>(userData));
}

void GfxDeviceMetalBase::StereoSetScissorRects(const RectInt*)
{
    m_Command.scissorEnabled = true;
}

void GfxDeviceMetalBase::StereoBeginEye(int32_t eye, bool perDrawOnly)
{
    MetalConstantBufferPool& pool = m_Command.constantBuffers;
    const int32_t eyeIndexRecord = pool.GetStereoEyeIndexRecord();
    if (eyeIndexRecord >= 0)
    {
        const int32_t written = eye == kStereoEyeBoth ? 0 : eye;
        pool.WriteData(eyeIndexRecord, 0, &written, sizeof(written));
    }
    if (perDrawOnly)
    {
        pool.BindPerDrawBlock(*this);
        return;
    }
    const int32_t globals = pool.GetStereoGlobalsRecord();
    if (globals < 0)
        return;
    const uint8_t* block = GetStereo().GetBlock(eye == kStereoEyeBoth ? kStereoBlockGlobals : kStereoBlockLeftRight);
    // Piece by piece: a smaller block in the program takes what fits
    // (WriteData refuses a piece past the record).
    auto copy = [&](uint32_t offset, uint32_t bytes) { pool.WriteData(globals, offset, block + offset, bytes); };
    for (int32_t i = 0; i < kStereoMatrixPieces; ++i)
        copy(kStereoOffsetProjection + (uint32_t)i * kStereoMatrixBytes, kStereoMatrixBytes);
    for (int32_t i = 0; i < kStereoVectorPieces; ++i)
        copy(kStereoOffsetCameraPosition + (uint32_t)i * kStereoVectorBytes, kStereoVectorBytes);
    pool.BindAll(*this);
}

VertexDeclaration* GfxDeviceMetalBase::CreateVertexDeclaration(const VertexChannelsInfo* channels)
{
    // A recording device has no cache of its own: the one device makes it.
    GfxDeviceMetal* device = GetMetalDevice();
    return device != nullptr && device != this ? device->CreateVertexDeclaration(channels) : nullptr;
}
