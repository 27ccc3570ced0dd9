// The sub-emitter list: its two readers with the clamps, the element
// versions and the older six-field form, the remap pass, and the sort that
// orders the live entries.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "Runtime/ParticleSystem/Modules/SubModule.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/serialize/PPtrRemapVisitor.h"
#include "Runtime/serialize/SerializeUtility.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"

namespace SubEmitterListTestsFile
{
// How the stored elements look: every element of one list agrees, since
// the tree is built from the first.
int g_StoredElementVersion = 3;
// When this is off, the elements are stored without kind and probability, so a reader finds
// nothing under those names.
bool g_StoredWithType = true;

struct StoredSubEmitter
{
    PPtr<ParticleSystem> emitter;
    std::int32_t type = 0;
    std::int32_t properties = 0;
    float emitProbability = 1.0f;
    static const char* GetTypeString() { return "SubEmitterData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The version and the set of fields come from the globals at each visit, so the type tree
        // and the bytes agree as long as the globals do not change between building the one and
        // writing the other.
        transfer.SetVersion(g_StoredElementVersion);
        transfer.Transfer(emitter, "emitter");
        if (g_StoredWithType)
            transfer.Transfer(type, "type");
        transfer.Transfer(properties, "properties");
        if (g_StoredWithType)
            transfer.Transfer(emitProbability, "emitProbability");
    }
};

// A stored module: the current list, or the older six references.
struct StoredSubModule
{
    int version = 2;
    bool withList = true;
    bool enabled = true;
    dynamic_array<StoredSubEmitter> list{kMemTempAlloc};
    // "subEmitterBirth" .. "subEmitterDeath1"; 0 leaves the field out.
    std::int32_t old[6] = {};
    static const char* GetTypeString() { return "SubModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[6] = {"subEmitterBirth", "subEmitterBirth1", "subEmitterCollision",
                                              "subEmitterCollision1", "subEmitterDeath", "subEmitterDeath1"};
        transfer.SetVersion(version);
        transfer.Transfer(enabled, "enabled");
        // Pads the bool to four bytes, which puts the list's count at byte 4; ReadStored relies on
        // that offset when it replaces the count.
        transfer.Align();
        if (withList)
            transfer.Transfer(list, "subEmitters");
        for (int i = 0; i < 6; ++i)
            if (old[i] != 0)
            {
                PPtr<ParticleSystem> p{InstanceID(old[i])};
                transfer.Transfer(p, kNames[i]);
            }
        transfer.Align();
    }
};

// Sends a stored module through the type-tree reader. The tree must be built from this very
// object, since its fields depend on withList and on which old ids are not 0. When damage is
// given, the count in the bytes is replaced before the read, and the altered bytes are handed back
// through it.
bool ReadStored(StoredSubModule& stored, SubModule& into, dynamic_array<uint8_t>* damage = nullptr, std::int32_t count = 0)
{
    TypeTree tree;
    BuildTypeTreeForValue(stored, "SubModule", tree);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(stored, bytes);
    if (damage != nullptr)
    {
        // The count follows "enabled" and its alignment.
        std::memcpy(bytes.data() + 4, &count, 4);
        *damage = bytes;
    }
    return ReadValueWithTypeTree(into, "SubModule", tree, bytes);
}

StoredSubEmitter Stored(std::int32_t emitter, std::int32_t type, std::int32_t properties, float probability)
{
    StoredSubEmitter e;
    e.emitter = PPtr<ParticleSystem>(InstanceID(emitter));
    e.type = type;
    e.properties = properties;
    e.emitProbability = probability;
    return e;
}

// A module whose list holds n entries naming 1 .. n, of kind 3 and
// properties 5, probability 0.5.
void Fill(SubModule& m, size_t n)
{
    m.subEmitters.resize_initialized(n);
    for (size_t i = 0; i < n; ++i)
        m.subEmitters[i] = SubEmitterData{PPtr<ParticleSystem>(InstanceID(i + 1)), 3, 5, 0.5f};
}

// Puts the globals back when a test ends. A failed ASSERT returns from the test at once, so a
// plain reset at the end of the body would be skipped and later tests would store the wrong
// elements.
struct Restore
{
    ~Restore()
    {
        g_StoredElementVersion = 3;
        g_StoredWithType = true;
    }
};

