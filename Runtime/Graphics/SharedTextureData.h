#pragma once

// The CPU pixels of a 2D or cube texture, shared by reference count between
// the texture, its upload commands and copies. Writers must hold the only
// reference (UnshareTextureData).

#include <atomic>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Utilities/DynamicArray.h"

enum SharedTextureDataFlags : uint32_t
{
    kSharedTextureDataAllocate = 1,
    kSharedTextureDataClear = 2,
};

struct SharedTextureData
{
    // A new block with one reference, under its label.
    static SharedTextureData* Create(MemLabelId label, int32_t width, int32_t height, int32_t format, uint64_t imageSize,
                                     int32_t imageCount, int32_t mipCount, uint32_t flags);
    SharedTextureData(MemLabelId label, int32_t width, int32_t height, int32_t format, uint64_t imageSize,
                      int32_t imageCount, int32_t mipCount, uint32_t flags);
    SharedTextureData(const SharedTextureData&) = delete;
    SharedTextureData& operator=(const SharedTextureData&) = delete;

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Frees the block with its label at zero.
    void Release();
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }

    uint8_t* GetData() { return m_Data.data(); }
    const uint8_t* GetData() const { return m_Data.data(); }
    // Bytes held (the images and, for uncompressed formats, one pixel of slack).
    size_t GetDataSize() const { return m_Data.size(); }
    bool HasData() const { return !m_Data.empty(); }
    void CopyBytesFrom(const SharedTextureData& other);
    uint8_t* GetImage(int32_t index) { return m_Data.data() + m_ImageSize * (uint64_t)index; }
    const uint8_t* GetImage(int32_t index) const { return m_Data.data() + m_ImageSize * (uint64_t)index; }

    MemLabelId m_Label;
    int32_t m_Width;
    int32_t m_Height;
    int32_t m_Format;
    uint64_t m_ImageSize;
    int32_t m_ImageCount;
    int32_t m_MipCount;

private:
    ~SharedTextureData() = default;
    std::atomic<int32_t> m_RefCount{1};
    dynamic_array<uint8_t> m_Data;
};

// A block the caller may write: itself when unshared, else a private copy
// ("Texture" label) that replaces it, with one reference of the old dropped.
SharedTextureData* UnshareTextureData(SharedTextureData*& data);

// Hands the release of a reference to the device's ReleaseSharedTextureData.
void InstallSharedTextureDataRelease();
void RemoveSharedTextureDataRelease();
