#include "Runtime/Misc/GameObjectUtility.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/ComponentRequirements.h"
#include "Runtime/Misc/DestroyBatch.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/RuntimeInitialize.h"

namespace
{
    std::function<void(Vezoz::Component&)> s_OnWillDestroy;
}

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
    RUNTIME_TYPE_RECORD(ClassName, &BaseName::s_TypeRecord, #ClassName, "", ID, Abstract, 0);

UTILITY_TEST_COMPONENT(UtilA, Vezoz::Component, 0, 920001)
UTILITY_TEST_COMPONENT(UtilB, Vezoz::Component, 0, 920002)
UTILITY_TEST_COMPONENT(UtilC, Vezoz::Component, 0, 920003)
UTILITY_TEST_COMPONENT(UtilAbstract, Vezoz::Component, 1, 920004)
UTILITY_TEST_COMPONENT(UtilConcrete1, UtilAbstract, 0, 920005)
UTILITY_TEST_COMPONENT(UtilConcrete2, UtilAbstract, 0, 920006)
UTILITY_TEST_COMPONENT(UtilNeedsAbstract, Vezoz::Component, 0, 920007)
UTILITY_TEST_COMPONENT(UtilMulti, Vezoz::Component, 0, 920008)
UTILITY_TEST_COMPONENT(UtilNeedsMulti, Vezoz::Component, 0, 920009)
UTILITY_TEST_COMPONENT(UtilX, Vezoz::Component, 0, 920010)
UTILITY_TEST_COMPONENT(UtilY, Vezoz::Component, 0, 920011)
UTILITY_TEST_COMPONENT(UtilNeedsXY, Vezoz::Component, 0, 920012)

namespace
{
    template<class T>
    void Register()
    {
        RegisterTypeWithModule(T::s_TypeRecord, "Core", T::s_TypeRecord.isAbstract ? nullptr : ProduceHelper<T>);
    }

    class GameObjectUtilityEnvironment : public ::testing::Environment
    {
    public:
        void SetUp() override
        {
            RunInitCallbacks();
            InitializeObjectRegistry();
            RegisterBaseClassesTypes();
            RegisterGameObjectTypes();
            RegisterTransformTypes();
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
            GetTypeRegistry().InitializeAllTypes();
            GetTypeRegistry().CallStaticInitializers();
            GetMessageHandler().Initialize(Object::GetTypeStatic());

            RegisterRequiredComponent(UtilC::GetTypeStatic(), UtilB::GetTypeStatic());
            RegisterRequiredComponent(UtilB::GetTypeStatic(), UtilA::GetTypeStatic());
            RegisterRequiredComponent(UtilNeedsAbstract::GetTypeStatic(), UtilAbstract::GetTypeStatic());
            RegisterRequiredComponent(UtilNeedsMulti::GetTypeStatic(), UtilMulti::GetTypeStatic());
            RegisterRequiredComponent(UtilNeedsXY::GetTypeStatic(), UtilX::GetTypeStatic());
            RegisterRequiredComponent(UtilNeedsXY::GetTypeStatic(), UtilY::GetTypeStatic());
            RegisterConflictingComponents(UtilX::GetTypeStatic(), UtilY::GetTypeStatic());
            RegisterAllowsMultipleComponents(UtilMulti::GetTypeStatic());
        }
    };
    ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new GameObjectUtilityEnvironment);

    struct LoggedError
    {
        std::string message;
        int32_t instanceID;
    };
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
            RegisterLogCallback(Capture, &errors);
            host = NewObject("Host");
        }
        void TearDown() override
        {
            s_OnWillDestroy = nullptr;
            UnregisterLogCallback(Capture, &errors);
            // Ids, not pointers: destroying a parent frees its children.
            for (InstanceID id : owned)
                if (Object* gameObject = FindObjectInRegistry(id))
                    DestroyObjectUnchecked(gameObject);
        }
        GameObject* NewObject(const char* name, bool withTransform = true)
        {
            GameObject* gameObject =
                withTransform ? CreateGameObjectWithComponents(name, "Transform", nullptr) : CreateGameObjectWithComponents(name, nullptr);
            owned.push_back(gameObject->GetInstanceID());
            return gameObject;
        }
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
    EXPECT_EQ(ComponentNames(*host), (std::vector<std::string>{"Transform", "UtilA", "UtilB", "UtilC"}));
    EXPECT_EQ(c->GetGameObjectPtr(), host);
}

