/*
 * Runs the Metal device's frame and its render passes. Setting targets, viewport or scissor mostly
 * records values in m_Command; a render encoder is opened later, by the first Clear or by
 * EnsureRenderPass, and StartRenderPass then turns the recorded setup into a pass descriptor and
 * sends the state again. PresentFrame closes the pass, presents, submits the command buffer and
 * begins the next frame on the shell's surfaces. A semaphore shared with the completion handlers
 * limits how many submitted frames may be unfinished. Creation fills the file-level device pointer
 * first, because the constructor builds its scratch buffers from it.
 */
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ResourceIDMap.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalBuffers.h"
#include "Runtime/GfxDevice/metal/MetalTextureCopies.h"
#include "Runtime/GfxDevice/metal/MetalClearShader.h"
#include "Runtime/GfxDevice/metal/MetalClasses.h"
#include "Runtime/GfxDevice/metal/MetalCommon.h"
#include "Runtime/GfxDevice/metal/MetalShell.h"
#include "Runtime/GfxDevice/metal/MetalStateCaches.h"
#include "Runtime/GfxDevice/metal/MetalTextures.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/PlayerFacts.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/FixedSizePool.h"

namespace metal
{
    // Starts one ahead of completedFrameIndex, so the first frame does not count as finished
    // before the GPU has run it. MetalBeginFrame raises this one; the completion handler in
    // MetalSubmitFrame stores the other.
    std::atomic<int32_t> currentFrameIndex{1};
    std::atomic<int32_t> completedFrameIndex{0};
}

namespace
{
    // The constructor signals the frame semaphore this many times and the destructor waits as
    // often, so the two must use the same number.
    constexpr int32_t kFramesInFlight = 4;
    // Metal's "unknown" store action postpones the choice: the encoder must be given a real action
    // before it ends encoding.
    constexpr uint32_t kStoreDeferred = mtl::StoreActionUnknown;
    constexpr uint32_t kClearColor = 1, kClearDepth = 2, kClearStencil = 4;
    // Two bits, 0x80 and 0x02, and both must be set: EndCurrentRenderPass compares the masked
    // flags with the whole value, so 0x80 alone builds no mips.
    constexpr uint32_t kSurfaceAutoMips = 0x82;

    mtl::Device* s_MetalDevice = nullptr;
    // Stored with release and loaded with acquire order, so a thread that sees the pointer also
    // sees what was written before the store. Members built later in the constructor are not
    // covered by that.
    std::atomic<GfxDeviceMetal*> s_CurrentDevice{nullptr};
    // The clear values set with the render targets.
    ColorRGBAf s_ClearColors[kMaxSupportedRenderTargets];
    // Kept in the engine's sense, where 1 is far; StartRenderPass reverses it when it fills the
    // attachment.
    float s_ClearDepth = 0.0f;
    uint32_t s_ClearStencil = 0;


    // The record has a null texture, so StartRenderPass skips it until MetalBeginFrame supplies
    // the shell's surfaces.
    RenderSurfaceMetal MakeBackBufferRecord(bool color)
    {
        RenderSurfaceMetal record;
        std::memset(static_cast<void*>(&record), 0, sizeof(record));
        record.samples = 1;
        record.mipCount = 1;
        record.dim = 2;
        record.backBuffer = 1;
        record.colorSurface = color ? 1 : 0;
        return record;
    }

    // The cast is unchecked: a surface that reaches this device must really be a
    // RenderSurfaceMetal. Null stays null.
    RenderSurfaceMetal* AsMetal(RenderSurfaceBase* surface)
    {
        return static_cast<RenderSurfaceMetal*>(surface);
    }

    // Counts as off while the player settings are not loaded. It is asked anew on each call, so
    // the answer can change during a run.
    bool FrameTimingStatsOn()
    {
        const PlayerSettings* settings = GetPlayerSettingsIfLoaded();
        return settings != nullptr && settings->enableFrameTimingStats;
    }

    // One tick is 100 ns, so a second is 1,000,000,000 / 100 = 10,000,000 ticks and a millisecond
    // 10,000, the divisor used in CaptureFrameTimings.
    uint64_t NowTicksSince1970()
    {
        using namespace std::chrono;
        return (uint64_t)duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100;
    }

    // Level, slice and depth plane of an attachment from the setup's placement.
    void PlaceAttachment(mtl::RenderPassAttachmentDescriptor& a, const RenderSurfaceMetal& surface, const RenderTargetSetup& setup)
    {
        // The level is worked out only when a texture is set, so the caller must assign a.texture
        // before calling PlaceAttachment.
        a.level = 0;
        if (a.texture != nullptr)
        {
            // A mip count of 0 is treated as 1. With 4 mips the last level is 3, so a requested
            // level 6 becomes 3 and -1 becomes 0.
            const int32_t last = std::max<int32_t>(surface.mipCount, 1) - 1;
            a.level = (uint32_t)std::clamp<int32_t>(setup.mipLevel, 0, last);
        }
        // Negative slices become 0, which also covers the cubemapFace of -1 set by
        // MetalBeginFrame. Only the cube face has an upper bound here; the caller must keep
        // depthSlice within the texture.
        a.slice = 0;
        a.depthPlane = 0;
        switch (surface.dim)
        {
            case 5: // 2D array
            case 6: // cube array
                a.slice = (uint32_t)std::max<int32_t>(setup.depthSlice, 0);
                break;
            case 3:
                a.depthPlane = (uint32_t)std::max<int32_t>(setup.depthSlice, 0);
                break;
            case 4:
                a.slice = (uint32_t)std::clamp<int32_t>(setup.cubemapFace, 0, 5);
                break;
            default:
                break;
        }
    }

