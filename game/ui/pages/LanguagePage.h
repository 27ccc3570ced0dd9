#pragma once

// The language page: the languages the player may choose, each under its
// own name. A tap switches the interface language, stores its code, goes
// back to the settings page and lets go of the large atlases, whose art may
// depend on the language. Languages the root does not support are taken out
// of the shared list once, so no other reader offers them either.

#include "Platform/ManagedRuntime/Reflection.h"
#include "game/foundation/core/GameConfig.h"
#include "game/foundation/ui/ItemListBuilder.h"
#include "game/foundation/ui/SelectableListItem.h"
#include "game/flow/AppRoot.h"
#include "game/ui/pages/PageBase.h"

namespace VezozEngine::TextMesh
{
    class MTX_TextBase;
}

namespace Game
{
    class AtlasUnloader;
    class IGameSession;

    // One row of the language list.
    class LanguageEntryView final : public SelectableListItem<LanguageEntry>
    {
        MRT_CLASS(LanguageEntryView, SelectableListItem<LanguageEntry>)
    public:
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> nameText;
        static void Bind(mrt::ClassBuilder<LanguageEntryView>& c);

    protected:
        void OnBind(const mrt::Ref<LanguageEntry>& entry, const mrt::Ref<mrt::Object>&) override;
    };

    class LanguagePage final : public PageBase
    {
        MRT_CLASS(LanguagePage, PageBase)
    public:
        using Filler = ItemListBuilder<LanguageEntryView, LanguageEntry>;

        LanguagePage();

        mrt::Ref<Filler> transitionRunner;
        // Unset, each is the running root's (and its game).
        mrt::Ref<IGameSession> gameDirector;
        mrt::Ref<AppRoot> appRoot;
        mrt::Ref<GameConfig> config;
        mrt::Ref<AtlasUnloader> atlasLoader;
        mrt::Ref<VezozEngine::Transform> container;
        mrt::Ref<PageBase> returnPage;
        mrt::Ref<LanguageEntryView> entryPrefab;
        float fillInterval = 0.1f;

        mrt::Ref<mrt::String> get_PageId() override;
        void OnPageInit() override;
        void OnPageShow() override;
        void OnLanguageClicked(const mrt::Ref<LanguageEntryView>& entry);
        // Takes every language the root does not support out of the list.
        static void RemoveUnsupported(mrt::List<mrt::Ref<LanguageEntry>>& languages, const mrt::Ref<mrt::List<int32_t>>& supported);

        static void Bind(mrt::ClassBuilder<LanguagePage>& c);

    private:
        mrt::Ref<GameConfig> Config() const;
    };
}
