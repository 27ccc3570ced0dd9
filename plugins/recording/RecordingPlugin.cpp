/*
 * Drives a screen recorder through recording, preview, overlay button and broadcasting, and
 * reports each outcome as a named text message. The C entry points at the end reach one
 * process-wide plug-in, which changes its state under a lock and calls the recorder. The recorder
 * answers through callbacks that update the state first and send the message last. Broadcast calls
 * act only once a service has been chosen, and a preview can be shown only after a successful
 * stop.
 */
#include "plugins/recording/RecordingPlugin.h"

#include <atomic>
#include <memory>

#include "Platform/NativeServices/NativeEntryPoints.h"
#include "Runtime/Misc/PluginMessageQueue.h"

namespace recordingplugin
{
    using nativeservices::RecorderError;
    using nativeservices::ViewRect;

    // Derives the button's whole geometry from the widget's width; the height is never read, so
    // the rect is expected to be square. The shapes inside are relative to the button's own
    // corner. A new button shows the circle, meaning not recording.
    nativeservices::RecordButtonShape MakeRecordButton(const ViewRect& widgetRect)
    {
        const float w = widgetRect.width;
        nativeservices::RecordButtonShape b;
        b.frame = widgetRect;
        b.cornerRadius = w * 0.5f;
        b.borderWidth = w * 0.12f;
        b.shadowOpacity = 0.2f;
        // The shadow is 2% wider than the button and centred on it: a width of 100 gives d = 102
        // and an origin of -1, so it stands out by 1 on each side.
        const float d = w * 1.02f;
        b.shadowOval = {w * 0.5f - d / 2, w * 0.5f - d / 2, d, d};
        // The circle is inset by the border plus a gap: at width 100 that is 12 + 5.2 = 17.2,
        // leaving a circle 65.6 across.
        const float inset = w * 0.12f + w * 0.052f;
        b.circle = {inset, inset, w - 2 * inset, w - 2 * inset};
        b.square = {w * 0.25f, w * 0.25f, w * 0.5f, w * 0.5f};
        b.squareCornerRadius = w * 0.12f;
        b.circleHidden = false;
        b.squareHidden = true;
        return b;
    }

    RecordingPlugin::RecordingPlugin(nativeservices::ScreenRecorder& recorder, Sender send) : m_Recorder(recorder), m_Send(std::move(send))
    {
        // An empty sender falls back to the message queue, addressed to kGameObjectName; a caller
        // that passes its own sender receives the messages directly.
        if (!m_Send)
            m_Send = [](const char* method, const std::string& text) { SendMessageFromPlugin(kGameObjectName, method, text.c_str()); };
        // A broadcast can end without a stop request, so this handler stays set for the plug-in's
        // whole life. It captures this, which is why the destructor has to clear it.
        m_Recorder.onBroadcastFinished = [this](RecorderError error) {
            if (error)
                Report(error, "OnBroadcastFinishedFailure");
            else
                Send("OnBroadcastFinishedSuccess");
        };
    }

    RecordingPlugin::RecordingPlugin(std::shared_ptr<nativeservices::ScreenRecorder> recorder, Sender send)
        : RecordingPlugin(*recorder, std::move(send))
    {
        // The delegated constructor has already bound m_Recorder to the object; keeping the shared
        // pointer makes that reference last as long as the plug-in. With the other constructor the
        // caller must keep the recorder alive.
        m_Kept = std::move(recorder);
    }

    RecordingPlugin::~RecordingPlugin()
    {
        // Cleared first, so that a recorder outliving the plug-in cannot call into a destroyed
        // object. This has to come before the release below, after which m_Recorder may refer to
        // nothing.
        m_Recorder.onBroadcastFinished = nullptr;
        // A recorder that ends with it gives its last answers while the plug-in still stands.
        m_Kept.reset();
    }

    void RecordingPlugin::Send(const char* method, const std::string& text) { m_Send(method, text); }

