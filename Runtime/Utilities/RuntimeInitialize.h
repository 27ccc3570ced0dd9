#pragma once
// Ordered start-up and shut-down of module state.
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Threads/ReadWriteLock.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

// Ordered start-up and shut-down of module state. Each module registers a
// statically allocated node from its static initialiser; the player runs the
// init pass once at start-up (lower orders first) and the clean-up pass once at
// shut-down (in reverse).
typedef void (*InitCleanupFunction)(void* userData);

struct InitCleanupNode
{
    int32_t order;
    void* userData;
    InitCleanupFunction initFunction;
    InitCleanupFunction cleanupFunction;
    bool initialized;
    InitCleanupNode* next;
    InitCleanupNode* previous;
};

// Orders in use.
enum
{
    // Thread-local keys, before anything that may allocate per thread.
    kInitOrderThreadLocalKey = -1000000,
    // The object registry, before any node that creates or finds objects.
    kInitOrderObjectRegistry = -100,
    // Dispatchers that systems of default order register with.
    kInitOrderChangeDispatch = -2,
    // Process-wide tables that nodes of default order fill or read.
    kInitOrderSharedTable = -1,
    kInitOrderDefault = 0,
};

void RegisterInitCleanupNode(InitCleanupNode* node, InitCleanupFunction initFunction,
                             InitCleanupFunction cleanupFunction, int32_t order, void* userData);
void UnregisterInitCleanupNode(InitCleanupNode* node);
// Calls the init function of every node not yet initialised, by order, then by
// node address; marks every node initialised.
void RunInitCallbacks();
// Calls the clean-up function of every initialised node in reverse order and
// marks every node not initialised.
void RunCleanupCallbacks();

// Holder of one process-wide object created on first use. Any thread may race
// to create it; the spin lock serialises creation and the pointer is published
// with release order.
struct LazyStatic
{
    typedef void* (*Constructor)(void* memory, MemLabelId label);

    std::atomic<void*> object;
    MemLabelId label;
    size_t alignment;
    char areaName[32];
    char objectName[32];
    ReadWriteSpinLock lock;

    // constexpr: holders in static storage are ready before any static
    // initialiser of another unit may use them.
    constexpr LazyStatic(MemLabelId objectLabel, size_t objectAlignment)
        : object(nullptr), label(objectLabel), alignment(objectAlignment), areaName(), objectName()
    {
    }

    void* Get() const { return object.load(std::memory_order_acquire); }

    // Creates the object when the holder is still empty; returns the object.
    static void* Create(LazyStatic& holder, size_t size, Constructor constructor);
    // Destroys nothing itself: frees the object's memory with the holder's label
    // and empties the holder (the caller has run the destructor).
    static void Release(LazyStatic& holder);
    // Copies both names (null meaning empty), each truncated to 31 characters.
    static void SetNames(LazyStatic& holder, const char* areaName, const char* objectName);
};
