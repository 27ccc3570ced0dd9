#include "Platform/AppShell/HostLoop.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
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
        loop.Post([&] { order.push_back("later"); });
    });
    loop.RunOnePass();
    EXPECT_EQ(order, (std::vector<std::string>{"call", "frame"})) << "a call posted by a call waits a pass";
    loop.GetFramePacer().SetPaused(true);
    loop.RunOnePass();
    EXPECT_EQ(order, (std::vector<std::string>{"call", "frame", "later"})) << "a paused pacer does not fire";
    loop.GetFramePacer().Invalidate();
    loop.GetFramePacer().SetPaused(false);
    EXPECT_FALSE(loop.GetFramePacer().Fire());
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
    appshell::HostLoop::ClearTerminationRequest();
    appshell::HostLoop::InstallTerminationSignals();
    int frames = 0;
    loop.GetFramePacer().Start([](void* count) {
        if (++*static_cast<int*>(count) == 3)
            std::raise(SIGTERM);
    }, &frames);
    EXPECT_EQ(loop.Run(), 0);
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    appshell::HostLoop::ClearTerminationRequest();
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"launch", "active", "terminate"}));
}
