#pragma once

// Icon sprites by name for the dialogs and the command buttons: the
// registry's own table first, then the game's sprite lookup (its two default
// sprites, then by file name). An unknown name is logged and answers none.

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "managed/common-framework/Core/CommonBehaviour.h"
#include "managed/common-framework/Core/Logger.h"

namespace VezozEngine
{
    class Sprite;
}

namespace Game
{
    class ISpriteLookup;

    class IconRegistry final : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(IconRegistry, TallowinCommonCore::CommonBehaviour)
    public:
        static constexpr const char* kUnknownIconError = "IconRegistry: no icon named ";

        IconRegistry();

        // The table, set in the scene: names and sprites pair by position.
        mrt::Ref<mrt::List<mrt::Ref<mrt::String>>> iconNames;
        mrt::Ref<mrt::List<mrt::Ref<VezozEngine::Sprite>>> iconSprites;
        // The game's sprites; found through the UI controller when unset.
        mrt::Ref<ISpriteLookup> assets;
        // The UI controller's sprites (none before the game's director has one).
        static mrt::Ref<ISpriteLookup> GameAssets();

        // None for a null or empty name.
        mrt::Ref<VezozEngine::Sprite> GetSprite(const mrt::Ref<mrt::String>& name);

        static void Bind(mrt::ClassBuilder<IconRegistry>& c);

    private:
        mrt::Ref<ISpriteLookup> Assets();
        mrt::Ref<TallowinCommonCore::Logger> logger;
    };
}
