#pragma once
// A counting semaphore.
#include <atomic>
#include <cstdint>
#include <semaphore.h>

// Counting semaphore without time-outs; starts with count 0.
class Semaphore
{
public:
    Semaphore() { Create(); }
    ~Semaphore() { Destroy(); }

    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    void Create();
    void Destroy();
    // Releases the semaphore and makes a fresh one with count 0.
    void Reset();
    void WaitForSignal();
    void Signal(int count = 1);

private:
    sem_t m_Semaphore;
    bool m_Created = false;
};

// A semaphore whose count never exceeds its cap, so a burst of signals cannot
// release more waiters later than the cap allows. A negative count -k means k
// threads wait.
class CappedSemaphore
{
public:
    explicit CappedSemaphore(int64_t cap) : m_Count(0), m_Cap(cap) {}

    void Signal(int32_t n = 1);
    void Wait();

    int32_t GetCount() const { return m_Count.load(std::memory_order_acquire); }

private:
    std::atomic<int32_t> m_Count;
    int64_t m_Cap;
    Semaphore m_Semaphore;
};
