/*
 * Asks whether a staff member leaves the company and carries out the answer. OnShown writes the
 * member's id into the company's progress record, and Dismiss later reads the id back from that
 * record; the panel itself holds no reference to the member. The game is paused in OnShown and
 * resumed in OnHidden with the same flag, so the two must stay paired. Both buttons go through
 * ButtonWidget::InvokeLocked, and confirm, cancel and the back press end in Close, which changes
 * the UI state.
 */
#include "game/ui/panels/StaffDismissPanel.h"

#include "game/foundation/core/StaticHelpers.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/data/ModelUtilityRecords.h"
#include "game/model/staff/Character.h"
#include "game/ui/panels/UiStateSwitch.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"

namespace Game
{
    namespace VE = VezozEngine;

    void StaffDismissPanel::OnElementAwake()
    {
        // The running game when the scene names none.
        if (!runningGame)
            runningGame = RootRunningGame();
        PanelBase::OnElementAwake();
        // The handlers hold the panel weakly. The panel refers to its buttons and each button to
        // its handler, so a strong capture would close a ring of references. Once the panel is
        // gone, Lock gives null and a click does nothing.
        const mrt::WeakRef<StaffDismissPanel> self(mrt::RefTo(this));
        if (confirmButton)
            confirmButton->BindClick(ButtonWidget::Handler::FromCallable([self] {
                if (const mrt::Ref<StaffDismissPanel> panel = self.Lock())
                    panel->OnConfirmClicked();
            }));
        if (cancelButton)
            cancelButton->BindClick(ButtonWidget::Handler::FromCallable([self] {
                if (const mrt::Ref<StaffDismissPanel> panel = self.Lock())
                    panel->OnCancelClicked();
            }));
    }

    // Null without a running game, and also when the game has no company, so callers test the
    // result before they use it.
    mrt::Ref<Company> StaffDismissPanel::RunningCompany() const { return runningGame ? runningGame->GetCompany() : nullptr; }

    void StaffDismissPanel::OnShown(const mrt::Ref<mrt::Object>& argument)
    {
        PanelBase::OnShown(argument);
        if (runningGame)
            runningGame->PauseGame(kDialogPause);
        // A null argument, or one that is not a Character, gives a null member and takes the path
        // for nobody: the name shown is the dash, the kept id is cleared and confirm is disabled.
        const mrt::Ref<Character> member = mrt::As<Character>(argument);
        const mrt::Ref<Company> company = RunningCompany();
        mrt::Ref<mrt::String> shownName = mrt::Str(kNobodyName);
        if (member)
        {
            shownName = member->name;
            if (company)
                company->progress->DismissalCandidateId = member->id;
        }
        else if (company)
        {
            // An id kept from an earlier question names whoever it named
            // then; with nobody asked about, confirming must dismiss nobody.
            company->progress->DismissalCandidateId = nullptr;
        }
        // Set in both directions on every opening, because the panel is used again: after an
        // opening without a member, confirm would otherwise stay disabled for the next one.
        if (confirmButton)
            confirmButton->SetInteractable(static_cast<bool>(member));
        if (questionText)
            VE::TextMesh::RtlTextSetter::SetCanvasText(
                questionText, StaticHelpers::FormatArgs(StaticHelpers::LocaGetWithNote(mrt::Str(kQuestionKey), mrt::Str(StaticHelpers::kDefaultNote)),
                                                        {shownName}));
        if (characterView)
        {
            if (member)
                characterView->ShowCharacter(member, nullptr);
            characterView->ShowSalary(member);
        }
    }

    void StaffDismissPanel::OnHidden()
    {
        PanelBase::OnHidden();
        if (runningGame)
            runningGame->ResumeGame(kDialogPause);
    }

    void StaffDismissPanel::OnLanguageChanged()
    {
        PanelBase::OnLanguageChanged();
        if (confirmButton)
            confirmButton->SetText(StaticHelpers::LocaGet(mrt::Str(kConfirmKey)));
        if (cancelButton)
            cancelButton->SetText(StaticHelpers::LocaGet(mrt::Str(kCancelKey)));
    }

