#pragma once

// The one object behind all playable graphs: it keeps them in a playing and
// a stopped list, carries out the commands they queue, samples the frame's
// time for the variable-rate and the fixed-rate part of the player loop, and
// in seven player-loop stages evaluates the playing graphs of the stage (the
// thread-safe ones in jobs while the main thread waits) before calling the
// stage callbacks their outputs registered.

#include <cstdint>

#include "Runtime/Director/Core/DirectorList.h"
#include "Runtime/Director/Core/DirectorTimeSample.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Utilities/DynamicArray.h"

struct ManagerListLink
{
    static DirectorListLink& Of(PlayableGraph* graph) { return graph->m_ManagerLink; }
};
typedef DirectorList<PlayableGraph, ManagerListLink> DirectorGraphList;

class DirectorManager
{
public:
    static constexpr int kCommandPasses = 10;
    static constexpr const char* kPendingCommandsWarning = "Graph commands are still pending after 10 passes; the rest run next frame.";

    struct StageRegistration
    {
        DirectorTimeSample sample;
        PlayableGraph* graph;
    };
    struct StageCallbackGroup
    {
        PlayableOutputStageCallback callback;
        dynamic_array<PlayableOutput*> outputs;
    };

    DirectorManager();
    ~DirectorManager();
    DirectorManager(const DirectorManager&) = delete;
    DirectorManager& operator=(const DirectorManager&) = delete;

    // Every graph lives in one of the two lists from its creation on.
    void AddStoppedGraph(PlayableGraph* graph);

    // Up to ten passes over the queued commands; what commands queue while
    // they run is served in the next pass. Re-entrant calls do nothing.
    // Most calls (each fixed step's and each frame's) find nothing queued:
    // they return in line, before the work's frame is set up.
    void ProcessGraphCommands()
    {
        if (!m_ProcessingCommands && m_Pools.HasCommands())
            RunQueuedGraphCommands();
    }
    void RebuildStageRegistrations();
    void RegisterGraph(PlayableGraph* graph);
    // A graph about to be freed: when a stage registration names it (it was
    // playing), the registrations are built again before the next stage
    // runs, so no stage evaluates the graph or hands out its outputs.
    void ForgetGraph(PlayableGraph* graph);
    // Nothing is registered for the stage and nothing waits to be rebuilt:
    // preparing and processing it would do nothing.
    bool IsStageIdle(int32_t stage) const
    {
        return !m_RegistrationsStale && m_ThreadSafe[stage].empty() && m_MainThread[stage].empty() && m_Groups[stage].empty();
    }
    // Evaluates the stage's playing graphs, then flushes their outputs'
    // topology changes on the main thread.
    void PrepareStage(int32_t stage);
    // Calls each callback group of the stage with its outputs.
    void ProcessStage(int32_t stage);

    void SampleTime(float scaledDelta, float unscaledDelta, float timeScale);
    void FixedSampleTime(float fixedDelta, float unscaledDelta, float timeScale);
    // Each fixed step asks for every stage; most runs play no graph at all,
    // and the question is answered in line.
    void AdvanceFrameCounters(int32_t stage)
    {
        if (!m_ThreadSafe[stage].empty() || !m_MainThread[stage].empty())
            AdvanceRegisteredFrameCounters(stage);
    }

    void RequestEvaluate(HPlayableGraph graph) { m_EvaluateRequests.push_back(graph); }
    void RequestNotify(HPlayableGraph graph) { m_NotifyRequests.push_back(graph); }
    void DeferredEvaluate();
    void DeferredNotify();
    void SetApplicationPaused(bool paused);
    bool IsApplicationPaused() const { return m_ApplicationPaused; }

    DirectorTimeSample& GetTimeSample(bool fixed) { return fixed ? m_FixedSample : m_VariableSample; }
    const DirectorGraphList& GetPlayingGraphs() const { return m_Playing; }
    const DirectorGraphList& GetStoppedGraphs() const { return m_Stopped; }
    const dynamic_array<StageRegistration>& GetRegistrations(int32_t stage, bool threadSafe) const
    {
        return threadSafe ? m_ThreadSafe[stage] : m_MainThread[stage];
    }
    const dynamic_array<StageCallbackGroup>& GetCallbackGroups(int32_t stage) const { return m_Groups[stage]; }

private:
    static bool IsFixedStage(int32_t stage) { return stage == 0 || stage == 1; }
    // Carries out one command; true when the stage registrations must be rebuilt.
    bool Execute(const GraphCommand& command);
    // The passes of ProcessGraphCommands once it found commands queued.
    void RunQueuedGraphCommands();
    // The frame counters of the stage's registered graphs, one up.
    void AdvanceRegisteredFrameCounters(int32_t stage);
    static void EvaluateEntry(void* userData, unsigned index);

    DirectorTimeSample m_VariableSample;
    DirectorTimeSample m_FixedSample;
    dynamic_array<StageRegistration> m_ThreadSafe[kPlayableGraphStageCount];
    dynamic_array<StageRegistration> m_MainThread[kPlayableGraphStageCount];
    dynamic_array<StageCallbackGroup> m_Groups[kPlayableGraphStageCount];
    DirectorGraphList m_Playing;
    DirectorGraphList m_Stopped;
    dynamic_array<HPlayableGraph> m_NotifyRequests;
    dynamic_array<HPlayableGraph> m_EvaluateRequests;
    // The process's pools, found once: every stage of every frame and fixed
    // step asks them for queued commands.
    DirectorPools& m_Pools;
    bool m_ApplicationPaused = false;
    bool m_ProcessingCommands = false;
    bool m_RegistrationsStale = false;
};

DirectorManager& GetDirectorManager();

// The ten player-loop systems of the director and the engine's two clean-up
// callbacks. The image stage runs only while renderImageAllowed answers true
// (the frame is active and the graphics device can draw); without one it
// never runs.
void InstallDirectorPlayerLoop(bool (*renderImageAllowed)());
void RemoveDirectorPlayerLoop();
