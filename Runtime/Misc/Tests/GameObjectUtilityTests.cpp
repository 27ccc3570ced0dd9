/*
 * Tests adding, removing and destroying components and game objects, and the texts written when
 * that is refused. Small component classes get their requirements and conflicts at engine start;
 * the fixture supplies a host object, records log messages and frees what a test created. One hook
 * runs while a component is being destroyed, which lets a test call back into destruction. A
 * second fixture replaces the scripting side with maps keyed by instance id, so script rules can
 * be tested without real scripts. Refused additions report through an error string, refused
 * destructions through the log.
 */
#include "Runtime/Misc/GameObjectUtility.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/IAssetBundle.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/ComponentRequirements.h"
#include "Runtime/Misc/DestroyBatch.h"
#include "Runtime/Misc/ScriptComponentHooks.h"
#include "Runtime/Scripting/ScriptingLookup.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/serialize/PersistentManager.h"
#include "testing/EngineTestEnvironment.h"
#include "testing/TestClasses.h"

// This file's own names: its test program compiles as one unit.
namespace GameObjectUtilityTestsFile
{

namespace
{
    // Called from WillDestroyComponent of the classes made by the macro below. While it is empty,
    // destruction runs without interference.
    std::function<void(Vezoz::Component&)> s_OnWillDestroy;
}

// Abstract is a flag in the type record; the C++ class itself can still be constructed, so the
// refusal to create an abstract component has to come from the rules and not from the language.
#define UTILITY_TEST_COMPONENT(ClassName, BaseName, Abstract, ID)                              \
    class ClassName : public BaseName                                                           \
    {                                                                                           \
        DECLARE_RUNTIME_TYPE(ClassName, BaseName)                                               \
    public:                                                                                     \
        explicit ClassName(MemLabelId label) : BaseName(label) {}                               \
        void WillDestroyComponent() override                                                    \
        {                                                                                       \
            if (s_OnWillDestroy)                                                                \
                s_OnWillDestroy(*this);                                                         \
        }                                                                                       \
    };                                                                                          \
    RUNTIME_TYPE_RECORD(ClassName, &BaseName::s_TypeRecord, #ClassName, "", ID, Abstract, kRuntimeTypeNotSealed);

// The classes have no behaviour of their own. What sets them apart is the set of rules declared in
// RegisterComponentRequirements.
UTILITY_TEST_COMPONENT(UtilA, Vezoz::Component, kRuntimeTypeConcrete, 920001)
UTILITY_TEST_COMPONENT(UtilB, Vezoz::Component, kRuntimeTypeConcrete, 920002)
UTILITY_TEST_COMPONENT(UtilC, Vezoz::Component, kRuntimeTypeConcrete, 920003)
UTILITY_TEST_COMPONENT(UtilAbstract, Vezoz::Component, kRuntimeTypeAbstract, 920004)
UTILITY_TEST_COMPONENT(UtilConcrete1, UtilAbstract, kRuntimeTypeConcrete, 920005)
UTILITY_TEST_COMPONENT(UtilConcrete2, UtilAbstract, kRuntimeTypeConcrete, 920006)
UTILITY_TEST_COMPONENT(UtilNeedsAbstract, Vezoz::Component, kRuntimeTypeConcrete, 920007)
UTILITY_TEST_COMPONENT(UtilMulti, Vezoz::Component, kRuntimeTypeConcrete, 920008)
UTILITY_TEST_COMPONENT(UtilNeedsMulti, Vezoz::Component, kRuntimeTypeConcrete, 920009)
UTILITY_TEST_COMPONENT(UtilX, Vezoz::Component, kRuntimeTypeConcrete, 920010)
UTILITY_TEST_COMPONENT(UtilY, Vezoz::Component, kRuntimeTypeConcrete, 920011)
UTILITY_TEST_COMPONENT(UtilNeedsXY, Vezoz::Component, kRuntimeTypeConcrete, 920012)
UTILITY_TEST_COMPONENT(UtilScript, Vezoz::Component, kRuntimeTypeConcrete, 920013)
UTILITY_TEST_COMPONENT(UtilNeedsScript, Vezoz::Component, kRuntimeTypeConcrete, 920014)

class UtilBundle : public NamedObject
{
    // A named object that is not a component. It plays the asset bundle in one test and an
    // ordinary asset without a game object in others.
    DECLARE_RUNTIME_TYPE(UtilBundle, NamedObject)
public:
    explicit UtilBundle(MemLabelId label) : NamedObject(label) {}
};
RUNTIME_TYPE_RECORD(UtilBundle, &NamedObject::s_TypeRecord, "UtilBundle", "", 920015, kRuntimeTypeConcrete, kRuntimeTypeNotSealed);

namespace
{
    template<class T>
    void Register()
    {
        // An abstract type is registered without a producer. Both branches are still compiled, so
        // even an abstract test class needs the constructor that takes a memory label.
        RegisterTypeWithModule(T::s_TypeRecord, "Core", T::s_TypeRecord.isAbstract ? nullptr : ProduceHelper<T>);
    }

    void RegisterGameObjectUtilityTestTypes()
    {
        Register<UtilA>();
        Register<UtilB>();
        Register<UtilC>();
        Register<UtilAbstract>();
        Register<UtilConcrete1>();
        Register<UtilConcrete2>();
        Register<UtilNeedsAbstract>();
        Register<UtilMulti>();
        Register<UtilNeedsMulti>();
        Register<UtilX>();
        Register<UtilY>();
        Register<UtilNeedsXY>();
        Register<UtilScript>();
        Register<UtilNeedsScript>();
        Register<UtilBundle>();
    }

    void RegisterComponentRequirements()
    {
        // The first class of a pair needs the second. UtilC needs UtilB, which needs UtilA, so one
        // added UtilC brings two more components.
        RegisterRequiredComponent(UtilC::GetTypeStatic(), UtilB::GetTypeStatic());
        RegisterRequiredComponent(UtilB::GetTypeStatic(), UtilA::GetTypeStatic());
        // The needed class is abstract and cannot be created on the user's behalf, so adding
        // UtilNeedsAbstract fails until a derived component is there.
        RegisterRequiredComponent(UtilNeedsAbstract::GetTypeStatic(), UtilAbstract::GetTypeStatic());
        RegisterRequiredComponent(UtilNeedsMulti::GetTypeStatic(), UtilMulti::GetTypeStatic());
        // UtilNeedsXY needs both UtilX and UtilY, which are declared as conflicting just below.
        // Its requirements can therefore never be met.
        RegisterRequiredComponent(UtilNeedsXY::GetTypeStatic(), UtilX::GetTypeStatic());
        RegisterRequiredComponent(UtilNeedsXY::GetTypeStatic(), UtilY::GetTypeStatic());
        RegisterConflictingComponents(UtilX::GetTypeStatic(), UtilY::GetTypeStatic());
        // UtilMulti and UtilScript may occur several times; for the other classes a second one on
        // the same object is refused.
        RegisterAllowsMultipleComponents(UtilMulti::GetTypeStatic());
        RegisterAllowsMultipleComponents(UtilScript::GetTypeStatic());
        RegisterRequiredComponent(UtilNeedsScript::GetTypeStatic(), UtilScript::GetTypeStatic());
    }

    void FillOptions(EngineStartOptions& options) { options.registerNativeTypes.push_back(&RegisterGameObjectUtilityTestTypes); }
    // Types travel in the start options, while the rules between them are handed over as a
    // callback of their own.
    const EngineTestSetup s_Setup(&FillOptions, &RegisterComponentRequirements);

    struct LoggedError
    {
        std::string message;
        int32_t instanceID;
    };
    // Takes in messages of every log type, so a stray warning also shows up in the checks for an
    // empty list. A null message becomes an empty string, because a std::string must not be built
    // from a null pointer.
    void Capture(void* userData, const LogEntry& entry, LogType, bool)
    {
        static_cast<std::vector<LoggedError>*>(userData)->push_back(
            LoggedError{entry.message ? entry.message : "", entry.instanceID});
    }

    class GameObjectUtilityTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Registered before the host is made, so a message during its creation would be seen
            // as well. The list's address is the user data, and TearDown passes the same pair to
            // unregister.
            RegisterLogCallback(Capture, &errors);
            host = NewObject("Host");
        }
        void TearDown() override
        {
            // Must come before the objects are destroyed: a test's hook may refer to local
            // variables of a test body that has already ended, and destroying the host would call
            // it.
            s_OnWillDestroy = nullptr;
            // The cleanup below is not part of a test, so its messages are no longer recorded.
            UnregisterLogCallback(Capture, &errors);
            // Ids, not pointers: destroying a parent frees its children.
            for (InstanceID id : owned)
                if (Object* gameObject = FindObjectInRegistry(id))
                    DestroyObjectUnchecked(gameObject);
        }
        // Objects made here are freed by TearDown. A test may destroy them earlier, since an id
        // that is no longer in the registry is skipped.
        GameObject* NewObject(const char* name, bool withTransform = true)
        {
            GameObject* gameObject =
                withTransform ? CreateGameObjectWithComponents(name, "Transform", nullptr) : CreateGameObjectWithComponents(name, nullptr);
            owned.push_back(gameObject->GetInstanceID());
            return gameObject;
        }
        // Lists the components by index, which shows the order in which they were added.
        std::vector<std::string> ComponentNames(GameObject& gameObject)
        {
            std::vector<std::string> names;
            for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
                names.push_back(gameObject.GetComponentAtIndex(i)->GetTypeRecord()->GetName());
            return names;
        }
        std::vector<std::string> Messages() const
        {
            std::vector<std::string> out;
            for (const LoggedError& e : errors)
                out.push_back(e.message);
            return out;
        }

        std::vector<LoggedError> errors;
        std::vector<InstanceID> owned;
        GameObject* host = nullptr;
    };
}

