/*
 * Runs the analytics core against a local HTTP server and hands the cases the events it produced
 * as parsed JSON. SetUp puts test settings, a temporary folder and a fake clock in place,
 * StartServices makes a launch, and a scene load brings the core to running. Replies and worker
 * results reach the core only while PumpUntil runs the main-thread jobs, so a case must pump
 * before it checks them. The server's handler shares the status, document and body members with
 * the case. TearDown stops the services before it takes their surroundings away.
 */
#pragma once

// The analytics core on the loopback server: connect settings and player
// settings in their slots, the service tree in a fresh folder, a fake clock
// for the core and the sessions, and the events read back from the archive.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <rapidjson/document.h>

#include "Modules/VezozAnalytics/CoreStats/AnalyticsSessionService.h"
#include "Modules/VezozAnalytics/EndpointPolicy.h"
#include "Modules/VezozAnalytics/EventContainer.h"
#include "Modules/VezozAnalytics/Public/VezozAnalytics.h"
#include "Modules/VezozConnect/VezozConnectSettings.h"
#include "Modules/VezozWebRequest/Public/ShellConnection.h"
#include "Modules/VezozWebRequest/Tests/LocalHttpServer.h"
#include "Modules/VezozWebRequest/Tests/LoopbackConnection.h"
#include "Modules/VezozWebRequest/Tests/WebRequestTestSupport.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/File/FileFunctions.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/PlayerPrefs.h"
#include "Runtime/Utilities/StringFormat.h"
#include "Runtime/Utilities/Word.h"

namespace analyticstest
{
    // Seconds of the fake clock both the core and the sessions read.
    inline std::atomic<double>& FakeSeconds()
    {
        // A static local in an inline function is one object for the whole program, so each source
        // file that includes this header moves the same clock.
        static std::atomic<double> s_Seconds{100.0};
        return s_Seconds;
    }
    inline double FakeCoreClock() { return FakeSeconds().load(); }
    // The same moment in milliseconds: 100.0 seconds reads as 100000.
    inline uint64_t FakeSessionClock() { return static_cast<uint64_t>(FakeSeconds().load() * 1000.0); }

    // One parsed event. Fields() returns a reference into json, so it must not be used after the
    // event is gone.
    struct ReadEvent
    {
        std::string type;
        std::string name;
        std::string text;
        rapidjson::Document json;
        // The fields: "msg" for versioned events, the root otherwise.
        const rapidjson::Value& Fields() const { return json.HasMember("msg") ? json["msg"] : json; }
    };

    // The middle part of "analytics.appStart.v1".
    inline std::string NameOfType(const std::string& type)
    {
        // In "analytics.appStart.v1" the dots are at 9 and 18, so the result is the 8 characters
        // from index 10, "appStart". A type with fewer than two dots comes back whole.
        const size_t first = type.find('.');
        const size_t second = first == std::string::npos ? std::string::npos : type.find('.', first + 1);
        if (second == std::string::npos)
            return type;
        return type.substr(first + 1, second - first - 1);
    }

    class AnalyticsCoreTest : public ::testing::Test
    {
    protected:
        AnalyticsCoreTest()
            : server([this](const ReceivedHttpRequest& r, size_t) {
                  // The target is compared with its query, so this request does not match
                  // "/config" below and is not counted in configRequests.
                  if (r.target == "/config?slow")
                  {
                      HttpReply slow = HttpReply::Make(200, configDocument);
                      // The swap moves the reply from bytes to rest, and the pause of three
                      // seconds leaves time for another download to overtake this one.
                      slow.bytes.swap(slow.rest);
                      slow.pauseMs = 3000;
                      return slow;
                  }
                  if (r.target == "/config")
                  {
                      // Counted before the status is looked at, so refused requests count as well.
                      configRequests.fetch_add(1);
                      if (configStatus.load() != 200)
                          return HttpReply::Make(configStatus.load(), "unavailable");
                      // The tag stays the same whatever configDocument holds. A case that needs a
                      // changed document must not rely on the tag to show it.
                      return HttpReply::Make(200, configDocument, {{"ETag", "\"c1\""}});
                  }
                  if (r.target == "/a" || r.target == "/b")
                  {
                      std::lock_guard<std::mutex> lock(bodiesLock);
                      posted.push_back(r.body);
                      // Only accepted bodies count as delivered. A refused one can still have its
                      // container in the archive, and ArchivedEvents would then list its events
                      // twice.
                      if (eventsStatus.load() == 200)
                          bodies.push_back(r.body);
                      return HttpReply::Make(eventsStatus.load(), "");
                  }
                  return HttpReply::Make(404, "no");
              })
        {
        }

