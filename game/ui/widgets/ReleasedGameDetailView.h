#pragma once

// One released game in the released-games list: its name, platforms, genre
// and topic icons, its money figures in seven labelled rows made from one
// row template, the review score split into its whole and fraction, and a
// bar of up to ten stars.

#include <cstdint>

#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/model/DirectorSeams.h"
#include "game/model/company/GameProject.h"
#include "game/foundation/ui/DisplayWidgets.h"
#include "game/foundation/ui/SelectableListItem.h"
#include "game/rules/PlatformCatalog.h"
#include "game/ui/GameUiController.h"
#include "game/ui/widgets/SmallWidgets.h"
#include "game/ui/widgets/TextWidgets.h"
#include "managed/common-framework/Core/CommonBehaviour.h"
#include "managed/engine/Math/Color.h"

namespace VezozEngine::TextMesh
{
    class MTX_TextBase;
}
namespace VezozEngine::UI
{
    class Image;
}

namespace Game
{
    // The seven rows, in their order.
    struct DetailRowKind
    {
        enum : int32_t
        {
            Figure,
            Cost,
            Revenue,
            Profit,
            ReleaseDate,
            Units,
            Count,
            kCount
        };
    };

    class ReleasedGameDetailView : public SelectableListItem<GameProject>
    {
        MRT_CLASS(ReleasedGameDetailView, SelectableListItem<GameProject>)
    public:
        using Rows = mrt::Dictionary<int32_t, mrt::Ref<KindRow>>;

        ReleasedGameDetailView();

        // The root's when not set.
        mrt::Ref<IGameSession> director;
        mrt::Ref<ISpriteLookup> sprites;
        mrt::Ref<PlatformCatalog> catalog;
        VezozEngine::Color lossColor{1, 0, 0, 1};
        VezozEngine::Color normalColor{0, 0, 0, 1};
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> nameText;
        mrt::Ref<VezozEngine::UI::Image> platformIcon;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> platformsText;
        mrt::Ref<VezozEngine::UI::Image> genreIcon;
        mrt::Ref<VezozEngine::UI::Image> secondGenreIcon;
        mrt::Ref<VezozEngine::GameObject> secondGenreObject;
        mrt::Ref<VezozEngine::UI::Image> topicIcon;
        // Shown once the company can aim its games at an audience: the game's audience in its colour.
        mrt::Ref<TagBadge> badge;
        mrt::Ref<StarBar> stars;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> scoreText;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> fractionText;
        mrt::Ref<VezozEngine::Transform> rowsContainer;
        mrt::Ref<Rows> rows;

        // The mean of the reviews' scores (0 without a review); the row is
        // not selected, and its button takes taps exactly when the
        // director's options say so.
        void SetModel(const mrt::Ref<GameProject>& project);
        void Show(const mrt::Ref<GameProject>& project, double score);
        void BuildRows();
        static mrt::Ref<mrt::String> RowKey(int32_t kind);
        // An audience's colour: white, yellow, red for the young, everyone
        // and mature; white, with a warning, for any other text.
        static VezozEngine::Color GetEnumColor(const mrt::Ref<mrt::String>& audience);
        mrt::Ref<KindRow> Row(int32_t kind) const;

        static void Bind(mrt::ClassBuilder<ReleasedGameDetailView>& c);

    protected:
        void OnBind(const mrt::Ref<GameProject>& project, const mrt::Ref<mrt::Object>&) override { SetModel(project); }

    private:
        void SetRow(int32_t kind, const mrt::Ref<mrt::String>& text);
    };

    void RegisterReleasedGameDetailViewClasses(mrt::Assembly& assembly);
}