TEST_F(GameObjectUtilityTest, RequiredComponentsAreAddedFirstDepthFirst)
{
    core::string error;
    Vezoz::Component* c = AddComponent(*host, UtilC::GetTypeStatic(), nullptr, &error);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->Is<UtilC>());
    EXPECT_EQ(error, "");
    // UtilC asks for UtilB, which asks for UtilA. The deepest need is met first, so a component
    // finds what it depends on already present when it is added.
    EXPECT_EQ(ComponentNames(*host), (std::vector<std::string>{"Transform", "UtilA", "UtilB", "UtilC"}));
    EXPECT_EQ(c->GetGameObjectPtr(), host);
}

TEST_F(GameObjectUtilityTest, AddRefusalsWriteTheirTextAndAddNothing)
{
    // Sets up the refusals below: UtilA blocks a second UtilA, UtilX blocks UtilY, and UtilMulti
    // shows later that a repeat can be allowed.
    AddComponent(*host, UtilA::GetTypeStatic(), nullptr, nullptr);
    AddComponent(*host, UtilX::GetTypeStatic(), nullptr, nullptr);
    AddComponent(*host, UtilMulti::GetTypeStatic(), nullptr, nullptr);
    const size_t before = host->GetComponentCount();
    // Covers, in order, a duplicate, a conflict, an abstract class, a class that is no component,
    // and a need for an abstract class. The last text offers the concrete classes derived from it.
    struct Case
    {
        const RuntimeTypeRecord* type;
        const char* message;
    } cases[] = {
        {UtilA::GetTypeStatic(),
         "Can't add component 'UtilA' to Host because such a component is already added to the game object!"},
        {UtilY::GetTypeStatic(),
         "Can't add component 'UtilY' to Host because it conflicts with the existing 'UtilX' derived component!"},
        {UtilAbstract::GetTypeStatic(),
         "Cannot add component of type 'UtilAbstract' because it is abstract. Add component of type that is derived from 'UtilAbstract' instead."},
        {GameObject::GetTypeStatic(), "Can't add component because 'GameObject' is not derived from Component."},
        {UtilNeedsAbstract::GetTypeStatic(),
         "Adding component failed. Add required component of type 'UtilConcrete1' or 'UtilConcrete2' to the game object 'Host' first."},
    };
    for (const Case& c : cases)
    {
        core::string error;
        EXPECT_EQ(AddComponent(*host, c.type, nullptr, &error), nullptr) << c.type->GetName();
        EXPECT_EQ(error, c.message);
        // The same refusal without an error string: the text is optional, the result is not.
        EXPECT_EQ(AddComponent(*host, c.type, nullptr, nullptr), nullptr);
    }
    // Five cases, each tried twice, have left the component count as it was.
    EXPECT_EQ(host->GetComponentCount(), before);
    EXPECT_NE(AddComponent(*host, UtilMulti::GetTypeStatic(), nullptr, nullptr), nullptr);

    GameObject* other = NewObject("Other");
    core::string error;
    // UtilX is the first need and would be fine alone; UtilY then conflicts with it. The text
    // lacks the word "existing", because UtilX is not on the object but just planned.
    EXPECT_EQ(AddComponent(*other, UtilNeedsXY::GetTypeStatic(), nullptr, &error), nullptr);
    EXPECT_EQ(error, "Can't add component 'UtilY' to Other because it conflicts with the 'UtilX' derived component!");
    // The check covers the whole set before anything is added, so no UtilX is left behind by the
    // failed call.
    EXPECT_EQ(ComponentNames(*other), (std::vector<std::string>{"Transform"}));
    // The unchecked variant skips the rules above but still refuses a second Transform.
    EXPECT_EQ(AddComponentUnchecked(*other, Transform::GetTypeStatic(), nullptr, nullptr, &error), nullptr);
    EXPECT_EQ(error, "Can't add a Transform component because one is already added.");
    // Refused additions speak through the error string alone; none of them, with or without a
    // string, wrote to the log.
    EXPECT_TRUE(errors.empty());
}

