/*
 * Exercises the bundle manager end to end: assets are built in memory, written to real bundle
 * files in a temporary folder, and read back through the manager. The usual path is to create
 * template objects, hand them to a writer, destroy them, load the file, look assets up, then
 * unload and check the object registry, the mounted archives and the loaded serialized files. The
 * fixture carries the state a test shares, namely the folder, the templates and the ids to clean
 * up. The last tests cover the module's install and removal callbacks and a few constant hooks,
 * which need no bundle file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "Modules/AssetBundle/AssetBundle.h"
#include "Modules/AssetBundle/AssetBundleManager.h"
#include "Modules/AssetBundle/LoadOperationHooks.h"
#include "Modules/AssetBundle/Tests/AssetBundleTestSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/File/ArchiveFileSystem.h"
#include "Runtime/File/FileEntryData.h"
#include "Runtime/File/FileFunctions.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/Utilities/RuntimeInitializeModules.h"
#include "tools/AssetBundleWriter/AssetBundleWriter.h"

namespace
{
// Gives each test its own folder and persistent manager. Two lists track objects: m_Written holds
// live templates by pointer until DropWritten, while m_Tracked holds ids of loaded objects, which
// may already be gone when the test ends.
class BundleManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/vz-bundle-XXXXXX";
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable array
        // and not a string literal. Afterwards it holds the name of the created folder.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Folder = pattern;
        CreatePersistentManager();
    }
    void TearDown() override
    {
        // The bundle manager goes before the persistent manager that SetUp created, and the folder
        // is deleted after both. Tracked objects are destroyed in between, while the persistent
        // manager still exists.
        DestroyAssetBundleManager();
        // Ids are looked up again instead of keeping pointers, because a test may have destroyed
        // the object by unloading. An id that was tracked twice or is already gone finds nothing
        // and is skipped.
        for (InstanceID id : m_Tracked)
            if (Object* object = FindObjectInRegistry(id))
                DestroyObjectNoPersistentCheck(object);
        DestroyPersistentManager();
        FileEntryData entry(m_Folder.c_str());
        entry.handler->Delete(entry, true);
    }

    std::string Path(const std::string& name) const { return m_Folder + "/" + name; }

    // The returned pointer stays valid until DropWritten, so anything a test needs from the
    // template, such as its instance id, must be read before that call.
    BundleTestAsset* NewAsset(const char* name, int32_t value)
    {
        BundleTestAsset* asset = CreateObjectOfType<BundleTestAsset>();
        asset->SetName(name);
        asset->value = value;
        m_Written.push_back(asset);
        return asset;
    }
    // The objects a writer took are only templates: gone before loading.
    void DropWritten()
    {
        // With the templates gone, an object found after loading must have come from the bundle
        // file. The list is cleared as well, so a second call cannot destroy the same pointers
        // again.
        for (Object* object : m_Written)
            DestroySingleObject(object);
        m_Written.clear();
    }
    // Hands the id back so that a test can register it and keep it in one expression.
    InstanceID Track(InstanceID id)
    {
        m_Tracked.push_back(id);
        return id;
    }
    // Gives the instance id of an object in a bundle without loading the object. The serialized
    // file has the same name as the archive around it, hence the name appears twice in the path.
    // In these tests path id 2 is the first object added to a writer and 3 the second.
    InstanceID IDOf(const std::string& bundleName, int64_t pathID)
    {
        const std::string name = AssetBundleWriter::ArchiveNameFor(bundleName);
        return GetPersistentManager().InstanceIDForPathAndLocalID(core::string(("archive:/" + name + "/" + name).c_str()),
                                                                  pathID);
    }

    // "characters": alpha (value 11, referring to beta) with beta preloaded.
    std::string WriteCharacters()
    {
        BundleTestAsset* alpha = NewAsset("alpha", 11);
        BundleTestAsset* beta = NewAsset("beta", 22);
        alpha->reference = PPtr<Object>(beta);
        AssetBundleWriter writer("characters");
        // The preload list names beta by the instance id of its template, so the template must
        // still be alive here. beta itself is added as a plain object, without a container path of
        // its own.
        writer.AddAsset("assets/alpha.asset", *alpha, {beta->GetInstanceID()});
        writer.AddObject(*beta);
        writer.SetMainAsset(*alpha);
        const std::string path = Path("characters.bundle");
        // A fatal ASSERT can only be used in a function returning void, so a failed write is
        // recorded here and the test runs on until its own check of the loaded bundle.
        EXPECT_TRUE(writer.WriteFile(path));
        DropWritten();
        return path;
    }

    std::string m_Folder;
    std::vector<Object*> m_Written;
    std::vector<InstanceID> m_Tracked;
};
} // namespace

// Covers both ways of unloading: two full rounds that destroy the loaded objects, then one load
// whose objects must outlive the bundle.
TEST_F(BundleManagerTest, LoadsABundleReadsItsObjectsAndUnloadsThem)
{
    const std::string path = WriteCharacters();
    WriteBytesToFile("beside", 6, core::string(Path("loose.txt").c_str()));
    AssetBundleManager& manager = GetAssetBundleManager();

    // A bundle that is still loaded is refused when loaded again, so the second round passes only
    // if the first one released the file completely.
    for (int round = 0; round < 2; ++round)
    {
        AssetBundle* bundle = manager.LoadFromFile(core::string(path.c_str()));
        ASSERT_NE(bundle, nullptr) << round;
        Track(bundle->GetInstanceID());
        EXPECT_STREQ(bundle->m_AssetBundleName.c_str(), "characters");
        EXPECT_EQ(manager.GetLoadedBundleCount(), 1u);
        // The type is known from the file alone: no asset has been loaded yet in this round.
        EXPECT_EQ(bundle->GetStoredTypeOfAsset(IDOf("characters", 2)), BundleTestAsset::GetTypeStatic());
        // Files beside the bundle stay the local file system's.
        EXPECT_TRUE(IsFileCreated(core::string(Path("loose.txt").c_str())));

        // The name matches, but the requested type does not, so the lookup must return null and
        // not an object of the wrong class.
        EXPECT_EQ(manager.LoadAsset(*bundle, core::string("Alpha"), AssetBundle::GetTypeStatic()), nullptr)
            << "of another type";
        // "Alpha" finds "assets/alpha.asset" by its file name, without the folder, the extension
        // or the case.
        Object* asset = manager.LoadAsset(*bundle, core::string("Alpha"));
        ASSERT_NE(asset, nullptr);
        ASSERT_TRUE(asset->Is<BundleTestAsset>());
        BundleTestAsset* alpha = static_cast<BundleTestAsset*>(asset);
        Track(alpha->GetInstanceID());
        EXPECT_EQ(alpha->value, 11);
        EXPECT_STREQ(alpha->GetName(), "alpha");
        // The registry lookup does not read anything from the file, so finding beta here shows
        // that LoadAsset had already brought it in. Resolving the reference instead could load it
        // and hide a missing preload.
        Object* beta = FindObjectInRegistry(alpha->reference.GetInstanceID());
        ASSERT_NE(beta, nullptr) << "the preload object was read with the asset";
        Track(beta->GetInstanceID());
        EXPECT_EQ(static_cast<BundleTestAsset*>(beta)->value, 22);

        dynamic_array<int32_t> kept(kMemTempAlloc);
        manager.CollectLoadedBundleObjects(kept);
        // Holds the two assets but not the bundle object, which the manager must leave out. It is
        // sorted because the manager returns its ids in ascending order.
        std::vector<int32_t> expected = {alpha->GetInstanceID(), beta->GetInstanceID()};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(std::vector<int32_t>(kept.begin(), kept.end()), expected);

        // The ids are copied first because alpha and beta are dangling pointers once the bundle
        // has been unloaded with its objects.
        const InstanceID alphaID = alpha->GetInstanceID(), betaID = beta->GetInstanceID();
        manager.Unload(bundle, true);
        EXPECT_EQ(FindObjectInRegistry(alphaID), nullptr);
        EXPECT_EQ(FindObjectInRegistry(betaID), nullptr);
        EXPECT_EQ(manager.GetLoadedBundleCount(), 0u);
        // Unloading must undo each layer: the bundle count, the mounted archive, its path in the
        // file system and the open serialized file.
        EXPECT_EQ(manager.GetArchiveFileSystem()->GetArchiveCount(), 0u);
        EXPECT_FALSE(IsFileCreated(core::string(("archive:/" + AssetBundleWriter::ArchiveNameFor("characters")).c_str())));
        EXPECT_EQ(GetPersistentManager().GetLoadedFileCount(), 0u);
        // Emptied first, so that anything found in the list afterwards comes from the second call.
        kept.clear();
        manager.CollectLoadedBundleObjects(kept);
        EXPECT_TRUE(kept.empty());
    }

    // Unloading without the objects leaves what was read alive.
    AssetBundle* bundle = manager.LoadFromFile(core::string(path.c_str()));
    ASSERT_NE(bundle, nullptr);
    Object* asset = manager.LoadAsset(*bundle, core::string("assets/alpha.asset"));
    ASSERT_NE(asset, nullptr);
    // Both objects are tracked because this unload leaves them alive, and TearDown has to destroy
    // them.
    const InstanceID assetID = Track(asset->GetInstanceID());
    Track(static_cast<BundleTestAsset*>(asset)->reference.GetInstanceID());
    manager.Unload(bundle, false);
    // Compares the pointer and not just its presence: the same object must still be registered
    // under its id.
    EXPECT_EQ(FindObjectInRegistry(assetID), asset);
}

// Checks that unloading also reaches objects that no preload list mentions.
TEST_F(BundleManagerTest, UnloadingWithTheObjectsAlsoDestroysThoseReadThroughReferences)
{
    // beta is left out of alpha's preload list: it is read only when the
    // reference is followed.
    BundleTestAsset* alpha = NewAsset("alpha", 11);
    BundleTestAsset* beta = NewAsset("beta", 22);
    alpha->reference = PPtr<Object>(beta);
    AssetBundleWriter writer("linked");
    // The empty list is the point of the test: loading alpha gives no reason to read beta along
    // with it.
    writer.AddAsset("assets/alpha.asset", *alpha, {});
    writer.AddObject(*beta);
    ASSERT_TRUE(writer.WriteFile(Path("linked.bundle")));
    DropWritten();

    AssetBundleManager& manager = GetAssetBundleManager();
    AssetBundle* bundle = manager.LoadFromFile(core::string(Path("linked.bundle").c_str()));
    ASSERT_NE(bundle, nullptr);
    Object* asset = manager.LoadAsset(*bundle, core::string("assets/alpha.asset"));
    ASSERT_NE(asset, nullptr);
    const InstanceID alphaID = Track(asset->GetInstanceID());
    // The reference already carries beta's id before beta is read, so the id can be tracked
    // without resolving it.
    const InstanceID betaID = Track(static_cast<BundleTestAsset*>(asset)->reference.GetInstanceID());
    // Resolving follows the reference and reads beta from the bundle. The registry check after it
    // makes sure there is something for the unload to destroy.
    ASSERT_NE(static_cast<BundleTestAsset*>(asset)->reference.Resolve(), nullptr);
    ASSERT_NE(FindObjectInRegistry(betaID), nullptr);

    manager.Unload(bundle, true);
    EXPECT_EQ(FindObjectInRegistry(alphaID), nullptr);
    EXPECT_EQ(FindObjectInRegistry(betaID), nullptr);
    EXPECT_EQ(GetPersistentManager().GetLoadedFileCount(), 0u);
}

TEST_F(BundleManagerTest, UnloadingWithTheObjectsTearsDownNestedGameObjectsInAnyFileOrder)
{
    // A prefab of a root and one child: the objects are destroyed in the
    // bundle file's order, so every order of the four objects in the file is
    // tried (a parent's game object going before the child's transform, a
    // component before its game object, and so on).
    std::vector<int> order = {0, 1, 2, 3};
    int round = 0;
    AssetBundleManager& manager = GetAssetBundleManager();
    // next_permutation returns false once it wraps round to the sorted order. Starting from {0, 1,
    // 2, 3} therefore gives all 4! = 24 orders, each in its own bundle.
    do
    {
        GameObject* root = CreateGameObject("root", true, 0, "Transform", nullptr);
        GameObject* child = CreateGameObject("child", true, 0, "Transform", nullptr);
        ASSERT_NE(root, nullptr);
        ASSERT_NE(child, nullptr);
        ASSERT_TRUE(child->QueryComponent<Transform>()->SetParent(root->QueryComponent<Transform>()));
        // Fixes what the numbers in order mean: 0 is the root game object, 1 its transform, 2 the
        // child game object and 3 its transform. The order {2, 0, 3, 1}, for instance, writes the
        // child before the root.
        Object* objects[4] = {root, root->QueryComponent<Transform>(), child, child->QueryComponent<Transform>()};

        // The round number keeps the bundle names and files apart, such as "prefab0" and
        // "prefab1".
        const std::string name = "prefab" + std::to_string(round);
        AssetBundleWriter writer(name);
        for (int index : order)
            writer.AddObject(*objects[index]);
        std::vector<int32_t> preload;
        // Starts at 1 because objects[0] is the root, which is the asset itself; the other three
        // are preloaded with it.
        for (int index = 1; index < 4; ++index)
            preload.push_back(objects[index]->GetInstanceID());
        // Comes after the four objects have been added, so that the loop over order alone decides
        // their places in the file.
        writer.AddAsset("assets/root.prefab", *root, preload);
        const std::string path = Path(name + ".bundle");
        ASSERT_TRUE(writer.WriteFile(path));
        // These templates were not made by NewAsset, so DropWritten does not know them. They are
        // taken down through the root before the bundle is loaded.
        DestroyObjectHighLevel(root, true);

        AssetBundle* bundle = manager.LoadFromFile(core::string(path.c_str()));
        ASSERT_NE(bundle, nullptr) << round;
        Object* loaded = manager.LoadAsset(*bundle, core::string("assets/root.prefab"));
        ASSERT_NE(loaded, nullptr) << round;
        ASSERT_TRUE(loaded->Is<GameObject>());
        Transform* rootTransform = static_cast<GameObject*>(loaded)->QueryComponent<Transform>();
        ASSERT_NE(rootTransform, nullptr);
        // Shows that the hierarchy was joined up again on loading; without the child the unload
        // would not test nested teardown.
        ASSERT_EQ(rootTransform->GetChildrenCount(), 1u) << round;
        // Gathers the ids of all four objects while the hierarchy can still be walked. After the
        // unload none of these pointers may be used.
        std::vector<InstanceID> ids = {loaded->GetInstanceID(), rootTransform->GetInstanceID(),
                                       rootTransform->GetChild(0)->GetInstanceID(),
                                       rootTransform->GetChild(0)->GetGameObjectPtr()->GetInstanceID()};

        manager.Unload(bundle, true);
        for (InstanceID id : ids)
            EXPECT_EQ(FindObjectInRegistry(id), nullptr) << round;
        EXPECT_EQ(GetPersistentManager().GetLoadedFileCount(), 0u);
        ++round;
    } while (std::next_permutation(order.begin(), order.end()));
}

// Goes through the refusals from the outside in: a file that is no archive, a missing file, an
// archive without a bundle object, and finally a valid bundle that is already loaded.
TEST_F(BundleManagerTest, DamagedOrRepeatedBundlesAreRefused)
{
    AssetBundleManager& manager = GetAssetBundleManager();
    WriteBytesToFile("not an archive", 14, core::string(Path("garbage.bundle").c_str()));
    {
        // Each case has a capture of its own, so a message logged by an earlier case cannot
        // satisfy a later check.
        BundleLogCapture log;
        EXPECT_EQ(manager.LoadFromFile(core::string(Path("garbage.bundle").c_str())), nullptr);
        EXPECT_TRUE(log.Has("Unable to read the AssetBundle"));
    }
    {
        BundleLogCapture log;
        EXPECT_EQ(manager.LoadFromFile(core::string(Path("missing.bundle").c_str())), nullptr);
        EXPECT_TRUE(log.Has("Unable to read the AssetBundle"));
    }
    {
        // An archive of a serialized file without an AssetBundle object.
        SerializedFileWriter file;
        file.AddObject(1, *NewAsset("lonely", 1));
        // The archive and the serialized file in it are well formed, so this load gets further
        // than the garbage file and fails only for want of an AssetBundle object. By then the
        // archive may be mounted, which is why the counts are checked below.
        ArchiveWriter::Entry entry{"CAB-lonely", file.Write(), ArchiveWriter::kNodeSerializedFile};
        ArchiveWriter::WriteFile(Path("plain.bundle"), ArchiveWriter::WriteVezozFS({entry}));
        DropWritten();
        BundleLogCapture log;
        EXPECT_EQ(manager.LoadFromFile(core::string(Path("plain.bundle").c_str())), nullptr);
        EXPECT_TRUE(log.Has("is not a valid AssetBundle"));
        EXPECT_EQ(manager.GetArchiveFileSystem()->GetArchiveCount(), 0u) << "nothing stays mounted";
        EXPECT_EQ(GetPersistentManager().GetLoadedFileCount(), 0u);
    }

    const std::string path = WriteCharacters();
    AssetBundle* bundle = manager.LoadFromFile(core::string(path.c_str()));
    ASSERT_NE(bundle, nullptr);
    Track(bundle->GetInstanceID());
    {
        BundleLogCapture log;
        EXPECT_EQ(manager.LoadFromFile(core::string(path.c_str())), nullptr);
        EXPECT_TRUE(log.Has("already loaded"));
    }
    {
        // A copy under another file name holds the same files.
        std::vector<uint8_t> bytes((size_t)GetFileLength(core::string(path.c_str())));
        ASSERT_TRUE(ReadFromFile(core::string(path.c_str()), bytes.data(), 0, bytes.size()));
        ArchiveWriter::WriteFile(Path("copy.bundle"), bytes);
        BundleLogCapture log;
        EXPECT_EQ(manager.LoadFromFile(core::string(Path("copy.bundle").c_str())), nullptr);
        EXPECT_TRUE(log.Has("another AssetBundle with the same files is already loaded"));
    }
    // The refused loads must not disturb the bundle that was loaded first.
    EXPECT_EQ(manager.GetLoadedBundleCount(), 1u);
    EXPECT_EQ(manager.LoadAsset(*bundle, core::string("assets/none")), nullptr);
    manager.Unload(bundle, true);
}

// Two bundles refer to each other: a1 preloads a2 and b1, while b1 preloads b2 and a1. Following
// the lists without remembering what was already collected would never end.
TEST_F(BundleManagerTest, DependenciesAreFollowedAcrossBundlesAndCyclesEnd)
{
    BundleTestAsset* a1 = NewAsset("a1", 1);
    BundleTestAsset* a2 = NewAsset("a2", 2);
    BundleTestAsset* b1 = NewAsset("b1", 3);
    BundleTestAsset* b2 = NewAsset("b2", 4);
    AssetBundleWriter first("A");
    first.AddAsset("assets/a1", *a1, {a2->GetInstanceID(), b1->GetInstanceID()});
    first.AddObject(*a2);
    // b1 is not stored in A, so the writer has to be told where its instance id leads: object 2 of
    // bundle B, the first one added there. The mapping in B does the same for a1.
    first.MapExternalObject(b1->GetInstanceID(), "B", 2);
    first.AddDependency("B");
    AssetBundleWriter second("B");
    second.AddAsset("assets/b1", *b1, {b2->GetInstanceID(), a1->GetInstanceID()});
    second.AddObject(*b2);
    second.MapExternalObject(a1->GetInstanceID(), "A", 2);
    second.AddDependency("A");
    ASSERT_TRUE(first.WriteFile(Path("a.bundle")));
    ASSERT_TRUE(second.WriteFile(Path("b.bundle")));
    DropWritten();

    AssetBundleManager& manager = GetAssetBundleManager();
    // A is loaded before B although it depends on it, so loading does not require the dependencies
    // to be present.
    AssetBundle* bundleA = manager.LoadFromFile(core::string(Path("a.bundle").c_str()));
    AssetBundle* bundleB = manager.LoadFromFile(core::string(Path("b.bundle").c_str()));
    ASSERT_NE(bundleA, nullptr);
    ASSERT_NE(bundleB, nullptr);
    EXPECT_EQ(manager.FindBundleByName(core::string("B")), bundleB);
    // Bundle names are matched with their case, unlike asset paths.
    EXPECT_EQ(manager.FindBundleByName(core::string("b")), nullptr);

    const std::vector<int32_t> all = {IDOf("A", 2), IDOf("A", 3), IDOf("B", 2), IDOf("B", 3)};
    dynamic_array<int32_t> ids(kMemTempAlloc);
    ids.push_back(IDOf("A", 2));
    // Starting from a1, its list brings in a2 and b1; b1 brings in b2 and names a1 again, which is
    // already there, so the walk stops with four ids.
    manager.CollectDependencies(StringVector{core::string("A")}, ids, 0);
    EXPECT_EQ(std::vector<int32_t>(ids.begin(), ids.end()), all) << "in file order, each once";

    // Loaded ids are not followed: the list only gets its order.
    Object* b1Loaded = manager.LoadAsset(*bundleB, core::string("assets/b1"));
    ASSERT_NE(b1Loaded, nullptr);
    ids.clear();
    // Given in reverse on purpose, so that the result shows the sorting. a1 is on b1's preload
    // list but must not appear, as b1 is already loaded.
    ids.push_back(IDOf("B", 3));
    ids.push_back(IDOf("B", 2));
    manager.CollectDependencies(StringVector{core::string("B")}, ids, 0);
    EXPECT_EQ(std::vector<int32_t>(ids.begin(), ids.end()), (std::vector<int32_t>{IDOf("B", 2), IDOf("B", 3)}));

    ids.clear();
    // With no ids to start from, naming a bundle adds nothing by itself.
    manager.CollectDependencies(StringVector{core::string("A")}, ids, 0);
    EXPECT_TRUE(ids.empty());

    manager.Unload(bundleA, true);
    manager.Unload(bundleB, true);
}

// Checks how a scene name is turned into the paths of its file and its shared assets inside the
// archive.
TEST_F(BundleManagerTest, StreamedSceneFiles)
{
    AssetBundleWriter writer("scenes");
    writer.SetStreamedSceneBundle(true);
    writer.AddContainerEntry("Assets/Scenes/level1.vezoz", 0, 0, 0);
    writer.AddContainerEntry("Assets/Scenes/Intro.vezoz", 0, 0, 0);
    // Only Intro gets a hash, so the two scenes take different routes to a file name: Intro uses
    // the hash, level1 the "BuildPlayer-" prefix.
    writer.AddSceneHash("Assets/Scenes/Intro.vezoz", "hash-intro");
    writer.AddArchiveFile("BuildPlayer-Level1", ArchiveWriter::Bytes(8, 1), 0);
    ASSERT_TRUE(writer.WriteFile(Path("scenes.bundle")));

    AssetBundleManager& manager = GetAssetBundleManager();
    core::string scenePath, sceneFile, shared;
    // No bundle is loaded yet, so the scene must not be found. The same query is repeated after
    // the unload.
    EXPECT_FALSE(manager.GetStreamedSceneFiles(core::string("Level1"), scenePath, sceneFile, shared));
    AssetBundle* bundle = manager.LoadFromFile(core::string(Path("scenes.bundle").c_str()));
    ASSERT_NE(bundle, nullptr);
    const std::string archive = "archive:/" + AssetBundleWriter::ArchiveNameFor("scenes") + "/";

    struct Case { const char* name; const char* scenePath; std::string file; };
    // A scene is found by its name, the end of its path or the full path, whatever the case.
    // Without a hash the file name is built from the requested name: asking for "LEVEL1.vezoz"
    // gives "BuildPlayer-LEVEL1", while scenePath keeps the stored spelling. No "hash-intro" file
    // was written, so a true result does not promise that the file exists.
    const Case cases[] = {
        {"Level1", "Assets/Scenes/level1.vezoz", archive + "BuildPlayer-Level1"},
        {"Scenes/Intro", "Assets/Scenes/Intro.vezoz", archive + "hash-intro"},
        {"assets/scenes/LEVEL1.vezoz", "Assets/Scenes/level1.vezoz", archive + "BuildPlayer-LEVEL1"},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(manager.GetStreamedSceneFiles(core::string(c.name), scenePath, sceneFile, shared)) << c.name;
        EXPECT_STREQ(scenePath.c_str(), c.scenePath) << c.name;
        EXPECT_EQ(std::string(sceneFile.c_str()), c.file) << c.name;
        EXPECT_EQ(std::string(shared.c_str()), c.file + ".sharedAssets") << c.name;
    }
    EXPECT_FALSE(manager.GetStreamedSceneFiles(core::string("Outro"), scenePath, sceneFile, shared));
    EXPECT_FALSE(manager.GetStreamedSceneFiles(core::string("Scenes/Outro"), scenePath, sceneFile, shared));
    manager.Unload(bundle, true);
    EXPECT_FALSE(manager.GetStreamedSceneFiles(core::string("Level1"), scenePath, sceneFile, shared));
}

TEST_F(BundleManagerTest, ModuleInstallsAndRemovesTheInterface)
{
    // The running engine installed the interface; its modules' clean-up
    // takes it away first, so that the module's own start is seen here.
    ModuleLifecycleCallbacks& lists = GetModuleLifecycleCallbacks();
    lists.cleanup.Invoke();
    const size_t descriptors = lists.moduleDescriptors.size();
    // Registering only adds a descriptor. The interface must stay null through the registered
    // callbacks and appear with initialize.
    RegisterAssetBundleModule();
    EXPECT_EQ(lists.moduleDescriptors.size(), descriptors + 1);
    EXPECT_EQ(GetIAssetBundle(), nullptr);
    lists.registered.Invoke();
    EXPECT_EQ(GetIAssetBundle(), nullptr);
    lists.initialize.Invoke();
    IAssetBundle* bundles = GetIAssetBundle();
    ASSERT_NE(bundles, nullptr);
    EXPECT_TRUE(IsAssetBundleInterfaceInstalled());
    // A second initialize must keep the installed interface, because callers may hold the pointer.
    lists.initialize.Invoke();
    EXPECT_EQ(GetIAssetBundle(), bundles);

    EXPECT_STREQ(bundles->GetArchivePathPrefix(), "archive:/");
    EXPECT_TRUE(bundles->IsAssetBundleType(AssetBundle::GetTypeStatic()));
    EXPECT_FALSE(bundles->IsAssetBundleType(NamedObject::GetTypeStatic()));

    BundleTestAsset* other = NewAsset("other", 0);
    AssetBundle* bundle = CreateObjectOfType<AssetBundle>();
    // 40 and 42 are mere ids with no objects behind them. That is enough, since collecting preload
    // data copies ids and loads nothing.
    bundle->m_PreloadTable.push_back(PPtr<Object>(40));
    bundle->m_PreloadTable.push_back(PPtr<Object>(42));
    AssetInfo info;
    info.asset = PPtr<Object>(other);
    // preloadIndex keeps its default, so the range covers entries 0 and 1 of the table, which
    // gives {40, 42}.
    info.preloadSize = 2;
    bundle->m_Container.emplace(core::string("assets/other"), info);
    // The container was filled by hand, so the lookup tables have to be rebuilt before a path can
    // be found.
    bundle->RebuildLookupTables();
    dynamic_array<int32_t> ids(kMemTempAlloc);
    // Three ways to fail without a crash: an object that is not a bundle, a null object and an
    // unknown path.
    EXPECT_FALSE(bundles->CollectPreloadDataForPath(other, core::string("assets/other"), ids));
    EXPECT_FALSE(bundles->CollectPreloadDataForPath(nullptr, core::string("assets/other"), ids));
    EXPECT_FALSE(bundles->CollectPreloadDataForPath(bundle, core::string("assets/none"), ids));
    EXPECT_TRUE(bundles->CollectPreloadDataForPath(bundle, core::string("Other"), ids));
    EXPECT_EQ(std::vector<int32_t>(ids.begin(), ids.end()), (std::vector<int32_t>{40, 42}));
    DestroySingleObject(bundle);
    DropWritten();

    lists.cleanup.Invoke();
    EXPECT_EQ(GetIAssetBundle(), nullptr);
    EXPECT_FALSE(IsAssetBundleInterfaceInstalled());
}

// Uses plain TEST because these hooks touch neither files nor managers. Negative priorities must
// be kept as they are.
TEST(LoadOperationHooks, PriorityAndConstantAnswers)
{
    LoadOperationPriority priority;
    EXPECT_EQ(priority.GetPriority(), 0);
    priority.SetPriority(-3);
    EXPECT_EQ(priority.GetPriority(), -3);
    EXPECT_EQ(LoadOperationHooks::Self(&priority), &priority);
    EXPECT_TRUE(LoadOperationHooks::AnswerTrue());
    EXPECT_FALSE(LoadOperationHooks::AnswerFalse());
    EXPECT_TRUE(LoadOperationHooks::EmptyName().empty());
}
