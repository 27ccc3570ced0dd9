/*
 * Connects the settings widgets to the services that own the values. OnPageInit attaches click
 * handlers and the recording listener once, OnPageShow repaints the widgets from current state,
 * and the toggle handlers change a service and then repaint from what it reports. Services are
 * found on demand through small accessors that prefer a field already set and otherwise ask the
 * running game, so a missing service usually leaves a control off or without effect. Handlers that
 * can run later hold the page weakly and do nothing once it is gone. The recording steps share
 * pausedBefore, which links each pause to the resume that follows it.
 */
#include "game/ui/pages/SettingsPage.h"

#include "Platform/Injection/Container.h"
#include "game/flow/SessionParts.h"
#include "game/flow/DirectorSaving.h"
#include "game/model/company/GameProject.h"
#include "game/model/DirectorSeams.h"
#include "game/foundation/core/GameConfig.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/ui/LiveObjects.h"
#include "game/foundation/ui/ToggleWidgets.h"
#include "game/model/data/SaveManager.h"
#include "game/model/root/AnalyticsService.h"
#include "game/model/root/SoundService.h"
#include "game/flow/PanelServices.h"
#include "game/ui/pages/PageTexts.h"
#include "game/ui/panels/DialogPanel.h"
#include "managed/common-framework/Core/CommonUtils.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/common-framework/Localization/Localization.h"
#include "managed/engine/Application/Application.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/ui/Controls/Button.h"
#include "game/ui/lists/RunningGame.h"

namespace Game
{
    namespace VE = VezozEngine;
    using TallowinCommonCore::LogCategory;
    using namespace PageTexts;

    namespace
    {

        template <class T> mrt::Ref<T> FromContainer()
        {
            const mrt::Ref<injection::Container> container = RunningGame::Container();
            // The binding is checked before resolving, so a type nobody bound gives null and the
            // caller can choose its own fallback.
            if (container && container->HasBinding(mrt::TypeOf<T>::Get()))
                return container->Resolve<T>();
            return nullptr;
        }
    }

    // The button list starts empty rather than null; the checks elsewhere still allow for null
    // because the field can be replaced.
    SettingsPage::SettingsPage() : hintModeButtons(mrt::New<Buttons>()) { titleKey = mrt::Str(kSettingsTitle); }

    mrt::Ref<mrt::String> SettingsPage::get_PageId() { return S(kSettingsPageId); }

    mrt::Ref<IGameSession> SettingsPage::Director()
    {
        // Only a found director is kept. While there is none the field stays null and the next
        // call asks again.
        if (!gameDirector)
            gameDirector = RunningGame::Director();
        return gameDirector;
    }

    // Unlike the director, the root's sound service is not stored in the field, so each call
    // without an injected one looks it up afresh.
    mrt::Ref<ISoundService> SettingsPage::Sound() { return sound ? sound : RunningGame::Sound(); }

    mrt::Ref<SaveManager> SettingsPage::Saves()
    {
        // The save manager is reached through the director's services. With no services, or a
        // store of another type, the field stays null and a later call tries again.
        if (!saveManager)
            if (const DirectorServices* services = SessionParts::ServicesOf(Director().Get()))
                saveManager = mrt::As<SaveManager>(services->Saves);
        return saveManager;
    }

    // Three sources in order: the field, the container's binding, then a new object over the save
    // manager. Null comes back only when there is no save manager either, so callers must check.
    mrt::Ref<PersistentSettings> SettingsPage::Settings()
    {
        if (!persistentSettings)
            persistentSettings = FromContainer<PersistentSettings>();
        // Calling Saves() here also fills the saveManager field, which the new settings object is
        // given below. Reading the field without that call could pass on null.
        if (!persistentSettings && Saves())
        {
            persistentSettings = mrt::New<PersistentSettings>();
            persistentSettings->saveManager = saveManager;
        }
        return persistentSettings;
    }

    mrt::Ref<IScreenRecording> SettingsPage::Recording()
    {
        if (!recording)
            recording = FromContainer<IScreenRecording>();
        // Without the bridge nothing is available.
        if (!recording)
            recording = mrt::New<IScreenRecording>();
        return recording;
    }

    void SettingsPage::Click()
    {
        if (const mrt::Ref<ISoundService> s = Sound())
            s->PlayClick();
    }

    // Connects a button to a member function of the page. A button the scene does not have is
    // skipped, so each control is optional.
    void SettingsPage::Bound(const mrt::Ref<ButtonWidget>& button, void (SettingsPage::*handler)())
    {
        if (!IsLive(button))
            return;
        // The page holds the button and the button's handler refers to the page. A strong
        // reference here would make a cycle that could keep both alive.
        const mrt::WeakRef<SettingsPage> self(mrt::RefTo(this));
        button->BindClick(ButtonWidget::Handler::FromCallable([self, handler] {
            if (const mrt::Ref<SettingsPage> page = self.Lock())
                (page.Get()->*handler)();
        }));
    }

