#pragma once

// Lays a tree of plain structures out as one relocatable byte blob: values
// at naturally aligned positions, pointer fields as offset pointers to
// their targets inside the blob.

#include <cstdint>
#include <deque>

#include "Runtime/serialize/BlobSizeVisitor.h"
#include "Runtime/serialize/OffsetPtr.h"
#include "Runtime/serialize/SerializeTraits.h"

struct BlobOffsetRecord
{
    uint64_t pointerPosition;
    uint64_t targetPosition;
    uint64_t blobSize;
};

inline constexpr uint64_t kBlobNoTarget = 0xFFFFF;

class BlobWriteVisitor
{
public:
    // Offsets are 8 bytes on every target: the size pass reserves 8-byte
    // slots, so a narrower offset would leave the layout and the measure apart.
    BlobWriteVisitor(dynamic_array<uint8_t>& blob, uint32_t flags = 0, int32_t targetPlatform = -2);

    static constexpr bool IsRemapPPtrTransfer() { return false; }
    bool IsReading() const { return false; }
    bool IsWriting() const { return true; }
    uint32_t GetFlags() const { return m_Flags; }
    void SetVersion(int) {}
    bool IsCurrentVersion() const { return true; }
    bool IsVersion(int) const { return false; }
    bool IsVersionAtMost(int) const { return false; }
    void Align() {}
    void SetReduceCopies(bool on) { m_ReduceCopies = on; }

    void Push(uint64_t size, const void* data, uint64_t alignment);
    void Pop() { m_Regions.pop_back(); }
    void WriteOffsetPtr(bool hasTarget, BlobOffsetRecord* record, uint64_t alignment);
    void ReduceCopy(const BlobOffsetRecord& record, uint64_t step);
    static constexpr uint64_t OffsetWidth() { return 8; }
    // False once a record wrote more or fewer bytes than the size pass measured.
    bool SizesAgree() const { return m_SizesAgree; }

    template<class T>
    bool Transfer(T& value, const char* /*name*/, uint32_t /*metaFlags*/ = 0)
    {
        Write(value);
        return true;
    }
    template<class T>
    bool Transfer(OffsetPtr<T>& pointer, const char* /*name*/, uint32_t /*metaFlags*/ = 0)
    {
        TransferOffsetPtrTarget(pointer);
        return true;
    }
    // Also the elements of arrays of pointers, which reach it unnamed.
    template<class T>
    void TransferOffsetPtrTarget(OffsetPtr<T>& pointer)
    {
        // The target region starts where the offset says, also for targets
        // aligned above the slot.
        constexpr uint64_t targetAlignment = alignof(T) > 8 ? alignof(T) : 8;
        const bool pushed = OpenRegion(8, &pointer, 8);
        AlignFill(8);
        BlobOffsetRecord record;
        WriteOffsetPtr(!pointer.IsNull(), &record, targetAlignment);
        if (!pointer.IsNull())
            Write(*pointer.Get());
        ReduceCopy(record, targetAlignment);
        if (pushed)
            Pop();
    }
    template<class T>
    void TransferBlobArray(uint32_t& count, OffsetPtr<T>& data, const char* /*name*/)
    {
        constexpr uint64_t elementAlignment = alignof(T) > 4 ? alignof(T) : 4;
        const bool pushed = OpenRegion(16, nullptr, 8);
        Write(count);
        AlignFill(8);
        const bool hasTarget = count != 0 && !data.IsNull();
        BlobOffsetRecord record;
        WriteOffsetPtr(hasTarget, &record, elementAlignment);
        if (hasTarget)
        {
            Push((uint64_t)count * sizeof(T), nullptr, elementAlignment);
            T* elements = data.Get();
            for (uint32_t i = 0; i < count; ++i)
                Write(elements[i]);
            Pop();
        }
        ReduceCopy(record, elementAlignment);
        if (pushed)
            Pop();
    }
    template<class T>
    void TransferBase(T& value, uint32_t = 0) { SerializeTraits<T>::Transfer(value, *this); }

    template<class T>
    void Write(T& value)
    {
        static_assert(SerializeLeafTraits<T>::kIsLeaf || (!kIsSerializeString<T> && !SerializeContainerTraits<T>::kIsContainer),
                      "blobs hold plain structures: strings and containers have no place in them");
        if constexpr (SerializeLeafTraits<T>::kIsLeaf)
        {
            const bool pushed = OpenRegion(sizeof(T), &value, sizeof(T));
            AlignFill(sizeof(T));
            Store(&value, sizeof(T));
            if (pushed)
                Pop();
        }
        else
        {
            const uint64_t measured = BlobSizeVisitor::Measure(value);
            const bool pushed = OpenRegion(measured, nullptr, alignof(T));
            // Inline records start aligned and take their whole rounded size,
            // so records in arrays and records sit where the memory layout has them.
            AlignFill(alignof(T));
            const uint64_t begin = m_Regions.back().fill;
            SerializeTraits<T>::Transfer(value, *this);
            Region& top = m_Regions.back();
            if (RoundUpTo(top.fill - begin, alignof(T)) != measured)
                m_SizesAgree = false;
            top.fill = begin + measured;
            if (pushed)
                Pop();
        }
    }

private:
    struct Region
    {
        uint64_t start;
        uint64_t fill;
    };

    bool OpenRegion(uint64_t size, const void* data, uint64_t alignment)
    {
        if (!m_OpenRegion)
            return false;
        Push(size, data, alignment);
        return true;
    }
    void AlignFill(uint64_t alignment);
    static uint64_t RoundUpTo(uint64_t value, uint64_t alignment) { return (value + alignment - 1) & ~(alignment - 1); }
    void Store(const void* data, uint64_t size);

    uint32_t m_Flags;
    dynamic_array<uint8_t>& m_Blob;
    [[maybe_unused]] int32_t m_TargetPlatform;
    bool m_OpenRegion;
    bool m_ReduceCopies;
    bool m_SizesAgree;
    // The alignment the last offset pointer assumed for its target's region.
    uint64_t m_PendingTargetAlignment;
    std::deque<Region> m_Regions;
};
