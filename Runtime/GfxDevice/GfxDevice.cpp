/*
 * Gives graphics devices their common behaviour: built-in matrices and render state kept on the
 * CPU, and fallback bodies for operations a device does not implement. Setters write into
 * m_BuiltinState and mark what changed. Without stereo the matrices are also copied to the stereo
 * block, and with stereo on the view and projection setters write both eyes. Mesh, texture and
 * upload code is reached through installed functions, so the calls do nothing until one is there.
 * FinishFrameWork closes a frame, and the destructor tells the registered hooks before it releases
 * what the device holds.
 */
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceAsyncCommand.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GfxDeviceLifetime.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"
#include "Runtime/GfxDevice/GeometryJobTable.h"
#include "Runtime/GfxDevice/ImmediateModeRecorder.h"
#include "Runtime/Threads/CurrentThread.h"

#include <cstring>
#include <mutex>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ScriptingGraphicsCaps.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Misc/PlayerFacts.h"

namespace
{
    // Generated bodies name every parameter; this keeps them used.
    template<typename... T>
    inline void Unused(const T&...) {}
}

// The bodies that only answer a value. An operation whose body is the base
// class's own is written out below.
#define VZ_GFX_BODY_Pure(result, name, params, args)
// Operations of these kinds get no generated body. One marked Base has to be written out by hand
// below, or it stays undefined at link time.
#define VZ_GFX_BODY_PureThreadable(result, name, params, args)
#define VZ_GFX_BODY_Base(result, name, params, args)
#define VZ_GFX_BODY_Nothing(result, name, params, args) \
    result GfxDevice::name params { Unused args; return GfxZeroAnswer<result>(); }
#define VZ_GFX_BODY_Null VZ_GFX_BODY_Nothing
#define VZ_GFX_BODY_Zero VZ_GFX_BODY_Nothing
#define VZ_GFX_BODY_False VZ_GFX_BODY_Nothing
#define VZ_GFX_BODY_True(result, name, params, args) \
    result GfxDevice::name params { Unused args; return true; }
// The body column is pasted onto VZ_GFX_BODY_, so an entry marked True becomes a method that
// returns true. A new kind in the list needs its own macro above, and columns after the body are
// ignored.
#define VZ_GFX_OPERATION(no, name, result, params, args, body, ...) VZ_GFX_BODY_##body(result, name, params, args)
#include "Runtime/GfxDevice/GfxDeviceOperations.inc"
#undef VZ_GFX_OPERATION
#undef VZ_GFX_BODY_Pure
#undef VZ_GFX_BODY_PureThreadable
#undef VZ_GFX_BODY_Base
#undef VZ_GFX_BODY_Nothing
#undef VZ_GFX_BODY_Null
#undef VZ_GFX_BODY_Zero
#undef VZ_GFX_BODY_False
#undef VZ_GFX_BODY_True

namespace
{
    std::atomic<SharedTextureDataRelease> s_SharedTextureDataRelease{nullptr};
    std::atomic<MeshGeometryRelease> s_MeshGeometryRelease{nullptr};

    // Shared records handed to the device are released by the area that
    // owns them, through the function it installed.
    template<class Release, class Record>
    void ReleaseThroughHook(const std::atomic<Release>& hook, Record* data)
    {
        // The acquire load pairs with the release store in the setters, so a thread that sees the
        // function also sees what was prepared before it was installed. With null data or no
        // function nothing is released.
        const Release release = hook.load(std::memory_order_acquire);
        if (data != nullptr && release != nullptr)
            release(data);
    }
}

void SetMeshGeometryRelease(MeshGeometryRelease release)
{
    s_MeshGeometryRelease.store(release, std::memory_order_release);
}

// Drops a geometry reference an upload or a destroyed mesh handed over; a
// threaded client does this once the render thread has run the commands
// recorded before, which may read the geometry's bytes in place.
void GfxDevice::ReleaseSharedMeshData(MeshGeometryData* data)
{
    ReleaseThroughHook(s_MeshGeometryRelease, data);
}

void GfxDevice::UpdateAsyncUploads(int32_t timeSliceMs, const AsyncUploadSettings& settings)
{
    if (auto process = GetGfxDeviceModuleSlots().processAsyncUploads)
        process(*this, timeSliceMs, settings);
}

