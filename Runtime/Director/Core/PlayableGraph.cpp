/*
 * Manages the life of a graph: creation, start and stop, membership, thread-safety state and
 * teardown. Play, Stop and handle-based destruction change flags or handles at once and queue a
 * command that carries out the rest later. Nodes go in two steps: QueuePlayableDestruction
 * disconnects and marks them, and ProcessPendingDestruction frees them. DestroyNow is the final
 * step, after which the graph pointer is dead.
 */
#include "Runtime/Director/Core/PlayableGraph.h"

#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
    void QueueGraphCommand(GraphCommandKind kind, PlayableGraph& graph)
    {
        GetDirectorPools().QueueCommand(kind, graph.GetHandle());
    }

    void DeleteNode(Playable* node)
    {
        node->~Playable();
        FreeWithLabel(node, kMemDirector);
    }
}

PlayableGraph::PlayableGraph(const char* name)
    : m_PendingDestruction(kMemDirector), m_Name(name != nullptr ? name : "")
{
}

// The handle node exists only if GetHandle was ever called, hence the null test.
PlayableGraph::~PlayableGraph()
{
    if (m_HandleNode != nullptr)
        GetDirectorPools().ReleaseHandleNode(m_HandleNode, DirectorPools::kGraphHandles);
    m_ReferenceObject.Release();
    m_ManagerLink.Unlink();
}

PlayableGraph* PlayableGraph::Create(const char* name)
{
    void* memory = AllocateWithLabel(sizeof(PlayableGraph), kMemDirector, 8);
    PlayableGraph* graph = new (memory) PlayableGraph(name);
    GetDirectorManager().AddStoppedGraph(graph);
    return graph;
}

// The order matters: the destroy pass pauses nodes while they are still connected, and
// notifications go out while the outputs exist. Only then are nodes and outputs freed, the manager
// told to forget the graph, and its storage returned.
void PlayableGraph::DestroyNow(PlayableGraph* graph)
{
    graph->EvaluateOutputs(kEvaluationGraphDestroy, 0, 0, false, 0);
    graph->DeliverNotifications();
    graph->DestroyAllPlayablesAndOutputs();
    GetDirectorManager().ForgetGraph(graph);
    graph->~PlayableGraph();
    FreeWithLabel(graph, kMemDirector);
}

// The handle carries the node's current version, so handles taken before an invalidation stop
// resolving while a new one works.
HPlayableGraph PlayableGraph::GetHandle()
{
    DirectorHandleNode* node = GetDirectorPools().AcquireHandleNode(m_HandleNode, this, DirectorPools::kGraphHandles);
    return HPlayableGraph{node, node->version, 0};
}

void PlayableGraph::Play()
{
    if (HasFlag(kGraphPlaying))
        return;
    // The scan can only clear the flag, and it stops at the first unsafe node. Setting it again is
    // left to RecomputeThreadSafety.
    if (HasFlag(kGraphThreadSafe))
    {
        for (Playable* node : m_Nodes)
        {
            if (!node->IsThreadSafe())
            {
                SetFlag(kGraphThreadSafe, false);
                break;
            }
        }
    }
    // In manual mode Playing is set without a Start command. SetTimeUpdateMode queues the Start
    // when the mode later leaves manual.
    if (m_TimeUpdateMode != kGraphTimeManual)
        QueueGraphCommand(kGraphCommandStart, *this);
    SetFlag(kGraphPlaying, true);
}

void PlayableGraph::Stop()
{
    if (!HasFlag(kGraphPlaying))
        return;
    QueueGraphCommand(kGraphCommandStop, *this);
    SetFlag(kGraphPlaying, false);
}

void PlayableGraph::SetTimeUpdateMode(int32_t mode)
{
    if (mode == kGraphTimeManual)
        QueueGraphCommand(kGraphCommandStop, *this);
    else if (m_TimeUpdateMode == kGraphTimeManual && HasFlag(kGraphPlaying))
        // Manual left Playing set with the graph stopped: without a Start here
        // a later Play would do nothing.
        QueueGraphCommand(kGraphCommandStart, *this);
    // Stored last, because the test above needs the old mode. A change between two non-manual
    // modes queues nothing.
    m_TimeUpdateMode = mode;
}

// The stage is fixed while the graph plays; a call during that time is ignored without a message.
void PlayableGraph::SetUpdateStage(int32_t stage)
{
    if (HasFlag(kGraphPlaying))
        return;
    m_UpdateStage = stage;
}

void PlayableGraph::AddPlayable(Playable* node)
{
    m_Nodes.PushBack(node);
    ++m_NodeCount;
    SetFlag(kGraphTopologyChanged, true);
    node->m_Graph = this;
}

void PlayableGraph::AddOutput(PlayableOutput* output)
{
    m_Outputs.PushBack(output);
}

// The command is queued only on the change from safe to unsafe while playing. The flag is cleared
// afterwards, so repeated calls add no further commands.
void PlayableGraph::MarkNotThreadSafe()
{
    if (HasFlag(kGraphPlaying) && HasFlag(kGraphThreadSafe))
        QueueGraphCommand(kGraphCommandClearThreadSafety, *this);
    SetFlag(kGraphThreadSafe, false);
}

void PlayableGraph::RecheckThreadSafety()
{
    if (HasFlag(kGraphPlaying))
        QueueGraphCommand(kGraphCommandRecheckThreadSafety, *this);
}

