/*
 * Checks the order in which behaviours are called and what happens when they join, leave, are
 * destroyed or are passed over, also in the middle of a pass. The fixture adds TestBehaviour
 * components to a host object, which enrols them in the update, fixed and late managers. A pass
 * then clears the shared call log, runs a manager and compares the names logged. The managers, the
 * log and the canvas-only switch outlive a test, so set-up and tear-down reset them.
 */
#include "Runtime/BaseClasses/BehaviourManager.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/Tests/BehaviourTestSupport.h"

namespace
{
    typedef std::vector<std::string> Calls;

    class BehaviourManagerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            BehaviourCallLog().clear();
            host = NewTestGameObject("Host", true);
        }
        void TearDown() override
        {
            // Several tests end with the switch on, and it would otherwise carry over into the
            // next one.
            SetCanvasOnlyBehavioursPassedOver(false);
            DestroyTestGameObject(host);
        }
        TestBehaviour* Add(const char* name, int32_t order = 0) { return AddTestBehaviour(*host, name, order); }
        // Returns a copy of the log holding just this pass, so a later pass can't change a result
        // already taken.
        Calls Pass()
        {
            BehaviourCallLog().clear();
            GetBehaviourManager().Update();
            return BehaviourCallLog();
        }
        Calls FixedAndLatePasses()
        {
            BehaviourCallLog().clear();
            GetFixedBehaviourManager().Update();
            GetLateBehaviourManager().Update();
            return BehaviourCallLog();
        }
        GameObject* host = nullptr;
    };
}

TEST_F(BehaviourManagerTest, PassesRunInExecutionOrderThenRegistrationOrderEveryFrame)
{
    Add("A", 0);
    Add("B", -100);
    Add("C", 0);
    // B has order -100 and goes ahead of the two with order 0, which keep the order in which they
    // were added.
    EXPECT_EQ(Pass(), (Calls{"B", "A", "C"}));
    EXPECT_EQ(Pass(), (Calls{"B", "A", "C"}));

    BehaviourCallLog().clear();
    GetFixedBehaviourManager().Update();
    GetLateBehaviourManager().Update();
    EXPECT_EQ(BehaviourCallLog(), (Calls{"B:fixed", "A:fixed", "C:fixed", "B:late", "A:late", "C:late"}));
}

TEST_F(BehaviourManagerTest, BehaviourRegisteredDuringAPassRunsFromTheNextPass)
{
    TestBehaviour* late = nullptr;
    TestBehaviour* a = Add("A", 0);
    Add("B", 0);
    a->onUpdate = [&](TestBehaviour& self) {
        // Adds it once, as the callback runs again in the second pass. Order 500 sorts after the
        // bucket being run, yet the newcomer must still wait for the next pass.
        if (late == nullptr)
        {
            // A larger order: a bucket created during the pass.
            late = AddTestBehaviour(*self.GetGameObjectPtr(), "Late", 500);
        }
    };
    EXPECT_EQ(Pass(), (Calls{"A", "B"}));
    EXPECT_EQ(Pass(), (Calls{"A", "B", "Late"}));
}

TEST_F(BehaviourManagerTest, DisablingTheNextBehaviourSkipsOnlyIt)
{
    TestBehaviour* a = Add("A");
    TestBehaviour* b = Add("B");
    Add("C");
    a->onUpdate = [b](TestBehaviour&) { b->SetEnabled(false); };
    EXPECT_EQ(Pass(), (Calls{"A", "C"}));
    // B stays disabled without the callback, so the second pass gives the same result.
    a->onUpdate = nullptr;
    EXPECT_EQ(Pass(), (Calls{"A", "C"}));
}

TEST_F(BehaviourManagerTest, ReRegisteringItselfRunsOncePerPass)
{
    Add("A");
    TestBehaviour* b = Add("B");
    Add("C");
    b->onUpdate = [](TestBehaviour& self) {
        // Leaves and rejoins the list while its own call is running. B must not be called a second
        // time in this pass.
        self.SetEnabled(false);
        self.SetEnabled(true);
    };
    EXPECT_EQ(Pass(), (Calls{"A", "B", "C"}));
    // Now pending, so it moves behind C.
    EXPECT_EQ(Pass(), (Calls{"A", "C", "B"}));
}

