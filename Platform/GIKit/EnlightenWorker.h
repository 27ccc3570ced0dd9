#pragma once
// The kit's update manager and its worker: systems and probe sets kept by
// GUID, the commands through which every change reaches them, and the solve
// step. The worker executes commands either on a thread of its own (posted
// through its command stream and wake-up event) or at once on the poster.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

#include "Platform/GIKit/EnlightenRecords.h"
#include "Platform/GIKit/EnlightenThreads.h"

namespace Enlighten
{
class IUpdateManagerWorker;
class BaseWorker;

// The base of every change handed to the worker.
class Command
{
public:
    virtual ~Command() {}
    virtual void Execute(IUpdateManagerWorker* worker) = 0;
};

class BaseSystem
{
public:
    explicit BaseSystem(const Geo::GeoGuid& guid) : m_Guid(guid) {}
    virtual ~BaseSystem() {}
    BaseSystem(const BaseSystem&) = delete;
    BaseSystem& operator=(const BaseSystem&) = delete;

    const Geo::GeoGuid& GetId() const { return m_Guid; }
    virtual void SetEnvironmentId(Geo::GeoGuid environment) { m_EnvironmentId = environment; }
    virtual void SetAlbedoData(SystemAlbedoData data) { m_AlbedoData = data; }
    const Geo::GeoGuid& GetEnvironmentId() const { return m_EnvironmentId; }
    const SystemAlbedoData& GetAlbedoData() const { return m_AlbedoData; }
    int32_t GetUpdateCounter() const { return m_UpdateCounter.load(); }
    void SetUpdateCounter(int32_t counter) { m_UpdateCounter.store(counter); }
    void BumpUpdateCounter() { m_UpdateCounter.fetch_add(1); }
    void ConsumeUpdate()
    {
        int32_t counter = m_UpdateCounter.load();
        while (counter > 0 && !m_UpdateCounter.compare_exchange_weak(counter, counter - 1))
        {
        }
    }

private:
    Geo::GeoGuid m_Guid;
    Geo::GeoGuid m_EnvironmentId;
    SystemAlbedoData m_AlbedoData;
    std::atomic<int32_t> m_UpdateCounter{0};
};

// Where a solve writes a system's output: the engine's textures (the kit
// never releases them), sized by the system core. Output is pending between
// a solve and its commit; a kind is valid once committed with a texture.
class SystemSolutionSpace
{
public:
    SystemSolutionSpace(const RadSystemCore* core, IGpuTexture* irradiance, IGpuTexture* directional, int32_t irradianceFormat)
        : m_Core(core), m_Textures{irradiance, directional}, m_IrradianceFormat(irradianceFormat)
    {
    }

    const RadSystemCore* GetCore() const { return m_Core; }
    IGpuTexture* GetTexture(int32_t kind) const { return kind == kOutputDirectional ? m_Textures[1] : m_Textures[0]; }
    int32_t GetIrradianceFormat() const { return m_IrradianceFormat; }
    bool HasPendingOutput() const { return m_PendingOutput.load(); }
    bool IsValid(int32_t kind) const { return m_Valid[kind == kOutputDirectional ? 1 : 0].load(); }

    void MarkPending() { m_PendingOutput.store(true); }
    void Commit()
    {
        m_Valid[0].store(m_Textures[0] != nullptr);
        m_Valid[1].store(m_Textures[1] != nullptr);
        m_PendingOutput.store(false);
    }

private:
    const RadSystemCore* m_Core;
    IGpuTexture* m_Textures[2];
    int32_t m_IrradianceFormat;
    std::atomic<bool> m_PendingOutput{false};
    std::atomic<bool> m_Valid[2] = {false, false};
};

class CpuSystem : public BaseSystem
{
public:
    CpuSystem(const Geo::GeoGuid& guid, const RadSystemCore* core) : BaseSystem(guid), m_Core(core) {}

    const RadSystemCore* GetCore() const { return m_Core; }
    // The spaces stay the caller's until released through the manager; the
    // solve writes into the current one.
    void SetSolutionSpaces(SystemSolutionSpace* const* spaces, int32_t count, int32_t current);
    int32_t GetSolutionSpaceCount() const { return int32_t(m_SolutionSpaces.size()); }
    int32_t GetCurrentSolutionSpaceIndex() const { return m_Current; }
    SystemSolutionSpace* GetCurrentSolutionSpace() const
    {
        return m_Current >= 0 && m_Current < int32_t(m_SolutionSpaces.size()) ? m_SolutionSpaces[size_t(m_Current)] : nullptr;
    }
    // Ready once a solve has committed output for the system.
    bool IsOutputReady() const { return m_Committed.load() > 0; }
    // The irradiance (RGB) of the last solve.
    const float* GetLastIrradiance() const { return m_Irradiance; }