    // Any value other than "don't care" and "clear" loads, so the old contents survive by default.
    mtl::LoadAction LoadActionOf(uint8_t setupAction)
    {
        if (setupAction == kRenderBufferLoadDontCare)
            return mtl::LoadActionDontCare;
        if (setupAction == kRenderBufferLoadClear)
            return mtl::LoadActionClear;
        return mtl::LoadActionLoad;
    }
}

// ---------------------------------------------------------------------------
// Frame timing.

void FrameTimingManagerMetal::BeginFrame()
{
    // The record methods share m_Mutex. The slot written here is the one Present last selected;
    // beginning or ending a frame does not move m_Index.
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Records[m_Index].cpuStart = NowTicksSince1970();
}

void FrameTimingManagerMetal::EndFrame()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    FrameRecord& r = m_Records[m_Index];
    r.cpuEnd = NowTicksSince1970();
    // When no GPU time was added, gpuTime keeps the value from the slot's previous use. The sum is
    // emptied once it has been moved, so the next use starts from zero.
    if (r.gpuTimeSumming != 0.0)
    {
        r.gpuTime = r.gpuTimeSumming;
        r.gpuTimeSumming = 0.0;
    }
}

// Moves to the next of three slots and stamps it; the slot's other fields stay until they are
// overwritten. The info pointer is kept, not its contents, so an array passed here must hold three
// values and live until CaptureFrameTimings has read it.
void FrameTimingManagerMetal::Present(const uint32_t* info)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Index = (m_Index + 1) % 3;
    m_Records[m_Index].present = NowTicksSince1970();
    m_Records[m_Index].info = info;
}

void FrameTimingManagerMetal::AddGpuTime(double seconds)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Records[m_Index].gpuTimeSumming += seconds;
}

// Reports up to two earlier slots, newest first, and leaves out the current one, which is still
// being filled. It stops at the first slot without info, so the count can be 0, 1 or 2.
int32_t FrameTimingManagerMetal::CaptureFrameTimings()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_ResultCount = 0;
    for (int32_t i = 0; i < 2; ++i)
    {
        // Adding 5 keeps the sum positive while stepping back. With m_Index 0 the slots are 5 % 3
        // = 2 and 4 % 3 = 1; with m_Index 1 they are 0 and 2.
        const FrameRecord& r = m_Records[(m_Index + 5 - i) % 3];
        if (r.info == nullptr)
            break;
        Result& out = m_Results[m_ResultCount++];
        out.present = r.present;
        // Ticks to milliseconds: 166,670 ticks give 16.667. The GPU time is summed in seconds,
        // hence the factor of 1000 below.
        out.cpuFrameMs = (double)(r.cpuEnd - r.cpuStart) / 10000.0;
        out.cpuEnd = r.cpuEnd;
        out.gpuFrameMs = r.gpuTime * 1000.0;
        // The first two values change places: info {a, b, c} is reported as {b, a, c}.
        out.info[0] = r.info[1];
        out.info[1] = r.info[0];
        out.info[2] = r.info[2];
    }
    return m_ResultCount;
}

// A shell that reports no usable rate, 0 or below, gives 60, so callers may divide by the result.
float FrameTimingManagerMetal::GetVSyncsPerSecond()
{
    const float rate = GetMetalShellServices().mainScreenRefreshRate();
    return rate > 0.0f ? rate : 60.0f;
}

// ---------------------------------------------------------------------------
// Creation.

namespace
{
    // Command buffers, encoders and drawables come autoreleased: the render
    // thread drains them after each command it runs.
    void* PushReleaseScope()
    {
        // Creating the pool makes it the innermost one on this thread, and deleting it drains it.
        // Scopes must therefore be closed in reverse order on the thread that opened them.
        return NewGfxDeviceObject<mtl::AutoreleasePool>();
    }
    void PopReleaseScope(void* scope)
    {
        mtl::AutoreleasePool* pool = static_cast<mtl::AutoreleasePool*>(scope);
        DeleteGfxDeviceObject(pool);
    }
}

// The display is initialised before the Metal device is asked for, and the capabilities are filled
// before the device object is built. Without a Metal device the result is null, though the scope
// hooks and class registrations stay in place.
GfxDevice* CreateGfxDeviceMetal()
{
    const MetalShellServices& shell = GetMetalShellServices();
    GfxReleaseScopeHooks& scopes = GetGfxReleaseScopeHooks();
    // Hooks that are already installed are left alone; push and pop are set together because a
    // scope made by one must be closed by its partner.
    if (scopes.push == nullptr)
    {
        scopes.push = &PushReleaseScope;
        scopes.pop = &PopReleaseScope;
    }
    RegisterMetalClasses();
    RegisterGpuProgramMetalClass();
    shell.initMainDisplayRendering();
    s_MetalDevice = shell.metalDevice();
    if (s_MetalDevice == nullptr)
        return nullptr;
    shell.installMetalClassShims();
    GetGraphicsCaps().InitMetal(s_MetalDevice);
    return NewGfxDevice<GfxDeviceMetal>(kMemGfxDevice);
}

// Fetches the drawable at most once for each displaySurface: the field is cleared even when no
// drawable came, so later passes go on with what the surface holds. Null means the caller keeps
// its chosen textures.
mtl::Texture* TakeSurfaceDrawable(RenderSurfaceMetal& surface)
{
    if (surface.displaySurface == nullptr || surface.colorSurface == 0)
        return nullptr;
    mtl::Texture* drawable = GetMetalShellServices().nextDrawable(surface.displaySurface);
    if (drawable != nullptr)
        surface.drawableTexture = drawable;
    surface.displaySurface = nullptr;
    return drawable;
}