TEST(SubEmitterList, TheTypeTreeReaderTakesTheStoredCountAndKeepsWhatIsNotStored)
{
    Restore restore;
    struct Case
    {
        const char* what;
        bool withList;
        size_t before, stored;
        bool withType;
        // Expected emitter, kind and probability of each slot.
        std::vector<std::int32_t> emitters, types;
        std::vector<float> probabilities;
    } cases[] = {
        {"no list stored", false, 2, 0, true, {1, 2}, {3, 3}, {0.5f, 0.5f}},
        {"a count of 0", true, 2, 0, true, {}, {}, {}},
        {"3 into 5", true, 5, 3, true, {9, 9, 9}, {1, 1, 1}, {0.25f, 0.25f, 0.25f}},
        // The added slots start from the default element: what the stored
        // elements lack stays the old slot's, or the default.
        {"5 into 2 without kind", true, 2, 5, false, {9, 9, 9, 9, 9}, {3, 3, 0, 0, 0}, {0.5f, 0.5f, 1.0f, 1.0f, 1.0f}},
    };
    // In the last row two slots hold kind 3 and probability 0.5 from Fill, and three are added.
    // The stored elements name emitter 9 but carry neither kind nor probability, so the first two
    // slots keep 3 and 0.5 while the added ones show the defaults, 0 and 1. A missing list is not
    // the same as a count of 0: the first leaves the slots alone, the second empties them.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        g_StoredWithType = c.withType;
        StoredSubModule stored;
        stored.withList = c.withList;
        for (size_t i = 0; i < c.stored; ++i)
            stored.list.push_back(Stored(9, 1, 2, 0.25f));
        SubModule m;
        Fill(m, c.before);
        ASSERT_TRUE(ReadStored(stored, m));
        EXPECT_TRUE(m.enabled);
        ASSERT_EQ(c.emitters.size(), m.subEmitters.size());
        for (size_t i = 0; i < c.emitters.size(); ++i)
        {
            EXPECT_EQ(c.emitters[i], std::int32_t(m.subEmitters[i].emitter.GetInstanceID())) << i;
            EXPECT_EQ(c.types[i], m.subEmitters[i].type) << i;
            EXPECT_EQ(c.probabilities[i], m.subEmitters[i].emitProbability) << i;
        }
    }
}

