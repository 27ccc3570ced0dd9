#pragma once

// The graphics device on OpenGL ES 2.0 to 3.1 and desktop GL core 3.2 to
// 4.5: creation and the frame, the render state through StateCacheGLES,
// programs and draws, buffers, vertex streams and constant buffers. Every GL
// call goes through the embedded CallLayerGLES; one thread at a time uses it
// (the one that owns the GL context).

#include <cstdint>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"

#include "Runtime/GfxDevice/GfxBufferTypes.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/opengles/BarrierTrackerGLES.h"
#include "Runtime/GfxDevice/opengles/BuffersGLES.h"
#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"
#include "Runtime/GfxDevice/opengles/DisplaySurfacesGLES.h"
#include "Runtime/GfxDevice/opengles/FramebuffersGLES.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/GfxDevice/opengles/GpuProgramGLSL.h"
#include "Runtime/GfxDevice/opengles/StateCacheGLES.h"

struct GpuProgramParameters;

template<typename T, typename... A>
T* NewGLESObject(A&&... args)
{
    return NewGfxDeviceObject<T>(std::forward<A>(args)...);
}
template<typename T>
void DeleteGLESObject(T*& object)
{
    DeleteGfxDeviceObject(object);
}

// What the device asks of the shell about GL contexts. The shell installs
// its own; tests install one over EGL. An empty slot behaves as a failing
// (or doing-nothing) call.
struct GlesShellContextOps
{
    // API 2 (ES 2) or 3; makes the context current. False when none was made.
    bool (*createMasterContext)(int32_t api) = nullptr;
    bool (*makeMasterContextCurrent)() = nullptr;
    void (*clearCurrentContext)() = nullptr;
    void (*destroyMasterContext)() = nullptr;
    void (*presentFrame)() = nullptr;
    // False when the question could not be answered; else the flag says
    // whether the context must be made again.
    bool (*contextNeedsRecreate)(bool* outRecreate) = nullptr;
};
GlesShellContextOps& GetGlesShellContextOps();

// A vertex or index buffer of this device.
struct BufferGLES
{
    uint32_t size = 0;
    uint32_t target = 0;
    // 0 static, 1 dynamic, 2 streamed (a write at 0 renews it), 3 exact
    // size, 4 no-overwrite.
    uint32_t usage = 0;
    uint32_t stride = 0;
    DataBufferGLES* buffer = nullptr;
    std::vector<uint8_t> shadow;
    bool mapped = false;
    uint32_t writeOffset = 0;
    uint32_t id = 0;
    // Ordering and counter state; only compute buffers are in the device's id map.
    ComputeBufferRecordGLES compute;

    bool IsIndex() const { return (target & kGfxBufferTargetIndex) != 0; }
    // Indices are 16-bit unless the stride says 4.
    int IndexSize() const { return stride == 4 ? 4 : 2; }
};
inline BufferGLES* AsBufferGLES(GfxBuffer* buffer) { return reinterpret_cast<BufferGLES*>(buffer); }

// The 14 channels of a vertex layout as the engine lays them out: stream,
// byte offset, vertex format, dimension (low 4 bits); all zero = absent.
struct VertexChannelGLES
{
    uint8_t stream, offset, format, dimension;
    bool IsPresent() const { return stream != 0 || offset != 0 || format != 0 || dimension != 0; }
};
inline constexpr int kVertexChannelCountGLES = 14;
struct VertexLayoutGLES
{
    VertexChannelGLES channels[kVertexChannelCountGLES];
};
static_assert(sizeof(VertexLayoutGLES) == 56, "the engine's 56 channel bytes");

struct VertexDeclarationGLES
{
    VertexLayoutGLES channels;
};
inline VertexDeclarationGLES* AsDeclarationGLES(VertexDeclaration* declaration)
{
    return reinterpret_cast<VertexDeclarationGLES*>(declaration);
}

