/*
 * The push and pop operations share one loop: take a snapshot of the head word, build the new head
 * from it and try a 128-bit swap. A lost swap returns the word it found, which becomes the next
 * snapshot. A successful swap raises the tag by one, even when it leaves the list empty, so an
 * older snapshot no longer matches.
 */
#include "Runtime/Threads/AtomicStack.h"

#include "Runtime/Allocator/MemoryManager.h"

#include <new>

using namespace AtomicWord128;

void AtomicStack::PushAll(AtomicNode* first, AtomicNode* last)
{
    Value seen = Guess(&m_Head);
    for (;;)
    {
        // Linked again in each round because the head may have changed; the swap's full barrier
        // makes the links visible before the new head.
        last->Link(Pointer(seen));
        const Value found = CompareAndSwap(&m_Head, seen, Make(first, Tag(seen) + 1));
        if (found == seen)
            return;
        seen = found;
    }
}

AtomicNode* AtomicStack::Pop()
{
    Value seen = Guess(&m_Head);
    for (;;)
    {
        AtomicNode* head = Pointer(seen);
        if (head == nullptr)
            return nullptr;
        // head may already belong to another thread; its link is then stale but
        // the counter makes the swap below fail.
        AtomicNode* next = head->Next();
        const Value found = CompareAndSwap(&m_Head, seen, Make(next, Tag(seen) + 1));
        if (found == seen)
            return head;
        seen = found;
    }
}

AtomicNode* AtomicStack::PopAll()
{
    Value seen = Guess(&m_Head);
    for (;;)
    {
        AtomicNode* head = Pointer(seen);
        if (head == nullptr)
            return nullptr;
        const Value found = CompareAndSwap(&m_Head, seen, Make(nullptr, Tag(seen) + 1));
        if (found == seen)
            return head;
        seen = found;
    }
}

unsigned AtomicStack::CountWhileIdle()
{
    AtomicNode* all = PopAll();
    unsigned count = 0;
    AtomicNode* last = nullptr;
    for (AtomicNode* node = all; node != nullptr; node = node->Next())
    {
        ++count;
        last = node;
    }
    // An empty list has no last node to link.
    if (all != nullptr)
        PushAll(all, last);
    return count;
}

int AtomicStack::PopSeveral(AtomicNode** nodes, int count)
{
    Value seen = Guess(&m_Head);
    for (;;)
    {
        AtomicNode* head = Pointer(seen);
        if (head == nullptr || count <= 0)
            return 0;
        // The nodes may already belong to other threads and their links be
        // stale (nodes stay valid memory); the counter then fails the swap.
        int taken = 0;
        AtomicNode* next = head;
        while (taken < count && next != nullptr)
        {
            // A retry refills the array from index 0, so only the returned number of entries is
            // meaningful. With A, B, C, D stacked and count 3, A to C are taken and D becomes the
            // head.
            nodes[taken++] = next;
            next = next->Next();
        }
        const Value found = CompareAndSwap(&m_Head, seen, Make(next, Tag(seen) + 1));
        if (found == seen)
            return taken;
        seen = found;
    }
}

AtomicStack* CreateAtomicStack()
{
    void* memory = AllocateWithLabel(sizeof(AtomicStack), kMemThread, 64);
    return memory ? new (memory) AtomicStack() : nullptr;
}

// Nodes still on the stack are not freed here; their owner pops them first.
void DestroyAtomicStack(AtomicStack* stack)
{
    if (stack == nullptr)
        return;
    stack->~AtomicStack();
    FreeWithLabel(stack, kMemThread);
}
