/*
 * Drives playable graphs from player-loop callbacks. Commands and requests arrive as handles;
 * RunQueuedGraphCommands carries out the commands, which moves graphs between the playing and
 * stopped lists, and then rebuilds the stage registrations if needed. SampleTime and
 * FixedSampleTime fill the time samples that the stages read, so they are placed ahead of them in
 * the loop. RunStage takes each stage through pending commands, PrepareStage and ProcessStage in
 * that order. Registrations are plain pointers derived from the playing list, so a change to that
 * list or to a graph's thread safety must lead to a rebuild.
 */
#include "Runtime/Director/Core/DirectorManager.h"

#include <atomic>

#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/BaseClasses/PlayerLoopTypes.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Director/Core/ScriptCallbacks.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Logging/LogAssert.h"

// Binding the pools here finishes their construction before the manager's. Static objects are
// destroyed in reverse order, so the pools outlive the manager.
DirectorManager::DirectorManager() : m_Pools(GetDirectorPools())
{
    m_NotifyRequests.reserve(10);
    m_EvaluateRequests.reserve(10);
}

// Each pass unlinks the current first graph, so the loops end with empty lists and no graph keeps
// a link into a list head that is going away.
DirectorManager::~DirectorManager()
{
    // The graphs are the engine's; whatever still lists them lets go first.
    while (!m_Playing.IsEmpty())
        (*m_Playing.begin())->m_ManagerLink.Unlink();
    while (!m_Stopped.IsEmpty())
        (*m_Stopped.begin())->m_ManagerLink.Unlink();
}

void DirectorManager::AddStoppedGraph(PlayableGraph* graph)
{
    // PushBack overwrites the link's pointers without looking at them. A graph still in a list
    // must be unlinked first, or its old neighbours would go on pointing at it; on an unlinked
    // graph the call does nothing.
    graph->m_ManagerLink.Unlink();
    m_Stopped.PushBack(graph);
}

bool DirectorManager::Execute(const GraphCommand& command)
{
    PlayableGraph* graph = command.graph.Resolve();
    // The graph may have gone since the command was queued. Its stale handle resolves to null, and
    // the command is dropped without asking for a rebuild.
    if (graph == nullptr)
        return false;
    // Each command moves the graph to a new frame number, and a start does so twice: from 7, the
    // start evaluation runs at 8 and the graph enters the playing list at 9.
    graph->SetFrameCounter(graph->GetFrameCounter() + 1);
    switch (command.kind)
    {
        case kGraphCommandStart:
            // The graph is in neither list while its outputs are evaluated. Starting a graph that
            // already plays moves it to the end of the list instead of linking it twice.
            graph->m_ManagerLink.Unlink();
            graph->EvaluateOutputs(kEvaluationGraphStart, 0, 0, false, 0);
            graph->SetFrameCounter(graph->GetFrameCounter() + 1);
            m_Playing.PushBack(graph);
            return true;
        case kGraphCommandStop:
            graph->m_ManagerLink.Unlink();
            graph->EvaluateOutputs(kEvaluationGraphStop, 0, 0, false, 0);
            // Notifications are delivered here, before the graph joins the stopped list, without
            // waiting for DeferredNotify.
            graph->DeliverNotifications();
            m_Stopped.PushBack(graph);
            return true;
        case kGraphCommandDestroy:
            // The link must leave its list while the graph still exists. The graph is not touched
            // after DestroyNow, and the true result gets rid of registrations that may still point
            // to it.
            graph->m_ManagerLink.Unlink();
            PlayableGraph::DestroyNow(graph);
            return true;
        case kGraphCommandRecheckThreadSafety:
        {
            // The flag decides whether the graph is registered for jobs or for the main thread, so
            // only a real change of it calls for a rebuild.
            const bool was = graph->HasFlag(kGraphThreadSafe);
            graph->RecomputeThreadSafety();
            return was != graph->HasFlag(kGraphThreadSafe);
        }
        case kGraphCommandClearThreadSafety:
            graph->SetFlag(kGraphThreadSafe, false);
            return true;
        case kGraphCommandFlushDestroyedPlayables:
            graph->ProcessPendingDestruction();
            // The playing list and the thread-safe flag are not changed by this case itself, so it
            // asks for no rebuild.
            return false;
    }
    return false;
}

