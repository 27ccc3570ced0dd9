/*
 * Serves equal-sized blocks cut from larger pages and links the free ones through their own
 * memory. Allocate adds a page when the free list is empty, while pages go back to the allocator
 * only all together. The pool takes no lock, so threads sharing one need their own. Separately, a
 * mutex-guarded registry keeps pointers to pools; it exists between its init and cleanup
 * callbacks.
 */
#include "Runtime/Utilities/FixedSizePool.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/RuntimeInitialize.h"
#include "Runtime/Utilities/StringFormat.h"

#include <algorithm>
#include <new>
#include <vector>

// Not growable and without blocks, so Allocate returns null until Init has run.
FixedSizePool::FixedSizePool()
    : m_BlockSize(0)
    , m_PageSize(0)
    , m_BlocksPerPage(0)
    , m_Pages(kMemPoolAlloc)
    , m_FreeList(nullptr)
    , m_Growable(false)
    , m_Alignment(16)
    , m_Label(kMemPoolAlloc)
{
}

FixedSizePool::~FixedSizePool()
{
    Destroy();
}

void FixedSizePool::Init(MemLabelId label, uint32_t blockSize, uint32_t pageSize, int32_t alignment)
{
    // Pages of an earlier Init go back under the label they were taken with.
    Destroy();
    // A free block stores the link to the next one in its first bytes, so it must have room for a
    // pointer.
    m_BlockSize = blockSize < 8 ? 8 : blockSize;
    // Rounds up to a multiple of 4096: 5000 becomes 8192.
    m_PageSize = (pageSize + 4095u) & ~4095u;
    if (m_PageSize == 0)
        m_PageSize = 4096;
    // Whole blocks only: 4096 / 48 gives 85 and leaves 16 bytes unused. A block larger than the
    // page gives 0, which Allocate checks before adding a page.
    m_BlocksPerPage = m_PageSize / m_BlockSize;
    // The label may only change while the array holds no buffer.
    m_Pages.clear_dealloc();
    m_Pages.set_memory_label(label);
    m_FreeList = nullptr;
    m_Growable = true;
    m_Alignment = alignment;
    m_Label = label;
}

void FixedSizePool::AddPage()
{
    char* page = static_cast<char*>(AllocateWithOptions(m_PageSize, (size_t)m_Alignment, m_Label,
        kAllocateOptionReturnNullIfOutOfMemory));
    // The free list stays as it was, so Allocate then returns null.
    if (page == nullptr)
    {
        ErrorString("out of memory!");
        return;
    }
    // Recorded so that FreeAllPages can find the page again.
    m_Pages.push_back(page);
    // Chained in address order; the last block leads to the previous free list.
    for (uint32_t i = 0; i + 1 < m_BlocksPerPage; ++i)
        *reinterpret_cast<void**>(page + (size_t)i * m_BlockSize) = page + (size_t)(i + 1) * m_BlockSize;
    *reinterpret_cast<void**>(page + (size_t)(m_BlocksPerPage - 1) * m_BlockSize) = m_FreeList;
    // With three blocks of 16 bytes the list runs page, page + 16, page + 32, then the earlier
    // list.
    m_FreeList = page;
}

void* FixedSizePool::Allocate(size_t size)
{
    if (size > m_BlockSize)
    {
        ErrorString(FormatString("requested larger amount than block size! requested: %d, blocksize: %d",
            (int)size, (int)m_BlockSize));
        return nullptr;
    }
    if (m_FreeList == nullptr && m_Growable && m_BlocksPerPage != 0)
        AddPage();
    if (m_FreeList == nullptr)
        return nullptr;
    void* block = m_FreeList;
    // The block's first bytes hold the next link, so it must be read before the caller gets the
    // block. The contents are not cleared.
    m_FreeList = *static_cast<void**>(block);
    return block;
}

void FixedSizePool::Deallocate(void* block)
{
    // The block must come from this pool and not be free already. It becomes the list head, so the
    // next Allocate returns it first.
    if (block == nullptr)
        return;
    *static_cast<void**>(block) = m_FreeList;
    m_FreeList = block;
}

void FixedSizePool::FreeAllPages()
{
    // Blocks still in use become invalid with their pages. The settings remain, so a later
    // Allocate adds a new page.
    for (void* page : m_Pages)
        FreeWithLabel(page, m_Label);
    m_Pages.clear();
    m_FreeList = nullptr;
}

void FixedSizePool::Destroy()
{
    FreeAllPages();
    m_Pages.clear_dealloc();
}

namespace
{
    typedef std::vector<FixedSizePool*, stl_allocator<FixedSizePool*, kMemPoolAllocId> > PoolList;

    PoolList* s_Pools = nullptr;
    Mutex* s_PoolsMutex = nullptr;
    InitCleanupNode s_PoolsNode;

    void CreatePoolRegistry(void*)
    {
        // The mutex is created before the list because the functions below test only s_Pools and
        // then lock the mutex. Cleanup goes in the reverse order.
        void* mutexMemory = AllocateWithLabel(sizeof(Mutex), kMemPoolAlloc, alignof(Mutex));
        s_PoolsMutex = new (mutexMemory) Mutex();
        void* listMemory = AllocateWithLabel(sizeof(PoolList), kMemPoolAlloc, alignof(PoolList));
        s_Pools = new (listMemory) PoolList();
    }

    void DestroyPoolRegistry(void*)
    {
        if (s_Pools != nullptr)
        {
            s_Pools->~PoolList();
            FreeWithLabel(s_Pools, kMemPoolAlloc);
            s_Pools = nullptr;
        }
        if (s_PoolsMutex != nullptr)
        {
            s_PoolsMutex->~Mutex();
            FreeWithLabel(s_PoolsMutex, kMemPoolAlloc);
            s_PoolsMutex = nullptr;
        }
    }

    // Registers the callbacks during static initialisation. Being declared after s_PoolsNode, it
    // is constructed after the node and destroyed before it.
    struct PoolRegistryRegistration
    {
        PoolRegistryRegistration()
        {
            RegisterInitCleanupNode(&s_PoolsNode, CreatePoolRegistry, DestroyPoolRegistry, kInitOrderDefault, nullptr);
        }
        ~PoolRegistryRegistration() { UnregisterInitCleanupNode(&s_PoolsNode); }
    } s_PoolRegistryRegistration;
}

void RegisterFixedSizePool(FixedSizePool* pool)
{
    // Without a registry the call is silently ignored.
    if (s_Pools == nullptr)
        return;
    ScopedMutexLock lock(*s_PoolsMutex);
    s_Pools->push_back(pool);
}

void UnregisterFixedSizePool(FixedSizePool* pool)
{
    if (s_Pools == nullptr)
        return;
    ScopedMutexLock lock(*s_PoolsMutex);
    // Drops all entries for this pool and does nothing if there are none. The registry holds bare
    // pointers, and the pool's destructor does not remove them.
    s_Pools->erase(std::remove(s_Pools->begin(), s_Pools->end(), pool), s_Pools->end());
}

size_t GetRegisteredFixedSizePoolCount()
{
    if (s_Pools == nullptr)
        return 0;
    ScopedMutexLock lock(*s_PoolsMutex);
    return s_Pools->size();
}
