/*
 * Checks the rules on which components conflict, which may occur several times on one object, and
 * which need others. Test classes take the names that the fixed tables look for, and a module list
 * made here adds requirements of its own. Both go in through the engine's start options, so they
 * are known before a test asks a question. The tests then compare the rule queries with what the
 * object model does when it adds or removes a component.
 */
#include "Runtime/Misc/ComponentRequirements.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ModuleComponentRequirements.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/Tests/SettingsTestSupport.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/Utilities/RuntimeInitializeModules.h"
#include "testing/EngineTestEnvironment.h"

// Stand-ins under the names the fixed tables use.
#define RULES_TEST_COMPONENT(ClassName, BaseName, ID)                                             \
    class ClassName : public BaseName                                                              \
    {                                                                                              \
        DECLARE_RUNTIME_TYPE(ClassName, BaseName)                                                  \
    public:                                                                                        \
        explicit ClassName(MemLabelId label) : BaseName(label) {}                                  \
    };                                                                                             \
    RUNTIME_TYPE_RECORD(ClassName, &BaseName::s_TypeRecord, #ClassName, "", ID, kRuntimeTypeConcrete, kRuntimeTypeNotSealed);

namespace RulesTest
{
    // BoxCollider derives from Collider so that the tests can tell rules that reach derived
    // classes from rules that stop at the listed class. Each type id has to be unique.
    RULES_TEST_COMPONENT(Collider, Vezoz::Component, 940001)
    RULES_TEST_COMPONENT(BoxCollider, Collider, 940002)
    RULES_TEST_COMPONENT(Rigidbody2D, Vezoz::Component, 940003)
    RULES_TEST_COMPONENT(Collider2D, Vezoz::Component, 940004)
    RULES_TEST_COMPONENT(MeshFilter, Vezoz::Component, 940005)
    RULES_TEST_COMPONENT(TextMesh, Vezoz::Component, 940006)
    // Requires a transform through a module's list.
    RULES_TEST_COMPONENT(RulesNeedsTransform, Vezoz::Component, 940007)
    RULES_TEST_COMPONENT(RulesNeedsTransformChild, RulesNeedsTransform, 940008)
    RULES_TEST_COMPONENT(RulesNeedsMeshFilter, Vezoz::Component, 940010)
    // Named by a module's list but never registered.
    RULES_TEST_COMPONENT(RulesUnregistered, Vezoz::Component, 940009)
    RULES_TEST_COMPONENT(RulesUnregisteredToo, Vezoz::Component, 940011)
}

namespace
{
    using namespace RulesTest;

    // The list keeps a pointer to this array, so both have static storage. The count beside it
    // must match the array; the rows are filled in by RegisterRulesTestTypes.
    ComponentRequirement s_ModuleRequirements[4];
    ModuleComponentRequirements s_ModuleList = {s_ModuleRequirements, 4};
    // Serves as all three lifecycle callbacks, since this module has a requirement list but
    // nothing to start or stop.
    void Nothing() {}

    template<class T>
    void Register()
    {
        // The producer is what lets AddComponent create an instance; the type record alone
        // describes the class.
        RegisterTypeWithModule(T::s_TypeRecord, "Core", ProduceHelper<T>);
    }

    void RegisterRulesTestTypes()
    {
        Register<Collider>();
        Register<BoxCollider>();
        Register<Rigidbody2D>();
        Register<Collider2D>();
        Register<MeshFilter>();
        Register<TextMesh>();
        Register<RulesNeedsTransform>();
        Register<RulesNeedsTransformChild>();
        Register<RulesNeedsMeshFilter>();
        // The player does not register the canvas yet; the UI module's list names it.
        RegisterTypeWithModule(UI::Canvas::s_TypeRecord, "UI", ProduceHelper<UI::Canvas>);
        // Each row reads as class, then what it needs. Row 1 needs an unregistered class and row 3
        // has unregistered classes on both sides, so both must be passed over while rows 0 and 2
        // take effect.
        s_ModuleRequirements[0] = {RulesNeedsTransform::GetTypeStatic(), Transform::GetTypeStatic()};
        s_ModuleRequirements[1] = {RulesNeedsTransform::GetTypeStatic(), RulesUnregistered::GetTypeStatic()};
        s_ModuleRequirements[2] = {RulesNeedsMeshFilter::GetTypeStatic(), MeshFilter::GetTypeStatic()};
        s_ModuleRequirements[3] = {RulesUnregistered::GetTypeStatic(), RulesUnregisteredToo::GetTypeStatic()};
        // Comes after the rows are written, so the module is never registered with empty entries.
        RegisterModuleLifecycle(&s_ModuleList, &Nothing, &Nothing, &Nothing);
    }
    void FillOptions(EngineStartOptions& options) { options.registerNativeTypes.push_back(&RegisterRulesTestTypes); }
    // Built during static initialization, which puts the callback in place before the first test
    // runs.
    const EngineTestSetup s_Setup(&FillOptions);

    // Keeps the order of the list, so the comparisons below check the order of the rules as well
    // as their content.
    std::vector<std::string> Names(const dynamic_array<const RuntimeTypeRecord*>& types)
    {
        std::vector<std::string> names;
        for (const RuntimeTypeRecord* type : types)
            names.push_back(type->GetName());
        return names;
    }
}

TEST(ComponentRules, FixedConflictsReachDerivedClassesAndSkipClassesThisBuildLacks)
{
    EXPECT_EQ(Names(GetConflictingComponentClasses(Collider::GetTypeStatic())),
              (std::vector<std::string>{"Rigidbody2D", "Collider2D"}));
    // BoxCollider is in none of the expected lists; it gets its two conflicts through its base
    // class Collider.
    EXPECT_EQ(Names(GetConflictingComponentClasses(BoxCollider::GetTypeStatic())),
              (std::vector<std::string>{"Rigidbody2D", "Collider2D"}));
    // Seen from the other side the conflict names the base class alone: Collider is listed and the
    // derived BoxCollider is not.
    EXPECT_EQ(Names(GetConflictingComponentClasses(Rigidbody2D::GetTypeStatic())),
              (std::vector<std::string>{"Rigidbody", "Collider"}));
    EXPECT_EQ(Names(GetConflictingComponentClasses(Collider2D::GetTypeStatic())),
              (std::vector<std::string>{"Rigidbody", "Collider"}));
    EXPECT_EQ(Names(GetConflictingComponentClasses(MeshFilter::GetTypeStatic())),
              (std::vector<std::string>{"TextMesh", "SpriteRenderer"}));
    EXPECT_EQ(Names(GetConflictingComponentClasses(TextMesh::GetTypeStatic())), (std::vector<std::string>{"MeshFilter"}));
    EXPECT_TRUE(GetConflictingComponentClasses(Transform::GetTypeStatic()).empty());

    // The object model's add checks see the same conflicts.
    dynamic_array<const RuntimeTypeRecord*> conflicts(kMemTempAlloc);
    // This query fills a list given by the caller, and is expected to agree with the one used
    // above.
    GetConflictingComponentTypes(BoxCollider::GetTypeStatic(), conflicts);
    EXPECT_EQ(Names(conflicts), (std::vector<std::string>{"Rigidbody2D", "Collider2D"}));
}

TEST(ComponentRules, SeveralPerObjectHoldsForTheListedClassItselfOnly)
{
    EXPECT_FALSE(IsMultipleComponentAllowed(Collider::GetTypeStatic()));
    // The permission does not follow inheritance in either direction: BoxCollider may occur
    // several times although its base Collider may not.
    EXPECT_TRUE(IsMultipleComponentAllowed(BoxCollider::GetTypeStatic()));
    EXPECT_FALSE(IsMultipleComponentAllowed(Transform::GetTypeStatic()));
    const RuntimeTypeRecord* monoBehaviour = GetTypeRegistry().FindTypeByName("MonoBehaviour");
    ASSERT_NE(monoBehaviour, nullptr);
    EXPECT_TRUE(IsMultipleComponentAllowed(monoBehaviour));
    // The object model's own query has to give the same answer as the rule query.
    EXPECT_TRUE(AllowsMultipleComponents(BoxCollider::GetTypeStatic()));
}

TEST(ComponentRules, ModuleRequirementsReachDerivedClassesAndSkipUnregisteredClasses)
{
    // Row 0 of the module list supplies Transform; row 1 asks for an unregistered class and leaves
    // no trace in the result.
    EXPECT_EQ(Names(GetRequiredComponentClasses(RulesNeedsTransform::GetTypeStatic())),
              (std::vector<std::string>{"Transform"}));
    EXPECT_EQ(Names(GetRequiredComponentClasses(RulesNeedsTransformChild::GetTypeStatic())),
              (std::vector<std::string>{"Transform"}));
    EXPECT_TRUE(GetRequiredComponentClasses(Rigidbody2D::GetTypeStatic()).empty());
}

// A need that only a module's list states guards the removal as well.
TEST(ComponentRules, AComponentThatAModuleListRequiresCannotBeRemoved)
{
    GameObject* host = CreateGameObjectWithComponents("Host", "Transform", nullptr);
    ASSERT_NE(host, nullptr);
    // No MeshFilter is added by hand. The module's row makes this call add one first, which the
    // query below relies on.
    ASSERT_NE(AddComponent(*host, RulesNeedsMeshFilter::GetTypeStatic(), nullptr, nullptr), nullptr);
    Vezoz::Component* meshFilter = host->QueryComponent<MeshFilter>();
    ASSERT_NE(meshFilter, nullptr) << "adding the component brought what it needs";
    core::string error;
    // MeshFilter itself has no objection to being removed; the refusal comes from the
    // RulesNeedsMeshFilter that sits beside it.
    EXPECT_FALSE(CanRemoveComponent(*meshFilter, &error));
    EXPECT_EQ(std::string(error.c_str()), "Can't remove MeshFilter because RulesNeedsMeshFilter depends on it");
    // The requirement blocks the removal of the single component, not the destruction of the whole
    // object.
    DestroyObjectHighLevel(host, true);
}

TEST(ComponentRules, ADeclarationAfterTheBuildCountsFromTheNextQuery)
{
    // Taken as a number before the declaration, because the query returns a reference and the list
    // behind it may change. Comparing with it also keeps the test independent of what other lists
    // ask of colliders.
    const size_t before = GetRequiredComponentClasses(BoxCollider::GetTypeStatic()).size();
    // Declared on the base class and checked on BoxCollider, so it covers inheritance too. Nothing
    // here takes the declaration back, so it stays in force for tests that run later in the
    // process.
    RegisterRequiredComponent(Collider::GetTypeStatic(), TextMesh::GetTypeStatic());
    const dynamic_array<const RuntimeTypeRecord*>& after = GetRequiredComponentClasses(BoxCollider::GetTypeStatic());
    ASSERT_EQ(after.size(), before + 1);
    // A late declaration is appended, so it is the last entry here.
    EXPECT_EQ(after.back(), TextMesh::GetTypeStatic());
    // The object model's add checks list each required class once (the
    // physics module's list asks a Transform of every collider).
    dynamic_array<const RuntimeTypeRecord*> required(kMemTempAlloc);
    GetRequiredComponentTypes(BoxCollider::GetTypeStatic(), required);
    EXPECT_EQ(Names(required), (std::vector<std::string>{"TextMesh", "Transform"}));
}

// The engine's own UI module list, on a canvas the test registers; a pair of
// two unregistered types is passed over without a word.
TEST(ComponentRules, TheUIModuleListMakesACanvasNeedARectTransform)
{
    // Opened before the queries, so a message from any of them would make the last check fail.
    SettingsTest::LogCapture log;
    EXPECT_EQ(Names(GetRequiredComponentClasses(UI::Canvas::GetTypeStatic())), (std::vector<std::string>{"RectTransform"}));
    // These two classes form row 3 of the module list; neither is registered, so the pair yields
    // no requirement.
    EXPECT_TRUE(GetRequiredComponentClasses(RulesUnregistered::GetTypeStatic()).empty());
    EXPECT_TRUE(GetRequiredComponentClasses(RulesUnregisteredToo::GetTypeStatic()).empty());
    EXPECT_TRUE(log.messages.empty());
}
