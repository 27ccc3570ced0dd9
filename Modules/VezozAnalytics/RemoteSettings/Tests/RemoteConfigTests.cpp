#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Modules/JSONSerialize/JsonReadVisitor.h"
#include "Modules/VezozAnalytics/AnalyticsConfigHandler.h"
#include "Modules/VezozAnalytics/RemoteSettings/CloudJobQueue.h"
#include "Modules/VezozAnalytics/RemoteSettings/ConfigRecords.h"
#include "Modules/VezozAnalytics/RemoteSettings/RemoteSettings.h"
#include "Modules/VezozAnalytics/VezozAnalyticsScriptingClasses.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Scripting/ScriptingLoadedAssemblies.h"

namespace
{
    // Every log entry made while it lives.
    struct ConfigLogRecorder
    {
        // Registers its own address with the log, so the recorder must stay where it was built
        // until the destructor takes the callback out.
        ConfigLogRecorder() { RegisterLogCallback(&Record, this); }
        ~ConfigLogRecorder() { UnregisterLogCallback(&Record, this); }
        static void Record(void* self, const LogEntry& entry, LogType, bool)
        {
            ConfigLogRecorder& recorder = *static_cast<ConfigLogRecorder*>(self);
            // Locked because a message may be logged on another thread while the test counts.
            std::lock_guard<std::mutex> lock(recorder.lock);
            recorder.messages.push_back(entry.message);
        }
        // Counts the messages that contain the text, each one once, so the rest of a message's
        // wording does not matter.
        size_t Count(const std::string& text)
        {
            std::lock_guard<std::mutex> lock(this->lock);
            size_t n = 0;
            for (const std::string& m : messages)
                n += m.find(text) != std::string::npos ? 1 : 0;
            return n;
        }
        std::mutex lock;
        std::vector<std::string> messages;
    };

    // Each call starts from a new record, so the fields a document does not name show the
    // constructed defaults. A document without "connect" is allowed too: ReadSection then changes
    // nothing, and its answer is not looked at here.
    AnalyticsCoreConfig::ConfigValue ReadConnect(const char* document)
    {
        AnalyticsCoreConfig::ConfigValue config;
        JsonReadVisitor reader(document, 0, kMemDefault, false);
        EXPECT_EQ(0, reader.GetParseError()) << document;
        remoteconfig::ReadSection(reader, "connect", config);
        return config;
    }

    // Copies into a standard vector, which the test macros can compare with a literal list and
    // print on failure.
    std::vector<int32_t> List(const ConfigIntList& list) { return std::vector<int32_t>(list.begin(), list.end()); }

    // What the engine told the stand-ins of the managed classes.
    struct ManagedCalls
    {
        std::vector<std::string> calls;
        std::mutex lock;
        void Add(const std::string& call)
        {
            std::lock_guard<std::mutex> guard(lock);
            calls.push_back(call);
        }
        // Hands over the recorded calls and empties the list under one lock, so that each check
        // sees what came since the check before it.
        std::vector<std::string> Take()
        {
            std::lock_guard<std::mutex> guard(lock);
            std::vector<std::string> taken;
            taken.swap(calls);
            return taken;
        }
    };
    ManagedCalls& Calls()
    {
        static ManagedCalls s_Calls;
        return s_Calls;
    }

    enum class StandInSessionState : int32_t
    {
        Stopped = 0,
        Started = 1,
    };

    class StandInSessionInfo final : public mrt::Object
    {
        MRT_CLASS(StandInSessionInfo, mrt::Object)
    public:
        // Writes the numbers in argument order and adds the last word only for a true flag: 1, 77,
        // 5 and true give "session 1 77 5 changed".
        static void CallSessionStateChanged(StandInSessionState state, int64_t id, int64_t elapsed, bool changed)
        {
            Calls().Add("session " + std::to_string((int)state) + " " + std::to_string(id) + " " + std::to_string(elapsed) +
                        (changed ? " changed" : ""));
        }
        static void Bind(mrt::ClassBuilder<StandInSessionInfo>& c)
        {
            c.Method("CallSessionStateChanged", &StandInSessionInfo::CallSessionStateChanged);
        }
    };

