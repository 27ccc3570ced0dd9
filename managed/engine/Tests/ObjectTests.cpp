#include <gtest/gtest.h>

#include <atomic>

#include "managed/engine/Math/Bounds.h"
#include "managed/engine/Math/Color.h"
#include "managed/engine/Math/Quaternion.h"
#include "managed/engine/Math/Rect.h"
#include "managed/engine/Math/Vector.h"
#include "managed/engine/Object.h"
#include "Runtime/Scripting/ManagedValueTypeSizes.h"

// This file's own names: its test program compiles as one unit.
namespace ObjectTestsFile
{

using VezozEngine::Object;

namespace
{
    // A stand-in native object: the instance id at a fixed offset.
    struct FakeNative
    {
        void* vtable = nullptr;
        // With 8-byte pointers this field lies at offset 8, right behind vtable. OffsetQuery
        // returns that number, so the two must change together.
        int32_t instanceID = 0;
    };

    // Counts how often the engine asks for the offset; the instance id test reads it.
    std::atomic<int> s_OffsetQueries{0};
    int32_t OffsetQuery()
    {
        ++s_OffsetQueries;
        return 8;
    }
    // The Clone replacement ignores its argument and returns this, so a test sets it before it
    // calls Instantiate.
    mrt::Ref<mrt::Object> s_CloneResult;
    mrt::Ref<mrt::Object> Clone(mrt::Object*) { return s_CloneResult; }
    // Reports "nothing found" as an array of length 0, not as null.
    mrt::Ref<mrt::ArrayBase> FindNone(mrt::Object*) { return mrt::Array<mrt::Ref<Object>>::New(0); }

    // Registered under the engine's name for this class, so Instantiate can be tested with a
    // source that cannot be given a position.
    class ScriptableObject : public Object
    {
        MRT_CLASS(ScriptableObject, Object)
    };

    class ObjectEnvironment : public ::testing::Environment
    {
    public:
        void SetUp() override
        {
            mrt::Assembly& core = mrt::Registry::Get().AddAssembly("VezozEngine.CoreModule.dll");
            VezozEngine::RegisterVectorClasses(core);
            VezozEngine::RegisterQuaternionClasses(core);
            VezozEngine::RegisterRectClasses(core);
            VezozEngine::RegisterColorClasses(core);
            VezozEngine::RegisterBoundsClasses(core);
            VezozEngine::RegisterObjectClasses(core);
            core.Register<ScriptableObject>("VezozEngine", "ScriptableObject");
            // Object::Destroy has no entry among these calls; the test for missing internal calls
            // depends on that.
            mrt::RegisterInternalCall("VezozEngine.Object::GetOffsetOfInstanceIDInCPlusPlusObject", &OffsetQuery);
            mrt::RegisterInternalCall("VezozEngine.Object::Internal_CloneSingle", &Clone);
            mrt::RegisterInternalCall("VezozEngine.Object::FindObjectsOfType", &FindNone);
        }
    };
    ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new ObjectEnvironment);

    // The peer keeps the bare address of the caller's native object, which must therefore outlive
    // every use of the peer.
    mrt::Ref<Object> Live(FakeNative& native)
    {
        mrt::Ref<Object> peer = mrt::New<Object>();
        peer->m_CachedPtr = &native;
        return peer;
    }
    // A new peer has a null cached pointer, the same state as one whose native object is gone.
    mrt::Ref<Object> Destroyed() { return mrt::New<Object>(); }
}

// The real address difference and the offset reported by reflection must agree on 16.
TEST(ManagedObject, CachedPointerIsTheFirstField)
{
    mrt::Ref<Object> peer = mrt::New<Object>();
    EXPECT_EQ(reinterpret_cast<char*>(&peer->m_CachedPtr) - reinterpret_cast<char*>(peer.Get()), 16);
    EXPECT_EQ(mrt::TypeOf<Object>::Get()->FindField("m_CachedPtr")->Offset(), 16);
}

TEST(ManagedObject, ComparisonTreatsDestroyedPeersAsNull)
{
    FakeNative native;
    mrt::Ref<Object> live = Live(native);
    mrt::Ref<Object> dead = Destroyed();
    mrt::Ref<Object> otherDead = Destroyed();
    struct Case
    {
        const char* what;
        mrt::Ref<Object> a, b;
        bool equal;
    };
    // Equality is not transitive here: two different destroyed peers each equal null but do not
    // equal each other. A destroyed peer still equals itself.
    const Case cases[] = {
        {"null, null", nullptr, nullptr, true},
        {"live, null", live, nullptr, false},
        {"dead, null", dead, nullptr, true},
        {"null, dead", nullptr, dead, true},
        {"dead, itself", dead, dead, true},
        {"dead, another dead", dead, otherDead, false},
        {"live, itself", live, live, true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Object::op_Equality(c.a, c.b), c.equal) << c.what;
        EXPECT_EQ(Object::op_Inequality(c.a, c.b), !c.equal) << c.what;
    }
    EXPECT_TRUE(Object::op_Implicit(live));
    EXPECT_FALSE(Object::op_Implicit(dead));
    EXPECT_FALSE(Object::op_Implicit(nullptr));

    EXPECT_FALSE(live->Equals(mrt::Str("not an engine object").Get()));
    EXPECT_TRUE(dead->Equals(nullptr));
    EXPECT_FALSE(live->Equals(nullptr));
    EXPECT_TRUE(live->Equals(live.Get()));

    EXPECT_TRUE(Object::IsNativeObjectAlive(live));
    EXPECT_FALSE(Object::IsNativeObjectAlive(dead));
    // Being asked about null raises, while op_Implicit answers false for the same input.
    EXPECT_THROW(Object::IsNativeObjectAlive(nullptr), mrt::NullReferenceException::Throwable);
}

