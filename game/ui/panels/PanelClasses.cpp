#include "game/ui/panels/PanelClasses.h"

#include "game/ui/panels/NotificationDialogBase.h"
#include "game/ui/panels/PanelBase.h"
#include "game/ui/panels/ReleaseAwards.h"

namespace Game
{
    // Bases first: a class registers after its parent.
    void RegisterPanelClasses(mrt::Assembly& assembly)
    {
        RegisterPanelBaseClasses(assembly);
        RegisterNotificationDialogBaseClasses(assembly);
        RegisterReleaseAwardClasses(assembly);
    }
}