void GfxDevice::SyncAsyncUpload(const AsyncUploadHandle& request, const AsyncUploadSettings& settings)
{
    if (auto wait = GetGfxDeviceModuleSlots().waitForAsyncUpload)
        wait(*this, request, settings);
}

void SetSharedTextureDataRelease(SharedTextureDataRelease release)
{
    s_SharedTextureDataRelease.store(release, std::memory_order_release);
}

// Drops the reference an upload handed over; a threaded client does this
// once the render thread has used the pixels.
void GfxDevice::ReleaseSharedTextureData(SharedTextureData* data)
{
    ReleaseThroughHook(s_SharedTextureDataRelease, data);
}

void GfxBuiltinState::InitStartValues()
{
    ResetBuiltinParameterValues(values);
    // The x of the projection parameters is the projection's sign; the reset
    // leaves it 0, and SetInvertProjectionMatrix(false) on a new device would
    // never put it right.
    values.vectors[kShaderVecProjectionParams].x = 1.0f;
    world = Matrix4x4f();
    sourceProjection = Matrix4x4f();
    worldView = Matrix4x4f();
    // The cached product starts as the default matrix and counts as current, so GetWorldViewMatrix
    // returns it without multiplying until a world or view matrix is set.
    worldViewStale = false;
    renderState = GfxRenderStateValues();
    renderState.stateDirty = 0;
}

GfxDevice::GfxDevice(GfxDeviceRenderer renderer, MemLabelId label)
    : m_MemLabel(label)
    , m_Renderer(renderer)
    , m_OwnedTextureIDs(label)
    , m_Callbacks(label)
{
    // The start values go in first because the stereo setters below compare with the render state
    // and change it. Calls made in a constructor reach GfxDevice's own bodies, even where a
    // derived device overrides them.
    m_BuiltinState.InitStartValues();
    m_Stats.InitDefaults();
    m_SavedStats.InitDefaults();
    RenderState() = GfxRenderStateValues();
    // Binding the stereo block: no single-pass mode, both eyes. A real
    // device initialises it with its implementation once it can.
    m_Stereo.Bind(*this);
    SetSinglePassStereo(kSinglePassStereoOff);
    SetStereoActiveEyes(3);
}

namespace
{
    struct GoneHooks
    {
        std::mutex mutex;
        std::vector<GfxDeviceGoneHook> hooks;
    };
    GoneHooks& GetGoneHooks()
    {
        // Allocated on first use and never deleted, so a device destroyed while static objects are
        // being torn down can still lock the mutex and run the hooks.
        static GoneHooks* s_Hooks = new GoneHooks();
        return *s_Hooks;
    }
}

// A hook added twice is kept once, so it runs once for each device that goes.
void AddGfxDeviceGoneHook(GfxDeviceGoneHook hook)
{
    GoneHooks& gone = GetGoneHooks();
    std::lock_guard<std::mutex> lock(gone.mutex);
    for (GfxDeviceGoneHook added : gone.hooks)
        if (added == hook)
            return;
    gone.hooks.push_back(hook);
}

// The mutex stays locked while the hooks run. A hook must not add another one, since that would
// lock the same non-recursive mutex again on the same thread.
void RunGfxDeviceGoneHooks(const GfxDevice& device)
{
    GoneHooks& gone = GetGoneHooks();
    std::lock_guard<std::mutex> lock(gone.mutex);
    for (GfxDeviceGoneHook hook : gone.hooks)
        hook(device);
}

// The derived part of the device is already destroyed at this point, so calls made here reach the
// base class's bodies. A device that has more to release must do so in its own destructor.
GfxDevice::~GfxDevice()
{
    // DeleteGfxDevice and the devices' own destructors end the context while
    // the device is whole. Here the device is half gone: what is left goes
    // with no device current, so nothing is handed to another device.
    if (m_RenderContext.GetPartCount() != 0)
    {
        GfxDevice* previous = SetGfxDevice(nullptr);
        m_RenderContext.End();
        SetGfxDevice(previous);
    }
    RunGfxDeviceGoneHooks(*this);
    ReleaseDeviceResources();
    // Exchanging before deleting leaves null in the member, so nothing can read a pointer to the
    // deleted cache from it.
    delete m_DeclarationCache.exchange(nullptr);
    // The recorder without its buffers when the device did not release them.
    delete m_Immediate;
    delete m_DynamicVBO.exchange(nullptr);
    ForgetDynamicGeometry(*this);
}

