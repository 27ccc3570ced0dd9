/*
 * Covers the path of an engine message from its numbering to its handler, plus the bit set class.
 * Sorting the identifier list gives each message its id and logs definitions that disagree. A
 * MessageHandler collects callbacks per class, and BuildMessageMatrix then turns them into a table
 * looked up by runtime type index and message id, so registration has to come before building, and
 * building before queries or dispatch. The handlers here append to s_Calls, which lets a test
 * compare what ran and in which order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Tests/BaseClassesTestSupport.h"
#include "Runtime/BaseClasses/dynamic_bitset.h"

TEST(EngineMessages, IndicesFollowTheSortedTable)
{
    const MessageIdentifierList& list = GetMessageIdentifierList();
    ASSERT_EQ(list.size(), 62u);
    // These 11 messages come first, as ids 0 to 10. In the rows below, the names start over in
    // alphabetical order at 11 with kMsgForceRecreateCollider.
    EXPECT_EQ(GetSupportedMessageCount(), 11);
    const struct { const MessageIdentifier& message; int index; } expected[] = {
        {kMsgOnAnimatorIK, 0}, {kMsgOnAnimatorMove, 1}, {kMsgOnCollisionStay2D, 7}, {kMsgOnTriggerStay, 9},
        {kMsgOnWillRenderObject, 10}, {kMsgForceRecreateCollider, 11}, {kMsgOnAnimatorMoveBuiltin, 12},
        {kMsgOnTriggerStay2D, 59}, {kMsgOnTilemapTileChanged, 60}, {kMsgOnTilemapTilePreChange, 61},
    };
    for (const auto& e : expected)
    {
        EXPECT_EQ(e.message.messageID, e.index) << e.message.messageName;
        EXPECT_EQ(GetMessageIdentifier(e.index), &e.message);
    }
    // An id equals its position in the list, so it can be used directly as an index.
    for (size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ(list[i]->messageID, (int)i);
    EXPECT_EQ(kMsgOnTerrainChanged.parameterType, &kMessageParameterInt);
    EXPECT_STREQ(kMsgOnTerrainChanged.scriptParameterClassName, "TerrainChangedFlags");
    // This text starts with a lower-case k, which sorts after a capital O by character code. That
    // fits its place at 61, behind kMsgOnTriggerStay2D at 59.
    EXPECT_STREQ(kMsgOnTilemapTilePreChange.messageName, "kOnTilemapTilePreChange");
    EXPECT_STREQ(kMessageParameterTagTilemapTile.className, "[UNREGISTERED]");
}

TEST(EngineMessages, ConflictingDeclarationsAreLoggedPerDifferingField)
{
    // The first two differ in parameter type alone. The third differs from both in options, type
    // and class name, and the last shares its name with none of them.
    MessageIdentifier first("OnTestConflict", 1, &kMessageParameterInt, nullptr, false);
    MessageIdentifier otherType("OnTestConflict", 1, &kMessageParameterFloat, nullptr, false);
    MessageIdentifier otherEverything("OnTestConflict", 0, &kMessageParameterBool, "SomeClass", false);
    MessageIdentifier unrelated("OnTestAlone", 9, nullptr, nullptr, false);
    MessageIdentifierList list(kMemTempAlloc);
    list.push_back(&first);
    list.push_back(&otherType);
    list.push_back(&otherEverything);
    list.push_back(&unrelated);

    LogCapture log;
    EXPECT_EQ(SortMessageIdentifiers(list), 1);
    const std::string definitions = "There are conflicting definitions of the message: OnTestConflict. The parameter of one message has to be the same across all definitions of that message.";
    // Two comparisons give three lines: int against float differs in type, while the bool entry
    // differs in type and in class name. That second comparison is also the one with different
    // options, 1 against 0, hence the single line below.
    EXPECT_EQ(log.Count(definitions), 3);
    EXPECT_EQ(log.Count("There are conflicting options of the message: OnTestConflict"), 1);
    // Conflicting entries are reported but stay in the list, and each still gets an id of its own.
    EXPECT_EQ(list.size(), 4u);
    EXPECT_EQ(unrelated.messageID, 0);
    // The order among identifiers of equal name is left open, so the ids are sorted before the
    // comparison. OnTestAlone sorts ahead of them and takes 0.
    std::vector<int> ids = {first.messageID, otherType.messageID, otherEverything.messageID};
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3}));
}

namespace
{
    std::vector<std::string> s_Calls;
    void HandleOnObject(void*, int index, MessageData&) { s_Calls.push_back("object " + std::to_string(index)); }
    void HandleOnTest(void*, int index, MessageData&) { s_Calls.push_back("test " + std::to_string(index)); }
    void HandleScript(void*, int index, MessageData&) { s_Calls.push_back("script " + std::to_string(index)); }
    // Stands in for asking a script whether it has the method: any non-null receiver counts as
    // yes.
    bool ScriptCanHandle(void* receiver, int, MessageData&) { return receiver != nullptr; }
}

TEST(MessageHandlerTable, InheritanceScriptsAndParameterChecks)
{
    MessageHandler handler(kMemTempAlloc);
    // The engine's identifiers are already numbered by the test start-up.
    const MessageIdentifierList& messages = GetMessageIdentifierList();
    // Registered two levels above TestDerivedObject, so that inheritance is tested across more
    // than one step.
    handler.RegisterMessageCallback(EditorExtension::GetTypeStatic(), kMsgOnBecameVisible, HandleOnObject, nullptr);
    handler.RegisterMessageCallback(TestObject::GetTypeStatic(), kMsgOnLevelWasLoaded, HandleOnTest, &kMessageParameterInt);
    // A handler declared with the wrong parameter type.
    handler.RegisterMessageCallback(TestObject::GetTypeStatic(), kMsgOnJointBreak, HandleOnTest, &kMessageParameterInt);
    handler.SetScriptHandlers(TestOtherObject::GetTypeStatic(), HandleScript, ScriptCanHandle);

    // Capture starts after the registrations, because the parameter mismatch is logged while the
    // matrix is built and not when the callback is registered.
    LogCapture log;
    handler.BuildMessageMatrix(messages);
    EXPECT_EQ(handler.GetMessageCount(), 62);
    EXPECT_TRUE(log.Contains("The message: OnJointBreak in the class with type index: " +
                             std::to_string(TestObject::GetTypeStatic()->runtimeTypeIndex) +
                             " uses a parameter type that is different from the message's parameter type: int != float."));

    const uint32_t derived = TestDerivedObject::GetTypeStatic()->runtimeTypeIndex;
    const uint32_t testObject = TestObject::GetTypeStatic()->runtimeTypeIndex;
    const uint32_t other = TestOtherObject::GetTypeStatic()->runtimeTypeIndex;
    const uint32_t manager = TimeManager::GetTypeStatic()->runtimeTypeIndex;
    // A mismatched callback is dropped and not merely logged. Script handlers add to inherited
    // callbacks without replacing them, and they do not receive messages reserved for the engine.
    const struct { const char* name; uint32_t type; const MessageIdentifier& message; bool handled; } cases[] = {
        {"own handler", testObject, kMsgOnLevelWasLoaded, true},
        {"inherited from the grandparent", derived, kMsgOnBecameVisible, true},
        {"inherited from the parent", derived, kMsgOnLevelWasLoaded, true},
        {"mismatched parameter", testObject, kMsgOnJointBreak, false},
        {"outside the subtree", manager, kMsgOnBecameVisible, false},
        {"script, message for scripts", other, kMsgOnApplicationQuit, true},
        {"script, engine-only message", other, kMsgForceRecreateCollider, false},
        {"script class keeps inherited handler", other, kMsgOnBecameVisible, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(handler.HasMessageCallback(c.type, c.message), c.handled) << c.name;

    s_Calls.clear();
    MessageData data;
    handler.HandleMessage(nullptr, derived, kMsgOnBecameVisible, data);
    // The script handler runs although the receiver is null and ScriptCanHandle would refuse it:
    // HandleMessage dispatches without asking, so a caller that needs the answer has to use
    // WillHandleMessage.
    handler.HandleMessage(nullptr, other, kMsgOnApplicationQuit, data);
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"object " + std::to_string(kMsgOnBecameVisible.messageID),
                                                 "script " + std::to_string(kMsgOnApplicationQuit.messageID)}));

    int receiver = 0;
    // A native callback is enough for a yes, whatever the receiver. ScriptCanHandle decides just
    // for the script entries, which is why the same message gives true and then false below.
    EXPECT_TRUE(handler.WillHandleMessage(nullptr, derived, kMsgOnBecameVisible));
    EXPECT_TRUE(handler.WillHandleMessage(&receiver, other, kMsgOnApplicationQuit));
    EXPECT_FALSE(handler.WillHandleMessage(nullptr, other, kMsgOnApplicationQuit));
    EXPECT_FALSE(handler.WillHandleMessage(&receiver, other, kMsgForceRecreateCollider));

    handler.Cleanup();
    EXPECT_EQ(handler.GetTypeCount(), 0);
    // After Cleanup a type index that was valid before is out of range, and the query answers
    // false.
    EXPECT_FALSE(handler.HasMessageCallback(derived, kMsgOnBecameVisible));
}

TEST(DynamicBitset, ResizeFillsNewBitsAndClearsTheTail)
{
    dynamic_bitset bits(kMemTempAlloc);
    // Words hold 32 bits. Five set bits give 0x1F, with the unused bits of the word kept at zero.
    bits.Resize(5, true);
    EXPECT_EQ(bits.word_count(), 1u);
    EXPECT_EQ(bits.words()[0], 0x1Fu);
    bits.Set(1, false);
    // New bits 5 to 39 take the fill value while bit 1 stays cleared: the first word becomes
    // 0xFFFFFFFD and bits 32 to 39 give 0xFF in the second.
    bits.Resize(40, true);
    EXPECT_EQ(bits.words()[0], 0xFFFFFFFDu);
    EXPECT_EQ(bits.words()[1], 0xFFu);
    // The fill value plays no part in shrinking. Bits 36 to 39 have to be cleared, which turns
    // 0xFF into 0xF.
    bits.Resize(36, false);
    EXPECT_EQ(bits.words()[1], 0xFu);
    // Growing again exposes those bits. Had the tail kept its old content, this word would read
    // 0xFF although the fill value is false.
    bits.Resize(70, false);
    EXPECT_EQ(bits.words()[1], 0xFu);
    EXPECT_EQ(bits.words()[2], 0u);
    EXPECT_FALSE(bits.Test(36));
    // A position past the end reads as false.
    EXPECT_FALSE(bits.Test(1000));
    // Size zero leaves no storage at all, so words() is null and must not be read.
    bits.Resize(0);
    EXPECT_EQ(bits.word_count(), 0u);
    EXPECT_EQ(bits.words(), nullptr);
}
