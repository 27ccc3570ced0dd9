/*
 * Runs light, environment, system and probe changes as commands on a queue and solves them into
 * one bounce colour. In threaded mode posted commands go to the back of m_Queue, and the worker's
 * thread takes them from the front one at a time, so each command sees the effects of those posted
 * before it. A solve adds the lights to the scaled environment mean, fills the systems' irradiance
 * textures with the encoded sum and then writes the probes. m_Mutex guards the queue, the stop
 * flag and the flush count; m_ObjectsMutex covers adding, taking out and finding systems and probe
 * sets. The manager stops the worker before it takes down the thread group and deletes the
 * remaining objects.
 */
#include "Platform/GIKit/EnlightenWorker.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Enlighten
{
namespace
{
// A shared-exponent texel: 9-bit mantissas, 5-bit exponent (bias 15).
uint32_t EncodeRGB9E5(const float rgb[3])
{
    // 65408 is 511 * 128, the largest value the format holds: exponent 31, mantissa 511. Clamping
    // to it keeps the exponent within its 5 bits, even after the rounding step below. NaN and
    // infinity become 0.
    const float kMax = 65408.0f;
    float c[3];
    for (int i = 0; i < 3; ++i)
        c[i] = std::clamp(std::isfinite(rgb[i]) ? rgb[i] : 0.0f, 0.0f, kMax);
    const float largest = std::max({c[0], c[1], c[2]});
    // The largest channel picks the exponent for all three. For (1, 0.5, 0) log2 is 0, so the
    // exponent is 16 and the scale 2^-8, which gives mantissas 256, 128 and 0.
    int exponent = largest > 0 ? std::max(-16, int(std::floor(std::log2(largest)))) + 16 : 0;
    float scale = std::ldexp(1.0f, exponent - 15 - 9);
    // Rounding can push the largest mantissa to 512, one more than 9 bits hold. 1.999 / 2^-8
    // rounds to 512, so the exponent goes from 16 to 17 and the mantissa becomes 256.
    if (int(std::lround(largest / scale)) == 512)
    {
        ++exponent;
        scale *= 2;
    }
    uint32_t texel = uint32_t(exponent) << 27;
    for (int i = 0; i < 3; ++i)
        texel |= uint32_t(std::min<long>(std::lround(c[i] / scale), 511)) << (9 * i);
    return texel;
}

// RGBM with a range of 5: colour / (5 m), m rounded up to 1/255.
uint32_t EncodeRGBM(const float rgb[3])
{
    float c[3];
    for (int i = 0; i < 3; ++i)
        c[i] = std::clamp(std::isfinite(rgb[i]) ? rgb[i] / 5.0f : 0.0f, 0.0f, 1.0f);
    // The 1e-6 floor keeps m above zero: black gets m = 1/255 and the division below stays
    // defined.
    float m = std::max({c[0], c[1], c[2], 1e-6f});
    // Rounding up keeps c / m at or below 1. A red of 1.25 gives c = 0.25 and m = 64/255, so the
    // texel holds red 254 and multiplier 64, which decodes to about 1.25 again. Channels above 5
    // have already been cut to 5.
    m = std::ceil(m * 255.0f) / 255.0f;
    uint32_t texel = uint32_t(std::lround(m * 255.0f)) << 24;
    for (int i = 0; i < 3; ++i)
        texel |= uint32_t(std::lround(std::clamp(c[i] / m, 0.0f, 1.0f) * 255.0f)) << (8 * i);
    return texel;
}

// Puts the key and its object at the same index of both arrays and keeps the keys sorted, which
// the search depends on. It does not look for duplicates; AddByGuid does that first.
template<class T>
void InsertSorted(std::vector<Geo::GeoGuid>& keys, std::vector<T*>& objects, const Geo::GeoGuid& guid, T* object)
{
    const int32_t at = LowerBoundGuidIndex(keys.data(), int32_t(keys.size()), guid);
    keys.insert(keys.begin() + at, guid);
    objects.insert(objects.begin() + at, object);
}
} // namespace

// Gives the first index whose key is not below guid, or count when all keys are below it, so an
// empty array gives 0. The keys must be sorted. With 8 keys and the answer 5, the index starts at
// 4 with step 2, goes to 6 with step 1, then to 5, where keys[4] is below guid and the search
// ends.
int32_t LowerBoundGuidIndex(const Geo::GeoGuid* keys, int32_t count, const Geo::GeoGuid& guid)
{
    // A halving search that narrows by steps: the step starts at a quarter
    // and never falls below one.
    int32_t index = count / 2;
    if (index >= count)
        return index;
    int32_t step = std::max(count / 4, 1);
    for (;;)
    {
        if (keys[index] < guid)
            index += step;
        else
        {
            if (index == 0)
                return 0;
            if (keys[index - 1] < guid)
                return index;
            index -= step;
        }
        step = std::max(step / 2, 1);
        if (index >= count)
            return index;
    }
}

// The lower bound is only where the GUID would stand, so the key there is compared before it
// counts as found. -1 means absent.
int32_t FindGuidIndex(const Geo::GeoGuid* keys, int32_t count, const Geo::GeoGuid& guid)
{
    const int32_t index = LowerBoundGuidIndex(keys, count, guid);
    if (index >= count)
        return -1;
    return keys[index] == guid ? index : -1;
}

// Copies the pointers, not the spaces, so the caller's array may go away but the spaces must stay
// until ReleaseSolutionSpaces clears them here. A count of zero or less leaves the list empty.
void CpuSystem::SetSolutionSpaces(SystemSolutionSpace* const* spaces, int32_t count, int32_t current)
{
    m_SolutionSpaces.assign(spaces, spaces + (count > 0 ? count : 0));
    m_Current = current;
}

BaseWorker::BaseWorker(bool threaded, int32_t outputFormat) : m_Threaded(threaded), m_OutputFormat(outputFormat)
{
    // The thread starts in the constructor's body, when the members Run uses are already built.
    if (m_Threaded)
        m_Thread = std::thread(&BaseWorker::Run, this);
}

BaseWorker::~BaseWorker()
{
    // The thread has to be joined first: after that nothing else takes commands, and the queue can
    // be emptied without the lock.
    Stop();
    // Commands never executed are dropped with their memory.
    for (Command* command : m_Queue)
    {
        command->~Command();
        GEO_ALIGNED_FREE(command, "Command");
    }
    m_Queue.clear();
}

// Gives the memory a command is built in, 16-byte aligned. It never returns null: a failed
// allocation is tried again after a yield. The wait also ends when the worker stops, or a poster
// facing a full queue would sleep for good.
void* BaseWorker::Reserve(size_t size)
{
    {
        // A bounded stream: the poster waits while the worker catches up.
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Room.wait(lock, [this] { return m_Queue.size() < 4096 || m_Stopping; });
    }
    void* memory = nullptr;
    while ((memory = GEO_ALIGNED_MALLOC(size, 16, "Command")) == nullptr)
        std::this_thread::yield();
    return memory;
}

// Only queues the command. A sleeping worker is woken by SignalWakeEvent, so several commands can
// be committed before one wake.
void BaseWorker::Commit(Command* command)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Queue.push_back(command);
}

