#pragma once

// The device the engine talks to in the client threading modes. In the
// threaded modes it writes every call as a command into the ring the render
// thread reads; in the non-threaded mode it calls the real device at once.
// Either way it can record calls into a display list. It answers queries
// from its own copy of the state and hands out proxies for objects the
// render thread creates later. Main thread only.

#include <cstdint>
#include <map>
#include <unordered_map>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceStates.h"
#include "Runtime/GfxDevice/threaded/GfxOperationNumbers.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"

class GfxDeviceWorker;
class ThreadedStreamBuffer;
struct ClientRenderSurface;

template<int No>
struct GfxOpTag;
template<int No>
struct GfxOpInfo;
struct RenderTargetSetup;

// One recording level: where its commands go and what a display list made
// from it keeps.
struct DisplayListContext
{
    ThreadedStreamBuffer* commandQueue = nullptr;
    GfxDisplayListPatchInfo patchInfo;
    bool recordFailed = false;
    bool hasSetShaders = false;
    bool shaderActive[kGfxShaderStageCount] = {};
    int32_t stencilReference = 0;
};

// A state object as the client hands it out: the description, then the
// real device's object once it exists.
template<typename Desc, typename Real>
struct ClientStateRecord
{
    Desc description;
    const Real* realState = nullptr;
};

struct ShaderParamData;

// A threadable device only as far as the real device is one: callers then
// hand it their prepared parameter values with the programs.
class GfxDeviceClient : public GfxThreadableDevice
{
public:
    // The renderer is the one the real device is made for. flags bit 0 (a
    // supplied worker) is not supported; creation passes 0.
    GfxDeviceClient(GfxDeviceRenderer renderer, MemLabelId label, uint32_t flags, uint32_t ringSize);
    ~GfxDeviceClient() override;

#define VZ_CLIENT_DECLARE_KeepsBase(result, name, params)
#define VZ_CLIENT_DECLARE_CallsReal(result, name, params) result name params override;
#define VZ_CLIENT_DECLARE_AnswersOwn VZ_CLIENT_DECLARE_CallsReal
#define VZ_CLIENT_DECLARE_RecordsSerialized VZ_CLIENT_DECLARE_CallsReal
#define VZ_CLIENT_DECLARE_PublishesSerialized VZ_CLIENT_DECLARE_CallsReal
#define VZ_CLIENT_DECLARE_RecordsThreaded VZ_CLIENT_DECLARE_CallsReal
#define VZ_CLIENT_DECLARE_RecordsEither VZ_CLIENT_DECLARE_CallsReal
#define VZ_GFX_OPERATION(no, name, result, params, args, body, group, ...) VZ_CLIENT_DECLARE_##group(result, name, params)
#include "Runtime/GfxDevice/GfxDeviceOperations.inc"
#undef VZ_GFX_OPERATION
#undef VZ_CLIENT_DECLARE_KeepsBase
#undef VZ_CLIENT_DECLARE_CallsReal
#undef VZ_CLIENT_DECLARE_AnswersOwn
#undef VZ_CLIENT_DECLARE_RecordsSerialized
#undef VZ_CLIENT_DECLARE_PublishesSerialized
#undef VZ_CLIENT_DECLARE_RecordsThreaded
#undef VZ_CLIENT_DECLARE_RecordsEither

    void SetShadersOnRenderThread(GpuProgram* const* programs, const void* const* parameterBlocks, const void* propertyData) override;

    // The back buffer is the client's two proxies.
    RenderSurfaceBase* GetBackBufferColorSurface() override;
    RenderSurfaceBase* GetBackBufferDepthSurface() override;

    // Operations 279 and 280.
    virtual bool BeginRecording();
    virtual bool EndRecording(GfxDisplayList** outList, const ShaderPropertySheet* properties);

    void SetRealDevice(GfxDevice* real);
    GfxDevice* GetRealDevice() const { return m_RealDevice; }
    GfxDeviceWorker& GetWorker() { return *m_Worker; }
    // Stops the render thread at graphics shut-down; the client then passes
    // every call straight through.
    void EndThreadedRendering();

    bool IsThreaded() const { return m_Threaded; }
    bool IsSerializing() const { return m_Serialize; }
    int32_t GetRecordDepth() const { return m_RecordDepth; }
    ThreadedStreamBuffer* GetCurrentQueue() const { return m_CurrentQueue; }
    // Dynamic geometry staged on this thread and shipped whole to the render
    // thread, which fills and draws the real device's chunks.
    void InstallThreadedDynamicVBO();
    DisplayListContext& GetCurrentContext() { return *m_CurrentContext; }
    uint32_t GetCPUFenceCounter() const { return m_CPUFenceCounter; }
    // Tests start the counter near its wrap.
    void SetCPUFenceCounterForTesting(uint32_t value) { m_CPUFenceCounter = value; }
    // Whether clears and draws mark the content of the active targets.
    void SetSurfaceTracking(bool on) { m_SurfaceTracking = on; }
    bool IsRecording() const { return IsRecordingDisplayList(); }
    int32_t GetPresentCount() const { return m_PresentCount; }
    bool IsPresentPending() const { return m_PresentPending; }
    // Where the main thread waits for the render thread's last present:
    // 0 when a frame begins (the default), 1 when it ends.
    enum FrameWaitMode : int32_t
    {
        kFrameWaitAtBegin = 0,
        kFrameWaitAtEnd = 1,
    };
    int32_t GetFrameWaitMode() const { return m_FrameWaitMode; }
    void SetFrameWaitMode(int32_t mode) { m_FrameWaitMode = mode == kFrameWaitAtEnd ? kFrameWaitAtEnd : kFrameWaitAtBegin; }

