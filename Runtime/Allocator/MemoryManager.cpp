/*
 * Routes engine allocations, reallocations and frees to an allocator chosen by label. Until
 * set-up, and again after the main thread's cleanup, new blocks come from one bootstrap allocator
 * on the system heap; in between, a label table or a run-time slot picks the allocator. The
 * functions in memory_detail try a short route first and fall back to the manager, which reports
 * failures. A free that misses its label's allocator is settled by an ownership search, so a block
 * taken before set-up can still be freed after it.
 */
#include "Runtime/Allocator/MemoryManager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "Runtime/Utilities/PlatformSystemInfo.h"
#include "Runtime/Allocator/AllocatorMessages.h"
#include "Runtime/Allocator/DebugAllocator.h"
#include "Runtime/Allocator/IphoneNewLabelAllocator.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TLSAllocator.h"
#include "Runtime/Allocator/ThreadsafeLinearAllocator.h"
#include "Runtime/Allocator/VezozDefaultAllocator.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Utilities/Argv.h"

namespace
{
// The manager and every allocator it makes at set-up live here, handed out
// front to back: they must exist before any heap does.
constexpr size_t RegionSlot(size_t size) { return (size + 63) & ~size_t(63); }
// Holds one slot for each object that construction and set-up can place. The debug and the default
// set exclude each other, yet both are counted. A further NewInStaticRegion call needs a further
// term here, or set-up may abort.
constexpr size_t kStaticRegionSize =
    RegionSlot(sizeof(MemoryManager)) + 2 * RegionSlot(sizeof(IphoneNewLabelAllocator)) +
    3 * RegionSlot(sizeof(VezozDefaultAllocator<LowLevelAllocator>)) +
    2 * RegionSlot(sizeof(ThreadsafeLinearAllocator)) + RegionSlot(sizeof(DebugAllocator)) +
    RegionSlot(sizeof(TLSAllocator<StackAllocator>));

alignas(64) unsigned char s_StaticRegion[kStaticRegionSize];
size_t s_StaticRegionUsed = 0;

// Slots are never handed back and the offset has no lock, so calls belong to the manager's
// construction and to set-up.
void* TakeFromStaticRegion(size_t size)
{
    // Whole slots keep the next offset a multiple of 64: a 65-byte object takes 128 bytes.
    size_t slot = RegionSlot(size);
    if (s_StaticRegionUsed + slot > kStaticRegionSize)
    {
        std::fputs("The memory manager's static region is exhausted.\n", stderr);
        std::abort();
    }
    void* p = s_StaticRegion + s_StaticRegionUsed;
    s_StaticRegionUsed += slot;
    return p;
}

// The slot is taken before the constructor runs, so the manager's constructor can place the
// bootstrap allocator behind the manager itself.
template<class T, class... Args>
T* NewInStaticRegion(Args&&... args)
{
    return new (TakeFromStaticRegion(sizeof(T))) T(static_cast<Args&&>(args)...);
}

inline bool IsFixedLabel(MemLabelId label) { return label.identifier >= 0 && label.identifier < kMemLabelCount; }
// Rounds up to a multiple of 16: 1 gives 16, 24 gives 32, 64 stays 64. Zero would wrap round to 0,
// so callers turn it into 1 first.
inline size_t RoundAlignment(size_t alignment) { return ((alignment - 1) | 15) + 1; }

const char kOutOfMemoryShort[] = "Could not allocate memory: System out of memory!\n";
}

MemoryManager& GetMemoryManager()
{
    // Only the pointer is a static object, so no destructor runs at process exit. The manager's
    // constructor must not call GetMemoryManager, since this initialisation would then re-enter
    // itself.
    static MemoryManager* manager = NewInStaticRegion<MemoryManager>();
    return *manager;
}

void InitializeMemory()
{
    GetMemoryManager().InitializeMemory();
}

void* AllocateWithOptions(size_t size, size_t alignment, MemLabelId label, uint32_t options, const char* file,
                          int line)
{
    return GetMemoryManager().Allocate(size, alignment, label, options, file, line);
}

void* ReallocateWithLabel(void* p, size_t size, size_t alignment, MemLabelId label, uint32_t options,
                          const char* file, int line)
{
    return GetMemoryManager().Reallocate(p, size, alignment, label, options, file, line);
}

