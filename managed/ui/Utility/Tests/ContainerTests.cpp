/*
 * Tests the indexed set and the object and list pools through their public methods. The set tests
 * build a set from a plain vector, change it and read it back as a vector, which also verifies the
 * index map. The pool tests follow the three counters and a record of action calls through get and
 * release. The list pool is shared by the whole process, so its test returns what it takes.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "managed/engine/Scripting/Tests/EngineTestSupport.h"
#include "managed/ui/Utility/IndexedSet.h"
#include "managed/ui/Utility/ObjectPool.h"

namespace ContainerTestsFile
{
    using VezozEngine::UI::IndexedSet;
    using VezozEngine::UI::ListPool;
    using VezozEngine::UI::ObjectPool;
    using Ints = std::vector<int32_t>;

    // Copies the set out in position order and checks on the way that IndexOf agrees with each
    // position, so each comparison of contents also tests the element-to-index map.
    Ints Contents(const IndexedSet<int32_t>& set)
    {
        Ints out;
        for (int32_t i = 0; i < set.Count(); ++i)
        {
            out.push_back(set[i]);
            EXPECT_EQ(set.IndexOf(set[i]), i) << "every element maps to its position";
        }
        return out;
    }

    IndexedSet<int32_t> SetOf(const Ints& items)
    {
        IndexedSet<int32_t> set;
        for (int32_t v : items)
            set.Add(v);
        return set;
    }

    class Containers : public EngineTest::EngineFixture
    {
    };

    TEST_F(Containers, IndexedSetRemovalMovesTheLastElementIntoTheHole)
    {
        struct Case
        {
            const char* what;
            Ints start;
            void (*change)(IndexedSet<int32_t>&);
            Ints expected;
        };
        // The last element fills the hole: removing 1 from {1, 2, 3} moves 3 to the front and
        // gives {3, 2}. For RemoveAll on {1, 2, 3, 4}, removing 1 brings 4 to position 0; 4 must
        // be tested there before moving on, and removing it brings 3 forward, giving {3, 2}.
        // Skipping the moved element would leave 4 in the set.
        const Case cases[] = {
            {"removing the first", {1, 2, 3}, [](IndexedSet<int32_t>& s) { EXPECT_TRUE(s.Remove(1)); }, {3, 2}},
            {"removing the last moves nothing", {1, 2, 3}, [](IndexedSet<int32_t>& s) { EXPECT_TRUE(s.Remove(3)); }, {1, 2}},
            {"removing at a position", {1, 2, 3, 4}, [](IndexedSet<int32_t>& s) { s.RemoveAt(1); }, {1, 4, 3}},
            {"an absent element", {1, 2, 3}, [](IndexedSet<int32_t>& s) { EXPECT_FALSE(s.Remove(9)); }, {1, 2, 3}},
            {"a present element is not added twice", {1, 2, 3}, [](IndexedSet<int32_t>& s) { EXPECT_FALSE(s.AddUnique(2)); }, {1, 2, 3}},
            {"an absent one is", {1, 2}, [](IndexedSet<int32_t>& s) { EXPECT_TRUE(s.AddUnique(5)); }, {1, 2, 5}},
            {"RemoveAll tests the moved element next", {1, 2, 3, 4}, [](IndexedSet<int32_t>& s) { s.RemoveAll([](int32_t v) { return v == 1 || v == 4; }); }, {3, 2}},
            {"RemoveAll of everything", {1, 2, 3, 4}, [](IndexedSet<int32_t>& s) { s.RemoveAll([](int32_t) { return true; }); }, {}},
            {"Sort re-indexes", {4, 1, 3, 2}, [](IndexedSet<int32_t>& s) { s.Sort([](int32_t a, int32_t b) { return a - b; }); }, {1, 2, 3, 4}},
            {"the setter replaces", {1, 2, 3}, [](IndexedSet<int32_t>& s) { s.Set(1, 7); EXPECT_FALSE(s.Contains(2)); }, {1, 7, 3}},
            {"Clear", {1, 2}, [](IndexedSet<int32_t>& s) { s.Clear(); EXPECT_FALSE(s.Contains(1)); }, {}},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.what);
            // Each case gets a fresh set, so no change carries over to the next one.
            IndexedSet<int32_t> set = SetOf(c.start);
            c.change(set);
            EXPECT_EQ(Contents(set), c.expected);
        }
        EXPECT_EQ(SetOf({1}).IndexOf(2), -1);
        EXPECT_FALSE(SetOf({1}).IsReadOnly());
    }

    TEST_F(Containers, IndexedSetRefusalsLeaveTheSetAsItWas)
    {
        IndexedSet<int32_t> set = SetOf({1, 2, 3});
        EXPECT_THROW(set.Insert(0, 9), mrt::NotSupportedException::Throwable);
        EXPECT_THROW(set.GetEnumerator(), mrt::NotImplementedException::Throwable);
        // For three elements the valid positions are 0 to 2, so these are the nearest invalid ones
        // on either side.
        for (int32_t bad : {-1, 3})
        {
            EXPECT_THROW(set.RemoveAt(bad), mrt::ArgumentOutOfRangeException::Throwable);
            EXPECT_THROW(set[bad], mrt::ArgumentOutOfRangeException::Throwable);
            EXPECT_THROW(set.Set(bad, 9), mrt::ArgumentOutOfRangeException::Throwable);
        }
        // This check stands before the duplicate Set below, after which the contents are not
        // examined.
        EXPECT_EQ(Contents(set), (Ints{1, 2, 3}));
        // Another element's value at a position fails the map's add.
        EXPECT_THROW(set.Set(0, 3), mrt::ArgumentException::Throwable);

        // Copying two elements to offset 1 of four leaves slot 0 at its zero. From offset 3 only
        // one slot remains, so the same copy is refused.
        mrt::Ref<mrt::Array<int32_t>> copy = mrt::Array<int32_t>::New(4);
        SetOf({5, 6}).CopyTo(*copy, 1);
        EXPECT_EQ((Ints{(*copy)[0], (*copy)[1], (*copy)[2]}), (Ints{0, 5, 6}));
        EXPECT_THROW(SetOf({5, 6}).CopyTo(*copy, 3), mrt::ArgumentException::Throwable);
    }

    TEST_F(Containers, AnObjectPoolCountsReusesAndRunsItsActions)
    {
        using List = mrt::List<int32_t>;
        std::vector<std::string> calls;
        // Records the list's size at the time of the get, which shows whether the list is new or
        // reused.
        auto onGet = mrt::Action<mrt::Ref<List>>::FromCallable([&](mrt::Ref<List> l) { calls.push_back("get:" + std::to_string(l->Count())); });
        auto onRelease = mrt::Action<mrt::Ref<List>>::FromCallable([&](mrt::Ref<List> l) {
            calls.push_back("release");
            // Leaves a mark in the released list. This pool does not clear its objects itself, so
            // the next get must see one element.
            l->Add(1);
        });
        ObjectPool<List> pool(onGet, onRelease);
        // Order of the numbers: all, active, inactive. Active is derived as all minus inactive, so
        // {1, 0, 1} means one object made and lying idle.
        auto counts = [&] { return Ints{pool.countAll(), pool.countActive(), pool.countInactive()}; };
        EXPECT_EQ(counts(), (Ints{0, 0, 0}));
        const mrt::Ref<List> first = pool.Get();
        EXPECT_EQ(counts(), (Ints{1, 1, 0}));
        pool.Release(first);
        EXPECT_EQ(counts(), (Ints{1, 0, 1}));
        EXPECT_EQ(pool.Get(), first) << "an idle object is handed out again";
        EXPECT_EQ(counts(), (Ints{1, 1, 0}));
        EXPECT_EQ(calls, (std::vector<std::string>{"get:0", "release", "get:1"}));

        // A second release of the object on top is logged and changes nothing.
        pool.Release(first);
        // The release just before was a proper one and ran the action; both records are emptied so
        // that they show only the repeated release.
        calls.clear();
        log.clear();
        pool.Release(first);
        EXPECT_EQ(log.size(), 1u);
        EXPECT_TRUE(calls.empty());
        EXPECT_EQ(counts(), (Ints{1, 0, 1}));
    }

    TEST_F(Containers, AGetActionsExceptionReachesTheCallerAndTheObjectIsLost)
    {
        using List = mrt::List<int32_t>;
        auto fail = mrt::Action<mrt::Ref<List>>::FromCallable([](mrt::Ref<List>) { mrt::Throw<mrt::InvalidOperationException>("no"); });
        ObjectPool<List> pool(fail, nullptr);
        EXPECT_THROW(pool.Get(), mrt::InvalidOperationException::Throwable);
        // The object was counted when it was made, before the action threw, and it never went back
        // to the stack. It therefore counts as active from then on.
        EXPECT_EQ(pool.countAll(), 1);
        EXPECT_EQ(pool.countInactive(), 0);
    }

    TEST_F(Containers, AListFromTheListPoolIsEmptyAndKeepsItsCapacity)
    {
        mrt::Ref<mrt::List<int32_t>> list = ListPool<int32_t>::Get();
        // Makes the list grow, so that a capacity kept after the release can be told from that of
        // a new list.
        for (int32_t i = 0; i < 100; ++i)
            list->Add(i);
        const int32_t capacity = list->Capacity();
        ListPool<int32_t>::Release(list);
        mrt::Ref<mrt::List<int32_t>> again = ListPool<int32_t>::Get();
        // The pool is a stack, so the list released last is the first to come back.
        EXPECT_EQ(again, list);
        EXPECT_EQ(again->Count(), 0);
        EXPECT_EQ(again->Capacity(), capacity);
        // The pool is static and outlives the test; without this the list would stay counted as
        // active.
        ListPool<int32_t>::Release(again);
    }
}
