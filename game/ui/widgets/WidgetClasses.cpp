#include "game/ui/widgets/WidgetClasses.h"

#include "game/ui/widgets/PanelHeader.h"
#include "game/ui/widgets/TypewriterText.h"

namespace Game
{
    void RegisterWidgetClasses(mrt::Assembly& assembly)
    {
        RegisterPanelHeaderClasses(assembly);
        RegisterTypewriterClasses(assembly);
    }
}