namespace memory_detail
{
using GeneralHeap = VezozDefaultAllocator<LowLevelAllocator>;

// Serves kMemTempAlloc. There is no stack to try while routing is off or when the thread's mirror
// is of another generation; then, or when the stack gives null, the manager takes over.
void* AllocateScratch(size_t size, const char* file, int line)
{
    if (StackAllocator* stack = CurrentThreadStack())
    {
        if (void* p = stack->AllocateInBlock16(size))
            return p;
    }
    return GetMemoryManager().Allocate(size, kDefaultMemoryAlignment, kMemTempAlloc, 0, file, line);
}

// AllocateWithLabel sends only sizes from 1 to 2^30 here, so the zero-size and overflow handling
// of the full route is not needed first.
void* AllocateFixed(size_t size, int32_t identifier, const char* file, int line)
{
    if (MemoryManager::IsRoutingActiveFast())
    {
        // The identifier is not range-checked: it must lie from 0 to kMemLabelCount - 1.
        BaseAllocator* allocator = MemoryManager::GetInstanceFast()->GetFixedLabelAllocator(identifier);
        const BaseAllocator::InlineRoute route = allocator->GetInlineRoute();
        // The qualified call names the function directly instead of going through virtual
        // dispatch. That relies on the route value telling the allocator's real type. The
        // system-heap case needs no object at all, because every instance writes the same tag.
        void* p = route == BaseAllocator::kInlineGeneralHeap
            ? static_cast<GeneralHeap*>(allocator)->GeneralHeap::Allocate(size, kDefaultMemoryAlignment)
            : route == BaseAllocator::kInlineSystemHeap ? IphoneNewLabelAllocator::AllocateInline(size)
                                                        : allocator->Allocate(size, kDefaultMemoryAlignment);
        // A null answer takes the full route, which reports the failure.
        if (p)
            return p;
    }
    return GetMemoryManager().Allocate(size, kDefaultMemoryAlignment, MemLabelId(identifier), 0, file, line);
}

void FreeScratch(void* p)
{
    if (StackAllocator* stack = CurrentThreadStack())
    {
        if (stack->TryFreeTop(p))
            return;
    }
    GetMemoryManager().Deallocate(p, kMemTempAlloc);
}

// Unlike a plain deallocate, each route here tests ownership first, because the block may come
// from an allocator other than its label's.
void FreeFixed(void* p, int32_t identifier)
{
    if (p == nullptr)
        return;
    if (!MemoryManager::IsRoutingActiveFast())
    {
        GetMemoryManager().Deallocate(p, MemLabelId(identifier));
        return;
    }
    MemoryManager* manager = MemoryManager::GetInstanceFast();
    BaseAllocator* allocator = manager->GetFixedLabelAllocator(identifier);
    bool freed = false;
    if (allocator)
    {
        const BaseAllocator::InlineRoute route = allocator->GetInlineRoute();
        freed = route == BaseAllocator::kInlineGeneralHeap
            ? static_cast<GeneralHeap*>(allocator)->GeneralHeap::TryDeallocate(p)
            : route == BaseAllocator::kInlineSystemHeap ? IphoneNewLabelAllocator::TryDeallocateInline(p)
                                                        : allocator->TryDeallocate(p);
    }
    // Reached, for example, by a block the bootstrap allocator served before set-up under a label
    // that now has the general heap.
    if (!freed)
        manager->DeallocateForeign(p);
}
}

void FreeWithLabelNoThrow(void* p, MemLabelId label) noexcept
{
    GetMemoryManager().Deallocate(p, label);
}

MemoryManager::MemoryManager()
    : m_AllocatorCount(0)
    , m_SetupDone(false)
    , m_RoutingActive(false)
    , m_SingleAllocatorMode(false)
    , m_ThreadTempAllocator(nullptr)
    , m_BootstrapAllocator(nullptr)
    , m_BootstrapTempCount(0)
    , m_RuntimeAllocatorCount(0)
    , m_RuntimeFreeHead(0)
{
    for (BaseAllocator*& a : m_Allocators)
        a = nullptr;
    // Each free slot holds the index of the next: slot 0 holds 1, slot 511 holds 512, which is no
    // valid index and ends the chain. Any value above 512 is therefore an allocator pointer.
    for (uintptr_t k = 0; k < kMemRuntimeLabelSlotCount; ++k)
        m_RuntimeSlots[k] = k + 1;
    s_Instance = this;
    m_BootstrapAllocator = NewInStaticRegion<IphoneNewLabelAllocator>("IOS new_delete");
    // With the whole table filled, a fixed label has an allocator even before set-up.
    for (LabelEntry& e : m_Labels)
        e = {m_BootstrapAllocator, 0};
}

