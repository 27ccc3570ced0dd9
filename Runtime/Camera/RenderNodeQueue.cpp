/*
 * Turns the visible renderers of one culling result into a flat array of render nodes. The visible
 * lists are laid end to end and cut into blocks; a job per block writes nodes from its block's
 * start, and a combine step closes the gaps left by renderers that wrote none. The main thread
 * then appends the nodes the jobs deferred, those of the providers, and last the projectors'
 * nodes. A table indexed by renderer type supplies the functions for each stage, and types without
 * entries take a default path that does the work on the main thread. The queue owns the nodes and
 * the pages behind their scratch data until Cleanup.
 */
#include "Runtime/Camera/RenderNodeQueue.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/ProjectorDrawing.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbeAnchorManager.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Jobs/BlockRangeJob.h"

namespace
{
    // Read by the jobs without a lock, so entries must not change while a preparation runs.
    RenderNodeCallbacks s_Callbacks[kRenderNodeCallbackCount];
    constexpr int32_t kPreparedLists = 5;
}

// One block of the combined sequence. The job writes only nodes from start up to start + size,
// which is why the jobs can share one array without locking.
struct RenderNodePrepareJob
{
    LinearPageAllocator pages;
    RenderNodeScratch scratch;
    int32_t start = 0;
    int32_t size = 0;
    int32_t written = 0;
    // (list, position) pairs for the main thread.
    dynamic_array<int32_t> deferred{kMemTempJobAlloc};
    int32_t currentList = 0;
};

RenderNodeQueue::RenderNodeQueue(MemLabelId label)
    : m_Nodes(label), m_PageAllocator("RenderNodeQueue", label), m_NodeCount(0), m_ExtraNodeCount(0),
      m_PendingJobs(kMemDynamicArray), m_CallbackNodes(label)
{
}

RenderNodeQueue::~RenderNodeQueue()
{
    // Pending jobs may still be using the nodes and pages, so they have to finish before Cleanup
    // frees them.
    SyncPendingJobs();
    Cleanup(false);
}

void RenderNodeQueue::Cleanup(bool keepMemory)
{
    // The counts can exceed the array's real length, so the smaller of the two bounds the loop.
    const int32_t used = std::min<int32_t>(int32_t(m_Nodes.size()), m_NodeCount + m_ExtraNodeCount);
    for (int32_t i = 0; i < used; ++i)
        ReleaseRenderNode(m_Nodes[i]);
    if (keepMemory)
        m_Nodes.resize_uninitialized(0);
    else
        m_Nodes.clear_dealloc();
    // Pages go back whether or not keepMemory is set, which spares only the node array. The nodes
    // are released first, while the pages still exist.
    m_PageAllocator.ReleasePages();
    m_NodeCount = 0;
    m_ExtraNodeCount = 0;
    m_CallbackNodes.clear();
}

// Searches from the back and stops at the first queue that is not greater, so equal queues keep
// their insertion order. Adding 2000 to 1000, 2000, 3000 gives index 2.
void RenderNodeQueue::AddCallbackNode(const RenderCallbackNode& node)
{
    size_t at = m_CallbackNodes.size();
    while (at > 0 && m_CallbackNodes[at - 1].queue > node.queue)
        --at;
    m_CallbackNodes.insert(m_CallbackNodes.begin() + at, node);
}

// Extra nodes sit right behind the counted ones: with 10 nodes and 2 extras, asking for 3 returns
// 12 and makes the array 15 long. m_NodeCount must be final by then, or the extras would sit in
// the wrong place. Growing can move the array, so earlier node pointers and references may go
// stale.
int32_t RenderNodeQueue::AppendExtraNodes(int32_t count)
{
    const int32_t first = m_NodeCount + m_ExtraNodeCount;
    m_Nodes.resize_initialized(size_t(first + count));
    // Slots that were already in the array keep their old contents through the resize, so they are
    // reset here.
    for (int32_t i = first; i < first + count; ++i)
        m_Nodes[i] = RenderNode();
    m_ExtraNodeCount += count;
    return first;
}

