/*
 * Passes pointers from one producer thread to one consumer thread over a linked list, without
 * locks. Push alone moves the list's two ends and Pop alone moves m_Current, the last node
 * consumed; the nodes before it go back to the producer for reuse.
 */
#include "Modules/VezozWebRequest/network/SpscQueue.h"

#include <new>

#include "Runtime/Allocator/MemoryManager.h"

namespace
{
    void* AllocateNode(size_t size) { return AllocateWithLabel(size, kMemRuro, 16); }
}

SpscQueue::SpscQueue(std::atomic<int32_t>* count) : m_Count(count)
{
    Node* stub = new (AllocateNode(sizeof(Node))) Node{{nullptr}, nullptr};
    m_Allocated.store(1, std::memory_order_relaxed);
    m_First = m_FirstFree = m_Tail = stub;
    m_Current.store(stub, std::memory_order_relaxed);
}

SpscQueue::~SpscQueue()
{
    Node* node = m_First;
    while (node != nullptr)
    {
        Node* next = node->next.load(std::memory_order_relaxed);
        FreeWithLabel(node, kMemRuro);
        node = next;
    }
}

SpscQueue::Node* SpscQueue::TakeNode()
{
    // The consumer's position is reread only when the known free nodes run out. After three pushes
    // and two pops, the next two pushes reuse the stub and the first value's node.
    if (m_First == m_FirstFree)
        m_FirstFree = m_Current.load(std::memory_order_acquire);
    if (m_First != m_FirstFree)
    {
        Node* node = m_First;
        m_First = m_First->next.load(std::memory_order_relaxed);
        return node;
    }
    void* memory = AllocateNode(sizeof(Node));
    if (memory == nullptr)
        return nullptr;
    m_Allocated.fetch_add(1, std::memory_order_relaxed);
    return new (memory) Node{{nullptr}, nullptr};
}

bool SpscQueue::Push(void* value)
{
    Node* node = TakeNode();
    if (node == nullptr)
        return false;
    node->next.store(nullptr, std::memory_order_relaxed);
    node->value = value;
    m_Count->fetch_add(1, std::memory_order_relaxed);
    // Publishes the node's value to Pop's acquire load; counting first keeps Pop's decrement from
    // preceding the increment.
    m_Tail->next.store(node, std::memory_order_release);
    m_Tail = node;
    return true;
}

void* SpscQueue::Pop()
{
    Node* current = m_Current.load(std::memory_order_relaxed);
    Node* next = current->next.load(std::memory_order_acquire);
    // Null means empty, so a pushed null looks the same to the caller.
    if (next == nullptr)
        return nullptr;
    void* value = next->value;
    m_Current.store(next, std::memory_order_release);
    m_Count->fetch_sub(1, std::memory_order_relaxed);
    return value;
}
