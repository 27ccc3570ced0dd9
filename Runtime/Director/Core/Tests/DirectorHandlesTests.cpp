/*
 * Tests the pools behind director handles, connection records and graph commands. The handle tests
 * follow a record through acquire, release and reuse, and check by its version which handles still
 * match. The connection tests watch the created, free and in-use counts of each size class while
 * records are taken, grown, refilled and returned, at the end from several threads at once. Each
 * test that needs pools makes its own, so no counts carry over.
 */
#include "Runtime/Director/Core/DirectorHandles.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
    // Plays the part of the object a handle refers to. The pool gets only its address, so the
    // tests may compare a resolved pointer with it but must not use it as a playable.
    struct Target
    {
        DirectorHandleNode* handleNode = nullptr;
    };

    // Relies on the acquire call to fill target.handleNode, which the tests later pass to the
    // release. The target must stay at its address while its record is in use.
    HPlayable HandleOf(DirectorPools& pools, Target& target)
    {
        DirectorHandleNode* node = pools.AcquireHandleNode(target.handleNode, &target, DirectorPools::kPlayableHandles);
        return HPlayable{node, node->version, 0};
    }
}

TEST(DirectorHandles, ValidWhileTheVersionsDifferOnlyInBitZero)
{
    // 6 and 7 are binary 110 and 111 and differ in bit zero alone. 4 (100) and 8 (1000) differ
    // from 6 in higher bits, so neither an older nor a newer version matches.
    DirectorHandleNode node{{}, 6, nullptr};
    EXPECT_TRUE((HPlayable{&node, 6}).IsValid());
    EXPECT_TRUE((HPlayable{&node, 7}).IsValid());
    EXPECT_FALSE((HPlayable{&node, 4}).IsValid());
    EXPECT_FALSE((HPlayable{&node, 8}).IsValid());
    EXPECT_FALSE(HPlayable().IsValid());
}

TEST(DirectorHandles, AStaleHandleStaysInvalidAfterTheRecordServesAnotherObject)
{
    DirectorPools pools;
    Target first;
    const HPlayable stale = HandleOf(pools, first);
    EXPECT_EQ(stale.Resolve(), reinterpret_cast<Playable*>(&first));
    pools.ReleaseHandleNode(first.handleNode, DirectorPools::kPlayableHandles);

    Target second;
    const HPlayable fresh = HandleOf(pools, second);
    ASSERT_EQ(fresh.node, stale.node) << "the record is recycled";
    EXPECT_FALSE(stale.IsValid());
    EXPECT_TRUE(fresh.IsValid());
    // The step is 2 because bit zero is ignored in the comparison: from an even version, a step of
    // 1 would leave the stale handle valid.
    EXPECT_EQ(fresh.version, stale.version + 2);
    pools.ReleaseHandleNode(second.handleNode, DirectorPools::kPlayableHandles);
}

TEST(DirectorHandles, NewPoolsHandOutTheStockedPlayableRecordsBeforeAllocating)
{
    DirectorPools pools;
    // Sized once, with one target more than the stock, since growing the vector later would move
    // targets whose addresses the pool holds.
    std::vector<Target> targets(kPrefilledPlayableHandles + 1);
    for (int i = 0; i < kPrefilledPlayableHandles; ++i)
        EXPECT_EQ(HandleOf(pools, targets[i]).version, kPrefilledHandleVersion) << "record " << i;
    EXPECT_EQ(HandleOf(pools, targets.back()).version, 0u) << "a record made once the stock is spent";

    Target graph;
    EXPECT_EQ(pools.AcquireHandleNode(graph.handleNode, &graph, DirectorPools::kGraphHandles)->version, 0u)
        << "only playables are stocked";
    for (Target& t : targets)
        pools.ReleaseHandleNode(t.handleNode, DirectorPools::kPlayableHandles);
    pools.ReleaseHandleNode(graph.handleNode, DirectorPools::kGraphHandles);
}

TEST(DirectorHandles, ARecordNearTheTopOfItsVersionsRetiresInsteadOfWrapping)
{
    // 2^31 rounds through one record bring its version to the top; a handle
    // from the first round (version 0) must not match after a wrap.
    DirectorPools pools;
    Target first;
    const HPlayable firstRound = HandleOf(pools, first);
    DirectorHandleNode* record = first.handleNode;
    // Set by hand to stand in for the many rounds; the next handle is then made from this version,
    // 18 below the wrap.
    record->version = 0xFFFFFFEEu;
    const HPlayable lastRound = HandleOf(pools, first);
    pools.ReleaseHandleNode(record, DirectorPools::kPlayableHandles);
    EXPECT_EQ(record->version, kRetiredHandleVersion);
    EXPECT_FALSE(firstRound.IsValid());
    EXPECT_FALSE(lastRound.IsValid());
    // Even a handle carrying exactly the retired version must fail, so equal versions alone do not
    // make a handle valid.
    EXPECT_FALSE((HPlayable{record, kRetiredHandleVersion}).IsValid());

    Target second;
    EXPECT_NE(HandleOf(pools, second).node, record) << "a retired record is never handed out again";
    pools.ReleaseHandleNode(second.handleNode, DirectorPools::kPlayableHandles);
}

