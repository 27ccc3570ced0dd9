#include "managed/ui/Controls/Selectable.h"

namespace VezozEngine::UI
{
    // Until the image class lands the target is never an image.
    void Selectable::DoSpriteSwap(const mrt::Ref<Sprite>&) {}
}
