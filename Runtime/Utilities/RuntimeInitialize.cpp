/*
 * Keeps a linked list of caller-owned nodes whose callbacks run in order, and creates or frees
 * single objects held by LazyStatic. Both passes take a sorted snapshot of the list under the
 * mutex and make the calls after it is released, so a callback may itself register or unregister
 * nodes. A node added during a pass waits for the next one, and a node in the snapshot must stay
 * alive until the pass ends.
 */
#include "Runtime/Utilities/RuntimeInitialize.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cstring>
#include <pthread.h>

namespace
{
    // Constant-initialised so that static initialisers of any unit may register.
    InitCleanupNode* s_FirstNode = nullptr;
    pthread_mutex_t s_NodeListMutex = PTHREAD_MUTEX_INITIALIZER;

    struct NodeListLock
    {
        NodeListLock() { pthread_mutex_lock(&s_NodeListMutex); }
        ~NodeListLock() { pthread_mutex_unlock(&s_NodeListMutex); }
    };

    // The nodes sorted by order, then address, in a temporary block; count out.
    InitCleanupNode** CollectSortedNodes(size_t& count)
    {
        NodeListLock lock;
        count = 0;
        for (InitCleanupNode* n = s_FirstNode; n != nullptr; n = n->next)
            ++count;
        if (count == 0)
            return nullptr;
        InitCleanupNode** nodes = static_cast<InitCleanupNode**>(
            AllocateWithLabel(count * sizeof(InitCleanupNode*), kMemTempAlloc, alignof(InitCleanupNode*)));
        if (nodes == nullptr)
        {
            count = 0;
            return nullptr;
        }
        size_t i = 0;
        for (InitCleanupNode* n = s_FirstNode; n != nullptr; n = n->next)
            nodes[i++] = n;
        // The address breaks ties, so equal orders still sort the same way in both passes;
        // std::less orders unrelated pointers, which plain < need not.
        std::sort(nodes, nodes + count, [](const InitCleanupNode* a, const InitCleanupNode* b) {
            if (a->order != b->order)
                return a->order < b->order;
            return std::less<const InitCleanupNode*>()(a, b);
        });
        return nodes;
    }
}

void RegisterInitCleanupNode(InitCleanupNode* node, InitCleanupFunction initFunction,
                             InitCleanupFunction cleanupFunction, int32_t order, void* userData)
{
    NodeListLock lock;
    node->order = order;
    node->userData = userData;
    node->initFunction = initFunction;
    node->cleanupFunction = cleanupFunction;
    node->initialized = false;
    node->previous = nullptr;
    node->next = s_FirstNode;
    if (s_FirstNode != nullptr)
        s_FirstNode->previous = node;
    s_FirstNode = node;
}

void UnregisterInitCleanupNode(InitCleanupNode* node)
{
    NodeListLock lock;
    // The head has no previous node either, so it is told from an unlinked node by comparison. A
    // second call for the same node returns here, because the links are nulled below.
    const bool linked = node->previous != nullptr || s_FirstNode == node;
    if (!linked)
        return;
    if (node->previous != nullptr)
        node->previous->next = node->next;
    else
        s_FirstNode = node->next;
    if (node->next != nullptr)
        node->next->previous = node->previous;
    node->next = nullptr;
    node->previous = nullptr;
}

void RunInitCallbacks()
{
    size_t count;
    InitCleanupNode** nodes = CollectSortedNodes(count);
    for (size_t i = 0; i < count; ++i)
    {
        InitCleanupNode* node = nodes[i];
        if (node->initFunction != nullptr && !node->initialized)
            node->initFunction(node->userData);
        // Set even without an init function, since RunCleanupCallbacks skips a node whose flag is
        // false.
        node->initialized = true;
    }
    FreeWithLabel(nodes, kMemTempAlloc);
}

void RunCleanupCallbacks()
{
    size_t count;
    InitCleanupNode** nodes = CollectSortedNodes(count);
    // The test comes before the decrement: a count of 3 visits 2, 1, 0, and a count of 0 visits
    // nothing.
    for (size_t i = count; i-- > 0;)
    {
        InitCleanupNode* node = nodes[i];
        if (node->cleanupFunction != nullptr && node->initialized)
            node->cleanupFunction(node->userData);
        node->initialized = false;
    }
    FreeWithLabel(nodes, kMemTempAlloc);
}

void* LazyStatic::Create(LazyStatic& holder, size_t size, Constructor constructor)
{
    holder.lock.WriteLock();
    // Read again under the lock, as another thread may have created the object since the caller
    // found the holder empty.
    void* object = holder.object.load(std::memory_order_acquire);
    if (object == nullptr)
    {
        void* memory = AllocateWithLabel(size, holder.label, holder.alignment);
        // If the allocation fails, the holder stays empty, null is returned and a later call tries
        // again.
        if (memory != nullptr)
        {
            object = constructor(memory, holder.label);
            // Stored only after construction, so a thread that reads the pointer through Get
            // without the lock sees a finished object.
            holder.object.store(object, std::memory_order_release);
        }
    }
    holder.lock.WriteUnlock();
    return object;
}

void LazyStatic::Release(LazyStatic& holder)
{
    holder.lock.WriteLock();
    void* object = holder.object.exchange(nullptr, std::memory_order_acq_rel);
    holder.lock.WriteUnlock();
    FreeWithLabel(object, holder.label);
}

void LazyStatic::SetNames(LazyStatic& holder, const char* areaName, const char* objectName)
{
    const char* area = areaName ? areaName : "";
    const char* name = objectName ? objectName : "";
    CopyStringTruncated(holder.areaName, area, sizeof(holder.areaName), std::strlen(area));
    CopyStringTruncated(holder.objectName, name, sizeof(holder.objectName), std::strlen(name));
}