TEST_F(GameObjectUtilityTest, AddByNameDropsTheEnginePrefixAndNamesUnknownClasses)
{
    core::string error;
    // The prefix is cut off before the class is looked up, which is why the error for an unknown
    // class below names it without the prefix.
    EXPECT_NE(AddComponentByName(*host, "VezozEngine.UtilA", &error), nullptr);
    EXPECT_EQ(AddComponentByName(*host, "VezozEngine.NoSuchThing", &error), nullptr);
    EXPECT_EQ(error, "Can't add component because class 'NoSuchThing' doesn't exist!");
    // The class exists, so the name is found and the refusal is the one about not being a
    // component.
    EXPECT_EQ(AddComponentByName(*host, "GameObject", &error), nullptr);
    EXPECT_EQ(error, "Can't add component because 'GameObject' is not derived from Component.");
}

TEST_F(GameObjectUtilityTest, RemovingARequiredComponentIsRefusedUnlessAnotherOfItsKindRemains)
{
    // Adding UtilB also brings the UtilA that it needs, and that UtilA is the one the test tries
    // to remove.
    AddComponent(*host, UtilB::GetTypeStatic(), nullptr, nullptr);
    Vezoz::Component* a = host->QueryComponent<UtilA>();
    core::string error;
    EXPECT_FALSE(CanRemoveComponent(*a, &error));
    EXPECT_EQ(error, "Can't remove UtilA because UtilB depends on it");
    // Goes through the same check, but here the text ends up in the log, the result is false and
    // the component stays.
    EXPECT_FALSE(DestroyObjectHighLevel(a, false));
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Can't remove UtilA because UtilB depends on it"}));
    EXPECT_EQ(host->QueryComponent<UtilA>(), a);

    // Brings one UtilMulti along. While that is the single one, UtilNeedsMulti holds on to it.
    Vezoz::Component* needs = AddComponent(*host, UtilNeedsMulti::GetTypeStatic(), nullptr, nullptr);
    Vezoz::Component* multi = host->QueryComponent<UtilMulti>();
    EXPECT_FALSE(CanRemoveComponent(*multi, nullptr));
    // With a second UtilMulti the need is met even after the first one goes.
    AddComponent(*host, UtilMulti::GetTypeStatic(), nullptr, nullptr);
    EXPECT_TRUE(CanRemoveComponent(*multi, &error));
    // The string still held the refusal about UtilA from above, so an empty one shows that a
    // successful check clears it.
    EXPECT_EQ(error, "");
    EXPECT_TRUE(DestroyObjectHighLevel(multi, false));
    // An index of -1 means the component is no longer in the object's list; the dependent
    // component keeps its place.
    EXPECT_EQ(host->GetComponentIndex(multi), -1);
    EXPECT_NE(host->GetComponentIndex(needs), -1);
}

TEST_F(GameObjectUtilityTest, TransformIsNeverDestroyedOnItsOwn)
{
    Transform* transform = host->QueryTransform();
    // Forcing does not help: a Transform goes with its game object or not at all. The two calls
    // write almost the same text, except that the last sentence says "Transform" for the forced
    // call and "transform" for the other.
    EXPECT_FALSE(DestroyObjectHighLevel(transform, true));
    EXPECT_FALSE(DestroyObjectHighLevel(transform, false));
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{
                  "Can't destroy Transform component of 'Host'. If you want to destroy the game object, please call 'Destroy' on the game object instead. Destroying the Transform component is not allowed.",
                  "Can't destroy Transform component of 'Host'. If you want to destroy the game object, please call 'Destroy' on the game object instead. Destroying the transform component is not allowed."}));
    EXPECT_EQ(host->QueryTransform(), transform);
}

