#include "Runtime/Threads/CurrentThread.h"

#include <atomic>
#include <cmath>
#include <sched.h>

namespace
{
    std::atomic<pthread_t> s_MainThread;

    // The shared library is loaded on the process's main thread, before any engine
    // thread exists; recording it this early keeps IsMainThread right for the
    // allocators that static initialisers already use.
    __attribute__((constructor(101))) void RecordMainThreadAtLoad()
    {
        s_MainThread.store(pthread_self(), std::memory_order_release);
    }
}

namespace CurrentThread
{
    ThreadId GetID()
    {
        return pthread_self();
    }

    bool IsMainThread()
    {
        return pthread_equal(pthread_self(), s_MainThread.load(std::memory_order_acquire)) != 0;
    }

    void SetAsMainThread()
    {
        s_MainThread.store(pthread_self(), std::memory_order_release);
    }

    timespec SleepInterval(double seconds)
    {
        const double whole = std::floor(seconds);
        const long micros = static_cast<long>((seconds - whole) * 1000000.0);
        timespec ts;
        ts.tv_sec = static_cast<time_t>(whole);
        ts.tv_nsec = micros * 1000;
        return ts;
    }

    void Sleep(double seconds)
    {
        timespec ts = SleepInterval(seconds);
        nanosleep(&ts, nullptr);
    }

    void Yield()
    {
        sched_yield();
    }
}
