#include "Runtime/Threads/AtomicStack.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace
{
    // Counts the nodes of a list, stopping at limit so that a cycle shows as limit.
    size_t CountList(AtomicNode* node, size_t limit, std::set<AtomicNode*>* seen = nullptr)
    {
        size_t n = 0;
        for (; node != nullptr && n < limit; node = node->Next())
        {
            if (seen)
                seen->insert(node);
            ++n;
        }
        return n;
    }
}

TEST(AtomicStackTests, LastInFirstOut)
{
    AtomicStack* stack = CreateAtomicStack();
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(stack) % 64, 0u);
    EXPECT_TRUE(stack->IsEmpty());

    AtomicNode nodes[3] = {};
    for (AtomicNode& n : nodes)
        stack->Push(&n);
    EXPECT_FALSE(stack->IsEmpty());
    EXPECT_EQ(stack->Pop(), &nodes[2]);
    EXPECT_EQ(stack->Pop(), &nodes[1]);
    EXPECT_EQ(stack->Pop(), &nodes[0]);
    EXPECT_EQ(stack->Pop(), nullptr);
    EXPECT_TRUE(stack->IsEmpty());
    DestroyAtomicStack(stack);
}

TEST(AtomicStackTests, PushAllAndPopAllMoveWholeLists)
{
    AtomicStack stack;
    EXPECT_EQ(stack.PopAll(), nullptr);

    AtomicNode a = {}, b = {}, c = {}, d = {};
    stack.Push(&d);
    a.Link(&b);
    b.Link(&c);
    stack.PushAll(&a, &c);
    AtomicNode* all = stack.PopAll();
    ASSERT_EQ(all, &a);
    EXPECT_EQ(a.Next(), &b);
    EXPECT_EQ(b.Next(), &c);
    EXPECT_EQ(c.Next(), &d);
    EXPECT_EQ(d.Next(), nullptr);
    EXPECT_TRUE(stack.IsEmpty());
}

// Threads pop a node and push it straight back, so heads are reused all the
// time: the situation in which a bare pointer swap links a stale next pointer
// and loses or duplicates nodes.
TEST(AtomicStackTests, RecycledNodesAreNeverLostOrDuplicated)
{
    constexpr size_t kNodes = 8;
    constexpr int kThreads = 6;
    constexpr int kRounds = 40000;
    AtomicStack* stack = CreateAtomicStack();
    std::vector<AtomicNode> nodes(kNodes);
    for (AtomicNode& n : nodes)
        stack->Push(&n);

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i)
            {
                AtomicNode* first = stack->Pop();
                AtomicNode* second = stack->Pop();
                if (first)
                    stack->Push(first);
                if (second)
                    stack->Push(second);
            }
        });
    for (auto& t : threads)
        t.join();

    std::set<AtomicNode*> seen;
    EXPECT_EQ(CountList(stack->PopAll(), kNodes * 2, &seen), kNodes);
    EXPECT_EQ(seen.size(), kNodes);
    DestroyAtomicStack(stack);
}
