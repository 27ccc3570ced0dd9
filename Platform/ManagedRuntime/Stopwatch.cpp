/*
 * Sums finished intervals in m_Elapsed and, while running, adds the time since m_StartedAt on each
 * query. All readings come from GetTimestamp, so Start and Restart note one and Stop adds the
 * difference.
 */
#include "Platform/ManagedRuntime/Stopwatch.h"

#include <time.h>

#include "Platform/ManagedRuntime/Reflection.h"

namespace mrt {
namespace Diagnostics {

int64_t Stopwatch::GetTimestamp()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // 2 s and 5 ns give 2000000005.
    return static_cast<int64_t>(ts.tv_sec) * Frequency + ts.tv_nsec;
}

Ref<Stopwatch> Stopwatch::StartNew()
{
    Ref<Stopwatch> watch = New<Stopwatch>();
    watch->Start();
    return watch;
}

void Stopwatch::Start()
{
    // Starting again while running keeps the earlier start time, so the open interval is not cut
    // short.
    if (m_Running)
        return;
    m_StartedAt = GetTimestamp();
    m_Running = true;
}

void Stopwatch::Stop()
{
    if (!m_Running)
        return;
    m_Elapsed += GetTimestamp() - m_StartedAt;
    m_Running = false;
}

void Stopwatch::Reset()
{
    m_Elapsed = 0;
    m_Running = false;
}

void Stopwatch::Restart()
{
    m_Elapsed = 0;
    m_StartedAt = GetTimestamp();
    m_Running = true;
}

int64_t Stopwatch::get_ElapsedTicks() const { return m_Elapsed + (m_Running ? GetTimestamp() - m_StartedAt : 0); }

} // namespace Diagnostics

void RegisterStopwatchClasses(Assembly& core) { core.Register<Diagnostics::Stopwatch>("System.Diagnostics", "Stopwatch"); }

} // namespace mrt
