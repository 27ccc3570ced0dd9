/*
 * Reads file ranges into a shared ring of staging memory and gives them to upload callbacks that
 * run with the graphics device in time slices. A command goes from m_Incoming through Pump and
 * TryStart to a read, then through ReadDone and an optional post-processing wait into m_Ready,
 * where ProcessUploads picks it up. Raising completionCounter is what ends a handle's wait.
 * Commands and queue nodes are pooled, and m_InFlight counts the commands being read or
 * post-processed. The ring and the read slots have a mutex each, and the two are never held
 * together.
 */
#include "Runtime/Graphics/AsyncUploadManager.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/Mesh/MeshAsyncUpload.h"
#include "Runtime/Graphics/RingBufferBlockAllocator.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/AtomicStack.h"
#include "Runtime/Threads/CurrentThread.h"

namespace
{
AsyncUploadManager* s_Manager = nullptr;

AsyncUploadArgs ArgsOf(AsyncUploadCommand* command)
{
    return AsyncUploadArgs{command->callbacks.userData, command->staging, command->byteCount, command->extra,
                           command->extraSize};
}

double SecondsNow()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

AtomicNode* NewQueueNode()
{
    return new (AllocateWithLabel(sizeof(AtomicNode), kMemGfxDevice, 16)) AtomicNode();
}
}

AsyncUploadManager::AsyncUploadManager()
    : m_Incoming(CreateAtomicQueue(kMemGfxDevice)), m_Ready(CreateAtomicQueue(kMemGfxDevice)),
      m_Deferred(CreateAtomicQueue(kMemGfxDevice)), m_CommandPool(CreateAtomicStack()), m_NodePool(CreateAtomicStack())
{
    // OnReadDone is static and is given only the request, so the slot's owner is its way back to
    // the manager.
    for (ReadSlot& slot : m_Slots)
        slot.owner = this;
    for (uint32_t i = 0; i < kInitialPoolSize; ++i)
    {
        ReturnCommand(MakeCommand());
        m_NodePool->Push(NewQueueNode());
    }
}

AsyncUploadManager::~AsyncUploadManager()
{
    DrainInFlight();
    {
        ScopedMutexLock lock(m_RingMutex);
        if (m_Ring != nullptr)
        {
            m_Ring->Destroy();
            delete m_Ring;
            m_Ring = nullptr;
            m_RingExists.store(false, std::memory_order_release);
        }
    }
    // The queues are empty now: every node but their dummies is in the pool.
    while (AtomicNode* node = m_NodePool->Pop())
        FreeWithLabel(node, kMemGfxDevice);
    for (AtomicQueue* queue : {m_Incoming, m_Ready, m_Deferred})
        DestroyAtomicQueue(queue, kMemGfxDevice);
    DestroyAtomicStack(m_NodePool);
    // The pool links nodes that lie inside the commands, so the stack goes before the commands are
    // deleted. The nextMade list reaches each command made, in the pool or not.
    DestroyAtomicStack(m_CommandPool);
    AsyncUploadCommand* command = m_MadeCommands.load(std::memory_order_acquire);
    while (command != nullptr)
    {
        AsyncUploadCommand* next = command->nextMade;
        delete command;
        command = next;
    }
}

// For a command whose read never started: the read callback gets 0 and a null staging pointer, and
// there is no ring block to release.
void AsyncUploadManager::CancelQueued(AsyncUploadCommand* command)
{
    if (command->callbacks.read != nullptr)
        command->callbacks.read(0, ArgsOf(command));
    m_Pending.fetch_sub(1, std::memory_order_acq_rel);
    command->completionCounter.fetch_add(1, std::memory_order_release);
}

void AsyncUploadManager::DrainInFlight()
{
    // Reads and post-processing write into commands and staging memory: let
    // them finish, and cancel what has not started.
    while (AsyncUploadCommand* command = Dequeue(m_Incoming))
        CancelQueued(command);
    if (m_Current != nullptr)
    {
        CancelQueued(m_Current);
        m_Current = nullptr;
    }
    // As long as nothing new is queued, m_InFlight can only fall from here. A command that was
    // read leaves the count after it was put in m_Ready, so at zero the loop below finds them all.
    while (m_InFlight.load(std::memory_order_acquire) != 0)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    for (AtomicQueue* queue : {m_Ready, m_Deferred})
        while (AsyncUploadCommand* command = Dequeue(queue))
        {
            // The upload callback of these commands is not run. They also stay out of the pool and
            // are deleted through the nextMade list.
            ReleaseStaging(command);
            command->completionCounter.fetch_add(1, std::memory_order_release);
        }
}

