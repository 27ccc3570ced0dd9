#pragma once

// Screen recording and live broadcasting as the game drives them: the
// recording plug-in's entry points (looked up by name in the player's plug-in
// table), the plug-in's result messages (received by name on the game object
// "vezoz_replay_kit"), the recording and broadcast state, one event per step
// for the screens, and the plug-in's floating record button placed on the
// screen. MicrophoneCapture, beside it on the same object, plays the
// microphone while a broadcast with the microphone runs.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Platform/ManagedRuntime/Function.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "game/model/root/ScreenRecordingService.h"
#include "managed/common-framework/Core/CommonBehaviour.h"
#include "managed/engine/Math/Vector.h"

namespace Game
{
    // Subscriptions by owner; raised only when someone listens.
    template <class... A> class BridgeEvent
    {
    public:
        void Add(const void* owner, mrt::Function<void(A...)> handler) { m_Handlers.emplace_back(owner, std::move(handler)); }
        void Remove(const void* owner)
        {
            std::erase_if(m_Handlers, [owner](const auto& entry) { return entry.first == owner; });
        }
        bool HasSubscribers() const { return !m_Handlers.empty(); }
        void Raise(A... args)
        {
            if (m_Handlers.empty())
                return;
            // Handlers may unsubscribe while it is raised.
            const auto current = m_Handlers;
            for (const auto& entry : current)
                if (entry.second)
                    entry.second(args...);
        }

    private:
        std::vector<std::pair<const void*, mrt::Function<void(A...)>>> m_Handlers;
    };

    // The plug-in's entry points, resolved once from the player's table.
    struct RecordingPluginCalls
    {
#define VZ_RECORDING_ENTRY_POINT(name, result, params, args) result(*name) params = nullptr;
#include "Platform/NativeServices/RecordingEntryPoints.inc"
#undef VZ_RECORDING_ENTRY_POINT
        // Looks every one up again; the names not found, separated by ", ".
        std::string Resolve();
    };

    class MicrophoneCapture;

    class StreamingBridge final : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(StreamingBridge, TallowinCommonCore::CommonBehaviour)
    public:
        static constexpr const char* kMissingEntryPoints = "StreamingBridge: the recording plug-in's entry points are missing: ";

        bool keepAcrossScenes = true;
        bool useMicrophone = true;
        bool useCamera = true;
        bool overlayRequested = true;
        int32_t widgetAnchor = 1;
        VezozEngine::Vector2 widgetPosition{0, 0};
        float widgetSize = 100;
        float widgetSizeFactor = 0.1f;
        bool relativeWidgetSize = true;
        int32_t previewStyle = 0;
        bool overlayShown = false;
        bool previewAfterStop = false;
        mrt::Ref<MicrophoneCapture> microphoneCapture;
        bool isAvailable = false;
        bool isRecording = false;
        bool isBroadcasting = false;
        bool isBroadcastAvailable = false;
        bool isBroadcastPaused = false;

        BridgeEvent<int32_t> recordingStartFailed;
        BridgeEvent<> recordingStarted;
        BridgeEvent<int32_t> recordingStopFailed;
        BridgeEvent<> recordingStopped;
        BridgeEvent<> recordingDiscarded;
        BridgeEvent<> previewCompleted;
        BridgeEvent<> recordingStarting;
        BridgeEvent<> recordingStopping;
        BridgeEvent<> previewShowing;
        BridgeEvent<> recordingDiscarding;
        BridgeEvent<> broadcastServiceSelected;
        BridgeEvent<int32_t> broadcastServiceFailed;
        BridgeEvent<> broadcastStarted;
        BridgeEvent<int32_t> broadcastStartFailed;
        BridgeEvent<> broadcastStopped;
        BridgeEvent<int32_t> broadcastStopFailed;
        BridgeEvent<> broadcastFinished;
        BridgeEvent<int32_t> broadcastFinishFailed;

        static mrt::Ref<StreamingBridge> get_Instance();

        void Awake() { Init(); }
        void Init();
        void ApplyOverlay();

        bool get_IsAvailable() const { return isAvailable; }
        bool get_IsRecording() const { return isRecording; }
        bool get_IsBroadcasting() const { return isBroadcasting; }
        bool get_IsBroadcastAvailable() const { return isBroadcastAvailable; }
        bool get_IsBroadcastPaused() const { return isBroadcastPaused; }
        bool get_OverlayShown() const { return overlayShown; }
        bool get_OverlayRequested() const { return overlayRequested; }
        bool get_PreviewAfterStop() const { return previewAfterStop; }
        mrt::Ref<MicrophoneCapture> get_Microphone() const { return microphoneCapture; }
        bool get_UseMicrophone() const { return useMicrophone; }
        bool get_UseCamera() const { return useCamera; }
        int32_t get_WidgetAnchor() const { return widgetAnchor; }
        VezozEngine::Vector2 get_WidgetPosition() const { return widgetPosition; }
        float get_FixedWidgetSize() const { return widgetSize; }
        bool get_RelativeWidgetSize() const { return relativeWidgetSize; }
        float get_WidgetSizeFactor() const { return widgetSizeFactor; }
        int32_t get_PreviewStyle() const { return previewStyle; }
        bool get_KeepAcrossScenes() const { return keepAcrossScenes; }
        // The side for the screen's height in pixels.
        float GetWidgetSize(float screenHeight) const { return relativeWidgetSize ? widgetSizeFactor * screenHeight : widgetSize; }
        float get_WidgetSize() const;

