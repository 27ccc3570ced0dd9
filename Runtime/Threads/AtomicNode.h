#pragma once

// Node of the lock-free containers: a link and three words of payload. The link
// is read by threads that may lose a race for the node, so it is only touched
// atomically.
struct AtomicNode
{
    AtomicNode* _next;
    void* data[3];

    AtomicNode* Next() const { return __atomic_load_n(&_next, __ATOMIC_ACQUIRE); }
    // Sets the link (a release store: the containers publish the node with a
    // swap of their own, so a read-modify-write here would only cost time).
    void Link(AtomicNode* next) { __atomic_store_n(&_next, next, __ATOMIC_RELEASE); }

    static void SetNext(AtomicNode* node, AtomicNode* next) { node->Link(next); }
};
