/*
 * Both locks keep their state in one atomic word. ReadWriteLock blocks on semaphores: the
 * releasing thread first moves the waiters' counts in the word, then signals, so a woken thread
 * owns the lock without touching the word again. ReadWriteSpinLock retries its exchange and yields
 * now and then.
 */
#include "Runtime/Threads/ReadWriteLock.h"

#include "Runtime/Threads/CurrentThread.h"

namespace
{
    constexpr uint64_t kOneActiveReader = uint64_t(1) << ReadWriteLock::kActiveReadersShift;
    constexpr uint64_t kOneWaitingReader = uint64_t(1) << ReadWriteLock::kWaitingReadersShift;
    constexpr uint64_t kOneWriter = uint64_t(1) << ReadWriteLock::kWritersShift;
    constexpr int kSpinsBeforeYield = 100;
}

void ReadWriteLock::ReadLock()
{
    uint64_t old = m_State.load(std::memory_order_relaxed);
    uint64_t next;
    do
    {
        next = Writers(old) == 0 ? old + kOneActiveReader : old + kOneWaitingReader;
    }
    while (!m_State.compare_exchange_weak(old, next, std::memory_order_acq_rel, std::memory_order_relaxed));

    // After the exchange old is the value replaced, so this test agrees with the branch that chose
    // the count.
    if (Writers(old) != 0)
        m_ReadSemaphore.WaitForSignal();
}

void ReadWriteLock::ReadUnlock()
{
    // Acquire as well: the last reader wakes the writer through the semaphore and
    // must pass on what the readers before it saw, not only its own reads.
    const uint64_t old = m_State.fetch_sub(kOneActiveReader, std::memory_order_acq_rel);
    // Only the last active reader hands over, and only one writer is woken.
    if (ActiveReaders(old) == 1 && Writers(old) != 0)
        m_WriteSemaphore.Signal();
}

void ReadWriteLock::WriteLock()
{
    const uint64_t old = m_State.fetch_add(kOneWriter, std::memory_order_acq_rel);
    if (ActiveReaders(old) != 0 || Writers(old) != 0)
        m_WriteSemaphore.WaitForSignal();
}

void ReadWriteLock::WriteUnlock()
{
    uint64_t old = m_State.load(std::memory_order_relaxed);
    uint64_t next;
    uint64_t released;
    do
    {
        next = old - kOneWriter;
        released = WaitingReaders(old);
        if (released != 0)
        {
            next &= ~(kFieldMask << kWaitingReadersShift);
            // Waiting readers become active in the same exchange that removes the writer. With two
            // writers and three waiting readers, the word becomes one writer and three active
            // readers; the last of those readers then wakes the writer.
            next += released * kOneActiveReader;
        }
    }
    while (!m_State.compare_exchange_weak(old, next, std::memory_order_acq_rel, std::memory_order_relaxed));

    if (released != 0)
        m_ReadSemaphore.Signal(static_cast<int>(released));
    else if (Writers(next) != 0)
        m_WriteSemaphore.Signal();
}

void ReadWriteSpinLock::ReadLock()
{
    uint64_t expected = 0;
    int attempts = 0;
    for (;;)
    {
        // A failed exchange leaves the found word in expected: a reader count of 2 is retried as 2
        // to 3, but the writer value must not be counted up, so the next try assumes a free lock.
        if (expected == kWriterValue)
            expected = 0;
        if (m_Word.compare_exchange_weak(expected, expected + 1, std::memory_order_acquire, std::memory_order_relaxed))
            return;
        if (expected == kWriterValue && ++attempts % kSpinsBeforeYield == 0)
            CurrentThread::Yield();
    }
}

void ReadWriteSpinLock::WriteLock()
{
    int attempts = 0;
    for (;;)
    {
        // Only a free word will do, so expected is reset after each failure.
        uint64_t expected = 0;
        if (m_Word.compare_exchange_weak(expected, kWriterValue, std::memory_order_acquire, std::memory_order_relaxed))
            return;
        if (++attempts % kSpinsBeforeYield == 0)
            CurrentThread::Yield();
    }
}
