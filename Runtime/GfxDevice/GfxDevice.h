#pragma once

// The one interface through which the engine renders. Its operations are
// declared once, in GfxDeviceOperations.inc, in slot order; this class is
// their expansion plus the state every device shares: the built-in shader
// values and matrices, the render-state values, the stereo state, the frame
// statistics and the registered callbacks. The engine holds one device at a
// time.

#include <atomic>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/GfxDevice/BuiltinShaderValues.h"
#include "Runtime/GfxDevice/GfxDeviceOperationKinds.h"
#include "Runtime/GfxDevice/GfxComputeTypes.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/RenderContext.h"
#include "Runtime/GfxDevice/SinglePassStereoSupport.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DynamicArray.h"

// The small values the base writes and the devices read when they apply
// their state. A setter marks the state dirty; a device clears it once it has
// applied it.
// Which built-in matrices changed since a device last uploaded them.
enum GfxMatricesChangedBits : uint32_t
{
    kMatrixChangedView = 1u << 0,
    kMatrixChangedProjection = 1u << 1,
};

struct GfxRenderStateValues
{
    int32_t renderTargetFace = -1;
    int32_t renderTargetMip = 0;
    int32_t renderTargetSlice = 0;
    int32_t singlePassStereo = kSinglePassStereoOff;
    uint32_t stereoActiveEyes = 3;
    bool invertProjectionMatrix = false;
    bool userBackfaceMode = false;
    int32_t forceCullMode = -1;
    float globalDepthBias = 0.0f;
    float globalSlopeDepthBias = 0.0f;
    uint8_t stateDirty = 1;
};

// What SaveBuiltinState copies, member by member.
struct GfxBuiltinState
{
    BuiltinShaderParamValues values;
    Matrix4x4f world;
    Matrix4x4f sourceProjection;
    Matrix4x4f worldView;
    bool worldViewStale = false;
    GfxRenderStateValues renderState;

    // The start values: reset built-in values, projection sign +1, clean.
    void InitStartValues();
};

class VertexDeclarationCache;
class DynamicVBO;
class ImmediateModeRecorder;
class GfxComputeKernels;
struct GfxRenderPassState;

// The open dynamic batch (BeginDynamicBatching .. EndDynamicBatching).
struct GfxDynamicBatchState
{
    uint8_t active = 0;
    double startTicks = 0.0;
    uint32_t valueA = 0;
    uint32_t valueB = 0;
    uint64_t vertexCapacity = 0;
    uint64_t indexCapacity = 0;
    uint64_t verticesWritten = 0;
    uint64_t indicesWritten = 0;
    uint64_t meshes = 0;
    int32_t topology = 0;
    uint64_t stride = 0;
    uint16_t* indexWrite = nullptr;
    uint8_t* vertexWrite = nullptr;
    VertexDeclaration* declaration = nullptr;
};

class GfxDevice
{
public:
    explicit GfxDevice(GfxDeviceRenderer renderer, MemLabelId label = kMemGfxDevice);
    // Operations 0 and 1.
    virtual ~GfxDevice();
    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;

#define VZ_GFX_DECLARE_Pure = 0
#define VZ_GFX_DECLARE_PureThreadable = 0
#define VZ_GFX_DECLARE_Nothing
#define VZ_GFX_DECLARE_Null
#define VZ_GFX_DECLARE_Zero
#define VZ_GFX_DECLARE_False
#define VZ_GFX_DECLARE_True
#define VZ_GFX_DECLARE_Base
#define VZ_GFX_OPERATION(no, name, result, params, args, body, ...) virtual result name params VZ_GFX_DECLARE_##body;
#include "Runtime/GfxDevice/GfxDeviceOperations.inc"
#undef VZ_GFX_OPERATION
#undef VZ_GFX_DECLARE_Pure
#undef VZ_GFX_DECLARE_PureThreadable
#undef VZ_GFX_DECLARE_Nothing
#undef VZ_GFX_DECLARE_Null
#undef VZ_GFX_DECLARE_Zero
#undef VZ_GFX_DECLARE_False
#undef VZ_GFX_DECLARE_True
#undef VZ_GFX_DECLARE_Base

