#pragma once
// What a thread can ask and do about itself.
#include <pthread.h>
#include <time.h>

typedef pthread_t ThreadId;

// Utilities that act on the calling thread.
namespace CurrentThread
{
    ThreadId GetID();
    // True on the thread recorded as the main thread (the thread that loaded the
    // engine, unless start-up records another one with SetAsMainThread).
    bool IsMainThread();
    // Records the calling thread as the main thread; start-up calls it before it
    // starts any other engine thread.
    void SetAsMainThread();
    // Sleeps for the whole seconds (rounded toward minus infinity) plus the
    // fraction truncated to microseconds; negative times are rejected by the system.
    void Sleep(double seconds);
    void Yield();

    // The interval Sleep asks the system for (microseconds in tv_nsec / 1000).
    timespec SleepInterval(double seconds);
}
