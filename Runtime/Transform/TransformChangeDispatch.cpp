/*
 * Tracks which systems want to hear about transform changes and hands them the changed transforms.
 * A system owns one bit of a 64-bit mask, and the same bit is used in the dispatch's masks and in
 * each hierarchy's per-element interested and changed masks. Changed hierarchies are queued by
 * QueueHierarchy; a gather walks that queue, on jobs or inline, reports elements in batches,
 * clears the collected bits and keeps only hierarchies that still have bits for other systems. The
 * collecting calls and AnyChanged are thin layers over GatherChanged that differ in their batch
 * callback.
 */
#include "Runtime/Transform/TransformChangeDispatch.h"

#include <algorithm>
#include <new>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Jobs/BlockRangeJob.h"
#include "Runtime/Jobs/JobBatchDispatcher.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/RuntimeInitialize.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
    TransformChangeDispatch* s_Dispatch = nullptr;
    InitCleanupNode s_DispatchNode;

    void InitDispatch(void*) { CreateTransformChangeDispatch(); }
    void CleanupDispatch(void*) { DestroyTransformChangeDispatch(); }

    // Hooks creation and destruction into the init list during static initialization;
    // s_DispatchNode is defined earlier so that it is constructed first.
    struct RegisterNode
    {
        RegisterNode() { RegisterInitCleanupNode(&s_DispatchNode, InitDispatch, CleanupDispatch, kInitOrderChangeDispatch, nullptr); }
    } s_RegisterNode;

    // Finds the first free system slot: 0b1011 gives 2, and a full mask gives -1. The constant is
    // 64-bit wide because shifting a plain int by 32 or more is undefined.
    inline int LowestZeroBit(uint64_t used)
    {
        for (int i = 0; i < 64; ++i)
            if ((used & (1ull << i)) == 0)
                return i;
        return -1;
    }
}

TransformChangeDispatch* GetTransformChangeDispatch() { return s_Dispatch; }

void CreateTransformChangeDispatch()
{
    // A repeated call keeps the existing dispatch, so handles already given out stay valid.
    if (s_Dispatch != nullptr)
        return;
    void* memory = AllocateWithLabel(sizeof(TransformChangeDispatch), kMemDefault, alignof(TransformChangeDispatch));
    s_Dispatch = new (memory) TransformChangeDispatch();
}

void DestroyTransformChangeDispatch()
{
    if (s_Dispatch == nullptr)
        return;
    // Counterpart of the placement new: destructor first, then the memory under the label it was
    // allocated with.
    s_Dispatch->~TransformChangeDispatch();
    FreeWithLabel(s_Dispatch, kMemDefault);
    s_Dispatch = nullptr;
}

TransformChangeDispatch::TransformChangeDispatch()
    : m_ChangedSystems(0), m_ChangedHierarchies(kMemDynamicArray), m_UsedSystems(0), m_TypeBoundSystems(0),
      m_TypeMasks(kMemHashMap), m_PollOnlySystems(0)
{
    // The masks are a plain array without an initializer, so they are zeroed by hand before the
    // first registration ORs bits into them.
    for (uint64_t& mask : m_KindMasks)
        mask = 0;
}

TransformChangeDispatch::~TransformChangeDispatch() {}

// Claims the lowest free bit, so a handle is a bit number and can be reused after
// UnregisterSystem. When no slot is free it logs an error and returns -1, which the other methods
// treat as no system.
TransformChangeSystemHandle TransformChangeDispatch::RegisterSystem(const char* name, uint32_t kinds)
{
    const int i = LowestZeroBit(m_UsedSystems);
    if (i < 0)
    {
        ErrorString(FormatString("Only up to %d systems are supported in TransformChangeDispatch", kMaxSystems));
        return -1;
    }
    m_Names[i] = name ? name : "";
    m_UsedSystems |= 1ull << i;
    // Spreads the flags over one mask per kind. With kinds 5 and handle 3, bit 3 is set in
    // m_KindMasks[0] and m_KindMasks[2].
    for (int k = 0; k < kKindCount; ++k)
        if (kinds & (1u << k))
            m_KindMasks[k] |= 1ull << i;
    return i;
}

