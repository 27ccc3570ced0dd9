/*
 * Tests resource loading at three levels: the path matching rule, the internal calls Load and
 * LoadAll, and the managed Resources class above them. A fake index maps paths to the instance IDs
 * of objects the tests create, so lookups resolve to live objects. For the managed level, a
 * recorder placed in front of Load notes which type was asked for and then forwards the call.
 * Operations started there are kept in a list, because teardown has to finish and release them
 * before the index goes away.
 */
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GarbageCollector.h"
#include "Runtime/Export/Scripting/CoreScriptingBindings.h"
#include "Runtime/Mono/ScriptingResources.h"
#include "Runtime/PreloadManager/AsyncOperation.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/serialize/PersistentManager.h"
#include "managed/engine/Scripting/Resources.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"

// Defined ahead of the include, because the header takes the list of calls to bind from this name.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/Resources.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"

// This file's own names: its test program compiles as one unit.
namespace ResourcesTestsFile
{

using ManagedGameObject = VezozEngine::GameObject;
using ManagedObject = VezozEngine::Object;

namespace
{
    // Has no behaviour. It serves as a component type to search for, which some prefabs carry and
    // others lack.
    class Loot final : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(Loot, VezozEngine::MonoBehaviour)
    };

    struct Registration
    {
        Registration() { mrt::Registry::Get().FindAssembly("Game.dll")->Register<Loot>("Game", "Loot"); }
    };

    // Tests assign entries directly. Their paths are in lower case, while requests also come with
    // capitals and back slashes.
    class FakeIndex final : public IScriptingResourceIndex
    {
    public:
        size_t GetEntryCount() const override { return entries.size(); }
        ScriptingResourceEntry GetEntry(size_t i) const override { return entries[i]; }
        std::vector<ScriptingResourceEntry> entries;
    };

    // Gives the managed type object, which is what the bindings take as their second argument.
    template<class T>
    mrt::Ref<mrt::Type> TypeOf()
    {
        return mrt::TypeOf<T>::Get()->GetTypeObject();
    }

    // Calls the bindings as a managed Resources class would.
    const mrt::InternalCall<mrt::Ref<mrt::Object>(mrt::String*, mrt::Object*)> s_Load("VezozEngine.Resources::Load(System.String,System.Type)");
    // Like s_Load, this takes raw pointers. Tests pass Get() of temporaries, which stay alive
    // until the end of the full expression and so through the call.
    const mrt::InternalCall<mrt::Ref<mrt::ArrayBase>(mrt::String*, mrt::Object*)> s_LoadAll(
        "VezozEngine.Resources::LoadAll(System.String,System.Type)");

    class Resources : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            static Registration s_Registration;
            EngineFixture::SetUp();
            // The engine keeps only a pointer to this fixture's member, so the entries a test
            // assigns later are seen without setting the index again.
            SetScriptingResourceIndex(&index);
        }
        void TearDown() override
        {
            // The index dies with the fixture, so the global pointer must be cleared first or
            // later loads would read a destroyed object.
            SetScriptingResourceIndex(nullptr);
            EngineFixture::TearDown();
        }
        FakeIndex index;
    };
}

