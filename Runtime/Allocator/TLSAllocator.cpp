/*
 * Forwards allocation calls to the calling thread's own allocator, found through one process-wide
 * pthread key and a faster thread-local mirror of it. ThreadInitialize binds an allocator and
 * enters it in the registry that the statistics sum over; ThreadCleanup unbinds, unregisters and
 * destroys it. A generation number tells whether a mirror still matches the key, so recreating the
 * key invalidates the mirrors of all threads at once.
 */
#include "Runtime/Allocator/TLSAllocator.h"

#include <atomic>
#include <new>
#include <pthread.h>

#include "Runtime/Allocator/AllocatorMessages.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/RuntimeInitialize.h"

namespace
{
// Created at process start, before any thread can have a scratch stack. The
// final clean-up pass makes a fresh key, so that no thread is left bound to a
// stack allocator of the run that ended.
struct ThreadAllocatorKey
{
    pthread_key_t key;
    InitCleanupNode node;
    ThreadAllocatorKey()
    {
        // With no key destructor, a thread's exit does not free its allocator; ThreadCleanup has
        // to be called on that thread.
        pthread_key_create(&key, nullptr);
        RegisterInitCleanupNode(&node, nullptr, &Recreate, kInitOrderThreadLocalKey, this);
    }
    ~ThreadAllocatorKey()
    {
        UnregisterInitCleanupNode(&node);
        pthread_key_delete(key);
    }
    // The new key reads null in each thread, and the raised generation sends readers from their
    // old mirrors to that key.
    static void Recreate(void* userData)
    {
        auto* self = static_cast<ThreadAllocatorKey*>(userData);
        pthread_key_delete(self->key);
        pthread_key_create(&self->key, nullptr);
        g_ThreadAllocatorKeyGeneration.fetch_add(1, std::memory_order_relaxed);
    }
};
}

// Generation 0 never matches the counter's starting value of 1, so a thread that has bound nothing
// asks the key and gets null.
constinit thread_local ThreadAllocatorMirror t_ThreadAllocatorMirror __attribute__((tls_model("initial-exec"))) = {nullptr, 0};
std::atomic<uint32_t> g_ThreadAllocatorKeyGeneration{1};

namespace
{
ThreadAllocatorKey s_ThreadAllocatorKey;

// Key and mirror are written together, so both give the same answer while the generations match.
void BindThreadAllocator(void* allocator)
{
    pthread_setspecific(s_ThreadAllocatorKey.key, allocator);
    t_ThreadAllocatorMirror.allocator = allocator;
    t_ThreadAllocatorMirror.generation = g_ThreadAllocatorKeyGeneration.load(std::memory_order_relaxed);
}
Mutex s_RegistryMutex;
int s_InstanceCount = 0;
}

template<class Allocator>
TLSAllocator<Allocator>::TLSAllocator(const char* name)
    : BaseAllocator(name)
{
    // The key is shared by the whole process, so two instances would see the same binding on a
    // thread. The report does not stop the construction.
    if (s_InstanceCount != 0)
        ReportAllocatorMessage("Only one instance of the TLS allocator is allowed because of TLS implementation",
                               kAllocatorMessageError);
    ++s_InstanceCount;
    for (Allocator*& slot : m_Registry)
        slot = nullptr;
}

template<class Allocator>
TLSAllocator<Allocator>::~TLSAllocator()
{
    {
        ScopedMutexLock lock(s_RegistryMutex);
        for (Allocator*& slot : m_Registry)
        {
            if (!slot)
                continue;
            // Only the calling thread's binding can be cleared from here, so other threads must
            // have stopped using their allocators by now.
            if (pthread_getspecific(s_ThreadAllocatorKey.key) == slot)
                BindThreadAllocator(nullptr);
            slot->~Allocator();
            FreeWithLabel(slot, kMemManager);
            slot = nullptr;
        }
    }
    --s_InstanceCount;
}

template<class Allocator>
int TLSAllocator<Allocator>::GetInstanceCount()
{
    return s_InstanceCount;
}

template<class Allocator>
Allocator* TLSAllocator<Allocator>::GetCurrentAllocator() const
{
    const ThreadAllocatorMirror& mirror = t_ThreadAllocatorMirror;
    // A thread bound at generation 1 uses its mirror until Recreate raises the counter to 2; from
    // then on the key is asked, until the thread binds again.
    if (mirror.generation == g_ThreadAllocatorKeyGeneration.load(std::memory_order_relaxed))
        return static_cast<Allocator*>(mirror.allocator);
    return static_cast<Allocator*>(pthread_getspecific(s_ThreadAllocatorKey.key));
}

