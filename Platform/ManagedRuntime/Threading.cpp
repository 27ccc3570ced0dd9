/*
 * Implements an event that holds threads back until it is set, using a flag under a mutex with a
 * condition variable, along with thread ids and sleeping.
 */
#include "Platform/ManagedRuntime/Threading.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace mrt {

bool ManualResetEvent::Set()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Set = true;
    }
    // Wakes every waiter, as the flag stays set until Reset; the lock is already released, so they
    // need not queue behind this thread.
    m_Changed.notify_all();
    return true;
}

bool ManualResetEvent::Reset()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Set = false;
    return true;
}

bool ManualResetEvent::WaitOne()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    // The flag is tested again after each wake, so a spurious wake, or a Reset that gets in first,
    // sends the thread back to waiting.
    m_Changed.wait(lock, [this] { return m_Set; });
    return true;
}

bool ManualResetEvent::IsSet() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Set;
}

namespace Thread {

int32_t ManagedThreadId()
{
    static std::atomic<int32_t> s_Next{1};
    // Runs once per thread, on its first call; the atomic counter keeps two new threads from
    // getting the same id.
    thread_local const int32_t id = s_Next.fetch_add(1);
    return id;
}

void Sleep(int32_t milliseconds)
{
    // A negative time is treated as 0, so it never means an endless wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds < 0 ? 0 : milliseconds));
}

} // namespace Thread

} // namespace mrt