void BaseWorker::SignalWakeEvent(int32_t)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Wake.notify_one();
}

// May be called more than once: after the join the thread is no longer joinable and later calls
// return at once. The manager's destructor and the worker's own both call it.
void BaseWorker::Stop()
{
    if (!m_Thread.joinable())
        return;
    {
        // The flag is set under the mutex so that the worker cannot test it, find it false and
        // fall asleep after the notification has passed.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stopping = true;
        m_Wake.notify_one();
        m_Room.notify_all();
    }
    m_Thread.join();
}

void BaseWorker::Run()
{
    for (;;)
    {
        {
            std::unique_lock<std::mutex> lock(m_Mutex);
            m_Wake.wait(lock, [this] { return m_Stopping || !m_Queue.empty(); });
            // The stop flag wins over a filled queue, and what is left is dropped by the
            // destructor. A stop that arrives during ExecuteQueued is seen only once that call has
            // emptied the queue.
            if (m_Stopping)
                return;
        }
        ExecuteQueued();
    }
}

void BaseWorker::ExecuteQueued()
{
    for (;;)
    {
        Command* command = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            if (m_Queue.empty())
                return;
            command = m_Queue.front();
            m_Queue.pop_front();
            m_Room.notify_one();
        }
        // Runs outside the lock, so posters can add commands meanwhile and a command may take
        // m_Mutex itself, as SignalFlushed does. With the lock held that would deadlock.
        command->Execute(this);
        command->~Command();
        GEO_ALIGNED_FREE(command, "Command");
    }
}