void DirectorManager::RunQueuedGraphCommands()
{
    // While this is set, a callback that calls ProcessGraphCommands returns at once, and the
    // commands it queued wait for the next pass.
    m_ProcessingCommands = true;
    bool rebuild = false;
    DirectorPools& pools = GetDirectorPools();
    dynamic_array<GraphCommand> commands = pools.TakeCommands();
    for (int pass = 0; pass < kCommandPasses && !commands.empty(); ++pass)
    {
        // Execute stands to the left of the ||, so it runs for every command. With the operands
        // swapped, the first true result would skip all commands after it.
        for (const GraphCommand& command : commands)
            rebuild = Execute(command) || rebuild;
        // What the work above queued (managed callbacks) is the next pass's;
        // after the last pass it waits in the queue for the next call.
        if (pass + 1 < kCommandPasses)
            commands = pools.TakeCommands();
        else if (pools.HasCommands())
            WarningString(kPendingCommandsWarning);
    }
    // One rebuild after the last pass serves all the commands, however many asked for it.
    if (rebuild)
        RebuildStageRegistrations();
    m_ProcessingCommands = false;
}

// Only raises the flag and leaves the arrays as they are, so a loop that is walking them does not
// have them reallocated underneath it. The search moves on to no further stage once the flag is
// up.
void DirectorManager::ForgetGraph(PlayableGraph* graph)
{
    for (int32_t stage = 0; stage < kPlayableGraphStageCount && !m_RegistrationsStale; ++stage)
        for (const dynamic_array<StageRegistration>* list : {&m_ThreadSafe[stage], &m_MainThread[stage]})
            for (const StageRegistration& entry : *list)
                if (entry.graph == graph)
                    m_RegistrationsStale = true;
}

void DirectorManager::RebuildStageRegistrations()
{
    m_RegistrationsStale = false;
    for (int32_t stage = 0; stage < kPlayableGraphStageCount; ++stage)
    {
        m_ThreadSafe[stage].clear_dealloc();
        m_MainThread[stage].clear_dealloc();
        m_Groups[stage].clear_dealloc();
    }
    // Graphs are registered in playing-list order, which is the order of their latest start.
    // Main-thread graphs and callback groups follow that order within a stage.
    for (PlayableGraph* graph : m_Playing)
        RegisterGraph(graph);
}

void DirectorManager::RegisterGraph(PlayableGraph* graph)
{
    const int32_t stage = graph->GetUpdateStage();
    // A graph with a stage outside the range is not evaluated by any stage, and the callbacks of
    // its outputs are not registered either.
    if (stage < 0 || stage >= kPlayableGraphStageCount)
        return;
    // The sample stays a default one until PrepareStage fills it in for thread-safe entries.
    // Main-thread entries are handed the manager's sample directly.
    StageRegistration entry{DirectorTimeSample{}, graph};
    (graph->HasFlag(kGraphThreadSafe) ? m_ThreadSafe : m_MainThread)[stage].push_back(entry);

    dynamic_array<StageCallbackEntry> callbacks(kMemTempAlloc);
    for (PlayableOutput* output : graph->GetOutputs())
    {
        callbacks.clear();
        output->GetStageCallbacks(callbacks);
        for (const StageCallbackEntry& c : callbacks)
        {
            // The callback's stage need not be the graph's: a graph evaluated in stage 2 may have
            // an output that is called back in stage 4. That is why IsStageIdle also looks at the
            // groups.
            if (c.stage < 0 || c.stage >= kPlayableGraphStageCount)
                continue;
            dynamic_array<StageCallbackGroup>& groups = m_Groups[c.stage];
            StageCallbackGroup* group = nullptr;
            // Outputs with the same callback share a group, even across graphs, so the callback
            // gets them all in one call. Groups keep the order in which their callbacks first
            // appeared.
            for (StageCallbackGroup& g : groups)
                if (g.callback == c.callback)
                    group = &g;
            if (group == nullptr)
            {
                groups.push_back(StageCallbackGroup{c.callback, {}});
                // The pointer is taken after push_back, which may move the groups, and is looked
                // up afresh for the next entry.
                group = &groups.back();
            }
            group->outputs.push_back(output);
        }
    }
}

