#include "Runtime/Threads/AtomicQueue.h"

#include "Runtime/Allocator/MemoryManager.h"

#include <new>

using namespace AtomicWord128;

AtomicQueue::AtomicQueue(AtomicNode* dummy, MemLabelId label)
    : m_Head(Make(dummy, 0)), m_Label(label)
{
    dummy->Link(nullptr);
    __atomic_store_n(&m_Tail, dummy, __ATOMIC_RELEASE);
}

void AtomicQueue::EnqueueAll(AtomicNode* first, AtomicNode* last)
{
    last->Link(nullptr);
    AtomicNode* previous = __atomic_exchange_n(&m_Tail, last, __ATOMIC_ACQ_REL);
    // A swap rather than a store: the job queue's schedulers read the active
    // worker count right after, and the link must be visible before that read
    // (a sleeping worker looks at the queue after lowering that count).
    (void)__atomic_exchange_n(&previous->_next, first, __ATOMIC_RELEASE);
}

AtomicNode* AtomicQueue::Dequeue()
{
    Value seen = Load(&m_Head);
    for (;;)
    {
        AtomicNode* head = Pointer(seen);
        AtomicNode* next = head->Next();
        if (next == nullptr)
        {
            // A stale head may show no successor while the queue has moved on.
            const Value now = Load(&m_Head);
            if (now == seen)
                return nullptr;
            seen = now;
            continue;
        }
        // next may be taken by another consumer meanwhile; the payload is then
        // discarded when the swap fails.
        void* payload[3];
        for (int i = 0; i < 3; ++i)
            payload[i] = __atomic_load_n(&next->data[i], __ATOMIC_RELAXED);
        const Value found = CompareAndSwap(&m_Head, seen, Make(next, Tag(seen) + 1));
        if (found == seen)
        {
            for (int i = 0; i < 3; ++i)
                __atomic_store_n(&head->data[i], payload[i], __ATOMIC_RELAXED);
            return head;
        }
        seen = found;
    }
}

bool AtomicQueue::IsEmpty()
{
    return Pointer(Load(&m_Head))->Next() == nullptr;
}

AtomicQueue* CreateAtomicQueue(MemLabelId label)
{
    void* memory = AllocateWithLabel(sizeof(AtomicQueue), label, 64);
    if (memory == nullptr)
        return nullptr;
    void* nodeMemory = AllocateWithLabel(sizeof(AtomicNode), label, 8);
    if (nodeMemory == nullptr)
    {
        FreeWithLabel(memory, label);
        return nullptr;
    }
    AtomicNode* dummy = new (nodeMemory) AtomicNode();
    return new (memory) AtomicQueue(dummy, label);
}

void DestroyAtomicQueue(AtomicQueue* queue, MemLabelId label)
{
    if (queue == nullptr)
        return;
    AtomicNode* dummy = queue->GetHeadNode();
    queue->~AtomicQueue();
    FreeWithLabel(dummy, label);
    FreeWithLabel(queue, label);
}