CappedSemaphore& GetMetalFrameSemaphore()
{
    // Allocated once and not destroyed, so a completion handler that runs late in shutdown still
    // has a semaphore to signal.
    static CappedSemaphore* semaphore = new CappedSemaphore(kFramesInFlight);
    return *semaphore;
}

GfxDeviceMetal* GetMetalDevice()
{
    return s_CurrentDevice.load(std::memory_order_acquire);
}

mtl::Device* GetMetalDeviceObject()
{
    return s_MetalDevice;
}

// ---------------------------------------------------------------------------
// The base: state, passes and targets.

GfxDeviceMetalBase::GfxDeviceMetalBase(MemLabelId label) : GfxThreadableDevice(kGfxRendererMetal, label)
{
    m_Command.device = this;
    m_RasterDirty = true;
    m_DepthStencilDirty = true;
    m_AttachmentRemap = kIdentityRemap;
    ResetBindingRanges();
    ClearRandomWriteTargets();
    // While the base is being constructed this call runs the version of this class, not an
    // override from a derived one.
    InvalidateState();
    ResetFrameStats();
    m_AttachmentRemap = kIdentityRemap;
    GetStereo().InitializeStereo(this, *this);
    m_AsyncDataPool = NewGfxDeviceObject<FixedSizePool>();
    m_AsyncDataPool->Init(kMemGfxDevice, 16, 4096, 16);
    CreateDrawLayer();
}

GfxDeviceMetalBase::~GfxDeviceMetalBase()
{
    // The layers go before the pool and the buffers, the reverse of the order in the constructor,
    // where the draw layer is created last.
    DestroyComputeLayer();
    DestroyDrawLayer();
    DeleteGfxDeviceObject(m_AsyncDataPool);
    for (auto& stage : m_Buffers)
        for (mtl::Buffer*& buffer : stage)
            metal::Release(buffer);
}

void GfxDeviceMetalBase::ResetBindingRanges()
{
    for (int32_t stage = 0; stage < kBindingStages; ++stage)
        ResetStageBindings(stage);
}

// The const_cast is there because the surface getter is not const. The result is also null when
// the surface exists but has no texture, as with the records made in the constructor.
mtl::Texture* GfxDeviceMetalBase::GetBackBufferTexture() const
{
    const RenderSurfaceBase* color = const_cast<GfxDeviceMetalBase*>(this)->GetBackBufferColorSurface();
    return color != nullptr ? static_cast<const RenderSurfaceMetal*>(color)->texture : nullptr;
}

// Called for each new render encoder, which inherits nothing from the last one. Forgetting the
// last pipelines keeps a later comparison from taking an unchanged pipeline for one that is
// already bound.
void GfxDeviceMetalBase::InvalidateState()
{
    GfxThreadableDevice::InvalidateState();
    m_RasterDirty = true;
    m_DepthStencilDirty = true;
    m_LastPipeline = nullptr;
    m_LastComputePipeline = nullptr;
    // What a new encoder has bound: nothing.
    ResetBindingRanges();
    m_Command.constantBuffers.MarkRebind();
}

// Resets both the viewport and the scissor from colour target 0; without that target both stay as
// they were.
void GfxDeviceMetalBase::WholeTargetRect()
{
    const RenderSurfaceBase* color = m_Command.setup.colorCount > 0 ? m_Command.setup.color[0] : nullptr;
    if (color == nullptr)
        return;
    int32_t width = color->width, height = color->height;
    // The scaled size replaces the full one only when both sides are set.
    if (color->scaledWidth != 0 && color->scaledHeight != 0)
    {
        width = color->scaledWidth;
        height = color->scaledHeight;
    }
    // Each mip halves the size: 1920x1080 at mip 2 becomes 480x270. A negative level counts as 0.
    const int32_t mip = std::max(m_Command.setup.mipLevel, 0);
    width >>= mip;
    height >>= mip;
    m_Command.viewport = RectInt(0, 0, width, height);
    m_Command.scissor = RectInt(0, 0, width, height);
}

// Records the new targets but opens no encoder; that waits for the first clear or
// EnsureRenderPass.
void GfxDeviceMetalBase::SetRenderTargetsImpl(const RenderTargetSetup& setup, const ColorRGBAf* clearColors, const float* depthStencilClear)
{
    RenderTargetSetup& active = m_Command.setup;
    if (GetGraphicsCaps().metal.noHardwareResolve)
    {
        for (uint32_t i = 0; i < active.colorCount && i < (uint32_t)kMaxSupportedRenderTargets; ++i)
        {
            RenderSurfaceMetal* old = AsMetal(active.color[i]);
            // Kept means the same surface in the same slot, so one that moves from slot 0 to slot
            // 1 also loses the flag. This has to run before the pass is ended, because ending it
            // replaces the active setup with the back buffer.
            const bool kept = i < setup.colorCount && setup.color[i] == active.color[i];
            if (old != nullptr && old->samples > 1 && !kept)
                old->resolveUsage &= (uint8_t)~kResolveUsageKeepMSAA;
        }
    }
    // Must come before the new setup is copied in: the mip generation at the end of the pass reads
    // the old targets.
    EndCurrentRenderPass(false);
    active = setup;
    WholeTargetRect();
    // Slots without a given colour get transparent black, so no value from earlier targets is left
    // behind.
    for (int32_t i = 0; i < kMaxSupportedRenderTargets; ++i)
        s_ClearColors[i] = clearColors != nullptr && (uint32_t)i < setup.colorCount ? clearColors[i] : ColorRGBAf(0, 0, 0, 0);
    if (depthStencilClear != nullptr)
    {
        s_ClearDepth = depthStencilClear[0];
        // The second float carries the stencil's bits, not its value. An integer 1 stored there is
        // a tiny denormal, which a conversion would turn into 0; copying the bytes gives back 1.
        std::memcpy(&s_ClearStencil, &depthStencilClear[1], sizeof(s_ClearStencil));
    }
    else
    {
        s_ClearDepth = 0.0f;
        s_ClearStencil = 0;
    }
}

