#pragma once

// Destroys many objects with one registry lock per group: the objects are
// unregistered in the order they were added, then released. A full batch is
// flushed and restarted, so at most kMaxObjects wait at a time.

#include <cstddef>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Utilities/DynamicArray.h"

class DestroyBatch
{
public:
    static constexpr size_t kMaxObjects = 256;

    DestroyBatch() : m_Objects(kMemTempAlloc), m_Capacity(0) {}
    ~DestroyBatch() { Flush(); }
    DestroyBatch(const DestroyBatch&) = delete;
    DestroyBatch& operator=(const DestroyBatch&) = delete;

    // Room for min(count, kMaxObjects).
    void Begin(size_t count);
    // A persistent object leaves its file's bookkeeping first.
    void Add(Object* object);
    void Flush();

    // Called with the objects of each flush, before they are unregistered.
    typedef void (*FlushObserver)(Object* const* objects, size_t count);
    static void SetFlushObserver(FlushObserver observer);

private:
    dynamic_array<Object*> m_Objects;
    size_t m_Capacity;
};
