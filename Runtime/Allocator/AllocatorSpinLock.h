#pragma once
// The spin lock of the heap allocators' short critical sections.
#include <atomic>
#include <cstdint>
#include <sched.h>

// The short critical sections of the heap allocators: a test-and-set word on
// its own cache line that yields the processor after a hundred failed looks.
struct alignas(64) AllocatorSpinLock
{
    std::atomic<uint32_t> word{0};

    void Lock()
    {
        int spins = 0;
        while (word.exchange(1, std::memory_order_acquire) != 0)
        {
            while (word.load(std::memory_order_relaxed) != 0)
            {
#if defined(__x86_64__) || defined(__i386__)
                __builtin_ia32_pause();
#endif
                if (++spins == 100)
                {
                    spins = 0;
                    sched_yield();
                }
            }
        }
    }
    void Unlock() { word.store(0, std::memory_order_release); }
};

struct AllocatorSpinLockGuard
{
    explicit AllocatorSpinLockGuard(AllocatorSpinLock& lock) : m_Lock(lock) { m_Lock.Lock(); }
    ~AllocatorSpinLockGuard() { m_Lock.Unlock(); }
    AllocatorSpinLockGuard(const AllocatorSpinLockGuard&) = delete;
    AllocatorSpinLockGuard& operator=(const AllocatorSpinLockGuard&) = delete;
    AllocatorSpinLock& m_Lock;
};
