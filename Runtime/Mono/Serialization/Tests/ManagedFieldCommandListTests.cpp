/*
 * Checks the command lists that BuildManagedFieldCommandList makes from a managed class: which
 * fields get a command, in what order, and with which handler and metadata. A test either builds a
 * list straight from a class and a transfer key, or goes through a MonoScriptCache and
 * GetManagedFieldCommandList to see the list kept for a key. Handler tables and extra list
 * builders are shared by the whole process, so the fixture clears the JSON tables first and the
 * last test undoes what it registered. The expected names follow the Bind functions in
 * ManagedFieldTestSupport.h; a change there changes the lists here.
 */
#include <atomic>
#include <thread>

#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Mono/Serialization/Tests/ManagedFieldTestHelpers.h"
#include "Runtime/Utilities/RuntimeInitializeModules.h"

// This file's own names: its test program compiles as one unit.
namespace ManagedFieldCommandListTestsFile
{

using namespace MFTest;

namespace
{
    // The running engine's modules add visitor kinds of their own (JSON);
    // these tests see the kinds of the engine alone.
    class CommandListTest : public ManagedFieldTest
    {
    protected:
        // The modules' cleanup runs first, then both JSON tables are set to null, and the base
        // class then makes the manager. With a JSON table left in place, the tests that expect a
        // null list or no commands for the JSON keys would fail.
        void SetUp() override
        {
            GetModuleLifecycleCallbacks().cleanup.Invoke();
            ManagedHandlerTableRegistry::Set(kManagedVisitorJsonRead, nullptr);
            ManagedHandlerTableRegistry::Set(kManagedVisitorJsonWrite, nullptr);
            ManagedFieldTest::SetUp();
        }
    };