// The channels of the mask get consecutive attribute locations in channel
// order, fed from their streams at the first vertex; leftover locations
// (but 0) are disabled. defaultVertexCount (the vertices the draw's ranges reach, base vertex included),
// when not 0, feeds channels that name the stream one past the last from the device's default vertex data.
// Returns the mask of bound locations.
uint32_t BindVertexStreams(CallLayerGLES& layer, uint32_t channelMask, const VertexLayoutGLES& layout,
                           const GfxVertexStream* streams, int32_t streamCount, uint32_t firstVertex,
                           int32_t defaultVertexCount, GfxDevice* device);

// The draw counters of a range (instances at least 1).
uint32_t PrimitiveCountForTopology(int32_t topology, uint32_t count);

class alignas(64) GfxDeviceGLES : public GfxThreadableDevice, public ISinglePassStereoImpl
{
public:
    explicit GfxDeviceGLES(GfxDeviceRenderer renderer);
    ~GfxDeviceGLES() override;

    // Makes the master context through the shell, then sets the GL layer up.
    bool Init(GLContextLevel level);
    // The same on a call layer whose entry points and capabilities the
    // caller has set up (the recording tests); no shell call.
    void InitOnPreparedLayer(GLContextLevel level);

    CallLayerGLES& GetCallLayer() { return m_Layer; }
    StateCacheGLES& GetStateCache() { return m_State; }
    ConstantBufferListGLES& GetConstantBuffers() { return *m_ConstantBuffers; }
    GLContextLevel GetLevel() const { return m_Level; }
    GlslGpuProgramGLES* GetCurrentProgram() const { return m_Program; }

    // Per-stage programs and parameter sets (5 stages); the property data is
    // the prepared-values stream of the vertex stage's parameter set (a
    // dynamic_array<uint8_t>, or null for none).
    void SetShadersThreadable(GpuProgram* const* programs, const GpuProgramParameters* const* parameters, const void* propertyData);
    void RemapConstantBuffers(const uint32_t* oldIds, const uint32_t* newIds, int32_t count, uint32_t value);
    void SetStereoConstantBuffers(uint32_t leftId, uint32_t rightId, uint32_t stereoId, int32_t size);
    void ClearBuffersGLES(bool color, bool depth, bool stencil, const float colorValue[4], int32_t stencilValue,
                          int32_t targetCount, float depthValue);
    void BlendBarrier();
    void SetStereoTarget(bool right);
    void InvalidateDepthStencil();
    void SetActiveContext(GLContextHandle handle);
    // Forgets every cached binding and state of the device and its call
    // layer (after GL was used behind it) and makes the default state
    // objects current.
    void ResetDeviceState();
    FramebufferCacheGLES* GetFramebufferCache() const { return m_Contexts != nullptr ? m_Contexts->GetCurrentFramebufferCache() : nullptr; }
    bool IsInsideFrame() const { return GetInsideFrameFlag(); }