    // Called on the solving thread after each solve of the system.
    virtual void CommitOutput()
    {
        if (SystemSolutionSpace* space = GetCurrentSolutionSpace())
            space->Commit();
        m_Committed.fetch_add(1);
    }

private:
    friend class BaseWorker;
    const RadSystemCore* m_Core;
    std::vector<SystemSolutionSpace*> m_SolutionSpaces;
    int32_t m_Current = -1;
    float m_Irradiance[3] = {0, 0, 0};
    std::atomic<int32_t> m_Committed{0};
};

// The worker's settings as the engine sends them (32 bytes, copied).
struct UpdateManagerWorkerProperties
{
    int32_t m_State = 1;
    float m_IndirectOutputScale = 1.0f;
    float m_BounceScale = 0.9f;
    float m_ThirdScale = 1.0f;
    float m_FourthValue = 0.0625f;
    float m_FifthValue = 1.0f;
    int32_t m_Reserved = 0;
    uint8_t m_Flags = 0x3C;
};
static_assert(sizeof(UpdateManagerWorkerProperties) == 32, "the worker properties are 32 bytes");

class BaseProbeSet
{
public:
    // The output holds 27 floats (L2 spherical harmonics, RGB) per probe; the
    // solve fills the L0 terms. The buffer stays the engine's.
    BaseProbeSet(const Geo::GeoGuid& guid, uint32_t probeCount, float* output)
        : m_Guid(guid), m_ProbeCount(probeCount), m_Output(output)
    {
    }
    virtual ~BaseProbeSet() {}
    BaseProbeSet(const BaseProbeSet&) = delete;
    BaseProbeSet& operator=(const BaseProbeSet&) = delete;

    const Geo::GeoGuid& GetId() const { return m_Guid; }
    virtual void SetEnvironmentId(Geo::GeoGuid environment) { m_EnvironmentId = environment; }
    const Geo::GeoGuid& GetEnvironmentId() const { return m_EnvironmentId; }
    int32_t GetOutputCounter() const { return m_OutputCounter.load(); }
    uint32_t GetProbeCount() const { return m_ProbeCount; }
    const float* GetOutput() const { return m_Output; }

private:
    friend class BaseWorker;
    Geo::GeoGuid m_Guid;
    Geo::GeoGuid m_EnvironmentId;
    uint32_t m_ProbeCount;
    float* m_Output;
    std::atomic<int32_t> m_OutputCounter{0};
};

// First index whose key is not below the GUID (count when none), over keys
// sorted ascending; FindGuidIndex gives the index of an equal key or -1.
int32_t LowerBoundGuidIndex(const Geo::GeoGuid* keys, int32_t count, const Geo::GeoGuid& guid);
int32_t FindGuidIndex(const Geo::GeoGuid* keys, int32_t count, const Geo::GeoGuid& guid);

// A light update as the worker takes it.
struct LightUpdate
{
    Geo::GeoGuid m_LightId;
    const void* m_Light = nullptr;
    int32_t m_First = 0;
    int32_t m_Second = 0;
    uint8_t m_FirstFlag = 0;
    uint8_t m_SecondFlag = 0;
    int32_t m_TypeCode = 0;
};

class IUpdateManagerWorker
{
public:
    virtual ~IUpdateManagerWorker() {}
    // Whether commands go through the stream to a thread of the worker's own.
    virtual bool IsThreaded() const = 0;
    // Command stream: room for one command, then its hand-over; a reservation
    // waits while the stream is full and never fails.
    virtual void* Reserve(size_t size) = 0;
    virtual void Commit(Command* command) = 0;
    // Wakes the worker's thread.
    virtual void SignalWakeEvent(int32_t value) = 0;
    // Called for every command posted, queued or executed at once.
    virtual void NoteCommandPosted() {}
};

// Worker operations that commands call, on the worker's thread.
class BaseWorker : public IUpdateManagerWorker
{
public:
    BaseWorker(bool threaded, int32_t outputFormat);
    ~BaseWorker() override;
    BaseWorker(const BaseWorker&) = delete;
    BaseWorker& operator=(const BaseWorker&) = delete;

    bool IsThreaded() const override { return m_Threaded; }
    void* Reserve(size_t size) override;
    void Commit(Command* command) override;
    void SignalWakeEvent(int32_t value) override;