    // A hint mode needs both a button and a caption, so the smaller count wins: two buttons
    // against three captions give 2. This keeps loops over the result inside both arrays.
    int32_t SettingsPage::BoundHintModes() const
    {
        const int32_t buttons = hintModeButtons ? hintModeButtons->Count() : 0;
        return std::min(buttons, static_cast<int32_t>(kHintModeCaptions.size()));
    }

    void SettingsPage::OnPageInit()
    {
        if (!logger)
            logger = TallowinCommonCore::Logger::For<SettingsPage>();
        // A dialog that is already set and alive is kept; otherwise it is looked up by type among
        // the running game's panels.
        if (!IsLive(dialog) && RunningGame::Panels())
            dialog = mrt::As<DialogPanel>(RunningGame::Panels()->FindPanel(mrt::TypeOf<DialogPanel>::Get()));
        Bound(languageButton, &SettingsPage::OnLanguageClicked);
        Bound(notificationsButton, &SettingsPage::OnNotificationsClicked);
        Bound(fitHintsToggle, &SettingsPage::OnFitHintsClicked);
        Bound(soundToggle, &SettingsPage::OnSoundClicked);
        Bound(musicToggle, &SettingsPage::OnMusicClicked);
        Bound(overlayToggle, &SettingsPage::OnOverlayClicked);
        Bound(privacyButton, &SettingsPage::OnPrivacyClicked);
        if (IsLive(privacyButton))
            privacyButton->SetTextOnly(Localized(kPrivacyButton));
        const mrt::Ref<IScreenRecording> rec = Recording();
        rec->set_OverlayRequested(true);
        const mrt::WeakRef<SettingsPage> self(mrt::RefTo(this));
        // The step's number is ignored; only the step itself decides what the page does.
        rec->Subscribe(this, [self](IScreenRecording::Step step, int32_t) {
            if (const mrt::Ref<SettingsPage> page = self.Lock())
                page->OnRecordingStep(step);
        });
        if (IsLive(recordingSection))
            recordingSection->SetActive(rec->get_IsAvailable());
        for (int32_t i = 0; i < BoundHintModes(); ++i)
        {
            const mrt::Ref<SelectableButtonWidget>& button = (*hintModeButtons)[i];
            if (!IsLive(button))
                continue;
            // The index is captured by value, so each button keeps its own mode after the loop
            // ends. The click sound is played here because SelectHintMode makes none.
            button->BindClick(ButtonWidget::Handler::FromCallable([self, i] {
                if (const mrt::Ref<SettingsPage> page = self.Lock())
                {
                    page->Click();
                    page->SelectHintMode(i);
                }
            }));
            button->SetGroup(hintModeButtons);
        }
    }

    // Looks for the entry whose id equals the current language and returns its native name; the
    // first match wins and null entries are skipped. With current id 3 and entries 1 and 3, the
    // second entry's name is returned. Without a config, a list or a match, the localized default
    // text is used.
    mrt::Ref<mrt::String> SettingsPage::CurrentLanguageName()
    {
        const mrt::Ref<GameConfig> settings = config ? config : RunningGame::RootSettings();
        const int32_t current = static_cast<int32_t>(TallowinCommonCore::Localization::get_CurrentLanguage());
        if (settings && settings->Languages)
            for (const mrt::Ref<LanguageEntry>& entry : *settings->Languages)
                if (entry && entry->languageId == current)
                    return entry->nativeName;
        return Localized(kDefaultLanguage);
    }

    // Only paints the widget and stores nothing, so callers change the owning service first and
    // pass the value read back from it.
    void SettingsPage::SetToggle(const mrt::Ref<SelectableButtonWidget>& toggle, bool on)
    {
        if (!IsLive(toggle))
            return;
        toggle->SetSelected(on);
        toggle->SetText(Localized(on ? kToggleOn : kToggleOff));
    }

