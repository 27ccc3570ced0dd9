/*
 * Runs script coroutines through the managed MonoBehaviour calls and checks when their steps run,
 * what stops them and when their records are freed. Runner's coroutine bodies push short texts
 * into the list behind Calls(); a test moves the engine on with Frame() or FixedStep() and
 * compares what TakeCalls() hands back. Runner also notes its LateUpdate in that list, so the
 * order of entries shows where in the frame a step ran. TakeCalls() empties the list, so an
 * expectation covers what happened since the last take. The counts of live records are compared
 * with a value taken at the start of the test.
 */
#include <cmath>
#include <thread>

#include "Runtime/Mono/Coroutine.h"
#include "Runtime/PreloadManager/AsyncOperation.h"
#include "managed/engine/Scripting/CoreModulePeers.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace CoroutineTestsFile
{

using VezozEngine::GameObject;
using ManagedObject = VezozEngine::Object;
using VezozEngine::WaitForEndOfFrame;
using VezozEngine::WaitForFixedUpdate;
using VezozEngine::WaitForSeconds;
using VezozEngine::YieldInstruction;
using ManagedCoroutine = VezozEngine::Coroutine;
using EngineTest::Calls;
using EngineTest::TakeCalls;
using Strings = std::vector<std::string>;

namespace
{
    void Note(const char* text) { Calls().push_back(text); }

    // Stands in for the loading code's operation.
    class FakeOperation final : public IAsyncOperationForCoroutines
    {
    public:
        bool IsDone() const override { return done; }
        bool HasCoroutineCallback() const override { return resume != nullptr; }
        // Stores the callback without touching refs. Only Retain and Release change the count, so
        // a count of 2 in a test proves that the waiting side took a reference itself.
        void SetCoroutineCallback(ResumeFunction r, ::Object* o, void* u, ReleaseFunction rel) override
        {
            resume = r;
            owner = o;
            userData = u;
            release = rel;
        }
        // Clearing resume is enough: HasCoroutineCallback and Complete test nothing else, so the
        // owner and userData left behind are not used.
        void ClearCoroutineCallback() override { resume = nullptr; }
        void Retain() override { ++refs; }
        void Release() override { --refs; }
        // Completion on the main thread.
        void Complete()
        {
            // Set before the callback runs, so that a resumed step asking IsDone already gets
            // true.
            done = true;
            if (resume != nullptr)
            {
                // Copied to locals, and resume cleared, before the call: the resumed step may
                // register a new callback on this same operation. That would overwrite the fields,
                // and rel must still get the userData that belongs to the old callback.
                ResumeFunction r = resume;
                ReleaseFunction rel = release;
                void* u = userData;
                resume = nullptr;
                r(owner, u);
                rel(u);
            }
        }
        bool done = false;
        // Starts at 1 for the creator. Release only counts down and deletes nothing, so the object
        // can live on a test's stack.
        int refs = 1;
        ResumeFunction resume = nullptr;
        ReleaseFunction release = nullptr;
        ::Object* owner = nullptr;
        void* userData = nullptr;
    };

    // The managed operation: its first field points at the native one.
    // The core module's AsyncOperation keeps the native operation in its first field.
    using ManagedAsyncOperation = VezozEngine::AsyncOperation;

    // Reads m_Ptr as an IAsyncOperationForCoroutines pointer, so whoever fills m_Ptr has to
    // convert to that type first, as the tests below do. The address of a derived object may
    // differ from that of its base, and this cast could not correct it.
    IAsyncOperationForCoroutines* NativeOperation(mrt::Object* managed)
    {
        return static_cast<IAsyncOperationForCoroutines*>(static_cast<ManagedAsyncOperation*>(managed)->m_Ptr);
    }

    class Runner final : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(Runner, VezozEngine::MonoBehaviour)
    public:
        mrt::Enumerator NextFrame()
        {
            Note("next:1");
            co_yield nullptr;
            Note("next:2");
        }
        mrt::Enumerator Seconds(float seconds)
        {
            Note("seconds:begin");
            co_yield mrt::Ref<mrt::Object>(mrt::New<WaitForSeconds>(seconds));
            Note("seconds:end");
        }
        mrt::Enumerator Inner()
        {
            Note("inner:1");
            co_yield nullptr;
            Note("inner:2");
        }
        // Yields the enumerator itself without calling StartCoroutine on it, so the engine has to
        // run Inner as a nested coroutine and return here when it has ended.
        mrt::Enumerator Outer()
        {
            Note("outer:begin");
            co_yield mrt::Ref<mrt::Object>(Inner());
            Note("outer:end");
        }
        // Never ends by itself and notes one tick per step, so the ticks of one frame equal the
        // number of these coroutines still running.
        mrt::Enumerator Forever()
        {
            for (;;)
            {
                Note("tick");
                co_yield nullptr;
            }
        }
        mrt::Enumerator Immediate()
        {
            Note("immediate");
            // This statement is what makes the body a coroutine, as it holds no co_yield.
            co_return;
        }
        // Throws only after a yield, so the exception leaves a step resumed by a frame and not the
        // StartCoroutine call.
        mrt::Enumerator Throws()
        {
            Note("throws:1");
            co_yield nullptr;
            mrt::Throw<mrt::InvalidOperationException>(mrt::Str("step failed"));
        }
        mrt::Enumerator Fixed()
        {
            co_yield mrt::Ref<mrt::Object>(mrt::New<WaitForFixedUpdate>());
            Note("fixed");
        }
        mrt::Enumerator EndOfFrame()
        {
            co_yield mrt::Ref<mrt::Object>(mrt::New<WaitForEndOfFrame>());
            Note("endOfFrame");
        }
        // The coroutine keeps a copy of the pointer tag, not of its text, so the text must outlive
        // the coroutine. The tests pass string literals.
        mrt::Enumerator WaitFor(mrt::Ref<ManagedCoroutine> other, const char* tag)
        {
            co_yield mrt::Ref<mrt::Object>(other);
            Note(tag);
        }
        mrt::Enumerator WaitOperation(mrt::Ref<ManagedAsyncOperation> operation, const char* tag)
        {
            co_yield mrt::Ref<mrt::Object>(operation);
            Note(tag);
        }
        // The second step destroys the object that runs it and then yields once more. The final
        // note could only appear if the engine resumed the coroutine after its owner was gone.
        mrt::Enumerator SelfDestruct()
        {
            co_yield nullptr;
            ManagedObject::DestroyImmediate(get_gameObject());
            co_yield nullptr;
            Note("after destruction");
        }
        void LateUpdate() { Note("LateUpdate"); }

        // A coroutine started by a string needs its method bound here under that name, as Forever
        // and Seconds are. The tests start the other ones from an enumerator, which needs no
        // binding.
        static void Bind(mrt::ClassBuilder<Runner>& c)
        {
            c.Method("Forever", &Runner::Forever);
            c.Method("Seconds", &Runner::Seconds);
            c.Method("LateUpdate", &Runner::LateUpdate);
        }
    };

    struct Registration
    {
        Registration()
        {
            mrt::Registry::Get().FindAssembly("Game.dll")->Register<Runner>("Game", "Runner");
            // Gives the engine the conversion from a yielded managed operation to its native
            // interface.
            SetAsyncOperationFromManaged(&NativeOperation);
        }
    };

    class Coroutines : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            // A function static is constructed on the first SetUp only, so Runner is registered
            // once for the whole program and before AddComponent asks for it.
            static Registration s_Registration;
            EngineFixture::SetUp();
            go = NewGameObject("R");
            runner = go->AddComponent<Runner>();
            ASSERT_TRUE(ManagedObject::op_Implicit(runner));
            // The first frame of the new component is run here and its entries dropped; otherwise
            // its LateUpdate would turn up in the first expectation of a test.
            Frame();
            TakeCalls();
        }
        void TearDown() override
        {
            runner = nullptr;
            go = nullptr;
            EngineFixture::TearDown();
        }
        // Ticks of a Forever coroutine, others dropped.
        int Ticks()
        {
            // Takes the whole list as a side effect: a second call with no step in between gives
            // 0, and LateUpdate entries are lost.
            int n = 0;
            for (const std::string& c : TakeCalls())
                n += c == "tick";
            return n;
        }
        mrt::Ref<GameObject> go;
        mrt::Ref<Runner> runner;
    };
}