    // Sets one loose uniform of a compute program. Only the devices that
    // install a target have such uniforms; on the others nothing happens.
    // Not in the operation list: its slots are fixed.
    void SetComputeUniform(ComputeProgram* program, const ComputeProgramReflection::Uniform& uniform, uint32_t byteSize, const void* data)
    {
        if (m_ComputeUniforms != nullptr)
            m_ComputeUniforms->SetComputeUniform(program, uniform, byteSize, data);
    }

    // Whether the active target holds nothing but a colour clear of the
    // active viewport, nothing drawn or copied into it since; the clear's
    // colour then. Only a device that counts what it writes into its targets
    // knows; the others answer false.
    bool GetUntouchedColorClear(ColorRGBAf& color);

    // The base state.
    GfxDeviceRenderer GetRenderer() const { return m_Renderer; }
    MemLabelId GetMemLabel() const { return m_MemLabel; }
    // Set by BeginFrame and cleared by EndFrame of every device.
    bool GetInsideFrameFlag() const { return m_InsideFrame; }
    bool GetInvertProjectionFlag() const { return m_BuiltinState.renderState.invertProjectionMatrix; }
    const GfxRenderStateValues& GetRenderState() const { return m_BuiltinState.renderState; }
    const BuiltinShaderParamValues& GetBuiltinParamValues() const { return m_BuiltinState.values; }
    BuiltinShaderParamValues& GetBuiltinParamValues() { return m_BuiltinState.values; }
    const FrameStats& GetFrameStats() const { return m_Stats; }
    const FrameStats& GetSavedFrameStats() const { return m_SavedStats; }
    uint32_t GetStencilReference() const { return m_StencilReference; }
    int32_t GetAuxiliaryMode() const { return m_AuxiliaryMode; }
    // The Metal device's names of slots 7 and 51: the frames-in-flight count
    // is the word slot 7 stores, and every eye sees the one viewport.
    void SetMaxBufferedFrames(int32_t count) { SetAuxiliaryMode(count); }
    int32_t GetMaxBufferedFrames() const { return m_AuxiliaryMode; }
    RectInt GetEyeViewport(int32_t) { return GetActiveViewport(); }
    uint32_t GetMatricesChangedFlags() const { return m_MatricesChanged; }
    void ClearMatricesChangedFlags() { m_MatricesChanged = 0; }
    int32_t GetCurrentSubpass() const { return m_CurrentSubpass; }
    // Bytes of the created render textures, as each accounts itself; a
    // release never takes the count below zero.
    uint64_t GetRenderTextureMemory() const { return m_RenderTextureMemory; }
    void AddRenderTextureMemory(uint64_t bytes) { m_RenderTextureMemory += bytes; }
    void ReleaseRenderTextureMemory(uint64_t bytes) { m_RenderTextureMemory -= bytes < m_RenderTextureMemory ? bytes : m_RenderTextureMemory; }
    // Where in the frame the device's geometry jobs are ended (device creation).
    int32_t GetJobSyncPoint() const { return m_JobSyncPoint; }
    void SetJobSyncPoint(int32_t syncPoint) { m_JobSyncPoint = syncPoint; }
    void ClearStateDirty() { m_BuiltinState.renderState.stateDirty = 0; }
    // The six planes (left, right, bottom, top, near, far) of the adjusted
    // projection times the view, for the built-in shader values.
    const Plane* GetFrustumPlanes() const { return m_FrustumPlanes; }
    void SetFrustumPlanes(const Plane* planes)
    {
        for (int i = 0; i < 6; ++i)
            m_FrustumPlanes[i] = planes[i];
        m_BuiltinState.values.isDirty = 1;
    }