// Registers a system whose interest follows the components present on an object. The type's
// descendants are expanded once here, so OnComponentAdded needs a single lookup by exact type and
// no walk up the inheritance chain.
TransformChangeSystemHandle TransformChangeDispatch::RegisterSystemForType(const char* name,
                                                                           const RuntimeTypeRecord* type, uint32_t kinds)
{
    const TransformChangeSystemHandle i = RegisterSystem(name, kinds);
    if (i == -1)
        return -1;
    m_TypeBoundSystems |= 1ull << i;
    dynamic_array<const RuntimeTypeRecord*> types(kMemTempAlloc);
    GetTypeRegistry().FindAllDerivedTypes(type, types, true);
    for (const RuntimeTypeRecord* t : types)
        m_TypeMasks[(int32_t)t->GetRuntimeTypeIndex()] |= 1ull << i;
    return i;
}

// Takes the handle by reference and sets it to -1, so a second call with the same variable does
// nothing. The bit is removed from each mask of the dispatch, because the next RegisterSystem may
// give the slot to another system.
void TransformChangeDispatch::UnregisterSystem(TransformChangeSystemHandle& handle)
{
    if (handle == -1)
        return;
    const uint64_t bit = 1ull << handle;
    m_Names[handle].clear();
    m_UsedSystems &= ~bit;
    m_ChangedSystems &= ~bit;
    m_PollOnlySystems &= ~bit;
    if (m_TypeBoundSystems & bit)
    {
        // Entries stay in the map even when their mask drops to zero. HasTypeMask still answers
        // true for them, which costs a recompute but does not change its result.
        for (auto it = m_TypeMasks.begin(); it != m_TypeMasks.end(); ++it)
            it->second &= ~bit;
        m_TypeBoundSystems &= ~bit;
    }
    for (uint64_t& mask : m_KindMasks)
        mask &= ~bit;
    handle = -1;
}

// Inverse view of registration: returns the systems that asked for at least one of the given
// kinds.
uint64_t TransformChangeDispatch::GetSystemMaskForInterests(uint32_t kinds) const
{
    uint64_t mask = 0;
    for (int k = 0; k < kKindCount; ++k)
        if (kinds & (1u << k))
            mask |= m_KindMasks[k];
    return mask;
}

// Poll-only systems have their changes recorded, but their bits alone do not put a hierarchy into
// the queue.
void TransformChangeDispatch::SetPollOnlySystem(TransformChangeSystemHandle handle, bool pollOnly)
{
    if (handle == -1)
        return;
    if (pollOnly)
        m_PollOnlySystems |= 1ull << handle;
    else
        m_PollOnlySystems &= ~(1ull << handle);
}

bool TransformChangeDispatch::HasTypeMask(const RuntimeTypeRecord* type) const
{
    return m_TypeMasks.find((int32_t)type->GetRuntimeTypeIndex()) != m_TypeMasks.end();
}

const char* TransformChangeDispatch::GetSystemName(TransformChangeSystemHandle handle) const
{
    return handle >= 0 && handle < kMaxSystems ? m_Names[handle].c_str() : "";
}

uint64_t TransformChangeDispatch::TypeMaskOf(const RuntimeTypeRecord* type) const
{
    auto it = m_TypeMasks.find((int32_t)type->GetRuntimeTypeIndex());
    return it != m_TypeMasks.end() ? it->second : 0;
}

// Copies the masks into the hierarchy, where they can be read without the dispatch. An index here
// is the bit number of the interest flag, so selfOnlyMask holds the systems registered with flag
// value 128.
void TransformChangeDispatch::CopyKindMasks(TransformHierarchy& h) const
{
    h.selfOnlyMask = m_KindMasks[7];
    h.positionMask = m_KindMasks[0];
    h.rotationMask = m_KindMasks[1];
    h.scaleMask = m_KindMasks[2];
}

void TransformChangeDispatch::SetSystemInterested(TransformHierarchy& h, uint32_t index,
                                                  TransformChangeSystemHandle system, bool on)
{
    // Done before the handle test, so the hierarchy's copies are refreshed even when the system is
    // -1.
    CopyKindMasks(h);
    if (system == -1)
        return;
    const uint64_t bit = 1ull << system;
    if (on)
    {
        h.interestedSystems[index] |= bit;
        // combinedInterested is only widened. It may name systems that no element wants any more,
        // so it can rule a hierarchy out but cannot prove interest.
        h.combinedInterested |= bit;
    }
    else
    {
        // A pending change is dropped together with the interest, so a later gather does not
        // report this element to a system that has left it.
        h.changedSystems[index] &= ~bit;
        h.interestedSystems[index] &= ~bit;
    }
}