namespace
{
    void EvaluateWithSample(PlayableGraph& graph, const DirectorTimeSample& sample, bool onWorkerThread)
    {
        double delta = 0;
        uint64_t position = 0;
        SelectGraphTime(sample, graph.GetTimeUpdateMode(), delta, position);
        graph.EvaluateOutputs(kEvaluationUpdate, position, static_cast<int32_t>(sample.sampleRate), onWorkerThread, delta);
    }

    void FlushOutputs(PlayableGraph& graph)
    {
        for (PlayableOutput* output : graph.GetOutputs())
            output->FlushTopologyChange();
    }
}

// Job body that touches only the entry at its index. It reports a worker thread even when
// PrepareStage calls it in line, so a graph is evaluated the same way with or without a job queue.
void DirectorManager::EvaluateEntry(void* userData, unsigned index)
{
    StageRegistration& entry = static_cast<StageRegistration*>(userData)[index];
    EvaluateWithSample(*entry.graph, entry.sample, true);
}

void DirectorManager::PrepareStage(int32_t stage)
{
    // Must come before the arrays are read, because a stale entry may name a graph that has been
    // freed.
    if (m_RegistrationsStale)
        RebuildStageRegistrations();
    const DirectorTimeSample& sample = IsFixedStage(stage) ? m_FixedSample : m_VariableSample;
    dynamic_array<StageRegistration>& parallel = m_ThreadSafe[stage];
    if (!parallel.empty())
    {
        // Each job reads its own copy: no job reads the manager.
        for (StageRegistration& entry : parallel)
            entry.sample = sample;
        if (GetJobQueue() == nullptr)
        {
            for (unsigned i = 0; i < parallel.size(); ++i)
                EvaluateEntry(parallel.data(), i);
        }
        else
        {
            // The wait ends before the main-thread graphs start, so none of them is evaluated
            // alongside a job, and the entries that the jobs point into stay in place until all
            // are done.
            JobFence fence;
            ScheduleJobForEach(fence, &DirectorManager::EvaluateEntry, parallel.data(), static_cast<int>(parallel.size()));
            SyncFence(fence);
        }
    }
    for (StageRegistration& entry : m_MainThread[stage])
        EvaluateWithSample(*entry.graph, sample, false);
    // Flushing is a separate walk, so no output flushes its change before every graph of the stage
    // has been evaluated.
    for (StageRegistration& entry : parallel)
        FlushOutputs(*entry.graph);
    for (StageRegistration& entry : m_MainThread[stage])
        FlushOutputs(*entry.graph);
}

void DirectorManager::ProcessStage(int32_t stage)
{
    // Checked again because the evaluation in PrepareStage may have led to ForgetGraph, and the
    // groups would then hold outputs of a graph that is gone.
    if (m_RegistrationsStale)
        RebuildStageRegistrations();
    for (StageCallbackGroup& group : m_Groups[stage])
        group.callback(group.outputs);
}

void DirectorManager::SampleTime(float scaledDelta, float unscaledDelta, float timeScale)
{
    // Restocks the connection records once a frame, ahead of the stages, so fewer allocations fall
    // into the work that follows.
    GetDirectorPools().Connections().Refill();
    SetTimeInputs(m_VariableSample, false, scaledDelta, unscaledDelta, timeScale);
    // Covers the variable-rate stages 2 to 6. Stages 0 and 1 are left to FixedSampleTime.
    for (int32_t stage = 2; stage < kPlayableGraphStageCount; ++stage)
        AdvanceFrameCounters(stage);
}