void GfxDeviceMetalBase::SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    // The pass ends while the old back buffer is still set. The swap below does not touch
    // m_Command.setup, so MetalBeginFrame follows it with SetRenderTargetsImpl.
    EndCurrentRenderPass(false);
    GfxThreadableDevice::SetBackBufferColorDepthSurface(color, depth);
}

RenderSurfaceBase* GfxDeviceMetalBase::GetActiveRenderColorSurface(int32_t index)
{
    // The bound is the array size and not colorCount, so a slot past the count can still return a
    // surface.
    return index >= 0 && index < kMaxSupportedRenderTargets ? m_Command.setup.color[index] : nullptr;
}

// Does nothing without an open pass; even with keepTargets false the recorded targets then stay as
// they are. With keepTargets true the next pass opens on the same targets, which Flush relies on.
void GfxDeviceMetalBase::EndCurrentRenderPass(bool keepTargets)
{
    if (!m_Command.inRenderPass)
        return;
    // The render encoder has to end first, since a Metal command buffer allows one open encoder at
    // a time and the mips need a blit encoder.
    m_Command.EndRenderEncoder();
    RenderTargetSetup& active = m_Command.setup;
    for (uint32_t i = 0; i < active.colorCount && i < (uint32_t)kMaxSupportedRenderTargets; ++i)
    {
        const RenderSurfaceMetal* surface = AsMetal(active.color[i]);
        if (surface == nullptr || surface->texture == nullptr || (surface->flags & kSurfaceAutoMips) != kSurfaceAutoMips)
            continue;
        if (mtl::BlitCommandEncoder* blit = m_Command.GetBlitEncoder())
        {
            blit->generateMipmapsForTexture(surface->texture);
            blit->endEncoding();
        }
    }
    if (!keepTargets)
    {
        active.colorCount = 1;
        active.color[0] = GetBackBufferColorSurface();
        active.depth = GetBackBufferDepthSurface();
        active.mipLevel = 0;
        WholeTargetRect();
    }
}

void GfxDeviceMetalBase::EnsureRenderPass()
{
    // With no clear flags the colour, stencil and depth passed here are not used; the setup's load
    // actions and the stored clear values decide.
    if (!m_Command.inRenderPass)
        StartRenderPass(0, ColorRGBAf(0, 0, 0, 0), 0, 1.0f);
}