        void SetUp() override
        {
            // The module's own services step aside; the case runs its own.
            StopAnalyticsServices();
            webrequesttest::RegisterRedirectRule();
            InstallLoopbackConnection();
            // mkdtemp writes the final name over the X characters, so this has to be a writable
            // array and not a pointer to a literal.
            char pattern[] = "/tmp/vz-analytics-XXXXXX";
            ASSERT_NE(nullptr, mkdtemp(pattern));
            root = pattern;
            // The manager found in the slot is kept so that TearDown can put it back; the same is
            // done for the player settings below.
            previousConnect = GetManagerFromSlotOrNull(kVezozConnectSettingsSlot);
            connect = CreateObjectOfType<VezozConnectSettings>(kMemManager);
            connect->m_Enabled = true;
            connect->m_TestMode = true;
            connect->m_ConfigUrl = Url("/config");
            connect->m_EventUrl = Url("/b");
            connect->m_EventOldUrl = Url("/a");
            connect->m_VezozAnalyticsSettings.m_Enabled = true;
            SetManagerInSlot(kVezozConnectSettingsSlot, connect);
            previousPlayer = GetManagerFromSlotOrNull(kPlayerSettingsSlot);
            player = CreateObjectOfType<PlayerSettings>(kMemBaseObject);
            // A fixed GUID gives each launch the same application id, and so the same folder under
            // root.
            player->productGUID = GUID(0x33221100, 0x77665544, 0xbbaa9988, 0xffeeddcc);
            SetManagerInSlot(kPlayerSettingsSlot, player);
            // Preferences outlive a case. Without this the first launch would find an earlier
            // session count, user or device id and would not look like a first run.
            for (const char* key : {"vezoz.player_sessionid", "vezoz.player_session_count", "vezoz.cloud_userid",
                                    "vezoz.analytics_values", "vezoz.analytics_deviceid"})
                PlayerPrefs::DeleteKey(key);
            // The clock is shared by all cases in the program, so each one starts it again at 100.
            FakeSeconds().store(100.0);
            AnalyticsCoreStats::SetClock(&FakeCoreClock);
            AnalyticsSessionService::SetClock(&FakeSessionClock);
        }

        void TearDown() override
        {
            // The services go first, while the settings, the clock and the folder they use are
            // still there.
            StopServices();
            AnalyticsCoreStats::SetClock(nullptr);
            AnalyticsSessionService::SetClock(nullptr);
            // The slot gets its earlier manager back before the test object is destroyed, so it
            // never points at a destroyed one.
            SetManagerInSlot(kVezozConnectSettingsSlot, previousConnect);
            DestroySingleObject(connect);
            SetManagerInSlot(kPlayerSettingsSlot, previousPlayer);
            DestroySingleObject(player);
            GetAnalyticsEndpointPolicy().Clear();
            SetShellConnectionFactory(nullptr);
            DeleteFileOrDirectory(root.c_str(), true);
            // The module's services as the engine left them.
            StartAnalyticsServices();
        }

        core::string Url(const char* path) const { return core::string(server.Url(path).c_str()); }