TEST_F(GameObjectUtilityTest, AddRefusalsWriteTheirTextAndAddNothing)
{
    AddComponent(*host, UtilA::GetTypeStatic(), nullptr, nullptr);
    AddComponent(*host, UtilX::GetTypeStatic(), nullptr, nullptr);
    AddComponent(*host, UtilMulti::GetTypeStatic(), nullptr, nullptr);
    const size_t before = host->GetComponentCount();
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
        EXPECT_EQ(AddComponent(*host, c.type, nullptr, nullptr), nullptr);
    }
    EXPECT_EQ(host->GetComponentCount(), before);
    EXPECT_NE(AddComponent(*host, UtilMulti::GetTypeStatic(), nullptr, nullptr), nullptr);

    GameObject* other = NewObject("Other");
    core::string error;
    EXPECT_EQ(AddComponent(*other, UtilNeedsXY::GetTypeStatic(), nullptr, &error), nullptr);
    EXPECT_EQ(error, "Can't add component 'UtilY' to Other because it conflicts with the 'UtilX' derived component!");
    EXPECT_EQ(ComponentNames(*other), (std::vector<std::string>{"Transform"}));
    EXPECT_EQ(AddComponentUnchecked(*other, Transform::GetTypeStatic(), nullptr, nullptr, &error), nullptr);
    EXPECT_EQ(error, "Can't add a Transform component because one is already added.");
    EXPECT_TRUE(errors.empty());
}

TEST_F(GameObjectUtilityTest, AddByNameDropsTheEnginePrefixAndNamesUnknownClasses)
{
    core::string error;
    EXPECT_NE(AddComponentByName(*host, "VezozEngine.UtilA", &error), nullptr);
    EXPECT_EQ(AddComponentByName(*host, "VezozEngine.NoSuchThing", &error), nullptr);
    EXPECT_EQ(error, "Can't add component because class 'NoSuchThing' doesn't exist!");
    EXPECT_EQ(AddComponentByName(*host, "GameObject", &error), nullptr);
    EXPECT_EQ(error, "Can't add component because 'GameObject' is not derived from Component.");
}

TEST_F(GameObjectUtilityTest, RemovingARequiredComponentIsRefusedUnlessAnotherOfItsKindRemains)
{
    AddComponent(*host, UtilB::GetTypeStatic(), nullptr, nullptr);
    Vezoz::Component* a = host->QueryComponent<UtilA>();
    core::string error;
    EXPECT_FALSE(CanRemoveComponent(*a, &error));
    EXPECT_EQ(error, "Can't remove UtilA because UtilB depends on it");
    EXPECT_FALSE(DestroyObjectHighLevel(a, false));
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Can't remove UtilA because UtilB depends on it"}));
    EXPECT_EQ(host->QueryComponent<UtilA>(), a);

    Vezoz::Component* needs = AddComponent(*host, UtilNeedsMulti::GetTypeStatic(), nullptr, nullptr);
    Vezoz::Component* multi = host->QueryComponent<UtilMulti>();
    EXPECT_FALSE(CanRemoveComponent(*multi, nullptr));
    AddComponent(*host, UtilMulti::GetTypeStatic(), nullptr, nullptr);
    EXPECT_TRUE(CanRemoveComponent(*multi, &error));
    EXPECT_EQ(error, "");
    EXPECT_TRUE(DestroyObjectHighLevel(multi, false));
    EXPECT_EQ(host->GetComponentIndex(multi), -1);
    EXPECT_NE(host->GetComponentIndex(needs), -1);
}

