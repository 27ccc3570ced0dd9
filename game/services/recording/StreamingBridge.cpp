/*
 * Carries the game's requests to the recording plug-in and turns the plug-in's answers into state
 * and events. Requests go out through CallPlugin and leave isRecording and isBroadcasting as they
 * are; the handlers of the start and stop results set those flags, then raise the matching event.
 * Init must run first, since it publishes the instance, fills isAvailable and finds the microphone
 * component. BridgeScreenRecording keeps no state and reaches the bridge through get_Instance on
 * each call. MicrophoneCapture is started and stopped with a broadcast, and its Update polls for
 * the first samples.
 */
#include "game/services/recording/StreamingBridge.h"

#include <mutex>

#include "Platform/GameAudio/Microphone.h"
#include "Platform/ManagedRuntime/Format.h"
#include "Platform/NativeServices/NativeEntryPoints.h"
#include "managed/engine/Application/Application.h"
#include "managed/engine/Application/Screen.h"
#include "managed/engine/Application/Time.h"
#include "managed/engine/Debug.h"
#include "managed/engine/Scripting/GameObject.h"

namespace Game
{
    namespace
    {
        mrt::WeakRef<StreamingBridge>& BridgeInstance()
        {
            // Allocated once and not deleted, so the reference can still be read while other
            // statics are being destroyed at exit.
            static auto* s_Instance = new mrt::WeakRef<StreamingBridge>();
            return *s_Instance;
        }

        // Whatever the plug-in lacks does nothing, or answers false.
        template <class R, class... P, class... A> R CallPlugin(R (*RecordingPluginCalls::*slot)(P...), A... args)
        {
            // Plugin() does the lookup on first use, so a call made before any explicit
            // ResolvePlugin still finds its entry point.
            R (*function)(P...) = StreamingBridge::Plugin().*slot;
            if (!function)
                return R();
            return function(args...);
        }

        constexpr const char* kBridgeObjectName = "vezoz_replay_kit";
    }