// The reference holds only until the array next grows.
RenderNode& RenderNodeQueue::AddExtraNode()
{
    return m_Nodes[size_t(AppendExtraNodes(1))];
}

void RenderNodeQueue::SyncPendingJobs()
{
    for (JobFence& fence : m_PendingJobs)
        SyncFence(fence);
    m_PendingJobs.clear();
}

// Replaces whatever the type had before; a type beyond the table is ignored.
void RegisterRenderNodeCallbacks(uint32_t type, RenderNodePrepareFunction onMainThread, RenderNodePrepareFunction inJob,
                                 RenderNodeInitFunction init, RenderNodeCleanupFunction cleanup)
{
    if (type >= uint32_t(kRenderNodeCallbackCount))
        return;
    s_Callbacks[type] = RenderNodeCallbacks{init, cleanup, onMainThread, inJob};
}

void ClearRenderNodeCallbacks(uint32_t type)
{
    if (type < uint32_t(kRenderNodeCallbackCount))
        s_Callbacks[type] = RenderNodeCallbacks();
}

// Negative counts are taken as 0. Providers without an add function are counted here although
// Invoke skips them.
int32_t RenderNodeProviderList::GetNodeCount() const
{
    int32_t count = 0;
    for (const RenderNodeProvider& provider : m_Providers)
        count += std::max(provider.nodeCount, 0);
    return count;
}

// Each provider with an add function gets nodeCount slots from the current index, and the next one
// continues where it stopped. The clamp keeps a returned index inside that share: from index 10
// with 4 slots, 12 is kept, 20 becomes 14 and 5 becomes 10.
int32_t RenderNodeProviderList::Invoke(RenderNodeQueue& queue, int32_t index, const SceneCullResults* results,
                                       const RenderNodeProbeContext* probes)
{
    for (const RenderNodeProvider& provider : m_Providers)
    {
        if (provider.add == nullptr)
            continue;
        const int32_t end = index + std::max(provider.nodeCount, 0);
        if (queue.m_Nodes.size() < size_t(end))
            queue.m_Nodes.resize_initialized(size_t(end));
        index = std::clamp(provider.add(queue, index, results, probes, provider.userData), index, end);
    }
    return index;
}

void RenderNodeProviderList::Release()
{
    for (const RenderNodeProvider& provider : m_Providers)
        if (provider.release != nullptr)
            provider.release(provider.userData);
    // Emptying the list keeps a second call from releasing the same user data again.
    m_Providers.clear();
}

// Records the run's current position in the job's own array, so no lock is needed. The caller must
// have set run.position to the node it means.
void DeferRenderNodeToMainThread(RenderNodePrepareRun& run)
{
    run.job->deferred.push_back(run.listIndex);
    run.job->deferred.push_back(run.position);
}

namespace
{
    // Keeps the low six bits, giving 0 to 63; a missing renderer counts as type 0.
    uint32_t TypeOf(const RendererSceneNode& node)
    {
        return node.renderer != nullptr ? node.renderer->GetRendererType() & 0x3Fu : 0u;
    }

    // Writes no nodes and leaves outputIndex alone. Nodes marked for removal are dropped here,
    // before the main thread would see them.
    void DefaultPrepareInJob(RenderNodePrepareRun& run)
    {
        for (; run.position < run.end; ++run.position)
        {
            const RendererSceneNode& node = run.list->nodes[run.visible[run.position]];
            if ((node.bits & kSceneNodeRemovalPending) == 0)
                DeferRenderNodeToMainThread(run);
        }
    }

    struct PreparationData
    {
        SceneCullResults* results = nullptr;
        RenderNodeQueue* queue = nullptr;
        RenderNode* nodes = nullptr;
        // The 16 here, in the combine step and in the ranges array of
        // PrepareRenderNodesForCullResults are one shared limit and must change together.
        RenderNodePrepareJob jobs[16];
        int32_t jobCount = 0;
        void* contexts[kRenderNodeCallbackCount] = {};
        // Running starts of the lists; the extra last entry holds the total, so a list's end is
        // the next one's start.
        int32_t listStarts[kPreparedLists + 1] = {};
        int32_t combinedCount = 0;
        const RenderNodeProbeContext* probes = nullptr;
    };

