/*
 * Checks the typed forms of component lookup, adding, finding, loading, array conversion and
 * attribute lookup against small classes registered in Game.dll. The fixture registers those
 * classes once, then lends the engine a resource index that a test can fill with its own entries.
 * The tests compare object identity as well as counts, so both the choice and the order of results
 * matter. They also separate the outcomes a caller must tell apart: null, an empty array and an
 * exception.
 */
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/ScriptingResources.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Transform/Transform.h"
#include "managed/engine/Scripting/AttributeHelperEngine.h"
#include "managed/engine/Scripting/Resources.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace GenericAccessTestsFile
{

using ManagedGameObject = VezozEngine::GameObject;
using ManagedObject = VezozEngine::Object;
using VezozEngine::Component;
using VezozEngine::Resources;

namespace
{
    class Shield final : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(Shield, VezozEngine::MonoBehaviour)
    };

    class Sword final : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(Sword, VezozEngine::MonoBehaviour)
    };

    // Named as an engine component: the engine adds its own Transform for it,
    // whose peer is no Impostor.
    class Impostor final : public Component
    {
        MRT_CLASS(Impostor, Component)
    };

    // The value tells the two copies on Marked apart, so a test can see which one a lookup
    // returned.
    class Tagged : public mrt::Attribute
    {
        MRT_CLASS(Tagged, mrt::Attribute)
    public:
        explicit Tagged(int32_t v = 0) : value(v) {}
        int32_t value;
    };
    class Other final : public mrt::Attribute
    {
        MRT_CLASS(Other, mrt::Attribute)
    };
    class Marked : public mrt::Object
    {
        MRT_CLASS(Marked, mrt::Object)
    public:
        static void Bind(mrt::ClassBuilder<Marked>& c)
        {
            // Other is listed first, so a lookup for Tagged has to pass over an attribute of
            // another class. The two Tagged entries then show which of several matches wins.
            c.Attr<Other>();
            c.Attr<Tagged>(1);
            c.Attr<Tagged>(2);
        }
    };
    // Declares no attributes itself, so whatever a lookup finds here comes from Marked.
    class MarkedChild final : public Marked
    {
        MRT_CLASS(MarkedChild, Marked)
    };
    class Plain final : public mrt::Object
    {
        MRT_CLASS(Plain, mrt::Object)
    };

    struct Registration
    {
        Registration()
        {
            mrt::Assembly* game = mrt::Registry::Get().FindAssembly("Game.dll");
            game->Register<Shield>("Game", "Shield");
            game->Register<Sword>("Game", "Sword");
            // The one class registered under a name other than its own; the AddComponent test
            // depends on the mismatch.
            game->Register<Impostor>("Game", "Transform");
            game->Register<Tagged>("Game", "Tagged");
            game->Register<Other>("Game", "Other");
            game->Register<Marked>("Game", "Marked");
            game->Register<MarkedChild>("Game", "MarkedChild");
            game->Register<Plain>("Game", "Plain");
        }
    };

    // Empty until a test assigns entries. GetEntry does no range check, so the index has to stay
    // below GetEntryCount.
    class NoResources final : public IScriptingResourceIndex
    {
    public:
        size_t GetEntryCount() const override { return entries.size(); }
        ScriptingResourceEntry GetEntry(size_t i) const override { return entries[i]; }
        std::vector<ScriptingResourceEntry> entries;
    };

    // Gives the managed type object, which the untyped AddComponent and the attribute lookup take
    // as their argument.
    template<class T>
    mrt::Ref<mrt::Type> TypeOf()
    {
        return mrt::TypeOf<T>::Get()->GetTypeObject();
    }

    class GenericAccess : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            // A function-local static, so the classes are registered once for the program and not
            // again for each test. It runs before the base set-up, so they already exist when the
            // script manager first wakes.
            static Registration s_Registration;
            EngineFixture::SetUp();
            SetScriptingResourceIndex(&index);
        }
        void TearDown() override
        {
            // The index is a member of this fixture, so the engine has to let go of it before the
            // fixture is deleted.
            SetScriptingResourceIndex(nullptr);
            EngineFixture::TearDown();
        }
        // Needs a live object, because the cached pointer is dereferenced without a check.
        static ::GameObject& Native(const mrt::Ref<ManagedGameObject>& go) { return *static_cast<::GameObject*>(go->GetCachedPtr()); }
        mrt::Ref<ManagedGameObject> Child(const char* name, const mrt::Ref<ManagedGameObject>& parent)
        {
            mrt::Ref<ManagedGameObject> go = NewGameObject(name);
            // The parent is set on the native transforms, so both objects need one; an object from
            // Bare would not do.
            Native(go).QueryTransform()->SetParent(Native(parent).QueryTransform());
            return go;
        }
        // A game object without any component, not even a transform.
        mrt::Ref<ManagedGameObject> Bare(const char* name)
        {
            ::GameObject* native = CreateGameObject(name, true, 0, nullptr);
            // NewGameObject isn't used here, so the id is recorded by hand for TearDown to destroy
            // the object.
            created.push_back(native->GetInstanceID());
            return mrt::Cast<ManagedGameObject>(ScriptingWrapperForObject(native));
        }
        NoResources index;
    };
}

