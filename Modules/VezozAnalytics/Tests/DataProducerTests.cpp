/*
 * Sends events through the producer and checks what comes out at both ends: the container folders
 * in a real archive directory and the containers handed to a listener. Archive work runs as jobs,
 * so the queue tests call Drain before they read what the listener recorded. Time comes from a
 * fake clock that the timeout test moves by hand. The container tests at the end leave the queue
 * out and check the text format on disk, a save and load round trip, and the ids.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Modules/VezozAnalytics/DataProducer.h"
#include "Modules/VezozAnalytics/RemoteSettings/CloudJobQueue.h"
#include "Runtime/File/FileFunctions.h"

namespace
{
    // The value outlives a single test, so a test that depends on the time must store its own
    // starting second first. It is atomic so that a test can move it while another thread reads
    // it.
    std::atomic<uint32_t> s_FakeSeconds{1000};
    uint32_t FakeSeconds() { return s_FakeSeconds.load(); }
    uint64_t FakeEventClock() { return 1767225600000ull; }

    struct ClosedRecord
    {
        std::string name;
        std::string group;
        std::vector<std::string> events;
        std::vector<uint32_t> flags;
    };

    // Records what the queue hands over; can keep every container it gets.
    struct RecordingListener final : IDataProducerListener
    {
        void OnContainerSavedEarly(EventContainer& c) override { early.push_back(c.name.c_str()); }
        void OnContainerReady(EventContainer& c) override
        {
            // Copies the container's texts into plain strings, so the record stays valid whatever
            // happens to the container after the callback.
            ClosedRecord r{c.name.c_str(), c.GetEffectiveGroup().c_str(), {}, {}};
            for (size_t i = 0; i < c.events.size(); ++i)
            {
                r.events.push_back(c.events[i].c_str());
                r.flags.push_back(c.eventFlags[i]);
            }
            ready.push_back(r);
            // With keep set, the container stays occupied after the callback until somebody resets
            // its slot. The test for dropped events uses this to run out of slots.
            c.kept = keep;
        }
        std::vector<std::string> early;
        std::vector<ClosedRecord> ready;
        bool keep = false;
    };

    // A queue over a real cloud job queue, its archive in a fresh folder,
    // on the fake clock.
    class DataProducerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // This has to be a writable array, because mkdtemp replaces the X characters in place
            // with the name it picked.
            char pattern[] = "/tmp/vz-archive-XXXXXX";
            ASSERT_NE(nullptr, mkdtemp(pattern));
            archive = pattern;
            jobs.Create();
            // Set before Initialize, so everything from there on reads the fake time.
            producer.SetClock(DataProducer::Clock{&FakeSeconds, &FakeEventClock});
            ASSERT_TRUE(producer.Initialize(archive, &jobs));
            producer.SetListener(&listener);
        }
        // The order matters. Shutdown goes first so that Drain also waits for jobs it may
        // schedule. The job queue can go only when nothing is left to run, and the folder is
        // removed last, when no job writes to it any more.
        void TearDown() override
        {
            producer.Shutdown();
            Drain();
            jobs.Destroy();
            DeleteFileOrDirectory(archive.c_str(), true);
        }

        // Waits until every job scheduled so far has run.
        void Drain()
        {
            std::atomic<bool> done{false};
            // The marker goes in behind the jobs already scheduled, so once its flag is set, those
            // before it have run.
            jobs.Schedule([](void* flag) { static_cast<std::atomic<bool>*>(flag)->store(true); }, &done);
            // 5000 rounds of at least 1 ms give the jobs about five seconds before the wait counts
            // as failed.
            for (int i = 0; i < 5000 && !done.load(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // A fatal assertion leaves only this helper; the test that called Drain goes on.
            ASSERT_TRUE(done.load());
        }

        bool Queue(const char* type, const char* text, uint32_t flags = 0, int32_t kind = 0, const char* url = "")
        {
            // The creator's reference is given up right after queueing, whether or not the event
            // was accepted. The queue therefore has to hold a reference of its own for as long as
            // it needs the event.
            QueuedEvent* event = new QueuedEvent(type, text, flags, kind, url);
            const bool accepted = producer.QueueEvent(event);
            event->Release();
            return accepted;
        }

        core::string archive;
        CloudJobQueue jobs;
        DataProducer producer;
        RecordingListener listener;
    };
}

TEST_F(DataProducerTest, ContainersCloseWhenFullFlaggedOrStoppedAndLandOnDisk)
{
    // The second argument limits how much a container takes before it closes, and the third is the
    // timeout in seconds. With a limit of 0 every event closes its own container, so two events
    // give two.
    ASSERT_TRUE(producer.Start("{\"h\":1}", 0, 300));
    EXPECT_TRUE(Queue("a", "{\"n\":1}"));
    EXPECT_TRUE(Queue("a", "{\"n\":2}"));
    Drain();
    ASSERT_EQ(2u, listener.ready.size()) << "max 0 acts after the first event";
    EXPECT_NE(listener.ready[0].name, listener.ready[1].name);
    EXPECT_TRUE(IsFileCreated(archive + "/" + listener.ready[0].name.c_str() + "/e"));
    EXPECT_TRUE(IsFileCreated(archive + "/" + listener.ready[0].name.c_str() + "/s"));
    // A leftover e.tmp would mean that a save did not carry its new events file through to the
    // final name.
    EXPECT_FALSE(IsFileCreated(archive + "/" + listener.ready[0].name.c_str() + "/e.tmp"));

    producer.Stop();
    ASSERT_TRUE(producer.Start("{\"h\":1}", 300, 300));
    EXPECT_TRUE(Queue("custom", "{\"n\":3}"));
    // With the limit at 300 only the flag can close this container. The flag takes effect after
    // the event is added, so both events land together, and the flags are stored with them as 0
    // and 1.
    EXPECT_TRUE(Queue("appStart", "{\"n\":4}", QueuedEvent::kCloseContainer));
    Drain();
    ASSERT_EQ(3u, listener.ready.size());
    EXPECT_EQ((std::vector<std::string>{"{\"n\":3}", "{\"n\":4}"}), listener.ready[2].events);
    EXPECT_EQ((std::vector<uint32_t>{0, 1}), listener.ready[2].flags);

    EXPECT_TRUE(Queue("custom", "{\"n\":5}"));
    EXPECT_TRUE(producer.Stop());
    EXPECT_FALSE(Queue("custom", "{\"n\":6}"));
    // Accepted although the producer is stopped, unlike the plain event before it. The flags 5
    // contain bit 1, the close flag seen above, so the container is finished without a further
    // call.
    EXPECT_TRUE(Queue("dispatcherStats", "{\"n\":7}", 5));
    Drain();
    // The stop closed the open one; the statistics event came after it.
    ASSERT_EQ(5u, listener.ready.size());
    EXPECT_EQ((std::vector<std::string>{"{\"n\":5}"}), listener.ready[3].events);
    EXPECT_EQ((std::vector<std::string>{"{\"n\":7}"}), listener.ready[4].events);
    // Events 1, 2, 3, 4, 5 and 7 count; number 6 was refused and does not.
    EXPECT_EQ(6u, producer.GetQueuedEvents());
}

TEST_F(DataProducerTest, HeadersGroupsAndEarlySavesShapeTheContainers)
{
    ASSERT_TRUE(producer.Start("{\"h\":1}", 300, 300));
    // This flag writes the container to disk but leaves it open: the listener hears of an early
    // save and of no finished container.
    EXPECT_TRUE(Queue("a", "{\"n\":1}", QueuedEvent::kSaveAtOnce));
    Drain();
    ASSERT_EQ(1u, listener.early.size());
    EXPECT_TRUE(listener.ready.empty());
    EXPECT_TRUE(IsFileCreated(archive + "/" + listener.early[0].c_str() + "/e"));

    producer.SetSessionHeader("{\"h\":2}");
    EXPECT_TRUE(Queue("a", "{\"n\":2}"));
    EXPECT_TRUE(Queue("t", "{\"n\":3}", 0, 3, "https://e.test/x"));
    EXPECT_TRUE(Queue("t", "{\"n\":4}", 0, 3, "https://e.test/x"));
    EXPECT_TRUE(Queue("v", "{\"n\":5}", 0, 2));
    EXPECT_TRUE(Queue("v", "{\"n\":6}", 0, 2));
    // Closes the last open container. The header change closed {1}, the first kind 3 event closed
    // {2}, events 3 and 4 each got their own, and 5 and 6 share one, which makes five.
    producer.ScheduleFlush();
    Drain();
    ASSERT_EQ(5u, listener.ready.size());
    EXPECT_EQ((std::vector<std::string>{"{\"n\":1}"}), listener.ready[0].events) << "the header change closed it";
    EXPECT_EQ((std::vector<std::string>{"{\"n\":2}"}), listener.ready[1].events);
    // The group text is the kind, followed by a bar and the address if there is one. Kind 2
    // without an address gives just "2".
    EXPECT_EQ("3|https://e.test/x", listener.ready[2].group);
    EXPECT_EQ(1u, listener.ready[2].events.size());
    EXPECT_EQ(1u, listener.ready[3].events.size()) << "kind 3 never shares";
    EXPECT_EQ("2", listener.ready[4].group);
    EXPECT_EQ(2u, listener.ready[4].events.size());
    // The part of the name from the dot on depends on the header text, so containers written under
    // different headers must differ there.
    EXPECT_NE(listener.ready[0].name.substr(listener.ready[0].name.find('.')),
              listener.ready[1].name.substr(listener.ready[1].name.find('.')));
}

TEST_F(DataProducerTest, TheTimeoutClosesAfterItsSecondsAndZeroArmsNone)
{
    s_FakeSeconds.store(1000);
    ASSERT_TRUE(producer.Start("{}", 300, 300));
    EXPECT_TRUE(Queue("a", "{\"n\":1}"));
    Drain();
    EXPECT_EQ(300u, producer.GetArmedTimeout());
    // 1299 - 1000 is 299 seconds, one short of the timeout, so nothing closes. At 1300 the full
    // 300 have passed and the container closes, which also disarms the timeout.
    s_FakeSeconds.store(1299);
    producer.CheckTimeout();
    Drain();
    EXPECT_TRUE(listener.ready.empty());
    s_FakeSeconds.store(1300);
    producer.CheckTimeout();
    Drain();
    EXPECT_EQ(1u, listener.ready.size());
    EXPECT_EQ(0u, producer.GetArmedTimeout());

    producer.Stop();
    Drain();
    // A timeout of 0 arms nothing. The container stays open even at second 100000, and the count
    // remains at the one closed earlier.
    ASSERT_TRUE(producer.Start("{}", 300, 0));
    EXPECT_TRUE(Queue("a", "{\"n\":2}"));
    Drain();
    EXPECT_EQ(0u, producer.GetArmedTimeout());
    s_FakeSeconds.store(100000);
    producer.CheckTimeout();
    Drain();
    EXPECT_EQ(1u, listener.ready.size());
}

TEST_F(DataProducerTest, EventsWithoutAFreeSlotAreCountedAsDropped)
{
    listener.keep = true;
    // A limit of 1 closes a container after each event. The first two are kept by the listener,
    // which leaves no free slot for the third event.
    ASSERT_TRUE(producer.Start("{}", 1, 300));
    EXPECT_TRUE(Queue("a", "{\"n\":1}"));
    EXPECT_TRUE(Queue("a", "{\"n\":2}"));
    // QueueEvent still returns true here; the loss shows only in the dropped count once the jobs
    // have run.
    EXPECT_TRUE(Queue("b\"x", "{\"n\":3}"));
    Drain();
    EXPECT_EQ(2u, listener.ready.size());
    EXPECT_EQ(1u, producer.GetDroppedEvents());
    // The statistics are bare members without enclosing braces. The dropped event appears in the
    // count but its type is not among the names.
    EXPECT_EQ("\"archived_recent_containers\":2,\"queued_events\":2,\"dropped_events\":1,\"queued_event_names\":{\"a\":2}",
              std::string(producer.WriteStatistics().c_str()));
    // The listener kept these two, so the test has to hand them back itself.
    producer.GetSlot(0).Reset();
    producer.GetSlot(1).Reset();
}

TEST(EventContainer, LinesLoadByTheirFlagsAndAFinalLineWithoutLineFeedIsLost)
{
    char pattern[] = "/tmp/vz-container-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    const core::string root(pattern);
    // The first two lines set header and group. (5) gives flags 5; (a) holds no number, so that
    // line stays whole with flags 0, as do "(" and "plain". The blank line is skipped, (7) is an
    // event with empty text, and (12x) reads as 12. That makes six events, since the last line has
    // no line feed.
    const char kEvents[] = "(s)|{\"h\":1}\n(g)|2\n(5){\"a\":1}\n(a){\"b\":2}\n(\n\nplain\n(7)\n(12x)y\nlost";
    ASSERT_TRUE(CreateDirectory(root + "/100.0000abcd"));
    ASSERT_TRUE(WriteBytesToFile(kEvents, sizeof(kEvents) - 1, root + "/100.0000abcd/e"));
    // The p file holds the dispatched position as decimal text. It is taken as it stands, even
    // though 9 is more than the six events.
    ASSERT_TRUE(WriteBytesToFile("9", 1, root + "/100.0000abcd/p"));
    // A buffer of 3 bytes is shorter than most of the lines, so they must be pieced together over
    // several reads with the same result as in one.
    for (size_t bufferSize : {(size_t)2048, (size_t)3})
    {
        EventContainer container;
        container.directory = root;
        std::vector<char> buffer(bufferSize);
        ASSERT_TRUE(container.Load("100.0000abcd", buffer.data(), buffer.size()));
        EXPECT_EQ("{\"h\":1}", std::string(container.headerLine.c_str()));
        EXPECT_EQ("2", std::string(container.GetEffectiveGroup().c_str()));
        ASSERT_EQ(6u, container.events.size()) << bufferSize;
        EXPECT_EQ("{\"a\":1}", std::string(container.events[0].c_str()));
        EXPECT_EQ(5u, container.eventFlags[0]);
        EXPECT_EQ("(a){\"b\":2}", std::string(container.events[1].c_str()));
        EXPECT_EQ(0u, container.eventFlags[1]);
        EXPECT_EQ("(", std::string(container.events[2].c_str()));
        EXPECT_EQ("plain", std::string(container.events[3].c_str()));
        EXPECT_EQ("", std::string(container.events[4].c_str()));
        EXPECT_EQ(7u, container.eventFlags[4]);
        EXPECT_EQ(12u, container.eventFlags[5]);
        EXPECT_EQ(9u, container.dispatchedPosition);
        // The folder name carries both values: 100 before the dot is the id in decimal, 0000abcd
        // after it the session key in hexadecimal.
        EXPECT_EQ(0xabcdu, container.GetSessionKey());
        EXPECT_EQ(100u, container.id);
    }
    ASSERT_TRUE(CreateDirectory(root + "/200.00000001"));
    ASSERT_TRUE(WriteBytesToFile("", 0, root + "/200.00000001/e"));
    EventContainer empty;
    empty.directory = root;
    char buffer[2048];
    // An events file without content makes the load fail instead of giving an empty container.
    EXPECT_FALSE(empty.Load("200.00000001", buffer, sizeof(buffer)));
    DeleteFileOrDirectory(root.c_str(), true);
}

TEST(EventContainer, ASaveLoadsBackWholeAndReplacesTheEventsFile)
{
    char pattern[] = "/tmp/vz-container-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    const core::string root(pattern);
    EventContainer saved;
    saved.directory = root;
    saved.headerText = saved.headerLine = "{\"session\":7}";
    saved.groupText = saved.groupLine = "3|https://e.test/x";
    saved.headersChanged = true;
    saved.AddEvent("{\"a\":1}", 0);
    saved.AddEvent("{\"b\":2}", 5);
    // Milliseconds go in and whole seconds are kept: 1767225600123 becomes 1767225600.
    saved.MakeIdIfMissing(1767225600123ull);
    saved.dispatchedPosition = 1;
    ASSERT_TRUE(saved.Save());
    saved.AddEvent("{\"c\":3}", 0);
    // The second save writes the whole container again. Loading then finds 3 events; had the save
    // appended to the first two, there would be 5.
    ASSERT_TRUE(saved.Save());

    EventContainer loaded;
    loaded.directory = root;
    char buffer[2048];
    ASSERT_TRUE(loaded.Load(saved.name, buffer, sizeof(buffer)));
    EXPECT_EQ(3u, loaded.events.size());
    EXPECT_EQ(5u, loaded.eventFlags[1]);
    EXPECT_EQ(saved.headerText, loaded.headerText);
    EXPECT_EQ(saved.groupText, loaded.groupText);
    EXPECT_EQ(1u, loaded.dispatchedPosition);
    EXPECT_EQ(saved.id, loaded.id);
    EXPECT_EQ(1767225600u, loaded.createdSecond);
    EXPECT_EQ(EventContainer::MakeName(saved.id, saved.headerText), saved.name);
    EXPECT_FALSE(IsFileCreated(saved.GetPath() + "/e.tmp"));
    DeleteFileOrDirectory(root.c_str(), true);
}

TEST(EventContainer, NamesAreUniqueWithinASecondAndOrderByCreation)
{
    std::set<uint64_t> ids;
    uint64_t previous = 0;
    for (int i = 0; i < 1000; ++i)
    {
        EventContainer container;
        container.MakeIdIfMissing(1767225600999ull);
        EXPECT_EQ(1767225600u, container.createdSecond);
        EXPECT_TRUE(ids.insert(container.id).second);
        // A counter of 0 marks a fresh start of the numbering, where the id may fall below the
        // previous one. For the others the order must hold, and uniqueness is checked for each id.
        if (i > 0 && container.counter != 0)
        {
            EXPECT_GT(container.id, previous);
        }
        previous = container.id;
    }
    EventContainer later;
    // One millisecond later is the next second. Dividing by 100000 drops the last five digits of
    // the id, and what remains must still have grown.
    later.MakeIdIfMissing(1767225601000ull);
    EXPECT_GT(later.id / 100000u, previous / 100000u);
}
