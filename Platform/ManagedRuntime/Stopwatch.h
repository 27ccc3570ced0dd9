// System.Diagnostics.Stopwatch on the monotonic clock: elapsed time across
// start and stop intervals, in nanosecond ticks.
#pragma once

#include <cstdint>

#include "Platform/ManagedRuntime/Object.h"
#include "Platform/ManagedRuntime/TimeSpan.h"

namespace mrt {

class Assembly;

namespace Diagnostics {

class Stopwatch final : public Object
{
    MRT_CLASS(Stopwatch, Object)
public:
    static constexpr int64_t Frequency = 1000000000;
    static constexpr bool IsHighResolution = true;
    static int64_t GetTimestamp();
    static Ref<Stopwatch> StartNew();

    void Start();
    void Stop();
    // Stopped, with nothing elapsed.
    void Reset();
    // Reset and started.
    void Restart();
    bool get_IsRunning() const { return m_Running; }
    int64_t get_ElapsedTicks() const;
    int64_t get_ElapsedMilliseconds() const { return get_ElapsedTicks() / 1000000; }
    TimeSpan get_Elapsed() const { return TimeSpan(get_ElapsedTicks() / 100); }

private:
    int64_t m_Elapsed = 0;
    int64_t m_StartedAt = 0;
    bool m_Running = false;
};

} // namespace Diagnostics

void RegisterStopwatchClasses(Assembly& core);

} // namespace mrt