// Used when code outside the device may have changed the API's state. Marking the state dirty has
// it applied again, and the immediate-mode vertex is reset only if a recorder was ever made.
void GfxDevice::InvalidateState()
{
    GfxRenderStateValues& state = RenderState();
    state.userBackfaceMode = false;
    state.forceCullMode = -1;
    state.stateDirty = 1;
    if (m_Immediate != nullptr)
        m_Immediate->ResetVertex();
}

void GfxDevice::BeforePluginEvent()
{
    InvalidateState();
}

void GfxDevice::AfterPluginEvent()
{
    InvalidateState();
}

void GfxDevice::SetActiveTier(int32_t tier)
{
    GetGraphicsCaps().activeTier = tier;
}

void GfxDevice::SetAuxiliaryMode(int32_t mode)
{
    m_AuxiliaryMode = mode;
}

// The flip is made in place on the already adjusted projection by negating its row 1, so a scale
// of 1.7 there becomes -1.7. A second negation would undo the first, which is why an unchanged
// flag has to return early. The view-projection product is rebuilt because it contains that row.
void GfxDevice::SetInvertProjectionMatrix(bool invert)
{
    GfxRenderStateValues& state = RenderState();
    if (invert == state.invertProjectionMatrix)
        return;
    state.invertProjectionMatrix = invert;
    state.stateDirty = 1;
    BuiltinShaderParamValues& values = m_BuiltinState.values;
    values.vectors[kShaderVecProjectionParams].x = invert ? -1.0f : 1.0f;
    Matrix4x4f& projection = values.matrices[kShaderMatProj];
    for (int column = 0; column < 4; ++column)
        projection.Get(1, column) = -projection.Get(1, column);
    m_MatricesChanged |= kMatrixChangedProjection;
    values.isDirty = 1;
    MultiplyMatrices4x4(projection, values.matrices[kShaderMatView], values.matrices[kShaderMatViewProj]);
    UpdateStereoBuiltins();
}

int32_t GfxDevice::GetParallelJobCount(int32_t itemCount)
{
    Unused(itemCount);
    return 1;
}

int32_t GfxDevice::GetMinItemsPerParallelJob()
{
    return 128;
}

void GfxDevice::SetStencilReference(uint32_t stencilRef)
{
    m_StencilReference = stencilRef;
}

// Matrices.

void GfxDevice::SetWorldMatrixAndType(const Matrix4x4f& matrix, uint32_t transformType)
{
    SetWorldMatrix(matrix);
    // Only the bit with value 4 matters here: type 5 (4 + 1) flips the winding, type 3 (2 + 1)
    // does not.
    SetFlipWinding((transformType & 4) != 0);
}

// Only marks the world-view product stale, so a run of world matrices costs no multiplication
// until GetWorldViewMatrix is called.
void GfxDevice::SetWorldMatrix(const Matrix4x4f& matrix)
{
    m_BuiltinState.world = matrix;
    m_BuiltinState.worldViewStale = true;
}

void GfxDevice::SetViewMatrix(const Matrix4x4f& matrix)
{
    BuiltinShaderParamValues& values = m_BuiltinState.values;
    m_BuiltinState.worldViewStale = true;
    values.isDirty = 1;
    values.matrices[kShaderMatView] = matrix;
    // A degenerate view leaves a zero inverse; drawing goes on with it.
    InvertMatrix4x4Affine(matrix, values.matrices[kShaderMatInvView]);
    // Setting a view drops the current world matrix, so callers set the view first and the world
    // matrix after it.
    m_BuiltinState.world = Matrix4x4f();
    MultiplyMatrices4x4(values.matrices[kShaderMatProj], matrix, values.matrices[kShaderMatViewProj]);
    m_MatricesChanged |= kMatrixChangedView;
    // Both eyes get the same view here. Matrices that differ per eye have to be set with
    // SetStereoMatrix after this call, or they are overwritten.
    if (m_Stereo.IsStereoEnabled())
    {
        SetStereoMatrix(kStereoEyeLeft, kStereoMatrixView, matrix);
        SetStereoMatrix(kStereoEyeRight, kStereoMatrixView, matrix);
    }
    UpdateStereoBuiltins();
}

