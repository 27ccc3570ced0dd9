/*
 * Tests the link between native objects and their managed wrappers. The fixture loads a
 * MonoManager, on which the mapping between native types and managed classes rests, and each test
 * then works through the free functions that create, connect, look up or read wrappers. Two rules
 * recur: a native object has at most one bound wrapper, and a wrapper's cached pointer is null
 * whenever no native object stands behind it.
 */
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/Tests/MonoTestSupport.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Scripting/TextAsset.h"

namespace
{
    class WrapperTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            manager = CreateObjectOfType<MonoManager>(kMemBaseObject);
            // The list has to be filled before AwakeAfterLoad, which loads from it; the names
            // match the assemblies registered in MonoTestSupport.cpp.
            manager->GetAssemblyNames() = {"VezozEngine.dll", "VezozEngine.CoreModule.dll", "Game.dll"};
            manager->AwakeAfterLoad(0);
        }
        // Each test gets a manager of its own, so nothing the manager holds carries over to the
        // next one.
        void TearDown() override { DestroySingleObject(manager); }
        MonoManager* manager = nullptr;
    };
}

TEST_F(WrapperTest, WrapperIsOfTheNearestManagedClassAndTheSameObjectEveryTime)
{
    struct Case
    {
        const RuntimeTypeRecord* type;
        ScriptingClassPtr expected;
    };
    // WrapperTestDerivedAsset has no managed class, so the search takes one step up and ends at
    // the class of WrapperTestAsset.
    const Case cases[] = {
        {WrapperTestAsset::GetTypeStatic(), mrt::TypeOf<MonoTest::WrapperTestAsset>::Get()},
        {WrapperTestDerivedAsset::GetTypeStatic(), mrt::TypeOf<MonoTest::WrapperTestAsset>::Get()},
        {TextAsset::GetTypeStatic(), mrt::TypeOf<MonoTest::TextAsset>::Get()},
        // No managed class anywhere up to Object: the engine object class.
        {TagManager::GetTypeStatic(), mrt::TypeOf<MonoTest::EngineObject>::Get()},
    };
    for (const Case& c : cases)
    {
        // The type is known only at run time here, which the CreateObjectOfType template used
        // elsewhere cannot serve.
        Object* object = ProduceObjectOfType(c.type, c.type, 0, kMemBaseObject, kCreateObjectDefault);
        ASSERT_NE(object, nullptr);
        // This reference keeps the wrapper alive past the native object's destruction, so its
        // state can still be examined below.
        ScriptingObjectPtr first = ScriptingWrapperForObject(object);
        ASSERT_TRUE(first) << c.type->className;
        EXPECT_EQ(first->GetClass(), c.expected) << c.type->className;
        EXPECT_EQ(ScriptingWrapperForObject(object).Get(), first.Get()) << "asked twice";
        EXPECT_EQ(ScriptingWrapperForInstanceID(object->GetInstanceID()).Get(), first.Get());
        EXPECT_EQ(ScriptingObjectGetCachedPtr(first.Get()), object);
        EXPECT_EQ(GetInstanceIDFromScriptingWrapper(first.Get()), object->GetInstanceID());
        // Destruction must clear the wrapper's pointer, or managed code would keep a dangling
        // address. The instance ID is read by way of that pointer and so falls to 0 with it.
        DestroySingleObject(object);
        EXPECT_EQ(ScriptingObjectGetCachedPtr(first.Get()), nullptr) << "destroyed: the peer sees null";
        EXPECT_EQ(GetInstanceIDFromScriptingWrapper(first.Get()), 0);
    }
}

TEST_F(WrapperTest, NoGenericWrapperForScriptHostsNullOrUnboundWrappers)
{
    WrapperTestScriptHost* host = CreateObjectOfType<WrapperTestScriptHost>();
    // The host is a live object; its HasScriptOwnedManagedPeer override is what makes the result
    // null.
    EXPECT_FALSE(ScriptingWrapperForObject(host));
    EXPECT_FALSE(ScriptingWrapperForObject(nullptr));
    EXPECT_FALSE(ScriptingWrapperForInstanceID(0));
    DestroySingleObject(host);

    // Created directly and never connected, so its cached pointer is still null and the ID reads
    // 0, just as for a null wrapper.
    ScriptingObjectPtr unbound = ScriptingObjectNew(mrt::TypeOf<MonoTest::WrapperTestAsset>::Get());
    EXPECT_EQ(GetInstanceIDFromScriptingWrapper(unbound.Get()), 0);
    EXPECT_EQ(GetInstanceIDFromScriptingWrapper(nullptr), 0);
}