    // An empty error means success throughout, so the code is sent as decimal text and an empty
    // error would read as "0".
    void RecordingPlugin::Report(RecorderError error, const char* method) { Send(method, std::to_string(error.value_or(0))); }

    // Returns a copy, so callers can test a flag without holding the lock, though it may have
    // changed by the time they act.
    RecordingPlugin::State RecordingPlugin::GetState()
    {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        return m_State;
    }

    bool RecordingPlugin::isReplayKitAvailable() { return m_Recorder.IsAvailable(); }

    void RecordingPlugin::SetCustomRecordIsRecording(bool recording)
    {
        // The lock is recursive, so the same thread may enter again while a method here already
        // holds it, for instance when the recorder answers at once from a call made under the
        // lock.
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        if (!m_State.hasOverlayWindow)
            return;
        Log(recording ? "Custom overlay record button is now in RECORDING state"
                      : "Custom overlay record button is now in NOT RECORDING state");
        // Circle and square are always opposites: the square showing means recording. A hidden
        // overlay still gets the new state here and displays it at its next show.
        m_State.button.circleHidden = recording;
        m_State.button.squareHidden = !recording;
        if (!m_State.overlayHidden)
            m_Recorder.ShowOverlayWindow(m_State.widgetRect, m_State.button);
    }

    // ---- recording ----

    void RecordingPlugin::startRecording()
    {
        bool camera = false;
        {
            // The microphone and camera choices are handed over just before the start. A setter
            // called later changes only the stored state, and takes effect with the next start.
            std::lock_guard<std::recursive_mutex> lock(m_Lock);
            m_Recorder.SetMicrophoneEnabled(m_State.useMicrophone);
            m_Recorder.SetCameraEnabled(m_State.useCamera);
            camera = m_State.useCamera;
        }
        // The camera choice is captured by value, so the answer acts on what this start used even
        // if setUseCamera has been called in between.
        m_Recorder.StartRecording([this, camera](RecorderError error) {
            if (error)
            {
                SetCustomRecordIsRecording(false);
                return Report(error, "OnStartRecordingFailure");
            }
            // Button and camera preview are updated before the message goes out, so a listener
            // that reacts to it finds them already in the recording state.
            SetCustomRecordIsRecording(true);
            if (camera)
                m_Recorder.SetCameraPreviewShown(true);
            Send("OnStartRecordingSuccess");
        });
    }

    void RecordingPlugin::stopRecording()
    {
        m_Recorder.StopRecording([this](RecorderError error) {
            {
                // The scope ends before any message is sent. The camera preview is taken down
                // whether or not the stop succeeded.
                std::lock_guard<std::recursive_mutex> lock(m_Lock);
                if (m_State.useCamera)
                    m_Recorder.SetCameraPreviewShown(false);
            }
            // A failed stop leaves the button and hasPreview as they were; only a success makes a
            // preview available.
            if (error)
                return Report(error, "OnStopRecordingFailure");
            SetCustomRecordIsRecording(false);
            {
                std::lock_guard<std::recursive_mutex> lock(m_Lock);
                m_State.hasPreview = true;
            }
            Send("OnStopRecordingSuccess");
        });
    }

    void RecordingPlugin::discardRecording()
    {
        // The preview flag falls only when the recorder confirms the discard, so until then
        // showPreview still works.
        m_Recorder.DiscardRecording([this] {
            {
                std::lock_guard<std::recursive_mutex> lock(m_Lock);
                m_State.hasPreview = false;
            }
            Send("OnDiscardRecordingSuccess");
        });
    }

    void RecordingPlugin::showPreview()
    {
        int32_t style = 0;
        {
            std::lock_guard<std::recursive_mutex> lock(m_Lock);
            // Test and set happen under one lock, so of two calls at the same moment only one
            // presents. The flag falls again in PreviewClosed, and until then further calls are
            // ignored.
            if (!m_State.hasPreview || m_State.isDisplayingPreview)
                return;
            m_State.isDisplayingPreview = true;
            // Copied out so that the lock is free while the recorder presents; a style set later
            // applies to the next preview.
            style = m_State.presentationStyle;
        }
        Log("Presenting preview with style " + std::to_string(style));
        m_Recorder.PresentPreview(style, [this] { PreviewClosed(); });
    }

