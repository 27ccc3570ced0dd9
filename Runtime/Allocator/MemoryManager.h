#pragma once
// The memory manager: allocation by label, and the allocator set behind it.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TLSAllocator.h"
#include "Runtime/Threads/Mutex.h"

class BaseAllocator;
class IphoneNewLabelAllocator;
class StackAllocator;
template<class T> class TLSAllocator;

// Option bits of AllocateWithOptions / ReallocateWithLabel.
enum AllocateOptions : uint32_t
{
    kAllocateOptionNone = 0,
    // Give null instead of an out-of-memory report; the overflow message
    // becomes a warning.
    kAllocateOptionReturnNullIfOutOfMemory = 1 << 0,
};

inline constexpr size_t kDefaultMemoryAlignment = 16;

inline void* AllocateWithLabel(size_t size, MemLabelId label, size_t alignment = kDefaultMemoryAlignment,
                               const char* file = "", int line = 0);
void* AllocateWithOptions(size_t size, size_t alignment, MemLabelId label, uint32_t options = 0,
                          const char* file = "", int line = 0);
void* ReallocateWithLabel(void* p, size_t size, size_t alignment, MemLabelId label,
                          uint32_t options = 0, const char* file = "", int line = 0);
inline void FreeWithLabel(void* p, MemLabelId label);
void FreeWithLabelNoThrow(void* p, MemLabelId label) noexcept;

class MemoryManager;
// The process-wide manager, built in its static region on the first call.
MemoryManager& GetMemoryManager();

// Early engine start-up on the main thread: builds the allocator set and gives
// the main thread its 1 MiB scratch stack.
void InitializeMemory();

class MemoryManager
{
public:
    static constexpr int kMaxAllocators = 16;
    static constexpr size_t kMainThreadTempBlockSize = 1024 * 1024;

    MemoryManager();
    // Lives for the whole process in its static region.
    ~MemoryManager() = delete;
    MemoryManager(const MemoryManager&) = delete;
    MemoryManager& operator=(const MemoryManager&) = delete;

    void* Allocate(size_t size, size_t alignment, MemLabelId label, uint32_t options = 0,
                   const char* file = "", int line = 0);
    void* Reallocate(void* p, size_t size, size_t alignment, MemLabelId label, uint32_t options = 0,
                     const char* file = "", int line = 0);
    void Deallocate(void* p, MemLabelId label);

    BaseAllocator* GetAllocator(MemLabelId label);
    // The allocator of a fixed label (0 <= identifier < kMemLabelCount).
    BaseAllocator* GetFixedLabelAllocator(int32_t identifier) const
    {
        return m_SingleAllocatorMode ? m_Allocators[0] : m_Labels[identifier].allocator;
    }
    // Frees a block that the allocator of its label did not own.
    void DeallocateForeign(void* p) { FreeThroughOwner(p); }
    // The manager once built; null before.
    static MemoryManager* GetInstanceFast() { return s_Instance; }
    MemLabelId GetRemappedLabel(MemLabelId label) const;

    void InitializeMemory();
    void ThreadInitialize(size_t blockSize);
    void ThreadCleanup();
    void FrameMaintenance(bool cleanup);
    void ThreadFrameMaintenance();

    BaseAllocator* FindOwner(const void* p);
    // The index-th registered allocator, then the run-time allocators.
    BaseAllocator* GetAllocatorByIndex(int index);
    int GetAllocatorCount();
    void OutOfMemoryError(size_t size, size_t alignment, MemLabelId label, int line, const char* file);

