/*
 * Checks when a Behaviour registers and unregisters as its enabled flag, its game object's active
 * state and its lifecycle calls change, then checks its serialized bytes and its managed property
 * bindings. The tests read the call counters of a TestBehaviour through CountsOf, so an expected
 * pair is the running total since that behaviour was created, not the change made by the last
 * call. Game objects pushed into the fixture's list are destroyed in TearDown, while behaviours
 * created without a game object have to be destroyed by the test itself.
 */
#include "Runtime/BaseClasses/Behaviour.h"

#include <gtest/gtest.h>

#include "Runtime/Export/BaseClasses/BehaviourBindings.h"
#include "Runtime/BaseClasses/Tests/BehaviourTestSupport.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/BaseClasses/TransferFlags.h"
#include "Runtime/serialize/BinaryReadVisitor.h"
#include "Runtime/serialize/BinaryWriteVisitor.h"
#include "Runtime/serialize/MemoryCache.h"
#include "testing/TestClasses.h"

namespace
{
    // Running totals. While a behaviour is registered the first number is one higher than the
    // second, as in {3, 2}; when it is not, the two are equal, as in {2, 2}.
    struct Counts
    {
        int registers;
        int unregisters;
    };
    Counts CountsOf(const TestBehaviour& b) { return Counts{b.registerCalls, b.unregisterCalls}; }
    bool operator==(const Counts& a, const Counts& b) { return a.registers == b.registers && a.unregisters == b.unregisters; }
    // gtest finds this operator by argument-dependent lookup and uses it to print both pairs when
    // an EXPECT_EQ fails.
    std::ostream& operator<<(std::ostream& out, const Counts& c)
    {
        return out << "{register " << c.registers << ", unregister " << c.unregisters << "}";
    }

    class BehaviourTest : public ::testing::Test
    {
    protected:
        // gtest also runs this after a failed ASSERT has left the test body early, so the listed
        // game objects are destroyed in that case too.
        void TearDown() override
        {
            for (GameObject* gameObject : objects)
                DestroyTestGameObject(gameObject);
        }
        GameObject* Make(bool active)
        {
            objects.push_back(NewTestGameObject("Host", active));
            return objects.back();
        }
        std::vector<GameObject*> objects;
    };
}

TEST_F(BehaviourTest, RegistersExactlyWhileEnabledAndActiveInHierarchy)
{
    GameObject* active = Make(true);
    TestBehaviour* b = AddTestBehaviour(*active, "b");
    EXPECT_TRUE(b->IsActiveAndEnabled());
    EXPECT_EQ(CountsOf(*b), (Counts{1, 0}));

    b->SetEnabled(true);  // same value: nothing
    EXPECT_EQ(CountsOf(*b), (Counts{1, 0}));
    // From {1, 0}, switching off gives {1, 1} and switching on again gives {2, 1}.
    b->SetEnabled(false);
    b->SetEnabled(true);
    EXPECT_EQ(CountsOf(*b), (Counts{2, 1}));

    b->AwakeAfterLoad(0);  // already registered
    EXPECT_EQ(CountsOf(*b), (Counts{2, 1}));

    // Deactivating the game object unregisters the behaviour but leaves its own flag set. That is
    // why reactivation alone, with no SetEnabled call, registers it again.
    active->SetActive(false);
    EXPECT_FALSE(b->IsActiveAndEnabled());
    EXPECT_TRUE(b->GetEnabled());
    EXPECT_EQ(CountsOf(*b), (Counts{2, 2}));
    active->SetActive(true);
    EXPECT_EQ(CountsOf(*b), (Counts{3, 2}));
}

TEST_F(BehaviourTest, InactiveGameObjectKeepsTheBehaviourWaiting)
{
    GameObject* inactive = Make(false);
    TestBehaviour* b = AddTestBehaviour(*inactive, "b");
    b->SetEnabled(true);
    b->AwakeAfterLoad(0);
    EXPECT_EQ(CountsOf(*b), (Counts{0, 0}));
    EXPECT_TRUE(b->GetEnabled());
    EXPECT_FALSE(b->IsActiveAndEnabled());

    // With the flag cleared while the object is inactive, activation has nothing to register. The
    // first registration comes from the SetEnabled call that follows, once both conditions hold.
    b->SetEnabled(false);
    inactive->SetActive(true);
    EXPECT_EQ(CountsOf(*b), (Counts{0, 0}));
    b->SetEnabled(true);
    EXPECT_EQ(CountsOf(*b), (Counts{1, 0}));
}

