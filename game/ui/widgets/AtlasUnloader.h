#pragma once

// Lets go of the large sprite atlases: the shared art and the art drawn
// for one language. Both are loaded again on their next use, so a change
// of language (or the debug panel) frees them and the next screen picks up
// the art of the language then current.

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "managed/common-framework/Core/CommonBehaviour.h"

namespace VezozEngine::U2D
{
    class SpriteAtlas;
}

namespace Game
{
    class IResourceSource;

    class AtlasUnloader final : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(AtlasUnloader, TallowinCommonCore::CommonBehaviour)
    public:
        using Atlases = mrt::List<mrt::Ref<VezozEngine::U2D::SpriteAtlas>>;

        mrt::Ref<Atlases> largeAtlases;
        mrt::Ref<Atlases> largeLanguageAtlases;
        // The engine's resources unless a test hands its own.
        mrt::Ref<IResourceSource> resources;

        // Every live atlas of both lists, in list order; the lists keep
        // their entries, so a later call unloads what was loaded again.
        void UnloadLargeAtlases();

        static void Bind(mrt::ClassBuilder<AtlasUnloader>& c);
    };

    void RegisterAtlasUnloaderClasses(mrt::Assembly& assembly);
}
