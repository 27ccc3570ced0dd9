/*
 * Tests a pointer and a tag that are checked and changed as one unit. The pointer heads a list of
 * nodes; AddIfTag adds to it while the tag has the expected value, and TakeAll and StartIf detach
 * it and change the tag. A new tag thus closes the list to adders that still use the old one.
 */
#include "Runtime/Threads/TaggedState.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

TEST(TaggedStateTests, SetReadAndClear)
{
    TaggedState state;
    AtomicNode node = {};
    // The tag needs 37 bits, so storage cut to 32 bits would show.
    state.Set(&node, 0x1234567890ull);
    AtomicNode* p = nullptr;
    uint64_t tag = 0;
    state.Read(p, tag);
    EXPECT_EQ(p, &node);
    EXPECT_EQ(tag, 0x1234567890ull);
    EXPECT_EQ(state.GetPointer(), &node);
    EXPECT_EQ(state.GetTag(), 0x1234567890ull);
    state.Clear();
    EXPECT_EQ(state.GetPointer(), nullptr);
    EXPECT_EQ(state.GetTag(), 0u);
}

TEST(TaggedStateTests, AddIfTagOnlyWhileTheTagMatches)
{
    TaggedState state;
    AtomicNode a = {}, b = {}, c = {};
    state.Set(nullptr, 5);

    EXPECT_TRUE(state.AddIfTag(&a, &a, 5));
    b.Link(&c);
    // The arguments are the first and last node of a chain: c is linked to the old head, giving b,
    // c, a.
    EXPECT_TRUE(state.AddIfTag(&b, &c, 5));
    EXPECT_EQ(state.GetPointer(), &b);
    EXPECT_EQ(c.Next(), &a);
    EXPECT_EQ(a.Next(), nullptr);

    AtomicNode d = {};
    EXPECT_FALSE(state.AddIfTag(&d, &d, 6));
    EXPECT_EQ(state.GetPointer(), &b);
    EXPECT_EQ(state.GetTag(), 5u);
}

TEST(TaggedStateTests, TakeAllAndStartIf)
{
    TaggedState state;
    AtomicNode a = {};
    state.Set(&a, 3);
    EXPECT_EQ(state.StartIf(&a, 2), nullptr) << "wrong tag";
    EXPECT_EQ(state.StartIf(nullptr, 3), nullptr) << "wrong pointer";
    EXPECT_EQ(state.GetPointer(), &a);

    // Both pointer and tag match, so the list is handed over, the pointer cleared and the tag
    // raised from 3 to 4.
    EXPECT_EQ(state.StartIf(&a, 3), &a);
    EXPECT_EQ(state.GetPointer(), nullptr);
    EXPECT_EQ(state.GetTag(), 4u);

    state.Set(&a, 9);
    EXPECT_EQ(state.TakeAll(10), &a);
    EXPECT_EQ(state.GetPointer(), nullptr);
    EXPECT_EQ(state.GetTag(), 10u);
    EXPECT_EQ(state.TakeAll(11), nullptr);
}

// Adders race with a thread that closes the list by changing the tag: every
// add that reported success must be in the list that was taken.
TEST(TaggedStateTests, ConcurrentAddsAreAllTakenOrRefused)
{
    constexpr int kThreads = 4;
    constexpr int kPerThread = 5000;
    TaggedState state;
    state.Set(nullptr, 1);
    std::vector<AtomicNode> nodes(kThreads * kPerThread);
    std::atomic<int> added{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i)
            {
                // Each thread has its own slice, such as nodes 10000 to 14999 for thread 2, so no
                // node is added twice.
                AtomicNode* n = &nodes[t * kPerThread + i];
                if (state.AddIfTag(n, n, 1))
                    ++added;
            }
        });
    std::this_thread::yield();
    AtomicNode* taken = state.TakeAll(2);
    // A thread raises added after AddIfTag returns, so the total is final once all have joined.
    for (auto& t : threads)
        t.join();
    int count = 0;
    for (AtomicNode* n = taken; n != nullptr; n = n->Next())
        ++count;
    EXPECT_EQ(count, added.load());
    EXPECT_EQ(state.GetPointer(), nullptr);
}
