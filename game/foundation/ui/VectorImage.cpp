/*
 * Stores the sprite and passes it to the image on the same object.
 */
#include "game/foundation/ui/VectorImage.h"

#include "managed/ui/Core/Image.h"

namespace Game
{
    void VectorImage::set_sprite(const mrt::Ref<VezozEngine::Sprite>& value)
    {
        // Stored first, so get_sprite answers even when there is no image.
        sprite = value;
        if (mrt::Ref<VezozEngine::UI::Image> image = get_gameObject()->GetComponent<VezozEngine::UI::Image>())
            image->set_sprite(value);
    }

    void VectorImage::Bind(mrt::ClassBuilder<VectorImage>& c) { c.Field("sprite", &VectorImage::sprite); }
}