    bool IsSetupDone() const { return m_SetupDone; }
    bool IsRoutingActive() const { return m_RoutingActive; }
    // The manager's routing flag, readable without the manager's object.
    static bool IsRoutingActiveFast() { return s_RoutingActive; }
    bool IsSingleAllocatorMode() const { return m_SingleAllocatorMode; }
    int GetRegisteredAllocatorCount() const { return m_AllocatorCount; }
    BaseAllocator* GetBootstrapAllocator() const;
    // Temporary-label blocks served by the bootstrap allocator and not yet freed.
    int32_t GetBootstrapTempAllocationCount() const { return m_BootstrapTempCount.load(std::memory_order_relaxed); }

private:
    struct LabelEntry
    {
        BaseAllocator* allocator;
        int32_t replacementLabel;
    };

    void SetupAllocators();
    void SetupDefaultAllocators();
    void SetupDebugAllocator();
    void RegisterAllocator(BaseAllocator* allocator);
    void FreeThroughOwner(void* p);
    bool CheckOverflow(size_t size, size_t alignment, uint32_t options);

    BaseAllocator* m_Allocators[kMaxAllocators];
    int32_t m_AllocatorCount;
    bool m_SetupDone;
    bool m_RoutingActive;
    static inline bool s_RoutingActive = false;
    static inline MemoryManager* s_Instance = nullptr;
    bool m_SingleAllocatorMode;
    TLSAllocator<StackAllocator>* m_ThreadTempAllocator;
    IphoneNewLabelAllocator* m_BootstrapAllocator;
    // Atomic: before set-up and after shut-down any thread may take and
    // give back temporary blocks through the bootstrap allocator.
    std::atomic<int32_t> m_BootstrapTempCount;

    // Run-time allocator table: a slot holds an allocator, or while free the
    // index of the next free slot (values up to kMemRuntimeLabelSlotCount).
    Mutex m_RuntimeMutex;
    uint32_t m_RuntimeAllocatorCount;
    // Kept for the slot chain of run-time labels, which nothing creates yet.
    [[maybe_unused]] uintptr_t m_RuntimeFreeHead;
    uintptr_t m_RuntimeSlots[kMemRuntimeLabelSlotCount];

    LabelEntry m_Labels[kMemLabelCount];
};

// Scratch memory of the calling thread at the default alignment, taken from
// and given back to the top of its stack, is the commonest request; next come
// the fixed labels at the default alignment, which their allocators serve
// without the manager. Callers inline only the choice of route: each route is
// a small function of its own, so that none pays for the others' registers.
// Everything else, and every failure, takes the manager's route.
namespace memory_detail
{
inline StackAllocator* CurrentThreadStack()
{
    const ThreadAllocatorMirror& mirror = t_ThreadAllocatorMirror;
    if (!MemoryManager::IsRoutingActiveFast() ||
        mirror.generation != g_ThreadAllocatorKeyGeneration.load(std::memory_order_relaxed))
        return nullptr;
    return static_cast<StackAllocator*>(mirror.allocator);
}

void* AllocateScratch(size_t size, const char* file, int line);
void* AllocateFixed(size_t size, int32_t identifier, const char* file, int line);
void FreeScratch(void* p);
void FreeFixed(void* p, int32_t identifier);
}

inline void* AllocateWithLabel(size_t size, MemLabelId label, size_t alignment, const char* file, int line)
{
    if (alignment <= kDefaultMemoryAlignment && size - 1 < (size_t(1) << 30))
    {
        if (label.identifier == kMemTempAllocId)
            return memory_detail::AllocateScratch(size, file, line);
        if (label.identifier > kMemTempBackgroundJobAllocId && label.identifier < kMemLabelCount)
            return memory_detail::AllocateFixed(size, label.identifier, file, line);
    }
    return GetMemoryManager().Allocate(size, alignment, label, 0, file, line);
}

inline void FreeWithLabel(void* p, MemLabelId label)
{
    if (label.identifier == kMemTempAllocId)
        memory_detail::FreeScratch(p);
    else if (label.identifier > kMemTempBackgroundJobAllocId && label.identifier < kMemLabelCount)
        memory_detail::FreeFixed(p, label.identifier);
    else
        GetMemoryManager().Deallocate(p, label);
}
