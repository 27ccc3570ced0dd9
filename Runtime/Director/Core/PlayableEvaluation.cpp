/*
 * Walks the node tree under every output, parents before their inputs, then runs the work that
 * depends on the walk. PlayableGraph::Evaluate drives a full pass: EvaluateOutputs starts one walk
 * per output, after which topology changes are flushed, stage callbacks run, notifications go out
 * and queued nodes are destroyed. The levels of one walk share and overwrite a single
 * PlayableFrameData, while PlayableTraversalState is copied for each child. m_Evaluating blocks a
 * nested evaluation, and the frame id keeps a node reached by several paths from being processed
 * twice.
 */
#include <cstddef>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Director/Core/ScriptCallbacks.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
    // Holds the flag at true for the lifetime of the scope and clears it on any way out. It keeps
    // a reference, so the flag must outlive the scope.
    struct EvaluatingScope
    {
        explicit EvaluatingScope(bool& flag) : m_Flag(flag) { m_Flag = true; }
        ~EvaluatingScope() { m_Flag = false; }
        bool& m_Flag;
    };

    const char kRecursiveEvaluation[] = "A PlayableGraph is being directly or indirectly evaluated recursively.";
}

// Compares two remembered states, because a stop pass reports Paused while the effective state is
// kept. A playing node that is stopped stores effective Playing and notified Paused. At the next
// start the effective state matches, but notified Playing differs from Paused, so the play
// callback fires again.
void NotifyPlayStateChange(Playable& node, PlayableTraversalState& state)
{
    const PlayableFrameData& f = *state.frameData;
    if (f.evaluationKind == kEvaluationGraphStart || f.evaluationKind == kEvaluationEvaluate)
        NotifyGraphStart(node);
    const int8_t effective = static_cast<int8_t>(f.effectivePlayState);
    const bool stopping = f.evaluationKind == kEvaluationGraphStop || f.evaluationKind == kEvaluationGraphDestroy;
    const int8_t notified = stopping ? static_cast<int8_t>(kPlayStatePaused) : effective;
    // Both values are stored before the callbacks run, so a callback that leads back here with the
    // same state finds nothing to report.
    if (effective != node.m_LastEffectivePlayState || notified != node.m_LastNotifiedPlayState)
    {
        node.m_LastEffectivePlayState = effective;
        node.m_LastNotifiedPlayState = notified;
        node.OnPlayStateChanged(notified);
        InvokeScriptFrameCallback(node,
                                  notified == kPlayStatePlaying   ? &ScriptCallbacks::onBehaviourPlay
                                  : notified == kPlayStatePaused ? &ScriptCallbacks::onBehaviourPause
                                                                 : &ScriptCallbacks::onBehaviourDelay,
                                  state);
    }
    // Graph stop follows the pause callback, mirroring graph start, which precedes the play
    // callback. A destroy pass pauses the node but sends no graph stop from here.
    if (f.evaluationKind == kEvaluationGraphStop)
        NotifyGraphStop(node);
}

// Picks what a node does in this pass from the kind of evaluation, the parent's state and the
// node's remaining delay. It returns false only for a node already visited under this frame id.
bool VisitPlayable(PlayableTraversalState& state)
{
    Playable& n = *state.node;
    PlayableFrameData& f = *state.frameData;
    // A node that feeds two outputs is reached twice with one frame id. The second visit must not
    // advance its time again, so the speed and state of the first path count.
    if (f.frameId == n.m_LastVisitedFrame)
        return false;
    n.m_LastVisitedFrame = f.frameId;
    // Start, stop and destroy passes only notify: time stands still and PrepareFrame is not
    // called. A pending connection change also keeps its flag until a later pass of another kind.
    if (f.evaluationKind == kEvaluationGraphStart || f.evaluationKind == kEvaluationGraphStop ||
        f.evaluationKind == kEvaluationGraphDestroy)
    {
        NotifyPlayStateChange(n, state);
        return true;
    }
    // A delay runs down only under a playing parent. The delta that comes back replaces
    // localDelta, so AdvanceTime below and the children, whose state is copied from this one, use
    // it too.
    if (f.parentEffectivePlayState == kPlayStatePlaying && n.GetDelay() > 0)
    {
        state.localDelta = CountDownDelay(n, state);
        // With the delay used up, the node takes the parent's Playing state and reaches the
        // advancing branch in this same pass.
        if (n.GetDelay() <= 0)
            f.effectivePlayState = f.parentEffectivePlayState;
    }
    if (f.parentEffectivePlayState == kPlayStateDelayed || n.GetDelay() > 0)
    {
        NotifyPlayStateChange(n, state);
        // A waiting node prepares data once its lead time covers its own remaining delay: a lead
        // of 0.5 qualifies at a delay of 0.4 but not at 0.6.
        if (static_cast<double>(n.GetLeadTime()) >= n.GetDelay())
            n.PrepareData(state);
    }
    else if (f.effectivePlayState != kPlayStatePlaying)
    {
        NotifyPlayStateChange(n, state);
    }
    else
    {
        // Time moves before the notification and PrepareFrame, so both see the new time. A local
        // delta of 0.02 at effective speed 2 passes 0.04.
        n.AdvanceTime(state.localDelta * f.effectiveSpeed);
        // TraversePlayables stored the root's time before it advanced, so it is read again for the
        // nodes below.
        if (state.parent == nullptr)
            f.rootTime = n.GetTime();
        NotifyPlayStateChange(n, state);
        n.PrepareFrame(state);
    }
    if (n.HasFlag(kPlayableConnectionsChanged))
    {
        state.topologyChanged = true;
        n.SetFlag(kPlayableConnectionsChanged, false);
    }
    return true;
}