TEST(ManagedObject, InstanceIDReadsNativeMemoryAfterOneOffsetQuery)
{
    FakeNative native;
    native.instanceID = 4242;
    mrt::Ref<Object> live = Live(native);
    // Without a native object there is no memory to read, and the id is 0.
    EXPECT_EQ(Destroyed()->GetInstanceID(), 0);
    // The query may already have run in an earlier test, so the increase is 0 or 1 and the check
    // is "at most 1".
    const int before = s_OffsetQueries.load();
    EXPECT_EQ(live->GetInstanceID(), 4242);
    // A changed native value must show at once: the offset is kept, the id is not.
    native.instanceID = -7;
    EXPECT_EQ(live->GetInstanceID(), -7);
    EXPECT_LE(s_OffsetQueries.load() - before, 1) << "the offset is asked once per process";
    EXPECT_EQ(Object::s_OffsetOfInstanceIdInCPlusPlusObject, 8);
}

TEST(ManagedObject, InstantiateChecksItsSourceAndItsResult)
{
    FakeNative native;
    mrt::Ref<Object> source = Live(native);
    EXPECT_THROW(Object::Instantiate(nullptr), mrt::ArgumentException::Throwable);

    s_CloneResult = Live(native);
    EXPECT_EQ(Object::Instantiate(source).Get(), s_CloneResult.Get());
    EXPECT_EQ(Object::Instantiate(source, Destroyed(), true).Get(), s_CloneResult.Get())
        << "a destroyed parent behaves as no parent";
    mrt::Ref<Object> scriptable = mrt::New<ScriptableObject>();
    // The source needs a live pointer; otherwise a refusal could come from the source being
    // destroyed and not from its class.
    scriptable->m_CachedPtr = &native;
    EXPECT_NO_THROW(Object::Instantiate(scriptable));
    EXPECT_THROW(Object::Instantiate(scriptable, VezozEngine::Vector3{0, 0, 0}, VezozEngine::Quaternion{0, 0, 0, 1}),
                 mrt::ArgumentException::Throwable);

    // The source is alive, so the exception must come from the check on the clone.
    s_CloneResult = Destroyed();
    try
    {
        Object::Instantiate(source);
        ADD_FAILURE() << "a destroyed clone raises";
    }
    catch (const VezozEngine::VezozException::Throwable& e)
    {
        EXPECT_EQ(e.Get()->GetHResult(), static_cast<int32_t>(0x80004003));
    }
    // The earlier clone pointed at the local native object; clearing the shared result keeps later
    // tests from inheriting a peer of this one.
    s_CloneResult = nullptr;
}

TEST(ManagedObject, MissingInternalCallRaisesWithItsFullNameOnEveryCall)
{
    // The second round proves that a failed lookup raises again and is not remembered as done.
    for (int i = 0; i < 2; ++i)
    {
        try
        {
            Object::Destroy(Destroyed());
            ADD_FAILURE() << "not registered";
        }
        catch (const mrt::MissingMethodException::Throwable& e)
        {
            // Searching for a part lets the message hold other words. The signature lists two
            // parameters although the test passes one.
            EXPECT_NE(e.Get()->GetMessage()->ToUtf8().find("VezozEngine.Object::Destroy(VezozEngine.Object,System.Single)"),
                      std::string::npos);
        }
    }
}

TEST(ManagedObject, FindObjectOfTypeWithNothingFoundIsNull)
{
    EXPECT_FALSE(Object::FindObjectOfType(mrt::TypeOf<Object>::Get()->GetTypeObject()));
}

TEST(ManagedObject, ValueTypesPassedByAddressHaveTheEnginesSizes)
{
    int compared = 0;
    EXPECT_EQ(CheckManagedValueTypeSizes(&compared), 0);
    // A result of 0 would mean little had nothing been compared, so the count is checked as well.
    // It depends on the classes registered in SetUp.
    EXPECT_EQ(compared, 9) << "the vectors, quaternion, matrix, colours, rect and bounds registered above";
}

}  // namespace ObjectTestsFile