TEST(ResourcePaths, FolderMatchingFollowsPathBoundariesAndIgnoresLetterCase)
{
    struct Case
    {
        const char* entry;
        const char* requested;
        bool matches;
    };
    // A shared beginning is not enough: "itemsextra/axe" starts with "items" but no separator
    // follows, so it is outside that folder. An ending slash on either side makes no difference,
    // an empty request matches, and a dot in the request can stand for a slash. A shorter entry
    // such as "items" does not match the deeper "items/sword".
    const Case cases[] = {
        {"items/sword", "Items/", true},      {"items", "ITEMS/", true},       {"itemsextra/axe", "items/", false},
        {"items/sword", "items/sword", true}, {"items/sword", "", true},       {"items", "items/sword", false},
        {"items/sword/", "items/sword", true}, {"a/b", "a.b", true}, {"weapons/bow", "items", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResourcePathMatchesFolder(c.entry, c.requested), c.matches) << c.entry << " / " << c.requested;
    // Back slashes are handled by the normalising step and not claimed for the matcher, so callers
    // normalise a path before matching.
    EXPECT_TRUE(ResourcePathMatchesFolder("a/b", NormalizeResourcePath("a\\b"))) << "back slashes become slashes first";
}

TEST_F(Resources, LoadReturnsTheObjectOrTheComponentOfAPrefabRoot)
{
    mrt::Ref<ManagedGameObject> prefab = NewGameObject("Chest");
    mrt::Ref<Loot> loot = prefab->AddComponent<Loot>();
    index.entries = {{"props/chest", prefab->GetInstanceID()}};
    // The request differs from the entry "props/chest" in both letter case and slash direction,
    // and still finds it.
    EXPECT_EQ(s_Load(mrt::Str("Props\\Chest").Get(), TypeOf<ManagedGameObject>().Get()).Get(), prefab.Get());
    // The entry names the game object, but the type asked for is a component, so the load answers
    // with the one on that object.
    EXPECT_EQ(s_Load(mrt::Str("props/chest").Get(), TypeOf<Loot>().Get()).Get(), loot.Get());
    EXPECT_EQ(s_Load(mrt::Str("props/other").Get(), TypeOf<Loot>().Get()).Get(), nullptr);
    EXPECT_EQ(s_Load(nullptr, TypeOf<Loot>().Get()).Get(), nullptr) << "a null path loads the empty path";
    EXPECT_THROW(s_Load(mrt::Str("props/chest").Get(), nullptr), mrt::ArgumentNullException::Throwable);
}

TEST_F(Resources, LoadAllGathersAFoldersMatchesAndChecksPathBeforeType)
{
    mrt::Ref<ManagedGameObject> a = NewGameObject("A");
    mrt::Ref<ManagedGameObject> b = NewGameObject("B");
    a->AddComponent<Loot>();
    // The third entry shares the letters of "items" but lies in another folder. If it were
    // matched, the first count below would be 3 instead of 2.
    index.entries = {{"items/a", a->GetInstanceID()}, {"items/b", b->GetInstanceID()}, {"itemsx/a", a->GetInstanceID()}};
    mrt::Ref<mrt::ArrayBase> all = s_LoadAll(mrt::Str("Items/").Get(), TypeOf<ManagedGameObject>().Get());
    ASSERT_TRUE(all);
    EXPECT_EQ(all->Length(), 2);
    // B carries no Loot and adds nothing, not even a null element, so the array has one entry.
    mrt::Ref<mrt::ArrayBase> loot = s_LoadAll(mrt::Str("items").Get(), TypeOf<Loot>().Get());
    ASSERT_TRUE(loot);
    EXPECT_EQ(loot->Length(), 1) << "a game object adds its component of the type";
    try
    {
        // Both arguments are null, so the parameter named in the exception shows which is checked
        // first. The exception is caught by hand because that name has to be read from it.
        s_LoadAll(nullptr, nullptr);
        ADD_FAILURE() << "no exception";
    }
    catch (const mrt::ArgumentNullException::Throwable& e)
    {
        EXPECT_EQ(mrt::ToUtf8(e.Get()->GetParamName()), "path");
    }
}

// The managed Resources class over these bindings ------------------------------

namespace
{
    // The types the managed side passes to the engine's load.
    std::vector<mrt::ClassInfo*> s_LoadTypes;
    mrt::Ref<mrt::Object> RecordLoad(mrt::String* path, mrt::Object* type)
    {
        // A null type is recorded as null, so the list keeps one entry for each call.
        s_LoadTypes.push_back(type != nullptr ? static_cast<mrt::Type*>(type)->GetClassInfo() : nullptr);
        return ResourcesBindings::Load(path, type);
    }

    class ManagedResources : public Resources
    {
    protected:
        void SetUp() override
        {
            // Under the full name, looked up before the engine's bare one, and
            // before any call fills the slot.
            static const bool s_Recorder = [] {
                // Nothing here takes the recorder out again. As it forwards the call unchanged, a
                // load that passes through it gives the same result as the binding alone.
                mrt::RegisterInternalCall("VezozEngine.Resources::Load(System.String,System.Type)", &RecordLoad);
                return true;
            }();
            (void)s_Recorder;
            Resources::SetUp();
            // The loading thread reads through it, as in the player.
            if (GetPersistentManagerPtr() == nullptr)
                CreatePersistentManager();
            // Comes last, so that a load made during set-up is not counted by the test.
            s_LoadTypes.clear();
        }
        void TearDown() override
        {
            // What the requests queued finishes here, not in a later test.
            GetPreloadManager().WaitForAllAsyncOperationsToComplete();
            // Released only after the wait above, since an operation still running needs its
            // native object. The base TearDown follows, because queued loads may still look at the
            // index.
            for (const mrt::Ref<VezozEngine::AsyncOperation>& operation : operations)
                ReleaseOperation(operation);
            Resources::TearDown();
        }
        // What the managed object's finaliser does.
        static void ReleaseOperation(const mrt::Ref<VezozEngine::AsyncOperation>& operation)
        {
            ReleaseAsyncOperationFromManaged(static_cast<::AsyncOperation*>(operation->m_Ptr));
            // Clearing the pointer leaves the managed object with no way to reach, or release a
            // second time, the operation it has just given up.
            operation->m_Ptr = nullptr;
        }
        static bool IsDone(const mrt::Ref<VezozEngine::AsyncOperation>& operation)
        {
            // Asks the native operation directly, so it may be used only before ReleaseOperation
            // has cleared the pointer.
            return static_cast<::AsyncOperation*>(operation->m_Ptr)->IsDone();
        }
        std::vector<mrt::Ref<VezozEngine::AsyncOperation>> operations;
    };
}

TEST_F(ManagedResources, LoadWithAPathOnlyAsksForTheEngineObjectType)
{
    mrt::Ref<ManagedGameObject> prefab = NewGameObject("Crate");
    index.entries = {{"props/crate", prefab->GetInstanceID()}};
    EXPECT_EQ(VezozEngine::Resources::Load(mrt::Str("props/crate")).Get(), prefab.Get());
    // The crate exists but has no Loot, so this null comes from the type and not from the path.
    EXPECT_EQ(VezozEngine::Resources::Load(mrt::Str("props/crate"), TypeOf<Loot>()).Get(), nullptr);
    ASSERT_EQ(s_LoadTypes.size(), 2u);
    // Entries are in call order: the first load named no type and was sent with the engine's
    // Object type filled in.
    EXPECT_EQ(s_LoadTypes[0], mrt::TypeOf<ManagedObject>::Get());
    EXPECT_EQ(s_LoadTypes[1], mrt::TypeOf<Loot>::Get());
}

TEST_F(ManagedResources, AssetOfABackgroundLoadIsASynchronousLoadOfTheStoredPathAndType)
{
    mrt::Ref<ManagedGameObject> prefab = NewGameObject("Barrel");
    mrt::Ref<Loot> loot = prefab->AddComponent<Loot>();
    index.entries = {{"props/barrel", prefab->GetInstanceID()}};

    mrt::Ref<VezozEngine::ResourceRequest> request = VezozEngine::Resources::LoadAsync(mrt::Str("props/barrel"), TypeOf<Loot>());
    ASSERT_TRUE(request);
    operations.push_back(request);
    ASSERT_NE(request->m_Ptr, nullptr) << "the engine's operation is behind it";
    EXPECT_EQ(request->m_Path->ToUtf8(), "props/barrel");
    EXPECT_EQ(request->m_Type.Get(), TypeOf<Loot>().Get());
    // Clears what was recorded so far, so the count below belongs to get_asset alone.
    s_LoadTypes.clear();
    // The getter runs a load of its own from the stored path and type instead of taking the
    // background operation's result, which is why one more load is recorded.
    EXPECT_EQ(request->get_asset().Get(), loot.Get()) << "read whether or not the load has finished";
    EXPECT_EQ(s_LoadTypes.size(), 1u);

    mrt::Ref<VezozEngine::ResourceRequest> untyped = VezozEngine::Resources::LoadAsync(mrt::Str("props/barrel"));
    ASSERT_TRUE(untyped);
    operations.push_back(untyped);
    EXPECT_EQ(untyped->m_Type.Get(), TypeOf<ManagedObject>().Get());
    EXPECT_EQ(untyped->get_asset().Get(), prefab.Get());

    // A request the engine did not make for a load has no type to load by.
    mrt::Ref<VezozEngine::ResourceRequest> bare = mrt::New<VezozEngine::ResourceRequest>();
    try
    {
        // A request made with New has no stored type, so null goes on to the load. The parameter
        // name in the exception is the one used by that load's own check.
        bare->get_asset();
        ADD_FAILURE() << "no exception";
    }
    catch (const mrt::ArgumentNullException::Throwable& e)
    {
        EXPECT_EQ(mrt::ToUtf8(e.Get()->GetParamName()), "systemTypeInstance");
    }
}

TEST_F(ManagedResources, LoadAllOfAnEmptyFolderIsAnEmptyArrayAndBuiltinResourcesNeedAType)
{
    mrt::Ref<ManagedGameObject> prefab = NewGameObject("Lamp");
    index.entries = {{"props/lamp", prefab->GetInstanceID()}};
    mrt::Ref<VezozEngine::Resources::ObjectArray> none = VezozEngine::Resources::LoadAll(mrt::Str("sounds"));
    ASSERT_TRUE(none) << "empty, not null";
    EXPECT_EQ(none->Length(), 0);
    // Naming the folder is enough to gather "props/lamp", and with no type given the game object
    // itself is returned.
    mrt::Ref<VezozEngine::Resources::ObjectArray> props = VezozEngine::Resources::LoadAll(mrt::Str("props"));
    ASSERT_TRUE(props);
    ASSERT_EQ(props->Length(), 1);
    EXPECT_EQ((*props)[0].Get(), prefab.Get());

    try
    {
        // The resource name is filled in, so the exception can only be about the missing type.
        VezozEngine::Resources::GetBuiltinResource(nullptr, mrt::Str("Arial.ttf"));
        ADD_FAILURE() << "no exception";
    }
    catch (const mrt::ArgumentNullException::Throwable& e)
    {
        EXPECT_EQ(mrt::ToUtf8(e.Get()->GetParamName()), "type");
    }
}

TEST_F(ManagedResources, UnloadUnusedAssetsCompletesAndFreesAnAssetOnceItsPeerIsLetGo)
{
    Object* asset = CreateObjectOfType<TextAsset>();
    // The ID is kept because the asset pointer must not be used once the object may have been
    // freed; the registry is asked by ID instead.
    const InstanceID id = asset->GetInstanceID();
    mrt::Ref<ManagedObject> peer = mrt::As<ManagedObject>(ScriptingWrapperForObject(asset));
    ASSERT_TRUE(peer);

    mrt::Ref<VezozEngine::AsyncOperation> held = VezozEngine::Resources::UnloadUnusedAssets();
    ASSERT_TRUE(held);
    operations.push_back(held);
    EXPECT_EQ(held->GetClass(), mrt::TypeOf<VezozEngine::AsyncOperation>::Get());
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    // Completing the operation does not by itself mean that deletion is over, as a separate thread
    // takes part in it. Both waits are needed before the registry is looked at.
    WaitForBatchDeleteThreadIdle();
    EXPECT_TRUE(IsDone(held));
    // The first pass runs while peer still refers to the managed wrapper, and that reference alone
    // must keep the native asset alive.
    EXPECT_NE(FindObjectInRegistry(id), nullptr) << "game code still holds it";

    // Drops the reference that kept the asset through the first pass. The second pass is otherwise
    // identical, so the different outcome comes from this line.
    peer = nullptr;
    mrt::Ref<VezozEngine::AsyncOperation> released = VezozEngine::Resources::UnloadUnusedAssets();
    ASSERT_TRUE(released);
    operations.push_back(released);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    WaitForBatchDeleteThreadIdle();
    EXPECT_TRUE(IsDone(released));
    EXPECT_EQ(FindObjectInRegistry(id), nullptr) << "nothing holds it any more";
}

}  // namespace ResourcesTestsFile