TEST_F(Coroutines, YieldingNullResumesOnTheNextFrame)
{
    runner->StartCoroutine(runner->NextFrame());
    EXPECT_EQ(TakeCalls(), (Strings{"next:1"})) << "the first step runs at once";
    Frame();
    EXPECT_EQ(TakeCalls(), (Strings{"next:2", "LateUpdate"})) << "resumed after Update, before LateUpdate";
}

TEST_F(Coroutines, WaitForSecondsResumesOnceTheDelayHasPassed)
{
    runner->StartCoroutine(runner->Seconds(1.0f));
    TakeCalls();
    // Half of the 1.0 second delay has passed, so only LateUpdate is noted. The next 0.5 completes
    // it, and the step runs before that frame's LateUpdate.
    Frame(0.5f);
    EXPECT_EQ(TakeCalls(), (Strings{"LateUpdate"}));
    Frame(0.5f);
    EXPECT_EQ(TakeCalls(), (Strings{"seconds:end", "LateUpdate"}));
}

TEST_F(Coroutines, WaitForSecondsOfNaNLogsAndStillWaits)
{
    // A handle comes back because the coroutine is still alive, waiting. The frame of 100 seconds
    // below does not end that wait.
    EXPECT_TRUE(runner->StartCoroutine(runner->Seconds(std::nanf(""))));
    EXPECT_TRUE(Logged("float.NaN has been passed into WaitForSeconds which will result in an infinite wait time."));
    Frame(100.0f);
    EXPECT_EQ(TakeCalls(), (Strings{"seconds:begin", "LateUpdate"}));
}

