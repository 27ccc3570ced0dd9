/*
 * Gives sprite views a default of no frame rates, so callers must expect null, and exposes a
 * clip's stored fields to reflection by name.
 */
#include "game/foundation/office/SpriteViews.h"

#include "game/foundation/office/SpriteAnimationAsset.h"

namespace Game
{
    mrt::Ref<ClipFrameRates> ISpriteView::GetFrameRates() { return nullptr; }

    void SpriteViewClip::Bind(mrt::ClassBuilder<SpriteViewClip>& c)
    {
        c.Field("name", &SpriteViewClip::name);
        c.Field("kindName", &SpriteViewClip::kindName);
        c.Field("frames", &SpriteViewClip::frames);
        c.Field("nextClipName", &SpriteViewClip::nextClipName);
    }
}
