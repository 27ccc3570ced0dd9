#pragma once

// The base of the dialogs that present a queued notification: it keeps the
// request it was shown with, and when it hides takes the notification off
// the company's queue, resumes the dialog pause and runs the request's
// close action.

#include "game/model/RunningGame.h"
#include "game/ui/GameUiController.h"
#include "game/ui/panels/PanelBase.h"
#include "managed/engine/Scripting/GameObject.h"

namespace Game
{

    // The opening record of a notification dialog: the notification and
    // what runs when the dialog closes.
    using NotificationDialogRequest = NoticeArgs;

    class NotificationDialogBase : public PanelBase
    {
        MRT_CLASS(NotificationDialogBase, PanelBase)
    public:
        // The dialog pause (pause reason 1).
        static constexpr bool kDialogPause = true;

        NotificationDialogBase();

        // The running game the dialog pauses (null: the root's).
        mrt::Ref<IRunningGame> runningGame;
        mrt::Ref<ButtonWidget> confirmButton;
        // Its children are cleared at wake-up.
        mrt::Ref<VezozEngine::Transform> contentRoot;
        // Seconds per character of the subclasses' typed texts.
        float typeDelay = 0.02f;
        mrt::Ref<NotificationDialogRequest> request;

        mrt::Ref<NotificationDialogRequest> get_request() const { return request; }

        // The transition back to the game.
        virtual void OnConfirmClicked();
        void OnConfirmButtonClicked();

        void OnElementAwake() override;
        void OnShown(const mrt::Ref<mrt::Object>& argument) override;
        void OnHidden() override;

        static void Bind(mrt::ClassBuilder<NotificationDialogBase>& c);
    };

    void RegisterNotificationDialogBaseClasses(mrt::Assembly& assembly);
}