bool TransformChangeDispatch::IsSystemInterested(const TransformHierarchy& h, uint32_t index,
                                                 TransformChangeSystemHandle system) const
{
    return system != -1 && (h.interestedSystems[index] & (1ull << system)) != 0;
}

void TransformChangeDispatch::OnComponentAdded(TransformHierarchy& h, uint32_t index, const RuntimeTypeRecord* type)
{
    auto it = m_TypeMasks.find((int32_t)type->GetRuntimeTypeIndex());
    if (it == m_TypeMasks.end())
        return;
    h.interestedSystems[index] |= it->second;
    h.combinedInterested |= it->second;
}

// Another component may still justify the same bit, so the mask cannot simply be subtracted. The
// removed component must already be gone from the game object, or the recompute would count it
// again.
void TransformChangeDispatch::OnComponentRemoved(TransformHierarchy& h, uint32_t index, const RuntimeTypeRecord* type)
{
    if (HasTypeMask(type))
        RecomputeInterest(h, index);
}

void TransformChangeDispatch::RecomputeInterest(TransformHierarchy& h, uint32_t index)
{
    // Only type-bound bits are rebuilt; bits of other systems were set through SetSystemInterested
    // and have no component to derive them from.
    uint64_t a = h.interestedSystems[index] & ~m_TypeBoundSystems;
    Transform* transform = h.transforms[index];
    if (transform != nullptr)
    {
        a |= TypeMaskOf(transform->GetTypeRecord());
        if (GameObject* go = transform->GetGameObjectPtr())
        {
            for (size_t i = 0; i < go->GetComponentCount(); ++i)
            {
                Vezoz::Component* c = go->GetComponentAtIndex(i);
                // The transform's own type was added above, so it is skipped in the component
                // walk.
                if (c != nullptr && !c->Is<Transform>())
                    a |= TypeMaskOf(c->GetTypeRecord());
            }
        }
    }
    h.interestedSystems[index] = a;
    // Changes pending for systems that lost interest are discarded.
    h.changedSystems[index] &= a;
    h.combinedInterested |= a;
}

void TransformChangeDispatch::QueueHierarchy(TransformHierarchy& h)
{
    // Records poll-only bits as well. This mask is the quick test that lets counts and gathers
    // return early.
    m_ChangedSystems |= h.combinedChanged;
    // An index of -1 means not queued. Testing it keeps a hierarchy from entering the queue twice.
    if (h.changedListIndex == -1 && (h.combinedChanged & ~m_PollOnlySystems) != 0)
    {
        h.changedListIndex = (int32_t)m_ChangedHierarchies.size();
        m_ChangedHierarchies.push_back(&h);
    }
}

void TransformChangeDispatch::DequeueHierarchy(TransformHierarchy& h)
{
    const int32_t i = h.changedListIndex;
    // Covers -1, the -2 used during a gather, and an index whose slot holds another hierarchy; in
    // these cases the queue is left alone.
    if (i < 0 || (size_t)i >= m_ChangedHierarchies.size() || m_ChangedHierarchies[i] != &h)
    {
        h.changedListIndex = -1;
        return;
    }
    // Removes in constant time by moving the last entry into the gap: taking A out of A, B, C
    // leaves C, B. If h is itself the last entry, its index is written twice, so the -1 has to
    // come after the pop.
    TransformHierarchy* last = m_ChangedHierarchies.back();
    m_ChangedHierarchies[i] = last;
    last->changedListIndex = i;
    m_ChangedHierarchies.pop_back();
    h.changedListIndex = -1;
}