template<class Allocator>
void* TLSAllocator<Allocator>::Allocate(size_t size, size_t alignment)
{
    Allocator* a = GetCurrentAllocator();
    // There is no fallback at this level: a thread with no allocator bound gets null.
    return a ? a->Allocate(size, alignment) : nullptr;
}

template<class Allocator>
void* TLSAllocator<Allocator>::Reallocate(void* p, size_t size, size_t alignment)
{
    Allocator* a = GetCurrentAllocator();
    return a ? a->Reallocate(p, size, alignment) : nullptr;
}

template<class Allocator>
void TLSAllocator<Allocator>::Deallocate(void* p)
{
    if (Allocator* a = GetCurrentAllocator())
        a->Deallocate(p);
}

template<class Allocator>
bool TLSAllocator<Allocator>::TryDeallocate(void* p)
{
    Allocator* a = GetCurrentAllocator();
    // False means that no allocator is bound here and p was left alone.
    return a ? a->TryDeallocate(p) : false;
}

template<class Allocator>
bool TLSAllocator<Allocator>::Contains(const void* p) const
{
    // Only the calling thread's allocator is asked; the registry is not searched for another
    // thread's.
    Allocator* a = GetCurrentAllocator();
    return a ? a->Contains(p) : false;
}

template<class Allocator>
size_t TLSAllocator<Allocator>::GetPtrSize(const void* p) const
{
    Allocator* a = GetCurrentAllocator();
    return a ? a->GetPtrSize(p) : 0;
}

template<class Allocator>
bool TLSAllocator<Allocator>::IsActive() const
{
    return GetCurrentAllocator() != nullptr;
}

// The sums read the registry without the mutex: statistics may be a little stale.
template<class Allocator>
size_t TLSAllocator<Allocator>::GetAllocatedBytes() const
{
    size_t sum = 0;
    for (Allocator* a : m_Registry)
        if (a)
            sum += a->GetAllocatedBytes();
    return sum;
}

template<class Allocator>
size_t TLSAllocator<Allocator>::GetReservedBytes() const
{
    size_t sum = 0;
    for (Allocator* a : m_Registry)
        if (a)
            sum += a->GetReservedBytes();
    return sum;
}

template<class Allocator>
size_t TLSAllocator<Allocator>::GetOverheadBytes() const
{
    size_t sum = 0;
    for (Allocator* a : m_Registry)
        if (a)
            sum += a->GetOverheadBytes();
    return sum;
}

template<class Allocator>
int TLSAllocator<Allocator>::GetRegisteredCount() const
{
    ScopedMutexLock lock(s_RegistryMutex);
    int count = 0;
    for (Allocator* a : m_Registry)
        count += a != nullptr;
    return count;
}

// Must run on the thread that will use the allocator, as the binding is per thread. It takes
// ownership: the object has to be an Allocator built in memory from kMemManager, because clean-up
// calls its destructor and frees it under that label.
template<class Allocator>
void TLSAllocator<Allocator>::ThreadInitialize(BaseAllocator* threadAllocator)
{
    Allocator* a = static_cast<Allocator*>(threadAllocator);
    BindThreadAllocator(a);
    ScopedMutexLock lock(s_RegistryMutex);
    for (Allocator*& slot : m_Registry)
    {
        if (!slot)
        {
            slot = a;
            return;
        }
    }
    // Past 128 live threads the allocator works but the statistics miss it.
}

template<class Allocator>
void TLSAllocator<Allocator>::ThreadCleanup()
{
    Allocator* a = GetCurrentAllocator();
    if (!a)
        return;
    // Unbound first, so that no later call on this thread reaches the allocator while it is being
    // destroyed.
    BindThreadAllocator(nullptr);
    {
        ScopedMutexLock lock(s_RegistryMutex);
        // Once its slot is cleared, the destructor of TLSAllocator cannot destroy it a second
        // time.
        for (Allocator*& slot : m_Registry)
            if (slot == a)
                slot = nullptr;
    }
    a->~Allocator();
    FreeWithLabel(a, kMemManager);
}

template<class Allocator>
void TLSAllocator<Allocator>::FrameMaintenance(bool cleanup)
{
    if (Allocator* a = GetCurrentAllocator())
        a->FrameMaintenance(cleanup);
}

// The member bodies are in this source file, so another allocator type would need its own
// instantiation here.
template class TLSAllocator<StackAllocator>;
