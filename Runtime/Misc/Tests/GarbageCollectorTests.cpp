/*
 * Runs the unused-asset collector over small object types registered at engine start and checks
 * which instances remain. A test creates objects, keeps mostly their instance IDs, runs a
 * collection through the fixture and then asks the object registry which IDs still resolve. Hooks
 * installed by the fixture feed file-level vectors with delete command sizes, console lines and
 * errors, while destructors update atomics. This state is shared by the tests, so the fixture
 * empties most of it and runs a collection before each test body.
 */
#include "Runtime/Misc/GarbageCollector.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/AssetReferenceStorage.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/serialize/BinaryReadVisitor.h"
#include "Runtime/serialize/BinaryWriteVisitor.h"
#include "Runtime/serialize/PPtrRemapVisitor.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"
#include "testing/EngineTestEnvironment.h"

// This file's own names: its test program compiles as one unit.
namespace GarbageCollectorTestsFile
{

namespace
{
    // Atomic because destructors can run on the deletion thread while the test reads and resets
    // these on its own thread.
    std::atomic<int> s_AssetsDestroyed{0};
    std::atomic<bool> s_DestroyedOffMainThread{false};
}

// An asset that refers to nothing.
class GCLeafAsset : public NamedObject
{
    DECLARE_RUNTIME_TYPE(GCLeafAsset, NamedObject)
public:
    explicit GCLeafAsset(MemLabelId label) : NamedObject(label) {}
    ~GCLeafAsset() override
    {
        ++s_AssetsDestroyed;
        // The flag is only ever raised here, so a test that reads it has to clear it first.
        if (!CurrentThread::IsMainThread())
            s_DestroyedOffMainThread = true;
    }
};
RUNTIME_TYPE_RECORD(GCLeafAsset, &NamedObject::s_TypeRecord, "GCLeafAsset", "", 930001, kRuntimeTypeConcrete, kRuntimeTypeNotSealed);

// An asset that refers to another object.
class GCRefAsset : public NamedObject
{
    DECLARE_RUNTIME_TYPE(GCRefAsset, NamedObject)
public:
    explicit GCRefAsset(MemLabelId label) : NamedObject(label) {}
    PPtr<Object> target;

    DECLARE_OBJECT_SERIALIZE()
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The base fields go first, so m_Target follows them in the transferred order.
        Super::Transfer(transfer);
        transfer.Transfer(target, "m_Target");
    }
};
RUNTIME_TYPE_RECORD(GCRefAsset, &NamedObject::s_TypeRecord, "GCRefAsset", "", 930002, kRuntimeTypeConcrete, kRuntimeTypeNotSealed);
IMPLEMENT_OBJECT_SERIALIZE(GCRefAsset)

// A scene component that refers to an asset.
class GCRefComponent : public Vezoz::Component
{
    DECLARE_RUNTIME_TYPE(GCRefComponent, Vezoz::Component)
public:
    explicit GCRefComponent(MemLabelId label) : Vezoz::Component(label) {}
    PPtr<Object> target;

    DECLARE_OBJECT_SERIALIZE()
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(target, "m_Target");
    }
};
RUNTIME_TYPE_RECORD(GCRefComponent, &Vezoz::Component::s_TypeRecord, "GCRefComponent", "", 930003, kRuntimeTypeConcrete, kRuntimeTypeNotSealed);
IMPLEMENT_OBJECT_SERIALIZE(GCRefComponent)

namespace
{
    void RegisterCollectorTestTypes()
    {
        RegisterTypeWithModule(GCLeafAsset::s_TypeRecord, "Core", ProduceHelper<GCLeafAsset>);
        RegisterTypeWithModule(GCRefAsset::s_TypeRecord, "Core", ProduceHelper<GCRefAsset>);
        // The component is later created by its type name, so it must be registered before a test
        // runs.
        RegisterTypeWithModule(GCRefComponent::s_TypeRecord, "Core", ProduceHelper<GCRefComponent>);
    }
    void FillOptions(EngineStartOptions& options) { options.registerNativeTypes.push_back(&RegisterCollectorTestTypes); }
    // Constructed during static initialisation, so the types are handed to the engine setup
    // without a test having to ask for it.
    const EngineTestSetup s_Setup(&FillOptions);

    std::vector<size_t> s_Commands;
    void RecordCommand(size_t count) { s_Commands.push_back(count); }

    std::vector<std::string> s_Console;
    // Returns false for the console lines it captures and true for other levels, which it leaves
    // unread. Text beyond 1023 characters is cut off.
    bool CaptureConsole(int level, const char* format, va_list args)
    {
        if (level != kLogOutputConsole)
            return true;
        char text[1024];
        std::vsnprintf(text, sizeof(text), format, args);
        s_Console.push_back(text);
        return false;
    }

    std::vector<std::string> s_Errors;
    void CaptureError(const LogEntry& entry, LogType type, bool)
    {
        // Warnings and other log types are dropped, so an empty s_Errors speaks for errors alone.
        if (type == kLogTypeError)
            s_Errors.push_back(entry.message);
    }

