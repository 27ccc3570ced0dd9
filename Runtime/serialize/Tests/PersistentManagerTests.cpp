/*
 * Drives the persistent manager end to end: tests write serialized files into a temporary folder,
 * ask the manager for instance ids by path and local id, load the objects and check what becomes
 * visible and when. Objects read by a loading thread wait in the manager's table and reach the
 * registry, and their awake call, only when they are integrated. Dereferencing a PPtr on the main
 * thread does both steps at once. The fixture creates a new manager for each test, but awake
 * queues, script and upload hooks and the static switches of the test classes are global, so tests
 * that change them also put them back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/SanitizerBuild.h"
#include "Runtime/File/FileEntryData.h"
#include "Runtime/File/FileFunctions.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/PreloadManager/LoadOperation.h"
#include "Runtime/serialize/ScriptHostHooks.h"
#include "Runtime/serialize/AwakeFromLoadQueue.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/serialize/SerializedFile.h"
#include "Runtime/serialize/Tests/SerializedFileTestSupport.h"

namespace
{
class PersistentManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/vz-sfile-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Folder = pattern;
        CreatePersistentManager();
        // The awake record is shared by the tests in this program; clearing it lets a test compare
        // the whole list.
        AwakeOrder().clear();
    }
    void TearDown() override
    {
        // Everything loaded goes before the manager that knows its ids.
        for (InstanceID id : m_Loaded)
            if (Object* object = FindObjectInRegistry(id))
                DestroySingleObject(object);
        // Comes after the loop above and before the folder is deleted, so the manager is gone by
        // the time the files it may have opened are removed.
        DestroyPersistentManager();
        FileEntryData entry(m_Folder.c_str());
        entry.handler->Delete(entry, true);
    }

    core::string Path(const std::string& name) const { return core::string((m_Folder + "/" + name).c_str()); }

    // Manager 1, asset 2 referring to asset 3, asset 3.
    core::string WriteScene(const std::string& name, const std::vector<core::string>& externals = {})
    {
        SerializedFileWriter writer;
        SFTestManager* manager = CreateObjectOfType<SFTestManager>();
        manager->level = 4;
        SFTestAsset* first = CreateObjectOfType<SFTestAsset>();
        first->value = 11;
        first->text = "first";
        SFTestAsset* second = CreateObjectOfType<SFTestAsset>();
        second->value = 22;
        writer.AddObject(1, *manager);
        // The reference as the file stores it: file id 0, path id 3.
        writer.AddObject(2, *first);
        writer.AddObject(3, *second);
        // The objects are gone before WriteToFile runs, so the writer has to hold their data from
        // AddObject on and must not go back to them.
        DestroySingleObject(manager);
        DestroySingleObject(first);
        DestroySingleObject(second);
        for (const core::string& external : externals)
            writer.AddExternal(external);
        const core::string path = Path(name);
        EXPECT_TRUE(writer.WriteToFile(path));
        return path;
    }

    // Asset 2 refers to asset 3 (file id 0, path id 3).
    core::string WriteLinkedPair(const std::string& name, int32_t secondValue)
    {
        SerializedFileWriter writer;
        SFTestAsset* first = CreateObjectOfType<SFTestAsset>();
        SFTestAsset* second = CreateObjectOfType<SFTestAsset>();
        second->value = secondValue;
        first->reference = PPtr<SFTestAsset>(second);
        // Must come before AddObject of the referring asset: it tells the writer that the
        // in-memory id of the second asset is to be stored as file id 0, path id 3.
        writer.MapReference(second->GetInstanceID(), 0, 3);
        writer.AddObject(2, *first);
        writer.AddObject(3, *second);
        DestroySingleObject(first);
        DestroySingleObject(second);
        const core::string path = Path(name);
        EXPECT_TRUE(writer.WriteToFile(path));
        return path;
    }

    // Remembers an id for TearDown and passes it through, so it can wrap the call that obtains the
    // id. Tracking an id that never gets an object, or tracking one twice, does no harm: TearDown
    // looks each id up and skips those it does not find.
    InstanceID Track(InstanceID id)
    {
        m_Loaded.push_back(id);
        return id;
    }

    std::string m_Folder;
    std::vector<InstanceID> m_Loaded;
};

TEST_F(PersistentManagerTest, FileIndicesIgnoreLetterCaseAndKeepTheFirstSpelling)
{
    PersistentManager& manager = GetPersistentManager();
    const int32_t index = manager.IndexForPath("Assets/Level.assets", true);
    EXPECT_EQ(manager.IndexForPath("assets/LEVEL.assets", true), index);
    EXPECT_STREQ(manager.PathForIndex(index).c_str(), "Assets/Level.assets");
    EXPECT_EQ(manager.IndexForPath("unknown", false), -1);
    // Asked twice on purpose: if the first failed look-up had added an entry, this one would
    // return its index instead of -1.
    EXPECT_EQ(manager.IndexForPath("unknown", false), -1);
    EXPECT_EQ(manager.IndexForPath("next", true), index + 1) << "the failed look-up did not grow the table";
}

TEST_F(PersistentManagerTest, RemapperHandsOutEvenIdsAndReservedRanges)
{
    InstanceIDRemapper remapper;
    // Ids start at 2 and go up by 2 per new key, so the second key gets 4. Asking again for a
    // known key returns its first id, and a negative file index gives the null id 0.
    EXPECT_EQ(remapper.InstanceIDForKey({0, 7}), 2);
    EXPECT_EQ(remapper.InstanceIDForKey({0, 8}), 4);
    EXPECT_EQ(remapper.InstanceIDForKey({0, 7}), 2);
    EXPECT_EQ(remapper.InstanceIDForKey({-1, 7}), 0);
    remapper.SetReservedRange(100, 200, 3);
    // Inside the reserved range an id is computed, not stored: start 100 plus 2 times the local id
    // 5 is 110. The reverse look-up gets 5 back from (110 - 100) / 2.
    EXPECT_EQ(remapper.InstanceIDForKey({3, 5}), 110);
    EXPECT_EQ(remapper.KeyForInstanceID(110), (PersistentObjectKey{3, 5}));
    // The two entries are those for {0, 7} and {0, 8}.
    EXPECT_EQ(remapper.GetMappedCount(), 2u) << "reserved ids have no map entries";
    // 99 lies just below the reserved range and was never handed out, so no key belongs to it.
    EXPECT_EQ(remapper.KeyForInstanceID(99).fileIndex, -1);
    EXPECT_FALSE(remapper.CanReserveInstanceIDs(2147483647ll));
}

TEST_F(PersistentManagerTest, ExternalFilesMapToGlobalIndicesAndUnsafePathsAreRefused)
{
    PersistentManager& manager = GetPersistentManager();
    // Makes the absolute path below this folder acceptable as an external. The other absolute path
    // in the list, /etc/passwd, lies outside it and is refused.
    manager.AddTrustedRoot("/data/bundle");
    // The externals get the file ids 1 to 6 in list order, while file id 0 means the file itself.
    // Ids 3, 4 and 5 are the refused paths; the entries after them keep their numbers, so 6 still
    // names the shared file.
    const core::string path =
        WriteScene("scene.assets", {"x", "y", "../outside", "/etc/passwd", "a/../../b", "/data/bundle/shared.assets"});
    SFLogCapture log;
    const int32_t index = manager.IndexForPath(path, true);
    ASSERT_NE(manager.GetSerializedFile(index, 0), nullptr);
    EXPECT_EQ(manager.GlobalIndexForFileID(index, 0), index);
    EXPECT_EQ(manager.GlobalIndexForFileID(index, 1), manager.IndexForPath("x", false));
    EXPECT_EQ(manager.GlobalIndexForFileID(index, 2), manager.IndexForPath("y", false));
    EXPECT_EQ(manager.GlobalIndexForFileID(index, 3), -1);
    EXPECT_EQ(manager.GlobalIndexForFileID(index, 4), -1);
    EXPECT_EQ(manager.GlobalIndexForFileID(index, 5), -1);
    EXPECT_EQ(manager.GlobalIndexForFileID(index, 6), manager.IndexForPath("/data/bundle/shared.assets", false));
    EXPECT_EQ(manager.IndexForPath("../outside", false), -1) << "no index for a refused path";
    EXPECT_TRUE(log.Has("Refusing external file reference '/etc/passwd' of '" + std::string(path.c_str()) + "'."));

    // A stored reference through a refused file id stays null.
    InstanceID id = -1;
    manager.LocalIdentifierToInstanceID(index, LocalSerializedObjectIdentifier{3, 5}, id, 0);
    EXPECT_EQ(id, 0);
    manager.LocalIdentifierToInstanceID(index, LocalSerializedObjectIdentifier{7, 5}, id, 0);
    EXPECT_EQ(id, 0) << "file id beyond the external list";
    manager.LocalIdentifierToInstanceID(index, LocalSerializedObjectIdentifier{1, 0}, id, 0);
    EXPECT_EQ(id, 0) << "local id 0";
}

TEST_F(PersistentManagerTest, PathRemapsOpenTheTargetAndIgnoreASecondEntry)
{
    PersistentManager& manager = GetPersistentManager();
    const core::string real = WriteScene("real.assets");
    const core::string other = WriteScene("other.assets");
    manager.SetPathRemap("Library/Vezoz Default Resources", real);
    // Differs from the entry above only in letter case, so it counts as the same path, and the
    // first target stays in force.
    manager.SetPathRemap("library/vezoz default resources", other);
    SerializedFile* file = manager.GetSerializedFileForPath("library/vezoz default resources", 0);
    ASSERT_NE(file, nullptr);
    // The file reports the path it was really opened from, not the path it was asked for.
    EXPECT_STREQ(file->GetPathName().c_str(), real.c_str());
    EXPECT_EQ(file->GetFileOptions() & kSerializedFileBuiltinResources, kSerializedFileBuiltinResources)
        << "the built-in check uses the recorded path";

    manager.SetPathRemap("missing", real);
    // An empty target removes the entry, again without regard to letter case.
    manager.SetPathRemap("MISSING", "");
    EXPECT_EQ(manager.GetSerializedFileForPath("missing", 0), nullptr) << "the remap was removed; no file there";
}

TEST_F(PersistentManagerTest, DereferencingLoadsReadsAndAwakensTheObject)
{
    PersistentManager& manager = GetPersistentManager();
    const core::string path = WriteScene("deref.assets");
    const InstanceID assetID = Track(manager.InstanceIDForPathAndLocalID(path, 2));
    const InstanceID otherID = Track(manager.InstanceIDForPathAndLocalID(path, 3));
    // Handing out an id creates no object; that takes a dereference or an explicit load.
    EXPECT_EQ(FindObjectInRegistry(assetID), nullptr);

    PPtr<SFTestAsset> pointer(assetID);
    SFTestAsset* asset = pointer.Resolve();
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->value, 11);
    EXPECT_STREQ(asset->text.c_str(), "first");
    EXPECT_TRUE(asset->IsPersistent());
    EXPECT_EQ(FindObjectInRegistry(assetID), asset);
    // Only the dereferenced object was awakened; the other objects of the file stay unread.
    EXPECT_EQ(AwakeOrder(), (std::vector<InstanceID>{assetID}));
    EXPECT_EQ(asset->postLoadCalls, 1);
    EXPECT_EQ(asset->postLoadCallsAtAwake, 1) << "the post-load hook runs when the read completes, before awake";
    // Nothing is left waiting in the manager's table, since the dereference also integrated the
    // object.
    EXPECT_EQ(manager.GetLoadedObjectCount(), 0u);

    // 12345 is odd, while the ids handed out here are even, so it can have no key. The other two
    // are known ids whose objects have not been read yet.
    const InstanceID queried[3] = {otherID, 12345, Track(manager.InstanceIDForPathAndLocalID(path, 1))};
    const RuntimeTypeRecord* types[3];
    PersistentObjectKey keys[3];
    // Fills both output arrays by position, so they need room for as many entries as there are
    // ids; an id without a key gives a null type.
    manager.GetEngineTypesForInstanceIDs(queried, 3, types, keys);
    EXPECT_EQ(types[0], SFTestAsset::GetTypeStatic());
    EXPECT_EQ(types[1], nullptr) << "an id without key";
    EXPECT_EQ(types[2], SFTestManager::GetTypeStatic());
    EXPECT_EQ(keys[2], (PersistentObjectKey{manager.IndexForPath(path, false), 1}));
    EXPECT_EQ(FindObjectInRegistry(otherID), nullptr) << "queries read no objects";

    SFTestAsset* other = PPtr<SFTestAsset>(otherID).Resolve();
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->value, 22);
    EXPECT_EQ(manager.KeyForInstanceID(otherID), (PersistentObjectKey{manager.IndexForPath(path, false), 3}));
}

TEST_F(PersistentManagerTest, WholeFileLoadAwakensInQueueOrder)
{
    PersistentManager& manager = GetPersistentManager();
    // Puts the manager class in queue 0 so that it awakens ahead of the assets. The setting is
    // global and outlives the persistent manager, so it is undone at the end of the test.
    SetAwakeQueueForType(SFTestManager::GetTypeStatic(), 0, 0);
    const core::string path = WriteScene("whole.assets");
    // Returns 0 on success and an error code otherwise, such as the 1 expected below for an absent
    // file.
    EXPECT_EQ(manager.LoadFileCompletely(path), 0);
    const InstanceID managerID = Track(manager.InstanceIDForPathAndLocalID(path, 1));
    const InstanceID firstID = Track(manager.InstanceIDForPathAndLocalID(path, 2));
    const InstanceID secondID = Track(manager.InstanceIDForPathAndLocalID(path, 3));
    // The ids were only looked up after the load; the same key gives the same id, so they match
    // those recorded during awake.
    EXPECT_EQ(AwakeOrder(), (std::vector<InstanceID>{managerID, firstID, secondID}));
    EXPECT_NE(FindObjectInRegistry(secondID), nullptr);
    SetAwakeQueueForType(SFTestManager::GetTypeStatic(), kAwakeQueueNone, 0);

    EXPECT_EQ(manager.LoadFileCompletely(Path("absent.assets")), 1) << "a file that cannot be opened";
}

// A whole-file read reads the next block ahead while objects are read from
// the current one: objects spread over several blocks, one of them across a
// block boundary, all come back as written.
TEST_F(PersistentManagerTest, WholeFileLoadReadsAheadAcrossBlocks)
{
    PersistentManager& manager = GetPersistentManager();
    constexpr int kCount = 24;
    // About 5 blocks; 10,007 bytes is prime, so texts straddle boundaries.
    const size_t textLength = 10007;
    SerializedFileWriter writer;
    for (int i = 0; i < kCount; ++i)
    {
        SFTestAsset* asset = CreateObjectOfType<SFTestAsset>();
        asset->value = 100 + i;
        // Each text repeats one letter, from 'a' for object 0 to 'x' for object 23, so bytes taken
        // from the wrong block show up as a wrong letter.
        asset->text = core::string(std::string(textLength, (char)('a' + i)).c_str());
        writer.AddObject(1 + i, *asset);
        DestroySingleObject(asset);
    }
    const core::string path = Path("ahead.assets");
    ASSERT_TRUE(writer.WriteToFile(path));
    // Guards the premise of the test: if the block size grew until the file fitted into a few
    // blocks, reading ahead would no longer be exercised.
    ASSERT_GT(GetFileLength(path), 3 * kWholeFileBlockSize);

    SFLogCapture log;
    EXPECT_EQ(manager.LoadFileCompletely(path), 0);
    for (int i = 0; i < kCount; ++i)
    {
        const InstanceID id = Track(manager.InstanceIDForPathAndLocalID(path, 1 + i));
        const SFTestAsset* asset = static_cast<const SFTestAsset*>(FindObjectInRegistry(id));
        ASSERT_NE(asset, nullptr) << i;
        EXPECT_EQ(asset->value, 100 + i);
        EXPECT_EQ(std::string(asset->text.c_str()), std::string(textLength, (char)('a' + i))) << i;
    }
    EXPECT_FALSE(log.Has("corrupted"));
}

// The main thread integrates a read object after the loading thread
// looked for it in the registry and before it asks the manager: the manager
// hands out the live object and makes no second one (whose id the registry
// would refuse, leaving it to nobody), nor reads over the live one.
TEST_F(PersistentManagerTest, AnObjectIntegratedWhileTheLoaderLooksIsNotMadeAgain)
{
    PersistentManager& manager = GetPersistentManager();
    const core::string path = WriteScene("again.assets");
    const InstanceID id = Track(manager.InstanceIDForPathAndLocalID(path, 3));
    // Loading from a thread that is not the main thread leaves the object in the manager's table
    // instead of integrating it, which sets up the state the test needs.
    std::thread loader([&] { manager.LoadObjectsByInstanceIDs(&id, 1, nullptr, true, 0); });
    loader.join();
    // Taken before the integration below, which works on the table of loaded objects; a failed
    // attempt ends the test instead of going on without the lock.
    ASSERT_TRUE(manager.TryLockLoadedObjects());
    manager.IntegrateLoadedObject(id);
    SFTestAsset* live = static_cast<SFTestAsset*>(FindObjectInRegistry(id));
    ASSERT_NE(live, nullptr);
    // The file stores 22 for this object, so -5 survives only if the second request reads nothing
    // into it.
    live->value = -5;
    SFLogCapture log;
    Object* asked = nullptr;
    // Asks the manager directly, without looking in the registry first, just as a loading thread
    // would whose own look-up came too early.
    std::thread late([&] { asked = manager.LoadPersistentObject(id); });
    late.join();
    EXPECT_EQ(asked, live);
    EXPECT_FALSE(log.Has("is already registered")) << "no second object for a live id";
    EXPECT_EQ(manager.GetLoadedObjectCount(), 0u);
    EXPECT_EQ(live->value, -5) << "the live object is not read over";
}

TEST_F(PersistentManagerTest, BatchOfTheLoadingThreadStaysInvisibleUntilIntegrated)
{
    PersistentManager& manager = GetPersistentManager();
    const core::string path = WriteScene("batch.assets");
    // The asset with local id 3 is asked for first and so has the lower id; the manager object
    // with local id 1 follows.
    const InstanceID ids[2] = {Track(manager.InstanceIDForPathAndLocalID(path, 3)),
                               Track(manager.InstanceIDForPathAndLocalID(path, 1))};
    LoadProgress progress;
    float fraction = 0.0f;
    progress.progress = &fraction;
    // Progress is the share of this total that has been read: with both objects done, the fraction
    // ends at exactly 1.
    progress.totalObjects = 2.0f;
    std::thread loader([&] { manager.LoadObjectsByInstanceIDs(ids, 2, &progress, true, 0); });
    loader.join();
    EXPECT_EQ(fraction, 1.0f);
    EXPECT_EQ(FindObjectInRegistry(ids[0]), nullptr);
    EXPECT_EQ(FindObjectInRegistry(ids[1]), nullptr);
    // The object is fully read at this point, value included, but only the manager can find it;
    // the registry and the awake record still know nothing of it.
    ASSERT_NE(manager.FindReadyLoadedObject(ids[0]), nullptr);
    EXPECT_EQ(static_cast<SFTestAsset*>(manager.FindReadyLoadedObject(ids[0]))->value, 22);
    EXPECT_TRUE(AwakeOrder().empty());

    // Collecting only lists the ids that are ready. Both objects stay in the table and are
    // integrated separately below.
    dynamic_array<InstanceID> order(kMemTempAlloc);
    manager.CollectLoadedObjectsInAwakeOrder(order, 0);
    EXPECT_EQ(order.size(), 2u);

    // The main thread integrates one object at a time.
    ASSERT_TRUE(manager.TryLockLoadedObjects());
    manager.IntegrateLoadedObject(ids[1]);
    EXPECT_NE(FindObjectInRegistry(ids[1]), nullptr);
    // A dereference takes the other one straight out of the table.
    Object* ready = manager.FindReadyLoadedObject(ids[0]);
    EXPECT_EQ(PPtr<SFTestAsset>(ids[0]).Resolve(), ready);
    EXPECT_EQ(FindObjectInRegistry(ids[0]), ready);
    // Awake follows the order of integration here, not the order of the ids: ids[1] was integrated
    // by hand and ids[0] by the dereference after it.
    EXPECT_EQ(AwakeOrder(), (std::vector<InstanceID>{ids[1], ids[0]}));
}

// A load that outgrew the smallest table gives the table up once its last
// object is integrated (it stayed at the load's size while nothing loaded);
// the next load records and hands over its objects in a fresh one.
TEST_F(PersistentManagerTest, TheTableOfReadObjectsIsGivenUpOnceALargeLoadIsIntegrated)
{
    PersistentManager& manager = GetPersistentManager();
    // Objects get the local ids 1 to 200 and a value equal to their local id, so ids[i] belongs to
    // the object with value i + 1.
    constexpr int kObjects = 200;
    const core::string path = Path("large.assets");
    {
        SerializedFileWriter writer;
        for (int i = 1; i <= kObjects; ++i)
        {
            SFTestAsset* asset = CreateObjectOfType<SFTestAsset>();
            asset->value = i;
            writer.AddObject(i, *asset);
            DestroySingleObject(asset);
        }
        ASSERT_TRUE(writer.WriteToFile(path));
    }
    std::vector<InstanceID> ids;
    for (int i = 1; i <= kObjects; ++i)
        ids.push_back(Track(manager.InstanceIDForPathAndLocalID(path, i)));
    std::thread loader([&] { manager.LoadObjectsByInstanceIDs(ids.data(), kObjects, nullptr, true, 0); });
    loader.join();
    ASSERT_EQ(manager.GetLoadedObjectCount(), size_t(kObjects));

    // The table's memory is counted under this label, so its release shows as a drop in the
    // allocated bytes of this allocator.
    BaseAllocator* allocator = GetMemoryManager().GetAllocator(kMemManager);
    // Stops one short, at 199 objects. The last one is integrated between the two measurements,
    // because the table is given up at that moment.
    for (int i = 0; i + 1 < kObjects; ++i)
    {
        // Locks anew for each object although the loop never unlocks, so a single lock covers a
        // single integration.
        ASSERT_TRUE(manager.TryLockLoadedObjects());
        manager.IntegrateLoadedObject(ids[i]);
    }
    const size_t heldBefore = allocator->GetAllocatedBytes();
    ASSERT_TRUE(manager.TryLockLoadedObjects());
    manager.IntegrateLoadedObject(ids.back());
    const size_t heldAfter = allocator->GetAllocatedBytes();
    EXPECT_EQ(manager.GetLoadedObjectCount(), 0u);
    // 200 records need a table of at least 256 buckets. On a sanitizer's
    // heap the memory manager hands blocks to the system heap uncounted.
    if (!VzSanitizerHeapInUse())
    {
        // Only a lower bound is checked: the drop must cover at least 256 buckets, and other
        // memory released with the last object may add to it.
        EXPECT_GE(heldBefore, heldAfter + 256 * sizeof(IntKeyHashMap<LoadedObjectRecord>::Bucket));
    }
    // Samples six objects, at indices 0, 37, 74, 111, 148 and 185.
    for (int i = 0; i < kObjects; i += 37)
    {
        SFTestAsset* asset = static_cast<SFTestAsset*>(FindObjectInRegistry(ids[i]));
        ASSERT_NE(asset, nullptr);
        EXPECT_EQ(asset->value, i + 1);
    }

    // The next load starts a table of its own.
    const core::string next = WriteScene("next.assets");
    const InstanceID nextID = Track(manager.InstanceIDForPathAndLocalID(next, 3));
    std::thread again([&] { manager.LoadObjectsByInstanceIDs(&nextID, 1, nullptr, true, 0); });
    again.join();
    ASSERT_NE(manager.FindReadyLoadedObject(nextID), nullptr);
    ASSERT_TRUE(manager.TryLockLoadedObjects());
    manager.IntegrateLoadedObject(nextID);
    ASSERT_NE(FindObjectInRegistry(nextID), nullptr);
    EXPECT_EQ(static_cast<SFTestAsset*>(FindObjectInRegistry(nextID))->value, 22);
    EXPECT_EQ(manager.GetLoadedObjectCount(), 0u);
}

TEST_F(PersistentManagerTest, DependenciesAreLoadedWithTheFileWhenAsked)
{
    PersistentManager& manager = GetPersistentManager();
    const core::string path = WriteLinkedPair("deps.assets", 5);
    const int64_t local = 2;
    InstanceID out = 0;
    // False means success here. The flag makes the load follow the references of the requested
    // object, so asking for local id 2 also reads local id 3.
    ASSERT_FALSE(manager.LoadObjectsOfFile(path, &local, &out, 1, kLoadDependenciesImmediately, nullptr, 0));
    Track(out);
    const InstanceID dependency = Track(manager.InstanceIDForPathAndLocalID(path, 3));
    ASSERT_NE(manager.FindReadyLoadedObject(dependency), nullptr) << "read with the object that refers to it";
    // The stored pair (file id 0, path id 3) has become the same instance id that the manager
    // gives for that path and local id.
    EXPECT_EQ(static_cast<SFTestAsset*>(manager.FindReadyLoadedObject(out))->reference.GetInstanceID(), dependency);
    manager.IntegrateAllLoadedObjects();
    EXPECT_EQ(static_cast<SFTestAsset*>(FindObjectInRegistry(dependency))->value, 5);
}

TEST_F(PersistentManagerTest, MissingClassesGiveNullAndTheProduceError)
{
    PersistentManager& manager = GetPersistentManager();
    SerializedFileWriter writer;
    static const int32_t kData = 1;
    // The file claims a class id that has no class behind it, so the object can be found in the
    // file but not created.
    writer.AddObject(1, writer.AddType(kSFUnknownClassID, nullptr), &kData, 4);
    const core::string path = Path("stripped.assets");
    ASSERT_TRUE(writer.WriteToFile(path));
    const InstanceID id = manager.InstanceIDForPathAndLocalID(path, 1);
    SFLogCapture log;
    EXPECT_EQ(PPtr<SFTestAsset>(id).Resolve(), nullptr);
    // Resolved a second time on purpose: the failure is not remembered silently, so the error is
    // logged for each attempt and the count below is 2.
    EXPECT_EQ(PPtr<SFTestAsset>(id).Resolve(), nullptr);
    int count = 0;
    for (const SFLogCapture::Entry& e : log.entries)
        count += e.message == "Could not produce class with ID 31099.\nThis could be caused by a class being stripped from "
                              "the build even though it is needed. Try disabling 'Strip Engine Code' in Player Settings.";
    EXPECT_EQ(count, 2);
    EXPECT_FALSE(manager.IsObjectAvailable(id));
}

TEST_F(PersistentManagerTest, HugeOrNegativeLocalIdsRefuseTheFileInsteadOfExhaustingOrSharingIds)
{
    PersistentManager& manager = GetPersistentManager();
    // Too large for the id range; below the reserved range (it would take
    // an id among other files' objects); so far below that its id overflows.
    const int64_t outOfRange[] = {0x7FFFFFFF00ll, -5, std::numeric_limits<int64_t>::min() + 10};
    for (size_t i = 0; i < std::size(outOfRange); ++i)
    {
        SCOPED_TRACE(outOfRange[i]);
        SerializedFileWriter writer;
        static const int32_t kData = 1;
        const int type = writer.AddType(kSFTestManagerClassID, nullptr);
        // The file itself is ordinary and holds local ids 1 and 2. The out-of-range id comes only
        // from the request, so the refusal has to happen on the requested ids.
        writer.AddObject(1, type, &kData, 4);
        writer.AddObject(2, type, &kData, 4);
        const core::string path = Path("out-of-range-" + std::to_string(i) + ".assets");
        ASSERT_TRUE(writer.WriteToFile(path));
        // The ids as a scene's load list names them.
        const int64_t ids[] = {1, outOfRange[i]};
        InstanceID made[2] = {};
        SFLogCapture log;
        // True reports failure. Local id 1 alone would fit, but one bad id in the request refuses
        // the whole load.
        EXPECT_TRUE(manager.LoadObjectsOfFile(path, ids, made, 2, kLoadReserveInstanceIDs, nullptr, 0));
        EXPECT_EQ(log.Errors(), 1);
        bool refused = false;
        for (const SFLogCapture::Entry& e : log.entries)
            refused = refused || e.message.find("do not fit the instance id range") != std::string::npos;
        EXPECT_TRUE(refused) << "refused before its ids were reserved";
        // The range check has to precede the reservation; otherwise the highest id would have
        // moved although nothing was loaded.
        EXPECT_EQ(manager.GetRemapper().GetHighestInstanceID(), 0) << "nothing was reserved";
    }
}

TEST_F(PersistentManagerTest, UnloadingKeepsFilesWithDestroyedOrLiveObjects)
{
    PersistentManager& manager = GetPersistentManager();
    const core::string destroyedPath = WriteScene("destroyed.assets");
    const core::string livePath = WriteScene("live.assets");
    const core::string unusedPath = WriteScene("unused.assets");
    const InstanceID destroyed = manager.InstanceIDForPathAndLocalID(destroyedPath, 2);
    const InstanceID live = Track(manager.InstanceIDForPathAndLocalID(livePath, 2));
    ASSERT_NE(PPtr<SFTestAsset>(destroyed).Resolve(), nullptr);
    ASSERT_NE(PPtr<SFTestAsset>(live).Resolve(), nullptr);
    ASSERT_NE(manager.GetSerializedFileForPath(unusedPath, 0), nullptr);
    // The object is destroyed while its file stays open. The file counts as used from then on,
    // like the one with a live object, which leaves only the third to unload.
    DestroySingleObject(FindObjectInRegistry(destroyed));
    EXPECT_EQ(manager.GetLoadedFileCount(), 3u);

    // Static, because a lambda without captures can still reach it and so convert to a plain
    // function pointer for the hook.
    static std::string s_Console;
    s_Console.clear();
    SetLogOutputHook([](int, const char* format, va_list args) {
        char text[256];
        std::vsnprintf(text, sizeof(text), format, args);
        s_Console += text;
        return false;
    });
    manager.UnloadUnusedSerializedFiles();
    // Removed before the checks, so that later log output no longer runs through this test's
    // lambda.
    SetLogOutputHook(nullptr);
    EXPECT_EQ(s_Console, "Unloading 1 Unused Serialized files (Serialized files now loaded: 2)\n");
    EXPECT_EQ(manager.GetLoadedFileCount(), 2u);
    EXPECT_FALSE(manager.IsObjectAvailable(destroyed)) << "a destroyed object is never loaded again";
    // The question itself opens the unloaded file again; its objects were never read, so they are
    // still available.
    EXPECT_TRUE(manager.IsObjectAvailable(manager.InstanceIDForPathAndLocalID(unusedPath, 3))) << "reopened on demand";

    manager.UnloadSerializedFile(destroyedPath, 1);
    EXPECT_EQ(manager.GetSerializedFile(manager.IndexForPath(destroyedPath, false), 0) != nullptr, true);
}
} // namespace

namespace
{
TEST_F(PersistentManagerTest, DereferencingWhileReadingLogsTheRecursionError)
{
    PersistentManager& manager = GetPersistentManager();
    const core::string path = WriteLinkedPair("recursive.assets", 0);
    const InstanceID id = Track(manager.InstanceIDForPathAndLocalID(path, 2));
    Track(manager.InstanceIDForPathAndLocalID(path, 3));
    SFLogCapture log;
    // Makes the asset dereference its own reference from within its read. The switch is static and
    // applies to every SFTestAsset, so it is cleared right after the one resolve that needs it.
    SFTestAsset::s_DereferenceWhileReading = true;
    SFTestAsset* asset = PPtr<SFTestAsset>(id).Resolve();
    SFTestAsset::s_DereferenceWhileReading = false;
    // Only the inner dereference fails. The outer object still loads, and its dereferenced field
    // is left null.
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->dereferenced, nullptr);
    EXPECT_TRUE(log.Has("Recursive Serialization is not supported. You can't dereference a PPtr while loading. "
                        "(Constructors of C# classes may not load objects either. See stacktrace.)"));
}
} // namespace

namespace
{
TEST_F(PersistentManagerTest, LoadOperationReadsOnTheLoadingThreadAndIntegratesOnTheMainThread)
{
    PersistentManager& manager = GetPersistentManager();
    SetAwakeQueueForType(SFTestManager::GetTypeStatic(), 0, 0);
    const core::string path = WriteScene("async.assets");
    // The ids are requested in the order 3, 1, 2, so local id 3 gets a lower instance id than
    // local id 2. The awake order checked at the end depends on this.
    const InstanceID third = Track(manager.InstanceIDForPathAndLocalID(path, 3));
    const InstanceID first = Track(manager.InstanceIDForPathAndLocalID(path, 1));
    const InstanceID second = Track(manager.InstanceIDForPathAndLocalID(path, 2));

    PreloadManager preload;
    LoadOperation* operation = NewAsyncOperation<LoadOperation>(kMemSerialization);
    // Queued out of file order, which is why the operation is told below that its ids are not
    // sorted.
    for (InstanceID id : {third, first, second})
        operation->GetObjectIDs().push_back(id);
    operation->SetIdsInFileOrder(false);
    preload.AddToQueue(operation);
    // Zero-length slices start the thread but integrate nothing.
    while (operation->GetState() == PreloadManagerOperation::kQueued)
    {
        // Has to be called repeatedly: the state leaves kQueued only through these updates and the
        // loading thread. The short sleep gives that thread time to run.
        EXPECT_FALSE(preload.UpdatePreloadingSingleStep(0, 0));
        Thread::Sleep(0.001);
    }
    EXPECT_EQ(operation->GetProgress(), 1.0f);
    for (InstanceID id : {first, second, third})
    {
        EXPECT_EQ(FindObjectInRegistry(id), nullptr) << "read but invisible until integrated";
        EXPECT_NE(manager.FindReadyLoadedObject(id), nullptr);
    }
    EXPECT_TRUE(AwakeOrder().empty());

    while (!operation->IsDone())
        preload.UpdatePreloading();
    // The manager object leads because of its queue 0. The two assets follow by instance id, so
    // third comes before second despite its larger local id.
    EXPECT_EQ(AwakeOrder(), (std::vector<InstanceID>{first, third, second})) << "managers first, then by id";
    for (InstanceID id : {first, second, third})
        EXPECT_NE(FindObjectInRegistry(id), nullptr);
    EXPECT_EQ(static_cast<SFTestAsset*>(FindObjectInRegistry(third))->value, 22);
    EXPECT_EQ(manager.GetLoadedObjectCount(), 0u);
    // The operation was created by the test, which keeps its reference until here and so may still
    // query it after it is done.
    operation->Release();
    SetAwakeQueueForType(SFTestManager::GetTypeStatic(), kAwakeQueueNone, 0);
}

namespace
{
// One upload, pending until the test completes it.
InstanceID s_UploadingID = 0;
bool s_UploadComplete = false;
// The handle only travels through the load; it names no real command.
int s_UploadCommand = 0;
// Gives the address of a local variable as the handle. It serves only for comparison in
// UploadComplete and must not be dereferenced as a command.
AsyncUploadCommand* UploadCommand() { return reinterpret_cast<AsyncUploadCommand*>(&s_UploadCommand); }
// Returns false for every object but the chosen one, leaving the handle untouched; for that one it
// fills in the command and the counter 5.
bool PendingUpload(Object& object, AsyncUploadHandle& upload)
{
    if (object.GetInstanceID() != s_UploadingID)
        return false;
    upload = AsyncUploadHandle{UploadCommand(), 5};
    return true;
}
// Also compares the command and the counter, so a handle altered on its way through the load would
// never count as complete.
bool UploadComplete(const AsyncUploadHandle& upload) { return upload.command == UploadCommand() && upload.counter == 5 && s_UploadComplete; }
} // namespace

TEST_F(PersistentManagerTest, AnObjectWaitingForItsUploadHoldsTheLoadsIntegrationUntilTheUploadIsDone)
{
    PersistentManager& manager = GetPersistentManager();
    const core::string path = WriteScene("upload.assets");
    const InstanceID ids[] = {Track(manager.InstanceIDForPathAndLocalID(path, 1)),
                              Track(manager.InstanceIDForPathAndLocalID(path, 2)),
                              Track(manager.InstanceIDForPathAndLocalID(path, 3))};
    // The last of the three objects waits for an upload; the first two have none and are held back
    // all the same.
    s_UploadingID = ids[2];
    s_UploadComplete = false;
    AsyncUploadHooks hooks;
    hooks.getPendingUpload = &PendingUpload;
    hooks.isUploadComplete = &UploadComplete;
    SetAsyncUploadHooks(hooks);

    PreloadManager preload;
    LoadOperation* operation = NewAsyncOperation<LoadOperation>(kMemSerialization);
    for (InstanceID id : ids)
        operation->GetObjectIDs().push_back(id);
    preload.AddToQueue(operation);
    while (operation->GetState() == PreloadManagerOperation::kQueued)
    {
        EXPECT_FALSE(preload.UpdatePreloadingSingleStep(0, 0));
        Thread::Sleep(0.001);
    }
    // Gives the integration ample time in three updates, so a result of false is due to the
    // pending upload and not to a slice that ran out.
    for (int update = 0; update < 3; ++update)
        EXPECT_FALSE(preload.UpdatePreloadingSingleStep(0, 1000));
    EXPECT_FALSE(operation->IsDone());
    for (InstanceID id : ids)
        EXPECT_EQ(FindObjectInRegistry(id), nullptr) << "the pending upload comes first";

    s_UploadComplete = true;
    // With the upload done, a single update integrates all three objects and finishes the
    // operation.
    EXPECT_TRUE(preload.UpdatePreloadingSingleStep(0, 1000));
    EXPECT_TRUE(operation->IsDone());
    for (InstanceID id : ids)
        EXPECT_NE(FindObjectInRegistry(id), nullptr);
    EXPECT_EQ(manager.GetLoadedObjectCount(), 0u);
    operation->Release();
    // The hooks are global; default ones are put back so that later tests do not consult this
    // test's upload.
    SetAsyncUploadHooks(AsyncUploadHooks());
}

TEST_F(PersistentManagerTest, FormerClassIdsLoadAsTheRenumberedClass)
{
    // Covers former ids that map to a current class, a current id that maps to itself, an unknown
    // id (777) that passes through unchanged, and a negative one that becomes -1.
    const struct
    {
        int32_t stored;
        int32_t current;
    } kCases[] = {{31050, kSFTestManagerClassID}, {31051, kSFTestManagerClassID}, {kSFFormerAssetClassID, kSFTestAssetClassID},
                  {kSFTestManagerClassID, kSFTestManagerClassID}, {777, 777}, {-5, -1}};
    for (const auto& c : kCases)
        EXPECT_EQ(RemappedClassIDFor(c.stored), c.current) << c.stored;

    PersistentManager& manager = GetPersistentManager();
    SerializedFileWriter writer;
    SFTestManager* sample = CreateObjectOfType<SFTestManager>();
    // The tree is generated from the current class but stored under the former id 31051, so the
    // layout matches and only the class id has to be translated.
    TypeTree tree(kMemTypeTree);
    GenerateObjectTypeTree(*sample, tree, 0);
    DestroySingleObject(sample);
    static const int32_t kLevel = 9;
    // The object's data is just the 4 bytes of kLevel.
    writer.AddObject(4, writer.AddType(31051, &tree), &kLevel, 4);
    const core::string path = Path("renumbered.assets");
    ASSERT_TRUE(writer.WriteToFile(path));
    SFTestManager* loaded = PPtr<SFTestManager>(Track(manager.InstanceIDForPathAndLocalID(path, 4))).Resolve();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->level, 9);
}

// A fake of the scripting layer: SFTestScriptLate hosts scripts.
struct HostCall
{
    InstanceID host;
    InstanceID script;
    Object* scriptObject;
};
std::vector<HostCall> g_HostCalls;

ScriptHostHooks FakeScriptHostHooks()
{
    ScriptHostHooks hooks;
    // Compares addresses, which is enough because a class has a single type record.
    hooks.typeHostsManagedObject = [](const RuntimeTypeRecord& type) { return &type == SFTestScriptLate::GetTypeStatic(); };
    hooks.createScriptHostInstance = [](Object& host, InstanceID script, Object* scriptObject, void*) {
        g_HostCalls.push_back(HostCall{host.GetInstanceID(), script, scriptObject});
    };
    return hooks;
}

TEST_F(PersistentManagerTest, ProducedScriptHostsGetTheirScriptThroughTheHook)
{
    PersistentManager& manager = GetPersistentManager();
    SerializedFileWriter writer;
    MonoScript* script = CreateObjectOfType<MonoScript>();
    // The class must be a real MonoScript: the hook receives the script object only if it is one,
    // as the second host shows.
    script->Init("", "Mover", "Game", "Assembly-CSharp.dll");
    SFTestManager* notAScript = CreateObjectOfType<SFTestManager>();
    SFTestScriptLate* sample = CreateObjectOfType<SFTestScriptLate>();
    TypeTree tree(kMemTypeTree);
    GenerateObjectTypeTree(*sample, tree, 0);
    writer.AddObject(5, *script);
    writer.AddObject(6, *notAScript);
    DestroySingleObject(script);
    DestroySingleObject(notAScript);
    DestroySingleObject(sample);
    // Script references are numbered in the order they are added: index 0 names the object with
    // local id 5 and index 1 the one with local id 6. The last argument of AddType below picks one
    // by that index.
    writer.AddScriptReference(0, 5);
    writer.AddScriptReference(0, 6);
    writer.AddObject(7, writer.AddType(31004, &tree, false, 0), nullptr, 0);
    // This host needs a type entry of its own, since the script index belongs to the type and not
    // to the object.
    writer.AddObject(8, writer.AddType(31004, &tree, false, 1), nullptr, 0);
    const core::string withHooks = Path("hosts.assets");
    ASSERT_TRUE(writer.WriteToFile(withHooks));
    // The same content goes to a second path because the objects of the first file are already
    // loaded by the time the second half runs.
    const core::string withoutHooks = Path("plain-hosts.assets");
    ASSERT_TRUE(writer.WriteToFile(withoutHooks));

    g_HostCalls.clear();
    SetScriptHostHooks(FakeScriptHostHooks());
    EXPECT_EQ(manager.LoadFileCompletely(withHooks), 0);
    // Reset right after the load; the second load below relies on there being no hooks.
    SetScriptHostHooks(ScriptHostHooks());
    // Index i stands for local id 5 + i: the script, the object that is no script, then the two
    // hosts.
    InstanceID ids[4];
    for (int i = 0; i < 4; ++i)
        ids[i] = Track(manager.InstanceIDForPathAndLocalID(withHooks, 5 + i));
    ASSERT_EQ(g_HostCalls.size(), 2u);
    EXPECT_EQ(g_HostCalls[0].host, ids[2]);
    EXPECT_EQ(g_HostCalls[0].script, ids[0]);
    EXPECT_NE(g_HostCalls[0].scriptObject, nullptr);
    EXPECT_EQ(g_HostCalls[0].scriptObject, FindObjectInRegistry(ids[0])) << "the loaded MonoScript";
    EXPECT_EQ(g_HostCalls[1].host, ids[3]);
    // The script's id is still passed on when the object behind it is dropped, so the hook can
    // tell a wrong script from none.
    EXPECT_EQ(g_HostCalls[1].script, ids[1]);
    EXPECT_EQ(g_HostCalls[1].scriptObject, nullptr) << "an object that is no MonoScript is dropped";

    // Without the scripting layer the hosts load as plain objects.
    g_HostCalls.clear();
    EXPECT_EQ(manager.LoadFileCompletely(withoutHooks), 0);
    EXPECT_TRUE(g_HostCalls.empty());
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(FindObjectInRegistry(Track(manager.InstanceIDForPathAndLocalID(withoutHooks, 5 + i))), nullptr);
}

// A host stored before its script resolves the script while it is made (as
// the scripting layer does for the script's class name): the rest of the
// complete read takes that script as loaded and makes no second one.
TEST_F(PersistentManagerTest, AScriptBroughtInByAnEarlierHostIsNotMadeAgain)
{
    PersistentManager& manager = GetPersistentManager();
    SerializedFileWriter writer;
    MonoScript* script = CreateObjectOfType<MonoScript>();
    script->Init("", "Mover", "Game", "Assembly-CSharp.dll");
    SFTestScriptLate* sample = CreateObjectOfType<SFTestScriptLate>();
    TypeTree tree(kMemTypeTree);
    GenerateObjectTypeTree(*sample, tree, 0);
    writer.AddScriptReference(0, 9);
    // Added ahead of the script with local id 9, so the whole-file read reaches the host first.
    writer.AddObject(7, writer.AddType(31004, &tree, false, 0), nullptr, 0);
    writer.AddObject(9, *script);
    DestroySingleObject(script);
    DestroySingleObject(sample);
    const core::string path = Path("host-before-script.assets");
    ASSERT_TRUE(writer.WriteToFile(path));

    ScriptHostHooks hooks;
    hooks.typeHostsManagedObject = [](const RuntimeTypeRecord& type) { return &type == SFTestScriptLate::GetTypeStatic(); };
    // Resolving here loads the script in the middle of the whole-file read, before that read
    // reaches the script's own entry.
    hooks.createScriptHostInstance = [](Object&, InstanceID scriptID, Object*, void*) { (void)PPtr<Object>(scriptID).Resolve(); };
    SetScriptHostHooks(hooks);
    SFLogCapture log;
    EXPECT_EQ(manager.LoadFileCompletely(path), 0);
    SetScriptHostHooks(ScriptHostHooks());
    const InstanceID scriptID = Track(manager.InstanceIDForPathAndLocalID(path, 9));
    Track(manager.InstanceIDForPathAndLocalID(path, 7));
    // A second object made for the same id would be turned away by the registry with this message,
    // so its absence shows that the script was made once.
    for (const SFLogCapture::Entry& e : log.entries)
        EXPECT_EQ(e.message.find("already registered"), std::string::npos) << e.message;
    Object* loaded = FindObjectInRegistry(scriptID);
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->Is<MonoScript>());
}

TEST_F(PersistentManagerTest, ScriptHostsOfTheBuiltinScriptAreRetyped)
{
    SerializedFileWriter writer;
    SFTestScriptLate* sample = CreateObjectOfType<SFTestScriptLate>();
    TypeTree tree(kMemTypeTree);
    GenerateObjectTypeTree(*sample, tree, 0);
    DestroySingleObject(sample);
    writer.AddExternal("library/vezoz default resources");
    // File id 1 is the external added above, so the host's script lies in the built-in resources
    // file and not in this one.
    writer.AddScriptReference(1, 12000);
    writer.AddObject(3, writer.AddType(31004, &tree, false, 0), nullptr, 0);
    const std::vector<uint8_t> bytes = writer.Write();
    // The same bytes are opened with and without hooks, so a difference in type can come only from
    // the hooks.
    for (bool hooks : {false, true})
    {
        if (hooks)
            SetScriptHostHooks(FakeScriptHostHooks());
        int result = 0;
        SerializedFile* file = OpenFromBytes(bytes, &result);
        // Reset before the type is queried: the retyping must have happened while the file was
        // opened.
        SetScriptHostHooks(ScriptHostHooks());
        ASSERT_NE(file, nullptr);
        const RuntimeTypeRecord* type = file->GetEngineTypeForObject(file->GetObjects()[0]);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->persistentTypeID, hooks ? 218 : 31004) << "only script hosts are retyped";
        file->Release();
    }
}

// A type-tree read (here of a big-endian file) whose stored layout runs past
// the object's byte size reports the mismatch; an intact object reports none.
TEST_F(PersistentManagerTest, ATypeTreeReadPastTheObjectsSizeReportsTheMismatch)
{
    SFTestAsset* source = CreateObjectOfType<SFTestAsset>();
    source->numbers = {0x11223344};
    SerializedFileWriterOptions options;
    options.bigEndian = true;
    SerializedFileWriter writer(options);
    writer.AddObject(1, *source, 1 | kStoredByteOrderSwapped);
    DestroySingleObject(source);
    const std::vector<uint8_t> intact = writer.Write();
    // The list's count (1, big-endian) before its one element.
    const std::vector<uint8_t> list = {0, 0, 0, 1, 0x11, 0x22, 0x33, 0x44};
    std::vector<uint8_t> damaged = intact;
    auto at = std::search(damaged.begin(), damaged.end(), list.begin(), list.end());
    ASSERT_NE(at, damaged.end());
    // Turns the count 00 00 00 01 into 00 00 03 E8, which is 1000 in big-endian order. The layout
    // then asks for 4000 bytes of elements where the object holds 4.
    at[2] = 0x03;
    at[3] = 0xE8;
    // The cast gives both list entries the same pointer type; a braced list of a const and a
    // non-const pointer could not be deduced.
    for (const std::vector<uint8_t>* bytes : {&intact, static_cast<const std::vector<uint8_t>*>(&damaged)})
    {
        int result = 0;
        SerializedFile* file = OpenFromBytes(*bytes, &result);
        ASSERT_NE(file, nullptr);
        SFTestAsset* target = CreateObjectOfType<SFTestAsset>();
        bool throughTree = false;
        SFLogCapture log;
        // The last argument reports whether the read went through the type tree, which the check
        // below needs to be sure the intended path ran.
        file->ReadObject(1, 0, false, *target, nullptr, &throughTree);
        EXPECT_TRUE(throughTree);
        bool reported = false;
        for (const SFLogCapture::Entry& entry : log.entries)
            reported = reported || entry.message.find("Mismatched serialization in the builtin class 'SFTestAsset'. (Read ") == 0;
        // The message must appear for the damaged bytes and must be absent for the intact ones, so
        // one comparison covers both rounds.
        EXPECT_EQ(reported, bytes == &damaged) << (log.entries.empty() ? std::string("no log") : log.entries[0].message);
        DestroySingleObject(target);
        file->Release();
    }
}

TEST_F(PersistentManagerTest, ScriptedSizeMismatchNamesTheScriptWhenKnown)
{
    SFTestScriptLate* host = CreateObjectOfType<SFTestScriptLate>();
    const std::string tail = "has a different serialization layout when loading. (Read 8 bytes but expected 12 "
                             "bytes)\nDid you #ifdef VEZOZ_EDITOR a section of your serialized properties in any of "
                             "your scripts?";
    ScriptHostHooks hooks = FakeScriptHostHooks();
    SetScriptHostHooks(hooks);
    {
        SFLogCapture log;
        // The stored size comes before the size read: 12 and 8 here become "Read 8 bytes but
        // expected 12" in the message.
        ReportObjectSizeMismatch(SFTestScriptLate::GetTypeStatic(), 12, 8, host);
        EXPECT_TRUE(log.Has("A scripted object (script unknown or not yet loaded) " + tail));
    }
    // Adds the optional hook that supplies a class name. Without it the first report could only
    // say that the script is unknown.
    hooks.getHostedScriptClassName = [](const Object&) -> const char* { return "Mover"; };
    SetScriptHostHooks(hooks);
    {
        SFLogCapture log;
        ReportObjectSizeMismatch(SFTestScriptLate::GetTypeStatic(), 12, 8, host);
        EXPECT_TRUE(log.Has("A scripted object (probably Mover?) " + tail));
    }
    SetScriptHostHooks(ScriptHostHooks());
    DestroySingleObject(host);
}
} // namespace

namespace
{
TEST_F(PersistentManagerTest, ReloadFromDiskRestoresTheStoredDataOrSaysWhyNot)
{
    PersistentManager& manager = GetPersistentManager();
    const core::string path = WriteScene("reload.assets");
    SFTestAsset* asset = PPtr<SFTestAsset>(Track(manager.InstanceIDForPathAndLocalID(path, 2))).Resolve();
    ASSERT_NE(asset, nullptr);
    // Overwrites the stored 11 in memory only, so the value seen after the reload must come from
    // the file.
    asset->value = -1;
    AwakeOrder().clear();
    EXPECT_TRUE(manager.ReloadFromDisk(*asset));
    EXPECT_EQ(asset->value, 11);
    // One call from the first load and one from the reload, which runs the post-load hook again on
    // the same object.
    EXPECT_EQ(asset->postLoadCalls, 2);
    EXPECT_EQ(AwakeOrder(), (std::vector<InstanceID>{asset->GetInstanceID()}));

    SFLogCapture log;
    SFTestAsset* inMemory = CreateObjectOfType<SFTestAsset>();
    EXPECT_FALSE(manager.ReloadFromDisk(*inMemory));
    EXPECT_TRUE(log.Has("Trying to reload asset from disk that is not stored on disk"));
    DestroySingleObject(inMemory);

    // A key whose file does not hold the object.
    const InstanceID missing = manager.InstanceIDForPathAndLocalID(path, 99);
    // Built directly with that id and never registered, so it is deleted through
    // DeleteUnregisteredObject and not through DestroySingleObject.
    Object* stray = ProduceObjectOfType(SFTestAsset::GetTypeStatic(), SFTestAsset::GetTypeStatic(), missing,
                                        kMemBaseObject, kCreateObjectFromNonMainThread);
    EXPECT_FALSE(manager.ReloadFromDisk(*stray));
    EXPECT_TRUE(log.Has("Trying to reload asset but can't find object on disk"));
    DeleteUnregisteredObject(stray);
}

TEST_F(PersistentManagerTest, WholeFileLoadWithReservedIdsNumbersObjectsByLocalId)
{
    PersistentManager& manager = GetPersistentManager();
    const core::string path = WriteScene("reserved.assets");
    // Uses up an id for another file, so the reserved range must start above ids that are already
    // in use and not at the very beginning.
    manager.InstanceIDForPathAndLocalID(Path("other.assets"), 1);
    const InstanceID highest = manager.GetRemapper().GetHighestInstanceID();
    InstanceID ids[3] = {0, 0, 0};
    // A null list with the count -1 asks for every object of the file, so the output array needs
    // room for all three.
    ASSERT_FALSE(manager.LoadObjectsOfFile(path, nullptr, ids, -1, kLoadReserveInstanceIDs, nullptr, 0));
    // With a highest id of 2, first would be 4 and the local ids 1, 2 and 3 would get 4 + 2 *
    // local id: 6, 8 and 10.
    const InstanceID first = highest + 2;
    EXPECT_EQ(ids[0], first + 2);
    EXPECT_EQ(ids[1], first + 4);
    EXPECT_EQ(ids[2], first + 6);
    EXPECT_EQ(manager.GetRemapper().GetHighestInstanceID(), first + 6) << "2 ids, then 2 per largest local id";
    EXPECT_EQ(manager.KeyForInstanceID(ids[1]).fileIndex, -1) << "the range is cleared after the load";
    manager.IntegrateAllLoadedObjects();
    for (InstanceID id : ids)
    {
        Object* object = FindObjectInRegistry(Track(id));
        ASSERT_NE(object, nullptr);
        // The objects no longer lead back to a file once the range is cleared, so they count as
        // objects of the running program and not as persistent ones.
        EXPECT_FALSE(object->IsPersistent());
    }
    EXPECT_EQ(static_cast<SFTestAsset*>(FindObjectInRegistry(ids[2]))->value, 22);
}
} // namespace

namespace
{
TEST_F(PersistentManagerTest, DereferencingReadsWhatTheObjectPullsInAndAwakensAllInQueueOrder)
{
    PersistentManager& manager = GetPersistentManager();
    const core::string path = WriteLinkedPair("pulled.assets", 31);
    const InstanceID id = Track(manager.InstanceIDForPathAndLocalID(path, 2));
    // Makes the asset fetch the object it refers to during its own read, without the recursion
    // error that a dereference there would raise. Static like the other switch, so it is cleared
    // after the resolve.
    SFTestAsset::s_ProduceReferenceWhileReading = true;
    SFTestAsset* asset = PPtr<SFTestAsset>(id).Resolve();
    SFTestAsset::s_ProduceReferenceWhileReading = false;
    ASSERT_NE(asset, nullptr);
    const InstanceID dependency = Track(asset->reference.GetInstanceID());
    ASSERT_NE(dependency, 0);
    SFTestAsset* pulled = static_cast<SFTestAsset*>(FindObjectInRegistry(dependency));
    ASSERT_NE(pulled, nullptr) << "read and integrated with the dereferenced object";
    EXPECT_EQ(pulled->value, 31);
    // The referring object was asked for first and has the lower id, so it awakens first even
    // though its dependency was read in the course of its own read.
    EXPECT_EQ(AwakeOrder(), (std::vector<InstanceID>{id, dependency})) << "one queue, ascending ids";
    EXPECT_EQ(manager.GetLoadedObjectCount(), 0u);
}
} // namespace

namespace
{
TEST_F(PersistentManagerTest, PreloadListsPutScriptsFirstThenFileOrder)
{
    PersistentManager& manager = GetPersistentManager();
    SerializedFileWriter writer;
    MonoScript* script = CreateObjectOfType<MonoScript>();
    SFTestManager* level = CreateObjectOfType<SFTestManager>();
    writer.AddObject(1, *level);
    writer.AddObject(2, *script);
    writer.AddObject(3, *level);
    writer.AddObject(4, *script);
    DestroySingleObject(script);
    DestroySingleObject(level);
    const core::string path = Path("preload.assets");
    ASSERT_TRUE(writer.WriteToFile(path));
    InstanceID ids[5];
    // Requested in the order 3, 4, 1, 2, so ascending instance ids differ from file order and
    // sorting by id alone would give the wrong list.
    for (int local : {3, 4, 1, 2})
        ids[local] = manager.InstanceIDForPathAndLocalID(path, local);

    dynamic_array<int32_t> list(kMemTempAlloc);
    for (int local : {3, 4, 1, 2})
        list.push_back(ids[local]);
    SortPreloadAssets(list, false);
    // Scripts 2 and 4 lead, then 1 and 3, each group in file order. The types have to come from
    // the files, since no object is loaded.
    EXPECT_EQ(std::vector<int32_t>(list.begin(), list.end()), (std::vector<int32_t>{ids[2], ids[4], ids[1], ids[3]}));
    // With true, only the scripts are kept and the other entries are removed from the list.
    SortPreloadAssets(list, true);
    EXPECT_EQ(std::vector<int32_t>(list.begin(), list.end()), (std::vector<int32_t>{ids[2], ids[4]}));
    EXPECT_EQ(manager.GetLoadedObjectCount(), 0u) << "sorting reads no objects";
}
} // namespace