TEST_F(Coroutines, FixedUpdateAndEndOfFrameWaits)
{
    runner->StartCoroutine(runner->Fixed());
    runner->StartCoroutine(runner->EndOfFrame());
    // Both coroutines wait, but this frame resumes only the end-of-frame one, after LateUpdate.
    // The other stays pending until FixedStep().
    Frame();
    EXPECT_EQ(TakeCalls(), (Strings{"LateUpdate", "endOfFrame"}));
    FixedStep();
    EXPECT_EQ(TakeCalls(), (Strings{"fixed"}));
}

TEST_F(Coroutines, AParentWaitingForANestedRoutineResumesInTheFrameTheNestedOneEnds)
{
    runner->StartCoroutine(runner->Outer());
    EXPECT_EQ(TakeCalls(), (Strings{"outer:begin", "inner:1"}));
    // Inner's last step and Outer's continuation run in this one frame, both before LateUpdate.
    // Resuming the parent costs no extra frame.
    Frame();
    EXPECT_EQ(TakeCalls(), (Strings{"inner:2", "outer:end", "LateUpdate"}));
    // Coroutine releases still pending are carried out here and not left for a later test.
    FlushPendingCoroutineReleases();
}

TEST_F(Coroutines, ACoroutineThatNeverYieldsFinishesInsideStartAndLeavesNothing)
{
    const size_t before = GetLiveCoroutineRecordCount();
    // The body runs to its end inside the call, so there is nothing left to hold and the returned
    // handle is null.
    EXPECT_FALSE(runner->StartCoroutine(runner->Immediate()));
    EXPECT_EQ(TakeCalls(), (Strings{"immediate"}));
    EXPECT_EQ(GetLiveCoroutineRecordCount(), before);
}

TEST_F(Coroutines, StoppingByNameCancelsEveryPendingStepOfThatNameAndANullNameStopsNothing)
{
    runner->StartCoroutine(mrt::Str("Forever"));
    runner->StartCoroutine(mrt::Str("Forever"));
    EXPECT_EQ(Ticks(), 2);
    // The typed empty Ref picks the string overload; StopCoroutine also accepts a handle or an
    // enumerator.
    runner->StopCoroutine(mrt::Ref<mrt::String>());
    Frame();
    EXPECT_EQ(Ticks(), 2) << "a null name stops nothing";
    // One call ends both coroutines started under this name: the ticks per frame go from 2 to 0.
    runner->StopCoroutine(mrt::Str("Forever"));
    Frame();
    EXPECT_EQ(Ticks(), 0);
}

TEST_F(Coroutines, StopByHandleByEnumeratorAndAll)
{
    mrt::Ref<ManagedCoroutine> a = runner->StartCoroutine(runner->Forever());
    // The enumerator is kept because stopping by enumerator needs the very object that was
    // started. Another call of Forever() would create a different one.
    mrt::Ref<mrt::IEnumerator> routine = runner->Forever();
    runner->StartCoroutine(routine);
    runner->StartCoroutine(runner->Forever());
    EXPECT_EQ(Ticks(), 3);
    // Each way of stopping must take out just its own coroutine: the ticks go from 3 to 2 by
    // handle, to 1 by enumerator and to 0 by StopAllCoroutines.
    runner->StopCoroutine(a);
    Frame();
    EXPECT_EQ(Ticks(), 2);
    runner->StopCoroutine(routine);
    Frame();
    EXPECT_EQ(Ticks(), 1);
    runner->StopAllCoroutines();
    Frame();
    EXPECT_EQ(Ticks(), 0);
}

