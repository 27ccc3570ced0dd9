#include "game/ui/panels/SetupPanelClasses.h"

#include "game/ui/panels/StaffDismissPanel.h"

namespace Game
{
    void RegisterSetupPanelClasses(mrt::Assembly& assembly)
    {
        RegisterStaffDismissPanelClasses(assembly);
    }
}
