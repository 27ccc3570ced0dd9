#include "Runtime/Mono/ManagedTempMemScope.h"

#include <atomic>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Threads/AtomicNode.h"
#include "Runtime/Threads/AtomicStack.h"
#include "Runtime/Threads/Mutex.h"

struct ManagedTempMemScope::Block
{
    AtomicNode node;
    StackAllocator allocator;

    Block() : allocator(ManagedTempMemScope::kBlockSize, kMemTempAlloc, "ManagedTempMem") { node.data[0] = this; }
};

namespace
{
    thread_local ManagedTempMemScope* t_Current = nullptr;

    // Made on first use; the mutex only guards its creation and destruction.
    Mutex s_PoolMutex;
    std::atomic<AtomicStack*> s_Pool{nullptr};
    std::atomic<size_t> s_BlockCount{0};

    AtomicStack& Pool()
    {
        AtomicStack* pool = s_Pool.load(std::memory_order_acquire);
        if (pool != nullptr)
            return *pool;
        ScopedMutexLock lock(s_PoolMutex);
        pool = s_Pool.load(std::memory_order_relaxed);
        if (pool == nullptr)
        {
            pool = CreateAtomicStack();
            s_Pool.store(pool, std::memory_order_release);
        }
        return *pool;
    }
}

ManagedTempMemScope::ManagedTempMemScope(bool)
    : m_Allocations(kMemDynamicArray), m_Allocator(nullptr), m_Block(nullptr), m_Previous(t_Current)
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
    t_Current = this;
}

ManagedTempMemScope::~ManagedTempMemScope()
{
    for (size_t i = m_Allocations.size(); i-- > 0;)
        m_Allocator->Deallocate(m_Allocations[i]);
    m_Allocator->ReleaseAll();
    t_Current = m_Previous;
    Pool().Push(&m_Block->node);
}

void* ManagedTempMemScope::Allocate(size_t size, size_t alignment)
{
    void* p = m_Allocator->Allocate(size, alignment);
    if (p != nullptr)
        m_Allocations.push_back(p);
    return p;
}

ManagedTempMemScope* ManagedTempMemScope::GetCurrent()
{
    return t_Current;
}

void CleanupManagedTempMemPool()
{
    ScopedMutexLock lock(s_PoolMutex);
    AtomicStack* pool = s_Pool.exchange(nullptr, std::memory_order_acq_rel);
    if (pool == nullptr)
        return;
    while (AtomicNode* node = pool->Pop())
    {
        ManagedTempMemScope::Block* block = static_cast<ManagedTempMemScope::Block*>(node->data[0]);
        block->~Block();
        FreeWithLabel(block, kMemPoolAlloc);
        s_BlockCount.fetch_sub(1, std::memory_order_relaxed);
    }
    DestroyAtomicStack(pool);
}

size_t GetManagedTempMemPoolBlockCount()
{
    return s_BlockCount.load(std::memory_order_relaxed);
}
