/*
 * Tests the start and stop of the scripting runtime, the attaching of threads, and the manager
 * that opens assemblies, keeps script caches and stores the script list. The fixture creates a
 * bare manager, and tests that need assemblies call Load, which fills in the names before waking
 * it. Serialization tests write the manager to a buffer, read it back, and check sizes, contents
 * and the type tree.
 */
#include <gtest/gtest.h>

#include <thread>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Mono/Tests/MonoTestSupport.h"
#include "Runtime/Scripting/ScriptingLookup.h"
#include "Runtime/serialize/ObjectSerialize.h"
#include "Runtime/serialize/TypeTree.h"

namespace
{
    class MonoManagerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            manager = CreateObjectOfType<MonoManager>(kMemBaseObject);
            ASSERT_NE(manager, nullptr);
        }
        void TearDown() override
        {
            // Null when the assertion in SetUp failed, since TearDown runs even then.
            if (manager != nullptr)
                DestroySingleObject(manager);
        }
        // The names must be in the list before AwakeAfterLoad, which opens the assemblies listed
        // at that moment.
        void Load(std::vector<const char*> names)
        {
            for (const char* n : names)
                manager->GetAssemblyNames().push_back(n);
            manager->AwakeAfterLoad(0);
        }
        MonoManager* manager = nullptr;
    };
}

TEST(ScriptingRuntime, StartsOnceUnderTheRootDomainAndReportsASecondStartAsAFailure)
{
    const char* argv[] = {"player", "-batch"};
    ASSERT_TRUE(ScriptingRuntimeInit("Data/Managed", "Data/Managed", 2, argv));
    const ScriptingRuntimeState& state = GetScriptingRuntimeState();
    EXPECT_EQ(state.domainName, "DU2VED Root Domain");
    EXPECT_EQ(state.configDirectory, "Data/Managed");
    EXPECT_EQ(state.configurationText, "unused_application_configuration");
    EXPECT_EQ(state.unhandledExceptionPolicy, 0);
    EXPECT_EQ(state.arguments, (std::vector<std::string>{"player", "-batch"}));

    MonoTest::LogCapture log;
    // Other directories and no arguments are passed on purpose: if the failed start stored
    // anything, the directory check below would see "Other".
    EXPECT_FALSE(ScriptingRuntimeInit("Other", "Other", 0, nullptr));
    EXPECT_TRUE(log.Contains("Failed to start the managed runtime"));
    EXPECT_EQ(GetScriptingRuntimeState().configDirectory, "Data/Managed") << "a failed start changes nothing";

    ScriptingRuntimeCleanup();
    EXPECT_FALSE(IsScriptingRuntimeStarted());
    EXPECT_TRUE(ScriptingRuntimeInit("Data/Managed", "Data/Managed", 0, nullptr)) << "a stopped runtime starts again";
    // Stops the runtime again so that the test leaves it in the stopped state.
    ScriptingRuntimeCleanup();
}

TEST(ScriptingRuntime, AttachScopeAttachesAWorkerOnceAndNeverTheMainThread)
{
    const int before = GetScriptingAttachedThreadCount();
    {
        // This thread is the main one, so the scope must leave the count alone.
        ScriptingThreadAttachScope scope;
    }
    EXPECT_EQ(GetScriptingAttachedThreadCount(), before);
    std::thread worker([] {
        // Two nested scopes on one worker raise the count by one, not two. The increase is still
        // there after the worker has been joined.
        ScriptingThreadAttachScope first;
        ScriptingThreadAttachScope second;
    });
    worker.join();
    EXPECT_EQ(GetScriptingAttachedThreadCount(), before + 1);
}