    // Sorted GUIDs with the objects at the same index.
    const Geo::GeoGuid* GetSystemGuids() const { return m_SystemGuids.data(); }
    int32_t GetSystemCount() const { return int32_t(m_SystemGuids.size()); }
    BaseSystem* GetSystemAt(int32_t index) const { return m_Systems[size_t(index)]; }
    const Geo::GeoGuid* GetProbeSetGuids() const { return m_ProbeSetGuids.data(); }
    int32_t GetProbeSetCount() const { return int32_t(m_ProbeSetGuids.size()); }
    BaseProbeSet* GetProbeSetAt(int32_t index) const { return m_ProbeSets[size_t(index)]; }

    // Operations commands run.
    bool AddSystem(BaseSystem* system);
    void RemoveSystem(Geo::GeoGuid guid);
    bool AddProbeSet(BaseProbeSet* probeSet);
    void RemoveProbeSet(Geo::GeoGuid guid);
    void UpdateLight(const LightUpdate& update);
    void RemoveLight(Geo::GeoGuid lightId);
    // RGBA floats, four per texel (the alpha is not read).
    void SetEnvironment(Geo::GeoGuid id, const float* rgba, int32_t texelCount);
    void RemoveEnvironment(Geo::GeoGuid id);
    void SetWorkerProperties(const UpdateManagerWorkerProperties& properties) { m_WorkerProperties = properties; }
    const UpdateManagerWorkerProperties& GetWorkerProperties() const { return m_WorkerProperties; }
    void ReleaseSolutionSpaces(SystemSolutionSpace* const* spaces, int32_t count);
    // Objects by GUID, from any thread; null when the worker does not hold it.
    BaseSystem* FindSystem(const Geo::GeoGuid& guid);
    BaseProbeSet* FindProbeSet(const Geo::GeoGuid& guid);
    void SetThreadGroup(IThreadGroup* group) { m_ThreadGroup = group; }
    void RefreshAllSystems();
    void SetUpdateCounterOfAll(int32_t counter);
    void CopyInputLighting(CopyInputLightingBufferInfo& info);
    void Solve();
    void SignalFlushed();

    // Poster side.
    void WaitForFlush(uint64_t ticket);
    uint64_t NextFlushTicket() { return ++m_FlushPosted; }
    int32_t GetPendingSolves() const { return m_PendingSolves.load(); }
    void AddPendingSolve() { m_PendingSolves.fetch_add(1); }
    void Stop();
    int32_t GetSolveCount() const { return m_SolveCount.load(); }
    // Commands posted to the worker since it was made.
    void NoteCommandPosted() override { m_PostedCommands.fetch_add(1); }
    int64_t GetPostedCommandCount() const { return m_PostedCommands.load(); }
    // A queued solve runs; the busy count drops.
    void RunQueuedSolve();

private:
    struct Light
    {
        Geo::GeoGuid id;
        float rgb[3];
    };
    void Run();
    void ExecuteQueued();
    void SolveSystem(CpuSystem& system, const float bounce[3]);
    static void SolveSystemTask(int32_t index, void* userData);

