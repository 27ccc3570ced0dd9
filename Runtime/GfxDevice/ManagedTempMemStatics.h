#pragma once

// The module state of the managed temporary-memory scope, made while the
// program loads: the per-thread key whose value is each thread's innermost
// open scope (forgotten for every thread at engine shut-down), and the
// holder of the pool of idle scratch allocators, which exists from the
// engine's start-up pass to its clean-up pass.

#include "Runtime/Threads/ThreadLocalValue.h"
#include "Runtime/Utilities/RuntimeInitialize.h"

// A per-thread pointer slot that resets itself at engine shut-down.
typedef ThreadLocalValue ThreadLocalKey;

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
