/*
 * Drives a RecordingPlugin over a StandInRecorder and checks both of its ends: the named messages
 * that leave through the sender, and the recorder's own state as Snapshot reports it. The
 * fixture's sender appends each message to a list under a lock, and Sent lets the recorder's
 * outstanding answers arrive before it takes that list, so a test compares a settled result. The
 * last two tests do without the fixture and work on process-wide state: the entry-point table,
 * then the process's plug-in and recorder.
 */
#include "plugins/recording/RecordingPlugin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include <mutex>
#include <string>
#include <vector>

#include "Platform/NativeServices/NativeEntryPoints.h"

using nativeservices::ScreenRecorder;
using nativeservices::StandInRecorder;
using recordingplugin::RecordingPlugin;
using Strings = std::vector<std::string>;
using Request = ScreenRecorder::Request;

namespace
{
    class RecordingPluginTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            recorder.available = true;
            // The sender may run on a thread the recorder picked, hence the lock. A message with
            // text is stored as name, space, text, for example "OnBroadcastFinishedFailure -7";
            // one with empty text is stored as the bare name.
            plugin = std::make_unique<RecordingPlugin>(recorder, [this](const char* method, const std::string& text) {
                std::lock_guard<std::mutex> lock(m_Lock);
                m_Sent.push_back(text.empty() ? std::string(method) : std::string(method) + " " + text);
            });
        }
        void TearDown() override
        {
            // Late answers are let in while the plug-in and the message list still exist. The
            // plug-in then goes explicitly, because the list and its mutex are declared after it
            // and would otherwise be destroyed first, under a sender that captures this.
            recorder.Drain();
            plugin.reset();
        }
        // The messages sent once every answer is in.
        Strings Sent()
        {
            // Drained before the lock is taken: an answer arriving now calls the sender, which
            // takes the same non-recursive mutex, so waiting while holding it could deadlock.
            recorder.Drain();
            std::lock_guard<std::mutex> lock(m_Lock);
            // The exchange empties the list, so each call returns only the messages since the call
            // before.
            return std::exchange(m_Sent, {});
        }

        StandInRecorder recorder;
        std::unique_ptr<RecordingPlugin> plugin;

    private:
        std::mutex m_Lock;
        Strings m_Sent;
    };
}

TEST(RecordButton, TheGeometryFollowsTheWidgetsSide)
{
    // With side 100 the circle is inset by 12 + 5.2 = 17.2, which leaves a width of 100 - 34.4 =
    // 65.6, and the centred oval of 102 starts at (100 - 102) / 2 = -1. The widget's origin of 10,
    // 20 does not enter these values: the shapes are relative to the widget.
    const nativeservices::RecordButtonShape b = recordingplugin::MakeRecordButton({10, 20, 100, 100});
    EXPECT_FLOAT_EQ(b.cornerRadius, 50);
    EXPECT_FLOAT_EQ(b.borderWidth, 12);
    EXPECT_FLOAT_EQ(b.circle.width, 65.6f);
    EXPECT_FLOAT_EQ(b.circle.x, 17.2f);
    EXPECT_FLOAT_EQ(b.shadowOval.width, 102);
    EXPECT_FLOAT_EQ(b.shadowOval.x, -1);
    EXPECT_FLOAT_EQ(b.square.x, 25);
    EXPECT_FLOAT_EQ(b.square.width, 50);
    EXPECT_FLOAT_EQ(b.squareCornerRadius, 12);
    EXPECT_FALSE(b.circleHidden);
    EXPECT_TRUE(b.squareHidden);
}

TEST_F(RecordingPluginTest, TheWidgetRectangleIsKeptUntilTheWindowIsMadeWithIt)
{
    // The widget arrives in pixels and is kept divided by the native scale: 1072, 576 and side 200
    // become 536, 288 and side 100.
    recorder.nativeScale = 2;
    plugin->setWidgetPositionAndSize(1072, 576, 200);
    EXPECT_FALSE(plugin->GetState().hasOverlayWindow);
    EXPECT_EQ(recorder.Snapshot().overlayShows, 0);
    EXPECT_EQ(plugin->GetState().widgetRect, (nativeservices::ViewRect{536, 288, 100, 100}));

    plugin->showOverlayWindow();
    auto seen = recorder.Snapshot();
    EXPECT_TRUE(seen.overlayShown);
    EXPECT_EQ(seen.overlayFrame, (nativeservices::ViewRect{536, 288, 100, 100}));
    EXPECT_FLOAT_EQ(seen.button.borderWidth, 12);
    EXPECT_FLOAT_EQ(seen.button.circle.width, 65.6f);

    // Hidden, the window stays; a new rectangle takes a new button.
    plugin->hideOverlayWindow();
    plugin->setWidgetPositionAndSize(0, 0, 100);
    EXPECT_FALSE(recorder.Snapshot().overlayShown);
    EXPECT_TRUE(plugin->GetState().hasOverlayWindow);
    // Side 100 at scale 2 is 50, and 50 x 0.12 gives a border of 6, computed although the window
    // is hidden.
    EXPECT_FLOAT_EQ(plugin->GetState().button.borderWidth, 6);
    plugin->showOverlayWindow();
    EXPECT_EQ(recorder.Snapshot().overlayFrame, (nativeservices::ViewRect{0, 0, 50, 50}));
}

