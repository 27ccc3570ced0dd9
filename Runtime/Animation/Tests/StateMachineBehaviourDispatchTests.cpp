/*
 * Checks how a message finds the behaviours of a state and layer, and which of them are called and
 * in what form. A test fills a FakeSender with behaviours and an index table whose ranges point
 * into them, sends a message and reads the recorded calls. The sender can turn invalid in the
 * middle of a dispatch, which must end it. Warnings are caught through the log callback for as
 * long as a WarningRecorder lives.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Animation/StateMachineBehaviourDispatch.h"
#include "Runtime/Logging/LogSystem.h"

// Named, not anonymous: the test program may be built as one unit.
namespace state_machine_behaviour_dispatch_tests
{
// The tests fill this by position, so the field order matters: {true, 3, false, true} is enabled,
// takes three parameters, does not throw and disables the animator.
struct Behaviour
{
    bool enabled = true;
    // Parameters of its method for the message; -1 when it has none.
    int32_t parameters = 3;
    // Reported as a false return from InvokeBehaviourMethod; no C++ exception is raised.
    bool throws = false;
    bool disablesAnimator = false;
};

struct Call
{
    uint32_t index;
    int32_t slot;
    bool playable;
};

class FakeSender : public StateMachineBehaviourSender
{
public:
    std::vector<Behaviour> behaviours;
    std::vector<StateMachineBehaviourIndexEntry> table;
    std::vector<Call> calls;
    bool valid = true;

    bool IsValid() const override { return valid; }
    uint32_t GetBehaviourCount() const override { return static_cast<uint32_t>(behaviours.size()); }
    // The pointer refers to the vector's own storage, so the table must not change while a
    // dispatch uses it.
    const StateMachineBehaviourIndexEntry* GetBehaviourIndexTable(uint32_t& count) const override
    {
        count = static_cast<uint32_t>(table.size());
        return table.data();
    }
    // The index is not checked, so each range in a test's table must lie within behaviours.
    bool IsBehaviourCallable(uint32_t index) const override { return behaviours[index].enabled; }
    int32_t GetMethodParameterCount(uint32_t index, int32_t) const override { return behaviours[index].parameters; }
    bool InvokeBehaviourMethod(uint32_t index, int32_t slot, const StateMachineMessageArguments&, bool playable) override
    {
        // Recorded before the outcome is decided, so calls that throw are counted too.
        calls.push_back({index, slot, playable});
        // The call itself still succeeds. The dispatch notices the change only by asking IsValid
        // again before the next behaviour.
        if (behaviours[index].disablesAnimator)
            valid = false;
        return !behaviours[index].throws;
    }
};

class WarningRecorder
{
public:
    // Registered with its own address, so a recorder must stay where it was constructed until its
    // destructor unregisters the same pair.
    WarningRecorder() { RegisterLogCallback(&WarningRecorder::Record, this); }
    ~WarningRecorder() { UnregisterLogCallback(&WarningRecorder::Record, this); }
    std::vector<std::string> messages;

private:
    static void Record(void* self, const LogEntry& entry, LogType, bool)
    {
        static_cast<WarningRecorder*>(self)->messages.push_back(entry.message ? entry.message : "");
    }
};
} // namespace state_machine_behaviour_dispatch_tests

using namespace state_machine_behaviour_dispatch_tests;

TEST(StateMachineBehaviourDispatch, RangesAreFoundByUnsignedHashThenSignedLayer)
{
    // Entries are hash, layer, first and count, so {5, 0, 1, 2} covers behaviours 1 and 2. Read as
    // signed, 0x80000000 would sort before 5; read as unsigned, layer -1 would sort after 0.
    // Either mistake breaks the search order.
    const StateMachineBehaviourIndexEntry table[] = {
        {5, -1, 0, 1}, {5, 0, 1, 2}, {0x80000000u, 0, 3, 1}, {0xF0000000u, 2, 4, 3}};
    struct Case
    {
        uint32_t hash;
        int32_t layer;
        uint32_t first, count;
    };
    const Case cases[] = {{5, -1, 0, 1}, {5, 0, 1, 2}, {0x80000000u, 0, 3, 1}, {0xF0000000u, 2, 4, 3},
                          {5, 1, 0, 0},  {4, 0, 0, 0}, {0xF0000000u, 1, 0, 0}, {0xFFFFFFFFu, 0, 0, 0}};
    for (const Case& c : cases)
    {
        // Starting from 99 shows that a miss writes 0 to both results.
        uint32_t first = 99, count = 99;
        FindBehaviourRange(table, 4, c.hash, c.layer, first, count);
        EXPECT_EQ(first, c.first) << std::hex << c.hash << " layer " << c.layer;
        EXPECT_EQ(count, c.count);
    }
}

TEST(StateMachineBehaviourDispatch, MethodsTakeThePlayableByTheirParameterCount)
{
    FakeSender sender;
    // For a state message four parameters include the playable and three do not.
    sender.behaviours = {{true, 4}, {true, 3}, {false, 4}, {true, -1}};
    sender.table = {{200, 0, 0, 4}};
    AnimatorStateInfo info;
    info.fullPathID = 200;
    EXPECT_TRUE(SendStateMessage(sender, info, 0, 1));
    ASSERT_EQ(sender.calls.size(), 2u) << "the disabled one and the one without the method are skipped";
    EXPECT_EQ(sender.calls[0].slot, 21);
    EXPECT_TRUE(sender.calls[0].playable);
    EXPECT_FALSE(sender.calls[1].playable);

    // A state machine message takes it as a third argument.
    sender.calls.clear();
    // The same two behaviours swap roles: three parameters now mean the playable is passed, and
    // four mean it is not.
    EXPECT_TRUE(SendStateMachineMessage(sender, 200, 0, 32));
    ASSERT_EQ(sender.calls.size(), 2u);
    EXPECT_EQ(sender.calls[0].slot, 26);
    EXPECT_FALSE(sender.calls[0].playable);
    EXPECT_TRUE(sender.calls[1].playable);

    // Another layer holds no behaviours.
    sender.calls.clear();
    EXPECT_FALSE(SendStateMessage(sender, info, 1, 1));
    EXPECT_TRUE(sender.calls.empty());
}

TEST(StateMachineBehaviourDispatch, UnknownIdsWarnPerBehaviourAndCallNothing)
{
    FakeSender sender;
    // The middle behaviour is disabled, so three behaviours give two warnings.
    sender.behaviours = {{true, 3}, {false, 3}, {true, 3}};
    sender.table = {{7, 0, 0, 3}};
    WarningRecorder recorder;
    EXPECT_FALSE(SendStateMachineMessage(sender, 7, 0, 3));
    EXPECT_TRUE(sender.calls.empty());
    EXPECT_EQ(recorder.messages, (std::vector<std::string>{"Unknow Message ID: 3", "Unknow Message ID: 3"}));
}

TEST(StateMachineBehaviourDispatch, ThrowingGoesOnAndDisablingTheAnimatorStops)
{
    FakeSender sender;
    // Behaviour 0 throws, 1 completes, 2 disables the animator and 3 is never reached, which makes
    // three calls. The result is true because a call completed.
    sender.behaviours = {{true, 3, true}, {true, 3}, {true, 3, false, true}, {true, 3}};
    sender.table = {{7, 0, 0, 4}};
    AnimatorStateInfo info;
    info.fullPathID = 7;
    EXPECT_TRUE(SendStateMessage(sender, info, 0, 4));
    ASSERT_EQ(sender.calls.size(), 3u);
    EXPECT_EQ(sender.calls[2].index, 2u);

    // Only throwing calls: nothing completed.
    FakeSender throwing;
    throwing.behaviours = {{true, 3, true}};
    throwing.table = {{7, 0, 0, 1}};
    EXPECT_FALSE(SendStateMessage(throwing, info, 0, 2));
    EXPECT_EQ(throwing.calls.size(), 1u);
}
