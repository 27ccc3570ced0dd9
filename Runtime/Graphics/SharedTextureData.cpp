/*
 * Holds texture pixels in one counted block that several owners can share. Create makes the block
 * with one reference, and the Release that drops the last one destroys and frees it.
 * UnshareTextureData gives a writer a block of its own, copying the bytes only when others still
 * hold the old one.
 */
#include "Runtime/Graphics/SharedTextureData.h"

#include <cstring>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/TextureFormat.h"

SharedTextureData::SharedTextureData(MemLabelId label, int32_t width, int32_t height, int32_t format,
                                     uint64_t imageSize, int32_t imageCount, int32_t mipCount, uint32_t flags)
    : m_Label(label), m_Width(width), m_Height(height), m_Format(format), m_ImageSize(imageSize),
      m_ImageCount(imageCount), m_MipCount(mipCount), m_Data(label)
{
    // Without the allocate flag the buffer stays empty and the clear flag has no effect.
    if ((flags & kSharedTextureDataAllocate) == 0)
        return;
    const uint64_t slack = IsCompressedTextureFormat(format) ? 0 : (uint64_t)GetBytesFromTextureFormat(format);
    // A negative image count is taken as zero. One image of 64 bytes at 4 bytes a pixel gives 64 +
    // 4 = 68 bytes, with the slack after the last image.
    const size_t bytes = (size_t)(imageSize * (uint64_t)(imageCount > 0 ? imageCount : 0) + slack);
    m_Data.resize_uninitialized(bytes);
    // One bulk fill: the element-wise fill of a large font texture is most of
    // a dynamic font's set-up under coverage instrumentation.
    if ((flags & kSharedTextureDataClear) != 0 && bytes > 0)
        std::memset(m_Data.data(), 0xCD, bytes);
}

SharedTextureData* SharedTextureData::Create(MemLabelId label, int32_t width, int32_t height, int32_t format,
                                             uint64_t imageSize, int32_t imageCount, int32_t mipCount, uint32_t flags)
{
    void* memory = AllocateWithLabel(sizeof(SharedTextureData), label, alignof(SharedTextureData), __FILE__, __LINE__);
    return new (memory) SharedTextureData(label, width, height, format, imageSize, imageCount, mipCount, flags);
}

// Copies only the bytes. Size, format and counts stay as constructed, so both blocks must already
// agree on them.
void SharedTextureData::CopyBytesFrom(const SharedTextureData& other)
{
    m_Data.resize_uninitialized(other.m_Data.size());
    if (!other.m_Data.empty())
        std::memcpy(m_Data.data(), other.m_Data.data(), other.m_Data.size());
}

void SharedTextureData::Release()
{
    // fetch_sub returns the count before the drop, so 1 means this was the last reference.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        // Saved first, because the member is gone once the destructor has run.
        const MemLabelId label = m_Label;
        this->~SharedTextureData();
        FreeWithLabel(this, label);
    }
}

SharedTextureData* UnshareTextureData(SharedTextureData*& data)
{
    if (data == nullptr || data->GetRefCount() == 1)
        return data;
    // Flags of 0 skip the allocation, since CopyBytesFrom sizes the buffer itself.
    SharedTextureData* copy = SharedTextureData::Create(kMemTexture, data->m_Width, data->m_Height, data->m_Format,
                                                             data->m_ImageSize, data->m_ImageCount, data->m_MipCount, 0);
    copy->CopyBytesFrom(*data);
    // Dropped only after the copy, as this may turn out to be the last reference.
    data->Release();
    data = copy;
    return copy;
}

namespace
{
void ReleaseReference(SharedTextureData* data)
{
    data->Release();
}
}

void InstallSharedTextureDataRelease()
{
    SetSharedTextureDataRelease(&ReleaseReference);
}

void RemoveSharedTextureDataRelease()
{
    SetSharedTextureDataRelease(nullptr);
}