    // GfxDevice.
    void InvalidateState() override;
    void BeforePluginEvent() override;
    void AfterPluginEvent() override;
    int32_t GetApiContextLevel() override;
    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil) override;
    void SetInvertProjectionMatrix(bool invert) override;
    DeviceBlendState* CreateBlendState(const GfxBlendState* state) override;
    DeviceDepthState* CreateDepthState(const GfxDepthState* state) override;
    DeviceStencilState* CreateStencilState(const GfxStencilState* state) override;
    DeviceRasterState* CreateRasterState(const GfxRasterState* state) override;
    void SetBlendState(const DeviceBlendState* state) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int32_t stencilRef) override;
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() override;
    void SetUserBackfaceMode(bool enable) override;
    void SetForceCullMode(int32_t cullMode) override;
    void SetWireframe(bool wire) override;
    bool GetWireframe() override;
    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    void UpdateViewProjectionMatrix() override;
    void SetFlipWinding(bool flip) override;
    void SetViewport(const RectInt& rect) override;
    RectInt GetViewport() override;
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() override;
    RectInt GetScissorRect() override;
    void SetTextures(int32_t shaderStage, int32_t count, const GfxTextureBinding* textures) override;
    void SetTextureSamplerParams(TextureID texture, const GfxSamplerParams* sampler) override;
    void SetShaderPropertySheet(const ShaderPropertySheet* properties) override;
    bool IsShaderActive(int32_t shaderStage) override;
    void DestroySubProgram(SubProgram* subProgram) override;
    void DestroyGpuProgram(GpuProgram* program) override;
    void UpdateConstantBuffer(uint32_t bufferId, const void* data, int32_t size) override;
    GfxBuffer* CreateBuffer(const GfxBufferDesc* desc) override;
    void UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t flags) override;
    void UpdateBufferReallocate(GfxBuffer* buffer, const void* data, uint32_t newSize) override;
    void* BeginBufferWrite(GfxBuffer* buffer, uint32_t offset, uint32_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, uint32_t bytesWritten) override;
    void DeleteBuffer(GfxBuffer* buffer) override;
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelsInfo* channels) override;
    // GPU skinning by transform feedback (GfxDeviceGLESSkinning.cpp): a pose
    // object only where the capabilities report it.
    GPUSkinPoseBuffer* CreateGPUSkinPoseBuffer() override;
    void DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* poseBuffer) override;
    void UpdateSkinPoseBuffer(GPUSkinPoseBuffer* poseBuffer, SkinPoseData* pose) override;
    void SkinOnGPU(const GPUSkinningInfo& info) override;
    void DrawBuffers(GfxBuffer* indexBuffer, int32_t topology, const GfxVertexStream* streams, int32_t streamCount,
                     const GfxDrawRange* ranges, int32_t rangeCount, VertexDeclaration* declaration) override;
    void ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination) override;
    // Copies depth into the destination depth surface's texture: the named
    // source surface's, or the current target's when none is named.
    void ResolveDepthIntoTexture(RenderSurfaceBase* source, RenderSurfaceBase* destination) override;
    void DiscardSurfaceContents(RenderSurfaceBase* surface) override;
    RenderSurfaceBase* GetActiveRenderColorSurface(int32_t index) override;
    RenderSurfaceBase* GetActiveRenderDepthSurface() override;
    int32_t GetActiveRenderTargetCount() override;
    uint32_t GetPlatformRenderSurfaceSize(bool color) override;
    // A surface of several layers and samples gets a texture id first.
    void EnsureMultisampleTextureID(RenderSurfaceBase* surface);
    bool CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, int32_t format) override;
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, int32_t format) override;
    void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) override;
    // A clone shares the source's GL objects: one more reference, and a
    // record of its own for its id.
    void AliasRenderSurfacePlatform(RenderSurfaceBase* surface, TextureID previousId) override;
    // A plug-in's GL texture under an engine id; unregistering forgets it
    // without deleting it.
    void RegisterNativeTexture(TextureID texture, intptr_t nativeTexture) override;
    void UnregisterNativeTexture(TextureID texture) override;
    void SetTextureName(TextureID texture, const char* name) override;
    void SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name) override;
    void UploadTexture2D(TextureID texture, const GfxTextureUpload* upload) override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, int32_t mipLevel, const RectInt& region, int32_t format) override;
    void UploadTextureCube(TextureID texture, const GfxTextureUpload* upload) override;
    void UploadTexture3D(TextureID texture, const GfxTextureUpload* upload) override;
    void DeleteTexture(TextureID texture) override;
    // Sparse (virtually paged) 2D textures where the context has them: the
    // tile size, width in the low 32 bits and height in the high, 1 x 1
    // when the texture cannot be made sparse. A tile with data is committed
    // and filled, one without is decommitted.
    uint64_t CreateSparseTexture(TextureID texture, int width, int height, int graphicsFormat, int mipCount);
    void UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const void* data);
    bool IsReadyToBeginFrame() override;
    void FinishPendingRendering() override;
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    bool IsValidState() override;
    bool HandleInvalidState() override;
    void Flush() override;
    void Finish() override;
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;
    bool CaptureScreenshot(int32_t left, int32_t bottom, int32_t width, int32_t height, uint8_t* outRGBA) override;
    bool ReadbackImage(ImageReference* image, int32_t left, int32_t bottom, int32_t width, int32_t height, int32_t destX,
                       int32_t destY) override;
    bool CopySurfaceToActiveTarget(RenderSurfaceBase* source, const RectInt& rect) override
    {
        return CopyTexelsWithActiveTarget(source, rect, true);
    }
    bool CopyActiveTargetToSurface(RenderSurfaceBase* destination, const RectInt& rect) override
    {
        return CopyTexelsWithActiveTarget(destination, rect, false);
    }
    void GrabIntoRenderTexture(RenderSurfaceBase* surface, RenderSurfaceBase* resolveSurface, int32_t left, int32_t bottom,
                               int32_t width, int32_t height) override;
    void BeforeDrawCall() override;
    void AfterDrawCall() override;
    void SetBufferName(GfxBuffer* buffer, const char* name) override;
    void SetGpuProgramName(GpuProgram* program, const char* name) override;
    void* GetNativeBufferPointer(GfxBuffer* buffer) override;
    void* GetNativeDevicePointer() override { return nullptr; }
    void DrawNullGeometry(int32_t topology, int32_t vertexCount, int32_t instanceCount) override;
    void DrawIndexedNullGeometry(int32_t topology, GfxBuffer* indexBuffer, int32_t indexCount, int32_t instanceCount,
                                 int32_t startIndex) override;
    // Arguments from a compute buffer known by its id; an unknown id or one
    // without GPU storage draws nothing.
    void DrawNullGeometryIndirect(int32_t topology, uint32_t argumentBuffer, uint32_t offset) override;
    void DrawIndexedNullGeometryIndirect(int32_t topology, GfxBuffer* indexBuffer, uint32_t argumentBuffer, uint32_t offset) override;
    // A draw of vertex streams (and indices) whose counts come from a compute
    // buffer, under the same rule.
    void DrawBuffersIndirect(GfxBuffer* indexBuffer, const GfxVertexStream* streams, int32_t streamCount,
                             VertexDeclaration* declaration, int32_t topology, uint32_t argumentBuffer, uint32_t argumentOffset);
    void SetRenderTargets(const RenderTargetSetup* setup) override;
    // Textures, surfaces, copies, readback and random-write targets
    // (GfxDeviceGLES_Textures.cpp).
    void UploadTexture2DArray(TextureID texture, const GfxTextureUpload* upload) override;
    void UploadTextureCubeArray(TextureID texture, const GfxTextureUpload* upload) override;
    void GenerateMips(TextureID texture) override;
    void CopyTexture(TextureID source, TextureID destination) override;
    void CopyTextureRegion(const GfxTextureRegionCopy* copy) override;
    void CopyTextureSubRegion(const GfxTextureSubRegionCopy* copy) override;
    // Asynchronous readback of textures through pixel-pack buffers and
    // fences (AsyncReadbackGLES.cpp).
    GfxAsyncReadbackData* CreateAsyncReadbackData() override;
    void DeleteAsyncReadbackData(GfxAsyncReadbackData* data) override;
    void RequestAsyncReadback(AsyncReadbackRequest* request, GfxAsyncReadbackData* data) override;
    void UpdateAsyncReadback(const AsyncReadbackRequest* request, bool wait) override;
    void* GetNativeTexturePointer(TextureID texture) override;
    // A native plug-in fills mip 0 of a texture (the record's layout in
    // PluginTextureUpdateParams): it is told the texture's format and size,
    // hands its pixels, and is called again to free them.
    void IssuePluginCustomTextureUpdate(GfxPluginTextureUpdateFunc function, TextureID texture, void* data) override;
    void SetRandomWriteTargetTexture(int32_t index, TextureID texture) override;
    // A draw's fragment stage writes the buffer at the slot's storage binding.
    void SetRandomWriteTargetBuffer(int32_t index, GfxBuffer* buffer) override;
    void ClearRandomWriteTargets() override;
    bool HasActiveRandomWriteTarget() override;
    ComputeProgram* CreateComputeProgram(const uint8_t* code, uint32_t size) override;
    void DestroyComputeProgram(ComputeProgram*& program) override;
    void DispatchComputeProgram(ComputeProgram* program, int32_t x, int32_t y, int32_t z) override;
    void DispatchComputeProgramIndirect(ComputeProgram* program, uint32_t argumentBuffer, uint32_t offset) override;
    void SetComputeBufferData(GfxBuffer* buffer, const void* data, uint32_t size, uint32_t offset) override;
    void GetComputeBufferData(GfxBuffer* buffer, void* destination, uint32_t size, uint32_t offset) override;
    void SetComputeBufferCounterValue(GfxBuffer* buffer, uint32_t value) override;
    void CopyComputeBufferCount(GfxBuffer* source, GfxBuffer* destination, uint32_t destinationOffset) override;
    void CopyBuffer(GfxBuffer* source, GfxBuffer* destination) override;
    // The interface's entry to BindComputeResources.
    void UpdateComputeResources(const ComputeResourceBindings* bindings) override;
    // The textures, buffers and random-write resources of one dispatch, with
    // the barriers their earlier GPU writes need.
    void BindComputeResources(const ComputeResourceBindings& bindings);
    // The interface's entry to ReflectComputeProgram: the description names
    // the kernel's lists.
    void BindComputeProgramResources(ComputeProgram* program, const ComputeResourceDesc* resources, GfxBuffer* const* buffers,
                                     ComputeConstantBuffer* const* constantBuffers, uint32_t flags) override;
    // Fills the kernel from what the linked program declares: its constant-
    // buffer bindings (a block the shader's list lacks joins it with its
    // members), loose uniforms into the global parameter list, the thread-
    // group size, and its textures, storage blocks and images. Flag bit 0
    // (re-reflection) keeps the kernel's entries and gives them the
    // program's bindings instead of replacing them.
    void ReflectComputeProgram(ComputeProgram* program, ComputeShaderKernel& kernel, std::vector<ComputeShaderCB>& constantBuffers,
                               std::vector<ComputeUniformRecord>& globals, uint32_t flags);
    void CreateComputeConstantBuffers(int32_t count, const uint32_t* sizes, ComputeConstantBuffer** outBuffers) override;
    void DestroyComputeConstantBuffers(int32_t count, ComputeConstantBuffer* const* buffers) override;
    void UpdateComputeConstantBuffers(int32_t count, ComputeConstantBuffer* const* buffers, uint32_t bindFlags, const void* data,
                                      const ComputeConstantBufferLayout* layout) override;
    // The compute buffer a program knows by its id, null for none.
    BufferGLES* FindComputeBuffer(uint32_t bufferID) const;
    // Binds the random-write targets and issues the barriers a draw needs.
    void FlushDrawBarriers();
    struct DeviceTexturesGLES& GetTextureState();
    struct TextureStateHolder
    {
        struct DeviceTexturesGLES* state = nullptr;
        ~TextureStateHolder();
    } m_TextureState;

    // The shell's display surfaces (GfxDeviceGLES_Display.cpp). The GL
    // objects behind them are the shell's: the device never deletes them.
    // A colour or depth surface around the shell's texture or renderbuffer
    // (glFormat a GL internal format); a given surface is filled again.
    RenderSurfaceBase* CreateDisplayRenderSurface(RenderSurfaceBase* existing, bool isColor, uint32_t glTexture,
                                                  uint32_t renderbuffer, uint32_t glFormat, int32_t width, int32_t height,
                                                  int32_t samples);
    // A placeholder surface (flags 0x40) of the size; the given one loses its texture.
    RenderSurfaceBase* ResetDisplayRenderSurface(RenderSurfaceBase* existing, bool isColor, int32_t width, int32_t height);
    void DestroyDisplayRenderSurface(RenderSurfaceBase* surface);
    // The pair's framebuffer is the shell's framebuffer of that name, in the
    // current context.
    void RegisterSurfaceFramebuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t framebuffer);
    // The pair's framebuffer (made when the shell registered none) becomes the
    // default framebuffer: what a target without surfaces renders to.
    void SetDefaultFramebufferSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth);
    // The default framebuffer's name in the current context (0 the context's own).
    uint32_t GetDefaultFramebufferName() const;
    // The pair becomes the framebuffer cache's back buffer and the base's.
    void SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth) override;
    // The rendered surface's texture is published under the screen's id; the
    // display's pair becomes the target, contents not loaded, and the texture
    // is drawn into it with the blit program.
    BackBufferTextureGLES PresentDisplaySurfaces(RenderSurfaceBase* rendered, RenderSurfaceBase* color, RenderSurfaceBase* depth,
                                                 uint32_t screenTextureID);

    // GfxThreadableDevice.
    void FinishCreation(bool onRenderThread) override;
    void SetShadersOnRenderThread(GpuProgram* const* programs, const void* const* parameterBlocks, const void* propertyData) override;

    // ISinglePassStereoImpl.
    void StereoSetViewport(const RectInt& rect) override;
    void StereoSetScissorRects(const RectInt* rects) override;
    void StereoApplyScissorRect(const RectInt& rect) override;
    void StereoBeginEye(int32_t eye, bool restore) override;
    uint32_t StereoCreateConstantBuffer(const char* name, uint32_t size, const void* data) override;
    void StereoUploadConstants(uint32_t buffer, const void* data, uint32_t size) override;
    void StereoWriteMatrix(int32_t block, uint32_t offset, const Matrix4x4f& matrix) override;
    void StereoWriteVector(int32_t block, uint32_t offset, const Vector4f& vector) override;
    // One pass of the pending draw, as the stereo plan gives it.
    void StereoDraw(bool instanceEye);

