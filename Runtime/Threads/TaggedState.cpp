/*
 * Each update swaps pointer and tag as one word, so no thread can see the pointer of one state
 * with the tag of another through Read. Set and TakeAll retry until they win, while AddIfTag and
 * StartIf give up when the state has moved on.
 */
#include "Runtime/Threads/TaggedState.h"

using namespace AtomicWord128;

void TaggedState::Read(AtomicNode*& pointer, uint64_t& tag)
{
    const Value v = Load(&m_Word);
    pointer = Pointer(v);
    tag = Tag(v);
}

void TaggedState::Set(AtomicNode* pointer, uint64_t tag)
{
    const Value desired = Make(pointer, tag);
    // A guess from plain reads: a wrong one only costs the swap a retry.
    Value seen = Guess(&m_Word);
    for (;;)
    {
        const Value found = CompareAndSwap(&m_Word, seen, desired);
        if (found == seen)
            return;
        seen = found;
    }
}

bool TaggedState::AddIfTag(AtomicNode* first, AtomicNode* last, uint64_t tag)
{
    Value seen = Load(&m_Word);
    for (;;)
    {
        if (Tag(seen) != tag)
            return false;
        AtomicNode* head = Pointer(seen);
        // On a false return after a lost swap, last keeps this link, but the list still belongs to
        // the caller.
        last->Link(head);
        const Value found = CompareAndSwap(&m_Word, seen, Make(first, tag));
        if (found == seen)
            return true;
        seen = found;
    }
}

AtomicNode* TaggedState::TakeAll(uint64_t newTag)
{
    const Value desired = Make(nullptr, newTag);
    Value seen = Guess(&m_Word);
    for (;;)
    {
        const Value found = CompareAndSwap(&m_Word, seen, desired);
        if (found == seen)
            return Pointer(seen);
        seen = found;
    }
}

AtomicNode* TaggedState::StartIf(AtomicNode* pointer, uint64_t tag)
{
    const Value expected = Make(pointer, tag);
    // One try is enough: this swap fails only when the word really differs.
    const Value found = CompareAndSwap(&m_Word, expected, Make(nullptr, tag + 1));
    return found == expected ? pointer : nullptr;
}