TEST_F(MonoManagerTest, OpensListedAssembliesAndLogsTheOnesThatFail)
{
    MonoTest::LogCapture log;
    // The counter is static and other loads raise it too, so the check below compares with this
    // starting value.
    const int syncCalls = MonoTest::VezozSynchronizationContext::s_Calls;
    Load({"VezozEngine.dll", "VezozEngine.CoreModule.dll", "", "Managed/Game.dll", "Missing.dll"});

    EXPECT_EQ(GetMonoManagerPtr(), manager);
    // All five names keep a slot, including the empty one and the one that fails, so an index in
    // the name list is also an index for the images: Game.dll stays at 3.
    EXPECT_EQ(manager->GetAssemblyCount(), 5);
    EXPECT_NE(manager->GetAssemblyImage(1), nullptr);
    EXPECT_EQ(manager->GetAssemblyImage(2), nullptr) << "an empty name is skipped";
    EXPECT_EQ(manager->GetAssemblyImage(4), nullptr);
    EXPECT_TRUE(log.Contains("Failed to load assembly 'Missing.dll'."));
    EXPECT_FALSE(log.Contains("''")) << "the empty name is not an error";

    EXPECT_EQ(manager->FindAssemblyIndex("Managed/Game.dll"), 3);
    EXPECT_EQ(manager->FindAssemblyIndex("Game"), 3) << "by bare name";
    EXPECT_EQ(manager->GetAssemblyIndex(manager->GetAssemblyImage(3)), 3);
    EXPECT_EQ(manager->GetAssemblyName(3), "Managed/Game.dll");
    // A listed name that didn't load gives the same empty answer as an index out of range, so
    // callers can't tell the two apart by the name.
    EXPECT_EQ(manager->GetAssemblyName(4), "") << "did not load";
    EXPECT_EQ(manager->GetAssemblyName(9), "") << "past the end";
    EXPECT_EQ(manager->GetAssemblyName(-1), "");

    // The whole load makes this call once, not once for each assembly.
    EXPECT_EQ(MonoTest::VezozSynchronizationContext::s_Calls, syncCalls + 1);
    EXPECT_EQ(FindScriptingClassInAssembly("Managed/Game.dll", "Game", "BadScript"), mrt::TypeOf<MonoTest::BadScript>::Get());
}

TEST_F(MonoManagerTest, ScriptCacheTableKeepsSharedCachesAndReleasesTheLastHolder)
{
    Load({"VezozEngine.CoreModule.dll", "Game.dll"});
    ScriptingClassPtr klass = mrt::TypeOf<MonoTest::Player>::Get();
    // The builder hands over one reference and filing adds the manager's own, which makes the 2
    // checked below.
    MonoScriptCache* cache = BuildMonoScriptCache(klass, nullptr, 0);
    manager->FileScriptCache(cache);
    EXPECT_EQ(manager->FindScriptCache(cache->key), cache);
    // Without a script the key is the class address with its bits inverted: an address of 0x1000
    // gives 0xFFFFFFFFFFFFEFFF.
    EXPECT_EQ(cache->key, ~static_cast<uint64_t>(reinterpret_cast<uintptr_t>(klass)));
    EXPECT_EQ(cache->refCount.load(), 2);

    // With another holder left, the call only reports the count of 2 and drops nothing. After the
    // test gives up its own reference, the same call removes the entry and returns 0.
    EXPECT_EQ(manager->ReleaseScriptCache(cache->key), 2) << "held twice: kept";
    EXPECT_EQ(manager->FindScriptCache(cache->key), cache);
    cache->Release();
    EXPECT_EQ(manager->ReleaseScriptCache(cache->key), 0) << "held by the manager only: removed and freed";
    // The key is worked out from the class again, because the cache that held it has just been
    // freed.
    EXPECT_EQ(manager->FindScriptCache(ScriptCacheKeyForClass(klass)), nullptr);
}