AsyncUploadCommand* AsyncUploadManager::TakeCommand()
{
    if (AtomicNode* node = m_CommandPool->Pop())
        return static_cast<AsyncUploadCommand*>(__atomic_load_n(&node->data[0], __ATOMIC_RELAXED));
    return MakeCommand();
}

AsyncUploadCommand* AsyncUploadManager::MakeCommand()
{
    AsyncUploadCommand* command = new AsyncUploadCommand();
    command->owner = this;
    command->poolNode.data[0] = command;
    command->nextMade = m_MadeCommands.load(std::memory_order_relaxed);
    // On failure compare_exchange_weak writes the current head into nextMade, so the empty loop
    // tries again with the right link.
    while (!m_MadeCommands.compare_exchange_weak(command->nextMade, command, std::memory_order_release, std::memory_order_relaxed))
    {
    }
    return command;
}

// completionCounter is left alone: it has to keep counting through reuse, or an old handle could
// match a new upload.
void AsyncUploadManager::ReturnCommand(AsyncUploadCommand* command)
{
    command->path.clear();
    command->staging = command->extra = nullptr;
    m_CommandPool->Push(&command->poolNode);
}

void AsyncUploadManager::Enqueue(AtomicQueue* queue, AsyncUploadCommand* command)
{
    AtomicNode* node = m_NodePool->Pop();
    if (node == nullptr)
        node = NewQueueNode();
    // Consumers that lose the race for a node read its payload too.
    __atomic_store_n(&node->data[0], static_cast<void*>(command), __ATOMIC_RELAXED);
    queue->Enqueue(node);
}

AsyncUploadCommand* AsyncUploadManager::Dequeue(AtomicQueue* queue)
{
    AtomicNode* node = queue->Dequeue();
    if (node == nullptr)
        return nullptr;
    AsyncUploadCommand* command = static_cast<AsyncUploadCommand*>(__atomic_load_n(&node->data[0], __ATOMIC_RELAXED));
    // The command pointer is read before the node goes back to the pool, where another thread can
    // take and overwrite it.
    m_NodePool->Push(node);
    return command;
}

AsyncUploadHandle AsyncUploadManager::QueueUpload(const char* path, uint32_t offset, uint32_t byteCount, uint32_t extraSize,
                                                  const AsyncUploadCallbacks& callbacks)
{
    AsyncUploadCommand* command = TakeCommand();
    command->path = path != nullptr ? path : "";
    command->offset = offset;
    command->byteCount = byteCount;
    command->extraSize = extraSize;
    command->totalSize = byteCount + extraSize;
    command->staging = command->extra = nullptr;
    command->callbacks = callbacks;
    command->fence = JobFence();
    // No handle made here carries 0. A command at 1 gives out counter 1; finishing raises it to 2,
    // so that handle is complete, and the next use gives out 2.
    if (command->completionCounter.load(std::memory_order_relaxed) == 0)
        command->completionCounter.store(1, std::memory_order_relaxed);
    // The handle is taken before the command is queued, since the command may be finished and
    // reused before this method returns.
    const AsyncUploadHandle handle{command, command->completionCounter.load(std::memory_order_relaxed)};
    m_Pending.fetch_add(1, std::memory_order_acq_rel);
    m_Outstanding.fetch_add(1, std::memory_order_acq_rel);
    Enqueue(m_Incoming, command);
    Pump();
    return handle;
}

// A handle without a command counts as complete. The acquire load pairs with the release when the
// counter is raised, so a thread that sees completion also sees the writes made before it.
bool AsyncUploadManager::IsComplete(const AsyncUploadHandle& handle) const
{
    return handle.command == nullptr || handle.command->completionCounter.load(std::memory_order_acquire) != handle.counter;
}