TEST_F(GenericAccess, GetComponentIsNullWithoutOneAndThrowsOnANullOrDestroyedReceiver)
{
    mrt::Ref<ManagedGameObject> go = NewGameObject("Knight");
    mrt::Ref<Shield> shield = go->AddComponent<Shield>();
    EXPECT_EQ(go->GetComponent<Sword>().Get(), nullptr);
    EXPECT_EQ(shield->GetComponent<Sword>().Get(), nullptr);
    EXPECT_EQ(shield->GetComponent<Shield>().Get(), shield.Get());

    // A call through a null reference raises the managed exception.
    mrt::Ref<ManagedGameObject> none;
    EXPECT_THROW(none->GetComponent<Shield>(), mrt::NullReferenceException::Throwable);

    // The reference still keeps the managed object after the native one is destroyed. Single and
    // array lookups both have to raise then, not return null or an empty array.
    DestroyNow(shield);
    EXPECT_THROW(shield->GetComponent<Shield>(), mrt::NullReferenceException::Throwable) << "destroyed component";
    EXPECT_THROW(shield->GetComponents<Shield>(), mrt::NullReferenceException::Throwable);
    DestroyNow(go);
    EXPECT_THROW(go->GetComponent<Shield>(), mrt::NullReferenceException::Throwable) << "destroyed game object";
    EXPECT_THROW(go->GetComponents<Shield>(), mrt::NullReferenceException::Throwable);
}

TEST_F(GenericAccess, AddComponentOfAResultOfAnotherClassIsNullNotACastError)
{
    // Starts from objects without a transform, because the component the engine adds in this test
    // is a Transform.
    mrt::Ref<ManagedGameObject> first = Bare("First");
    mrt::Ref<Component> added = first->AddComponent(TypeOf<Impostor>());
    ASSERT_TRUE(mrt::As<VezozEngine::Transform>(added)) << "the engine adds a component of its own class";

    mrt::Ref<ManagedGameObject> second = Bare("Second");
    // The same add through the typed form: the engine's Transform is no Impostor, so the caller
    // gets null, although the component is now on the object.
    EXPECT_EQ(second->AddComponent<Impostor>().Get(), nullptr);
    EXPECT_TRUE(second->GetComponent<VezozEngine::Transform>()) << "the component was still added";
    EXPECT_TRUE(second->AddComponent<Sword>());
}