TEST_F(MonoManagerTest, SortedScriptInsertKeepsOrderWithoutDuplicates)
{
    struct Case
    {
        std::vector<InstanceID> start;
        InstanceID insert;
        std::vector<InstanceID> expected;
    };
    // The cases cover an empty list, an id already present, and a place at the front, in the
    // middle and at the end. With 6 and {2, 4, 8} the first larger id is 8, so 6 goes before it;
    // -6 shows that ids are compared as signed numbers.
    const Case cases[] = {
        {{}, 5, {5}},
        {{2, 4, 8}, 4, {2, 4, 8}},
        {{2, 4, 8}, -6, {-6, 2, 4, 8}},
        {{2, 4, 8}, 6, {2, 4, 6, 8}},
        {{2, 4, 8}, 10, {2, 4, 8, 10}},
    };
    for (const Case& c : cases)
    {
        MonoScriptList& scripts = manager->GetScripts();
        // The cases share one manager, so the list of the previous case must go first. The ids
        // needn't belong to real objects, as just the numbers are compared.
        scripts.clear();
        for (InstanceID id : c.start)
            scripts.push_back(PPtr<MonoScript>(id));
        manager->InsertScriptSorted(c.insert);
        std::vector<InstanceID> ids;
        for (const PPtr<MonoScript>& p : scripts)
            ids.push_back(p.GetInstanceID());
        EXPECT_EQ(ids, c.expected) << "insert " << c.insert;
    }
}

TEST_F(MonoManagerTest, SerializedListsRoundTripAndTypeTreeNamesTheirTypes)
{
    // Deliberately out of order, to show that reading keeps the stored order and doesn't sort.
    manager->GetScripts().assign({PPtr<MonoScript>(12), PPtr<MonoScript>(4)});
    manager->GetAssemblyNames() = {"VezozEngine.dll", "Managed/Game.dll", "abc"};
    manager->GetAssemblyTypes().push_back(2);
    manager->GetAssemblyTypes().push_back(16);

    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    // The padded names take 16, 16 and 4 bytes, as "VezozEngine.dll" has 15 characters,
    // "Managed/Game.dll" 16 and "abc" 3. The total is 92 bytes.
    WriteObjectToBuffer(*manager, buffer);
    // 2 scripts of 12 bytes, then 3 strings padded to 4, then two ints.
    EXPECT_EQ(buffer.size(), 4u + 2 * 12 + 4 + (4 + 16) + (4 + 16) + (4 + 4) + 4 + 8);

    MonoManager* copy = CreateObjectOfType<MonoManager>(kMemBaseObject);
    // A leftover value that reading must replace; if the read appended, the size below would be 3.
    copy->GetAssemblyTypes().push_back(99);
    ReadObjectFromBuffer(*copy, buffer);
    ASSERT_EQ(copy->GetScripts().size(), 2u);
    EXPECT_EQ(copy->GetScripts()[0].GetInstanceID(), 12) << "stored order is kept";
    EXPECT_EQ(copy->GetAssemblyNames(), manager->GetAssemblyNames());
    ASSERT_EQ(copy->GetAssemblyTypes().size(), 2u);
    EXPECT_EQ(copy->GetAssemblyTypes()[1], 16);
    DestroySingleObject(copy);
    // Creating the copy moved slot 5 to it; destroying it emptied the slot.
    SetManagerInSlot(kMonoManagerSlot, manager);

    TypeTree tree;
    GenerateTypeTree(*manager, tree);
    std::string types;
    // Walks the direct children of the root alone, so the string holds the top-level fields in
    // stored order and none of their elements.
    for (TypeTreeIterator it = tree.Root().FirstChild(); !it.IsNull(); it = it.NextSibling())
        types += std::string(it.Name()) + ":" + it.Type() + " ";
    EXPECT_EQ(types, "m_Scripts:set m_AssemblyNames:vector m_AssemblyTypes:vector ");
}

TEST_F(MonoManagerTest, EmptyStoredListsReadAsEmpty)
{
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    WriteObjectToBuffer(*manager, buffer);
    EXPECT_EQ(buffer.size(), 12u) << "three counts and nothing after them";
    // Added after writing, so the read has to clear the list when it meets a stored count of zero.
    manager->GetScripts().push_back(PPtr<MonoScript>(3));
    ReadObjectFromBuffer(*manager, buffer);
    EXPECT_TRUE(manager->GetScripts().empty());
    EXPECT_TRUE(manager->GetAssemblyTypes().empty());
}
