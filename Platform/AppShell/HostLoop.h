#pragma once

// The host half of the application: the loop that owns the main thread,
// delivers the application's life-cycle events to its delegate, runs the
// calls posted to the main thread and fires the frame pacer, which stands in
// for the display's refresh callback. Headless there is no window system:
// the loop launches and activates the application itself, and SIGTERM or
// SIGINT terminate it. Tests drive the same loop step by step.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>
#include <functional>
#include <mutex>

namespace appshell
{
    // What the application does on its life-cycle events; all run on the
    // thread that runs the loop.
    class ApplicationDelegate
    {
    public:
        virtual ~ApplicationDelegate();
        virtual bool WillFinishLaunching() { return true; }
        virtual bool DidFinishLaunching() = 0;
        virtual void DidBecomeActive() = 0;
        virtual void WillResignActive() = 0;
        virtual void DidEnterBackground() = 0;
        virtual void WillEnterForeground() = 0;
        virtual void DidReceiveMemoryWarning() = 0;
        virtual void WillTerminate() = 0;
    };

    // The frame callback of the loop. Unpaced it fires on every pass of the
    // loop (frames back to back); paced it fires at the preferred rate.
    class FramePacer
    {
    public:
        typedef void (*Callback)(void* userData);

        void Start(Callback callback, void* userData);
        // Stops for good: the callback is dropped.
        void Invalidate();
        bool IsValid() const { return m_Callback != nullptr; }
        void SetPaused(bool paused) { m_Paused = paused; }
        bool IsPaused() const { return m_Paused; }
        void SetPreferredFramesPerSecond(int32_t framesPerSecond) { m_FramesPerSecond = framesPerSecond; }
        int32_t GetPreferredFramesPerSecond() const { return m_FramesPerSecond; }
        void SetPaced(bool paced) { m_Paced = paced; }
        bool IsPaced() const { return m_Paced; }

        // Runs the callback when valid and not paused; true when it ran.
        bool Fire();
        // Seconds until the next fire is due (0 when unpaced or overdue).
        double SecondsUntilDue() const;

    private:
        Callback m_Callback = nullptr;
        void* m_UserData = nullptr;
        bool m_Paused = false;
        bool m_Paced = false;
        int32_t m_FramesPerSecond = 60;
        double m_LastFire = -1.0;
    };

    class HostLoop;

    // A window system's events for the loop: each pass first pumps them into
    // the delegate's calls, and after a pass that drew a frame the source may
    // present it.
    class EventSource
    {
    public:
        virtual ~EventSource();
        virtual void PumpEvents(HostLoop& loop) = 0;
        virtual void DidRunFrame(HostLoop&) {}
    };

    class HostLoop
    {
    public:
        explicit HostLoop(ApplicationDelegate& delegate);
        ~HostLoop();
        HostLoop(const HostLoop&) = delete;
        HostLoop& operator=(const HostLoop&) = delete;

        // The loop of the running application, null when none exists.
        static HostLoop* Current();

        // The events, delivered at once on the calling thread.
        bool Launch();
        void Activate();
        void Resign();
        void EnterBackground();
        void EnterForeground();
        void MemoryWarning();
        // Delivers the termination once and stops the loop.
        void Terminate();

        // A call for the next pass of the loop (the zero-delay perform of
        // the main run loop). Any thread may post.
        void Post(std::function<void()> call);
        // Runs the calls posted before this pass; returns how many ran.
        size_t RunPostedCalls();
        // One pass: the posted calls, then one fire of the frame pacer.
        void RunOnePass();

        // The headless application's life: launch, activate, then passes
        // until Stop or a termination signal, which terminates. Returns 0.
        int Run();
        // The windowed application's life: launch, then passes that pump the
        // source's events (its first show activates) until a termination.
        int Run(EventSource& source);
        void Stop() { m_Stopped = true; }
        bool IsStopped() const { return m_Stopped; }
        bool IsTerminated() const { return m_Terminated; }

        FramePacer& GetFramePacer() { return m_Pacer; }
        ApplicationDelegate& GetDelegate() { return m_Delegate; }

        // SIGTERM and SIGINT set the termination request the loop reads.
        static void InstallTerminationSignals();
        static bool IsTerminationRequested();
        static void ClearTerminationRequest();

    private:
        // Nothing to draw and no call posted: the loop may wait.
        bool IsIdle() const;

        ApplicationDelegate& m_Delegate;
        FramePacer m_Pacer;
        std::mutex m_Mutex;
        std::vector<std::function<void()>> m_Posted;
        // Set with each post, cleared when the list is taken (both under
        // m_Mutex): a pass that finds it clear takes no lock.
        std::atomic<bool> m_AnyPosted{false};
        HostLoop* m_Previous;
        bool m_Stopped = false;
        bool m_Terminated = false;
    };
}
