#include "game/ui/ScreenServices.h"

#include "game/ui/UiStateTable.h"
#include "game/ui/widgets/ScreenHelpers.h"

namespace Game
{
    void RegisterScreenServicesClasses(mrt::Assembly& assembly)
    {
        RegisterScreenHelperClasses(assembly);
        RegisterUiStateTableClasses(assembly);
    }
}