TEST_F(BehaviourManagerTest, BehaviourDestroyedByAnEarlierOneIsNeverCalled)
{
    TestBehaviour* a = Add("A");
    TestBehaviour* b = Add("B");
    Add("C");
    // Captures b by reference so that it can be nulled, which stops the second pass from
    // destroying it again.
    a->onUpdate = [&b](TestBehaviour&) {
        if (b)
        {
            DestroyTestBehaviour(b);
            b = nullptr;
        }
    };
    EXPECT_EQ(Pass(), (Calls{"A", "C"}));
    EXPECT_EQ(Pass(), (Calls{"A", "C"}));
}

TEST_F(BehaviourManagerTest, EmptyBucketsCallNothing)
{
    // Registering with order 7 and then disabling leaves no behaviour to call at that order.
    TestBehaviour* a = Add("A", 7);
    a->SetEnabled(false);
    EXPECT_EQ(Pass(), Calls{});
    EXPECT_EQ(Pass(), Calls{});
}

TEST_F(BehaviourManagerTest, CanvasOnlyPassesArePassedOverWhileSwitchedOnAndKeepTheirPlace)
{
    Add("A");
    TestBehaviour* b = Add("B");
    TestBehaviour* c = Add("C");
    // Marks apply per pass: B is marked for update and C for late update. With the switch on,
    // update gives A and C, while late gives A and B.
    b->MarkCanvasOnlyPass(kBehaviourPassUpdate);
    c->MarkCanvasOnlyPass(kBehaviourPassLateUpdate);
    EXPECT_EQ(Pass(), (Calls{"A", "B", "C"})) << "a mark alone changes nothing";

    SetCanvasOnlyBehavioursPassedOver(true);
    EXPECT_EQ(Pass(), (Calls{"A", "C"}));
    EXPECT_EQ(FixedAndLatePasses(), (Calls{"A:fixed", "B:fixed", "C:fixed", "A:late", "B:late"})) << "only the marked pass";

    SetCanvasOnlyBehavioursPassedOver(false);
    EXPECT_EQ(Pass(), (Calls{"A", "B", "C"}));
    EXPECT_EQ(FixedAndLatePasses(), (Calls{"A:fixed", "B:fixed", "C:fixed", "A:late", "B:late", "C:late"}));

    SetCanvasOnlyBehavioursPassedOver(true);
    // The switch is still on, so B returns because its mark is gone, and in its old place between
    // A and C.
    b->ClearCanvasOnlyPasses();
    EXPECT_EQ(Pass(), (Calls{"A", "B", "C"}));
}

TEST_F(BehaviourManagerTest, RunsOfPassedOverBehavioursKeepTheirPlaceAmongTheOthers)
{
    Add("A");
    TestBehaviour* b = Add("B");
    TestBehaviour* c = Add("C");
    Add("D");
    TestBehaviour* e = Add("E");
    TestBehaviour* f = Add("F");
    for (TestBehaviour* marked : {b, c, e, f})
        marked->MarkCanvasOnlyPass(kBehaviourPassUpdate);
    SetCanvasOnlyBehavioursPassedOver(true);
    EXPECT_EQ(Pass(), (Calls{"A", "D"}));
    // Repeated because the first pass must leave the list in a state the next one can walk with
    // the same result.
    EXPECT_EQ(Pass(), (Calls{"A", "D"}));
    // G joins behind the passed-over E and F, so it must be reached now and come after them once
    // the switch is off.
    Add("G");
    EXPECT_EQ(Pass(), (Calls{"A", "D", "G"})) << "a run at the end leaves the list whole for those who join";
    SetCanvasOnlyBehavioursPassedOver(false);
    EXPECT_EQ(Pass(), (Calls{"A", "B", "C", "D", "E", "F", "G"}));
}

TEST_F(BehaviourManagerTest, SwitchingCanvasOnlyPassesOverDuringAPassActsOnTheBehavioursAfterTheCall)
{
    TestBehaviour* a = Add("A");
    TestBehaviour* b = Add("B");
    TestBehaviour* c = Add("C");
    a->MarkCanvasOnlyPass(kBehaviourPassUpdate);
    c->MarkCanvasOnlyPass(kBehaviourPassUpdate);
    // Flips the switch from inside B. In the first pass A has already run when it goes on, so C is
    // skipped. The second starts with it on, so A is skipped, and B turns it off in time for C.
    b->onUpdate = [](TestBehaviour&) { SetCanvasOnlyBehavioursPassedOver(!AreCanvasOnlyBehavioursPassedOver()); };
    EXPECT_EQ(Pass(), (Calls{"A", "B"}));
    EXPECT_EQ(Pass(), (Calls{"B", "C"}));
}

