#pragma once

// An unbounded queue for exactly one producer thread and one consumer thread,
// with a node cache: consumed nodes stay in the chain and later pushes reuse
// them before allocating. The count is the owner's, shared with its other
// queues and changed only atomically.

#include <atomic>
#include <cstddef>
#include <cstdint>

class SpscQueue
{
public:
    explicit SpscQueue(std::atomic<int32_t>* count);
    ~SpscQueue();
    SpscQueue(const SpscQueue&) = delete;
    SpscQueue& operator=(const SpscQueue&) = delete;

    // False when no node could be allocated.
    bool Push(void* value);
    // Null when empty.
    void* Pop();

    size_t GetAllocatedNodeCount() const { return m_Allocated.load(std::memory_order_relaxed); }

private:
    struct Node
    {
        std::atomic<Node*> next;
        void* value;
    };
    static_assert(sizeof(Node) == 16, "a node is two words");

    Node* TakeNode();

    std::atomic<int32_t>* m_Count;
    // The producer's side: the cache cursor, the first node not yet
    // consumed as seen by the producer, and the tail.
    Node* m_First;
    Node* m_FirstFree;
    Node* m_Tail;
    // The consumer's side: the node whose value was taken last.
    alignas(64) std::atomic<Node*> m_Current;
    std::atomic<size_t> m_Allocated{0};
};
