/*
 * Runs the command menu's buttons: a button's position selects a row of a command table, and the
 * row's member function acts on the main screen panel it is given. The class has no fields; what a
 * choice needs later is written to records reached through the panel (the game pick, the pending
 * choice, the selected member's id) before the next screen opens. A command then schedules a
 * notification, switches the UI state, calls the result controller, or resumes the game and closes
 * the menu. Callbacks that answer later hold the panel weakly, and those of the game picker also
 * compare a load stamp.
 */
#include "game/ui/panels/MainCommandActions.h"

#include <string_view>

#include "game/flow/CommandRecords.h"
#include "game/flow/DirectorState.h"
#include "game/flow/OfficeCommands.h"
#include "game/flow/StaffActionCatalog.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/messages/Notification.h"
#include "game/flow/AppRoot.h"
#include "game/model/root/TutorialHints.h"
#include "game/model/staff/Character.h"
#include "game/ui/GameUiController.h"
#include "game/ui/UiStates.h"
#include "game/ui/panels/CommandMenuTable.h"
#include "game/ui/panels/GamePickerPanel.h"
#include "game/ui/panels/MainScreenPanel.h"
#include "game/ui/panels/NotificationDialog.h"
#include "game/ui/panels/UiStateSwitch.h"
#include "managed/common-framework/Core/Logger.h"

namespace Game
{
    // OnChoiceCommandB stores kChoiceKindB as the pending kind, which has to match the preset's
    // kind by text. The views compare characters, not pointers, so changing one of the two
    // constants alone stops the build.
    static_assert(std::u16string_view(MainCommandActions::kChoiceKindB) == std::u16string_view(PresetEntry::kPaidKind),
                  "the second choice opens the sponsored games");

    namespace
    {
        constexpr bool kDialogPause = true;

        // Work, RunningCompany, Pick and Pending raise a null reference error when the panel lacks
        // the part, so the handlers use the result unchecked. The reference is borrowed, not
        // owned.
        IOfficeCommands& Work(MainScreenPanel& panel)
        {
            if (!panel.officeCommands)
                mrt::ThrowNullReference();
            return *panel.officeCommands;
        }

        Company& RunningCompany(MainScreenPanel& panel)
        {
            // This local reference ends with the function, so the returned Company& relies on the
            // company being held elsewhere; use it within the handler and do not store it.
            const mrt::Ref<Company> company = panel.get_Company();
            if (!company)
                mrt::ThrowNullReference();
            return *company;
        }

        GamePickState& Pick(MainScreenPanel& panel)
        {
            if (!panel.gamePick)
                mrt::ThrowNullReference();
            return *panel.gamePick;
        }

        PendingChoices& Pending(MainScreenPanel& panel)
        {
            if (!panel.pending)
                mrt::ThrowNullReference();
            return *panel.pending;
        }

        // A command whose screen the scene lacks would leave the game on an
        // empty screen: it does nothing but say so.
        bool ScreenPresent(const char16_t* state)
        {
            // A row without a state needs no screen and passes. Testing null first also means the
            // lookup and the warning below work on a real name.
            if (!state || UiStateShowsPanel(state))
                return true;
            TallowinCommonCore::Logger::For<MainCommandActions>()->Warning(mrt::Str(MainCommandActions::kNoScreenWarning) + mrt::Str(state));
            return false;
        }
    }

    // ---- dispatch by button position ----

    void MainCommandActions::RunMainCommand(const mrt::Ref<MainScreenPanel>& panel, int32_t index) { RunRow(MainCommandRows(), panel, index); }

    // The two tables count their positions separately: index 0 here and index 0 in RunMainCommand
    // are different rows, so an index belongs to the menu it came from.
    void MainCommandActions::RunModeCommand(const mrt::Ref<MainScreenPanel>& panel, int32_t index) { RunRow(ModeCommandRows(), panel, index); }