    std::vector<std::string> Names(ScriptingClassPtr klass, ManagedTransferKey key)
    {
        // The list is a local and the names are returned as strings, so the result stays valid
        // after the commands are gone, also when a worker thread makes the call.
        ManagedFieldCommandList list;
        BuildManagedFieldCommandList(klass, key, list);
        return CommandNames(list);
    }
}

TEST_F(CommandListTest, SerializedFieldsInOrderBaseClassFirstAndTheRefusedOnesLeftOut)
{
    // The capture has to exist before the build, since it sees just the messages logged during its
    // lifetime.
    LogCapture log;
    ManagedFieldCommandList list;
    BuildManagedFieldCommandList(mrt::TypeOf<Everything>::Get(), kManagedKeyBinaryWrite, list);
    // Nested types are flattened depth first: the parent's command comes first and the commands of
    // its fields follow at once. So "stats" is followed by "level" and "speed", and the same pair
    // comes again after "statsArray". Item puts a callback command on either side of its three
    // fields.
    const std::vector<std::string> expected = {
        "baseValue", "flag", "number", "wide", "octet", "letter", "precise", "ratio", "mode", "title", "position", "tint",
        "matrix", "packed", "layers", "property", "cell", "numbers", "ratios", "bytes", "words",
        "stats", "level", "speed", "statsArray", "level", "speed", "buffers", "ints", "shorts",
        "item", "<before>", "count", "label", "icon", "<after>", "items", "<before>", "count", "label", "icon", "<after>",
        "texture", "textures", "curve", "gradient", "padding", "paddings", "secret", "self"};
    EXPECT_EQ(CommandNames(list), expected) << "hidden, read-only, not-serialized, static, delegate and dictionary fields are left "
                                               "out, and the 64-bit enum; a field of its own engine-object class stays";
    // Huge has uint64_t underneath. Its field logs one message and gets no command, and the build
    // goes on with "title" and the fields after it.
    EXPECT_EQ(log.Count("Unsupported enum type 'Game.Huge' used for field 'huge' in class 'Everything'"), 1);

    const ManagedFieldCommand* stats = FindCommand(list, "stats");
    ASSERT_NE(stats, nullptr);
    // The count tells how many of the following commands belong to this one: two for the fields of
    // Stats, and for "items" five, which are Item's three fields plus its two callback commands.
    EXPECT_EQ(stats->data.subCommandCount, 2);
    EXPECT_EQ(stats->data.isValueType, 1);
    const ManagedFieldCommand* items = FindCommand(list, "items");
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(items->data.subCommandCount, 5);
    EXPECT_STREQ(items->data.elementClassName, "Item");
    EXPECT_EQ(FindCommand(list, "flag")->data.metaFlags, (int32_t)kFieldMetaTruthValue);
    EXPECT_EQ(FindCommand(list, "letter")->data.metaFlags, (int32_t)kFieldMetaCharField);
    EXPECT_EQ(FindCommand(list, "octet")->data.metaFlags, 0) << "Byte shares Boolean's handlers, not its flag";
    EXPECT_EQ(FindCommand(list, "octet")->handler, FindCommand(list, "flag")->handler);
}

// The type of a field picks its handler: an enum goes by its underlying integer, a list goes
// through the table's arrayFieldAdapter with the element class in transferClass, and a fixed
// buffer takes transferFixedBuffer from the record of its element type.
TEST_F(CommandListTest, EnumsListsArraysAndFixedBuffersPickTheirRecords)
{
    ManagedFieldCommandList list;
    BuildManagedFieldCommandList(mrt::TypeOf<Everything>::Get(), kManagedKeyBinaryRead, list);
    EXPECT_EQ(FindCommand(list, "mode")->handler, FindCommand(list, "number")->handler) << "an Int32 enum is an Int32";

    ManagedFieldCommandList floats;
    BuildManagedFieldCommandList(mrt::TypeOf<Everything>::Get(), kManagedKeyBinaryRead, floats);
    const ManagedFieldCommand* ratios = FindCommand(floats, "ratios");
    ASSERT_NE(ratios, nullptr);
    ManagedHandlerTable* table = ManagedHandlerTableRegistry::Get(kManagedKeyBinaryRead);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(ratios->handler, table->arrayFieldAdapter);
    EXPECT_EQ(ratios->data.transferClass, mrt::TypeOf<float>::Get());
    const ManagedFieldCommand* numbers = FindCommand(list, "numbers");
    EXPECT_EQ(numbers->data.transferClass, mrt::TypeOf<int32_t>::Get());
    // records[0] serves int32_t here: the array "numbers" has its transferArray as element
    // handler, and the int32_t[4] buffer "ints" uses its transferFixedBuffer as the command's own
    // handler.
    EXPECT_EQ(table->records[0].transferArray, numbers->data.elementHandler);

    const ManagedFieldCommand* ints = FindCommand(list, "ints");
    ASSERT_NE(ints, nullptr);
    EXPECT_EQ(ints->handler, table->records[0].transferFixedBuffer);
    EXPECT_EQ(ints->data.metaFlags, (int32_t)kFieldMetaFixedBuffer);
}

TEST_F(CommandListTest, AListAndAnArrayOfOneElementClassShareTheElementHandler)
{
    ManagedFieldCommandList list;
    BuildManagedFieldCommandList(mrt::TypeOf<Linked>::Get(), kManagedKeyBinaryWrite, list);
    const ManagedFieldCommand* list1 = FindCommand(list, "textures");
    ManagedFieldCommandList other;
    BuildManagedFieldCommandList(mrt::TypeOf<Everything>::Get(), kManagedKeyBinaryWrite, other);
    ASSERT_NE(list1, nullptr);
    // References to engine objects have a handler set of their own in the table, beside the
    // records array, and the script class that holds the field makes no difference to it.
    EXPECT_EQ(list1->data.elementHandler, ManagedHandlerTableRegistry::Get(kManagedKeyBinaryWrite)->engineObjectHandlers.transferArray);
    EXPECT_EQ(FindCommand(other, "textures")->data.elementHandler, list1->data.elementHandler);
}

TEST_F(CommandListTest, CallbackOnlyClassesPrivateVariablesAndTheRemapProgram)
{
    // Both callbacks are listed although the key is a read key; the build does not drop the one
    // meant for the other direction.
    EXPECT_EQ(Names(mrt::TypeOf<CallbackOnly>::Get(), kManagedKeyBinaryRead), (std::vector<std::string>{"<before>", "<after>"}));
    EXPECT_EQ(Names(mrt::TypeOf<PrivateScript>::Get(), kManagedKeyBinaryRead), (std::vector<std::string>{"inner"}));
    EXPECT_EQ(Names(mrt::TypeOf<Plain>::Get(), kManagedKeyBinaryRead), (std::vector<std::string>{"value", "name"}))
        << "a field of its own class is left out when the class is no engine object";
    // References only: plain data drops out, and so does a nested class without references or callbacks.
    EXPECT_EQ(Names(mrt::TypeOf<Linked>::Get(), kManagedKeyRemap),
              (std::vector<std::string>{"item", "<before>", "icon", "<after>", "texture", "textures", "items", "<before>", "icon", "<after>"}));
    // Plain holds a number, a string and a field of its own class, none of them a reference to an
    // engine object, so nothing is left for remapping.
    EXPECT_EQ(Names(mrt::TypeOf<Plain>::Get(), kManagedKeyRemap), std::vector<std::string>{});
}

TEST_F(CommandListTest, ACompositionCycleStopsAtTheDepthLimitWithOneWarning)
{
    LogCapture log;
    ManagedFieldCommandList list;
    BuildManagedFieldCommandList(mrt::TypeOf<CycleScript>::Get(), kManagedKeyBinaryWrite, list);
    // start (A), b, a, b, a, b, a, b: eight nested levels below the script.
    ASSERT_EQ(list.commands.size(), 8u);
    // The count takes in the whole nested run and not just direct children: "start" has one direct
    // child, "b", yet counts the seven commands below it.
    EXPECT_EQ(list.commands[0].data.subCommandCount, 7);
    EXPECT_EQ(list.commands[7].data.subCommandCount, 0);
    EXPECT_EQ(list.depthWarningReported, 1);
    // Depth runs from 0 at "start" to 7 at the last "b". The field "a" at depth 8 is the one
    // refused, so the warning names it but it has no command.
    ASSERT_EQ(log.Count("Serialization depth limit 7 exceeded at 'Game::CycleB.a'"), 1);
    const CapturedLog* warning = nullptr;
    // The assert above made sure of one match, so the pointer is set when the loop ends.
    for (const CapturedLog& e : log.entries)
        if (e.message.find("Serialization depth limit") != std::string::npos)
            warning = &e;
    EXPECT_EQ(warning->mode, (uint32_t)kLogModeScriptingWarning);
    EXPECT_NE(warning->message.find("Serialization hierarchy:\n8: Game::CycleB.a\n7: Game::CycleA.b\n"), std::string::npos)
        << warning->message;
    // The hierarchy is printed from the deepest level up, so the script's own field ends it at 0.
    EXPECT_NE(warning->message.find("1: Game::CycleA.b\n0: CycleScript.start\n"), std::string::npos) << warning->message;
}

TEST_F(CommandListTest, OneCacheCreationWarnsOnceOverAllKindsAndKeepsEveryList)
{
    LogCapture log;
    MonoScriptCache* cache = GetOrCreateMonoScriptCache(mrt::TypeOf<CycleScript>::Get(), nullptr, 0);
    uint8_t warned = 0;
    const ManagedFieldCommandList* write = GetManagedFieldCommandList(cache, kManagedKeyBinaryWrite, &warned);
    ASSERT_NE(write, nullptr);
    EXPECT_EQ(write->commands.size(), 8u);
    EXPECT_EQ(warned, 1);
    // Counted before the loop below asks for the other keys; those calls pass the same flag on.
    EXPECT_EQ(log.Count("Serialization depth limit"), 1);
    for (ManagedTransferKey key : {kManagedKeyBinaryRead, kManagedKeyTypeTreeBuild, kManagedKeyTypeTreeRead})
        EXPECT_NE(GetManagedFieldCommandList(cache, key, &warned), nullptr);
    EXPECT_EQ(GetManagedFieldCommandList(cache, kManagedKeyJsonRead, &warned), nullptr) << "no JSON builder registered";
    // A null cache is a valid argument and gives null.
    EXPECT_EQ(GetManagedFieldCommandList(nullptr, kManagedKeyBinaryRead, &warned), nullptr);
    // Pairs with GetOrCreateMonoScriptCache; the list pointers got from the cache are used before
    // this point.
    ReleaseMonoScriptCache(cache);
}

TEST_F(CommandListTest, TwoThreadsTransferringFirstInstancesShareOneCache)
{
    MonoScriptCache* cache = GetOrCreateMonoScriptCache(mrt::TypeOf<Linked>::Get(), nullptr, 0);
    const ManagedFieldCommandList* seen[2] = {nullptr, nullptr};
    // Holds both threads in a spin until both exist, which brings their first requests for the
    // list close together.
    std::atomic<bool> go{false};
    std::thread a([&] {
        while (!go) {}
        // The flag is local and each thread writes its own element of seen, so the cache is what
        // the two compete for.
        uint8_t flag = 0;
        seen[0] = GetManagedFieldCommandList(cache, kManagedKeyBinaryRead, &flag);
    });
    std::thread b([&] {
        while (!go) {}
        uint8_t flag = 0;
        seen[1] = GetManagedFieldCommandList(cache, kManagedKeyBinaryRead, &flag);
    });
    go = true;
    // Both joins come before seen is read, which makes the threads' writes visible here.
    a.join();
    b.join();
    // Two failed lookups would compare equal as null pointers, so null is ruled out before the
    // comparison.
    ASSERT_NE(seen[0], nullptr);
    EXPECT_EQ(seen[0], seen[1]);
    ReleaseMonoScriptCache(cache);
}

// The engine's start fills the core class table from the registered core
// module, so a loading thread reads the same classes as the main thread and
// fills nothing itself.
TEST_F(CommandListTest, ALoadingThreadBuildsTheSameListFromTheTableFilledAtStart)
{
    const CoreScriptingClasses* filled = GetCoreScriptingClassesIfFilled();
    ASSERT_NE(filled, nullptr);
    EXPECT_EQ(filled->monoBehaviour, mrt::TypeOf<MonoBehaviour>::Get());
    EXPECT_EQ(filled->serializeField, mrt::TypeOf<SerializeField>::Get());
    EXPECT_EQ(filled->iSerializationCallbackReceiver_OnBeforeSerialize,
              mrt::TypeOf<ISerializationCallbackReceiver>::Get()->FindMethod("OnBeforeSerialize"));

    const std::vector<std::string> onMain = Names(mrt::TypeOf<Everything>::Get(), kManagedKeyBinaryWrite);
    std::vector<std::string> onWorker;
    std::thread worker([&] { onWorker = Names(mrt::TypeOf<Everything>::Get(), kManagedKeyBinaryWrite); });
    worker.join();
    // Two empty lists would also be equal; this makes sure that the next comparison means
    // something.
    EXPECT_FALSE(onMain.empty());
    EXPECT_EQ(onWorker, onMain);
    EXPECT_EQ(GetCoreScriptingClassesIfFilled(), filled) << "the worker replaced nothing";
}

TEST_F(CommandListTest, AKindWithoutATableGivesNoCommandsAndSaysSo)
{
    LogCapture log;
    ManagedFieldCommandList list;
    // SetUp took the JSON write table away, so the lookup finds none, logs once and leaves the
    // list empty.
    BuildManagedFieldCommandList(mrt::TypeOf<Everything>::Get(), kManagedKeyJsonWrite, list);
    EXPECT_TRUE(list.commands.empty());
    EXPECT_EQ(log.Count("No managed field handlers are registered for visitor kind 8"), 1);

    // A run without a table touches nothing.
    mrt::Ref<Everything> e = mrt::New<Everything>();
    e->number = 5;
    // The call returns before it needs a visitor, which is why null can be passed in its place.
    TransferManagedFieldsWithKey(kManagedKeyJsonWrite, nullptr, e.Get(), e->GetClass(), nullptr);
    EXPECT_EQ(e->number, 5);
}

namespace
{
    int s_ExtraBuilds = 0;
    // Adds a JSON read list to the cache being filled and hands the warning flag on. It fetches
    // the table at the time it runs, so the table must be registered before the cache's lists are
    // built.
    void ExtraBuilder(ScriptingClassPtr klass, ManagedFieldCommandCache* cache, uint8_t* flag)
    {
        ++s_ExtraBuilds;
        ManagedFieldCommandCache::AddList(ManagedHandlerTableRegistry::Get(kManagedKeyJsonRead), kManagedKeyJsonRead, klass, cache, flag);
    }
    // Fills the table with the binary write handlers. That is enough here, since the test looks at
    // command names and runs no transfer with them.
    void JsonLikeHandlers(ManagedHandlerTable& table) { RegisterBinaryWriteManagedHandlers(table); }
}

TEST_F(CommandListTest, ExtraKindsAndBuildersRegisterOnceAndAddTheirLists)
{
    LogCapture log;
    // 16 and 0 lie just outside the range on either side; both calls fail and log.
    EXPECT_FALSE(CreateManagedHandlerTable(16, &JsonLikeHandlers));
    EXPECT_FALSE(CreateManagedHandlerTable(0, &JsonLikeHandlers));
    EXPECT_EQ(log.Count("kinds run from 1 to 15"), 2);
    ASSERT_TRUE(CreateManagedHandlerTable(kManagedVisitorJsonRead, &JsonLikeHandlers));
    // The counter is static, so it is reset here in case the test runs more than once in a
    // process.
    s_ExtraBuilds = 0;
    ASSERT_TRUE(RegisterManagedCommandListBuilder(&ExtraBuilder));
    EXPECT_FALSE(RegisterManagedCommandListBuilder(&ExtraBuilder)) << "added once";
    EXPECT_NE(ManagedHandlerTableRegistry::Get(kManagedKeyJsonRead), nullptr);

    MonoScriptCache* cache = GetOrCreateMonoScriptCache(mrt::TypeOf<PrivateScript>::Get(), nullptr, 0);
    uint8_t flag = 0;
    const ManagedFieldCommandList* json = GetManagedFieldCommandList(cache, kManagedKeyJsonRead, &flag);
    ASSERT_NE(json, nullptr);
    EXPECT_EQ(CommandNames(*json), (std::vector<std::string>{"inner"}));
    // One cache means one run of the builder.
    EXPECT_EQ(s_ExtraBuilds, 1);
    ReleaseMonoScriptCache(cache);

    // The registration would outlive the test and run for later caches. The second call finds
    // nothing to remove and returns false.
    EXPECT_TRUE(UnregisterManagedCommandListBuilder(&ExtraBuilder));
    EXPECT_FALSE(UnregisterManagedCommandListBuilder(&ExtraBuilder));
    ManagedHandlerTableRegistry::Set(kManagedVisitorJsonRead, nullptr);
    EXPECT_FALSE(ManagedHandlerTableRegistry::Set(0, nullptr));
}

}  // namespace ManagedFieldCommandListTestsFile
