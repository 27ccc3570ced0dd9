// The office: its level checkpoints carried to a new slot name, and the
// office of a loaded game shown again with its state reapplied.

#include "game/flow/DirectorSaving.h"

#include <initializer_list>
#include <utility>
#include <vector>

#include "game/flow/DirectorSavingParts.h"
#include "game/flow/DirectorClock.h"
#include "game/flow/DirectorContracts.h"
#include "game/flow/DirectorResearch.h"
#include "game/flow/DirectorCreation.h"
#include "game/model/data/SaveManager.h"
#include "game/flow/UiFacade.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/model/company/Company.h"
#include "game/model/messages/SideNotificationState.h"
#include "game/model/staff/Character.h"

namespace Game
{
    namespace
    {
        constexpr const char* kCheckpointCopyFailed = "GameDirector: an office checkpoint could not be saved under the company's slot: ";

        bool HasHeader(const mrt::Ref<Company::Notifications>& list, const char16_t* header)
        {
            if (!list)
                return false;
            const mrt::Ref<mrt::String> h = mrt::String::New(header);
            for (const mrt::Ref<Notification>& n : *list)
                if (n && mrt::String::Equals(n->header, h))
                    return true;
            return false;
        }
    }

    void DirectorSaving::TakeSlot(const mrt::Ref<mrt::String>& slot)
    {
        if (!records.services.Company)
            return;
        const mrt::Ref<mrt::String> before = records.services.Company->label ? records.services.Company->label : mrt::String::Empty();
        const mrt::Ref<mrt::String> after = slot ? slot : mrt::String::Empty();
        if (mrt::String::Equals(before, after))
            return;
        std::vector<mrt::Ref<mrt::String>> checkpoints;
        for (int32_t level = 1; level <= records.services.Company->officeLevel; ++level)
            checkpoints.push_back(records.services.Company->OfficeCheckpointSlot(level));
        records.services.Company->label = slot;
        if (!records.services.Saves)
            return;
        // A checkpoint is its record and its summary, copied as they are; the
        // copies under the old name stay (nothing saved is lost).
        for (int32_t level = 1; level <= records.services.Company->officeLevel; ++level)
        {
            const mrt::Ref<mrt::String>& from = checkpoints[static_cast<size_t>(level - 1)];
            const mrt::Ref<mrt::String> record = records.services.Saves->Read(mrt::Str(FileStore::kSlotPrefix) + from);
            if (mrt::String::IsNullOrEmpty(record))
                continue;
            const mrt::Ref<mrt::String> to = records.services.Company->OfficeCheckpointSlot(level);
            records.services.Saves->SaveSlot(to, record, [this, to](bool stored) {
                if (!stored)
                    records.services.Log->Error(mrt::Str(kCheckpointCopyFailed) + to);
            });
            if (const mrt::Ref<mrt::String> summary = records.services.Saves->Read(from); !mrt::String::IsNullOrEmpty(summary))
                records.services.Saves->Write(to, summary, true);
        }
    }

    mrt::Ref<AssetNames> SavingParts::GroupNames(AssetGroups& groups, std::initializer_list<int32_t> levels, int32_t except)
    {
        auto numbers = mrt::New<mrt::List<int32_t>>();
        for (int32_t level : levels)
            if (level != except)
                numbers->Add(level);
        return groups.GetAssetNames(numbers);
    }

    void DirectorSaving::SwitchOfficeResources(mrt::Function<void()> onDone)
    {
        if (!records.services.AssetGroups || !records.services.AssetLoader)
        {
            ShowRestoredOffice(std::move(onDone));
            return;
        }
        // Only the assets of the loaded game's office level stay; the rest waits for them.
        const int32_t level = records.services.Company ? records.services.Company->officeLevel : 1;
        records.services.AssetLoader->Unload(SavingParts::GroupNames(*records.services.AssetGroups, {1, 2, 3, 4}, level));
        const mrt::Ref<IGameSession> self(&director);
        records.services.AssetLoader->LoadAsync(SavingParts::GroupNames(*records.services.AssetGroups, {level}),
                               TallowinCommonCore::Action::FromCallable([self, this, onDone] { ShowRestoredOffice(onDone); }));
    }