void AsyncUploadManager::Pump()
{
    // Only the caller that finds 0 pumps; others add to the guard and leave, and the holder runs
    // one more round for each. Two calls during the first round make the guard 3 and give three
    // rounds. This also covers a callback that queues an upload from inside TryStart, and keeps
    // two pumps from using m_Current at once.
    if (m_PumpGuard.fetch_add(1, std::memory_order_acq_rel) != 0)
        return;
    do
    {
        if (m_RingSizeMB.load(std::memory_order_acquire) != -1)
        {
            for (;;)
            {
                if (m_Current == nullptr)
                    m_Current = Dequeue(m_Incoming);
                // A command that cannot start stays in m_Current and is tried first next time, so
                // reads start in queue order.
                if (m_Current == nullptr || !TryStart(m_Current))
                    break;
                m_Current = nullptr;
            }
        }
        ScopedMutexLock lock(m_RingMutex);
        if (m_Ring != nullptr && m_Ring->IsEmpty())
        {
            const uint64_t configured = uint64_t(std::max(0, m_RingSizeMB.load())) * 1048576u;
            // An empty ring is kept only if the setting asks for it and its size is the configured
            // one, so a ring enlarged for one big command is freed once it is empty.
            if (!(m_Persistent.load() != 0 && m_Ring->GetSize() == configured))
            {
                m_Ring->Destroy();
                delete m_Ring;
                m_Ring = nullptr;
                m_RingExists.store(false, std::memory_order_release);
            }
        }
    } while (m_PumpGuard.fetch_sub(1, std::memory_order_acq_rel) != 1);
}

bool AsyncUploadManager::TryStart(AsyncUploadCommand* command)
{
    // With nothing to read, the command takes no slot and no ring block and goes straight to
    // ReadDone with null staging. m_InFlight still rises first, since ReadDone lowers it.
    if (command->byteCount == 0)
    {
        m_Pending.fetch_sub(1, std::memory_order_acq_rel);
        m_InFlight.fetch_add(1, std::memory_order_acq_rel);
        ReadDone(command, kAsyncReadDone);
        return true;
    }
    ReadSlot* slot = nullptr;
    {
        ScopedMutexLock lock(m_SlotMutex);
        for (ReadSlot& s : m_Slots)
            if (!s.busy)
            {
                slot = &s;
                s.busy = true;
                break;
            }
    }
    if (slot == nullptr)
        return false;
    {
        ScopedMutexLock lock(m_RingMutex);
        const uint64_t need = uint64_t(command->totalSize) + 8;
        // The ring is replaced only while empty, since blocks handed out point into it. With a 4
        // MB setting (4194304 bytes), a command of 5000000 bytes needs 5000008, so the new ring
        // gets that size.
        if (m_Ring == nullptr || (m_Ring->IsEmpty() && m_Ring->GetSize() < need))
        {
            if (m_Ring != nullptr)
            {
                m_Ring->Destroy();
                delete m_Ring;
            }
            const uint64_t configured = uint64_t(std::max(0, m_RingSizeMB.load())) * 1048576u;
            m_Ring = new RingBufferBlockAllocator();
            m_RingExists.store(true, std::memory_order_release);
            m_Ring->Init(uint32_t(std::min<uint64_t>(std::max(configured, need), 0xFFFFFFF0u)), kMemGfxDevice);
        }
        command->staging = static_cast<uint8_t*>(m_Ring->Allocate(command->totalSize));
    }
    // There is no room now: the slot is given back and the command stays in m_Current for a later
    // Pump.
    if (command->staging == nullptr)
    {
        ScopedMutexLock lock(m_SlotMutex);
        slot->busy = false;
        return false;
    }
    // The extra bytes follow the read bytes in the same block; the read does not fill them.
    command->extra = command->extraSize != 0 ? command->staging + command->byteCount : nullptr;
    slot->command = command;
    AsyncReadRequest& request = slot->request;
    request.path = command->path;
    request.buffer = command->staging;
    request.size = command->byteCount;
    request.offset = command->offset;
    request.blocks = nullptr;
    request.blockCount = 0;
    request.cancelled = 0;
    request.userData = slot;
    request.callback = &AsyncUploadManager::OnReadDone;
    request.status.store(kAsyncReadInProgress, std::memory_order_release);
    // The slot, the request and this count are set before Request, because OnReadDone may run
    // before Request returns and lowers the count.
    m_InFlight.fetch_add(1, std::memory_order_acq_rel);
    m_ReadsIssued.fetch_add(1, std::memory_order_acq_rel);
    // Without a reader the same callback is called with a failure, so slot, counters and handle
    // are settled in one way.
    if (AsyncReadManager* reader = GetAsyncReadManager())
        reader->Request(&request);
    else
        OnReadDone(&request, kAsyncReadFailed);
    return true;
}

void AsyncUploadManager::OnReadDone(AsyncReadRequest* request, int32_t status)
{
    ReadSlot* slot = static_cast<ReadSlot*>(request->userData);
    AsyncUploadManager& manager = *slot->owner;
    // The command is fetched first: once busy is false, another thread can claim the slot and fill
    // it anew.
    AsyncUploadCommand* command = slot->command;
    {
        ScopedMutexLock lock(manager.m_SlotMutex);
        slot->command = nullptr;
        slot->request.path.clear();
        slot->busy = false;
    }
    manager.m_Pending.fetch_sub(1, std::memory_order_acq_rel);
    manager.ReadDone(command, status);
}