    // RunRow is private and both of its callers are in this file, which is why the template's body
    // can stay here instead of in the header.
    template <class Id>
    void MainCommandActions::RunRow(std::span<const CommandRow<Id>> rows, const mrt::Ref<MainScreenPanel>& panel, int32_t index)
    {
        // A position outside the table is ignored without a log entry: with 5 rows, 0 to 4 run,
        // while -1 and 5 do nothing.
        if (!panel || index < 0 || static_cast<size_t>(index) >= rows.size())
            return;
        const CommandRow<Id>& row = rows[static_cast<size_t>(index)];
        // The screen is checked before the handler runs, so a refused command makes no click, sets
        // no pick flag and schedules nothing.
        if (ScreenPresent(row.state))
            (this->*row.run)(*panel);
    }

    // The "no" answer of the cancel-job question. The job is not touched; the flag that
    // OnCancelJobCommand set is cleared last, after the game resumed and the menu closed, as in
    // OnCancelJobConfirmed.
    void MainCommandActions::DeclineCancelJob(const mrt::Ref<MainScreenPanel>& panelRef)
    {
        if (!panelRef)
            return;
        Click(*panelRef);
        ResumeAndClose(*panelRef);
        panelRef->cancelJobQuestionOpen = false;
    }

    // ---- helpers ----

    void MainCommandActions::Click(MainScreenPanel& panel)
    {
        // The sound is optional, as the tutorial is in Hint: a panel without them still runs its
        // commands, whereas a missing part behind Work or Pending stops them.
        if (panel.sound)
            panel.sound->PlayClick();
    }

    void MainCommandActions::Hint(MainScreenPanel& panel, const char16_t* hintId)
    {
        if (panel.tutorial)
            panel.tutorial->ShowHint(mrt::Str(hintId), 0.0);
    }

    void MainCommandActions::ScheduleAndShow(MainScreenPanel& panel, const mrt::Ref<Notification>& notification)
    {
        // The notification must be in the list before the call below, or that pass would not find
        // it. The call names no notification, so others that are due may show as well.
        RunningCompany(panel).scheduledNotifications->Add(notification);
        Work(panel).ShowDueNotifications();
    }

    void MainCommandActions::ScheduleHeaderOnly(MainScreenPanel& panel, const char16_t* key)
    {
        ScheduleAndShow(panel, mrt::New<Notification>(mrt::Str(key)));
    }

    // Stores null when no member is selected, which clears an earlier id. SelectFreeMember
    // differs: it leaves the stored id alone when it finds nobody.
    void MainCommandActions::SelectMember(MainScreenPanel& panel)
    {
        Work(panel).SetSelectedMemberId(panel.selectedCharacter ? panel.selectedCharacter->id : nullptr);
    }

    // The company's research command is offered while a member is free, and
    // the run it starts goes to the selected member: the one last tapped may
    // be at work by now, so a free member is chosen (the tapped one first).
    void MainCommandActions::SelectFreeMember(MainScreenPanel& panel)
    {
        IOfficeCommands& work = Work(panel);
        const Company& company = RunningCompany(panel);
        // Accepts null, so the result of a failed lookup or an empty selection simply counts as
        // not free.
        const auto isFree = [](const Character* member) { return member && member->state == StaffState::Idle; };
        // The stored id is kept while its member is idle; next comes the panel's selected member,
        // then the first idle one in staff order. With A stored and B selected, both at work, and
        // C idle, C is chosen.
        if (const mrt::Ref<mrt::String> selectedId = work.GetSelectedMemberId(); selectedId && isFree(company.FindCharacterById(selectedId).Get()))
            return;
        if (isFree(panel.selectedCharacter.Get()))
        {
            work.SetSelectedMemberId(panel.selectedCharacter->id);
            return;
        }
        if (company.staff)
            for (const mrt::Ref<Character>& member : *company.staff)
                if (isFree(member.Get()))
                {
                    work.SetSelectedMemberId(member->id);
                    return;
                }
    }

