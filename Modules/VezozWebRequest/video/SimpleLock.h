#pragma once

// A lock of one counter and a semaphore: uncontended lock and unlock are one
// atomic each; a holder that finds another counted waits on the semaphore.

#include <atomic>
#include <cstdint>

#include "Runtime/Threads/Semaphore.h"

class SimpleLock
{
public:
    SimpleLock() = default;
    SimpleLock(const SimpleLock&) = delete;
    SimpleLock& operator=(const SimpleLock&) = delete;

    void Lock()
    {
        if (m_Count.fetch_add(1, std::memory_order_acquire) >= 1)
            m_Semaphore.WaitForSignal();
    }
    void Unlock()
    {
        if (m_Count.fetch_sub(1, std::memory_order_release) > 1)
            m_Semaphore.Signal();
    }

private:
    std::atomic<int32_t> m_Count{0};
    Semaphore m_Semaphore;
};

class SimpleLockScope
{
public:
    explicit SimpleLockScope(SimpleLock& lock) : m_Lock(lock) { m_Lock.Lock(); }
    ~SimpleLockScope() { m_Lock.Unlock(); }
    SimpleLockScope(const SimpleLockScope&) = delete;
    SimpleLockScope& operator=(const SimpleLockScope&) = delete;

private:
    SimpleLock& m_Lock;
};
