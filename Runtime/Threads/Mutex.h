#pragma once
// The engine's recursive mutex and its scoped lock.
#include <pthread.h>

// Recursive mutex: the owning thread may lock again and must unlock as often.
class Mutex
{
public:
    Mutex();
    ~Mutex();

    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void Lock();
    void Unlock();
    // True when the lock could be taken at once (also when the caller already holds it).
    bool TryLock();
    // Waits until no other thread holds the lock.
    void BlockUntilUnlocked();

private:
    pthread_mutex_t m_Mutex;
};

class ScopedMutexLock
{
public:
    explicit ScopedMutexLock(Mutex& mutex) : m_Mutex(&mutex) { m_Mutex->Lock(); }
    ~ScopedMutexLock() { m_Mutex->Unlock(); }

    ScopedMutexLock(const ScopedMutexLock&) = delete;
    ScopedMutexLock& operator=(const ScopedMutexLock&) = delete;

private:
    Mutex* m_Mutex;
};