    // Ends a command that opens no further screen. Commands that schedule a notification or switch
    // the UI state do not call it, so they leave the dialog pause in place.
    void MainCommandActions::ResumeAndClose(MainScreenPanel& panel)
    {
        if (!panel.runningGame)
            mrt::ThrowNullReference();
        panel.runningGame->ResumeGame(kDialogPause);
        panel.CloseCommandMenuIfOpen();
    }

    // ---- main commands ----

    void MainCommandActions::OnProjectCommand(MainScreenPanel& panel)
    {
        Click(panel);
        Hint(panel, kProjectHint);
        ScheduleHeaderOnly(panel, kProjectKey);
    }

    // An earlier expansion leaves useSecondList set, so both flags are reset here. Without a base
    // game to pick, the creation goes straight to step 2, the step ApplyPick sets after a pick.
    void MainCommandActions::OnNewGameCommand(MainScreenPanel& panel)
    {
        Click(panel);
        Pick(panel).pickRequired = false;
        Pick(panel).useSecondList = false;
        Work(panel).SetCreationStep(2);
    }

    void MainCommandActions::OnSequelCommand(MainScreenPanel& panel)
    {
        Click(panel);
        Pick(panel).pickRequired = true;
        // ApplyPick reads this flag when the pick comes back, not when the picker opens; false
        // means the values copied from the base game get no locks.
        Pick(panel).useSecondList = false;
        StartBaseGamePick(panel);
    }

    void MainCommandActions::OnExpansionCommand(MainScreenPanel& panel)
    {
        Click(panel);
        Pick(panel).pickRequired = true;
        // True makes ApplyPick treat the project as an extension: it locks the shared choices and
        // copies the base game's platforms.
        Pick(panel).useSecondList = true;
        StartBaseGamePick(panel);
    }

    void MainCommandActions::StartBaseGamePick(MainScreenPanel& panel)
    {
        // Taken when the command is tapped and carried by value through both callbacks, so
        // ApplyPick can tell whether the same game is still loaded.
        const double stamp = Work(panel).GetLoadStamp();
        // The callbacks outlive this call, and a weak reference keeps them from holding the panel
        // alive. If the panel is gone by then, the pick is dropped.
        const mrt::WeakRef<MainScreenPanel> weak(mrt::RefTo(&panel));
        // The pick is applied two frames after the picker closed, once the
        // screens have settled back to the game.
        auto onPicked = [weak, stamp] {
            AppRoot::RunAfterFrames([weak, stamp] {
                if (const mrt::Ref<MainScreenPanel> p = weak.Lock())
                    ApplyPick(p, stamp);
            });
        };
        GoToUiState(panel.appRoot, UiStateNames::GamePicker, mrt::New<GamePickerArgs>(onPicked, true, false));
    }

