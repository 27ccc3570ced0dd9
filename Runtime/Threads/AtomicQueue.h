#pragma once
// A lock-free queue for many producers and consumers.
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Threads/TaggedState.h"

// Lock-free first-in-first-out queue of AtomicNodes for any number of producers
// and consumers. The head is a dummy node; Dequeue hands back the old dummy with
// the dequeued payload copied into it, and the dequeued node becomes the new
// dummy. The head carries a change counter (see AtomicStack).
// A consumer copies a node's payload before it knows whether it won that node;
// the copy is discarded when it lost, so nodes must stay valid memory (users
// recycle them through pools), and a race detector sees those reads as atomic.
class alignas(64) AtomicQueue
{
public:
    explicit AtomicQueue(AtomicNode* dummy, MemLabelId label);

    void Enqueue(AtomicNode* node) { EnqueueAll(node, node); }
    // Appends the linked list first..last.
    void EnqueueAll(AtomicNode* first, AtomicNode* last);
    // A node carrying the oldest payload, or null when the queue is empty. The
    // node belongs to the caller; it is never the node that was enqueued.
    AtomicNode* Dequeue();
    bool IsEmpty();

    MemLabelId GetLabel() const { return m_Label; }
    // The current dummy node (used when the queue is destroyed).
    AtomicNode* GetHeadNode() { return AtomicWord128::Pointer(AtomicWord128::Load(&m_Head)); }

private:
    alignas(16) AtomicWord128::Value m_Head;
    AtomicNode* m_Tail;
    MemLabelId m_Label;
};

static_assert(sizeof(AtomicQueue) == 64, "the queue fills a cache line of its own");

AtomicQueue* CreateAtomicQueue(MemLabelId label);
// The queue must be empty; frees its dummy node and the queue.
void DestroyAtomicQueue(AtomicQueue* queue, MemLabelId label);
