#pragma once

// The argument types of the device operations. Records that belong to areas
// still to come (render surfaces, buffers, programs, compute, skinning,
// readback) are only named here; the device passes them by pointer.

#include <cstdint>
#include <type_traits>

enum GfxDeviceRenderer : int32_t
{
    kGfxRendererNull = 4,
    kGfxRendererOpenGLES20 = 8,
    kGfxRendererOpenGLES3x = 11,
    kGfxRendererMetal = 16,
};

// 0 = no texture.
struct TextureID
{
    uint32_t m_ID = 0;
    constexpr TextureID() = default;
    constexpr explicit TextureID(uint32_t id) : m_ID(id) {}
    friend constexpr bool operator==(TextureID a, TextureID b) { return a.m_ID == b.m_ID; }
};

class GfxDevice;
struct JobFence;
struct ColorRGBAf;
struct Vector4f;
struct RectInt;
class Matrix4x4f;

struct GfxBlendState;
struct GfxDepthState;
struct GfxStencilState;
struct GfxRasterState;
struct DeviceBlendState;
struct DeviceDepthState;
struct DeviceStencilState;
struct DeviceRasterState;
struct GfxTextureBinding;
struct GfxSamplerParams;
class ShaderPropertySheet;
struct GpuProgramParameters;
struct GpuProgramCreationData;
struct GfxBuffer;
struct GfxBufferDesc;
struct GfxScratchBufferHandle;
struct GfxInstanceData;
struct VertexDeclaration;
struct VertexChannelsInfo;
struct GfxVertexStream;
struct GfxDrawRange;
struct GfxGeometryJobDraw;
struct GfxGeometryJobData;
struct GfxDynamicGeometryJobs;
struct GfxDynamicBatchSetup;
struct GfxDynamicBatchMesh;
struct GfxDynamicBatchEnd;
struct MeshGeometryData;
struct SharedTextureData;
struct GfxDeviceAsyncCommandArg;
struct GPUSkinPoseBuffer;
struct GPUSkinningInfo;
struct GPUBlendShapeInfo;
struct SkinPoseData;
struct RenderSurfaceBase;
struct RenderSurfaceDesc;
struct GfxTextureUpload;
struct GfxTextureRegionCopy;
struct GfxTextureSubRegionCopy;
struct ImageReference;
struct GfxAsyncReadbackData;
struct AsyncReadbackRequest;
struct ComputeProgram;
struct ComputeConstantBuffer;
struct ComputeResourceDesc;
struct ComputeResourceBindings;
struct ComputeConstantBufferLayout;
struct ComputeTextureBindings;
struct GpuQueryObject;
struct GpuRecordingEntry;
struct GpuRecordedObject;
struct RenderTargetSetup;
struct RenderPassSetup;
struct GfxBuiltinState;

// A device program; the device that made it knows its real type (the
// creation rule is in GpuProgram.h).
struct GpuProgram
{
    virtual ~GpuProgram() = default;
    virtual bool IsSupported() const { return m_NotSupported == 0; }

    // Each program class writes its own kind.
    int32_t m_Kind = -1;
    // Set when compiling or linking failed.
    uint8_t m_NotSupported = 0;
    uint8_t m_Flag = 0;
    int32_t m_Count = 1;
    // Metal programs copy these from the creation output.
    int32_t m_ProgramKey = -1;
    int32_t m_ChannelTable[14] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

// A shader variant as the device destroys it: DestroySubProgram deletes it
// on the device's thread.
struct SubProgram
{
    virtual ~SubProgram() = default;
};

// One write of UpdateBufferRanges: the destination offset is relative to the
// first byte of the covered span.
struct GfxBufferRange
{
    uint32_t offset = 0;
    uint32_t size = 0;
    const void* source = nullptr;
};

using GfxGeometryJobFunc = void(GfxGeometryJobData* data, uint32_t index);
using GfxAsyncJobFunc = void(GfxDeviceAsyncCommandArg* argument, void* userData);
using GfxRenderThreadCallback = void (*)(GfxDevice& device, bool onRenderThread);
using GfxDeviceCallback = void (*)(GfxDevice& device, int32_t phase);
using GfxPluginEventFunc = void (*)(int32_t eventId);
using GfxPluginEventAndDataFunc = void (*)(int32_t eventId, void* data);
using GfxPluginTextureUpdateFunc = void (*)(int32_t eventId, void* data);

// The two answers of CreateTexture2DStorage.
struct GfxTextureStorageResult
{
    int32_t first = 0;
    int32_t second = 0;
};

// EndFrameStatsTimer's answer.
struct FrameStatsTimerResult
{
    float total = 0.0f;
    float previousTotal = 0.0f;
    double now = 0.0;
};

// The quality level's settings for time-sliced asynchronous uploads.
struct AsyncUploadSettings
{
    int32_t bufferSizeMB = 16;
    bool persistentBuffer = true;
};

// One queued upload of the asynchronous upload manager: its command and the
// command's completion counter when it was queued (the command is complete
// once the counter has moved on).
struct AsyncUploadCommand;
struct AsyncUploadHandle
{
    AsyncUploadCommand* command = nullptr;
    uint32_t counter = 0;
};

// The answer of an operation that has nothing to give: zero, null, false.
template<typename T>
inline T GfxZeroAnswer()
{
    if constexpr (!std::is_void_v<T>)
        return T{};
}
