#pragma once

// The real answers to the panel seams: the in-game screen's panels, found in
// the scene by the UI root when its scene starts and registered with the
// application root's panel host. Without a UI root (headless and
// "-nographics" runs) the do-nothing defaults stay.

#include "Platform/ManagedRuntime/Reflection.h"
#include "game/events/EventServices.h"
#include "game/flow/PanelServices.h"
#include "game/model/messages/SideNotificationState.h"
#include "game/flow/AppRoot.h"
#include "managed/common-framework/Core/CommonBehaviour.h"

namespace Game
{
    class GameDirector;
    class PanelBase;
    class UiStateHost;
    class DialogPanel;
    class NotificationDialog;
    class OverlayPanel;
    class SideNotificationBar;

    // The overlay as the flow shows and hides it.
    class OverlayAnswer final : public IOverlayPanel
    {
        MRT_CLASS(OverlayAnswer, IOverlayPanel)
    public:
        mrt::Ref<OverlayPanel> panel;
        bool IsShown() override;
        void SetShown(bool shown, bool instant) override;
    };

    // The overlay and the message log as the root's watchdog reaches them.
    class OverlayRescueAnswer final : public IOverlayPanels
    {
        MRT_CLASS(OverlayRescueAnswer, IOverlayPanels)
    public:
        mrt::Ref<OverlayPanel> panel;
        bool IsOverlayShown() override;
        void HideOverlay() override;
        void ShowMessageLog() override;
    };

    // The result controller's overlay steps: the overlay is shown or hidden,
    // then the action runs.
    class OverlayResultAnswer final : public IGameResultController
    {
        MRT_CLASS(OverlayResultAnswer, IGameResultController)
    public:
        mrt::Ref<OverlayPanel> panel;
        void ShowPanelAndInvoke(mrt::Function<void()> action) override;
        void HidePanelAndInvoke(mrt::Function<void()> action) override;
    };

    class DialogAnswer final : public IDialogPanel
    {
        MRT_CLASS(DialogAnswer, IDialogPanel)
    public:
        mrt::Ref<DialogPanel> panel;
        void ShowWithDefaultButtons(const mrt::Ref<mrt::String>& title, const mrt::Ref<mrt::String>& text, const mrt::Ref<mrt::String>& extraText,
                                    mrt::Function<void()> onYes, mrt::Function<void()> onNo, bool flag) override;
    };

    // The flow's notifications and the platform's messages in the dialog.
    class NotificationDialogAnswer final : public INotificationDialog
    {
        MRT_CLASS(NotificationDialogAnswer, INotificationDialog)
    public:
        mrt::Ref<NotificationDialog> panel;
        void Show(const mrt::Ref<Notification>& notification, Answer onAnswer, mrt::Function<void()> onDone) override;
        void ShowPlatform(const mrt::Ref<mrt::String>& header, const mrt::Ref<mrt::String>& text, const mrt::Ref<mrt::String>& iconName, bool flag,
                          int32_t type, mrt::Function<void()> onClose) override;
    };

    // The flow's side notifications go into the bar's queue.
    class SideNotificationAnswer final : public ISideNotificationPanel
    {
        MRT_CLASS(SideNotificationAnswer, ISideNotificationPanel)
    public:
        mrt::Ref<SideNotificationBar> panel;
        void Show(const mrt::Ref<mrt::List<mrt::Ref<Notification>>>& notifications) override;
    };

    // The company's save keeps what the side bar shows.
    class SideNotificationStateAnswer final : public ISideNotificationStateHolder
    {
        MRT_CLASS(SideNotificationStateAnswer, ISideNotificationStateHolder)
    public:
        mrt::Ref<SideNotificationBar> panel;
        mrt::Ref<SideNotificationState> CaptureState() override;
        void RestoreState(const mrt::Ref<SideNotificationState>& state) override;
    };

    struct ScreenServices
    {
        // Registers every panel of the in-game screen the scene holds with
        // the root's panel host (a host of its own when the root has none
        // that takes panels), then the seams' answers over them.
        static void RegisterScenePanels(AppRoot& root);
        // The answers over the panels already registered with the root's host.
        static void RegisterAnswers(AppRoot& root);
        // The root's blocking state as the screens hold it: the overlay
        // shows, a message or question dialog is open, or one of the
        // blocking panels shows (the notification dialog, its pages, an
        // expanding side entry). Panels do not close while it holds.
        static bool IsInputBlocked(AppRoot& root);
        // The scene's development and side-work panels, each an element of its UI state.
        static void BindStatePanels(UiStateHost& states);
        // The scene's panels that the scene gave no reporter or sound get the
        // screen's reporter and the root's sound, before they wake, and the
        // records of the running game they read (GivePanelItsRecords).
        static void SupplyScenePanels(AppRoot& root);
        // A panel gets the records and services of the running game that it
        // reads and the scene cannot name: the composition sees the
        // director, so that the panel need not.
        static void GivePanelItsRecords(const mrt::Ref<PanelBase>& panel, GameDirector& director);
        // The panels and widgets the panel base looks up: the main screen's
        // two displays as the companions, the notification pages as the
        // panel that holds taps off, the header, the background button and
        // the status bar as the panel the dialogs highlight (it docks).
        static void UseScreenPanelTypes();
    };

    // The first scene's UI root: when it wakes (before the panels), the
    // in-game screen's panels get their reporter and sound and answer the
    // panel seams.
    class ScreenRoot final : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(ScreenRoot, TallowinCommonCore::CommonBehaviour)
    public:
        void Awake();
        static void Bind(mrt::ClassBuilder<ScreenRoot>& c);
    };

    // The classes of the in-game screen: its panels, its widgets and the UI states.
    void RegisterScreenServicesClasses(mrt::Assembly& assembly);
}
