#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Modules/VezozAnalytics/DataDispatcher.h"
#include "Modules/VezozAnalytics/DispatcherService.h"
#include "Modules/VezozAnalytics/EndpointPolicy.h"
#include "Modules/VezozAnalytics/RemoteSettings/CloudJobQueue.h"
#include "Modules/VezozWebRequest/Public/ShellConnection.h"
#include "Modules/VezozWebRequest/Tests/LocalHttpServer.h"
#include "Modules/VezozWebRequest/Tests/LoopbackConnection.h"
#include "Modules/VezozWebRequest/Tests/WebRequestTestSupport.h"
#include "Runtime/File/FileFunctions.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"

using VezozEngine::Analytics::DataDispatcher;

namespace
{
    std::atomic<uint32_t> s_DispatchSeconds{1000};
    uint32_t DispatchSeconds() { return s_DispatchSeconds.load(); }
    uint64_t DispatchMs() { return uint64_t(s_DispatchSeconds.load()) * 1000; }
    // 2026-01-01 and the containers of the cases a few seconds before.
    constexpr uint64_t kEventClockSeconds = 1767225600;
    std::atomic<uint64_t> s_EventClockLater{0};
    uint64_t DispatchEventClock() { return (kEventClockSeconds + s_EventClockLater.load()) * 1000; }

    struct Received
    {
        std::string target;
        std::string body;
        std::string retry;
        std::string continuous;
        std::string count;
        std::string expired;
    };

    class DataDispatcherTest : public ::testing::Test
    {
    protected:
        DataDispatcherTest()
            : server([this](const ReceivedHttpRequest& r, size_t) {
                  int status = 200;
                  {
                      std::lock_guard<std::mutex> lock(lock_);
                      auto header = [&](const char* name) {
                          const std::string* value = r.Header(name);
                          return value ? *value : std::string();
                      };
                      received.push_back({r.target, r.body, header("data_retry_count"), header("continuous_request"),
                                          header("event_count"), header("expired_session_dropped")});
                      if (!statuses.empty())
                      {
                          status = statuses.front();
                          statuses.erase(statuses.begin());
                      }
                  }
                  HttpReply reply = HttpReply::Make(status, "");
                  if (slow.load())
                  {
                      reply.bytes.swap(reply.rest);
                      reply.pauseMs = 6000;
                  }
                  return reply;
              })
        {
        }

        void SetUp() override
        {
            webrequesttest::RegisterRedirectRule();
            InstallLoopbackConnection();
            char pattern[] = "/tmp/vz-dispatcher-XXXXXX";
            ASSERT_NE(nullptr, mkdtemp(pattern));
            archive = pattern;
            GetAnalyticsEndpointPolicy().Configure({Url("/one"), Url("/other")});
            config.formatOneUrl = Url("/one");
            config.otherFormatUrl = Url("/other");
            config.maxEventsInGroup = 30;
            config.maxKilobytesInGroup = 300;
            s_DispatchSeconds.store(1000);
            s_EventClockLater.store(0);
            jobs.Create();
            dispatcher.SetClock(DataDispatcher::Clock{&DispatchSeconds, &DispatchMs, &DispatchEventClock});
            ASSERT_TRUE(dispatcher.Initialize(archive, buffer, sizeof(buffer), &jobs));
        }
        void TearDown() override
        {
            slow.store(false);
            dispatcher.Shutdown();
            jobs.Destroy();
            GetAnalyticsEndpointPolicy().Clear();
            SetShellConnectionFactory(nullptr);
            DeleteFileOrDirectory(archive.c_str(), true);
        }

        core::string Url(const char* path) const { return core::string(server.Url(path).c_str()); }