// Keeps two versions: the caller's matrix in sourceProjection, and one adjusted to the device's
// clip space for the shaders. The view-projection product is not rebuilt here; a following
// SetViewMatrix or UpdateViewProjectionMatrix does that.
void GfxDevice::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    BuiltinShaderParamValues& values = m_BuiltinState.values;
    values.isDirty = 1;
    Matrix4x4f& projection = values.matrices[kShaderMatProj];
    projection = matrix;
    AdjustProjectionForDevice(projection, GetGraphicsCaps().usesMinusOneToOneClipDepth, RenderState().invertProjectionMatrix);
    m_BuiltinState.sourceProjection = matrix;
    m_MatricesChanged |= kMatrixChangedProjection;
    if (m_Stereo.IsStereoEnabled())
    {
        SetStereoMatrix(kStereoEyeLeft, kStereoMatrixProjection, matrix);
        SetStereoMatrix(kStereoEyeRight, kStereoMatrixProjection, matrix);
    }
    UpdateStereoBuiltins();
}

void GfxDevice::UpdateViewProjectionMatrix()
{
    BuiltinShaderParamValues& values = m_BuiltinState.values;
    values.isDirty = 1;
    MultiplyMatrices4x4(values.matrices[kShaderMatProj], values.matrices[kShaderMatView], values.matrices[kShaderMatViewProj]);
    UpdateStereoBuiltins();
}

// Multiplies only when the world or view matrix changed since the last call. The result is a
// reference to the cache, so its contents change with a later call; copy it to keep it.
const Matrix4x4f& GfxDevice::GetWorldViewMatrix()
{
    if (m_BuiltinState.worldViewStale)
    {
        MultiplyMatrices4x4(m_BuiltinState.values.matrices[kShaderMatView], m_BuiltinState.world, m_BuiltinState.worldView);
        m_BuiltinState.worldViewStale = false;
    }
    return m_BuiltinState.worldView;
}

const Matrix4x4f& GfxDevice::GetWorldMatrix()
{
    return m_BuiltinState.world;
}

const Matrix4x4f& GfxDevice::GetViewMatrix()
{
    return m_BuiltinState.values.matrices[kShaderMatView];
}

const Matrix4x4f& GfxDevice::GetSourceProjectionMatrix()
{
    return m_BuiltinState.sourceProjection;
}

const Matrix4x4f& GfxDevice::GetProjectionMatrix()
{
    return m_BuiltinState.values.matrices[kShaderMatProj];
}

// With a clip depth of -1..1 only the depth row may change: it is negated for reversed depth, and
// invertY has no effect because the function returns first.
void GfxDevice::AdjustProjectionForDevice(Matrix4x4f& matrix, bool usesMinusOneToOneClipDepth, bool invertY)
{
    const bool reversedDepth = GetGraphicsCaps().usesReverseZ;
    if (usesMinusOneToOneClipDepth)
    {
        if (reversedDepth)
        {
            for (int column = 0; column < 4; ++column)
                matrix.Get(2, column) = -matrix.Get(2, column);
        }
        return;
    }
    if (invertY)
    {
        for (int column = 0; column < 4; ++column)
            matrix.Get(1, column) = -matrix.Get(1, column);
    }
    // Depth -1..1 becomes 0..1, or 1..0 when reversed.
    const float scale = reversedDepth ? -0.5f : 0.5f;
    // Row 3 supplies w, so the half added is half of w. For w = 1, depth -1 gives -0.5 + 0.5 = 0
    // and depth 1 gives 1; with the reversed scale they give 1 and 0.
    for (int column = 0; column < 4; ++column)
        matrix.Get(2, column) = scale * matrix.Get(2, column) + 0.5f * matrix.Get(3, column);
}

// Stereo.

void GfxDevice::UpdateStereoMatrices(int32_t eye)
{
    m_Stereo.UpdateEyeMatrices(eye);
}

void GfxDevice::SetStereoMatrix(int32_t eye, int32_t kind, const Matrix4x4f& matrix)
{
    m_Stereo.SetStereoMatrix(eye, kind, matrix);
}

