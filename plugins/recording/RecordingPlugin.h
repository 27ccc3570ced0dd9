#pragma once

// The recording plug-in: the 18 C entry points of screen recording and
// broadcasting (Platform/NativeServices/RecordingEntryPoints.inc), the
// floating record button's geometry, and the outcome of every request sent
// to the game object "vezoz_replay_kit" as a named message with one text
// (empty on success, the error's code in decimal on failure). Portable: it
// drives the recorder of Platform/NativeServices/ScreenRecorder.h; the
// phone's recorder is plugins/ios/recording.
//
// The entry points come from the game's main thread; the recorder's
// completions from threads of its choosing, so the state is locked.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "Platform/NativeServices/ScreenRecorder.h"

namespace recordingplugin
{
    inline constexpr const char* kGameObjectName = "vezoz_replay_kit";

    // The button for a widget of side w: corner radius w / 2, border w x 0.12,
    // a shadow oval of w x 1.02 centred, the red circle inset by
    // w x 0.12 + w x 0.052, the red square of side w / 2 centred with corner
    // radius w x 0.12.
    nativeservices::RecordButtonShape MakeRecordButton(const nativeservices::ViewRect& widgetRect);

    class RecordingPlugin
    {
    public:
        // How a message leaves: the engine's plug-in message queue by default.
        using Sender = std::function<void(const char* method, const std::string& text)>;

        explicit RecordingPlugin(nativeservices::ScreenRecorder& recorder, Sender send = nullptr);
        // Over a recorder it keeps alive.
        explicit RecordingPlugin(std::shared_ptr<nativeservices::ScreenRecorder> recorder, Sender send = nullptr);
        ~RecordingPlugin();

        bool isReplayKitAvailable();
        bool isBroadcastAvailable() { return isReplayKitAvailable(); }
        void startRecording();
        void stopRecording();
        void discardRecording();
        void showPreview();
        void setPreviewPresentationStyle(int32_t style);
        void setUseMicrophone(bool use);
        void setUseCamera(bool use);
        void setWidgetPositionAndSize(float x, float y, float size);
        void showOverlayWindow();
        void hideOverlayWindow();
        void selectBroadcastService();
        void startBroadcast();
        void pauseBroadcast();
        void resumeBroadcast();
        void stopBroadcast();
        bool isBroadcasting();
        bool isBroadcastingPaused();
        // The record button was tapped.
        void onButton();

        // For tests: what the plug-in holds.
        struct State
        {
            bool hasPreview = false;
            bool isDisplayingPreview = false;
            bool hasOverlayWindow = false;
            bool overlayHidden = true;
            nativeservices::ViewRect widgetRect;
            nativeservices::RecordButtonShape button;
            bool useMicrophone = false;
            bool useCamera = false;
            int32_t presentationStyle = 0;
            bool hasBroadcastController = false;
        };
        State GetState();

    private:
        void Send(const char* method, const std::string& text = std::string());
        void Report(nativeservices::RecorderError error, const char* method);
        void Log(const std::string& line) { m_Recorder.Log(line); }
        void SetCustomRecordIsRecording(bool recording);
        void PreviewClosed();

        std::shared_ptr<nativeservices::ScreenRecorder> m_Kept;
        nativeservices::ScreenRecorder& m_Recorder;
        Sender m_Send;
        std::recursive_mutex m_Lock;
        State m_State;
    };

    // The process's plug-in over the process's recorder, made on first use.
    RecordingPlugin& Plugin();
    // Replaces it (tests: over their own recorder and sender); null makes
    // the next use build the process's again.
    void SetPlugin(std::unique_ptr<RecordingPlugin> plugin);
    // Registers the 18 entry points in the player's plug-in table.
    void RegisterEntryPoints();
    // Calls of the entry points since start, but for the availability query.
    int32_t EntryPointCalls();
}

// The entry points, declared from the one list so that the definitions and
// the game's look-up agree on every signature.
extern "C"
{
#define VZ_RECORDING_ENTRY_POINT(name, result, params, args) result name params;
#include "Platform/NativeServices/RecordingEntryPoints.inc"
#undef VZ_RECORDING_ENTRY_POINT
}