TEST(SubEmitterList, KindAndProbabilityAreClampedByEveryReaderAndTheRemapPass)
{
    // Kinds run from 0 to 4 and probabilities from 0 to 1. The first two rows lie beyond each end
    // and are pulled back; the last two are within range and must pass unchanged, even at the ends
    // 4 and 0.
    const struct
    {
        std::int32_t type;
        float probability;
        std::int32_t expectedType;
        float expectedProbability;
    } cases[] = {{7, 1.5f, 4, 1.0f}, {-1, -0.25f, 0, 0.0f}, {2, 0.5f, 2, 0.5f}, {4, 0.0f, 4, 0.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        // The type-tree read.
        StoredSubModule stored;
        stored.list.push_back(Stored(4, c.type, 1, c.probability));
        SubModule read;
        ASSERT_TRUE(ReadStored(stored, read));
        ASSERT_EQ(1u, read.subEmitters.size());
        EXPECT_EQ(c.expectedType, read.subEmitters[0].type);
        EXPECT_EQ(c.expectedProbability, read.subEmitters[0].emitProbability);

        // The binary read of what a writer stores as held.
        SubModule held;
        held.subEmitters.push_back(SubEmitterData{PPtr<ParticleSystem>(InstanceID(4)), c.type, 1, c.probability});
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToVector(held, bytes);
        SubModule binary;
        ASSERT_TRUE(ReadObjectFromVector(binary, bytes));
        ASSERT_EQ(1u, binary.subEmitters.size());
        EXPECT_EQ(4, std::int32_t(binary.subEmitters[0].emitter.GetInstanceID()));
        EXPECT_EQ(c.expectedType, binary.subEmitters[0].type);
        EXPECT_EQ(c.expectedProbability, binary.subEmitters[0].emitProbability);

        // The remap pass without write-back keeps the reference.
        struct Shift : GenerateIDFunctor
        {
            int32_t GenerateInstanceID(int32_t id, uint32_t) override { return id + 100; }
        } shift;
        // Clamping does not depend on write-back: with it off the emitter stays 4 instead of
        // becoming 104, but kind and probability are clamped all the same.
        for (bool writeBack : {false, true})
        {
            SubModule remapped;
            remapped.subEmitters.push_back(SubEmitterData{PPtr<ParticleSystem>(InstanceID(4)), c.type, 1, c.probability});
            PPtrRemapVisitor remap(0, writeBack);
            remap.SetFunctor(&shift);
            remapped.Transfer(remap);
            EXPECT_EQ(writeBack ? 104 : 4, std::int32_t(remapped.subEmitters[0].emitter.GetInstanceID()));
            EXPECT_EQ(c.expectedType, remapped.subEmitters[0].type);
            EXPECT_EQ(c.expectedProbability, remapped.subEmitters[0].emitProbability);
        }
    }
}

TEST(SubEmitterList, OlderElementsLoseTheInheritBitsTheyDidNotHave)
{
    Restore restore;
    // The stored 31 sets the five lowest bits. Version 1 elements keep three of them, 31 & 7 = 7,
    // version 2 elements keep four, 31 & 15 = 15, and version 3 elements keep all five.
    for (const auto& [version, expected] : {std::pair{1, 7}, std::pair{2, 15}, std::pair{3, 31}})
    {
        g_StoredElementVersion = version;
        StoredSubModule stored;
        stored.list.push_back(Stored(1, 0, 31, 1.0f));
        SubModule m;
        ASSERT_TRUE(ReadStored(stored, m));
        ASSERT_EQ(1u, m.subEmitters.size());
        EXPECT_EQ(expected, m.subEmitters[0].properties) << version;
    }
}

TEST(SubEmitterList, TheOldSixFieldsBecomeEntries)
{
    struct Case
    {
        const char* what;
        std::int32_t old[6];
        std::vector<std::pair<std::int32_t, std::int32_t>> expected;
    } cases[] = {
        {"only the second death child", {0, 0, 0, 0, 0, 42}, {{42, kSubEmitterDeath}}},
        {"none", {0, 0, 0, 0, 0, 0}, {{0, kSubEmitterBirth}}},
        {"all in their order", {1, 2, 3, 4, 5, 6}, {{1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 2}, {6, 2}}},
    };
    // Ids of 0 are not stored, so the first row has one field and yields one entry, with no empty
    // ones for the other five. With no field stored the list does not end up empty: it gets a
    // single birth entry without an emitter. With all six, each kind has two entries, in field
    // order.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        StoredSubModule stored;
        stored.version = 1;
        stored.withList = false;
        std::copy(c.old, c.old + 6, stored.old);
        SubModule m;
        // Three entries with properties 5 and probability 0.5 are there beforehand, so the checks
        // below also show that the old contents are replaced, not merged.
        Fill(m, 3);
        ASSERT_TRUE(ReadStored(stored, m));
        ASSERT_EQ(c.expected.size(), m.subEmitters.size());
        for (size_t i = 0; i < c.expected.size(); ++i)
        {
            EXPECT_EQ(c.expected[i].first, std::int32_t(m.subEmitters[i].emitter.GetInstanceID()));
            EXPECT_EQ(c.expected[i].second, m.subEmitters[i].type);
            EXPECT_EQ(0, m.subEmitters[i].properties);
            EXPECT_EQ(1.0f, m.subEmitters[i].emitProbability);
        }
    }
}

