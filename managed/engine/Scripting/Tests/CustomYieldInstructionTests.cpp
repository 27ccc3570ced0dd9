/*
 * Checks how long real-time, game-time and custom yield instructions hold a coroutine. Two clocks
 * are moved separately: StepClock() advances real time, and the argument of Frame() advances game
 * time. Waiter yields the instruction it is given and notes a tag when it is resumed, so an empty
 * TakeCalls() means it is still waiting. The clock and the time scale are engine-wide state, which
 * TearDown puts back for the next test.
 */
#include <cmath>

#include "Platform/AppShell/Clock.h"
#include "Runtime/Input/TimeManager.h"
#include "managed/engine/Scripting/CustomYieldInstruction.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace CustomYieldInstructionTestsFile
{

using VezozEngine::WaitForSeconds;
using VezozEngine::WaitForSecondsRealtime;
using EngineTest::Calls;
using EngineTest::TakeCalls;
using Strings = std::vector<std::string>;

namespace
{
    void Note(const char* text) { Calls().push_back(text); }

    // Waits until its flag is cleared.
    class UntilCleared final : public VezozEngine::CustomYieldInstruction
    {
        MRT_CLASS(UntilCleared, VezozEngine::CustomYieldInstruction)
    public:
        // Notes each question, so the tests can count how often the engine asks and when it stops
        // asking.
        bool get_keepWaiting() override
        {
            Note("asked");
            return wait;
        }
        bool wait = true;
    };

    class Waiter final : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(Waiter, VezozEngine::MonoBehaviour)
    public:
        mrt::Enumerator Yield(mrt::Ref<mrt::Object> instruction, const char* tag)
        {
            co_yield instruction;
            Note(tag);
        }
        // Yields the same object both times, so the second wait works only if the instruction
        // starts over after the first has ended.
        mrt::Enumerator YieldTwice(mrt::Ref<mrt::Object> instruction)
        {
            co_yield instruction;
            Note("first");
            co_yield instruction;
            Note("second");
        }
    };

    struct Registration
    {
        Registration()
        {
            mrt::Assembly* game = mrt::Registry::Get().FindAssembly("Game.dll");
            game->Register<Waiter>("YieldTest", "Waiter");
            game->Register<UntilCleared>("YieldTest", "UntilCleared");
        }
    };

    class YieldInstructions : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            static Registration s_Registration;
            EngineFixture::SetUp();
            // From here on real time moves only through StepClock(), which keeps the waits
            // independent of how fast the test runs.
            appshell::UseSteppedClock();
            go = NewGameObject("W");
            waiter = go->AddComponent<Waiter>();
            ASSERT_TRUE(VezozEngine::Object::op_Implicit(waiter));
            Frame();
            TakeCalls();
        }
        void TearDown() override
        {
            waiter = nullptr;
            go = nullptr;
            // Without this, the test that sets the scale to 0 would leave game time frozen for
            // those after it.
            GetTimeManager().SetTimeScale(1.0f);
            appshell::UseSystemClock();
            EngineFixture::TearDown();
        }
        // A frame in which `real` seconds of real time pass. The waits end a
        // little past their end time in the tests: the clock reaches the
        // instruction as a float, so the exact end may round either way.
        void RealFrame(double real, float dt = 0.1f)
        {
            // The clock moves first, so that the coroutine steps inside the frame already see the
            // new time.
            appshell::StepClock(real);
            Frame(dt);
        }

        mrt::Ref<VezozEngine::GameObject> go;
        mrt::Ref<Waiter> waiter;
    };
}

TEST_F(YieldInstructions, RealtimeWaitIgnoresAFrozenTimeScale)
{
    GetTimeManager().SetTimeScale(0.0f);
    waiter->StartCoroutine(waiter->Yield(mrt::New<WaitForSecondsRealtime>(1.0f), "done"));
    // Real time reaches 0.5, then 0.75, then 1.001 seconds, and only the last is past the wait of
    // 1.0. The game time passed to each frame is 0.
    RealFrame(0.5, 0.0f);
    EXPECT_EQ(TakeCalls(), Strings{});
    RealFrame(0.25, 0.0f);
    EXPECT_EQ(TakeCalls(), Strings{});
    RealFrame(0.251, 0.0f);
    EXPECT_EQ(TakeCalls(), Strings{"done"}) << "one real second after the yield, with no game time passing";
}

