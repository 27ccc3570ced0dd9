#pragma once

// Scratch memory for the managed calls of one pass: each scope takes a 16 KiB
// stack allocator from a pool shared by all threads when it first hands out
// memory (most passes ask for none), records what it hands out, and gives
// everything back when it ends. Scopes nest per thread; the
// innermost one is current.

#include <cstddef>

#include "Runtime/Utilities/DynamicArray.h"

class StackAllocator;

class ManagedTempMemScope
{
public:
    static constexpr size_t kBlockSize = 0x4000;

    // The flag asks for the release of a scope whose clean-up was deferred;
    // this engine defers none, so it changes nothing.
    explicit ManagedTempMemScope(bool releaseDeferred = false);
    ~ManagedTempMemScope();
    ManagedTempMemScope(const ManagedTempMemScope&) = delete;
    ManagedTempMemScope& operator=(const ManagedTempMemScope&) = delete;

    // Memory that lives until the scope ends.
    void* Allocate(size_t size, size_t alignment = 16);
    StackAllocator& GetAllocator() { return m_Allocator != nullptr ? *m_Allocator : TakeBlock(); }
    ManagedTempMemScope* GetPrevious() const { return m_Previous; }

    // The thread's innermost scope, or null.
    static ManagedTempMemScope* GetCurrent();

    // One pooled allocator.
    struct Block;

private:
    StackAllocator& TakeBlock();

    dynamic_array<void*> m_Allocations;
    StackAllocator* m_Allocator;
    Block* m_Block;
    ManagedTempMemScope* m_Previous;
};

// The pool of idle blocks lives in a holder that the engine's start-up pass
// fills and its clean-up pass empties (Runtime/GfxDevice/ManagedTempMemStatics.h);
// a scope opened outside them makes it on first use.
size_t GetManagedTempMemPoolBlockCount();