    class GarbageCollectorTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            s_Commands.clear();
            s_Console.clear();
            s_Errors.clear();
            SetBatchDeleteCommandObserver(&RecordCommand);
            SetLogOutputHook(&CaptureConsole);
            RegisterLogCallback(&CaptureError);
            // What the engine left unreferenced goes now, so that each test
            // counts only its own objects.
            Collect();
            // The clean-up collection above goes through the same hooks, so its command sizes and
            // console lines are cleared again. s_Errors is not, so an error raised there stays
            // visible to the test.
            s_Commands.clear();
            s_Console.clear();
            s_AssetsDestroyed = 0;
        }
        void TearDown() override
        {
            // The hooks would otherwise go on filling these vectors while other suites of the
            // program run.
            UnregisterLogCallback(&CaptureError);
            SetLogOutputHook(nullptr);
            SetBatchDeleteCommandObserver(nullptr);
        }
        static void Collect()
        {
            CollectUnusedAssets(true, false);
            // Destructors run on the deletion thread, so without this wait a test could read the
            // counters before the last object is gone.
            WaitForBatchDeleteThreadIdle();
        }
        template<class T>
        static InstanceID New()
        {
            // Hands out the ID, not the pointer: an ID can still be looked up after the object has
            // been deleted.
            return CreateObjectOfType<T>()->GetInstanceID();
        }
        static bool Alive(InstanceID id) { return FindObjectInRegistry(id) != nullptr; }
    };
}

TEST_F(GarbageCollectorTest, AssetsReachedFromASceneComponentSurviveUntilTheComponentGoes)
{
    // The null pointer ends the variable list of component names.
    GameObject* holder = CreateGameObjectWithComponents("Holder", "Transform", "GCRefComponent", nullptr);
    const InstanceID holderID = holder->GetInstanceID();
    const InstanceID leaf = New<GCLeafAsset>();
    GCRefAsset* middle = CreateObjectOfType<GCRefAsset>();
    // Builds the chain holder, middle, leaf. The leaf survives only if marking follows references
    // through an asset as well as from the component.
    middle->target = PPtr<Object>(leaf);
    const InstanceID middleID = middle->GetInstanceID();
    holder->QueryComponent<GCRefComponent>()->target = PPtr<Object>(middleID);
    const InstanceID unused = New<GCLeafAsset>();

    Collect();
    EXPECT_TRUE(Alive(middleID));
    EXPECT_TRUE(Alive(leaf));
    EXPECT_FALSE(Alive(unused));
    // Scene objects are never the collector's to delete.
    EXPECT_TRUE(Alive(holderID));

    DestroyObjectHighLevel(holder, false);
    Collect();
    // The middle asset still refers to the leaf, but a reference from an unreachable object keeps
    // nothing alive, so both go in one collection.
    EXPECT_FALSE(Alive(middleID));
    EXPECT_FALSE(Alive(leaf));
}

TEST_F(GarbageCollectorTest, HideFlag32AndGlobalRootsKeepAnUnreferencedAsset)
{
    Object* kept = CreateObjectOfType<GCLeafAsset>();
    kept->SetHideFlags(32);
    const InstanceID keptID = kept->GetInstanceID();
    // A control without the flag: its removal shows that the collection did delete, so the other
    // survival means something.
    const InstanceID unused = New<GCLeafAsset>();

    Collect();
    EXPECT_TRUE(Alive(keptID));
    EXPECT_FALSE(Alive(unused));

    kept->SetHideFlags(0);
    Collect();
    EXPECT_FALSE(Alive(keptID));
}

TEST_F(GarbageCollectorTest, AnAssetHeldByGameCodeThroughItsManagedPeerSurvives)
{
    Object* asset = CreateObjectOfType<GCLeafAsset>();
    const InstanceID id = asset->GetInstanceID();
    ScriptingObjectPtr held = mrt::New<mrt::Object>();
    // The local reference plays the part of game code: while it is set, the peer is reachable from
    // outside its native object.
    asset->SetCachedScriptingObject(held.Get());
    const InstanceID peerless = New<GCLeafAsset>();

    Collect();
    EXPECT_TRUE(Alive(id));
    EXPECT_FALSE(Alive(peerless));

    // Only its own object keeps the peer now.
    held = nullptr;
    Collect();
    EXPECT_FALSE(Alive(id));
}

TEST_F(GarbageCollectorTest, TheSecondFlagKeepsEveryObjectNotFromAFile)
{
    const InstanceID unused = New<GCLeafAsset>();
    // Called directly because the fixture's Collect passes false for the second flag.
    CollectUnusedAssets(true, true);
    EXPECT_TRUE(Alive(unused));
    Collect();
    EXPECT_FALSE(Alive(unused));
}