namespace
{
    // The observer is a plain function without user data, so it writes to this list, one inner
    // list for each flush.
    std::vector<std::vector<InstanceID> > s_Batches;
    void ObserveFlush(Object* const* objects, size_t count)
    {
        s_Batches.emplace_back();
        // Ids are kept instead of pointers, because the test reads the list after the objects are
        // gone.
        for (size_t i = 0; i < count; ++i)
            s_Batches.back().push_back(objects[i]->GetInstanceID());
    }
}

TEST_F(GameObjectUtilityTest, LargeHierarchyGoesInBatchesChildrenFirst)
{
    // 150 game objects with a transform each: 300 objects.
    std::vector<GameObject*> objects{host};
    for (int i = 1; i < 150; ++i)
    {
        // Not made through NewObject, since destroying the host is expected to free these children
        // too.
        GameObject* child = CreateGameObjectWithComponents("Child", "Transform", nullptr);
        // A chain for the first ten, then a fan under the last of them.
        GameObject* parent = objects[i < 10 ? i - 1 : 9];
        child->QueryTransform()->SetParent(parent->QueryTransform());
        objects.push_back(child);
    }
    // Two rules go in here: a transform goes before its own game object, and a child goes before
    // its parent. The host is the root and has no entry as a key.
    std::map<InstanceID, InstanceID> parentOf;  // object -> the object that must come after it
    for (GameObject* gameObject : objects)
    {
        parentOf[gameObject->QueryTransform()->GetInstanceID()] = gameObject->GetInstanceID();
        if (Transform* parent = gameObject->QueryTransform()->GetParent())
            parentOf[gameObject->GetInstanceID()] = parent->GetGameObjectPtr()->GetInstanceID();
    }

    s_Batches.clear();
    DestroyBatch::SetFlushObserver(ObserveFlush);
    EXPECT_TRUE(DestroyObjectHighLevel(host, false));
    // Taken out before the checks, so a failed assertion that leaves the test early cannot leave
    // the observer installed.
    DestroyBatch::SetFlushObserver(nullptr);

    // A batch is flushed when it holds 256 objects, and the remainder follows: 300 objects give
    // 256 and then 44.
    ASSERT_EQ(s_Batches.size(), 2u);
    EXPECT_EQ(s_Batches[0].size(), 256u);
    EXPECT_EQ(s_Batches[1].size(), 44u);
    // Positions count on from one batch to the next, so the order is also checked for a pair that
    // is split between the two batches.
    std::map<InstanceID, size_t> position;
    size_t n = 0;
    for (const auto& batch : s_Batches)
        for (InstanceID id : batch)
            position[id] = n++;
    // An object that was never flushed has no position, and at() then throws and fails the test
    // instead of passing it by.
    for (const auto& [object, after] : parentOf)
        EXPECT_LT(position.at(object), position.at(after));
    for (const auto& [id, pos] : position)
        EXPECT_EQ(FindObjectInRegistry(id), nullptr);
    EXPECT_TRUE(errors.empty());
}

namespace
{
    // The asset-bundle module as the object rules see it: one bundle type.
    class FakeBundles final : public IAssetBundle
    {
    public:
        // The interface has to be filled in completely, but apart from IsAssetBundleType these
        // answers are placeholders that report nothing found.
        const char* GetArchivePathPrefix() override { return "archive:/"; }
        bool GetStreamedSceneFiles(const core::string&, core::string&, core::string&, core::string&) override { return false; }
        void CollectDependencies(const StringVector&, dynamic_array<int32_t>&, int) override {}
        void CollectLoadedBundleObjects(dynamic_array<int32_t>&) override {}
        // Compares for the exact class, so a class derived from UtilBundle would not count as a
        // bundle.
        bool IsAssetBundleType(const RuntimeTypeRecord* type) override { return type == UtilBundle::GetTypeStatic(); }
        bool CollectPreloadDataForPath(Object*, const core::string&, dynamic_array<int32_t>&) override { return false; }
    };
}

TEST_F(GameObjectUtilityTest, AnAssetBundleIsNeverDestroyedDirectly)
{
    UtilBundle* bundle = CreateObjectOfType<UtilBundle>();
    // Read up front to compare with the id in the log entry, which ties the message to the object.
    const InstanceID id = bundle->GetInstanceID();
    // Without the module nothing is a bundle.
    EXPECT_TRUE(CanDestroyObject(bundle, false));
    FakeBundles bundles;
    SetIAssetBundle(&bundles);
    // The refusal holds with and without force. The list is cleared in each pass, so exactly one
    // message is expected each time.
    for (bool force : {false, true})
    {
        errors.clear();
        EXPECT_FALSE(DestroyObjectHighLevel(bundle, force));
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].message,
                  "Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to destroy an AssetBundle.");
        EXPECT_EQ(errors[0].instanceID, id);
        // The registry still returns the same pointer, so the refused call has not touched the
        // object.
        EXPECT_EQ(FindObjectInRegistry(id), bundle);
    }
    UtilA* other = CreateObjectOfType<UtilA>();
    EXPECT_TRUE(DestroyObjectHighLevel(other, false)) << "other objects are still destroyed";
    // The fake is a local variable, so the slot is emptied before it goes out of scope. From then
    // on the bundle counts as an ordinary object.
    SetIAssetBundle(nullptr);
    DestroySingleObject(bundle);
}

