#include "game/ui/ScreenServices.h"

#include "game/ui/UiStateTable.h"

namespace Game
{
    void RegisterScreenServicesClasses(mrt::Assembly& assembly)
    {
        RegisterUiStateTableClasses(assembly);
    }
}
