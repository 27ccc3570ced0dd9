#pragma once

// GPU-write ordering for compute and random-write targets: every resource
// remembers the clock of its last GPU write, every barrier bit the clock of
// its last barrier, and a barrier is issued only for a use that needs one.
// Also the eight random-write slots, image binding, the append and consume
// counters kept in one staging buffer, and loose compute uniforms.

#include <cstdint>

#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"
#include "Runtime/GfxDevice/opengles/FramebuffersGLES.h"

inline constexpr int kBarrierBitCount = 13;
inline constexpr uint32_t kBarrierTextureFetch = 0x8;
inline constexpr uint32_t kBarrierImageAccess = 0x20;
inline constexpr uint32_t kBarrierCommand = 0x40;
inline constexpr uint32_t kBarrierTextureUpdate = 0x100;
inline constexpr uint32_t kBarrierBufferUpdate = 0x200;
inline constexpr uint32_t kBarrierFramebuffer = 0x400;
inline constexpr uint32_t kBarrierAtomicCounter = 0x1000;
inline constexpr uint32_t kBarrierShaderStorage = 0x2000;
inline constexpr uint32_t kBarrierDrawSet = 0x3C2F;
inline constexpr uint32_t kBarrierIndirectDrawSet = 0x3C6F;
inline constexpr uint32_t kBarrierDispatchSet = 0x382C;

// The GL bit of a barrier index 0..12.
uint32_t GetBarrierBit(int index);
// The index of a single GL bit, -1 when it is none of the thirteen.
int GetBarrierIndex(uint32_t bit);

class BarrierTrackerGLES
{
public:
    uint64_t GetClock() const { return m_Clock; }
    uint32_t GetPending() const { return m_Pending; }
    uint32_t GetRelevant() const { return m_Relevant; }
    uint64_t GetLastBarrier(int index) const { return m_LastBarrier[index]; }
    void SetRelevant(uint32_t mask) { m_Relevant = mask; }

    // A use that needs the bit of a resource written at the time.
    void UseDeferred(uint64_t writeTime, uint32_t bit);
    bool NeedsBarrier(uint64_t writeTime, uint32_t bit) const;
    // The barrier at once when the resource was written after the last one.
    void IssueBarrierIfNeeded(CallLayerGLES& layer, uint64_t writeTime, uint32_t bit);
    // One barrier for the pending bits the next command can need.
    void FlushPendingBarriers(CallLayerGLES& layer);

private:
    uint64_t m_LastBarrier[kBarrierBitCount] = {};
    uint64_t m_Clock = 1;
    uint32_t m_Pending = 0;
    uint32_t m_Relevant = 0;
};

// The random-write targets of draws: a texture id or a buffer id per slot.
class RandomWriteTargetsGLES
{
public:
    static constexpr int kSlots = 8;
    void SetTexture(int index, uint32_t textureID);
    void SetBuffer(int index, uint32_t bufferID);
    void Clear();
    bool HasActive() const { return m_Highest != -1; }
    int GetHighest() const { return m_Highest; }
    uint32_t GetTexture(int index) const { return m_Textures[index]; }
    uint32_t GetBuffer(int index) const { return m_Buffers[index]; }

private:
    bool Check(int index) const;
    uint32_t m_Textures[kSlots] = {};
    uint32_t m_Buffers[kSlots] = {};
    int m_Highest = -1;
};

// Binds the texture of an id as a write-only image. sRGB textures go
// through a one-level linear view made at the requested mip, whose own
// level 0 is that mip.
void BindTextureImage(CallLayerGLES& layer, BarrierTrackerGLES& barriers, uint32_t textureID, int unit, int mip);

// A compute buffer's ordering and counter state.
struct ComputeBufferRecordGLES
{
    uint32_t buffer = 0;
    uint64_t writeTime = 0;
    int32_t counterBinding = -1;
    int32_t counterOffset = -1;
    int32_t counterSlot = -1;
    uint64_t lastCounterUse = 0;
    // The 4-byte buffer holding the counter while it is not staged.
    uint32_t counterBuffer = 0;
    // The GL_TEXTURE_BUFFER texture over the buffer, made at its first use
    // as a texture buffer.
    uint32_t textureBufferView = 0;
};

// The counters of the bound append and consume buffers live in slots of one
// staging buffer; a slot taken over copies its previous owner's value back.
class CounterStagingGLES
{
public:
    static constexpr int kSlots = 256;
    void Bind(CallLayerGLES& layer, BarrierTrackerGLES& barriers, ComputeBufferRecordGLES& buffer, int binding, int offset);
    void SetCounterValue(CallLayerGLES& layer, ComputeBufferRecordGLES& buffer, uint32_t value);
    uint32_t GetStagingBuffer() const { return m_Staging; }
    const ComputeBufferRecordGLES* GetSlot(int slot) const { return m_Slots[slot]; }
    // Forgets a buffer that goes away.
    void Forget(const ComputeBufferRecordGLES& buffer);
    void Release(CallLayerGLES& layer);

private:
    uint32_t m_Staging = 0;
    ComputeBufferRecordGLES* m_Slots[kSlots] = {};
};

// One loose uniform of a compute program: element type 0 float, 1 int,
// 2 uint; columns and rows of its shape.
struct ComputeUniformGLES
{
    int type = 0;
    int location = 0;
    int arraySize = 1;
    int columns = 1;
    int rows = 1;
};
// False, with the error, when fewer elements are given than the shape needs.
bool SetComputeUniformGLES(CallLayerGLES& layer, uint32_t program, const ComputeUniformGLES& uniform, uint32_t byteSize,
                           const void* data);
