#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/ScriptingResources.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"

using ManagedGameObject = VezozEngine::GameObject;
using ManagedObject = VezozEngine::Object;

namespace
{
    class Loot final : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(Loot, VezozEngine::MonoBehaviour)
    };

    struct Registration
    {
        Registration() { mrt::Registry::Get().FindAssembly("Game.dll")->Register<Loot>("Game", "Loot"); }
    };

    class FakeIndex final : public IScriptingResourceIndex
    {
    public:
        size_t GetEntryCount() const override { return entries.size(); }
        ScriptingResourceEntry GetEntry(size_t i) const override { return entries[i]; }
        std::vector<ScriptingResourceEntry> entries;
    };

    template<class T>
    mrt::Ref<mrt::Type> TypeOf()
    {
        return mrt::TypeOf<T>::Get()->GetTypeObject();
    }

    // Calls the bindings as a managed Resources class would.
    const mrt::InternalCall<mrt::Ref<mrt::Object>(mrt::String*, mrt::Object*)> s_Load("VezozEngine.Resources::Load(System.String,System.Type)");
    const mrt::InternalCall<mrt::Ref<mrt::ArrayBase>(mrt::String*, mrt::Object*)> s_LoadAll(
        "VezozEngine.Resources::LoadAll(System.String,System.Type)");

    class Resources : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            static Registration s_Registration;
            EngineFixture::SetUp();
            SetScriptingResourceIndex(&index);
        }
        void TearDown() override
        {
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
    const Case cases[] = {
        {"items/sword", "Items/", true},      {"items", "ITEMS/", true},       {"itemsextra/axe", "items/", false},
        {"items/sword", "items/sword", true}, {"items/sword", "", true},       {"items", "items/sword", false},
        {"items/sword/", "items/sword", true}, {"a/b", "a.b", true}, {"weapons/bow", "items", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResourcePathMatchesFolder(c.entry, c.requested), c.matches) << c.entry << " / " << c.requested;
    EXPECT_TRUE(ResourcePathMatchesFolder("a/b", NormalizeResourcePath("a\\b"))) << "back slashes become slashes first";
}

TEST_F(Resources, LoadReturnsTheObjectOrTheComponentOfAPrefabRoot)
{
    mrt::Ref<ManagedGameObject> prefab = NewGameObject("Chest");
    mrt::Ref<Loot> loot = prefab->AddComponent<Loot>();
    index.entries = {{"props/chest", prefab->GetInstanceID()}};
    EXPECT_EQ(s_Load(mrt::Str("Props\\Chest").Get(), TypeOf<ManagedGameObject>().Get()).Get(), prefab.Get());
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
    index.entries = {{"items/a", a->GetInstanceID()}, {"items/b", b->GetInstanceID()}, {"itemsx/a", a->GetInstanceID()}};
    mrt::Ref<mrt::ArrayBase> all = s_LoadAll(mrt::Str("Items/").Get(), TypeOf<ManagedGameObject>().Get());
    ASSERT_TRUE(all);
    EXPECT_EQ(all->Length(), 2);
    mrt::Ref<mrt::ArrayBase> loot = s_LoadAll(mrt::Str("items").Get(), TypeOf<Loot>().Get());
    ASSERT_TRUE(loot);
    EXPECT_EQ(loot->Length(), 1) << "a game object adds its component of the type";
    try
    {
        s_LoadAll(nullptr, nullptr);
        ADD_FAILURE() << "no exception";
    }
    catch (const mrt::ArgumentNullException::Throwable& e)
    {
        EXPECT_EQ(mrt::ToUtf8(e.Get()->GetParamName()), "path");
    }
}
