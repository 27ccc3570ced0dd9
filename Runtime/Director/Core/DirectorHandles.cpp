/*
 * Recycles connection records and handle nodes on atomic stacks, and uses one more stack as the
 * queue of graph commands. Take pops a connection record of a size class or creates one, Return
 * pushes it back, and Refill adds stock after a Take has found its list empty. Handle nodes leave
 * through AcquireHandleNode and come back through ReleaseHandleNode with a raised version, until
 * that version nears its top and the node is retired. QueueCommand pushes single commands, and
 * TakeCommands empties the queue in one go. Init must have made the stacks before records are
 * taken, which the DirectorPools constructor sees to.
 */
#include "Runtime/Director/Core/DirectorHandles.h"

#include <algorithm>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/AtomicStack.h"

namespace
{
    // Null comes back as null, so the PopAll loops can test the converted pointer for the end of
    // the chain.
    template <class T>
    T* FromLink(AtomicNode* node)
    {
        // The link is each record's first member.
        return reinterpret_cast<T*>(node);
    }

    struct QueuedCommand
    {
        AtomicNode link;
        GraphCommand command;
    };

    // Both arrays get room for 4 << sizeClass entries: 4 in class 0, 16 in class 2, 64 in class 4.
    PlayableConnections* NewConnections(int sizeClass)
    {
        void* memory = AllocateWithLabel(sizeof(PlayableConnections), kMemDirector, 8);
        PlayableConnections* record = new (memory) PlayableConnections{};
        record->inputs.set_memory_label(kMemDynamicArray);
        record->outputs.set_memory_label(kMemDynamicArray);
        record->sizeClass = sizeClass;
        record->inputs.reserve(size_t(4) << sizeClass);
        record->outputs.reserve(size_t(4) << sizeClass);
        return record;
    }

    void DeleteConnections(PlayableConnections* record)
    {
        record->~PlayableConnections();
        FreeWithLabel(record, kMemDirector);
    }
}

// A repeated call keeps the existing stacks and their records but starts the counts again at zero.
void PlayableConnectionsPool::Init(float factor)
{
    for (int c = 0; c < kSizeClassCount; ++c)
    {
        if (m_Free[c] == nullptr)
            m_Free[c] = CreateAtomicStack();
        m_Created[c] = 0;
        m_InUse[c] = 0;
    }
    m_GrowthFactor = factor;
    m_Grew = 0;
}

// Reaches only records on the free lists, so those in use must be returned first.
void PlayableConnectionsPool::Destroy()
{
    for (int c = 0; c < kSizeClassCount; ++c)
    {
        if (m_Free[c] == nullptr)
            continue;
        while (AtomicNode* node = m_Free[c]->Pop())
            DeleteConnections(FromLink<PlayableConnections>(node));
        DestroyAtomicStack(m_Free[c]);
        m_Free[c] = nullptr;
    }
}

// The new record counts as in use at once; Refill, which only wants stock, passes it straight to
// Return.
PlayableConnections* PlayableConnectionsPool::Create(int sizeClass)
{
    PlayableConnections* record = NewConnections(sizeClass);
    m_Created[sizeClass].fetch_add(1);
    m_InUse[sizeClass].fetch_add(1);
    return record;
}

PlayableConnections* PlayableConnectionsPool::Take(int sizeClass)
{
    PlayableConnections* record;
    if (AtomicNode* node = m_Free[sizeClass]->Pop())
    {
        record = FromLink<PlayableConnections>(node);
        m_InUse[sizeClass].fetch_add(1);
    }
    else
    {
        record = Create(sizeClass);
        int32_t expected = m_Grew.load();
        // A failed exchange, spurious or not, reloads expected, so the loop ends with the flag at
        // 1 and Refill knows that a list ran dry.
        while (!m_Grew.compare_exchange_weak(expected, 1))
        {
        }
    }
    // A recycled record still holds the entries of its last use.
    record->inputs.resize_uninitialized(0);
    record->outputs.resize_uninitialized(0);
    return record;
}

void PlayableConnectionsPool::Return(PlayableConnections* record)
{
    // Read the class before the push: afterwards another thread may already own the record.
    m_InUse[record->sizeClass].fetch_sub(1);
    m_Free[record->sizeClass]->Push(&record->link);
}

// The caller must go on with the returned pointer. A class 1 record with room for 8 is copied into
// a class 2 record with room for 16, and the old one is given up.
PlayableConnections* PlayableConnectionsPool::Grow(PlayableConnections* record)
{
    const int c = record->sizeClass;
    if (c >= kSizeClassCount - 1)
    {
        // The last class has no larger one to move to, so its arrays double in place and the
        // record stays in class 4.
        record->inputs.reserve(record->inputs.capacity() * 2);
        record->outputs.reserve(record->outputs.capacity() * 2);
        return record;
    }
    PlayableConnections* grown = Take(c + 1);
    grown->inputs.assign(record->inputs.begin(), record->inputs.end());
    grown->outputs.assign(record->outputs.begin(), record->outputs.end());
    Return(record);
    return grown;
}