    std::string RecordingPluginCalls::Resolve()
    {
        std::string missing;
// The header expands the same list into the fields, so an entry added to the .inc gets both its
// pointer and its lookup. A failed lookup overwrites the old pointer with null, which CallPlugin
// then skips.
#define VZ_RECORDING_ENTRY_POINT(name, result, params, args)                                                                     \
    name = nativeservices::FindTypedEntryPoint<result params>(#name);                                                              \
    if (!name)                                                                                                                     \
        missing += (missing.empty() ? "" : ", ") + std::string(#name);
#include "Platform/NativeServices/RecordingEntryPoints.inc"
#undef VZ_RECORDING_ENTRY_POINT
        return missing;
    }

    namespace
    {
        // Kept outside Plugin() so that ResolvePlugin can clear it.
        bool s_PluginResolved = false;
    }

    RecordingPluginCalls& StreamingBridge::Plugin()
    {
        static RecordingPluginCalls s_Calls;
        if (!s_PluginResolved)
        {
            // Set before the lookup, whatever its outcome: missing names are logged once and not
            // on every call, and a call that comes back here during the logging does not resolve
            // again.
            s_PluginResolved = true;
            // One clear error for all that is missing, when the game starts.
            if (const std::string missing = s_Calls.Resolve(); !missing.empty())
                VezozEngine::Debug::LogError(mrt::Str(std::string(kMissingEntryPoints) + missing));
        }
        return s_Calls;
    }

    void StreamingBridge::ResolvePlugin()
    {
        // Plugin() refills the same static object, so references to the table handed out earlier
        // see the new pointers.
        s_PluginResolved = false;
        Plugin();
    }

    // Holds no ownership: the result is null before the first Init and once the bridge is gone, so
    // callers test it.
    mrt::Ref<StreamingBridge> StreamingBridge::get_Instance() { return BridgeInstance().Lock(); }

    void StreamingBridge::Init()
    {
        // The latest Init wins: a second bridge takes over as the instance for all later
        // get_Instance calls.
        BridgeInstance() = mrt::WeakRef<StreamingBridge>(mrt::RefTo(this));
        const mrt::Ref<VezozEngine::GameObject> object = get_gameObject();
        if (VezozEngine::Application::get_isPlaying() && keepAcrossScenes && object)
            VezozEngine::Object::DontDestroyOnLoad(object);
        // The name the plug-in sends its messages to.
        if (object)
            object->set_name(mrt::Str(kBridgeObjectName));
        // Also false when the entry point is missing. The settings below are then not sent, and
        // isBroadcastAvailable keeps its initial false.
        isAvailable = CallPlugin(&RecordingPluginCalls::ReplayKitPlugin_isReplayKitAvailable);
        if (isAvailable)
        {
            LayoutWidget();
            // Sends the values the bound fields hold by now; later changes reach the plug-in
            // through the setters.
            CallPlugin(&RecordingPluginCalls::ReplayKitPlugin_setUseMicrophone, useMicrophone);
            CallPlugin(&RecordingPluginCalls::ReplayKitPlugin_setUseCamera, useCamera);
            CallPlugin(&RecordingPluginCalls::ReplayKitPlugin_setPreviewPresentationStyle, previewStyle);
            isBroadcastAvailable = CallPlugin(&RecordingPluginCalls::ReplayKitPlugin_isBroadcastAvailable);
        }
        // Looked up even when recording is not available. Null is allowed here, and both
        // StartBroadcast and StopBroadcast check for it.
        microphoneCapture = object ? object->GetComponent<MicrophoneCapture>() : nullptr;
    }

    // Bound under the name "Start". It reads isAvailable, so it has to come after Init.
    void StreamingBridge::ApplyOverlay()
    {
        if (!isAvailable)
            return;
        overlayShown = overlayRequested;
        CallPlugin(&RecordingPluginCalls::ReplayKitPlugin_showOverlay, overlayShown);
    }

    float StreamingBridge::get_WidgetSize() const { return GetWidgetSize(static_cast<float>(VezozEngine::Screen::get_height())); }

    // The offset is added for every anchor, never mirrored, so a margin from the right or bottom
    // edge needs a negative value. With anchor 1, a 1920 x 1080 screen and a relative factor of
    // 0.1, the side is 108; an offset of (-20, 20) gives x = 1920 - 108 - 20 = 1792 and y = 20.
    // Values other than 1, 2 and 3 use the offset itself as the corner.
    VezozEngine::Vector2 StreamingBridge::GetWidgetPosition(float w, float h) const
    {
        const float s = GetWidgetSize(h);
        const VezozEngine::Vector2 p = widgetPosition;
        switch (widgetAnchor)
        {
        case 1: return {w - s + p.x, p.y};
        case 2: return {p.x, h - s + p.y};
        case 3: return {w - s + p.x, h - s + p.y};
        case 4: return p;
        default: return {p.x, p.y};
        }
    }

    // Position and side come from the same height, so they agree. set_RelativeWidgetSize and
    // set_WidgetSizeFactor only store their value; it takes effect at the next call of this
    // method.
    void StreamingBridge::LayoutWidget()
    {
        const float w = static_cast<float>(VezozEngine::Screen::get_width());
        const float h = static_cast<float>(VezozEngine::Screen::get_height());
        const VezozEngine::Vector2 at = GetWidgetPosition(w, h);
        CallPlugin(&RecordingPluginCalls::ReplayKitPlugin_setWidgetPositionAndSize, at.x, at.y, GetWidgetSize(h));
    }

    void StreamingBridge::set_Microphone(const mrt::Ref<MicrophoneCapture>& value) { microphoneCapture = value; }

    // Leaves overlayRequested alone, and that flag decides whether the overlay comes back after a
    // preview.
    void StreamingBridge::set_OverlayShown(bool value)
    {
        overlayShown = value;
        CallPlugin(&RecordingPluginCalls::ReplayKitPlugin_showOverlay, value);
    }

    void StreamingBridge::set_UseMicrophone(bool value)
    {
        useMicrophone = value;
        CallPlugin(&RecordingPluginCalls::ReplayKitPlugin_setUseMicrophone, value);
    }

    void StreamingBridge::set_UseCamera(bool value)
    {
        useCamera = value;
        CallPlugin(&RecordingPluginCalls::ReplayKitPlugin_setUseCamera, value);
    }

    void StreamingBridge::set_PreviewStyle(int32_t value)
    {
        previewStyle = value;
        CallPlugin(&RecordingPluginCalls::ReplayKitPlugin_setPreviewPresentationStyle, value);
    }

    void StreamingBridge::set_WidgetAnchor(int32_t value)
    {
        widgetAnchor = value;
        LayoutWidget();
    }

    void StreamingBridge::set_WidgetPosition(VezozEngine::Vector2 value)
    {
        widgetPosition = value;
        LayoutWidget();
    }

    void StreamingBridge::set_FixedWidgetSize(float value)
    {
        // Counts only while relativeWidgetSize is false; otherwise GetWidgetSize goes by the
        // factor and ignores it.
        widgetSize = value;
        LayoutWidget();
    }

    // ---- recording ----

    void StreamingBridge::StartRecording()
    {
        // Raised before the plug-in is asked, so listeners can get ready. isRecording stays false
        // until OnStartRecordingSuccess.
        recordingStarting.Raise();
        CallPlugin(&RecordingPluginCalls::ReplayKitPlugin_startRecording);
    }

    void StreamingBridge::StopRecording()
    {
        recordingStopping.Raise();
        CallPlugin(&RecordingPluginCalls::ReplayKitPlugin_stopRecording);
    }

    void StreamingBridge::StopAndPreview()
    {
        // With nothing running there is no stop message to wait for, so the preview is asked for
        // at once.
        if (!isRecording)
            return ShowPreview();
        recordingStopping.Raise();
        // Set before the stop call, so OnStopRecordingSuccess finds it even if the plug-in answers
        // during the call.
        previewAfterStop = true;
        CallPlugin(&RecordingPluginCalls::ReplayKitPlugin_stopRecording);
    }

    void StreamingBridge::ShowPreview()
    {
        previewShowing.Raise();
        // No preview opens during a recording. OnStopRecordingSuccess therefore clears isRecording
        // before it calls this method.
        if (isRecording)
            return;
        // Sent again because previewStyle is a public field that can change without
        // set_PreviewStyle.
        CallPlugin(&RecordingPluginCalls::ReplayKitPlugin_setPreviewPresentationStyle, previewStyle);
        CallPlugin(&RecordingPluginCalls::ReplayKitPlugin_showPreview);
    }

    void StreamingBridge::DiscardRecording()
    {
        recordingDiscarding.Raise();
        CallPlugin(&RecordingPluginCalls::ReplayKitPlugin_discardRecording);
    }

    // ---- broadcasting ----

    void StreamingBridge::SelectBroadcastService() { CallPlugin(&RecordingPluginCalls::ReplayKitPlugin_selectBroadcastService); }

    void StreamingBridge::StartBroadcast()
    {
        // Either setting starts the capture. Without a microphone component the broadcast is still
        // requested.
        if ((useCamera || useMicrophone) && microphoneCapture)
            microphoneCapture->StartCapture();
        CallPlugin(&RecordingPluginCalls::ReplayKitPlugin_startBroadcast);
    }

    void StreamingBridge::StopBroadcast()
    {
        // The settings are not checked, as they may have changed since the start; StopCapture
        // copes with a capture that is not running.
        if (microphoneCapture)
            microphoneCapture->StopCapture();
        CallPlugin(&RecordingPluginCalls::ReplayKitPlugin_stopBroadcast);
    }

    void StreamingBridge::PauseBroadcast()
    {
        CallPlugin(&RecordingPluginCalls::ReplayKitPlugin_pauseBroadcast);
        // Read back from the plug-in instead of assumed, so a refused pause is not recorded as
        // one. If the query is missing, the answer is false.
        isBroadcastPaused = CallPlugin(&RecordingPluginCalls::ReplayKitPlugin_isBroadcastingPaused);
    }

    void StreamingBridge::ResumeBroadcast()
    {
        CallPlugin(&RecordingPluginCalls::ReplayKitPlugin_resumeBroadcast);
        isBroadcastPaused = CallPlugin(&RecordingPluginCalls::ReplayKitPlugin_isBroadcastingPaused);
    }

    // ---- the plug-in's messages ----

    int32_t StreamingBridge::ParseCode(const mrt::Ref<mrt::String>& text)
    {
        int32_t code = 0;
        // Null or text that is not a number gives 0, so listeners cannot tell it from a sent "0";
        // "12" gives 12.
        if (!text || !mrt::TryParseInt32(text->View(), code))
            return 0;
        return code;
    }

    // The same event as in StartRecording, so handlers should not count on one call per recording.
    void StreamingBridge::OnPreStartRecording(mrt::Ref<mrt::String>) { recordingStarting.Raise(); }

    void StreamingBridge::OnStartRecordingSuccess(mrt::Ref<mrt::String>)
    {
        // Set before the event, so a handler that asks get_IsRecording sees the new state.
        isRecording = true;
        recordingStarted.Raise();
    }

    void StreamingBridge::OnStartRecordingFailure(mrt::Ref<mrt::String> text)
    {
        isRecording = false;
        recordingStartFailed.Raise(ParseCode(text));
    }

    void StreamingBridge::OnPreStopRecording(mrt::Ref<mrt::String>) { recordingStopping.Raise(); }

    void StreamingBridge::OnStopRecordingSuccess(mrt::Ref<mrt::String>)
    {
        isRecording = false;
        recordingStopped.Raise();
        // While the overlay is requested, every successful stop leads to a preview, with or
        // without previewAfterStop. The overlay is hidden first, and OnPreviewRecordingCompleted
        // brings it back. Without the request, only a stop through StopAndPreview or a set
        // previewAfterStop opens one.
        if (overlayRequested)
        {
            overlayShown = false;
            previewAfterStop = false;
            CallPlugin(&RecordingPluginCalls::ReplayKitPlugin_showOverlay, false);
            ShowPreview();
        }
        else if (previewAfterStop)
        {
            // Cleared before the preview, so the flag serves a single stop.
            previewAfterStop = false;
            ShowPreview();
        }
    }

    void StreamingBridge::OnStopRecordingFailure(mrt::Ref<mrt::String> text)
    {
        isRecording = false;
        // Drops the pending preview; otherwise the next plain StopRecording would open it.
        previewAfterStop = false;
        recordingStopFailed.Raise(ParseCode(text));
    }

    void StreamingBridge::OnDiscardRecordingSuccess(mrt::Ref<mrt::String>) { recordingDiscarded.Raise(); }

    void StreamingBridge::OnPreviewRecordingCompleted(mrt::Ref<mrt::String>)
    {
        // Reads the request again: if it was withdrawn during the preview, the overlay stays
        // hidden.
        if (overlayRequested)
        {
            overlayShown = true;
            CallPlugin(&RecordingPluginCalls::ReplayKitPlugin_showOverlay, true);
        }
        previewCompleted.Raise();
    }

    void StreamingBridge::OnSelectBroadcastServiceSuccess(mrt::Ref<mrt::String>) { broadcastServiceSelected.Raise(); }

    void StreamingBridge::OnSelectBroadcastServiceFailure(mrt::Ref<mrt::String> text) { broadcastServiceFailed.Raise(ParseCode(text)); }

    void StreamingBridge::OnStartBroadcastSuccess(mrt::Ref<mrt::String>)
    {
        isBroadcasting = true;
        // A pause left from an earlier broadcast must not carry over into this one.
        isBroadcastPaused = false;
        broadcastStarted.Raise();
    }

    // Shared by a failed start and by both outcomes of stop and finish: a failed stop also counts
    // as ended. It runs before the event is raised, so handlers see the flags cleared.
    void StreamingBridge::BroadcastEnded()
    {
        isBroadcasting = false;
        isBroadcastPaused = false;
    }

    void StreamingBridge::OnStartBroadcastFailure(mrt::Ref<mrt::String> text)
    {
        BroadcastEnded();
        broadcastStartFailed.Raise(ParseCode(text));
    }

    void StreamingBridge::OnStopBroadcastSuccess(mrt::Ref<mrt::String>)
    {
        BroadcastEnded();
        broadcastStopped.Raise();
    }

    void StreamingBridge::OnStopBroadcastFailure(mrt::Ref<mrt::String> text)
    {
        BroadcastEnded();
        broadcastStopFailed.Raise(ParseCode(text));
    }

    void StreamingBridge::OnBroadcastFinishedSuccess(mrt::Ref<mrt::String>)
    {
        BroadcastEnded();
        broadcastFinished.Raise();
    }

    void StreamingBridge::OnBroadcastFinishedFailure(mrt::Ref<mrt::String> text)
    {
        BroadcastEnded();
        broadcastFinishFailed.Raise(ParseCode(text));
    }

    void StreamingBridge::Bind(mrt::ClassBuilder<StreamingBridge>& c)
    {
        // Only settings are bound; run-time state such as isRecording and overlayShown is left
        // out.
        c.Field("keepAcrossScenes", &StreamingBridge::keepAcrossScenes);
        c.Field("useMicrophone", &StreamingBridge::useMicrophone);
        c.Field("useCamera", &StreamingBridge::useCamera);
        c.Field("overlayRequested", &StreamingBridge::overlayRequested);
        c.Field("widgetAnchor", &StreamingBridge::widgetAnchor);
        c.Field("widgetPosition", &StreamingBridge::widgetPosition);
        c.Field("widgetSize", &StreamingBridge::widgetSize);
        c.Field("widgetSizeFactor", &StreamingBridge::widgetSizeFactor);
        c.Field("relativeWidgetSize", &StreamingBridge::relativeWidgetSize);
        c.Field("previewStyle", &StreamingBridge::previewStyle);
        c.Method("Awake", &StreamingBridge::Awake);
        // The bound name differs from the method's name here.
        c.Method("Start", &StreamingBridge::ApplyOverlay);
        // The plug-in's messages find their handlers by these strings, so renaming one cuts off
        // its message even though the code still compiles.
        c.Method("OnPreStartRecording", &StreamingBridge::OnPreStartRecording);
        c.Method("OnStartRecordingSuccess", &StreamingBridge::OnStartRecordingSuccess);
        c.Method("OnStartRecordingFailure", &StreamingBridge::OnStartRecordingFailure);
        c.Method("OnPreStopRecording", &StreamingBridge::OnPreStopRecording);
        c.Method("OnStopRecordingSuccess", &StreamingBridge::OnStopRecordingSuccess);
        c.Method("OnStopRecordingFailure", &StreamingBridge::OnStopRecordingFailure);
        c.Method("OnDiscardRecordingSuccess", &StreamingBridge::OnDiscardRecordingSuccess);
        c.Method("OnPreviewRecordingCompleted", &StreamingBridge::OnPreviewRecordingCompleted);
        c.Method("OnSelectBroadcastServiceSuccess", &StreamingBridge::OnSelectBroadcastServiceSuccess);
        c.Method("OnSelectBroadcastServiceFailure", &StreamingBridge::OnSelectBroadcastServiceFailure);
        c.Method("OnStartBroadcastSuccess", &StreamingBridge::OnStartBroadcastSuccess);
        c.Method("OnStartBroadcastFailure", &StreamingBridge::OnStartBroadcastFailure);
        c.Method("OnStopBroadcastSuccess", &StreamingBridge::OnStopBroadcastSuccess);
        c.Method("OnStopBroadcastFailure", &StreamingBridge::OnStopBroadcastFailure);
        c.Method("OnBroadcastFinishedSuccess", &StreamingBridge::OnBroadcastFinishedSuccess);
        c.Method("OnBroadcastFinishedFailure", &StreamingBridge::OnBroadcastFinishedFailure);
    }

    // ---- the microphone ----

    void MicrophoneCapture::Awake()
    {
        audioSource = get_CachedAudioSource();
        const std::vector<std::string> devices = gameaudio::Microphone::Get().Devices();
        // The first device listed is used. With none, device keeps its value, and a null device is
        // passed on as an empty name.
        if (!devices.empty())
            device = mrt::String::FromUtf8(devices.front());
        // Loading the bound field changes volume alone; this brings sourceVolume in line with it.
        SetVolume(volume);
    }

    void MicrophoneCapture::SetVolume(float value)
    {
        volume = value;
        sourceVolume = value;
    }

    void MicrophoneCapture::StartCapture()
    {
        const std::string name = device ? mrt::ToUtf8(device) : std::string();
        gameaudio::Microphone::Get().Start(name, true, bufferSeconds, sampleRate);
        sourceLoops = true;
        waitingForSamples = true;
        // Must be set before the Update call below, which measures the wait from it. That call
        // starts playback at once if samples are already there.
        waitStarted = VezozEngine::Time::get_realtimeSinceStartup();
        Update();
    }

    void MicrophoneCapture::Update()
    {
        if (!waitingForSamples)
            return;
        const std::string name = device ? mrt::ToUtf8(device) : std::string();
        gameaudio::Microphone& microphone = gameaudio::Microphone::Get();
        // Tested before the time limit, so samples that arrive late but before this check still
        // count.
        if (microphone.GetPosition(name) > 0)
        {
            waitingForSamples = false;
            sourcePlaying = true;
            return;
        }
        // With a start at 10.0 s, a call at 11.9 s goes on waiting and one at 12.0 s gives up,
        // since 2.0 is not below the limit.
        if (VezozEngine::Time::get_realtimeSinceStartup() - waitStarted < kFirstSamplesSeconds)
            return;
        waitingForSamples = false;
        VezozEngine::Debug::LogWarning(mrt::Str(kNoSamples));
        microphone.End(name);
    }

    void MicrophoneCapture::StopCapture()
    {
        // Taken from device again, so device has to stay the same between StartCapture and
        // StopCapture.
        const std::string name = device ? mrt::ToUtf8(device) : std::string();
        // Cleared before the early return, so a later Update neither starts playback nor logs the
        // warning for a capture that was stopped.
        waitingForSamples = false;
        if (!gameaudio::Microphone::Get().IsRecording(name))
            return;
        gameaudio::Microphone::Get().End(name);
        sourcePlaying = false;
    }

    void MicrophoneCapture::Bind(mrt::ClassBuilder<MicrophoneCapture>& c)
    {
        c.Field("volume", &MicrophoneCapture::volume);
        c.Field("bufferSeconds", &MicrophoneCapture::bufferSeconds);
        c.Field("sampleRate", &MicrophoneCapture::sampleRate);
        c.Method("Awake", &MicrophoneCapture::Awake);
        c.Method("Update", &MicrophoneCapture::Update);
    }

    // ---- the settings page's seam ----

    bool BridgeScreenRecording::get_IsAvailable()
    {
        const mrt::Ref<StreamingBridge> bridge = StreamingBridge::get_Instance();
        return bridge && bridge->get_IsAvailable();
    }

    bool BridgeScreenRecording::get_OverlayShown()
    {
        const mrt::Ref<StreamingBridge> bridge = StreamingBridge::get_Instance();
        return bridge && bridge->get_OverlayShown();
    }

    void BridgeScreenRecording::set_OverlayShown(bool value)
    {
        // Without a bridge the value is dropped, not kept for a later one.
        if (const mrt::Ref<StreamingBridge> bridge = StreamingBridge::get_Instance())
            bridge->set_OverlayShown(value);
    }

    void BridgeScreenRecording::set_OverlayRequested(bool value)
    {
        // Stores the wish only; the overlay does not change until ApplyOverlay runs or a recording
        // or preview ends.
        if (const mrt::Ref<StreamingBridge> bridge = StreamingBridge::get_Instance())
            bridge->set_OverlayRequested(value);
    }

    void BridgeScreenRecording::Subscribe(const void* owner, StepHandler handler)
    {
        const mrt::Ref<StreamingBridge> bridge = StreamingBridge::get_Instance();
        // Nothing is queued: a subscription made before the bridge's Init is lost. An empty
        // handler returns before Unsubscribe, so the owner's earlier subscription stays.
        if (!bridge || !handler)
            return;
        // An owner that subscribes twice replaces its handler and hears each step once.
        Unsubscribe(owner);
        // Each lambda holds its own copy of the handler. Only the failed start carries a code; the
        // other steps pass 0.
        bridge->recordingStarting.Add(owner, [handler] { handler(Step::RecordingStarting, 0); });
        bridge->recordingStarted.Add(owner, [handler] { handler(Step::RecordingStarted, 0); });
        bridge->recordingStartFailed.Add(owner, [handler](int32_t code) { handler(Step::RecordingStartFailed, code); });
        bridge->previewShowing.Add(owner, [handler] { handler(Step::PreviewShowing, 0); });
        bridge->previewCompleted.Add(owner, [handler] { handler(Step::PreviewCompleted, 0); });
    }

    void BridgeScreenRecording::Unsubscribe(const void* owner)
    {
        const mrt::Ref<StreamingBridge> bridge = StreamingBridge::get_Instance();
        if (!bridge)
            return;
        // Has to name the same five events as Subscribe. Raise walks a copy of its list, so an
        // owner removed during a raise may still be called in that round and must live until it
        // ends.
        bridge->recordingStarting.Remove(owner);
        bridge->recordingStarted.Remove(owner);
        bridge->recordingStartFailed.Remove(owner);
        bridge->previewShowing.Remove(owner);
        bridge->previewCompleted.Remove(owner);
    }

    void RegisterRecordingClasses(mrt::Assembly& a)
    {
        a.Register<StreamingBridge>("Game", "StreamingBridge");
        a.Register<MicrophoneCapture>("Game", "MicrophoneCapture");
        a.Register<BridgeScreenRecording>("Game", "BridgeScreenRecording");
    }
}
