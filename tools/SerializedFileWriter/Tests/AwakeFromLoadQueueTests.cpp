/*
 * Checks the order in which loaded objects get their awake call. The fixture gives four test types
 * a queue number and an execution order, and the tests produce objects with chosen negative ids,
 * add them to a LoadedObjectAwakeQueue, register them and start the awake pass. AwakeAfterLoad of
 * the test types appends the object's id to the list behind AwakeOrder(), which the tests compare
 * with the expected sequence. That list and the queue settings outlive a single test, so SetUp and
 * TearDown reset them.
 */
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/serialize/AwakeFromLoadQueue.h"
#include "tools/SerializedFileWriter/Tests/SerializedFileTestSupport.h"

namespace
{
class AwakeQueueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AwakeOrder().clear();
        SetAwakeQueueForType(SFTestManager::GetTypeStatic(), 0, 0);
        SetAwakeQueueForType(SFTestAsset::GetTypeStatic(), 3, 0);
        SetAwakeQueueForType(SFTestScriptEarly::GetTypeStatic(), 20, -100);
        SetAwakeQueueForType(SFTestScriptLate::GetTypeStatic(), 20, 0);
    }
    void TearDown() override
    {
        for (const RuntimeTypeRecord* type : {SFTestManager::GetTypeStatic(), SFTestAsset::GetTypeStatic(),
                                              SFTestScriptEarly::GetTypeStatic(), SFTestScriptLate::GetTypeStatic()})
            SetAwakeQueueForType(type, kAwakeQueueNone, 0);
        // Holds live objects only: a test that destroys one itself has to take it out of m_Objects
        // first.
        for (Object* object : m_Objects)
            DestroySingleObject(object);
    }
    // Produced unregistered, as loading produces them.
    template<class T>
    T* Produce(InstanceID id)
    {
        // The creation flag keeps the object out of the registry, so FindObjectInRegistry returns
        // null until RegisterAllInObjectRegistry has run.
        T* object = static_cast<T*>(
            ProduceObjectOfType(T::GetTypeStatic(), T::GetTypeStatic(), id, kMemBaseObject, kCreateObjectFromNonMainThread));
        m_Objects.push_back(object);
        return object;
    }
    std::vector<Object*> m_Objects;
};

TEST_F(AwakeQueueTest, QueuesAwakeInOrderAndByAscendingIdWithinAQueue)
{
    LoadedObjectAwakeQueue queue(kMemTempAlloc);
    SFTestScriptLate* script = Produce<SFTestScriptLate>(-1002);
    SFTestAsset* textureLike = Produce<SFTestAsset>(-1004);
    SFTestManager* managerB = Produce<SFTestManager>(-1006);
    SFTestManager* managerA = Produce<SFTestManager>(-1010);
    for (Object* object : std::vector<Object*>{script, textureLike, managerB, managerA})
        queue.Add(*object);
    EXPECT_EQ(FindObjectInRegistry(-1002), nullptr) << "not visible before registration";
    queue.RegisterAllInObjectRegistry();
    EXPECT_EQ(FindObjectInRegistry(-1002), script);
    queue.AwakeAllSorted(3);
    // Queue 0 holds the managers, 3 the asset and 20 the script. Inside queue 0, -1010 precedes
    // -1006 although it was added last.
    EXPECT_EQ(AwakeOrder(), (std::vector<InstanceID>{-1010, -1006, -1004, -1002}));
}

TEST_F(AwakeQueueTest, InPlaceSortsScriptsByExecutionOrderThenDescendingId)
{
    LoadedObjectAwakeQueue queue(kMemTempAlloc);
    SFTestScriptLate* lateLow = Produce<SFTestScriptLate>(-2010);
    SFTestScriptLate* lateHigh = Produce<SFTestScriptLate>(-2002);
    SFTestScriptEarly* early = Produce<SFTestScriptEarly>(-2000);
    SFTestAsset* asset = Produce<SFTestAsset>(-2020);
    for (Object* object : std::vector<Object*>{lateLow, lateHigh, early, asset})
        queue.Add(*object);
    queue.RegisterAllInObjectRegistry();
    queue.AwakeAllInPlace(3);
    // Queue 3 precedes 20, so the asset leads. Among the scripts execution order -100 precedes 0,
    // and the two of equal order run from the higher id, -2002, to the lower, -2010.
    EXPECT_EQ(AwakeOrder(), (std::vector<InstanceID>{-2020, -2000, -2002, -2010}));
}

TEST_F(AwakeQueueTest, DestroyedObjectsAreSkipped)
{
    LoadedObjectAwakeQueue queue(kMemTempAlloc);
    SFTestAsset* kept = Produce<SFTestAsset>(-3002);
    SFTestAsset* gone = Produce<SFTestAsset>(-3004);
    queue.Add(*kept);
    queue.Add(*gone);
    queue.RegisterAllInObjectRegistry();
    // The object produced last is the one destroyed here, so pop_back removes its entry and
    // TearDown does not destroy it again.
    m_Objects.pop_back();
    DestroySingleObject(gone);
    queue.AwakeAllSorted(3);
    EXPECT_EQ(AwakeOrder(), (std::vector<InstanceID>{-3002}));
}

TEST_F(AwakeQueueTest, QueueOfATypeFollowsItsBases)
{
    // Without a preset of its own the type gets its queue through its base types.
    SetAwakeQueueForType(SFTestAsset::GetTypeStatic(), kAwakeQueueNone, 0);
    EXPECT_EQ(AwakeQueueIndexForType(SFTestAsset::GetTypeStatic()), 7) << "anything else";
    if (HasTypeRegistry() && GameManager::GetTypeStatic()->runtimeTypeIndex != RuntimeTypeRecord::kUndefinedRuntimeTypeIndex)
    {
        EXPECT_EQ(AwakeQueueIndexForType(GameManager::GetTypeStatic()), 0);
    }
    EXPECT_EQ(AwakeQueueIndexForType(SFTestScriptEarly::GetTypeStatic()), 20) << "preset";
}
} // namespace
