/*
 * Scopes on one thread form a chain through a thread-local pointer: the constructor saves the
 * previous scope and the destructor puts it back, so scopes have to end in the reverse order of
 * their opening. A scope borrows at most one block, and the block carries its own stack node, so
 * handing it back to the shared pool needs no allocation. New blocks are made when the pool is
 * empty and freed when the pool is torn down, so the block count follows the largest number in use
 * at once.
 */
#include "Runtime/Mono/ManagedTempMemScope.h"

#include <atomic>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/GfxDevice/ManagedTempMemStatics.h"
#include "Runtime/Threads/AtomicNode.h"
#include "Runtime/Threads/AtomicStack.h"

struct ManagedTempMemScope::Block
{
    AtomicNode node;
    StackAllocator allocator;

    // The back pointer leads from a popped node to its block, wherever the node lies in the
    // struct.
    Block() : allocator(ManagedTempMemScope::kBlockSize, kMemTempAlloc, "ManagedTempMem") { node.data[0] = this; }
};

namespace
{
    std::atomic<size_t> s_BlockCount{0};

    ThreadLocalKey& CurrentKey() { return GetManagedTempMemScopeKey(); }

    // The pool of the engine's run, or one made now for a scope opened
    // outside the start-up and clean-up passes.
    AtomicStack& Pool()
    {
        LazyStatic& holder = GetManagedTempMemPoolHolder();
        void* pool = holder.Get();
        if (pool == nullptr)
            pool = LazyStatic::Create(holder, sizeof(ManagedTempMemPool), &ConstructManagedTempMemPool);
        return *static_cast<ManagedTempMemPool*>(pool)->idle;
    }
}

ManagedTempMemScope::ManagedTempMemScope(bool)
    : m_Allocations(kMemDynamicArray), m_Allocator(nullptr), m_Block(nullptr),
      m_Previous(static_cast<ManagedTempMemScope*>(CurrentKey().Get()))
{
    CurrentKey().Set(this);
}

ManagedTempMemScope::~ManagedTempMemScope()
{
    if (m_Block != nullptr)
    {
        // Newest first, the order in which a stack allocator unwinds.
        for (size_t i = m_Allocations.size(); i-- > 0;)
            m_Allocator->Deallocate(m_Allocations[i]);
        m_Allocator->ReleaseAll();
        // Pushed after it is emptied: once in the pool, the block may be popped by another thread.
        Pool().Push(&m_Block->node);
    }
    CurrentKey().Set(m_Previous);
}

StackAllocator& ManagedTempMemScope::TakeBlock()
{
    if (AtomicNode* node = Pool().Pop())
        m_Block = static_cast<Block*>(node->data[0]);
    else
    {
        void* memory = AllocateWithLabel(sizeof(Block), kMemPoolAlloc, 64);
        m_Block = new (memory) Block();
        s_BlockCount.fetch_add(1, std::memory_order_relaxed);
    }
    m_Allocator = &m_Block->allocator;
    return *m_Allocator;
}

void* ManagedTempMemScope::Allocate(size_t size, size_t alignment)
{
    // The first call takes the block, so a scope with recorded allocations also has m_Block set
    // for the destructor.
    void* p = GetAllocator().Allocate(size, alignment);
    if (p != nullptr)
        m_Allocations.push_back(p);
    return p;
}

ManagedTempMemScope* ManagedTempMemScope::GetCurrent()
{
    return static_cast<ManagedTempMemScope*>(CurrentKey().Get());
}

void* ConstructManagedTempMemPool(void* memory, MemLabelId)
{
    ManagedTempMemPool* pool = static_cast<ManagedTempMemPool*>(memory);
    pool->idle = CreateAtomicStack();
    return pool;
}

void TeardownManagedTempMemPool(ManagedTempMemPool& pool)
{
    if (pool.idle == nullptr)
        return;
    // Reaches idle blocks only; a block still held by an open scope is not in the stack.
    while (AtomicNode* node = pool.idle->Pop())
    {
        ManagedTempMemScope::Block* block = static_cast<ManagedTempMemScope::Block*>(node->data[0]);
        block->~Block();
        FreeWithLabel(block, kMemPoolAlloc);
        s_BlockCount.fetch_sub(1, std::memory_order_relaxed);
    }
    DestroyAtomicStack(pool.idle);
    pool.idle = nullptr;
}

size_t GetManagedTempMemPoolBlockCount()
{
    return s_BlockCount.load(std::memory_order_relaxed);
}