TEST(SubEmitterList, ADamagedCountIsRefusedAndTheListStaysAsItWas)
{
    // Two stored elements of 24 bytes; counts that cannot fit are refused by
    // both readers before the list grows.
    StoredSubModule stored;
    stored.list.push_back(Stored(1, 0, 0, 1.0f));
    stored.list.push_back(Stored(2, 0, 0, 1.0f));
    // 3 is the nearest count that does not fit: it needs 72 bytes where the two elements give 48.
    // The largest would need 24 * 0x7FFFFFFF bytes, more than 32 bits can hold, so a size worked
    // out in 32 bits would wrap and could seem to fit.
    for (std::int32_t bad : {-1, 3, 1 << 20, 0x7FFFFFFF})
    {
        SCOPED_TRACE(bad);
        dynamic_array<uint8_t> damaged(kMemTempAlloc);
        SubModule m;
        Fill(m, 5);
        EXPECT_FALSE(ReadStored(stored, m, &damaged, bad));
        ASSERT_EQ(5u, m.subEmitters.size());
        EXPECT_EQ(5, std::int32_t(m.subEmitters[4].emitter.GetInstanceID()));

        SubModule written;
        Fill(written, 2);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToVector(written, bytes);
        std::memcpy(bytes.data() + 4, &bad, 4);
        SubModule binary;
        Fill(binary, 5);
        EXPECT_FALSE(ReadObjectFromVector(binary, bytes));
        ASSERT_EQ(5u, binary.subEmitters.size());
        EXPECT_EQ(5, std::int32_t(binary.subEmitters[4].emitter.GetInstanceID()));
    }
}

// --- the sort ------------------------------------------------------------------------

// Keys to sort, and the comparisons the sort made (as indices into the
// input's first arrangement).
const int* g_Base = nullptr;
// Null turns the recording off. A test that sets it must clear it before its vector goes away, or
// a later sort would push into a dead object.
std::vector<std::pair<int, int>>* g_Compared = nullptr;

// Receives the key pointers themselves, not the addresses of their slots in the sorted range, so
// an element can be recognised wherever the sort has moved it. The subtraction turns a pointer
// into its index in the input, which works as long as g_Base is the start of the array the keys
// lie in.
bool KeyLess(const void* a, const void* b)
{
    const int* x = static_cast<const int*>(a);
    const int* y = static_cast<const int*>(b);
    if (g_Compared != nullptr)
        g_Compared->push_back({int(x - g_Base), int(y - g_Base)});
    return *x < *y;
}

// The pointers lead into the caller's vector, so it must outlive them and must not grow. The loop
// variable has to be a reference, or the pointers would be to a local copy that is gone after the
// loop.
std::vector<const void*> PointersTo(const std::vector<int>& keys)
{
    std::vector<const void*> p;
    for (const int& k : keys)
        p.push_back(&k);
    return p;
}

std::vector<int> Pattern(int kind, int n)
{
    std::vector<int> v(size_t(std::max(n, 0)));
    // The seed depends on n alone, so a failing case sees the same keys on each run.
    std::mt19937 random(1234u + unsigned(n));
    for (int i = 0; i < n; ++i)
        switch (kind)
        {
            case 0: v[size_t(i)] = i; break;                                   // ascending
            case 1: v[size_t(i)] = n - i; break;                               // descending
            case 2: v[size_t(i)] = 7; break;                                   // all equal
            case 3: v[size_t(i)] = i & 1; break;                               // two values
            // For n = 6 this gives 0, 1, 2, 3, 2, 1.
            case 4: v[size_t(i)] = i < n / 2 ? i : n - i; break;               // organ pipe
            case 5: v[size_t(i)] = i % 7; break;                               // saw tooth
            case 6: v[size_t(i)] = int(random() % 1000u); break;               // random
            case 7: v[size_t(i)] = i == n - 1 ? -1 : i; break;                 // sorted, smallest last
            // For n = 6 this gives 0, 11, 2, 9, 4, 7: the even slots climb while the odd ones
            // fall.
            default: v[size_t(i)] = (i % 2 == 0) ? i : n + (n - i); break;    // interleaved ramps
        }
    return v;
}

