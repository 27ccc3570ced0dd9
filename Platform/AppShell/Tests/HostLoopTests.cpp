/*
 * Drives a HostLoop by hand, one pass or one event at a time, and compares what it called with
 * what was expected. A delegate that writes down its callbacks shows the order of the life cycle,
 * a frame callback shows where the pacer fires within a pass, and a counter shows that posts from
 * several threads each run once. The last test leaves Run to itself until a signal ends it.
 */
#include "Platform/AppShell/HostLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

namespace
{
    class RecordingDelegate : public appshell::ApplicationDelegate
    {
    public:
        std::vector<std::string> events;
        bool DidFinishLaunching() override { events.push_back("launch"); return true; }
        void DidBecomeActive() override { events.push_back("active"); }
        void WillResignActive() override { events.push_back("resign"); }
        void DidEnterBackground() override { events.push_back("background"); }
        void WillEnterForeground() override { events.push_back("foreground"); }
        void DidReceiveMemoryWarning() override { events.push_back("memory"); }
        void WillTerminate() override { events.push_back("terminate"); }
    };
}

TEST(HostLoop, PostedCallsRunOnTheNextPassBeforeTheFrame)
{
    RecordingDelegate delegate;
    appshell::HostLoop loop(delegate);
    EXPECT_EQ(appshell::HostLoop::Current(), &loop);
    std::vector<std::string> order;
    loop.GetFramePacer().Start([](void* list) { static_cast<std::vector<std::string>*>(list)->push_back("frame"); }, &order);
    loop.Post([&] {
        order.push_back("call");
        // Posted while the batch is running. If a pass ran calls until none were left, a call that
        // posts itself again would keep the frame from ever coming.
        loop.Post([&] { order.push_back("later"); });
    });
    loop.RunOnePass();
    EXPECT_EQ(order, (std::vector<std::string>{"call", "frame"})) << "a call posted by a call waits a pass";
    loop.GetFramePacer().SetPaused(true);
    loop.RunOnePass();
    EXPECT_EQ(order, (std::vector<std::string>{"call", "frame", "later"})) << "a paused pacer does not fire";
    // Invalidating outlasts pausing: taking the pause off afterwards must not bring the frame
    // callback back.
    loop.GetFramePacer().Invalidate();
    loop.GetFramePacer().SetPaused(false);
    EXPECT_FALSE(loop.GetFramePacer().Fire());
}

TEST(HostLoop, CallsPostedFromOtherThreadsDuringPassesAllRunOnce)
{
    // The passes that find nothing posted skip the lock: a post that lands
    // between a pass's look and its take must still be run, and only once.
    RecordingDelegate delegate;
    appshell::HostLoop loop(delegate);
    constexpr int kPosters = 4;
    constexpr int kPostsEach = 2000;
    std::atomic<int> ran{0};
    std::atomic<int> postersDone{0};
    std::vector<std::thread> posters;
    for (int p = 0; p < kPosters; ++p)
        posters.emplace_back([&] {
            for (int i = 0; i < kPostsEach; ++i)
                loop.Post([&] { ran.fetch_add(1, std::memory_order_relaxed); });
            postersDone.fetch_add(1);
        });
    // Passes run while the posters are at work, so that posts and takes overlap.
    while (postersDone.load() < kPosters)
        loop.RunPostedCalls();
    for (std::thread& t : posters)
        t.join();
    // A poster can add its last calls after the final pass above has looked and before the count
    // is read. With the threads joined, one more pass takes the rest, which makes 4 * 2000 = 8000.
    loop.RunPostedCalls();
    EXPECT_EQ(ran.load(), kPosters * kPostsEach);
    EXPECT_EQ(loop.RunPostedCalls(), 0u) << "nothing is left to run twice";
}

TEST(HostLoop, EventsReachTheDelegateAndTerminationHappensOnce)
{
    RecordingDelegate delegate;
    appshell::HostLoop loop(delegate);
    loop.Launch();
    loop.Activate();
    loop.Resign();
    loop.EnterBackground();
    loop.EnterForeground();
    loop.MemoryWarning();
    loop.Terminate();
    loop.Terminate();
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"launch", "active", "resign", "background", "foreground",
                                                          "memory", "terminate"}));
    EXPECT_TRUE(loop.IsStopped());
}

TEST(HostLoop, ASigtermEndsTheRunThroughTermination)
{
    RecordingDelegate delegate;
    appshell::HostLoop loop(delegate);
    // The request is shared by all loops, so one left from before would end this run too early.
    appshell::HostLoop::ClearTerminationRequest();
    appshell::HostLoop::InstallTerminationSignals();
    int frames = 0;
    loop.GetFramePacer().Start([](void* count) {
        // Raised inside the third frame, so the run has to end before a fourth.
        if (++*static_cast<int*>(count) == 3)
            std::raise(SIGTERM);
    }, &frames);
    EXPECT_EQ(loop.Run(), 0);
    // Gives both signals their default action again, so they can end the test program as usual.
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    appshell::HostLoop::ClearTerminationRequest();
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"launch", "active", "terminate"}));
}
