/*
 * Builds type registries by hand and checks how they number, find and initialize class records.
 * The usual path is to fill a TypeRegistration image, point it at a RuntimeTypeRecord that the
 * test owns, register it, call InitializeAllTypes and read indices and ranges back from the
 * record. A fixture does this for a table of engine classes plus twelve non-class types, while the
 * smaller tests use two to four records of their own. The last test reads the process-wide
 * registry through free functions instead. Registration comes before InitializeAllTypes, because
 * that call hands out the runtime indices.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/BaseClasses/RuntimeType.h"
#include "Runtime/BaseClasses/Tests/BaseClassesTestSupport.h"

namespace
{
    // The engine's class tree: name, namespace, base name, persistent id, abstract.
    struct ClassRow
    {
        const char* name;
        const char* nameSpace;
        // Resolved by name during registration, so it has to be "Object" or the name of a row in
        // the table.
        const char* base;
        int32_t id;
        // An abstract row is registered with a null factory, a concrete one with DummyFactory.
        bool isAbstract;
    };

    // The 88 rows leave out Object, which is registered separately as the root. A base must stand
    // above its subclasses, because the fixture finds it by name in the registry while it walks
    // down the table.
    const ClassRow kEngineClasses[] = {
        {"EditorExtension", "", "Object", 18, true},
        {"Component", "Vezoz", "EditorExtension", 2, false},
        {"Behaviour", "", "Component", 8, true},
        {"Animation", "", "Behaviour", 111, false},
        {"Animator", "", "Behaviour", 95, false},
        {"AudioBehaviour", "", "Behaviour", 180, true},
        {"AudioListener", "", "AudioBehaviour", 81, false},
        {"AudioSource", "", "AudioBehaviour", 82, false},
        {"Camera", "", "Behaviour", 20, false},
        {"Canvas", "UI", "Behaviour", 223, false},
        {"CanvasGroup", "UI", "Behaviour", 225, false},
        {"Collider2D", "", "Behaviour", 53, true},
        {"CircleCollider2D", "", "Collider2D", 58, false},
        {"PolygonCollider2D", "", "Collider2D", 60, false},
        {"FlareLayer", "", "Behaviour", 124, false},
        {"GUIElement", "", "Behaviour", 133, true},
        {"GUILayer", "", "Behaviour", 92, false},
        {"Light", "", "Behaviour", 108, false},
        {"MonoBehaviour", "", "Behaviour", 114, false},
        {"ReflectionProbe", "", "Behaviour", 215, false},
        {"CanvasRenderer", "UI", "Component", 222, false},
        {"Collider", "", "Component", 56, true},
        {"BoxCollider", "", "Collider", 65, false},
        {"CharacterController", "", "Collider", 143, false},
        {"MeshCollider", "", "Collider", 64, false},
        {"MeshFilter", "", "Component", 33, false},
        {"ParticleSystem", "", "Component", 198, false},
        {"Renderer", "", "Component", 25, true},
        {"MeshRenderer", "", "Renderer", 23, false},
        {"ParticleSystemRenderer", "", "Renderer", 199, false},
        {"SkinnedMeshRenderer", "", "Renderer", 137, false},
        {"SpriteRenderer", "", "Renderer", 212, false},
        {"Rigidbody", "", "Component", 54, false},
        {"Rigidbody2D", "", "Component", 50, false},
        {"TextMesh", "TextRenderingPrivate", "Component", 102, false},
        {"Transform", "", "Component", 4, false},
        {"RectTransform", "UI", "Transform", 224, false},
        {"GameObject", "", "EditorExtension", 1, false},
        {"NamedObject", "", "EditorExtension", 130, true},
        {"AssetBundle", "", "NamedObject", 142, false},
        {"ComputeShader", "", "NamedObject", 72, false},
        {"Font", "TextRendering", "NamedObject", 128, false},
        {"LightProbes", "", "NamedObject", 258, false},
        {"Material", "", "NamedObject", 21, false},
        {"Mesh", "", "NamedObject", 43, false},
        {"Motion", "", "NamedObject", 207, true},
        {"AnimationClip", "", "Motion", 74, false},
        {"PreloadData", "", "NamedObject", 150, false},
        {"RuntimeAnimatorController", "", "NamedObject", 93, true},
        {"AnimatorController", "", "RuntimeAnimatorController", 91, false},
        {"AnimatorOverrideController", "", "RuntimeAnimatorController", 221, false},
        {"SampleClip", "", "NamedObject", 271, false},
        {"AudioClip", "", "SampleClip", 83, false},
        {"Shader", "", "NamedObject", 48, false},
        {"Sprite", "", "NamedObject", 213, false},
        {"SpriteAtlas", "", "NamedObject", 687078895, false},
        {"TextAsset", "", "NamedObject", 49, false},
        {"CGProgram", "", "TextAsset", 109, false},
        {"MonoScript", "", "TextAsset", 115, false},
        {"Texture", "", "NamedObject", 27, true},
        {"CubemapArray", "", "Texture", 188, false},
        {"LowerResBlitTexture", "", "Texture", 1480428607, false},
        {"RenderTexture", "", "Texture", 84, false},
        {"Texture2D", "", "Texture", 28, false},
        {"Cubemap", "", "Texture2D", 89, false},
        {"Texture2DArray", "", "Texture", 187, false},
        {"Texture3D", "", "Texture", 117, false},
        {"GameManager", "", "Object", 9, true},
        {"GlobalGameManager", "", "GameManager", 6, true},
        {"AudioManager", "", "GlobalGameManager", 11, false},
        {"BuildSettings", "", "GlobalGameManager", 141, false},
        {"DelayedCallManager", "", "GlobalGameManager", 98, false},
        {"GraphicsSettings", "", "GlobalGameManager", 30, false},
        {"InputManager", "", "GlobalGameManager", 13, false},
        {"MonoManager", "", "GlobalGameManager", 116, false},
        {"Physics2DSettings", "", "GlobalGameManager", 19, false},
        {"PhysicsManager", "", "GlobalGameManager", 55, false},
        {"PlayerSettings", "", "GlobalGameManager", 129, false},
        {"QualitySettings", "", "GlobalGameManager", 47, false},
        {"ResourceManager", "", "GlobalGameManager", 147, false},
        {"RuntimeInitializeOnLoadManager", "", "GlobalGameManager", 300, false},
        {"ScriptMapper", "", "GlobalGameManager", 94, false},
        {"TagManager", "", "GlobalGameManager", 78, false},
        {"TimeManager", "", "GlobalGameManager", 5, false},
        {"VezozConnectSettings", "", "GlobalGameManager", 310, false},
        {"LevelGameManager", "", "GameManager", 3, true},
        {"LightmapSettings", "", "LevelGameManager", 157, false},
        {"RenderSettings", "", "LevelGameManager", 104, false},
    };
    // The position in this list gives the persistent id: entry i is registered as 100000 + i, so
    // "int" is 100000 and "void", at position 11, is 100011. Inserting a name in the middle shifts
    // the ids that the lookups below expect.
    const char* const kNonClassTypes[] = {"int", "bool", "float", "MonoObject", "Collision", "Vector3f",
                                          "RootMotionData", "Collision2D", "AudioMixerLiveUpdateFloat",
                                          "AudioMixerLiveUpdateBool", "Polygon2D", "void"};

    // Only its address matters: it gives concrete classes a factory that is not null. No test in
    // these fixtures creates an object through it.
    Object* DummyFactory(MemLabelId, ObjectCreationMode) { return nullptr; }

    // A private registry holding the whole engine class tree.
    class EngineTypeTree : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Counts the table's rows, so a new class changes the storage size by itself; the
            // literal totals in the tests (89 and 101) still have to be raised by hand.
            const size_t classCount = sizeof(kEngineClasses) / sizeof(kEngineClasses[0]);
            // Slot 0 is for Object and slot i + 1 for table row i. The array is allocated once at
            // full size because records refer to their bases by address, which has to stay the
            // same.
            records.reset(new RuntimeTypeRecord[classCount + 1]);
            placeholders.reset(new RuntimeTypeRecord[12]);
            objectRecord = &records[0];
            TypeRegistration object = {};
            // Object has no base and persistent id 0. The index slot starts with the undefined
            // marker and gets its real value from InitializeAllTypes.
            object.image = RuntimeTypeRecord{nullptr, nullptr, "Object", "", "Core", 0, 16,
                                             RuntimeTypeRecord::kUndefinedRuntimeTypeIndex, 0, 1, 0, 0, 0, nullptr, 0};
            object.destination = objectRecord;
            registry.RegisterType(object);
            // The loop bound has to match both the size of the placeholder array and the number of
            // names in kNonClassTypes.
            for (int i = 0; i < 12; ++i)
                registry.RegisterPlaceholderType(100000 + i, &placeholders[i], kNonClassTypes[i], "");
            for (size_t i = 0; i < classCount; ++i)
            {
                const ClassRow& row = kEngineClasses[i];
                TypeRegistration r = {};
                // Find works here although no type has an index yet, since lookup by name needs
                // only registration. A base that isn't registered yet would come back as null and
                // turn the class into a second root.
                r.image = RuntimeTypeRecord{Find(row.base), row.isAbstract ? nullptr : DummyFactory, row.name,
                                            row.nameSpace, "Core", row.id, 16,
                                            RuntimeTypeRecord::kUndefinedRuntimeTypeIndex, 0,
                                            (uint8_t)row.isAbstract, 0, 0, 0, nullptr, 0};
                r.destination = &records[i + 1];
                registry.RegisterType(r);
            }
            // Runs once, after all classes and non-class types are in, so that each range covers
            // the complete subtree.
            registry.InitializeAllTypes();
        }

        // Shorthand for the case-sensitive lookup by class name; a null result means that the name
        // is not registered.
        const RuntimeTypeRecord* Find(const char* name) const { return registry.FindTypeByName(name); }

        TypeRegistry registry;
        std::unique_ptr<RuntimeTypeRecord[]> records;
        std::unique_ptr<RuntimeTypeRecord[]> placeholders;
        RuntimeTypeRecord* objectRecord = nullptr;
    };
}

TEST_F(EngineTypeTree, ClassesGetDepthFirstIndicesWithSiblingsByName)
{
    // 88 table rows, Object and 12 non-class types make 101.
    EXPECT_EQ(registry.GetRuntimeTypeCount(), 101u);
    // Siblings sort by name and a subtree is finished before the next sibling starts:
    // AudioBehaviour takes 6, its subclasses 7 and 8, and only then does Camera follow with 9.
    const struct { const char* name; uint32_t index; } expected[] = {
        {"Object", 0}, {"EditorExtension", 1}, {"Component", 2}, {"Behaviour", 3}, {"Animation", 4},
        {"Animator", 5}, {"AudioBehaviour", 6}, {"AudioListener", 7}, {"AudioSource", 8}, {"Camera", 9},
    };
    for (const auto& e : expected)
        EXPECT_EQ(Find(e.name)->runtimeTypeIndex, e.index) << e.name;
    // The count includes the type itself: Object plus the 88 rows below it.
    EXPECT_EQ(Find("Object")->descendantCount, 89u);
    // Every class lies inside its base's range; non-class types follow the tree.
    for (uint32_t i = 0; i < registry.GetRuntimeTypeCount(); ++i)
    {
        const RuntimeTypeRecord* r = registry.GetTypeByRuntimeIndex(i);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->runtimeTypeIndex, i);
        // Roots such as Object have no base to compare with.
        if (r->base != nullptr)
        {
            EXPECT_TRUE(r->IsDerivedFrom(r->base)) << r->className;
        }
        // The class tree fills indices 0 to 88, so 89 to 100 are the non-class types. Each of them
        // has a range of one, holding only itself.
        if (i >= 89)
        {
            EXPECT_EQ(r->descendantCount, 1u) << r->className;
        }
    }
}

// A type's range runs from its own index up to, but not including, index + descendantCount.
// Testing for a base therefore needs no walk up the chain of base pointers, but it gives right
// answers only after InitializeAllTypes has set both numbers.
TEST_F(EngineTypeTree, TypeTestIsOneRangeComparison)
{
    const RuntimeTypeRecord* transform = Find("Transform");
    const RuntimeTypeRecord* rect = Find("RectTransform");
    const RuntimeTypeRecord* component = Find("Component");
    const RuntimeTypeRecord* gameObject = Find("GameObject");
    // Transform and its one subclass, RectTransform, which must come directly after it.
    EXPECT_EQ(transform->descendantCount, 2u);
    EXPECT_EQ(rect->runtimeTypeIndex, transform->runtimeTypeIndex + 1);
    EXPECT_TRUE(rect->IsDerivedFrom(transform));
    EXPECT_FALSE(transform->IsDerivedFrom(rect));
    // GameObject is the next sibling after Component, so it sits on the first index past
    // Component's range. Component has index 2 and covers 36 types, which puts GameObject at 38.
    // This is the boundary case: a comparison that included the end would wrongly accept it.
    EXPECT_EQ(gameObject->runtimeTypeIndex, component->runtimeTypeIndex + component->descendantCount);
    EXPECT_FALSE(gameObject->IsDerivedFrom(component));
    // Derivation reaches through several levels: MeshRenderer derives from Renderer, which derives
    // from Component.
    EXPECT_TRUE(Find("MeshRenderer")->IsDerivedFrom(component));
    // A type that was never numbered must not count as derived from anything, not even from the
    // root whose range covers the whole class tree.
    EXPECT_FALSE(IsRuntimeTypeIndexDerivedFrom(RuntimeTypeRecord::kUndefinedRuntimeTypeIndex, *objectRecord));
}

TEST_F(EngineTypeTree, LookUpByIdAndByName)
{
    EXPECT_STREQ(registry.FindByPersistentTypeID(4)->className, "Transform");
    EXPECT_STREQ(registry.FindByPersistentTypeID(100011)->className, "void");
    // A plain lookup of an unknown id returns null and does not create a placeholder, unlike
    // GetOrCreateByPersistentTypeID.
    EXPECT_EQ(registry.FindByPersistentTypeID(77777), nullptr);
    // The second argument chooses whether case is ignored: "transform" finds Transform only when
    // it is true.
    EXPECT_EQ(registry.FindTypeByName("transform", false), nullptr);
    EXPECT_EQ(registry.FindTypeByName("transform", true), Find("Transform"));
    EXPECT_EQ(registry.FindTypeByName("NoSuchClass", true), nullptr);
}

TEST_F(EngineTypeTree, FindAllDerivedTypesInIndexOrder)
{
    dynamic_array<const RuntimeTypeRecord*> found;
    // With true the result leaves out Renderer itself, which is the only abstract type in its
    // range. The four concrete subclasses arrive in index order, which among siblings is the order
    // of their names.
    registry.FindAllDerivedTypes(Find("Renderer"), found, true);
    std::vector<std::string> names;
    for (const RuntimeTypeRecord* r : found)
        names.push_back(r->className);
    EXPECT_EQ(names, (std::vector<std::string>{"MeshRenderer", "ParticleSystemRenderer", "SkinnedMeshRenderer", "SpriteRenderer"}));

    // Emptied so that the size check below counts only the second query.
    found.clear();
    // With false abstract types are listed too, and the starting type belongs to its own range:
    // Renderer comes first, followed by its four subclasses, five in all.
    registry.FindAllDerivedTypes(Find("Renderer"), found, false);
    ASSERT_EQ(found.size(), 5u);
    EXPECT_STREQ(found[0]->className, "Renderer");
}

TEST_F(EngineTypeTree, PlaceholdersAreCreatedOnceAlsoWhenThreadsRace)
{
    // Confirms that the id is unknown beforehand, so the next call really has to create the
    // record.
    EXPECT_EQ(registry.FindByPersistentTypeID(5555), nullptr);
    const RuntimeTypeRecord* first = registry.GetOrCreateByPersistentTypeID(5555);
    EXPECT_STREQ(first->className, "[UNREGISTERED]");
    EXPECT_EQ(first->persistentTypeID, 5555);
    // A placeholder made on demand knows only its id; the size of -1 and the bracketed name mark
    // it as having no real class behind it.
    EXPECT_EQ(first->size, -1);
    // The same pointer has to come back, since callers may compare types by address.
    EXPECT_EQ(registry.GetOrCreateByPersistentTypeID(5555), first);

    for (int round = 0; round < 20; ++round)
    {
        // Each round takes a fresh id (6000 to 6019). With a repeated id the record would already
        // exist and the threads would only look it up, without racing to create it.
        const int32_t id = 6000 + round;
        std::atomic<bool> go{false};
        const RuntimeTypeRecord* results[4] = {};
        std::vector<std::thread> threads;
        // The thread's number is captured by value because the loop changes t while threads are
        // starting; everything else is shared by reference and outlives the threads, which are
        // joined in the same round.
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&, t] {
                // Spins until all four threads have been started, so that their calls overlap as
                // closely as possible.
                while (!go.load())
                {
                }
                // Each thread writes only its own slot, and the slots are read after the joins, so
                // the array needs no lock.
                results[t] = registry.GetOrCreateByPersistentTypeID(id);
            });
        go = true;
        for (auto& thread : threads)
            thread.join();
        // If two threads had each created a record, at least one pointer would differ from the
        // first.
        for (int t = 1; t < 4; ++t)
            EXPECT_EQ(results[t], results[0]);
    }
}

namespace
{
    // The class names in runtime-index order of a registry that got the
    // engine's classes and non-class types in the table's order or in the
    // reverse one (bases then registered after their subclasses).
    std::vector<std::string> NamesByIndexWhenRegistered(bool reversed)
    {
        const size_t classCount = sizeof(kEngineClasses) / sizeof(kEngineClasses[0]);
        const size_t placeholderCount = sizeof(kNonClassTypes) / sizeof(kNonClassTypes[0]);
        // Both vectors get their full size here and never grow, because registrations and base
        // pointers hold addresses of their elements.
        std::vector<RuntimeTypeRecord> records(classCount + 1);
        std::vector<RuntimeTypeRecord> placeholders(placeholderCount);
        // Finds a base's storage without asking the registry, since in the reversed run the base
        // is not registered yet. A name that is not in the table yields slot 0, which is how
        // "Object" is resolved; a misspelt base would also end up under Object without any error.
        auto recordOf = [&](const char* name) {
            for (size_t i = 0; i < classCount; ++i)
                if (std::strcmp(kEngineClasses[i].name, name) == 0)
                    return &records[i + 1];
            return &records[0];
        };

        // All images are prepared before the first registration, so both runs register identical
        // data and differ only in order.
        std::vector<TypeRegistration> registrations(classCount + 1);
        registrations[0].image = RuntimeTypeRecord{nullptr, nullptr, "Object", "", "Core", 0, 16,
                                                   RuntimeTypeRecord::kUndefinedRuntimeTypeIndex, 0, 1, 0, 0, 0, nullptr, 0};
        registrations[0].destination = &records[0];
        for (size_t i = 0; i < classCount; ++i)
        {
            const ClassRow& row = kEngineClasses[i];
            registrations[i + 1].image = RuntimeTypeRecord{recordOf(row.base), row.isAbstract ? nullptr : DummyFactory,
                                                           row.name, row.nameSpace, "Core", row.id, 16,
                                                           RuntimeTypeRecord::kUndefinedRuntimeTypeIndex, 0,
                                                           (uint8_t)row.isAbstract, 0, 0, 0, nullptr, 0};
            registrations[i + 1].destination = &records[i + 1];
        }

        TypeRegistry registry;
        auto registerPlaceholders = [&] {
            for (size_t n = 0; n < placeholderCount; ++n)
            {
                // The id and the name both follow i, not the loop counter, so reversal changes
                // when a type is registered but not its id. With n = 0 the reversed run starts
                // with i = 11, "void" under 100011.
                const size_t i = reversed ? placeholderCount - 1 - n : n;
                registry.RegisterPlaceholderType(100000 + (int32_t)i, &placeholders[i], kNonClassTypes[i], "");
            }
        };
        // The reversed run also swaps the two groups, putting the non-class types ahead of the
        // classes.
        if (reversed)
            registerPlaceholders();
        // With 89 registrations the reversed run goes from element 88, the last table row, down to
        // element 0, so Object arrives last.
        for (size_t n = 0; n < registrations.size(); ++n)
            registry.RegisterType(registrations[reversed ? registrations.size() - 1 - n : n]);
        if (!reversed)
            registerPlaceholders();
        registry.InitializeAllTypes();

        // Names are collected, not record pointers: the registry and the records are gone when the
        // function returns, and the two runs use different records anyway.
        std::vector<std::string> names;
        for (uint32_t i = 0; i < registry.GetRuntimeTypeCount(); ++i)
            names.push_back(registry.GetTypeByRuntimeIndex(i)->className);
        return names;
    }
}

// Runtime indices follow the class tree (siblings by name) and the non-class
// types' ids, so a module may register its types wherever its registration
// runs.
TEST(TypeRegistry, RuntimeIndicesDoNotDependOnTheRegistrationOrder)
{
    const std::vector<std::string> inOrder = NamesByIndexWhenRegistered(false);
    const std::vector<std::string> reversed = NamesByIndexWhenRegistered(true);
    ASSERT_EQ(inOrder.size(), 101u);
    // The sizes must agree before the loop, which indexes both lists with the same counter.
    ASSERT_EQ(reversed.size(), inOrder.size());
    for (size_t i = 0; i < inOrder.size(); ++i)
        EXPECT_EQ(reversed[i], inOrder[i]) << "index " << i;
}

TEST(TypeRegistry, ConflictingIdIsAnErrorAndTheLaterRegistrationWins)
{
    TypeRegistry registry;
    RuntimeTypeRecord first = {}, second = {};
    TypeRegistration a = {}, b = {};
    a.image = RuntimeTypeRecord{nullptr, nullptr, "First", "", "Core", 4242, 8, RuntimeTypeRecord::kUndefinedRuntimeTypeIndex, 0, 0, 0, 0, 0, nullptr, 0};
    a.destination = &first;
    // Copies the whole image, so the second class takes over id 4242 and differs only in its name
    // and destination.
    b.image = a.image;
    b.image.className = "Second";
    b.destination = &second;

    // Created before the registrations so that it receives the message logged while they run.
    LogCapture log;
    registry.RegisterType(a);
    registry.RegisterType(b);
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].message, "ClassID 4242 (Second) conflicts with that of another class (First). Please resolve the conflict.");
    EXPECT_EQ(log.entries[0].mode, (uint32_t)kLogModeError);
    // The id now leads to the later record, while the earlier one stays registered and can still
    // be found by its name.
    EXPECT_EQ(registry.FindByPersistentTypeID(4242), &second);
    EXPECT_EQ(registry.FindTypeByName("First"), &first);
}

// A class registered again under its id leaves the classes derived from the
// first record with that record as their base: the tree still numbers it
// afresh (its index from an earlier numbering is not trusted), so the derived
// classes lie in its range and every index names its own record.
TEST(TypeRegistry, ABaseReplacedUnderItsIdIsNumberedAfreshWithItsDerivedClasses)
{
    TypeRegistry registry;
    RuntimeTypeRecord base = {}, derived = {}, grandchild = {}, replacement = {};
    // The parent is passed as a record address, not as an id. That is why a later replacement
    // under the same id does not redirect the subclasses.
    auto image = [](const RuntimeTypeRecord* parent, const char* name, int32_t id) {
        return RuntimeTypeRecord{parent, nullptr, name, "", "Core", id, 8, RuntimeTypeRecord::kUndefinedRuntimeTypeIndex, 0, 0, 0, 0, 0, nullptr, 0};
    };
    // One registration object is refilled for each class; what lasts is the record at its
    // destination.
    TypeRegistration r = {};
    r.image = image(nullptr, "Base", 5100);
    r.destination = &base;
    registry.RegisterType(r);
    r.image = image(&base, "Derived", 5101);
    r.destination = &derived;
    registry.RegisterType(r);
    r.image = image(&derived, "Grandchild", 5102);
    r.destination = &grandchild;
    registry.RegisterType(r);
    registry.InitializeAllTypes();
    // The first numbering gave the base the index the grandchild's node
    // takes in the next one.
    base.runtimeTypeIndex = 2;

    LogCapture log;
    // Same name and id as the first record but new storage, so two records now claim 5100 while
    // Derived still points at the old one.
    r.image = image(nullptr, "Base", 5100);
    r.destination = &replacement;
    registry.RegisterType(r);
    registry.InitializeAllTypes();

    // Looking each index up again shows that the indices are distinct: if two records shared one,
    // the lookup could return only one of them. The bound is asserted first so that no lookup
    // leaves the table.
    for (const RuntimeTypeRecord* record : {&replacement, &base, &derived, &grandchild})
    {
        ASSERT_LT(record->runtimeTypeIndex, registry.GetRuntimeTypeCount()) << record->className;
        EXPECT_EQ(registry.GetTypeByRuntimeIndex(record->runtimeTypeIndex), record) << record->className;
    }
    // The replaced record is still counted, next to its replacement and the two derived classes.
    EXPECT_EQ(registry.GetRuntimeTypeCount(), 4u);
    // The old base covers itself, Derived and Grandchild; the replacement has no subclasses and
    // covers only itself.
    EXPECT_EQ(base.descendantCount, 3u);
    EXPECT_EQ(derived.runtimeTypeIndex, base.runtimeTypeIndex + 1);
    EXPECT_EQ(grandchild.runtimeTypeIndex, base.runtimeTypeIndex + 2);
    EXPECT_EQ(replacement.descendantCount, 1u);
}

namespace
{
    // Kept at namespace scope because the callbacks are plain functions without arguments and have
    // no other place to record their calls.
    std::vector<std::string> s_StaticCalls;
    void InitA() { s_StaticCalls.push_back("init 10"); }
    void InitB() { s_StaticCalls.push_back("init 20"); }
    void PostB() { s_StaticCalls.push_back("post 20"); }
    void CleanA() { s_StaticCalls.push_back("clean 10"); }
    void CleanB() { s_StaticCalls.push_back("clean 20"); }
}

TEST(TypeRegistry, StaticFunctionsRunByIdAndCleanupsInReverse)
{
    TypeRegistry registry;
    RuntimeTypeRecord recordA = {}, recordB = {}, recordC = {};
    TypeRegistration b = {}, a = {}, c = {};
    // B has the highest id but is registered first, so a registry that simply followed
    // registration order would fail the final comparison.
    b.image = RuntimeTypeRecord{nullptr, nullptr, "B", "", "Core", 20, 8, RuntimeTypeRecord::kUndefinedRuntimeTypeIndex, 0, 0, 0, 0, 0, nullptr, 0};
    b.destination = &recordB;
    b.staticInitializer = InitB;
    b.staticPostInitializer = PostB;
    b.staticCleanup = CleanB;
    a.image = b.image;
    a.image.className = "A";
    a.image.persistentTypeID = 10;
    a.destination = &recordA;
    // A has no post-initializer, which is why "post 20" is the only entry of its phase.
    a.staticInitializer = InitA;
    a.staticCleanup = CleanA;
    // Only the image is copied, and the callbacks are not part of it. C thus has none, and with id
    // 15 it lies between A and B, so each pass has to step over a type without functions.
    c.image = b.image;
    c.image.className = "C";
    c.image.persistentTypeID = 15;
    c.destination = &recordC;
    registry.RegisterType(b);
    registry.RegisterType(a);
    registry.RegisterType(c);

    // Drops entries left from an earlier run in the same process, for instance when the tests are
    // repeated.
    s_StaticCalls.clear();
    registry.CallStaticInitializers();
    registry.CallStaticPostInitializers();
    registry.CallStaticCleanups();
    // Initializers run by rising id, 10 before 20, whereas cleanups run by falling id, so the type
    // set up last is torn down first.
    EXPECT_EQ(s_StaticCalls, (std::vector<std::string>{"init 10", "init 20", "post 20", "clean 20", "clean 10"}));
}

namespace
{
    // Both objects have static storage because the kind is linked into a global list through its
    // own next pointer and stays there after the test ends.
    RuntimeTypeRecord s_AttributeKeyType = {};
    RuntimeTypeAttributeKind s_TestAttributeKind = {};
}

TEST(TypeRegistry, AttributeKindsListOwnAttributesOnly)
{
    s_TestAttributeKind.Initialize(&s_AttributeKeyType);
    // The second call is deliberate: initializing a kind again must not add it to the list twice.
    s_TestAttributeKind.Initialize(&s_AttributeKeyType);
    int listed = 0;
    for (RuntimeTypeAttributeKind* k = GetRuntimeTypeAttributeKindList(); k != nullptr; k = k->next)
        listed += k == &s_TestAttributeKind ? 1 : 0;
    EXPECT_EQ(listed, 1);

    TypeRegistry registry;
    // An attribute is tied to its kind by the key type's address, stored as an integer. It is the
    // same address that was passed to Initialize above.
    static const RuntimeTypeAttribute attributes[] = {{reinterpret_cast<uint64_t>(&s_AttributeKeyType), nullptr}};
    RuntimeTypeRecord root = {}, carrier = {}, derived = {};
    TypeRegistration r = {}, c = {}, d = {};
    r.image = RuntimeTypeRecord{nullptr, nullptr, "Root", "", "Core", 0, 8, RuntimeTypeRecord::kUndefinedRuntimeTypeIndex, 0, 1, 0, 0, 0, nullptr, 0};
    r.destination = &root;
    // Starts from the root's image, which has no attributes, and then adds one.
    c.image = r.image;
    c.image.base = &root;
    c.image.className = "Carrier";
    c.image.persistentTypeID = 1;
    c.image.attributes = attributes;
    c.image.attributeCount = 1;
    c.destination = &carrier;
    // Copied from the root's image again and not from Carrier's, so Derived inherits from Carrier
    // but brings no attribute entry of its own.
    d.image = r.image;
    d.image.base = &carrier;
    d.image.className = "Derived";
    d.image.persistentTypeID = 2;
    d.destination = &derived;
    registry.RegisterType(r);
    registry.RegisterType(c);
    registry.RegisterType(d);
    registry.InitializeAllTypes();
    // HasType takes a runtime index, so it can be asked only after InitializeAllTypes. Derived
    // must answer false although its base carries the attribute.
    EXPECT_TRUE(s_TestAttributeKind.HasType(carrier.runtimeTypeIndex));
    EXPECT_FALSE(s_TestAttributeKind.HasType(derived.runtimeTypeIndex));
    EXPECT_FALSE(s_TestAttributeKind.HasType(root.runtimeTypeIndex));
}

TEST(TypeRegistry, EngineRegistryHoldsTheBaseClasses)
{
    const RuntimeTypeRecord* object = FindByPersistentTypeID(0);
    ASSERT_NE(object, nullptr);
    EXPECT_STREQ(object->className, "Object");
    EXPECT_STREQ(object->module, "Core");
    EXPECT_EQ(object->runtimeTypeIndex, 0u);
    // Compared with the total instead of a fixed number, because the count depends on which
    // classes the test program registers. Apart from the 12 non-class types, every type has to lie
    // below Object.
    EXPECT_EQ(object->descendantCount, GetRuntimeTypeCount() - 12);
    const struct { int32_t id; const char* name; bool isAbstract; } rows[] = {
        {18, "EditorExtension", true}, {130, "NamedObject", true}, {9, "GameManager", true},
        {6, "GlobalGameManager", true}, {3, "LevelGameManager", true}, {78, "TagManager", false},
        {100000, "int", false}, {100011, "void", false},
    };
    for (const auto& row : rows)
    {
        const RuntimeTypeRecord* r = FindByPersistentTypeID(row.id);
        ASSERT_NE(r, nullptr) << row.name;
        EXPECT_STREQ(r->className, row.name);
        EXPECT_EQ(r->IsAbstract(), row.isAbstract) << row.name;
        // Going from id to record to index and back must end at the same record.
        EXPECT_EQ(GetTypeByRuntimeIndex(r->runtimeTypeIndex), r);
    }
    EXPECT_TRUE(FindByPersistentTypeID(78)->IsSealed());
    EXPECT_STREQ(FindByPersistentTypeID(100000)->module, "undefined");
}