private:
    // The texels of the active target's viewport rectangle and of a picture
    // of the same layout, copied one way or the other.
    bool CopyTexelsWithActiveTarget(RenderSurfaceBase* picture, const RectInt& rect, bool intoTarget);
    void FinishInit();
    void ApplyFrontFace();
    void ApplySRGBRule();
    void ApplyRasterWithOverrides(const RasterStateGLES* state);
    void ResetProgram();
    void SetupStreams(int32_t baseVertex, uint32_t largestVertexCount);
    void DrawRanges(bool instanceEye);
    // True (after one error per device) for quads, which GL cannot draw.
    bool RefuseQuads(int32_t topology);
    void CheckGeometryTopology(int32_t topology);
    void MarkDrawBuffersUsed(BufferGLES* indexBuffer, const GfxVertexStream* streams, int32_t streamCount);
    void EnsureStorage(BufferGLES& buffer, uint32_t needed);
    // Hands the buffer's storage back to the pool.
    void ReleaseStorage(BufferGLES& buffer);
    // The argument buffer of an indirect draw, with the draw's state and
    // barriers applied; null when the draw is skipped.
    BufferGLES* PrepareIndirectDraw(uint32_t argumentBuffer);
    void RegisterComputeBuffer(BufferGLES& buffer);
    void ForgetComputeBuffer(BufferGLES& buffer);
    void BindComputeBuffer(uint32_t bufferID, int32_t binding, uint64_t counterBinding, bool written, bool markUsed = true);
    void BindTextureBufferView(BufferGLES& buffer, uint32_t bindingWord);
    void UploadBuiltinMatrix(int32_t slot, const Matrix4x4f& matrix);
    // A multisample resolve of one colour surface into another: the ES 2
    // entry point, layer by layer, or one blit.
    void ResolveSurfaceInto(struct RenderSurfaceGLES& from, struct RenderSurfaceGLES& to);
    // When the colour target needs a resolve before it is read: a
    // single-sampled copy of it, bound for reading; else null.
    RenderSurfaceBase* ResolveToTemporary(RenderSurfaceBase* source);
    void ReleaseTemporary(RenderSurfaceBase* temporary);
    // The wait before the frame's first upload, then the record's barrier.
    struct DeviceTexturesGLES& PrepareTextureUpload(const struct TextureRecordGLES& record);
    void CountDraw(int32_t topology, uint32_t count, uint32_t instances, bool firstRange, uint32_t vertexCount);

    CallLayerGLES m_Layer;
    StateCacheGLES m_State;
    ContextTableGLES* m_Contexts = nullptr;
    BufferPoolGLES* m_Pool = nullptr;
    ConstantBufferListGLES* m_ConstantBuffers = nullptr;
    std::unordered_map<uint32_t, BufferGLES*> m_ComputeBuffers;
    std::vector<int32_t> m_StereoSlots;
    GLContextLevel m_Level = 0;
    bool m_Initialized = false;
    GpuProgramClassConstructor m_PreviousProgramClass = nullptr;
    bool m_ShellContextMade = false;
    // Feedback draws need a complete framebuffer even with rasterisation off;
    // a 1 x 1 one of the device serves while none is bound (GfxDeviceGLESSkinning.cpp).
    void RunSkinningPass();
    void ReleaseSkinningFramebuffer();
    void ForgetSkinPoseObjects();
    GLContextObject m_SkinningFramebuffer{0, 0};
    // The pose objects handed out, whose GL objects die with a lost context.
    std::vector<struct TransformFeedbackSkinPoseBuffer*> m_SkinPoses;
    uint32_t m_SkinningRenderbuffer = 0;
    bool m_RequestedSRGBWrite = false;
    // Set by the frame's first upload under the upload-wait capability.
    bool m_WaitedBeforeUpload = false;
    // The raster object last asked for, before bias and forced cull.
    const RasterStateGLES* m_RequestedRaster = nullptr;

    // What the program's value application reaches of the device.
    class ProgramBridge : public GlslProgramDeviceGLES
    {
    public:
        explicit ProgramBridge(GfxDeviceGLES& device) : m_Device(device) {}
        int32_t FindProgramConstantBuffer(uint64_t key) override;
        void BindProgramConstantBuffer(int32_t slot, int32_t bindingIndex) override;
        void WriteProgramConstantBuffer(int32_t slot, uint32_t offset, const void* data, uint32_t size) override;
        void SetProgramTextures(int32_t count, const GfxTextureBinding* bindings) override;
        void BindProgramBuffer(uint32_t handle, int32_t binding, int32_t counterBinding, int32_t counterOffset) override;

    private:
        GfxDeviceGLES& m_Device;
    };
    ProgramBridge m_ProgramBridge{*this};
    // Sets the loose uniforms of compute programs.
    class ComputeUniformBridge : public ComputeUniformTarget
    {
    public:
        explicit ComputeUniformBridge(GfxDeviceGLES& device) : m_Device(device) {}
        void SetComputeUniform(ComputeProgram* program, const ComputeProgramReflection::Uniform& uniform, uint32_t byteSize,
                               const void* data) override;

    private:
        GfxDeviceGLES& m_Device;
    };
    ComputeUniformBridge m_ComputeUniformBridge{*this};
    GlslGpuProgramGLES* m_Program = nullptr;
    const GpuProgramParameters* m_ProgramParameters = nullptr;
    uint32_t m_ApplicationCounter = 0;
    uint32_t m_RemapValue = 0;
    bool m_MatrixPresent[6] = {};
    bool m_WorldViewChanged = true;

    // The draw in flight, read back by the stereo draw callback.
    struct PendingDraw
    {
        BufferGLES* indexBuffer = nullptr;
        int32_t topology = 0;
        const GfxVertexStream* streams = nullptr;
        int32_t streamCount = 0;
        const GfxDrawRange* ranges = nullptr;
        int32_t rangeCount = 0;
        VertexDeclarationGLES* declaration = nullptr;
        uint32_t largestVertexCount = 0;
    };
    PendingDraw m_Draw;
    int64_t m_StreamsBaseVertex = -1;
    bool m_QuadsReported = false;
    // The next barrier flush is for an indirect draw.
    bool m_IndirectDrawPending = false;
    bool m_TopologyReported = false;
    std::vector<VertexDeclarationGLES*> m_Declarations;
    // Per stereo constant buffer: the left and right eyes' list indices.
    std::vector<std::pair<int32_t, std::pair<int32_t, int32_t>>> m_StereoEyes;
};

// The OpenGL ES device that is set up, null when there is none.
GfxDeviceGLES* GetCurrentGfxDeviceGLES();

// InitGfxDevice's creator for renderer ids 8, 11 and 17: the level from the
// id and the shell's rendering API, then Init; null when Init fails.
GfxDevice* CreateGfxDeviceGLES(GfxDeviceRenderer renderer);
// The level a renderer id asks for on a shell reporting the API.
GLContextLevel GLContextLevelForRenderer(int32_t renderer, int32_t renderingApi);
// " <OpenGL ES 3.0>", with " (no extensions)" under "force-clamped".
core::string GLContextLevelName(GLContextLevel level);
