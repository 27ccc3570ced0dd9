#include "Runtime/Threads/Semaphore.h"

#include <algorithm>
#include <cerrno>
#include <climits>

void Semaphore::Create()
{
    if (m_Created)
        return;
    sem_init(&m_Semaphore, 0, 0);
    m_Created = true;
}

void Semaphore::Destroy()
{
    if (!m_Created)
        return;
    sem_destroy(&m_Semaphore);
    m_Created = false;
}

void Semaphore::Reset()
{
    Destroy();
    Create();
}

void Semaphore::WaitForSignal()
{
    while (sem_wait(&m_Semaphore) != 0 && errno == EINTR)
    {
    }
}

void Semaphore::Signal(int count)
{
    for (int i = 0; i < count; ++i)
        sem_post(&m_Semaphore);
}

void CappedSemaphore::Signal(int32_t n)
{
    // Sequentially consistent read-modify-writes stand for the full barriers
    // around the count (a fence would be invisible to the race detector).
    int32_t c = m_Count.load(std::memory_order_seq_cst);
    int32_t next;
    do
    {
        next = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(c) + n, m_Cap));
        if (next == c)
            return;
    }
    while (!m_Count.compare_exchange_weak(c, next, std::memory_order_seq_cst, std::memory_order_seq_cst));

    const int32_t released = std::max(0, -c) - std::max(0, -next);
    if (released > 0)
        m_Semaphore.Signal(released);
}

void CappedSemaphore::Wait()
{
    int32_t c = m_Count.load(std::memory_order_seq_cst);
    for (;;)
    {
        // The count can go no lower; waiting would never be answered.
        if (c == INT32_MIN + 1)
            return;
        if (m_Count.compare_exchange_weak(c, c - 1, std::memory_order_seq_cst, std::memory_order_seq_cst))
            break;
    }
    if (c <= 0)
        m_Semaphore.WaitForSignal();
}
