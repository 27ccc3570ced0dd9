/*
 * Drives the context through its static entry points and checks what each call leaves behind.
 * Those entry points act on the current context of the calling thread, so a case first decides
 * which context that is: four cases use a thread of their own, while the last two run on the test
 * program's own thread. Queued callbacks append tags to a local vector, which then shows what ran,
 * in which order and how often.
 */
#include <thread>

#include "managed/engine/Scripting/Tests/EngineTestSupport.h"
#include "managed/engine/Scripting/VezozSynchronizationContext.h"

// This file's own names: its test program compiles as one unit.
namespace VezozSynchronizationContextTestsFile
{

using VezozEngine::VezozSynchronizationContext;
using WorkRequest = VezozSynchronizationContext::WorkRequest;

namespace
{
    // Runs the body on a thread of its own, which starts without a context.
    template<class F>
    void OnFreshThread(F body)
    {
        // An ASSERT inside the body returns from the body alone. The join makes the caller wait
        // until the body's checks are done, and a std::thread destroyed without it would end the
        // program.
        std::thread thread(body);
        thread.join();
    }

    // The calling thread's context for the scope, the previous one back afterwards.
    struct ContextScope
    {
        // The initializer reads the current context before the constructor body replaces it; read
        // later, it would save the new context and the destructor would restore nothing.
        explicit ContextScope(mrt::Ref<mrt::SynchronizationContext> context) : previous(mrt::SynchronizationContext::Current())
        {
            mrt::SynchronizationContext::SetCurrent(context);
        }
        ~ContextScope() { mrt::SynchronizationContext::SetCurrent(previous); }
        mrt::Ref<mrt::SynchronizationContext> previous;
    };

    // The request holds a pointer to the vector, not a copy, so the vector must still exist when
    // the work runs. The tag is copied into the callback.
    WorkRequest Work(std::vector<std::string>& out, const char* tag, mrt::Ref<mrt::ManualResetEvent> handle = nullptr)
    {
        std::vector<std::string>* sink = &out;
        std::string text = tag;
        return WorkRequest{mrt::SendOrPostCallback::FromCallable([sink, text](mrt::Ref<mrt::Object>) { sink->push_back(text); }), nullptr,
                           std::move(handle)};
    }