void AsyncUploadManager::ReadDone(AsyncUploadCommand* command, int32_t status)
{
    if (status != kAsyncReadDone)
    {
        // The callback runs before the staging is released, as its arguments point there. The
        // counter rises before the command returns to the pool, so whoever takes it next hands out
        // the new value.
        if (command->callbacks.read != nullptr)
            command->callbacks.read(0, ArgsOf(command));
        ReleaseStaging(command);
        command->completionCounter.fetch_add(1, std::memory_order_release);
        ReturnCommand(command);
        m_Outstanding.fetch_sub(1, std::memory_order_acq_rel);
        m_InFlight.fetch_sub(1, std::memory_order_acq_rel);
        m_Semaphore.Signal();
        return;
    }
    JobFence fence;
    if (command->callbacks.read != nullptr)
        fence = command->callbacks.read(1, ArgsOf(command));
    JobQueue* jobs = GetJobQueue();
    // If post-processing is still running, a job that depends on its fence finishes the command,
    // and this thread does not wait. m_InFlight stays raised until OnPostProcessDone, so
    // DrainInFlight waits for that job too.
    if (!fence.IsEmpty() && jobs != nullptr && !IsFenceDone(fence))
    {
        jobs->ScheduleJob(&AsyncUploadManager::OnPostProcessDone, command, fence, kJobScheduleQueued);
        return;
    }
    if (!fence.IsEmpty())
        SyncFence(fence);
    // From here on another thread may upload and recycle the command, so the lines after this use
    // only the manager's members.
    EnqueueReady(command);
    m_InFlight.fetch_sub(1, std::memory_order_acq_rel);
    m_Semaphore.Signal();
}

void AsyncUploadManager::OnPostProcessDone(void* userData)
{
    AsyncUploadCommand* command = static_cast<AsyncUploadCommand*>(userData);
    // The manager is fetched before the command is made ready, because the command may be recycled
    // right after that.
    AsyncUploadManager& manager = *command->owner;
    manager.EnqueueReady(command);
    manager.m_InFlight.fetch_sub(1, std::memory_order_acq_rel);
    manager.m_Semaphore.Signal();
}

void AsyncUploadManager::EnqueueReady(AsyncUploadCommand* command)
{
    Enqueue(m_Ready, command);
}

void AsyncUploadManager::ReleaseStaging(AsyncUploadCommand* command)
{
    // Null means no block was taken or it was released already, so a second call does nothing.
    if (command->staging == nullptr)
        return;
    ScopedMutexLock lock(m_RingMutex);
    if (m_Ring != nullptr)
        m_Ring->Release(command->staging);
    command->staging = command->extra = nullptr;
}

void AsyncUploadManager::CompleteCommand(AsyncUploadCommand* command)
{
    ReleaseStaging(command);
    command->completionCounter.fetch_add(1, std::memory_order_release);
    ReturnCommand(command);
    m_Outstanding.fetch_sub(1, std::memory_order_acq_rel);
}

void AsyncUploadManager::ProcessUploads(GfxDevice& device, int32_t timeSliceMs, const AsyncUploadSettings& settings)
{
    m_RingSizeMB.store(settings.bufferSizeMB, std::memory_order_release);
    m_Persistent.store(settings.persistentBuffer ? 1 : 0, std::memory_order_release);
    // No command anywhere and no ring to keep or free: the slice and the
    // pump would find nothing. A command queued meanwhile on another thread
    // was pumped by its queuing and waits for the next slice, as it would
    // had this one looked first.
    if (m_Outstanding.load(std::memory_order_acquire) == 0 && !m_RingExists.load(std::memory_order_acquire))
        return;
    const double start = SecondsNow();
    const double slice = double(timeSliceMs) / 1000.0;
    // Commands put back during this slice wait for the next round.
    dynamic_array<AsyncUploadCommand*> again(kMemTempAlloc);
    // The time is checked between uploads, so one long upload can overrun the slice. A slice of 0
    // runs no upload but still reaches the Pump below.
    while (SecondsNow() - start < slice)
    {
        AsyncUploadCommand* command = Dequeue(m_Ready);
        if (command == nullptr)
            break;
        const int32_t result = command->callbacks.upload != nullptr ? command->callbacks.upload(device, ArgsOf(command))
                                                                    : kAsyncUploadDone;
        if (result == kAsyncUploadDone)
            CompleteCommand(command);
        else if (result == kAsyncUploadNotFinished)
            again.push_back(command);
        else
        {
            // Kept out of m_Ready for now, or this loop could take the same command over and over
            // until the slice ends.
            Enqueue(m_Deferred, command);
            m_Semaphore.Signal();
        }
    }
    while (AsyncUploadCommand* command = Dequeue(m_Deferred))
        EnqueueReady(command);
    for (AsyncUploadCommand* command : again)
    {
        EnqueueReady(command);
        m_Semaphore.Signal();
    }
    // Completed uploads have released their ring blocks, so reads that found no room may start
    // now.
    Pump();
}