BaseAllocator* MemoryManager::GetBootstrapAllocator() const
{
    return m_BootstrapAllocator;
}

// Leaves room for the rounded alignment and 64 KiB of extra bytes. At alignment 16 the left side
// is 15 + 65537 = 65552, so a size above SIZE_MAX - 65552 is refused. Subtracting on the right
// keeps a huge size from wrapping.
bool MemoryManager::CheckOverflow(size_t size, size_t alignment, uint32_t options)
{
    if (((alignment - 1) | 15) + 65537 > SIZE_MAX - size)
    {
        ReportAllocatorMessage("Overflow in memory allocator.", (options & kAllocateOptionReturnNullIfOutOfMemory)
                                                                    ? kAllocatorMessageWarning
                                                                    : kAllocatorMessageFatal);
        return false;
    }
    return true;
}

void* MemoryManager::Allocate(size_t size, size_t alignment, MemLabelId label, uint32_t options, const char* file,
                              int line)
{
    // An empty request still asks for a real block, so null is left to mean failure.
    if (size == 0)
        size = 1;
    if (alignment == 0)
        alignment = 1;
    if (!CheckOverflow(size, alignment, options))
        return nullptr;
    alignment = RoundAlignment(alignment);

    // Tested before the label is looked at: the bootstrap allocator serves everything here, and a
    // failure gives null without a report.
    if (!m_RoutingActive)
    {
        if (label.IsTempLabel())
            m_BootstrapTempCount.fetch_add(1, std::memory_order_relaxed);
        return m_BootstrapAllocator->Allocate(size, alignment);
    }

    if (label.identifier == kMemTempAllocId)
    {
        if (void* p = m_ThreadTempAllocator->Allocate(size, alignment))
            return p;
        // The retry carries another label, so it cannot come back to this branch. A failure there
        // is reported under kMemTempOverflow.
        return Allocate(size, alignment, kMemTempOverflow, options, file, line);
    }

    BaseAllocator* allocator = GetAllocator(label);
    void* p = allocator ? allocator->Allocate(size, alignment) : nullptr;
    // Must come before the report. OutOfMemoryError asks for its own buffer with this option, so
    // returning here keeps it from calling itself again.
    if (options & kAllocateOptionReturnNullIfOutOfMemory)
        return p;
    if (!p)
        OutOfMemoryError(size, alignment, label, line, file);
    return p;
}

// A block no allocator claims goes to the system heap while routing is active. With routing off it
// is left alone, since after shut-down the allocator that served it can no longer be found.
void MemoryManager::FreeThroughOwner(void* p)
{
    if (BaseAllocator* owner = FindOwner(p))
        owner->Deallocate(p);
    else if (m_RoutingActive)
        std::free(p);
}

// Mirrors the choices of Allocate, so the label should be the one the block was allocated with.
// For labels outside the temporary range a wrong one costs only the ownership search.
void MemoryManager::Deallocate(void* p, MemLabelId label)
{
    if (!p)
        return;
    if (!m_RoutingActive)
    {
        if (label.IsTempLabel())
            m_BootstrapTempCount.fetch_sub(1, std::memory_order_relaxed);
        FreeThroughOwner(p);
        return;
    }
    if (!label.IsTempLabel())
    {
        BaseAllocator* allocator = GetAllocator(label);
        if (!allocator || !allocator->TryDeallocate(p))
            FreeThroughOwner(p);
        return;
    }
    if (label.identifier == kMemTempAllocId)
    {
        // A block the front does not own was served by the overflow retry in Allocate, so it is
        // freed under that same label.
        if (!m_ThreadTempAllocator->TryDeallocate(p))
            Deallocate(p, kMemTempOverflow);
        return;
    }
    // The other temporary labels are trusted without an ownership test.
    if (BaseAllocator* allocator = GetAllocator(label))
        allocator->Deallocate(p);
}