// The loop may run several fixed steps in one frame or none, so these two stages count steps, not
// frames.
void DirectorManager::FixedSampleTime(float fixedDelta, float unscaledDelta, float timeScale)
{
    SetTimeInputs(m_FixedSample, true, fixedDelta, unscaledDelta, timeScale);
    AdvanceFrameCounters(0);
    AdvanceFrameCounters(1);
}

void DirectorManager::AdvanceRegisteredFrameCounters(int32_t stage)
{
    for (dynamic_array<StageRegistration>* list : {&m_ThreadSafe[stage], &m_MainThread[stage]})
        for (StageRegistration& entry : *list)
            entry.graph->SetFrameCounter(entry.graph->GetFrameCounter() + 1);
}

void DirectorManager::DeferredEvaluate()
{
    // A request is skipped when its graph has gone or when the evaluate flag has been cleared
    // since it was made.
    for (const HPlayableGraph& handle : m_EvaluateRequests)
        if (PlayableGraph* graph = handle.Resolve(); graph != nullptr && graph->HasFlag(kGraphEvaluateRequested))
            EvaluatePlayableGraphByHandle(handle, 0, 0, 0);
    m_EvaluateRequests.clear();
    // Runs what the evaluations queued now instead of leaving it for the next stage.
    ProcessGraphCommands();
}

void DirectorManager::DeferredNotify()
{
    for (const HPlayableGraph& handle : m_NotifyRequests)
        if (PlayableGraph* graph = handle.Resolve())
            graph->DeliverNotifications();
    m_NotifyRequests.clear();
    ProcessGraphCommands();
}

void DirectorManager::SetApplicationPaused(bool paused)
{
    m_ApplicationPaused = paused;
    // Only nodes of playing graphs are told. Other code can ask IsApplicationPaused for the
    // current state.
    for (PlayableGraph* graph : m_Playing)
        for (Playable* node : graph->GetNodes())
            node->SetApplicationPaused(paused);
    if (!paused)
    {
        ResetAudioClock(m_VariableSample);
        ResetAudioClock(m_FixedSample);
    }
}

DirectorManager& GetDirectorManager()
{
    static DirectorManager s_Manager;
    return s_Manager;
}

namespace
{
    std::atomic<bool (*)()> s_RenderImageAllowed{nullptr};
    // The manager, found when the loop's systems are installed: they run
    // every frame and fixed step, and only once installed.
    DirectorManager* s_LoopManager = nullptr;

    void DirectorSampleTimeCallback()
    {
        const TimeManager* time = GetTimeManagerPtr();
        // Without a time manager the samples and frame counters keep their last values.
        if (time == nullptr)
            return;
        s_LoopManager->SampleTime(time->GetDeltaTime(), time->GetUnscaledDeltaTime(), time->GetTimeScale());
    }
    void DirectorFixedSampleTimeCallback()
    {
        const TimeManager* time = GetTimeManagerPtr();
        if (time == nullptr)
            return;
        s_LoopManager->FixedSampleTime(time->GetFixedDeltaTime(), time->GetUnscaledDeltaTime(), time->GetTimeScale());
    }
    // Commands run before the idle check, since a queued start can give an idle stage its first
    // graph, which is then evaluated in this same stage.
    void RunStage(int32_t stage)
    {
        DirectorManager& manager = *s_LoopManager;
        manager.ProcessGraphCommands();
        if (manager.IsStageIdle(stage))
            return;
        manager.PrepareStage(stage);
        manager.ProcessStage(stage);
    }
    void DirectorFixedUpdateCallback() { RunStage(0); }
    void DirectorFixedUpdatePostPhysicsCallback() { RunStage(1); }
    void DirectorUpdateCallback() { RunStage(2); }
    void DirectorUpdateAnimationBeginCallback() { RunStage(3); }
    void DirectorUpdateAnimationEndCallback() { RunStage(4); }
    void DirectorDeferredEvaluateCallback()
    {
        // Evaluation goes first, so a notify request it makes is served by the next call in the
        // same frame.
        s_LoopManager->DeferredEvaluate();
        s_LoopManager->DeferredNotify();
    }
    void DirectorLateUpdateCallback()
    {
        RunStage(5);
        // Commands queued by the stage 5 callbacks are carried out here, without waiting for
        // another stage.
        s_LoopManager->ProcessGraphCommands();
    }
    void DirectorRenderImageCallback()
    {
        // Loaded once into a local, so the pointer that is tested is the one that is called, even
        // if it is reset meanwhile. Null counts as not allowed.
        bool (*allowed)() = s_RenderImageAllowed.load();
        if (allowed != nullptr && allowed())
            RunStage(6);
    }

