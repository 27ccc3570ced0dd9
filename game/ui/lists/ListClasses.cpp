#include "game/ui/lists/ListClasses.h"

#include "game/ui/lists/GenreViews.h"
#include "game/ui/lists/InteractionWidgets.h"

namespace Game
{
    void RegisterListClasses(mrt::Assembly& assembly)
    {
        RegisterGenreViewClasses(assembly);
        RegisterInteractionWidgetClasses(assembly);
    }
}
