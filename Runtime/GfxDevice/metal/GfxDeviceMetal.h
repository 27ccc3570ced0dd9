#pragma once

// The graphics device on Metal. GfxDeviceMetalBase keeps the state
// tracking, the passes and the frame; GfxDeviceMetal adds the resources and
// the memory every draw uses. Created once by CreateGfxDeviceMetal for
// renderer 16; one thread uses it at a time (the render thread when
// rendering is threaded).

#include <cstdint>
#include <deque>
#include <mutex>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/metal/MetalCommandState.h"
#include "Runtime/GfxDevice/metal/MetalPipelineCache.h"
#include "Runtime/GfxDevice/metal/MetalScratchBuffer.h"
#include "Runtime/Threads/Semaphore.h"

namespace mtl
{
    class DepthStencilState;
    class ComputeCommandEncoder;
    class ComputePipelineState;
    class Device;
    struct Viewport;
}

// The Metal part of a render surface record (GetPlatformRenderSurfaceSize).
// Records are zeroed and copied as bytes; the textures belong to whoever made
// the surface.
struct RenderSurfaceMetal : RenderSurfaceBase
{
    mtl::Texture* texture;
    // Colour: the single-sample texture a multisampled surface resolves into.
    mtl::Texture* resolveTexture;
    // Depth: the stencil texture, and the single-sample copies of depth and
    // stencil kept for keep-MSAA surfaces.
    mtl::Texture* stencilTexture;
    mtl::Texture* depthResolveTexture;
    mtl::Texture* stencilResolveTexture;
    // The id whose registered texture is the preferred resolve target; null for none.
    const TextureID* resolveTextureID;
    // Colour surfaces of a display: the shell's surface whose next drawable
    // this surface renders into; cleared once the drawable was taken. The
    // drawable's texture (borrowed for the frame) then stands in for the
    // resolve texture when there is one, else for the texture.
    void* displaySurface;
    mtl::Texture* drawableTexture;
    // Bit 0x4 (keep-MSAA): single-sample copies of the multisampled contents.
    uint8_t resolveUsage;
    // 0 none, 1 depth, 2 depth and stencil.
    uint8_t depthFormat;
};

inline constexpr uint32_t kSurfaceNoOwnResolve = 0x4000;

// What a colour surface renders into and resolves into, the drawable standing in.
inline mtl::Texture* SurfaceTexture(const RenderSurfaceMetal& s)
{
    return s.drawableTexture != nullptr && s.resolveTexture == nullptr ? s.drawableTexture : s.texture;
}
inline mtl::Texture* SurfaceResolveTexture(const RenderSurfaceMetal& s)
{
    return s.drawableTexture != nullptr && s.resolveTexture != nullptr ? s.drawableTexture : s.resolveTexture;
}
// A display's colour surface still waiting for its drawable takes it now;
// the drawable's texture, or null when none was taken.
mtl::Texture* TakeSurfaceDrawable(RenderSurfaceMetal& surface);
inline constexpr uint8_t kResolveUsageKeepMSAA = 0x4;

// The frame timing of the Metal device: three frame records rotated at
// every present, GPU times added by the command buffers' handlers.
class FrameTimingManagerMetal : public FrameTimingManager
{
public:
    struct FrameRecord
    {
        uint64_t cpuStart = 0, present = 0, cpuEnd = 0; // 100 ns ticks since 1970
        double gpuTime = 0.0, gpuTimeSumming = 0.0;     // seconds
        const uint32_t* info = nullptr;                 // three values
    };
    struct Result
    {
        uint64_t present = 0;
        double cpuFrameMs = 0.0;
        uint64_t cpuEnd = 0;
        double gpuFrameMs = 0.0;
        uint32_t info[3] = {};
    };

    int32_t CaptureFrameTimings();
    float GetVSyncsPerSecond();
    double GetDisplayRefreshRate() override { return GetVSyncsPerSecond(); }
    void CollectFrameTimings() override { CaptureFrameTimings(); }