// A null pointer makes this an allocation and size 0 makes it a free, so null after size 0 is not
// a failure.
void* MemoryManager::Reallocate(void* p, size_t size, size_t alignment, MemLabelId label, uint32_t options,
                                const char* file, int line)
{
    if (!p)
        return Allocate(size, alignment, label, options, file, line);
    if (size == 0)
    {
        Deallocate(p, label);
        return nullptr;
    }
    if (alignment == 0)
        alignment = 1;
    if (!CheckOverflow(size, alignment, options))
        return nullptr;
    alignment = RoundAlignment(alignment);

    // The bootstrap allocator refuses a block without its tag, so after shut-down a block of the
    // general heap gives null here and stays as it was.
    if (!m_RoutingActive)
        return m_BootstrapAllocator->Reallocate(p, size, alignment);

    if (label.identifier == kMemTempAllocId)
    {
        if (void* n = m_ThreadTempAllocator->Reallocate(p, size, alignment))
            return n;
        return Reallocate(p, size, alignment, kMemTempOverflow, options, file, line);
    }

    BaseAllocator* allocator = GetAllocator(label);
    // Temporary labels skip the ownership test, as in Deallocate. For other labels Contains
    // decides whether the block can be resized where it lives or must be moved.
    if (label.IsTempLabel() || (allocator && allocator->Contains(p)))
    {
        void* n = allocator ? allocator->Reallocate(p, size, alignment) : nullptr;
        if (!n && !(options & kAllocateOptionReturnNullIfOutOfMemory))
            OutOfMemoryError(size, alignment, label, line, file);
        return n;
    }

    // The block belongs to another allocator: move it.
    BaseAllocator* owner = FindOwner(p);
    if (!owner)
        return nullptr;  // its size is unknown, so it cannot be moved
    // The new block is taken before the old one is touched, so on failure the caller still owns
    // the old block and its contents.
    void* n = Allocate(size, alignment, label, options, file, line);
    if (!n)
        return nullptr;
    // Copies the smaller of the two sizes: 100 bytes grown to 200 copy 100, shrunk to 40 copy 40.
    // The size has to be read before the owner frees the block.
    size_t old = owner->GetPtrSize(p);
    std::memcpy(n, p, old < size ? old : size);
    owner->Deallocate(p);
    return n;
}

BaseAllocator* MemoryManager::GetAllocator(MemLabelId label)
{
    // In single-allocator mode entry 0 is the debug allocator, because set-up registers it first.
    if (IsFixedLabel(label))
        return m_SingleAllocatorMode ? m_Allocators[0] : m_Labels[label.identifier].allocator;
    // Run-time labels cover 150 to 661, mapped to slots 0 to 511. Negative and larger identifiers
    // give null, which callers must handle.
    if (label.identifier < kMemFirstRuntimeLabelId ||
        label.identifier >= kMemFirstRuntimeLabelId + kMemRuntimeLabelSlotCount)
        return nullptr;
    ScopedMutexLock lock(m_RuntimeMutex);
    uintptr_t slot = m_RuntimeSlots[label.identifier - kMemFirstRuntimeLabelId];
    return slot > kMemRuntimeLabelSlotCount ? reinterpret_cast<BaseAllocator*>(slot) : nullptr;
}

// A replacement of 0 means none, so label 0 cannot itself be a replacement. Set-up fills in one
// entry, from kMemTempAllocId to kMemTempJobAllocId. The lookup is a single step and does not
// follow chains.
MemLabelId MemoryManager::GetRemappedLabel(MemLabelId label) const
{
    if (IsFixedLabel(label) && m_Labels[label.identifier].replacementLabel != 0)
        return MemLabelId(m_Labels[label.identifier].replacementLabel);
    return label;
}