// Visits the node, then recurses into its inputs. On return, state.topologyChanged also covers the
// subtree.
void TraversePlayables(PlayableVisitor& visitor, PlayableTraversalState& state)
{
    Playable* node = state.node;
    if (node == nullptr)
        return;
    PlayableFrameData& f = *state.frameData;
    // Only the root has no parent. Its values are seeded here; for other nodes the loop below
    // fills them in before recursing.
    if (state.parent == nullptr)
    {
        visitor.allThreadSafe = true;
        f.rootTime = node->GetTime();
        f.effectiveWeight = f.weight = state.inputWeight;
        f.effectiveParentDelay = 0;
        f.effectiveParentSpeed = 1.0f;
        f.effectivePlayState = EffectivePlayState(f.effectivePlayState, *node);
        f.effectiveSpeed = static_cast<float>(node->GetSpeed());
    }
    // The result is sticky for the whole walk: after one unsafe node, a worker skips the remaining
    // siblings as well. The test comes before the visit, so a skipped node is not marked as
    // visited for this frame id.
    visitor.allThreadSafe = visitor.allThreadSafe && node->IsThreadSafe();
    // No managed code runs on a worker: the subtree waits for the main thread.
    if (!visitor.allThreadSafe && f.onWorkerThread)
        return;
    const bool descend = visitor.visit(state);
    // A passthrough node is descended even when it was already visited, because another port can
    // lead to a different input.
    const bool passthrough = node->HasFlag(kPlayablePassthrough);
    if (!descend && !passthrough)
        return;
    // The record is shared, so recursion overwrites these fields. Without the copies, a second
    // input would derive its values from the first input's subtree.
    const int32_t s = f.effectivePlayState;
    const float v = f.effectiveSpeed;
    const float w = f.effectiveWeight;
    // The node's own delay is scaled by its effective speed: a parent delay of 1, an own delay of
    // 0.5 and speed 2 give 2.
    const double childDelay = f.effectiveParentDelay + node->GetDelay() * v;

    int32_t first = 0;
    int32_t last = node->GetInputCount();
    if (passthrough)
    {
        // The port through which the node was reached selects one input. With three inputs, port 2
        // visits input 2 alone, port 5 falls back to input 0, and a node without inputs leaves the
        // loop empty.
        first = state.port >= 0 && state.port < last ? state.port : 0;
        last = last > 0 ? first + 1 : 0;
    }
    for (int32_t i = first; i < last; ++i)
    {
        const PlayableInput& input = node->GetInput(i);
        Playable* child = input.source;
        if (child == nullptr)
            continue;
        PlayableTraversalState childState = state;
        childState.node = child;
        childState.parent = node;
        childState.inputWeight = input.weight;
        childState.port = input.sourceOutputPort;
        childState.topologyChanged = false;
        // Effective weight multiplies down the tree while weight stays local: 0.5 above an input
        // weight of 0.4 gives 0.2 and 0.4.
        f.effectiveWeight = w * input.weight;
        f.weight = input.weight;
        f.effectiveParentDelay = childDelay;
        f.parentEffectivePlayState = s;
        f.effectiveParentSpeed = v;
        f.effectivePlayState = EffectivePlayState(s, *child);
        f.effectiveSpeed = static_cast<float>(static_cast<double>(v) * child->GetSpeed());
        TraversePlayables(visitor, childState);
        state.topologyChanged = state.topologyChanged || childState.topologyChanged;
    }
}