    void BeginFrame();
    void EndFrame();
    void Present(const uint32_t* info);
    void AddGpuTime(double seconds);
    // The caller holds Mutex().
    void SetCurrentInfo(const uint32_t* info) { m_Records[m_Index].info = info; }

    std::mutex& Mutex() { return m_Mutex; }
    const FrameRecord& Current() const { return m_Records[m_Index]; }
    int32_t CurrentIndex() const { return m_Index; }
    const Result* Results(int32_t& count) const
    {
        count = m_ResultCount;
        return m_Results;
    }

private:
    std::mutex m_Mutex;
    FrameRecord m_Records[3];
    int32_t m_Index = 0;
    Result m_Results[3];
    int32_t m_ResultCount = 0;
};

// At most four frames in flight: taken at each frame's submission, given back
// when the GPU finishes it. Process-wide, so a completion handler never
// signals one that is gone.
CappedSemaphore& GetMetalFrameSemaphore();

struct MetalStateCaches;
struct MetalDepthStencilCache;
struct MetalDepthStencilKey;
struct MetalBufferRecord;
struct MetalDrawBatch;
struct MetalClearShader;
struct MetalRenderTargetFormatMap;
class VertexDeclarationCacheMetal;
class GpuProgramMetal;
class FixedSizePool;
struct MetalComputePipelineCache;
struct ComputeProgramMetal;
struct ComputeResourceBindings;

namespace metal
{
    struct ComputePipeKey;
}

class GfxDeviceMetalBase : public GfxThreadableDevice, public ISinglePassStereoImpl, public MetalBufferBinder
{
public:
    static constexpr int32_t kBindingStages = 3;
    static constexpr int32_t kBindingsPerStage = 31;

    explicit GfxDeviceMetalBase(MemLabelId label);
    ~GfxDeviceMetalBase() override;

    // The passes and the frame.
    void SetRenderTargetsImpl(const RenderTargetSetup& setup, const ColorRGBAf* clearColors, const float* depthStencilClear);
    void EndCurrentRenderPass(bool keepTargets);
    void EnsureRenderPass();
    void StartRenderPass(uint32_t clearFlags, const ColorRGBAf& clearColor, uint32_t clearStencil, float clearDepth);
    void ClearImpl(uint32_t clearFlags, const ColorRGBAf& color, uint32_t stencil, float depth);
    void SetViewportImpl(const RectInt& rect);
    void ApplyViewport();
    void SetScissorImpl(const RectInt& rect);
    void ApplyScissor();
    void ResetScissor();
    void DiscardSurfaceImpl(const RenderSurfaceBase* surface);
    // Asks for the frame's work so far to go to the GPU (command buffer
    // splitting only).
    virtual void SplitCommandBuffer();

    MetalCommandState& GetCommandState() { return m_Command; }
    const MetalCommandState& GetCommandState() const { return m_Command; }
    mtl::Texture* GetBackBufferTexture() const;
    // MetalBufferBinder: the buffer bindings of the three stages (0 compute,
    // 1 vertex, 2 fragment), applied at draw time.
    void SetBuffer(int32_t stage, int32_t index, mtl::Buffer* buffer, uint32_t offset) override
    {
        SetBuffer(stage, index, buffer, offset, false);
    }
    mtl::Buffer* GetBoundBuffer(int32_t stage, int32_t index) const { return m_Buffers[stage][index]; }
    uint32_t GetBoundOffset(int32_t stage, int32_t index) const { return m_BufferOffsets[stage][index]; }
    // The registered texture of an id (the preferred resolve target); the
    // texture records fill it.
    virtual mtl::Texture* GetTextureForID(TextureID texture);