void GfxDevice::GetStereoMatrix(int32_t eye, int32_t kind, Matrix4x4f& outMatrix)
{
    m_Stereo.GetStereoMatrix(eye, kind, outMatrix);
}

void GfxDevice::SetStereoEyeRect(int32_t eye, const RectInt& rect)
{
    m_Stereo.SetStereoViewport(eye, rect);
}

void GfxDevice::SetStereoEyeVectors(const Vector4f& leftEye, const Vector4f& rightEye)
{
    m_Stereo.SetStereoEyeVectors(leftEye, rightEye);
}

void GfxDevice::SetStereoActiveEyes(uint32_t eyeMask)
{
    RenderState().stereoActiveEyes = eyeMask;
    MarkStateDirty();
}

void GfxDevice::SaveStereoMatrices()
{
    m_Stereo.SaveStereoConstants();
}

void GfxDevice::RestoreStereoMatrices()
{
    m_Stereo.RestoreStereoConstants();
}

void GfxDevice::SetSinglePassStereo(int32_t mode)
{
    GfxRenderStateValues& state = RenderState();
    if (mode == state.singlePassStereo)
        return;
    // The old mode is passed along with the new one, so this has to come before the state is
    // overwritten.
    m_Stereo.SetSinglePassStereo(state.singlePassStereo, mode);
    state.singlePassStereo = mode;
    state.stateDirty = 1;
}

RectInt GfxDevice::GetStereoEyeRect(int32_t eye) const
{
    return m_Stereo.GetStereoViewport(eye);
}

// Copies the mono matrices into the stereo block. With stereo on it must leave the block alone,
// because SetViewMatrix and SetProjectionMatrix write the eye matrices instead.
void GfxDevice::UpdateStereoBuiltins()
{
    // Stereo-aware shaders read block 0 even without stereo.
    if (m_Stereo.IsStereoEnabled())
        return;
    const Matrix4x4f* matrices = m_BuiltinState.values.matrices;
    m_Stereo.UpdateBuiltins(matrices[kShaderMatProj], matrices[kShaderMatView], matrices[kShaderMatInvView],
                            matrices[kShaderMatViewProj]);
}

// The mask counts only in side-by-side mode. Equal flags select bit 1 and differing flags bit 2:
// with eyeMask 1, flags true and false test 1 & 2 and answer false, while true and true answer
// true.
bool GfxDevice::IsStereoEyeEnabled(bool firstFlag, uint32_t eyeMask, bool secondFlag) const
{
    if (m_BuiltinState.renderState.singlePassStereo != kSinglePassStereoSideBySide)
        return true;
    const uint32_t bit = (firstFlag != secondFlag) ? 2u : 1u;
    return (eyeMask & bit) != 0;
}

// Viewport, programs and buffers.

RectInt GfxDevice::GetActiveViewport()
{
    return GetViewport();
}

void GfxDevice::SetExtraShaderProperties(const ShaderPropertySheet* properties)
{
    SetShaderPropertySheet(properties);
}

void GfxDevice::DestroyGpuProgram(GpuProgram* program)
{
    delete program;
}

// Hands out temporary CPU blocks aligned to 16 bytes, not mapped device memory. Each block stays
// allocated until EndConstantBufferWrites uploads and frees it, so the two calls must be paired
// with the same blocks, sizes and count.
void GfxDevice::BeginConstantBufferWrites(void** outBlocks, const int32_t* sizes, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        outBlocks[i] = AllocateWithLabel((size_t)sizes[i], kMemTempAlloc, 16);
}

void GfxDevice::EndConstantBufferWrites(JobFence* fence, void* const* blocks, const uint32_t* bufferIds, const int32_t* sizes, int32_t count)
{
    // Jobs may still be filling the blocks, so the fence is waited for before they are uploaded
    // and freed.
    if (fence != nullptr && !fence->IsEmpty())
        SyncFence(*fence);
    for (int32_t i = 0; i < count; ++i)
    {
        UpdateConstantBuffer(bufferIds[i], blocks[i], sizes[i]);
        FreeWithLabel(blocks[i], kMemTempAlloc);
    }
}