    void MainCommandActions::ApplyPick(const mrt::Ref<MainScreenPanel>& panelRef, double stamp)
    {
        MainScreenPanel& panel = *panelRef;
        IOfficeCommands& work = Work(panel);
        // Exact comparison of doubles works here because both values come from the same getter
        // without arithmetic. A stale pick returns before any pick state or project is touched.
        if (stamp != work.GetLoadStamp())
            return;
        GamePickState& pick = Pick(panel);
        // Cleared ahead of the branches below, so a cancelled creation does not leave a pick
        // demanded.
        pick.pickRequired = false;
        const mrt::Ref<mrt::String> id = pick.pickedGameId;
        if (mrt::String::IsNullOrEmpty(id))
        {
            if (panel.resultController)
                panel.resultController->CancelCreationFor(nullptr);
            else
                work.AbandonProject();
            return;
        }
        // currentProject is read only after the step is set, so the values below go into whichever
        // project is current at that point. Keep this order.
        work.SetCreationStep(2);
        const mrt::Ref<Company> company = panel.get_Company();
        const mrt::Ref<GameProject> project = company->currentProject;
        const mrt::Ref<GameProject> base = company->FindGameById(id);
        if (!project || !base)
        {
            // The picker offers released games only; an id that names none
            // has nothing to follow, so the game just created is dropped.
            TallowinCommonCore::Logger::For<MainCommandActions>()->Error(mrt::Str(kNoBaseGameError));
            if (panel.resultController)
                panel.resultController->CancelCreationFor(nullptr);
            else
                work.AbandonProject();
            pick.pickedGameId = nullptr;
            return;
        }
        // Sequel and expansion both take over these values. For a sequel they are only a starting
        // point, as no lock is set on them here.
        project->predecessorId = id;
        project->genre = base->genre;
        project->secondGenre = base->secondGenre;
        project->topic = base->topic;
        project->audienceText = base->audienceText;
        project->categoryText = base->categoryText;
        if (pick.useSecondList)
        {
            // An existing locks object is kept and flags are only switched on, so locks set
            // earlier survive.
            if (!project->creation->locks)
                project->creation->locks = mrt::New<CreationLocks>();
            CreationLocks& locks = *project->creation->locks;
            locks.topic = true;
            locks.firstGenre = true;
            locks.firstPlatform = true;
            locks.audience = true;
            locks.option = true;
            // secondGenre was copied from the base game just above, so it is locked only if the
            // base has one; otherwise this lock stays as it was.
            if (project->secondGenre)
                locks.secondGenre = true;
            project->details->IsExtension = true;
            // A list of its own keeps later platform changes in the project from altering the
            // released game's list; the Platform objects themselves are shared. A base without a
            // list gives an empty one.
            project->platforms = mrt::New<mrt::List<mrt::Ref<Platform>>>();
            if (base->platforms)
                for (const mrt::Ref<Platform>& p : *base->platforms)
                    project->platforms->Add(p);
        }
        pick.pickedGameId = nullptr;
    }

    void MainCommandActions::OnItemCommand(MainScreenPanel& panel)
    {
        Click(panel);
        ScheduleAndShow(panel, mrt::New<Notification>(mrt::Str(kItemKey), mrt::String::Empty(), mrt::String::Empty(), 0.0));
    }

    void MainCommandActions::OnChoiceCommandA(MainScreenPanel& panel)
    {
        Click(panel);
        Hint(panel, kChoiceHintA);
        SelectFreeMember(panel);
        // Both choice commands schedule the same key, so the kind is what tells them apart. It has
        // to be set before the notification, which is shown within the call below.
        Pending(panel).kind = mrt::Str(kChoiceKindA);
        ScheduleHeaderOnly(panel, kChoiceKey);
    }

    void MainCommandActions::OnChoiceCommandB(MainScreenPanel& panel)
    {
        Click(panel);
        Pending(panel).kind = mrt::Str(kChoiceKindB);
        Hint(panel, kChoiceHintB);
        ScheduleHeaderOnly(panel, kChoiceKey);
    }

    void MainCommandActions::OnOfficeCommand(MainScreenPanel& panel)
    {
        Click(panel);
        if (panel.resultController)
            panel.resultController->OpenOfficeState({});
    }

    // The engine parts the company has researched are built into an engine
    // on the feature build, opened as its own screen (no notification).
    void MainCommandActions::OnBuildEngineCommand(MainScreenPanel& panel)
    {
        Click(panel);
        GoToUiState(panel.appRoot, UiStateNames::FeatureBuild, mrt::New<NoticeArgs>(nullptr, GameUiController::Action{}));
    }

    void MainCommandActions::OnReleasedGamesCommand(MainScreenPanel& panel)
    {
        Pick(panel).pickRequired = false;
        Click(panel);
        GoToUiState(panel.appRoot, UiStateNames::GamePicker, mrt::New<GamePickerArgs>(mrt::Function<void()>{}, false, false));
    }

    mrt::Ref<ResearchItem> MainCommandActions::FindOfferTemplate(StaffActionCatalog* staffActions, GameDataRegistry* dataRegistry)
    {
        mrt::Ref<ResearchItem> offerTemplate;
        if (staffActions)
        {
            const auto actions = staffActions->GetAll();
            // The loop runs to the end, so if several actions carry the id the last one wins. Null
            // entries are skipped.
            for (const mrt::Ref<ResearchItem>& item : *actions)
                if (item && mrt::String::Equals(item->Id, mrt::Str(kOfferTemplateId)))
                    offerTemplate = item;
        }
        if (!offerTemplate && dataRegistry)
            offerTemplate = dataRegistry->FindResearchItem(mrt::Str(kOfferTemplateId));
        return offerTemplate;
    }

