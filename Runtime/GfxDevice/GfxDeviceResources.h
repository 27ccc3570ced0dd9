#pragma once

// The resource bookkeeping every device shares: the process-wide texture id
// pool and buffer id counter, the bases of asynchronous readback and frame
// timing, and the small functions other areas call on sizes, mips, formats
// and rectangles.

#include <atomic>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Utilities/DynamicArray.h"

struct RenderSurfaceBase;

// A lock that costs one atomic operation without contention: 0 free, 1
// held, 2 held with waiters. The semaphore is only waited on under
// contention, and a released lock may be taken by a running thread at once,
// so that a woken waiter never holds everyone else up.
class GfxLightweightLock
{
public:
    void Lock()
    {
        for (int spin = 0; spin < 64; ++spin)
        {
            int32_t expected = 0;
            if (m_State.compare_exchange_weak(expected, 1, std::memory_order_acquire, std::memory_order_relaxed))
                return;
        }
        while (m_State.exchange(2, std::memory_order_acquire) != 0)
            m_Semaphore.WaitForSignal();
    }
    void Unlock()
    {
        if (m_State.exchange(0, std::memory_order_release) == 2)
            m_Semaphore.Signal();
    }

private:
    std::atomic<int32_t> m_State{0};
    Semaphore m_Semaphore;
};

// Texture ids: new ids in increasing order from the first id; a freed id
// waits in arrival order and is handed out again only while more than the
// reuse delay of freed ids are waiting, so a stale id of a destroyed texture
// does not name a new one soon after. Any thread.
class TextureIDPool
{
public:
    static constexpr uint32_t kFirstID = 11;
    static constexpr uint32_t kReuseDelay = 1024;

    explicit TextureIDPool(uint32_t firstID = kFirstID, uint32_t reuseDelay = kReuseDelay);

    TextureID Allocate();
    // Id 0 is never freed.
    void Free(TextureID id);
    uint32_t GetWaitingCount();

private:
    GfxLightweightLock m_Lock;
    uint32_t m_FirstID;
    uint32_t m_ReuseDelay;
    uint32_t m_NextIndex = 0;
    // Freed indices from m_Head on, oldest first.
    dynamic_array<uint32_t> m_Freed;
    size_t m_Head = 0;
};

// The process's pool, made by the module's static initialisation.
TextureIDPool& GetTextureIDPool();

// The base of a device's readback data: 16 bytes.
struct GfxAsyncReadbackData
{
    static constexpr uint32_t kStatusUnset = 0x7FFFFFFF;
    virtual ~GfxAsyncReadbackData() = default;
    uint32_t status = kStatusUnset;
};

// What a readback asks for; the device answers in the status word (and in
// its data's). Kind 0 is a buffer (x = byte offset, width = byte count);
// textures give their dimension - 1.
struct AsyncReadbackRequest
{
    uint32_t status = 0;
    uint32_t resourceID = 0;
    void* destination = nullptr;
    int32_t graphicsFormat = 0;
    int32_t kind = 0;
    int32_t x = 0, y = 0, z = 0;
    int32_t width = 0, height = 0, depth = 0;
    int32_t mip = 0;
    // The data the request was made with, so a device can poll it by request.
    GfxAsyncReadbackData* data = nullptr;
};

// The base of a device's frame timing: it collects nothing.
class FrameTimingManager
{
public:
    virtual ~FrameTimingManager() = default;
    virtual void CollectFrameTimings() {}
    virtual void FrameCompleted() {}
    virtual double GetDisplayRefreshRate() { return 0.0; }
    virtual uint32_t GetReservedValueA() { return 0; }
    virtual uint32_t GetReservedValueB() { return 0; }
};

// Index 0 to 7 of a shader capability word, and its level (20 to 50).
int32_t GetGraphicsShaderLevelIndex(uint32_t shaderCaps);
int32_t GetGraphicsShaderLevel(uint32_t shaderCaps);

// Mips to skip so that the texture is within the capabilities' largest size.
int32_t ComputeMipSkip(int32_t requested, int32_t mipCount, int32_t width, int32_t height, bool keepOne);
// Skips those mips of a texture of the format: advances the byte offset by
// their sizes and halves the size for each. False when the rest is still
// larger than the largest size.
bool SkipMipsForLimit(int32_t requested, int32_t format, int32_t mipCount, uint32_t& byteOffset, int32_t& width,
                      int32_t& height, int32_t& outSkip, bool keepOne);

// The texture format to decode a compressed one into.
int32_t GetUncompressedFallbackFormat(int32_t textureFormat);

// The largest rectangle of the source's aspect, centred in the target.
RectInt FitRectKeepAspect(int32_t sourceWidth, int32_t sourceHeight, int32_t targetWidth, int32_t targetHeight);

// Turns a rectangle upside down on back-buffer and flipped surfaces.
void FlipRectForSurface(const RenderSurfaceBase* surface, RectInt& rect);

// The largest summed index count of one static batch.
inline constexpr uint32_t GetStaticBatchIndexLimit() { return 0x60000; }

// Levels of a width × height × depth image down to 1 × 1 × 1.
int32_t CalculateSurfaceMipCount(int32_t width, int32_t height, int32_t depth);