TEST_F(YieldInstructions, OneRealtimeObjectYieldedTwiceWaitsTwice)
{
    mrt::Ref<WaitForSecondsRealtime> wait = mrt::New<WaitForSecondsRealtime>(1.0f);
    waiter->StartCoroutine(waiter->YieldTwice(wait));
    // The first wait ends at 1.001 and the second starts there, due at about 2.001. At 1.501 it
    // still holds; at 2.002 it is over.
    RealFrame(1.001);
    EXPECT_EQ(TakeCalls(), Strings{"first"});
    RealFrame(0.5);
    EXPECT_EQ(TakeCalls(), Strings{}) << "the second wait starts afresh";
    RealFrame(0.501);
    EXPECT_EQ(TakeCalls(), Strings{"second"});
}

TEST_F(YieldInstructions, ChangingTheWaitTimeDuringAWaitKeepsItsEnd)
{
    mrt::Ref<WaitForSecondsRealtime> wait = mrt::New<WaitForSecondsRealtime>(1.0f);
    waiter->StartCoroutine(waiter->Yield(wait, "done"));
    RealFrame(0.5);
    // The end was fixed when the wait began. The new value is stored and can be read back, but the
    // running wait still ends at 1.001 seconds, not after 10.
    wait->set_waitTime(10.0f);
    EXPECT_EQ(wait->get_waitTime(), 10.0f);
    RealFrame(0.501);
    EXPECT_EQ(TakeCalls(), Strings{"done"});
}

TEST_F(YieldInstructions, WaitForSecondsOfZeroResumesOnTheNextFrame)
{
    waiter->StartCoroutine(waiter->Yield(mrt::New<WaitForSeconds>(0.0f), "zero"));
    EXPECT_EQ(TakeCalls(), Strings{}) << "not in the frame of the yield";
    Frame();
    EXPECT_EQ(TakeCalls(), Strings{"zero"});
}

TEST_F(YieldInstructions, WaitForSecondsOfNaNWarnsOnceAndNeverResumes)
{
    const std::string warning = "float.NaN has been passed into WaitForSeconds which will result in an infinite wait time.";
    waiter->StartCoroutine(waiter->Yield(mrt::New<WaitForSeconds>(std::nanf("")), "resumed"));
    // Five long frames do two jobs: they show that the wait never ends, and that the warning is
    // logged once in all and not once per frame.
    for (int i = 0; i < 5; ++i)
        Frame(1000.0f);
    int count = 0;
    for (const std::string& text : TakeLog())
        count += text == warning ? 1 : 0;
    EXPECT_EQ(count, 1);
    EXPECT_EQ(TakeCalls(), Strings{});
}

TEST_F(YieldInstructions, ACustomInstructionEndsTheWaitAtTheStepAfterItStopsWaiting)
{
    mrt::Ref<UntilCleared> until = mrt::New<UntilCleared>();
    waiter->StartCoroutine(waiter->Yield(until, "done"));
    EXPECT_EQ(TakeCalls(), Strings{"asked"}) << "asked at once, as a nested coroutine";
    Frame();
    EXPECT_EQ(TakeCalls(), Strings{"asked"});
    // The next frame asks once more, gets false and continues the waiting coroutine in the same
    // step, hence "asked" and "done" together. After that the instruction is finished with.
    until->wait = false;
    Frame();
    EXPECT_EQ(TakeCalls(), (Strings{"asked", "done"}));
    Frame();
    EXPECT_EQ(TakeCalls(), Strings{}) << "the instruction is not asked again";
}

TEST(CustomYieldInstruction, EnumeratesAsItsKeepWaitingWithNoCurrent)
{
    // Used directly as an enumerator, with no coroutine and no engine fixture. MoveNext() answers
    // whether to keep waiting, so false means the wait is over.
    mrt::Ref<WaitForSecondsRealtime> wait = mrt::New<WaitForSecondsRealtime>(0.0f);
    EXPECT_EQ(wait->get_Current(), nullptr);
    wait->Reset();
    EXPECT_FALSE(wait->MoveNext()) << "a zero wait ends at its first question";
}

}  // namespace CustomYieldInstructionTestsFile