    void SettingsPage::OnPageShow()
    {
        if (IsLive(languageButton))
            languageButton->SetText(CurrentLanguageName());
        if (IsLive(notificationsButton))
            notificationsButton->SetText(StaticHelpers::LocaGetWithNote(S(kNotificationsButton), S(kNotificationsNote)));
        const mrt::Ref<IGameSession> director = Director();
        // A missing director or sound service shows its toggles as off.
        SetToggle(fitHintsToggle, director && director->ShowFitHints());
        const mrt::Ref<ISoundService> s = Sound();
        SetToggle(soundToggle, s && s->IsSoundOn());
        SetToggle(musicToggle, s && s->IsMusicOn());
        SetToggle(overlayToggle, Recording()->get_OverlayShown());
        const mrt::Ref<PersistentSettings> settings = Settings();
        // Hints off is tested first and gives 2, hints in every game gives 1, and anything else,
        // including no settings at all, gives 0. If both flags were set, the result would be 2.
        // The number is also the index of the button to select.
        const int32_t mode = !settings ? 0 : settings->IsHintsOff() ? 2 : settings->IsHintsEveryGame() ? 1 : 0;
        if (hintModeButtons && mode < hintModeButtons->Count() && IsLive((*hintModeButtons)[mode]))
            (*hintModeButtons)[mode]->SetSelected(true);
    }

    void SettingsPage::OnPageHide()
    {
        // Without a director there may be no save manager, and hiding the page then writes
        // nothing.
        if (const mrt::Ref<SaveManager> saves = Saves())
            saves->Flush(nullptr, true);
    }

    void SettingsPage::OnLanguageChanged()
    {
        // Set once at the page's start, it would keep the first language
        // after a switch on the language page.
        if (IsLive(privacyButton))
            privacyButton->SetTextOnly(Localized(kPrivacyButton));
        // Hint captions are written here and nowhere else in this class. Button 0 takes the first
        // caption, button 1 the second, up to BoundHintModes().
        for (int32_t i = 0; i < BoundHintModes(); ++i)
            if (IsLive((*hintModeButtons)[i]))
                (*hintModeButtons)[i]->SetText(Localized(kHintModeCaptions[static_cast<size_t>(i)]));
    }

    void SettingsPage::OnLanguageClicked()
    {
        Click();
        // The page does not navigate by itself; it raises the action given through
        // set_LanguageRequested.
        TallowinCommonCore::CommonUtils::SafeInvoke(languageRequested);
    }

    void SettingsPage::OnNotificationsClicked()
    {
        Click();
        TallowinCommonCore::CommonUtils::SafeInvoke(notificationsRequested);
    }

    void SettingsPage::OnFitHintsClicked()
    {
        Click();
        const mrt::Ref<IGameSession> director = Director();
        DirectorSaving* saving = SessionParts::AreasOf(director.Get()).saving;
        if (!saving)
            return;
        // The switch is written through the saving area but read from the director, so the toggle
        // shows what the director reports after the change.
        saving->SetPlayerSwitch(!director->ShowFitHints());
        SetToggle(fitHintsToggle, director->ShowFitHints());
    }

    void SettingsPage::OnSoundClicked()
    {
        Click();
        const mrt::Ref<ISoundService> s = Sound();
        if (!s)
            return;
        s->SetSoundOn(!s->IsSoundOn());
        SetToggle(soundToggle, s->IsSoundOn());
    }

    void SettingsPage::OnMusicClicked()
    {
        Click();
        const mrt::Ref<ISoundService> s = Sound();
        if (!s)
            return;
        s->SetMusicOn(!s->IsMusicOn());
        SetToggle(musicToggle, s->IsMusicOn());
    }

    void SettingsPage::OnOverlayClicked()
    {
        Click();
        const mrt::Ref<IScreenRecording> rec = Recording();
        if (rec->get_IsAvailable())
        {
            rec->set_OverlayShown(!rec->get_OverlayShown());
            SetToggle(overlayToggle, rec->get_OverlayShown());
        }
        else
            SetToggle(overlayToggle, false);
    }

    // The range check protects only the button lookup. The mode is stored even when no button
    // exists for it.
    void SettingsPage::SelectHintMode(int32_t mode)
    {
        if (hintModeButtons && mode >= 0 && mode < hintModeButtons->Count() && IsLive((*hintModeButtons)[mode]))
            (*hintModeButtons)[mode]->SetSelected(true);
        if (const mrt::Ref<PersistentSettings> settings = Settings())
            settings->SetHintMode(mode);
    }

    // The click only opens the dialog; the address is requested from the dialog's callback.
    // Without a live dialog nothing follows the click sound.
    void SettingsPage::OnPrivacyClicked()
    {
        Click();
        if (!IsLive(dialog))
            return;
        const mrt::WeakRef<SettingsPage> self(mrt::RefTo(this));
        dialog->ShowWithDefaultButtons(Localized(kPrivacyTitle), Localized(kPrivacyText), mrt::String::Empty(),
                                       [self] {
                                           if (const mrt::Ref<SettingsPage> page = self.Lock())
                                               page->RequestPrivacyUrl();
                                       },
                                       {}, true);
    }