// Asks the allocators in registration order and returns the first that claims the pointer. After
// set-up a bootstrap block may be claimed by the "NewDelete" allocator, which reads the same tag;
// freeing it through either is the same.
BaseAllocator* MemoryManager::FindOwner(const void* p)
{
    for (int i = 0; i < m_AllocatorCount; ++i)
    {
        BaseAllocator* a = m_Allocators[i];
        if (a && a->IsActive() && a->Contains(p))
            return a;
    }
    if (m_BootstrapAllocator->Contains(p))
        return m_BootstrapAllocator;
    {
        // Contains of a run-time allocator runs with this mutex held, so it must not call back
        // into functions that take it.
        ScopedMutexLock lock(m_RuntimeMutex);
        for (uintptr_t slot : m_RuntimeSlots)
        {
            if (slot > kMemRuntimeLabelSlotCount)
            {
                BaseAllocator* a = reinterpret_cast<BaseAllocator*>(slot);
                if (a->Contains(p))
                    return a;
            }
        }
    }
    // The front is registered too, but the first loop passes over it when IsActive is false; this
    // test does not ask that.
    if (m_ThreadTempAllocator && m_ThreadTempAllocator->Contains(p))
        return m_ThreadTempAllocator;
    return nullptr;
}

int MemoryManager::GetAllocatorCount()
{
    ScopedMutexLock lock(m_RuntimeMutex);
    return m_AllocatorCount + static_cast<int>(m_RuntimeAllocatorCount);
}

BaseAllocator* MemoryManager::GetAllocatorByIndex(int index)
{
    if (index < 0)
        return nullptr;
    if (index < m_AllocatorCount)
        return m_Allocators[index];
    int k = index - m_AllocatorCount;
    ScopedMutexLock lock(m_RuntimeMutex);
    for (uintptr_t slot : m_RuntimeSlots)
    {
        // The counter drops only at occupied slots. With 7 registered allocators, index 9 starts
        // it at 2 and gives the third occupied slot.
        if (slot > kMemRuntimeLabelSlotCount && k-- == 0)
            return reinterpret_cast<BaseAllocator*>(slot);
    }
    return nullptr;
}

void MemoryManager::RegisterAllocator(BaseAllocator* allocator)
{
    if (m_AllocatorCount >= kMaxAllocators)
    {
        std::fputs("Too many allocators registered with the memory manager.\n", stderr);
        std::abort();
    }
    // The order of registration matters: it is the search order of FindOwner, and shut-down
    // destroys in reverse.
    m_Allocators[m_AllocatorCount++] = allocator;
}

void MemoryManager::InitializeMemory()
{
    // The set-up flag is never cleared, so a repeated call, even after shut-down, builds nothing.
    if (!m_SetupDone)
        ThreadInitialize(kMainThreadTempBlockSize);
}

void MemoryManager::ThreadInitialize(size_t blockSize)
{
    const bool mainThread = CurrentThread::IsMainThread();
    // Set-up happens only on the main thread; another thread arriving earlier finds routing off
    // and returns without a stack.
    if (mainThread && !m_SetupDone)
        SetupAllocators();
    // Without the front (before set-up, or after shut-down) there is nothing to bind to.
    if (m_SingleAllocatorMode || !m_RoutingActive || !m_ThreadTempAllocator)
        return;
    // A thread that already has a stack keeps it, which makes repeated calls harmless.
    if (m_ThreadTempAllocator->GetCurrentAllocator())
        return;
    // The stack object is an ordinary labelled block, so this needs routing to be active already.
    void* memory = Allocate(sizeof(StackAllocator), 64, kMemManager);
    if (!memory)
        return;
    StackAllocator* stack = new (memory)
        StackAllocator(blockSize, mainThread ? kMemTempJobAlloc : kMemTempOverflow, "ALLOC_TEMP_THREAD");
    m_ThreadTempAllocator->ThreadInitialize(stack);
}

void MemoryManager::SetupAllocators()
{
    if (HasCommandLineArgument("debugallocator"))
    {
        SetupDebugAllocator();
        m_SingleAllocatorMode = true;
    }
    else if (!m_SingleAllocatorMode)
    {
        SetupDefaultAllocators();
    }
    m_ThreadTempAllocator = NewInStaticRegion<TLSAllocator<StackAllocator>>("ALLOC_TEMP_THREAD");
    // Has to follow the set-up calls above, which overwrite the allocator of every label.
    m_Labels[kMemTempAllocId] = {m_ThreadTempAllocator, kMemTempJobAllocId};
    RegisterAllocator(m_ThreadTempAllocator);
    m_SetupDone = true;
    // Switched on last: from here Allocate and AllocateFixed use the table and the front without
    // testing whether they are complete.
    m_RoutingActive = true;
    s_RoutingActive = true;
}

