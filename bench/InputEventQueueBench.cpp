// The event-based input backend's queues: a frame of ten touch state events
// and one keyboard event queued on the main thread (then emptied, as the
// end of each frame does), against a memcpy of the same bytes into a
// buffer; and 1,000 touch events queued from four threads through the ring
// while the main thread drains it, against the same events pushed into a
// mutex-guarded vector.

#include <benchmark/benchmark.h>

#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "PlatformDependent/iPhonePlayer/IosNewInputBackend.h"
#include "Runtime/Input/NativeInputSystemBackend.h"
#include "bench/BenchMain.h"

namespace
{
    constexpr int kTouchesPerFrame = 10;
    constexpr int kThreads = 4;
    // Has to be a multiple of kThreads: each producer queues 1000 / 4 = 250 events, and the
    // readers wait for exactly 1,000. With three threads 999 would arrive and the wait would never
    // end.
    constexpr int kThreadedEvents = 1000;

    IosTouchStateEvent Touch(int i)
    {
        IosTouchStateEvent e;
        // Clears fields that are not set below as well as any padding, because events are copied
        // as raw bytes.
        std::memset(&e, 0, sizeof(e));
        // The header carries the size of the whole event, since QueueEvent is handed just a
        // pointer.
        e.head.header = MakeInputEventHeader(kInputEventState, sizeof(e), 1, 0.5);
        e.head.stateFormat = kTouchStateFormat;
        // Touch IDs start at 1, so touch 0 has ID 1.
        e.touchId = i + 1;
        e.position[0] = (float)i;
        e.phase = 2;
        return e;
    }

    IosKeyboardStateEvent Keyboard()
    {
        IosKeyboardStateEvent e;
        std::memset(&e, 0, sizeof(e));
        e.head.header = MakeInputEventHeader(kInputEventState, sizeof(e), 2, 0.5);
        e.head.stateFormat = kKeyboardStateFormat;
        e.keys[1] = 0x80;
        return e;
    }

    void BM_BackendMainThreadFrame(benchmark::State& state)
    {
        // The events are prepared before the loop, so the timing covers queuing, reading and
        // emptying.
        NativeInputSystemBackend backend;
        IosTouchStateEvent touches[kTouchesPerFrame];
        for (int i = 0; i < kTouchesPerFrame; ++i)
            touches[i] = Touch(i);
        IosKeyboardStateEvent keyboard = Keyboard();
        for (auto _ : state)
        {
            for (IosTouchStateEvent& t : touches)
                backend.QueueEvent(&t);
            backend.QueueEvent(&keyboard);
            benchmark::DoNotOptimize(backend.GetMainThreadEvents());
            // Empties the queue after it has been read. Without it, events would pile up from one
            // iteration to the next and the frames would no longer be alike.
            backend.FinishFrame();
        }
        state.SetItemsProcessed(state.iterations() * (kTouchesPerFrame + 1));
    }

    void BM_MemcpyFrame(benchmark::State& state)
    {
        std::vector<uint8_t> buffer(8192);
        IosTouchStateEvent touches[kTouchesPerFrame];
        for (int i = 0; i < kTouchesPerFrame; ++i)
            touches[i] = Touch(i);
        IosKeyboardStateEvent keyboard = Keyboard();
        for (auto _ : state)
        {
            size_t at = 0;
            for (IosTouchStateEvent& t : touches)
            {
                std::memcpy(buffer.data() + at, &t, sizeof(t));
                // Rounds each event up to a multiple of 4, so the next one starts aligned: a size
                // of 54 would advance by 56, and 56 stays 56.
                at += (sizeof(t) + 3) & ~size_t(3);
            }
            std::memcpy(buffer.data() + at, &keyboard, sizeof(keyboard));
            benchmark::DoNotOptimize(buffer.data());
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(state.iterations() * (kTouchesPerFrame + 1));
    }

    // Starting and joining the four threads falls inside the loop here and in the mutex version,
    // so both carry that cost.
    void BM_BackendRingFromFourThreads(benchmark::State& state)
    {
        NativeInputSystemBackend backend;
        for (auto _ : state)
        {
            std::vector<std::thread> producers;
            for (int t = 0; t < kThreads; ++t)
                producers.emplace_back([&backend, t] {
                    IosTouchStateEvent e = Touch(t);
                    for (int i = 0; i < kThreadedEvents / kThreads; ++i)
                        // A full ring drops the event: try again once the
                        // reader has made room.
                        while (!backend.QueueEvent(&e))
                            std::this_thread::yield();
                });
            std::vector<std::vector<uint8_t>> received;
            received.reserve(kThreadedEvents);
            // Draining has to come before the joins: a producer facing a full ring retries until
            // there is room, so joining first could wait forever. Taking all 1,000 events also
            // leaves the ring empty for the next iteration.
            while ((int)received.size() < kThreadedEvents)
                backend.TakeRingEvents(received);
            for (std::thread& p : producers)
                p.join();
            benchmark::DoNotOptimize(received.data());
        }
        state.SetItemsProcessed(state.iterations() * kThreadedEvents);
    }

    void BM_MutexVectorFromFourThreads(benchmark::State& state)
    {
        std::mutex mutex;
        std::vector<IosTouchStateEvent> events;
        // Reserved once for all iterations. clear() keeps the capacity, so push_back does not
        // reallocate while the lock is held.
        events.reserve(kThreadedEvents);
        for (auto _ : state)
        {
            // Needs no lock, as the last iteration's producers are joined and the new ones not yet
            // started.
            events.clear();
            std::vector<std::thread> producers;
            for (int t = 0; t < kThreads; ++t)
                producers.emplace_back([&mutex, &events, t] {
                    const IosTouchStateEvent e = Touch(t);
                    for (int i = 0; i < kThreadedEvents / kThreads; ++i)
                    {
                        // Locks for each single event, so the threads contend as they do when
                        // queuing one at a time into the ring.
                        std::lock_guard<std::mutex> lock(mutex);
                        events.push_back(e);
                    }
                });
            // The reader takes a copy of each event, as the ring's reader does.
            std::vector<std::vector<uint8_t>> received;
            received.reserve(kThreadedEvents);
            // Marks how far the reader has got, so each pass copies just the events added since
            // the last one.
            size_t taken = 0;
            while ((int)received.size() < kThreadedEvents)
            {
                // The lock is released at the end of each pass, which lets the producers in
                // between. Reading under it matters, since push_back changes the vector's size at
                // the same time.
                std::lock_guard<std::mutex> lock(mutex);
                for (; taken < events.size(); ++taken)
                {
                    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&events[taken]);
                    received.emplace_back(bytes, bytes + sizeof(IosTouchStateEvent));
                }
            }
            for (std::thread& p : producers)
                p.join();
            benchmark::DoNotOptimize(received.data());
        }
        state.SetItemsProcessed(state.iterations() * kThreadedEvents);
    }

    BENCHMARK(BM_BackendMainThreadFrame);
    BENCHMARK(BM_MemcpyFrame);
    // Wall time is used for the threaded pair because the producers' work does not show in the
    // main thread's CPU time.
    BENCHMARK(BM_BackendRingFromFourThreads)->UseRealTime()->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_MutexVectorFromFourThreads)->UseRealTime()->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        reporter.PrintRatio("BM_BackendMainThreadFrame", "BM_MemcpyFrame", " (a frame of 11 events on the main thread)");
        reporter.PrintRatio("BM_BackendRingFromFourThreads", "BM_MutexVectorFromFourThreads",
                            " (1,000 events from four threads)");
    });
}
