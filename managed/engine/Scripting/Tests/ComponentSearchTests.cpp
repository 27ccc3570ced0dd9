/*
 * Small hierarchies of game objects are built and searched through the managed API, by type, by
 * interface and by class name, on the object itself, downwards, upwards and across the scene. Two
 * script classes, one of which also implements an interface, serve as the things to find. Objects
 * are made through the managed side, while parenting and persistence are set on the native objects
 * behind them. Activity is the main variable: several tests switch objects off and check which of
 * them a search still reports.
 */
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/ComponentSearch.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Transform/Transform.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace ComponentSearchTestsFile
{

using ManagedGameObject = VezozEngine::GameObject;
using ManagedObject = VezozEngine::Object;
using VezozEngine::Component;
using Strings = std::vector<std::string>;

namespace
{
    class IPingable
    {
    public:
        virtual ~IPingable() = default;
        virtual int32_t Ping() = 0;
    };

    class Health final : public VezozEngine::MonoBehaviour, public IPingable
    {
        MRT_CLASS(Health, VezozEngine::MonoBehaviour)
    public:
        int32_t Ping() override { return 1; }
        // The C++ base class alone does not tell the runtime about the interface; this entry lets
        // a search for IPingable find a Health.
        static void Bind(mrt::ClassBuilder<Health>& c) { c.Implements<IPingable>(); }
    };

    class Armor final : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(Armor, VezozEngine::MonoBehaviour)
    };

    struct Registration
    {
        Registration()
        {
            mrt::Assembly* game = mrt::Registry::Get().FindAssembly("Game.dll");
            game->Register<IPingable>("Game", "IPingable");
            game->Register<Health>("Game", "Health");
            game->Register<Armor>("Game", "Armor");
        }
    };

    template<class T>
    mrt::Ref<mrt::Type> TypeOf()
    {
        return mrt::TypeOf<T>::Get()->GetTypeObject();
    }

    class ComponentSearch : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            // Constructed once, on the first SetUp, so later tests do not register the same
            // classes again.
            static Registration s_Registration;
            EngineFixture::SetUp();
        }
        // Follows the cached pointer to the native object and dereferences it, so the game object
        // must still have its native side.
        static ::GameObject& Native(const mrt::Ref<ManagedGameObject>& go) { return *static_cast<::GameObject*>(go->GetCachedPtr()); }
        // Creates an object and hangs it under the parent through the native transforms. The
        // depth-first test counts on siblings staying in the order in which they were made.
        mrt::Ref<ManagedGameObject> Child(const char* name, const mrt::Ref<ManagedGameObject>& parent)
        {
            mrt::Ref<ManagedGameObject> go = NewGameObject(name);
            Native(go).QueryTransform()->SetParent(Native(parent).QueryTransform());
            return go;
        }
    };
}

TEST_F(ComponentSearch, GetComponentFindsEngineTypesScriptsAndInterfacesOrNull)
{
    mrt::Ref<ManagedGameObject> go = NewGameObject("A");
    mrt::Ref<Health> first = go->AddComponent<Health>();
    // A second component of the same class makes the search ambiguous, so the checks below can
    // tell the first from a later match.
    mrt::Ref<Health> second = go->AddComponent<Health>();
    EXPECT_EQ(go->GetComponent<VezozEngine::Transform>().Get(), go->get_transform().Get());
    EXPECT_EQ(go->GetComponent<Health>().Get(), first.Get()) << "two components of a class: the first in order";
    EXPECT_EQ(go->GetComponent<Armor>().Get(), nullptr);
    EXPECT_EQ(go->GetComponent(TypeOf<IPingable>()).Get(), first.Get());
    EXPECT_EQ(first->GetComponent<Health>().Get(), first.Get()) << "a component asks its game object";
    EXPECT_EQ(go->GetComponent(mrt::Str("Transform")).Get(), go->get_transform().Get());
    EXPECT_EQ(go->GetComponent(mrt::Str("Health")).Get(), first.Get());
    EXPECT_EQ(go->GetComponent(mrt::Str("Nothing")).Get(), nullptr);
    // The typed empty reference selects the overload that takes a type, as there is also one that
    // takes a name. A null type raises, whereas a type or name that is not found gives null.
    EXPECT_THROW(go->GetComponent(mrt::Ref<mrt::Type>()), mrt::ArgumentException::Throwable);
    (void)second;
}

