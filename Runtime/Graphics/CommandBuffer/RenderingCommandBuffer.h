#pragma once

// A recorded list of rendering commands that cameras and lights run at fixed
// points of their rendering. The buffer holds the encoded command stream and
// the lists its commands index (draw entries, property sheets, textures,
// materials, render textures); the executor (CommandBufferExecution.h)
// interprets the stream. Reference counted: each event list entry holds one
// reference.

#include <atomic>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DynamicArray.h"

class ShaderPropertySheet;
struct GPUFence;

// Command kinds as the stream stores them (a 4-byte word before each payload).
enum RenderCommandKind : int32_t
{
    kRenderCommandDrawRenderer = 0,
    kRenderCommandDrawMesh = 1,
    kRenderCommandDrawProcedural = 2,
    kRenderCommandDrawProceduralIndirect = 3,
    kRenderCommandDrawMeshInstanced = 4,
    kRenderCommandDrawMeshInstancedIndirect = 5,
    kRenderCommandSetComputeValueParam = 6,
    kRenderCommandSetComputeTextureParam = 7,
    kRenderCommandSetComputeBufferParam = 8,
    kRenderCommandDispatchCompute = 9,
    kRenderCommandCopyCounterValue = 10,
    kRenderCommandSetRenderTarget = 11,
    kRenderCommandSetRenderTargetMulti = 12,
    kRenderCommandSetRandomWriteTarget = 13,
    kRenderCommandSetRandomWriteTargetBuffer = 14,
    kRenderCommandClearRandomWriteTargets = 15,
    kRenderCommandSetViewport = 16,
    kRenderCommandEnableScissorRect = 17,
    kRenderCommandDisableScissorRect = 18,
    kRenderCommandCopyTexture = 19,
    kRenderCommandConvertTexture = 20,
    kRenderCommandBlit = 21,
    kRenderCommandClearRenderTarget = 22,
    kRenderCommandGetTemporaryRT = 23,
    kRenderCommandReleaseTemporaryRT = 24,
    kRenderCommandSetGlobalFloat = 25,
    kRenderCommandSetGlobalVector = 26,
    kRenderCommandSetGlobalMatrix = 27,
    kRenderCommandSetGlobalTexture = 28,
    kRenderCommandSetGlobalInt = 29,
    kRenderCommandSetGlobalFloatArray = 30,
    kRenderCommandSetGlobalVectorArray = 31,
    kRenderCommandSetGlobalMatrixArray = 32,
    kRenderCommandSetShaderKeyword = 33,
    kRenderCommandSetViewProjectionMatrices = 34,
    kRenderCommandSetGlobalDepthBias = 35,
    kRenderCommandSetShadowSamplingMode = 36,
    kRenderCommandIssuePluginEvent = 37,
    kRenderCommandReserved38 = 38,
    kRenderCommandReserved39 = 39,
    kRenderCommandInsertGPUFence = 40,
    kRenderCommandWaitOnGPUFence = 41,
    kRenderCommandGenerateMips = 42,
    kRenderCommandResolveAntiAliasedSurface = 43,
    kRenderCommandIssuePluginEventAndData = 44,
    kRenderCommandIssuePluginCustomBlit = 45,
    kRenderCommandIssuePluginCustomTextureUpdate = 46,
    kRenderCommandSetInvertCulling = 47,
    kRenderCommandRequestBufferReadback = 48,
    kRenderCommandRequestTextureReadback = 49,
    kRenderCommandCount = 50,
};

// The graphics queue; buffers on any other queue run as async compute.
inline constexpr int32_t kCommandBufferGraphicsQueue = 3;

// An object the commands draw that needs a render node.
struct RenderCommandDrawEntry
{
    int32_t renderer = 0;
    int32_t mesh = 0;
    int32_t materialIndex = 0;
    uint8_t flags = 0;
};
static_assert(sizeof(RenderCommandDrawEntry) == 16, "16-byte draw entries");

