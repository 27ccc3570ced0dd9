#pragma once

// The per-camera array of render nodes of the visible renderers, with the
// scratch pages the nodes point into, and its preparation from the culling
// results: each renderer type fills its nodes through the functions it
// registered, in jobs where it can and on the main thread otherwise.

#include <cstdint>

#include "Runtime/Allocator/PageAllocator.h"
#include "Runtime/Graphics/RenderNode.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Utilities/DynamicArray.h"

class SceneCullResults;
struct RendererCullingList;

// Work that is not a renderer's draw (command buffers, hooks of other
// systems) placed at a render queue value: the render loops run it between
// the objects of lower and higher queues.
struct RenderCallbackNode
{
    int32_t queue = 0;
    void (*callback)(void* userData) = nullptr;
    void* userData = nullptr;
};

// A system that adds nodes of its own to a camera's queue (decals and the
// like): how many it adds, the function that fills them from an index and
// answers the index after them, and the release of its data.
struct RenderNodeProvider
{
    int32_t nodeCount = 0;
    int32_t (*add)(class RenderNodeQueue& queue, int32_t index, const SceneCullResults* results,
                   const RenderNodeProbeContext* probes, void* userData) = nullptr;
    void (*release)(void* userData) = nullptr;
    void* userData = nullptr;
};

class RenderNodeProviderList
{
public:
    RenderNodeProviderList() = default;
    ~RenderNodeProviderList() { Release(); }
    RenderNodeProviderList(const RenderNodeProviderList&) = delete;
    RenderNodeProviderList& operator=(const RenderNodeProviderList&) = delete;

    void Add(const RenderNodeProvider& provider) { m_Providers.push_back(provider); }
    bool IsEmpty() const { return m_Providers.empty(); }
    // The nodes every provider will add.
    int32_t GetNodeCount() const;
    // Each provider's add in order, threading the index through; a provider
    // never writes past the nodes it announced.
    int32_t Invoke(RenderNodeQueue& queue, int32_t index, const SceneCullResults* results,
                   const RenderNodeProbeContext* probes);
    // Each provider's release, then the list is empty.
    void Release();

private:
    dynamic_array<RenderNodeProvider> m_Providers{kMemTempJobAlloc};
};

class RenderNodeQueue
{
public:
    explicit RenderNodeQueue(MemLabelId label);
    ~RenderNodeQueue();
    RenderNodeQueue(const RenderNodeQueue&) = delete;
    RenderNodeQueue& operator=(const RenderNodeQueue&) = delete;

    // Releases every node; keepMemory keeps the node buffer.
    void Cleanup(bool keepMemory);
    void AddPendingJob(const JobFence& fence) { m_PendingJobs.push_back(fence); }
    void SyncPendingJobs();
    // Appends a default node after the prepared ones (nodes the render loops
    // add, or a test makes by hand); earlier node references may move.
    RenderNode& AddExtraNode();

    RenderNode* GetNodes() { return m_Nodes.data(); }
    const RenderNode* GetNodes() const { return m_Nodes.data(); }
    int32_t GetNodeCount() const { return m_NodeCount; }
    int32_t GetExtraNodeCount() const { return m_ExtraNodeCount; }
    size_t GetNodeCapacity() const { return m_Nodes.capacity(); }
    size_t GetNodeArraySize() const { return m_Nodes.size(); }
    // Nodes made outside culling (command-buffer draws): count default nodes
    // after every node in use, released with the queue; answers the first's
    // index. Their scratch comes from the queue's pages.
    int32_t AppendExtraNodes(int32_t count);
    PageAllocator& GetPageAllocator() { return m_PageAllocator; }

    // Kept in queue order; equal queues keep the order they were added in.
    void AddCallbackNode(const RenderCallbackNode& node);
    const RenderCallbackNode* GetCallbackNodes() const { return m_CallbackNodes.data(); }
    int32_t GetCallbackNodeCount() const { return int32_t(m_CallbackNodes.size()); }

private:
    friend class RenderNodeProviderList;
    friend bool PrepareRenderNodesForCullResults(SceneCullResults& results, uint32_t flags, RenderNodeQueue& queue,
                                                 const RenderNodeProbeContext* probes);
    dynamic_array<RenderNode> m_Nodes;
    PageAllocator m_PageAllocator;
    int32_t m_NodeCount;
    int32_t m_ExtraNodeCount;
    dynamic_array<JobFence> m_PendingJobs;
    dynamic_array<RenderCallbackNode> m_CallbackNodes;
};

// One run of consecutive visible positions of one renderer type, as the
// per-type functions see it. A function fills nodes at outputIndex (moving
// it on) or defers positions to the main thread, then sets position to end.
struct RenderNodePrepareRun
{
    RenderNode* nodes = nullptr;
    uint32_t outputIndex = 0;
    const RendererCullingList* list = nullptr;
    int32_t listIndex = 0;
    const int32_t* visible = nullptr;
    int32_t position = 0;
    int32_t end = 0;
    void* typeContext = nullptr;
    RenderNodeScratch* scratch = nullptr;
    const float* lodFades = nullptr;
    struct RenderNodePrepareJob* job = nullptr;
    // The camera's probes, when the preparation passes them on (null: none).
    const RenderNodeProbeContext* probeContext = nullptr;
};

typedef void (*RenderNodePrepareFunction)(RenderNodePrepareRun& run);
typedef void* (*RenderNodeInitFunction)();
typedef void (*RenderNodeCleanupFunction)(void* context);

struct RenderNodeCallbacks
{
    RenderNodeInitFunction init = nullptr;
    RenderNodeCleanupFunction cleanup = nullptr;
    RenderNodePrepareFunction prepareOnMainThread = nullptr;
    RenderNodePrepareFunction prepareInJob = nullptr;
};

inline constexpr int kRenderNodeCallbackCount = 16;

void RegisterRenderNodeCallbacks(uint32_t type, RenderNodePrepareFunction onMainThread, RenderNodePrepareFunction inJob,
                                 RenderNodeInitFunction init, RenderNodeCleanupFunction cleanup);
void ClearRenderNodeCallbacks(uint32_t type);
// Hands the run's current position to the main thread.
void DeferRenderNodeToMainThread(RenderNodePrepareRun& run);
// The fill arguments of a scene node at the run's output index: its LOD
// fade, the run's scratch and probes.
RenderNodeArgs MakeRenderNodeArgs(const RenderNodePrepareRun& run, const struct RendererSceneNode& node);
// What a type without its own functions does on the main thread: the
// renderer adds its node itself.
void DefaultPrepareRenderNodesOnMainThread(RenderNodePrepareRun& run);

// Fills the queue from the results' visible lists 0 .. 4; true when the final
// node count differs from the count reserved at the start. Flags bit 0 adds
// the projectors' nodes, bit 1 hands `probes` to the node fillers.
bool PrepareRenderNodesForCullResults(SceneCullResults& results, uint32_t flags, RenderNodeQueue& queue,
                                      const RenderNodeProbeContext* probes = nullptr);

// Job ranges of a preparation of `visibleCount` nodes.
int32_t CalculateRenderNodeJobCount(int32_t visibleCount, int32_t workerCount);
// Closes the gaps behind each range's written nodes by moving nodes from the
// end of the last range that still has some; answers the final count.
int32_t FillRenderNodeGaps(RenderNode* nodes, const int32_t* starts, const int32_t* sizes, int32_t* counts,
                           int32_t rangeCount);
