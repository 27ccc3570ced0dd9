#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/AtomicStack.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
    // Producers fill payload with relaxed atomic stores: a consumer that loses
    // the race for a node may still be reading the payload it had seen.
    void SetPayload(AtomicNode* node, uintptr_t a, uintptr_t b)
    {
        __atomic_store_n(&node->data[0], reinterpret_cast<void*>(a), __ATOMIC_RELAXED);
        __atomic_store_n(&node->data[1], reinterpret_cast<void*>(b), __ATOMIC_RELAXED);
    }
    uintptr_t Payload(const AtomicNode* node, int i)
    {
        return reinterpret_cast<uintptr_t>(node->data[i]);
    }
}

TEST(AtomicQueueTests, DequeueReturnsThePayloadInAnotherNode)
{
    AtomicQueue* queue = CreateAtomicQueue(kMemThread);
    ASSERT_NE(queue, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(queue) % 64, 0u);
    EXPECT_TRUE(queue->IsEmpty());
    EXPECT_EQ(queue->Dequeue(), nullptr);

    AtomicNode node = {};
    SetPayload(&node, 7, 8);
    node.data[2] = &node;
    queue->Enqueue(&node);
    EXPECT_FALSE(queue->IsEmpty());

    AtomicNode* out = queue->Dequeue();
    ASSERT_NE(out, nullptr);
    EXPECT_NE(out, &node);
    EXPECT_EQ(Payload(out, 0), 7u);
    EXPECT_EQ(Payload(out, 1), 8u);
    EXPECT_EQ(out->data[2], &node);
    EXPECT_TRUE(queue->IsEmpty());
    EXPECT_EQ(queue->Dequeue(), nullptr);

    // The enqueued node is now the dummy; the queue frees it. The returned node
    // (the first dummy) belongs to us and came from the queue's label.
    queue->Enqueue(out);
    AtomicNode* last = queue->Dequeue();
    ASSERT_EQ(last, &node);
    DestroyAtomicQueue(queue, kMemThread);
}

TEST(AtomicQueueTests, FirstInFirstOutAcrossEnqueueAll)
{
    AtomicQueue* queue = CreateAtomicQueue(kMemThread);
    AtomicNode nodes[5] = {};
    for (uintptr_t i = 0; i < 5; ++i)
        SetPayload(&nodes[i], i, 0);
    queue->Enqueue(&nodes[0]);
    nodes[1].Link(&nodes[2]);
    nodes[2].Link(&nodes[3]);
    queue->EnqueueAll(&nodes[1], &nodes[3]);
    queue->Enqueue(&nodes[4]);

    std::vector<AtomicNode*> returned;
    for (uintptr_t i = 0; i < 5; ++i)
    {
        AtomicNode* out = queue->Dequeue();
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(Payload(out, 0), i);
        returned.push_back(out);
    }
    EXPECT_EQ(queue->Dequeue(), nullptr);
    // Every node but the last enqueued one came back; that one is the dummy.
    EXPECT_EQ(queue->GetHeadNode(), &nodes[4]);
    // Free the original dummy (returned first) through the queue's label by
    // making it the dummy again.
    queue->Enqueue(returned[0]);
    EXPECT_EQ(queue->Dequeue(), &nodes[4]);
    DestroyAtomicQueue(queue, kMemThread);
}

// Several producers and consumers share a small pool of recycled nodes, so
// the queue's head nodes are reused constantly. Every item must arrive once,
// and the items of one producer in the order it enqueued them.
TEST(AtomicQueueTests, ManyProducersAndConsumersKeepEveryItemInOrder)
{
    constexpr int kProducers = 3;
    constexpr int kConsumers = 3;
    constexpr uintptr_t kItems = 20000;
    constexpr size_t kPoolNodes = 16;

    AtomicQueue* queue = CreateAtomicQueue(kMemThread);
    AtomicStack pool;
    std::vector<AtomicNode> nodes(kPoolNodes);
    for (AtomicNode& n : nodes)
        pool.Push(&n);

    std::atomic<uintptr_t> received{0};
    std::atomic<bool> outOfOrder{false};
    std::vector<std::thread> threads;
    for (int p = 0; p < kProducers; ++p)
        threads.emplace_back([&, p] {
            for (uintptr_t i = 1; i <= kItems; ++i)
            {
                AtomicNode* node;
                while ((node = pool.Pop()) == nullptr)
                    std::this_thread::yield();
                SetPayload(node, static_cast<uintptr_t>(p), i);
                queue->Enqueue(node);
            }
        });
    std::vector<std::vector<uintptr_t>> sums(kConsumers, std::vector<uintptr_t>(kProducers, 0));
    for (int c = 0; c < kConsumers; ++c)
        threads.emplace_back([&, c] {
            uintptr_t lastSeen[kProducers] = {};
            while (received.load() < kProducers * kItems)
            {
                AtomicNode* node = queue->Dequeue();
                if (node == nullptr)
                {
                    std::this_thread::yield();
                    continue;
                }
                const uintptr_t producer = Payload(node, 0);
                const uintptr_t sequence = Payload(node, 1);
                pool.Push(node);
                if (producer >= kProducers || sequence <= lastSeen[producer])
                    outOfOrder = true;
                else
                {
                    lastSeen[producer] = sequence;
                    sums[c][producer] += sequence;
                }
                ++received;
            }
        });
    for (auto& t : threads)
        t.join();

    EXPECT_FALSE(outOfOrder);
    EXPECT_EQ(received.load(), kProducers * kItems);
    for (int p = 0; p < kProducers; ++p)
    {
        uintptr_t total = 0;
        for (int c = 0; c < kConsumers; ++c)
            total += sums[c][p];
        EXPECT_EQ(total, kItems * (kItems + 1) / 2) << "producer " << p;
    }
    EXPECT_TRUE(queue->IsEmpty());
    // One node of the pool is the queue's dummy now; the queue's own first
    // dummy is in the pool. Swap them back before the queue frees its dummy.
    AtomicNode* dummy = queue->GetHeadNode();
    bool dummyIsOurs = false;
    for (AtomicNode& n : nodes)
        dummyIsOurs |= (&n == dummy);
    if (dummyIsOurs)
    {
        AtomicNode* list = pool.PopAll();
        for (AtomicNode* n = list; n != nullptr;)
        {
            AtomicNode* next = n->Next();
            bool ours = false;
            for (AtomicNode& mine : nodes)
                ours |= (&mine == n);
            if (!ours)
            {
                queue->Enqueue(n);
                EXPECT_EQ(queue->Dequeue(), dummy);
            }
            n = next;
        }
    }
    DestroyAtomicQueue(queue, kMemThread);
}