void BaseWorker::RunQueuedSolve()
{
    Solve();
    // Lowered after the solve, so a running solve still counts towards the limit in
    // BaseUpdateManager::Solve.
    m_PendingSolves.fetch_sub(1);
}

// Runs as a queued command. Since the queue is first in, first out, reaching it means that all
// commands posted before it have been executed.
void BaseWorker::SignalFlushed()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    ++m_FlushDone;
    m_Flushed.notify_all();
}

void BaseWorker::WaitForFlush(uint64_t ticket)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    // Compares with >= because the count may already have passed this ticket when the waiter
    // wakes: ticket 3 is met by a count of 3 or 4.
    m_Flushed.wait(lock, [this, ticket] { return m_FlushDone >= ticket || m_Stopping; });
}

namespace
{
// Systems and probe sets live in the same pair of arrays: sorted GUIDs and
// the objects at the same index.
template<class T>
bool AddByGuid(std::vector<Geo::GeoGuid>& keys, std::vector<T*>& objects, T* object)
{
    if (object == nullptr || FindGuidIndex(keys.data(), int32_t(keys.size()), object->GetId()) >= 0)
        return false;
    InsertSorted(keys, objects, object->GetId(), object);
    return true;
}

// Takes the entry out of both arrays, so their indices keep matching, and passes the object to the
// caller to delete. An unknown GUID gives null and changes nothing.
template<class T>
T* TakeByGuid(std::vector<Geo::GeoGuid>& keys, std::vector<T*>& objects, const Geo::GeoGuid& guid)
{
    const int32_t index = FindGuidIndex(keys.data(), int32_t(keys.size()), guid);
    if (index < 0)
        return nullptr;
    T* object = objects[size_t(index)];
    keys.erase(keys.begin() + index);
    objects.erase(objects.begin() + index);
    return object;
}

template<class T>
T* FindByGuid(const std::vector<Geo::GeoGuid>& keys, const std::vector<T*>& objects, const Geo::GeoGuid& guid)
{
    const int32_t index = FindGuidIndex(keys.data(), int32_t(keys.size()), guid);
    return index >= 0 ? objects[size_t(index)] : nullptr;
}
} // namespace

bool BaseWorker::AddSystem(BaseSystem* system)
{
    std::lock_guard<std::mutex> lock(m_ObjectsMutex);
    return AddByGuid(m_SystemGuids, m_Systems, system);
}

void BaseWorker::RemoveSystem(Geo::GeoGuid guid)
{
    std::unique_lock<std::mutex> lock(m_ObjectsMutex);
    BaseSystem* system = TakeByGuid(m_SystemGuids, m_Systems, guid);
    // The lock covers only the arrays; the object is already out of them, so its destructor can
    // run without holding up other lookups.
    lock.unlock();
    Geo::GeoDelete(system, "CpuSystem");
}

bool BaseWorker::AddProbeSet(BaseProbeSet* probeSet)
{
    std::lock_guard<std::mutex> lock(m_ObjectsMutex);
    return AddByGuid(m_ProbeSetGuids, m_ProbeSets, probeSet);
}

void BaseWorker::RemoveProbeSet(Geo::GeoGuid guid)
{
    std::unique_lock<std::mutex> lock(m_ObjectsMutex);
    BaseProbeSet* probeSet = TakeByGuid(m_ProbeSetGuids, m_ProbeSets, guid);
    lock.unlock();
    Geo::GeoDelete(probeSet, "BaseProbeSet");
}