    void DirectorEngineCleanupCallback()
    {
        // Pending commands run before the script callback cache is cleared, as they may still call
        // managed code.
        GetDirectorManager().ProcessGraphCommands();
        GetScriptCallbackCache().ClearScriptCallbackCache();
    }
    void DirectorPauseStateChanged(bool paused) { GetDirectorManager().SetApplicationPaused(paused); }

    struct LoopSystem
    {
        const char* name;
        PlayerLoopSystemCallback callback;
    };
    // Install and Remove both walk this table, so a system added here is also taken out again.
    const LoopSystem kLoopSystems[] = {
        {"EarlyUpdate/DirectorSampleTime", &DirectorSampleTimeCallback},
        {"FixedUpdate/DirectorFixedSampleTime", &DirectorFixedSampleTimeCallback},
        {"FixedUpdate/DirectorFixedUpdate", &DirectorFixedUpdateCallback},
        {"FixedUpdate/DirectorFixedUpdatePostPhysics", &DirectorFixedUpdatePostPhysicsCallback},
        {"Update/DirectorUpdate", &DirectorUpdateCallback},
        {"PreLateUpdate/DirectorUpdateAnimationBegin", &DirectorUpdateAnimationBeginCallback},
        {"PreLateUpdate/DirectorUpdateAnimationEnd", &DirectorUpdateAnimationEndCallback},
        {"PreLateUpdate/DirectorDeferredEvaluate", &DirectorDeferredEvaluateCallback},
        {"PostLateUpdate/DirectorLateUpdate", &DirectorLateUpdateCallback},
        {"PostLateUpdate/DirectorRenderImage", &DirectorRenderImageCallback},
    };
}

void InstallDirectorPlayerLoop(bool (*renderImageAllowed)())
{
    // Set before the callbacks are installed, because they use the pointer without a null check.
    s_LoopManager = &GetDirectorManager();
    s_RenderImageAllowed.store(renderImageAllowed);
    for (const LoopSystem& system : kLoopSystems)
        SetPlayerLoopSystemCallback(system.name, system.callback);
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    RegisterCallbackInList(callbacks.Get<kGlobalCallbackBeforeCleanupAllObjects>(),
                           reinterpret_cast<CallbackArrayBase::GenericFunction>(&DirectorEngineCleanupCallback), nullptr, nullptr);
    RegisterCallbackInList(callbacks.Get<kGlobalCallbackDidDestroyAllObjects>(),
                           reinterpret_cast<CallbackArrayBase::GenericFunction>(&DirectorEngineCleanupCallback), nullptr, nullptr);
    RegisterCallbackInList(callbacks.Get<kGlobalCallbackPauseStateChanged>(),
                           reinterpret_cast<CallbackArrayBase::GenericFunction>(&DirectorPauseStateChanged), nullptr, nullptr);
}

// Undoes the installation with the same names and functions. s_LoopManager keeps its value, which
// only the loop callbacks cleared here read.
void RemoveDirectorPlayerLoop()
{
    for (const LoopSystem& system : kLoopSystems)
        SetPlayerLoopSystemCallback(system.name, nullptr);
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.Get<kGlobalCallbackBeforeCleanupAllObjects>().Unregister(&DirectorEngineCleanupCallback);
    callbacks.Get<kGlobalCallbackDidDestroyAllObjects>().Unregister(&DirectorEngineCleanupCallback);
    callbacks.Get<kGlobalCallbackPauseStateChanged>().Unregister(&DirectorPauseStateChanged);
    s_RenderImageAllowed.store(nullptr);
}