    void RecordingPlugin::PreviewClosed()
    {
        {
            std::lock_guard<std::recursive_mutex> lock(m_Lock);
            m_State.isDisplayingPreview = false;
        }
        // The preview stays held until a discard or the next stop.
        Send("OnPreviewRecordingCompleted");
    }

    void RecordingPlugin::setPreviewPresentationStyle(int32_t style)
    {
        Log("Setting preview style " + std::to_string(style));
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        m_State.presentationStyle = style;
    }

    void RecordingPlugin::setUseMicrophone(bool use)
    {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        m_State.useMicrophone = use;
    }

    void RecordingPlugin::setUseCamera(bool use)
    {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        m_State.useCamera = use;
    }

    // ---- the overlay widget ----

    void RecordingPlugin::setWidgetPositionAndSize(float x, float y, float size)
    {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        // The incoming values are in pixels and are divided by the native scale, with 1 used when
        // the scale is not positive. At scale 3, x 30, y 60 and size 150 become the rect {10, 20,
        // 50, 50}.
        const float s = m_Recorder.NativeScale() > 0 ? m_Recorder.NativeScale() : 1;
        m_State.widgetRect = {x / s, y / s, size / s, size / s};
        if (!m_State.hasOverlayWindow)
            return;
        // A new button in place of the old one, in the state the old one showed.
        const bool recording = !m_State.button.squareHidden;
        // The rebuilt button starts out as not recording, so the state read beforehand is put
        // back; otherwise moving the widget during a recording would show the circle again.
        m_State.button = MakeRecordButton(m_State.widgetRect);
        m_State.button.circleHidden = recording;
        m_State.button.squareHidden = !recording;
        if (!m_State.overlayHidden)
            m_Recorder.ShowOverlayWindow(m_State.widgetRect, m_State.button);
    }

    void RecordingPlugin::showOverlayWindow()
    {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        // The button is built on the first show only. Later shows reuse it, with the recording
        // state it gained while hidden.
        if (!m_State.hasOverlayWindow)
        {
            m_State.hasOverlayWindow = true;
            m_State.button = MakeRecordButton(m_State.widgetRect);
        }
        m_State.overlayHidden = false;
        m_Recorder.ShowOverlayWindow(m_State.widgetRect, m_State.button);
    }

    void RecordingPlugin::hideOverlayWindow()
    {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        if (!m_State.hasOverlayWindow)
            return;
        // It stays for the next show.
        m_State.overlayHidden = true;
        m_Recorder.HideOverlayWindow();
    }

    void RecordingPlugin::onButton()
    {
        // The recorder itself is asked rather than the drawn button, so the press follows the real
        // recording state. The "Pre" message goes out before the request, ahead of its success or
        // failure message.
        if (m_Recorder.IsRecording())
        {
            Send("OnPreStopRecording");
            stopRecording();
        }
        else
        {
            Send("OnPreStartRecording");
            startRecording();
        }
    }

    // ---- broadcasting ----

    void RecordingPlugin::selectBroadcastService()
    {
        Log("Selecting broadcast service...");
        // Anything that is not a phone gets the chooser as a popover.
        const bool popover = !m_Recorder.IsPhone();
        Log("Presenting broadcast activity view controller...");
        m_Recorder.ChooseBroadcastService(popover, [this](RecorderError error) {
            if (error)
            {
                Log("Error selecting broadcast service: " + std::to_string(*error));
                return Report(error, "OnSelectBroadcastServiceFailure");
            }
            Log("Successfully selected broadcast service");
            {
                // This flag opens the other broadcast calls. Nothing here lowers it again, so one
                // successful choice serves any number of starts, and a failed later choice leaves
                // it set.
                std::lock_guard<std::recursive_mutex> lock(m_Lock);
                m_State.hasBroadcastController = true;
            }
            Send("OnSelectBroadcastServiceSuccess");
        });
    }

