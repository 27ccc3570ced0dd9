/*
 * Checks how LoadedObjectAwakeQueue registers, repairs and wakes a batch of loaded objects. The
 * ordering tests produce unregistered objects through the fixture, add them to a queue, register
 * them and then compare the ids collected in AwakeOrder() with the expected sequence. Queue
 * presets per type and the script host hooks are global state, so the fixture or the test that
 * sets them also resets them. Objects are destroyed by the fixture, which is why tests that link
 * objects cut the links again before they end.
 */
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/serialize/AwakeFromLoadQueue.h"
#include "Runtime/serialize/ScriptHostHooks.h"
#include "Runtime/serialize/Tests/SerializedFileTestSupport.h"

namespace
{
// Gives four test types fixed places: managers in queue 0, assets in queue 3 and both script types
// in queue 20, with execution orders -100 (early) and 0 (late). The expected sequences below rest
// on these numbers.
class AwakeQueueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The list is shared by the tests, so ids left by an earlier one would break the
        // comparison.
        AwakeOrder().clear();
        SetAwakeQueueForType(SFTestManager::GetTypeStatic(), 0, 0);
        SetAwakeQueueForType(SFTestAsset::GetTypeStatic(), 3, 0);
        SetAwakeQueueForType(SFTestScriptEarly::GetTypeStatic(), 20, -100);
        SetAwakeQueueForType(SFTestScriptLate::GetTypeStatic(), 20, 0);
    }
    void TearDown() override
    {
        // The presets outlive the fixture; without this step they would decide the queue of these
        // types in later tests too.
        for (const RuntimeTypeRecord* type : {SFTestManager::GetTypeStatic(), SFTestAsset::GetTypeStatic(),
                                              SFTestScriptEarly::GetTypeStatic(), SFTestScriptLate::GetTypeStatic()})
            SetAwakeQueueForType(type, kAwakeQueueNone, 0);
        for (Object* object : m_Objects)
            DestroySingleObject(object);
    }
    // Produced unregistered, as loading produces them.
    template<class T>
    T* Produce(InstanceID id)
    {
        // An object created with this flag cannot be found by its id until the queue registers it,
        // which the first test checks.
        T* object = static_cast<T*>(
            ProduceObjectOfType(T::GetTypeStatic(), T::GetTypeStatic(), id, kMemBaseObject, kCreateObjectFromNonMainThread));
        m_Objects.push_back(object);
        return object;
    }
    // Everything listed here is destroyed in TearDown, so a test that destroys an object itself
    // must first take it off the list.
    std::vector<Object*> m_Objects;
};

// The objects are added in the reverse of the expected order. Queue 0 gives -1010 before -1006,
// then queue 3 gives -1004 and queue 20 gives -1002.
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
    EXPECT_EQ(AwakeOrder(), (std::vector<InstanceID>{-1010, -1006, -1004, -1002}));
}

// The asset wakes first because queue 3 comes before 20. Among the scripts, order -100 puts -2000
// ahead; the two of order 0 follow with the higher id first, -2002 before -2010, the opposite of
// the sorted variant.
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
    // Takes gone off the fixture's list, where it is the last entry, so that TearDown does not
    // destroy it a second time.
    m_Objects.pop_back();
    DestroySingleObject(gone);
    // The destroyed object was added and registered before, so the pass itself has to pass over
    // it; -3002 alone is recorded.
    queue.AwakeAllSorted(3);
    EXPECT_EQ(AwakeOrder(), (std::vector<InstanceID>{-3002}));
}

TEST_F(AwakeQueueTest, QueueOfATypeFollowsItsBases)
{
    // Without its preset the asset type has to be placed by what it derives from, which gives 7
    // here instead of 3.
    SetAwakeQueueForType(SFTestAsset::GetTypeStatic(), kAwakeQueueNone, 0);
    EXPECT_EQ(AwakeQueueIndexForType(SFTestAsset::GetTypeStatic()), 7) << "anything else";
    // The queue of GameManager is checked just when the type registry exists and has given the
    // type an index.
    if (HasTypeRegistry() && GameManager::GetTypeStatic()->runtimeTypeIndex != RuntimeTypeRecord::kUndefinedRuntimeTypeIndex)
    {
        EXPECT_EQ(AwakeQueueIndexForType(GameManager::GetTypeStatic()), 0);
    }
    EXPECT_EQ(AwakeQueueIndexForType(SFTestScriptEarly::GetTypeStatic()), 20) << "preset";
    EXPECT_EQ(AwakeQueueIndexForType(Transform::GetTypeStatic()), 2);
    EXPECT_EQ(AwakeQueueIndexForType(Vezoz::Component::GetTypeStatic()), 16);

    ScriptHostHooks hooks;
    // Marks the asset type alone as a script host, which moves it from queue 7 to the script queue
    // 20.
    hooks.typeHostsManagedObject = [](const RuntimeTypeRecord& type) { return &type == SFTestAsset::GetTypeStatic(); };
    SetScriptHostHooks(hooks);
    EXPECT_EQ(AwakeQueueIndexForType(SFTestAsset::GetTypeStatic()), 20) << "a script host";
    SetScriptHostHooks(ScriptHostHooks());
}