// A device without per-frame memory makes a plain buffer and no handle; the
// further usage word 1 marks a dynamic geometry buffer.
GfxBuffer* GfxDevice::CreateScratchBuffer(GfxScratchBufferHandle** outHandle, uint32_t size, int32_t target, uint32_t flags)
{
    if (outHandle != nullptr)
        *outHandle = nullptr;
    GfxBufferDesc desc;
    desc.size = size;
    desc.target = uint32_t(target);
    desc.usage = flags;
    desc.secondUsage = 1;
    return CreateBuffer(&desc);
}

void GfxDevice::PrepareScratchBuffer(GfxScratchBufferHandle* handle, GfxBuffer* buffer, uint32_t size)
{
    // A device without per-frame memory hands out a null handle, so callers can make this call on
    // such devices too.
    if (handle != nullptr)
        handle->Prepare(buffer, size);
}

void* GfxDevice::MapScratchBuffer(GfxBuffer* buffer)
{
    return BeginBufferWrite(buffer, 0, 0);
}

void GfxDevice::UpdateBufferRanges(GfxBuffer* buffer, const GfxBufferRange* ranges, int32_t rangeCount, uint32_t firstByte, uint32_t lastByte)
{
    // The last byte is exclusive, and range offsets count from firstByte, not from the buffer's
    // start. With bytes 256 to 512 the span is 256, and a range at offset 16 lands on byte 272.
    const uint32_t span = lastByte - firstByte;
    uint8_t* window = static_cast<uint8_t*>(BeginBufferWrite(buffer, firstByte, span));
    if (window != nullptr)
    {
        for (int32_t i = 0; i < rangeCount; ++i)
            std::memcpy(window + ranges[i].offset, ranges[i].source, ranges[i].size);
    }
    EndBufferWrite(buffer, span);
}

void GfxDevice::IncrementSetPassCount()
{
    ++m_Stats.passChanges;
}

GPUSkinPoseBuffer* GfxDevice::CreateAndInitGPUSkinPoseBuffer()
{
    GPUSkinPoseBuffer* poseBuffer = CreateGPUSkinPoseBuffer();
    InitGPUSkinPoseBuffer(poseBuffer);
    return poseBuffer;
}

// Remembers the clear together with the target, the viewport and the current write count, so that
// GetUntouchedColorClear can tell whether it still holds. Without a write counter the record is
// marked invalid, as later drawing could not be noticed.
void GfxDevice::NoteColorClear(const ColorRGBAf& color)
{
    m_ColorClear.valid = m_TargetWrites != nullptr;
    m_ColorClear.color = color;
    m_ColorClear.target = GetActiveRenderColorSurface(0);
    m_ColorClear.viewport = GetActiveViewport();
    m_ColorClear.writes = m_TargetWrites != nullptr ? *m_TargetWrites : 0;
}

bool GfxDevice::GetUntouchedColorClear(ColorRGBAf& color)
{
    // The clear colour holds only while the counter, target and viewport are the same as at the
    // clear. If the counter stood at 41 then and is 42 now, the answer is false and color is left
    // as it was.
    if (!m_ColorClear.valid || m_TargetWrites == nullptr || *m_TargetWrites != m_ColorClear.writes ||
        GetActiveRenderColorSurface(0) != m_ColorClear.target || !(GetActiveViewport() == m_ColorClear.viewport))
        return false;
    color = m_ColorClear.color;
    return true;
}

RenderSurfaceBase* GfxDevice::GetBackBufferColorSurface()
{
    return m_BackBufferColor;
}

RenderSurfaceBase* GfxDevice::GetBackBufferDepthSurface()
{
    return m_BackBufferDepth;
}

bool GfxDevice::IsRenderTextureSizeSupported(int32_t width, int32_t height)
{
    const int32_t maxSize = GetGraphicsCaps().maxRenderTextureSize;
    return width <= maxSize && height <= maxSize;
}

// Textures and frames.

GfxTextureStorageResult GfxDevice::CreateTexture2DStorage(TextureID texture, int32_t width, int32_t height, int32_t format, uint32_t flags)
{
    Unused(texture, width, height, format, flags);
    return GfxTextureStorageResult{1, 1};
}

void GfxDevice::RunOnRenderThread(GfxRenderThreadCallback callback)
{
    // Here the callback runs at once on the calling thread, so its work is done when this method
    // returns.
    callback(*this, true);
}