    uint32_t GetStereoActiveEyes() const { return m_BuiltinState.renderState.stereoActiveEyes; }
    RectInt GetStereoEyeRect(int32_t eye) const;
    // True unless single-pass mode 1 runs; then whether the mask has the
    // selected eye: the right one (2) when exactly one flag is set.
    bool IsStereoEyeEnabled(bool firstFlag, uint32_t eyeMask, bool secondFlag) const;
    const SinglePassStereoSupport& GetStereo() const { return m_Stereo; }
    SinglePassStereoSupport& GetStereo() { return m_Stereo; }
    // One draw of the device as the stereo plan makes it: drawOnce(instanceEye)
    // for each pass, in the pass's eye.
    template<typename DrawOnce>
    void DrawStereoPasses(DrawOnce&& drawOnce)
    {
        const SinglePassStereoSupport::DrawPlan plan = m_Stereo.PlanStereoDraw();
        for (int32_t i = 0; i < plan.drawCount; ++i)
        {
            m_Stereo.EnterStereoDrawEye(plan.eyes[i]);
            drawOnce(plan.instanceEye);
        }
    }

    // The device's vertex declarations: one per distinct 56 channel bytes,
    // made on first request by CreateVertexDeclaration and kept for the
    // device's life. The cache is safe from any thread in the threaded modes.
    VertexDeclarationCache& GetVertexDeclarationCache();
    // From the cache, any thread; the index names the caller's family.
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo* channels, int32_t cacheIndex);
    // The recently-used cache of a family of callers (0 to 3, see
    // VertexDeclarationMRUCache); the thread that records rendering only.
    VertexDeclarationMRUCache& GetVertexDeclarationMRU(int32_t cacheIndex) { return m_DeclarationMRU[cacheIndex & 3]; }

    // What the layers above keep for this device (RenderContext.h); it ends
    // before the device does.
    RenderContext& GetRenderContext() { return m_RenderContext; }

    // The device's dynamic geometry, made on first use. Its buffers are
    // released by ReleaseAllDynamicGeometry before the device goes.
    DynamicVBO& GetDynamicVBO();
    // Shared geometry (GfxDeviceGeometry.cpp). Quad indices: 16-bit for up to
    // 16,384 quads, else a 32-bit buffer (null without 32-bit indices).
    GfxBuffer* GetQuadsIndexBuffer(uint32_t quads);
    // Both default streams with one vertex; every concrete device calls it
    // when it initialises.
    void CreateDefaultVertexBuffers();
    // The immediate-mode recorder, the default streams and the quad index
    // buffers; every concrete device's destructor calls it.
    void ReleaseSharedBuffers();
    ImmediateModeRecorder& GetImmediateModeRecorder();
    const GfxDynamicBatchState& GetDynamicBatchState() const { return m_DynamicBatch; }
    size_t GetPendingGeometryJobFenceCount() const { return m_GeometryJobFences.size(); }
    // One dynamic batch drawn: its meshes, the time since it started (in
    // seconds since start-up), its primitives counted from the indices
    // written, and its vertices.
    void AddDynamicBatchStats(uint64_t meshes, double startTime, int32_t topology, uint64_t indices, uint64_t vertices);

    // Resources. An owned id is freed when the device is destroyed.
    TextureID AllocateOwnedTextureID();
    // A record of the source's kind and contents that names the new texture;
    // the platform aliases it to the source's.
    RenderSurfaceBase* CloneRenderSurface(TextureID texture, const RenderSurfaceBase* source);
    // After a lost context: bit 2 textures, bit 1 shaders (not possible
    // here), bit 0 render textures.
    void ReloadResources(uint32_t flags);
    // Render targets and passes (RenderPasses.h).
    void SetRenderTargetPlacement(int32_t cubemapFace, int32_t mipLevel, int32_t depthSlice);
    GfxRenderPassState& GetRenderPassState();
    // Threadable devices take their programs through SetShadersOnRenderThread.
    bool IsThreadable() const { return m_Threadable; }
    // While a display list records, callers that prepare parameter values
    // also note where each value lies, so a replay can patch it.
    bool IsRecordingDisplayList() const { return m_RecordingDisplayList; }
    void SetCurrentSubpass(int32_t subpass) { m_CurrentSubpass = subpass; }

    // Called in registration order, each with phase 0 and then 1.
    void RegisterCallback(GfxDeviceCallback callback);
    const dynamic_array<GfxDeviceCallback>& GetRegisteredCallbacks() const { return m_Callbacks; }
    // Ends the frame's outstanding device work: the geometry jobs and the
    // registered callbacks.
    void FinishFrameWork();

