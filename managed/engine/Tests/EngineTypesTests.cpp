/*
 * Checks small engine types from managed code: pointer-based equality, exception and attribute
 * defaults, the byte layout of Touch, and delegates bound to a listener. Two helper classes and an
 * array supply objects with chosen native addresses. An environment registers the engine types and
 * the helpers before the first test, although it is defined further down; the listener is
 * registered by the one test that uses it.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "managed/engine/EngineTypes.h"
#include "managed/engine/Object.h"

// This file's own names: its test program compiles as one unit.
namespace EngineTypesTestsFile
{

using namespace VezozEngine;

namespace
{
    // Gives a test an object that carries the address it chooses, by writing m_Ptr of the base
    // class.
    class Tracked final : public TrackedReference
    {
        MRT_CLASS(Tracked, TrackedReference)
    public:
        explicit Tracked(void* p) { m_Ptr = p; }
    };

    // Has no relation to TrackedReference, so it serves as the foreign operand for Equals.
    class Other final : public mrt::Object
    {
        MRT_CLASS(Other, mrt::Object)
    };

    // Two elements supply two distinct addresses that are not null. The tests use the addresses
    // and leave the values alone.
    int s_Native[2];
}

// An object whose pointer is zero counts as null from either side. Here a and a2 are separate
// objects with one address and must be equal, so comparing object identity would fail this test.
TEST(TrackedReference, EqualityFollowsThePointers)
{
    const mrt::Ref<TrackedReference> zero = mrt::New<Tracked>(nullptr);
    const mrt::Ref<TrackedReference> a = mrt::New<Tracked>(&s_Native[0]);
    const mrt::Ref<TrackedReference> a2 = mrt::New<Tracked>(&s_Native[0]);
    const mrt::Ref<TrackedReference> b = mrt::New<Tracked>(&s_Native[1]);
    EXPECT_TRUE(TrackedReference::op_Equality(nullptr, zero));
    EXPECT_TRUE(TrackedReference::op_Equality(zero, nullptr));
    EXPECT_TRUE(TrackedReference::op_Equality(nullptr, nullptr));
    EXPECT_FALSE(TrackedReference::op_Equality(nullptr, a));
    EXPECT_FALSE(TrackedReference::op_Equality(a, b));
    EXPECT_TRUE(TrackedReference::op_Equality(a, a2));
    EXPECT_TRUE(TrackedReference::op_Inequality(a, b));
}

TEST(TrackedReference, EqualsWithAnotherClassIsFalseUnlessThePointerIsZero)
{
    const mrt::Ref<mrt::Object> other = mrt::New<Other>();
    EXPECT_FALSE(mrt::New<Tracked>(&s_Native[0])->Equals(other.Get()));
    EXPECT_TRUE(mrt::New<Tracked>(nullptr)->Equals(other.Get()));
    EXPECT_TRUE(mrt::New<Tracked>(&s_Native[1])->Equals(mrt::New<Tracked>(&s_Native[1]).Get()));
    // The expected hash is the low 32 bits of the address: 0x100000010 would give 16. Going
    // through uint32_t drops the upper half before the sign is reinterpreted.
    const uintptr_t p = reinterpret_cast<uintptr_t>(&s_Native[1]);
    EXPECT_EQ(mrt::New<Tracked>(&s_Native[1])->GetHashCode(), static_cast<int32_t>(static_cast<uint32_t>(p)));
}

TEST(EngineTypes, ExceptionResultCodeAndAttributeDefaults)
{
    const mrt::Ref<VezozException> e = mrt::New<VezozException>(mrt::Str(u"refused"));
    // This is 0x80004003 read as a signed 32-bit number: 2147500035 - 4294967296 = -2147467261.
    EXPECT_EQ(e->GetHResult(), -2147467261);
    EXPECT_EQ(mrt::New<VezozException>()->GetHResult(), -2147467261);
    const auto area = mrt::New<TextAreaAttribute>();
    EXPECT_EQ(area->m_MinLines, 3);
    EXPECT_EQ(area->m_MaxLines, 3);
    EXPECT_EQ(mrt::New<TextAreaAttribute>(1, 9)->m_MaxLines, 9);
    EXPECT_EQ(mrt::New<TypeInferenceAttribute>(TypeInferenceRules::ArrayOfFirstArgumentType)->ToString()->ToUtf8(),
              "ArrayOfFirstArgumentType");
    // 7 has no name in the enumeration, so the text is the number itself.
    EXPECT_EQ(mrt::New<TypeInferenceAttribute>(static_cast<TypeInferenceRules>(7))->ToString()->ToUtf8(), "7");
}

TEST(EngineTypes, TouchReadsItsMembersAtTheirOffsets)
{
    // Models the record as 17 fields of 4 bytes, 68 in all. The array must be at least as large as
    // Touch, because the copy below reads sizeof touch bytes from it.
    unsigned char bytes[68] = {};
    const int32_t finger = 7, phase = 3, type = 1;
    const float position[2] = {10.5f, -2.0f};
    std::memcpy(bytes, &finger, 4);
    std::memcpy(bytes + 4, position, 8);
    // Phase and type follow the tap count, which sits at 32 and is left zero in this first half.
    std::memcpy(bytes + 36, &phase, 4);
    std::memcpy(bytes + 40, &type, 4);
    Touch touch;
    std::memcpy(&touch, bytes, sizeof touch);
    EXPECT_EQ(touch.get_fingerId(), 7);
    EXPECT_TRUE(touch.get_position().Equals(Vector2(10.5f, -2.0f)));
    EXPECT_EQ(touch.get_phase(), 3);
    EXPECT_EQ(touch.get_type(), 1);

    // Every float of the record, each at its own place.
    std::memset(bytes, 0, sizeof bytes);
    // The gaps are deliberate: 4 and 8 hold the position tested above, 32, 36 and 40 hold
    // integers. The last float starts at 64 and ends at 68, the end of the array.
    const int offsets[] = {12, 16, 20, 24, 28, 44, 48, 52, 56, 60, 64};
    for (int offset : offsets)
    {
        // Each value names its own offset, so a getter reading the wrong place shows which one it
        // read: offset 12 holds 12.5. Halves of this size are exact in a float, which allows
        // EXPECT_EQ.
        const float value = (float)offset + 0.5f;
        std::memcpy(bytes + offset, &value, 4);
    }
    const int32_t taps = 2;
    std::memcpy(bytes + 32, &taps, 4);
    std::memcpy(&touch, bytes, sizeof touch);
    EXPECT_TRUE(touch.get_rawPosition().Equals(Vector2(12.5f, 16.5f)));
    EXPECT_TRUE(touch.get_deltaPosition().Equals(Vector2(20.5f, 24.5f)));
    EXPECT_EQ(touch.get_deltaTime(), 28.5f);
    EXPECT_EQ(touch.get_tapCount(), 2);
    EXPECT_EQ(touch.get_pressure(), 44.5f);
    EXPECT_EQ(touch.get_maximumPossiblePressure(), 48.5f);
    EXPECT_EQ(touch.get_radius(), 52.5f);
    EXPECT_EQ(touch.get_radiusVariance(), 56.5f);
    EXPECT_EQ(touch.get_altitudeAngle(), 60.5f);
    EXPECT_EQ(touch.get_azimuthAngle(), 64.5f);
}

namespace
{
    // GoogleTest runs SetUp when the run starts, after the globals are built, so the tests above
    // this class find their types registered too.
    class EngineTypesEnvironment : public ::testing::Environment
    {
    public:
        void SetUp() override
        {
            mrt::Assembly& tests = mrt::Registry::Get().AddAssembly("EngineTypesTests.dll");
            RegisterEngineTypeClasses(tests);
            tests.Register<Tracked>("Tests", "Tracked");
            tests.Register<Other>("Tests", "Other");
        }
    };
    ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new EngineTypesEnvironment);
}

namespace
{
    // calls adds up the values received and does not count the calls: one Invoke(5) makes it 5.
    // Bind publishes OnEvent so that FindMethod can find it by name.
    class Listener final : public mrt::Object
    {
        MRT_CLASS(Listener, mrt::Object)
    public:
        int32_t calls = 0;
        void OnEvent(int32_t value) { calls += value; }
        static void Bind(mrt::ClassBuilder<Listener>& c) { c.Method("OnEvent", &Listener::OnEvent); }
    };
}

TEST(EngineTypes, DelegateExtensionsBindListenersAndFindTheirMethod)
{
    // The static initialiser runs once per process, so repeating the test does not register
    // Listener a second time.
    static const bool registered = [] {
        mrt::Registry::Get().AddAssembly("EngineTypesTests.dll").Register<Listener>("EngineTypesTests", "Listener");
        return true;
    }();
    ASSERT_TRUE(registered);
    const mrt::MethodInfo* method = mrt::TypeOf<Listener>::Get()->FindMethod("OnEvent", 1);
    const mrt::Ref<Listener> listener = mrt::New<Listener>();
    const mrt::Ref<mrt::Action<int32_t>> callback = DelegateExtensions::CreateDelegate<mrt::Action<int32_t>>(method, listener);
    callback->Invoke(5);
    EXPECT_EQ(listener->calls, 5);
    // The delegate must give back the very MethodInfo it was made from, so the pointers are
    // compared.
    EXPECT_EQ(DelegateExtensions::GetMethodInfo(callback), method);
    EXPECT_THROW(DelegateExtensions::CreateDelegate<mrt::Action<int32_t>>(method), mrt::ArgumentException::Throwable)
        << "an instance method needs its target";
    EXPECT_THROW(DelegateExtensions::GetMethodInfo(nullptr), mrt::NullReferenceException::Throwable);

    const mrt::Ref<PlainStack> stack = mrt::New<PlainStack>();
    stack->Push(listener);
    // Pop must return the same object that was pushed, not an equal one.
    EXPECT_EQ(stack->Pop(), listener);
    EXPECT_TRUE(mrt::TypeOf<PlainStack>::Get()->IsSubclassOf(mrt::TypeOf<mrt::Stack>::Get()));
}

}  // namespace EngineTypesTestsFile
