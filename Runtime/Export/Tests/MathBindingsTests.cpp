/*
 * Checks the math bindings, first by calling their static functions and then, for animation
 * curves, by looking up the registered internal calls by name. Handle plays the managed object
 * that carries a native record's address, and the tests create, clear and destroy those records
 * themselves. Messages collects log output for as long as it is in scope. ParamNameOf and
 * IndexMessageOf run a call and turn the managed exception it raises into text that can be
 * compared.
 */
#include "Runtime/Export/Math/MathBindings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Export/Math/AnimationCurveBindings.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Platform/ManagedRuntime/InternalCall.h"
#include "testing/TestClasses.h"

namespace
{
    // A managed handle object: the native record's address is its first field.
    class Handle final : public mrt::Object
    {
        MRT_CLASS(Handle, mrt::Object)
    public:
        void* m_Ptr = nullptr;
    };

    // Registers Handle once, before the first test runs, so that mrt::New can create it in any of
    // them. GoogleTest takes ownership of the environment added below.
    class HandleEnvironment : public ::testing::Environment
    {
    public:
        void SetUp() override { TestClasses::Register("MathBindingsTests.dll", [](mrt::Assembly& a) { a.Register<Handle>("Tests", "Handle"); }); }
    };
    ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new HandleEnvironment);

    // The log system is given this object's address, so it must not move or be copied while
    // registered; the destructor unregisters with the same callback and pointer pair.
    struct Messages
    {
        std::vector<std::string> texts;
        Messages() { RegisterLogCallback(&Capture, this); }
        ~Messages() { UnregisterLogCallback(&Capture, this); }
        static void Capture(void* self, const LogEntry& entry, LogType, bool)
        {
            static_cast<Messages*>(self)->texts.push_back(entry.message);
        }
    };

    // Catches E alone; an exception of another class passes through and fails the test. An
    // exception that carries no parameter name yields a text of its own, distinct from no
    // exception at all.
    template<class E, class F>
    std::string ParamNameOf(F f)
    {
        try
        {
            f();
        }
        catch (const typename E::Throwable& e)
        {
            return e.Get()->GetParamName() ? e.Get()->GetParamName()->ToUtf8() : "<none>";
        }
        return "<no exception>";
    }
}