TEST_F(RecordingPluginTest, TheButtonStartsAndStopsAndShowsTheRecordingState)
{
    plugin->setUseCamera(true);
    plugin->showOverlayWindow();
    plugin->onButton();
    // A tap sends an OnPre message ahead of the outcome; a direct startRecording, as in the
    // preview test below, sends the outcome alone.
    EXPECT_EQ(Sent(), (Strings{"OnPreStartRecording", "OnStartRecordingSuccess"}));
    EXPECT_TRUE(recorder.Snapshot().button.circleHidden);
    EXPECT_FALSE(recorder.Snapshot().button.squareHidden);
    EXPECT_TRUE(recorder.Snapshot().cameraPreview);
    EXPECT_TRUE(recorder.Snapshot().camera);
    // Sent has already let the start's answer in, so this tap finds a recording under way and
    // takes the stop path.
    plugin->onButton();
    EXPECT_EQ(Sent(), (Strings{"OnPreStopRecording", "OnStopRecordingSuccess"}));
    EXPECT_FALSE(recorder.Snapshot().button.circleHidden);
    EXPECT_FALSE(recorder.Snapshot().cameraPreview);
    EXPECT_TRUE(plugin->GetState().hasPreview);
}

TEST_F(RecordingPluginTest, APreviewIsPresentedOnceAndStaysHeldUntilDiscarded)
{
    // Nothing has been recorded yet, so there is no preview to present and the call has no effect.
    plugin->showPreview();
    EXPECT_EQ(recorder.Snapshot().previewsPresented, 0);
    plugin->startRecording();
    plugin->stopRecording();
    EXPECT_EQ(Sent(), (Strings{"OnStartRecordingSuccess", "OnStopRecordingSuccess"}));
    plugin->setPreviewPresentationStyle(2);
    plugin->showPreview();
    // The second call comes while the preview is still on display and is ignored, so the count
    // stays at 1.
    plugin->showPreview();
    EXPECT_EQ(recorder.Snapshot().previewsPresented, 1);
    EXPECT_EQ(recorder.Snapshot().lastPreviewStyle, 2);
    recorder.ClosePreview();
    EXPECT_EQ(Sent(), (Strings{"OnPreviewRecordingCompleted"}));
    // Closing a preview does not give it up: the same recording can be presented again, and only
    // the discard further down makes showPreview do nothing.
    plugin->showPreview();
    EXPECT_EQ(recorder.Snapshot().previewsPresented, 2);
    recorder.ClosePreview();
    plugin->discardRecording();
    EXPECT_EQ(Sent(), (Strings{"OnPreviewRecordingCompleted", "OnDiscardRecordingSuccess"}));
    plugin->showPreview();
    EXPECT_EQ(recorder.Snapshot().previewsPresented, 2);
    const Strings log = recorder.Snapshot().log;
    EXPECT_NE(std::find(log.begin(), log.end(), "Presenting preview with style 2"), log.end());
}

TEST_F(RecordingPluginTest, BroadcastRequestsBeforeAServiceIsChosenDoNothing)
{
    plugin->startBroadcast();
    plugin->stopBroadcast();
    plugin->pauseBroadcast();
    EXPECT_TRUE(Sent().empty());
    // The three requests stop inside the plug-in: the recorder counts no call at all, and no
    // failure message goes out either.
    EXPECT_EQ(recorder.Snapshot().calls, 0);
    EXPECT_FALSE(plugin->isBroadcasting());

    plugin->selectBroadcastService();
    EXPECT_EQ(Sent(), (Strings{"OnSelectBroadcastServiceSuccess"}));
    EXPECT_FALSE(recorder.Snapshot().pickerInPopover);
    plugin->startBroadcast();
    EXPECT_EQ(Sent(), (Strings{"OnStartBroadcastSuccess"}));
    EXPECT_TRUE(plugin->isBroadcasting());
    plugin->pauseBroadcast();
    EXPECT_TRUE(plugin->isBroadcastingPaused());
    plugin->resumeBroadcast();
    EXPECT_FALSE(plugin->isBroadcastingPaused());
    plugin->stopBroadcast();
    // The list holds the stop's message alone, which also shows that pausing and resuming send
    // none.
    EXPECT_EQ(Sent(), (Strings{"OnStopBroadcastSuccess"}));
    // The chosen service stays for the next start.
    plugin->startBroadcast();
    // The broadcast ends without a stop request: an error code gives the failure message with that
    // code, and no code gives the success message below.
    recorder.EndBroadcastBySelf(-7);
    EXPECT_EQ(Sent(), (Strings{"OnStartBroadcastSuccess", "OnBroadcastFinishedFailure -7"}));
    plugin->startBroadcast();
    recorder.EndBroadcastBySelf(std::nullopt);
    EXPECT_EQ(Sent(), (Strings{"OnStartBroadcastSuccess", "OnBroadcastFinishedSuccess"}));
}