void MemoryManager::SetupDebugAllocator()
{
    DebugAllocator* debug = NewInStaticRegion<DebugAllocator>("ALLOC_DEBUG");
    // Without a usable value the guard mode stays no-access. Only the first character counts, so
    // "10" is read like "1".
    int mode = DebugAllocator::kGuardNoAccess;
    size_t first = 0;
    if (GetValueRangeForArgument("debugallocator", &first) > 0)
    {
        const char* value = GetArgv()[first];
        if (value && value[0] == '0')
            mode = DebugAllocator::kGuardNone;
        else if (value && value[0] == '1')
            mode = DebugAllocator::kGuardReadOnly;
    }
    debug->SetGuardMode(mode);
    RegisterAllocator(debug);
    for (LabelEntry& e : m_Labels)
        e.allocator = debug;
}

void MemoryManager::SetupDefaultAllocators()
{
    // Below 2048 MB of memory a block is 256 KiB, otherwise 1 MiB; 64 of them come to 16 MiB or 64
    // MiB for each of the two linear allocators.
    const int blockSize = GetPhysicalMemoryMB() < 2048 ? 256 * 1024 : 1024 * 1024;
    const int maxBlocks = 64;

    auto* defaultAllocator = NewInStaticRegion<VezozDefaultAllocator<LowLevelAllocator>>("ALLOC_DEFAULT");
    RegisterAllocator(defaultAllocator);
    // Every label gets the default allocator first, and the assignments below then replace single
    // entries, so this loop must stay ahead of them.
    for (LabelEntry& e : m_Labels)
        e.allocator = defaultAllocator;

    auto* tempJob = NewInStaticRegion<ThreadsafeLinearAllocator>(blockSize, maxBlocks, true, "ALLOC_TEMP_JOB");
    RegisterAllocator(tempJob);
    m_Labels[kMemTempJobAllocId].allocator = tempJob;

    auto* backgroundJob =
        NewInStaticRegion<ThreadsafeLinearAllocator>(blockSize, maxBlocks, false, "ALLOC_TEMP_BACKGROUND_JOB");
    RegisterAllocator(backgroundJob);
    m_Labels[kMemTempBackgroundJobAllocId].allocator = backgroundJob;

    auto* newDelete = NewInStaticRegion<IphoneNewLabelAllocator>("IOS new_delete");
    RegisterAllocator(newDelete);
    m_Labels[kMemNewDeleteId].allocator = newDelete;

    auto* gameObject = NewInStaticRegion<VezozDefaultAllocator<LowLevelAllocator>>("ALLOC_GAMEOBJECT");
    RegisterAllocator(gameObject);
    m_Labels[kMemBaseObjectId].allocator = gameObject;

    auto* gfx = NewInStaticRegion<VezozDefaultAllocator<LowLevelAllocator>>("ALLOC_GFX");
    RegisterAllocator(gfx);
    for (MemLabelIdentifier id : {kMemDynamicGeometryId, kMemVertexDataId, kMemImmediateGeometryId, kMemGeometryId,
                                  kMemBatchedGeometryId, kMemTextureId})
        m_Labels[id].allocator = gfx;

    // The bootstrap allocator is not registered. FindOwner therefore asks it separately, and
    // shut-down does not destroy it.
    m_Labels[kMemBootstrapId].allocator = m_BootstrapAllocator;
}