    // The writer side of the stream.
    void WriteFlattenedSheet(const ShaderPropertySheet& properties);
    void WriteCommand(uint32_t id);
    template<typename T>
    void WriteValue(const T& value);
    void SubmitCommands();
    // A block in its by-pointer, inline or streamed form; publishes.
    void WriteBufferData(const void* data, uint32_t size, bool byPointer);
    void WaitForWorkerSignal();
    void MarkRecordFailed() { m_CurrentContext->recordFailed = true; }

    template<int No, typename... A>
    typename GfxOpInfo<No>::Result RecordOrForward(A&&... arguments);
    // An upload's record and image copied into the stream.
    template<int No>
    void RecordTextureUpload(TextureID texture, const GfxTextureUpload* upload);
    template<int No>
    void RecordGpuRecording(GpuRecordingEntry* entry, bool flag);

private:
    friend class ThreadedDisplayList;

    bool Tested(char flag) const;
    ClientRenderSurface* NewSurfaceRecord(bool color, bool backBuffer, MemLabelId label);
    void TrackUnbound(const RenderTargetSetup& setup);
    void RefreshBackBufferProxies();
    void SetShaders(GpuProgram* const* programs, const GpuProgramParameters* const* layouts, const ShaderParamData* values);

    // The operations that do more than record their arguments, declared
    // with the signature the operation list gives them.
#define VZ_CLIENT_BODY(name) GfxTaggedSignature<decltype(&GfxDevice::name), GfxOpTag<kGfxOp##name>>::Type Body;
#include "Runtime/GfxDevice/threaded/GfxDeviceClientBodies.inc"
#undef VZ_CLIENT_BODY
    template<int No, typename... A>
    typename GfxOpInfo<No>::Result Body(GfxOpTag<No>, A&&... arguments)
    {
        return RecordOrForward<No>(arguments...);
    }

    GfxDeviceWorker* m_Worker = nullptr;
    GfxDevice* m_RealDevice = nullptr;
    bool m_Threaded;
    bool m_Serialize;
    bool m_ExternalWorker;
    int32_t m_RecordDepth = 0;
    ThreadedStreamBuffer* m_CurrentQueue = nullptr;
    DisplayListContext m_ContextStack[2];
    DisplayListContext* m_CurrentContext;

    struct BlendKeyLess { bool operator()(const GfxBlendState& a, const GfxBlendState& b) const; };
    struct DepthKeyLess { bool operator()(const GfxDepthState& a, const GfxDepthState& b) const; };
    struct StencilKeyLess { bool operator()(const GfxStencilState& a, const GfxStencilState& b) const; };
    struct RasterKeyLess { bool operator()(const GfxRasterState& a, const GfxRasterState& b) const; };
    using BlendRecord = ClientStateRecord<GfxBlendState, DeviceBlendState>;
    using DepthRecord = ClientStateRecord<GfxDepthState, DeviceDepthState>;
    using StencilRecord = ClientStateRecord<GfxStencilState, DeviceStencilState>;
    using RasterRecord = ClientStateRecord<GfxRasterState, DeviceRasterState>;
    std::map<GfxBlendState, BlendRecord*, BlendKeyLess> m_BlendStateCache;
    std::map<GfxDepthState, DepthRecord*, DepthKeyLess> m_DepthStateCache;
    std::map<GfxStencilState, StencilRecord*, StencilKeyLess> m_StencilStateCache;
    std::map<GfxRasterState, RasterRecord*, RasterKeyLess> m_RasterStateCache;

    RectInt m_Viewport{};
    RectInt m_ScissorRect{};
    int32_t m_ScissorState = -1;
    RenderSurfaceBase* m_ActiveColorSurfaces[8] = {};
    RenderSurfaceBase* m_ActiveDepthSurface = nullptr;
    int32_t m_ActiveColorCount = 1;
    bool m_RandomWriteTargetActive = false;
    int32_t m_ThreadOwnershipDepth = 0;
    uint32_t m_CPUFenceCounter = 0;
    uint32_t m_StateVersion = 0;
    int32_t m_PresentCount = 0;
    bool m_PresentPending = false;
    int32_t m_FrameWaitMode = kFrameWaitAtBegin;
    bool m_Wireframe = false;
    bool m_SRGBWrite = false;
    bool m_SurfaceTracking = true;
    // The vertex stride of the open dynamic batch.
    uint32_t m_DynamicBatchStride = 0;

    ClientRenderSurface* m_BackBufferColorProxy = nullptr;
    ClientRenderSurface* m_BackBufferDepthProxy = nullptr;

    // What the client keeps per buffer: its size and the open write.
    struct BufferStaging
    {
        uint32_t size = 0;
        void* block = nullptr;
        uint64_t offset = 0;
        uint64_t writeSize = 0;
    };
    std::unordered_map<const GfxBuffer*, BufferStaging> m_Buffers;
    // The readback each request was made for.
    std::unordered_map<const AsyncReadbackRequest*, struct ThreadedAsyncReadbackData*> m_Readbacks;
};
