/*
 * Checks that a handler calls each requesting listener once per request and forgets it afterwards.
 * The listeners record what they receive, and two of them call back into the handler from inside
 * their own notification, which would hang or recurse if the handler held a plain lock or a live
 * list during the call. The last test covers the process-wide holders, which the init pass creates
 * and the cleanup pass destroys.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Runtime/Utilities/AdsIdHandler.h"
#include "Runtime/Utilities/RuntimeInitialize.h"

namespace
{
    class CountingListener : public IAdsIdListener
    {
    public:
        void OnAdsIdReceived(AdsIdHandler& handler, bool trackingEnabled, const core::string& error) override
        {
            ++calls;
            lastHandler = &handler;
            lastTracking = trackingEnabled;
            // Copied as text, because the reference is only known to be good during the call.
            lastError = error.c_str();
        }
        // Atomic, since the concurrent test enters the handler from four threads and a listener
        // may be called by a thread other than its own.
        std::atomic<int> calls{0};
        AdsIdHandler* lastHandler = nullptr;
        // This and the text below start at values the tests do not expect, so a call that never
        // came cannot pass as a correct one.
        bool lastTracking = true;
        std::string lastError = "unset";
    };

    // Asks again from inside its first call.
    class RequestingAgainListener : public IAdsIdListener
    {
    public:
        void OnAdsIdReceived(AdsIdHandler& handler, bool, const core::string&) override
        {
            // Only the first call asks again; without the condition each call would trigger the
            // next without end.
            if (++calls == 1)
                handler.RequestAdsId(this);
        }
        int calls = 0;
    };

    // Registers another listener from inside its call without requesting.
    class RegisteringListener : public IAdsIdListener
    {
    public:
        explicit RegisteringListener(IAdsIdListener* other) : m_Other(other) {}
        void OnAdsIdReceived(AdsIdHandler& handler, bool, const core::string&) override
        {
            ++calls;
            handler.AddListener(m_Other);
        }
        int calls = 0;

    private:
        IAdsIdListener* m_Other;
    };
}

TEST(AdsIdHandler, RequestCallsItsListenerAtOnceWithThePlatformValues)
{
    AdsIdHandler handler;
    CountingListener listener;
    handler.RequestAdsId(&listener);
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(listener.lastHandler, &handler);
    EXPECT_FALSE(listener.lastTracking);
    EXPECT_EQ(listener.lastError, "");
    EXPECT_EQ(handler.GetAdsId(), "");
    EXPECT_EQ(handler.GetPendingListenerCount(), 0u);

    handler.RequestAdsId(&listener);
    EXPECT_EQ(listener.calls, 2) << "a second request calls it again";
}

TEST(AdsIdHandler, ListenersMayRequestOrRegisterFromInsideTheirCall)
{
    AdsIdHandler handler;
    RequestingAgainListener again;
    handler.RequestAdsId(&again);
    EXPECT_EQ(again.calls, 2);
    EXPECT_EQ(handler.GetPendingListenerCount(), 0u);

    CountingListener later;
    RegisteringListener registering(&later);
    handler.AddListener(&registering);
    // The first pass takes the registering listener off the list and leaves the one it added, so
    // one is pending; the second pass delivers that one.
    handler.NotifyListeners();
    EXPECT_EQ(registering.calls, 1);
    EXPECT_EQ(later.calls, 0) << "registered during the notification: waits for the next one";
    EXPECT_EQ(handler.GetPendingListenerCount(), 1u);
    handler.NotifyListeners();
    EXPECT_EQ(later.calls, 1);
}

TEST(AdsIdHandler, ConcurrentRequestsCallEveryListenerExactlyOnce)
{
    AdsIdHandler handler;
    std::vector<CountingListener> listeners(400);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            // Thread t takes t, t + 4, t + 8 and so on, so the 400 listeners split into four
            // disjoint groups of 100.
            for (size_t i = (size_t)t; i < listeners.size(); i += 4)
                handler.RequestAdsId(&listeners[i]);
        });
    for (std::thread& thread : threads)
        thread.join();
    for (const CountingListener& l : listeners)
        ASSERT_EQ(l.calls, 1);
}

TEST(AdsIdHandler, HoldersExistOnlyBetweenTheInitAndCleanupPasses)
{
    // Holds only if no earlier code in this process has left the init pass in effect.
    EXPECT_EQ(GetAdsIdHandler(), nullptr);
    EXPECT_EQ(GetApplicationInfo(), nullptr);
    RunInitCallbacks();
    ASSERT_NE(GetAdsIdHandler(), nullptr);
    ASSERT_NE(GetApplicationInfo(), nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(GetAdsIdHandler()) % 16, 0u);
    EXPECT_EQ(GetApplicationInfo()->version, "");
    EXPECT_EQ(GetApplicationInfo()->value0, 0);
    CountingListener pending;
    // Still waiting when cleanup runs: the handler goes away without calling it.
    GetAdsIdHandler()->AddListener(&pending);
    RunCleanupCallbacks();
    EXPECT_EQ(GetAdsIdHandler(), nullptr);
    EXPECT_EQ(GetApplicationInfo(), nullptr);
    EXPECT_EQ(pending.calls, 0);
}