    void DirectorSaving::ShowRestoredOffice(mrt::Function<void()> onDone)
    {
        if (records.services.Views)
        {
            records.services.Views->InitScene();
            // The research and trainings under way show their progress again.
            if (records.services.Company && records.services.Company->staff)
                for (const mrt::Ref<Character>& member : *records.services.Company->staff)
                    if (member && member->state == StaffState::Researching)
                        if (const mrt::Ref<ICharacterView> view = mrt::As<ICharacterView>(records.services.Views->FindOrCreateView(member.Get(), true)))
                            view->ShowItemProgress();
        }
        if ((records.creation.CreationStep >= 4 && records.creation.CreationStep <= 6) || records.creation.RunningStaffActions > 0)
        {
            const mrt::Ref<UiFacade> facade = records.services.GetUiFacade();
            if (records.creation.CreationStep != 6)
            {
                facade->ShowDevelopmentMode();
                areas.creation->ShowBonus();
            }
            if (records.creation.CurrentDevelopmentItem)
            {
                const mrt::Ref<mrt::String>& kind = records.creation.CurrentDevelopmentItem->Assignee;
                if (mrt::String::Equals(kind, mrt::Str(CreationState::kFirstFixedKind)))
                    facade->SetStatusText(StaticHelpers::LocaGet(mrt::Str(CreationState::kFirstFixedStatusKey)));
                else if (mrt::String::Equals(kind, mrt::Str(CreationState::kSecondFixedKind)))
                    facade->SetStatusText(StaticHelpers::LocaGet(mrt::Str(CreationState::kSecondFixedStatusKey)));
                else
                    facade->SetStatusText(StaticHelpers::LocaGet(records.creation.CurrentDevelopmentItem->Id));
            }
        }
        // The engine under construction and a work contract show on the display again.
        if (records.research.EngineInDevelopment)
            areas.research->RefreshEngineDisplay();
        areas.contracts->RefreshContractDisplay();
        if (records.services.GameUiController && records.services.GameUiController->IsOverlayShown())
        {
            const mrt::Ref<IGameSession> self(&director);
            records.services.GameUiController->HideOverlayThen([self, this, onDone] { ReapplyState(onDone); });
            return;
        }
        ReapplyState(std::move(onDone));
    }

    void DirectorSaving::ReapplyState(mrt::Function<void()> onDone)
    {
        const auto finish = [this, &onDone] {
            if (onDone)
                onDone();
            records.saving.IsRestoring = false;
        };
        if (records.clock.IsPausedByInterface)
            areas.clock->PauseGame(true);
        else
            areas.clock->ResumeGame(true);
        if (records.clock.IsPausedByGame)
            areas.clock->PauseGame(false);
        else
            areas.clock->ResumeGame(false);

        if (records.creation.CreationStep == 6 && records.services.Company)
        {
            // A save made while the release report was open holds its finish
            // notice in the queue: showing the queue opens the report again.
            // Scheduling another would release the game twice, and leaving
            // the step would strand the queued one with the game idle.
            if (HasHeader(records.services.Company->scheduledNotifications, CreationState::kFinishHeader) || HasHeader(records.services.Company->notificationQueue, CreationState::kFinishHeader))
            {
                areas.clock->ShowDueNotifications();
                finish();
                return;
            }
            if (records.saving.IsRestoring && records.services.Company->currentProject)
            {
                bool busy = false;
                for (const mrt::Ref<Character>& member : *records.services.Company->staff)
                    busy = busy || (member && member->isWorking && !member->assignedItem);
                if (!busy)
                    areas.creation->ScheduleFinishNotification();
                // The game stays in its last step, as it was saved: its finish
                // notice (scheduled now, or by the last member's finished
                // task) releases it and only then ends the step. Leaving the
                // step here would leave a fully developed game that nothing
                // releases while a member still worked on it, and would let
                // the offers that wait for an idle studio come before the
                // release the unsaved game was still in.
                finish();
                return;
            }
            areas.creation->AdvanceCreationStep();
        }
        else if ((records.creation.CreationStep == 4 && records.services.Company && HasHeader(records.services.Company->notificationQueue, CreationState::kInterviewHeader)) ||
                 (records.creation.CreationStep == 3 && records.services.Company && HasHeader(records.services.Company->notificationQueue, CreationState::kCreationPromptHeader)))
        {
            // The step's notification waits in the queue and is shown from
            // it. Running step 3 again would queue a second creation prompt,
            // whose answer would remake the game the first one started.
            areas.clock->ShowDueNotifications();
            finish();
            return;
        }
        areas.creation->SetCreationStep(records.creation.CreationStep);
        finish();
    }
}
