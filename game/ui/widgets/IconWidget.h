#pragma once

// A small icon: one UI image whose sprite the rows set. The image shows
// exactly while it has a sprite, so a missing icon leaves a gap, not a
// white square.

#include "Platform/ManagedRuntime/Reflection.h"
#include "managed/common-framework/Core/CommonBehaviour.h"

namespace VezozEngine
{
    class Sprite;
}
namespace VezozEngine::UI
{
    class Image;
}

namespace Game
{
    class IconWidget final : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(IconWidget, TallowinCommonCore::CommonBehaviour)
    public:
        mrt::Ref<VezozEngine::UI::Image> image;

        void SetSprite(const mrt::Ref<VezozEngine::Sprite>& sprite);

        static void Bind(mrt::ClassBuilder<IconWidget>& c);
    };

    void RegisterIconWidgetClasses(mrt::Assembly& assembly);
}