TEST_F(ComponentSearch, TheFastPathWritesOnlyIntoTheCallersSlot)
{
    mrt::Ref<ManagedGameObject> go = NewGameObject("B");
    go->AddComponent<Armor>();
    // Two references side by side. The fast path gets the address of the second, so a write
    // landing one slot too low would change the string in the first.
    struct
    {
        mrt::Ref<mrt::Object> below;
        mrt::Ref<mrt::Object> result;
    } slots;
    slots.below = mrt::Str("untouched");
    go->GetComponentFastPath(TypeOf<Armor>(), &slots.result);
    EXPECT_TRUE(mrt::As<Armor>(slots.result));
    EXPECT_EQ(mrt::ToUtf8(mrt::As<mrt::String>(slots.below)), "untouched");
    // The slot still holds the Armor from the first call, so a null afterwards shows that a failed
    // search overwrites it.
    go->GetComponentFastPath(TypeOf<Health>(), &slots.result);
    EXPECT_FALSE(slots.result) << "nothing found clears the slot";
}

TEST_F(ComponentSearch, ChildrenSearchTestsTheStartObjectsActivityOnlyForChildren)
{
    mrt::Ref<ManagedGameObject> root = NewGameObject("Root");
    mrt::Ref<ManagedGameObject> child = Child("Child", root);
    mrt::Ref<Armor> onRoot = root->AddComponent<Armor>();
    mrt::Ref<Health> onChild = child->AddComponent<Health>();
    child->SetActive(false);
    EXPECT_EQ(root->GetComponentInChildren<Health>().Get(), nullptr) << "an inactive child is skipped";
    EXPECT_EQ(root->GetComponentInChildren<Health>(true).Get(), onChild.Get());
    // Root is now inactive as well. The child was skipped above for being inactive, but the same
    // test is not applied to the object the search starts from.
    root->SetActive(false);
    EXPECT_EQ(root->GetComponentInChildren<Armor>().Get(), onRoot.Get()) << "the inactive start object is searched";
}

TEST_F(ComponentSearch, ParentSearchSkipsAnInactiveStartObjectAndGoesOn)
{
    mrt::Ref<ManagedGameObject> root = NewGameObject("Root");
    mrt::Ref<ManagedGameObject> child = Child("Child", root);
    mrt::Ref<Armor> onRoot = root->AddComponent<Armor>();
    child->AddComponent<Armor>();
    child->SetActive(false);
    // The child has an Armor of its own, yet the one on the root is expected: the inactive child
    // is passed over and the walk goes on to its parent.
    EXPECT_EQ(child->GetComponentInParent<Armor>().Get(), onRoot.Get());
}

