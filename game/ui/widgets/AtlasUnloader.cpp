/*
 * Walks two lists of atlases and hands the live ones to a resource source, which is created on the
 * first call if none was set before.
 */
#include "game/ui/widgets/AtlasUnloader.h"

#include "game/foundation/ui/LiveObjects.h"
#include "game/rules/ResourceAssetLoader.h"
#include "managed/engine/Graphics/Sprite.h"

namespace Game
{
    void AtlasUnloader::UnloadLargeAtlases()
    {
        if (!resources)
            resources = mrt::New<EngineResourceSource>();
        // The shared atlases go first, then those of the language; either list may be null and is
        // then skipped.
        for (const mrt::Ref<Atlases>& list : {largeAtlases, largeLanguageAtlases})
        {
            if (!list)
                continue;
            // An entry that is not live is passed over but keeps its place, so it is tested again
            // on the next call.
            for (const mrt::Ref<VezozEngine::U2D::SpriteAtlas>& atlas : *list)
                if (IsLive(atlas))
                    resources->UnloadAsset(atlas);
        }
    }

    void AtlasUnloader::Bind(mrt::ClassBuilder<AtlasUnloader>& c)
    {
        c.Field("largeAtlases", &AtlasUnloader::largeAtlases);
        c.Field("largeLanguageAtlases", &AtlasUnloader::largeLanguageAtlases);
        c.Method("UnloadLargeAtlases", &AtlasUnloader::UnloadLargeAtlases);
    }

    void RegisterAtlasUnloaderClasses(mrt::Assembly& a) { a.Register<AtlasUnloader>("Game", "AtlasUnloader"); }
}
