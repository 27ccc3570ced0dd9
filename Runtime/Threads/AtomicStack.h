#pragma once
// A lock-free stack for any number of threads.
#include "Runtime/Threads/TaggedState.h"

// Lock-free last-in-first-out list of AtomicNodes for any number of threads.
// The head carries a counter that every change increases, so a thread that read
// the head, was delayed while the node was popped and pushed again, and then
// tries its swap, fails instead of linking a stale next pointer.
// Nodes must stay valid memory while any thread may still read them.
class alignas(64) AtomicStack
{
public:
    AtomicStack() : m_Head(0) {}

    void Push(AtomicNode* node) { PushAll(node, node); }
    // Pushes the linked list first..last (last's link is overwritten).
    void PushAll(AtomicNode* first, AtomicNode* last);
    AtomicNode* Pop();
    // Takes the whole list (null when empty, without writing).
    AtomicNode* PopAll();
    // Pops up to count nodes from the top in one swap; returns how many
    // were taken, in stack order.
    int PopSeveral(AtomicNode** nodes, int count);
    // Inline: the director asks its command queue several times a frame.
    bool IsEmpty() { return AtomicWord128::ReadLow(&m_Head) == 0; }
    // Takes every node and puts them back in the same order, counting them;
    // for tests and statistics, never while other threads use the stack.
    unsigned CountWhileIdle();

private:
    alignas(16) AtomicWord128::Value m_Head;
    [[maybe_unused]] char m_Padding[64 - sizeof(AtomicWord128::Value)];
};

static_assert(sizeof(AtomicStack) == 64, "the stack head fills a cache line of its own");

AtomicStack* CreateAtomicStack();
void DestroyAtomicStack(AtomicStack* stack);