TEST_F(BehaviourManagerTest, RunsPassedOverKeepTheirPlaceWhileTheirMembersLeaveOrAreClearedOneByOne)
{
    Add("A");
    TestBehaviour* b = Add("B");
    TestBehaviour* c = Add("C");
    TestBehaviour* d = Add("D");
    Add("E");
    for (TestBehaviour* marked : {b, c, d})
        marked->MarkCanvasOnlyPass(kBehaviourPassUpdate);
    SetCanvasOnlyBehavioursPassedOver(true);
    EXPECT_EQ(Pass(), (Calls{"A", "E"}));
    EXPECT_EQ(Pass(), (Calls{"A", "E"}));

    // C is the middle of the run B, C, D, so the run has to close up around it, and F must still
    // be reached at the end.
    DestroyTestBehaviour(c);
    Add("F");
    EXPECT_EQ(Pass(), (Calls{"A", "E", "F"}));

    d->ClearCanvasOnlyPasses();
    EXPECT_EQ(Pass(), (Calls{"A", "D", "E", "F"})) << "the cleared one runs in its place, the others stay passed over";
    EXPECT_EQ(Pass(), (Calls{"A", "D", "E", "F"}));

    SetCanvasOnlyBehavioursPassedOver(false);
    EXPECT_EQ(Pass(), (Calls{"A", "B", "D", "E", "F"}));
}

TEST_F(BehaviourManagerTest, AManagerGoneWithARunPassedOverLeavesItsNodesUnlinked)
{
    TestBehaviour* a = Add("A");
    TestBehaviour* b = Add("B");
    TestBehaviour* c = Add("C");
    b->MarkCanvasOnlyPass(kBehaviourPassUpdate);
    SetCanvasOnlyBehavioursPassedOver(true);
    {
        BehaviourManager manager;
        // A node has one pair of links and can be in one list at a time, so this takes the nodes
        // over from the shared update manager.
        for (TestBehaviour* behaviour : {a, b, c})
            manager.AddBehaviour(behaviour->updateNode, 0);
        BehaviourCallLog().clear();
        manager.Update();
        manager.Update();
        EXPECT_EQ(BehaviourCallLog(), (Calls{"A", "C", "A", "C"}));
        EXPECT_TRUE(b->updateNode.IsInList());
    }
    // A node left linked would point into the destroyed manager, and unlinking it later would
    // write there. B matters most, as it was being passed over.
    for (TestBehaviour* behaviour : {a, b, c})
        EXPECT_FALSE(behaviour->updateNode.IsInList()) << behaviour->name;
}

TEST(BehaviourListIterator, HandsOutEveryNodeOnceAndRestoresTheLiveOrder)
{
    BehaviourListNode live;
    // The list is circular with a head node. An empty list is a head that points to itself.
    live.prev = live.next = &live;
    BehaviourListNode nodes[3];
    for (BehaviourListNode& node : nodes)
    {
        // Appends at the tail: the head's prev is the last node, so the order becomes 0, 1, 2.
        node.prev = live.prev;
        node.next = &live;
        live.prev->next = &node;
        live.prev = &node;
    }
    SafeListIterator iterator;
    SafeListIterator::Begin(iterator, live);
    // Begin takes the nodes out of the live list, which is empty until Next puts them back one at
    // a time.
    EXPECT_EQ(live.next, &live);
    std::vector<BehaviourListNode*> seen;
    while (BehaviourListNode* node = SafeListIterator::Next(iterator))
        seen.push_back(node);
    EXPECT_EQ(seen, (std::vector<BehaviourListNode*>{&nodes[0], &nodes[1], &nodes[2]}));
    EXPECT_EQ(iterator.current, nullptr);
    EXPECT_EQ(live.next, &nodes[0]);
    EXPECT_EQ(live.prev, &nodes[2]);
    for (BehaviourListNode& node : nodes)
        node.RemoveFromList();
}