    void MainCommandActions::OnAcceptOfferCommand(MainScreenPanel& panel)
    {
        Click(panel);
        IOfficeCommands& work = Work(panel);
        // The member is stored before StartResearch, which is not given one as an argument.
        SelectMember(panel);
        const mrt::Ref<CompanyProgress>& progress = RunningCompany(panel).progress;
        const mrt::Ref<ResearchItem> offerTemplate = FindOfferTemplate(panel.staffActions.Get(), panel.dataRegistry.Get());
        // Checked before the offer is changed: on failure its expiry stays, and the menu is
        // neither closed nor the game resumed.
        if (!offerTemplate || !progress || !progress->offer)
        {
            TallowinCommonCore::Logger::For<MainCommandActions>()->Error(mrt::Str(kNoOfferTemplateError));
            return;
        }
        // The cast drops any fraction, so 12.7 would become 12. The value is written to the found
        // template itself, not to a copy, and must be there before the research starts.
        offerTemplate->DurationOverride = static_cast<int32_t>(progress->offer->offerValue);
        // The offer is gone: the menu offers it only before its expiry.
        progress->offer->offerExpiry = 0;
        work.StartResearch(offerTemplate, mrt::Str(kOfferLabel));
        ResumeAndClose(panel);
    }

    void MainCommandActions::OnStaffTaskCommand(MainScreenPanel& panel)
    {
        Click(panel);
        Hint(panel, kStaffTaskHint);
        SelectMember(panel);
        ScheduleHeaderOnly(panel, kStaffTaskKey);
    }

    void MainCommandActions::OnReleasedGameWorkCommand(MainScreenPanel& panel)
    {
        Click(panel);
        Pick(panel).pickRequired = true;
        Pick(panel).useSecondList = false;
        const double stamp = Work(panel).GetLoadStamp();
        const mrt::WeakRef<MainScreenPanel> weak(mrt::RefTo(&panel));
        // Unlike the base game pick, this one is handled directly in the picker's callback,
        // without waiting two frames.
        auto onPicked = [weak, stamp] {
            if (const mrt::Ref<MainScreenPanel> p = weak.Lock())
                OnReleasedGamePicked(p, stamp);
        };
        GoToUiState(panel.appRoot, UiStateNames::GamePicker, mrt::New<GamePickerArgs>(onPicked, false, true));
    }

    void MainCommandActions::OnReleasedGamePicked(const mrt::Ref<MainScreenPanel>& panelRef, double stamp)
    {
        MainScreenPanel& panel = *panelRef;
        if (stamp != Work(panel).GetLoadStamp())
            return;
        GamePickState& pick = Pick(panel);
        pick.pickRequired = false;
        // With no game picked there is nothing to undo, since this command creates no project;
        // only pickRequired has been reset.
        if (mrt::String::IsNullOrEmpty(pick.pickedGameId) || !panel.resultController)
            return;
        // The member is the one selected when the pick comes back, not the one selected when the
        // command was tapped.
        panel.resultController->StartGameAnalysis(pick.pickedGameId, panel.selectedCharacter, true);
    }

    void MainCommandActions::OnStaffDetailsCommand(MainScreenPanel& panel)
    {
        Click(panel);
        SelectMember(panel);
        const mrt::Ref<Character>& member = panel.selectedCharacter;
        const Company& company = RunningCompany(panel);
        // The founder's details hint comes once the company has grown; other
        // members carry no details-hint flag in this model.
        if (member && mrt::String::Equals(member->id, mrt::Str(Company::kFounderId)) && company.officeLevel >= 2)
            Hint(panel, kStaffDetailsHint);
        ScheduleHeaderOnly(panel, kStaffDetailsKey);
    }