        // A launch of the player: the services made afresh over the same folder.
        VezozAnalytics& StartServices()
        {
            // Ending the previous launch first lets a case call this repeatedly. References from
            // Service() or Sessions() taken before this call are no longer valid after it.
            StopServices();
            InitializeSessionService();
            InitializeAnalyticsCore();
            VezozAnalytics& service = *GetVezozAnalyticsService();
            // The folder is set before a scene load can start the core, so its files land under
            // root.
            service.SetServiceRootPath(root);
            return service;
        }
        void StopServices()
        {
            // The session is stopped while the core still exists, which lets the core record its
            // appStop. The check allows a call with no services running, as in the first
            // StartServices of a case.
            if (GetAnalyticsSessionService() != nullptr)
                GetAnalyticsSessionService()->SetSessionState(kSessionStopped, kSessionReasonQuit);
            CleanupAnalyticsCore();
            CleanupSessionService();
        }
        // Dereferenced without a check, so call it only between StartServices and StopServices.
        VezozAnalytics& Service() { return *GetVezozAnalyticsService(); }
        AnalyticsSessionService& Sessions() { return *GetAnalyticsSessionService(); }

        // Runs the main thread's share until the condition holds (ten seconds at most).
        static bool PumpUntil(const std::function<bool()>& condition)
        {
            // Real time, not the fake clock: advancing FakeSeconds neither shortens nor lengthens
            // the wait.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (std::chrono::steady_clock::now() < deadline)
            {
                // Jobs run before the condition is tested, so their effects are seen in the same
                // round. On a timeout the result is false, and the caller has to check it.
                GetBackgroundJobQueue()->ExecuteMainThreadJobs();
                if (condition())
                    return true;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return false;
        }
        bool ReachState(int32_t state)
        {
            return PumpUntil([&] { return Service().GetState() == state; });
        }
        // A first scene load that brings the core to running.
        void LaunchToRunning()
        {
            StartServices();
            Sessions().OnSceneLoaded(2);
            // A failed ASSERT leaves only this helper. The calling case carries on, so its later
            // checks may fail as a consequence.
            ASSERT_TRUE(ReachState(kAnalyticsRunning)) << "state " << Service().GetState();
        }

        // Waits for what the cloud worker has scheduled so far.
        void DrainWorker()
        {
            std::atomic<bool> done{false};
            // A marker job goes in behind the earlier ones; with the queue working in order, its
            // flag shows that they have run.
            Service().GetDispatcherService().GetJobQueue().Schedule(
                [](void* flag) { static_cast<std::atomic<bool>*>(flag)->store(true); }, &done);
            ASSERT_TRUE(PumpUntil([&] { return done.load(); }));
        }

        // Lets the dispatcher finish what it has in hand.
        void SettleDispatcher()
        {
            // ArchivedEvents is also called after StopServices. Then there is nothing to flush and
            // the files are read as they lie.
            if (GetVezozAnalyticsService() == nullptr || !Service().GetDispatcherService().IsInitialized())
                return;
            Service().GetDispatcherService().Flush();
            // A finished request can give the worker new work, and that work can send another
            // request, hence several rounds. The result of PumpUntil is not checked, so a request
            // that stays out costs time but does not fail the case here.
            for (int round = 0; round < 3; ++round)
            {
                DrainWorker();
                PumpUntil([&] {
                    return Service().GetDispatcherService().GetDispatcher().GetStepState() !=
                           VezozEngine::Analytics::DataDispatcher::kRequestSent;
                });
            }
        }

        static void AddEvent(std::vector<std::unique_ptr<ReadEvent>>& events, const std::string& text)
        {
            std::unique_ptr<ReadEvent> event(new ReadEvent());
            event->text = text;
            event->json.Parse(event->text.c_str());
            // Text that is not an object or has no "type" is still added, with an empty type and
            // name, so it shows up in the lists that cases compare.
            if (event->json.IsObject() && event->json.HasMember("type"))
                event->type = event->json["type"].GetString();
            event->name = NameOfType(event->type);
            events.push_back(std::move(event));
        }

        // The events of the delivered bodies (the comma-joined objects after
        // "events", or the lines after the first), in the order received.
        std::vector<std::unique_ptr<ReadEvent>> DeliveredEvents()
        {
            std::vector<std::unique_ptr<ReadEvent>> events;
            std::vector<std::string> copy;
            {
                // Copied under the lock so that the server can keep adding bodies during the
                // parsing.
                std::lock_guard<std::mutex> lock(bodiesLock);
                copy = bodies;
            }
            for (const std::string& body : copy)
            {
                const size_t at = body.find("\"events\":");
                // The marker "events": with its quotes and colon is 9 characters long. Starting
                // behind it keeps the enclosing object's brace out of the depth count; otherwise
                // the whole body would be taken as one event.
                size_t i = at == std::string::npos ? 0 : at + 9;
                int depth = 0;
                bool quoted = false;
                size_t start = 0;
                for (; i < body.size(); ++i)
                {
                    const char c = body[i];
                    // Braces inside strings must not count. A backslash skips the character after
                    // it, so an escaped quote does not end the string.
                    if (quoted)
                    {
                        if (c == '\\')
                            ++i;
                        else if (c == '"')
                            quoted = false;
                        continue;
                    }
                    if (c == '"')
                        quoted = true;
                    else if (c == '{' && depth++ == 0)
                        start = i;
                    else if (c == '}' && --depth == 0)
                    {
                        const std::string text = body.substr(start, i - start + 1);
                        // Leaves out objects that are not events, such as a header line in the
                        // line format.
                        if (text.find("\"type\"") != std::string::npos)
                            AddEvent(events, text);
                    }
                }
            }
            return events;
        }

        // Every event that left or waits in the archive, oldest first, after
        // the dispatcher settled.
        std::vector<std::unique_ptr<ReadEvent>> ArchivedEvents()
        {
            // Settling also flushes, so reading the events can itself cause them to be sent. It
            // comes first so that no container is on its way out while both places are read.
            SettleDispatcher();
            std::vector<std::unique_ptr<ReadEvent>> events = DeliveredEvents();
            const core::string archive = root + "/Vezoz/" + AppId() + "/Analytics/ArchivedEvents";
            FolderContentsSet names;
            GetFolderContentsAtPath(archive, 0, names, kFolderContentsRelativeToBase, archive);
            std::vector<std::string> sorted;
            for (const core::string& name : names)
                sorted.push_back(name.c_str());
            // The names are compared by their leading number: as text "10" would come before "9",
            // and the events would be out of order.
            std::sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
                return std::strtoull(a.c_str(), nullptr, 10) < std::strtoull(b.c_str(), nullptr, 10);
            });
            for (const std::string& name : sorted)
            {
                EventContainer container;
                container.directory = archive;
                char buffer[EventContainer::kReadBufferSize];
                // A container that does not load is skipped without failing the case.
                if (!container.Load(name.c_str(), buffer, sizeof(buffer)))
                    continue;
                for (const core::string& text : container.events)
                    AddEvent(events, text.c_str());
            }
            return events;
        }
        // Goes through ArchivedEvents, so it settles the dispatcher too and keeps the same order.
        std::vector<std::string> ArchivedNames()
        {
            std::vector<std::string> names;
            for (const auto& event : ArchivedEvents())
                names.push_back(event->name);
            return names;
        }

        core::string AppId() const { return core::string("local.") + GUIDToString(player->productGUID.data); }

        std::atomic<int> configRequests{0};
        std::atomic<int> eventsStatus{200};
        std::mutex bodiesLock;
        std::vector<std::string> bodies;
        // Every events post, answered or refused.
        std::vector<std::string> posted;
        std::atomic<int> configStatus{200};
        // A plain string that the server's handler reads. Set it while no configuration request is
        // under way, normally before the scene load that starts one.
        std::string configDocument = "{\"connect\":{}}";
        // Declared after the members its handler uses, so it is built after them and destroyed
        // before them. Moving it up would let a late request reach destroyed members.
        LocalHttpServer server;
        core::string root;
        VezozConnectSettings* connect = nullptr;
        PlayerSettings* player = nullptr;

    private:
        Object* previousConnect = nullptr;
        Object* previousPlayer = nullptr;
    };
}
