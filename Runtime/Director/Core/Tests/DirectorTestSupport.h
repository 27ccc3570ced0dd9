/*
 * Gives tests nodes and outputs that remember how an evaluation treated them. Nodes append each
 * call to a shared WalkLog and keep the last values passed in, while outputs count calls. NewNode
 * and NewOutput build both in memory the graph can free and hand them over to it, and
 * DirectorGraphTest owns that graph from SetUp to TearDown.
 */
#pragma once

// Node and output doubles for the playable core's tests, and a log recorder.

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Logging/LogSystem.h"

// Records what the walk did to a node, in one list for all nodes.
struct WalkLog
{
    std::vector<std::string> events;
    int Count(const std::string& event) const
    {
        int n = 0;
        for (const std::string& e : events)
            n += e == event;
        return n;
    }
};

// The log is not owned and may be null; the fields are filled in either way.
class RecordingPlayable : public Playable
{
public:
    RecordingPlayable(const char* name, WalkLog* log, int32_t typeTag = 0) : Playable(typeTag), m_Name(name), m_Log(log) {}

    void PrepareData(PlayableTraversalState& state) override
    {
        Record("data", state);
    }
    void PrepareFrame(PlayableTraversalState& state) override
    {
        Record("frame", state);
        if (onPrepareFrame)
            onPrepareFrame(state);
    }
    void OnPlayStateChanged(int32_t state) override
    {
        notified.push_back(state);
        if (m_Log != nullptr)
            m_Log->events.push_back(m_Name + " notify " + std::to_string(state));
    }
    // Clearing threadSafe makes the node unsafe, but setting it cannot overrule a refusal by the
    // base class.
    bool IsThreadSafe() const override { return threadSafe && Playable::IsThreadSafe(); }

    void Record(const char* what, const PlayableTraversalState& state)
    {
        lastEffectiveWeight = state.frameData->effectiveWeight;
        lastEffectiveSpeed = state.frameData->effectiveSpeed;
        lastLocalDelta = state.localDelta;
        if (m_Log != nullptr)
            m_Log->events.push_back(m_Name + " " + what);
    }

    std::string m_Name;
    WalkLog* m_Log;
    bool threadSafe = true;
    std::vector<int32_t> notified;
    // The -1 defaults stay until a prepare hook runs, which tells an unvisited node from one given
    // a weight or delta of 0.
    float lastEffectiveWeight = -1;
    float lastEffectiveSpeed = -1;
    double lastLocalDelta = -1;
    // A plain function pointer, so a lambda assigned here cannot capture; a test passes its
    // context through a static.
    void (*onPrepareFrame)(PlayableTraversalState&) = nullptr;
};

class TestOutput : public PlayableOutput
{
public:
    TestOutput(PlayableGraph* graph, int32_t accepted = 0) : PlayableOutput(0, graph), m_Accepted(accepted) {}
    int32_t GetAcceptedPlayableType() const override { return m_Accepted; }
    void GetStageCallbacks(dynamic_array<StageCallbackEntry>& list) override
    {
        for (const StageCallbackEntry& e : stageCallbacks)
            AppendStageCallback(list, e);
    }
    void OnTopologyChanged() override { ++topologyChanges; }
    void OnPreEvaluate(const PlayableFrameData&) override { ++preEvaluations; }
    // Counted before the base class decides, so refused sources count too, as does the graph
    // clearing a source during a flush.
    bool SetSourcePlayable(Playable* node) override
    {
        ++sourceSets;
        return PlayableOutput::SetSourcePlayable(node);
    }

    int32_t m_Accepted;
    int topologyChanges = 0;
    int preEvaluations = 0;
    int sourceSets = 0;
    std::vector<StageCallbackEntry> stageCallbacks;
};

// Nodes and outputs are allocated as the graph frees them.
template <class T, class... Args>
T* NewNode(PlayableGraph* graph, Args&&... args)
{
    // Constructed in place, so plain delete must not be used on it. The alignment is fixed at 16,
    // and T must not need more.
    T* node = new (AllocateWithLabel(sizeof(T), kMemDirector, 16)) T(std::forward<Args>(args)...);
    // Without a graph the node stays the caller's, to be freed with DeleteNode.
    if (graph != nullptr)
        graph->AddPlayable(node);
    return node;
}

inline void DeleteNode(Playable* node)
{
    // Runs through the base type, so Playable's destructor has to be virtual for the derived
    // node's strings and vectors to be released.
    node->~Playable();
    FreeWithLabel(node, kMemDirector);
}

inline TestOutput* NewOutput(PlayableGraph* graph, int32_t accepted = 0)
{
    TestOutput* output = new (AllocateWithLabel(sizeof(TestOutput), kMemDirector, 16)) TestOutput(graph, accepted);
    graph->AddOutput(output);
    return output;
}

// Records the messages of every log entry reported while it lives.
class DirectorLogRecorder
{
public:
    DirectorLogRecorder() { RegisterLogCallback(&DirectorLogRecorder::Record, this); }
    ~DirectorLogRecorder() { UnregisterLogCallback(&DirectorLogRecorder::Record, this); }
    std::vector<std::string> messages;

private:
    // A null message is stored as an empty string, because building a std::string from null is
    // undefined.
    static void Record(void* self, const LogEntry& entry, LogType, bool)
    {
        static_cast<DirectorLogRecorder*>(self)->messages.push_back(entry.message ? entry.message : "");
    }
};

// Drops the commands earlier tests queued, so each test sees its own.
inline dynamic_array<GraphCommand> TakeCommands() { return GetDirectorPools().TakeCommands(); }

// A graph of its own per test; the commands queued before and by the test
// are dropped at both ends.
class DirectorGraphTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TakeCommands();
        graph = PlayableGraph::Create("test");
    }
    void TearDown() override
    {
        // A test that destroys the graph itself must set the pointer to null, or it would be
        // destroyed twice.
        if (graph != nullptr)
            PlayableGraph::DestroyNow(graph);
        // Comes after the destruction, so that commands queued by it are dropped as well.
        TakeCommands();
    }

    PlayableGraph* graph = nullptr;
};
