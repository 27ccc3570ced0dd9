/*
 * Drives the streaming bridge through a scripted recorder, microphone and plug-in, and checks the
 * events it raises, the flags it keeps and the calls that reach the recorder. Requests are
 * answered in two stages: the recorder has to be drained, and then the plug-in message queue has
 * to be delivered, before a handler on the bridge runs. The tests therefore look at state both
 * before and after a delivery, to tell what the bridge does at once from what waits for an answer.
 * Recorder, plug-in entry points and microphone are installed through global setters, so the
 * fixture puts them in place before each test and takes them out after it. Some tests skip the
 * recorder and call the handlers directly, or post messages to the queue themselves.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Platform/AppShell/Clock.h"
#include "Platform/GameAudio/Microphone.h"
#include "Platform/NativeServices/NativeEntryPoints.h"
#include "Platform/NativeServices/ScreenRecorder.h"
#include "Runtime/Misc/PluginMessageQueue.h"
#include "game/services/recording/StreamingBridge.h"
#include "game/services/save/Tests/PlatformServiceTestSupport.h"
#include "managed/engine/Scripting/GameObject.h"
#include "plugins/recording/RecordingPlugin.h"

namespace StreamingBridgeTestsFile
{

using Game::StreamingBridge;
using nativeservices::StandInRecorder;
using Request = nativeservices::ScreenRecorder::Request;
using Strings = std::vector<std::string>;

namespace
{
    // Holds the doubles that a test scripts, the bridge under test and the log of events it has
    // raised. The doubles are shared with the global setters, so a test can change their answers
    // while the bridge is using them.
    class StreamingBridgeTest : public PlatformServiceTest::Fixture
    {
    protected:
        void SetUp() override
        {
            // The base fixture comes up first and goes down last, so everything installed here
            // lives inside its lifetime.
            Fixture::SetUp();
            recorder = std::make_shared<StandInRecorder>();
            recorder->available = true;
            // The recorder is installed before the plug-in is reset and its entry points are
            // registered, and ResolvePlugin comes after both, because it looks the entry points up
            // at the time of the call. A table changed later has no effect on the bridge until the
            // next ResolvePlugin.
            nativeservices::SetProcessRecorder(recorder);
            recordingplugin::SetPlugin(nullptr);
            recordingplugin::RegisterEntryPoints();
            StreamingBridge::ResolvePlugin();
            microphone = std::make_shared<gameaudio::ScriptedMicrophone>();
            gameaudio::Microphone::Set(microphone);
        }
        void TearDown() override
        {
            // Answers still in flight are delivered while the bridge and the recorder exist. Left
            // in the queue, they could turn up in the next test.
            Deliver();
            bridge = nullptr;
            recordingplugin::SetPlugin(nullptr);
            nativeservices::SetProcessRecorder(nullptr);
            recorder.reset();
            gameaudio::Microphone::Set(nullptr);
            Fixture::TearDown();
        }
        // Wakes a bridge (with a microphone beside it when asked) on a game object of its own.
        void MakeBridge(bool withMicrophone = false)
        {
            const mrt::Ref<VezozEngine::GameObject> object = NewGameObject("Recording");
            // The microphone component goes on before the bridge, so it is already on the object
            // when the bridge is added and can be found through get_Microphone.
            if (withMicrophone)
                object->AddComponent<Game::MicrophoneCapture>();
            bridge = object->AddComponent<StreamingBridge>();
            // A failed assertion leaves this helper but not the test that called it.
            ASSERT_TRUE(bridge);
            // If adding the component did not make this bridge the current instance, Init is run
            // by hand, so that the test never works on a bridge that has not been set up.
            if (bridge->get_Instance() != bridge)
                bridge->Init();
            // The handlers are keyed by the fixture and write into one list, so a test can check
            // the order across different events as well as their number. Failure codes are
            // appended to the name, as in "recordingStopFailed 12".
            bridge->recordingStarted.Add(this, [this] { steps.push_back("recordingStarted"); });
            bridge->recordingStopped.Add(this, [this] { steps.push_back("recordingStopped"); });
            bridge->recordingStopFailed.Add(this, [this](int32_t code) { steps.push_back("recordingStopFailed " + std::to_string(code)); });
            bridge->previewShowing.Add(this, [this] { steps.push_back("previewShowing"); });
            bridge->previewCompleted.Add(this, [this] { steps.push_back("previewCompleted"); });
        }
        // The next frame: the recorder's answers are in and the messages delivered.
        void Deliver()
        {
            // Draining comes first because the recorder's answers are what fills the message
            // queue. In the other order an answer would sit in the queue until the following
            // Deliver.
            if (recorder)
                recorder->Drain();
            DeliverPluginMessages(GetPluginMessageQueue());
        }
        // Hands the list over and leaves an empty one, so each check covers just the steps since
        // the previous check.
        std::vector<std::string> TakeSteps() { return std::exchange(steps, {}); }

        std::shared_ptr<StandInRecorder> recorder;
        std::shared_ptr<gameaudio::ScriptedMicrophone> microphone;
        mrt::Ref<StreamingBridge> bridge;
        // Names of the events raised since the last TakeSteps, oldest first.
        std::vector<std::string> steps;
    };
}

TEST_F(StreamingBridgeTest, TheWidgetGoesToItsCornerOfTheScreen)
{
    MakeBridge();
    bridge->widgetPosition = {5, 7};
    struct Case
    {
        int32_t anchor;
        float x, y;
    };
    // The widget is 64 wide on a 640 high screen. Anchor 1 measures x from the right edge: 1136 -
    // 64 + 5 = 1077. Anchor 2 measures y from the bottom: 640 - 64 + 7 = 583. Anchor 3 does both.
    // Anchors 4 and 7 use the position as it stands, the same result as anchor 0.
    const Case cases[] = {{0, 5, 7}, {1, 1077, 7}, {2, 5, 583}, {3, 1077, 583}, {4, 5, 7}, {7, 5, 7}};
    for (const Case& c : cases)
    {
        bridge->widgetAnchor = c.anchor;
        const VezozEngine::Vector2 at = bridge->GetWidgetPosition(1136, 640);
        EXPECT_FLOAT_EQ(at.x, c.x) << c.anchor;
        EXPECT_FLOAT_EQ(at.y, c.y) << c.anchor;
    }
    // The relative size follows the height, here a tenth of 640.
    EXPECT_FLOAT_EQ(bridge->GetWidgetSize(640), 64);
    // A negative position is passed through and not clamped to the screen.
    bridge->widgetPosition = {-20, 30};
    bridge->widgetAnchor = 4;
    EXPECT_FLOAT_EQ(bridge->GetWidgetPosition(1136, 640).x, -20);
    bridge->relativeWidgetSize = false;
    // With the relative size off, the height no longer matters and the size is a fixed 100.
    EXPECT_FLOAT_EQ(bridge->GetWidgetSize(640), 100);

    // The plug-in gets the layout; a new factor alone waits for the next one.
    bridge->set_WidgetAnchor(0);
    const auto laidOut = recordingplugin::Plugin().GetState().widgetRect;
    // The relative size is still off at this point, so the fixed size of 100 is what the plug-in
    // receives.
    EXPECT_EQ(laidOut.width, 100);
    bridge->set_RelativeWidgetSize(true);
    bridge->set_WidgetSizeFactor(0.5f);
    // The two setters above changed what the size would be, yet the plug-in keeps its old
    // rectangle. Setting the position is what sends a layout again, and that one picks up the new
    // factor too.
    EXPECT_EQ(recordingplugin::Plugin().GetState().widgetRect, laidOut);
    bridge->set_WidgetPosition({0, 0});
    EXPECT_NE(recordingplugin::Plugin().GetState().widgetRect, laidOut);
}

TEST_F(StreamingBridgeTest, WithoutScreenRecordingNothingReachesThePlugin)
{
    recorder->available = false;
    // The count is taken before the bridge is made, so calls made while it wakes up would be
    // noticed as well. Comparing with a starting value keeps the test independent of calls made
    // earlier in the process.
    const int32_t before = recordingplugin::EntryPointCalls();
    MakeBridge();
    EXPECT_FALSE(bridge->get_IsAvailable());
    EXPECT_FALSE(bridge->get_IsBroadcastAvailable());
    bridge->ApplyOverlay();
    EXPECT_FALSE(bridge->get_OverlayShown());
    EXPECT_EQ(recordingplugin::EntryPointCalls(), before);
    // This checks the far side too: neither the entry points nor the recorder behind them were
    // touched, even though ApplyOverlay was called explicitly.
    EXPECT_EQ(recorder->Snapshot().calls, 0);
    EXPECT_FALSE(recordingplugin::Plugin().GetState().hasOverlayWindow);
    // The settings page's seam reads the same.
    auto seam = mrt::New<Game::BridgeScreenRecording>();
    EXPECT_FALSE(seam->get_IsAvailable());
    // Plug-in messages are addressed to a game object by this name, so the bridge's object has to
    // carry it to receive any.
    EXPECT_EQ(mrt::ToUtf8(bridge->get_gameObject()->get_name()), recordingplugin::kGameObjectName);
}

TEST_F(StreamingBridgeTest, AFailedStopForgetsThePreviewAndTheOverlayAlwaysPreviews)
{
    MakeBridge();
    // The overlay is turned off first, so that the preview in this half depends solely on how the
    // recording was stopped.
    bridge->overlayRequested = false;
    bridge->ApplyOverlay();
    EXPECT_FALSE(recorder->Snapshot().overlayShown);

    bridge->StartRecording();
    Deliver();
    EXPECT_TRUE(bridge->get_IsRecording());
    // From here the recorder answers a stop with code 12, until ClearError is called.
    recorder->SetError(Request::StopRecording, 12);
    bridge->StopAndPreview();
    // The wish for a preview is noted at once, while the stop itself is still unanswered.
    EXPECT_TRUE(bridge->get_PreviewAfterStop());
    Deliver();
    // The failure drops the pending preview together with the recording flag. If it stayed set,
    // the plain StopRecording below would open a preview that nobody asked for.
    EXPECT_FALSE(bridge->get_PreviewAfterStop());
    EXPECT_FALSE(bridge->get_IsRecording());
    recorder->ClearError(Request::StopRecording);
    bridge->StopRecording();
    Deliver();
    EXPECT_EQ(TakeSteps(), (Strings{"recordingStarted", "recordingStopFailed 12", "recordingStopped"}));
    // The second stop succeeded and raised recordingStopped, but it was not asked to preview, so
    // nothing was presented.
    EXPECT_EQ(recorder->Snapshot().previewsPresented, 0);

    // With the overlay: the widget hides for the preview and comes back after it.
    bridge->set_OverlayRequested(true);
    bridge->ApplyOverlay();
    EXPECT_TRUE(recorder->Snapshot().overlayShown);
    // The button acts on the plug-in's side: the first press starts a recording and the second
    // stops it. The test never calls StopAndPreview here, yet a preview follows, because a stop
    // with the overlay on leads to one.
    recordingplugin::Plugin().onButton();
    Deliver();
    recordingplugin::Plugin().onButton();
    Deliver();
    EXPECT_FALSE(recorder->Snapshot().overlayShown);
    EXPECT_FALSE(bridge->get_OverlayShown());
    EXPECT_EQ(recorder->Snapshot().previewsPresented, 1);
    EXPECT_EQ(TakeSteps(), (Strings{"recordingStarted", "recordingStopped", "previewShowing"}));
    // Closing the preview is also an answer from the recorder, so the overlay returns only after
    // the delivery below.
    recorder->ClosePreview();
    Deliver();
    EXPECT_TRUE(recorder->Snapshot().overlayShown);
    EXPECT_TRUE(bridge->get_OverlayShown());
    EXPECT_EQ(TakeSteps(), (Strings{"previewCompleted"}));
}

TEST_F(StreamingBridgeTest, ABroadcastWithTheMicrophoneStartsTheCaptureFirst)
{
    MakeBridge(true);
    ASSERT_TRUE(bridge->get_Microphone());
    bridge->get_Microphone()->Awake();
    bridge->SelectBroadcastService();
    Deliver();
    // A position above zero stands for samples that have already arrived, so the capture has
    // something to play as soon as it starts.
    microphone->position = 128;
    bridge->StartBroadcast();
    // Nothing has been delivered since StartBroadcast, so this proves that the microphone is
    // started inside the call and not when the broadcast reports success.
    EXPECT_EQ(microphone->calls, (Strings{"start Built-in microphone loop 1 s 44100 Hz"}));
    EXPECT_TRUE(bridge->get_Microphone()->sourcePlaying);
    Deliver();
    EXPECT_TRUE(bridge->get_IsBroadcasting());
    bridge->PauseBroadcast();
    // Pausing and resuming change the flag directly, without a delivery in between.
    EXPECT_TRUE(bridge->get_IsBroadcastPaused());
    bridge->ResumeBroadcast();
    EXPECT_FALSE(bridge->get_IsBroadcastPaused());
    bridge->StopBroadcast();
    // The microphone ends with the request to stop, before the answer arrives. The broadcasting
    // flag falls only after the delivery that follows.
    EXPECT_EQ(microphone->calls.back(), "end Built-in microphone");
    Deliver();
    EXPECT_FALSE(bridge->get_IsBroadcasting());
}

TEST_F(StreamingBridgeTest, AMicrophoneWithoutSamplesIsEndedAfterTwoSecondsAndTheBroadcastGoesOn)
{
    MakeBridge(true);
    const mrt::Ref<Game::MicrophoneCapture> capture = bridge->get_Microphone();
    capture->Awake();
    bridge->SelectBroadcastService();
    Deliver();
    bridge->StartBroadcast();
    Deliver();
    EXPECT_TRUE(bridge->get_IsBroadcasting());
    // The script gives the microphone no position in this test, so the capture keeps waiting. At
    // 1.9 seconds it is still inside the limit; the next step of 0.2 brings it to 2.1 and past it.
    ASSERT_TRUE(appshell::StepClock(1.9));
    capture->Update();
    EXPECT_TRUE(capture->waitingForSamples);
    ASSERT_TRUE(appshell::StepClock(0.2));
    capture->Update();
    // The second update checks that giving up happens once: the warning is counted below and must
    // not appear again in a later frame.
    capture->Update();
    EXPECT_FALSE(capture->waitingForSamples);
    EXPECT_FALSE(capture->sourcePlaying);
    EXPECT_EQ(Count(kLogTypeWarning, Game::MicrophoneCapture::kNoSamples), 1u);
    EXPECT_EQ(microphone->calls.back(), "end Built-in microphone");
    // Losing the microphone does not touch the broadcast itself.
    EXPECT_TRUE(bridge->get_IsBroadcasting());
}

TEST_F(StreamingBridgeTest, EveryBroadcastResultButAStartSuccessEndsTheBroadcast)
{
    MakeBridge();
    std::vector<std::string> raised;
    // Both helpers return a handler that holds the name by value and the list by reference, so the
    // list has to outlive every call made to the bridge in this test.
    const auto record = [&raised](const char* name) { return [&raised, name] { raised.push_back(name); }; };
    const auto recordCode = [&raised](const char* name) {
        return [&raised, name](int32_t code) { raised.push_back(std::string(name) + " " + std::to_string(code)); };
    };
    bridge->broadcastServiceSelected.Add(this, record("broadcastServiceSelected"));
    bridge->broadcastServiceFailed.Add(this, recordCode("broadcastServiceFailed"));
    bridge->broadcastStarted.Add(this, record("broadcastStarted"));
    bridge->broadcastStartFailed.Add(this, recordCode("broadcastStartFailed"));
    bridge->broadcastStopped.Add(this, record("broadcastStopped"));
    bridge->broadcastStopFailed.Add(this, recordCode("broadcastStopFailed"));
    bridge->broadcastFinished.Add(this, record("broadcastFinished"));
    bridge->broadcastFinishFailed.Add(this, recordCode("broadcastFinishFailed"));
    bridge->recordingStartFailed.Add(this, recordCode("recordingStartFailed"));
    // One row per result: the handler to call, the text the plug-in would send, the one event
    // expected, and whether the broadcast is still on afterwards.
    struct Case
    {
        void (StreamingBridge::*receiver)(mrt::Ref<mrt::String>);
        const char* text;
        const char* event;
        bool broadcasting;
    };
    // The rows that expect true are results that say nothing about a running broadcast: choosing a
    // service, or a recording that failed to start.
    const Case cases[] = {
        {&StreamingBridge::OnSelectBroadcastServiceSuccess, "", "broadcastServiceSelected", true},
        {&StreamingBridge::OnSelectBroadcastServiceFailure, "-5808", "broadcastServiceFailed -5808", true},
        {&StreamingBridge::OnStartBroadcastFailure, "3", "broadcastStartFailed 3", false},
        {&StreamingBridge::OnStopBroadcastSuccess, "", "broadcastStopped", false},
        {&StreamingBridge::OnStopBroadcastFailure, "17", "broadcastStopFailed 17", false},
        {&StreamingBridge::OnBroadcastFinishedSuccess, "", "broadcastFinished", false},
        {&StreamingBridge::OnBroadcastFinishedFailure, "-2", "broadcastFinishFailed -2", false},
        {&StreamingBridge::OnStartRecordingFailure, "-5801", "recordingStartFailed -5801", true},
    };
    for (const Case& c : cases)
    {
        // Each row starts from a running, paused broadcast. The start clears the pause, so the
        // pause is set after it, and the list is cleared because the start raised an event of its
        // own.
        bridge->OnStartBroadcastSuccess(mrt::Str(""));
        bridge->isBroadcastPaused = true;
        raised.clear();
        (bridge.Get()->*c.receiver)(mrt::Str(c.text));
        EXPECT_EQ(raised, (Strings{c.event}));
        EXPECT_EQ(bridge->get_IsBroadcasting(), c.broadcasting) << c.event;
        // The pause is expected to match the broadcast: it survives where the broadcast survives
        // and is cleared where the broadcast ends, so a later broadcast does not begin paused.
        EXPECT_EQ(bridge->get_IsBroadcastPaused(), c.broadcasting) << c.event;
    }
    EXPECT_EQ(StreamingBridge::ParseCode(mrt::Str("-42")), -42);
    // A missing text counts as code 0 and does not fail.
    EXPECT_EQ(StreamingBridge::ParseCode(nullptr), 0);
}

TEST_F(StreamingBridgeTest, EachHandlerSetsItsFlagsBeforeItsEventAndSilentEventsAreNotRaised)
{
    MakeBridge();
    const mrt::Ref<StreamingBridge> b = bridge;
    // R B P A: recording, broadcasting, paused, preview after the stop (lower case: clear).
    const auto flags = [b] {
        return std::string(b->isRecording ? "R" : "r") + (b->isBroadcasting ? "B" : "b") + (b->isBroadcastPaused ? "P" : "p") +
               (b->previewAfterStop ? "A" : "a");
    };
    // Reads the same four letters back into the fields. Only the upper case letter sets a flag;
    // anything else in that place clears it, so "RBPa" means all set except the preview.
    const auto set = [b](const std::string& f) {
        b->isRecording = f[0] == 'R';
        b->isBroadcasting = f[1] == 'B';
        b->isBroadcastPaused = f[2] == 'P';
        b->previewAfterStop = f[3] == 'A';
    };
    std::vector<std::string> seen;
    // The flags are read inside the handler, while the event is being raised. An entry therefore
    // shows what a subscriber sees, which differs from the final state if the bridge changes a
    // flag after the event.
    const auto plain = [&](const char* name) { return [&seen, &flags, name] { seen.push_back(std::string(name) + " " + flags()); }; };
    const auto coded = [&](const char* name) {
        return [&seen, &flags, name](int32_t code) { seen.push_back(std::string(name) + " " + std::to_string(code) + " " + flags()); };
    };
    // This key differs from the one MakeBridge uses, so the fixture's own handlers stay subscribed
    // beside these and write to their separate list.
    const void* me = &seen;
    b->recordingStartFailed.Add(me, coded("recordingStartFailed"));
    b->recordingStarted.Add(me, plain("recordingStarted"));
    b->recordingStopFailed.Add(me, coded("recordingStopFailed"));
    b->recordingStopped.Add(me, plain("recordingStopped"));
    b->recordingDiscarded.Add(me, plain("recordingDiscarded"));
    b->previewCompleted.Add(me, plain("previewCompleted"));
    b->recordingStarting.Add(me, plain("recordingStarting"));
    b->recordingStopping.Add(me, plain("recordingStopping"));
    b->previewShowing.Add(me, plain("previewShowing"));
    b->broadcastServiceSelected.Add(me, plain("broadcastServiceSelected"));
    b->broadcastServiceFailed.Add(me, coded("broadcastServiceFailed"));
    b->broadcastStarted.Add(me, plain("broadcastStarted"));
    b->broadcastStartFailed.Add(me, coded("broadcastStartFailed"));
    b->broadcastStopped.Add(me, plain("broadcastStopped"));
    b->broadcastStopFailed.Add(me, coded("broadcastStopFailed"));
    b->broadcastFinished.Add(me, plain("broadcastFinished"));
    b->broadcastFinishFailed.Add(me, coded("broadcastFinishFailed"));
    b->overlayRequested = false;
    struct Case
    {
        void (StreamingBridge::*receiver)(mrt::Ref<mrt::String>);
        const char* before;
        Strings raised;
    };
    // Read a row as state before, then state during each event. OnStartBroadcastSuccess goes from
    // "rbPa" to "rBpa": the broadcast is on and an old pause is gone by the time subscribers hear
    // of it. OnStopRecordingSuccess from "RBPA" shows "rBPA" in the first event and "rBPa" in the
    // second, so the preview wish is dropped between the two.
    const Case cases[] = {
        {&StreamingBridge::OnPreStartRecording, "RBPA", {"recordingStarting RBPA"}},
        {&StreamingBridge::OnStartRecordingSuccess, "rbpa", {"recordingStarted Rbpa"}},
        {&StreamingBridge::OnStartRecordingFailure, "RBPA", {"recordingStartFailed 5 rBPA"}},
        {&StreamingBridge::OnPreStopRecording, "RBPA", {"recordingStopping RBPA"}},
        // Without the overlay a pending preview shows after the event, then clears.
        {&StreamingBridge::OnStopRecordingSuccess, "RBPA", {"recordingStopped rBPA", "previewShowing rBPa"}},
        {&StreamingBridge::OnStopRecordingSuccess, "RBPa", {"recordingStopped rBPa"}},
        {&StreamingBridge::OnStopRecordingFailure, "RBPA", {"recordingStopFailed 5 rBPa"}},
        {&StreamingBridge::OnDiscardRecordingSuccess, "RBPA", {"recordingDiscarded RBPA"}},
        {&StreamingBridge::OnPreviewRecordingCompleted, "RBPA", {"previewCompleted RBPA"}},
        {&StreamingBridge::OnSelectBroadcastServiceSuccess, "RBPA", {"broadcastServiceSelected RBPA"}},
        {&StreamingBridge::OnSelectBroadcastServiceFailure, "RBPA", {"broadcastServiceFailed 5 RBPA"}},
        {&StreamingBridge::OnStartBroadcastSuccess, "rbPa", {"broadcastStarted rBpa"}},
        {&StreamingBridge::OnStartBroadcastFailure, "RBPA", {"broadcastStartFailed 5 RbpA"}},
        {&StreamingBridge::OnStopBroadcastSuccess, "RBPA", {"broadcastStopped RbpA"}},
        {&StreamingBridge::OnStopBroadcastFailure, "RBPA", {"broadcastStopFailed 5 RbpA"}},
        {&StreamingBridge::OnBroadcastFinishedSuccess, "RBPA", {"broadcastFinished RbpA"}},
        {&StreamingBridge::OnBroadcastFinishedFailure, "RBPA", {"broadcastFinishFailed 5 RbpA"}},
    };
    for (const Case& c : cases)
    {
        set(c.before);
        // Every handler is given the text "5"; those that carry a code show it in their entry, and
        // the others ignore it.
        seen.clear();
        (b.Get()->*c.receiver)(mrt::Str("5"));
        EXPECT_EQ(seen, c.raised) << c.before;
    }

    // Without subscribers every handler runs without an error.
    auto quiet = NewGameObject("Quiet")->AddComponent<StreamingBridge>();
    // The check compares with the count so far, so that errors logged earlier do not matter.
    const size_t errors = Count(kLogTypeError) + Count(kLogTypeException);
    for (auto receiver : {&StreamingBridge::OnPreStartRecording, &StreamingBridge::OnStartRecordingSuccess,
                          &StreamingBridge::OnStartRecordingFailure, &StreamingBridge::OnPreStopRecording,
                          &StreamingBridge::OnStopRecordingSuccess, &StreamingBridge::OnStopRecordingFailure,
                          &StreamingBridge::OnDiscardRecordingSuccess, &StreamingBridge::OnPreviewRecordingCompleted,
                          &StreamingBridge::OnSelectBroadcastServiceSuccess, &StreamingBridge::OnSelectBroadcastServiceFailure,
                          &StreamingBridge::OnStartBroadcastSuccess, &StreamingBridge::OnStartBroadcastFailure,
                          &StreamingBridge::OnStopBroadcastSuccess, &StreamingBridge::OnStopBroadcastFailure,
                          &StreamingBridge::OnBroadcastFinishedSuccess, &StreamingBridge::OnBroadcastFinishedFailure})
        (quiet.Get()->*receiver)(mrt::Str("5"));
    EXPECT_EQ(Count(kLogTypeError) + Count(kLogTypeException), errors);
}

TEST_F(StreamingBridgeTest, MessagesFromAnotherThreadArriveInOrderOnTheMainThreadInTheNextFrame)
{
    MakeBridge();
    // The test's own thread is the one that will deliver the messages, so its id is what the
    // handlers compare against.
    const std::thread::id main = std::this_thread::get_id();
    std::vector<std::string> arrived;
    bridge->recordingStarted.Add(&arrived, [&] { arrived.push_back(std::this_thread::get_id() == main ? "started on main" : "started elsewhere"); });
    bridge->recordingStopFailed.Add(&arrived, [&](int32_t code) {
        arrived.push_back(std::string(std::this_thread::get_id() == main ? "stop failed on main " : "stop failed elsewhere ") +
                          std::to_string(code));
    });
    std::thread plugin([] {
        SendMessageFromPlugin(recordingplugin::kGameObjectName, "OnStartRecordingSuccess", "");
        SendMessageFromPlugin(recordingplugin::kGameObjectName, "OnStopRecordingFailure", "-5803");
    });
    // After the join both messages have certainly been sent, so the empty list below means that
    // they were queued and not run on the sending thread.
    plugin.join();
    EXPECT_TRUE(arrived.empty());
    DeliverPluginMessages(GetPluginMessageQueue());
    EXPECT_EQ(arrived, (Strings{"started on main", "stop failed on main -5803"}));
    // The start set the flag and the failed stop cleared it again, which also shows that the two
    // were handled in the order they were sent.
    EXPECT_FALSE(bridge->get_IsRecording());
}

TEST_F(StreamingBridgeTest, AMissingEntryPointIsOneErrorAndItsCallsDoNothing)
{
    // Two ways for an entry point to be unusable: one is registered as null, the other with a
    // callable that returns nothing. ResolvePlugin reports both in a single error, with the names
    // joined by a comma.
    nativeservices::RegisterTypedEntryPoint<void()>("ReplayKitPlugin_startRecording", nullptr);
    nativeservices::RegisterEntryPoint("ReplayKitPlugin_isBroadcasting", [] {});
    StreamingBridge::ResolvePlugin();
    EXPECT_EQ(Count(kLogTypeError, std::string(StreamingBridge::kMissingEntryPoints) +
                                       "ReplayKitPlugin_startRecording, ReplayKitPlugin_isBroadcasting"),
              1u);
    MakeBridge();
    bridge->StartRecording();
    Deliver();
    EXPECT_FALSE(bridge->get_IsRecording());
    StreamingBridge::ResolvePlugin();
    // Counting by the leading text finds every such error, whatever names follow it. There are two
    // after two failed lookups, so making the bridge and calling StartRecording in between added
    // none.
    EXPECT_EQ(Count(kLogTypeError, StreamingBridge::kMissingEntryPoints), 2u);
    recordingplugin::RegisterEntryPoints();
    StreamingBridge::ResolvePlugin();
    // With the full table back, the lookup succeeds quietly and the count stays at two.
    EXPECT_EQ(Count(kLogTypeError, StreamingBridge::kMissingEntryPoints), 2u);
}

}
