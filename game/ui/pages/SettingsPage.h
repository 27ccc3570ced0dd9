#pragma once

// The settings page of the main menu: sound, music, fit hints, the hint
// mode, the screen-recording overlay, and the ways to the language page, the
// notification switches and the data-privacy page. It holds no setting of
// its own: each is read again when the page shows, stored at once by its
// owner, and the settings store is flushed with upload when the page hides.
// While the system's recording interfaces are in front the game pauses,
// and it never resumes a pause the player made before.

#include <cstdint>

#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/model/root/ScreenRecordingService.h"
#include "game/ui/pages/PageBase.h"

namespace TallowinCommonCore
{
    class Logger;
}
namespace VezozEngine
{
    class GameObject;
}

namespace Game
{
    class ButtonWidget;
    class DialogPanel;
    class GameConfig;
    class IAnalyticsService;
    class IGameSession;
    class ISoundService;
    class PersistentSettings;
    class SaveManager;
    class SelectableButtonWidget;

    class SettingsPage final : public PageBase
    {
        MRT_CLASS(SettingsPage, PageBase)
    public:
        using Buttons = mrt::List<mrt::Ref<SelectableButtonWidget>>;

        SettingsPage();

        mrt::Ref<ButtonWidget> languageButton;
        mrt::Ref<ButtonWidget> notificationsButton;
        mrt::Ref<SelectableButtonWidget> fitHintsToggle;
        mrt::Ref<SelectableButtonWidget> soundToggle;
        mrt::Ref<SelectableButtonWidget> musicToggle;
        mrt::Ref<SelectableButtonWidget> overlayToggle;
        mrt::Ref<VezozEngine::GameObject> recordingSection;
        mrt::Ref<Buttons> hintModeButtons;
        mrt::Ref<ButtonWidget> privacyButton;
        mrt::Ref<TallowinCommonCore::Logger> logger;
        // Unset, each is taken from the running root and its director.
        mrt::Ref<PersistentSettings> persistentSettings;
        mrt::Ref<ISoundService> sound;
        mrt::Ref<IGameSession> gameDirector;
        mrt::Ref<GameConfig> config;
        mrt::Ref<SaveManager> saveManager;
        mrt::Ref<IScreenRecording> recording;
        mrt::Ref<IAnalyticsService> analytics;
        mrt::Ref<mrt::Action<>> languageRequested;
        mrt::Ref<mrt::Action<>> notificationsRequested;
        bool pausedBefore = false;
        mrt::Ref<DialogPanel> dialog;

        void set_LanguageRequested(const mrt::Ref<mrt::Action<>>& action) { languageRequested = action; }
        void set_NotificationsRequested(const mrt::Ref<mrt::Action<>>& action) { notificationsRequested = action; }

        mrt::Ref<mrt::String> get_PageId() override;
        void OnPageInit() override;
        void OnPageShow() override;
        void OnPageHide() override;
        void OnLanguageChanged() override;

        void OnLanguageClicked();
        void OnNotificationsClicked();
        void OnFitHintsClicked();
        void OnSoundClicked();
        void OnMusicClicked();
        void OnOverlayClicked();
        void OnPrivacyClicked();
        void SelectHintMode(int32_t mode);
        void RequestPrivacyUrl();
        // The caption the language button shows.
        mrt::Ref<mrt::String> CurrentLanguageName();
        // Selected state and the on or off caption.
        static void SetToggle(const mrt::Ref<SelectableButtonWidget>& toggle, bool on);

        // The recording interfaces' steps.
        void OnRecordingStep(IScreenRecording::Step step);
        void PauseForRecording();
        void ResumeAfterRecording();

        static void Bind(mrt::ClassBuilder<SettingsPage>& c);

    private:
        mrt::Ref<IGameSession> Director();
        mrt::Ref<ISoundService> Sound();
        mrt::Ref<PersistentSettings> Settings();
        mrt::Ref<SaveManager> Saves();
        mrt::Ref<IScreenRecording> Recording();
        void Click();
        void Bound(const mrt::Ref<ButtonWidget>& button, void (SettingsPage::*handler)());
        int32_t BoundHintModes() const;
    };
}