// The lock guards the lookup, not the object: the pointer is good only until RemoveSystem deletes
// the system.
BaseSystem* BaseWorker::FindSystem(const Geo::GeoGuid& guid)
{
    std::lock_guard<std::mutex> lock(m_ObjectsMutex);
    return FindByGuid(m_SystemGuids, m_Systems, guid);
}

BaseProbeSet* BaseWorker::FindProbeSet(const Geo::GeoGuid& guid)
{
    std::lock_guard<std::mutex> lock(m_ObjectsMutex);
    return FindByGuid(m_ProbeSetGuids, m_ProbeSets, guid);
}

void BaseWorker::ReleaseSolutionSpaces(SystemSolutionSpace* const* spaces, int32_t count)
{
    // The pointers are cleared before the space is deleted. Slots are set to null rather than
    // erased, so the other spaces keep their index, and SolveSystem skips the texture when the
    // current space is null.
    for (int32_t i = 0; i < count; ++i)
    {
        // A system still pointing at a released space stops writing to it.
        for (BaseSystem* base : m_Systems)
        {
            CpuSystem* system = static_cast<CpuSystem*>(base);
            for (SystemSolutionSpace*& space : system->m_SolutionSpaces)
                if (space == spaces[i])
                    space = nullptr;
        }
        Geo::GeoDelete(spaces[i], "SystemSolutionSpace");
    }
}

void BaseWorker::UpdateLight(const LightUpdate& update)
{
    const Vector4f* colour = nullptr;
    const float* falloff = GetDefaultFalloffTable();
    // The type code decides which record m_Light is read as: 0 a spotlight, 1 a point light,
    // anything else a directional light. The code must match the record, since the cast is
    // unchecked.
    switch (update.m_TypeCode)
    {
    case 0: {
        const Spotlight& light = *static_cast<const Spotlight*>(update.m_Light);
        colour = &light.m_Colour;
        falloff = light.m_FalloffTable != nullptr ? light.m_FalloffTable : falloff;
        break;
    }
    case 1: {
        const PointLight& light = *static_cast<const PointLight*>(update.m_Light);
        colour = &light.m_Colour;
        falloff = light.m_FalloffTable != nullptr ? light.m_FalloffTable : falloff;
        break;
    }
    default:
        colour = &static_cast<const DirectionalLight*>(update.m_Light)->m_Colour;
        break;
    }
    // The engine's colour carries the intensity already.
    Light entry{update.m_LightId, {colour->x * falloff[15], colour->y * falloff[15], colour->z * falloff[15]}};
    // A light with a known id is replaced in place, so repeated updates do not add it to the
    // bounce twice. With falloff[15] = 0.5 a colour of (2, 1, 0) is stored as (1, 0.5, 0).
    for (Light& light : m_Lights)
        if (light.id == update.m_LightId)
        {
            light = entry;
            return;
        }
    m_Lights.push_back(entry);
}

void BaseWorker::RemoveLight(Geo::GeoGuid lightId)
{
    m_Lights.erase(std::remove_if(m_Lights.begin(), m_Lights.end(), [&](const Light& l) { return l.id == lightId; }), m_Lights.end());
}

// Reduces the environment to its mean colour; the fourth float of each texel is skipped. One
// environment is kept at a time, so a new one replaces the last. With no texels the mean is black.
void BaseWorker::SetEnvironment(Geo::GeoGuid id, const float* rgba, int32_t texelCount)
{
    double sum[3] = {0, 0, 0};
    for (int32_t i = 0; i < texelCount; ++i)
        for (int c = 0; c < 3; ++c)
            sum[c] += rgba[size_t(i) * 4 + size_t(c)];
    for (int c = 0; c < 3; ++c)
        m_EnvironmentMean[c] = texelCount > 0 ? float(sum[c] / texelCount) : 0.0f;
    m_EnvironmentId = id;
    m_HasEnvironment = true;
}

