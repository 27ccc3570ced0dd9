/*
 * Runs load operations in two stages: a worker thread performs the queued operation of highest
 * priority, and the main thread integrates performed ones in time slices, front first. An
 * operation moves from m_Queue to m_IntegrationQueue before its Perform begins, so integration can
 * overlap the read. m_QueueMutex guards both queues, m_ProgressMutex guards the progress count and
 * the loop-left flag, and the operation's atomic state tells the main thread when Perform has
 * ended. Stop has to drain the integration queue before it joins the thread, which may be waiting
 * for an integration to finish.
 */
#include "Runtime/PreloadManager/PreloadManager.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/BootConfig.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/serialize/PersistentManager.h"

namespace
{
PreloadManager* g_PreloadManager = nullptr;

const char* const kThreadName = "VezozPreload";
constexpr int kDefaultThreadPriority = Thread::kNormalPriority;
constexpr int kWaitForAllPriority = Thread::kHighPriority;
constexpr int kWaitForAllSliceMs = 16;
// Main-thread milliseconds per update for priorities 0 to 4.
constexpr int kTimeSlices[] = {2, 4, 10, 4, 50};
constexpr int kOtherPriorityTimeSlice = 4;
} // namespace

uint64_t GetPreloadTicks()
{
    return (uint64_t)std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Ticks are nanoseconds, so 2,500,000 ticks give 2.5 ms.
double PreloadTicksToMilliseconds(uint64_t ticks) { return (double)ticks / 1.0e6; }

// ---------------------------------------------------------------------------
// PreloadManagerOperation

PreloadManagerOperation::PreloadManagerOperation(MemLabelId label)
    : AsyncOperation(label), m_State(kQueued), m_StartTicks(0), m_TimeSlicedTicks(0), m_PerformTicks(0), m_Priority(0),
      m_Progress(0.0f)
{
}

PreloadManagerOperation::~PreloadManagerOperation() {}

void PreloadManagerOperation::SignalReadyForNextStep()
{
    if (m_Manager)
        m_Manager->SignalProgress();
}

// ---------------------------------------------------------------------------
// PreloadManager

PreloadManager::PreloadManager() : m_Queue(kMemManager), m_IntegrationQueue(kMemManager)
{
    m_Thread.SetName(kThreadName);
    m_Thread.SetPriority(kDefaultThreadPriority);
}

PreloadManager::~PreloadManager() { Stop(); }

// Priority 2 gives 10 ms and 4 gives 50 ms; a value outside the table, such as -1 or 7, gives 4
// ms.
int PreloadManager::TimeSliceForPriority(int priority)
{
    if (priority >= 0 && priority < (int)(sizeof(kTimeSlices) / sizeof(kTimeSlices[0])))
        return kTimeSlices[priority];
    return kOtherPriorityTimeSlice;
}

void PreloadManager::AddToQueue(PreloadManagerOperation* operation)
{
    {
        ScopedMutexLock lock(m_QueueMutex);
        // This is the queue's own reference. UpdatePreloadingSingleStep gives it back after
        // completion, or Stop does for an operation that was not performed.
        operation->Retain();
        operation->m_Manager = this;
        m_Queue.push_back(operation);
        m_OperationCount.fetch_add(1, std::memory_order_release);
    }
    // One signal per operation, so the thread passes its wait once for each one queued.
    m_WorkSemaphore.Signal();
}

bool PreloadManager::IsLoadingOrQueued()
{
    ScopedMutexLock lock(m_QueueMutex);
    return !m_Queue.empty() || !m_IntegrationQueue.empty();
}

void PreloadManager::SetThreadPriority(int priority) { m_Thread.SetPriority(priority); }

void* PreloadManager::ThreadEntry(void* manager)
{
    static_cast<PreloadManager*>(manager)->ThreadLoop();
    return nullptr;
}

void PreloadManager::StartThreadIfNeeded()
{
    if (m_Thread.IsRunning())
        return;
    {
        // The thread is started only once there is work; an empty queue leaves it unstarted.
        ScopedMutexLock lock(m_QueueMutex);
        if (m_Queue.empty())
            return;
    }
    // A thread that left its loop was joined by Stop before it may run again.
    m_Thread.WaitForExit(false);
    {
        std::lock_guard<std::mutex> lock(m_ProgressMutex);
        // Cleared before the new run, because Stop takes a set flag to mean that the thread will
        // pick up nothing more.
        m_LoopLeft = false;
    }
    const uint32_t stackSize =
        BootConfigUnsigned{&GetBootConfigData(), "preload-manager-thread-stack-size", 0}.Get();
    m_Thread.Run(&PreloadManager::ThreadEntry, this, stackSize, 1);
}

void PreloadManager::ThreadLoop()
{
    // Operations may call managed code (script instances of loaded objects).
    ScriptingThreadAttachScope attach;
    for (;;)
    {
        m_WorkSemaphore.WaitForSignal();
        // Tested after the wake-up and before taking work, so on quit the operations still queued
        // stay in m_Queue for Stop to release.
        if (m_Thread.IsQuitSignaled())
            break;
        PerformOneOperation();
        GetMemoryManager().ThreadFrameMaintenance();
    }
    {
        // The flag changes under the mutex that Stop's wait uses, so the change cannot slip in
        // between Stop's test of it and its sleep.
        std::lock_guard<std::mutex> lock(m_ProgressMutex);
        m_LoopLeft = true;
    }
    m_Progressed.notify_all();
}

void PreloadManager::PerformOneOperation()
{
    PreloadManagerOperation* operation = nullptr;
    {
        ScopedMutexLock lock(m_QueueMutex);
        if (m_Queue.empty())
            return;
        // The highest priority; the first queued among equals.
        size_t best = 0;
        // The strict comparison keeps the earliest of equals: with priorities 0, 5, 5 index 1 is
        // taken.
        for (size_t i = 1; i < m_Queue.size(); ++i)
            if (m_Queue[i]->GetPriority() > m_Queue[best]->GetPriority())
                best = i;
        operation = m_Queue[best];
        // Shifting, rather than swapping in the last element, preserves the queueing order that
        // decides between equal priorities.
        for (size_t i = best; i + 1 < m_Queue.size(); ++i)
            m_Queue[i] = m_Queue[i + 1];
        m_Queue.pop_back();
        // Done under the same lock as the removal, so IsLoadingOrQueued cannot find the operation
        // in neither queue and report that loading is over.
        m_IntegrationQueue.push_back(operation);
    }
    operation->m_StartTicks = GetPreloadTicks();
    operation->Perform();
    operation->m_PerformTicks = GetPreloadTicks() - operation->m_StartTicks;
    // Asked before the state is published, since the operation may no longer exist afterwards. The
    // perform time is also written before the store, so the main thread reads a finished value.
    const bool canPerformWhileIntegrating = operation->CanPerformWhileIntegrating();
    operation->m_State.store(PreloadManagerOperation::kPerformed, std::memory_order_seq_cst);
    SignalProgress();
    // The operation may be finished and freed by the main thread from here on.
    if (!canPerformWhileIntegrating)
        m_IntegrationDoneSemaphore.WaitForSignal();
}

bool PreloadManager::UpdatePreloadingSingleStep(int flags, int timeSliceMs)
{
    if (!(flags & kPreloadStepStopping))
        StartThreadIfNeeded();

    PreloadManagerOperation* operation = nullptr;
    {
        ScopedMutexLock lock(m_QueueMutex);
        if (m_IntegrationQueue.empty())
            return false;
        operation = m_IntegrationQueue[0];
    }
    // Read before the slice on purpose. If Perform ends during the slice, it may have queued more
    // objects after the slice found its queues empty; the older state then forces another step,
    // which picks them up.
    const int state = operation->m_State.load(std::memory_order_seq_cst);
    const uint64_t sliceStart = GetPreloadTicks();
    const bool finished = operation->IntegrateTimeSliced(timeSliceMs);
    operation->m_TimeSlicedTicks += GetPreloadTicks() - sliceStart;
    if (!finished)
        return false;
    if (state != PreloadManagerOperation::kPerformed)
        return false;
    // An operation that does not allow activation stays at the front and holds back those behind
    // it, except while stopping or waiting for all, where holding it would keep the loop from
    // ending.
    if (!(flags & (kPreloadStepStopping | kPreloadStepWaitForAll)) && !operation->GetAllowSceneActivation())
        return false;

    {
        ScopedMutexLock lock(m_QueueMutex);
        // Index 0 is still this operation although the lock was released in between: the worker
        // only appends to this queue.
        for (size_t i = 0; i + 1 < m_IntegrationQueue.size(); ++i)
            m_IntegrationQueue[i] = m_IntegrationQueue[i + 1];
        m_IntegrationQueue.pop_back();
        m_OperationCount.fetch_sub(1, std::memory_order_release);
    }
    const uint64_t integrateStart = GetPreloadTicks();
    operation->IntegrateMainThread();
    const uint64_t integrateTicks = GetPreloadTicks() - integrateStart;
    // Lets PerformOneOperation go on to the next operation. The condition has to match the one the
    // thread waits on, or the semaphore would be left with a signal too many or too few.
    if (!operation->CanPerformWhileIntegrating())
        m_IntegrationDoneSemaphore.Signal();
    operation->ReportLoadTimes(PreloadTicksToMilliseconds(operation->m_PerformTicks),
                               PreloadTicksToMilliseconds(integrateTicks),
                               PreloadTicksToMilliseconds(operation->m_TimeSlicedTicks),
                               PreloadTicksToMilliseconds(GetPreloadTicks() - operation->m_StartTicks));
    // The done state is stored before the completion, so a coroutine or handler run from it
    // already sees the operation in its final state.
    operation->m_State.store(PreloadManagerOperation::kDone, std::memory_order_seq_cst);
    operation->InvokeCompletion();
    // Gives back the queue's reference, which may destroy the operation; nothing may touch it
    // after this.
    operation->Release();
    return true;
}

void PreloadManager::UpdatePreloading()
{
    // With both queues empty the frame's step finds nothing to integrate and
    // no thread to start. An operation queued meanwhile waits for the next
    // frame, as it would behind the lock.
    if (m_OperationCount.load(std::memory_order_acquire) == 0)
        return;
    bool mustComplete = false;
    {
        ScopedMutexLock lock(m_QueueMutex);
        // One such operation in either queue turns this frame's update into a full wait, which
        // finishes all the others too.
        for (PreloadManagerOperation* operation : m_Queue)
            mustComplete |= operation->MustCompleteNextFrame();
        for (PreloadManagerOperation* operation : m_IntegrationQueue)
            mustComplete |= operation->MustCompleteNextFrame();
    }
    if (mustComplete)
    {
        WaitForAllAsyncOperationsToComplete();
        return;
    }
    const int budget = TimeSliceForPriority(GetThreadPriority());
    const uint64_t start = GetPreloadTicks();
    for (;;)
    {
        // Elapsed time is cut to whole milliseconds: with a budget of 10 and 3.7 ms spent, the
        // next step gets 7. The loop goes on only after a step that finished an operation.
        const int elapsed = (int)(PreloadTicksToMilliseconds(GetPreloadTicks() - start));
        const int remaining = budget - elapsed;
        if (remaining <= 0 || !UpdatePreloadingSingleStep(0, remaining))
            break;
    }
}

void PreloadManager::SignalProgress()
{
    {
        // Counting under the mutex lets a waiter compare with a value it took earlier, so progress
        // made before it sleeps is not lost.
        std::lock_guard<std::mutex> lock(m_ProgressMutex);
        ++m_ProgressCount;
    }
    m_Progressed.notify_all();
}

void PreloadManager::WaitForAllAsyncOperationsToComplete()
{
    // The thread runs at raised priority while the main thread is blocked on it, and the previous
    // priority is restored at the end.
    const int previous = GetThreadPriority();
    SetThreadPriority(kWaitForAllPriority);
    while (IsLoadingOrQueued())
    {
        uint64_t progress;
        {
            std::lock_guard<std::mutex> lock(m_ProgressMutex);
            progress = m_ProgressCount;
        }
        // An operation finished: the next may be ready at once.
        if (UpdatePreloadingSingleStep(kPreloadStepWaitForAll, kWaitForAllSliceMs))
            continue;
        // The pause of 11 ms, cut short when the thread performs an
        // operation or the step's operation is ready for its next step (a
        // scene's activation held back one poll): a first scene's load then
        // waits for its work, not for the pauses between polls. A change
        // during the step ends the pause before it begins.
        std::unique_lock<std::mutex> lock(m_ProgressMutex);
        if (!m_Progressed.wait_for(lock, std::chrono::milliseconds(11),
                                   [&] { return m_ProgressCount != progress; }))
            ++m_FullPauseCount;
    }
    SetThreadPriority(previous);
}

void PreloadManager::Stop()
{
    // Quit is set before the semaphore is signalled, because the thread tests for it only after
    // waking.
    m_Thread.SignalQuit();
    m_WorkSemaphore.Signal();
    for (;;)
    {
        bool integrating;
        {
            ScopedMutexLock lock(m_QueueMutex);
            integrating = !m_IntegrationQueue.empty();
        }
        bool loopLeft;
        {
            std::lock_guard<std::mutex> lock(m_ProgressMutex);
            loopLeft = m_LoopLeft;
        }
        // A thread that has left its loop takes nothing more: what it took
        // is in the integration queue, and joining it below cannot wait on
        // an operation.
        if ((loopLeft || !m_Thread.IsRunning()) && !integrating)
            break;
        // The stopping flag keeps the step from starting a thread again and overrides held
        // activation; the slice is in effect unlimited.
        UpdatePreloadingSingleStep(kPreloadStepStopping, INT_MAX);
        // The pause of 10 ms ends once the thread has left its loop: a thread
        // with nothing to do leaves at once on the signal, and every quit
        // would otherwise wait out the whole pause.
        std::unique_lock<std::mutex> lock(m_ProgressMutex);
        m_Progressed.wait_for(lock, std::chrono::milliseconds(10), [&] { return m_LoopLeft || !m_Thread.IsRunning(); });
    }
    m_Thread.WaitForExit(false);
    // Drops the signals left over from operations that were never taken, which would otherwise
    // wake a later thread for nothing.
    m_WorkSemaphore.Reset();
    ScopedMutexLock lock(m_QueueMutex);
    // What remains was never performed: it is released without integration or a completion call.
    for (PreloadManagerOperation* operation : m_Queue)
    {
        operation->CancelCoroutineCallback();
        operation->Release();
    }
    // Subtracted before the clear, while the size still tells how many operations are dropped.
    m_OperationCount.fetch_sub(m_Queue.size(), std::memory_order_release);
    m_Queue.clear();
}

PreloadManager& GetPreloadManager()
{
    if (!g_PreloadManager)
    {
        void* memory = AllocateWithLabel(sizeof(PreloadManager), kMemManager, alignof(PreloadManager));
        g_PreloadManager = new (memory) PreloadManager();
    }
    return *g_PreloadManager;
}

PreloadManager* GetPreloadManagerIfExists() { return g_PreloadManager; }

void DestroyPreloadManager()
{
    if (!g_PreloadManager)
        return;
    // The global stays set during Stop, so code called from a completion gets this manager from
    // GetPreloadManager and does not create a second one.
    g_PreloadManager->Stop();
    g_PreloadManager->~PreloadManager();
    FreeWithLabel(g_PreloadManager, kMemManager);
    g_PreloadManager = nullptr;
}

// Reorders the list in place: scripts first, then the rest, each group by its key in the
// persistent manager. A texture with the lowest key still comes after two scripts, and with
// scriptsOnly it is dropped.
void SortPreloadAssets(dynamic_array<int32_t>& instanceIDs, bool scriptsOnly)
{
    struct Entry
    {
        bool script;
        PersistentObjectKey key;
        int32_t id;
    };
    const size_t count = instanceIDs.size();
    dynamic_array<const RuntimeTypeRecord*> types(count, nullptr, kMemTempAlloc);
    dynamic_array<PersistentObjectKey> keys(count, PersistentObjectKey(), kMemTempAlloc);
    GetPersistentManager().GetEngineTypesForInstanceIDs(instanceIDs.data(), count, types.data(), keys.data());
    // Without a type registry or the script type nothing counts as a script, so scriptsOnly then
    // leaves an empty list.
    const RuntimeTypeRecord* monoScript = HasTypeRegistry() ? GetTypeRegistry().FindTypeByName("MonoScript") : nullptr;
    dynamic_array<Entry> entries(kMemTempAlloc);
    for (size_t i = 0; i < count; ++i)
    {
        const bool script = monoScript && types[i] && types[i]->IsDerivedFrom(monoScript);
        if (scriptsOnly && !script)
            continue;
        entries.push_back(Entry{script, keys[i], instanceIDs[i]});
    }
    // The stable sort keeps entries with equal keys in their incoming order.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.script != b.script)
            return a.script;
        return a.key < b.key;
    });
    instanceIDs.clear();
    for (const Entry& entry : entries)
        instanceIDs.push_back(entry.id);
}