    // The GfxDevice operations of the spine.
    void InvalidateState() override;
    void Clear(uint32_t, const ColorRGBAf&, float, uint32_t) override {}
    void SetViewport(const RectInt& rect) override;
    RectInt GetViewport() override { return m_Command.viewport; }
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() override { return m_Command.scissorEnabled; }
    RectInt GetScissorRect() override { return m_Command.scissor; }
    void SetRenderTargets(const RenderTargetSetup* setup) override;
    void SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth) override;
    RenderSurfaceBase* GetActiveRenderColorSurface(int32_t index) override;
    RenderSurfaceBase* GetActiveRenderDepthSurface() override { return m_Command.setup.depth; }
    int32_t GetActiveRenderTargetCount() override { return (int32_t)m_Command.setup.colorCount; }
    void DiscardSurfaceContents(RenderSurfaceBase* surface) override;
    uint32_t GetPlatformRenderSurfaceSize(bool) override { return sizeof(RenderSurfaceMetal); }
    void CopyRenderSurfaceDesc(RenderSurfaceBase* destination, const RenderSurfaceBase* source) override;
    void SetSurfaceUsageFlags(RenderSurfaceBase* surface, uint32_t flags) override;
    DeviceBlendState* CreateBlendState(const GfxBlendState* state) override;
    DeviceDepthState* CreateDepthState(const GfxDepthState* state) override;
    DeviceStencilState* CreateStencilState(const GfxStencilState* state) override;
    DeviceRasterState* CreateRasterState(const GfxRasterState* state) override;
    void SetSRGBWrite(bool enable) override { m_SRGBWrite = enable; }
    bool GetSRGBWrite() override { return m_SRGBWrite; }
    void SetWireframe(bool wire) override;
    bool GetWireframe() override { return m_FillMode != 0; }
    void SetFlipWinding(bool flip) override;
    void SetUserBackfaceMode(bool enable) override;
    void SetForceCullMode(int32_t cullMode) override;
    void SetGlobalDepthBias(float bias, float slopeBias) override;
    void* GetNativeDevicePointer() override;

    // State application, draws and resources come with the device's draw and
    // resource layers; until then each of these does nothing and answers empty.
    void SetTextures(int32_t shaderStage, int32_t count, const GfxTextureBinding* textures) override;
    void SetTextureSamplerParams(TextureID, const GfxSamplerParams*) override {}
    void SetShaderPropertySheet(const ShaderPropertySheet*) override {}
    void DestroySubProgram(SubProgram* subProgram) override;
    // Constant buffers by id (name index; the size completes the key).
    void UpdateConstantBuffer(uint32_t bufferId, const void* data, int32_t size) override;
    void ResizeConstantBuffers(const uint32_t* bufferIds, const int32_t* sizes, int32_t count, uint32_t flags) override;
    GfxBuffer* CreateBuffer(const GfxBufferDesc* desc) override;
    void UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t flags) override;
    void UpdateBufferReallocate(GfxBuffer*, const void*, uint32_t) override {}
    void* BeginBufferWrite(GfxBuffer*, uint32_t, uint32_t) override { return nullptr; }
    void EndBufferWrite(GfxBuffer*, uint32_t) override {}
    void DeleteBuffer(GfxBuffer* buffer) override;
    void ResolveColorSurface(RenderSurfaceBase*, RenderSurfaceBase*) override {}
    void ResolveDepthIntoTexture(RenderSurfaceBase*, RenderSurfaceBase*) override {}
    void GenerateMips(TextureID) override {}
    void CopyTexture(TextureID, TextureID) override {}
    void CopyTextureRegion(const GfxTextureRegionCopy*) override {}
    void CopyTextureSubRegion(const GfxTextureSubRegionCopy*) override {}
    bool CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, int32_t format) override;
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, int32_t format) override;
    void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) override;
    void DeallocRenderSurface(RenderSurfaceBase* surface) override;
    void SetSurfaceScale(RenderSurfaceBase* surface, float scaleX, float scaleY) override;
    void AliasRenderSurfacePlatform(RenderSurfaceBase* surface, TextureID previousId) override;
    void UploadTexture2D(TextureID, const GfxTextureUpload*) override {}
    void UploadTextureSubData2D(TextureID, const uint8_t*, int32_t, const RectInt&, int32_t) override {}
    void UploadTextureCube(TextureID, const GfxTextureUpload*) override {}
    void UploadTexture3D(TextureID, const GfxTextureUpload*) override {}
    void UploadTexture2DArray(TextureID, const GfxTextureUpload*) override {}
    void UploadTextureCubeArray(TextureID, const GfxTextureUpload*) override {}
    void DeleteTexture(TextureID) override {}
    void RegisterNativeTexture(TextureID texture, intptr_t nativeTexture) override;
    void UnregisterNativeTexture(TextureID texture) override;
    void* GetNativeTexturePointer(TextureID texture) override;
    bool CaptureScreenshot(int32_t, int32_t, int32_t, int32_t, uint8_t*) override { return false; }
    bool ReadbackImage(ImageReference*, int32_t, int32_t, int32_t, int32_t, int32_t,
                       int32_t) override { return false; }
    void GrabIntoRenderTexture(RenderSurfaceBase* surface, RenderSurfaceBase* resolveSurface, int32_t left, int32_t bottom,
                               int32_t width, int32_t height) override;
    GfxAsyncReadbackData* CreateAsyncReadbackData() override;
    void DeleteAsyncReadbackData(GfxAsyncReadbackData* data) override;
    void RequestAsyncReadback(AsyncReadbackRequest* request, GfxAsyncReadbackData* data) override;
    void UpdateAsyncReadback(const AsyncReadbackRequest* request, bool wait) override;

    // ISinglePassStereoImpl: single-pass stereo draws come with the draws.
    void StereoSetViewport(const RectInt& rect) override { SetViewportImpl(rect); }
    void StereoSetScissorRects(const RectInt* rects) override;
    void StereoApplyScissorRect(const RectInt& rect) override;
    // The eye index and the stereo constants of an eye; with perDrawOnly
    // only the per-draw block is bound again.
    void StereoBeginEye(int32_t eye, bool perDrawOnly) override;
    uint32_t StereoCreateConstantBuffer(const char*, uint32_t, const void*) override { return 0; }
    void StereoUploadConstants(uint32_t, const void*, uint32_t) override {}
    void StereoWriteMatrix(int32_t, uint32_t, const Matrix4x4f&) override {}
    void StereoWriteVector(int32_t, uint32_t, const Vector4f&) override {}
    // One draw of the pending DrawBuffers call; with instanceEye every
    // instance is drawn for both eyes.
    void StereoDraw(bool instanceEye);

    // Draw-time state (recorded when set, applied at the next draw).
    void SetBlendState(const DeviceBlendState* state) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int32_t stencilRef) override;
    void SetInvertProjectionMatrix(bool invert) override;
    void BeforeDrawCall() override;
    void AfterDrawCall() override;
    // Fills the pipeline key and sets what changed on the encoder; false
    // when no pipeline state can be had (the draw is skipped).
    bool ApplyDrawState(VertexDeclaration* declaration, const GfxVertexStream* streams, int32_t streamCount,
                        bool callBeforeDraw, metal::PipeKey& key);
    mtl::DepthStencilState* GetDepthStencilState(const MetalDepthStencilKey& key);
    void UpdateRenderTargetFormatIndex();
    const metal::RenderTargetFormats& GetRenderTargetFormats(int32_t index) const;
    int32_t GetRenderTargetFormatCount() const;

    // Programs.
    void SetShadersOnRenderThread(GpuProgram* const* programs, const void* const* parameterBlocks, const void* propertyData) override;
    void SetShadersThreadable(GpuProgram* const* programs, const GpuProgramParameters* const* parameters, const void* propertyData);
    bool IsShaderActive(int32_t shaderStage) override;
    void DestroyGpuProgram(GpuProgram* program) override;
    GpuProgramMetal* GetBoundProgram(int32_t stage) const { return stage == 1 || stage == 2 ? m_Programs[stage] : nullptr; }
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelsInfo* channels) override;

    // Buffer bindings of the three stages and the draws.
    void SetBuffer(int32_t stage, int32_t index, mtl::Buffer* buffer, uint32_t offset, bool flushNow);
    void FlushBufferBindings(int32_t firstStage, int32_t lastStage);
    void BindComputeBufferById(uint32_t bufferId, int32_t index, int32_t stage, bool markWritten);
    void SetInstancingConstants(uint32_t baseInstance, int32_t instanceCount);
    void DrawBuffers(GfxBuffer* indexBuffer, int32_t topology, const GfxVertexStream* streams, int32_t streamCount,
                     const GfxDrawRange* ranges, int32_t rangeCount, VertexDeclaration* declaration) override;
    // Each range carries its own topology.
    void DrawBuffersImpl(const metal::PipeKey& key, GfxBuffer* indexBuffer, const GfxVertexStream* streams,
                         int32_t streamCount, const GfxDrawRange* ranges, int32_t rangeCount, int32_t instanceShift);
    void DrawBuffersIndirect(GfxBuffer* indexBuffer, const GfxVertexStream* streams, int32_t streamCount,
                             VertexDeclaration* declaration, int32_t topology, uint32_t argumentBuffer, uint32_t argumentOffset);
    void DrawBuffersBatch(const MetalDrawBatch& batch);
    void DrawNullGeometry(int32_t topology, int32_t vertexCount, int32_t instanceCount) override;
    void DrawNullGeometryIndirect(int32_t topology, uint32_t argumentBuffer, uint32_t offset) override;
    void DrawIndexedNullGeometry(int32_t topology, GfxBuffer* indexBuffer, int32_t indexCount, int32_t instanceCount, int32_t startIndex) override;
    void DrawIndexedNullGeometryIndirect(int32_t topology, GfxBuffer* indexBuffer, uint32_t argumentBuffer, uint32_t offset) override;
    // The compute-buffer map: the GPU buffer records by id (the buffer
    // layer installs it).
    typedef MetalBufferRecord* (*ComputeBufferLookup)(void* data, uint32_t bufferId);
    void SetComputeBufferLookup(ComputeBufferLookup lookup, void* data)
    {
        m_ComputeBufferLookup = lookup;
        m_ComputeBufferLookupData = data;
    }
    MetalBufferRecord* FindComputeBuffer(uint32_t bufferId) const
    {
        return m_ComputeBufferLookup != nullptr ? m_ComputeBufferLookup(m_ComputeBufferLookupData, bufferId) : nullptr;
    }
    // Before the CPU reads a buffer: the command buffer that last wrote it
    // is committed (when it is the current one) and waited for.
    virtual void WaitForBufferWriter(MetalBufferRecord& buffer);

    // The built-in clear shader.
    bool CreateClearShader();
    void ClearWithShader(uint32_t clearFlags, const ColorRGBAf& color, uint32_t stencil, float depth);
    void ReleaseClearShader();
    const MetalClearShader* GetClearShader() const { return m_ClearShader; }

    // Compute pipelines (also the hull kernels of tessellated draws), the
    // compute program of the dispatch to come and the random-write targets;
    // programs, their resources and dispatches are the full device's.
    mtl::ComputePipelineState* GetComputePipeline(const metal::ComputePipeKey& key);
    const MetalComputePipelineCache* GetComputePipelineCache() const { return m_ComputePipelines; }
    void DrawTessellated(const metal::PipeKey& key, GfxBuffer* indexBuffer, const GfxVertexStream* streams, int32_t streamCount,
                         const GfxDrawRange* ranges, int32_t rangeCount, int32_t instanceShift);
    void DrawTessellatedPass(const metal::PipeKey& key, GfxBuffer* indexBuffer, const GfxVertexStream* streams, int32_t streamCount,
                             const GfxDrawRange* ranges, int32_t rangeCount, int32_t instanceShift);
    void PrepareComputeDispatch(ComputeProgram* program) override { SetComputeProgram(program); }
    void SetComputeProgram(ComputeProgram* program);
    void SetRandomWriteTargetTexture(int32_t index, TextureID texture) override;
    // By the id the compute-buffer map knows the buffer by.
    void SetRandomWriteTargetBufferId(int32_t index, uint32_t bufferId);
    void ClearRandomWriteTargets() override;
    bool HasActiveRandomWriteTarget() override { return m_RandomWriteCount != -1; }
    // By the buffer object: the id its description carries.
    void SetRandomWriteTargetBuffer(int32_t index, GfxBuffer* buffer) override;
    const ComputeProgramMetal* GetCurrentComputeProgram() const { return m_ComputeProgram; }

    // Native render passes: the attachments become the render targets, and
    // each subpass renumbers the programs' colour outputs and inputs.
    void BeginRenderPass(const RenderPassSetup* setup) override;
    void NextSubPass() override;
    void EndRenderPass() override;
    uint64_t GetSubpassRemapKey() const { return m_AttachmentRemap; }
    // The raster and depth-stencil dirty flags the next draw applies and clears.
    bool IsRasterDirty() const { return m_RasterDirty; }
    bool IsDepthStencilDirty() const { return m_DepthStencilDirty; }
    void ClearDirtyFlags() { m_RasterDirty = m_DepthStencilDirty = false; }

