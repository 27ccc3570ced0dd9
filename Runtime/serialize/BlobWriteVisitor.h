#pragma once

// Lays a tree of plain structures out as one relocatable byte blob: values
// at naturally aligned positions, pointer fields as offset pointers to
// their targets inside the blob.

#include <cstdint>
#include <deque>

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
    // Target platform -2 is the running player (64-bit offsets).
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
    uint64_t OffsetWidth() const { return m_Use64BitOffsets ? 8 : 4; }

    template<class T>
    bool Transfer(T& value, const char* /*name*/, uint32_t /*metaFlags*/ = 0)
    {
        Write(value);
        return true;
    }
    template<class T>
    bool Transfer(OffsetPtr<T>& pointer, const char* /*name*/, uint32_t /*metaFlags*/ = 0)
    {
        const bool pushed = OpenRegion(8, &pointer, 8);
        AlignFill(8);
        BlobOffsetRecord record;
        WriteOffsetPtr(!pointer.IsNull(), &record, 8);
        if (!pointer.IsNull())
            Write(*pointer.Get());
        ReduceCopy(record, 8);
        if (pushed)
            Pop();
        return true;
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
            const bool pushed = OpenRegion(sizeof(T), nullptr, alignof(T));
            SerializeTraits<T>::Transfer(value, *this);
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
    void Store(const void* data, uint64_t size);

    uint32_t m_Flags;
    dynamic_array<uint8_t>& m_Blob;
    [[maybe_unused]] int32_t m_TargetPlatform;
    bool m_OpenRegion;
    bool m_ReduceCopies;
    bool m_Use64BitOffsets;
    // The alignment the last offset pointer assumed for its target's region.
    uint64_t m_PendingTargetAlignment;
    std::deque<Region> m_Regions;
};
