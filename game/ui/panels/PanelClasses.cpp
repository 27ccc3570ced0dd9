#include "game/ui/panels/PanelClasses.h"

#include "game/ui/panels/FinalScorePanel.h"
#include "game/ui/panels/GameEndDialog.h"
#include "game/ui/panels/NotificationDialogBase.h"
#include "game/ui/panels/PanelBase.h"
#include "game/ui/panels/ResearchChoicePanel.h"
#include "game/ui/panels/ResearchPanelBase.h"
#include "game/ui/panels/StaffListPanel.h"
#include "game/ui/panels/StaffResearchPanel.h"
#include "game/ui/panels/YearlyEventBookingPanel.h"
#include "game/ui/panels/YearlyEventResultPanel.h"

namespace Game
{
    // Bases first: a class registers after its parent.
    void RegisterPanelClasses(mrt::Assembly& assembly)
    {
        RegisterPanelBaseClasses(assembly);
        RegisterNotificationDialogBaseClasses(assembly);
        RegisterFinalScorePanelClasses(assembly);
        RegisterGameEndDialogClasses(assembly);
        RegisterStaffListPanelClasses(assembly);
        RegisterYearlyEventBookingPanelClasses(assembly);
        RegisterYearlyEventResultPanelClasses(assembly);
    }

    // After the sectioned list and the list views they are made of.
    void RegisterSelectionPanelClasses(mrt::Assembly& assembly)
    {
        RegisterResearchPanelBaseClasses(assembly);
        RegisterStaffResearchPanelClasses(assembly);
        RegisterResearchChoicePanelClasses(assembly);
    }
}