TEST_F(Coroutines, DisablingKeepsCoroutinesRunningAndDeactivatingStopsThem)
{
    runner->StartCoroutine(runner->Forever());
    TakeCalls();
    runner->set_enabled(false);
    Frame();
    EXPECT_EQ(Ticks(), 1);
    runner->set_enabled(true);
    // No frame runs between the two calls, so the missing tick shows that deactivation itself ends
    // the coroutine. It is not just paused until the object is active again.
    go->SetActive(false);
    go->SetActive(true);
    Frame();
    EXPECT_EQ(Ticks(), 0);
}

TEST_F(Coroutines, AnInactiveObjectRefusesToStartCoroutines)
{
    go->SetActive(false);
    EXPECT_FALSE(runner->StartCoroutine(runner->Forever()));
    EXPECT_TRUE(Logged("Coroutine couldn't be started because the the game object 'R' is inactive!"));
    EXPECT_FALSE(runner->StartCoroutine(mrt::Str("Forever")));
    EXPECT_TRUE(Logged("Coroutine 'Forever' couldn't be started because the the game object 'R' is inactive!"));
    // Active again, so that the refusal below comes from the unknown method name and not from the
    // inactive object.
    go->SetActive(true);
    EXPECT_FALSE(runner->StartCoroutine(mrt::Str("Missing")));
    EXPECT_TRUE(Logged("Coroutine 'Missing' couldn't be started!"));
}

TEST_F(Coroutines, ManagedArgumentChecksComeBeforeTheEngine)
{
    EXPECT_THROW(runner->StartCoroutine(mrt::Str("")), mrt::NullReferenceException::Throwable);
    EXPECT_THROW(runner->StartCoroutine(mrt::Ref<mrt::IEnumerator>()), mrt::NullReferenceException::Throwable);
    EXPECT_THROW(runner->StopCoroutine(mrt::Ref<ManagedCoroutine>()), mrt::NullReferenceException::Throwable);
    // Made with mrt::New and not AddComponent, so no engine object stands behind it. The
    // enumerator passed below is valid, which leaves the absent peer as the cause of the
    // exception.
    mrt::Ref<Runner> unbound = mrt::New<Runner>();
    EXPECT_THROW(unbound->StartCoroutine(unbound->Forever()), mrt::NullReferenceException::Throwable)
        << "the peer is tested after the argument";
}

TEST_F(Coroutines, AnExceptionInsideAStepIsLoggedAndEndsOnlyThatCoroutine)
{
    runner->StartCoroutine(runner->Throws());
    runner->StartCoroutine(runner->Forever());
    TakeCalls();
    Frame();
    EXPECT_TRUE(Logged("step failed"));
    // Drops the tick from the frame in which the exception was thrown. The single tick expected
    // below therefore comes from the frame after it.
    TakeCalls();
    Frame();
    EXPECT_EQ(Ticks(), 1) << "the other coroutine and the behaviour carry on";
}

TEST_F(Coroutines, OnlyOneCoroutineMayWaitForAnother)
{
    mrt::Ref<ManagedCoroutine> target = runner->StartCoroutine(runner->NextFrame());
    runner->StartCoroutine(runner->WaitFor(target, "first"));
    // The first step runs inside StartCoroutine, so the refusal is logged before any frame has
    // passed.
    runner->StartCoroutine(runner->WaitFor(target, "second"));
    EXPECT_TRUE(Logged("Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine can wait for another coroutine!"));
    // The first frame ends the target and resumes its one waiter, giving next:2, first,
    // LateUpdate. The second frame adds only LateUpdate: the refused waiter is not resumed at all,
    // unlike one refused by an asynchronous operation in the next test.
    Frame();
    Frame();
    EXPECT_EQ(TakeCalls(), (Strings{"next:1", "next:2", "first", "LateUpdate", "LateUpdate"}));
}

TEST_F(Coroutines, AsynchronousOperationsResumeOnCompletionAndOnlyOneMayYieldThem)
{
    FakeOperation native;
    mrt::Ref<ManagedAsyncOperation> operation = mrt::New<ManagedAsyncOperation>();
    operation->m_Ptr = static_cast<IAsyncOperationForCoroutines*>(&native);
    runner->StartCoroutine(runner->WaitOperation(operation, "first"));
    runner->StartCoroutine(runner->WaitOperation(operation, "second"));
    EXPECT_TRUE(Logged("This asynchronous operation is already being yielded from another coroutine. An asynchronous operation can only be yielded once."));
    // One reference from creation and one for the first waiter. The refused second coroutine adds
    // none that lasts.
    EXPECT_EQ(native.refs, 2) << "the waiting coroutine holds the operation";
    Frame();
    EXPECT_EQ(TakeCalls(), (Strings{"second", "LateUpdate"})) << "the refused one resumes next frame";
    // Resumes the waiter directly inside the call, which is why "first" appears without a frame.
    native.Complete();
    EXPECT_EQ(TakeCalls(), (Strings{"first"}));
    EXPECT_EQ(native.refs, 1) << "and gives it back when it ends";
    // The stand-in is no engine operation: the managed finaliser must not release it.
    operation->m_Ptr = nullptr;
}