enum RenderCommandDrawEntryFlags : uint8_t
{
    kRenderCommandDrawInstanced = 1,
};

class RenderingCommandBuffer
{
public:
    // Count 1, allocated with the label.
    static RenderingCommandBuffer* Create(MemLabelId label, const char* name = "");
    // A copy under the label (stream, lists, cleared flag and name; sheets and
    // fences gain a reference; no managed handles; the graphics queue).
    static RenderingCommandBuffer* Duplicate(const RenderingCommandBuffer& source, MemLabelId label);

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // The last release destroys and frees the buffer.
    void Release();
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }

    // Empties the stream and every list, drops the references it holds and
    // sets the cleared flag.
    void Clear();

    MemLabelId GetMemoryLabel() const { return m_Label; }
    const core::string& GetName() const { return m_Name; }
    void SetName(const char* name) { m_Name = name; }
    int32_t GetQueue() const { return m_Queue; }
    void SetQueue(int32_t queue) { m_Queue = queue; }
    int32_t GetFlags() const { return m_Flags; }
    void SetFlags(int32_t flags) { m_Flags = flags; }
    bool WasCleared() const { return m_Cleared != 0; }

    // The encoded commands; a recorder appends to it.
    dynamic_array<uint8_t>& GetStream() { return m_Stream; }
    const dynamic_array<uint8_t>& GetStream() const { return m_Stream; }
    // Takes one reference on the sheet; answers its index.
    int32_t AddPropertySheet(ShaderPropertySheet* sheet);
    const dynamic_array<ShaderPropertySheet*>& GetPropertySheets() const { return m_PropertySheets; }
    dynamic_array<RenderCommandDrawEntry>& GetDrawEntries() { return m_DrawEntries; }
    const dynamic_array<RenderCommandDrawEntry>& GetDrawEntries() const { return m_DrawEntries; }
    dynamic_array<int32_t>& GetTextures() { return m_Textures; }
    const dynamic_array<int32_t>& GetTextures() const { return m_Textures; }
    dynamic_array<int32_t>& GetMaterials() { return m_Materials; }
    const dynamic_array<int32_t>& GetMaterials() const { return m_Materials; }
    dynamic_array<int32_t>& GetRenderTextures() { return m_RenderTextures; }
    const dynamic_array<int32_t>& GetRenderTextures() const { return m_RenderTextures; }

    // Native callbacks the stream names by address. The executor calls only
    // addresses listed here, so a stream can never make it jump elsewhere.
    void AddNativeCallback(const void* callback);
    bool HoldsNativeCallback(const void* callback) const;
    // Fences the stream names; the buffer holds them (the executor uses only
    // these).
    void AddGPUFence(GPUFence* fence);
    bool HoldsGPUFence(const GPUFence* fence) const;
    void ReleaseGPUFences();
    void ReleaseHandles();

private:
    RenderingCommandBuffer(MemLabelId label, const char* name);
    ~RenderingCommandBuffer();
    RenderingCommandBuffer(const RenderingCommandBuffer&) = delete;
    RenderingCommandBuffer& operator=(const RenderingCommandBuffer&) = delete;

    MemLabelId m_Label;
    std::atomic<int32_t> m_RefCount{1};
    dynamic_array<uint8_t> m_Stream;
    dynamic_array<ShaderPropertySheet*> m_PropertySheets;
    dynamic_array<RenderCommandDrawEntry> m_DrawEntries;
    dynamic_array<int32_t> m_Textures;
    dynamic_array<int32_t> m_Materials;
    dynamic_array<int32_t> m_RenderTextures;
    uint8_t m_Cleared = 0;
    core::string m_Name;
    dynamic_array<GPUFence*> m_GPUFences;
    dynamic_array<uint32_t> m_Handles;
    dynamic_array<const void*> m_NativeCallbacks;
    int32_t m_Queue = kCommandBufferGraphicsQueue;
    int32_t m_Flags = 0;
};