TEST_F(BehaviourTest, DeactivateUnregistersOnlyARegisteredBehaviourAndKeepsTheFlag)
{
    GameObject* active = Make(true);
    TestBehaviour* b = AddTestBehaviour(*active, "b");
    b->Deactivate(0);
    // The second call finds the behaviour already unregistered, so the pair stays {1, 1} and does
    // not become {1, 2}.
    b->Deactivate(0);
    EXPECT_EQ(CountsOf(*b), (Counts{1, 1}));
    EXPECT_TRUE(b->GetEnabled());
    // The flag is still set and the test never deactivated the game object, so this false result
    // has to come from the Deactivate calls.
    EXPECT_FALSE(b->IsActiveAndEnabled());
    b->AwakeAfterLoad(8);
    EXPECT_EQ(CountsOf(*b), (Counts{2, 1}));
}

TEST_F(BehaviourTest, WithoutGameObjectNothingRegisters)
{
    // This behaviour is on no game object and so is out of TearDown's reach; the test destroys it
    // on its last line.
    TestBehaviour* loose = CreateObjectOfType<TestBehaviour>();
    loose->SetEnabled(false);
    loose->SetEnabled(true);
    EXPECT_TRUE(loose->GetEnabled());
    EXPECT_EQ(CountsOf(*loose), (Counts{0, 0}));

    // Registered, then its game object link is gone: disabling unregisters.
    GameObject* active = Make(true);
    TestBehaviour* b = AddTestBehaviour(*active, "b");
    b->SetGameObject(nullptr);
    b->SetEnabled(false);
    EXPECT_EQ(CountsOf(*b), (Counts{1, 1}));
    // Enabling needs a game object, whereas the disabling above did not, so the flag changes here
    // but the pair stays {1, 1}.
    b->SetEnabled(true);
    EXPECT_EQ(CountsOf(*b), (Counts{1, 1}));
    // The link is restored before TearDown destroys the game object.
    b->SetGameObject(active);
    DestroySingleObject(loose);
}

TEST_F(BehaviourTest, BinaryFormIsOneEnabledBytePaddedToFour)
{
    GameObject* active = Make(true);
    TestBehaviour* b = AddTestBehaviour(*active, "b");
    for (bool enabled : {true, false})
    {
        b->SetEnabled(enabled);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        MemoryCacheWriter sink(bytes);
        BinaryWriteVisitor writer(kIgnoreObjectLinks);
        writer.GetCachedWriter().Begin(&sink);
        b->TransferBinaryWrite(writer);
        // The writer is ended before the bytes are examined, so the checks see the finished
        // output.
        writer.GetCachedWriter().End();
        ASSERT_EQ(bytes.size(), 4u);
        EXPECT_EQ(bytes[0], enabled ? 1 : 0);
        EXPECT_EQ(bytes[1] | bytes[2] | bytes[3], 0);

        // Read back into a behaviour holding the other value.
        TestBehaviour* copy = CreateObjectOfType<TestBehaviour>();
        copy->SetEnabled(!enabled);
        MemoryCacheReader source(bytes);
        BinaryReadVisitor reader(kIgnoreObjectLinks, kMemTempAlloc);
        reader.Begin(&source, 0, bytes.size());
        copy->TransferBinaryRead(reader);
        // Four bytes consumed means that the reader skips the three padding bytes as well as
        // reading the flag.
        EXPECT_EQ(reader.End(), 4u);
        EXPECT_FALSE(reader.HasError());
        // The copy started with the opposite value, so a read that stored nothing would fail here
        // in both rounds of the loop.
        EXPECT_EQ(copy->GetEnabled(), enabled);
        DestroySingleObject(copy);
    }
}

namespace
{
    // Stands in for a managed engine object: its first field is the native
    // object's address.
    class BehaviourPeer final : public mrt::Object
    {
        MRT_CLASS(BehaviourPeer, mrt::Object)
    public:
        void* m_CachedPtr = nullptr;
    };
}

TEST_F(BehaviourTest, TheManagedEnabledStateGoesThroughTheSlots)
{
    // The class is registered under its assembly and namespace before mrt::New creates an instance
    // of it.
    TestClasses::Register("BehaviourBindingsTest.dll", [](mrt::Assembly& a) { a.Register<BehaviourPeer>("Tests", "BehaviourPeer"); });
    GameObject* gameObject = NewTestGameObject("G", true);
    objects.push_back(gameObject);
    TestBehaviour* behaviour = AddTestBehaviour(*gameObject, "B");
    mrt::Ref<BehaviourPeer> peer = mrt::New<BehaviourPeer>();
    ScriptingObjectSetCachedPtr(peer.Get(), behaviour);
    EXPECT_TRUE(BehaviourBindings::get_enabled(peer.Get()));
    EXPECT_TRUE(BehaviourBindings::get_isActiveAndEnabled(peer.Get()));
    // The setter is given just the managed peer. It has to reach the native behaviour through the
    // stored address, and it unregisters as a native SetEnabled(false) does, giving {1, 1}.
    BehaviourBindings::set_enabled(peer.Get(), false);
    EXPECT_FALSE(behaviour->GetEnabled());
    EXPECT_FALSE(BehaviourBindings::get_isActiveAndEnabled(peer.Get()));
    EXPECT_EQ(CountsOf(*behaviour), (Counts{1, 1}));
}