TEST_F(ComponentSearch, ArraysAreTypedOnRequestAndListsReuseLongEnoughArrays)
{
    mrt::Ref<ManagedGameObject> root = NewGameObject("Root");
    for (int i = 0; i < 3; ++i)
        root->AddComponent<Armor>();
    mrt::Ref<mrt::Array<mrt::Ref<Armor>>> typed = root->GetComponents<Armor>();
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->Length(), 3);
    mrt::Ref<mrt::Array<mrt::Ref<Component>>> all = root->GetComponents(TypeOf<Component>());
    ASSERT_TRUE(all);
    EXPECT_EQ(all->Length(), 4) << "the transform and three scripts";

    // Room for 8 with 3 matches to come: the array is long enough and must be kept. The version
    // rises by one for the whole fill, not once per element.
    mrt::Ref<mrt::List<mrt::Ref<Armor>>> list = mrt::New<mrt::List<mrt::Ref<Armor>>>(8);
    ASSERT_EQ(list->Capacity(), 8);
    const int32_t version = list->Version();
    root->GetComponents<Armor>(list);
    EXPECT_EQ(list->Count(), 3);
    EXPECT_EQ(list->Capacity(), 8) << "a long enough array is kept";
    EXPECT_EQ(list->Version(), version + 1);
    // Seven more make 10, which no longer fits into 8. The new capacity is 10, without the spare
    // room that growth by doubling would leave.
    for (int i = 0; i < 7; ++i)
        root->AddComponent<Armor>();
    root->GetComponents<Armor>(list);
    EXPECT_EQ(list->Count(), 10);
    EXPECT_EQ(list->Capacity(), 10) << "a short one is replaced by one of exactly the needed length";
    for (const mrt::Ref<Armor>& a : *list)
        EXPECT_TRUE(a);

    // A list without an array yet gets one of its own element type, not of Component.
    mrt::Ref<mrt::List<mrt::Ref<Armor>>> fresh = mrt::New<mrt::List<mrt::Ref<Armor>>>();
    root->GetComponents<Armor>(fresh);
    ASSERT_EQ(fresh->Count(), 10);
    // The item array sits at +16, as the serializers read it.
    const mrt::Object* items = *reinterpret_cast<mrt::Object* const*>(reinterpret_cast<const char*>(fresh.Get()) + 16);
    ASSERT_NE(items, nullptr);
    // An array of Component could hold the same ten scripts and pass the count check, so the class
    // of the array itself is compared.
    EXPECT_EQ(items->GetClass(), mrt::TypeOf<mrt::Array<mrt::Ref<Armor>>>::Get());
}

TEST_F(ComponentSearch, ChildrenArraysWalkDepthFirst)
{
    mrt::Ref<ManagedGameObject> root = NewGameObject("Root");
    // Root has the children A and C, and B sits under A. Depth first gives A, B, C; breadth first
    // would give A, C, B.
    mrt::Ref<ManagedGameObject> a = Child("A", root);
    mrt::Ref<ManagedGameObject> b = Child("B", a);
    mrt::Ref<ManagedGameObject> c = Child("C", root);
    mrt::Ref<Armor> ra = a->AddComponent<Armor>();
    mrt::Ref<Armor> rb = b->AddComponent<Armor>();
    mrt::Ref<Armor> rc = c->AddComponent<Armor>();
    mrt::Ref<mrt::Array<mrt::Ref<Armor>>> found = root->GetComponentsInChildren<Armor>();
    ASSERT_TRUE(found);
    ASSERT_EQ(found->Length(), 3);
    EXPECT_EQ((*found)[0].Get(), ra.Get());
    EXPECT_EQ((*found)[1].Get(), rb.Get());
    EXPECT_EQ((*found)[2].Get(), rc.Get());
    // Going up from B meets an Armor on B and one on A; the root has none, so two are found.
    mrt::Ref<mrt::Array<mrt::Ref<Armor>>> up = b->GetComponentsInParent<Armor>();
    ASSERT_TRUE(up);
    EXPECT_EQ(up->Length(), 2);
}

TEST_F(ComponentSearch, FindObjectsOfTypeLeavesOutInactiveAndAssetObjectsUnlessAskedForEverything)
{
    mrt::Ref<ManagedGameObject> live = NewGameObject("Live");
    mrt::Ref<ManagedGameObject> sleeping = NewGameObject("Sleeping");
    mrt::Ref<ManagedGameObject> asset = NewGameObject("Asset");
    live->AddComponent<Armor>();
    sleeping->AddComponent<Armor>();
    mrt::Ref<Armor> assetArmor = asset->AddComponent<Armor>();
    sleeping->SetActive(false);
    // Everything of an asset is persistent.
    Native(asset).SetIsPersistent(true);
    static_cast<::Object*>(assetArmor->GetCachedPtr())->SetIsPersistent(true);
    mrt::Ref<mrt::Array<mrt::Ref<ManagedObject>>> scene = ManagedObject::FindObjectsOfType(TypeOf<Armor>());
    ASSERT_TRUE(scene);
    // Of three Armors, one sits on an inactive object and one is persistent, which leaves the live
    // one.
    EXPECT_EQ(scene->Length(), 1);
    // With 2 as its second argument the native search leaves nothing out and returns all three.
    ScriptingArrayPtr everything = FindAllObjectsOfType(TypeOf<Armor>().Get(), 2);
    ASSERT_TRUE(everything);
    EXPECT_EQ(ScriptingArrayLength(everything.Get()), 3);
    // The persistent marks are taken back, so the objects reach the teardown in the state they
    // were created in.
    Native(asset).SetIsPersistent(false);
    static_cast<::Object*>(assetArmor->GetCachedPtr())->SetIsPersistent(false);
    // A null type gives a null array and a log entry instead of an exception.
    EXPECT_FALSE(FindAllObjectsOfType(nullptr, 1));
    EXPECT_TRUE(Logged("FindAllObjectsOfType: Invalid Type"));
}

