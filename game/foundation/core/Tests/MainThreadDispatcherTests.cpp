/*
 * Exercises the queue that carries work from any thread to the frame's update, the focus and pause
 * listeners, and the life of the single instance. The fixture makes a fresh dispatcher for each
 * test, and actions leave strings in its notes, which the test then takes and compares. Work is
 * driven either by a whole Frame or by calling Update directly. The dispatcher's state is static,
 * so it is reset both before and after a test.
 */
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "game/foundation/core/MainThreadDispatcher.h"
#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/foundation/core/TimedRoutines.h"

// This file's own names: its test program compiles as one unit.
namespace MainThreadDispatcherTestsFile
{

using Game::MainThreadDispatcher;
using Work = MainThreadDispatcher::Work;
using Strings = std::vector<std::string>;

namespace
{
    // Notes has no lock of its own, so actions made by Note must run on the test's thread; the
    // test with two threads counts with an atomic instead.
    class Dispatcher : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineFixture::SetUp();
            // Initialize keeps a live instance, so the old state has to go first for the test to
            // get its own.
            MainThreadDispatcher::ResetStaticState();
            MainThreadDispatcher::Initialize();
            dispatcher = MainThreadDispatcher::GetInstance();
            // op_Implicit asks whether the engine object is alive. A reference can be non-null and
            // still fail this, as the inert dispatcher further down does.
            ASSERT_TRUE(VezozEngine::Object::op_Implicit(dispatcher));
            created.push_back(dispatcher->get_gameObject()->GetInstanceID());
        }
        void TearDown() override
        {
            dispatcher = nullptr;
            EngineFixture::TearDown();
            MainThreadDispatcher::ResetStaticState();
        }
        // The text is captured by value because the action runs after this call has returned.
        mrt::Ref<Work> Note(std::string text)
        {
            return Work::FromCallable([this, text]() { notes.push_back(text); });
        }
        Strings TakeNotes()
        {
            // The swap leaves notes empty, so the next check sees just what ran since this one.
            Strings out;
            out.swap(notes);
            return out;
        }
        mrt::Ref<MainThreadDispatcher> dispatcher;
        Strings notes;
    };
}

TEST_F(Dispatcher, LivesOnItsOwnGameObjectAndRunsQueuedWorkNextFrame)
{
    EXPECT_EQ(dispatcher->get_gameObject()->get_name()->ToUtf8(), MainThreadDispatcher::kGameObjectName);
    EXPECT_FALSE(MainThreadDispatcher::IsInert());
    MainThreadDispatcher::Initialize();
    EXPECT_EQ(MainThreadDispatcher::GetInstance(), dispatcher) << "a live instance is kept";

    MainThreadDispatcher::Enqueue(Note("a"));
    MainThreadDispatcher::Enqueue(Note("b"));
    // Enqueue stores the action even when called on the main thread; nothing runs before the
    // frame.
    EXPECT_TRUE(TakeNotes().empty());
    Frame();
    EXPECT_EQ(TakeNotes(), (Strings{"a", "b"}));
    Frame();
    EXPECT_TRUE(TakeNotes().empty()) << "each action runs once";
}

TEST_F(Dispatcher, AnIdleUpdateTakesNoLockAndLeavesTheBatchAlone)
{
    MainThreadDispatcher::Enqueue(Note("a"));
    Frame();
    // The batch keeps its one action after the drain has run it. That makes it a marker: if the
    // idle Update below drained again, the count would no longer be 1.
    ASSERT_EQ(dispatcher->GetBatch()->Count(), 1);

    // Another thread holds the queue's lock; an Update that wanted it would
    // only return after the lock is given back.
    std::atomic<bool> held{false};
    std::atomic<bool> released{false};
    std::atomic<bool> done{false};
    std::thread holder([&]() {
        std::lock_guard<std::mutex> lock(MainThreadDispatcher::QueueLock());
        held = true;
        while (!done)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        released = true;
    });
    // Waits until the other thread really has the lock; without this, Update could run before the
    // lock is taken and the test would show nothing.
    while (!held)
        std::this_thread::yield();
    dispatcher->Update();
    // Read before done is set. Read later, the holder might already have finished, and the flag
    // would say nothing about the moment Update returned.
    bool returnedWhileHeld = !released;
    done = true;
    holder.join();
    EXPECT_TRUE(returnedWhileHeld);
    EXPECT_EQ(dispatcher->GetBatch()->Count(), 1) << "the last drain's batch is untouched";
}

