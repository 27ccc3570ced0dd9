/*
 * Registers the office view classes under their "Game" names and describes the fields of a sprite
 * clip to the runtime's reflection. It also holds the one sprite view default that is not written
 * inline in the header.
 */
#include "game/services/OfficeViews.h"

#include "game/foundation/office/SpriteAnimationAsset.h"

namespace Game
{
    // The header only forward-declares ClipFrameRates, so this null default is defined here, past
    // the include of the asset header.
    mrt::Ref<ClipFrameRates> ISpriteView::GetFrameRates() { return nullptr; }

    void SpriteViewClip::Bind(mrt::ClassBuilder<SpriteViewClip>& c)
    {
        c.Field("name", &SpriteViewClip::name);
        c.Field("kindName", &SpriteViewClip::kindName);
        c.Field("frames", &SpriteViewClip::frames);
        c.Field("nextClipName", &SpriteViewClip::nextClipName);
    }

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