TEST_F(GameObjectUtilityTest, DestroyingAgainWhileBeingDestroyedIsRefused)
{
    AddComponent(*host, UtilA::GetTypeStatic(), nullptr, nullptr);
    bool refused = false;
    // Runs while the host is being destroyed and asks for the same destruction again. The inner
    // call must return false and must not free anything a second time.
    s_OnWillDestroy = [&](Vezoz::Component& component) {
        refused = !DestroyObjectHighLevel(component.GetGameObjectPtr(), false);
    };
    // The outer call still succeeds: the refused inner one does not stop the destruction that is
    // under way.
    EXPECT_TRUE(DestroyObjectHighLevel(host, false));
    EXPECT_TRUE(refused);
    // The single message belongs to the inner call.
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy."}));
}

TEST_F(GameObjectUtilityTest, ComponentMissingFromItsListIsReportedAndKeptAlive)
{
    UtilA* stray = CreateObjectOfType<UtilA>();
    // Links the component to the host in one direction only. The host's own component list does
    // not know it, which is the damage the test needs.
    stray->SetGameObject(host);
    const InstanceID id = stray->GetInstanceID();
    // The destruction cannot take the component off a list it is not in, so it reports that and
    // leaves the object alive.
    DestroyObjectUnchecked(stray);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Component Removing internal failure"}));
    EXPECT_EQ(FindObjectInRegistry(id), stray);
    // Without a game object there is no list to be taken off, so the same call now succeeds and
    // the test leaves nothing behind.
    stray->SetGameObject(nullptr);
    DestroyObjectUnchecked(stray);
    EXPECT_EQ(FindObjectInRegistry(id), nullptr);
}

TEST_F(GameObjectUtilityTest, ChildrenOfASecondTransformGoWithTheirGameObject)
{
    // What the load repair leaves for a damaged file: a new transform at the
    // front and the loaded one, which has the children, after it.
    Transform* second = CreateObjectOfType<Transform>();
    second->SetGameObject(host);
    // Appends the entry directly to the list, because the functions that add components refuse a
    // second Transform.
    host->AppendComponentEntry(MakeComponentPair(second));
    GameObject* child = NewObject("Child");
    // The child hangs under the second transform. Walking the children of the first one alone
    // would miss it and leave it alive.
    ASSERT_TRUE(child->QueryTransform()->SetParent(second));
    // Both ids are read before the destruction, after which the pointers must not be used.
    const InstanceID childId = child->GetInstanceID();
    const InstanceID secondId = second->GetInstanceID();
    EXPECT_TRUE(DestroyObjectHighLevel(host, true));
    EXPECT_EQ(FindObjectInRegistry(secondId), nullptr);
    EXPECT_EQ(FindObjectInRegistry(childId), nullptr);
}

TEST_F(GameObjectUtilityTest, PathsDescriptionsAndTags)
{
    GameObject* child = NewObject("Child");
    GameObject* leaf = NewObject("Object");
    child->QueryTransform()->SetParent(host->QueryTransform());
    leaf->QueryTransform()->SetParent(child->QueryTransform());
    Vezoz::Component* a = AddComponent(*leaf, UtilA::GetTypeStatic(), nullptr, nullptr);
    // A component has no name of its own in the path: the result ends with the name of its game
    // object, and the names run from the root down.
    EXPECT_EQ(GetHierarchyPath(a), "Host/Child/Object");
    EXPECT_EQ(GetHierarchyPathDescription(leaf), "Scene hierarchy path \"Host/Child/Object\"");
    // A component without a game object has no place in a hierarchy, so both texts are empty.
    UtilA* loose = CreateObjectOfType<UtilA>();
    EXPECT_EQ(GetHierarchyPath(loose), "");
    EXPECT_EQ(GetHierarchyPathDescription(loose), "");
    DestroySingleObject(loose);
    EXPECT_EQ(GetObjectDescription(nullptr), "null");
    EXPECT_EQ(GetObjectDescription(leaf), "Object (VezozEngine.GameObject)");

    // The search starts at the object itself and goes up. It finds the component on the leaf when
    // asked there, and finds nothing from the host, which lies above the leaf.
    EXPECT_EQ(FindAncestorComponent(*leaf, UtilA::GetTypeStatic()), a);
    EXPECT_EQ(FindAncestorComponent(*host, UtilA::GetTypeStatic()), nullptr);
    dynamic_array<Vezoz::Component*> found(kMemTempAlloc);
    GetComponentsInChildren(*host, false, Transform::GetTypeStatic(), found);
    // Host, child and leaf each give one transform, so the starting object is included.
    EXPECT_EQ(found.size(), 3u);
    // Switches off the leaf as well, since it lies below the child. With inactive objects left
    // out, the host's transform is the one that remains.
    child->SetActive(false);
    // Emptied between the calls so that the size shows the second search alone.
    found.clear();
    GetComponentsInChildren(*host, false, Transform::GetTypeStatic(), found);
    EXPECT_EQ(found.size(), 1u);

    // Both an empty and an unknown name give -1, each with a text of its own.
    EXPECT_EQ(CheckedTagNameToTag("", leaf), -1);
    EXPECT_EQ(CheckedTagNameToTag("Nope", nullptr), -1);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].message, "Tag: tag name is null or empty.");
    // The object passed as context travels with the message by id; without one, as in the second
    // call, the id is 0.
    EXPECT_EQ(errors[0].instanceID, leaf->GetInstanceID());
    EXPECT_EQ(errors[1].message, "Tag: Nope is not defined.");
    EXPECT_EQ(errors[1].instanceID, 0);
}