TEST_F(GameObjectUtilityTest, TransformIsNeverDestroyedOnItsOwn)
{
    Transform* transform = host->QueryTransform();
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
    std::vector<std::vector<InstanceID> > s_Batches;
    void ObserveFlush(Object* const* objects, size_t count)
    {
        s_Batches.emplace_back();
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
        GameObject* child = CreateGameObjectWithComponents("Child", "Transform", nullptr);
        // A chain for the first ten, then a fan under the last of them.
        GameObject* parent = objects[i < 10 ? i - 1 : 9];
        child->QueryTransform()->SetParent(parent->QueryTransform());
        objects.push_back(child);
    }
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
    DestroyBatch::SetFlushObserver(nullptr);

    ASSERT_EQ(s_Batches.size(), 2u);
    EXPECT_EQ(s_Batches[0].size(), 256u);
    EXPECT_EQ(s_Batches[1].size(), 44u);
    std::map<InstanceID, size_t> position;
    size_t n = 0;
    for (const auto& batch : s_Batches)
        for (InstanceID id : batch)
            position[id] = n++;
    for (const auto& [object, after] : parentOf)
        EXPECT_LT(position.at(object), position.at(after));
    for (const auto& [id, pos] : position)
        EXPECT_EQ(FindObjectInRegistry(id), nullptr);
    EXPECT_TRUE(errors.empty());
}

TEST_F(GameObjectUtilityTest, DestroyingAgainWhileBeingDestroyedIsRefused)
{
    AddComponent(*host, UtilA::GetTypeStatic(), nullptr, nullptr);
    bool refused = false;
    s_OnWillDestroy = [&](Vezoz::Component& component) {
        refused = !DestroyObjectHighLevel(component.GetGameObjectPtr(), false);
    };
    EXPECT_TRUE(DestroyObjectHighLevel(host, false));
    EXPECT_TRUE(refused);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy."}));
}

TEST_F(GameObjectUtilityTest, ComponentMissingFromItsListIsReportedAndKeptAlive)
{
    UtilA* stray = CreateObjectOfType<UtilA>();
    stray->SetGameObject(host);
    const InstanceID id = stray->GetInstanceID();
    DestroyObjectUnchecked(stray);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Component Removing internal failure"}));
    EXPECT_EQ(FindObjectInRegistry(id), stray);
    stray->SetGameObject(nullptr);
    DestroyObjectUnchecked(stray);
    EXPECT_EQ(FindObjectInRegistry(id), nullptr);
}

TEST_F(GameObjectUtilityTest, PathsDescriptionsAndTags)
{
    GameObject* child = NewObject("Child");
    GameObject* leaf = NewObject("Object");
    child->QueryTransform()->SetParent(host->QueryTransform());
    leaf->QueryTransform()->SetParent(child->QueryTransform());
    Vezoz::Component* a = AddComponent(*leaf, UtilA::GetTypeStatic(), nullptr, nullptr);
    EXPECT_EQ(GetHierarchyPath(a), "Host/Child/Object");
    EXPECT_EQ(GetHierarchyPathDescription(leaf), "Scene hierarchy path \"Host/Child/Object\"");
    UtilA* loose = CreateObjectOfType<UtilA>();
    EXPECT_EQ(GetHierarchyPath(loose), "");
    EXPECT_EQ(GetHierarchyPathDescription(loose), "");
    DestroySingleObject(loose);
    EXPECT_EQ(GetObjectDescription(nullptr), "null");
    EXPECT_EQ(GetObjectDescription(leaf), "Object (VezozEngine.GameObject)");

    EXPECT_EQ(FindAncestorComponent(*leaf, UtilA::GetTypeStatic()), a);
    EXPECT_EQ(FindAncestorComponent(*host, UtilA::GetTypeStatic()), nullptr);
    dynamic_array<Vezoz::Component*> found(kMemTempAlloc);
    GetComponentsInChildren(*host, false, Transform::GetTypeStatic(), found);
    EXPECT_EQ(found.size(), 3u);
    child->SetActive(false);
    found.clear();
    GetComponentsInChildren(*host, false, Transform::GetTypeStatic(), found);
    EXPECT_EQ(found.size(), 1u);

    EXPECT_EQ(CheckedTagNameToTag("", leaf), -1);
    EXPECT_EQ(CheckedTagNameToTag("Nope", nullptr), -1);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].message, "Tag: tag name is null or empty.");
    EXPECT_EQ(errors[0].instanceID, leaf->GetInstanceID());
    EXPECT_EQ(errors[1].message, "Tag: Nope is not defined.");
    EXPECT_EQ(errors[1].instanceID, 0);
}
