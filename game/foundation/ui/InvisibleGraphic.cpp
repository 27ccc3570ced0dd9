/*
 * Empties the mesh whenever it is populated, which leaves nothing to draw, and registers the
 * class.
 */
#include "game/foundation/ui/InvisibleGraphic.h"

#include "managed/ui/Core/VertexHelper.h"

namespace Game
{
    void InvisibleGraphic::OnPopulateMesh(VezozEngine::UI::VertexHelper& vh) { vh.Clear(); }

    void RegisterInvisibleGraphicClasses(mrt::Assembly& a) { a.Register<InvisibleGraphic>("Game", "InvisibleGraphic"); }
}