TEST_F(ComponentSearch, GameObjectMembers)
{
    mrt::Ref<ManagedGameObject> unnamed = ManagedGameObject::New();
    // This object was not made by the fixture's NewGameObject, so its id is recorded by hand.
    created.push_back(unnamed->GetInstanceID());
    EXPECT_EQ(mrt::ToUtf8(unnamed->get_name()), "New Game Object");
    EXPECT_EQ(Native(unnamed).GetComponentCount(), 1u);
    EXPECT_TRUE(mrt::As<VezozEngine::Transform>(unnamed->get_transform()));
    EXPECT_EQ(unnamed->get_gameObject().Get(), unnamed.Get());

    mrt::Ref<ManagedGameObject> go = NewGameObject("G");
    go->set_layer(5);
    // Both 32 and -1 lie just outside the range of 0 to 31. They are refused with a log entry and
    // the layer stays at 5.
    go->set_layer(32);
    go->set_layer(-1);
    EXPECT_EQ(go->get_layer(), 5);
    EXPECT_TRUE(Logged("A game object can only be in one layer. The layer needs to be in the range [0...31]"));
    EXPECT_FALSE(go->CompareTag(mrt::Str("")));
    EXPECT_TRUE(Logged("Tag: tag name is null or empty."));
    go->SetActive(false);
    EXPECT_FALSE(go->get_activeSelf());
    EXPECT_FALSE(go->get_activeInHierarchy());
    EXPECT_EQ(ManagedGameObject::Find(mrt::Str("G")).Get(), nullptr) << "only active objects are found";
    go->SetActive(true);
    EXPECT_EQ(ManagedGameObject::Find(mrt::Str("G")).Get(), go.Get());

    // Binds the engine function by its full managed name and calls it directly: a transform is no
    // script, an Armor is.
    mrt::InternalCall<bool(mrt::Object*)> isScript("VezozEngine.MonoBehaviour::IsObjectMonoBehaviour(VezozEngine.Object)");
    EXPECT_FALSE(isScript(go->get_transform().Get()));
    EXPECT_TRUE(isScript(go->AddComponent<Armor>().Get()));
}

TEST_F(ComponentSearch, TheConstructorWithComponentTypesAddsThemInOrderAndRaisesForANullArray)
{
    auto types = mrt::Array<mrt::Ref<mrt::Type>>::New(2);
    (*types)[0] = TypeOf<Armor>();
    (*types)[1] = TypeOf<Health>();
    mrt::Ref<ManagedGameObject> go = ManagedGameObject::New(mrt::Str("Made"), types);
    created.push_back(go->GetInstanceID());
    // The transform that comes with a game object plus the two requested scripts.
    EXPECT_EQ(Native(go).GetComponentCount(), 3u);
    EXPECT_TRUE(go->GetComponent<Health>());
    // The exception comes after the native object was made, and no reference to it is returned. It
    // has to be looked up by name so that its id can still be recorded.
    EXPECT_THROW(ManagedGameObject::New(mrt::Str("NullArray"), nullptr), mrt::NullReferenceException::Throwable);
    mrt::Ref<ManagedGameObject> made = ManagedGameObject::Find(mrt::Str("NullArray"));
    ASSERT_TRUE(made) << "the game object exists before the array is read";
    created.push_back(made->GetInstanceID());
}

}  // namespace ComponentSearchTestsFile