// Builds the pass descriptor from the recorded setup, opens the encoder and sends the state again.
// Its callers here first check that no pass is open. A set clear flag overrides both the load
// action and the stored clear value of that part.
void GfxDeviceMetalBase::StartRenderPass(uint32_t clearFlags, const ColorRGBAf& clearColor, uint32_t clearStencil, float clearDepth)
{
    const GraphicsCapsMetal& caps = GetGraphicsCaps().metal;
    const bool storeAndResolve = caps.hasMemorylessAndStoreAndResolve;
    const bool deferred = caps.hasDeferredStoreActions;
    const RenderTargetSetup& setup = m_Command.setup;
    mtl::RenderPassDescriptor pass;
    bool resolveChosen[kMaxSupportedRenderTargets] = {};

    for (uint32_t i = 0; i < setup.colorCount && i < (uint32_t)kMaxSupportedRenderTargets; ++i)
    {
        RenderSurfaceMetal* surface = AsMetal(setup.color[i]);
        // An empty slot is skipped without moving the others up, so target 2 stays colour
        // attachment 2.
        if (surface == nullptr || surface->texture == nullptr)
            continue;
        mtl::Texture* attachment = SurfaceTexture(*surface);
        mtl::Texture* ownResolve = SurfaceResolveTexture(*surface);
        mtl::Texture* preferred = nullptr;
        if (surface->resolveTextureID != nullptr)
            preferred = GetTextureForID(*surface->resolveTextureID);
        mtl::Texture* resolve = nullptr;
        if (surface->samples >= 2)
        {
            // A texture named by resolveTextureID wins over the surface's own, and
            // kSurfaceNoOwnResolve rules out only the latter. With 4 samples, no named texture and
            // that flag clear, the surface's own resolve texture is used.
            resolve = preferred != nullptr ? preferred : ((surface->flags & kSurfaceNoOwnResolve) == 0 ? ownResolve : nullptr);
            if (resolve != nullptr && (surface->resolveUsage & kResolveUsageKeepMSAA) != 0 && !storeAndResolve)
            {
                // Straight into the single-sample texture: no resolve.
                attachment = resolve;
                resolve = nullptr;
            }
        }
        // Done after the resolve choice because the drawable replaces whichever texture receives
        // the final image: the resolve target of a multisampled pass, otherwise the attachment
        // itself.
        if (mtl::Texture* drawable = TakeSurfaceDrawable(*surface))
        {
            if (resolve != nullptr)
                resolve = drawable;
            else
                attachment = drawable;
            // Read again, because TakeSurfaceDrawable has just changed the surface's
            // drawableTexture.
            ownResolve = SurfaceResolveTexture(*surface);
        }
        mtl::RenderPassColorAttachmentDescriptor& a = pass.colorAttachments[i];
        a.texture = attachment;
        PlaceAttachment(a, *surface, setup);
        const ColorRGBAf& c = (clearFlags & kClearColor) != 0 ? clearColor : s_ClearColors[i];
        a.clearColor = {c.r, c.g, c.b, c.a};
        a.loadAction = (clearFlags & kClearColor) != 0 ? mtl::LoadActionClear : LoadActionOf(setup.colorLoadAction[i]);
        a.storeAction = deferred ? (mtl::StoreAction)kStoreDeferred
                                 : (mtl::StoreAction)GetMetalStoreAction(setup.colorStoreAction[i], surface->resolveUsage,
                                                                         attachment->storageMode(), resolve != nullptr, false);
        // A texture can be set even when no resolve was chosen; Metal writes to it only under a
        // resolving store action. resolveChosen carries the choice to SetStoreContents once the
        // encoder exists.
        a.resolveTexture = resolve != nullptr ? resolve : (preferred != nullptr ? preferred : ownResolve);
        resolveChosen[i] = resolve != nullptr;
    }

    RenderSurfaceMetal* depth = AsMetal(setup.depth);
    if (depth != nullptr)
    {
        const bool keep = (depth->resolveUsage & kResolveUsageKeepMSAA) != 0;
        const bool useResolveCopies = keep && !storeAndResolve;
        // Made on first need and then kept by the surface; a depthFormat of 0 is replaced by 2.
        if (depth->samples > 1 && useResolveCopies && depth->depthResolveTexture == nullptr)
            CreateDepthResolveTextures(*depth, depth->depthFormat != 0 ? depth->depthFormat : 2);
        const mtl::StoreAction stored = setup.depthStoreAction == kStoreIntentDiscard ? mtl::StoreActionDontCare : mtl::StoreActionStore;
        if (depth->texture != nullptr)
        {
            mtl::RenderPassDepthAttachmentDescriptor& a = pass.depthAttachment;
            // Follows the colour path: under the same flag that renders straight into a
            // single-sample texture. Metal requires the attachments of a pass to agree in sample
            // count.
            a.texture = useResolveCopies && depth->depthResolveTexture != nullptr ? depth->depthResolveTexture : depth->texture;
            PlaceAttachment(a, *depth, setup);
            // Depth is reversed on Metal.
            if ((clearFlags & kClearDepth) != 0)
            {
                // The far plane, 1, becomes 0, and 0.25 becomes 0.75.
                a.clearDepth = 1.0 - (double)clearDepth;
                a.loadAction = mtl::LoadActionClear;
            }
            else
            {
                a.clearDepth = 1.0 - (double)s_ClearDepth;
                a.loadAction = LoadActionOf(setup.depthLoadAction);
            }
            a.storeAction = stored;
            // Applies only when the samples are not to be kept and the plain depth resolve is
            // available. The deferred case below must come last, as it replaces this action while
            // leaving the resolve texture set.
            if (depth->depthResolveTexture != nullptr && !keep && caps.hasDepthResolve && !storeAndResolve)
            {
                a.storeAction = mtl::StoreActionMultisampleResolve;
                a.resolveTexture = depth->depthResolveTexture;
            }
            if (deferred)
                a.storeAction = (mtl::StoreAction)kStoreDeferred;
        }
        if (depth->stencilTexture != nullptr)
        {
            mtl::RenderPassStencilAttachmentDescriptor& a = pass.stencilAttachment;
            a.texture = useResolveCopies && depth->stencilResolveTexture != nullptr ? depth->stencilResolveTexture : depth->stencilTexture;
            PlaceAttachment(a, *depth, setup);
            // Stencil has its own clear flag but shares the depth's load and store actions, so
            // clearing depth alone still loads or clears stencil as the setup says.
            if ((clearFlags & kClearStencil) != 0)
            {
                a.clearStencil = clearStencil;
                a.loadAction = mtl::LoadActionClear;
            }
            else
            {
                a.clearStencil = s_ClearStencil;
                a.loadAction = LoadActionOf(setup.depthLoadAction);
            }
            a.storeAction = deferred ? (mtl::StoreAction)kStoreDeferred : stored;
        }
    }

    m_Command.EnsureCommandBuffer();
    // An open compute encoder must end before the render encoder begins on the same command
    // buffer.
    m_Command.EndComputeEncoder();
    m_Command.BeginRenderEncoder(pass);
    UpdateRenderTargetFormatIndex();
    for (uint32_t i = 0; i < setup.colorCount && i < (uint32_t)kMaxSupportedRenderTargets; ++i)
        m_Command.SetStoreContents((int32_t)i, resolveChosen[i]);
    // Must follow BeginRenderEncoder: it marks everything as unbound, and the calls after it send
    // state to the new encoder. A disabled scissor needs no call, since a new encoder's scissor
    // covers the whole target.
    InvalidateState();
    ApplyViewport();
    if (m_Command.scissorEnabled)
        ApplyScissor();
    if (TextureStateMetal* textures = GetMetalTextureState())
    {
        textures->ApplyStage(1, 1, m_Command.renderEncoder, TextureStateMetal::kSinceReset);
        textures->ApplyStage(2, 2, m_Command.renderEncoder, TextureStateMetal::kSinceReset);
    }
}

// Metal clears only through load actions when a pass begins. Inside an open pass a quad is drawn
// instead, so a clear issued before the first draw costs no draw.
void GfxDeviceMetalBase::ClearImpl(uint32_t clearFlags, const ColorRGBAf& color, uint32_t stencil, float depth)
{
    if (m_Command.inRenderPass)
        DrawClearQuad(clearFlags, color, stencil, depth);
    else
        StartRenderPass(clearFlags, color, stencil, depth);
}

void GfxDeviceMetal::Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil)
{
    // The order changes here: depth and stencil swap places. Both are numbers, so a mix-up would
    // convert silently.
    ClearImpl(clearFlags, color, stencil, depth);
}

void GfxDeviceMetalBase::SetViewportImpl(const RectInt& rect)
{
    // Recorded even without an encoder; StartRenderPass applies it to the next one.
    m_Command.viewport = rect;
    if (m_Command.renderEncoder != nullptr)
        ApplyViewport();
}

