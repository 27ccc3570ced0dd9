/*
 * Checks SetupCoroutine's two static calls: InvokeMoveNext, which steps an iterator and writes the
 * answer through a raw address, and InvokeMember, which calls a script method by name. TwoSteps
 * counts its steps and Greeter records which overload ran, so the tests can see side effects as
 * well as results. The fixture registers both types once, before the first test creates either.
 */
#include <vector>

#include "managed/engine/Scripting/Tests/EngineTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace SetupCoroutineTestsFile
{

using VezozEngine::SetupCoroutine;

namespace
{
    // Counts its steps, so a test sees whether it was touched.
    class TwoSteps final : public mrt::Object, public mrt::IEnumerator
    {
        MRT_CLASS(TwoSteps, mrt::Object)
    public:
        // Increments before comparing, so calls 1 and 2 return true and call 3 returns false. The
        // count includes the failing call.
        bool MoveNext() override { return ++steps <= 2; }
        mrt::Ref<mrt::Object> get_Current() override { return nullptr; }
        void Reset() override {}
        static void Bind(mrt::ClassBuilder<TwoSteps>& c) { c.Implements<mrt::IEnumerator>(); }
        int steps = 0;
    };

    class Greeter final : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(Greeter, VezozEngine::MonoBehaviour)
    public:
        std::vector<std::string> heard;
        mrt::Ref<mrt::String> Greet()
        {
            heard.push_back("none");
            return mrt::Str("hello");
        }

    private:
        void Greet(mrt::Ref<mrt::String> name) { heard.push_back(name->ToUtf8()); }

    public:
        static void Bind(mrt::ClassBuilder<Greeter>& c)
        {
            // Greet is overloaded, so each cast is needed to select which member function is bound
            // under the shared name.
            c.Method("Greet", static_cast<mrt::Ref<mrt::String> (Greeter::*)()>(&Greeter::Greet));
            c.Method("Greet", static_cast<void (Greeter::*)(mrt::Ref<mrt::String>)>(&Greeter::Greet)).Private();
        }
    };

    struct Registration
    {
        Registration()
        {
            mrt::Assembly* game = mrt::Registry::Get().FindAssembly("Game.dll");
            game->Register<TwoSteps>("InvokeTest", "TwoSteps");
            game->Register<Greeter>("InvokeTest", "Greeter");
        }
    };

    class SetupCoroutineCalls : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            static Registration s_Registration;
            EngineFixture::SetUp();
        }
    };
}

TEST_F(SetupCoroutineCalls, MoveNextWritesEachStepsAnswer)
{
    mrt::Ref<TwoSteps> steps = mrt::New<TwoSteps>();
    std::vector<int> written;
    for (int i = 0; i < 3; ++i)
    {
        // Neither 0 nor 1, so a call that wrote nothing would show up as 170 in the list.
        unsigned char result = 0xAA;
        SetupCoroutine::InvokeMoveNext(steps, &result);
        written.push_back(result);
    }
    EXPECT_EQ(written, (std::vector<int>{1, 1, 0}));
}

TEST_F(SetupCoroutineCalls, AZeroAddressIsRefusedBeforeTheIteratorIsTouched)
{
    mrt::Ref<TwoSteps> steps = mrt::New<TwoSteps>();
    EXPECT_THROW(SetupCoroutine::InvokeMoveNext(steps, nullptr), mrt::ArgumentException::Throwable);
    // Zero steps proves that the address was checked before MoveNext was called.
    EXPECT_EQ(steps->steps, 0);
    EXPECT_THROW(SetupCoroutine::InvokeMoveNext(nullptr, nullptr), mrt::ArgumentException::Throwable) << "the address comes first";
    // Starts as true, so a stray write of false would be noticed.
    bool result = true;
    EXPECT_THROW(SetupCoroutine::InvokeMoveNext(nullptr, &result), mrt::NullReferenceException::Throwable);
    EXPECT_TRUE(result) << "nothing is written for a null iterator";
}

TEST_F(SetupCoroutineCalls, InvokeMemberPicksTheFormByItsArgumentPrivateOnesToo)
{
    mrt::Ref<VezozEngine::GameObject> go = NewGameObject("G");
    mrt::Ref<Greeter> greeter = go->AddComponent<Greeter>();
    // A null argument selects the form without parameters; it is not passed on as a null string to
    // the other one.
    mrt::Ref<mrt::Object> answer = SetupCoroutine::InvokeMember(greeter, mrt::Str("Greet"), nullptr);
    EXPECT_EQ(mrt::ToUtf8(mrt::As<mrt::String>(answer)), "hello");
    // Reaches the overload bound as private, so access does not limit the lookup.
    EXPECT_EQ(SetupCoroutine::InvokeMember(greeter, mrt::Str("Greet"), mrt::Str("Ada")), nullptr) << "no result from a void method";
    EXPECT_EQ(greeter->heard, (std::vector<std::string>{"none", "Ada"}));
    EXPECT_THROW(SetupCoroutine::InvokeMember(nullptr, mrt::Str("Greet"), nullptr), mrt::NullReferenceException::Throwable);
}

}  // namespace SetupCoroutineTestsFile