        // A container on disk as the queue writes it.
        core::string Plant(uint64_t secondsAgo, uint16_t counter, const char* header, const char* group,
                           std::vector<const char*> events)
        {
            EventContainer c;
            c.directory = archive;
            c.createdSecond = (uint32_t)(kEventClockSeconds - secondsAgo);
            c.counter = counter;
            c.id = uint64_t(c.createdSecond) * 100000u + counter;
            c.headerText = header;
            c.groupText = group;
            c.headersChanged = true;
            for (const char* e : events)
                c.AddEvent(e, 0);
            EXPECT_TRUE(c.Save());
            return c.name;
        }

        size_t ReceivedCount()
        {
            std::lock_guard<std::mutex> lock(lock_);
            return received.size();
        }
        bool WaitForRequests(size_t count)
        {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (std::chrono::steady_clock::now() < deadline)
            {
                GetBackgroundJobQueue()->ExecuteMainThreadJobs();
                if (ReceivedCount() >= count && dispatcher.GetStepState() != DataDispatcher::kRequestSent)
                    return true;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return false;
        }
        // Moves the clock past the pending wait and lets the timer fire.
        void ElapseWait()
        {
            s_DispatchSeconds.store(s_DispatchSeconds.load() + dispatcher.GetWaitLength());
            dispatcher.CheckRetryTimer();
        }

        std::mutex lock_;
        std::vector<Received> received;
        std::vector<int> statuses;
        std::atomic<bool> slow{false};
        LocalHttpServer server;
        core::string archive;
        char buffer[EventContainer::kReadBufferSize];
        CloudJobQueue jobs;
        DispatcherConfig config;
        DataDispatcher dispatcher;
    };
}

TEST_F(DataDispatcherTest, BodiesKeepOneSessionAndGroupAndTheFormatsReadAsWritten)
{
    const core::string a = Plant(10, 1, "{\"h\":1}", "", {"{\"n\":1}", "{\"n\":2}"});
    Plant(9, 2, "{\"h\":1}", "", {"{\"n\":3}"});
    Plant(8, 3, "{\"h\":2}", "2", {"{\"n\":4}", "not an object"});
    ASSERT_TRUE(dispatcher.Start(&config, WebRequestRestHeaderMap()));
    ASSERT_TRUE(WaitForRequests(2));
    std::lock_guard<std::mutex> lock(lock_);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].target, "/one");
    EXPECT_EQ(received[0].body, "{\"header\":{\"h\":1},\"events\":{\"n\":1},{\"n\":2},{\"n\":3}}");
    EXPECT_EQ(received[0].count, "3");
    EXPECT_EQ(received[0].retry, "1");
    EXPECT_EQ(received[0].continuous, "1");
    EXPECT_EQ(received[1].target, "/other");
    EXPECT_EQ(received[1].body, "{\"common\":{\"h\":2}}\n{\"n\":4}\n") << "the bad event is skipped";
    EXPECT_EQ(received[1].continuous, "2");
    EXPECT_FALSE(IsDirectoryCreated(archive + "/" + a)) << "delivered containers go";
}

TEST_F(DataDispatcherTest, NoGroupLimitActsAsOne)
{
    config.maxEventsInGroup = 0;
    Plant(10, 1, "{\"h\":1}", "", {"{\"n\":1}", "{\"n\":2}"});
    ASSERT_TRUE(dispatcher.Start(&config, WebRequestRestHeaderMap()));
    ASSERT_TRUE(WaitForRequests(2));
    {
        std::lock_guard<std::mutex> lock(lock_);
        EXPECT_EQ(received[0].count, "1");
        EXPECT_EQ(received[1].count, "1");
    }
}

TEST_F(DataDispatcherTest, AnEventOverTheByteLimitStillGoesAloneAtTheHeadOfItsBody)
{
    config.maxKilobytesInGroup = 1;
    const std::string large = "{\"t\":\"" + std::string(1500, 'x') + "\"}";
    Plant(5, 2, "{\"h\":1}", "", {large.c_str(), "{\"n\":3}"});
    ASSERT_TRUE(dispatcher.Start(&config, WebRequestRestHeaderMap()));
    ASSERT_TRUE(WaitForRequests(2));
    std::lock_guard<std::mutex> lock(lock_);
    EXPECT_EQ(received[0].count, "1");
    EXPECT_NE(received[0].body.find(large), std::string::npos);
    EXPECT_EQ(received[1].count, "1");
}

