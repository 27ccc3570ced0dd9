#pragma once
// The per-thread allocator front of label "TempAlloc".
#include "Runtime/Allocator/BaseAllocator.h"

#include <atomic>
#include <cstdint>

// The calling thread's allocator as last bound, valid while its generation
// equals the key's: one thread-pointer-relative load instead of a library
// call, also for the inline paths of the memory manager's header.
struct ThreadAllocatorMirror
{
    void* allocator;
    uint32_t generation;
};
extern constinit thread_local ThreadAllocatorMirror t_ThreadAllocatorMirror __attribute__((tls_model("initial-exec")));
extern std::atomic<uint32_t> g_ThreadAllocatorKeyGeneration;

// The single front of label "TempAlloc": it serves each request from the
// calling thread's own allocator, found through a thread-local key without
// any lock, and keeps a registry of all of them for the statistics.
template<class Allocator>
class TLSAllocator : public BaseAllocator
{
public:
    static constexpr int kMaxThreadAllocators = 128;

    explicit TLSAllocator(const char* name);
    ~TLSAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* p, size_t size, size_t alignment) override;
    void Deallocate(void* p) override;
    bool TryDeallocate(void* p) override;
    bool Contains(const void* p) const override;
    size_t GetPtrSize(const void* p) const override;
    bool IsActive() const override;

    size_t GetAllocatedBytes() const override;
    size_t GetReservedBytes() const override;
    size_t GetOverheadBytes() const override;
    size_t GetPeakAllocatedBytes() const override { return 0; }
    int GetAllocationCount() const override { return 0; }

    // Binds the thread's allocator (made under label "Manager") to the calling thread.
    void ThreadInitialize(BaseAllocator* threadAllocator) override;
    // Unbinds, destroys and frees the calling thread's allocator.
    void ThreadCleanup() override;
    void FrameMaintenance(bool cleanup) override;

    // The calling thread's allocator, or null.
    Allocator* GetCurrentAllocator() const;
    int GetRegisteredCount() const;

    static int GetInstanceCount();

private:
    Allocator* m_Registry[kMaxThreadAllocators];
};