void GfxDevice::PresentFrameWithHint(int32_t hint)
{
    Unused(hint);
    PresentFrame();
}

// Statistics.

void GfxDevice::ResetFrameStats()
{
    m_Stats.Reset();
}

void GfxDevice::BeginFrameStatsTimer()
{
    m_Stats.BeginTimer();
}

FrameStatsTimerResult GfxDevice::EndFrameStatsTimer()
{
    return m_Stats.EndTimer();
}

void GfxDevice::SaveFrameStats()
{
    // There is one saved copy: a second save replaces the first, so save and restore pairs cannot
    // be nested.
    FrameStats::Copy(m_SavedStats, m_Stats);
}

void GfxDevice::RestoreFrameStats()
{
    FrameStats::Copy(m_Stats, m_SavedStats);
}

void GfxDevice::SetGlobalDepthBias(float bias, float slopeBias)
{
    GfxRenderStateValues& state = RenderState();
    state.globalDepthBias = bias;
    state.globalSlopeDepthBias = slopeBias;
    state.stateDirty = 1;
}

void GfxDevice::GetGlobalDepthBias(float& outBias, float& outSlopeBias)
{
    outBias = m_BuiltinState.renderState.globalDepthBias;
    outSlopeBias = m_BuiltinState.renderState.globalSlopeDepthBias;
}

// Plug-ins.

void GfxDevice::InvokePluginEventAndData(GfxPluginEventAndDataFunc function, int32_t eventId, void* data)
{
    function(eventId, data);
}

void GfxDevice::InvokePluginExtensionEvent(GfxPluginEventAndDataFunc function, void* data)
{
    InvokePluginEventAndData(function, 6, data);
}

void GfxDevice::IssuePluginCustomTextureUpdate(GfxPluginTextureUpdateFunc function, TextureID texture, void* data)
{
    Unused(function, texture, data);
    ErrorString("IssuePluginCustomTextureUpdate is not supported by this GfxDevice");
}

void GfxDevice::InvokePluginEvent(GfxPluginEventFunc function, int32_t eventId)
{
    // Invalidating on both sides of the call means that state the plug-in changed is not taken for
    // the device's own afterwards.
    BeforePluginEvent();
    function(eventId);
    AfterPluginEvent();
}

// Each plug-in's callback is bracketed like a plug-in event, so that what
// it changed of the API's state is applied again before the next draw.
void GfxDevice::RunPluginRenderCallbacks(int32_t eventData)
{
    // The brackets go to the real device, which may be a different object from the one this method
    // was called on.
    GfxDevice* real = GetRealGfxDevicePtr();
    if (real == nullptr)
        return;
    struct Call
    {
        GfxDevice* device;
        int32_t eventData;
    } call{real, eventData};
    ForEachRenderingPlugin(
        [](const RenderingPlugin& plugin, void* context) {
            if (plugin.render == nullptr)
                return;
            const Call& c = *static_cast<const Call*>(context);
            c.device->BeforePluginEvent();
            plugin.render(c.eventData);
            c.device->AfterPluginEvent();
        },
        &call);
}

// The default formats are graphics formats the device chose when it filled
// the capabilities; callers ask for render-texture formats.
int32_t GfxDevice::GetDefaultRenderTextureFormat()
{
    return ScriptingGraphicsCaps::GraphicsFormatToRenderTextureFormat(GetGraphicsCaps().defaultFormats[1]);
}

int32_t GfxDevice::GetDefaultHDRRenderTextureFormat()
{
    return ScriptingGraphicsCaps::GraphicsFormatToRenderTextureFormat(GetGraphicsCaps().defaultFormats[2]);
}

void GfxDevice::CopyBuffer(GfxBuffer* source, GfxBuffer* destination)
{
    Unused(source, destination);
    ErrorString("CopyBuffer is not supported by this GfxDevice");
}

void GfxDevice::PassToXRDisplay(void* data, int32_t value)
{
    // No XR display provider exists in this player.
    Unused(data, value);
}

// Built-in state snapshots.

void GfxDevice::SaveBuiltinState(GfxBuiltinState& outState)
{
    outState = m_BuiltinState;
}

