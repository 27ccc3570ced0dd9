/*
 * Exercises object identity, creation and destruction, event callbacks, searches and thread-safe
 * lookups against the real object registry. Objects made by CreateObjectOfType or
 * ProduceObjectOfType go through that registry, while a few tests build one on the stack to look
 * at its bare state. The registry outlives a single test, so counts are compared with a value
 * taken at the start, and the tests destroy what they create. The search tests expect exact totals
 * and would fail if an earlier test left an object of a matching type behind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Platform/ManagedRuntime/GCHandle.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/BaseClasses/Tests/BaseClassesTestSupport.h"

namespace
{
    // Passed as the user data of the callbacks below. An entry in calls is a letter plus the event
    // code, so one vector comparison checks both the order and the events. The remove fields tell
    // RemoveOther which callback to unlink.
    struct EventLog
    {
        std::vector<std::string> calls;
        std::vector<InstanceID> idsSeen;
        Object* removeTarget = nullptr;
        ObjectEventCallback removeCallback = nullptr;
        void* removeUserData = nullptr;
    };

    void RecordA(void* userData, Object* object, int code)
    {
        auto* log = static_cast<EventLog*>(userData);
        log->calls.push_back("A" + std::to_string(code));
        // Reading the id inside the callback shows whether the object still carries it while the
        // event is being delivered.
        log->idsSeen.push_back(object->GetInstanceID());
    }
    // A second function with the same user data gives a distinct callback, so the order of the two
    // can be told from the log.
    void RecordB(void* userData, Object* object, int code)
    {
        auto* log = static_cast<EventLog*>(userData);
        log->calls.push_back("B" + std::to_string(code));
        log->idsSeen.push_back(object->GetInstanceID());
    }
    // Removes the configured node when called.
    void RemoveOther(void* userData, Object* object, int code)
    {
        auto* log = static_cast<EventLog*>(userData);
        // Logged before the removal, so the call is on record even when the callback removes
        // itself.
        log->calls.push_back("R" + std::to_string(code));
        Object::RemoveEventCallback(object, log->removeCallback, log->removeUserData);
    }
}

TEST(ObjectIds, RuntimeIdsAreNegativeEvenAndNeverReused)
{
    // The ids taken before the classes register include the handle of the
    // scene kept across loads, which shares the counter.
    EXPECT_EQ(GetFirstRuntimeInstanceIDOfProgram(), -14);
    const InstanceID a = GenerateRuntimeInstanceID();
    const InstanceID b = GenerateRuntimeInstanceID();
    // Ids count down in steps of two, so the pair is adjacent only because nothing else takes an
    // id between the two calls.
    EXPECT_EQ(b, a - 2);
    EXPECT_EQ(a % 2, 0);
    EXPECT_LT(a, 0);

    TestObject* object = CreateObjectOfType<TestObject>();
    const InstanceID destroyedID = object->GetInstanceID();
    DestroySingleObject(object);
    TestObject* next = CreateObjectOfType<TestObject>();
    // A reused id would be equal to destroyedID. A fresh one is further down the negative range
    // and so smaller.
    EXPECT_LT(next->GetInstanceID(), destroyedID);
    DestroySingleObject(next);
}

TEST(ObjectIds, InstanceIdSitsAtOffsetEight)
{
    TestObject object(kMemBaseObject);
    object.SetInstanceID(0x1234);
    int32_t stored = 0;
    // Copies the raw bytes at the reported offset instead of going through the getter, so the
    // field's real position in memory is checked. Code that reads the id by offset depends on it.
    std::memcpy(&stored, reinterpret_cast<const char*>(&object) + GetOffsetOfInstanceIDInCPlusPlusObject(), 4);
    EXPECT_EQ(stored, 0x1234);
    EXPECT_EQ(GetOffsetOfInstanceIDInCPlusPlusObject(), 8u);
}

TEST(ObjectLifecycle, ConstructionRegistrationAndDestruction)
{
    {
        // An object built directly, without the factory, has id 0 and a type index equal to the
        // full mask, and it does not enter the registry.
        TestObject unregistered(kMemBaseObject);
        EXPECT_EQ(unregistered.GetInstanceID(), 0);
        EXPECT_EQ(unregistered.GetRuntimeTypeIndex(), Object::kTypeIndexMask);
        EXPECT_EQ(unregistered.GetMemoryLabel(), kMemBaseObject);
    }

    const size_t before = GetRegisteredObjectCount();
    TestDerivedObject* object = CreateObjectOfType<TestDerivedObject>(kMemResource);
    ASSERT_NE(object, nullptr);
    // The factory fills in the type index. The Is checks that follow accept the object's own
    // ancestors and refuse a sibling class.
    EXPECT_EQ(object->GetRuntimeTypeIndex(), TestDerivedObject::GetTypeStatic()->runtimeTypeIndex);
    EXPECT_TRUE(object->Is<TestObject>());
    EXPECT_FALSE(object->Is<TestOtherObject>());
    EXPECT_EQ(object->GetMemoryLabel(), kMemResource);
    EXPECT_EQ(FindObjectInRegistry(object->GetInstanceID()), object);
    EXPECT_EQ(GetRegisteredObjectCount(), before + 1);

    int destructed = 0, cleanedUp = 0;
    // The counters live in the test's frame and so outlive the object, which writes through these
    // pointers while it is being destroyed.
    object->destructed = &destructed;
    object->cleanedUp = &cleanedUp;
    // Copied now because the object can't be asked for its id once it is destroyed.
    const InstanceID id = object->GetInstanceID();
    DestroySingleObject(object);
    EXPECT_EQ(destructed, 1);
    EXPECT_EQ(cleanedUp, 1);
    EXPECT_EQ(FindObjectInRegistry(id), nullptr);
    EXPECT_EQ(GetRegisteredObjectCount(), before);

    // Destroying null is accepted and leaves the count alone.
    DestroySingleObject(nullptr);
    EXPECT_EQ(GetRegisteredObjectCount(), before);
}

TEST(ObjectLifecycle, HideFlagsAndBit2)
{
    TestObject object(kMemBaseObject);
    object.SetHideFlags(0xFF);
    // Only seven bits are kept: 0xFF comes back as 0x7F. That still contains bit 2 (value 4),
    // while 3 is binary 011 and does not.
    EXPECT_EQ(object.GetHideFlags(), 0x7Fu);
    EXPECT_TRUE(Object::TestHideFlagBit2(&object));
    object.SetHideFlags(3);
    EXPECT_FALSE(Object::TestHideFlagBit2(&object));
    // Writing the flags, even with too many bits, must not disturb the memory label.
    EXPECT_EQ(object.GetMemoryLabel(), kMemBaseObject);
}

TEST(ObjectLifecycle, ProduceRejectsAnObjectOfTheWrongBaseAndLeavesNothingRegistered)
{
    const size_t before = GetRegisteredObjectCount();
    // The first argument is the base the result must derive from, the second the type to build.
    // TestOtherObject does not derive from TestObject, so the result is null, and the count below
    // shows that no rejected object stays registered.
    EXPECT_EQ(ProduceObjectOfType(TestObject::GetTypeStatic(), TestOtherObject::GetTypeStatic(), 0, kMemBaseObject,
                                  kCreateObjectDefault), nullptr);
    EXPECT_EQ(ProduceObjectOfType(TestObject::GetTypeStatic(), NamedObject::GetTypeStatic(), 0, kMemBaseObject,
                                  kCreateObjectDefault), nullptr);  // abstract: no factory
    EXPECT_EQ(ProduceObjectOfType(TestObject::GetTypeStatic(), nullptr, 0, kMemBaseObject, kCreateObjectDefault), nullptr);
    EXPECT_EQ(GetRegisteredObjectCount(), before);

    // Mode 1 with a given id leaves the object to its caller.
    Object* pending = ProduceObjectOfType(TestObject::GetTypeStatic(), TestDerivedObject::GetTypeStatic(), 777001,
                                          kMemBaseObject, kCreateObjectFromNonMainThread);
    ASSERT_NE(pending, nullptr);
    EXPECT_EQ(FindObjectInRegistry(777001), nullptr);
    // Until this call the object exists but can't be found under 777001. Whoever creates an object
    // in this mode has to register it.
    RegisterObjectInstanceLocked(pending);
    EXPECT_EQ(FindObjectInRegistry(777001), pending);
    DestroySingleObject(pending);
}

TEST(ObjectLifecycle, DuplicateInstanceIdIsReportedAndKeepsTheFirstEntry)
{
    Object* first = ProduceObjectOfType(Object::GetTypeStatic(), TestObject::GetTypeStatic(), 888002, kMemBaseObject,
                                        kCreateObjectDefault);
    // Starts capturing after the first object is made, so the single entry expected below belongs
    // to the second.
    LogCapture log;
    Object* second = ProduceObjectOfType(Object::GetTypeStatic(), TestObject::GetTypeStatic(), 888002, kMemBaseObject,
                                         kCreateObjectDefault);
    // The clash is reported as an error, yet the caller still receives an object and has to
    // destroy it.
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_TRUE(log.Contains("Instance ID 888002 is already registered"));
    EXPECT_EQ(log.entries[0].mode, (uint32_t)kLogModeError);

    dynamic_array<Object*> found;
    Object::FindObjectsOfType(TestObject::GetTypeStatic(), found, true);
    // The search does not return the second object, because the registry entry for 888002 still
    // belongs to the first.
    EXPECT_EQ(std::count(found.begin(), found.end(), second), 0);

    // The unregistered twin goes first on purpose. It carries the same id, and its destruction
    // must not take away the entry of the first object.
    DestroySingleObject(second);
    EXPECT_EQ(FindObjectInRegistry(888002), first);
    DestroySingleObject(first);
    EXPECT_EQ(FindObjectInRegistry(888002), nullptr);
}

TEST(ObjectEvents, DestructionFiresMostRecentFirstBeforeTheIdIsCleared)
{
    TestObject* object = CreateObjectOfType<TestObject>();
    const InstanceID id = object->GetInstanceID();
    EventLog log;
    Object::AddEventCallback(object, RecordA, &log);
    Object::AddEventCallback(object, RecordB, &log);
    EXPECT_TRUE(Object::HasEventCallback(object, RecordA, &log));
    // A callback is identified by function and user data together, so the same function with
    // another pointer doesn't match.
    EXPECT_FALSE(Object::HasEventCallback(object, RecordA, nullptr));

    Object::InvokeEventCallbacks(object, kObjectEventAnimatorChanged);
    DestroySingleObject(object);
    // B was added last and runs first. The animator event gives B3 and A3, then the destruction
    // gives B2 and A2.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"B3", "A3", "B2", "A2"}));
    EXPECT_EQ(log.idsSeen, (std::vector<InstanceID>{id, id, id, id}));
}

TEST(ObjectEvents, NodesRemovedDuringAnInvocationAreNotCalled)
{
    struct Case
    {
        const char* name;
        bool removeSelf;
        std::vector<std::string> expected;
    };
    // Added in the order A, remover; the remover runs first.
    const Case cases[] = {
        {"removes a later node", false, {"R0"}},
        {"removes itself", true, {"R0", "A0"}},
    };
    for (const Case& c : cases)
    {
        TestObject* object = CreateObjectOfType<TestObject>();
        EventLog log;
        // Picks what the remover unlinks: itself, or RecordA, which is still waiting its turn. In
        // the first case RecordA must be skipped, giving R0 alone. In the second the walk must go
        // on past the vanished node and reach RecordA, giving R0 then A0.
        log.removeCallback = c.removeSelf ? RemoveOther : RecordA;
        log.removeUserData = &log;
        Object::AddEventCallback(object, RecordA, &log);
        Object::AddEventCallback(object, RemoveOther, &log);
        Object::InvokeEventCallbacks(object, 0);
        EXPECT_EQ(log.calls, c.expected) << c.name;
        EXPECT_EQ(Object::HasEventCallback(object, log.removeCallback, &log), false) << c.name;
        log.calls.clear();
        Object::RemoveEventCallback(object, RecordA, &log);  // no-op when gone
        // When RecordA was the target, the remover is still attached here. The destruction calls
        // it once more and it asks for a callback that is already gone, so the log must still be
        // alive.
        DestroySingleObject(object);
    }
}

TEST(ObjectSearch, FindObjectsOfTypeCoversDescendantsAndSortsById)
{
    TestObject* runtimeObject = CreateObjectOfType<TestObject>();
    TestDerivedObject* derived = CreateObjectOfType<TestDerivedObject>();
    Object* fileObject = ProduceObjectOfType(Object::GetTypeStatic(), TestDerivedObject::GetTypeStatic(), 424242,
                                             kMemBaseObject, kCreateObjectDefault);
    TestOtherObject* other = CreateObjectOfType<TestOtherObject>();

    dynamic_array<Object*> found;
    Object::FindObjectsOfType(TestObject::GetTypeStatic(), found, true);
    ASSERT_EQ(found.size(), 3u);
    // Run-time ids go down, so the derived object, created after runtimeObject, has the smaller id
    // and sorts first. The positive id 424242 comes last.
    EXPECT_EQ(found[0], derived);
    EXPECT_EQ(found[1], runtimeObject);
    EXPECT_EQ(found[2], fileObject);

    dynamic_array<InstanceID> ids;
    Object::FindAllObjectIDsOfType(EditorExtension::GetTypeStatic(), ids, true);
    // Searching from EditorExtension adds the TestOtherObject to the three found above.
    EXPECT_EQ(ids.size(), 4u);
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    EXPECT_EQ(ids.back(), 424242);

    InstanceID filter[] = {runtimeObject->GetInstanceID(), 0, -99998, other->GetInstanceID()};
    FilterLiveInstanceIDs(filter, 4);
    // Entries whose object is alive are set to 0, and an id without a live object, such as -99998,
    // is left as it was. The array keeps its length and positions.
    EXPECT_EQ(filter[0], 0);
    EXPECT_EQ(filter[2], -99998);
    EXPECT_EQ(filter[3], 0);

    for (Object* o : {static_cast<Object*>(runtimeObject), static_cast<Object*>(derived), fileObject, static_cast<Object*>(other)})
        DestroySingleObject(o);
    found.clear();
    Object::FindObjectsOfType(TestObject::GetTypeStatic(), found, false);
    EXPECT_TRUE(found.empty());
}

TEST(ObjectSearch, LookupsOnTheMainThreadWhileALoadingThreadRegisters)
{
    // Stays registered for the whole run, so a failed lookup can only come from the other thread's
    // changes to the map.
    TestObject* stable = CreateObjectOfType<TestObject>();
    const InstanceID stableID = stable->GetInstanceID();
    std::atomic<bool> done{false};
    std::thread loader([&] {
        // Enough objects to make the id map grow past its first table.
        std::vector<Object*> created;
        // Uses odd ids from 1000001 to 1099999, which can't clash with the even run-time ids.
        for (int i = 0; i < 50000; ++i)
            created.push_back(ProduceObjectOfType(Object::GetTypeStatic(), TestObject::GetTypeStatic(), 1000001 + 2 * i,
                                                  kMemBaseObject, kCreateObjectDefault));
        for (Object* o : created)
            DestroySingleObject(o);
        // Set after the destruction loop, so the main thread keeps looking up ids during removals
        // as well as insertions.
        done = true;
    });
    int misses = 0;
    while (!done.load())
    {
        if (PPtrResolve(stableID) != stable)
            ++misses;
        // The result is dropped because the loading thread may destroy that object at any moment.
        // The call is made just to contend with the registrations.
        InstanceIDToObjectThreadSafe(1000001, true);
    }
    // Joined before done and the other captured locals leave scope.
    loader.join();
    EXPECT_EQ(misses, 0);
    DestroySingleObject(stable);
}

TEST(ObjectSearch, ThreadSafeLookupAndAvailability)
{
    FakePersistentManager files;
    files.AddObject("assets", 5, TestObject::GetTypeStatic(), 17);
    const InstanceID fileID = files.InstanceIDForPathAndLocalID("assets", 5);
    TestObject* live = CreateObjectOfType<TestObject>();

    EXPECT_EQ(InstanceIDToObjectThreadSafe(live->GetInstanceID(), true), live);
    EXPECT_EQ(InstanceIDToObjectThreadSafe(0, true), nullptr);
    EXPECT_TRUE(IsInstanceIDAvailable(live->GetInstanceID()));
    // An id known to the files counts as available without being loaded: the locked look-up below
    // still finds no object for it.
    EXPECT_TRUE(IsInstanceIDAvailable(fileID));
    EXPECT_FALSE(IsInstanceIDAvailable(fileID + 2));
    // The locked look-up never reads files; the unlocked one loads.
    EXPECT_EQ(InstanceIDToObjectThreadSafe(fileID, true), nullptr);
    Object* loaded = InstanceIDToObjectThreadSafe(fileID, false);
    ASSERT_NE(loaded, nullptr);
    // The 17 given to AddObject shows that the object was built from the file entry.
    EXPECT_EQ(static_cast<TestObject*>(loaded)->value, 17);

    // Destroying a persistent object tells the persistent manager.
    DestroySingleObject(loaded);
    EXPECT_EQ(files.unpersisted, std::vector<int32_t>{fileID});
    DestroySingleObject(live);
}

TEST(ObjectLifecycle, ManagedPeerIsReleasedOnDestructionWhenTheScriptingManagerExists)
{
    // A TimeManager fills the scripting manager's slot here, since the test needs the slot
    // occupied while the object is destroyed.
    TimeManager* scripting = CreateObjectOfType<TimeManager>();
    SetManagerInSlot(kMonoManagerSlot, scripting);

    const uint32_t handlesBefore = mrt::GCHandle::Count();
    TestObject* object = CreateObjectOfType<TestObject>();
    mrt::Ref<mrt::Box<int64_t> > peer = mrt::New<mrt::Box<int64_t> >(int64_t(0));
    // The link goes both ways: the peer stores the native pointer, and the object holds a strong
    // handle to the peer. That handle is the one extra counted below.
    ScriptingObjectSetCachedPtr(peer.Get(), object);
    object->SetCachedScriptingObject(peer.Get());
    EXPECT_EQ(object->GetScriptingHandle().GetWeakness(), GCHANDLE_STRONG_CACHED);
    EXPECT_TRUE(object->GetScriptingHandle().HasTarget());
    EXPECT_EQ(mrt::GCHandle::Count(), handlesBefore + 1);

    DestroySingleObject(object);
    // The test's own reference keeps the peer alive, so its pointer can be read after the native
    // object is gone. It must be null by then, not dangling.
    EXPECT_EQ(ScriptingObjectGetCachedPtr(peer.Get()), nullptr);
    EXPECT_EQ(mrt::GCHandle::Count(), handlesBefore);

    DestroySingleObject(scripting);
    // Destroying the manager also empties its slot, so later tests don't find a stale pointer
    // there.
    EXPECT_FALSE(IsManagerSlotSet(kMonoManagerSlot));
}

TEST(ObjectSwitches, PlayModeAndDisallowedCallFlags)
{
    EXPECT_TRUE(IsPlayMode());
    EXPECT_EQ(GetDisallowedCallFlags(), 0u);
    // The setter returns the previous flags, so the first call yields 0 and the second yields the
    // flag just set while putting the state back to 0.
    EXPECT_EQ(SetDisallowedCallFlags(kDisallowSendMessage), 0u);
    EXPECT_EQ(SetDisallowedCallFlags(0), (uint32_t)kDisallowSendMessage);
}
