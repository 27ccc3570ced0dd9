#pragma once

// A vector icon as the widgets see it: the builder rasterises vector art
// into the atlas, so the image keeps the sprite it is given and its enabled
// flag, and shows the sprite through the image on the same object when
// there is one.

#include "Platform/ManagedRuntime/Reflection.h"
#include "managed/engine/Graphics/Sprite.h"
#include "managed/engine/Scripting/MonoBehaviour.h"

namespace Game
{
    class VectorImage : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(VectorImage, VezozEngine::MonoBehaviour)
    public:
        mrt::Ref<VezozEngine::Sprite> get_sprite() const { return sprite; }
        void set_sprite(const mrt::Ref<VezozEngine::Sprite>& value);

        static void Bind(mrt::ClassBuilder<VectorImage>& c);

    private:
        mrt::Ref<VezozEngine::Sprite> sprite;
    };
}
