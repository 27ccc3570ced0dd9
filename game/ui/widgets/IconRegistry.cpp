/*
 * Finds an icon sprite by name, trying the registry's own paired lists before a sprite lookup.
 * GetSprite walks the lists, then asks Assets, which prefers the lookup set on the registry and
 * otherwise takes the one of the running UI controller. A name that neither source can answer is
 * logged and gives null, so callers must handle a missing sprite.
 */
#include "game/ui/widgets/IconRegistry.h"

#include "game/ui/GameUiController.h"
#include "game/ui/lists/RunningGame.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/Graphics/Sprite.h"

namespace Game
{
    IconRegistry::IconRegistry()
    {
        logger = TallowinCommonCore::Logger::For<IconRegistry>();
        iconNames = mrt::New<mrt::List<mrt::Ref<mrt::String>>>();
        iconSprites = mrt::New<mrt::List<mrt::Ref<VezozEngine::Sprite>>>();
    }

    mrt::Ref<ISpriteLookup> IconRegistry::Assets() { return assets ? assets : GameAssets(); }

    mrt::Ref<ISpriteLookup> IconRegistry::GameAssets()
    {
        // Asked anew on each call and not kept, so a UI controller that appears or changes later
        // is picked up.
        if (const mrt::Ref<GameUiController> ui = RunningGame::Ui())
            return ui->Assets;
        return nullptr;
    }

    mrt::Ref<VezozEngine::Sprite> IconRegistry::GetSprite(const mrt::Ref<mrt::String>& name)
    {
        if (mrt::String::IsNullOrEmpty(name))
            return nullptr;
        // The loop ends with the shorter list: with three names and two sprites, the third name is
        // never matched here. A name whose sprite is null is passed over, so a later duplicate or
        // the lookup below can still answer.
        if (iconNames && iconSprites)
            for (int32_t i = 0; i < iconNames->Count() && i < iconSprites->Count(); ++i)
                if (mrt::String::Equals((*iconNames)[i], name) && (*iconSprites)[i])
                    return (*iconSprites)[i];
        if (const mrt::Ref<ISpriteLookup> lookup = Assets())
            if (auto sprite = mrt::As<VezozEngine::Sprite>(lookup->FindDefaultOrByFileName(name)))
                return sprite;
        if (logger)
            logger->Error(mrt::Str(kUnknownIconError) + name);
        return nullptr;
    }

    void IconRegistry::Bind(mrt::ClassBuilder<IconRegistry>& c)
    {
        c.Field("iconNames", &IconRegistry::iconNames);
        c.Field("iconSprites", &IconRegistry::iconSprites);
        c.Method("GetSprite", &IconRegistry::GetSprite, {"name"});
    }
}