void BaseWorker::RemoveEnvironment(Geo::GeoGuid id)
{
    // Removing an id that has since been replaced does nothing: after setting A and then B, a late
    // removal of A leaves B in place.
    if (id != m_EnvironmentId)
        return;
    m_HasEnvironment = false;
    std::memset(m_EnvironmentMean, 0, sizeof(m_EnvironmentMean));
}

void BaseWorker::RefreshAllSystems()
{
    for (BaseSystem* system : m_Systems)
        system->BumpUpdateCounter();
}

void BaseWorker::SetUpdateCounterOfAll(int32_t counter)
{
    for (BaseSystem* system : m_Systems)
        system->SetUpdateCounter(counter);
    // Overwrites the counter that Solve raises by one per solve, so the count goes on from the new
    // value.
    for (BaseProbeSet* probeSet : m_ProbeSets)
        probeSet->m_OutputCounter.store(counter);
}

void BaseWorker::CopyInputLighting(CopyInputLightingBufferInfo& info)
{
    // The result is set to null first and to the copy last, so a failed allocation leaves the
    // poster with null just as an unknown system does.
    if (info.m_OutBuffer == nullptr)
        return;
    *info.m_OutBuffer = nullptr;
    const int32_t index = FindGuidIndex(m_SystemGuids.data(), GetSystemCount(), info.m_SystemId);
    if (index < 0)
        return;
    // A copy of the poster's own, freed by it through the kit's hooks.
    float* copy = static_cast<float*>(GEO_ALIGNED_MALLOC(sizeof(float) * 4, 16, "CopyInputLighting"));
    if (copy == nullptr)
        return;
    std::memcpy(copy, static_cast<CpuSystem*>(m_Systems[size_t(index)])->GetLastIrradiance(), sizeof(float) * 3);
    copy[3] = 1.0f;
    *info.m_OutBuffer = copy;
}

// Gives one system the bounce colour. The irradiance is stored even when there is no space or
// texture to write. It may run on a thread of the group, so it changes only its own system and
// reads the shared colour.
void BaseWorker::SolveSystem(CpuSystem& system, const float bounce[3])
{
    std::memcpy(system.m_Irradiance, bounce, sizeof(float) * 3);
    SystemSolutionSpace* space = system.GetCurrentSolutionSpace();
    int32_t width = 0, height = 0;
    if (space != nullptr && GetTextureSize(space->GetCore(), kOutputIrradiance, width, height))
    {
        space->MarkPending();
        IGpuTexture* texture = space->GetTexture(kOutputIrradiance);
        IGpuTextureUpdater* updater = texture != nullptr ? texture->GetUpdater() : nullptr;
        uint8_t* pixels = updater != nullptr ? static_cast<uint8_t*>(updater->GetPixels()) : nullptr;
        if (pixels != nullptr)
        {
            // The whole texture has one colour, so the texel is encoded once, outside the loops.
            const uint32_t texel = m_OutputFormat == 22 ? EncodeRGB9E5(bounce) : EncodeRGBM(bounce);
            for (int32_t y = 0; y < height; ++y)
            {
                // Rows are stepped by the updater's pitch, because a mapped row may be longer than
                // width * 4 bytes.
                uint8_t* row = pixels + size_t(y) * size_t(updater->GetRowPitch());
                for (int32_t x = 0; x < width; ++x)
                    std::memcpy(row + size_t(x) * 4, &texel, 4);
            }
        }
    }
    // A positive counter is the updates the system still wants; negative
    // ones (every update) stay.
    system.ConsumeUpdate();
    system.CommitOutput();
}

// Static so that it fits IndexedTaskRunner's plain function pointer; the worker comes in as
// userData. Each index is drawn once, so no two threads solve the same system.
void BaseWorker::SolveSystemTask(int32_t index, void* userData)
{
    BaseWorker* worker = static_cast<BaseWorker*>(userData);
    worker->SolveSystem(*static_cast<CpuSystem*>(worker->m_Systems[size_t(index)]), worker->m_SolveBounce);
}