void GfxDeviceMetalBase::ApplyViewport()
{
    if (m_Command.renderEncoder == nullptr)
        return;
    m_Command.renderEncoder->setViewport(MetalViewportOf(m_Command.viewport));
}

// Does no flipping: the rectangle must already use Metal's top-left origin.
mtl::Viewport MetalViewportOf(const RectInt& r)
{
    mtl::Viewport v;
    v.originX = r.x;
    v.originY = r.y;
    v.width = r.width;
    v.height = r.height;
    v.znear = 0.0;
    v.zfar = 1.0;
    return v;
}

void GfxDeviceMetalBase::SetScissorImpl(const RectInt& rect)
{
    m_Command.scissor = rect;
    if (m_Command.renderEncoder != nullptr)
        ApplyScissor();
}

void GfxDeviceMetalBase::ApplyScissor()
{
    if (m_Command.renderEncoder == nullptr || !m_Command.scissorEnabled)
        return;
    const RectInt& r = m_Command.scissor;
    mtl::ScissorRect s;
    // The fields are unsigned, so a negative value would wrap to a huge one; it becomes 0 instead.
    s.x = (uint32_t)std::max(r.x, 0);
    s.y = (uint32_t)std::max(r.y, 0);
    s.width = (uint32_t)std::max(r.width, 0);
    s.height = (uint32_t)std::max(r.height, 0);
    m_Command.renderEncoder->setScissorRect(s);
}

void GfxDeviceMetalBase::ResetScissor()
{
    WholeTargetRectScissor();
    ApplyScissor();
}

void GfxDeviceMetalBase::WholeTargetRectScissor()
{
    // WholeTargetRect rewrites both rectangles, so the viewport is saved and put back to change
    // the scissor alone.
    const RectInt viewport = m_Command.viewport;
    WholeTargetRect();
    m_Command.viewport = viewport;
}

void GfxDeviceMetalBase::SetScissorRect(const RectInt& rect)
{
    // Set before SetScissorImpl, because ApplyScissor sends nothing while the flag is off.
    m_Command.scissorEnabled = true;
    // Flipped for the target as the viewport is.
    RectInt flipped = rect;
    FlipRectForSurface(m_Command.setup.color[0], flipped);
    SetScissorImpl(flipped);
}

void GfxDeviceMetalBase::DisableScissor()
{
    // The reset comes while the flag is still on. The other way round ApplyScissor would return
    // early and an open encoder would go on clipping to the old rectangle.
    ResetScissor();
    m_Command.scissorEnabled = false;
}

// Changes only the recorded setup, from which StartRenderPass takes the store actions. A surface
// bound in several slots is marked in each of them.
void GfxDeviceMetalBase::DiscardSurfaceImpl(const RenderSurfaceBase* surface)
{
    RenderTargetSetup& active = m_Command.setup;
    for (uint32_t i = 0; i < active.colorCount && i < (uint32_t)kMaxSupportedRenderTargets; ++i)
        if (active.color[i] == surface)
            active.colorStoreAction[i] = kRenderBufferStoreDontCare;
    if (active.depth == surface)
        active.depthStoreAction = kRenderBufferStoreDontCare;
}

void GfxDeviceMetalBase::DiscardSurfaceContents(RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    surface->loadAction = kRenderBufferLoadDontCare;
    DiscardSurfaceImpl(surface);
}

// A command buffer cannot be committed while an encoder is open, so inside a pass the commit is
// only requested through commitAfterPass.
void GfxDeviceMetalBase::SplitCommandBuffer()
{
    if (!GetGraphicsCaps().metal.commandBufferSplitting)
        return;
    if (m_Command.renderEncoder == nullptr)
        m_Command.CommitCommandBuffer(kMetalCommitNoWait);
    else
        m_Command.commitAfterPass = true;
}

void GfxDeviceMetalBase::SetUserBackfaceMode(bool enable)
{
    if (RenderState().userBackfaceMode == enable)
        return;
    RenderState().userBackfaceMode = enable;
    MarkStateDirty();
    m_RasterDirty = true;
    m_DepthStencilDirty = true;
}

// Marks only the raster state dirty, whereas SetUserBackfaceMode marks depth-stencil as well. An
// unchanged value costs nothing.
void GfxDeviceMetalBase::SetForceCullMode(int32_t cullMode)
{
    if (RenderState().forceCullMode == cullMode)
        return;
    RenderState().forceCullMode = cullMode;
    MarkStateDirty();
    m_RasterDirty = true;
}

void* GfxDeviceMetalBase::GetNativeDevicePointer()
{
    mtl::Device* device = s_MetalDevice;
    if (device == nullptr)
        return nullptr;
    // The pair keeps the pointer valid until the current autorelease pool drains, without the
    // caller having to release it. A caller that holds it longer must retain it.
    device->retain();
    device->autorelease();
    return device;
}

void GfxDeviceMetalBase::DestroySubProgram(SubProgram* subProgram)
{
    delete subProgram;
}

namespace
{
    // Each description's copy is the state object the device compares by address.
    template<class State, class Cache>
    State* FindOrCopy(Cache& cache, const State* state)
    {
        if (state == nullptr)
            return nullptr;
        // The cache owns the copy and MetalStateCaches::Clear deletes it, so callers must not free
        // the state they get.
        return cache.FindOrInsert(*state, [state] { return NewGfxDeviceObject<State>(*state); });
    }
}

// The returned pointer is really the cached GfxBlendState under an opaque type, so it must be cast
// back to that before it is read. The three methods below work the same way.
DeviceBlendState* GfxDeviceMetalBase::CreateBlendState(const GfxBlendState* state)
{
    return reinterpret_cast<DeviceBlendState*>(FindOrCopy(m_StateCaches->blend, state));
}