// The kept hierarchies of each range sit at its start; the gap after them is
// filled from the ends of later ranges, so nothing moves that does not have
// to. The queue's order carries no meaning.
int64_t CompactKeptHierarchies(TransformHierarchy** queue, const BlockRange* ranges, const int32_t* keptCounts,
                               int rangeCount, BatchedRangeBuilder::JobRecord* scratch)
{
    // Works on a copy of the start and kept count of each range, because filling gaps uses up
    // entries of later ranges.
    for (int r = 0; r < rangeCount; ++r)
        scratch[r] = BatchedRangeBuilder::JobRecord{ranges[r].startIndex, keptCounts[r]};
    int64_t write = 0;
    for (int r = 0; r < rangeCount; ++r)
    {
        // Read from scratch, not from keptCounts, since earlier ranges may already have taken
        // entries from this one. With two ranges of 4 that keep 1 and 3, the first takes 3 from
        // the second and the result is 4.
        write = scratch[r].firstRangeIndex + scratch[r].rangeCount;
        const int64_t end = ranges[r].startIndex + ranges[r].rangeSize;
        while (write < end)
        {
            const int64_t from = TakeLastRange(scratch, rangeCount, r);
            if (from < 0)
                return write;
            queue[write++] = queue[from];
        }
    }
    return write;
}

// Gives an upper bound, not an exact count: a hierarchy with a matching change adds its full
// element count. Three such hierarchies of 10 elements give 30 even if one transform moved in
// each.
size_t TransformChangeDispatch::CountChangedTransforms(uint64_t systems)
{
    if ((m_ChangedSystems & systems) == 0 || m_ChangedHierarchies.empty())
        return 0;
    size_t count = 0;
    for (TransformHierarchy* h : m_ChangedHierarchies)
    {
        // Tested before Sync, so hierarchies without interest are not waited for.
        if ((h->combinedInterested & systems) == 0)
            continue;
        h->Sync();
        if (h->combinedChanged & systems)
            count += h->deepChildCounts[0];
    }
    return count;
}

namespace
{
    struct GatherJobData
    {
        BlockRange* ranges;
        int32_t* keptCounts;
        uint64_t systems;
        uint64_t pollOnly;
        TransformHierarchy** queue;
        TransformChangeDispatch::BatchFunction function;
        void* userData;
    };

    struct GatherJobArgument
    {
        GatherJobData* data;
        int rangeIndex;
    };

    // Walks one slice of the queue and may run on several threads at once, one range each. The
    // batch function must therefore be thread-safe and must copy what it needs, as the batch
    // arrays live on this stack.
    void GatherRange(GatherJobData& data, int rangeIndex)
    {
        const BlockRange& range = data.ranges[rangeIndex];
        TransformAccess accesses[32];
        uint64_t masks[32];
        int batch = 0;
        int kept = 0;
        for (int64_t q = range.startIndex; q < range.startIndex + range.rangeSize; ++q)
        {
            TransformHierarchy* h = data.queue[q];
            uint64_t c = h->combinedChanged & ~data.pollOnly;
            if (c & data.systems)
            {
                int32_t i = 0;
                // Follows the next links from element 0; the element count ends the loop, not a
                // link value.
                for (uint32_t n = h->deepChildCounts[0]; n > 0; --n, i = h->next[i])
                {
                    const uint64_t m = h->changedSystems[i] & data.systems;
                    if (m == 0)
                        continue;
                    // Clears only the requested bits, so other systems still find their changes on
                    // this element.
                    h->changedSystems[i] &= ~m;
                    accesses[batch] = TransformAccess{h, (uint32_t)i};
                    masks[batch] = m;
                    // A full buffer is passed on at once; the rest goes out after the loop. For 70
                    // changes the batches are 32, 32 and 6, and a batch may span hierarchies.
                    if (++batch == 32)
                    {
                        data.function(data.userData, rangeIndex, accesses, masks, batch);
                        batch = 0;
                    }
                }
                c &= ~data.systems;
                h->combinedChanged = c;
            }
            if (c != 0)
            {
                // Kept entries move to the start of the range. kept never exceeds the number
                // already visited, so no unread entry is overwritten.
                data.queue[range.startIndex + kept] = h;
                // The final slot is unknown until compaction. Any value but -1 keeps
                // QueueHierarchy from adding the hierarchy again meanwhile.
                h->changedListIndex = -2;
                ++kept;
            }
            else
                h->changedListIndex = -1;
        }
        if (batch > 0)
            data.function(data.userData, rangeIndex, accesses, masks, batch);
        data.keptCounts[rangeIndex] = kept;
    }

