#pragma once

// The system's screen recorder, broadcast picker and the views the recording
// plug-in puts over the game, as the plug-in drives them. The plug-in's
// portable logic runs over this; the phone's back end is the platform's own.
// On Linux the process's recorder is unavailable (the availability query
// answers false, as on a device without screen recording) unless a stand-in
// that answers is installed: tests script one, the player's switch
// "-fake-screen-recording" installs one that answers every request with
// success. Completions arrive on a worker thread, as the platform's
// completion handlers do.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace nativeservices
{
    // An error's code; empty for success.
    using RecorderError = std::optional<int64_t>;
    using RecorderDone = std::function<void(RecorderError)>;

    struct ViewRect
    {
        float x = 0;
        float y = 0;
        float width = 0;
        float height = 0;
        bool operator==(const ViewRect&) const = default;
    };

    // The floating record button as it is drawn: a round white-bordered
    // button with a red circle (not recording) or a red soft square (recording).
    struct RecordButtonShape
    {
        ViewRect frame;
        float cornerRadius = 0;
        float borderWidth = 0;
        float shadowOpacity = 0;
        ViewRect shadowOval;
        ViewRect circle;
        ViewRect square;
        float squareCornerRadius = 0;
        bool circleHidden = false;
        bool squareHidden = true;
    };

    class ScreenRecorder
    {
    public:
        enum class Request : int32_t
        {
            StartRecording,
            StopRecording,
            DiscardRecording,
            ChooseBroadcastService,
            StartBroadcast,
            FinishBroadcast,
        };

        virtual ~ScreenRecorder() = default;
        virtual bool IsAvailable() = 0;
        virtual bool IsRecording() = 0;
        virtual void SetMicrophoneEnabled(bool enabled) = 0;
        virtual void SetCameraEnabled(bool enabled) = 0;
        virtual void StartRecording(RecorderDone done) = 0;
        // Success holds a preview of the recording for PresentPreview.
        virtual void StopRecording(RecorderDone done) = 0;
        virtual void DiscardRecording(std::function<void()> done) = 0;
        // Shows the system's picker of broadcast services (in a popover on a
        // tablet); done with the player's choice made, or the error.
        virtual void ChooseBroadcastService(bool inPopover, RecorderDone done) = 0;
        // The chosen service's broadcast.
        virtual void StartBroadcast(RecorderDone done) = 0;
        virtual void FinishBroadcast(RecorderDone done) = 0;
        virtual void PauseBroadcast() = 0;
        virtual void ResumeBroadcast() = 0;
        virtual bool IsBroadcasting() = 0;
        virtual bool IsBroadcastPaused() = 0;
        // Set by the plug-in: the broadcast ended by itself (or with the error).
        std::function<void(RecorderError)> onBroadcastFinished;

        // The views over the game.
        virtual void PresentPreview(int32_t style, std::function<void()> closed) = 0;
        virtual void SetCameraPreviewShown(bool shown) = 0;
        virtual void ShowOverlayWindow(const ViewRect& frame, const RecordButtonShape& button) = 0;
        virtual void HideOverlayWindow() = 0;
        virtual float NativeScale() = 0;
        virtual bool IsPhone() = 0;
        virtual void Log(const std::string& line) = 0;
    };

    // Answers from its own worker thread. Unavailable unless told; every
    // request succeeds unless an error code is set for it.
    class StandInRecorder final : public ScreenRecorder
    {
    public:
        StandInRecorder();
        ~StandInRecorder() override;

        bool IsAvailable() override;
        bool IsRecording() override;
        void SetMicrophoneEnabled(bool enabled) override;
        void SetCameraEnabled(bool enabled) override;
        void StartRecording(RecorderDone done) override;
        void StopRecording(RecorderDone done) override;
        void DiscardRecording(std::function<void()> done) override;
        void ChooseBroadcastService(bool inPopover, RecorderDone done) override;
        void StartBroadcast(RecorderDone done) override;
        void FinishBroadcast(RecorderDone done) override;
        void PauseBroadcast() override;
        void ResumeBroadcast() override;
        bool IsBroadcasting() override;
        bool IsBroadcastPaused() override;
        void PresentPreview(int32_t style, std::function<void()> closed) override;
        void SetCameraPreviewShown(bool shown) override;
        void ShowOverlayWindow(const ViewRect& frame, const RecordButtonShape& button) override;
        void HideOverlayWindow() override;
        float NativeScale() override { return nativeScale; }
        bool IsPhone() override { return true; }
        void Log(const std::string& line) override;

        // Waits until every answer queued so far has been given.
        void Drain();
        // The player closes the preview (on the worker, as the platform would).
        void ClosePreview();
        // Ends a running broadcast from the service's side.
        void EndBroadcastBySelf(RecorderError error);

        // What a test scripts; set before the requests.
        std::atomic<bool> available{false};
        std::atomic<bool> closePreviewAtOnce{false};
        float nativeScale = 1;
        void SetError(Request request, int64_t code);
        void ClearError(Request request);

        // What it was asked.
        struct Seen
        {
            int32_t calls = 0;
            int32_t previewsPresented = 0;
            int32_t lastPreviewStyle = 0;
            bool cameraPreview = false;
            bool overlayShown = false;
            int32_t overlayShows = 0;
            ViewRect overlayFrame;
            RecordButtonShape button;
            bool microphone = false;
            bool camera = false;
            bool pickerInPopover = false;
            std::vector<std::string> log;
        };
        Seen Snapshot();

    private:
        void Answer(std::function<void()> answer);
        // Answers the request with its scripted outcome; onSuccess runs
        // under the lock at once when it succeeds.
        void Reply(Request request, RecorderDone done, const std::function<void()>& onSuccess);
        RecorderError ErrorFor(Request request);
        void Run();

        std::mutex m_Lock;
        std::condition_variable m_Wake;
        std::condition_variable m_Idle;
        std::deque<std::function<void()>> m_Answers;
        bool m_Busy = false;
        bool m_Stopping = false;
        std::map<Request, int64_t> m_Errors;
        Seen m_Seen;
        bool m_Recording = false;
        bool m_Broadcasting = false;
        bool m_Paused = false;
        std::function<void()> m_PreviewClosed;
        std::thread m_Worker;
    };

    // The process's recorder: an unavailable stand-in until one is set.
    // Shared: a plug-in made over one keeps it while another is set.
    std::shared_ptr<ScreenRecorder> ProcessRecorder();
    void SetProcessRecorder(std::shared_ptr<ScreenRecorder> recorder);
    // "-fake-screen-recording": an available stand-in that answers every
    // request with success and closes the preview at once. True when set.
    bool UseRecorderFromArguments(int argc, const char* const* argv);
    inline constexpr const char* kFakeScreenRecordingSwitch = "-fake-screen-recording";
}