protected:
    void SetInsideFrameFlag(bool inside)
    {
        m_InsideFrame = inside;
        m_BuiltinState.renderState.stateDirty = 1;
    }
    void MarkStateDirty() { m_BuiltinState.renderState.stateDirty = 1; }
    void SetThreadable(bool threadable) { m_Threadable = threadable; }
    void SetRecordingDisplayList(bool recording) { m_RecordingDisplayList = recording; }
    void SetComputeUniformTarget(ComputeUniformTarget* target) { m_ComputeUniforms = target; }
    // A device with dynamic geometry of its own (the threaded client's)
    // installs it before first use; the device owns it from then on.
    void InstallDynamicVBO(DynamicVBO* vbo);
    // Mirrors the projection and view built-ins into stereo block 0.
    void UpdateStereoBuiltins();
    GfxRenderStateValues& RenderState() { return m_BuiltinState.renderState; }
    FrameStats& MutableFrameStats() { return m_Stats; }
    // The count of draws and copies into targets of a device that keeps
    // one, and its colour clears (after the clear's own writes).
    void SetTargetWriteCounter(const uint64_t* counter) { m_TargetWrites = counter; }
    void NoteColorClear(const ColorRGBAf& color);

private:
    struct ColorClearRecord
    {
        bool valid = false;
        ColorRGBAf color;
        RenderSurfaceBase* target = nullptr;
        RectInt viewport;
        uint64_t writes = 0;
    };

    // The destructor's part of GfxDeviceResources.cpp: owned ids, the pass
    // copy and the stored back-buffer records.
    void ReleaseDeviceResources();
    void CreateDefaultStream(int32_t kind, uint32_t vertices);
    void KeepGeometryJobFence(int32_t jobId);

    SinglePassStereoSupport m_Stereo;
    RenderContext m_RenderContext;
    MemLabelId m_MemLabel;
    GfxBuiltinState m_BuiltinState;
    FrameStats m_Stats;
    FrameStats m_SavedStats;
    uint64_t m_RenderTextureMemory = 0;
    uint32_t m_StencilReference = 0;
    uint32_t m_MatricesChanged = 0;
    GfxDeviceRenderer m_Renderer;
    int32_t m_AuxiliaryMode = 0;
    RenderSurfaceBase* m_BackBufferColor = nullptr;
    RenderSurfaceBase* m_BackBufferDepth = nullptr;
    const uint64_t* m_TargetWrites = nullptr;
    ColorClearRecord m_ColorClear;
    int32_t m_CurrentSubpass = -1;
    GfxRenderPassState* m_RenderPass = nullptr;
    dynamic_array<TextureID> m_OwnedTextureIDs;
    dynamic_array<GfxDeviceCallback> m_Callbacks;
    int32_t m_JobSyncPoint = 0;
    bool m_InsideFrame = false;
    bool m_Threadable = false;
    bool m_RecordingDisplayList = false;
    Plane m_FrustumPlanes[6];
    std::atomic<VertexDeclarationCache*> m_DeclarationCache{nullptr};
    VertexDeclarationMRUCache m_DeclarationMRU[4];
    ImmediateModeRecorder* m_Immediate = nullptr;
    GfxBuffer* m_DefaultStreams[2] = {nullptr, nullptr};
    uint32_t m_DefaultStreamVertices[2] = {0, 0};
    GfxBuffer* m_QuadIndices16 = nullptr;
    GfxBuffer* m_QuadIndices32 = nullptr;
    uint32_t m_QuadCapacity32 = 0;
    GfxDynamicBatchState m_DynamicBatch;
    // The fences of the geometry jobs this device scheduled, waited for at
    // the end of the geometry-job frame.
    dynamic_array<JobFence> m_GeometryJobFences{kMemGfxDevice};
    GfxComputeKernels* m_SkinningKernels = nullptr;
    GfxComputeKernels* m_BlendShapeKernels = nullptr;
    int32_t m_SkinningNames[5] = {-1, -1, -1, -1, -1};
    int32_t m_BlendShapeNames[5] = {-1, -1, -1, -1, -1};
    std::atomic<DynamicVBO*> m_DynamicVBO{nullptr};
    ComputeUniformTarget* m_ComputeUniforms = nullptr;
};