TEST_F(Dispatcher, ActionsFromTwoThreadsInOneFrameBothRunNextUpdate)
{
    std::atomic<int> ran{0};
    auto work = [&]() {
        for (int i = 0; i < 100; ++i)
            MainThreadDispatcher::Enqueue(Work::FromCallable([&ran]() { ran.fetch_add(1); }));
    };
    std::thread first(work);
    std::thread second(work);
    // Both threads are joined before the frame, so all 2 x 100 actions are queued when it drains.
    // A push lost between the threads would leave the count below 200.
    first.join();
    second.join();
    EXPECT_EQ(ran.load(), 0);
    Frame();
    EXPECT_EQ(ran.load(), 200);
}

// A drain runs the batch it has taken, and what an action adds waits in the queue for the next
// one. An action that enqueues itself therefore runs once a frame and does not hold up the current
// one.
TEST_F(Dispatcher, WorkEnqueuedByAnActionRunsOneFrameLater)
{
    MainThreadDispatcher::Enqueue(Work::FromCallable([this]() {
        notes.push_back("outer");
        MainThreadDispatcher::Enqueue(Note("inner"));
    }));
    Frame();
    EXPECT_EQ(TakeNotes(), (Strings{"outer"}));
    Frame();
    EXPECT_EQ(TakeNotes(), (Strings{"inner"}));
}

TEST_F(Dispatcher, AThrowingActionDropsTheRestOfItsBatch)
{
    MainThreadDispatcher::Enqueue(Note("before"));
    MainThreadDispatcher::Enqueue(Work::FromCallable([]() { mrt::Throw<mrt::InvalidOperationException>("broken action"); }));
    MainThreadDispatcher::Enqueue(Note("after"));
    // The three actions were taken from the queue as one batch, so the exception from the second
    // loses the third for good. Update is called directly here so that the exception reaches the
    // test.
    EXPECT_THROW(dispatcher->Update(), mrt::InvalidOperationException::Throwable);
    EXPECT_EQ(TakeNotes(), (Strings{"before"}));
    MainThreadDispatcher::Enqueue(Note("later"));
    dispatcher->Update();
    EXPECT_EQ(TakeNotes(), (Strings{"later"})) << "the dropped action never runs";
}

TEST_F(Dispatcher, NullActionIsRefusedAndTheQueueUnchanged)
{
    // A plain try is used in place of EXPECT_THROW because the exception's parameter name is
    // checked too.
    try
    {
        MainThreadDispatcher::Enqueue(nullptr);
        FAIL() << "a null action was accepted";
    }
    catch (const mrt::ArgumentNullException::Throwable& e)
    {
        EXPECT_EQ(e.Get()->GetParamName()->ToUtf8(), "action");
    }
    // An update that finds nothing queued leaves the batch at 0; had the null been stored, it
    // would have been drained here.
    dispatcher->Update();
    EXPECT_EQ(dispatcher->GetBatch()->Count(), 0);
}

TEST_F(Dispatcher, ListenersAreKeptOnceAndAFailingOneIsLogged)
{
    auto focus = MainThreadDispatcher::Listener::FromCallable([this](bool f) { notes.push_back(f ? "focus on" : "focus off"); });
    auto failing = MainThreadDispatcher::Listener::FromCallable([](bool) { mrt::Throw<mrt::InvalidOperationException>("listener broke"); });
    auto pause = MainThreadDispatcher::Listener::FromCallable([this](bool p) { notes.push_back(p ? "paused" : "resumed"); });
    // The failing listener is added first, so the note from focus shows that the rest are still
    // called after a failure.
    MainThreadDispatcher::AddFocusListener(failing);
    MainThreadDispatcher::AddFocusListener(focus);
    MainThreadDispatcher::AddFocusListener(focus);
    MainThreadDispatcher::AddPauseListener(pause);
    // Focus was never a pause listener, so this removes nothing, and its focus registration stays,
    // as the next message shows.
    MainThreadDispatcher::RemovePauseListener(focus);

    dispatcher->OnApplicationFocus(true);
    EXPECT_EQ(TakeNotes(), (Strings{"focus on"}));
    EXPECT_TRUE(Logged("listener broke"));
    dispatcher->OnApplicationPause(true);
    EXPECT_EQ(TakeNotes(), (Strings{"paused"}));

    MainThreadDispatcher::RemovePauseListener(pause);
    dispatcher->OnApplicationPause(false);
    EXPECT_TRUE(TakeNotes().empty());
}