// A stand-in for the scripting side: managed classes, script assets (plain
// game objects named after their scripts) and script components of the
// UtilScript type.
namespace ScriptHooksTest
{
    class Health : public mrt::Object
    {
        MRT_CLASS(Health, mrt::Object)
    };
    class Mover : public mrt::Object
    {
        MRT_CLASS(Mover, mrt::Object)
    };
    class Singleton : public mrt::Object
    {
        MRT_CLASS(Singleton, mrt::Object)
    };
    class SubSingleton : public Singleton
    {
        MRT_CLASS(SubSingleton, Singleton)
    };
    class NativeA : public mrt::Object
    {
        // Registered under the name UtilA, it is the managed counterpart of the native class of
        // that name and not a script.
        MRT_CLASS(NativeA, mrt::Object)
    };
}

namespace
{
    using namespace ScriptHooksTest;

    struct FakeScripting
    {
        // Keyed by component id: the class of the script that each script component runs. The
        // setScript hook fills it.
        std::map<InstanceID, ScriptingClassPtr> componentClasses;
        // Keyed by the id of the script asset. Searching it by value answers which asset belongs
        // to a class.
        std::map<InstanceID, ScriptingClassPtr> assetClasses;
        std::map<InstanceID, int32_t> assetStatus;
        // A log of bindings in the order they happened, with a note on whether a script asset was
        // passed along.
        std::vector<std::string> assigned;
        InstanceID beingDestroyed = 0;
    };
    // The hooks below capture nothing and reach the current fixture's data through this pointer,
    // so it must be set whenever one of them can run.
    FakeScripting* s_Fake = nullptr;

    // Hands the assembly its classes before it looks one up. A name it does not know gives null.
    ScriptingClassPtr ClassOf(const char* name)
    {
        TestClasses::Register("ScriptHooksTest.dll", [](mrt::Assembly& game) {
            game.Register<Health>("Game", "Health");
            game.Register<Mover>("Game", "Mover");
            game.Register<Singleton>("Game", "Singleton");
            game.Register<SubSingleton>("Game", "SubSingleton");
            game.Register<NativeA>("VezozEngine", "UtilA");
        });
        const std::string n(name);
        if (n == "Health") return mrt::TypeOf<Health>::Get();
        if (n == "Mover") return mrt::TypeOf<Mover>::Get();
        if (n == "Singleton") return mrt::TypeOf<Singleton>::Get();
        if (n == "SubSingleton") return mrt::TypeOf<SubSingleton>::Get();
        if (n == "UtilA") return mrt::TypeOf<NativeA>::Get();
        return nullptr;
    }

    class ScriptHooksTestFixture : public GameObjectUtilityTest
    {
    protected:
        void SetUp() override
        {
            // Runs first because the asset objects below go on the list of owned objects that the
            // base fixture frees.
            GameObjectUtilityTest::SetUp();
            s_Fake = &fake;
            ScriptComponentHooks hooks;
            // Marks the one native type whose instances carry a script, so the class behind each
            // instance decides and not the native type alone.
            hooks.scriptComponentType = UtilScript::GetTypeStatic();
            // Looks with find, so asking about a component without a script gives null and adds no
            // entry to the map.
            hooks.getComponentClass = [](Vezoz::Component& c) -> ScriptingClassPtr {
                auto it = s_Fake->componentClasses.find(c.GetInstanceID());
                return it == s_Fake->componentClasses.end() ? nullptr : it->second;
            };
            // UtilA is the one native type with a managed class here; the others give null.
            hooks.getNativeTypeClass = [](const RuntimeTypeRecord* type) -> ScriptingClassPtr {
                return type == UtilA::GetTypeStatic() ? ClassOf("UtilA") : nullptr;
            };
            hooks.isBeingDestroyed = [](Vezoz::Component& c) { return c.GetInstanceID() == s_Fake->beingDestroyed; };
            hooks.findScriptForClass = [](ScriptingClassPtr klass) -> Object* {
                for (auto& [id, k] : s_Fake->assetClasses)
                    if (k == klass)
                        return FindObjectInRegistry(id);
                return nullptr;
            };
            hooks.findScriptByClassName = [](const char* name) -> Object* {
                for (auto& [id, k] : s_Fake->assetClasses)
                    if (k->Name() == name)
                        return FindObjectInRegistry(id);
                return nullptr;
            };
            hooks.getScriptClass = [](Object& script) -> ScriptingClassPtr { return s_Fake->assetClasses[script.GetInstanceID()]; };
            hooks.getScriptClassName = [](Object& script) -> const char* {
                return s_Fake->assetClasses[script.GetInstanceID()]->Name().c_str();
            };
            // 0 means that the script can be added; the negative values used in the tests each
            // stand for one reason to refuse.
            hooks.getScriptClassStatus = [](Object& script) { return s_Fake->assetStatus[script.GetInstanceID()]; };
            // Gives the class that carries the rule, not the one asked about: both Singleton and
            // SubSingleton give Singleton, and the other classes give null.
            hooks.findDisallowMultipleBaseClass = [](ScriptingClassPtr klass) -> ScriptingClassPtr {
                return ScriptingClassIsSubclassOf(klass, ClassOf("Singleton")) || klass == ClassOf("Singleton")
                           ? ClassOf("Singleton")
                           : nullptr;
            };
            // A Mover needs a Health, which is a script, and a UtilA, which is a native component.
            // One list thus covers both kinds of need, in this order.
            hooks.getRequiredComponentClasses = [](ScriptingClassPtr klass, dynamic_array<ScriptingClassPtr>& out) {
                if (klass == ClassOf("Mover"))
                {
                    out.push_back(ClassOf("Health"));
                    out.push_back(ClassOf("UtilA"));
                }
            };
            // Stands for binding a component to its script: remembers the class for later queries
            // and notes whether an asset came with it.
            hooks.setScript = [](Vezoz::Component& c, Object* script, ScriptingClassPtr klass) {
                s_Fake->componentClasses[c.GetInstanceID()] = klass;
                s_Fake->assigned.push_back(std::string(klass ? klass->Name() : "?") + (script ? " by asset" : " by class"));
            };
            SetScriptComponentHooks(hooks);
            // Makes one asset per script class, named after it, as in HealthScript, without a
            // transform. The refusal texts quote these names.
            for (const char* name : {"Health", "Mover", "Singleton", "SubSingleton"})
            {
                GameObject* asset = NewObject((std::string(name) + "Script").c_str(), false);
                fake.assetClasses[asset->GetInstanceID()] = ClassOf(name);
                fake.assetStatus[asset->GetInstanceID()] = 0;
                assets[name] = asset;
            }
        }
        void TearDown() override
        {
            // The base cleanup destroys objects, which may still ask the hooks, so hooks and data
            // stay in place until it is done. The hooks are then replaced before the pointer they
            // use is cleared.
            GameObjectUtilityTest::TearDown();
            SetScriptComponentHooks(ScriptComponentHooks());
            s_Fake = nullptr;
        }
        // The native type is the same for each script; the managed class in the third argument
        // makes the difference.
        Vezoz::Component* AddScript(GameObject& go, const char* className, core::string* error)
        {
            return AddComponent(go, UtilScript::GetTypeStatic(), ClassOf(className), error);
        }
        FakeScripting fake;
        std::map<std::string, GameObject*> assets;
    };
}

