/*
 * Registers the classes of the setup panels by passing one assembly to each panel file's own
 * registration function in turn; a new panel in this group needs its call added here.
 */
#include "game/ui/panels/SetupPanelClasses.h"

#include "game/ui/panels/GameCreationPanel.h"
#include "game/ui/panels/GamePickerPanel.h"
#include "game/ui/panels/MainCommandActions.h"
#include "game/ui/panels/NewCompanyPanel.h"
#include "game/ui/panels/StaffDismissPanel.h"

namespace Game
{
    void RegisterSetupPanelClasses(mrt::Assembly& assembly)
    {
        RegisterGameCreationPanelClasses(assembly);
        RegisterGamePickerPanelClasses(assembly);
        RegisterMainCommandActionClasses(assembly);
        RegisterNewCompanyPanelClasses(assembly);
        RegisterStaffDismissPanelClasses(assembly);
    }
}