    void SettingsPage::RequestPrivacyUrl()
    {
        // Captures nothing, so the callbacks below can carry copies that outlive this call.
        const auto setUsable = [](const mrt::Ref<ButtonWidget>& button, bool usable) {
            if (!IsLive(button))
                return;
            button->SetSelectableIfPresent(usable);
            button->SetInteractable(usable);
        };
        // The button is disabled until an answer arrives, so a second request cannot be started
        // from it meanwhile. Both the success and the failure path must enable it again.
        setUsable(privacyButton, false);
        const mrt::Ref<IAnalyticsService> service = analytics ? analytics : RunningGame::Analytics();
        const mrt::WeakRef<SettingsPage> self(mrt::RefTo(this));
        const auto failed = [self, setUsable](mrt::Ref<mrt::String> error) {
            const mrt::Ref<SettingsPage> page = self.Lock();
            if (!page)
                return;
            setUsable(page->privacyButton, true);
            if (page->logger)
                page->logger->WarningMessage(LogCategory::General, mrt::Str(kPrivacyFailedPrefix) + (error ? error : mrt::String::Empty()));
        };
        if (!service)
        {
            // A missing service takes the same path as a failed request, which enables the button
            // again and logs the reason.
            failed(mrt::Str(IAnalyticsService::kNoPrivacyPage));
            return;
        }
        service->RequestPrivacyUrl(
            [self, setUsable](mrt::Ref<mrt::String> address) {
                // If the page is gone when the answer arrives, the address is dropped and no
                // browser opens.
                const mrt::Ref<SettingsPage> page = self.Lock();
                if (!page)
                    return;
                setUsable(page->privacyButton, true);
                // The shell opens web addresses only.
                VE::Application::OpenURL(address);
            },
            failed);
    }

    void SettingsPage::PauseForRecording()
    {
        const mrt::Ref<IGameSession> director = Director();
        // Must be read before PauseGame, or the page's own pause would count as the player's. If
        // the player had already paused, this is true and neither this method nor
        // ResumeAfterRecording touches the game.
        pausedBefore = director && director->IsPausedBy(true);
        if (director && !pausedBefore)
            director->PauseGame(true);
    }

    // Relies on the value the last PauseForRecording left in pausedBefore.
    void SettingsPage::ResumeAfterRecording()
    {
        const mrt::Ref<IGameSession> director = Director();
        if (director && !pausedBefore)
            director->ResumeGame(true);
    }

    // Steps come in pairs: starting pauses until recording has started or failed, and the preview
    // pauses until it completes. The game therefore runs during the recording itself.
    void SettingsPage::OnRecordingStep(IScreenRecording::Step step)
    {
        using Step = IScreenRecording::Step;
        const mrt::Ref<ISoundService> s = Sound();
        switch (step)
        {
        case Step::RecordingStarting:
            PauseForRecording();
            break;
        case Step::RecordingStarted:
        case Step::RecordingStartFailed:
            // A failed start resumes as well, otherwise the game would stay paused with no
            // recording to end it.
            ResumeAfterRecording();
            break;
        case Step::PreviewShowing:
            PauseForRecording();
            if (s)
            {
                // Sound is muted only for the preview, not while recording starts. Music has its
                // own mute, used only when music is switched on.
                s->SetAllMuted(true);
                if (s->IsMusicOn())
                    s->SetMusicMuted(true);
            }
            break;
        case Step::PreviewCompleted:
            ResumeAfterRecording();
            if (s)
            {
                s->SetAllMuted(false);
                if (s->IsMusicOn())
                    s->SetMusicMuted(false);
            }
            break;
        }
    }

    // Registers the widget fields by name. Services, actions and the dialog are not registered;
    // they are set from code or looked up. The strings are separate from the C++ names, so
    // renaming a member does not change the registered name.
    void SettingsPage::Bind(mrt::ClassBuilder<SettingsPage>& c)
    {
        c.Field("languageButton", &SettingsPage::languageButton);
        c.Field("notificationsButton", &SettingsPage::notificationsButton);
        c.Field("fitHintsToggle", &SettingsPage::fitHintsToggle);
        c.Field("soundToggle", &SettingsPage::soundToggle);
        c.Field("musicToggle", &SettingsPage::musicToggle);
        c.Field("overlayToggle", &SettingsPage::overlayToggle);
        c.Field("recordingSection", &SettingsPage::recordingSection);
        c.Field("hintModeButtons", &SettingsPage::hintModeButtons);
        c.Field("privacyButton", &SettingsPage::privacyButton);
    }
}
