/*
 * Manages the blob's bytes for the header's templates through a stack of regions, each a zeroed
 * span with its own fill mark. WriteOffsetPtr stores the distance to a target not yet written and
 * notes its alignment, and the next Push reserves the region at that position. Once the target is
 * written, ReduceCopy may drop it in favour of equal bytes earlier in the blob.
 */
#include "Runtime/serialize/BlobWriteVisitor.h"

#include <cstring>

namespace
{
uint64_t RoundUp(uint64_t value, uint64_t alignment) { return (value + alignment - 1) & ~(alignment - 1); }
}

// m_OpenRegion starts true so that the first value written reserves the root region; AlignFill and
// Store need one on the stack.
BlobWriteVisitor::BlobWriteVisitor(dynamic_array<uint8_t>& blob, uint32_t flags, int32_t targetPlatform)
    : m_Flags(flags), m_Blob(blob), m_TargetPlatform(targetPlatform), m_OpenRegion(true), m_ReduceCopies(false),
      m_SizesAgree(true),
      m_PendingTargetAlignment(1)
{
}

void BlobWriteVisitor::Push(uint64_t size, const void*, uint64_t alignment)
{
    // The target of an offset pointer starts exactly where the pointer
    // points, even when its own alignment is smaller than the pointer's.
    if (m_PendingTargetAlignment > alignment)
        alignment = m_PendingTargetAlignment;
    m_PendingTargetAlignment = 1;
    const uint64_t oldSize = m_Blob.size();
    const uint64_t start = RoundUp(oldSize, alignment);
    const uint64_t newSize = start + size;
    if (m_Blob.capacity() < newSize)
        m_Blob.reserve((size_t)newSize);
    m_Blob.resize_uninitialized((size_t)newSize);
    // Zeroed padding lets equal records compare equal in ReduceCopy's memcmp.
    std::memset(m_Blob.data() + oldSize, 0, (size_t)(newSize - oldSize));
    m_Regions.push_back(Region{start, 0});
    m_OpenRegion = false;
}

void BlobWriteVisitor::AlignFill(uint64_t alignment)
{
    Region& top = m_Regions.back();
    // Aligns the position in the blob, not the fill: start 4 and fill 5 at alignment 8 give 16 - 4
    // = 12.
    top.fill = RoundUp(top.start + top.fill, alignment) - top.start;
}

void BlobWriteVisitor::Store(const void* data, uint64_t size)
{
    Region& top = m_Regions.back();
    const uint64_t position = top.start + top.fill;
    // A value past the reserved region grows the blob rather than writing outside it.
    if (position + size > m_Blob.size())
    {
        const uint64_t oldSize = m_Blob.size();
        m_Blob.resize_uninitialized((size_t)(position + size));
        std::memset(m_Blob.data() + oldSize, 0, (size_t)(position + size - oldSize));
    }
    std::memcpy(m_Blob.data() + position, data, (size_t)size);
    top.fill += size;
}

void BlobWriteVisitor::WriteOffsetPtr(bool hasTarget, BlobOffsetRecord* record, uint64_t alignment)
{
    m_OpenRegion = hasTarget;
    m_PendingTargetAlignment = hasTarget ? alignment : 1;
    // Must round as the following Push does. With a blob of 20 bytes, alignment 8 and the pointer
    // at 8, the target is 24 and the stored offset 16.
    const uint64_t target = RoundUp(m_Blob.size(), alignment);
    const uint64_t pointer = m_Regions.back().start + m_Regions.back().fill;
    const int64_t offset = hasTarget ? (int64_t)(target - pointer) : 0;
    Store(&offset, 8);
    if (record != nullptr)
    {
        if (hasTarget)
            *record = BlobOffsetRecord{pointer, target, m_Blob.size()};
        else
            *record = BlobOffsetRecord{kBlobNoTarget, kBlobNoTarget, kBlobNoTarget};
    }
}

void BlobWriteVisitor::ReduceCopy(const BlobOffsetRecord& record, uint64_t step)
{
    if (!m_ReduceCopies || record.targetPosition == kBlobNoTarget || record.targetPosition == 0 ||
        record.targetPosition >= m_Blob.size())
        return;
    const uint64_t length = m_Blob.size() - record.targetPosition;
    const uint8_t* block = m_Blob.data() + record.targetPosition;
    // Candidates end at or before the target, so a match never overlaps it.
    for (uint64_t candidate = 0; candidate + length <= record.targetPosition; candidate += step)
    {
        if (std::memcmp(m_Blob.data() + candidate, block, (size_t)length) == 0)
        {
            const int64_t offset = (int64_t)candidate - (int64_t)record.pointerPosition;
            std::memcpy(m_Blob.data() + record.pointerPosition, &offset, 8);
            // Cuts off the target, the padding before it and whatever was appended after it.
            m_Blob.resize_uninitialized((size_t)record.blobSize);
            return;
        }
    }
}