TEST_F(Coroutines, AnEngineOperationResumesItsOwnerFoundByInstanceIdAndIsFreedByTheLastRelease)
{
    // Its destructor sets a flag owned by the test, so the test can tell that the object was freed
    // without touching it afterwards.
    struct EngineOperation final : ::AsyncOperation
    {
        EngineOperation(MemLabelId label, bool* destroyed) : ::AsyncOperation(label), destroyed(destroyed) {}
        ~EngineOperation() override { *destroyed = true; }
        bool IsDone() const override { return done; }
        float GetProgress() const override { return done ? 1.0f : 0.0f; }
        bool done = false;
        bool* destroyed;
    };
    bool destroyed = false;
    EngineOperation* native = NewAsyncOperation<EngineOperation>(kMemTest, &destroyed);
    mrt::Ref<ManagedAsyncOperation> operation = mrt::New<ManagedAsyncOperation>();
    // The managed object now stands for the creator's reference. m_Ptr is left set in this test,
    // so that the finaliser gives that reference back.
    operation->m_Ptr = static_cast<IAsyncOperationForCoroutines*>(native);
    runner->StartCoroutine(runner->WaitOperation(operation, "done"));
    EXPECT_EQ(native->GetReferenceCount(), 2);
    native->done = true;
    native->InvokeCoroutine();
    EXPECT_EQ(TakeCalls(), (Strings{"done"}));
    EXPECT_EQ(native->GetReferenceCount(), 1) << "the finished coroutine gave its reference back";
    // Drops the last managed reference. The finaliser runs at once and takes the native count from
    // 1 to 0, which destroys the operation.
    operation = nullptr;
    EXPECT_TRUE(destroyed) << "the managed finaliser gave the creator's reference back";
}

TEST_F(Coroutines, HandlesReleasedOnAnotherThreadAreFreedOnTheMainThread)
{
    const size_t before = GetLiveCoroutineRecordCount();
    mrt::Ref<ManagedCoroutine> handle = runner->StartCoroutine(runner->NextFrame());
    // Finishes the coroutine, so that from here on the handle alone keeps the record alive.
    Frame();
    EXPECT_EQ(GetLiveCoroutineRecordCount(), before + 1) << "a finished record lives while its handle does";
    // Moving the handle into the lambda leaves the test without a reference, so the last one is
    // dropped on the new thread. The join makes sure this has happened before the counts are read.
    std::thread([h = std::move(handle)]() mutable { h = nullptr; }).join();
    EXPECT_EQ(GetPendingCoroutineReleaseCount(), 1u);
    EXPECT_EQ(GetLiveCoroutineRecordCount(), before + 1) << "nothing is freed off the main thread";
    FlushPendingCoroutineReleases();
    EXPECT_EQ(GetLiveCoroutineRecordCount(), before);
}

TEST_F(Coroutines, ACoroutineThatDestroysItsOwnerEndsWithoutResuming)
{
    const size_t before = GetLiveCoroutineRecordCount();
    runner->StartCoroutine(runner->SelfDestruct());
    // This frame runs the step that destroys the object. The next one would resume the coroutine
    // if it were still registered.
    Frame();
    Frame();
    EXPECT_TRUE(TakeCalls().empty()) << "destroyed after Update of the first frame, before its LateUpdate";
    // The reference itself is still held; the conversion gives false because the engine object
    // behind it is destroyed.
    EXPECT_FALSE(ManagedObject::op_Implicit(go));
    EXPECT_EQ(GetLiveCoroutineRecordCount(), before);
}

TEST_F(Coroutines, StartingByNameHandsItsValueToTheMethod)
{
    // The boxed integer 1 arrives as 1.0f, so the two frames of 0.5 seconds complete the delay in
    // the second one.
    EXPECT_TRUE(runner->StartCoroutine(mrt::Str("Seconds"), mrt::BoxValue(1)));
    Frame(0.5f);
    Frame(0.5f);
    EXPECT_EQ(TakeCalls(), (Strings{"seconds:begin", "LateUpdate", "seconds:end", "LateUpdate"})) << "an Int32 is converted for the Single parameter";
}

}  // namespace CoroutineTestsFile
