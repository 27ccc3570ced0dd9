/*
 * Registers the office's sprite view types and the interfaces around the staff views with the
 * managed runtime, each under its own name in the Game namespace, so that the runtime knows them
 * by those names.
 */
#include "game/model/staff/OfficeSeams.h"

#include "game/foundation/office/SpriteViews.h"

namespace Game
{
    void RegisterOfficeViewClasses(mrt::Assembly& a)
    {
        a.Register<SpriteViewClip>("Game", "SpriteViewClip");
        a.Register<ISpriteView>("Game", "ISpriteView");
        a.Register<ISpriteViewFactory>("Game", "ISpriteViewFactory");
        a.Register<ISymbolBubbleWidget>("Game", "ISymbolBubbleWidget");
        a.Register<ISymbolBubbleFactory>("Game", "ISymbolBubbleFactory");
        a.Register<IPointsDisplay>("Game", "IPointsDisplay");
        a.Register<IOfficeLayout>("Game", "IOfficeLayout");
        a.Register<IOfficeSound>("Game", "IOfficeSound");
        a.Register<ILabOffice>("Game", "ILabOffice");
    }
}