TEST(MathBindings, NextPowerOfTwoWrapsAtTheEnds)
{
    const struct
    {
        // Held unsigned so that the top bit can be written plainly. 5 rounds up to 8 and exact
        // powers stay; 0x80000001 would need 2^32, which does not fit in 32 bits and wraps to 0.
        uint32_t in, out;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {5, 8}, {1024, 1024}, {1025, 2048}, {0x80000000u, 0x80000000u}, {0x80000001u, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(static_cast<uint32_t>(MathfBindings::NextPowerOfTwo(static_cast<int32_t>(c.in))), c.out) << c.in;
}

TEST(MathBindings, InverseIsTheConjugateEvenOfANonUnitQuaternion)
{
    // The squared length is 1 + 4 + 9 + 16 = 30. A true inverse would divide by it, but the
    // binding only flips the sign of x, y and z.
    const Quaternionf q(1, 2, 3, 4);
    Quaternionf out;
    QuaternionBindings::Inverse_Injected(const_cast<Quaternionf*>(&q), &out);
    EXPECT_EQ(out, Quaternionf(-1, -2, -3, 4));
}

TEST(MathBindings, LookRotationOfAZeroForwardLogsAndGivesTheIdentity)
{
    Messages log;
    Vector3f forward(0, 0, 0), up(0, 1, 0);
    // Starts as something other than the identity, so the check below proves that the result was
    // written.
    Quaternionf out(1, 1, 1, 1);
    QuaternionBindings::LookRotation_Injected(&forward, &up, &out);
    EXPECT_EQ(out, Quaternionf::identity());
    ASSERT_EQ(log.texts.size(), 1u);
    EXPECT_EQ(log.texts[0], "Look rotation viewing vector is zero");

    // Forward along up: no basis, but a forward exists: +z turned onto it.
    Vector3f along(0, 3, 0);
    QuaternionBindings::LookRotation_Injected(&along, &up, &out);
    const Vector3f turned = RotateVectorByQuat(out, Vector3f(0, 0, 1));
    EXPECT_NEAR(turned.y, 1.0f, 1e-5f);
    // Still one message: a forward parallel to up is handled without logging.
    EXPECT_EQ(log.texts.size(), 1u);
}

TEST(MathBindings, EulerRoundTripAndNormalisationBeforeConversion)
{
    Vector3f euler(0.3f, -0.2f, 1.1f);
    Quaternionf q;
    QuaternionBindings::Internal_FromEulerRad_Injected(&euler, &q);
    // Scaling gives a quaternion of length 2 for the same rotation; the original angles come back
    // only if it is normalised before conversion.
    Quaternionf doubled = q * 2.0f;
    Vector3f back;
    QuaternionBindings::Internal_ToEulerRad_Injected(&doubled, &back);
    EXPECT_NEAR(back.x, euler.x, 1e-5f);
    EXPECT_NEAR(back.y, euler.y, 1e-5f);
    EXPECT_NEAR(back.z, euler.z, 1e-5f);
    // Even a quaternion this close to zero length has to give zero angles and not garbage.
    Quaternionf tiny(0, 0, 0, 1e-6f);
    QuaternionBindings::Internal_ToEulerRad_Injected(&tiny, &back);
    EXPECT_EQ(back, Vector3f(0, 0, 0));

    Vector3f position(1, 2, 3), scale(2, 2, 2);
    Matrix4x4f m;
    Matrix4x4Bindings::TRS_Injected(&position, &q, &scale, &m);
    Matrix4x4f expected;
    expected.SetTRS(position, q, scale);
    EXPECT_EQ(m, expected);
}

TEST(MathBindings, RectOffsetStartsZeroRemovesItsSidesAndRefusesAReleasedRecord)
{
    mrt::Ref<Handle> offset = mrt::New<Handle>();
    offset->m_Ptr = RectOffsetBindings::InternalCreate();
    EXPECT_EQ(RectOffsetBindings::get_left(offset.Get()), 0);
    EXPECT_EQ(RectOffsetBindings::get_vertical(offset.Get()), 0);
    Rectf r(10, 20, 100, 50), out;
    RectOffsetBindings::Remove_Injected(offset.Get(), &r, &out);
    EXPECT_EQ(out, r);

    *static_cast<RectOffsetRecord*>(offset->m_Ptr) = RectOffsetRecord{1, 2, 3, 4};
    RectOffsetBindings::Remove_Injected(offset.Get(), &r, &out);
    // The record lists left, right, top, bottom. Left 1 and top 3 move the corner from (10, 20) to
    // (11, 23); the width becomes 100 - 1 - 2 = 97 and the height 50 - 3 - 4 = 43.
    EXPECT_EQ(out, Rectf(11, 23, 97, 43));
    EXPECT_EQ(RectOffsetBindings::get_horizontal(offset.Get()), 3);
    EXPECT_EQ(RectOffsetBindings::get_vertical(offset.Get()), 7);
    // Stored sides may be anything: their sums wrap.
    *static_cast<RectOffsetRecord*>(offset->m_Ptr) = RectOffsetRecord{INT32_MAX, 1, INT32_MIN, -1};
    // INT32_MAX + 1 wraps to INT32_MIN, and below it INT32_MIN - 1 wraps to INT32_MAX.
    EXPECT_EQ(RectOffsetBindings::get_horizontal(offset.Get()), INT32_MIN);
    EXPECT_EQ(RectOffsetBindings::get_vertical(offset.Get()), INT32_MAX);

    RectOffsetBindings::InternalDestroy(offset->m_Ptr);
    // InternalDestroy receives just the address and cannot clear the field, so the holder has to.
    // From then on a getter raises the same exception as for a null object.
    offset->m_Ptr = nullptr;
    EXPECT_EQ(ParamNameOf<mrt::ArgumentNullException>([&] { RectOffsetBindings::get_top(offset.Get()); }), "_vezoz_self");
    EXPECT_EQ(ParamNameOf<mrt::ArgumentNullException>([&] { RectOffsetBindings::get_top(nullptr); }), "_vezoz_self");
    RectOffsetBindings::InternalDestroy(nullptr);
}

TEST(MathBindings, GradientHandlesCompareByIdentityThenContent)
{
    mrt::Ref<Handle> a = mrt::New<Handle>();
    a->m_Ptr = GradientBindings::Init();
    void* b = GradientBindings::Init();
    EXPECT_TRUE(GradientBindings::Internal_Equals(a.Get(), a->m_Ptr));
    // Two separately created gradients have different addresses but the same initial content, so
    // they compare equal.
    EXPECT_TRUE(GradientBindings::Internal_Equals(a.Get(), b));
    EXPECT_FALSE(GradientBindings::Internal_Equals(a.Get(), nullptr));
    // Cleanup takes the managed object and not the address, so the second gradient needs a holder
    // to be released through.
    mrt::Ref<Handle> holder = mrt::New<Handle>();
    holder->m_Ptr = b;
    GradientBindings::Cleanup(holder.Get());
    GradientBindings::Cleanup(a.Get());
    a->m_Ptr = nullptr;
    // An object whose record is already cleared is accepted quietly, whereas a null object raises.
    GradientBindings::Cleanup(a.Get());
    EXPECT_EQ(ParamNameOf<mrt::ArgumentNullException>([] { GradientBindings::Cleanup(nullptr); }), "_vezoz_self");
}

namespace
{
    // F is the native signature and the name carries the managed one. They are written separately
    // at each use and must be kept in step.
    template<class F>
    F Icall(const char* name)
    {
        return mrt::ResolveInternalCall<F>(name);
    }

    // Gives the message of an out-of-range exception, which for the curve calls is the name of the
    // operation that refused the index.
    std::string IndexMessageOf(const std::function<void()>& f)
    {
        try
        {
            f();
        }
        catch (const mrt::IndexOutOfRangeException::Throwable& e)
        {
            return e.Get()->GetMessage()->ToUtf8();
        }
        return "<no exception>";
    }
}

TEST(AnimationCurveIcalls, RegisteredUnderTheirNamesWithTheWrapModeTranslation)
{
    // The calls must be registered before the lookups below can find them by name.
    RegisterAllInternalCalls();
    const Keyframe keys[] = {Keyframe(0, 0), Keyframe(1, 10)};
    mrt::Ref<Handle> curve = mrt::New<Handle>();
    curve->m_Ptr = AnimationCurveOperations::Internal_Create(keys, 2);
    auto* native = static_cast<AnimationCurve*>(curve->m_Ptr);

    auto setPre = Icall<void (*)(mrt::Object*, int32_t)>("VezozEngine.AnimationCurve::set_preWrapMode(VezozEngine.WrapMode)");
    auto setPost = Icall<void (*)(mrt::Object*, int32_t)>("VezozEngine.AnimationCurve::set_postWrapMode(VezozEngine.WrapMode)");
    // Indexed by managed wrap mode, giving the native value stored: 0 becomes 3, 1 and 3 both
    // become 2, 2 stays 1 lower at 1, and 4 becomes 0.
    const int32_t expected[] = {3, 2, 1, 2, 0};
    for (int32_t mode = 0; mode < 5; ++mode)
    {
        setPre(curve.Get(), mode);
        setPost(curve.Get(), mode);
        EXPECT_EQ(native->m_PreInfinity, expected[mode]) << mode;
        EXPECT_EQ(native->m_PostInfinity, expected[mode]) << mode;
    }
    // A mode outside the table is stored as 2, the same as modes 1 and 3.
    setPre(curve.Get(), -1);
    EXPECT_EQ(native->m_PreInfinity, 2);

    auto length = Icall<int32_t (*)(mrt::Object*)>("VezozEngine.AnimationCurve::get_length()");
    EXPECT_EQ(length(curve.Get()), 2);
    auto evaluate = Icall<float (*)(mrt::Object*, float)>("VezozEngine.AnimationCurve::Evaluate(System.Single)");
    EXPECT_EQ(evaluate(curve.Get(), 1.0f), 10.0f);

    auto getKey = Icall<void (*)(mrt::Object*, int32_t, void*)>("VezozEngine.AnimationCurve::GetKey_Injected(System.Int32,VezozEngine.Keyframe&)");
    Keyframe out(5, 5);
    getKey(curve.Get(), 1, &out);
    EXPECT_EQ(out.value, 10.0f);
    EXPECT_EQ(IndexMessageOf([&] { getKey(curve.Get(), 2, &out); }), "GetKey");
    // The output is written before the raise: the key at time 1 read earlier has been replaced by
    // a default key, whose weight is one third.
    EXPECT_EQ(out.time, 0.0f);
    EXPECT_FLOAT_EQ(out.inWeight, 1.0f / 3.0f);
    auto moveKey = Icall<int32_t (*)(mrt::Object*, int32_t, void*)>("VezozEngine.AnimationCurve::MoveKey_Injected(System.Int32,VezozEngine.Keyframe&)");
    EXPECT_EQ(IndexMessageOf([&] { moveKey(curve.Get(), -1, &out); }), "MoveKey");

    AnimationCurveOperations::Internal_Destroy(native);
    curve->m_Ptr = nullptr;
    EXPECT_EQ(ParamNameOf<mrt::ArgumentNullException>([&] { length(curve.Get()); }), "_vezoz_self");
}