    bool m_Threaded;
    std::vector<Geo::GeoGuid> m_SystemGuids;
    std::vector<BaseSystem*> m_Systems;
    std::vector<Geo::GeoGuid> m_ProbeSetGuids;
    std::vector<BaseProbeSet*> m_ProbeSets;
    std::vector<Light> m_Lights;
    Geo::GeoGuid m_EnvironmentId;
    float m_EnvironmentMean[3] = {0, 0, 0};
    bool m_HasEnvironment = false;
    UpdateManagerWorkerProperties m_WorkerProperties;
    int32_t m_OutputFormat;
    IThreadGroup* m_ThreadGroup = nullptr;
    // Guards the object arrays against finds from other threads.
    std::mutex m_ObjectsMutex;
    float m_SolveBounce[3] = {0, 0, 0};
    std::atomic<int32_t> m_PendingSolves{0};
    std::atomic<int32_t> m_SolveCount{0};
    std::atomic<int64_t> m_PostedCommands{0};

    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::condition_variable m_Flushed;
    std::condition_variable m_Room;
    std::deque<Command*> m_Queue;
    uint64_t m_FlushPosted = 0;
    uint64_t m_FlushDone = 0;
    bool m_Stopping = false;
    std::thread m_Thread;
};

// Worker commands: a member of the worker with or without a parameter.
class WorkerFunctionCommand : public Command
{
public:
    typedef void (BaseWorker::*Function)();
    explicit WorkerFunctionCommand(Function function) : m_Function(function) {}
    void Execute(IUpdateManagerWorker* worker) override { (static_cast<BaseWorker*>(worker)->*m_Function)(); }

private:
    Function m_Function;
};

template<class P>
class WorkerFunctionParameterCommand : public Command
{
public:
    typedef void (BaseWorker::*Function)(P&);
    WorkerFunctionParameterCommand(Function function, const P& parameter) : m_Function(function), m_Parameter(parameter) {}
    void Execute(IUpdateManagerWorker* worker) override { (static_cast<BaseWorker*>(worker)->*m_Function)(m_Parameter); }

private:
    Function m_Function;
    P m_Parameter;
};

// Calls a member of the system or probe set with the GUID, when the worker
// holds it; a GUID the worker does not know changes nothing.
template<class T, class P>
class SetParameterCommand : public Command
{
public:
    typedef void (T::*Function)(P);
    SetParameterCommand(const Geo::GeoGuid& guid, Function function, const P& parameter)
        : m_Guid(guid), m_Parameter(parameter), m_Function(function)
    {
    }
    void Execute(IUpdateManagerWorker* worker) override
    {
        BaseWorker* base = static_cast<BaseWorker*>(worker);
        T* target = nullptr;
        if constexpr (std::is_base_of_v<BaseSystem, T>)
        {
            const int32_t index = FindGuidIndex(base->GetSystemGuids(), base->GetSystemCount(), m_Guid);
            target = index >= 0 ? static_cast<T*>(base->GetSystemAt(index)) : nullptr;
        }
        else
        {
            const int32_t index = FindGuidIndex(base->GetProbeSetGuids(), base->GetProbeSetCount(), m_Guid);
            target = index >= 0 ? static_cast<T*>(base->GetProbeSetAt(index)) : nullptr;
        }
        if (target != nullptr)
            (target->*m_Function)(m_Parameter);
    }

private:
    Geo::GeoGuid m_Guid;
    P m_Parameter;
    Function m_Function;
};

template<class L>
struct LightTypeCode;
template<> struct LightTypeCode<Spotlight> { static constexpr int32_t kValue = 0; };
template<> struct LightTypeCode<PointLight> { static constexpr int32_t kValue = 1; };
template<> struct LightTypeCode<DirectionalLight> { static constexpr int32_t kValue = 2; };

template<class L>
class UpdateLightCommandGeneric : public Command
{
public:
    UpdateLightCommandGeneric(const L& light, const Geo::GeoGuid& lightId, uint8_t firstFlag, uint8_t secondFlag, int32_t first,
                              int32_t second)
        : m_Light(light), m_LightId(lightId), m_FirstFlag(firstFlag), m_SecondFlag(secondFlag), m_First(first), m_Second(second)
    {
    }
    void Execute(IUpdateManagerWorker* worker) override
    {
        LightUpdate update;
        update.m_LightId = m_LightId;
        update.m_Light = &m_Light;
        update.m_First = m_First;
        update.m_Second = m_Second;
        update.m_FirstFlag = m_FirstFlag;
        update.m_SecondFlag = m_SecondFlag;
        update.m_TypeCode = LightTypeCode<L>::kValue;
        static_cast<BaseWorker*>(worker)->UpdateLight(update);
    }

private:
    L m_Light;
    Geo::GeoGuid m_LightId;
    uint8_t m_FirstFlag;
    uint8_t m_SecondFlag;
    int32_t m_First;
    int32_t m_Second;
};

// Posts a command: through the stream to the worker's thread, or executed at
// once on the caller's thread.
template<class C, class... Args>
void PostCommand(IUpdateManagerWorker* worker, Args&&... args)
{
    worker->NoteCommandPosted();
    if (worker->IsThreaded())
    {
        void* memory = worker->Reserve(sizeof(C));
        worker->Commit(new (memory) C(static_cast<Args&&>(args)...));
        worker->SignalWakeEvent(1);
        return;
    }
    C command(static_cast<Args&&>(args)...);
    command.Execute(worker);
}

struct UpdateManagerProperties
{
    // Whether the worker runs on its own thread.
    bool m_Threaded = true;
    // The engine's output texture format (22: RGB9E5).
    int32_t m_OutputFormat = 0;
    // What the engine fills at construction; the kit copies the record.
    void* m_GpuTextureAllocator = nullptr;
    int32_t m_IrradianceOutputFormat = 6; // 5: shared exponent, 6: RGBM
    int32_t m_CubemapOutputFormat = 0;
    int32_t m_OutputFormatByteOrder = 1;
    int32_t m_SolveType = 0; // 0 non-directional, 1 directional
    int32_t m_Reserved0 = 4;
    int32_t m_Reserved1 = 0;
    void* m_StatsProfile = nullptr;
    // The solve's per-system work runs on the group's threads. The manager
    // takes it over: it creates the group's threads when constructed and
    // destroys and releases the group when destroyed.
    IThreadGroup* m_ThreadGroup = nullptr;
    void* m_Limiter = nullptr;
    void* m_ThreadCreationCommand = nullptr;
    int64_t m_WorkerThreadAffinity = -1;
    int32_t m_InputLightingPrecisionHint = 0;
    bool m_UseEntireProbeSetSolver = false;
    bool m_UseProbeSetLod = false;
};

class IUpdateManager
{
public:
    virtual ~IUpdateManager() {}
    virtual IUpdateManagerWorker* GetWorker() = 0;
    // Queues one solve, in order with the commands posted before and after
    // it (so a flush after it returns once it ran); skipped (false) while two
    // are queued already.
    virtual bool Solve() = 0;
    virtual bool IsBusy() = 0;
    // Returns once the worker has executed every command posted before.
    virtual void FlushCommands() = 0;
    virtual void StopWorker() = 0;
};

class BaseUpdateManager : public IUpdateManager
{
public:
    explicit BaseUpdateManager(const UpdateManagerProperties& properties);
    ~BaseUpdateManager() override;

