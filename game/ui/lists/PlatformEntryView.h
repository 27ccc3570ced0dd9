#pragma once

// One row of the platform selection list: icon, name, units, market share
// and price, a buy button while the company can buy the platform, and with
// fit hints on how well it suits the audiences and genres. A platform the
// company cannot pay for is refused with the cash hint.

#include "Platform/ManagedRuntime/Array.h"
#include "Platform/ManagedRuntime/Function.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/foundation/ui/SelectableListItem.h"
#include "managed/common-framework/Core/CommonBehaviour.h"

namespace VezozEngine
{
    class GameObject;
}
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
    class AppRoot;
    class BlurController;
    class GameUiController;
    class GenreGradeList;
    class IGameSession;
    class IReleaseRules;
    class ISpriteLookup;
    class KnowledgeService;
    class Platform;
    class PlatformCatalog;

    // Asks the player to confirm a platform purchase; the answer comes later.
    class IPlatformPurchase : public mrt::Object
    {
        MRT_CLASS(IPlatformPurchase, mrt::Object)
    public:
        virtual void Ask(const mrt::Ref<mrt::String>& platformName, mrt::Function<void(bool)> answer) = 0;
    };

    // The purchase through the screens' two-answer dialog.
    class DialogPlatformPurchase final : public IPlatformPurchase
    {
        MRT_CLASS(DialogPlatformPurchase, IPlatformPurchase)
    public:
        mrt::Ref<GameUiController> ui;
        void Ask(const mrt::Ref<mrt::String>& platformName, mrt::Function<void(bool)> answer) override;
        // The dialog of the running game's screens, none without a running game.
        static mrt::Ref<IPlatformPurchase> OfRunningGame();
    };

    // Three grade texts, or hidden when there are none.
    class GradeIndicator final : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(GradeIndicator, TallowinCommonCore::CommonBehaviour)
    public:
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> first;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> second;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> third;

        void Show(const mrt::Ref<mrt::Array<mrt::Ref<mrt::String>>>& grades);
        void Hide();

        static void Bind(mrt::ClassBuilder<GradeIndicator>& c);
    };

    class PlatformEntryView final : public SelectableListItem<Platform>
    {
        MRT_CLASS(PlatformEntryView, SelectableListItem<Platform>)
    public:
        static constexpr float kShortPrice[4] = {1.0f, 0.0f, 0.0f, 1.0f};
        static constexpr float kPayablePrice[4] = {0.0f, 0.0f, 0.0f, 1.0f};

        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> nameText;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> label1Text;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> figureText;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> label2Text;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> shareText;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> label3Text;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> priceText;
        mrt::Ref<VezozEngine::UI::Image> icon;
        mrt::Ref<GradeIndicator> fitIndicator;
        mrt::Ref<GenreGradeList> genreChips;
        mrt::Ref<VezozEngine::GameObject> priceBlock;
        mrt::Ref<ButtonWidget> buyButton;
        // Services.
        mrt::Ref<PlatformCatalog> catalog;
        mrt::Ref<ISpriteLookup> assets;
        mrt::Ref<KnowledgeService> fitHints;
        mrt::Ref<IReleaseRules> genresSource;
        mrt::Ref<IGameSession> director;
        mrt::Ref<IPlatformPurchase> purchase;
        mrt::Ref<BlurController> blur;
        // The root whose panels show the cash hint; the running root when unset.
        mrt::Ref<AppRoot> appRoot;

        void Clear();
        void SetModel(const mrt::Ref<Platform>& platform, const mrt::Ref<mrt::Object>& selection);
        void Buy(const mrt::Ref<Platform>& platform);
        // A copy of the prefab takes the running game's director, catalogue,
        // fit hints and purchase dialog for those it was not given.
        void TakeRunningGame();
        void OnPurchaseAnswered(bool bought);
        bool CanSelect() override;
        mrt::Ref<mrt::String> GetName();

        static void Bind(mrt::ClassBuilder<PlatformEntryView>& c);

    protected:
        void OnBind(const mrt::Ref<Platform>& platform, const mrt::Ref<mrt::Object>& selection) override { SetModel(platform, selection); }
    };

    // Flashes the cash display of the root's status panel (the running root when null).
    void SignalCashHint(const mrt::Ref<AppRoot>& root);

    void RegisterPlatformEntryViewClasses(mrt::Assembly& assembly);
}