TEST_F(ScriptHooksTestFixture, ScriptRequirementsAreAddedFirstAndBoundToTheirScripts)
{
    core::string error;
    Vezoz::Component* mover = AddScript(*host, "Mover", &error);
    ASSERT_NE(mover, nullptr) << error.c_str();
    EXPECT_EQ(error, "");
    // Health (a script) and UtilA (an engine class named by the script) first.
    EXPECT_EQ(ComponentNames(*host), (std::vector<std::string>{"Transform", "UtilScript", "UtilA", "UtilScript"}));
    // The assets are found through findScriptForClass, so both bindings are made by asset. UtilA
    // is not a script and does not appear.
    EXPECT_EQ(fake.assigned, (std::vector<std::string>{"Health by asset", "Mover by asset"}));
    EXPECT_EQ(fake.componentClasses[mover->GetInstanceID()], ClassOf("Mover"));
    // Two components have the native type UtilScript; the asset picks the one that runs Health, at
    // index 1 behind the Transform.
    EXPECT_EQ(GetComponentByTypeOrScript(*host, UtilScript::GetTypeStatic(), assets["Health"]),
              host->GetComponentAtIndex(1));
    // A null script matches no script component, although the object has two of them.
    EXPECT_EQ(GetComponentByTypeOrScript(*host, UtilScript::GetTypeStatic(), nullptr), nullptr);
    // A script component is described by its script class and not by its native type.
    EXPECT_EQ(GetObjectDescription(mover), "Host (Mover)");

    // A second Mover finds its requirements present.
    fake.assigned.clear();
    // Health and UtilA are already there, so a single new binding is recorded.
    ASSERT_NE(AddScript(*host, "Mover", &error), nullptr);
    EXPECT_EQ(fake.assigned, (std::vector<std::string>{"Mover by asset"}));

    // By name: the native type first, else a script of that class.
    GameObject* other = NewObject("Other");
    EXPECT_NE(AddComponentByName(*other, "Health", &error), nullptr);
    // Index 0 is the Transform, so the new script component sits at index 1.
    EXPECT_EQ(fake.componentClasses[other->GetComponentAtIndex(1)->GetInstanceID()], ClassOf("Health"));
}

TEST_F(ScriptHooksTestFixture, ScriptRefusalsWriteTheirTexts)
{
    ASSERT_NE(AddScript(*host, "SubSingleton", nullptr), nullptr);
    core::string error;
    EXPECT_EQ(AddScript(*host, "SubSingleton", &error), nullptr);
    // The ban on duplicates is declared on the base class Singleton, so a second line names that
    // class when the component already present is of another one.
    EXPECT_EQ(error, "Can't add 'SubSingleton' to Host because a 'SubSingleton' is already added to the game object!"
                     "\nA GameObject can only contain one 'Singleton' component.");
    GameObject* other = NewObject("Other");
    ASSERT_NE(AddScript(*other, "Singleton", nullptr), nullptr);
    EXPECT_EQ(AddScript(*other, "SubSingleton", &error), nullptr);
    // A Singleton blocks a SubSingleton too. Here the component already present is the class that
    // carries the ban, and the second line is left out.
    EXPECT_EQ(error, "Can't add 'SubSingleton' to Other because a 'Singleton' is already added to the game object!");

    // Each negative status has its own text, which quotes the name of the asset and not of the
    // class.
    struct Case
    {
        int32_t status;
        const char* message;
    } cases[] = {
        {-1, "Script HealthScript has not finished compilation yet. Please wait until compilation of the script has finished and try again."},
        {-3, "Can't add script behaviour HealthScript. The scripts file name does not match the name of the class defined in the script!"},
        {-4, "Can't add script behaviour HealthScript. The script class can't be abstract!"},
        {-5, "Can't add script behaviour HealthScript. The script can't be an interface!"},
        {-6, "Can't add script behaviour HealthScript. Generic MonoBehaviours are not supported!"},
        {-2, "Can't add script behaviour HealthScript. The script needs to derive from MonoBehaviour!"},
    };
    const size_t before = host->GetComponentCount();
    for (const Case& c : cases)
    {
        // One asset serves all cases; its status is overwritten in each pass, before the script is
        // tried.
        fake.assetStatus[assets["Health"]->GetInstanceID()] = c.status;
        EXPECT_EQ(AddScript(*host, "Health", &error), nullptr);
        EXPECT_EQ(error, c.message);
    }
    // Six refused scripts have added no component.
    EXPECT_EQ(host->GetComponentCount(), before);
    // A missing script is refused as well, with a text that has no name to quote.
    EXPECT_FALSE(CheckScriptCanBeAdded(nullptr, &error));
    EXPECT_EQ(error, "Can't add script behaviour because the script couldn't be found.");
}