void PlayableConnectionsPool::Refill()
{
    if (m_Grew.load() == 0)
        return;
    for (int c = 0; c < kSizeClassCount; ++c)
    {
        const int32_t created = m_Created[c].load();
        if (created < 1 || !m_Free[c]->IsEmpty())
            continue;
        // The product is cut to a whole number: 6 created at factor 1.0 adds 6, while 1 created at
        // 0.5 adds none.
        const int count = static_cast<int>(created * m_GrowthFactor);
        for (int i = 0; i < count; ++i)
            Return(Create(c));
    }
    m_Grew = 0;
}

int PlayableConnectionsPool::FreeCount(int sizeClass) const
{
    return static_cast<int>(m_Free[sizeClass]->CountWhileIdle());
}

DirectorPools::DirectorPools()
{
    for (AtomicStack*& list : m_HandleLists)
        list = CreateAtomicStack();
    m_Commands = CreateAtomicStack();
    m_Connections.Init(1.0f);
    // Nodes are created in bursts while scenes load; a stock of playable
    // handle records spares those frames the allocations.
    for (int i = 0; i < kPrefilledPlayableHandles; ++i)
    {
        void* memory = AllocateWithLabel(sizeof(DirectorHandleNode), kMemDirector, 8);
        DirectorHandleNode* node = new (memory) DirectorHandleNode{{}, kPrefilledHandleVersion, nullptr};
        m_HandleLists[kPlayableHandles]->Push(&node->link);
    }
}

DirectorPools::~DirectorPools()
{
    for (QueuedCommand* c = FromLink<QueuedCommand>(m_Commands->PopAll()); c != nullptr;)
    {
        // The link lies in the memory about to be freed, so it is read first.
        QueuedCommand* next = FromLink<QueuedCommand>(c->link._next);
        FreeWithLabel(c, kMemTempJobAlloc);
        c = next;
    }
    DestroyAtomicStack(m_Commands);
    for (AtomicStack* list : m_HandleLists)
    {
        while (AtomicNode* node = list->Pop())
            FreeWithLabel(node, kMemDirector);
        DestroyAtomicStack(list);
    }
    for (DirectorHandleNode* n = m_Retired.load(); n != nullptr;)
    {
        DirectorHandleNode* next = FromLink<DirectorHandleNode>(n->link._next);
        FreeWithLabel(n, kMemDirector);
        n = next;
    }
    m_Connections.Destroy();
}

// The slot keeps its node between calls, so all handles to one object share it. The version is
// left alone, since a recycled node was already raised on release.
DirectorHandleNode* DirectorPools::AcquireHandleNode(DirectorHandleNode*& slot, void* object, HandleList list)
{
    if (slot == nullptr)
    {
        if (AtomicNode* node = m_HandleLists[list]->Pop())
            slot = FromLink<DirectorHandleNode>(node);
        else
            slot = new (AllocateWithLabel(sizeof(DirectorHandleNode), kMemDirector, 8)) DirectorHandleNode{{}, 0, nullptr};
    }
    slot->target = object;
    return slot;
}

void DirectorPools::InvalidateHandles(DirectorHandleNode* node)
{
    // Steps of 2 keep the version even: a handle with version 4 stops resolving at 6.
    node->version += 2;
    node->target = nullptr;
}

void DirectorPools::ReleaseHandleNode(DirectorHandleNode* node, HandleList list)
{
    InvalidateHandles(node);
    // The version is tested after the raise: 0xFFFFFFEE is still recycled, 0xFFFFFFF0 is retired.
    if (node->version < kRetireHandleVersionFrom)
    {
        m_HandleLists[list]->Push(&node->link);
        return;
    }
    node->version = kRetiredHandleVersion;
    // Nodes leave this chain only in the destructor, so a plain exchange of the head is enough.
    DirectorHandleNode* head = m_Retired.load();
    do
        node->link._next = reinterpret_cast<AtomicNode*>(head);
    while (!m_Retired.compare_exchange_weak(head, node));
}

void DirectorPools::QueueCommand(GraphCommandKind kind, HPlayableGraph graph)
{
    void* memory = AllocateWithLabel(sizeof(QueuedCommand), kMemTempJobAlloc, 8);
    QueuedCommand* c = new (memory) QueuedCommand{{}, {kind, graph}};
    m_Commands->Push(&c->link);
}

// Commands queued while this loop runs land on the emptied stack and wait for the next call.
dynamic_array<GraphCommand> DirectorPools::TakeCommands()
{
    dynamic_array<GraphCommand> commands(kMemTempJobAlloc);
    for (QueuedCommand* c = FromLink<QueuedCommand>(m_Commands->PopAll()); c != nullptr;)
    {
        QueuedCommand* next = FromLink<QueuedCommand>(c->link._next);
        commands.push_back(c->command);
        FreeWithLabel(c, kMemTempJobAlloc);
        c = next;
    }
    // The stack hands them out newest first.
    std::reverse(commands.begin(), commands.end());
    return commands;
}

DirectorPools& GetDirectorPools()
{
    static DirectorPools pools;
    return pools;
}