// By id alone the order would be -4002, -4004, -4006. The hosted orders -5 and 5 pull -4006 into
// the middle, since a hook that returns false leaves the type's own order of 0 in force.
TEST_F(AwakeQueueTest, InPlaceTakesTheHostedScriptsOrder)
{
    ScriptHostHooks hooks;
    // -4002 hosts a script of order -5, -4004 one of order 5; -4006 hosts none.
    hooks.getScriptExecutionOrder = [](const Object& host, int32_t& order) {
        if (host.GetInstanceID() == -4006)
            return false;
        order = host.GetInstanceID() == -4002 ? -5 : 5;
        return true;
    };
    SetScriptHostHooks(hooks);
    LoadedObjectAwakeQueue queue(kMemTempAlloc);
    for (InstanceID id : {-4002, -4004, -4006})
        queue.Add(*Produce<SFTestScriptLate>(id));
    queue.RegisterAllInObjectRegistry();
    queue.AwakeAllInPlace(3);
    SetScriptHostHooks(ScriptHostHooks());
    EXPECT_EQ(AwakeOrder(), (std::vector<InstanceID>{-4002, -4006, -4004})) << "-5, then the type's 0, then 5";
}

// The parent link is set by hand on both sides, as no hierarchy exists yet. Root and child must
// end up in one hierarchy with the root at index 0, while loose, a root of its own, gets another.
TEST_F(AwakeQueueTest, TransformsWithoutStorageGetTheirRootsHierarchy)
{
    Transform* root = Produce<Transform>(-5002);
    Transform* child = Produce<Transform>(-5004);
    Transform* loose = Produce<Transform>(-5006);
    child->SetParentInternal(root);
    root->GetChildrenInternal().push_back(child);
    LoadedObjectAwakeQueue queue(kMemTempAlloc);
    // The child first: building its root's hierarchy also places the root.
    for (Transform* transform : {child, root, loose})
        queue.Add(*transform);
    ASSERT_EQ(queue.GetQueue(2).size(), 3u);
    queue.BuildMissingTransformHierarchies();
    ASSERT_TRUE(root->HasHierarchy());
    EXPECT_EQ(child->GetTransformAccessNoSync().hierarchy, root->GetTransformAccessNoSync().hierarchy);
    EXPECT_EQ(root->GetTransformAccessNoSync().index, 0u);
    ASSERT_TRUE(loose->HasHierarchy());
    EXPECT_NE(loose->GetTransformAccessNoSync().hierarchy, root->GetTransformAccessNoSync().hierarchy);
    // Unlinked again so that each is destroyed on its own.
    Transform::ReleaseTransformHierarchy(*root);
    Transform::ReleaseTransformHierarchy(*loose);
    // Both directions are cut, or TearDown would destroy objects that still point at each other.
    root->GetChildrenInternal().clear();
    child->SetParentInternal(nullptr);
}

TEST_F(AwakeQueueTest, ConsistencyPassRepairsTheBatchOnceItIsRead)
{
    // A game object that lists a transform whose back-link was read as null:
    // left so, destroying the parent's hierarchy would skip the transform and
    // leave its father dangling.
    GameObject* gameObject = Produce<GameObject>(-5010);
    Transform* transform = Produce<Transform>(-5012);
    // Writes the entry into the component list directly, so the transform's own link stays null
    // until the consistency pass.
    gameObject->AppendComponentEntry(MakeComponentPair(transform));
    LoadedObjectAwakeQueue queue(kMemTempAlloc);
    queue.Add(*transform);
    queue.Add(*gameObject);
    queue.RegisterAllInObjectRegistry();
    // Whatever the pass does to the disallowed call flags while it runs, it must leave them as it
    // found them.
    const uint32_t flagsBefore = GetDisallowedCallFlags();
    queue.CheckConsistencyAll();
    EXPECT_EQ(transform->GetGameObjectPtr(), gameObject);
    EXPECT_EQ(GetDisallowedCallFlags(), flagsBefore);
    // Undoes the repaired link on both sides, because TearDown destroys the two objects one by
    // one.
    gameObject->RemoveComponentAtIndex(0);
    transform->SetGameObject(nullptr);
}
} // namespace