void BaseWorker::Solve()
{
    // Kept in a member so that SolveSystemTask can read it from other threads. It must be complete
    // before the batch starts.
    float* bounce = m_SolveBounce;
    // Only the environment is scaled by m_BounceScale; lights are added as they are. A mean of 0.5
    // with scale 2 and lights of 1 and 0.25 gives 2.25.
    for (int c = 0; c < 3; ++c)
        bounce[c] = m_HasEnvironment ? m_EnvironmentMean[c] * m_WorkerProperties.m_BounceScale : 0.0f;
    for (const Light& light : m_Lights)
        for (int c = 0; c < 3; ++c)
            bounce[c] += light.rgb[c];

    // Per-system work goes to the engine's thread group when there is one.
    if (m_ThreadGroup != nullptr && !m_Systems.empty())
    {
        IndexedTaskRunner runner(&BaseWorker::SolveSystemTask, int32_t(m_Systems.size()), this);
        // Returns when all tasks are done, so the runner may live on the stack and the probes
        // below are written after the systems.
        m_ThreadGroup->ExecuteTasks(runner, nullptr);
    }
    else
    {
        for (BaseSystem* base : m_Systems)
            SolveSystem(*static_cast<CpuSystem*>(base), bounce);
    }
    // The L0 term of each probe: constant radiance irradiance / pi.
    const float kL0 = 1.0f / (3.14159265f * 0.28209479f);
    for (BaseProbeSet* probeSet : m_ProbeSets)
    {
        if (probeSet->m_Output != nullptr)
            for (uint32_t p = 0; p < probeSet->m_ProbeCount; ++p)
            {
                // Each probe takes 27 floats, 9 per colour channel, so the constant terms are at
                // 0, 9 and 18. The others stay zero, as the light has no direction.
                float* sh = probeSet->m_Output + size_t(p) * 27;
                std::memset(sh, 0, sizeof(float) * 27);
                for (int c = 0; c < 3; ++c)
                    sh[c * 9] = bounce[c] * kL0;
            }
        // Raised after the floats are written, and also for a set without an output buffer.
        probeSet->m_OutputCounter.fetch_add(1);
    }
    m_SolveCount.fetch_add(1);
}

BaseUpdateManager::BaseUpdateManager(const UpdateManagerProperties& properties)
    : m_Properties(properties), m_Worker(properties.m_Threaded, properties.m_OutputFormat)
{
    if (properties.m_ThreadGroup != nullptr)
    {
        properties.m_ThreadGroup->CreateThreads();
        m_Worker.SetThreadGroup(properties.m_ThreadGroup);
    }
}

BaseUpdateManager::~BaseUpdateManager()
{
    // No solve may be running when the group goes away, so the worker stops first. The manager
    // also releases the group, so the creator hands over its reference with the properties.
    m_Worker.Stop();
    if (IThreadGroup* group = m_Properties.m_ThreadGroup)
    {
        m_Worker.SetThreadGroup(nullptr);
        group->DestroyThreads();
        group->Release();
    }
    // Each removal shrinks the array, so taking the first entry until none is left reaches them
    // all.
    while (m_Worker.GetSystemCount() > 0)
        m_Worker.RemoveSystem(m_Worker.GetSystemGuids()[0]);
    while (m_Worker.GetProbeSetCount() > 0)
        m_Worker.RemoveProbeSet(m_Worker.GetProbeSetGuids()[0]);
}

// Without a thread it solves at once. Otherwise at most two solves are pending, such as one
// running and one queued; a third call returns false and posts nothing.
bool BaseUpdateManager::Solve()
{
    if (!m_Worker.IsThreaded())
    {
        m_Worker.Solve();
        return true;
    }
    if (m_Worker.GetPendingSolves() >= 2)
        return false;
    // Counted before posting, or the worker could finish the solve and lower the count before it
    // was raised.
    m_Worker.AddPendingSolve();
    PostCommand<WorkerFunctionCommand>(&m_Worker, &BaseWorker::RunQueuedSolve);
    return true;
}

// Blocks until the commands posted before it have run. It must not be called from a command on the
// worker's thread, which would then wait for itself.
void BaseUpdateManager::FlushCommands()
{
    if (!m_Worker.IsThreaded())
        return;
    const uint64_t ticket = m_Worker.NextFlushTicket();
    PostCommand<WorkerFunctionCommand>(&m_Worker, &BaseWorker::SignalFlushed);
    m_Worker.WaitForFlush(ticket);
}

