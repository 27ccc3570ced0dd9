#include "game/ui/lists/ListClasses.h"

#include "game/ui/lists/GenreViews.h"

namespace Game
{
    void RegisterListClasses(mrt::Assembly& assembly)
    {
        RegisterGenreViewClasses(assembly);
    }
}
