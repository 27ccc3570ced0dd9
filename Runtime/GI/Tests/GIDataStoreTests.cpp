/*
 * Checks how radiosity and probe set records own their buffers, and how GIDataStore takes records
 * from pending to findable by hash and drops them again. Two builders make small filled records;
 * their memory comes through the kit's hooks, so a counting hook and forced allocation failures
 * can watch what a call does. The store tests go in stages: records are added under a pending
 * number, committed under that number, then found or removed by hash. Both store tests empty their
 * store again before it goes out of scope.
 */
#include <gtest/gtest.h>

#include "Runtime/GI/Enlighten/GIDataStore.h"
#include "Runtime/GI/Enlighten/ProbeSetPositions/ProbeSetPositions.h"
#include "Runtime/GI/Enlighten/RadiosityData/ChartIndexMap.h"
#include "Runtime/GI/Tests/GITestSupport.h"

// The kit's names stay inside this file's namespace, away from the batch
// files compiled after it.
namespace gi_data_store_tests
{
using namespace Enlighten;
using namespace gitest;

namespace
{

// A system's records as the loader makes them: cluster counts in the main
// blocks, an output size in the core.
RadiosityData System(uint64_t hash, int32_t width = 4, int32_t height = 2, bool withMaterial = true)
{
    RadiosityData data;
    const uint32_t clusters = 3;
    // The count goes in as its four raw bytes in the machine's byte order, not as the text "3", so
    // the block reads back as a 32-bit integer.
    const std::string count(reinterpret_cast<const char*>(&clusters), 4);
    data.m_InputWorkspace = Geo::GeoNew<InputWorkspace>("test");
    data.m_InputWorkspace->m_Main = Block(count);
    data.m_SystemCore = Geo::GeoNew<RadSystemCore>("test");
    data.m_SystemCore->SetOutputSize(width, height);
    data.m_SystemCore->m_Main = Block("core");
    // Passing false leaves the albedo getters without their source data, which is how the
    // missing-data test gets null from them.
    if (withMaterial)
    {
        data.m_AlbedoMaterialData = Geo::GeoNew<ClusterAlbedoWorkspaceMaterialData>("test");
        data.m_AlbedoMaterialData->m_First = Block(count);
    }
    data.m_VisibilityData = GEO_ALIGNED_MALLOC(8, 16, "vis");
    data.m_RGBXTexture = Geo::GeoNew<RGBXTexture>("test");
    data.m_RGBXTexture->Resize(2, 2);
    data.m_ChartIndexMap = ChartIndexMap::Create(2, 2);
    // The hash is the record's key in the store. Two calls with the same number give separate
    // records under one key, which is how the commit test makes its duplicate.
    data.m_DataHash = Key(hash);
    return data;
}

ProbeSetData ProbeSet(uint64_t hash)
{
    ProbeSetData data;
    data.m_ProbeSetCore = Geo::GeoNew<RadProbeSetCore>("test");
    data.m_ProbeSetCore->m_Blocks[0] = Block("probes");
    data.m_Positions = ProbeSetPositions::Create();
    data.m_DataHash = Key(hash);
    return data;
}

// Counts what passes through the kit's hooks, to see what a call allocates.
class CountingMemory : public Geo::IGeoMemory
{
public:
    // The installed hooks are read before they are replaced, so that calls can be forwarded and
    // the destructor can put them back. Nested instances must therefore end in the reverse order
    // of their creation.
    CountingMemory() : m_Previous(Geo::GetMemoryHooks()) { Geo::SetMemoryHooks(this); }
    ~CountingMemory() override { Geo::SetMemoryHooks(m_Previous); }
    void* MallocAligned(size_t size, size_t alignment, const char* file, int line, const char* what) override
    {
        // Counted before forwarding, so a request that the previous hooks refuse is counted as
        // well.
        ++allocations;
        return m_Previous->MallocAligned(size, alignment, file, line, what);
    }
    void FreeAligned(void* p, size_t alignment, const char* file, int line, const char* what) override
    {
        ++frees;
        m_Previous->FreeAligned(p, alignment, file, line, what);
    }
    int allocations = 0;
    int frees = 0;

private:
    // Not owned. It must outlive this object, since both the forwarding and the destructor use it.
    Geo::IGeoMemory* m_Previous;
};
} // namespace

TEST(RadiosityData, BuffersAreMadeOnFirstUse)
{
    RadiosityData data = System(1);
    int32_t w = 0, h = 0;
    ASSERT_TRUE(data.GetTextureSize(w, h));
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 2);
    // Nothing has called CreateBuffers yet, so this getter has to make the texture itself, and a
    // second call must return the same address.
    uint8_t* albedo = data.GetAlbedoTextureData();
    ASSERT_NE(albedo, nullptr);
    EXPECT_EQ(data.GetAlbedoTextureData(), albedo) << "made once";
    EXPECT_NE(data.GetEmissiveTextureData(), nullptr);
    EXPECT_NE(data.GetAlbedoBuffer(), nullptr);
    EXPECT_NE(data.GetEmissiveBuffer(), nullptr);
    EXPECT_NE(data.GetDynamicMaterialWorkspace(), nullptr);
    // Eight bytes are checked for each output pixel: 4 x 2 x 8 = 64 bytes, all zero in a new
    // buffer.
    for (int i = 0; i < w * h * 8; ++i)
        ASSERT_EQ(data.GetEmissiveTextureData()[i], 0);
    EXPECT_TRUE(InitialiseAlbedoBufferFromTexture(data.GetAlbedoBuffer(), albedo, w, h));

