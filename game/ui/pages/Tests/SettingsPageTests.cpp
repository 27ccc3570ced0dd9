/*
 * Drives the settings page through its buttons and toggles and checks both what it stores and what
 * it shows. The fakes for sound, recording and the privacy request keep state or calls for the
 * tests to read, and two of them let a test raise an event or answer a request at a chosen moment.
 * The page is built by Make and not in SetUp, because it reads saves, configuration and recorder
 * as it is set up and shown. A test therefore changes those first, calls Make, and then taps or
 * raises events.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/AppShell/UrlOpening.h"
#include "game/foundation/core/GameConfig.h"
#include "game/model/root/AnalyticsService.h"
#include "game/model/root/ScreenRecordingService.h"
#include "game/ui/pages/PageTexts.h"
#include "game/ui/pages/SettingsPage.h"
#include "game/ui/pages/Tests/MenuPageTestSupport.h"
#include "managed/common-framework/Core/CommonUtils.h"
#include "managed/common-framework/Localization/Localization.h"

namespace SettingsPageTestsFile
{
    using namespace PageTest;
    using Game::IScreenRecording;
    using Game::SettingsPage;
    using Step = IScreenRecording::Step;

    // Holds the two switches and logs the mute calls in order. Muting does not touch the switches,
    // so a test can tell a silenced game from one whose sound is turned off.
    class SwitchSound final : public Game::ISoundService
    {
        MRT_CLASS(SwitchSound, Game::ISoundService)
    public:
        // Counts any played sound, whatever its name or volume, so the number of clicks equals the
        // number of taps that made a sound.
        void Play(const mrt::Ref<mrt::String>&, double, double) override { ++clicks; }
        bool IsSoundOn() override { return soundOn; }
        bool IsMusicOn() override { return musicOn; }
        void SetSoundOn(bool on) override { soundOn = on; }
        void SetMusicOn(bool on) override { musicOn = on; }
        void SetMusicMuted(bool muted) override { calls.push_back(muted ? "music muted" : "music unmuted"); }
        void SetAllMuted(bool muted) override { calls.push_back(muted ? "all muted" : "all unmuted"); }
        bool soundOn = true;
        bool musicOn = true;
        int clicks = 0;
        std::vector<std::string> calls;
    };

    class FakeRecorder final : public IScreenRecording
    {
        MRT_CLASS(FakeRecorder, IScreenRecording)
    public:
        bool get_IsAvailable() override { return available; }
        bool get_OverlayShown() override { return overlayShown; }
        void set_OverlayShown(bool shown) override { overlayShown = shown; }
        void set_OverlayRequested(bool requested) override { overlayRequested = requested; }
        // Keeps one handler, and a later subscription replaces it. The subscriber's key is
        // ignored.
        void Subscribe(const void*, StepHandler h) override { handler = std::move(h); }
        // Calls the handler at once, so the page's reaction is complete when Raise returns. The
        // page must have subscribed by then, which means Make comes first.
        void Raise(Step step) { handler(step, 0); }
        bool available = true;
        bool overlayShown = false;
        bool overlayRequested = false;
        StepHandler handler;
    };

    // Answers the privacy request when the test says so.
    class HeldPrivacyAnswer final : public Game::IAnalyticsService
    {
        MRT_CLASS(HeldPrivacyAnswer, Game::IAnalyticsService)
    public:
        void Send(const mrt::Ref<mrt::String>&, const mrt::Ref<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::Object>>>&) override {}
        void RequestPrivacyUrl(AddressDone d, AddressFailed f) override
        {
            done = std::move(d);
            failed = std::move(f);
        }
        AddressDone done;
        AddressFailed failed;
    };

    class SettingsPageTest : public PageFixture
    {
    protected:
        void SetUp() override
        {
            PageFixture::SetUp();
            // Registers the fakes once for all tests of the fixture, ahead of the first New of
            // them.
            static const bool s_Registered = [] {
                mrt::Assembly* game = mrt::Registry::Get().FindAssembly(Game::kGameAssembly);
                game->Register<SwitchSound>("PageTest", "SwitchSound");
                game->Register<FakeRecorder>("PageTest", "FakeRecorder");
                game->Register<HeldPrivacyAnswer>("PageTest", "HeldPrivacyAnswer");
                return true;
            }();
            (void)s_Registered;
            switches = mrt::New<SwitchSound>();
            recorder = mrt::New<FakeRecorder>();
            privacy = mrt::New<HeldPrivacyAnswer>();
            config = mrt::New<Game::GameConfig>();
            // Opened addresses are recorded outside the fixture, so those from an earlier test are
            // dropped here.
            appshell::ClearRecordedUrls();
        }
        // Builds, binds and shows the page. Services and widgets are assigned before InitPage and
        // Show because the page works with them there; a widget assigned later would miss its
        // binding. The parameter allows fewer hint buttons than there are captions.
        void Make(int hintButtons = 3)
        {
            page = NewPage<SettingsPage>("Settings");
            const mrt::Ref<VE::GameObject> go = page->get_gameObject();
            page->sound = switches;
            page->recording = recorder;
            page->analytics = privacy;
            page->config = config;
            page->languageButton = ButtonIn(go, "LanguageButton");
            page->notificationsButton = ButtonIn(go, "NotificationsButton");
            page->fitHintsToggle = Toggle("FitHintsToggle");
            page->soundToggle = Toggle("SoundToggle");
            page->musicToggle = Toggle("MusicToggle");
            page->overlayToggle = Toggle("OverlayToggle");
            page->recordingSection = UiObject("Recording", go);
            for (int i = 0; i < hintButtons; ++i)
                page->hintModeButtons->Add(Toggle(("HintMode" + std::to_string(i)).c_str()));
            page->privacyButton = ButtonIn(go, "PrivacyButton");
            InitPage(page);
            page->Show(0);
        }
        // A toggle counts as on when its selection marker is active, so this reads what the player
        // sees and not the stored setting.
        static bool On(const mrt::Ref<Game::SelectableButtonWidget>& toggle) { return toggle->selectionMarker->get_activeSelf(); }
        // Gives the index of the first marked hint button, or -1 when none is marked.
        int SelectedHintMode()
        {
            for (int i = 0; i < page->hintModeButtons->Count(); ++i)
                if (On((*page->hintModeButtons)[i]))
                    return i;
            return -1;
        }

        mrt::Ref<SettingsPage> page;
        mrt::Ref<SwitchSound> switches;
        mrt::Ref<FakeRecorder> recorder;
        mrt::Ref<HeldPrivacyAnswer> privacy;
        mrt::Ref<Game::GameConfig> config;
    };

    TEST_F(SettingsPageTest, WithoutScreenRecordingTheSectionHidesAndTheOverlayToggleStaysOff)
    {
        recorder->available = false;
        Make();
        EXPECT_FALSE(page->recordingSection->get_activeSelf());
        // The page asks for the overlay even when recording is not available; only the section's
        // visibility depends on that.
        EXPECT_TRUE(recorder->overlayRequested);
        // The tap still reaches the toggle, so the page itself must keep the value off when there
        // is no recording.
        Tap(page->overlayToggle);
        EXPECT_FALSE(recorder->overlayShown);
        EXPECT_FALSE(On(page->overlayToggle));
        EXPECT_EQ(Text(page->overlayToggle), Loca(Game::PageTexts::kToggleOff));
    }

    TEST_F(SettingsPageTest, WithARecorderTheOverlayToggleShowsTheFloatingButton)
    {
        // The recorder is available by default and its overlay starts hidden, so one tap turns it
        // on.
        Make();
        EXPECT_TRUE(page->recordingSection->get_activeSelf());
        Tap(page->overlayToggle);
        EXPECT_TRUE(recorder->overlayShown);
        EXPECT_TRUE(On(page->overlayToggle));
        EXPECT_EQ(Text(page->overlayToggle), Loca(Game::PageTexts::kToggleOn));
    }

    TEST_F(SettingsPageTest, TogglesStoreTheNegationAndShowTheNewValue)
    {
        Make();
        EXPECT_TRUE(On(page->soundToggle));
        Tap(page->soundToggle);
        EXPECT_FALSE(switches->soundOn);
        EXPECT_FALSE(On(page->soundToggle));
        Tap(page->musicToggle);
        EXPECT_FALSE(switches->musicOn);
        // The starting value is the director's own, so it is read first and the checks below hold
        // for either one.
        const bool hints = director().ShowFitHints();
        Tap(page->fitHintsToggle);
        EXPECT_NE(director().ShowFitHints(), hints);
        EXPECT_EQ(On(page->fitHintsToggle), !hints);
        // The save holds the new value as text: if hints were shown before, the tap stores
        // "False".
        EXPECT_EQ(mrt::ToUtf8(saves->Read(mrt::Str("player_switch"))), hints ? "False" : "True");
        // One click for each of the three taps.
        EXPECT_EQ(switches->clicks, 3);
    }

    TEST_F(SettingsPageTest, TheLanguageCaptionIsTheCurrentLanguagesOwnNameOrTheDefaultText)
    {
        // Leaves a single entry, for the language in use, so the caption can come only from it or
        // from the default text.
        config->Languages->Clear();
        config->Languages->Add(mrt::New<Game::LanguageEntry>(static_cast<int32_t>(TallowinCommonCore::Localization::get_CurrentLanguage()), mrt::Str("Eigene")));
        Make();
        EXPECT_EQ(Text(page->languageButton), "Eigene");
        (*config->Languages)[0]->languageId = 9999;
        // The caption is worked out when the page is shown, so the changed entry needs another
        // showing. No entry matches the current language now, and the default text takes over.
        page->Show(0);
        EXPECT_EQ(Text(page->languageButton), Loca(Game::PageTexts::kDefaultLanguage));
    }

    TEST_F(SettingsPageTest, AnUnknownStoredHintModeSelectsTheFirstButtonAndAButtonStoresItsMode)
    {
        // Set before Make, because the first showing already reads the stored mode. The text
        // matches no known mode, so the page falls back to index 0.
        saves->LoadPersistentData()->hintModeText = mrt::Str("sometimes");
        Make();
        EXPECT_EQ(SelectedHintMode(), 0);
        Tap((*page->hintModeButtons)[2]);
        EXPECT_EQ(SelectedHintMode(), 2);
        // The pointer is tested before View, since a mode that was never stored would be null
        // here.
        EXPECT_TRUE(saves->persistentData->hintModeText && saves->persistentData->hintModeText->View() == u"off");
        // Showing again selects from the stored text, so the choice has to survive in the save and
        // not just in the markers.
        page->Show(0);
        EXPECT_EQ(SelectedHintMode(), 2);
    }

    TEST_F(SettingsPageTest, FewerHintModeButtonsThanCaptionsBindAndCaptionOnlyThoseThere)
    {
        // There are more captions than these two buttons, so the page must stop at the buttons it
        // has instead of indexing past the list.
        Make(2);
        EXPECT_EQ(Text((*page->hintModeButtons)[0]), Loca(Game::PageTexts::kHintModeCaptions[0]));
        EXPECT_EQ(Text((*page->hintModeButtons)[1]), Loca(Game::PageTexts::kHintModeCaptions[1]));
        Tap((*page->hintModeButtons)[1]);
        EXPECT_EQ(SelectedHintMode(), 1);
        // The button's index decides the mode, so the second button stores the second mode even
        // without a third one present.
        EXPECT_TRUE(saves->persistentData->hintModeText->View() == u"every_game");
    }

    TEST_F(SettingsPageTest, RecordingInterfacesPauseAnUnpausedGameOnlyAndMuteWhileThePreviewShows)
    {
        Make();
        struct Case
        {
            bool pausedByPlayer;
            std::vector<Step> steps;
        };
        // Each case is an opening step and the step that closes it. A failed recording start
        // closes it just like a successful one.
        const Case cases[] = {
            {true, {Step::RecordingStarting, Step::RecordingStarted}},
            {true, {Step::RecordingStarting, Step::RecordingStartFailed}},
            {true, {Step::PreviewShowing, Step::PreviewCompleted}},
            {false, {Step::RecordingStarting, Step::RecordingStarted}},
            {false, {Step::PreviewShowing, Step::PreviewCompleted}},
        };
        for (const Case& c : cases)
        {
            // Each case sets the pause state itself, so it does not depend on how the previous one
            // ended.
            if (c.pausedByPlayer)
                director().PauseGame(true);
            else
                director().ResumeGame(true);
            recorder->Raise(c.steps[0]);
            EXPECT_TRUE(director().IsPausedBy(true)) << "while the interface is in front";
            recorder->Raise(c.steps[1]);
            // The page ends only a pause it began: a game the player had paused stays paused, and
            // a running one runs again.
            EXPECT_EQ(director().IsPausedBy(true), c.pausedByPlayer) << "afterwards, as before";
        }
        // Of the five cases, the two with a preview mute the sound, which gives two groups of four
        // calls. The recording steps add none.
        EXPECT_EQ(switches->calls, (std::vector<std::string>{"all muted", "music muted", "all unmuted", "music unmuted", "all muted", "music muted",
                                                              "all unmuted", "music unmuted"}));
        switches->calls.clear();
        // With music off, the page must neither mute nor unmute it, so just the calls for all
        // sound remain.
        switches->musicOn = false;
        recorder->Raise(Step::PreviewShowing);
        recorder->Raise(Step::PreviewCompleted);
        EXPECT_EQ(switches->calls, (std::vector<std::string>{"all muted", "all unmuted"})) << "music that is off is left alone";
    }

    TEST_F(SettingsPageTest, ThePrivacyRequestHoldsTheButtonUntilItsAnswer)
    {
        Make();
        page->RequestPrivacyUrl();
        EXPECT_FALSE(page->privacyButton->IsInteractable());
        // Checks the engine button as well as the widget, because both have to refuse a tap while
        // the request is open.
        EXPECT_FALSE(page->privacyButton->get_button()->get_interactable());
        // A failure frees the button, logs the reason once as a warning and opens nothing.
        privacy->failed(mrt::Str("offline"));
        EXPECT_TRUE(page->privacyButton->IsInteractable());
        EXPECT_EQ(CountWith(TallowinCommonCore::LogLevel::Warning, std::string(Game::PageTexts::kPrivacyFailedPrefix) + "offline"), 1);
        EXPECT_TRUE(appshell::GetRecordedUrls().empty());

        // The request can be made again after a failure; this time the answer arrives and its
        // address is opened.
        page->RequestPrivacyUrl();
        privacy->done(mrt::Str("https://privacy.example/player"));
        EXPECT_TRUE(page->privacyButton->get_button()->get_interactable());
        EXPECT_EQ(appshell::GetRecordedUrls(), (std::vector<std::string>{"https://privacy.example/player"}));
    }

    TEST_F(SettingsPageTest, AMissingPageCallbackWarnsAndAGivenOneOpensItsPage)
    {
        Make();
        Tap(page->languageButton);
        // No callback is set for the language page, so the tap ends in one warning instead of a
        // call.
        EXPECT_EQ(EngineWarnings(TallowinCommonCore::CommonUtils::kNullActionWarning), 1);
        int notifications = 0;
        // Set after Make, so the page has to look the callback up at the tap and not when it binds
        // its buttons.
        page->set_NotificationsRequested(mrt::Action<>::FromCallable([&] { ++notifications; }));
        Tap(page->notificationsButton);
        EXPECT_EQ(notifications, 1);
        // Both taps click, including the one that had no page to open.
        EXPECT_EQ(switches->clicks, 2);
    }

    TEST_F(SettingsPageTest, HidingThePageFlushesTheSettingsWithOneUpload)
    {
        Make();
        Tap(page->fitHintsToggle);
        page->Hide();
        // Comparing the whole list shows that the tap and the hiding together cause a single
        // upload, not one each.
        EXPECT_EQ(cloud->uploads, (std::vector<std::string>{"settings"}));
    }
}