TEST_F(DataDispatcherTest, ServerErrorsAndRetryAnswersAreSentAgainOnTheWaitsAndClientErrorsAreDelivered)
{
    config.retryWaits = {1, 2, 30};
    statuses = {503, 408, 429, 404};
    const core::string name = Plant(10, 1, "{\"h\":1}", "", {"{\"n\":1}"});
    ASSERT_TRUE(dispatcher.Start(&config, WebRequestRestHeaderMap()));
    std::vector<uint32_t> waits;
    for (size_t sent = 1; sent <= 3; ++sent)
    {
        ASSERT_TRUE(WaitForRequests(sent));
        ASSERT_TRUE(IsDirectoryCreated(archive + "/" + name)) << "kept after answer " << sent;
        for (int i = 0; i < 1000 && dispatcher.GetWaitLength() == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        waits.push_back(dispatcher.GetWaitLength());
        ElapseWait();
    }
    ASSERT_TRUE(WaitForRequests(4));
    EXPECT_EQ((std::vector<uint32_t>{1, 2, 30}), waits);
    {
        std::lock_guard<std::mutex> lock(lock_);
        EXPECT_EQ(received[1].retry, "2");
        EXPECT_EQ(received[3].retry, "4");
    }
    for (int i = 0; i < 2000 && IsDirectoryCreated(archive + "/" + name); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(IsDirectoryCreated(archive + "/" + name)) << "404 counts as delivered";
}

TEST_F(DataDispatcherTest, PlantedGroupUrlsExpiredAndMarkedContainersNeverLeaveAsTheyAsk)
{
    const core::string old = Plant(31 * 86400, 1, "{\"h\":1}", "", {"{\"n\":0}"});
    const core::string marked = Plant(20, 2, "{\"h\":1}", "", {"{\"n\":1}"});
    ASSERT_TRUE(WriteBytesToFile("", 0, archive + "/" + marked + "/d"));
    Plant(10, 3, "{\"h\":3}", "3|http://127.0.0.1:9/steal", {"{\"n\":2}"});
    ASSERT_TRUE(dispatcher.Start(&config, WebRequestRestHeaderMap()));
    ASSERT_TRUE(WaitForRequests(1));
    {
        std::lock_guard<std::mutex> lock(lock_);
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0].target, "/other") << "the group's URL is not followed";
        EXPECT_EQ(received[0].body, "{\"n\":2}") << "format 3: the event alone";
    }
    EXPECT_FALSE(IsDirectoryCreated(archive + "/" + old)) << "expired, deleted unsent";
    EXPECT_FALSE(IsDirectoryCreated(archive + "/" + marked));
    const std::string stats = dispatcher.WriteStatistics().c_str();
    EXPECT_NE(stats.find("\"expired_containers\":1"), std::string::npos) << stats;
    EXPECT_NE(stats.find("\"dropped_containers\":1"), std::string::npos) << stats;
}