    class SynchronizationContextTest : public EngineTest::EngineFixture
    {
    };
}

TEST_F(SynchronizationContextTest, InitializingTwiceKeepsTheFirstContext)
{
    OnFreshThread([] {
        VezozSynchronizationContext::InitializeSynchronizationContext();
        mrt::Ref<mrt::SynchronizationContext> first = mrt::SynchronizationContext::Current();
        ASSERT_TRUE(mrt::As<VezozSynchronizationContext>(first));
        EXPECT_EQ(mrt::As<VezozSynchronizationContext>(first)->MainThreadId(), mrt::Thread::ManagedThreadId());
        VezozSynchronizationContext::InitializeSynchronizationContext();
        EXPECT_EQ(mrt::SynchronizationContext::Current(), first);
        // Initializing installed the context without a scope to take it back, so it is removed by
        // hand.
        mrt::SynchronizationContext::SetCurrent(nullptr);
    });
}

TEST_F(SynchronizationContextTest, AContextOfAnotherClassIsLeftAlone)
{
    OnFreshThread([] {
        mrt::Ref<mrt::SynchronizationContext> other = mrt::New<mrt::SynchronizationContext>();
        std::vector<std::string> ran;
        std::vector<std::string>* sink = &ran;
        other->Post(mrt::SendOrPostCallback::FromCallable([sink](mrt::Ref<mrt::Object>) { sink->push_back("ran"); }), nullptr);
        ContextScope scope(other);
        // The current context has another dynamic type, so the call returns without touching the
        // posted item, and the pending count stays 1.
        VezozSynchronizationContext::ExecuteTasks();
        EXPECT_TRUE(ran.empty());
        EXPECT_EQ(other->PendingCount(), 1);
        EXPECT_TRUE(VezozSynchronizationContext::ExecutePendingTasks(0)) << "nothing of its own is pending";
        VezozSynchronizationContext::InitializeSynchronizationContext();
        EXPECT_EQ(mrt::SynchronizationContext::Current(), other) << "an existing context is never replaced";
    });
}

TEST_F(SynchronizationContextTest, ExecutePendingTasksWithNothingQueuedAnswersAtOnce)
{
    OnFreshThread([] {
        mrt::Ref<VezozSynchronizationContext> context = mrt::New<VezozSynchronizationContext>(mrt::Thread::ManagedThreadId());
        ContextScope scope(context);
        const auto start = std::chrono::steady_clock::now();
        // With an empty queue the wait loop is never entered, so even a timeout of 0 gives true.
        EXPECT_TRUE(VezozSynchronizationContext::ExecutePendingTasks(0));
        // The bound lies far above the loop's 1 ms sleep: it catches a real wait, not scheduling
        // noise.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500)) << "no sleeping without work";
    });
}

TEST_F(SynchronizationContextTest, QueuedWorkRunsInOrderOnceAndPendingTasksDrain)
{
    OnFreshThread([] {
        mrt::Ref<VezozSynchronizationContext> context = mrt::New<VezozSynchronizationContext>(mrt::Thread::ManagedThreadId());
        ContextScope scope(context);
        std::vector<std::string> ran;
        context->QueueWork(Work(ran, "a"));
        context->QueueWork(Work(ran, "b"));
        VezozSynchronizationContext::ExecuteTasks();
        // The first call emptied both lists, so this one returns early. Had items been kept, the
        // result would be a, b, a, b.
        VezozSynchronizationContext::ExecuteTasks();
        EXPECT_EQ(ran, (std::vector<std::string>{"a", "b"}));
        context->QueueWork(Work(ran, "c"));
        // One pass is enough: the loop sees "c" pending, runs it, sleeps 1 ms and then finds the
        // queue empty.
        EXPECT_TRUE(VezozSynchronizationContext::ExecutePendingTasks(1000));
        EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "c"}));
    });
}

TEST_F(SynchronizationContextTest, AThrowingItemIsLoggedReleasesItsWaiterAndTheNextStillRuns)
{
    mrt::Ref<VezozSynchronizationContext> context = mrt::New<VezozSynchronizationContext>(mrt::Thread::ManagedThreadId());
    // This case stays on the program's own thread, so the scope has to put back the context that
    // the last case looks for.
    ContextScope scope(context);
    std::vector<std::string> ran;
    // Starts unset, so only the throwing item's request can set it.
    mrt::Ref<mrt::ManualResetEvent> waiter = mrt::New<mrt::ManualResetEvent>(false);
    context->QueueWork(WorkRequest{mrt::SendOrPostCallback::FromCallable([](mrt::Ref<mrt::Object>) {
                                       mrt::Throw<mrt::InvalidOperationException>(mrt::Str("work failed"));
                                   }),
                                   nullptr, waiter});
    context->QueueWork(Work(ran, "next"));
    TakeLog();
    VezozSynchronizationContext::ExecuteTasks();
    EXPECT_TRUE(waiter->IsSet());
    // The exception is caught inside Invoke, so the loop over the frame's work goes on to the
    // second item.
    EXPECT_EQ(ran, (std::vector<std::string>{"next"}));
    EXPECT_TRUE(Logged("work failed"));
}

TEST_F(SynchronizationContextTest, TheEngineInstallsTheContextOnItsMainThreadWhenTheAssembliesLoad)
{
    // The engine of this program loaded its assemblies on this thread.
    mrt::Ref<VezozSynchronizationContext> context = mrt::As<VezozSynchronizationContext>(mrt::SynchronizationContext::Current());
    // Stops the case here when the context is missing or of another class, before the next line
    // dereferences it.
    ASSERT_TRUE(context);
    EXPECT_EQ(context->MainThreadId(), mrt::Thread::ManagedThreadId());
}

}  // namespace VezozSynchronizationContextTestsFile