// The listener adds to the very list being walked. Unlike an exception thrown by a listener
// itself, which is logged, this error leaves OnApplicationPause.
TEST_F(Dispatcher, ChangingTheListenersDuringTheMessageIsAnError)
{
    auto late = MainThreadDispatcher::Listener::FromCallable([](bool) {});
    MainThreadDispatcher::AddPauseListener(
        MainThreadDispatcher::Listener::FromCallable([late](bool) { MainThreadDispatcher::AddPauseListener(late); }));
    EXPECT_THROW(dispatcher->OnApplicationPause(true), mrt::InvalidOperationException::Throwable);
}

TEST_F(Dispatcher, DestroyingTheInstanceLetsInitializeMakeANewOne)
{
    DestroyNow(dispatcher->get_gameObject());
    EXPECT_FALSE(VezozEngine::Object::op_Implicit(MainThreadDispatcher::GetInstance()));
    MainThreadDispatcher::StartCoroutineOnMainThread(mrt::Ref<mrt::IEnumerator>());
    // Tests the reference itself and not just whether its object is alive: the request has neither
    // kept the destroyed instance nor made a new one.
    EXPECT_FALSE(MainThreadDispatcher::GetInstance());
    MainThreadDispatcher::Initialize();
    auto fresh = MainThreadDispatcher::GetInstance();
    ASSERT_TRUE(VezozEngine::Object::op_Implicit(fresh));
    created.push_back(fresh->get_gameObject()->GetInstanceID());
    EXPECT_NE(fresh, dispatcher);
    fresh->Update();
    EXPECT_EQ(fresh->GetBatch()->Count(), 0) << "without an instance the coroutine request was dropped";
}

TEST_F(Dispatcher, OutsidePlayModeTheDispatcherIsInertAndDiscards)
{
    // The fixture's live instance would be kept by Initialize, so the state is cleared before the
    // dispatcher is set up as outside play mode.
    MainThreadDispatcher::ResetStaticState();
    MainThreadDispatcher::Initialize(false);
    EXPECT_TRUE(MainThreadDispatcher::IsInert());
    auto inert = MainThreadDispatcher::GetInstance();
    ASSERT_TRUE(inert);
    EXPECT_FALSE(VezozEngine::Object::op_Implicit(inert)) << "a plain object without a game object";
    MainThreadDispatcher::Enqueue(Note("dropped"));
    // Both the inert instance and the fixture's earlier one are updated, to show that the action
    // waits in neither.
    inert->Update();
    dispatcher->Update();
    EXPECT_TRUE(TakeNotes().empty());
}

TEST_F(Dispatcher, ACoroutineRequestStartsOnTheInstanceAtTheNextDrain)
{
    std::vector<float> values;
    auto routine = Game::TimedRoutines::TweenValue(
        Game::FloatAction::FromCallable([&values](float v) { values.push_back(v); }), nullptr, nullptr, 0.0f, 1.0f, 1.0f);
    MainThreadDispatcher::StartCoroutineOnMainThread(routine);
    EXPECT_TRUE(values.empty()) << "queued, not started";
    dispatcher->Update();
    // The tween calls its update once in its first step, so a single value means it was started
    // and advanced no further.
    EXPECT_EQ(values.size(), 1u) << "started on the dispatcher, whose first step runs at once";
}

}  // namespace MainThreadDispatcherTestsFile
