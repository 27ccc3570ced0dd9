#pragma once

// The node store of the lock-free pools whose nodes other threads may still
// hold when the pool goes: nodes are made with a label and recycled through
// a free stack, and every node made stays on a list, so that the pool's end
// can cut loose the ones still held (their last holder frees them) and free
// the rest. A node starts with `AtomicNode link` and has `Owner* pool` and
// `Node* nextMade`.

#include <atomic>
#include <cstdint>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/AtomicStack.h"

template<typename Node, typename Owner>
class RecycledNodes
{
public:
    explicit RecycledNodes(MemLabelId label) : m_Label(label), m_Free(CreateAtomicStack()) {}
    ~RecycledNodes()
    {
        while (AtomicNode* node = m_Free->Pop())
            Free(reinterpret_cast<Node*>(node), m_Label);
        DestroyAtomicStack(m_Free);
    }
    RecycledNodes(const RecycledNodes&) = delete;
    RecycledNodes& operator=(const RecycledNodes&) = delete;

    // A node off the free stack, else a new one; the store grows without limit.
    Node* Take(Owner* owner)
    {
        if (AtomicNode* node = m_Free->Pop())
            return reinterpret_cast<Node*>(node);
        return Make(owner);
    }
    Node* Make(Owner* owner)
    {
        Node* node = new (AllocateWithLabel(sizeof(Node), m_Label, alignof(Node))) Node();
        node->pool = owner;
        Node* head = m_Made.load(std::memory_order_relaxed);
        do
            node->nextMade = head;
        while (!m_Made.compare_exchange_weak(head, node, std::memory_order_release, std::memory_order_relaxed));
        m_Allocated.fetch_add(1, std::memory_order_relaxed);
        return node;
    }
    void PutBack(Node* node) { m_Free->Push(&node->link); }
    // No node returns to the owner any more: the first step of its end.
    void CutLoose()
    {
        for (Node* node = m_Made.load(std::memory_order_acquire); node != nullptr; node = node->nextMade)
            node->pool = nullptr;
    }
    // After a node's last release: back to its owner, or freed when the
    // owner went first.
    static void Return(Node* node, MemLabelId label)
    {
        if (node->pool != nullptr)
            node->pool->PushFree(node);
        else
            Free(node, label);
    }

    uint32_t CountFree() { return m_Free->CountWhileIdle(); }
    uint32_t GetAllocatedCount() const { return m_Allocated.load(std::memory_order_relaxed); }

private:
    static void Free(Node* node, MemLabelId label)
    {
        node->~Node();
        FreeWithLabel(node, label);
    }

    MemLabelId m_Label;
    AtomicStack* m_Free;
    std::atomic<Node*> m_Made{nullptr};
    std::atomic<uint32_t> m_Allocated{0};
};