protected:
    MetalCommandState m_Command;
    MetalStateCaches* m_StateCaches = nullptr;
    bool m_RasterDirty = true;
    bool m_DepthStencilDirty = true;
    uint64_t m_AttachmentRemap = kIdentityRemap;
    mtl::Buffer* m_Buffers[kBindingStages][kBindingsPerStage] = {};
    uint32_t m_BufferOffsets[kBindingStages][kBindingsPerStage] = {};
    // Per stage: the objects-changed and offsets-changed ranges, each
    // accumulated first, pending first, accumulated last, pending last (-1 empty).
    int32_t m_ChangedRanges[kBindingStages][2][4] = {};
    uint8_t m_FlipWinding = 0;
    uint8_t m_FillMode = 0;
    bool m_SRGBWrite = false;
    static constexpr int32_t kRandomWriteTargets = 8;
    TextureID m_RandomWriteTextures[kRandomWriteTargets] = {};
    int32_t m_RandomWriteBuffers[kRandomWriteTargets] = {};
    int32_t m_RandomWriteCount = -1;
    // 16-byte records of the asynchronous readbacks.
    FixedSizePool* m_AsyncDataPool = nullptr;

    static constexpr uint64_t kIdentityRemap = 0x0123456701234567ull;

    // The single-sample depth and stencil copies of a keep-MSAA depth
    // surface (the texture records make them).
    virtual void CreateDepthResolveTextures(RenderSurfaceMetal& depth, int32_t depthFormat);
    // A clear inside a pass draws the built-in clear shader.
    virtual void DrawClearQuad(uint32_t clearFlags, const ColorRGBAf& color, uint32_t stencil, float depth);

    // Recorded draw-time state.
    const GfxBlendState* m_BlendState = nullptr;
    const GfxRasterState* m_RasterState = nullptr;
    const GfxDepthState* m_DepthState = nullptr;
    const GfxStencilState* m_StencilState = nullptr;
    uint32_t m_StencilRef = 0;
    mtl::RenderPipelineState* m_LastPipeline = nullptr;
    MetalRenderTargetFormatMap* m_FormatMap = nullptr;
    // The bound programs and parameters of the vertex (1) and fragment (2) stages.
    GpuProgramMetal* m_Programs[3] = {};
    const GpuProgramParameters* m_ProgramParameters[3] = {};
    VertexDeclarationCacheMetal* m_Declarations = nullptr;
    ComputeBufferLookup m_ComputeBufferLookup = nullptr;
    void* m_ComputeBufferLookupData = nullptr;
    MetalClearShader* m_ClearShader = nullptr;
    bool m_ClearShaderTried = false;

    // The draw layer's own records: made with the device, gone with it.
    void CreateDrawLayer();
    void DestroyDrawLayer();

    MetalComputePipelineCache* m_ComputePipelines = nullptr;
    ComputeProgramMetal* m_ComputeProgram = nullptr;
    mtl::ComputePipelineState* m_LastComputePipeline = nullptr;
    int32_t m_RenderPassDepthIndex = -1;
    // The DrawBuffers call in progress, which the stereo support draws once
    // or once per eye; empty between draws.
    struct PendingDraw
    {
        GfxBuffer* indexBuffer = nullptr;
        const GfxVertexStream* streams = nullptr;
        int32_t streamCount = 0;
        const GfxDrawRange* ranges = nullptr;
        int32_t rangeCount = 0;
        VertexDeclaration* declaration = nullptr;
    };
    PendingDraw m_PendingDraw;
    void DestroyComputeLayer();
    // The vertex streams of a draw at buffer `first` on, from the range's base vertex.
    void BindVertexStreams(int32_t stage, uint32_t first, const GfxVertexStream* streams, int32_t streamCount, uint32_t baseVertex);

