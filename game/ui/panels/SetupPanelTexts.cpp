// The language keys of the panels of starting a company, creating a game,
// the game picker and the staff dismissal question.

#include "game/foundation/core/TextKeys.h"
#include "game/ui/panels/GameCreationPanel.h"
#include "game/ui/panels/GamePickerPanel.h"
#include "game/ui/panels/MainCommandActions.h"
#include "game/ui/panels/NewCompanyPanel.h"
#include "game/ui/panels/SetupPanelClasses.h"
#include "game/ui/panels/StaffDismissPanel.h"

namespace Game
{
    void AddSetupPanelTextKeys(TextKeyList& list)
    {
        AddGameCreationTextKeys(list);
        AddNewCompanyTextKeys(list);
        for (const char16_t* k : {GamePickerPanel::kTitleKey, GamePickerPanel::kPickTitleKey, GamePickerPanel::kConfirmKey,
                                  GamePickerPanel::kPickConfirmKey})
            list.Add(k);
        list.Add(MainCommandActions::kCancelJobTitleKey);
        for (const char16_t* k : MainCommandActions::kCancelJobTextKeys)
            list.Add(k);
        list.Add(StaffDismissPanel::kQuestionKey, 1);
        list.Add(StaffDismissPanel::kConfirmKey);
        list.Add(StaffDismissPanel::kCancelKey);
    }
}
