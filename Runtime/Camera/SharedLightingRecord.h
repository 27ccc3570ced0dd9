#pragma once

// The base of the lighting code's per-frame records that jobs and the render
// thread hold across a frame: the memory label the record is freed with and
// an atomic count of holders. The owner never writes a record that others
// hold: it takes a private copy first (UnshareRecord).

#include <atomic>
#include <cstdint>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"

class SharedLightingRecord
{
public:
    explicit SharedLightingRecord(MemLabelId label) : m_Label(label), m_RefCount(1) {}
    // A copy is a new record with one holder and the source's label.
    SharedLightingRecord(const SharedLightingRecord& other) : m_Label(other.m_Label), m_RefCount(1) {}
    SharedLightingRecord& operator=(const SharedLightingRecord&) { return *this; }

    MemLabelId GetMemLabel() const { return m_Label; }
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }
    bool IsShared() const { return GetRefCount() > 1; }
    void AddRef() const { m_RefCount.fetch_add(1, std::memory_order_relaxed); }

protected:
    // Drops one holder; true when it was the last one.
    bool DropReference() const { return m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1; }

    template<class T>
    friend void ReleaseSharedRecord(const T* record);

private:
    MemLabelId m_Label;
    mutable std::atomic<int32_t> m_RefCount;
};

template<class T, class... Args>
T* NewSharedRecord(MemLabelId label, Args&&... args)
{
    void* memory = AllocateWithLabel(sizeof(T), label, alignof(T) > kDefaultMemoryAlignment ? alignof(T) : kDefaultMemoryAlignment);
    return new (memory) T(label, static_cast<Args&&>(args)...);
}

// The holder whose drop reaches zero destroys the record and frees it with
// its own label.
template<class T>
void ReleaseSharedRecord(const T* record)
{
    if (record == nullptr || !record->DropReference())
        return;
    const MemLabelId label = record->GetMemLabel();
    T* mutableRecord = const_cast<T*>(record);
    mutableRecord->~T();
    FreeWithLabel(mutableRecord, label);
}

// The record itself when its caller is its only holder, else a private copy
// that replaces it; the caller's reference to the old one is dropped. The
// copy is allocated with the label it will be freed with.
template<class T>
T* UnshareRecord(T* record)
{
    if (record->GetRefCount() == 1)
        return record;
    void* memory = AllocateWithLabel(sizeof(T), record->GetMemLabel(), alignof(T) > kDefaultMemoryAlignment ? alignof(T) : kDefaultMemoryAlignment);
    T* copy = new (memory) T(*record);
    ReleaseSharedRecord(record);
    return copy;
}
