#pragma once

// A playable graph: its nodes, its outputs, start, stop and deferred
// destruction, and the evaluation that walks the tree under every output.
// Start, stop and destruction are queued as commands for the director
// manager; nodes are destroyed in a pending pass.

#include <atomic>
#include <cstdint>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Director/Core/DirectorHandles.h"
#include "Runtime/Director/Core/DirectorList.h"
#include "Runtime/Director/Core/PlayableFrameData.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Utilities/CoreString.h"

class Playable;
class PlayableOutput;

enum GraphTimeSource : int32_t
{
    kGraphTimeAudioClock = 0,
    kGraphTimeGameTime = 1,
    kGraphTimeUnscaledGameTime = 2,
    kGraphTimeManual = 3,
};

enum PlayableGraphFlags : uint8_t
{
    kGraphPlaying = 0x1,
    kGraphEvaluateRequested = 0x2,
    kGraphThreadSafe = 0x4,
    kGraphTopologyChanged = 0x8,
    kGraphNotificationsPending = 0x10,
};

inline constexpr int kPlayableGraphStageCount = 7;

class PlayableGraph
{
public:
    static PlayableGraph* Create(const char* name);
    // Graph destruction, as the Destroy command carries it out.
    static void DestroyNow(PlayableGraph* graph);

    HPlayableGraph GetHandle();
    void Play();
    void Stop();
    void SetTimeUpdateMode(int32_t mode);
    void SetUpdateStage(int32_t stage);
    void AddPlayable(Playable* node);
    void AddOutput(PlayableOutput* output);
    void MarkNotThreadSafe();
    void RecheckThreadSafety();
    void RecomputeThreadSafety();

    void DestroyPlayable(HPlayable handle);
    void DestroySubgraph(HPlayable handle);
    void QueuePlayableDestruction(HPlayable handle);
    void ProcessPendingDestruction();
    void DestroyAllPlayablesAndOutputs();
    void DestroyAllOutputs();
    void DeliverNotifications();

    void EvaluateOutputs(int32_t kind, uint64_t audioClockPosition, int32_t sampleRate, bool onWorkerThread, double delta);
    void Evaluate(uint64_t audioClockPosition, int32_t sampleRate, double delta);

    bool HasFlag(uint8_t flag) const { return (m_Flags.load(std::memory_order_relaxed) & flag) != 0; }
    void SetFlag(uint8_t flag, bool on)
    {
        if (on)
            m_Flags.fetch_or(flag, std::memory_order_relaxed);
        else
            m_Flags.fetch_and(static_cast<uint8_t>(~flag), std::memory_order_relaxed);
    }
    uint8_t GetFlags() const { return m_Flags.load(std::memory_order_relaxed); }

    int32_t GetTimeUpdateMode() const { return m_TimeUpdateMode; }
    int32_t GetUpdateStage() const { return m_UpdateStage; }
    uint64_t GetFrameCounter() const { return m_FrameCounter; }
    void SetFrameCounter(uint64_t frame) { m_FrameCounter = frame; }
    int32_t GetNodeCount() const { return m_NodeCount; }
    double GetLastDelta() const { return m_LastDelta; }
    const DirectorList<Playable>& GetNodes() const { return m_Nodes; }
    const DirectorList<PlayableOutput>& GetOutputs() const { return m_Outputs; }
    const dynamic_array<HPlayable>& GetPendingDestruction() const { return m_PendingDestruction; }
    const core::string& GetName() const { return m_Name; }
    ScriptingGCHandle& GetReferenceObject() { return m_ReferenceObject; }

    DirectorListLink m_ManagerLink;

private:
    explicit PlayableGraph(const char* name);
    ~PlayableGraph();
    void QueueSubgraph(Playable* node);

    DirectorHandleNode* m_HandleNode = nullptr;
    int32_t m_TimeUpdateMode = kGraphTimeAudioClock;
    uint64_t m_FrameCounter = 0xDEADBEEF;
    int32_t m_UpdateStage = 2;
    int32_t m_NodeCount = 0;
    double m_LastDelta = 0;
    DirectorList<Playable> m_Nodes;
    dynamic_array<HPlayable> m_PendingDestruction;
    DirectorList<PlayableOutput> m_Outputs;
    // A worker marks the graph not thread-safe while the main thread waits.
    std::atomic<uint8_t> m_Flags{kGraphThreadSafe | kGraphTopologyChanged};
    ScriptingGCHandle m_ReferenceObject;
    bool m_Evaluating = false;
    core::string m_Name;
};