void PlayableOutput::Evaluate(PlayableFrameData& frameData, int32_t outputIndex)
{
    Playable* root = ResolvePlayableHandle(*this);
    OnPreEvaluate(frameData);
    if (root == nullptr)
        return;
    // The walk changes its record at every level, so it works on a copy and the next output starts
    // from the caller's values.
    PlayableFrameData walk = frameData;
    PlayableVisitor visitor{&VisitPlayable, true};
    // The root is entered with outputIndex as its port, which selects the input when the root is a
    // passthrough node.
    PlayableTraversalState state{&walk, root, nullptr, outputIndex, 0, frameData.deltaTime, 1.0f, false};
    TraversePlayables(visitor, state);
    // The worker's walk stopped at an unsafe node, so the graph is told to give up its thread-safe
    // flag.
    if (!visitor.allThreadSafe && frameData.onWorkerThread)
        m_Graph->MarkNotThreadSafe();
    if (state.topologyChanged)
        m_TopologyDirty = true;
}

// Leaves the frame counter alone: all outputs share one frame id, and the caller decides when a
// new frame begins.
void PlayableGraph::EvaluateOutputs(int32_t kind, uint64_t audioClockPosition, int32_t sampleRate, bool onWorkerThread, double delta)
{
    if (m_Evaluating)
    {
        ErrorString(kRecursiveEvaluation);
        return;
    }
    EvaluatingScope scope(m_Evaluating);
    PlayableFrameData f;
    f.frameId = m_FrameCounter;
    f.deltaTime = delta;
    f.audioClockPosition = audioClockPosition;
    f.sampleRate = sampleRate;
    f.evaluationKind = kind;
    f.onWorkerThread = onWorkerThread ? 1 : 0;
    m_LastDelta = delta;
    if (m_Outputs.IsEmpty())
        WarningString("PlayableGraph being evaluated with no outputs. Playables will not be updated");
    int32_t index = 0;
    for (PlayableOutput* output : m_Outputs)
    {
        f.output = output;
        output->Evaluate(f, index++);
    }
}

// Raises the frame counter before and after the pass. From 10, the walk runs as frame 11 and the
// counter ends at 12, so a following pass does not reuse id 11 and find its nodes already visited.
void PlayableGraph::Evaluate(uint64_t audioClockPosition, int32_t sampleRate, double delta)
{
    // Tested here as well as in EvaluateOutputs, since a rejected call must not move the counter
    // or run the later steps.
    if (m_Evaluating)
    {
        ErrorString(kRecursiveEvaluation);
        return;
    }
    ++m_FrameCounter;
    EvaluateOutputs(kEvaluationEvaluate, audioClockPosition, sampleRate, false, delta);
    for (PlayableOutput* output : m_Outputs)
        output->FlushTopologyChange();

    struct StageEntry
    {
        PlayableOutputStageCallback callback;
        PlayableOutput* output;
    };
    dynamic_array<StageEntry> stages[kPlayableGraphStageCount] = {
        dynamic_array<StageEntry>(kMemTempAlloc), dynamic_array<StageEntry>(kMemTempAlloc),
        dynamic_array<StageEntry>(kMemTempAlloc), dynamic_array<StageEntry>(kMemTempAlloc),
        dynamic_array<StageEntry>(kMemTempAlloc), dynamic_array<StageEntry>(kMemTempAlloc),
        dynamic_array<StageEntry>(kMemTempAlloc)};
    dynamic_array<StageCallbackEntry> callbacks(kMemTempAlloc);
    for (PlayableOutput* output : m_Outputs)
    {
        callbacks.clear();
        output->GetStageCallbacks(callbacks);
        for (const StageCallbackEntry& entry : callbacks)
        {
            // Entries with a stage outside 0 to 6 are dropped.
            if (entry.stage >= 0 && entry.stage < kPlayableGraphStageCount)
                stages[entry.stage].push_back(StageEntry{entry.callback, output});
        }
    }
    dynamic_array<PlayableOutput*> gathered(kMemTempAlloc);
    for (dynamic_array<StageEntry>& stage : stages)
    {
        // Calls each distinct callback once per stage, with all outputs that registered it.
        // Entries A:x, B:y, A:z give A(x, z) and then B(y). Collected entries are set to null so
        // the outer loop passes over them.
        for (size_t i = 0; i < stage.size(); ++i)
        {
            PlayableOutputStageCallback callback = stage[i].callback;
            if (callback == nullptr)
                continue;
            gathered.clear();
            for (size_t j = i; j < stage.size(); ++j)
            {
                if (stage[j].callback != callback)
                    continue;
                gathered.push_back(stage[j].output);
                stage[j].callback = nullptr;
            }
            callback(gathered);
        }
    }
    // Delivery comes before destruction, so nodes queued for destruction still exist while
    // receivers are called.
    DeliverNotifications();
    SetFlag(kGraphEvaluateRequested, false);
    ProcessPendingDestruction();
    ++m_FrameCounter;
}

void EvaluatePlayableGraphByHandle(HPlayableGraph handle, uint64_t audioClockPosition, int32_t sampleRate, double delta)
{
    if (PlayableGraph* graph = handle.Resolve())
        graph->Evaluate(audioClockPosition, sampleRate, delta);
}