    IUpdateManagerWorker* GetWorker() override { return &m_Worker; }
    BaseWorker& GetBaseWorker() { return m_Worker; }
    bool Solve() override;
    bool IsBusy() override { return m_Worker.GetPendingSolves() > 0; }
    void FlushCommands() override;
    void StopWorker() override { m_Worker.Stop(); }

    // Systems are made by the factory (a derived manager makes its own kind)
    // and released by the kit once removed.
    virtual CpuSystem* CreateSystem(const Geo::GeoGuid& guid, const RadSystemCore* core);
    virtual void ReleaseSystem(BaseSystem* system);
    CpuSystem* AllocateSystem(const Geo::GeoGuid& guid, const RadSystemCore* core);
    SystemSolutionSpace* AllocateSystemSolutionSpace(const RadSystemCore* core, IGpuTexture* irradiance, IGpuTexture* directional,
                                                     int32_t irradianceFormat);
    BaseProbeSet* AllocateProbeSet(const Geo::GeoGuid& guid, uint32_t probeCount, float* output);

    void EnqueueAddSystem(BaseSystem* system);
    void EnqueueRemoveSystem(const Geo::GeoGuid& guid);
    void EnqueueAddProbeSet(BaseProbeSet* probeSet);
    void EnqueueRemoveProbeSet(const Geo::GeoGuid& guid);
    // The environment's RGBA texels (four floats each), copied.
    void EnqueueSetEnvironment(const Geo::GeoGuid& id, const float* rgba, int32_t texelCount);
    void EnqueueRemoveEnvironment(const Geo::GeoGuid& id);
    void EnqueueRemoveLight(const Geo::GeoGuid& id);
    void EnqueueSetWorkerProperties(const UpdateManagerWorkerProperties& properties);
    void EnqueueRefreshAllSystems();
    void EnqueueSetUpdateCounterOfAll(int32_t counter);
    // The spaces' array is copied; the kit frees the spaces on its thread.
    void EnqueueReleaseSolutionSpaces(SystemSolutionSpace* const* spaces, int32_t count);
    BaseSystem* FindSystem(const Geo::GeoGuid& guid) { return m_Worker.FindSystem(guid); }
    BaseProbeSet* FindProbeSet(const Geo::GeoGuid& guid) { return m_Worker.FindProbeSet(guid); }
    // The solve runs its per-system work on the group's threads (null: on the worker).
    void SetThreadGroup(IThreadGroup* group) { m_Worker.SetThreadGroup(group); }

    const UpdateManagerProperties& GetProperties() const { return m_Properties; }

private:
    UpdateManagerProperties m_Properties;
    BaseWorker m_Worker;
};

class CpuUpdateManager : public BaseUpdateManager
{
public:
    explicit CpuUpdateManager(const UpdateManagerProperties& properties) : BaseUpdateManager(properties) {}
};

class MultithreadCpuUpdateManager : public CpuUpdateManager
{
public:
    explicit MultithreadCpuUpdateManager(const UpdateManagerProperties& properties) : CpuUpdateManager(properties) {}
};
} // namespace Enlighten
