/*
 * Passes a sprite to the UI image and switches that image on or off with it, so one SetSprite call
 * settles both.
 */
#include "game/ui/widgets/IconWidget.h"

#include "game/foundation/ui/WidgetParts.h"
#include "managed/engine/Graphics/Sprite.h"
#include "managed/ui/Core/Image.h"

namespace Game
{
    void IconWidget::SetSprite(const mrt::Ref<VezozEngine::Sprite>& sprite)
    {
        VezozEngine::UI::Image& target = WidgetParts::Required(image);
        target.set_sprite(sprite);
        // Follows the new sprite on each call: null disables the image, and the next real sprite
        // enables it again.
        target.set_enabled(bool(sprite));
    }

    void IconWidget::Bind(mrt::ClassBuilder<IconWidget>& c)
    {
        c.Field("image", &IconWidget::image);
        c.Method("SetSprite", &IconWidget::SetSprite, {"sprite"});
    }

    void RegisterIconWidgetClasses(mrt::Assembly& a) { a.Register<IconWidget>("Game", "IconWidget"); }
}