    // Binds no methods, as the test needs just the class itself to be found by name.
    class StandInContinuousEvent final : public mrt::Object
    {
        MRT_CLASS(StandInContinuousEvent, mrt::Object)
    public:
        static void Bind(mrt::ClassBuilder<StandInContinuousEvent>&) {}
    };

    class StandInRemoteConfigSettings final : public mrt::Object
    {
        MRT_CLASS(StandInRemoteConfigSettings, mrt::Object)
    public:
        // Records nothing, because the tests here expect no such call; it is bound so that a
        // lookup by name has a method to find.
        void RemoteConfigSettingsUpdated(bool) {}
        static void Bind(mrt::ClassBuilder<StandInRemoteConfigSettings>& c)
        {
            c.Method("RemoteConfigSettingsUpdated", &StandInRemoteConfigSettings::RemoteConfigSettingsUpdated);
        }
    };

    class StandInRemoteSettings final : public mrt::Object
    {
        MRT_CLASS(StandInRemoteSettings, mrt::Object)
    public:
        static void RemoteSettingsUpdated(bool fromServer) { Calls().Add(fromServer ? "updated server" : "updated cache"); }
        static void RemoteSettingsBeforeFetchFromServer() { Calls().Add("before fetch"); }
        // The two flags stand side by side as digits, first the server flag and then the changed
        // flag: true, true and 200 give "completed 11 200".
        static void RemoteSettingsUpdateCompleted(bool fromServer, bool changed, int32_t response)
        {
            Calls().Add(std::string("completed ") + (fromServer ? "1" : "0") + (changed ? "1 " : "0 ") + std::to_string(response));
        }
        static void Bind(mrt::ClassBuilder<StandInRemoteSettings>& c)
        {
            c.Method("RemoteSettingsUpdated", &StandInRemoteSettings::RemoteSettingsUpdated);
            c.Method("RemoteSettingsBeforeFetchFromServer", &StandInRemoteSettings::RemoteSettingsBeforeFetchFromServer);
            c.Method("RemoteSettingsUpdateCompleted", &StandInRemoteSettings::RemoteSettingsUpdateCompleted);
        }
    };

    // The module's assembly, made of stand-ins, as the lookups see it.
    void ListAnalyticsStandIns()
    {
        // The lambda runs on the first call alone; later calls reuse the assembly and do not add
        // it to the registry a second time.
        static mrt::Assembly* s_Assembly = [] {
            mrt::Assembly& a = mrt::Registry::Get().AddAssembly("VezozEngine.VezozAnalyticsModule.dll");
            a.Register<StandInSessionInfo>("VezozEngine.Analytics", "AnalyticsSessionInfo");
            a.Register<StandInSessionState>("VezozEngine.Analytics", "AnalyticsSessionState")
                .Value("Stopped", StandInSessionState::Stopped)
                .Value("Started", StandInSessionState::Started);
            a.Register<StandInContinuousEvent>("VezozEngine.Analytics", "ContinuousEvent");
            a.Register<StandInRemoteConfigSettings>("VezozEngine", "RemoteConfigSettings");
            a.Register<StandInRemoteSettings>("VezozEngine", "RemoteSettings");
            return &a;
        }();
        // Not deleted, because SetScriptingLoadedAssemblies is given the bare pointer and the list
        // has to outlive this call. Clearing it before the Add leaves one entry however often this
        // runs.
        static ScriptingLoadedAssemblies* s_List = new ScriptingLoadedAssemblies(kMemScriptManager);
        s_List->Clear();
        s_List->Add("VezozEngine.VezozAnalyticsModule.dll", 4, s_Assembly);
        SetScriptingLoadedAssemblies(s_List);
    }