// The tree is Root, then Awake, then Asleep, with a Shield on each and a Sword on Awake. Only
// Asleep is inactive, so each search shows whether it skips inactive objects.
TEST_F(GenericAccess, ComponentArrayAndListFormsSearchTheGameObject)
{
    mrt::Ref<ManagedGameObject> root = NewGameObject("Root");
    mrt::Ref<ManagedGameObject> awake = Child("Awake", root);
    mrt::Ref<ManagedGameObject> asleep = Child("Asleep", awake);
    mrt::Ref<Shield> onRoot = root->AddComponent<Shield>();
    mrt::Ref<Shield> onAwake = awake->AddComponent<Shield>();
    mrt::Ref<Shield> onAsleep = asleep->AddComponent<Shield>();
    asleep->SetActive(false);
    mrt::Ref<Sword> sword = awake->AddComponent<Sword>();

    // Asked through the Sword, the search still covers the whole game object, and it doesn't reach
    // the Shields of the parent or child.
    auto own = sword->GetComponents<Shield>();
    ASSERT_TRUE(own);
    ASSERT_EQ(own->Length(), 1);
    EXPECT_EQ((*own)[0].Get(), onAwake.Get());

    struct Case
    {
        const char* what;
        mrt::Ref<mrt::Array<mrt::Ref<Shield>>> found;
        std::vector<Shield*> expected;
    };
    // Children are listed from the start object downwards and parents from the start object
    // upwards. Both include the start object itself.
    const Case cases[] = {
        {"children", onRoot->GetComponentsInChildren<Shield>(), {onRoot.Get(), onAwake.Get()}},
        {"children with inactive", onRoot->GetComponentsInChildren<Shield>(true), {onRoot.Get(), onAwake.Get(), onAsleep.Get()}},
        {"parents", sword->GetComponentsInParent<Shield>(), {onAwake.Get(), onRoot.Get()}},
        {"parents from inactive", onAsleep->GetComponentsInParent<Shield>(true), {onAsleep.Get(), onAwake.Get(), onRoot.Get()}},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(c.found) << c.what;
        std::vector<Shield*> got;
        for (const mrt::Ref<Shield>& s : *c.found)
            got.push_back(s.Get());
        EXPECT_EQ(got, c.expected) << c.what;
    }

    // One list is used for three searches. The counts are 2, 3 and 2; appending would have given
    // 2, 5 and 7.
    auto list = mrt::New<mrt::List<mrt::Ref<Shield>>>();
    onRoot->GetComponentsInChildren<Shield>(list);
    EXPECT_EQ(list->Count(), 2);
    onRoot->GetComponentsInChildren<Shield>(true, list);
    EXPECT_EQ(list->Count(), 3) << "the list is refilled, not appended to";
    onAsleep->GetComponentsInParent<Shield>(false, list);
    EXPECT_EQ(list->Count(), 2) << "an inactive start object is left out";
    EXPECT_EQ(onAwake->GetComponentInChildren<Shield>().Get(), onAwake.Get());
    // Asleep has no Sword, so the search goes up to its parent and finds the one there.
    EXPECT_EQ(onAsleep->GetComponentInParent<Sword>().Get(), sword.Get());
}

TEST_F(GenericAccess, ConvertObjectsKeepsNullEmptyAndOrderAndRefusesAnotherClass)
{
    EXPECT_EQ(Resources::ConvertObjects<Shield>(nullptr).Get(), nullptr);
    auto empty = Resources::ConvertObjects<Shield>(Resources::ObjectArray::New(0));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->Length(), 0);

    mrt::Ref<ManagedGameObject> go = NewGameObject("Rack");
    mrt::Ref<Shield> a = go->AddComponent<Shield>();
    mrt::Ref<Shield> b = go->AddComponent<Shield>();
    // The order is b, null, a, the reverse of how the components were added, so a result that was
    // sorted or had its nulls dropped would show.
    auto raw = Resources::ObjectArray::New(3);
    (*raw)[0] = b;
    (*raw)[1] = nullptr;
    (*raw)[2] = a;
    auto typed = Resources::ConvertObjects<Shield>(raw);
    ASSERT_TRUE(typed);
    ASSERT_EQ(typed->Length(), 3);
    EXPECT_EQ((*typed)[0].Get(), b.Get());
    EXPECT_EQ((*typed)[1].Get(), nullptr);
    EXPECT_EQ((*typed)[2].Get(), a.Get());

    (*raw)[1] = go->AddComponent<Sword>();
    // One Sword among the Shields fails the whole conversion. The exception comes before the
    // assignment, so partial stays null.
    mrt::Ref<mrt::Array<mrt::Ref<Shield>>> partial;
    EXPECT_THROW(partial = Resources::ConvertObjects<Shield>(raw), mrt::InvalidCastException::Throwable);
    EXPECT_FALSE(partial);
}