        void set_OverlayRequested(bool value) { overlayRequested = value; }
        void set_PreviewAfterStop(bool value) { previewAfterStop = value; }
        void set_Microphone(const mrt::Ref<MicrophoneCapture>& value);
        void set_IsRecording(bool value) { isRecording = value; }
        void set_IsBroadcasting(bool value) { isBroadcasting = value; }
        void set_IsBroadcastPaused(bool value) { isBroadcastPaused = value; }
        void set_RelativeWidgetSize(bool value) { relativeWidgetSize = value; }
        void set_WidgetSizeFactor(float value) { widgetSizeFactor = value; }
        void set_KeepAcrossScenes(bool value) { keepAcrossScenes = value; }
        void set_OverlayShown(bool value);
        void set_UseMicrophone(bool value);
        void set_UseCamera(bool value);
        void set_PreviewStyle(int32_t value);
        void set_WidgetAnchor(int32_t value);
        void set_WidgetPosition(VezozEngine::Vector2 value);
        void set_FixedWidgetSize(float value);

        // The widget's corner for a screen of W x H pixels (y grows downwards).
        VezozEngine::Vector2 GetWidgetPosition(float screenWidth, float screenHeight) const;
        void LayoutWidget();

        void StartRecording();
        void StopRecording();
        void StopAndPreview();
        void ShowPreview();
        void DiscardRecording();
        void SelectBroadcastService();
        void StartBroadcast();
        void PauseBroadcast();
        void ResumeBroadcast();
        void StopBroadcast();

        // The plug-in's messages.
        static int32_t ParseCode(const mrt::Ref<mrt::String>& text);
        void OnPreStartRecording(mrt::Ref<mrt::String> text);
        void OnStartRecordingSuccess(mrt::Ref<mrt::String> text);
        void OnStartRecordingFailure(mrt::Ref<mrt::String> text);
        void OnPreStopRecording(mrt::Ref<mrt::String> text);
        void OnStopRecordingSuccess(mrt::Ref<mrt::String> text);
        void OnStopRecordingFailure(mrt::Ref<mrt::String> text);
        void OnDiscardRecordingSuccess(mrt::Ref<mrt::String> text);
        void OnPreviewRecordingCompleted(mrt::Ref<mrt::String> text);
        void OnSelectBroadcastServiceSuccess(mrt::Ref<mrt::String> text);
        void OnSelectBroadcastServiceFailure(mrt::Ref<mrt::String> text);
        void OnStartBroadcastSuccess(mrt::Ref<mrt::String> text);
        void OnStartBroadcastFailure(mrt::Ref<mrt::String> text);
        void OnStopBroadcastSuccess(mrt::Ref<mrt::String> text);
        void OnStopBroadcastFailure(mrt::Ref<mrt::String> text);
        void OnBroadcastFinishedSuccess(mrt::Ref<mrt::String> text);
        void OnBroadcastFinishedFailure(mrt::Ref<mrt::String> text);

        // The entry points as the game calls them (nothing, or false, while
        // the plug-in does not provide them).
        static RecordingPluginCalls& Plugin();
        // Looks the entry points up again (a test that registers fakes).
        static void ResolvePlugin();

        static void Bind(mrt::ClassBuilder<StreamingBridge>& c);

    private:
        void BroadcastEnded();
    };

    // The device microphone, played through the object's audio source while
    // a broadcast uses it. The engine has no audio source playback yet: the
    // source's state is kept here.
    class MicrophoneCapture final : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(MicrophoneCapture, TallowinCommonCore::CommonBehaviour)
    public:
        // The first samples must come within this much real time, else the
        // broadcast goes on without the microphone.
        static constexpr float kFirstSamplesSeconds = 2.0f;
        static constexpr const char* kNoSamples = "MicrophoneCapture: no samples came from the microphone; the broadcast goes on without it";
        // The capture rate until the scene's value is loaded.
        static constexpr int32_t kDefaultSampleRateHz = 44100;

        float volume = 1;
        int32_t bufferSeconds = 1;
        int32_t sampleRate = kDefaultSampleRateHz;
        mrt::Ref<VezozEngine::AudioSource> audioSource;
        mrt::Ref<mrt::String> device;
        // The source's stand-in.
        float sourceVolume = 1;
        bool sourceLoops = false;
        bool sourcePlaying = false;
        // Waiting for the first samples since this real time.
        bool waitingForSamples = false;
        float waitStarted = 0;

        void Awake();
        void SetVolume(float value);
        void StartCapture();
        void StopCapture();
        // Ends the wait for the first samples.
        void Update();
        float get_Volume() const { return volume; }
        mrt::Ref<mrt::String> get_Device() const { return device; }
        void set_Device(const mrt::Ref<mrt::String>& value) { device = value; }

        static void Bind(mrt::ClassBuilder<MicrophoneCapture>& c);
    };

    // The settings page's seam over the bridge.
    class BridgeScreenRecording final : public IScreenRecording
    {
        MRT_CLASS(BridgeScreenRecording, IScreenRecording)
    public:
        bool get_IsAvailable() override;
        bool get_OverlayShown() override;
        void set_OverlayShown(bool value) override;
        void set_OverlayRequested(bool value) override;
        void Subscribe(const void* owner, StepHandler handler) override;
        void Unsubscribe(const void* owner) override;
    };

    void RegisterRecordingClasses(mrt::Assembly& assembly);
}