    void StaffDismissPanel::Update()
    {
        PanelBase::Update();
        // A missing root counts as no modal open, so back still closes. With a root, a press while
        // a modal is open is left alone, or one press would close this panel as well.
        if (InputHelpers::IsBackPressed() && (!appRoot || appRoot->NoModalOpen()))
            Close();
    }

    void StaffDismissPanel::OnConfirmClicked()
    {
        // A click that arrives while confirm is disabled only shakes the button and never reaches
        // Dismiss.
        if (confirmButton && !confirmButton->IsInteractable())
        {
            confirmButton->Shake();
            return;
        }
        const mrt::WeakRef<StaffDismissPanel> self(mrt::RefTo(this));
        ButtonWidget::InvokeLocked(mrt::Action<>::FromCallable([self] {
            // Locked again when the action runs, not when it is handed over: a panel gone by then
            // dismisses nobody.
            if (const mrt::Ref<StaffDismissPanel> panel = self.Lock())
                panel->Dismiss();
        }));
    }

    void StaffDismissPanel::Dismiss()
    {
        const mrt::Ref<Company> company = RunningCompany();
        // The id is tested first, so FindCharacterById is never asked for a null id. No game, no
        // company, no id and an unknown id all end as a null member.
        const mrt::Ref<Character> member =
            company && company->progress->DismissalCandidateId ? company->FindCharacterById(company->progress->DismissalCandidateId) : nullptr;
        if (member)
        {
            // The research run is ended before Remove, while the member still belongs to the
            // company.
            if (researchRuns)
                researchRuns->EndRunOf(*member);
            member->Remove();
            // The log and the event sit inside the branch, so they report actual removals only; a
            // confirm that finds nobody goes straight to Close.
            if (oneTimeLog)
                oneTimeLog->Report(mrt::RefTo(this), mrt::Str(kDismissedLog));
            // The panel's own service wins over the root's. The choice is not stored in the field,
            // so it is made anew for each dismissal, and with neither present the event is dropped
            // while the dismissal stands.
            const mrt::Ref<IAnalyticsService> events = analytics ? analytics : (appRoot ? appRoot->analytics : nullptr);
            if (events)
                events->Send(mrt::Str(kDismissedEvent), nullptr);
        }
        Close();
    }

    // Cancelling leaves the member and the kept id as they are; the next OnShown with a company
    // replaces or clears that id.
    void StaffDismissPanel::OnCancelClicked()
    {
        const mrt::WeakRef<StaffDismissPanel> self(mrt::RefTo(this));
        ButtonWidget::InvokeLocked(mrt::Action<>::FromCallable([self] {
            if (const mrt::Ref<StaffDismissPanel> panel = self.Lock())
                panel->Close();
        }));
    }

    // The pause is not given back here but in OnHidden.
    void StaffDismissPanel::Close() { GoToUiState(appRoot, UiStates::kInGame); }

    void StaffDismissPanel::Bind(mrt::ClassBuilder<StaffDismissPanel>& c)
    {
        c.Field("runningGame", &StaffDismissPanel::runningGame);
        c.Field("researchRuns", &StaffDismissPanel::researchRuns);
        c.Field("analytics", &StaffDismissPanel::analytics);
        c.Field("oneTimeLog", &StaffDismissPanel::oneTimeLog);
        c.Field("confirmButton", &StaffDismissPanel::confirmButton);
        c.Field("cancelButton", &StaffDismissPanel::cancelButton);
        c.Field("questionText", &StaffDismissPanel::questionText);
        c.Field("characterView", &StaffDismissPanel::characterView);
        // The two click methods are bound by name but Dismiss is not, so a call by name passes the
        // check in OnConfirmClicked first.
        c.Method("OnConfirmClicked", &StaffDismissPanel::OnConfirmClicked);
        c.Method("OnCancelClicked", &StaffDismissPanel::OnCancelClicked);
        c.Method("Close", &StaffDismissPanel::Close);
    }

    void RegisterStaffDismissPanelClasses(mrt::Assembly& assembly) { assembly.Register<StaffDismissPanel>("Game", "StaffDismissPanel"); }
}