    void GatherJob(void* userData)
    {
        GatherJobArgument* argument = static_cast<GatherJobArgument*>(userData);
        GatherRange(*argument->data, argument->rangeIndex);
    }
}

// A gather whose changes sit in one hierarchy, or in a few small ones, is
// walked on the calling thread: one range job walks one hierarchy, so there
// is nothing to share, and scheduling, kicking and waiting for the jobs costs
// far more than the walk. (A UI re-parent gathers once per call, while every
// detached object stays queued for the systems that have not collected yet.)
// A hierarchy a job still writes keeps the jobs, which wait for its fence.
bool TransformChangeDispatch::IsSmallGather(uint64_t systems) const
{
    int hierarchies = 0;
    uint32_t elements = 0;
    for (const TransformHierarchy* h : m_ChangedHierarchies)
    {
        // Comes before the mask test because a running job may still be changing combinedChanged.
        if (!h->fence.IsEmpty())
            return false;
        if ((h->combinedChanged & ~m_PollOnlySystems & systems) == 0)
            continue;
        elements += h->deepChildCounts[0];
        if (++hierarchies > kInlineGatherHierarchies)
            return false;
    }
    // One hierarchy stays inline whatever its size; several must stay within the element limit
    // together.
    return hierarchies <= 1 || elements <= kInlineGatherElements;
}

// Reports and clears the changes of the given systems, then shrinks the queue to the hierarchies
// still needed. It returns only after the batches have been delivered, so userData may live on the
// caller's stack.
void TransformChangeDispatch::GatherChanged(uint64_t systems, BatchFunction function, void* userData)
{
    if ((m_ChangedSystems & systems) == 0 || m_ChangedHierarchies.empty())
        return;
    const int count = (int)m_ChangedHierarchies.size();
    const bool useJobs = GetJobQueue() != nullptr && !IsSmallGather(systems);
    const int jobCount = useJobs ? std::max(1, CalculateJobCountWithMinIndicesPerJob(count, 1)) : 1;

    // One job-data block: ranges, kept counts, per-job arguments and fences.
    const size_t bytes = sizeof(BlockRange) * jobCount + sizeof(int32_t) * jobCount +
                         sizeof(GatherJobArgument) * jobCount + sizeof(JobFence) * (size_t)(jobCount + count) +
                         sizeof(BatchedRangeBuilder::JobRecord) * jobCount + 64;
    char* block = static_cast<char*>(AllocateWithLabel(bytes, kMemTempJobAlloc, 16));
    GatherJobData data;
    data.ranges = reinterpret_cast<BlockRange*>(block);
    const int rangeCount =
        useJobs ? ConfigureBlockRangesWithMinIndicesPerJob(data.ranges, count, 1) : ConfigureBlockRanges(data.ranges, count, 1);
    data.keptCounts = reinterpret_cast<int32_t*>(data.ranges + jobCount);
    // Rounded up to 16 bytes, for example from 20 to 32, so the arguments start aligned after the
    // int32 counts. The extra 64 bytes in the block size pay for this padding.
    GatherJobArgument* arguments =
        reinterpret_cast<GatherJobArgument*>(block + ((sizeof(BlockRange) * jobCount + sizeof(int32_t) * jobCount + 15) & ~size_t(15)));
    JobFence* fences = reinterpret_cast<JobFence*>(arguments + jobCount);
    JobFence* dependencies = fences + jobCount;
    data.systems = systems;
    data.pollOnly = m_PollOnlySystems;
    data.queue = m_ChangedHierarchies.data();
    data.function = function;
    data.userData = userData;

    if (useJobs && rangeCount > 1)
    {
        JobBatchDispatcher dispatcher;
        for (int r = 0; r < rangeCount; ++r)
        {
            arguments[r].data = &data;
            arguments[r].rangeIndex = r;
            // A range has at most count fences, so one dependencies buffer of that size serves the
            // ranges in turn.
            const int n = CollectUniqueFences(data.queue + data.ranges[r].startIndex, (int)data.ranges[r].rangeSize,
                                              dependencies);
            JobFence dependsOn;
            CombineJobFences(dependsOn, dispatcher, dependencies, n);
            fences[r] = JobFence();
            dispatcher.ScheduleJobDepends(fences[r], GatherJob, &arguments[r], dependsOn);
        }
        dispatcher.KickJobs();
        m_ChangedSystems &= ~systems;
        // The jobs use data and block, which belong to this call, so it cannot go on before they
        // end.
        WaitForFences(fences, rangeCount);
    }
    else
    {
        for (int r = 0; r < rangeCount; ++r)
        {
            for (int64_t q = data.ranges[r].startIndex; q < data.ranges[r].startIndex + data.ranges[r].rangeSize; ++q)
                data.queue[q]->Sync();
            GatherRange(data, r);
        }
        m_ChangedSystems &= ~systems;
    }

    BatchedRangeBuilder::JobRecord* kept = reinterpret_cast<BatchedRangeBuilder::JobRecord*>(dependencies + count);
    const int64_t write = CompactKeptHierarchies(data.queue, data.ranges, data.keptCounts, rangeCount, kept);
    // Gives the survivors their real queue positions in place of -2, which DequeueHierarchy relies
    // on.
    for (int64_t q = 0; q < write; ++q)
        data.queue[q]->changedListIndex = (int32_t)q;
    m_ChangedHierarchies.resize_uninitialized((size_t)write);
    FreeWithLabel(block, kMemTempJobAlloc);
}