    // A block may begin inside one list and end in another, so the outer loop goes list by list
    // and the inner one cuts each part into runs of one renderer type. A callback thus handles a
    // whole run per call.
    void PrepareRenderNodesJob(void* userData, unsigned k)
    {
        PreparationData& data = *static_cast<PreparationData*>(userData);
        RenderNodePrepareJob& job = data.jobs[k];
        SceneCullResults& results = *data.results;
        uint32_t out = uint32_t(job.start);
        int32_t sequence = job.start;
        const int32_t sequenceEnd = job.start + job.size;
        while (sequence < sequenceEnd)
        {
            int32_t list = 0;
            // Also passes over empty lists. With counts 100, 0, 50 the starts are 0, 100, 100,
            // 150, and sequence 100 leads to list 2 at position 0.
            while (sequence >= data.listStarts[list + 1])
                ++list;
            const RendererCullingList& records = results.lists[list];
            const int32_t* visible = results.visible[list].data();
            int32_t position = sequence - data.listStarts[list];
            // Ends at the list's end or the block's, whichever is first: in that example a block
            // ending at 120 stops at position 20 of list 2.
            const int32_t listEnd = std::min(data.listStarts[list + 1], sequenceEnd) - data.listStarts[list];
            while (position < listEnd)
            {
                const uint32_t type = TypeOf(records.nodes[visible[position]]);
                int32_t runEnd = position + 1;
                while (runEnd < listEnd && TypeOf(records.nodes[visible[runEnd]]) == type)
                    ++runEnd;
                RenderNodePrepareRun run;
                run.nodes = data.nodes;
                run.outputIndex = out;
                run.list = &records;
                run.listIndex = list;
                run.visible = visible;
                run.position = position;
                run.end = runEnd;
                // Jobs working on the same type share this one context.
                run.typeContext = type < uint32_t(kRenderNodeCallbackCount) ? data.contexts[type] : nullptr;
                run.scratch = &job.scratch;
                run.lodFades = data.results->lodFades[0];
                run.job = &job;
                run.probeContext = data.probes;
                const RenderNodeCallbacks* callbacks = type < uint32_t(kRenderNodeCallbackCount) ? &s_Callbacks[type] : nullptr;
                // The job version is used only when a main-thread version exists as well, because
                // nodes it defers are finished there. With just a main-thread version the whole
                // run is deferred.
                if (callbacks != nullptr && callbacks->prepareOnMainThread != nullptr && callbacks->prepareInJob != nullptr)
                    callbacks->prepareInJob(run);
                else
                    DefaultPrepareInJob(run);
                // Advances only by what was written, so skipped and deferred renderers leave their
                // gap at the end of the block.
                out = run.outputIndex;
                position = runEnd;
            }
            sequence = data.listStarts[list] + listEnd;
        }
        job.written = int32_t(out) - job.start;
    }

    void PrepareRenderNodesCombine(void* userData)
    {
        PreparationData& data = *static_cast<PreparationData*>(userData);
        int32_t starts[16], sizes[16], counts[16];
        for (int32_t k = 0; k < data.jobCount; ++k)
        {
            starts[k] = data.jobs[k].start;
            sizes[k] = data.jobs[k].size;
            counts[k] = data.jobs[k].written;
        }
        data.combinedCount = FillRenderNodeGaps(data.nodes, starts, sizes, counts, data.jobCount);
    }
}

// The fade is looked up by the LOD group index in the node's bits. Without a LOD mask or a fade
// table it is 0.
RenderNodeArgs MakeRenderNodeArgs(const RenderNodePrepareRun& run, const RendererSceneNode& node)
{
    RenderNodeArgs args;
    args.lodFade = node.lodMask != 0 && run.lodFades != nullptr ? run.lodFades[node.bits & kSceneNodeLODGroupMask] : 0.0f;
    args.index = run.outputIndex;
    args.scratch = run.scratch;
    args.probeContext = run.probeContext;
    return args;
}

