/*
 * Tests how a motion tells its users of a change and how both sides come apart when either is
 * destroyed first. Two small types stand for the motion and its user; they and the message
 * callback are registered through hooks that the engine start runs, since objects of these types
 * are created by type. NotifyUsers goes through the user list to Modified, which counts the
 * message and may take the receiver out of that same list.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Animation/Motion.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/RuntimeType.h"
#include "testing/EngineTestEnvironment.h"

// Named, not anonymous: the test program may be built as one unit.
namespace motion_tests
{
// A motion as a clip is one, and a user of it (as an animator or controller
// is) that counts the change messages it gets and may leave while told.
class TestMotion : public Motion
{
    DECLARE_RUNTIME_TYPE(TestMotion, Motion)
public:
    explicit TestMotion(MemLabelId label) : Motion(label) {}
};

class MotionUserProbe : public EditorExtension
{
    DECLARE_RUNTIME_TYPE(MotionUserProbe, EditorExtension)
public:
    // The link is given its owner, which is how a message sent along the list reaches this probe.
    explicit MotionUserProbe(MemLabelId label) : EditorExtension(label), link(this) {}

    UsageLink link;
    int modified = 0;
    bool leaves = false;
};
} // namespace motion_tests

RUNTIME_TYPE_RECORD(motion_tests::TestMotion, &Motion::s_TypeRecord, "TestMotion", "", 932201, kRuntimeTypeConcrete,
                    kRuntimeTypeNotSealed);
RUNTIME_TYPE_RECORD(motion_tests::MotionUserProbe, &EditorExtension::s_TypeRecord, "MotionUserProbe", "", 932202,
                    kRuntimeTypeConcrete, kRuntimeTypeNotSealed);

namespace motion_tests
{
void Modified(void* receiver, int, MessageData&)
{
    // The pointer arrives as void, so it is cast back to Object first and then down to the probe.
    // Going straight to the probe would be wrong if the Object part did not sit at its start.
    MotionUserProbe* probe = static_cast<MotionUserProbe*>(static_cast<Object*>(receiver));
    ++probe->modified;
    // Unlinking here changes the user list while NotifyUsers is still running over it.
    if (probe->leaves)
        probe->link.Unlink();
}
void RegisterTypes()
{
    RegisterTypeWithModule(TestMotion::s_TypeRecord, "Animation", ProduceHelper<TestMotion>);
    RegisterTypeWithModule(MotionUserProbe::s_TypeRecord, "Core", ProduceHelper<MotionUserProbe>);
}
void RegisterMessages()
{
    GetMessageHandler().RegisterMessageCallback(MotionUserProbe::GetTypeStatic(), kMsgOnDidModifyMotion, &Modified, nullptr);
}
void AddTypes(EngineStartOptions& options)
{
    options.registerNativeTypes.push_back(&RegisterTypes);
    options.registerMessageCallbacks.push_back(&RegisterMessages);
}
// Constructed during static initialization, so the hooks are in place before the tests run.
const EngineTestSetup s_Setup(&AddTypes);

int s_DestructionCalls = 0;
void CountDestruction(void*, int reason)
{
    // Adds the reason instead of counting calls, so one total checks both: a single call with 1
    // gives 1, a second such call would give 2.
    s_DestructionCalls += reason;
}

TEST(Motion, UsersLeavingDuringTheMessageNeitherSkipNorRepeatOthers)
{
    TestMotion* motion = CreateObjectOfType<TestMotion>();
    std::vector<MotionUserProbe*> users;
    for (int i = 0; i < 5; ++i)
    {
        users.push_back(CreateObjectOfType<MotionUserProbe>());
        // User 1 leaves with others still behind it and user 4 leaves from the end, which covers a
        // removal that moves entries as well as one that does not.
        users.back()->leaves = i == 1 || i == 4;
        motion->GetUsers().AddLink(users.back()->link);
    }
    motion->NotifyUsers(kMsgOnDidModifyMotion);
    for (MotionUserProbe* u : users)
        EXPECT_EQ(u->modified, 1);
    // Five users less the two that left.
    EXPECT_EQ(motion->GetUsers().size(), 3u);
    motion->NotifyUsers(kMsgOnDidModifyMotion);
    EXPECT_EQ(users[0]->modified, 2);
    // User 1 is no longer linked, so the second round passes it by and its count stays at 1.
    EXPECT_EQ(users[1]->modified, 1);

    // The clean-up detaches every user, tells every registration 1 and
    // leaves it unregistered, so releasing it afterwards touches nothing.
    s_DestructionCalls = 0;
    ObjectCallbackRegistration dependant;
    // Null user data will do, as CountDestruction ignores it.
    motion->GetDestructionCallbacks().Register(dependant, nullptr, &CountDestruction);
    DestroySingleObject(motion);
    EXPECT_EQ(s_DestructionCalls, 1);
    EXPECT_EQ(dependant.owner, nullptr);
    dependant.Release();
    for (MotionUserProbe* u : users)
    {
        // The probes outlive the motion; index -1 and a null list show that their links no longer
        // refer to it when they are destroyed in turn.
        EXPECT_EQ(u->link.GetIndex(), -1);
        EXPECT_EQ(u->link.GetList(), nullptr);
        DestroySingleObject(u);
    }
}

TEST(Motion, AUserGoingFirstLeavesNoEntryBehind)
{
    TestMotion* motion = CreateObjectOfType<TestMotion>();
    MotionUserProbe* a = CreateObjectOfType<MotionUserProbe>();
    MotionUserProbe* b = CreateObjectOfType<MotionUserProbe>();
    motion->GetUsers().AddLink(a->link);
    motion->GetUsers().AddLink(b->link);
    // Nothing unlinks the probe by hand: destroying it has to remove its entry. The other user
    // then moves from index 1 to 0, and its link must know the new place.
    DestroySingleObject(a);
    ASSERT_EQ(motion->GetUsers().size(), 1u);
    EXPECT_EQ(b->link.GetIndex(), 0);
    motion->NotifyUsers(kMsgOnDidModifyMotion);
    EXPECT_EQ(b->modified, 1);
    // Now the motion goes first while a user is still linked, the reverse of the order above.
    DestroySingleObject(motion);
    DestroySingleObject(b);
}
} // namespace motion_tests