TEST_F(DataDispatcherTest, ShutdownWithARequestInFlightReturnsWithinItsDeadline)
{
    slow.store(true);
    Plant(10, 1, "{\"h\":1}", "", {"{\"n\":1}"});
    ASSERT_TRUE(dispatcher.Start(&config, WebRequestRestHeaderMap()));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (ReceivedCount() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(ReceivedCount(), 1u);
    const auto begin = std::chrono::steady_clock::now();
    std::atomic<bool> done{false};
    std::thread pump([&] {
        while (!done.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    EXPECT_TRUE(dispatcher.Shutdown());
    done.store(true);
    pump.join();
    const auto took = std::chrono::steady_clock::now() - begin;
    EXPECT_LT(took, std::chrono::milliseconds(DataDispatcher::kShutdownDeadlineMs + 500));
}

TEST_F(DataDispatcherTest, APartlySentContainerResumesAtItsPositionAndLongRunsPauseBeforeThePreparedBody)
{
    config.maxEventsInGroup = 1;
    config.maxContinuousRequests = 2;
    config.continuousPauseSeconds = 60;
    const core::string name = Plant(10, 1, "{\"h\":1}", "", {"{\"n\":1}", "{\"n\":2}", "{\"n\":3}", "{\"n\":4}", "{\"n\":5}"});
    ASSERT_TRUE(WriteBytesToFile("2", 1, archive + "/" + name + "/p"));
    ASSERT_TRUE(dispatcher.Start(&config, WebRequestRestHeaderMap()));
    ASSERT_TRUE(WaitForRequests(2));
    for (int i = 0; i < 2000 && dispatcher.GetWaitLength() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(dispatcher.GetWaitLength(), 60u) << "the third body in a row waits";
    EXPECT_EQ(ReceivedCount(), 2u);
    ElapseWait();
    ASSERT_TRUE(WaitForRequests(3));
    std::lock_guard<std::mutex> lock(lock_);
    EXPECT_EQ(received[0].body, "{\"header\":{\"h\":1},\"events\":{\"n\":3}}") << "resumed at the stored position";
    EXPECT_EQ(received[1].continuous, "2");
    EXPECT_EQ(received[2].body, "{\"header\":{\"h\":1},\"events\":{\"n\":5}}");
    EXPECT_EQ(received[2].continuous, "1");
}

TEST_F(DataDispatcherTest, ANewSessionRestartsAPendingWaitFromTheFirstEntry)
{
    config.retryWaits = {5, 50};
    statuses = {503, 503};
    Plant(10, 1, "{\"h\":1}", "", {"{\"n\":1}"});
    ASSERT_TRUE(dispatcher.Start(&config, WebRequestRestHeaderMap()));
    ASSERT_TRUE(WaitForRequests(1));
    for (int i = 0; i < 2000 && dispatcher.GetWaitLength() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(dispatcher.GetWaitLength(), 5u);
    ElapseWait();
    ASSERT_TRUE(WaitForRequests(2));
    for (int i = 0; i < 2000 && dispatcher.GetWaitLength() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(dispatcher.GetWaitLength(), 50u);
    dispatcher.RestartRetryWait();
    EXPECT_EQ(dispatcher.GetWaitLength(), 5u);
    s_DispatchSeconds.store(s_DispatchSeconds.load() + 4);
    dispatcher.CheckRetryTimer();
    EXPECT_EQ(dispatcher.GetWaitLength(), 5u) << "the wait runs from the restart";
    ElapseWait();
    ASSERT_TRUE(WaitForRequests(3));
}

TEST_F(DataDispatcherTest, ABodyWhoseContainerExpiresWhileItWaitsIsDroppedAndTheNextBodySaysSo)
{
    config.retryWaits = {5};
    statuses = {503};
    const core::string old = Plant(30 * 86400 - 100, 1, "{\"h\":1}", "", {"{\"n\":1}"});
    Plant(10, 2, "{\"h\":2}", "", {"{\"n\":2}"});
    ASSERT_TRUE(dispatcher.Start(&config, WebRequestRestHeaderMap()));
    ASSERT_TRUE(WaitForRequests(1));
    for (int i = 0; i < 2000 && dispatcher.GetWaitLength() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    s_EventClockLater.store(200);
    ElapseWait();
    ASSERT_TRUE(WaitForRequests(2));
    std::lock_guard<std::mutex> lock(lock_);
    EXPECT_EQ(received[0].body, "{\"header\":{\"h\":1},\"events\":{\"n\":1}}");
    EXPECT_EQ(received[0].expired, "0");
    EXPECT_EQ(received[1].body, "{\"header\":{\"h\":2},\"events\":{\"n\":2}}");
    EXPECT_EQ(received[1].expired, "1");
    EXPECT_FALSE(IsDirectoryCreated(archive + "/" + old));
}
