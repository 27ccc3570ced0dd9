/*
 * Runs the application's life cycle and its frames on one thread. Launch asks the delegate first,
 * then each pass runs the posted calls and fires the pacer when a frame is due. Life cycle steps
 * call the delegate before they post the matching event. Other threads reach the loop through
 * Post, and signals through a flag that both Run loops poll, until Terminate sets m_Stopped.
 */
#include "Platform/AppShell/HostLoop.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include "Platform/AppShell/Clock.h"
#include "Platform/AppShell/DeviceServices.h"

namespace appshell
{
    namespace
    {
        HostLoop* s_Current = nullptr;
        // The signal may arrive on any thread of the process: a lock-free
        // atomic is safe in the handler and orders the main thread's read.
        std::atomic<int> s_TerminationRequested{0};
        // Stops the build where the atomic would need a lock, which a signal handler could
        // deadlock on.
        static_assert(std::atomic<int>::is_always_lock_free);

        void OnTerminationSignal(int) { s_TerminationRequested.store(1, std::memory_order_release); }
    }

    ApplicationDelegate::~ApplicationDelegate() = default;
    EventSource::~EventSource() = default;

    void FramePacer::Start(Callback callback, void* userData)
    {
        m_Callback = callback;
        m_UserData = userData;
        m_Paused = false;
        // A negative time means no frame yet, so the first one is due at once.
        m_LastFire = -1.0;
    }

    void FramePacer::Invalidate()
    {
        m_Callback = nullptr;
        m_UserData = nullptr;
    }

    bool FramePacer::Fire()
    {
        if (m_Callback == nullptr || m_Paused)
            return false;
        // Stamped before the callback, so its running time counts towards the interval: at 50
        // frames a second, a callback of 15 ms leaves a wait of 5 ms.
        m_LastFire = GetClockSeconds();
        m_Callback(m_UserData);
        return true;
    }

    double FramePacer::SecondsUntilDue() const
    {
        if (!m_Paced || m_FramesPerSecond <= 0 || m_LastFire < 0.0)
            return 0.0;
        // Counted from the last actual start, so a late frame delays the next ones instead of
        // causing a burst to catch up.
        const double due = m_LastFire + 1.0 / m_FramesPerSecond;
        const double now = GetClockSeconds();
        return due > now ? due - now : 0.0;
    }

    HostLoop::HostLoop(ApplicationDelegate& delegate) : m_Delegate(delegate), m_Previous(s_Current)
    {
        s_Current = this;
    }

    HostLoop::~HostLoop()
    {
        s_Current = m_Previous;
    }

    HostLoop* HostLoop::Current()
    {
        return s_Current;
    }

    bool HostLoop::Launch()
    {
        if (!m_Delegate.WillFinishLaunching() || !m_Delegate.DidFinishLaunching())
            return false;
        PostLifeCycleEvent(LifeCycleEvent::kDidFinishLaunching);
        return true;
    }

    void HostLoop::Activate()
    {
        m_Delegate.DidBecomeActive();
        PostLifeCycleEvent(LifeCycleEvent::kDidBecomeActive);
    }

    void HostLoop::Resign()
    {
        m_Delegate.WillResignActive();
        PostLifeCycleEvent(LifeCycleEvent::kWillResignActive);
    }

    void HostLoop::EnterBackground()
    {
        m_Delegate.DidEnterBackground();
        PostLifeCycleEvent(LifeCycleEvent::kDidEnterBackground);
    }

    void HostLoop::EnterForeground()
    {
        m_Delegate.WillEnterForeground();
        PostLifeCycleEvent(LifeCycleEvent::kWillEnterForeground);
    }

    void HostLoop::MemoryWarning()
    {
        m_Delegate.DidReceiveMemoryWarning();
    }

    void HostLoop::Terminate()
    {
        if (m_Terminated)
            return;
        // Set before the delegate runs, so a Terminate called from inside WillTerminate or an
        // event handler returns at once.
        m_Terminated = true;
        m_Delegate.WillTerminate();
        PostLifeCycleEvent(LifeCycleEvent::kWillTerminate);
        m_Stopped = true;
    }

    void HostLoop::Post(std::function<void()> call)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Posted.push_back(std::move(call));
        // Raised under the lock, as it is cleared under it together with the swap; otherwise a
        // clear could overwrite it and leave a call waiting in the list.
        m_AnyPosted.store(true, std::memory_order_release);
    }

    size_t HostLoop::RunPostedCalls()
    {
        // Calls posted while these run wait for the next pass. An empty
        // list is not even locked (most passes post nothing).
        if (!m_AnyPosted.load(std::memory_order_acquire))
            return 0;
        std::vector<std::function<void()>> calls;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            calls.swap(m_Posted);
            m_AnyPosted.store(false, std::memory_order_relaxed);
        }
        // Runs without the lock, so a call may itself Post without deadlocking.
        for (std::function<void()>& call : calls)
            call();
        return calls.size();
    }

    bool HostLoop::IsIdle() const
    {
        // A call posted already (the activation's start of the engine among
        // them) runs at once, not after a wait.
        return (!m_Pacer.IsValid() || m_Pacer.IsPaused()) && !m_AnyPosted.load(std::memory_order_acquire);
    }

    void HostLoop::RunOnePass()
    {
        RunPostedCalls();
        if (!m_Stopped)
            m_Pacer.Fire();
    }

    int HostLoop::Run()
    {
        if (!Launch())
            return 0;
        if (!m_Stopped)
            Activate();
        while (!m_Stopped)
        {
            if (IsTerminationRequested())
            {
                Terminate();
                break;
            }
            const double wait = m_Pacer.SecondsUntilDue();
            if (wait > 0.0)
                std::this_thread::sleep_for(std::chrono::duration<double>(wait));
            else if (IsIdle())
                // Nothing to draw: wait for posted calls without spinning.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            RunOnePass();
        }
        return 0;
    }

    int HostLoop::Run(EventSource& source)
    {
        if (!Launch())
            return 0;
        // Activate is not called here, unlike in the other Run; the source is handed the loop and
        // can call it.
        while (!m_Stopped)
        {
            source.PumpEvents(*this);
            if (!m_Stopped && IsTerminationRequested())
                Terminate();
            if (m_Stopped)
                break;
            const double wait = m_Pacer.SecondsUntilDue();
            // Capped at 5 ms so that events are pumped during a long wait: a 20 ms wait becomes
            // about four short sleeps.
            if (wait > 0.0)
                std::this_thread::sleep_for(std::chrono::duration<double>(std::min(wait, 0.005)));
            else if (IsIdle())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            RunPostedCalls();
            // The due time is checked again because the sleep may have been cut short, and
            // m_Stopped again because the frame itself may end the loop.
            if (!m_Stopped && m_Pacer.SecondsUntilDue() <= 0.0 && m_Pacer.Fire() && !m_Stopped)
                source.DidRunFrame(*this);
        }
        return 0;
    }

    void HostLoop::InstallTerminationSignals()
    {
        struct sigaction action = {};
        action.sa_handler = &OnTerminationSignal;
        sigemptyset(&action.sa_mask);
        sigaction(SIGTERM, &action, nullptr);
        sigaction(SIGINT, &action, nullptr);
    }

    bool HostLoop::IsTerminationRequested()
    {
        return s_TerminationRequested.load(std::memory_order_acquire) != 0;
    }

    // The request is shared by the process and outlives a loop; while set, a later Run terminates
    // on its first pass.
    void HostLoop::ClearTerminationRequest()
    {
        s_TerminationRequested.store(0, std::memory_order_release);
    }
}
