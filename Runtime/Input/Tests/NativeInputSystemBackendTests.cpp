/*
 * Exercises the event queue, device registry and polling thread of NativeInputSystemBackend.
 * Events queued on the thread that made the backend go into a growing buffer, those from other
 * threads into a ring of fixed size, and both take their ids from one counter. FinishFrame shows
 * the events to the consumer, if one is set, and then empties the buffer. The consumer is static
 * state shared by all backends, so tests that set one also remove it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "Runtime/Input/NativeInputSystemBackend.h"
#include "Runtime/Input/Tests/InputTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace NativeInputSystemBackendTestsFile
{

namespace
{
    // The events of the main-thread buffer, each with its offset.
    struct QueuedEvent
    {
        int32_t offset;
        InputEventHeader header;
        std::vector<uint8_t> bytes;
    };
    // Walks the buffer by event count, using each header's size to find the next event.
    std::vector<QueuedEvent> MainThreadEvents(const NativeInputSystemBackend& backend)
    {
        std::vector<QueuedEvent> events;
        int32_t offset = 0;
        for (int32_t i = 0; i < backend.GetMainThreadEventCount(); ++i)
        {
            // Rounds up to a multiple of 4, where the next event starts: an event of 21 bytes at 0
            // puts the next one at 24. Rounding before the read leaves an offset that is already
            // aligned as it is.
            offset = (offset + 3) & ~3;
            const uint8_t* at = backend.GetMainThreadEvents() + offset;
            const InputEventHeader h = ReadInputEventHeader(at);
            events.push_back({offset, h, std::vector<uint8_t>(at, at + h.sizeInBytes)});
            offset += h.sizeInBytes;
        }
        return events;
    }

    // The size goes into the header as given, but the storage is never below the 20 bytes of a
    // header. A test can thus claim 7 bytes without the copy running past the end.
    std::vector<uint8_t> EventOfSize(uint32_t type, int32_t size, uint16_t device = 1)
    {
        std::vector<uint8_t> event((size_t)std::max(size, 20), 0);
        const InputEventHeader h = MakeInputEventHeader(type, (uint16_t)size, device, 2.5);
        std::memcpy(event.data(), &h, sizeof(h));
        return event;
    }

    // The counter is atomic because Poll runs on the polling thread while the test reads the
    // count.
    struct CountingDevice : InputDeviceCallbacks
    {
        explicit CountingDevice(bool polling) : polling(polling) {}
        int64_t IOCTL(uint32_t, void*, int32_t) override { return -1; }
        void Poll() override { polls.fetch_add(1); }
        bool NeedsPolling() override { return polling; }
        bool polling;
        std::atomic<int> polls{0};
    };
}

TEST(NativeInputSystemBackend, FourCharacterCodesPutTheFirstCharacterHighest)
{
    // The first character fills the top byte, so the constants do not depend on the machine's byte
    // order.
    EXPECT_EQ(kInputEventState, 0x53544154u);
    EXPECT_EQ(kInputEventDelta, 0x444c5441u);
    EXPECT_EQ(kInputEventText, 0x54455854u);
    EXPECT_EQ(kInputEventDeviceRemoved, 0x4452454du);
    EXPECT_EQ(kInputCommandQueryEnabled, 0x51454e42u);
}

TEST(NativeInputSystemBackend, ALargeStateEventTravelsAsDeltaEvents)
{
    NativeInputSystemBackend backend;
    // 1500 bytes are a 20-byte header, a 4-byte format and 1476 bytes of state.
    std::vector<uint8_t> large = EventOfSize(kInputEventState, 1500, 7);
    const uint32_t format = 0x41424344;
    std::memcpy(large.data() + 20, &format, 4);
    for (size_t i = 24; i < large.size(); ++i)
        large[i] = (uint8_t)(i * 7);
    const int64_t firstId = backend.GetNextEventId();
    EXPECT_TRUE(backend.QueueEvent(large.data()));

    const std::vector<QueuedEvent> events = MainThreadEvents(backend);
    ASSERT_EQ(events.size(), 2u);
    const struct
    {
        uint16_t size;
        uint32_t stateOffset;
    } expected[] = {{1024, 0}, {508, 996}};
    for (size_t i = 0; i < 2; ++i)
    {
        const QueuedEvent& e = events[i];
        EXPECT_EQ(e.header.type, kInputEventDelta);
        EXPECT_EQ(e.header.sizeInBytes, expected[i].size);
        EXPECT_EQ(e.header.deviceId, 7);
        // The unary plus makes a temporary, so the macro's reference binds to a copy and not to
        // the header field.
        EXPECT_EQ(+e.header.time, 2.5);
        // The large event gets no id of its own.
        EXPECT_EQ(e.header.eventId, (uint32_t)(firstId + (int64_t)i));
        uint32_t eventFormat = 0, stateOffset = 0;
        std::memcpy(&eventFormat, e.bytes.data() + 20, 4);
        std::memcpy(&stateOffset, e.bytes.data() + 24, 4);
        EXPECT_EQ(eventFormat, format);
        EXPECT_EQ(stateOffset, expected[i].stateOffset);
        // State starts at byte 28 of a delta event but at byte 24 of the original state event.
        EXPECT_EQ(std::memcmp(e.bytes.data() + 28, large.data() + 24 + stateOffset, e.bytes.size() - 28), 0);
    }
}

// Both limits are inclusive. A rejected event uses up no id, so the next id stays 1, and a state
// event of exactly 1024 bytes still goes in whole.
TEST(NativeInputSystemBackend, EventsOutsideEightTo1024BytesAreRejected)
{
    const struct
    {
        uint32_t type;
        int32_t size;
        bool accepted;
    } cases[] = {
        {kInputEventText, 1025, false}, {kInputEventText, 1024, true}, {kInputEventDelta, 7, false},
        {kInputEventDelta, 8, true},    {kInputEventState, 1024, true},
    };
    for (const auto& c : cases)
    {
        // A new backend for each case, so counts and ids start over.
        NativeInputSystemBackend backend;
        std::vector<uint8_t> event = EventOfSize(c.type, c.size);
        EXPECT_EQ(backend.QueueEvent(event.data()), c.accepted) << c.size;
        EXPECT_EQ(backend.GetMainThreadEventCount(), c.accepted ? 1 : 0) << c.size;
        EXPECT_EQ(backend.GetNextEventId(), c.accepted ? 2 : 1) << c.size;
    }
}

TEST(NativeInputSystemBackend, MainThreadEventsStartAtMultiplesOfFourAndTheBufferGrows)
{
    NativeInputSystemBackend backend;
    EXPECT_EQ(backend.GetMainThreadBufferLength(), 8192u);
    // The sizes end off alignment on purpose: 21 moves the next start to 24, 24 more gives 48, and
    // 48 + 30 = 78 is rounded up to 80.
    std::vector<int32_t> sizes = {21, 24, 30, 9};
    for (int i = 0; i < 8; ++i)
        sizes.push_back(1021);
    for (int32_t size : sizes)
    {
        std::vector<uint8_t> event = EventOfSize(kInputEventText, size);
        ASSERT_TRUE(backend.QueueEvent(event.data()));
    }
    const std::vector<QueuedEvent> events = MainThreadEvents(backend);
    ASSERT_EQ(events.size(), sizes.size());
    EXPECT_EQ(events[1].offset, 24);
    EXPECT_EQ(events[2].offset, 48);
    EXPECT_EQ(events[3].offset, 80);
    for (size_t i = 0; i < events.size(); ++i)
    {
        EXPECT_EQ(events[i].offset % 4, 0) << i;
        EXPECT_EQ(events[i].header.sizeInBytes, sizes[i]) << i;
        EXPECT_EQ(events[i].header.eventId, (uint32_t)(i + 1)) << i;
    }
    // Past 8192 bytes the buffer grew by at least 1024.
    EXPECT_GE(backend.GetMainThreadEventBytes(), 8192);
    EXPECT_EQ(backend.GetMainThreadBufferLength(), 8192u + 1024u);

    // Emptied at the end of the frame, after the consumer had its look.
    static int s_ConsumerSaw = -1;
    NativeInputSystemBackend::SetConsumer([](NativeInputSystemBackend& b) { s_ConsumerSaw = b.GetMainThreadEventCount(); });
    backend.FinishFrame();
    NativeInputSystemBackend::SetConsumer(nullptr);
    EXPECT_EQ(s_ConsumerSaw, (int)sizes.size());
    EXPECT_EQ(backend.GetMainThreadEventCount(), 0);
    EXPECT_EQ(backend.GetMainThreadEventBytes(), 0);
}

TEST(NativeInputSystemBackend, WithAConsumerTheRingKeepsWhatIsCommittedAfterItsLook)
{
    NativeInputSystemBackend backend;
    NativeInputSystemBackend::SetConsumer([](NativeInputSystemBackend&) {});
    InputEventHeader late = MakeInputEventHeader(kInputEventState, sizeof(InputEventHeader), 1, 0.0);
    // Queued from another thread, because only then does the event go to the ring. The join makes
    // sure it is committed before the frame ends.
    std::thread worker([&] { EXPECT_TRUE(backend.QueueEvent(&late)); });
    worker.join();
    backend.FinishFrame();
    std::vector<std::vector<uint8_t>> events;
    backend.TakeRingEvents(events);
    // This consumer takes nothing, yet FinishFrame leaves the event in place, since with a
    // consumer set the ring is the consumer's to empty.
    EXPECT_EQ(events.size(), 1u) << "left for the consumer's next frame";
    NativeInputSystemBackend::SetConsumer(nullptr);
    std::thread again([&] { EXPECT_TRUE(backend.QueueEvent(&late)); });
    again.join();
    backend.FinishFrame();
    // The vector still holds the event of the first take.
    events.clear();
    backend.TakeRingEvents(events);
    EXPECT_TRUE(events.empty()) << "without a consumer the frame's end empties the ring";
}

TEST(NativeInputSystemBackend, DeviceIdsGrowByOneAndRemovalsQueueTheirEvent)
{
    NativeInputSystemBackend backend;
    CountingDevice first(false), second(false);
    EXPECT_EQ(backend.RegisterDevice("{\"a\":1}", nullptr), 1);
    EXPECT_EQ(backend.RegisterDevice("b", &first), 2);
    EXPECT_EQ(backend.RegisterDevice("c", &second), 3);
    backend.RemoveDevice(2, 4.0);
    // Id 2 is not given out again after its removal, and the same callbacks object may serve a new
    // id.
    EXPECT_EQ(backend.RegisterDevice("d", &first), 4);
    // Device 1 has no callbacks and 2 is removed, which leaves 3 and 4. They are listed although
    // their NeedsPolling returns false.
    EXPECT_EQ(backend.GetPolledDeviceIds(), (std::vector<int32_t>{3, 4}));
    // The description outlives the device's removal.
    EXPECT_EQ(std::string(backend.GetDeviceDescription(2).c_str()), "b");

    // A device without callbacks is still reported removed; an id never
    // issued is not.
    backend.RemoveDevice(1, -1.0);
    // Neither 5 nor 0 was ever issued, so these two calls add no event.
    backend.RemoveDevice(5, 1.0);
    backend.RemoveDevice(0, 1.0);
    const std::vector<QueuedEvent> events = MainThreadEvents(backend);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].header.type, kInputEventDeviceRemoved);
    EXPECT_EQ(events[0].header.sizeInBytes, 20);
    EXPECT_EQ(events[0].header.deviceId, 2);
    EXPECT_EQ(+events[0].header.time, 4.0);
    EXPECT_EQ(events[1].header.deviceId, 1);
    EXPECT_GE(+events[1].header.time, 0.0);
}

TEST(NativeInputSystemBackend, RegistrationsStopAt65535)
{
    NativeInputSystemBackend backend;
    for (int32_t i = 1; i <= 65535; ++i)
        ASSERT_EQ(backend.RegisterDevice("x", nullptr), i);
    // Created after the loop, so that it holds only the output of the failing call.
    InputConsoleCapture console;
    // Failure is reported as id 0, which no device gets because ids start at 1.
    EXPECT_EQ(backend.RegisterDevice("{\"type\":\"Pen\"}", nullptr), 0);
    ASSERT_EQ(console.Lines().size(), 1u);
    EXPECT_EQ(console.Lines()[0],
              "Couldn't register input device ({\"type\":\"Pen\"}); exceeded maximum number of device registrations (65535)\n");
    EXPECT_EQ(backend.GetDeviceCount(), 65535);
}

TEST(NativeInputSystemBackend, StartPrintsItsMessageAndDescriptionsAreCompactJson)
{
    // Has to exist before Initialize, or the start message would be missed.
    InputConsoleCapture console;
    NativeInputSystemBackend backend;
    backend.Initialize();
    EXPECT_EQ(console.Lines(), std::vector<std::string>{"New input system (experimental) initialized\n"});

    InputDeviceDescriptor d;
    // Fields left unset are still written, as empty strings. Capabilities are the exception and
    // appear only once they are set.
    d.interfaceName = "iOS";
    d.type = "Touchscreen";
    EXPECT_EQ(std::string(InputDeviceDescriptionToJson(d).c_str()),
              "{\"interface\":\"iOS\",\"type\":\"Touchscreen\",\"product\":\"\",\"manufacturer\":\"\",\"serial\":\"\","
              "\"version\":\"\"}");
    // The capabilities go in as one escaped string and not as a nested object, so a reader has to
    // parse them a second time.
    d.capabilities = "{\"controllerType\":1}";
    EXPECT_EQ(std::string(InputDeviceDescriptionToJson(d).c_str()),
              "{\"interface\":\"iOS\",\"type\":\"Touchscreen\",\"product\":\"\",\"manufacturer\":\"\",\"serial\":\"\","
              "\"version\":\"\",\"capabilities\":\"{\\\"controllerType\\\":1}\"}");
}

TEST(NativeInputSystemBackend, OtherThreadsQueueThroughTheRingWhichDropsWhenFull)
{
    NativeInputSystemBackend backend;
    const int kThreads = 4, kEach = 25;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&backend, t] {
            for (int i = 0; i < kEach; ++i)
            {
                std::vector<uint8_t> event = EventOfSize(kInputEventText, 24, (uint16_t)(t + 1));
                EXPECT_TRUE(backend.QueueEvent(event.data()));
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(backend.GetRingEventCount(), kThreads * kEach);
    EXPECT_EQ(backend.GetMainThreadEventCount(), 0);
    std::vector<std::vector<uint8_t>> ring;
    backend.TakeRingEvents(ring);
    ASSERT_EQ(ring.size(), (size_t)(kThreads * kEach));
    // Ids run from 1 to 100, so index 0 stays unused. The threads interleave freely, so the test
    // checks that the ids are unique and not their order.
    std::vector<bool> seenIds(kThreads * kEach + 1, false);
    for (const std::vector<uint8_t>& e : ring)
    {
        const InputEventHeader h = ReadInputEventHeader(e.data());
        // These two are ASSERTs because the id is used as an index right after.
        ASSERT_GE(h.eventId, 1u);
        ASSERT_LE(h.eventId, (uint32_t)(kThreads * kEach));
        EXPECT_FALSE(seenIds[h.eventId]);
        seenIds[h.eventId] = true;
    }
    EXPECT_EQ(backend.GetRingEventCount(), 0);

    // Filling the 8192-byte ring: the event that does not fit is dropped.
    int accepted = 0;
    bool dropped = false;
    // At most eight events of 1000 bytes fit into 8192, so twenty tries are enough to reach the
    // drop. The plain counters are safe to read after the join.
    std::thread([&] {
        for (int i = 0; i < 20 && !dropped; ++i)
        {
            std::vector<uint8_t> event = EventOfSize(kInputEventText, 1000);
            if (backend.QueueEvent(event.data()))
                ++accepted;
            else
                dropped = true;
        }
    }).join();
    EXPECT_TRUE(dropped);
    EXPECT_EQ(backend.GetRingEventCount(), accepted);
    backend.FinishFrame();
    EXPECT_EQ(backend.GetRingEventCount(), 0);
}

TEST(NativeInputSystemBackend, ThePollingThreadStartsOnceAndStopsAtShutdown)
{
    NativeInputSystemBackend backend;
    // These devices are destroyed before the backend, so polling has to stop while they still
    // exist. The Shutdown call below does that.
    CountingDevice quiet(false), polled(true), alsoPolled(true);
    backend.RegisterDevice("quiet", &quiet);
    // Callbacks alone do not start the thread; the first device that asks for polling does.
    EXPECT_FALSE(backend.IsPollingThreadRunning());
    backend.RegisterDevice("polled", &polled);
    backend.RegisterDevice("also", &alsoPolled);
    EXPECT_TRUE(backend.IsPollingThreadRunning());
    // The limit turns a thread that never polls into a failed check and not an endless wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while ((polled.polls.load() < 2 || alsoPolled.polls.load() < 2) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(polled.polls.load(), 2);
    EXPECT_GE(alsoPolled.polls.load(), 2);
    EXPECT_EQ(quiet.polls.load(), 0);

    const auto before = std::chrono::steady_clock::now();
    backend.Shutdown();
    // Shutdown must wake or end the thread promptly, not wait long for it.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
    EXPECT_FALSE(backend.IsPollingThreadRunning());
    const int polls = polled.polls.load();
    // Gives a thread that was still running time to poll again, which would raise the count.
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    EXPECT_EQ(polled.polls.load(), polls);
}

}
