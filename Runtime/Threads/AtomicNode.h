#pragma once

// Node of the lock-free containers: a link and three words of payload. The link
// is read by threads that may lose a race for the node, so it is only touched
// atomically.
struct AtomicNode
{
    AtomicNode* _next;
    void* data[3];

    AtomicNode* Next() const { return __atomic_load_n(&_next, __ATOMIC_ACQUIRE); }
    // Sets the link and returns the previous one.
    AtomicNode* Link(AtomicNode* next) { return __atomic_exchange_n(&_next, next, __ATOMIC_RELEASE); }

    static AtomicNode* SetNext(AtomicNode* node, AtomicNode* next) { return node->Link(next); }
};