TEST_F(GenericAccess, TypedFindsAndLoadsGiveArraysOfTheirType)
{
    mrt::Ref<ManagedGameObject> live = NewGameObject("Live");
    mrt::Ref<ManagedGameObject> asleep = NewGameObject("Asleep");
    mrt::Ref<Shield> shown = live->AddComponent<Shield>();
    asleep->AddComponent<Shield>();
    asleep->SetActive(false);

    // The scene search leaves out the Shield on the inactive object and finds one; the search over
    // all objects below finds two.
    auto scene = ManagedObject::FindObjectsOfType<Shield>();
    ASSERT_TRUE(scene);
    ASSERT_EQ(scene->Length(), 1);
    EXPECT_EQ((*scene)[0].Get(), shown.Get());
    auto all = Resources::FindObjectsOfTypeAll<Shield>();
    ASSERT_TRUE(all);
    EXPECT_EQ(all->Length(), 2) << "inactive objects too";
    auto none = ManagedObject::FindObjectsOfType<Sword>();
    ASSERT_TRUE(none);
    EXPECT_EQ(none->Length(), 0);

    auto missing = Resources::LoadAll<Shield>(mrt::Str("nothing/here"));
    ASSERT_TRUE(missing) << "a path without resources gives an empty array, not null";
    EXPECT_EQ(missing->Length(), 0);
    // The entries name game objects, yet a load for Shield returns their components, the inactive
    // object's included. The path "gear" matches both entries as a folder.
    index.entries = {{"gear/live", live->GetInstanceID()}, {"gear/asleep", asleep->GetInstanceID()}};
    auto gear = Resources::LoadAll<Shield>(mrt::Str("gear"));
    ASSERT_TRUE(gear);
    EXPECT_EQ(gear->Length(), 2);
    auto objects = Resources::LoadAll<ManagedGameObject>(mrt::Str("gear"));
    ASSERT_TRUE(objects);
    ASSERT_EQ(objects->Length(), 2);
    EXPECT_TRUE((*objects)[0]);
}

TEST_F(GenericAccess, CustomAttributeOfTypeIsTheFirstListedIncludingInheritedOnes)
{
    using VezozEngine::AttributeHelperEngine;
    mrt::Ref<Tagged> own = AttributeHelperEngine::GetCustomAttributeOfType<Tagged>(TypeOf<Marked>());
    ASSERT_TRUE(own);
    EXPECT_EQ(own->value, 1) << "two matching attributes: the first listed";
    // The child type gives 1 as well, so the first-listed rule also holds for inherited
    // attributes.
    mrt::Ref<Tagged> inherited = AttributeHelperEngine::GetCustomAttributeOfType<Tagged>(TypeOf<MarkedChild>());
    ASSERT_TRUE(inherited);
    EXPECT_EQ(inherited->value, 1);
    // No matching attribute gives null, while a null type raises.
    EXPECT_FALSE(AttributeHelperEngine::GetCustomAttributeOfType<Tagged>(TypeOf<Plain>()));
    EXPECT_THROW(AttributeHelperEngine::GetCustomAttributeOfType<Tagged>(nullptr), mrt::NullReferenceException::Throwable);
}

}  // namespace GenericAccessTestsFile
