/*
 * Checks the small types that text layout is built on: tag stacks, growing arrays, callback lists,
 * style counters, colour helpers, tweens and glyph pair tables. The tag stack tests run one
 * templated list of steps over several element types; the first expects given values, while the
 * second drives two stacks side by side and compares them after the same steps. The callback tests
 * append names to a vector, so call order is compared as well as which callbacks ran. Within a
 * test the steps build on each other, so moving one changes what later checks see.
 */
#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/Reflection.h"

#include <string>
#include <vector>

#include "managed/engine/Math/Color.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"
#include "managed/text-mesh/TextMeshClasses.h"
#include "managed/text-mesh/Tests/TextMeshTestSupport.h"
#include "managed/text-mesh/assets/GlyphPairTable.h"
#include "managed/text-mesh/assets/MaterialReference.h"
#include "managed/text-mesh/components/LayoutRecords.h"
#include "managed/text-mesh/core/FanOutList.h"
#include "managed/text-mesh/core/TagStack.h"
#include "managed/text-mesh/core/TextRecords.h"

namespace TextMeshCoreTestsFile
{
    namespace VE = VezozEngine;
    namespace TM = VezozEngine::TextMesh;

    class TextMeshCore : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            // Runs ahead of the base set-up, so that the base already works with the text classes
            // registered.
            TextMeshTest::RegisterClassesOnce();
            EngineFixture::SetUp();
        }
    };

    template <class T> bool Same(const T& a, const T& b) { return a == b; }
    // Colours are compared channel by channel. The overloads of Same have to stand above the
    // templates that call them: at instantiation, further lookup covers just the namespaces of the
    // argument types, and this namespace is not one of them.
    bool Same(const VE::Color32& a, const VE::Color32& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

    template <class T> TM::TagStack<T> StackOf(int32_t length) { return TM::TagStack<T>(mrt::Array<T>::New(length)); }

    // One behaviour table per element type: the operations only move
    // values, so the same steps hold for numbers, colours and references.
    template <class T> void CheckTagStack(T a, T b, T zero)
    {
        TM::TagStack<T> stack = StackOf<T>(16);
        stack.SetDefault(a);
        // SetDefault already fills slot 0 and leaves the index at 1, so fifteen of these sixteen
        // calls find room and the last one is dropped.
        for (int i = 0; i < 16; ++i)
            stack.Add(b);
        EXPECT_EQ(stack.index, 16);
        stack.Add(a);
        EXPECT_EQ(stack.index, 16) << "a seventeenth entry is dropped";
        EXPECT_TRUE(Same(stack.CurrentItem(), b));
        // Push, unlike Add, makes room when the stack is full: capacity doubles from 16 to 32 and
        // the index moves on to 17.
        stack.Push(a);
        EXPECT_EQ(stack.capacity, 32);
        EXPECT_EQ(stack.items->Length(), 32);
        EXPECT_EQ(stack.index, 17);

        TM::TagStack<T> defaultOnly = StackOf<T>(4);
        defaultOnly.SetDefault(a);
        // The default entry is the floor for Remove: it is returned, but the index stays at 1
        // rather than falling to 0.
        EXPECT_TRUE(Same(defaultOnly.Remove(), a));
        EXPECT_EQ(defaultOnly.index, 1);

        // Slot 0 is filled by hand while the index stays 0. That separates the two ways of reading
        // an empty stack: Pop yields the type's zero value, while the two item readers return what
        // slot 0 holds.
        TM::TagStack<T> empty = StackOf<T>(4);
        (*empty.items)[0] = b;
        EXPECT_TRUE(Same(empty.Pop(), zero));
        EXPECT_EQ(empty.index, 0);
        EXPECT_TRUE(Same(empty.CurrentItem(), b)) << "an empty stack reads item 0";
        EXPECT_TRUE(Same(empty.PreviousItem(), b));

        TM::TagStack<T> popped = StackOf<T>(4);
        // defaultItem is set apart from SetDefault, which writes slot 0 and leaves this field
        // alone. With a here and b in the slots, the value that Pop writes into the freed slot can
        // be told from the one it removes.
        popped.defaultItem = a;
        popped.SetDefault(b);
        popped.Add(b);
        EXPECT_TRUE(Same(popped.Pop(), b));
        EXPECT_TRUE(Same((*popped.items)[1], a)) << "the freed slot takes the default item";
        EXPECT_EQ(popped.index, 1);

        // A copy shares the items and keeps its own index.
        TM::TagStack<T> copy = popped;
        copy.Add(a);
        EXPECT_EQ(popped.index, 1);
        EXPECT_EQ(copy.index, 2);
        EXPECT_TRUE(Same((*popped.items)[1], a));
        EXPECT_EQ(copy.items.Get(), popped.items.Get());
    }

    TEST_F(TextMeshCore, TagStacksOfEveryElementKind)
    {
        // The first two values must differ, or the checks could not tell a kept item from a
        // replaced one. The third is what Pop gives on an empty stack of that type, which for
        // references is null.
        CheckTagStack<int32_t>(7, 3, 0);
        CheckTagStack<float>(7.5f, -2.0f, 0.0f);
        CheckTagStack<VE::Color32>(VE::Color32(1, 2, 3, 4), VE::Color32(9, 8, 7, 6), VE::Color32(0, 0, 0, 0));
        const mrt::Ref<TM::GlyphPairTable> first = mrt::New<TM::GlyphPairTable>();
        const mrt::Ref<TM::GlyphPairTable> second = mrt::New<TM::GlyphPairTable>();
        CheckTagStack<mrt::Ref<TM::GlyphPairTable>>(first, second, nullptr);
    }

    // A stack made by length makes its items on first use: every step must
    // read as on a stack over items made at once, copies made before the
    // first use among them (they share one set of items).
    bool Same(const TM::MaterialReference& a, const TM::MaterialReference& b) { return a.referenceIndex == b.referenceIndex; }
    template <class T> TM::TagStack<T> MadeAtOnce(int32_t length) { return TM::TagStack<T>(TM::detail::StackItems<T>::New(length)); }

    template <class T> void CheckDeferredStack(T a, T b)
    {
        TM::TagStack<T> deferred = TM::TagStack<T>::WithLength(4);
        TM::TagStack<T> made = MadeAtOnce<T>(4);
        // No expected value is written down: the stack over ready-made items is the reference, and
        // the step name in the message tells which operation made the two part.
        auto same = [&](const char* step) {
            EXPECT_TRUE(Same(deferred.CurrentItem(), made.CurrentItem())) << step;
            EXPECT_TRUE(Same(deferred.PreviousItem(), made.PreviousItem())) << step;
            EXPECT_EQ(deferred.index, made.index) << step;
            EXPECT_EQ(deferred.capacity, made.capacity) << step;
        };
        same("new");
        {
            // The copies go out of scope at the end of this block, but their writes remain in the
            // shared items. The originals still have index 0 and read slot 0, so they must now see
            // a there.
            TM::TagStack<T> deferredCopy = deferred;
            TM::TagStack<T> madeCopy = made;
            deferredCopy.SetDefault(a);
            madeCopy.SetDefault(a);
            deferredCopy.Add(b);
            madeCopy.Add(b);
        }
        same("written through a copy made before the first use");
        TM::TagStack<T> fresh = TM::TagStack<T>::WithLength(4);
        TM::TagStack<T> freshMade = MadeAtOnce<T>(4);
        // Pop and Remove are here the first operations on a stack whose items may not exist yet,
        // so both have to cope with an index of 0 and no earlier write.
        EXPECT_TRUE(Same(fresh.Pop(), freshMade.Pop()));
        EXPECT_TRUE(Same(fresh.Remove(), freshMade.Remove()));
        EXPECT_EQ(fresh.index, freshMade.index);
        TM::TagStack<T> unused = TM::TagStack<T>::WithLength(4);
        TM::TagStack<T> unusedMade = MadeAtOnce<T>(4);
        TM::WrapStackCopy<T> saved, savedMade;
        // The snapshot is taken while the deferred stack is still unused, so restoring must work
        // even though the items came into being after Save.
        saved.Save(unused);
        savedMade.Save(unusedMade);
        // Six pushes on a length of 4 force growth at the fifth. Restore therefore has to bring
        // back the state from before both the writes and the enlargement.
        for (int i = 0; i < 6; ++i)
        {
            unused.Push(i % 2 ? a : b);
            unusedMade.Push(i % 2 ? a : b);
        }
        saved.Restore(unused);
        savedMade.Restore(unusedMade);
        EXPECT_TRUE(Same(unused.CurrentItem(), unusedMade.CurrentItem())) << "a snapshot taken before the first use";
        EXPECT_EQ(unused.index, unusedMade.index);
        // Both indexes are still 0, as the earlier writes went through copies. Four calls fill the
        // slots and the fifth is dropped.
        for (int i = 0; i < 5; ++i)
        {
            deferred.Add(a);
            made.Add(a);
        }
        same("added past the length");
        // The stack is full at this point, so Push has to grow it; the comparison of capacities
        // shows that both kinds grow alike.
        deferred.Push(b);
        made.Push(b);
        same("pushed past the length");
        EXPECT_TRUE(Same(deferred.Pop(), made.Pop()));
        EXPECT_TRUE(Same(deferred.Remove(), made.Remove()));
        same("popped and removed");
    }

    TEST_F(TextMeshCore, AStackMadeByLengthReadsAsOneOverItemsMadeAtOnce)
    {
        CheckDeferredStack<int32_t>(7, 3);
        CheckDeferredStack<VE::Color32>(VE::Color32(1, 2, 3, 4), VE::Color32(9, 8, 7, 6));
        CheckDeferredStack<mrt::Ref<TM::GlyphPairTable>>(mrt::New<TM::GlyphPairTable>(), mrt::New<TM::GlyphPairTable>());
        TM::MaterialReference first, second;
        first.referenceIndex = 1;
        second.referenceIndex = 2;
        CheckDeferredStack<TM::MaterialReference>(first, second);
    }

    TEST_F(TextMeshCore, PushingOnAStackWithoutRoomMakesFour)
    {
        TM::TagStack<int32_t> stack = StackOf<int32_t>(0);
        // Doubling a capacity of 0 would give 0 again, so growth needs a starting size of its own,
        // which is 4.
        stack.Push(5);
        EXPECT_EQ(stack.capacity, 4);
        EXPECT_EQ(stack.CurrentItem(), 5);
    }

    TEST_F(TextMeshCore, LayoutArraysGrowByPowersOfTwoThenByBlocks)
    {
        // Up to 1024 the length is the next power of two, so 9 gives 16 and an exact power stays
        // as it is. Above that 256 spare items are added: 1025 gives 1281 and 3000 gives 3256.
        const struct
        {
            int32_t size, length;
        } cases[] = {{1, 1}, {3, 4}, {9, 16}, {1024, 1024}, {1025, 1281}, {3000, 3256}};
        for (const auto& c : cases)
        {
            // A null reference is valid input: ResizeArray creates the array and stores it in the
            // variable passed in.
            mrt::Ref<mrt::Array<int32_t>> array;
            TM::ResizeArray(array, c.size);
            ASSERT_TRUE(array) << c.size;
            EXPECT_EQ(array->Length(), c.length) << c.size;
        }
        mrt::Ref<mrt::Array<int32_t>> kept = mrt::Array<int32_t>::From({1, 2, 3});
        TM::ResizeArray(kept, 9);
        EXPECT_EQ(kept->Length(), 16);
        EXPECT_EQ((*kept)[2], 3) << "the prefix stays";

        mrt::Ref<mrt::Array<int32_t>> same = mrt::Array<int32_t>::New(16);
        const mrt::Array<int32_t>* before = same.Get();
        TM::ResizeArray(same, 16, true);
        EXPECT_EQ(same.Get(), before) << "a fitting array is kept as it is";
        // With false the length is taken literally, so 9 gives 9 instead of 16, and an array that
        // is longer than asked for is cut down.
        TM::ResizeArray(same, 9, false);
        EXPECT_EQ(same->Length(), 9);

        mrt::Ref<mrt::Array<int32_t>> buffer = mrt::Array<int32_t>::New(8);
        (*buffer)[7] = 42;
        // GrowBuffer takes no size and doubles what is there, 8 to 16 to 32. The value in the last
        // old slot shows that the whole content is carried over.
        TM::GrowBuffer(buffer);
        EXPECT_EQ(buffer->Length(), 16);
        EXPECT_EQ((*buffer)[7], 42);
        TM::GrowBuffer(buffer);
        EXPECT_EQ(buffer->Length(), 32);
    }

    TEST_F(TextMeshCore, FanOutListsCallInAddingOrderAndSurviveChangesDuringAWalk)
    {
        std::vector<std::string> calls;
        TM::MTX_FanOutList<int32_t> list;
        // Invoking a list without entries is allowed and does nothing.
        list.Invoke(1);
        EXPECT_TRUE(calls.empty());

        const auto named = [&calls](const char* name) {
            return mrt::Action<int32_t>::FromCallable([&calls, name](int32_t) { calls.push_back(name); });
        };
        const mrt::Ref<mrt::Action<int32_t>> a = named("A"), b = named("B"), c = named("C");
        list.Add(a);
        list.Add(b);
        // Adding A a second time is ignored, as is removing C, which was not added; otherwise the
        // result would not be just A and B.
        list.Add(a);
        list.Remove(c);
        list.Invoke(1);
        EXPECT_EQ(calls, (std::vector<std::string>{"A", "B"}));

        // A callback that removes itself ends the walk there and is not
        // called again.
        calls.clear();
        TM::MTX_FanOutList<int32_t> selfRemoving;
        // Declared before the callable is made, because the lambda captures this variable by
        // reference and reads it when it runs, by which time it holds the finished action.
        mrt::Ref<mrt::Action<int32_t>> self;
        self = mrt::Action<int32_t>::FromCallable([&](int32_t) {
            calls.push_back("self");
            selfRemoving.Remove(self);
        });
        selfRemoving.Add(self);
        selfRemoving.Add(b);
        selfRemoving.Invoke(1);
        EXPECT_EQ(calls, (std::vector<std::string>{"self"}));
        // B was skipped in the first walk but is still in the list, so a second call reaches it.
        selfRemoving.Invoke(2);
        EXPECT_EQ(calls, (std::vector<std::string>{"self", "B"}));

        // A callback added during a walk is reached in it.
        calls.clear();
        TM::MTX_FanOutList<int32_t> growing;
        const mrt::Ref<mrt::Action<int32_t>> adder = mrt::Action<int32_t>::FromCallable([&](int32_t) {
            calls.push_back("adder");
            growing.Add(c);
        });
        growing.Add(adder);
        growing.Invoke(1);
        EXPECT_EQ(calls, (std::vector<std::string>{"adder", "C"}));
    }

    TEST_F(TextMeshCore, TheParameterlessCallbackListKeepsOneEntryPerCallback)
    {
        std::vector<std::string> calls;
        const auto named = [&calls](const char* name) { return mrt::Action<>::FromCallable([&calls, name]() { calls.push_back(name); }); };
        const mrt::Ref<mrt::Action<>> a = named("A"), b = named("B"), c = named("C");
        TM::MTX_CallbackList list;
        list.Add(a);
        // The repeated callback takes no second place, so the count is 3 and A is called once.
        list.Add(a);
        list.Add(b);
        list.Add(c);
        EXPECT_EQ(list.Count(), 3);
        list.Invoke();
        EXPECT_EQ(calls, (std::vector<std::string>{"A", "B", "C"}));
        list.Remove(b);
        calls.clear();
        list.Invoke();
        EXPECT_EQ(calls, (std::vector<std::string>{"A", "C"}));
    }

    TEST_F(TextMeshCore, StyleCountsNestWrapAndIgnoreUnknownBits)
    {
        TM::MTX_StyleCounts counts;
        // Add and Remove return the count that is left for the given bit, so nested opens of one
        // style need as many closes: two adds, then 1, then 0.
        counts.Add(1);
        counts.Add(1);
        EXPECT_EQ(counts.Remove(1), 1);
        EXPECT_EQ(counts.Remove(1), 0);
        EXPECT_EQ(counts.Remove(1), 0) << "never below 0";
        // The counter holds values up to 255, so one more open brings it back to 0 and the style
        // then counts as not open.
        for (int i = 0; i < 255; ++i)
            counts.Add(512);
        EXPECT_EQ(counts.highlight, 255);
        EXPECT_EQ(counts.Add(512), 0) << "the 256th open wraps";
        // Bit 8 has no counter: both calls return 0 and change nothing.
        EXPECT_EQ(counts.Add(8), 0);
        EXPECT_EQ(counts.Remove(8), 0);
        for (int32_t bit : {2, 4, 64, 128, 256})
            EXPECT_EQ(counts.Add(bit), 1) << bit;
        counts.Clear();
        EXPECT_EQ(counts.italic + counts.underline + counts.strikethrough + counts.superscript + counts.subscript, 0);
    }

    TEST_F(TextMeshCore, LegacyAlignmentsAndChangeOnlyColours)
    {
        // Entry old - 1 belongs to legacy value old. The results are a power of two from 256 to
        // 8192 plus 1, 2, 4 or 8; the series starts at 258 because 257 is the answer for values
        // outside 1 to 23.
        const int32_t table[23] = {258,  260,  264,  513,  514,  516,  520,  1025, 1026, 1028, 1032, 2049,
                                   2050, 2052, 2056, 4097, 4098, 4100, 4104, 8193, 8194, 8196, 8200};
        for (int32_t old = 1; old <= 23; ++old)
            EXPECT_EQ(TM::ConvertLegacyAlignment(old), table[old - 1]) << old;
        for (int32_t old : {0, -1, 24})
            EXPECT_EQ(TM::ConvertLegacyAlignment(old), 257) << old;

        VE::Color field{0.1f, 0.2f, 0.3f, 0.4f};
        EXPECT_FALSE(TM::SetColorIfChanged(field, VE::Color{0.1f, 0.2f, 0.3f, 0.4f}));
        // A difference in alpha alone counts as a change; the return value tells whether the field
        // was written.
        EXPECT_TRUE(TM::SetColorIfChanged(field, VE::Color{0.1f, 0.2f, 0.3f, 0.5f}));
        EXPECT_EQ(field.a, 0.5f);

        const VE::Color white{1.0f, 1.0f, 1.0f, 1.0f};
        const TM::MTX_VertexGradient gradient(white);
        for (const VE::Color& corner : {gradient.topLeft, gradient.topRight, gradient.bottomLeft, gradient.bottomRight})
            EXPECT_TRUE(corner.r == 1.0f && corner.g == 1.0f && corner.b == 1.0f && corner.a == 1.0f);
    }

    TEST_F(TextMeshCore, ColourTweensMoveTheChannelsTheirModeNames)
    {
        // The mode is kept as a number so that the table can hold 7, which is none of the named
        // modes and behaves like All. Channels outside the mode stay at the start colour:
        // ColorOnly keeps alpha at 1 although the target's is 0.
        const struct
        {
            int32_t mode;
            VE::Color expected;
        } cases[] = {
            {int32_t(TM::ColorTweenMode::All), {0.5f, 0.0f, 0.5f, 0.5f}},
            {int32_t(TM::ColorTweenMode::ColorOnly), {0.5f, 0.0f, 0.5f, 1.0f}},
            {int32_t(TM::ColorTweenMode::AlphaOnly), {1.0f, 0.0f, 0.0f, 0.5f}},
            {7, {0.5f, 0.0f, 0.5f, 0.5f}},
        };
        for (const auto& c : cases)
        {
            // No channel of the expected colours is negative, so a callback that did not run would
            // be noticed.
            VE::Color got{-1.0f, -1.0f, -1.0f, -1.0f};
            TM::ColorTween tween;
            tween.set_startColor({1.0f, 0.0f, 0.0f, 1.0f});
            tween.set_targetColor({0.0f, 0.0f, 1.0f, 0.0f});
            tween.set_tweenMode(static_cast<TM::ColorTweenMode>(c.mode));
            tween.AddOnChangedCallback(mrt::Action<VE::Color>::FromCallable([&got](VE::Color v) { got = v; }));
            tween.TweenValue(0.5f);
            EXPECT_TRUE(got.r == c.expected.r && got.g == c.expected.g && got.b == c.expected.b && got.a == c.expected.a)
                << c.mode;
        }
        float value = 0.0f;
        TM::FloatTween tween;
        tween.set_startValue(2.0f);
        tween.set_targetValue(4.0f);
        tween.AddOnChangedCallback(mrt::Action<float>::FromCallable([&value](float v) { value = v; }));
        // Progress 1.5 is cut to 1, which gives the target 4; without the limit the result would
        // be 2 + 2 * 1.5 = 5.
        tween.TweenValue(1.5f);
        EXPECT_EQ(value, 4.0f) << "progress is clamped";
    }

    TEST_F(TextMeshCore, GlyphPairTablesKeepOrderedPairsOnce)
    {
        const mrt::Ref<TM::GlyphPairTable> tableObject = mrt::New<TM::GlyphPairTable>();
        TM::GlyphPairTable& table = *tableObject;
        EXPECT_EQ(table.AddLegacyPair(65, 86, -2.0f), 0);
        // A pair that is already present is refused with -1, and the stored record stays. AddPair
        // below applies the same test, so differing adjustments do not make a pair new.
        EXPECT_EQ(table.AddLegacyPair(65, 86, -2.0f), -1);
        EXPECT_EQ(table.AddLegacyPair(86, 65, -2.0f), 0) << "order matters";
        EXPECT_EQ(table.AddPair(65, {1, 0, 0, 0}, 86, {}), -1);
        // The first code fills the low 16 bits and the second the bits above, so swapping the
        // codes yields another key.
        EXPECT_EQ(TM::GlyphPairKey(65, 86).key, 65 + 86 * 65536);
        EXPECT_EQ(TM::GlyphPairKey(86, 65).key, 86 + 65 * 65536);

        // AddCopyOfLast skips the duplicate check, so the table now holds the pair 86, 65 twice.
        // Code that reads the table must expect such repeats.
        table.AddCopyOfLast();
        ASSERT_EQ(table.get_pairs()->Count(), 3);
        const mrt::Ref<TM::GlyphPairRecord> copy = (*table.get_pairs())[2];
        EXPECT_EQ(copy->get_firstCode(), 86u);
        EXPECT_EQ(copy->get_legacyAdvanceOffset(), -2.0f);
        copy->ConvertLegacyOffset();
        EXPECT_EQ(copy->get_firstAdjustment().advanceX, -2.0f);

        const mrt::Ref<TM::GlyphPairTable> emptyObject = mrt::New<TM::GlyphPairTable>();
        TM::GlyphPairTable& empty = *emptyObject;
        // With no last record to copy, a record with zero codes is appended instead.
        empty.AddCopyOfLast();
        EXPECT_EQ((*empty.get_pairs())[0]->get_firstCode(), 0u);

        const mrt::Ref<TM::GlyphPairTable> sortingObject = mrt::New<TM::GlyphPairTable>();
        TM::GlyphPairTable& sorting = *sortingObject;
        sorting.AddLegacyPair(86, 65, 1.0f);
        sorting.AddLegacyPair(65, 86, 2.0f);
        sorting.AddLegacyPair(65, 65, 3.0f);
        sorting.AddCopyOfLast();
        // Holds on to the list from before sorting. SortPairs puts its result in another list, so
        // this one keeps the adding order and can be used to identify records.
        const mrt::Ref<TM::GlyphPairTable::RecordList> before = sorting.get_pairs();
        sorting.SortPairs();
        EXPECT_NE(sorting.get_pairs().Get(), before.Get()) << "a new list";
        std::vector<float> order;
        for (int32_t i = 0; i < sorting.get_pairs()->Count(); ++i)
            order.push_back((*sorting.get_pairs())[i]->get_legacyAdvanceOffset());
        // Order is by first code, then second: both 65, 65 records, then 65, 86, then 86, 65.
        // Sorting by the packed key would put 86, 65 ahead of 65, 86, since the second code is its
        // upper half.
        EXPECT_EQ(order, (std::vector<float>{3.0f, 3.0f, 2.0f, 1.0f}));
        EXPECT_EQ((*sorting.get_pairs())[0].Get(), (*before)[2].Get()) << "stable: the first of equal keys stays first";

        // Removing an absent pair is silently ignored, whereas an index equal to the count throws.
        sorting.RemovePair(1, 2);
        EXPECT_EQ(sorting.get_pairs()->Count(), 4);
        sorting.RemovePair(65, 86);
        EXPECT_EQ(sorting.get_pairs()->Count(), 3);
        EXPECT_THROW(sorting.RemovePairAt(3), mrt::Thrown<mrt::ArgumentOutOfRangeException>);
    }
}
