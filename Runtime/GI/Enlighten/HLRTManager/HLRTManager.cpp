/*
 * Supplies the kit with atlased systems and with the threads that solve them. HLRTManager makes
 * and deletes each AtlasedSystem through the kit's allocator, and a system passes news of fresh
 * output to the atlas entry it shares with others by setting atomic flags. HLRTThreadGroup keeps
 * one record per thread: ExecuteTasks puts a task in each record, signals its start semaphore and
 * then waits on its done semaphore. CreateThreads has to run before batches can be spread over
 * threads; without it the caller's thread does the work.
 */
#include "Runtime/GI/Enlighten/HLRTManager/HLRTManager.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <new>

#include "Platform/GIKit/GeoCore.h"
#include "Runtime/GI/Enlighten/GIAllocation.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/GI/Enlighten/EnlightenCommands.h"
#include "Runtime/GI/Enlighten/VezozGPUTexture/VezozGPUTexture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"

AtlasedSystem::~AtlasedSystem()
{
    // The system holds one reference on the entry for each of its two output kinds, so the count
    // drops by two in total. The entry itself is not freed here.
    AtlasTextureEntry* entry = GetAtlasEntry();
    for (int32_t kind = 0; kind < 2; ++kind)
    {
        if (entry != nullptr)
            entry->m_InUseCount.fetch_sub(1);
        if (m_OutputTextures[kind] != nullptr)
            m_OutputTextures[kind]->Release();
        m_OutputTextures[kind] = nullptr;
    }
}

void AtlasedSystem::CommitOutput()
{
    Enlighten::SystemSolutionSpace* space = GetCurrentSolutionSpace();
    // Asked before the base class commits, because the commit may use up the pending output and
    // the answer would then be lost.
    const bool pending = space != nullptr && space->HasPendingOutput();
    Enlighten::CpuSystem::CommitOutput();
    AtlasTextureEntry* entry = GetAtlasEntry();
    if (!pending || entry == nullptr)
        return;
    for (int32_t kind = 0; kind < 2; ++kind)
    {
        // Ready is stored before changed. Both stores are sequentially consistent, so a thread
        // that sees the changed flag also sees the ready value that belongs to it.
        entry->m_Ready[kind].store(space->IsValid(kind == 0 ? Enlighten::kOutputIrradiance : Enlighten::kOutputDirectional));
        entry->m_Changed[kind].store(true);
    }
}

HLRTManager* HLRTManager::Create(const Enlighten::UpdateManagerProperties& properties)
{
    return Geo::GeoNew<HLRTManager>("HLRTManager (properties)", properties);
}

// The object came from GeoNew, so it has to go back through GeoDelete; the pointer is dead after
// this call.
void HLRTManager::Release() { Geo::GeoDelete(this, "HLRTManager"); }

Enlighten::CpuSystem* HLRTManager::CreateSystem(const Geo::GeoGuid& guid, const Enlighten::RadSystemCore* core)
{
    return Geo::GeoNew<AtlasedSystem>("AtlasedSystem", guid, core);
}

void HLRTManager::ReleaseSystem(Enlighten::BaseSystem* system) { Geo::GeoDelete(system, "AtlasedSystem"); }

// ---------------------------------------------------------------------------
// Thread group

struct HLRTThreadGroup::WorkerRecord
{
    Thread* thread = nullptr;
    // Written by the thread that calls ExecuteTasks before it signals the
    // start semaphore; read by the worker after its wait.
    const Enlighten::TaskRecord* task = nullptr;
    Semaphore start;
    Semaphore done;
};

namespace
{
constexpr int32_t kEnlightenWorkerPriority = 1;

void* EnlightenWorkerLoop(void* userData)
{
    HLRTThreadGroup::WorkerRecord* record = static_cast<HLRTThreadGroup::WorkerRecord*>(userData);
    // Priority 1 of the engine is a nice level of +5 here; a refusal leaves
    // the thread as it is.
    setpriority(PRIO_PROCESS, (id_t)syscall(SYS_gettid), 5);
    PrintConsole("  Thread -> id: %llx -> priority: %d \n", (unsigned long long)CurrentThread::GetID(), kEnlightenWorkerPriority);
    while (!record->thread->IsQuitSignaled())
    {
        record->start.WaitForSignal();
        // DestroyThreads wakes the worker through the same semaphore without giving it a task, so
        // the quit flag is tested again after the wait.
        if (record->thread->IsQuitSignaled())
            break;
        if (record->task != nullptr)
            RunWorkerTasks(*record->task);
        // The record is cleared and the start semaphore reset before done is signalled. Once done
        // is signalled, ExecuteTasks may return and a new batch may fill the record; a later reset
        // could wipe out that batch's start signal and leave its caller waiting forever.
        record->task = nullptr;
        record->start.Reset();
        record->done.Signal();
    }
    return nullptr;
}
} // namespace

HLRTThreadGroup* HLRTThreadGroup::Create(int32_t threadCount)
{
    return NewGIObject<HLRTThreadGroup>(threadCount);
}