void MemoryManager::ThreadCleanup()
{
    // Runs on every thread that ends; only the main thread goes on to dismantle the set, so other
    // threads should be done with their blocks by then.
    for (int i = 0; i < m_AllocatorCount; ++i)
        if (m_Allocators[i])
            m_Allocators[i]->ThreadCleanup();

    if (!CurrentThread::IsMainThread() || !m_RoutingActive)
        return;
    // Engine shut-down: back to the bootstrap allocator for good. The
    // allocators' objects stay in the static region; their blocks are not
    // given back, so late frees of them are ignored.
    m_ThreadTempAllocator = nullptr;
    // Both flags go off before any destructor runs, so requests made from then on reach the
    // bootstrap allocator rather than a half-destroyed set.
    m_RoutingActive = false;
    s_RoutingActive = false;
    for (int i = m_AllocatorCount - 1; i >= 0; --i)
    {
        BaseAllocator* a = m_Allocators[i];
        // The entry is emptied before its destructor runs, so an ownership search started from
        // there skips it. The virtual destructor ends the object without freeing its storage.
        m_Allocators[i] = nullptr;
        if (a)
            a->~BaseAllocator();
    }
    m_AllocatorCount = 0;
    for (LabelEntry& e : m_Labels)
        e = {m_BootstrapAllocator, 0};
}

void MemoryManager::FrameMaintenance(bool cleanup)
{
    for (int i = 0; i < m_AllocatorCount; ++i)
        if (m_Allocators[i])
            m_Allocators[i]->FrameMaintenance(cleanup);
}

// Touches only the front, whereas FrameMaintenance goes through the whole registered set.
void MemoryManager::ThreadFrameMaintenance()
{
    if (m_ThreadTempAllocator)
        m_ThreadTempAllocator->FrameMaintenance(false);
}

void MemoryManager::OutOfMemoryError(size_t size, size_t alignment, MemLabelId label, int line, const char* file)
{
    char stackBuffer[512];
    // The buffer may be refused, as memory has just run out. The 512-byte stack buffer then
    // carries the message without the overview.
    char* buffer = static_cast<char*>(Allocate(32768, 16, kMemTempAlloc, kAllocateOptionReturnNullIfOutOfMemory));
    const bool onHeap = buffer != nullptr;
    const size_t capacity = onHeap ? 32768 : sizeof(stackBuffer);
    if (!onHeap)
        buffer = stackBuffer;

    int written = std::snprintf(buffer, capacity,
                                "Could not allocate memory: System out of memory!\nTrying to allocate: %zuB with %zu "
                                "alignment. MemoryLabel: %s\nAllocation happened at: Line:%d in %s\n",
                                size, alignment, GetMemLabelName(label), line, file ? file : "");
    // snprintf returns the length the full text needs, so a value at or above the capacity means
    // it was cut. The fixed short text, which needs no formatting, is reported instead.
    if (written < 0 || static_cast<size_t>(written) >= capacity)
    {
        PrintAllocatorConsole(kOutOfMemoryShort);
        ReportAllocatorMessage(kOutOfMemoryShort, kAllocatorMessageFatalReport);
    }
    else
    {
        size_t used = static_cast<size_t>(written);
        const char overview[] = "Memory overview\n\n";
        // The heading has 17 characters, so at least 18 bytes must remain to hold its terminator
        // as well.
        if (onHeap && capacity - used > sizeof(overview) - 1)
        {
            std::memcpy(buffer + used, overview, sizeof(overview));
            used += sizeof(overview) - 1;
            const int count = GetAllocatorCount();
            for (int i = 0; i < count; ++i)
            {
                BaseAllocator* a = GetAllocatorByIndex(i);
                // The count was read under a lock since released, so an index may no longer have
                // an allocator.
                if (!a)
                    continue;
                char lineText[256];
                int n = std::snprintf(lineText, sizeof(lineText), "[ %s ] used: %zuB | peak: %zuB | reserved: %zuB \n",
                                      a->GetName(), a->GetAllocatedBytes(), a->GetPeakAllocatedBytes(),
                                      a->GetReservedBytes());
                // The line buffer holds 255 characters and a terminator; a longer line was cut and
                // is left out.
                if (n < 0 || n > 255)
                    continue;
                // Keeps a byte for the terminator: with 32700 used, a line of 67 characters still
                // fits and one of 68 ends the list.
                if (used + static_cast<size_t>(n) >= capacity)
                    break;
                std::memcpy(buffer + used, lineText, static_cast<size_t>(n) + 1);
                used += static_cast<size_t>(n);
            }
        }
        PrintAllocatorConsole(buffer);
        ReportAllocatorMessage(buffer, kAllocatorMessageFatalReport);
    }
    // Reached only if the fatal report returns; the stack buffer must not be passed to Deallocate.
    if (onHeap)
        Deallocate(buffer, kMemTempAlloc);
}
