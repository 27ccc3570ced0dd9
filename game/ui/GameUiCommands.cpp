// The result controller's openers and the creation cancel that the main
// screen's commands reach.

#include "game/ui/GameUiController.h"

#include "game/flow/DirectorState.h"
#include "game/model/company/Company.h"
#include "game/model/messages/Notification.h"
#include "game/model/staff/Character.h"
#include "game/ui/UiStates.h"
#include "game/ui/panels/UiStateSwitch.h"

namespace Game
{
    void GameUiController::CancelCreationFor(const mrt::Ref<Notification>& creationNotice)
    {
        if (creationNotice)
        {
            if (Director && Director->Company)
                Director->Company->get_NotificationQueue()->Remove(creationNotice);
        }
        else if (Log)
            Log->Error(mrt::Str(kNoCreationNoticeError));
        if (Director && Director->Company)
            Director->AbandonProject();
    }

    void GameUiController::OpenOfficeState(Action onDone)
    {
        GoToUiState(nullptr, UiStateNames::Office, mrt::New<NoticeArgs>(nullptr, std::move(onDone)));
    }

    // The job list of a work mode is the job offer panel's, opened with the mode.
    void GameUiController::OpenJobList(mrt::Nullable<int32_t> workMode)
    {
        GoToUiState(nullptr, UiStateNames::JobOffer, workMode.HasValue() ? mrt::BoxValue(workMode.Value()) : nullptr);
    }

    void GameUiController::OpenStaffDismiss(const mrt::Ref<Character>& member) { GoToUiState(nullptr, UiStateNames::StaffDismissal, member); }
}
