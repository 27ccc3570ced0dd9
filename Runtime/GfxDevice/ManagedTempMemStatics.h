#pragma once

// The module state of the managed temporary-memory scope, made while the
// program loads: the per-thread key whose value is each thread's innermost
// open scope (forgotten for every thread at engine shut-down), and the
// holder of the pool of idle scratch allocators, which exists from the
// engine's start-up pass to its clean-up pass.

#include <pthread.h>

#include "Runtime/Utilities/RuntimeInitialize.h"

// A per-thread pointer slot that resets itself at engine shut-down.
class ThreadLocalKey
{
public:
    // Creates the key and links its clean-up node (no start-up function).
    ThreadLocalKey();
    // Unlinks the node and deletes the key.
    ~ThreadLocalKey();
    ThreadLocalKey(const ThreadLocalKey&) = delete;
    ThreadLocalKey& operator=(const ThreadLocalKey&) = delete;

    void* Get() const { return pthread_getspecific(m_Key); }
    void Set(void* value) { pthread_setspecific(m_Key, value); }

    // The clean-up function: a fresh key, so every thread's value is forgotten.
    static void Reset(void* key);
    const InitCleanupNode& GetNode() const { return m_Node; }

private:
    pthread_key_t m_Key;
    bool m_HasKey;
    InitCleanupNode m_Node;
};

// The scope's key and pool holder.
ThreadLocalKey& GetManagedTempMemScopeKey();
LazyStatic& GetManagedTempMemPoolHolder();
const InitCleanupNode& GetManagedTempMemPoolNode();

class AtomicStack;

// The process-wide pool of idle scratch blocks that the holder makes. The
// scope's own code (Runtime/Mono/ManagedTempMemScope.cpp) knows the blocks,
// so it gives the constructor and the teardown.
struct ManagedTempMemPool
{
    AtomicStack* idle;
};
// An empty stack.
void* ConstructManagedTempMemPool(void* memory, MemLabelId label);
// Frees every idle block and the stack; scopes must have ended.
void TeardownManagedTempMemPool(ManagedTempMemPool& pool);

// The holder's start-up and clean-up functions (user data: the holder).
void CreateManagedTempMemPool(void* holder);
void DestroyManagedTempMemPool(void* holder);