void DefaultPrepareRenderNodesOnMainThread(RenderNodePrepareRun& run)
{
    for (; run.position < run.end; ++run.position)
    {
        const RendererSceneNode& node = run.list->nodes[run.visible[run.position]];
        if (node.renderer == nullptr)
            continue;
        const uint32_t index = node.renderer->AddAsRenderNode(run.nodes, MakeRenderNodeArgs(run, node));
        // 0xFFFFFFFF means the renderer added no node, so the next one reuses the same slot.
        if (index != 0xFFFFFFFFu)
            run.outputIndex = index + 1;
    }
}

int32_t CalculateRenderNodeJobCount(int32_t visibleCount, int32_t workerCount)
{
    return visibleCount <= 0 ? 0 : CalculateJobCountWithMinIndicesPerJob(visibleCount, 128, workerCount);
}

// Fills free slots in the front ranges with nodes taken from the back, so node order is not kept.
// Ranges must be contiguous, ascending and start at 0; counts is changed. With starts 0, 4, 8,
// sizes of 4 and counts 2, 4, 1, node 8 moves to slot 2 and node 7 to slot 3, leaving counts 4, 3,
// 0 and a result of 7.
int32_t FillRenderNodeGaps(RenderNode* nodes, const int32_t* starts, const int32_t* sizes, int32_t* counts,
                           int32_t rangeCount)
{
    int32_t last = rangeCount - 1;
    for (int32_t i = 0; i < rangeCount; ++i)
    {
        while (counts[i] < sizes[i])
        {
            while (last > i && counts[last] == 0)
                --last;
            if (last <= i)
                break;
            counts[last] -= 1;
            // Moves the raw bytes; the source slot now lies beyond its range's count and is no
            // longer treated as a node.
            std::memcpy(static_cast<void*>(&nodes[starts[i] + counts[i]]),
                        static_cast<const void*>(&nodes[starts[last] + counts[last]]), sizeof(RenderNode));
            counts[i] += 1;
        }
    }
    // Ranges before the last non-empty one are full by now, so its end is the total number of
    // nodes.
    for (int32_t i = rangeCount - 1; i >= 0; --i)
        if (counts[i] > 0)
            return starts[i] + counts[i];
    return 0;
}