CpuSystem* BaseUpdateManager::CreateSystem(const Geo::GeoGuid& guid, const RadSystemCore* core)
{
    return Geo::GeoNew<CpuSystem>("CpuSystem", guid, core);
}

// Deletes directly, so it is for systems the worker does not hold. One that was added must go
// through EnqueueRemoveSystem, or m_Systems would keep a dangling pointer.
void BaseUpdateManager::ReleaseSystem(BaseSystem* system) { Geo::GeoDelete(system, "CpuSystem"); }

CpuSystem* BaseUpdateManager::AllocateSystem(const Geo::GeoGuid& guid, const RadSystemCore* core) { return CreateSystem(guid, core); }

SystemSolutionSpace* BaseUpdateManager::AllocateSystemSolutionSpace(const RadSystemCore* core, IGpuTexture* irradiance,
                                                                    IGpuTexture* directional, int32_t irradianceFormat)
{
    if (core == nullptr)
        return nullptr;
    return Geo::GeoNew<SystemSolutionSpace>("SystemSolutionSpace", core, irradiance, directional, irradianceFormat);
}

// A non-null output must have room for probeCount * 27 floats, which Solve writes: 1080 floats for
// 40 probes.
BaseProbeSet* BaseUpdateManager::AllocateProbeSet(const Geo::GeoGuid& guid, uint32_t probeCount, float* output)
{
    return Geo::GeoNew<BaseProbeSet>("BaseProbeSet", guid, probeCount, output);
}

namespace
{
class AddSystemCommand : public Command
{
public:
    explicit AddSystemCommand(BaseSystem* system) : m_System(system) {}
    // A command dropped unexecuted (the worker stopped first) still frees its system.
    ~AddSystemCommand() override { Geo::GeoDelete(m_System, "CpuSystem"); }
    void Execute(IUpdateManagerWorker* worker) override
    {
        // On success the worker owns the system and the pointer is cleared, so the destructor
        // leaves it alone. When the GUID is already taken the pointer stays and the destructor
        // deletes the refused system, so the poster must not use it afterwards.
        if (static_cast<BaseWorker*>(worker)->AddSystem(m_System))
            m_System = nullptr;
    }
    BaseSystem* m_System;
};
class AddProbeSetCommand : public Command
{
public:
    explicit AddProbeSetCommand(BaseProbeSet* probeSet) : m_ProbeSet(probeSet) {}
    ~AddProbeSetCommand() override { Geo::GeoDelete(m_ProbeSet, "BaseProbeSet"); }
    void Execute(IUpdateManagerWorker* worker) override
    {
        // Ownership passes as in AddSystemCommand: a refused probe set is deleted with the
        // command.
        if (static_cast<BaseWorker*>(worker)->AddProbeSet(m_ProbeSet))
            m_ProbeSet = nullptr;
    }
    BaseProbeSet* m_ProbeSet;
};
// Serves the removals of systems, probe sets, environments and lights, which share this signature.
// The GUID is copied, so the poster's may go out of scope.
class GuidCommand : public Command
{
public:
    typedef void (BaseWorker::*Function)(Geo::GeoGuid);
    GuidCommand(Function function, const Geo::GeoGuid& guid) : m_Function(function), m_Guid(guid) {}
    void Execute(IUpdateManagerWorker* worker) override { (static_cast<BaseWorker*>(worker)->*m_Function)(m_Guid); }
    Function m_Function;
    Geo::GeoGuid m_Guid;
};
// The environment's data is copied into the command, so the poster may free
// its buffer at once.
class SetEnvironmentCommand : public Command
{
public:
    SetEnvironmentCommand(const Geo::GeoGuid& id, const float* rgba, int32_t texelCount)
        : m_Id(id), m_Rgba(rgba, rgba + (texelCount > 0 ? size_t(texelCount) * 4 : 0))
    {
    }
    void Execute(IUpdateManagerWorker* worker) override
    {
        // The texel count is worked out from the copied floats, four per texel, so a negative
        // count given by the poster arrives as 0.
        static_cast<BaseWorker*>(worker)->SetEnvironment(m_Id, m_Rgba.data(), int32_t(m_Rgba.size() / 4));
    }
    Geo::GeoGuid m_Id;
    std::vector<float> m_Rgba;
};
class WorkerPropertiesCommand : public Command
{
public:
    explicit WorkerPropertiesCommand(const UpdateManagerWorkerProperties& properties) : m_Properties(properties) {}
    void Execute(IUpdateManagerWorker* worker) override { static_cast<BaseWorker*>(worker)->SetWorkerProperties(m_Properties); }
    UpdateManagerWorkerProperties m_Properties;
};
class IntCommand : public Command
{
public:
    explicit IntCommand(int32_t value) : m_Value(value) {}
    void Execute(IUpdateManagerWorker* worker) override { static_cast<BaseWorker*>(worker)->SetUpdateCounterOfAll(m_Value); }
    int32_t m_Value;
};
// Copies the list of pointers only: the poster's array may be freed after posting, but the spaces
// must live until the command runs.
class ReleaseSolutionSpacesCommand : public Command
{
public:
    ReleaseSolutionSpacesCommand(SystemSolutionSpace* const* spaces, int32_t count) : m_Spaces(spaces, spaces + (count > 0 ? count : 0)) {}
    void Execute(IUpdateManagerWorker* worker) override
    {
        static_cast<BaseWorker*>(worker)->ReleaseSolutionSpaces(m_Spaces.data(), int32_t(m_Spaces.size()));
    }
    std::vector<SystemSolutionSpace*> m_Spaces;
};
} // namespace