TEST_F(WrapperTest, ConnectKeepsTheFirstWrapperAndLeavesTheLoserUnbound)
{
    WrapperTestAsset* asset = CreateObjectOfType<WrapperTestAsset>();
    ScriptingClassPtr klass = mrt::TypeOf<MonoTest::WrapperTestAsset>::Get();
    ScriptingObjectPtr winner = ScriptingObjectNew(klass);
    ScriptingObjectPtr loser = ScriptingObjectNew(klass);
    // The result is the wrapper the object ends up with, not necessarily the one passed in: both
    // calls return winner. Callers must go on with the result and drop their argument.
    EXPECT_EQ(ConnectScriptingWrapperToObject(winner, asset).Get(), winner.Get());
    EXPECT_EQ(ConnectScriptingWrapperToObject(loser, asset).Get(), winner.Get());
    // If the loser were bound as well, two managed objects would claim the same native one.
    EXPECT_EQ(ScriptingObjectGetCachedPtr(loser.Get()), nullptr);
    EXPECT_EQ(ScriptingWrapperForObject(asset).Get(), winner.Get());
    DestroySingleObject(asset);
}

TEST_F(WrapperTest, NativeTypeForClassFollowsScriptKindsAndParents)
{
    EXPECT_EQ(NativeTypeForScriptingClass(mrt::TypeOf<MonoTest::WrapperTestAsset>::Get()), WrapperTestAsset::GetTypeStatic());
    EXPECT_EQ(NativeTypeForScriptingClassExact(mrt::TypeOf<MonoTest::WrapperTestAsset>::Get()), WrapperTestAsset::GetTypeStatic());
    EXPECT_EQ(NativeTypeForScriptingClass(mrt::TypeOf<MonoTest::EngineObject>::Get()), Object::GetTypeStatic());
    EXPECT_EQ(NativeTypeForScriptingClass(mrt::TypeOf<MonoTest::NotAScript>::Get()), nullptr) << "outside the engine classes";
    // The exact form accepts only a class paired directly with a native type and does not climb to
    // a parent such as MonoBehaviour.
    EXPECT_EQ(NativeTypeForScriptingClassExact(mrt::TypeOf<MonoTest::Player>::Get()), nullptr);
    // The opposite direction climbs too, here along the native parents.
    EXPECT_EQ(ScriptingClassForNativeType(WrapperTestDerivedAsset::GetTypeStatic()), mrt::TypeOf<MonoTest::WrapperTestAsset>::Get());

    const auto& pairs = manager->GetTypeByClassTable();
    // A strict less-than between neighbours proves ascending order and the absence of duplicates
    // at once. Starting at 1 lets an empty or one-entry table pass without reading out of range.
    for (size_t i = 1; i < pairs.size(); ++i)
        EXPECT_LT(pairs[i - 1].first, pairs[i].first) << "sorted by class, one pair per class";
}

TEST_F(WrapperTest, RecordWrapperIsKeptWhileHeldAndMadeAgainAfterRelease)
{
    // The wrapper just stores the record's address, so a local int will do in place of an engine
    // object.
    int record = 0;
    ScriptingGCHandle handle;
    ScriptingClassPtr klass = mrt::TypeOf<MonoTest::WrapperTestAsset>::Get();
    ScriptingObjectPtr first = GetOrCreateRecordWrapper(handle, &record, klass);
    ASSERT_TRUE(first);
    EXPECT_EQ(ScriptingObjectGetCachedPtr(first.Get()), &record);
    EXPECT_EQ(GetOrCreateRecordWrapper(handle, &record, klass).Get(), first.Get());
    // The emptied handle makes the next call create a new wrapper. first still holds the old one,
    // so its memory cannot be reused and the inequality below is reliable.
    handle.Release();
    ScriptingObjectPtr second = GetOrCreateRecordWrapper(handle, &record, klass);
    EXPECT_NE(second.Get(), first.Get());
    handle.Release();
}

TEST_F(WrapperTest, ThreadedLoadFormFindsLiveObjectsAndGivesNullForZero)
{
    WrapperTestAsset* asset = CreateObjectOfType<WrapperTestAsset>();
    // Copied now because the last check needs the ID after the asset is gone.
    const InstanceID id = asset->GetInstanceID();
    // For an object that is already alive both flag values must give the same wrapper behaviour,
    // and ID 0 gives null under either.
    for (uint32_t flags : {0u, 0x800000u})
    {
        ScriptingObjectPtr wrapper = ScriptingWrapperForInstanceIDWithFlags(id, flags);
        ASSERT_TRUE(wrapper) << flags;
        EXPECT_EQ(ScriptingObjectGetCachedPtr(wrapper.Get()), asset);
        EXPECT_FALSE(ScriptingWrapperForInstanceIDWithFlags(0, flags));
    }
    DestroySingleObject(asset);
    EXPECT_FALSE(ScriptingWrapperForInstanceIDWithFlags(id, 0x800000u)) << "gone, and no persistent manager to load it";
}