    // Makes five passes with a pause after each, so that a job which arrives slightly late, or is
    // queued by one that has just run, is still executed before the test looks at the calls.
    void RunMainThreadJobs()
    {
        for (int i = 0; i < 5; ++i)
        {
            GetBackgroundJobQueue()->ExecuteMainThreadJobs();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
}

// Goes from an empty document to a single key and then to nested keys, checking each time that the
// fields not named keep their defaults.
TEST(RemoteConfigRecords, ASectionChangesOnlyTheKeysItHolds)
{
    const AnalyticsCoreConfig::ConfigValue defaults = ReadConnect("{}");
    EXPECT_TRUE(defaults.enabled);
    EXPECT_EQ(-1, defaults.protocolVersion);
    EXPECT_EQ((std::vector<int32_t>{300, 600, 900}), List(defaults.appRunningTimeoutInSec));
    EXPECT_EQ((std::vector<int32_t>{1, 2, 30, 60, 120, 300}), List(defaults.session.dispatchRetryInSec));

    const AnalyticsCoreConfig::ConfigValue off = ReadConnect("{\"connect\": {\"enabled\": false}}");
    EXPECT_FALSE(off.enabled);
    EXPECT_EQ(1800, off.session.resumeTimeoutInSec);
    EXPECT_EQ(300u, off.session.grouping.maxNumInQueue);
    EXPECT_EQ(2592000u, off.session.grouping.archivedSessionExpiryTimeInSec);
    EXPECT_TRUE(off.configEndPoint.empty());

    const AnalyticsCoreConfig::ConfigValue full = ReadConnect(
        "{\"connect\": {\"events_end_point\": \"https://e.test/x\", \"protocol_version\": 3, \"player_opted_out\": true,"
        " \"session\": {\"grouping\": {\"max_num_in_group\": 0, \"max_continuous_request\": 5}}}}");
    EXPECT_EQ("https://e.test/x", std::string(full.eventsEndPoint.c_str()));
    EXPECT_EQ(3, full.protocolVersion);
    EXPECT_TRUE(full.playerOptedOut);
    // Zero is stored like any other number in an ordinary field. Only the integer lists and the
    // resume timeout take it as a sign to keep the old value.
    EXPECT_EQ(0u, full.session.grouping.maxNumInGroup);
    EXPECT_EQ(5u, full.session.grouping.maxContinuousRequest);
    EXPECT_EQ(300u, full.session.grouping.maxKBytesInGroup);
}

TEST(RemoteConfigRecords, IntegerListsAndTheResumeTimeoutFollowTheirRules)
{
    // Builds twenty zeros followed by 21 to 25. The first number that would count is entry 21, one
    // past the last entry examined, so the defaults are expected to stay.
    std::string late = "[";
    for (int i = 1; i <= 25; ++i)
        late += (i > 1 ? "," : "") + std::to_string(i > 20 ? i : 0);
    late += "]";
    // In ["7", 8.9, true] the string converts to 7, the fraction is cut to 8 and true adds
    // nothing. The bare 5 is the one case with an error, being neither null nor an array; null and
    // the empty array keep the defaults silently.
    struct Case
    {
        std::string value;
        std::vector<int32_t> expected;
        size_t errors;
    } cases[] = {
        {"[0, 0]", {300, 600, 900}, 0},
        {"[0, 45, 0, 90]", {45, 90}, 0},
        {late, {300, 600, 900}, 0},
        {"[]", {300, 600, 900}, 0},
        {"null", {300, 600, 900}, 0},
        {"[\"7\", 8.9, true]", {7, 8}, 0},
        {"5", {300, 600, 900}, 1},
    };
    for (const Case& c : cases)
    {
        // Made anew for each case, so that the count covers this case's document alone.
        ConfigLogRecorder log;
        const std::string doc = "{\"connect\": {\"app_running_timeout_in_sec\": " + c.value + "}}";
        EXPECT_EQ(c.expected, List(ReadConnect(doc.c_str()).appRunningTimeoutInSec)) << c.value;
        EXPECT_EQ(c.errors, log.Count("Unexpected node type.")) << c.value;
    }
    // The value -5 shows that the check is for zero and not for a positive number. Null leaves the
    // local at 0, so 1800 stays.
    struct Resume
    {
        const char* value;
        int32_t expected;
    } resumes[] = {{"0", 1800}, {"-5", -5}, {"null", 1800}, {"60", 60}};
    for (const Resume& r : resumes)
    {
        const std::string doc = std::string("{\"connect\": {\"session\": {\"resume_timeout_in_sec\": ") + r.value + "}}}";
        EXPECT_EQ(r.expected, ReadConnect(doc.c_str()).session.resumeTimeoutInSec) << r.value;
    }
}

TEST(RemoteConfigRecords, NamedLimitsTakeObjectsAndPairArraysAndRefuseOtherTypes)
{
    // The name occurs twice in one object. Both members are visited and the second assignment
    // wins, so the limit is 7 and not the 100 that the empty first record would give.
    const AnalyticsCoreConfig::ConfigValue objects =
        ReadConnect("{\"connect\": {\"events\": {\"limits\": {\"a\": {}, \"a\": {\"limits\": 7}}}}}");
    ASSERT_EQ(1u, objects.eventLimits.size());
    EXPECT_EQ(7u, objects.eventLimits.at("a").limits);

    // Of the four elements the number 4 is passed over, the second "a" loses to the first, and "b"
    // has no "second" and so keeps the default 100. Two names remain.
    const AnalyticsCoreConfig::ConfigValue pairs = ReadConnect(
        "{\"connect\": {\"events\": {\"limits\": [{\"first\": \"a\", \"second\": {\"limits\": 3}}, 4,"
        " {\"first\": \"a\", \"second\": {\"limits\": 7}}, {\"first\": \"b\"}]}}}");
    ASSERT_EQ(2u, pairs.eventLimits.size());
    EXPECT_EQ(3u, pairs.eventLimits.at("a").limits);
    EXPECT_EQ(100u, pairs.eventLimits.at("b").limits);

    // This one record goes through the three documents that follow, so that the test can see what
    // each of them keeps or removes.
    AnalyticsCoreConfig::ConfigValue config;
    JsonReadVisitor first("{\"connect\": {\"events\": {\"limits\": {\"x\": {\"max_num_of_items\": 4}}}}}", 0, kMemDefault, false);
    remoteconfig::ReadSection(first, "connect", config);
    // Refers into the map, so it must not be used once a later document has cleared the entries.
    const LimitEventConfig& x = config.eventLimits.at("x");
    EXPECT_EQ(4u, x.maxNumOfItems);
    EXPECT_EQ(100u, x.limits);
    EXPECT_EQ(100u, x.maxEventPerHour);
    EXPECT_EQ(500u, x.maxTotalItemsSize);
    EXPECT_TRUE(x.enabled);
    {
        ConfigLogRecorder log;
        JsonReadVisitor number("{\"connect\": {\"events\": {\"limits\": 5}}}", 0, kMemDefault, false);
        // A number is neither null, object nor array: the error is logged once and the entry "x"
        // survives.
        remoteconfig::ReadSection(number, "connect", config);
        EXPECT_EQ(1u, config.eventLimits.size());
        EXPECT_EQ(1u, log.Count("Unexpected node type."));
    }
    // A null value is present and empties the map, whereas a document without the key would have
    // kept "x".
    JsonReadVisitor null("{\"connect\": {\"events\": {\"limits\": null}}}", 0, kMemDefault, false);
    remoteconfig::ReadSection(null, "connect", config);
    EXPECT_TRUE(config.eventLimits.empty());
}

TEST(RemoteConfigRecords, ScalarKeysReadByTheReadersRules)
{
    // The field is true by default, so the false results show that a present value overwrites it
    // even when it does not read as true: "yes" and [1] both give false. Of the strings here
    // "true" alone gives true, and of the numbers 2 does and 0 does not.
    struct Case
    {
        const char* value;
        bool enabled;
    } cases[] = {{"\"yes\"", false}, {"\"true\"", true}, {"2", true}, {"0", false}, {"true", true}, {"[1]", false}};
    for (const Case& c : cases)
    {
        AnalyticsServiceConfig::ConfigValue service;
        // Writes two numbers as strings on purpose: "12" must arrive as the integer 12 and "2.5"
        // as a float. They sit at different depths, so the nested sections are checked along with
        // the conversion.
        const std::string doc = std::string("{\"analytics\": {\"enabled\": ") + c.value +
                                ", \"events\": {\"custom_event\": {\"limits\": \"12\", \"continuous_event_config\":"
                                " {\"collector_name\": \"fps\", \"interval\": \"2.5\", \"custom\": true}}}}}";
        JsonReadVisitor reader(doc.c_str(), 0, kMemDefault, false);
        ASSERT_TRUE(remoteconfig::ReadSection(reader, "analytics", service));
        EXPECT_EQ(c.enabled, service.enabled) << c.value;
        EXPECT_EQ(12u, service.customEvent.limits);
        EXPECT_EQ("fps", std::string(service.customEvent.continuousEventConfig.collectorName.c_str()));
        // An exact comparison works because 2.5 has an exact binary form.
        EXPECT_EQ(2.5f, service.customEvent.continuousEventConfig.interval);
        EXPECT_TRUE(service.customEvent.continuousEventConfig.custom);
    }
    // The name "b" comes first and twice. Its first pair gives 2 and the later 9 is dropped, while
    // "a" leads the map because the order is by name and not by place in the array.
    remoteconfig::NamedIntMap events;
    JsonReadVisitor reader("{\"registered_events\": [{\"first\": \"b\", \"second\": 2}, {\"first\": \"a\", \"second\": 1},"
                           " {\"first\": \"b\", \"second\": 9}]}",
                           0, kMemDefault, false);
    remoteconfig::ReadPairMap(reader, "registered_events", events);
    ASSERT_EQ(2u, events.size());
    EXPECT_EQ(2, events.at("b"));
    EXPECT_EQ("a", std::string(events.begin()->first.c_str()));
}

// Follows one bridge through its life: attached without a section, given a number, given an
// object, told of a fetch, and destroyed with calls still queued.
TEST(RemoteSettingsBridge, PrefsReachScriptsOnTheMainThreadOnlyWhenTheSectionIsAnObject)
{
    // Must come before the class table is filled, since the lookups go by name through the
    // assembly list set here.
    ListAnalyticsStandIns();
    ConfigLogRecorder log;
    FillVezozAnalyticsScriptingClasses();
    EXPECT_EQ(0u, log.messages.size());
    const VezozAnalyticsScriptingClasses& table = GetVezozAnalyticsScriptingClasses();
    // Views the table as a plain array of pointers, so that a missing entry is reported by its
    // index. This needs the table to start with eight members of pointer size.
    const void* const* entries = reinterpret_cast<const void* const*>(&table);
    for (int i = 0; i < 8; ++i)
        EXPECT_NE(nullptr, entries[i]) << i;
    // Throws away whatever was recorded so far, so that the checks below start from an empty list.
    Calls().Take();

    // Begins with one reference, held by the test. Attach makes it 2, the bridge's destructor
    // brings it back to 1, and the Release near the end gives up the test's own.
    AnalyticsConfigHandler* handler = new AnalyticsConfigHandler();
    {
        RemoteSettings prefs("prefs", &RemoteSettings::RaisePrefsUpdated, false);
        prefs.Attach(handler);
        EXPECT_EQ(2, handler->GetRefCount());
        RunMainThreadJobs();
        EXPECT_TRUE(Calls().Take().empty()) << "no section yet";

        // A number under the key is not a section, so the lookup gives null and no update is
        // posted. The completion notice does not depend on the section and still arrives.
        handler->ApplyDocument("{\"prefs\": 5}", true, true, 200);
        EXPECT_EQ(nullptr, prefs.GetSection());
        RunMainThreadJobs();
        EXPECT_EQ((std::vector<std::string>{"completed 11 200"}), Calls().Take());

        handler->ApplyDocument("{\"prefs\": {\"speed\": 3}}", true, true, 200);
        EXPECT_NE(nullptr, prefs.GetSection());
        EXPECT_TRUE(Calls().Take().empty()) << "only the main-thread list runs them";
        RunMainThreadJobs();
        // The update stands first because the key listener posts while the document is applied,
        // ahead of the completion listener, and the list runs in order.
        EXPECT_EQ((std::vector<std::string>{"updated server", "completed 11 200"}), Calls().Take());

        // The call is recorded without running the main-thread jobs, as this notice is not posted
        // but goes straight to the managed method.
        handler->GetFetchListeners().Invoke();
        EXPECT_EQ((std::vector<std::string>{"before fetch"}), Calls().Take());

        // A refresh queued by a bridge that is gone by the time it runs does nothing.
        handler->ApplyDocument("{\"prefs\": {\"speed\": 4}}", false, true, 304);
    }
    EXPECT_EQ(1, handler->GetRefCount());
    // The list still holds the calls posted with the old bridge's address; the check against the
    // live set makes them return without touching it.
    RunMainThreadJobs();
    EXPECT_TRUE(Calls().Take().empty());

    Scripting::VezozEngine::Analytics::AnalyticsSessionInfoProxy::CallSessionStateChanged(1, 77, 5, true, nullptr);
    EXPECT_EQ((std::vector<std::string>{"session 1 77 5 changed"}), Calls().Take());
    handler->Release();
    EXPECT_EQ(0u, log.Count("Unable to find"));
}

TEST(CloudJobQueue, RunsItsJobsInOrderOnItsOneNamedWorker)
{
    struct Record
    {
        std::mutex lock;
        std::vector<int> order;
        std::vector<std::string> threads;
        // Atomic because the test thread polls it without taking the lock.
        std::atomic<int> done{0};
    } record;
    struct Job
    {
        Record* record;
        int index;
        static void Run(void* self)
        {
            Job& job = *static_cast<Job*>(self);
            char name[32] = {};
            pthread_getname_np(pthread_self(), name, sizeof(name));
            std::lock_guard<std::mutex> guard(job.record->lock);
            job.record->order.push_back(job.index);
            job.record->threads.push_back(name);
            // Raised after both lists have their entry, so a count of 40 means that all 40 entries
            // are there.
            job.record->done.fetch_add(1);
        }
    };
    // Filled completely before an element's address is scheduled, because a growing vector may
    // move its elements and leave the queued pointers dangling.
    std::vector<Job> jobs;
    for (int i = 0; i < 40; ++i)
        jobs.push_back(Job{&record, i});

    CloudJobQueue queue;
    // Dropped, since the queue does not exist yet, although the answer is true. Had it run, index
    // 0 would appear twice and the list would hold 41 entries.
    EXPECT_TRUE(queue.Schedule(&Job::Run, &jobs[0]));
    queue.Create();
    // The second call must leave the first queue and its one worker in place.
    queue.Create();
    ASSERT_EQ(1, queue.GetQueue()->GetThreadCount());
    for (Job& job : jobs)
        EXPECT_TRUE(queue.Schedule(&Job::Run, &job));
    // Ends as soon as all 40 jobs have run, or after 2000 pauses if they have not.
    for (int i = 0; i < 2000 && record.done.load() < 40; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Joins the worker, so the lists can be read below without the lock.
    queue.Destroy();
    ASSERT_EQ(40u, record.order.size());
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(i, record.order[i]);
    // Linux limits a thread name to 15 characters, exactly the length of "CloudJob.Worker", so the
    // comparison stops there and ignores any worker number after it.
    for (const std::string& name : record.threads)
        EXPECT_EQ("CloudJob.Worker", name.substr(0, 15));
    // Dropped again, now because the queue is gone. The pause gives a job that was taken by
    // mistake time to raise the counter above 40 before it is compared.
    EXPECT_TRUE(queue.Schedule(&Job::Run, &jobs[0]));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(40, record.done.load());
}