void BaseUpdateManager::EnqueueAddSystem(BaseSystem* system) { PostCommand<AddSystemCommand>(&m_Worker, system); }
void BaseUpdateManager::EnqueueRemoveSystem(const Geo::GeoGuid& guid)
{
    PostCommand<GuidCommand>(&m_Worker, &BaseWorker::RemoveSystem, guid);
}
void BaseUpdateManager::EnqueueAddProbeSet(BaseProbeSet* probeSet) { PostCommand<AddProbeSetCommand>(&m_Worker, probeSet); }
void BaseUpdateManager::EnqueueRemoveProbeSet(const Geo::GeoGuid& guid)
{
    PostCommand<GuidCommand>(&m_Worker, &BaseWorker::RemoveProbeSet, guid);
}
void BaseUpdateManager::EnqueueSetEnvironment(const Geo::GeoGuid& id, const float* rgba, int32_t texelCount)
{
    PostCommand<SetEnvironmentCommand>(&m_Worker, id, rgba, texelCount);
}
void BaseUpdateManager::EnqueueRemoveEnvironment(const Geo::GeoGuid& id)
{
    PostCommand<GuidCommand>(&m_Worker, &BaseWorker::RemoveEnvironment, id);
}
void BaseUpdateManager::EnqueueRemoveLight(const Geo::GeoGuid& id) { PostCommand<GuidCommand>(&m_Worker, &BaseWorker::RemoveLight, id); }
void BaseUpdateManager::EnqueueSetWorkerProperties(const UpdateManagerWorkerProperties& properties)
{
    PostCommand<WorkerPropertiesCommand>(&m_Worker, properties);
}
void BaseUpdateManager::EnqueueSetUpdateCounterOfAll(int32_t counter) { PostCommand<IntCommand>(&m_Worker, counter); }
// The worker deletes the spaces when it reaches the command, so the poster must not use them after
// this call. Solves queued earlier may still write to them until then.
void BaseUpdateManager::EnqueueReleaseSolutionSpaces(SystemSolutionSpace* const* spaces, int32_t count)
{
    PostCommand<ReleaseSolutionSpacesCommand>(&m_Worker, spaces, count);
}
void BaseUpdateManager::EnqueueRefreshAllSystems()
{
    PostCommand<WorkerFunctionCommand>(&m_Worker, &BaseWorker::RefreshAllSystems);
}
} // namespace Enlighten