    RadiosityData empty = System(2, 0, 0);
    EXPECT_TRUE(empty.CreateBuffers()) << "a 0 x 0 output has zero bytes of texture data";
    EXPECT_TRUE(empty.GetTextureSize(w, h));
    EXPECT_EQ(w * h, 0);

    // A default-constructed record fails the query, which keeps "no size known" apart from the 0 x
    // 0 size that succeeded just above.
    RadiosityData none;
    EXPECT_FALSE(none.GetTextureSize(w, h));
}

TEST(RadiosityData, MissingMaterialDataOrFailedAllocationsGiveNull)
{
    RadiosityData data = System(1, 4, 2, false);
    {
        // The scope puts the old hooks back before the next record is built. A count of zero shows
        // that the getters give up before allocating, not after a failed attempt.
        CountingMemory memory;
        EXPECT_EQ(data.GetAlbedoBuffer(), nullptr);
        EXPECT_EQ(data.GetAlbedoTextureData(), nullptr);
        EXPECT_EQ(memory.allocations, 0);
    }
    RadiosityData failing = System(2);
    // Two allocations succeed and later ones fail until -1 lifts the limit. CreateBuffers is thus
    // stopped partway and has to undo what it had already made. The limit is lifted before the
    // checks so that it can't disturb other code.
    Geo::testing::FailAllocationsAfter(2);
    EXPECT_FALSE(failing.CreateBuffers());
    Geo::testing::FailAllocationsAfter(-1);
    EXPECT_EQ(failing.m_AlbedoBuffer, nullptr) << "nothing half made is kept";
    EXPECT_EQ(failing.m_DynamicMaterialWorkspace, nullptr);
    // With 0 the very first allocation fails. That failure must not be remembered: the same getter
    // succeeds as soon as the limit is lifted.
    Geo::testing::FailAllocationsAfter(0);
    EXPECT_EQ(failing.GetEmissiveBuffer(), nullptr);
    Geo::testing::FailAllocationsAfter(-1);
    EXPECT_NE(failing.GetEmissiveBuffer(), nullptr) << "made once memory is there";
}

TEST(RadiosityData, ReleaseLeavesEveryPointerNull)
{
    RadiosityData data = System(1);
    ASSERT_TRUE(data.CreateBuffers());
    data.Release();
    EXPECT_EQ(data.m_InputWorkspace, nullptr);
    EXPECT_EQ(data.m_VisibilityData, nullptr);
    EXPECT_EQ(data.m_SystemCore, nullptr);
    EXPECT_EQ(data.m_AlbedoMaterialData, nullptr);
    EXPECT_EQ(data.m_RGBXTexture, nullptr);
    EXPECT_EQ(data.m_ChartIndexMap, nullptr);
    EXPECT_EQ(data.m_AlbedoTextureData, nullptr);
    EXPECT_EQ(data.m_EmissiveBuffer, nullptr);
    // Installed after the first release, so only the second one's frees are counted.
    CountingMemory memory;
    data.Release();
    EXPECT_EQ(memory.frees, 0) << "a second release frees nothing";

    // Moving hands the pointers over; the source is left empty.
    RadiosityData source = System(3);
    InputWorkspace* workspace = source.m_InputWorkspace;
    // The cast picks the move constructor, as std::move would. If the source kept its pointers,
    // two records would own the same workspace.
    RadiosityData target(static_cast<RadiosityData&&>(source));
    EXPECT_EQ(target.m_InputWorkspace, workspace);
    EXPECT_EQ(source.m_InputWorkspace, nullptr);
}

