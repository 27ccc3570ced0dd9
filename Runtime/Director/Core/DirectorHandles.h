#pragma once

// Versioned handles of playable nodes, outputs and graphs, and the pooled
// records that hold a node's connections. Records are recycled through
// lock-free free lists and never freed on the steady-state path.

#include <atomic>
#include <cstdint>

#include "Runtime/Threads/AtomicNode.h"
#include "Runtime/Threads/AtomicStack.h"
#include "Runtime/Utilities/DynamicArray.h"

class AtomicStack;
class Playable;
class PlayableGraph;
class PlayableOutput;

// One handle record. Destroying its object adds 2 to the version, so every
// handle given out before stops resolving.
struct DirectorHandleNode
{
    AtomicNode link;
    uint32_t version;
    void* target;
};

// The playable handle records stocked when the pools are made.
inline constexpr int kPrefilledPlayableHandles = 128;
inline constexpr uint32_t kPrefilledHandleVersion = 2;

// A record released at a version this high is retired with an odd version
// instead of recycled: no handle's version with bit 0 cleared ever equals it,
// so versions never wrap and a handle from an early round cannot come back to
// life after 2^31 rounds. The margin covers the one extra step of 2 that an
// object may take while it still holds its record.
inline constexpr uint32_t kRetireHandleVersionFrom = 0xFFFFFFF0u;
inline constexpr uint32_t kRetiredHandleVersion = 0xFFFFFFFFu;

template <class T>
struct DirectorHandle
{
    DirectorHandleNode* node = nullptr;
    uint32_t version = 0;
    uint32_t padding = 0;

    bool IsValid() const { return node != nullptr && node->version == (version & ~1u); }
    T* Resolve() const { return IsValid() ? static_cast<T*>(node->target) : nullptr; }
    friend bool operator==(const DirectorHandle& a, const DirectorHandle& b) { return a.node == b.node && a.version == b.version; }
};

typedef DirectorHandle<Playable> HPlayable;
typedef DirectorHandle<PlayableOutput> HPlayableOutput;
typedef DirectorHandle<PlayableGraph> HPlayableGraph;
static_assert(sizeof(HPlayable) == 16, "the managed PlayableHandle crosses by address");

struct PlayableInput
{
    float weight;
    Playable* source;
    int32_t sourceOutputPort;
};

struct PlayableConnections
{
    AtomicNode link;
    dynamic_array<PlayableInput> inputs;
    dynamic_array<Playable*> outputs;
    int32_t sizeClass;
};

class PlayableConnectionsPool
{
public:
    static constexpr int kSizeClassCount = 5;

    void Init(float factor);
    void Destroy();
    PlayableConnections* Take(int sizeClass);
    void Return(PlayableConnections* record);
    PlayableConnections* Grow(PlayableConnections* record);
    PlayableConnections* Create(int sizeClass);
    void Refill();

    bool Grew() const { return m_Grew.load() != 0; }
    int CreatedCount(int sizeClass) const { return m_Created[sizeClass].load(); }
    int InUseCount(int sizeClass) const { return m_InUse[sizeClass].load(); }
    int FreeCount(int sizeClass) const;

private:
    float m_GrowthFactor = 1.0f;
    std::atomic<int32_t> m_Grew{0};
    std::atomic<int32_t> m_Created[kSizeClassCount] = {};
    std::atomic<int32_t> m_InUse[kSizeClassCount] = {};
    AtomicStack* m_Free[kSizeClassCount] = {};
};

// What a graph asks the director manager to do later, on the main thread.
enum GraphCommandKind : int32_t
{
    kGraphCommandStart,
    kGraphCommandStop,
    kGraphCommandDestroy,
    kGraphCommandFlushDestroyedPlayables,
    kGraphCommandClearThreadSafety,
    kGraphCommandRecheckThreadSafety,
};

struct GraphCommand
{
    GraphCommandKind kind;
    HPlayableGraph graph;
};

// The pools and the command queue that the director manager owns; until it
// exists they live here, one instance for the process.
class DirectorPools
{
public:
    enum HandleList
    {
        kPlayableHandles,
        kGraphHandles,
        kOutputHandles,
        kHandleListCount
    };

    DirectorPools();
    ~DirectorPools();
    DirectorPools(const DirectorPools&) = delete;
    DirectorPools& operator=(const DirectorPools&) = delete;

    // Get handle: gives the object a record on first use and sets its target.
    DirectorHandleNode* AcquireHandleNode(DirectorHandleNode*& slot, void* object, HandleList list);
    void ReleaseHandleNode(DirectorHandleNode* node, HandleList list);
    // Invalidates every handle given out so far while the object keeps its record.
    static void InvalidateHandles(DirectorHandleNode* node);

    PlayableConnectionsPool& Connections() { return m_Connections; }

    // Lock-free, any thread.
    void QueueCommand(GraphCommandKind kind, HPlayableGraph graph);
    // The queued commands in the order they were queued; the queue is empty after.
    dynamic_array<GraphCommand> TakeCommands();
    bool HasCommands() { return !m_Commands->IsEmpty(); }

private:
    AtomicStack* m_HandleLists[kHandleListCount];
    AtomicStack* m_Commands;
    std::atomic<DirectorHandleNode*> m_Retired{nullptr};
    PlayableConnectionsPool m_Connections;
};

DirectorPools& GetDirectorPools();