TEST_F(GarbageCollectorTest, DeletionGoesInCommandsOfAtMost256OnTheDeletionThread)
{
    ASSERT_TRUE(IsBatchDeleteThreadRunning());
    std::vector<InstanceID> ids;
    for (int i = 0; i < 600; ++i)
        ids.push_back(New<GCLeafAsset>());
    // Cleared after the set-up collection, which may have raised it already.
    s_DestroyedOffMainThread = false;

    Collect();
    // 600 objects split into 256 + 256 + 88. One leftover object from elsewhere would make the
    // last command 89, which is why the fixture collects beforehand.
    EXPECT_EQ(s_Commands, (std::vector<size_t>{256, 256, 88}));
    for (InstanceID id : ids)
        ASSERT_FALSE(Alive(id));
    EXPECT_EQ(s_AssetsDestroyed.load(), 600);
    EXPECT_TRUE(s_DestroyedOffMainThread.load());
}

TEST_F(GarbageCollectorTest, ACollectionPrintsWhatItRemovedAndItsTimes)
{
    New<GCLeafAsset>();
    New<GCLeafAsset>();
    Collect();
    // Asserted, since the checks below index both lines.
    ASSERT_EQ(s_Console.size(), 2u);
    char expected[256];
    // The object count is read after the collection, so the printed figure must already exclude
    // the two removed assets.
    std::snprintf(expected, sizeof(expected),
                  "\nUnloading %d unused Assets to reduce memory usage. Loaded Objects now: %d.\n", 2,
                  (int)GetRegisteredObjectCount());
    EXPECT_EQ(s_Console[0], expected);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. The times vary from run to run, so just the labels are compared.
    EXPECT_EQ(s_Console[1].rfind("Total: ", 0), 0u) << s_Console[1];
    EXPECT_NE(s_Console[1].find(" ms (FindLiveObjects: "), std::string::npos);
    EXPECT_NE(s_Console[1].find(" ms  DeleteObjects: "), std::string::npos);
    EXPECT_TRUE(s_Errors.empty());
}

namespace
{
    InstanceID s_LoadedDuringMark = 0;
    void LoadDuringMark(GarbageCollectorThreadState&)
    {
        // Creates one object however often the callback runs. The ID must be 0 beforehand, or
        // nothing is created.
        if (s_LoadedDuringMark == 0)
            s_LoadedDuringMark = CreateObjectOfType<GCLeafAsset>()->GetInstanceID();
    }
}

TEST_F(GarbageCollectorTest, AnObjectLoadedDuringTheCollectionIsReportedAndNothingIsDeleted)
{
    const InstanceID unused = New<GCLeafAsset>();
    auto& roots = GetGlobalCallbacks().Get<kGlobalCallbackMarkGarbageCollectorRoots>();
    s_LoadedDuringMark = 0;
    // Registered as a root-marking callback so that the object appears while the collection is
    // under way.
    roots.Register(&LoadDuringMark);
    Collect();
    roots.Unregister(&LoadDuringMark);

    EXPECT_EQ(s_Errors, (std::vector<std::string>{
                            "UnloadUnusedAssets incorrect caused some assets to load. This can easily cause deadlocks or crashes."}));
    // The new object was never traversed and may use anything unmarked.
    EXPECT_TRUE(Alive(unused));
    EXPECT_TRUE(s_Commands.empty());
    ASSERT_FALSE(s_Console.empty());
    EXPECT_EQ(s_Console[0].rfind("\nUnloading 0 unused Assets", 0), 0u);

    s_Errors.clear();
    // With the callback gone nothing loads during this pass, so both the old asset and the one
    // created during marking are collected as unreferenced.
    Collect();
    EXPECT_TRUE(s_Errors.empty());
    EXPECT_FALSE(Alive(unused));
    EXPECT_FALSE(Alive(s_LoadedDuringMark));
}

TEST_F(GarbageCollectorTest, AnIdHeldInTheAssetReferenceStorageIsARootUntilItsLastRelease)
{
    AssetReferenceStorage* storage = GetAssetReferenceStoragePtr();
    ASSERT_NE(storage, nullptr);
    const InstanceID held = New<GCLeafAsset>();
    storage->Retain(held);
    // The second retain raises the count to 2, so the first release leaves 1 and the asset must
    // outlive the next collection.
    storage->Retain(held);
    EXPECT_EQ(storage->GetCount(held), 2);

    storage->Release(held);
    EXPECT_EQ(storage->GetCount(held), 1);
    Collect();
    EXPECT_TRUE(Alive(held));

    storage->Release(held);
    EXPECT_EQ(storage->GetCount(held), 0);
    // The entry itself disappears when the count reaches 0, rather than staying in the table with
    // a zero count.
    EXPECT_EQ(storage->GetSize(), 0u);
    Collect();
    EXPECT_FALSE(Alive(held));

    // An id the table does not hold, and a handle of 0, change nothing.
    storage->Release(held);
    { AssetReferenceHandle none; }
    EXPECT_EQ(storage->GetSize(), 0u);
}

}  // namespace GarbageCollectorTestsFile
