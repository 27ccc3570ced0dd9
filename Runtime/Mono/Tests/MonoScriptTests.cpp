/*
 * Tests how a script object finds its class and shares a cache of its methods, how scripts are
 * looked up and created for classes, and how scripts and text assets are stored. The fixture's
 * manager opens the assemblies first, because a script resolves its class against them when it is
 * woken. Caches are counted references shared between scripts and the manager, so the tests watch
 * counts and keys as holders go. The last tests cover the execution order table that the scripting
 * side and the loader share.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/serialize/AwakeFromLoadQueue.h"
#include "Runtime/Mono/Tests/MonoTestSupport.h"
#include "Runtime/Scripting/ScriptingLookup.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/serialize/ObjectSerialize.h"

namespace
{
    class MonoScriptTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            manager = CreateObjectOfType<MonoManager>(kMemBaseObject);
            // The list is replaced before waking the manager, as the assemblies are opened by
            // AwakeAfterLoad.
            manager->GetAssemblyNames() = {"VezozEngine.CoreModule.dll", "Game.dll"};
            manager->AwakeAfterLoad(0);
        }
        void TearDown() override { DestroySingleObject(manager); }
        // Gives back a script that has already looked up its class and holds a cache. The caller
        // destroys it, and has to do so before TearDown destroys the manager that also holds the
        // cache.
        MonoScript* MakeScript(const char* ns, const char* name, const char* assembly = "Game.dll")
        {
            MonoScript* script = CreateObjectOfType<MonoScript>();
            script->Init(core::string(), name, ns, assembly);
            script->AwakeAfterLoad(0);
            return script;
        }
        MonoManager* manager = nullptr;
    };

    // Copies into a standard vector so that a range can be cut out and a failed comparison prints
    // its bytes.
    std::vector<uint8_t> Bytes(const dynamic_array<uint8_t>& b) { return std::vector<uint8_t>(b.begin(), b.end()); }
}

TEST_F(MonoScriptTest, ResolvesItsClassByAssemblyNamespaceAndNameAndSharesOneCache)
{
    MonoScript* a = MakeScript("Game", "FastPlayer");
    // The assembly is named without its extension here, and must still lead to the same class and
    // the same cache.
    MonoScript* b = MakeScript("Game", "FastPlayer", "Game");
    ASSERT_EQ(a->GetClass(), mrt::TypeOf<MonoTest::FastPlayer>::Get());
    EXPECT_EQ(a->GetScriptCache(), b->GetScriptCache());
    EXPECT_EQ(a->GetScriptCache()->refCount.load(), 3) << "two scripts and the manager";
    EXPECT_EQ(a->GetScriptCache()->scriptType, kScriptTypeMonoBehaviourDerived);

    MonoScript* missing = MakeScript("Game", "Nobody");
    EXPECT_EQ(missing->GetClass(), nullptr);
    // A script whose class isn't found still has a cache, so the type code can be read without a
    // null check.
    EXPECT_EQ(missing->GetScriptCache()->scriptType, kScriptTypeClassMissing);

    // Copied out while the cache is alive, since the lookup after the last script has gone can't
    // read it from the cache any more.
    const uint64_t key = a->GetScriptCache()->key;
    DestroySingleObject(a);
    // Destroying the first script takes the count from 3 to 2, so the cache stays filed for the
    // second.
    EXPECT_NE(manager->FindScriptCache(key), nullptr);
    DestroySingleObject(b);
    EXPECT_EQ(manager->FindScriptCache(key), nullptr) << "the last holder took the manager's reference with it";
    DestroySingleObject(missing);
}

TEST_F(MonoScriptTest, CacheClassifiesClassesAndChecksMessageSignatures)
{
    struct Case
    {
        ScriptingClassPtr klass;
        int32_t type;
    };
    const Case cases[] = {
        {mrt::TypeOf<MonoTest::Player>::Get(), kScriptTypeMonoBehaviourDerived},
        {mrt::TypeOf<MonoTest::Settings>::Get(), kScriptTypeScriptableObjectDerived},
        {mrt::TypeOf<MonoTest::NotAScript>::Get(), kScriptTypeNotInherited},
        {nullptr, kScriptTypeClassMissing},
    };
    for (const Case& c : cases)
    {
        // No script is given, so the cache is built from the class alone; a null class is accepted
        // too and yields the missing type. Each cache built here has to be released by the test.
        MonoScriptCache* cache = BuildMonoScriptCache(c.klass, nullptr, 0);
        EXPECT_EQ(cache->scriptType, c.type);
        cache->Release();
    }

    MonoScriptCache* player = BuildMonoScriptCache(mrt::TypeOf<MonoTest::Player>::Get(), nullptr, 0);
    ASSERT_EQ(player->methods.size(), MonoScriptCache::kFixedMethodCount + GetMessageIdentifierList().size()) << "the fixed entries, then one per engine message";
    EXPECT_NE(player->methods[0], nullptr);
    // The checks show a Start that is a coroutine in entry 12 and not in entry 5, so code that
    // calls entry 5 directly can't run it as a plain method.
    EXPECT_EQ(player->methods[5], nullptr) << "a coroutine Start is dropped from the plain entry";
    EXPECT_NE(player->methods[12], nullptr) << "and kept in the coroutine entry";
    EXPECT_NE(player->methods[8], nullptr);
    player->Release();

    MonoScriptCache* fast = BuildMonoScriptCache(mrt::TypeOf<MonoTest::FastPlayer>::Get(), nullptr, 0);
    // Asks for the declaring class, because a non-null entry alone wouldn't tell an override from
    // the inherited Update.
    EXPECT_EQ(ScriptingMethodGetClass(fast->methods[0]), mrt::TypeOf<MonoTest::FastPlayer>::Get()) << "the derived Update";
    EXPECT_NE(fast->methods[8], nullptr) << "inherited OnEnable";
    fast->Release();

    // The capture begins after the valid classes were built, so the messages come from BadScript
    // alone.
    MonoTest::LogCapture log;
    MonoScriptCache* bad = BuildMonoScriptCache(mrt::TypeOf<MonoTest::BadScript>::Get(), nullptr, 0);
    // A method with a bad signature leaves its entry null and logs a reason, while building the
    // cache goes on: Update and LateUpdate are both reported in one build.
    EXPECT_EQ(bad->methods[0], nullptr);
    EXPECT_EQ(bad->methods[1], nullptr);
    EXPECT_EQ(bad->methods[3], nullptr) << "a static Awake is ignored";
    EXPECT_TRUE(log.Contains("Script error (BadScript): Update() can not be a coroutine."));
    EXPECT_TRUE(log.Contains("Script error (BadScript): LateUpdate() can not take parameters."));
    bad->Release();
}

namespace
{
    // Counts the calls of the check below, to prove that building a cache runs it once for the one
    // matching method.
    int s_StateEnterChecks = 0;
    // Returning the method accepts it for the entry, as the non-null entry 21 shows; the class and
    // the object aren't needed here.
    ScriptingMethodPtr AcceptStateEnter(ScriptingMethodPtr method, ScriptingClassPtr, Object*)
    {
        ++s_StateEnterChecks;
        return method;
    }
}

TEST_F(MonoScriptTest, FixedEntryValidatorsCheckParameterCountsAndTypes)
{
    // Reset because the counter is static and would carry over if the test ran more than once in a
    // process.
    s_StateEnterChecks = 0;
    // Must come before the cache is built, because the entries are filled and checked at that
    // point.
    RegisterMonoScriptFixedEntry(21, &AcceptStateEnter, "OnStateEnter");
    MonoScriptCache* good = BuildMonoScriptCache(mrt::TypeOf<MonoTest::AudioScript>::Get(), nullptr, 0);
    EXPECT_NE(good->methods[19], nullptr) << "float[] and int";
    EXPECT_NE(good->methods[21], nullptr) << "a module's entry with its own check";
    EXPECT_EQ(s_StateEnterChecks, 1);
    good->Release();
    // The registration outlives this test's objects, so the entry is cleared to keep later caches
    // from calling the counting check.
    RegisterMonoScriptFixedEntry(21, nullptr, nullptr);

    MonoTest::LogCapture log;
    MonoScriptCache* bad = BuildMonoScriptCache(mrt::TypeOf<MonoTest::BadAudio>::Get(), nullptr, 0);
    EXPECT_EQ(bad->methods[19], nullptr);
    EXPECT_EQ(bad->methods[14], nullptr);
    EXPECT_TRUE(log.Contains("Script error (BadAudio): OnAudioFilterRead.\nThe function must have exactly 2 parameters.\n"
                             "The function will be ignored."));
    // The wording differs from the message above: no space before the bracket, and the type names
    // that follow the colon are left out of the comparison. Changing either text in the engine
    // breaks these checks.
    EXPECT_TRUE(log.Contains("Script error(BadAudio): OnRenderImage.\nThe function parameters have to be of type: "));
    bad->Release();
}

TEST_F(MonoScriptTest, FindsScriptsByClassAndByNameAndCreatesOnesForClasses)
{
    MonoScript* fast = MakeScript("Game", "FastPlayer");
    MonoScript* player = MakeScript("", "Player");
    // The two scripts made by hand have to be put in the manager's list before they can be found
    // by class or name.
    manager->InsertScriptSorted(fast->GetInstanceID());
    manager->InsertScriptSorted(player->GetInstanceID());
    EXPECT_EQ(FindMonoScriptForClass(mrt::TypeOf<MonoTest::Player>::Get()), player);
    EXPECT_EQ(FindMonoScriptByName("Game.FastPlayer"), fast);
    // A name without a namespace matches on the class name alone, while a wrong namespace, as in
    // "Other.FastPlayer", finds nothing and doesn't fall back to the bare name.
    EXPECT_EQ(FindMonoScriptByName("FastPlayer"), fast);
    EXPECT_EQ(FindMonoScriptByName("Player"), player);
    EXPECT_EQ(FindMonoScriptByName("Other.FastPlayer"), nullptr);

    ScriptingClassPtr inner = mrt::TypeOf<MonoTest::Inner>::Get();
    // Nested classes are joined with slashes from the outermost inwards. The namespace isn't part
    // of the result and is stored separately on the script.
    EXPECT_EQ(GetScriptClassNameWithNesting(inner), "Outer/Middle/Inner");
    MonoScript* created = CreateMonoScriptForClass(inner);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->GetScriptClassName(), "Outer/Middle/Inner");
    EXPECT_EQ(created->GetNameSpace(), "Game");
    EXPECT_EQ(created->GetAssemblyName(), "Game.dll");
    EXPECT_EQ(created->GetClass(), inner);
    // The test never inserts this script itself, so creating it must be enough for it to be found.
    EXPECT_EQ(FindMonoScriptForClass(inner), created);
    for (MonoScript* s : {fast, player, created})
        DestroySingleObject(s);
}

TEST_F(MonoScriptTest, TheWayDownDestroysTheScriptsMadeForClassesAndLeavesTheOthers)
{
    MonoScript* filed = MakeScript("", "Player");
    manager->InsertScriptSorted(filed->GetInstanceID());
    // Just the id is kept, since the object is about to be destroyed and a registry lookup by id
    // is the way to see that it has gone.
    const InstanceID made = CreateMonoScriptForClass(mrt::TypeOf<MonoTest::FastPlayer>::Get())->GetInstanceID();
    // Made for a class but destroyed early, so the clean-up below meets an id with no object
    // behind it and has to pass over it.
    MonoScript* gone = CreateMonoScriptForClass(mrt::TypeOf<MonoTest::Inner>::Get());
    const InstanceID goneId = gone->GetInstanceID();
    DestroySingleObject(gone);

    DestroyScriptsMadeForClasses();
    EXPECT_EQ(FindObjectInRegistry(made), nullptr) << "nothing else owns it";
    EXPECT_EQ(FindObjectInRegistry(goneId), nullptr);
    EXPECT_EQ(FindObjectInRegistry(filed->GetInstanceID()), filed);
    DestroyScriptsMadeForClasses();
    EXPECT_EQ(FindObjectInRegistry(filed->GetInstanceID()), filed) << "a second call finds nothing to do";
    // The clean-up leaves scripts it didn't make to their owner, here the test.
    DestroySingleObject(filed);
}

TEST_F(MonoScriptTest, LazyMethodCacheFindsInheritedMethodsByWholeName)
{
    ScriptingClassPtr fast = mrt::TypeOf<MonoTest::FastPlayer>::Get();
    ScriptingMethodPtr enable = FindMethodWithLazyCache(fast, "OnEnable");
    // OnEnable is declared in a base class, so this first lookup has to search upwards; the second
    // must give the same method.
    ASSERT_NE(enable, nullptr);
    EXPECT_EQ(FindMethodWithLazyCache(fast, "OnEnable"), enable);
    // One letter short and asked for after the full name was cached, so matching by prefix would
    // wrongly return OnEnable.
    EXPECT_EQ(FindMethodWithLazyCache(fast, "OnEnabl"), nullptr);
    ClearLazyMethodCache();
    // After clearing, the method is searched afresh and must come out the same.
    EXPECT_EQ(FindMethodWithLazyCache(fast, "OnEnable"), enable);
}

TEST_F(MonoScriptTest, BinaryFormWritesTheAssemblyNameSoAScriptReadsBackWhole)
{
    MonoScript* script = CreateObjectOfType<MonoScript>();
    script->SetName("Fast");
    // The text passed first is there to show that it stays out of the buffer and reads back empty.
    script->Init("ignored text", "FastPlayer", "Game", "Game.dll");
    script->SetExecutionOrder(-5);
    Hash128 hash;
    // The bytes run from 1 to 16, all different and none zero, so a lost or swapped byte changes
    // the hash.
    for (int i = 0; i < 16; ++i)
        hash.hashData.bytes[i] = static_cast<uint8_t>(i + 1);
    script->SetPropertiesHash(hash);

    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    // Strings are padded to a multiple of four: the ten letters of FastPlayer take 12 bytes after
    // their count. The whole buffer comes to 64 bytes.
    WriteObjectToBuffer(*script, buffer);
    // name (4+4), order 4, hash 16, class (4+12), namespace (4+4), assembly (4+8); no script text.
    EXPECT_EQ(buffer.size(), 8u + 4 + 16 + 16 + 8 + 12);

    MonoScript* copy = CreateObjectOfType<MonoScript>();
    ReadObjectFromBuffer(*copy, buffer);
    EXPECT_EQ(copy->GetScriptClassName(), "FastPlayer");
    EXPECT_EQ(copy->GetNameSpace(), "Game");
    EXPECT_EQ(copy->GetAssemblyName(), "Game.dll");
    EXPECT_EQ(copy->GetExecutionOrder(), -5);
    EXPECT_EQ(copy->GetPropertiesHash(), hash);
    EXPECT_EQ(copy->GetScriptString(), "") << "the script text is not serialized";
    DestroySingleObject(script);
    DestroySingleObject(copy);
}

TEST(TextAsset, BinaryFormIsCountBytesAndPadding)
{
    struct Case
    {
        std::string text;
        std::vector<uint8_t> tail;
    };
    // "hello" gives the count 5, five bytes and three zeros to reach a multiple of four. The last
    // text needs its length spelled out, because a string built from the bare literal would stop
    // at the first zero byte.
    const Case cases[] = {
        {"hello", {5, 0, 0, 0, 'h', 'e', 'l', 'l', 'o', 0, 0, 0}},
        {"", {0, 0, 0, 0}},
        {std::string("a\0b\0", 4), {4, 0, 0, 0, 'a', 0, 'b', 0}},
    };
    for (const Case& c : cases)
    {
        TextAsset* asset = CreateObjectOfType<TextAsset>();
        asset->SetScriptString(core::string(c.text.data(), c.text.size()));
        dynamic_array<uint8_t> buffer(kMemTempAlloc);
        WriteObjectToBuffer(*asset, buffer);
        std::vector<uint8_t> bytes = Bytes(buffer);
        // Checked with an assertion because the next line steps four bytes past begin(), which
        // needs a buffer at least that long. Those four bytes are the zero count of the empty
        // name.
        ASSERT_GE(bytes.size(), 4u + c.tail.size());
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 4, bytes.end()), c.tail) << "after the empty name";

        TextAsset* copy = CreateObjectOfType<TextAsset>();
        ReadObjectFromBuffer(*copy, buffer);
        EXPECT_EQ(copy->GetScriptString().size(), c.text.size());
        ScriptingArrayPtr managed = copy->GetBytesAsScriptingArray();
        ASSERT_TRUE(managed);
        ASSERT_EQ(ScriptingArrayLength(managed.Get()), (int32_t)c.text.size()) << "zero bytes included";
        // An empty array has no element 0 whose address could be taken.
        if (!c.text.empty())
        {
            EXPECT_EQ(std::memcmp(ScriptingArrayElementPtr(managed.Get(), 0, 1), c.text.data(), c.text.size()), 0);
        }
        DestroySingleObject(asset);
        DestroySingleObject(copy);
    }
}

TEST(TypeExecutionOrder, DefaultsUntilSetAndOrdersObjectsByTheirType)
{
    // The table has to exist before any order can be set; the last check of this test shows that
    // setting fails once it has been destroyed.
    CreateTypeExecutionOrderTable();
    EXPECT_EQ(GetTypeExecutionOrder(TextAsset::GetTypeStatic()).awakeQueue, 21);
    EXPECT_EQ(GetTypeExecutionOrder(TextAsset::GetTypeStatic()).order, 0);
    ASSERT_TRUE(SetTypeExecutionOrder(MonoScript::GetTypeStatic(), 3, -100));
    TextAsset* text = CreateObjectOfType<TextAsset>();
    MonoScript* script = CreateObjectOfType<MonoScript>();
    EXPECT_EQ(GetExecutionOrderOfObject(script->GetInstanceID()), -100);
    // The lower order comes first: -100 for the script against the default 0 for the text. Both
    // directions are checked, so a comparison that always says true would fail.
    EXPECT_TRUE(CompareObjectsByExecutionOrder(script->GetInstanceID(), text->GetInstanceID()));
    EXPECT_FALSE(CompareObjectsByExecutionOrder(text->GetInstanceID(), script->GetInstanceID()));
    // An id of zero names no object and gets the default order.
    EXPECT_EQ(GetExecutionOrderOfObject(0), 0);
    DestroySingleObject(text);
    DestroySingleObject(script);
    DestroyTypeExecutionOrderTable();
    EXPECT_FALSE(SetTypeExecutionOrder(MonoScript::GetTypeStatic(), 3, 1)) << "no table";
}

TEST(TypeExecutionOrder, IsTheTableTheLoaderSortsBy)
{
    CreateTypeExecutionOrderTable();
    // What the loader sets, the scripting side reads, and the other way round.
    SetAwakeQueueForType(TextAsset::GetTypeStatic(), 4, 25);
    EXPECT_EQ(GetTypeExecutionOrder(TextAsset::GetTypeStatic()).awakeQueue, 4);
    EXPECT_EQ(GetTypeExecutionOrder(TextAsset::GetTypeStatic()).order, 25);
    // The other direction: queue 9 and order -5 are set through the scripting call and read
    // through the loader's functions.
    ASSERT_TRUE(SetTypeExecutionOrder(MonoScript::GetTypeStatic(), 9, -5));
    EXPECT_EQ(AwakeQueueIndexForType(MonoScript::GetTypeStatic()), 9);
    MonoScript* script = CreateObjectOfType<MonoScript>();
    EXPECT_EQ(GetAwakeExecutionOrder(*script), -5);
    DestroySingleObject(script);
    DestroyTypeExecutionOrderTable();

    // A loader that presets queues before start-up made the table makes it.
    SetAwakeQueueForType(TextAsset::GetTypeStatic(), 6, 0);
    EXPECT_TRUE(HasTypeExecutionOrderTable());
    EXPECT_EQ(AwakeQueueIndexForType(TextAsset::GetTypeStatic()), 6);
    // This table was made by the preset call, yet it needs the same destruction, or queue 6 would
    // stay in place for later tests.
    DestroyTypeExecutionOrderTable();
}
