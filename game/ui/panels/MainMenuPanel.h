#pragma once

// The main menu over the running game: continue, save, load, a new game,
// the sign-in, the screen broadcast and the sub-pages, one page at a time.
// It pauses the game while it is open. Three or more fingers held on the
// screen for more than five seconds copy the diagnostic text once per
// opening. A button that cannot act now shakes and does nothing else.

#include <cstdint>

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "game/ui/panels/PanelBase.h"

namespace VezozEngine
{
    class GameObject;
    class Transform;
    namespace TextMesh
    {
        class MTX_CanvasText;
    }
}

namespace Game
{
    class DialogPanel;
    class IBroadcastService;
    class IMenuClock;
    class IMenuSaving;
    class IRunningGame;
    class ISaveStore;

    class MainMenuPanel final : public PanelBase
    {
        MRT_CLASS(MainMenuPanel, PanelBase)
    public:
        using Pages = mrt::List<mrt::Ref<VezozEngine::GameObject>>;
        static constexpr float kDiagnosticsHoldSeconds = 5.0f;
        static constexpr int32_t kDiagnosticsFingers = 3;
        static constexpr const char16_t* kStartBroadcastKey = u"menu_start_broadcast";
        // The captions of continue, new game, save, load, close and the buttons 6 to 9.
        static constexpr const char16_t* kCaptionKeys[9] = {u"menu_continue", u"menu_new_game", u"menu_save",   u"menu_load",      u"menu_close",
                                                            u"menu_settings", u"menu_credits",  u"menu_records", u"menu_statistics"};
        static constexpr const char16_t* kStopBroadcastKey = u"menu_stop_broadcast";
        static constexpr const char16_t* kSignOutTitleKey = u"menu_sign_out_title";
        static constexpr const char16_t* kSignOutTextKey = u"menu_sign_out_text";
        // The notice that the continue step shows again when it is queued.
        static constexpr const char16_t* kResumeNoticeHeader = u"notification_new_game_header";

        MainMenuPanel();

        // Handed by the screen's installer; the running game is the root's when none is.
        mrt::Ref<IRunningGame> runningGame;
        mrt::Ref<IMenuSaving> menuSaving;
        mrt::Ref<IMenuClock> menuClock;
        mrt::Ref<ISaveStore> saveManager;
        mrt::Ref<IBroadcastService> broadcast;
        bool hideExtraButton = false;
        bool streamingAllowed = true;
        // page1 (home) to page8, in that order; each shows while it is the current page.
        mrt::Ref<Pages> pages;
        // Shown on every page but the home page, with the back button.
        mrt::Ref<VezozEngine::Transform> header;
        mrt::Ref<ButtonWidget> backButton;
        mrt::Ref<VezozEngine::TextMesh::MTX_CanvasText> versionText;
        mrt::Ref<ButtonWidget> continueButton;
        mrt::Ref<ButtonWidget> menuButton2;
        mrt::Ref<ButtonWidget> saveButton;
        mrt::Ref<ButtonWidget> loadButton;
        mrt::Ref<ButtonWidget> menuButton5;
        mrt::Ref<ButtonWidget> signInButton;
        mrt::Ref<ButtonWidget> menuButton6;
        mrt::Ref<ButtonWidget> menuButton7;
        mrt::Ref<ButtonWidget> menuButton8;
        mrt::Ref<ButtonWidget> menuButton9;
        mrt::Ref<ButtonWidget> extraButton;
        mrt::Ref<ButtonWidget> streamButton;
        mrt::Ref<ButtonWidget> iconButton;
        mrt::Ref<VezozEngine::GameObject> signInIndicator;
        mrt::Ref<VezozEngine::GameObject> menuRoot;
        mrt::Ref<VezozEngine::GameObject> popup;

        float touchHoldTime = 0.0f;
        bool diagnosticsCopied = false;
        bool lastSignedIn = false;
        mrt::Ref<DialogPanel> dialog;
        // -1 before the first page; 0 is the home page.
        int32_t currentPage = -1;
        bool pagesInitialised = false;

        void OnElementAwake() override;
        // A menu no state host has bound stays hidden.
        void OnElementStart() override;
        void OnShown(const mrt::Ref<mrt::Object>& argument) override;
        void OnHidden() override;
        void Update() override;
        void OnBackRequested() override { Back(); }

        void HideMenu();
        void Continue();
        void OnContinueClicked();
        void OnSaveClicked();
        void OnLoadClicked();
        void OnStreamClicked();
        void OnNewGameClicked();
        void OnCloseClicked();
        void OnSignInClicked();
        void OnSignInResult(bool success);
        void OnPopupClicked();
        void OnDebugToggleClicked();
        // Pages by their number (1 home .. 8).
        void ShowPage(int32_t number);
        void ShowHome() { ShowPage(1); }
        bool get_IsHomeShown() const { return currentPage == 0; }
        void Back();
        // The header's back button goes to the menu's own back step again.
        void BindBackButton();
        // The fingers on the screen this frame and the frame's time.
        void UpdateHold(int32_t fingers, float seconds);
        void RefreshButtons(bool endDialog);
        void RefreshStreamCaption();
        // The home page's captions in the current language, then the stream button's.
        void OnLanguageChanged() override;
        void RefreshSignInIndicator();
        // The pages that are page classes: each gets the way to open
        // another page and the header, once; the settings page's two
        // buttons open the language page (6) and the notification page (7).
        void InitPages();

        static void Bind(mrt::ClassBuilder<MainMenuPanel>& c);

    private:
        mrt::Ref<IRunningGame> RunningGame();
        bool IsSignedIn() const;
        void OnPageChanged();
        void Bound(const mrt::Ref<ButtonWidget>& button, void (MainMenuPanel::*handler)());
    };

    void RegisterMainMenuPanelClasses(mrt::Assembly& assembly);
}