private:
    void ResetBindingRanges();
    void ResetStageBindings(int32_t stage);
    MetalBufferRecord* IndirectArguments(uint32_t argumentBuffer, bool& cpuFallback);
    void DrawNullGeometryIndirectImpl(int32_t topology, GfxBuffer* indexBuffer, uint32_t argumentBuffer, uint32_t offset);
    void DrawIndirectArguments(int32_t topology, GfxBuffer* indexBuffer, MetalBufferRecord& arguments, uint32_t offset, bool cpuFallback);
    void CountDraw(int32_t topology, uint32_t count, uint32_t instances, bool firstRange);
    void WholeTargetRectScissor();
    void WholeTargetRect();
};

class GfxDeviceMetal final : public GfxDeviceMetalBase
{
public:
    explicit GfxDeviceMetal(MemLabelId label = kMemGfxDevice);
    ~GfxDeviceMetal() override;

    void BeginFrame() override;
    void EndFrame() override;
    bool IsReadyToBeginFrame() override { return true; }
    void PresentFrame() override;
    // The working versions of what the recording layer refuses or skips.
    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil) override;
    void SetTextureSamplerParams(TextureID texture, const GfxSamplerParams* sampler) override;
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelsInfo* channels) override;
    void ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination) override;
    void ResolveDepthIntoTexture(RenderSurfaceBase* source, RenderSurfaceBase* destination) override;
    void UploadTexture2D(TextureID texture, const GfxTextureUpload* upload) override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, int32_t mipLevel, const RectInt& region, int32_t format) override;
    void UploadTextureCube(TextureID texture, const GfxTextureUpload* upload) override;
    void UploadTexture3D(TextureID texture, const GfxTextureUpload* upload) override;
    void DeleteTexture(TextureID texture) override;
    void UploadTexture2DArray(TextureID texture, const GfxTextureUpload* upload) override;
    void UploadTextureCubeArray(TextureID texture, const GfxTextureUpload* upload) override;
    void GenerateMips(TextureID texture) override;
    void CopyTexture(TextureID source, TextureID destination) override;
    void CopyTextureRegion(const GfxTextureRegionCopy* copy) override;
    void CopyTextureSubRegion(const GfxTextureSubRegionCopy* copy) override;
    bool CaptureScreenshot(int32_t left, int32_t bottom, int32_t width, int32_t height, uint8_t* outRGBA) override;
    bool ReadbackImage(ImageReference* image, int32_t left, int32_t bottom, int32_t width, int32_t height, int32_t destX,
                       int32_t destY) override;
    void SetTextureName(TextureID texture, const char* name) override;
    void SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name) override;
    void SetGpuProgramName(GpuProgram* program, const char* name) override;
    void SetFrameUserData(void* userData) override;
    void Flush() override;
    void Finish() override;

    // The frame boundary: the next frame's command buffer and back buffer,
    // and the submission of the one recorded.
    void MetalBeginFrame(RenderSurfaceBase* color, RenderSurfaceBase* depth);
    void MetalSubmitFrame();
    // The frame ends of the scratch memory and the constant buffers.
    void MetalAdvanceFrameScratch();

    // Compute programs from Metal source, their constant buffers, resources
    // and dispatches.
    ComputeProgram* CreateComputeProgram(const uint8_t* code, uint32_t size) override { return CreateComputeProgram(code, size, nullptr); }
    ComputeProgram* CreateComputeProgram(const uint8_t* code, uint32_t size, const char* name);
    void DestroyComputeProgram(ComputeProgram*& program) override;
    // Every buffer with a bind point of 0 or more is written in full.
    using GfxDeviceMetalBase::UpdateComputeConstantBuffers;
    void UpdateComputeConstantBuffers(int32_t count, const uint8_t* shadow, const uint32_t* sizes, const uint32_t* offsets,
                                      const int32_t* bindPoints);
    void UpdateComputeResources(const ComputeResourceBindings* bindings) override;
    void DispatchComputeProgram(ComputeProgram* program, int32_t x, int32_t y, int32_t z) override;
    void DispatchComputeProgramIndirect(ComputeProgram* program, uint32_t argumentBuffer, uint32_t offset) override;
    bool EnsureComputePipeline();
    void BindDispatchBufferById(uint32_t bufferId, int32_t bindPoint, bool writable);
    void BindComputeTextures(const ComputeResourceBindings& bindings);

    FrameTimingManagerMetal& GetFrameTimingManager() { return *m_FrameTiming; }
    CappedSemaphore& GetFrameSemaphore() { return GetMetalFrameSemaphore(); }
    MetalScratchBuffer& GetFrameScratch() { return *m_FrameScratch; }
    MetalScratchBuffer& GetSecondScratch() { return *m_SecondScratch; }
    RetiredScratchEntries& GetRetiredScratchEntries() { return m_RetiredScratchEntries; }
    MetalDepthStencilCache& GetDepthStencilCache() { return *m_DepthStencilCache; }
    const MetalStateCaches& GetStateCaches() const { return *m_StateCaches; }

    // GPU buffers.
    GfxBuffer* CreateBuffer(const GfxBufferDesc* desc) override;
    // Dynamic geometry lives in the frame scratch pool: the buffer owns no
    // storage and takes a fresh chunk of the pool at each preparation.
    GfxBuffer* CreateScratchBuffer(GfxScratchBufferHandle** outHandle, uint32_t size, int32_t target, uint32_t flags) override;
    void UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t flags) override;
    void UpdateBufferReallocate(GfxBuffer* buffer, const void* data, uint32_t newSize) override;
    void* BeginBufferWrite(GfxBuffer* buffer, uint32_t offset, uint32_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, uint32_t bytesWritten) override;
    void DeleteBuffer(GfxBuffer* buffer) override;
    void SetBufferName(GfxBuffer* buffer, const char* name) override;
    void* GetNativeBufferPointer(GfxBuffer* buffer) override;
    void SetComputeBufferData(GfxBuffer* buffer, const void* data, uint32_t size, uint32_t offset) override;
    void GetComputeBufferData(GfxBuffer* buffer, void* destination, uint32_t size, uint32_t offset) override;
    void SetComputeBufferCounterValue(GfxBuffer* buffer, uint32_t value) override;
    void CopyComputeBufferCount(GfxBuffer* source, GfxBuffer* destination, uint32_t destinationOffset) override;
    void CopyBuffer(GfxBuffer* source, GfxBuffer* destination) override;

private:
    uint32_t m_Reserved = 0;
    MetalDepthStencilCache* m_DepthStencilCache = nullptr;
    FrameTimingManagerMetal* m_FrameTiming = nullptr;
    MetalScratchBuffer* m_FrameScratch = nullptr;
    MetalScratchBuffer* m_SecondScratch = nullptr;
    RetiredScratchEntries m_RetiredScratchEntries;
};

// The encoder's viewport of a rectangle, depth 0 to 1.
mtl::Viewport MetalViewportOf(const RectInt& rect);

// Null when the shell has no Metal device; nothing else is made then.
GfxDevice* CreateGfxDeviceMetal();
// The one Metal device, set by its constructor; null before and after.
GfxDeviceMetal* GetMetalDevice();
// The shell's Metal device object the device renders with.
mtl::Device* GetMetalDeviceObject();
