/*
 * Lets the player choose one of the candidates a staff search produced and hires the chosen one.
 * OnShown pauses the game, asks the interface controller for candidates and fills the rows; a tap
 * only stores the candidate, and a confirmed press hires it and leaves for the in-game state.
 * Ending the search is left to OnHidden, so it happens whether or not somebody was hired. The
 * request taken in OnShown has to last until then, because it carries the notification and the
 * callback the search needs.
 */
#include "game/ui/panels/HireCandidatePanel.h"
#include "game/ui/panels/PriceLine.h"

#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/core/TextFormat.h"
#include "game/model/company/Company.h"
#include "game/model/data/ModelUtilityRecords.h"
#include "game/model/staff/StaffViews.h"
#include "game/ui/StaffSearchScreen.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"

namespace Game
{
    namespace VE = VezozEngine;

    // The translated detail text receives the level as a whole number first and the shortened
    // salary second. A null candidate leaves the row's texts unchanged.
    void CandidateRow::OnBind(const mrt::Ref<Candidate>& shown, const mrt::Ref<mrt::Object>&)
    {
        if (!shown)
            return;
        ShowTexts(shown->Name, StaticHelpers::FormatArgs(StaticHelpers::LocaGet(mrt::Str(kDetailKey)), {mrt::FormatArg(static_cast<int32_t>(shown->Level)),
                                                                                                    mrt::FormatArg(TextFormat::ShortNumber(shown->Salary))}));
    }

    // Both objects exist from construction, as ShowCandidates reads the filler's container without
    // testing the filler for null.
    HireCandidatePanel::HireCandidatePanel()
        : filler(mrt::New<ItemListBuilder<CandidateRow, Candidate>>()), candidates(mrt::New<mrt::List<mrt::Ref<Candidate>>>())
    {
    }

    // Only remembers the choice; nothing is hired until the confirm button is pressed, so the
    // player can change the pick freely.
    void HireCandidatePanel::OnCandidateClicked(const mrt::Ref<Candidate>& picked)
    {
        if (sound)
            sound->Play(mrt::Str(ISoundService::kClickSound), 1.0, 0.0);
        candidate = picked;
    }

    void HireCandidatePanel::OnConfirmClicked()
    {
        if (sound)
            sound->Play(mrt::Str(ISoundService::kClickSound), 1.0, 0.0);
        // Confirming without a pick shakes the button and keeps the panel open.
        if (!candidate)
        {
            if (VE::Object::op_Implicit(confirmButton))
                confirmButton->Shake();
            return;
        }
        // The deferred call holds the panel weakly, so it does nothing if the panel is gone when
        // it runs.
        const mrt::WeakRef<HireCandidatePanel> self(mrt::RefTo(this));
        ButtonWidget::InvokeLocked(mrt::Action<>::FromCallable([self] {
            if (const mrt::Ref<HireCandidatePanel> panel = self.Lock())
                panel->Hire();
        }));
    }

    // Expects candidate to be set, which OnConfirmClicked has tested. The hire comes before the
    // state change, because hiding the panel ends the search.
    void HireCandidatePanel::Hire()
    {
        if (resultController)
            resultController->HireCandidate(candidate);
        GoToState(mrt::Str(UiStates::kInGame));
    }

    void HireCandidatePanel::OnElementAwake()
    {
        PanelBase::OnElementAwake();
        const mrt::WeakRef<HireCandidatePanel> self(mrt::RefTo(this));
        if (VE::Object::op_Implicit(confirmButton))
            confirmButton->BindClick(ButtonWidget::Handler::FromCallable([self] {
                if (const mrt::Ref<HireCandidatePanel> panel = self.Lock())
                    panel->OnConfirmClicked();
            }));
    }

