/*
 * Scripts a screen recorder in memory and hands out the one recorder the process uses. A request
 * settles its outcome and changes the state on the caller's thread, under m_Lock, then queues its
 * callback; the worker in Run delivers the callbacks one at a time in the order they were queued,
 * with the lock released. The same lock guards the queue, the state flags and the record of calls,
 * so a helper that runs with it held must not take it again. The process-wide pointer has a
 * separate lock of its own.
 */
#include "Platform/NativeServices/ScreenRecorder.h"

#include <cstring>
#include <utility>

namespace nativeservices
{
    namespace
    {
        // The code the stand-in answers with while it is unavailable.
        constexpr int64_t kUnavailableCode = -1;
    }

    // The worker may enter Run before this constructor returns. That works because m_Worker is the
    // last member declared, so the lock, the queue and the flags already exist; keep it last.
    StandInRecorder::StandInRecorder() : m_Worker([this] { Run(); }) {}

    // Answers still queued are delivered before the join returns, because Run leaves only once the
    // queue is empty. The last reference must not be dropped inside an answer, since the worker
    // cannot join itself.
    StandInRecorder::~StandInRecorder()
    {
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            m_Stopping = true;
        }
        m_Wake.notify_all();
        m_Worker.join();
    }

    void StandInRecorder::Run()
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        for (;;)
        {
            // Stopping also satisfies this wait, so an empty queue after it can only mean the end.
            // With two answers queued and m_Stopping set, both still run and the third pass
            // returns.
            m_Wake.wait(lock, [this] { return m_Stopping || !m_Answers.empty(); });
            if (m_Answers.empty())
                return;
            std::function<void()> answer = std::move(m_Answers.front());
            m_Answers.pop_front();
            // Marks the popped answer as still under way; without it Drain would see an empty
            // queue and return before the callback had finished.
            m_Busy = true;
            // The callback runs unlocked, so it may call back into the recorder, for example to
            // start the next request.
            lock.unlock();
            answer();
            lock.lock();
            m_Busy = false;
            if (m_Answers.empty())
                m_Idle.notify_all();
        }
    }

    void StandInRecorder::Answer(std::function<void()> answer)
    {
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            m_Answers.push_back(std::move(answer));
        }
        m_Wake.notify_one();
    }

    // Answers queued by a running answer are waited for too, since m_Busy stays set until that one
    // returns and the queue is then looked at again. Calling this from an answer would wait
    // forever on itself.
    void StandInRecorder::Drain()
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        m_Idle.wait(lock, [this] { return m_Answers.empty() && !m_Busy; });
    }

    // The code stays in force for every later request of that kind until ClearError. A request
    // already made keeps the outcome it was given.
    void StandInRecorder::SetError(Request request, int64_t code)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Errors[request] = code;
    }

    void StandInRecorder::ClearError(Request request)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Errors.erase(request);
    }

    // Unavailability wins over a scripted code: with 5 set for StartRecording and available false,
    // the answer is -1. The call is counted either way.
    RecorderError StandInRecorder::ErrorFor(Request request)
    {
        // Under the lock.
        ++m_Seen.calls;
        if (!available)
            return kUnavailableCode;
        const auto it = m_Errors.find(request);
        return it == m_Errors.end() ? RecorderError() : RecorderError(it->second);
    }

    StandInRecorder::Seen StandInRecorder::Snapshot()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Seen;
    }

    bool StandInRecorder::IsAvailable() { return available; }

    bool StandInRecorder::IsRecording()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Recording;
    }

    void StandInRecorder::SetMicrophoneEnabled(bool enabled)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        ++m_Seen.calls;
        m_Seen.microphone = enabled;
    }

    void StandInRecorder::SetCameraEnabled(bool enabled)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        ++m_Seen.calls;
        m_Seen.camera = enabled;
    }

    // The outcome is fixed here, not when the worker gets to it, so a later SetError or change of
    // available does not alter it. State changes before done runs: after a successful
    // StartRecording, IsRecording is true at once, while done may still be queued.
    void StandInRecorder::Reply(Request request, RecorderDone done, const std::function<void()>& onSuccess)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        const RecorderError error = ErrorFor(request);
        if (!error && onSuccess)
            onSuccess();
        // Pushed directly because Answer would take m_Lock a second time. An empty done is still
        // queued, and the worker skips it.
        m_Answers.push_back([done = std::move(done), error] {
            if (done)
                done(error);
        });
        m_Wake.notify_one();
    }

    void StandInRecorder::StartRecording(RecorderDone done)
    {
        Reply(Request::StartRecording, std::move(done), [this] { m_Recording = true; });
    }

    void StandInRecorder::StopRecording(RecorderDone done)
    {
        Reply(Request::StopRecording, std::move(done), [this] { m_Recording = false; });
    }

    // The callback has no place for an error, so a scripted failure or an unavailable recorder
    // looks the same to the caller as success. m_Recording is left as it is.
    void StandInRecorder::DiscardRecording(std::function<void()> done)
    {
        Reply(Request::DiscardRecording, [done = std::move(done)](RecorderError) {
            if (done)
                done();
        }, nullptr);
    }

    void StandInRecorder::ChooseBroadcastService(bool inPopover, RecorderDone done)
    {
        {
            // Kept in a scope of its own because Reply takes the lock itself. The popover flag is
            // noted even when the request then fails.
            std::lock_guard<std::mutex> lock(m_Lock);
            m_Seen.pickerInPopover = inPopover;
        }
        Reply(Request::ChooseBroadcastService, std::move(done), nullptr);
    }

    void StandInRecorder::StartBroadcast(RecorderDone done)
    {
        // A new broadcast starts unpaused, whatever the previous one left behind.
        Reply(Request::StartBroadcast, std::move(done), [this] {
            m_Broadcasting = true;
            m_Paused = false;
        });
    }

    void StandInRecorder::FinishBroadcast(RecorderDone done)
    {
        Reply(Request::FinishBroadcast, std::move(done), [this] { m_Broadcasting = m_Paused = false; });
    }

    void StandInRecorder::PauseBroadcast()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        ++m_Seen.calls;
        // Pausing without a broadcast leaves the flag false, so paused implies broadcasting.
        m_Paused = m_Broadcasting;
    }

    void StandInRecorder::ResumeBroadcast()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        ++m_Seen.calls;
        m_Paused = false;
    }

    bool StandInRecorder::IsBroadcasting()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Broadcasting;
    }

    bool StandInRecorder::IsBroadcastPaused()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Paused;
    }

    // The state is cleared before the handler is queued, so the handler already finds
    // IsBroadcasting false. This is not a request, so it is not counted in calls.
    void StandInRecorder::EndBroadcastBySelf(RecorderError error)
    {
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            m_Broadcasting = m_Paused = false;
        }
        Answer([this, error] {
            if (onBroadcastFinished)
                onBroadcastFinished(error);
        });
    }

    void StandInRecorder::PresentPreview(int32_t style, std::function<void()> closed)
    {
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            ++m_Seen.calls;
            ++m_Seen.previewsPresented;
            m_Seen.lastPreviewStyle = style;
            // Holds one callback at a time: presenting again before the first preview is closed
            // replaces the first callback, which then never runs.
            m_PreviewClosed = std::move(closed);
        }
        // Must stay outside the block above, because ClosePreview takes the same lock.
        if (closePreviewAtOnce)
            ClosePreview();
    }

    void StandInRecorder::ClosePreview()
    {
        std::function<void()> closed;
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            // Taking the callback out makes closing a one-time event: a second ClosePreview finds
            // it empty and queues nothing.
            closed = std::exchange(m_PreviewClosed, nullptr);
        }
        if (closed)
            Answer(std::move(closed));
    }

    void StandInRecorder::SetCameraPreviewShown(bool shown)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        ++m_Seen.calls;
        m_Seen.cameraPreview = shown;
    }

    void StandInRecorder::ShowOverlayWindow(const ViewRect& frame, const RecordButtonShape& button)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        ++m_Seen.calls;
        ++m_Seen.overlayShows;
        m_Seen.overlayShown = true;
        m_Seen.overlayFrame = frame;
        m_Seen.button = button;
    }

    void StandInRecorder::HideOverlayWindow()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        ++m_Seen.calls;
        m_Seen.overlayShown = false;
    }

    void StandInRecorder::Log(const std::string& line)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Seen.log.push_back(line);
    }

    namespace
    {
        std::mutex& RecorderLock()
        {
            static std::mutex s_Lock;
            return s_Lock;
        }

        // Callers must hold RecorderLock while they use the returned reference. The pointer is
        // allocated and never deleted, so no static destructor ends the recorder and joins its
        // worker at process exit.
        std::shared_ptr<ScreenRecorder>& CurrentRecorder()
        {
            static auto* s_Current = new std::shared_ptr<ScreenRecorder>();
            return *s_Current;
        }
    }

    // The default is made on first use, and again after SetProcessRecorder was given null. Making
    // it under the lock keeps two first callers from getting different recorders.
    std::shared_ptr<ScreenRecorder> ProcessRecorder()
    {
        std::lock_guard<std::mutex> lock(RecorderLock());
        if (!CurrentRecorder())
            CurrentRecorder() = std::make_shared<StandInRecorder>();
        return CurrentRecorder();
    }

    void SetProcessRecorder(std::shared_ptr<ScreenRecorder> recorder)
    {
        // Carries the previous recorder out of the locked block. Its remaining answers run while
        // it ends, and one that calls ProcessRecorder would otherwise block on the lock held here.
        std::shared_ptr<ScreenRecorder> old;
        {
            std::lock_guard<std::mutex> lock(RecorderLock());
            old = std::exchange(CurrentRecorder(), std::move(recorder));
        }
        // The old one ends (and joins its worker) outside the lock.
        old.reset();
    }

    bool UseRecorderFromArguments(int argc, const char* const* argv)
    {
        // Starts at 1 to pass over the program name. The switch must match exactly, and null
        // entries are skipped.
        for (int i = 1; i < argc; ++i)
            if (argv[i] && std::strcmp(argv[i], kFakeScreenRecordingSwitch) == 0)
            {
                auto recorder = std::make_shared<StandInRecorder>();
                recorder->available = true;
                recorder->closePreviewAtOnce = true;
                SetProcessRecorder(std::move(recorder));
                return true;
            }
        return false;
    }
}