TEST(GIDataStore, CommitKeepsTheFirstCopyOfAHash)
{
    GIDataStore store;
    store.CommitPending(5);
    EXPECT_EQ(store.GetSystemCount(), 0u) << "nothing pending, nothing changes";

    RadiosityData first = System(1);
    // Noted before the move, because the source record no longer holds the pointer afterwards.
    InputWorkspace* firstWorkspace = first.m_InputWorkspace;
    store.AddPendingSystem(5, static_cast<RadiosityData&&>(first));
    store.AddPendingSystem(5, System(2));
    // Same hash as the first record under 5, but queued under 6. Since 5 is committed first, its
    // copy is the one kept, and three added records end up as two systems, hashes 1 and 2.
    store.AddPendingSystem(6, System(1));
    store.AddPendingProbeSet(6, ProbeSet(9));
    EXPECT_EQ(store.FindSystemData(Key(1)), nullptr) << "pending data is not found yet";
    store.CommitPending(5);
    store.CommitPending(6);
    EXPECT_FALSE(store.HasPending(5));
    EXPECT_EQ(store.GetSystemCount(), 2u);
    ASSERT_NE(store.FindSystemData(Key(1)), nullptr);
    EXPECT_EQ(store.FindSystemData(Key(1))->m_InputWorkspace, firstWorkspace);
    EXPECT_NE(store.FindProbeSetData(Key(9)), nullptr);
    EXPECT_NE(store.GetSystemSet().Find(Key(2)), store.GetSystemSet().end());
    // The lookup above has already sorted the set and dropped repeated keys, so this size counts
    // distinct keys.
    EXPECT_EQ(store.GetSystemSet().size(), 2u);

    store.RemoveSystem(Key(1));
    store.RemoveSystem(Key(2));
    store.RemoveProbeSet(Key(9));
}

TEST(GIDataStore, RemovingWhatTheScenesNoLongerWant)
{
    GIDataStore store;
    for (uint64_t hash : {1u, 2u, 3u})
        store.AddPendingSystem(1, System(hash));
    store.CommitPending(1);

    GuidSet same;
    for (uint64_t hash : {3u, 1u, 2u})
        same.AppendUnsorted() = Key(hash);
    // Unsorted appends must be followed by MarkChanged, which flags the set for sorting before its
    // next lookup.
    same.MarkChanged();
    // The wanted keys are the stored ones in another order. Order is no difference, so nothing is
    // removed.
    EXPECT_EQ(store.RemoveSystemsNotIn(same), 0u);
    EXPECT_EQ(store.GetSystemCount(), 3u);

    GuidSet wanted;
    for (uint64_t hash : {2u, 7u})
        wanted.AppendUnsorted() = Key(hash);
    wanted.MarkChanged();
    // Stored 1, 2, 3 against wanted 2, 7: records 1 and 3 go, hence two. Key 7 is wanted but not
    // stored, and no record is made for it.
    EXPECT_EQ(store.RemoveSystemsNotIn(wanted), 2u);
    EXPECT_EQ(store.GetSystemCount(), 1u);
    EXPECT_NE(store.FindSystemData(Key(2)), nullptr);

    // An absent key only leaves the set.
    store.GetSystemSet().AppendUnsorted() = Key(8);
    store.GetSystemSet().MarkChanged();
    store.RemoveSystem(Key(8));
    EXPECT_EQ(store.GetSystemSet().Find(Key(8)), store.GetSystemSet().end());
    EXPECT_EQ(store.GetSystemCount(), 1u);

    store.AddPendingProbeSet(1, ProbeSet(4));
    store.AddPendingProbeSet(1, ProbeSet(5));
    store.CommitPending(1);
    // Returning true means the hash is still used, so of 4 and 5 only 5 stays.
    auto usesOnlyFive = [](const Hash128& hash, void*) { return hash == Key(5); };
    store.RemoveUnusedProbeSets(usesOnlyFive, nullptr);
    EXPECT_EQ(store.GetProbeSetCount(), 1u);
    EXPECT_NE(store.FindProbeSetData(Key(5)), nullptr);
    // Without a predicate nothing counts as used, so these two calls empty the store.
    store.RemoveUnusedSystems(nullptr, nullptr);
    store.RemoveUnusedProbeSets(nullptr, nullptr);
    store.Sync();
    EXPECT_EQ(store.GetSystemCount(), 0u);
    EXPECT_EQ(store.GetProbeSetCount(), 0u);
}
} // namespace gi_data_store_tests
