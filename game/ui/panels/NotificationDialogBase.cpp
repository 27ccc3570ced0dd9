/*
 * Carries a dialog from showing to hiding: OnShown settles the running game, takes the request out
 * of the argument, pauses the game and highlights a panel. OnHidden works from that same stored
 * request, so what it takes off the queue and runs is decided when the dialog is shown. The
 * confirm button starts the screen transition to the game.
 */
#include "game/ui/panels/NotificationDialogBase.h"

#include "game/foundation/ui/ButtonWidget.h"
#include "game/model/company/Company.h"
#include "game/model/messages/Notification.h"
#include "game/flow/AppRoot.h"
#include "managed/common-framework/Core/VezozExtensions.h"
#include "managed/engine/Scripting/GameObject.h"

namespace Game
{
    NotificationDialogBase::NotificationDialogBase() = default;

    // The button reaches this through OnConfirmButtonClicked, so a subclass that overrides it
    // changes what a click does without binding the button again.
    void NotificationDialogBase::OnConfirmClicked() { RunScreenTransition(mrt::Str(UiStates::kInGame)); }

    void NotificationDialogBase::OnConfirmButtonClicked() { OnConfirmClicked(); }

    void NotificationDialogBase::OnElementAwake()
    {
        PanelBase::OnElementAwake();
        // The handler holds a weak reference: the button does not keep its dialog alive, and a
        // click after the dialog is gone does nothing.
        mrt::WeakRef<NotificationDialogBase> self{mrt::Ref<NotificationDialogBase>(this)};
        confirmButton->BindClick(ButtonWidget::Handler::FromCallable([self] {
            if (const mrt::Ref<NotificationDialogBase> dialog = self.Lock())
                dialog->OnConfirmButtonClicked();
        }));
        TallowinCommonCore::VezozExtensions::DestroyChildren(contentRoot);
    }

    void NotificationDialogBase::OnShown(const mrt::Ref<mrt::Object>& argument)
    {
        // The running game when the scene names none.
        if (!runningGame)
            runningGame = RootRunningGame();
        PanelBase::OnShown(argument);
        // The class must match exactly; a derived record, another type or null leaves request
        // null, which also drops the one from an earlier showing.
        request = argument && argument->GetClass() == mrt::TypeOf<NotificationDialogRequest>::Get() ? mrt::Cast<NotificationDialogRequest>(argument)
                                                                                                   : nullptr;
        if (AppRoot::IsPresentationSuppressed())
        {
            // A new request replaces the caller's, so OnHidden does not reach the caller's
            // notification or close action. The return also skips the pause and the highlight.
            request = mrt::New<NotificationDialogRequest>();
            return;
        }
        // The game stands while the dialog shows. The dispatcher paused it
        // before the switch, but the panel it replaces may have resumed it
        // on its way out.
        if (runningGame && !runningGame->IsPausedBy(kDialogPause))
            runningGame->PauseGame(kDialogPause);
        if (const mrt::Ref<PanelBase> highlighted = FindPanel(Types().highlightPanel))
            highlighted->SetHighlight(true);
    }

    void NotificationDialogBase::OnHidden()
    {
        PanelBase::OnHidden();
        // Shown without a request (another argument), there is nothing to
        // take off the queue or to run.
        if (request && request->Notification)
            runningGame->GetCompany()->get_NotificationQueue()->Remove(request->Notification);
        runningGame->ResumeGame(kDialogPause);
        // Last, so the close action runs after the notification has left the queue and the game
        // was told to resume.
        if (request && request->OnDone)
            request->OnDone();
    }

    void NotificationDialogBase::Bind(mrt::ClassBuilder<NotificationDialogBase>& c)
    {
        c.Field("runningGame", &NotificationDialogBase::runningGame);
        c.Field("confirmButton", &NotificationDialogBase::confirmButton);
        c.Field("contentRoot", &NotificationDialogBase::contentRoot);
        c.Field("typeDelay", &NotificationDialogBase::typeDelay);
        c.Method("OnConfirmClicked", &NotificationDialogBase::OnConfirmClicked);
        c.Method("OnConfirmButtonClicked", &NotificationDialogBase::OnConfirmButtonClicked);
    }

    void RegisterNotificationDialogBaseClasses(mrt::Assembly& assembly)
    {
        assembly.Register<NotificationDialogBase>("Game", "NotificationDialogBase");
    }
}