// Unlike the scan in Play, this can turn the flag back on. A graph without nodes counts as
// thread-safe.
void PlayableGraph::RecomputeThreadSafety()
{
    bool safe = true;
    for (Playable* node : m_Nodes)
        safe = node->IsThreadSafe() && safe;
    SetFlag(kGraphThreadSafe, safe);
}

// Cuts the node's connections and marks it, but leaves it allocated and in m_Nodes. Outputs treat
// a marked node as having gone.
void PlayableGraph::QueuePlayableDestruction(HPlayable handle)
{
    Playable* node = handle.Resolve();
    if (node == nullptr)
        return;
    Playable::DisconnectAllInputs(node);
    Playable::DisconnectFromDestinations(node);
    node->SetFlag(kPlayableQueuedForDestruction, true);
    m_PendingDestruction.push_back(handle);
    SetFlag(kGraphTopologyChanged, true);
}

void PlayableGraph::DestroyPlayable(HPlayable handle)
{
    if (!handle.IsValid())
        return;
    // Read before queueing, which makes the list non-empty. Three calls in a row on an empty list
    // queue three nodes but one flush command.
    const bool wasEmpty = m_PendingDestruction.empty();
    QueuePlayableDestruction(handle);
    if (wasEmpty)
        QueueGraphCommand(kGraphCommandFlushDestroyedPlayables, *this);
}

// Queues inputs before the node itself, because queueing disconnects the inputs this recursion has
// to follow. A chain where C feeds B and B feeds A is queued as C, B, A. The flag test stops a
// node shared by two parents from being queued twice.
void PlayableGraph::QueueSubgraph(Playable* node)
{
    if (node == nullptr || node->HasFlag(kPlayableQueuedForDestruction))
        return;
    // Connections never close a cycle, so the recursion ends at the leaves.
    for (int32_t i = 0; i < node->GetInputCount(); ++i)
        QueueSubgraph(node->GetInput(i).source);
    node->GetGraph()->QueuePlayableDestruction(node->GetHandle());
}

void PlayableGraph::DestroySubgraph(HPlayable handle)
{
    const bool wasEmpty = m_PendingDestruction.empty();
    Playable* node = handle.Resolve();
    if (node == nullptr || node->HasFlag(kPlayableQueuedForDestruction))
        return;
    Playable::DisconnectFromDestinations(node);
    QueueSubgraph(node);
    SetFlag(kGraphTopologyChanged, true);
    if (wasEmpty)
        QueueGraphCommand(kGraphCommandFlushDestroyedPlayables, *this);
}

// Outputs drop marked sources first, so none keeps a node that is about to be freed.
void PlayableGraph::ProcessPendingDestruction()
{
    for (PlayableOutput* output : m_Outputs)
        output->ValidateSource();
    dynamic_array<HPlayable> pending(kMemTempAlloc);
    // The list is moved aside so that destruction queued during the loop goes into the member for
    // a later pass and does not disturb the iteration. The member is rebuilt under kMemDirector
    // because it outlives this call, unlike a temporary allocation.
    pending.swap(m_PendingDestruction);
    m_PendingDestruction = dynamic_array<HPlayable>(kMemDirector);
    for (const HPlayable& handle : pending)
    {
        // DestroyAllPlayablesAndOutputs can queue a node that was already pending, so a handle may
        // appear twice. Each is resolved in its turn, and one that no longer resolves is skipped.
        Playable* node = handle.Resolve();
        if (node == nullptr)
            continue;
        node->Destroy();
        // The list link lies inside the node, so it must be unlinked before the memory is freed.
        node->m_GraphLink.Unlink();
        --m_NodeCount;
        DeleteNode(node);
    }
}

// Queueing leaves m_Nodes intact, so this loop can run over it. Outputs go last because
// ProcessPendingDestruction still visits them.
void PlayableGraph::DestroyAllPlayablesAndOutputs()
{
    for (Playable* node : m_Nodes)
        QueuePlayableDestruction(node->GetHandle());
    ProcessPendingDestruction();
    DestroyAllOutputs();
}

void PlayableGraph::DestroyAllOutputs()
{
    // The pointers are copied first, since the second loop unlinks and frees the very elements
    // that form the list.
    dynamic_array<PlayableOutput*> outputs(kMemTempAlloc);
    for (PlayableOutput* output : m_Outputs)
        outputs.push_back(output);
    for (PlayableOutput* output : outputs)
    {
        output->Release();
        output->m_GraphLink.Unlink();
        output->~PlayableOutput();
        FreeWithLabel(output, kMemDirector);
    }
}

void PlayableGraph::DeliverNotifications()
{
    if (!HasFlag(kGraphNotificationsPending))
        return;
    for (PlayableOutput* output : m_Outputs)
        output->DeliverNotifications();
    SetFlag(kGraphNotificationsPending, false);
}

void DestroyPlayableGraph(HPlayableGraph handle)
{
    PlayableGraph* graph = handle.Resolve();
    if (graph == nullptr)
        return;
    graph->GetReferenceObject().Release();
    DirectorHandleNode* node = handle.node;
    // Invalidation comes before GetHandle below, so the command gets a handle with the new
    // version. In the reverse order the command's own handle would be stale. A second call with
    // the old handle returns at the null test.
    DirectorPools::InvalidateHandles(node);
    // Only the queued command can still reach the graph.
    GetDirectorPools().QueueCommand(kGraphCommandDestroy, graph->GetHandle());
}