HLRTThreadGroup::HLRTThreadGroup(int32_t threadCount)
    : m_ThreadCount(threadCount < 1 ? 1 : threadCount), m_Threads(kMemDynamicArray), m_Workers(kMemDynamicArray)
{
}

HLRTThreadGroup::~HLRTThreadGroup() { DestroyThreads(); }

void HLRTThreadGroup::Release()
{
    DeleteGIObject(this);
}

bool HLRTThreadGroup::CreateThreads()
{
    // Threads of an earlier call are stopped and freed first, so calling this again replaces the
    // group.
    DestroyThreads();
    m_Threads.resize_initialized(size_t(m_ThreadCount), nullptr);
    m_Workers.resize_initialized(size_t(m_ThreadCount), nullptr);
    for (int32_t i = 0; i < m_ThreadCount; ++i)
    {
        m_Threads[size_t(i)] = NewGIObject<Thread>();
        m_Workers[size_t(i)] = NewGIObject<WorkerRecord>();
    }
    StartEnlightenWorkers();
    return true;
}

void HLRTThreadGroup::StartEnlightenWorkers()
{
    PrintConsole("Setting up %d worker threads for Enlighten.\n", m_ThreadCount);
    for (int32_t i = 0; i < m_ThreadCount; ++i)
    {
        WorkerRecord* record = m_Workers[size_t(i)];
        // The record must be complete before Run, as the new thread reads its thread pointer at
        // once.
        record->task = nullptr;
        record->thread = m_Threads[size_t(i)];
        record->start.Reset();
        Thread* thread = m_Threads[size_t(i)];
        thread->SetName("EnlightenWorker");
        thread->SetPriority(kEnlightenWorkerPriority);
        thread->Run(&EnlightenWorkerLoop, record, 0, -1);
    }
}

void HLRTThreadGroup::DestroyThreads()
{
    for (size_t i = 0; i < m_Threads.size(); ++i)
    {
        Thread* thread = m_Threads[i];
        if (thread == nullptr)
            continue;
        // The quit flag is stored (sequentially consistent) before the wake-up.
        thread->SignalQuit();
        if (i < m_Workers.size() && m_Workers[i] != nullptr)
            m_Workers[i]->start.Signal();
        thread->WaitForExit(false);
    }
    // Deleting starts only after the first loop has waited for the threads to exit, since a
    // running worker still uses its record and semaphores.
    for (size_t i = 0; i < m_Threads.size(); ++i)
    {
        if (i < m_Workers.size() && m_Workers[i] != nullptr)
            DeleteGIObject(m_Workers[i]);
        if (m_Threads[i] != nullptr)
            DeleteGIObject(m_Threads[i]);
        m_Threads[i] = nullptr;
    }
    m_Threads.clear_dealloc();
    m_Workers.clear_dealloc();
}

void HLRTThreadGroup::ExecuteTasks(Enlighten::ITaskRunner& runner, Enlighten::IStopQuery* stopQuery)
{
    const size_t count = m_Workers.size();
    if (count == 0)
    {
        // No threads (never created): the caller's thread runs the batch.
        Enlighten::TaskRecord record{&runner, stopQuery, 0};
        RunWorkerTasks(record);
        return;
    }
    // Workers get pointers into this temporary array, so the function must not return before the
    // last done signal. Each done semaphore is reset before its start signal, so that a fast
    // worker's answer is not erased.
    dynamic_array<Enlighten::TaskRecord> records(count, kMemTempAlloc);
    for (size_t i = 0; i < count; ++i)
    {
        records[i] = Enlighten::TaskRecord{&runner, stopQuery, int32_t(i)};
        WorkerRecord* worker = m_Workers[i];
        worker->task = &records[i];
        worker->done.Reset();
        worker->start.Signal();
    }
    for (size_t i = 0; i < count; ++i)
        m_Workers[i]->done.WaitForSignal();
}

// ---------------------------------------------------------------------------
// Thread count

int32_t ComputeEnlightenWorkerThreadCount(int32_t processorCount, int32_t usagePercent)
{
    float share = float(usagePercent) / 100.0f;
    if (share < 0.0f)
        share = 0.0f;
    if (share > 1.0f)
        share = 1.0f;
    // The product is truncated: 8 processors at 50 percent give 4 threads, 6 at 25 percent give
    // 1.5 and so 1.
    int32_t count = int32_t(float(processorCount) * share);
    if (count > processorCount)
        count = processorCount;
    return count < 2 ? 1 : count;
}

int32_t ComputeEnlightenWorkerThreadCount(int32_t processorCount)
{
    // Without graphics settings the usage stays 0, which ends as one thread.
    int32_t usage = 0;
    if (GraphicsSettings* settings = GetGraphicsSettingsOrNull())
        usage = settings->GetTierSettings(GetGraphicsCaps().activeTier).realtimeGICPUUsage;
    return ComputeEnlightenWorkerThreadCount(processorCount, usage);
}