// The devices that may run on the render thread.
class GfxThreadableDevice : public GfxDevice
{
public:
    explicit GfxThreadableDevice(GfxDeviceRenderer renderer, MemLabelId label = kMemGfxDevice) : GfxDevice(renderer, label)
    {
        SetThreadable(true);
    }

    // Logs that the main-thread path is wrong for such a device, binds nothing.
    void SetShadersMainThread(GpuProgram* const* programs, const GpuProgramParameters* const* parameters) override;
    // Operation 279: once with false on the main thread at creation, with
    // true when the render thread starts.
    virtual void FinishCreation(bool onRenderThread);
    // Operation 280: programs per stage, each stage's parameter layout
    // (const GpuProgramParameters*) and a ShaderParamData of the prepared
    // values (ShaderParamData.h).
    virtual void SetShadersOnRenderThread(GpuProgram* const* programs, const void* const* parameterBlocks, const void* propertyData);
    // Not in the operation list (after its slots): copies the rectangle of a
    // colour surface of the same size and format to the same place of the
    // active target, texel for pixel; false (and nothing done) on a device
    // that has no such copy.
    virtual bool CopySurfaceToActiveTarget(RenderSurfaceBase* source, const RectInt& rect)
    {
        (void)source;
        (void)rect;
        return false;
    }
    // The other way: the active target's rectangle into the same place of
    // the colour surface.
    virtual bool CopyActiveTargetToSurface(RenderSurfaceBase* destination, const RectInt& rect)
    {
        (void)destination;
        (void)rect;
        return false;
    }
};

// Whether the device presents right after drawing (the Metal device) or
// before the next update.
bool GfxDevicePresentsAfterDraw(const GfxDevice& device);

// The current device (the client when there is one, else the real device);
// null before InitGfxDevice and after DestroyGfxDevice.
GfxDevice& GetGfxDevice();
GfxDevice* GetGfxDevicePtr();
bool IsGfxDeviceCreated();

// Creates the device of the process: with "-nographics" the null device in
// direct mode, else the renderer the shell's rendering API names. Null when
// no device can be made. A device that exists already is returned as it is.
GfxDevice* InitGfxDevice();
// Destroys the device and the graphics globals that hang on it.
void DestroyGfxDevice();
// Makes a device current without creating it (the caller keeps it); returns
// the previous one.
GfxDevice* SetGfxDevice(GfxDevice* device);

// Empty when the GPU can run the player, else the reason.
core::string CheckGpuSupported();

// Whether a device refuses a buffer of the description's size because it
// makes none above the limit; a refusal is logged with the device's name.
bool RefuseBufferSize(const char* deviceName, const GfxBufferDesc& desc, uint64_t limit);

// How ReleaseSharedMeshData drops a reference of a mesh's geometry block;
// the mesh module installs it when it is loaded.
typedef void (*MeshGeometryRelease)(MeshGeometryData* data);
void SetMeshGeometryRelease(MeshGeometryRelease release);

// How ReleaseSharedTextureData drops a reference of a texture's CPU pixels;
// the texture area installs it at start-up.
typedef void (*SharedTextureDataRelease)(SharedTextureData* data);
void SetSharedTextureDataRelease(SharedTextureDataRelease release);