// Bit 1 of flags adds the projectors and bit 2 passes the probe context on. Returns whether the
// final node count differs from the number reserved, so 107 nodes out of 110 gives true; extra
// nodes are not part of that comparison. With nothing visible and no provider nodes it returns
// false before any context is created.
bool PrepareRenderNodesForCullResults(SceneCullResults& results, uint32_t flags, RenderNodeQueue& queue,
                                      const RenderNodeProbeContext* probes)
{
    // Anchors follow their transforms before the nodes read them.
    if (ReflectionProbeAnchorManager* anchors = ReflectionProbeAnchorManager::Get())
        anchors->Update();
    int32_t v = 0;
    auto data = std::make_unique<PreparationData>();
    for (int32_t l = 0; l < kPreparedLists; ++l)
    {
        data->listStarts[l] = v;
        v += results.visibleCounts[l];
    }
    data->listStarts[kPreparedLists] = v;
    queue.m_NodeCount = 0;
    queue.m_ExtraNodeCount = 0;
    const int32_t e = results.renderNodeProviders.GetNodeCount();
    if (v == 0 && e == 0)
        return false;

    data->results = &results;
    data->queue = &queue;
    data->probes = (flags & 2u) != 0 ? probes : nullptr;
    for (int32_t t = 0; t < kRenderNodeCallbackCount; ++t)
        if (s_Callbacks[t].init != nullptr)
            data->contexts[t] = s_Callbacks[t].init();
    const int32_t reserved = v + e;
    // The full size is set before the jobs start because they write through the raw pointer taken
    // next; growing the array under them would invalidate it.
    queue.m_Nodes.resize_initialized(size_t(reserved));
    data->nodes = queue.m_Nodes.data();

    BlockRange ranges[16];
    data->jobCount = ConfigureBlockRanges(ranges, v, CalculateRenderNodeJobCount(v, results.workerCount));
    for (int32_t k = 0; k < data->jobCount; ++k)
    {
        RenderNodePrepareJob& job = data->jobs[k];
        // Each job gets its own allocator on the queue's shared pages, so its scratch memory is
        // not shared with other jobs.
        job.pages = LinearPageAllocator(queue.m_PageAllocator);
        job.scratch.pageAllocator = &job.pages;
        job.scratch.page = job.pages.GetPage();
        job.scratch.capacity = uint32_t(job.pages.GetPageSize());
        job.start = int32_t(ranges[k].startIndex);
        job.size = int32_t(ranges[k].rangeSize);
    }
    // One block runs here: a worker's wake-up costs more.
    if (GetJobQueue() == nullptr || data->jobCount <= 1)
    {
        for (int32_t k = 0; k < data->jobCount; ++k)
            PrepareRenderNodesJob(data.get(), unsigned(k));
        PrepareRenderNodesCombine(data.get());
    }
    else
    {
        JobFence fence;
        ScheduleJobForEach(fence, &PrepareRenderNodesJob, data.get(), data->jobCount, &PrepareRenderNodesCombine);
        // The wait keeps data alive for the jobs and makes the combined count ready to read.
        SyncFence(fence);
    }

    queue.m_NodeCount = data->combinedCount;

    // The deferred nodes, on the main thread, appended at the count.
    RenderNodeScratch mainScratch;
    LinearPageAllocator mainPages(queue.m_PageAllocator);
    mainScratch.pageAllocator = &mainPages;
    for (int32_t k = 0; k < data->jobCount; ++k)
    {
        const dynamic_array<int32_t>& deferred = data->jobs[k].deferred;
        for (size_t i = 0; i + 1 < deferred.size(); i += 2)
        {
            const int32_t list = deferred[i];
            RenderNodePrepareRun run;
            // Fetched again for each node, so growth of the array during an earlier callback does
            // no harm.
            run.nodes = queue.m_Nodes.data();
            run.outputIndex = uint32_t(queue.m_NodeCount);
            run.list = &results.lists[list];
            run.listIndex = list;
            run.visible = results.visible[list].data();
            run.position = deferred[i + 1];
            run.end = run.position + 1;
            const uint32_t type = TypeOf(run.list->nodes[run.visible[run.position]]);
            run.typeContext = type < uint32_t(kRenderNodeCallbackCount) ? data->contexts[type] : nullptr;
            run.scratch = &mainScratch;
            run.lodFades = results.lodFades[0];
            run.job = &data->jobs[k];
            run.probeContext = data->probes;
            const RenderNodeCallbacks* callbacks = type < uint32_t(kRenderNodeCallbackCount) ? &s_Callbacks[type] : nullptr;
            if (callbacks != nullptr && callbacks->prepareOnMainThread != nullptr)
                callbacks->prepareOnMainThread(run);
            else
                DefaultPrepareRenderNodesOnMainThread(run);
            queue.m_NodeCount = int32_t(run.outputIndex);
        }
    }

    if (!results.renderNodeProviders.IsEmpty())
        queue.m_NodeCount = results.renderNodeProviders.Invoke(queue, queue.m_NodeCount, &results, data->probes);
    // Trims the reserved slots that stayed unused. The count has to be settled before projectors
    // are added, since extra nodes are placed right behind it.
    queue.m_Nodes.resize_uninitialized(size_t(queue.m_NodeCount + queue.m_ExtraNodeCount));
    if ((flags & 1u) != 0)
        if (RenderManager* manager = GetRenderManagerPtr())
            for (const ProjectorDescription* projector : manager->GetProjectors())
                AddProjectorRenderNode(projector->gameObject != nullptr ? projector->gameObject->GetLayer() : 0, *projector, queue);
    // Contexts live until here because the deferred nodes use them too. A type whose init returned
    // null gets no cleanup call.
    for (int32_t t = 0; t < kRenderNodeCallbackCount; ++t)
        if (s_Callbacks[t].cleanup != nullptr && data->contexts[t] != nullptr)
            s_Callbacks[t].cleanup(data->contexts[t]);
    return queue.m_NodeCount != reserved;
}