    void RecordingPlugin::startBroadcast()
    {
        bool camera = false;
        {
            std::lock_guard<std::recursive_mutex> lock(m_Lock);
            // Without a chosen service the call ends silently: neither a success nor a failure
            // message is sent.
            if (!m_State.hasBroadcastController)
                return;
            m_Recorder.SetMicrophoneEnabled(m_State.useMicrophone);
            m_Recorder.SetCameraEnabled(m_State.useCamera);
            camera = m_State.useCamera;
        }
        m_Recorder.StartBroadcast([this, camera](RecorderError error) {
            if (error)
            {
                Log("Error starting broadcast: " + std::to_string(*error));
                return Report(error, "OnStartBroadcastFailure");
            }
            if (camera)
                m_Recorder.SetCameraPreviewShown(true);
            Send("OnStartBroadcastSuccess");
        });
    }

    void RecordingPlugin::pauseBroadcast()
    {
        Log("Pausing broadcast....");
        // The log line above is written even when no service has been chosen and nothing is
        // paused.
        if (GetState().hasBroadcastController)
            m_Recorder.PauseBroadcast();
    }

    void RecordingPlugin::resumeBroadcast()
    {
        Log("Resuming broadcast....");
        if (GetState().hasBroadcastController)
            m_Recorder.ResumeBroadcast();
    }

    void RecordingPlugin::stopBroadcast()
    {
        {
            std::lock_guard<std::recursive_mutex> lock(m_Lock);
            if (!m_State.hasBroadcastController)
                return;
            // The camera preview goes away as the stop is requested, before the recorder has
            // answered, and stays away if the stop fails.
            if (m_State.useCamera)
                m_Recorder.SetCameraPreviewShown(false);
        }
        // The chosen service stays for the next start.
        m_Recorder.FinishBroadcast([this](RecorderError error) {
            if (error)
            {
                Log("Error stopping broadcast: " + std::to_string(*error));
                return Report(error, "OnStopBroadcastFailure");
            }
            Send("OnStopBroadcastSuccess");
        });
    }

    // Without a chosen service the answer is false and the recorder is not asked.
    bool RecordingPlugin::isBroadcasting() { return GetState().hasBroadcastController && m_Recorder.IsBroadcasting(); }

    bool RecordingPlugin::isBroadcastingPaused() { return GetState().hasBroadcastController && m_Recorder.IsBroadcastPaused(); }

    // ---- the process's plug-in and its entry points ----

    namespace
    {
        std::mutex& PluginLock()
        {
            static std::mutex s_Lock;
            return s_Lock;
        }

        std::unique_ptr<RecordingPlugin>& CurrentPlugin()
        {
            // The holder is allocated once and never freed, so the plug-in is not destroyed among
            // the process's static objects at exit, when things it uses may already be gone.
            static auto* s_Current = new std::unique_ptr<RecordingPlugin>();
            return *s_Current;
        }

        std::atomic<int32_t> s_EntryCalls{0};
    }

    // Creates the plug-in on first use from the process's recorder, which therefore has to be
    // installed before the first entry point is called. The lock covers only the lookup, so the
    // returned reference is valid until SetPlugin replaces the plug-in.
    RecordingPlugin& Plugin()
    {
        std::lock_guard<std::mutex> lock(PluginLock());
        if (!CurrentPlugin())
            CurrentPlugin() = std::make_unique<RecordingPlugin>(nativeservices::ProcessRecorder());
        return *CurrentPlugin();
    }

    // The previous plug-in is destroyed here while the lock is held. The mutex is not recursive,
    // so its teardown must not call Plugin(). Passing null makes the next Plugin() call create a
    // fresh one.
    void SetPlugin(std::unique_ptr<RecordingPlugin> plugin)
    {
        std::lock_guard<std::mutex> lock(PluginLock());
        CurrentPlugin() = std::move(plugin);
    }

