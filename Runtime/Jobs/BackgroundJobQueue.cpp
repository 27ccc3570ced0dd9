/*
 * Owns a job queue whose workers run at the lowest priority, and a list that carries calls from
 * any thread to the main thread. Enqueue takes a node from a pool, fills its record and queues it;
 * ExecuteMainThreadJobs runs the call and returns the node to the pool. One global instance is
 * made and destroyed by the functions at the end.
 */
#include "Runtime/Jobs/BackgroundJobQueue.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/AtomicStack.h"
#include "Runtime/Threads/Thread.h"

#include <new>

namespace
{
    BackgroundJobQueue* s_BackgroundQueue = nullptr;
}

BackgroundJobQueue::BackgroundJobQueue(int idleLimit)
    : m_Queue(nullptr)
    , m_MainThreadCalls(nullptr)
    , m_NodePool(nullptr)
    , m_Label(kMemThread)
{
    void* memory = AllocateWithLabel(sizeof(JobQueue), kMemJobScheduler, 16);
    m_Queue = new (memory) JobQueue(kWorkerCount, kWorkerScratchBlockSize, -1, "Background Job", "Worker", idleLimit);
    for (int i = 0; i < kWorkerCount; ++i)
        m_Queue->GetWorkerThreads()[i].SetPriority(Thread::kLowestPriority);
    m_MainThreadCalls = CreateAtomicQueue(m_Label);
    m_NodePool = CreateAtomicStack();
}

BackgroundJobQueue::~BackgroundJobQueue()
{
    // The workers stop first, since a job still running may call Enqueue and needs the list and
    // the pool.
    m_Queue->Shutdown(JobQueue::kQuitWhenIdle);
    m_Queue->~JobQueue();
    FreeWithLabel(m_Queue, kMemJobScheduler);
    m_Queue = nullptr;

    // Calls not yet run move to the pool, so the loop below frees each node and its record in one
    // place.
    while (AtomicNode* node = m_MainThreadCalls->Dequeue())
        m_NodePool->Push(node);
    while (AtomicNode* node = m_NodePool->Pop())
    {
        FreeWithLabel(node->data[0], m_Label);
        FreeWithLabel(node, m_Label);
    }
    DestroyAtomicQueue(m_MainThreadCalls, m_Label);
    DestroyAtomicStack(m_NodePool);
}

JobFence BackgroundJobQueue::ScheduleJobDepends(JobFunc* function, void* userData, const JobFence& dependsOn, int flags)
{
    // Only the immediate bit of the caller's flags gets through.
    return m_Queue->ScheduleJob(function, userData, dependsOn, (flags & kJobScheduleImmediate) | kJobNoDefaultDependency);
}

void BackgroundJobQueue::Enqueue(JobFunc* function, void* userData)
{
    AtomicNode* node = m_NodePool->Pop();
    // A node and its record stay paired until the destructor, so memory is allocated only when the
    // pool is empty.
    if (node == nullptr)
    {
        void* nodeMemory = AllocateWithLabel(sizeof(AtomicNode), m_Label, 16);
        void* recordMemory = AllocateWithLabel(sizeof(MainThreadCall), m_Label, 16);
        node = new (nodeMemory) AtomicNode();
        node->data[0] = new (recordMemory) MainThreadCall();
    }
    MainThreadCall* call = static_cast<MainThreadCall*>(__atomic_load_n(&node->data[0], __ATOMIC_RELAXED));
    call->function = function;
    call->userData = userData;
    m_MainThreadCalls->Enqueue(node);
}

void BackgroundJobQueue::ExecuteMainThreadJobs()
{
    while (AtomicNode* node = m_MainThreadCalls->Dequeue())
    {
        MainThreadCall* call = static_cast<MainThreadCall*>(__atomic_load_n(&node->data[0], __ATOMIC_RELAXED));
        // The call comes before the push, because a pooled node can be refilled by another thread
        // at once. A call posted from inside this one runs in the same pass.
        call->function(call->userData);
        m_NodePool->Push(node);
    }
}

BackgroundJobQueue* GetBackgroundJobQueue()
{
    return s_BackgroundQueue;
}

void CreateBackgroundJobQueue(int idleLimit)
{
    // With a queue already in place, a second call changes nothing and its idleLimit is ignored.
    if (s_BackgroundQueue != nullptr)
        return;
    void* memory = AllocateWithLabel(sizeof(BackgroundJobQueue), kMemThread, 16);
    s_BackgroundQueue = new (memory) BackgroundJobQueue(idleLimit);
}

void DestroyBackgroundJobQueue()
{
    if (s_BackgroundQueue == nullptr)
        return;
    // The pointer is cleared only afterwards, so jobs finishing during the shutdown still get the
    // queue from GetBackgroundJobQueue.
    s_BackgroundQueue->~BackgroundJobQueue();
    FreeWithLabel(s_BackgroundQueue, kMemThread);
    s_BackgroundQueue = nullptr;
}