TEST_F(ScriptHooksTestFixture, RemovingAndDestroyingScriptComponents)
{
    Vezoz::Component* health = AddScript(*host, "Health", nullptr);
    // The need for a UtilScript is already met by the Health script, so no further script
    // component is created.
    ASSERT_NE(AddComponent(*host, UtilNeedsScript::GetTypeStatic(), nullptr, nullptr), nullptr);
    core::string error;
    EXPECT_FALSE(CanRemoveComponent(*health, &error));
    // The script is named by its class, with a suffix that tells it from a native component.
    EXPECT_EQ(error, "Can't remove Health (Script) because UtilNeedsScript depends on it");
    // Another script of another class does not count; one of the same class does.
    ASSERT_NE(AddScript(*host, "Mover", nullptr), nullptr);
    // The Mover has the same native type as Health, yet it does not stand in for it: scripts are
    // compared by their managed class.
    EXPECT_FALSE(CanRemoveComponent(*health, nullptr));
    ASSERT_NE(AddScript(*host, "Health", nullptr), nullptr);
    EXPECT_TRUE(CanRemoveComponent(*health, &error));

    // Health could be removed by now, so the refusal below comes from this mark alone, and it
    // holds even when the destruction is forced.
    fake.beingDestroyed = health->GetInstanceID();
    EXPECT_FALSE(DestroyObjectHighLevel(health, true));
    EXPECT_EQ(Messages().back(),
              "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy.");
    // Cleared so that TearDown does not meet a component that claims to be in the middle of its
    // destruction.
    fake.beingDestroyed = 0;
}

TEST_F(ScriptHooksTestFixture, IsObjectOfManagedClassFollowsTheScriptOrTheNativeClass)
{
    Vezoz::Component* script = AddScript(*host, "SubSingleton", nullptr);
    ASSERT_NE(script, nullptr);
    Vezoz::Component* native = AddComponent(*host, UtilA::GetTypeStatic(), nullptr, nullptr);
    ASSERT_NE(native, nullptr);
    // A script also counts as its base class, so a SubSingleton is a Singleton. The host gives
    // false because a game object has no class in the native type hook, and a null object or a
    // null class gives false as well.
    struct Case
    {
        Object* object;
        const char* className;
        bool expected;
    } cases[] = {
        {script, "SubSingleton", true}, {script, "Singleton", true}, {script, "Mover", false},
        {native, "UtilA", true},        {native, "Health", false},   {host, "UtilA", false},
        {script, nullptr, false},       {nullptr, "UtilA", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsObjectOfManagedClass(c.object, c.className ? ClassOf(c.className) : nullptr), c.expected)
            << (c.object ? c.object->GetTypeRecord()->GetName() : "null") << " / " << (c.className ? c.className : "null");
}

TEST_F(GameObjectUtilityTest, GetTransformOfObjectNeedsAGameObject)
{
    Vezoz::Component* component = AddComponent(*host, UtilA::GetTypeStatic(), nullptr, nullptr);
    ASSERT_NE(component, nullptr);
    // A component leads to the transform of its game object, and a game object directly to its
    // own.
    EXPECT_EQ(GetTransformOfObject(component), host->QueryTransform());
    EXPECT_EQ(GetTransformOfObject(host), host->QueryTransform());
    EXPECT_EQ(GetTransformOfObject(nullptr), nullptr);

    // Created without being added to an object, so there is no game object to ask for a transform.
    Vezoz::Component* detached = CreateComponentOfType(UtilB::GetTypeStatic(), nullptr);
    ASSERT_NE(detached, nullptr);
    EXPECT_EQ(GetTransformOfObject(detached), nullptr);
    DestroySingleObject(detached);

    // Neither a component nor a game object, so the answer is null and not an error.
    UtilBundle* asset = CreateObjectOfType<UtilBundle>();
    EXPECT_EQ(GetTransformOfObject(asset), nullptr);
    DestroySingleObject(asset);
}

TEST_F(GameObjectUtilityTest, CollectForDestructionForgetsTheFileIdentityAndNeverDeduplicates)
{
    // Forgetting the file identity involves the persistent manager, so one is created if the
    // process has none yet.
    if (GetPersistentManagerPtr() == nullptr)
        CreatePersistentManager();
    UtilBundle* stored = CreateObjectOfType<UtilBundle>();
    stored->SetIsPersistent(true);
    dynamic_array<Object*> list(kMemTempAlloc);
    // Collecting clears the persistent mark at once, before anything is destroyed.
    CollectForDestruction(stored, list);
    EXPECT_FALSE(stored->IsPersistent());
    // The same object goes on the list a second time, while the null in the next call adds
    // nothing: two entries in all.
    CollectForDestruction(stored, list);
    CollectForDestruction(nullptr, list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], stored);
    EXPECT_EQ(list[1], stored);
    // Room for a full batch is reserved from the start, the same 256 objects that the batch test
    // above counts.
    EXPECT_GE(list.capacity(), 256u);
    // The list holds plain pointers and frees nothing, so the object is destroyed once here
    // although it is listed twice.
    DestroySingleObject(stored);
}

}  // namespace GameObjectUtilityTestsFile
