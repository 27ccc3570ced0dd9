/*
 * Keeps a per-thread chain of running steps: a step that ends adds its whole time to the step
 * around it, which later leaves that time out of its own.
 */
#include "game/foundation/core/StepTiming.h"

#include <chrono>

namespace Game::StepTiming
{
    namespace Detail
    {
        Sink s_Sink = nullptr;
    }

    namespace
    {
        // The innermost step running on this thread, whose own time excludes the steps inside it.
        thread_local Scope* t_Current = nullptr;

        int64_t Now()
        {
            return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
        }
    }

    void Install(Sink sink) { Detail::s_Sink = sink; }

    void Scope::Begin(const char* step)
    {
        m_Step = step;
        m_Outer = t_Current;
        t_Current = this;
        m_Start = Now();
    }

    void Scope::End()
    {
        const int64_t total = Now() - m_Start;
        t_Current = m_Outer;
        // Done even if the sink was removed meanwhile. With a sink, 10 ns around an inner 4
        // reports 10 and 6.
        if (m_Outer != nullptr)
            m_Outer->m_InnerNs += total;
        if (Sink sink = Detail::s_Sink)
            sink(m_Step, total, total - m_InnerNs);
    }
}