    void MainCommandActions::OnSendToRestCommand(MainScreenPanel& panel)
    {
        Click(panel);
        // With no member selected nobody is sent away, but the game still resumes and the menu
        // closes.
        if (panel.selectedCharacter)
            panel.selectedCharacter->StartVacation();
        ResumeAndClose(panel);
    }

    void MainCommandActions::OnDismissCommand(MainScreenPanel& panel)
    {
        Click(panel);
        if (panel.resultController)
            panel.resultController->OpenStaffDismiss(panel.selectedCharacter);
    }

    // ---- mode commands ----

    mrt::Ref<mrt::String> MainCommandActions::CancelJobText()
    {
        std::u16string text(kCancelJobSeparators[0]);
        for (int i = 0; i < 3; ++i)
        {
            // Four separators enclose three paragraphs, giving "A\n\nB\n\nC". A text that comes
            // back null counts as empty but keeps its separators: without B the result is
            // "A\n\n\n\nC".
            const mrt::Ref<mrt::String> part = StaticHelpers::LocaGet(mrt::Str(kCancelJobTextKeys[i]));
            text += part ? std::u16string(part->View()) : std::u16string();
            text += kCancelJobSeparators[i + 1];
        }
        return mrt::Str(text);
    }

    void MainCommandActions::OnCancelJobCommand(MainScreenPanel& panel)
    {
        Click(panel);
        IOfficeCommands& work = Work(panel);
        const mrt::Nullable<int32_t> mode = RunningCompany(panel).progress->workMode;
        // The argument is true only for work mode 0; no mode gives false, and HasValue is tested
        // before Value is read. The job is fetched now and held by the confirm callback, so a
        // "yes" cancels the job that was running when the question was asked.
        const mrt::Ref<mrt::Object> job = work.GetRunningJob(mode.HasValue() && mode.Value() == 0);
        if (!panel.notificationDialog)
            return;
        const mrt::WeakRef<MainScreenPanel> weak(mrt::RefTo(&panel));
        panel.notificationDialog->ShowQuestion(
            StaticHelpers::LocaGet(mrt::Str(kCancelJobTitleKey)), CancelJobText(), nullptr, false,
            [weak, job] {
                if (const mrt::Ref<MainScreenPanel> p = weak.Lock())
                    OnCancelJobConfirmed(p, job);
            },
            [weak] {
                if (const mrt::Ref<MainScreenPanel> p = weak.Lock(); p && p->commandActions)
                    p->commandActions->DeclineCancelJob(p);
            });
        panel.cancelJobQuestionOpen = true;
    }

    void MainCommandActions::OnCancelJobConfirmed(const mrt::Ref<MainScreenPanel>& panelRef, const mrt::Ref<mrt::Object>& job)
    {
        MainScreenPanel& panel = *panelRef;
        Click(panel);
        // The job is cancelled while the dialog pause still holds; only then does the game resume.
        Work(panel).CancelJob(job);
        ResumeAndClose(panel);
        panel.cancelJobQuestionOpen = false;
    }

    void MainCommandActions::OnJobListCommand(MainScreenPanel& panel)
    {
        Click(panel);
        // The mode is passed on even when it has no value; the job list then falls back to its
        // default, mode 2.
        if (panel.resultController)
            panel.resultController->OpenJobList(RunningCompany(panel).progress->workMode);
    }

    void MainCommandActions::OnSideJobCommand(MainScreenPanel& panel)
    {
        Click(panel);
        Hint(panel, kSideJobHint);
        ScheduleHeaderOnly(panel, kSideJobKey);
    }

    // Nothing is handed to the class builder; the class is known to the runtime only by the name
    // registered below.
    void MainCommandActions::Bind(mrt::ClassBuilder<MainCommandActions>&) {}

    void RegisterMainCommandActionClasses(mrt::Assembly& assembly) { assembly.Register<MainCommandActions>("Game", "MainCommandActions"); }
}