// Invalidates every handle of the graph at once and queues its destruction.
void DestroyPlayableGraph(HPlayableGraph handle);

// A GC handle record that lists can move: moving hands the runtime handle over.
struct MovableGCHandle : ScriptingGCHandle
{
    MovableGCHandle() = default;
    MovableGCHandle(MovableGCHandle&& other) noexcept { TakeFrom(other); }
    MovableGCHandle& operator=(MovableGCHandle&& other) noexcept
    {
        Release();
        TakeFrom(other);
        return *this;
    }

private:
    void TakeFrom(MovableGCHandle& other)
    {
        m_Handle = other.m_Handle;
        m_Weakness = other.m_Weakness;
        m_Object = other.m_Object;
        other.m_Handle = kNoHandle;
        other.m_Object = nullptr;
    }
};

struct OutputNotification
{
    HPlayable origin;
    MovableGCHandle notification;
    MovableGCHandle context;
};

typedef void (*PlayableOutputStageCallback)(const dynamic_array<PlayableOutput*>& outputs);
struct StageCallbackEntry
{
    PlayableOutputStageCallback callback;
    int32_t stage;
};
void AppendStageCallback(dynamic_array<StageCallbackEntry>& list, const StageCallbackEntry& entry);

class PlayableOutput
{
public:
    PlayableOutput(uint32_t nameHash, PlayableGraph* graph);
    virtual ~PlayableOutput();

    virtual void OnOutputDestroyed() {}
    virtual mrt::ClassInfo* GetScriptingClass() const;
    virtual bool IsOfScriptingClass(mrt::ClassInfo* klass) const { return klass == GetScriptingClass(); }
    virtual int32_t GetAcceptedPlayableType() const = 0;
    virtual void GetStageCallbacks(dynamic_array<StageCallbackEntry>& list) = 0;
    virtual bool SetSourcePlayable(Playable* node);
    virtual void OnTargetDestroyed(void*) {}
    virtual void SetSourceOutputPort(int32_t port) { m_SourceOutputPort = port; }
    virtual void OnTopologyChanged() = 0;
    virtual void OnPreEvaluate(const PlayableFrameData&) {}

    HPlayableOutput GetHandle();
    void ValidateSource();
    float GetWeight() const { return m_Weight; }
    void FlushTopologyChange();
    void Release();
    void DeliverNotifications();
    void Evaluate(PlayableFrameData& frameData, int32_t outputIndex);

    PlayableGraph* GetGraph() const { return m_Graph; }
    HPlayable GetSource() const { return m_Source; }
    int32_t GetSourceOutputPort() const { return m_SourceOutputPort; }
    uint32_t GetNameHash() const { return m_NameHash; }
    bool IsTopologyDirty() const { return m_TopologyDirty; }

    // What the managed side fills: a queued notification (the graph then has
    // notifications pending) and a receiver with the method that takes them.
    void QueueNotification(HPlayable origin, mrt::Object* notification, mrt::Object* context);
    void AddReceiver(mrt::Object* receiver, ScriptingGCHandleWeakness weakness, ScriptingMethodPtr method);
    size_t GetReceiverCount() const { return m_Receivers.size(); }
    size_t GetQueuedNotificationCount() const { return m_QueuedNotifications.size(); }

    DirectorListLink m_GraphLink;

protected:
    DirectorHandleNode* m_HandleNode = nullptr;
    PlayableGraph* m_Graph;
    HPlayable m_Source;
    float m_Weight = 1.0f;
    uint32_t m_NameHash;
    int32_t m_SourceOutputPort = 0;
    ScriptingGCHandle m_ReferenceObject;
    bool m_TopologyDirty = false;
    // GC handle records are not byte-copied, so these lists move them.
    std::vector<OutputNotification, stl_allocator<OutputNotification, kMemDirectorId>> m_QueuedNotifications;
    std::vector<MovableGCHandle, stl_allocator<MovableGCHandle, kMemDirectorId>> m_Receivers;
    dynamic_array<ScriptingMethodPtr> m_ReceiverMethods;

private:
    void ClearNotifications();
    void RemoveReceiver(size_t index);
};

// The output's source node, unless it is gone or queued for destruction.
Playable* ResolvePlayableHandle(const PlayableOutput& output);
Playable* GetSourcePlayableUnchecked(const PlayableOutput& output);

// The graph of a valid handle, for the explicit evaluation by handle.
void EvaluatePlayableGraphByHandle(HPlayableGraph handle, uint64_t audioClockPosition, int32_t sampleRate, double delta);