    void HireCandidatePanel::OnShown(const mrt::Ref<mrt::Object>& argument)
    {
        // A panel of the scene takes the running game from the root.
        if (!runningGame)
            runningGame = RootRunningGame();
        PanelBase::OnShown(argument);
        // Null when the argument is not a dialog request. The panel still opens and lists
        // candidates then; OnHidden handles the missing request.
        request = mrt::As<NotificationDialogRequest>(argument);
        // The panel object is reused, so a pick from an earlier opening must not be confirmable
        // now.
        candidate = nullptr;
        if (runningGame)
            runningGame->PauseGame(kDialogPause);
        // Asked anew at each opening. Without a controller the list is empty but not null.
        candidates = resultController ? resultController->GenerateCandidates() : mrt::New<mrt::List<mrt::Ref<Candidate>>>();
        ShowCandidates();
        // Paired with the call passing false in OnHidden.
        PriceLine::DockStatusBar(appRoot, true);
    }

    void HireCandidatePanel::ShowCandidates()
    {
        // The rows are made through the running game's container.
        const mrt::Ref<injection::Container> rows = filler->container ? filler->container : container;
        if (!rows)
            return;
        const mrt::WeakRef<HireCandidatePanel> self(mrt::RefTo(this));
        FillPickList<CandidateRow>(
            filler, itemPrefab, listParent, candidates,
            [self](const mrt::Ref<Candidate>& picked) {
                if (const mrt::Ref<HireCandidatePanel> panel = self.Lock())
                    panel->OnCandidateClicked(picked);
            },
            kFillInterval, get_logger(), rows);
    }

    // Settles the search on every close. The base class goes first, then the request decides which
    // way the close is handled.
    void HireCandidatePanel::OnHidden()
    {
        PanelBase::OnHidden();
        if (!runningGame)
            return;
        // The pause taken at the opening goes with every close, also one
        // without the search's notification.
        if (!request || !request->Notification)
        {
            get_logger()->Error(mrt::Str(kNoRequestError));
            runningGame->ResumeGame(kDialogPause);
            return;
        }
        if (staffSearch)
        {
            // The search ends before the hire spot is placed again.
            staffSearch->EndSearch();
            // The request's callback is passed on to the search along with its notification; the
            // panel does not call it itself.
            staffSearch->CloseHiring(request->Notification, request->OnDone);
        }
        PriceLine::DockStatusBar(appRoot, false);
    }

    void HireCandidatePanel::OnBackRequested() { GoToState(mrt::Str(UiStates::kInGame)); }

    void HireCandidatePanel::OnLanguageChanged()
    {
        PanelBase::OnLanguageChanged();
        if (VE::Object::op_Implicit(confirmButton))
            confirmButton->SetText(StaticHelpers::LocaGet(mrt::Str(kConfirmKey)));
    }

    void HireCandidatePanel::Update()
    {
        PanelBase::Update();
        // Back works only with an app root present and no modal open, so that one key press does
        // not close a modal and this panel together.
        if (InputHelpers::IsBackPressed() && appRoot && appRoot->NoModalOpen())
            OnBackRequested();
    }

    // Members found by name. The request, the candidates and the pick are left out, as they are
    // set anew at each opening.
    void HireCandidatePanel::Bind(mrt::ClassBuilder<HireCandidatePanel>& c)
    {
        c.Field("runningGame", &HireCandidatePanel::runningGame);
        c.Field("resultController", &HireCandidatePanel::resultController);
        c.Field("staffSearch", &HireCandidatePanel::staffSearch);
        c.Field("container", &HireCandidatePanel::container);
        c.Field("confirmButton", &HireCandidatePanel::confirmButton);
        c.Field("listParent", &HireCandidatePanel::listParent);
        c.Field("itemPrefab", &HireCandidatePanel::itemPrefab);
        c.Method("OnCandidateClicked", &HireCandidatePanel::OnCandidateClicked, {"picked"});
        c.Method("OnConfirmClicked", &HireCandidatePanel::OnConfirmClicked);
    }
}
