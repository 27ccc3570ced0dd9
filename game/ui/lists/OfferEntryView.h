#pragma once

// One row of the offer lists: an offer in its detailed form (a project for a
// client, with the topic the company must know and the platform it must
// own) or its simple one. A missing platform can be bought from the row;
// while a requirement is missing the row refuses a pick with its feedback.

#include "Platform/ManagedRuntime/Reflection.h"
#include "game/foundation/ui/SelectableListItem.h"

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
namespace TallowinCommonCore
{
    class Logger;
}

namespace Game
{
    class AppRoot;
    class Company;
    class GameDataRegistry;
    class IGameSession;
    class IPlatformPurchase;
    class ISpriteLookup;
    class Offer;
    class Platform;
    class PlatformCatalog;
    class WeeklyProcessor;

    // What a client's game asks of the company before the job list's row
    // lets it be picked: the topic known and the platform owned. One rule for
    // the row and for every player that takes a client's game.
    struct ClientGameNeeds
    {
        bool topicKnown = true;
        // The catalogue's platform the game is for; none for any platform,
        // and for one the catalogue does not hold, which asks nothing.
        mrt::Ref<Platform> platform;
        bool platformOwned = true;
        // A platform not owned is bought from the row first; the row sells
        // it only while the cash pays its licence.
        bool platformAffordable = true;

        bool CanPick() const { return topicKnown && platformOwned; }
        static ClientGameNeeds Of(const Company& company, PlatformCatalog* catalog, const mrt::Ref<mrt::String>& topicId,
                                  const mrt::Ref<mrt::String>& platformId);
    };

    class OfferEntryView : public SelectableListItem<Offer>
    {
        MRT_CLASS(OfferEntryView, SelectableListItem<Offer>)
    public:
        static constexpr float kMissingColour[4] = {1.0f, 0.0f, 0.0f, 1.0f};
        static constexpr float kMetColour[4] = {0.0f, 0.0f, 0.0f, 1.0f};

        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> nameText;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> descriptionText;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> amountAText;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> amountBText;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> figure1Text;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> figure2Text;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> countText;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> topicLineText;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> detailsText;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> percentText;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> platformLineText;
        mrt::Ref<VezozEngine::GameObject> platformBlock;
        mrt::Ref<VezozEngine::UI::Image> platformIcon;
        mrt::Ref<ButtonWidget> buyButton;
        // Services.
        mrt::Ref<TallowinCommonCore::Logger> logger;
        mrt::Ref<ISpriteLookup> assets;
        mrt::Ref<IGameSession> director;
        mrt::Ref<IPlatformPurchase> purchase;
        mrt::Ref<GameDataRegistry> gameData;
        mrt::Ref<WeeklyProcessor> weekly;
        mrt::Ref<PlatformCatalog> catalog;
        // The root whose panels show the cash hint; the running root when unset.
        mrt::Ref<AppRoot> appRoot;

        bool topicOk = true;
        bool platformOwned = true;
        bool platformAffordable = true;

        void SetModel(const mrt::Ref<Offer>& offer);
        void RefreshBuyButton();
        void ShowSimple();
        void ShowDetailed();
        void ShowPlatformLine(const mrt::Ref<Platform>& platform, bool owned);
        void OnBuy(const mrt::Ref<Platform>& platform);
        void OnPlatformBought(bool bought);
        bool CanSelect() override;
        void ShakeTopicLine();
        void ShakePlatformLine();
        mrt::Ref<mrt::String> DebugName();
        // The running game's services for the ones the row was not given.
        void TakeRunningGame();

        static void Bind(mrt::ClassBuilder<OfferEntryView>& c);

    protected:
        void OnBind(const mrt::Ref<Offer>& offer, const mrt::Ref<mrt::Object>&) override { SetModel(offer); }

    private:
        mrt::Ref<Platform> shownPlatform;
    };

    // The two prefab variants of the row; they look different and behave alike.
    class OfferEntryViewVariant1 final : public OfferEntryView
    {
        MRT_CLASS(OfferEntryViewVariant1, OfferEntryView)
    public:
        static void Bind(mrt::ClassBuilder<OfferEntryViewVariant1>&) {}
    };

    class OfferEntryViewVariant2 final : public OfferEntryView
    {
        MRT_CLASS(OfferEntryViewVariant2, OfferEntryView)
    public:
        static void Bind(mrt::ClassBuilder<OfferEntryViewVariant2>&) {}
    };

    void RegisterOfferEntryViewClasses(mrt::Assembly& assembly);
}
