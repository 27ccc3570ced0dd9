/*
 * Steps iterators cooperatively, one MoveNext at a time, and keeps each one's next resume time.
 * Run adds an entry to a start-ordered list and to an id map and steps it at once; Step later
 * walks the list, asks Due about each live entry and hands the due ones to Advance, which stores
 * the newly yielded time. Leaving the map is what makes a coroutine count as ended, for handles
 * and for waiters alike. The static facade forwards to one process-wide Scheduler, whose clock and
 * error sink come from the host.
 */
#include "Platform/Coroutines/CoroutineScheduler.h"

#include <cmath>
#include <cstdio>

namespace corokit
{
    Scheduler::Scheduler(TimeSource time, ErrorSink errors) : m_Time(std::move(time)), m_Errors(std::move(errors)) {}

    Scheduler::~Scheduler() = default;

    double Scheduler::LocalTime() const
    {
        if (m_InStep)
            return m_StepTime;
        return m_Time ? m_Time() : 0.0;
    }

    CoroutineHandle Scheduler::Run(std::shared_ptr<ICoroutine> coroutine, std::optional<std::string> tag)
    {
        if (!coroutine)
            throw std::invalid_argument("CoroutineScheduler.Run: the coroutine is null");
        auto entry = std::make_shared<Entry>();
        entry->id = m_NextId++;
        entry->coroutine = std::move(coroutine);
        entry->tag = std::move(tag);
        // Registered before the first step, so that step can already find its own coroutine by
        // tag.
        m_Entries.push_back(entry);
        m_ById.emplace(entry->id, entry);
        Advance(entry);
        return CoroutineHandle{entry->id};
    }

    int Scheduler::StopByTag(std::string_view tag)
    {
        // Take them all out first: a Dispose may start or stop coroutines.
        std::vector<std::shared_ptr<Entry>> stopped;
        for (const auto& e : m_Entries)
            if (e->alive && e->tag && *e->tag == tag)
            {
                // Cleared before any Dispose runs, so a Dispose that stops the same tag again
                // cannot pick this entry twice.
                e->alive = false;
                m_ById.erase(e->id);
                stopped.push_back(e);
            }
        for (const auto& e : stopped)
        {
            try
            {
                e->coroutine->Dispose();
            }
            catch (...)
            {
                Report(std::current_exception());
            }
        }
        // Step walks the list by index, so during a step the dead entries stay in place and Step
        // removes them at its end.
        if (!m_InStep)
            std::erase_if(m_Entries, [](const std::shared_ptr<Entry>& e) { return !e->alive; });
        return static_cast<int>(stopped.size());
    }

    float Scheduler::WaitUntilDone(CoroutineHandle other)
    {
        if (!m_Stepping || !IsRunning(other) || other.id == m_Stepping->id)
            return WaitForOneFrame;
        // Advance keeps this id only if the infinity returned here is also what the step yields.
        m_Stepping->waitingFor = other.id;
        return std::numeric_limits<float>::infinity();
    }

    // The clock is narrowed to float just as WaitForSeconds narrows its result, so a zero wait
    // compares equal and is due. Against the double, a resume time that was rounded up would still
    // look like the future.
    bool Scheduler::Due(const Entry& entry) const
    {
        if (entry.waitingFor != 0)
            return !IsRunning(CoroutineHandle{entry.waitingFor});
        // NaN compares false everywhere; it counts as the next frame rather
        // than as never.
        return !(entry.resumeAt > static_cast<float>(m_StepTime));
    }

    void Scheduler::Step()
    {
        if (m_InStep)
            return;
        m_StepTime = m_Time ? m_Time() : 0.0;
        m_InStep = true;
        // Fixed up front: with 2 entries at the start, one added during the step gets index 2 and
        // is left for the next frame.
        const size_t count = m_Entries.size();
        for (size_t i = 0; i < count; ++i)
        {
            // A copy of the pointer, since a Run inside the step can reallocate the list.
            std::shared_ptr<Entry> e = m_Entries[i];
            if (e->alive && Due(*e))
                Advance(e);
        }
        m_InStep = false;
        std::erase_if(m_Entries, [](const std::shared_ptr<Entry>& e) { return !e->alive; });
    }

    void Scheduler::Advance(const std::shared_ptr<Entry>& entry)
    {
        // Steps nest when a coroutine calls Run, so the outer one is put back for its own later
        // WaitUntilDone.
        Entry* outer = m_Stepping;
        m_Stepping = entry.get();
        entry->waitingFor = 0;
        bool more = false;
        float next = WaitForOneFrame;
        try
        {
            more = entry->coroutine->MoveNext();
            if (more && entry->alive)
                next = entry->coroutine->get_Current();
        }
        catch (...)
        {
            more = false;
            Report(std::current_exception());
        }
        m_Stepping = outer;
        if (!entry->alive)
            return; // stopped during its own step: already disposed
        if (!more)
        {
            End(*entry);
            return;
        }
        // A wait registered during the step holds only when that is what the
        // step yielded.
        if (entry->waitingFor != 0 && !(next == std::numeric_limits<float>::infinity()))
            entry->waitingFor = 0;
        entry->resumeAt = next;
    }

    void Scheduler::End(Entry& entry)
    {
        // No Dispose here: the iterator has ended by itself or has thrown.
        entry.alive = false;
        m_ById.erase(entry.id);
        if (!m_InStep)
            std::erase_if(m_Entries, [](const std::shared_ptr<Entry>& e) { return !e->alive; });
    }

    void Scheduler::Report(std::exception_ptr error)
    {
        if (m_Errors)
        {
            m_Errors(error);
            return;
        }
        try
        {
            std::rethrow_exception(error);
        }
        catch (const std::exception& e)
        {
            std::fprintf(stderr, "CoroutineScheduler: a coroutine threw: %s\n", e.what());
        }
        catch (...)
        {
            std::fputs("CoroutineScheduler: a coroutine threw\n", stderr);
        }
    }

    namespace
    {
        ISchedulerHost* s_Host = nullptr;
    }

    void CoroutineScheduler::SetHost(ISchedulerHost* host)
    {
        s_Host = host;
        Scheduler& s = Instance();
        if (host)
        {
            // The raw pointer is captured, so the host must stay alive until it is replaced or
            // detached.
            s.SetTimeSource([host] { return host->Now(); });
            s.SetErrorSink([host](std::exception_ptr e) { host->ReportException(std::move(e)); });
        }
        else
        {
            s.SetTimeSource({});
            s.SetErrorSink({});
        }
    }

    ISchedulerHost* CoroutineScheduler::GetHost() { return s_Host; }

    Scheduler& CoroutineScheduler::Instance()
    {
        // Lives for the process, like the host behaviour that survives scene
        // loads; never destroyed, so no iterator is released during exit.
        static Scheduler* s_Scheduler = new Scheduler();
        return *s_Scheduler;
    }

    CoroutineHandle CoroutineScheduler::Run(std::shared_ptr<ICoroutine> coroutine, std::optional<std::string> tag)
    {
        if (s_Host)
            s_Host->EnsureStepping();
        return Instance().Run(std::move(coroutine), std::move(tag));
    }
}
