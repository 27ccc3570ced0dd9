#pragma once

// The coroutine scheduler kit: runs iterators of float resume times, one
// step per frame, on the main thread.
//
// An iterator yields the time at which it wants its next step:
// `WaitForSeconds(s)` (now + s on the kit's clock), `WaitForOneFrame` (the
// next step) or `WaitUntilDone(handle)` (the step after another coroutine
// has ended). Any time that is not in the future also means the next step,
// so a yielded 0 resumes next frame. `Run` takes the first step at once.
//
// The kit's clock is a time source handed in by its host: the game plugs in
// the engine's scaled time, so waits stretch with the time scale and stand
// still while the game is paused, as engine coroutines do. The host also
// steps the scheduler once per frame (the game's kit behaviour, kept across
// scene loads) and hears about iterators that throw.
//
// Main thread only: nothing here is locked.

#include <concepts>
#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Platform/Coroutines/Coroutine.h"

namespace corokit
{
    class Scheduler
    {
    public:
        using TimeSource = std::function<double()>;
        using ErrorSink = std::function<void(std::exception_ptr)>;

        // Without a time source the clock reads 0; without an error sink an
        // iterator's exception is written to stderr.
        explicit Scheduler(TimeSource time = {}, ErrorSink errors = {});
        ~Scheduler();
        Scheduler(const Scheduler&) = delete;
        Scheduler& operator=(const Scheduler&) = delete;

        void SetTimeSource(TimeSource time) { m_Time = std::move(time); }
        void SetErrorSink(ErrorSink errors) { m_Errors = std::move(errors); }

        // Runs the first step now; the handle is no longer running when that
        // step already ended the iterator. A null iterator is refused
        // (std::invalid_argument). An empty tag is a tag like any other; no
        // tag is std::nullopt.
        CoroutineHandle Run(std::shared_ptr<ICoroutine> coroutine, std::optional<std::string> tag = std::nullopt);

        // Stops every coroutine under the tag and disposes it; the number
        // stopped. Safe from inside a step, also for the coroutine stepping.
        int StopByTag(std::string_view tag);

        // One frame: each coroutine that was running when the step began
        // and whose resume time has come takes one step, in the order they
        // were started. Coroutines started during the step had their first
        // step in Run and go on next frame. A nested call does nothing.
        void Step();

        // The kit's clock: the time source's reading, held still for the
        // length of a step.
        double LocalTime() const;
        float WaitForSeconds(float seconds) const { return static_cast<float>(LocalTime() + seconds); }
        static constexpr float WaitForOneFrame = -std::numeric_limits<float>::infinity();
        // Yielded by the coroutine stepping: it resumes in the first step
        // after `other` has ended or was stopped. A handle that is not
        // running gives the one-frame value.
        float WaitUntilDone(CoroutineHandle other);

        bool IsRunning(CoroutineHandle handle) const { return m_ById.count(handle.id) != 0; }
        int RunningCount() const { return static_cast<int>(m_ById.size()); }

    private:
        struct Entry
        {
            uint64_t id = 0;
            std::shared_ptr<ICoroutine> coroutine;
            std::optional<std::string> tag;
            float resumeAt = WaitForOneFrame;
            uint64_t waitingFor = 0;
            bool alive = true;
        };

        void Advance(const std::shared_ptr<Entry>& entry);
        void End(Entry& entry);
        void Report(std::exception_ptr error);
        bool Due(const Entry& entry) const;

        TimeSource m_Time;
        ErrorSink m_Errors;
        std::vector<std::shared_ptr<Entry>> m_Entries;
        std::unordered_map<uint64_t, std::shared_ptr<Entry>> m_ById;
        uint64_t m_NextId = 1;
        Entry* m_Stepping = nullptr;
        bool m_InStep = false;
        double m_StepTime = 0;
    };

    // The host of the process's scheduler. The game's kit behaviour
    // implements it: it supplies the engine's scaled time, steps the
    // scheduler from its per-frame update and logs iterator exceptions.
    class ISchedulerHost
    {
    public:
        virtual ~ISchedulerHost() = default;
        virtual double Now() = 0;
        // Called on every Run, so that the host can create its per-frame
        // stepper the first time it is needed.
        virtual void EnsureStepping() = 0;
        virtual void ReportException(std::exception_ptr error) = 0;
    };

    // The process's scheduler (the kit's one default segment), as the game
    // calls it.
    class CoroutineScheduler
    {
    public:
        // The host is not owned; null detaches it (the clock then reads 0).
        static void SetHost(ISchedulerHost* host);
        static ISchedulerHost* GetHost();
        static Scheduler& Instance();

        static CoroutineHandle Run(std::shared_ptr<ICoroutine> coroutine, std::optional<std::string> tag = std::nullopt);
        // Any strong reference with Get() (a managed reference, say): the
        // kit keeps the reference, and so the object, while it runs it.
        template <class R>
            requires requires(const R& r) { { r.Get() } -> std::convertible_to<ICoroutine*>; }
        static CoroutineHandle Run(R reference, std::optional<std::string> tag = std::nullopt)
        {
            return Run(Hold(std::move(reference)), std::move(tag));
        }
        static int StopByTag(std::string_view tag) { return Instance().StopByTag(tag); }
        static void Step() { Instance().Step(); }
        static float WaitForSeconds(float seconds) { return Instance().WaitForSeconds(seconds); }
        static constexpr float WaitForOneFrame = Scheduler::WaitForOneFrame;
        static float WaitUntilDone(CoroutineHandle other) { return Instance().WaitUntilDone(other); }
        static bool IsRunning(CoroutineHandle handle) { return Instance().IsRunning(handle); }

        template <class R> static std::shared_ptr<ICoroutine> Hold(R reference)
        {
            ICoroutine* raw = reference.Get();
            if (!raw)
                return nullptr;
            return std::shared_ptr<ICoroutine>(raw, [keep = std::move(reference)](ICoroutine*) mutable { keep = R{}; });
        }
    };
}
