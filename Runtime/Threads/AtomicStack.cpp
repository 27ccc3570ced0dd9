#include "Runtime/Threads/AtomicStack.h"

#include "Runtime/Allocator/MemoryManager.h"

#include <new>

using namespace AtomicWord128;

void AtomicStack::PushAll(AtomicNode* first, AtomicNode* last)
{
    Value seen = Guess(&m_Head);
    for (;;)
    {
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

bool AtomicStack::IsEmpty()
{
    return ReadLow(&m_Head) == 0;
}

int AtomicStack::PopSeveral(AtomicNode** nodes, int count)
{
    int taken = 0;
    Value seen = Guess(&m_Head);
    while (taken < count)
    {
        AtomicNode* head = Pointer(seen);
        if (head == nullptr)
            break;
        AtomicNode* next = head->Next();
        const Value desired = Make(next, Tag(seen) + 1);
        const Value found = CompareAndSwap(&m_Head, seen, desired);
        if (found == seen)
        {
            nodes[taken++] = head;
            // What was just stored is the next expectation: no read between pops.
            seen = desired;
        }
        else
            seen = found;
    }
    return taken;
}

AtomicStack* CreateAtomicStack()
{
    void* memory = AllocateWithLabel(sizeof(AtomicStack), kMemThread, 64);
    return memory ? new (memory) AtomicStack() : nullptr;
}

void DestroyAtomicStack(AtomicStack* stack)
{
    if (stack == nullptr)
        return;
    stack->~AtomicStack();
    FreeWithLabel(stack, kMemThread);
}