TEST(PlayableConnectionsPool, AnEmptyClassCreatesSetsGrewAndRefillDoublesTheStock)
{
    DirectorPools pools;
    PlayableConnectionsPool& pool = pools.Connections();
    PlayableConnections* a = pool.Take(0);
    PlayableConnections* b = pool.Take(0);
    EXPECT_TRUE(pool.Grew());
    EXPECT_EQ(pool.CreatedCount(0), 2);
    EXPECT_EQ(pool.InUseCount(0), 2);
    EXPECT_EQ(a->inputs.capacity(), 4u);

    // The refill adds as many records as the class has created: 2 become 4, with 2 free and the 2
    // in use untouched. For class 1, doubling nothing still gives nothing.
    pool.Refill();
    EXPECT_FALSE(pool.Grew());
    EXPECT_EQ(pool.FreeCount(0), 2);
    EXPECT_EQ(pool.CreatedCount(0), 4);
    EXPECT_EQ(pool.InUseCount(0), 2);
    EXPECT_EQ(pool.FreeCount(1), 0) << "a class never used is not stocked";

    // Leaves an entry behind so that the checks below can tell that a reused record comes back
    // empty. Getting the same pointer again also shows that the last record returned is the first
    // one taken.
    a->inputs.push_back(PlayableInput{0.5f, nullptr, 3});
    pool.Return(a);
    PlayableConnections* again = pool.Take(0);
    EXPECT_EQ(again, a);
    EXPECT_TRUE(again->inputs.empty());
    EXPECT_FALSE(pool.Grew()) << "taken from the list";
    pool.Return(again);
    pool.Return(b);
}

TEST(PlayableConnectionsPool, GrowMovesUpAClassAndDoublesTheTopClassInPlace)
{
    DirectorPools pools;
    PlayableConnectionsPool& pool = pools.Connections();
    PlayableConnections* record = pool.Take(3);
    // Weight and port both equal the position, so one late entry checked after each growth shows
    // that contents and order survived.
    for (int i = 0; i < 20; ++i)
        record->inputs.push_back(PlayableInput{float(i), nullptr, i});
    record->outputs.push_back(nullptr);
    PlayableConnections* grown = pool.Grow(record);
    ASSERT_NE(grown, record);
    EXPECT_EQ(grown->sizeClass, 4);
    EXPECT_EQ(grown->inputs.capacity(), 64u);
    ASSERT_EQ(grown->inputs.size(), 20u);
    EXPECT_EQ(grown->inputs[19].sourceOutputPort, 19);
    EXPECT_EQ(grown->outputs.size(), 1u);
    // Grow gave the old record back to its class, so record must not be used from here on.
    EXPECT_EQ(pool.InUseCount(3), 0);

    // Class 4 has no class above it: the same record comes back with room for 128 instead of 64,
    // in both arrays.
    PlayableConnections* top = pool.Grow(grown);
    EXPECT_EQ(top, grown);
    EXPECT_EQ(top->inputs.capacity(), 128u);
    EXPECT_EQ(top->outputs.capacity(), 128u);
    EXPECT_EQ(top->inputs[7].weight, 7.0f);
    pool.Return(top);
}

TEST(DirectorPools, CommandsComeOutInTheOrderTheyWereQueued)
{
    DirectorPools pools;
    DirectorHandleNode node{{}, 2, nullptr};
    pools.QueueCommand(kGraphCommandStart, HPlayableGraph{&node, 2});
    pools.QueueCommand(kGraphCommandStop, HPlayableGraph{&node, 2});
    pools.QueueCommand(kGraphCommandDestroy, HPlayableGraph{&node, 2});
    dynamic_array<GraphCommand> commands = pools.TakeCommands();
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[0].kind, kGraphCommandStart);
    EXPECT_EQ(commands[2].kind, kGraphCommandDestroy);
    // The first take emptied the queue, so no command is delivered twice.
    EXPECT_TRUE(pools.TakeCommands().empty());
}

TEST(PlayableConnectionsPool, RecordsTakenAndReturnedOnSeveralThreadsAllComeBack)
{
    DirectorPools pools;
    PlayableConnectionsPool& pool = pools.Connections();
    std::vector<std::thread> threads;
    // The pool is shared by reference, but t is captured by value because the loop changes it
    // while the threads run.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&pool, t] {
            for (int i = 0; i < 2000; ++i)
            {
                PlayableConnections* a = pool.Take((i + t) % 2);
                // Grows from class 0 to class 1, so together with the line above only these two
                // classes are touched, and the final loop checks just them.
                PlayableConnections* b = pool.Grow(pool.Take(0));
                a->inputs.push_back(PlayableInput{1.0f, nullptr, i});
                pool.Return(b);
                pool.Return(a);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    // Counts are read only after every join. Free equal to created means that no record was lost
    // or listed twice in the count.
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_EQ(pool.InUseCount(c), 0) << "class " << c;
        EXPECT_EQ(pool.FreeCount(c), pool.CreatedCount(c)) << "class " << c;
    }
}