TEST_F(RecordingPluginTest, EveryErrorBecomesItsFailureMessageWithTheDecimalCode)
{
    struct Case
    {
        Request request;
        // Kept in 64 bits because a code can exceed the 32-bit range, as 9000000000 in the last
        // row does.
        int64_t code;
        const char* message;
    };
    const Case cases[] = {
        {Request::StartRecording, -5801, "OnStartRecordingFailure -5801"},
        {Request::StopRecording, 3, "OnStopRecordingFailure 3"},
        {Request::ChooseBroadcastService, 42, "OnSelectBroadcastServiceFailure 42"},
        {Request::StartBroadcast, -1, "OnStartBroadcastFailure -1"},
        {Request::FinishBroadcast, 9000000000, "OnStopBroadcastFailure 9000000000"},
    };
    // Starting and stopping a broadcast do nothing until a service is chosen, so one is chosen
    // before the table runs and its message thrown away. The failing choice in the third row must
    // leave this service in place, since the two rows after it rely on it.
    plugin->selectBroadcastService();
    Sent();
    for (const Case& c : cases)
    {
        // One request fails at a time: the error is cleared at the end of each pass, so a message
        // can only come from the row being run.
        recorder.SetError(c.request, c.code);
        switch (c.request)
        {
        case Request::StartRecording: plugin->startRecording(); break;
        case Request::StopRecording: plugin->stopRecording(); break;
        case Request::ChooseBroadcastService: plugin->selectBroadcastService(); break;
        case Request::StartBroadcast: plugin->startBroadcast(); break;
        default: plugin->stopBroadcast(); break;
        }
        EXPECT_EQ(Sent(), (Strings{c.message}));
        recorder.ClearError(c.request);
    }
    // A failed stop holds no preview.
    plugin->showPreview();
    EXPECT_EQ(recorder.Snapshot().previewsPresented, 0);
}

TEST(RecordingEntryPoints, AreRegisteredWithTheirSignatures)
{
    recordingplugin::RegisterEntryPoints();
    EXPECT_NE(nativeservices::FindTypedEntryPoint<bool()>("ReplayKitPlugin_isReplayKitAvailable"), nullptr);
    EXPECT_NE(nativeservices::FindTypedEntryPoint<void(float, float, float)>("ReplayKitPlugin_setWidgetPositionAndSize"), nullptr);
    // The name exists but is registered as bool(), so asking for it as void() finds nothing
    // instead of a wrongly typed pointer.
    EXPECT_EQ(nativeservices::FindTypedEntryPoint<void()>("ReplayKitPlugin_isReplayKitAvailable"), nullptr);
    EXPECT_EQ(nativeservices::FindEntryPoint("ReplayKitPlugin_isBroadcasting"), nullptr);
    // Without screen recording the process's plug-in answers false.
    EXPECT_FALSE(ReplayKitPlugin_isReplayKitAvailable());
    EXPECT_FALSE(ReplayKitPlugin_isBroadcasting());
}

TEST(RecordingProcessPlugin, KeepsTheRecorderItWasMadeOverWhenAnotherIsSet)
{
    // Drops any plug-in left from earlier use, so that the next Plugin() is built over the
    // recorder set below.
    recordingplugin::SetPlugin(nullptr);
    auto first = std::make_shared<StandInRecorder>();
    first->available = true;
    // A weak pointer, so that the test itself does not keep the recorder alive and expired() tells
    // whether the plug-in does.
    const std::weak_ptr<StandInRecorder> watch = first;
    nativeservices::SetProcessRecorder(std::move(first));
    EXPECT_TRUE(recordingplugin::Plugin().isReplayKitAvailable());
    nativeservices::SetProcessRecorder(std::make_shared<StandInRecorder>());
    ASSERT_FALSE(watch.expired());
    // The process's recorder is already another one, yet the request reaches the first, which the
    // plug-in holds.
    recordingplugin::Plugin().startRecording();
    EXPECT_TRUE(watch.lock()->IsRecording());
    // The plug-in made again drives the new one; the first ends after its last answer.
    recordingplugin::SetPlugin(nullptr);
    EXPECT_TRUE(watch.expired());
    // The second recorder was never made available, so a false answer shows that the new plug-in
    // runs over it and not over the first.
    EXPECT_FALSE(recordingplugin::Plugin().isReplayKitAvailable());
    recordingplugin::SetPlugin(nullptr);
    nativeservices::SetProcessRecorder(nullptr);
}