    int32_t EntryPointCalls() { return s_EntryCalls.load(); }

    namespace
    {
        // The argument is evaluated before the call, so the count rises after the plug-in has
        // answered, whereas CallEntry counts before it runs the operation.
        template <class R> R Counted(R value)
        {
            ++s_EntryCalls;
            return value;
        }
    }
}

namespace
{
    using recordingplugin::Plugin;

    // Shared body of the entry points that take no arguments and return nothing; the plug-in is
    // looked up on each call, so a replacement takes effect at once.
    void CallEntry(void (recordingplugin::RecordingPlugin::*operation)())
    {
        ++recordingplugin::s_EntryCalls;
        (Plugin().*operation)();
    }
}

extern "C"
{
    bool ReplayKitPlugin_isReplayKitAvailable() { return Plugin().isReplayKitAvailable(); }
    void ReplayKitPlugin_startRecording() { CallEntry(&recordingplugin::RecordingPlugin::startRecording); }
    void ReplayKitPlugin_stopRecording() { CallEntry(&recordingplugin::RecordingPlugin::stopRecording); }
    void ReplayKitPlugin_showPreview() { CallEntry(&recordingplugin::RecordingPlugin::showPreview); }
    void ReplayKitPlugin_discardRecording() { CallEntry(&recordingplugin::RecordingPlugin::discardRecording); }
    void ReplayKitPlugin_setWidgetPositionAndSize(float x, float y, float size)
    {
        ++recordingplugin::s_EntryCalls;
        Plugin().setWidgetPositionAndSize(x, y, size);
    }
    void ReplayKitPlugin_setUseMicrophone(bool use)
    {
        ++recordingplugin::s_EntryCalls;
        Plugin().setUseMicrophone(use);
    }
    void ReplayKitPlugin_showOverlay(bool show)
    {
        ++recordingplugin::s_EntryCalls;
        if (show)
            Plugin().showOverlayWindow();
        else
            Plugin().hideOverlayWindow();
    }
    void ReplayKitPlugin_setPreviewPresentationStyle(int32_t style)
    {
        ++recordingplugin::s_EntryCalls;
        Plugin().setPreviewPresentationStyle(style);
    }
    void ReplayKitPlugin_setUseCamera(bool use)
    {
        ++recordingplugin::s_EntryCalls;
        Plugin().setUseCamera(use);
    }
    bool ReplayKitPlugin_isBroadcastAvailable() { return recordingplugin::Counted(Plugin().isBroadcastAvailable()); }
    void ReplayKitPlugin_selectBroadcastService() { CallEntry(&recordingplugin::RecordingPlugin::selectBroadcastService); }
    void ReplayKitPlugin_startBroadcast() { CallEntry(&recordingplugin::RecordingPlugin::startBroadcast); }
    void ReplayKitPlugin_pauseBroadcast() { CallEntry(&recordingplugin::RecordingPlugin::pauseBroadcast); }
    void ReplayKitPlugin_resumeBroadcast() { CallEntry(&recordingplugin::RecordingPlugin::resumeBroadcast); }
    void ReplayKitPlugin_stopBroadcast() { CallEntry(&recordingplugin::RecordingPlugin::stopBroadcast); }
    bool ReplayKitPlugin_isBroadcasting() { return recordingplugin::Counted(Plugin().isBroadcasting()); }
    bool ReplayKitPlugin_isBroadcastingPaused() { return recordingplugin::Counted(Plugin().isBroadcastingPaused()); }
}

namespace recordingplugin
{
    void RegisterEntryPoints()
    {
// Each line of the included list becomes one registration under the function's own name. Result
// and parenthesised params join into a function type, so void and (bool) give void(bool); args is
// not used in this expansion.
#define VZ_RECORDING_ENTRY_POINT(name, result, params, args) nativeservices::RegisterTypedEntryPoint<result params>(#name, &::name);
#include "Platform/NativeServices/RecordingEntryPoints.inc"
#undef VZ_RECORDING_ENTRY_POINT
    }
}