DeviceDepthState* GfxDeviceMetalBase::CreateDepthState(const GfxDepthState* state)
{
    return reinterpret_cast<DeviceDepthState*>(FindOrCopy(m_StateCaches->depth, state));
}

DeviceStencilState* GfxDeviceMetalBase::CreateStencilState(const GfxStencilState* state)
{
    return reinterpret_cast<DeviceStencilState*>(FindOrCopy(m_StateCaches->stencil, state));
}

DeviceRasterState* GfxDeviceMetalBase::CreateRasterState(const GfxRasterState* state)
{
    return reinterpret_cast<DeviceRasterState*>(FindOrCopy(m_StateCaches->raster, state));
}

// ---------------------------------------------------------------------------
// The caches.

MetalStateCaches::~MetalStateCaches()
{
    Clear();
}

void MetalStateCaches::Clear()
{
    // The values are deleted before the map is emptied, since the map holds the only list of them.
    // State pointers handed out earlier are invalid afterwards.
    auto clear = [](auto& cache) {
        cache.ForEachValue([](auto* value) {
            auto* owned = value;
            DeleteGfxDeviceObject(owned);
        });
        cache.Clear();
    };
    clear(blend);
    clear(depth);
    clear(stencil);
    clear(raster);
}

// These entries are reference-counted Metal objects, so they are released and not deleted; an
// entry may be null.
MetalDepthStencilCache::~MetalDepthStencilCache()
{
    cache.ForEachValue([](mtl::DepthStencilState* state) {
        if (state != nullptr)
            state->release();
    });
}

// ---------------------------------------------------------------------------
// The device: resources, memory and the frame.

// Fills the handed-out textures whose ids got new textures, once a render encoder has ended.
static void CopyPendingNativeTexturesHook(void* data)
{
    if (TextureStateMetal* textures = GetMetalTextureState())
        textures->CopyPendingNativeTextures(static_cast<GfxDeviceMetal*>(data)->GetCommandState());
}

GfxDeviceMetal::GfxDeviceMetal(MemLabelId label) : GfxDeviceMetalBase(label)
{
    m_DepthStencilCache = NewGfxDeviceObject<MetalDepthStencilCache>();
    s_CurrentDevice.store(this, std::memory_order_release);
    m_StateCaches = NewGfxDeviceObject<MetalStateCaches>();
    GetMetalFrameSemaphore().Signal(kFramesInFlight);
    // The draws and bindings find compute buffers in the buffer layer's map.
    SetComputeBufferLookup([](void*, uint32_t bufferId) -> MetalBufferRecord* { return metal::FindComputeBuffer(bufferId); }, nullptr);
    metal::SetDrawnTextureCopy(&DrawMetalTextureCopy);

    // Static because the base keeps their addresses; they are filled again for each device, so
    // nothing carries over from an earlier one.
    static RenderSurfaceMetal s_BackBufferColor;
    static RenderSurfaceMetal s_BackBufferDepth;
    s_BackBufferColor = MakeBackBufferRecord(true);
    s_BackBufferDepth = MakeBackBufferRecord(false);
    GfxThreadableDevice::SetBackBufferColorDepthSurface(&s_BackBufferColor, &s_BackBufferDepth);

    m_FrameScratch = NewGfxDeviceObject<MetalScratchBuffer>(s_MetalDevice, &m_RetiredScratchEntries, MetalScratchBuffer::kKindDevice, 0x400000u, 16u, 4u);
    // The constant buffers take their memory from the frame scratch buffer, so it is attached
    // before their first frame starts.
    m_Command.constantBuffers.SetScratchBuffer(m_FrameScratch);
    m_Command.constantBuffers.StartFrame();
    m_SecondScratch = NewGfxDeviceObject<MetalScratchBuffer>(s_MetalDevice, &m_RetiredScratchEntries, MetalScratchBuffer::kKindHeap, 0x400000u, 1u, 4u);
    m_SecondScratch->SetHeapSize(0x4000000u);

    m_FrameTiming = NewGfxDeviceObject<FrameTimingManagerMetal>();
    metal::SetMetalTextureState(NewGfxDeviceObject<TextureStateMetal>());
    m_Command.SetEndOfPassHook(CopyPendingNativeTexturesHook, this);
    CreateDefaultVertexBuffers();
    // Sent last, when listeners can already use the device; the destructor sends the shutdown
    // event before it takes anything of its own apart.
    SendGraphicsDeviceEvent(s_MetalDevice, kGfxRendererMetal, kGfxDeviceEventInitialize);
}

GfxDeviceMetal::~GfxDeviceMetal()
{
    // What the layers above made for the device goes while the device is whole.
    EndRenderContextOf(*this);
    SendGraphicsDeviceEvent(s_MetalDevice, kGfxRendererMetal, kGfxDeviceEventShutdown);
    EndCurrentRenderPass(true);
    // Waits for the GPU, because the buffers and textures released below may be in use until this
    // work has completed.
    m_Command.CommitCommandBuffer(kMetalCommitWaitCompleted);
    // Every frame in flight has signalled once these are taken back.
    for (int32_t i = 0; i < kFramesInFlight; ++i)
        GetMetalFrameSemaphore().Wait();
    ReleaseSharedBuffers();
    // The hook holds this device's address and uses the texture state, so it goes before both.
    m_Command.SetEndOfPassHook(nullptr, nullptr);
    TextureStateMetal* textures = GetMetalTextureState();
    // The global pointer is cleared before the object is deleted, so a lookup in between finds
    // null and not freed memory.
    metal::SetMetalTextureState(nullptr);
    DeleteGfxDeviceObject(textures);
    metal::ReleaseAllTextureEntries();
    metal::ForgetComputeBuffers();
    DeleteGfxDeviceObject(m_StateCaches);
    DeleteGfxDeviceObject(m_DepthStencilCache);
    // Detached before the scratch buffers are deleted, so the constant buffers keep no pointer to
    // freed memory.
    m_Command.constantBuffers.SetScratchBuffer(nullptr);
    m_Command.constantBuffers.StartFrame();
    DeleteGfxDeviceObject(m_SecondScratch);
    DeleteGfxDeviceObject(m_FrameScratch);
    // Comes after both scratch buffers, which were given this list's address. It passes true here,
    // with the GPU finished, where the per-frame call passes false.
    ReleaseRetiredScratchEntries(m_RetiredScratchEntries, true);
    DeleteGfxDeviceObject(m_FrameTiming);
    metal::Release(m_Command.commandQueue);
    s_CurrentDevice.store(nullptr, std::memory_order_release);
}