TEST(SubEmitterSort, OrdersLikeTheStandardSortOnTrickyInputs)
{
    // The sizes lie on both sides of the limits that the next test shows, 31 to 32 and 65 to 66.
    // Each is sorted with a budget of n, 0 and 1, because a budget that runs out sends larger
    // ranges to heap sort, whose result must be ordered as well.
    for (int n : {0, 1, 2, 3, 5, 30, 31, 32, 33, 64, 65, 66, 67, 100, 257, 1000})
        for (int kind = 0; kind <= 8; ++kind)
            for (std::ptrdiff_t budget : {std::ptrdiff_t(n), std::ptrdiff_t(0), std::ptrdiff_t(1)})
            {
                const std::vector<int> keys = Pattern(kind, n);
                std::vector<const void*> p = PointersTo(keys);
                SortPointerRange(p.data(), p.data() + p.size(), budget, &KeyLess);
                std::vector<int> sorted;
                for (const void* q : p)
                    sorted.push_back(*static_cast<const int*>(q));
                std::vector<int> expected = keys;
                std::sort(expected.begin(), expected.end());
                ASSERT_EQ(expected, sorted) << "n " << n << " pattern " << kind << " budget " << budget;
                // Every element is still there once.
                std::vector<const void*> again = p;
                // With equal keys, the comparison of values would miss an element that was lost
                // while another was kept twice. In address order such a pair would stand side by
                // side.
                std::sort(again.begin(), again.end());
                EXPECT_EQ(again.end(), std::adjacent_find(again.begin(), again.end()));
            }
}

TEST(SubEmitterSort, TakesThePathItsSizeAndBudgetCallFor)
{
    struct Case
    {
        const char* what;
        int n;
        std::ptrdiff_t budget;
        // The first comparison: less(slot a, slot b) of the input.
        std::pair<int, int> first;
    } cases[] = {
        {"31: insertion sort only", 31, 31, {1, 0}},
        {"32: median of the ends and the middle", 32, 32, {15, 0}},
        {"65: still the median of three", 65, 65, {32, 0}},
        {"66: the ninther's first three", 66, 66, {8, 0}},
        {"40 without budget: heap sort from the last parent", 40, 0, {39, 19}},
        {"20 without budget: insertion sort", 20, 0, {1, 0}},
    };
    // The first comparison gives the path away. Insertion sort starts with slot 1 against slot 0.
    // The median of three starts with the middle slot, (32 - 1) / 2 = 15 or (65 - 1) / 2 = 32, and
    // the ninther at 66 with slot 8, which is 66 / 8 rounded down. Heap sort of 40 starts at the
    // last parent, 40 / 2 - 1 = 19, and its one child, 39. The last row shows that a small range
    // gets insertion sort even with no budget left.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::vector<int> keys = Pattern(6, c.n);
        std::vector<const void*> p = PointersTo(keys);
        std::vector<std::pair<int, int>> compared;
        g_Base = keys.data();
        g_Compared = &compared;
        SortPointerRange(p.data(), p.data() + p.size(), c.budget, &KeyLess);
        g_Compared = nullptr;
        ASSERT_FALSE(compared.empty());
        EXPECT_EQ(c.first, compared[0]);
    }
    // 32 elements partition once: the pivot (the median of slots 0, 15
    // and 31) is compared with every other element in the scan, and both
    // parts of at most 31 are insertion-sorted.
    const std::vector<int> keys = Pattern(1, 32);
    std::vector<const void*> p = PointersTo(keys);
    std::vector<std::pair<int, int>> compared;
    g_Base = keys.data();
    g_Compared = &compared;
    SortPointerRange(p.data(), p.data() + p.size(), 32, &KeyLess);
    g_Compared = nullptr;
    // Descending input: slots 0, 15, 31 hold 32, 17, 1; their median 17
    // (slot 15) is the pivot.
    int withPivot = 0;
    for (const auto& [a, b] : compared)
        withPivot += (a == 15 || b == 15) ? 1 : 0;
    // A lower bound and not an exact count: choosing the median also compares slot 15, on top of
    // the 31 comparisons of the scan.
    EXPECT_GE(withPivot, 31);
}

TEST(SubEmitterSort, NoneOrOneElementIsLeftAlone)
{
    std::vector<std::pair<int, int>> compared;
    g_Compared = &compared;
    const int key = 3;
    g_Base = &key;
    const void* one[1] = {&key};
    // An empty range with no budget, then a single element: both must return without a comparison,
    // and the key's address must still be in its slot.
    SortPointerRange(one, one, 0, &KeyLess);
    SortPointerRange(one, one + 1, 1, &KeyLess);
    g_Compared = nullptr;
    EXPECT_TRUE(compared.empty());
    EXPECT_EQ(&key, one[0]);
}
} // namespace SubEmitterListTestsFile