void GfxDevice::RestoreBuiltinState(const GfxBuiltinState& state)
{
    // Replaces the whole record, including the dirty flags as they stood when the state was saved.
    m_BuiltinState = state;
}

void GfxDevice::CopyBuiltinStateFrom(GfxDevice& other)
{
    GfxBuiltinState state;
    state.InitStartValues();
    other.SaveBuiltinState(state);
    RestoreBuiltinState(state);
}

void GfxDevice::AssignGpuQueryObject(GpuQueryObject** outSlot, GpuQueryObject* object)
{
    *outSlot = object;
}

void GfxDevice::DestroyGpuQueryObject(GpuQueryObject** slot)
{
    *slot = nullptr;
}

// Callbacks.

void GfxDevice::RegisterCallback(GfxDeviceCallback callback)
{
    // Unlike the gone hooks, callbacks are not checked for duplicates: one registered twice runs
    // twice.
    m_Callbacks.push_back(callback);
}

void GfxDevice::InvokeRegisteredCallbacks()
{
    for (GfxDeviceCallback callback : m_Callbacks)
    {
        // Each callback gets both calls, first 0 and then 1, before the next callback runs. A
        // callback must not register another one, because growing the array would disturb this
        // loop.
        callback(*this, 0);
        callback(*this, 1);
    }
}

void GfxDevice::FinishFrameWork()
{
    // Geometry jobs are completed before the callbacks run. The deferred counter is not atomic and
    // belongs to the main thread, so only that thread restarts it; deferred ids from the finished
    // frame must not be used afterwards, because their numbers are given out again.
    CompleteAllGeometryJobs();
    if (CurrentThread::IsMainThread())
        GetGeometryJobTable().ResetDeferredIds();
    InvokeRegisteredCallbacks();
}

// The threadable devices.

void GfxThreadableDevice::SetShadersMainThread(GpuProgram* const* programs, const GpuProgramParameters* const* parameters)
{
    Unused(programs, parameters);
    ErrorString("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead");
}

void GfxThreadableDevice::FinishCreation(bool onRenderThread)
{
    Unused(onRenderThread);
}

void GfxThreadableDevice::SetShadersOnRenderThread(GpuProgram* const* programs, const void* const* parameterBlocks, const void* propertyData)
{
    Unused(programs, parameterBlocks, propertyData);
}

bool GfxDevicePresentsAfterDraw(const GfxDevice& device)
{
    return device.GetRenderer() == kGfxRendererMetal;
}

core::string CheckGpuSupported()
{
    const GfxDevice* device = GetGfxDevicePtr();
    const int32_t renderer = device != nullptr ? device->GetRenderer() : kGfxRendererNull;
    // Colour space 1 is linear.
    return CheckGpuSupported(GetGraphicsCaps(), renderer, GetActiveColorSpace() == 1);
}

// Asynchronous commands: every device of this system runs the jobs in turn
// on the calling thread.

void GfxDeviceAsyncCommand::Arg::Release()
{
    // fetch_sub returns the count before the subtraction, so 1 means this was the last reference,
    // while 2 leaves one holder and returns. The acquire-release order makes writes by earlier
    // holders visible before the object is destroyed.
    if (refCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // The label is a member of the object, so it is copied out before the destructor ends the
    // object's life; freeing the memory still needs it.
    const MemLabelId memLabel = label;
    this->~Arg();
    FreeWithLabel(this, memLabel);
}

void GfxDevice::ReleaseAsyncCommandArg(GfxDeviceAsyncCommandArg* arg)
{
    if (arg != nullptr)
        arg->Release();
}

// Waits for the fence first, then runs the jobs in index order, so they are finished when this
// returns. The fence is not cleared, and no new one is handed back.
void GfxDevice::ExecuteAsync(int32_t jobCount, GfxAsyncJobFunc* jobFunction, GfxDeviceAsyncCommandArg** arguments,
                             void* userData, JobFence* fence)
{
    if (fence != nullptr)
        SyncFenceNoClear(*fence);
    for (int32_t i = 0; i < jobCount; ++i)
    {
        GfxDeviceAsyncCommandArg* argument = arguments[i];
        // Set before the call, so the job function can reach the device through its argument.
        argument->device = this;
        jobFunction(argument, userData);
        argument->ThreadedCleanup();
    }
}
