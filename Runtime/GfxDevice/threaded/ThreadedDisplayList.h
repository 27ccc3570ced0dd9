#pragma once

// A recorded run of device commands that the engine replays many times,
// each time with the current shader property values patched in: through
// the stream when the client serializes (the render thread patches and runs
// it), else on the calling thread.

#include <atomic>
#include <cstdint>
#include <vector>

#include "Runtime/Allocator/MemoryLabels.h"

class ShaderPropertySheet;
struct GpuProgramPatchRecorder;
class ThreadedStreamBuffer;
class GfxDeviceClient;
struct DisplayListContext;

inline constexpr int kGfxShaderStageCount = 6;

// Kinds of patch point: 0 scalars, 1 vectors, 2 matrices, 3 a texture
// binding, 4 one 32-bit value.
enum GfxPatchKind
{
    kGfxPatchScalar = 0,
    kGfxPatchVector = 1,
    kGfxPatchMatrix = 2,
    kGfxPatchTexture = 3,
    kGfxPatchValue = 4,
    kGfxPatchKindCount = 5,
};

struct GfxPatchEntry
{
    // Byte offset of the patch point in the command bytes.
    uint64_t target = 0;
    // Kinds 0 to 3: a built-in (top bits 01 vectors, 10 matrices, 11
    // textures, low 30 bits the index), a negative value whose low 32 bits
    // name a sheet property, or the byte offset in the sheet's values in the
    // high 32 bits. Kind 4: a property name, then a value offset (negative:
    // look the name up).
    uint64_t source = 0;
    // Kind 3: the bind index, and the sampler index with the sampler's
    // multisampled flag in bit 31.
    uint32_t bindingArgument0 = 0;
    uint32_t bindingArgument1 = 0;
    uint16_t availableCount = 0;
    uint16_t wantedCount = 0;
};

struct GfxDisplayListPatchInfo
{
    std::vector<GfxPatchEntry> tables[kGfxPatchKindCount];
    // Values of kinds 0 to 2 over all entries (the sum of wanted counts).
    uint64_t totals[kGfxPatchKindCount] = {};

    void Add(GfxPatchKind kind, const GfxPatchEntry& entry);
    // The patch points a parameter writer noted in one prepared block, which
    // lies at blockOffset in the command bytes.
    void AddPreparedBlock(uint64_t blockOffset, const uint8_t* block, size_t blockSize, const GpuProgramPatchRecorder& recorder);
    void Clear();
    // Bytes the values of one kind take in a call.
    uint64_t BlockSize(int kind) const;
};

// A value source for patch entries of kinds 0 to 3.
uint64_t GfxPatchSourceBuiltin(int kind, uint32_t index);
uint64_t GfxPatchSourceProperty(int32_t name);
uint64_t GfxPatchSourceOffset(uint32_t offset);

// The shared, reference-counted display list every device can hand out.
class GfxDisplayList
{
public:
    explicit GfxDisplayList(MemLabelId label) : m_Label(label) {}
    virtual ~GfxDisplayList() = default;
    virtual void Call(const ShaderPropertySheet* properties) = 0;

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Destroys the list at zero.
    void Release();
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }
    MemLabelId GetMemoryLabel() const { return m_Label; }

private:
    MemLabelId m_Label;
    std::atomic<int32_t> m_RefCount{1};
};

class ThreadedDisplayList : public GfxDisplayList
{
public:
    ThreadedDisplayList(MemLabelId label, const void* bytes, uint32_t size, const DisplayListContext& context, GfxDeviceClient& client);

    void Call(const ShaderPropertySheet* properties) override;

    // The render thread's half of a call through the stream: the values
    // that follow the list's pointer go into the command bytes.
    void ApplyPatchBlocks(ThreadedStreamBuffer& stream);

    const std::vector<uint8_t>& GetCommandBytes() const { return m_Bytes; }
    std::vector<uint8_t>& GetCommandBytes() { return m_Bytes; }
    const GfxDisplayListPatchInfo& GetPatchInfo() const { return m_PatchInfo; }

private:
    // The values of one entry as a call gives them.
    void WriteEntryValues(int kind, const GfxPatchEntry& entry, const ShaderPropertySheet* properties, uint8_t* out) const;
    static uint32_t EntryBytes(int kind, const GfxPatchEntry& entry);

    GfxDeviceClient* m_Client;
    std::vector<uint8_t> m_Bytes;
    GfxDisplayListPatchInfo m_PatchInfo;
    bool m_HasSetShaders;
    bool m_ShaderActive[kGfxShaderStageCount];
    int32_t m_StencilReference;
};