void AsyncUploadManager::WaitForCompletion(GfxDevice& device, const AsyncUploadHandle& handle, const AsyncUploadSettings& settings)
{
    while (!IsComplete(handle))
    {
        ProcessUploads(device, 2, settings);
        if (IsComplete(handle))
            break;
        // Sleeps only when nothing is ready. Finished reads, finished post-processing and commands
        // put back all signal; a signal left from an earlier command only costs another round.
        if (m_Ready->IsEmpty())
            m_Semaphore.WaitForSignal();
    }
}

AsyncUploadManager& GetAsyncUploadManager()
{
    if (s_Manager == nullptr)
        CreateAsyncUploadManager();
    return *s_Manager;
}

AsyncUploadManager* GetAsyncUploadManagerPtr()
{
    return s_Manager;
}

namespace
{
    // The device's upload operations do the manager's work.
    void ProcessUploadsOnDevice(GfxDevice& device, int32_t timeSliceMs, const AsyncUploadSettings& settings)
    {
        if (s_Manager != nullptr)
            s_Manager->ProcessUploads(device, timeSliceMs, settings);
    }
    void WaitForUploadOnDevice(GfxDevice& device, const AsyncUploadHandle& request, const AsyncUploadSettings& settings)
    {
        if (s_Manager != nullptr)
            s_Manager->WaitForCompletion(device, request, settings);
    }
}

void CreateAsyncUploadManager()
{
    if (s_Manager == nullptr)
        s_Manager = new AsyncUploadManager();
    GetGfxDeviceModuleSlots().processAsyncUploads = &ProcessUploadsOnDevice;
    GetGfxDeviceModuleSlots().waitForAsyncUpload = &WaitForUploadOnDevice;
}

void DestroyAsyncUploadManager()
{
    // The slots are cleared before the manager is deleted, so they no longer lead to it while it
    // drains.
    GetGfxDeviceModuleSlots().processAsyncUploads = nullptr;
    GetGfxDeviceModuleSlots().waitForAsyncUpload = nullptr;
    delete s_Manager;
    s_Manager = nullptr;
}

AsyncUploadHandle GetAsyncUploadHandle(Object* object)
{
    if (object != nullptr && object->Is<Mesh>())
    {
        const MeshAsyncUpload* upload = static_cast<Mesh*>(object)->GetAsyncUpload();
        if (upload != nullptr)
            return upload->handle;
    }
    if (object != nullptr && object->Is<Texture>())
    {
        const StreamedUploadState& state = static_cast<Texture*>(object)->GetStreamedUploadState();
        return AsyncUploadHandle{static_cast<AsyncUploadCommand*>(state.command), state.counter};
    }
    // IsComplete reports an empty handle as done, so an object without an upload needs no wait.
    return AsyncUploadHandle();
}

AsyncUploadSettings GetCurrentAsyncUploadSettings(int32_t* timeSliceMs)
{
    AsyncUploadSettings settings;
    // The slice of 2 ms and the struct's own defaults hold when there are no quality settings or
    // their list is empty.
    int32_t slice = 2;
    if (QualitySettings* quality = GetQualitySettingsOrNull())
        if (!quality->GetQualitySettingsList().empty())
        {
            const QualitySetting& current = quality->GetCurrent();
            settings.bufferSizeMB = current.asyncUploadBufferSize;
            settings.persistentBuffer = current.asyncUploadPersistentBuffer;
            slice = current.asyncUploadTimeSlice;
        }
    if (timeSliceMs != nullptr)
        *timeSliceMs = slice;
    return settings;
}

void UpdateAsyncUploadSettings()
{
    GfxDevice* device = GetGfxDevicePtr();
    if (device == nullptr)
        return;
    int32_t slice = 0;
    const AsyncUploadSettings settings = GetCurrentAsyncUploadSettings(&slice);
    device->UpdateAsyncUploads(slice, settings);
}