void GfxDeviceMetal::BeginFrame()
{
    SetInsideFrameFlag(true);
    if (FrameTimingStatsOn())
        m_FrameTiming->BeginFrame();
}

void GfxDeviceMetal::EndFrame()
{
    SetInsideFrameFlag(false);
    if (FrameTimingStatsOn())
        m_FrameTiming->EndFrame();
}

void GfxDeviceMetal::MetalBeginFrame(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    metal::currentFrameIndex.fetch_add(1, std::memory_order_seq_cst);
    m_Command.EnsureCommandBuffer();
    SetBackBufferColorDepthSurface(color, depth);
    RenderSurfaceBase* backColor = GetBackBufferColorSurface();
    RenderSurfaceBase* backDepth = GetBackBufferDepthSurface();
    const bool depthResolve = GetGraphicsCaps().metal.hasDepthResolve;
    for (RenderSurfaceBase* surface : {backColor, backDepth})
    {
        if (surface == nullptr)
            continue;
        // The first pass of the frame clears. The setup takes this action below, then the surface
        // goes back to load, so binding the back buffer again later in the frame keeps what was
        // drawn.
        surface->loadAction = kRenderBufferLoadClear;
        if (depthResolve)
            AsMetal(surface)->resolveUsage = 0;
    }
    // The back buffer becomes the render target with each surface's next
    // actions, which then go back to load (memoryless surfaces never load).
    RenderTargetSetup setup;
    setup.colorCount = 1;
    setup.color[0] = backColor;
    setup.depth = backDepth;
    setup.mipLevel = 0;
    setup.cubemapFace = -1;
    if (backColor != nullptr)
    {
        setup.colorLoadAction[0] = backColor->loadAction;
        setup.colorStoreAction[0] = backColor->storeAction;
        if ((backColor->flags & kSurfaceCreateMemoryless) == 0)
            backColor->loadAction = kRenderBufferLoadLoad;
    }
    if (backDepth != nullptr)
    {
        setup.depthLoadAction = backDepth->loadAction;
        setup.depthStoreAction = backDepth->storeAction;
        if ((backDepth->flags & kSurfaceCreateMemoryless) == 0)
            backDepth->loadAction = kRenderBufferLoadLoad;
    }
    // Null clear values make the colour transparent black. No encoder opens yet, so the drawable
    // is not requested before the frame's first pass.
    SetRenderTargetsImpl(setup, nullptr, nullptr);
}

void GfxDeviceMetal::MetalAdvanceFrameScratch()
{
    m_FrameScratch->FrameUpdate();
    m_SecondScratch->FrameUpdate();
    ReleaseRetiredScratchEntries(m_RetiredScratchEntries, false);
    // Comes last, so the constant buffers start from the scratch buffer after it has moved on to
    // the new frame.
    m_Command.constantBuffers.StartFrame();
}

// Takes one semaphore count per frame, given back by the completion handler or, without a command
// buffer, at once. With four frames unfinished, the fifth submit blocks here until one completes.
void GfxDeviceMetal::MetalSubmitFrame()
{
    GetMetalFrameSemaphore().Wait();
    if (m_Command.commandBuffer != nullptr)
    {
        const int32_t frame = metal::CurrentFrame();
        // Must be added before the commit. The frame number is captured by value because the index
        // moves on: frame 5's handler still stores 5 after frame 6 has begun. The index is stored
        // before the signal, so a thread woken by it sees the finished frame.
        m_Command.commandBuffer->addCompletedHandler([frame](mtl::CommandBuffer*) {
            metal::completedFrameIndex.store(frame, std::memory_order_release);
            GetMetalFrameSemaphore().Signal(1);
        });
    }
    else
        GetMetalFrameSemaphore().Signal(1);
    MetalAdvanceFrameScratch();
    m_Command.CommitCommandBuffer(kMetalCommitNoWait);
}

void GfxDeviceMetal::PresentFrame()
{
    const MetalShellServices& shell = GetMetalShellServices();
    EndCurrentRenderPass(false);
    // A null info makes CaptureFrameTimings stop at this record.
    m_FrameTiming->Present(nullptr);
    shell.present();
    // Follows present(), since it commits the command buffer. The main surfaces are asked for only
    // after the shell has started its next frame.
    MetalSubmitFrame();
    shell.endFrameRendering();
    shell.startFrameRendering();
    MetalBeginFrame(shell.mainColorSurface(), shell.mainDepthSurface());
}

void GfxDeviceMetal::Flush()
{
    // Keeps the targets, so drawing can go on with them in a new command buffer.
    EndCurrentRenderPass(true);
    m_Command.CommitCommandBuffer(kMetalCommitNoWait);
}

// Does not wait for the GPU: Flush commits without waiting, and a fresh command buffer is then
// made ready.
void GfxDeviceMetal::Finish()
{
    Flush();
    m_Command.EnsureCommandBuffer();
}