namespace
{
    struct CollectState
    {
        TransformAccess* accesses;
        uint64_t* masks;
        std::atomic<size_t> counter;
    };

    void CollectBatch(void* userData, int, const TransformAccess* accesses, const uint64_t* masks, int count)
    {
        CollectState* state = static_cast<CollectState*>(userData);
        // Reserves a separate stretch of the output atomically, so jobs can copy without a lock.
        // The order of batches from different jobs is not fixed.
        const size_t at = state->counter.fetch_add((size_t)count);
        for (int i = 0; i < count; ++i)
        {
            state->accesses[at + i] = accesses[i];
            if (state->masks)
                state->masks[at + i] = masks[i];
        }
    }

    void CountBatch(void* userData, int, const TransformAccess*, const uint64_t*, int)
    {
        static_cast<std::atomic<size_t>*>(userData)->fetch_add(1);
    }
}

size_t TransformChangeDispatch::GetAndClearChangedTransforms(TransformChangeSystemHandle system,
                                                             dynamic_array<TransformAccess>& out)
{
    if (system == -1)
    {
        out.resize_uninitialized(0);
        return 0;
    }
    const uint64_t systems = 1ull << system;
    const size_t n = CountChangedTransforms(systems);
    // Sized to the upper bound first, because the output cannot grow while jobs write to it; the
    // real count trims it afterwards.
    out.resize_uninitialized(n);
    if (n == 0)
        return 0;
    CollectState state;
    state.accesses = out.data();
    // Null tells CollectBatch to leave the masks out; a single system already knows its own bit.
    state.masks = nullptr;
    state.counter = 0;
    GatherChanged(systems, CollectBatch, &state);
    out.resize_uninitialized(state.counter.load());
    return out.size();
}

// Takes a bit mask instead of a handle, and outMasks[i] belongs to out[i]. For systems 0b110 and
// an element changed for 0b011, the stored mask is 0b010.
size_t TransformChangeDispatch::GetAndClearChangedTransformsPair(uint64_t systems, dynamic_array<TransformAccess>& out,
                                                                 dynamic_array<uint64_t>& outMasks)
{
    const size_t n = CountChangedTransforms(systems);
    out.resize_uninitialized(n);
    outMasks.resize_uninitialized(n);
    if (n == 0)
        return 0;
    CollectState state;
    state.accesses = out.data();
    state.masks = outMasks.data();
    state.counter = 0;
    GatherChanged(systems, CollectBatch, &state);
    out.resize_uninitialized(state.counter.load());
    outMasks.resize_uninitialized(state.counter.load());
    return out.size();
}

// Consumes the changes it finds, since the gather clears their bits; an immediate second call
// returns false unless something changed in between.
bool TransformChangeDispatch::AnyChanged(uint64_t systems)
{
    std::atomic<size_t> batches(0);
    GatherChanged(systems, CountBatch, &batches);
    // The counter holds batches, not transforms, which is enough to tell none from some.
    return batches.load() != 0;
}
