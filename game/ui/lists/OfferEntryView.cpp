/*
 * Fills one row of an offer list and decides whether a click may pick the offer or buy the
 * platform it needs. SetModel fetches the services, resets what an earlier offer left, has
 * RefreshBuyButton work out the platform flags, then hands over to ShowDetailed for project offers
 * or ShowSimple for the rest. OnBuy and CanSelect judge by those flags and topicOk, not by asking
 * the company again. A confirmed purchase comes back through OnPlatformBought, which redraws the
 * row and then clicks it.
 */
#include "game/ui/lists/OfferEntryView.h"

#include "game/foundation/core/GameConfig.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/core/TextFormat.h"
#include "game/foundation/core/TimedRoutines.h"
#include "game/foundation/ui/WidgetParts.h"
#include "game/model/DirectorSeams.h"
#include "game/model/company/Company.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/data/SmallModelRecords.h"
#include "game/model/data/Topic.h"
#include "game/flow/AppRoot.h"
#include "game/rules/PlatformCatalog.h"
#include "game/rules/WeeklyProcessor.h"
#include "game/ui/GameUiController.h"
#include "game/ui/lists/ListTexts.h"
#include "game/ui/lists/PlatformEntryView.h"
#include "game/ui/lists/RunningGame.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/Graphics/Sprite.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"
#include "managed/ui/Core/Image.h"

namespace Game
{
    namespace VE = VezozEngine;
    using VE::TextMesh::RtlTextSetter;
    using WidgetParts::Required;

    namespace
    {
        mrt::Ref<mrt::String> Loca(const char* key) { return StaticHelpers::LocaGet(mrt::Str(key)); }

        mrt::Ref<mrt::String> Fill(const char* key, const mrt::Ref<mrt::String>& argument)
        {
            return StaticHelpers::FormatArgs(Loca(key), {argument});
        }

        // Each text only when the prefab has it.
        void SetText(const mrt::Ref<VE::TextMesh::MTX_TextBase>& text, const mrt::Ref<mrt::String>& value)
        {
            if (text)
                RtlTextSetter::SetCanvasText(text, value);
        }

        void SetColour(const mrt::Ref<VE::TextMesh::MTX_TextBase>& text, const float* c)
        {
            if (text)
                text->set_color(VE::Color(c[0], c[1], c[2], c[3]));
        }

        // The figures are written on the text itself, rounded halves to even.
        void SetFigure(const mrt::Ref<VE::TextMesh::MTX_TextBase>& text, double value)
        {
            if (text)
                text->set_Text(mrt::Str(std::to_string(StaticHelpers::RoundToInt(value))));
        }

        // Compares by object identity, not by id. A null list contains nothing. Callers rule out a
        // null platform first, since it would match an empty entry.
        bool Contains(const mrt::Ref<mrt::List<mrt::Ref<Platform>>>& platforms, const Platform* platform)
        {
            if (platforms)
                for (const mrt::Ref<Platform>& p : *platforms)
                    if (p.Get() == platform)
                        return true;
            return false;
        }

        mrt::Ref<Platform> FindById(const mrt::Ref<mrt::List<mrt::Ref<Platform>>>& platforms, const mrt::Ref<mrt::String>& id)
        {
            if (platforms)
                for (const mrt::Ref<Platform>& p : *platforms)
                    if (p && mrt::String::Equals(p->id, id))
                        return p;
            return nullptr;
        }
    }

    // Starts from defaults that ask nothing and returns as soon as there is no platform to check.
    // An empty topic id counts as known. The catalogue is demanded only once a platform id is
    // given.
    ClientGameNeeds ClientGameNeeds::Of(const Company& company, PlatformCatalog* catalog, const mrt::Ref<mrt::String>& topicId,
                                        const mrt::Ref<mrt::String>& platformId)
    {
        ClientGameNeeds needs;
        needs.topicKnown = mrt::String::IsNullOrEmpty(topicId) || company.HasKnownItem(topicId);
        if (mrt::String::IsNullOrEmpty(platformId))
            return needs;
        if (!catalog)
            mrt::ThrowNullReference();
        needs.platform = FindById(catalog->GetAllPlatforms(), platformId);
        if (!needs.platform)
            return needs;
        needs.platformOwned = Contains(company.ownPlatforms, needs.platform.Get());
        // Cash equal to the price is enough: with 5000 in cash, a price of 5000 is affordable and
        // 5001 is not.
        needs.platformAffordable = company.cash >= static_cast<double>(needs.platform->Price);
        return needs;
    }

    void OfferEntryView::TakeRunningGame()
    {
        RunningGame::Fill(director, RunningGame::Director());
        RunningGame::Fill(weekly, RunningGame::Rules());
        RunningGame::Fill(catalog, RunningGame::Platforms());
        RunningGame::Fill(assets, RunningGame::Sprites());
        // The topics hang on weekly, so this has to follow the Fill of weekly above.
        if (weekly)
            RunningGame::Fill(gameData, weekly->Topics);
        if (!purchase)
            purchase = DialogPlatformPurchase::OfRunningGame();
    }

    // A row may be bound again with another offer, so the conditional texts and flags go back to a
    // neutral state first. Services and data must be in place before RefreshBuyButton reads them,
    // and the flags must be reset before RefreshBuyButton and ShowDetailed change them.
    void OfferEntryView::SetModel(const mrt::Ref<Offer>& offer)
    {
        TakeRunningGame();
        set_Data(offer);
        SetSelected(false);
        topicOk = platformOwned = platformAffordable = true;
        shownPlatform = nullptr;
        const mrt::Ref<mrt::String> zero = mrt::Str("0");
        SetText(figure1Text, zero);
        SetText(figure2Text, zero);
        for (const auto* text : {&countText, &topicLineText, &detailsText, &percentText, &platformLineText})
            SetText(*text, mrt::String::Empty());
        SetColour(platformLineText, kMetColour);
        // With presentation suppressed the button is left alone, and platformOwned and
        // platformAffordable keep the true set above.
        if (!AppRoot::IsPresentationSuppressed())
            RefreshBuyButton();
        if (mrt::String::Equals(Required(offer).kind, Offer::KindName(OfferKind::Project)))
            ShowDetailed();
        else
            ShowSimple();
    }

    // Works out platformOwned and platformAffordable along with the button, and runs again after a
    // purchase. The platform is looked up among those available to the company, while ShowDetailed
    // goes by the whole catalogue. When the id is not found here, both flags stay as they were and
    // the button is hidden.
    void OfferEntryView::RefreshBuyButton()
    {
        if (!buyButton)
            return;
        const Offer& offer = Required(get_Data());
        Company& company = Required(Required(director).GetCompany());
        const mrt::Ref<Platform> platform = FindById(company.availablePlatforms, offer.platformId);
        bool shown = false;
        if (platform)
        {
            platformOwned = Contains(company.ownPlatforms, platform.Get());
            platformAffordable = company.cash >= static_cast<double>(platform->Price);
            // The row holds the button and the button holds the handler, so a strong reference
            // back to the row would close a cycle. With the weak one, a click after the row is
            // gone does nothing.
            const mrt::WeakRef<OfferEntryView> self(mrt::Ref<OfferEntryView>(this));
            buyButton->BindClick(ButtonWidget::Handler::FromCallable([self, platform]() {
                if (const mrt::Ref<OfferEntryView> row = self.Lock())
                    row->OnBuy(platform);
            }));
            // With a price of 1000, cash of 999 hides the button and 1000 shows it. An unknown
            // topic does not hide it; OnBuy tests that on the click.
            shown = !platformOwned && platformAffordable;
        }
        else
        {
            buyButton->BindClick(ButtonWidget::Handler::FromCallable([] {}));
        }
        SetActiveIfChanged(buyButton, shown);
    }

    // A count or figure of zero writes nothing and leaves what SetModel put there: an empty count
    // line, and the text 0 for a figure. The topic, details, percent and platform lines stay empty
    // for a simple offer.
    void OfferEntryView::ShowSimple()
    {
        const Offer& offer = Required(get_Data());
        SetText(nameText, StaticHelpers::LocaGetWithNote(offer.nameKey, mrt::Str(StaticHelpers::kDefaultNote)));
        SetText(descriptionText, StaticHelpers::LocaGet(offer.descriptionKey));
        if (offer.amountA != 0)
            SetText(amountAText, Fill(ListTexts::kOfferAmountAKey, TextFormat::ShortNumber(offer.amountA)));
        if (offer.amountB != 0)
            SetText(amountBText, Fill(ListTexts::kOfferAmountBKey, TextFormat::ShortNumber(offer.amountB)));
        if (offer.figure1 != 0)
            SetFigure(figure1Text, offer.figure1);
        if (offer.figure2 != 0)
            SetFigure(figure2Text, offer.figure2);
        if (offer.count != 0)
            SetText(countText, Fill(ListTexts::kOfferCountKey, mrt::Str(std::to_string(offer.count))));
        // A simple offer fixes no game size larger than the smallest.
        if (mrt::String::Equals(offer.projectEnumText, mrt::Str(WeeklyProcessor::kSize2)))
            TallowinCommonCore::Logger::For<OfferEntryView>()->Error(mrt::Str(ListTexts::kOfferMediumSizeError));
        else if (mrt::String::Equals(offer.projectEnumText, mrt::Str(WeeklyProcessor::kSize3)))
            TallowinCommonCore::Logger::For<OfferEntryView>()->Error(mrt::Str(ListTexts::kOfferLargeSizeError));
    }

    // Besides writing texts this changes the offer: an unknown topic or a platform not owned
    // raises requirementsMissing, and the latter also sets purchaseCallback. The platform part has
    // several early returns, so anything every project must show belongs before it.
    void OfferEntryView::ShowDetailed()
    {
        const mrt::Ref<Offer> model = get_Data();
        Offer& offer = Required(model);
        Company& company = Required(Required(director).GetCompany());
        SetText(nameText, StaticHelpers::LocaGetWithNote(offer.nameKey, mrt::Str(StaticHelpers::kDefaultNote)));
        const ClientGameNeeds needs = ClientGameNeeds::Of(company, catalog.Get(), offer.topicId, offer.platformId);
        if (!mrt::String::IsNullOrEmpty(offer.topicId))
        {
            mrt::Ref<Topic> topic;
            if (gameData && gameData->topics)
                for (const mrt::Ref<Topic>& t : *gameData->topics)
                    if (t && mrt::String::Equals(t->id, offer.topicId))
                    {
                        topic = t;
                        break;
                    }
            if (!needs.topicKnown)
            {
                // A topic the game data lacks has no name to show.
                SetText(topicLineText, Fill(ListTexts::kOfferTopicLineKey, topic ? topic->get_DisplayName() : mrt::String::Empty()));
                offer.requirementsMissing = true;
                topicOk = false;
            }
        }
        SetText(descriptionText, StaticHelpers::LocaGet(offer.descriptionKey));

        // The threshold in its own text form: a minimum score of 6 reads "6", not "6.00".
        mrt::Ref<mrt::String> details = Fill(ListTexts::kOfferDetailsKey, StaticHelpers::NumberText(offer.threshold));
        // Appends separator, localized caption, caption separator and word. It captures details by
        // reference, so the calls add up in order, and an offer with neither text keeps the
        // threshold alone.
        const auto extend = [&details](const char* captionKey, const mrt::Ref<mrt::String>& word) {
            details = details + mrt::Str(ListTexts::kOfferDetailsSeparator) + Loca(captionKey) + mrt::Str(ListTexts::kOfferCaptionSeparator) + word;
        };
        if (!mrt::String::IsNullOrEmpty(offer.furtherTextA))
            extend(ListTexts::kOfferSizeCaptionKey, Required(weekly).GetLocalizedLowerText(offer.furtherTextA));
        if (!mrt::String::IsNullOrEmpty(offer.furtherTextB))
            extend(ListTexts::kOfferAudienceCaptionKey, Required(weekly).GetLocalizedTextFor(offer.furtherTextB));
        SetText(detailsText, details);
        // Rounded down: a fraction of 0.128 gives 12.8 and is shown as 12.
        SetText(percentText, Fill(ListTexts::kOfferPercentKey, mrt::Str(std::to_string(StaticHelpers::FloorToInt(offer.fraction * 100.0)))));
        SetText(amountAText, Fill(ListTexts::kOfferDetailedAmountAKey, TextFormat::ShortNumber(offer.amountA)));
        SetText(amountBText, Fill(ListTexts::kOfferAmountBKey, TextFormat::ShortNumber(offer.amountB)));
        Required(platformBlock).SetActive(true);

        const mrt::Ref<TallowinCommonCore::Logger> log = logger ? logger : TallowinCommonCore::Logger::For<OfferEntryView>();
        if (!mrt::String::IsNullOrEmpty(offer.platformId))
        {
            const mrt::Ref<Platform> platform = needs.platform;
            if (!platform)
                return;
            if (platformIcon)
            {
                // ClientGameNeeds::Of has already thrown if a platform id came without a
                // catalogue, so catalog needs no check here.
                const mrt::Ref<mrt::String> iconName = catalog->GetIconName(platform.Get(), company.week);
                platformIcon->set_sprite(assets ? mrt::As<VE::Sprite>(assets->FindByFileName(iconName)) : nullptr);
                // A reused row may still carry the 0.2 alpha of the any-platform icon, so full
                // alpha is set again; a duration of 0 applies it at once.
                platformIcon->CrossFadeAlpha(1.0f, 0.0f, true);
            }
            else
            {
                log->Error(mrt::Str(ListTexts::kOfferNoIconError));
            }
            const bool owned = needs.platformOwned;
            if (!owned)
            {
                offer.requirementsMissing = true;
                // The callback is stored in the offer itself, so a strong reference would make the
                // offer keep itself alive. The company, the asker and the name are captured now,
                // so the callback does not need the row.
                const mrt::WeakRef<Offer> weakOffer(model);
                const mrt::Ref<mrt::String> name = platform->name;
                const mrt::Ref<Company> owner = director->GetCompany();
                const mrt::Ref<IPlatformPurchase> asker = purchase;
                offer.purchaseCallback = [weakOffer, owner, asker, name](mrt::Function<void(bool)> answer) {
                    const mrt::Ref<Offer> held = weakOffer.Lock();
                    if (!held || !owner)
                        return;
                    held->BuyPlatformThen(*owner,
                                          [asker](const mrt::Ref<mrt::String>& n, mrt::Function<void(bool)> a) {
                                              if (asker)
                                                  asker->Ask(n, std::move(a));
                                          },
                                          name, std::move(answer));
                };
            }
            ShowPlatformLine(platform, owned);
            return;
        }
        if (!platformIcon)
        {
            log->Error(mrt::Str(ListTexts::kOfferNoIconError));
            return;
        }
        platformIcon->set_sprite(assets ? mrt::As<VE::Sprite>(assets->FindByFileName(mrt::Str(ListTexts::kOfferAnyPlatformIcon))) : nullptr);
        platformIcon->CrossFadeAlpha(0.2f, 0.0f, true);
        ShowPlatformLine(nullptr, true);
    }

    // Also remembers the platform, because OnPlatformBought has to redraw this line after the
    // purchase. A missing platform gets a localized suffix after its name; a null one gives the
    // any-platform text.
    void OfferEntryView::ShowPlatformLine(const mrt::Ref<Platform>& platform, bool owned)
    {
        shownPlatform = platform;
        if (platform)
        {
            SetText(platformLineText, owned ? platform->name : platform->name + Loca(ListTexts::kOfferPlatformMissingKey));
            SetColour(platformLineText, owned ? kMetColour : kMissingColour);
            return;
        }
        SetText(platformLineText, Loca(ListTexts::kOfferAnyPlatformKey));
        SetColour(platformLineText, owned ? kMetColour : kMissingColour);
    }

    // The topic is tested before the cash, as in CanSelect, and only the first failure is shown:
    // with the topic unknown and the cash short, the topic line shakes and the platform line stays
    // still.
    void OfferEntryView::OnBuy(const mrt::Ref<Platform>& platform)
    {
        if (!topicOk)
        {
            ShakeTopicLine();
            return;
        }
        if (!platformAffordable)
        {
            ShakePlatformLine();
            return;
        }
        if (!purchase || !platform)
            return;
        // ShowSimple does not set shownPlatform, so it is stored here; otherwise OnPlatformBought
        // would redraw a simple offer's line as if any platform would do.
        shownPlatform = platform;
        const mrt::WeakRef<OfferEntryView> self(mrt::Ref<OfferEntryView>(this));
        purchase->Ask(platform->name, [self](bool bought) {
            if (const mrt::Ref<OfferEntryView> row = self.Lock())
                row->OnPlatformBought(bought);
        });
    }

    void OfferEntryView::OnPlatformBought(bool bought)
    {
        if (!bought)
            return;
        // OnBuy asks only when the topic is known, so the platform was the last thing missing and
        // the flag can be cleared.
        if (get_Data())
            get_Data()->requirementsMissing = false;
        RefreshBuyButton();
        ShowPlatformLine(shownPlatform, true);
        // Set after RefreshBuyButton, which may recompute the flag from the company's list, and
        // before OnClick, so that CanSelect finds the platform owned.
        platformOwned = true;
        OnClick();
    }

    // Refusing has a side effect, the shake, so this is meant for a real pick and not as a silent
    // query.
    bool OfferEntryView::CanSelect()
    {
        if (!topicOk)
        {
            ShakeTopicLine();
            return false;
        }
        if (!platformOwned)
        {
            // An affordable platform says nothing: its buy button is the way.
            if (!platformAffordable)
                ShakePlatformLine();
            return false;
        }
        return true;
    }

    namespace
    {
        // The length comes from the running game's settings, or from the default in GameConfig
        // when there are none.
        void ShakeText(VE::MonoBehaviour* host, const mrt::Ref<VE::TextMesh::MTX_TextBase>& text)
        {
            if (!text)
                return;
            const mrt::Ref<GameConfig> settings = RunningGame::RootSettings();
            const float seconds = settings ? settings->ShakeSeconds : GameConfig::kDefaultShakeSeconds;
            TimedRoutines::Shake(mrt::Ref<VE::MonoBehaviour>(host), text->get_transform(), seconds);
        }
    }

    void OfferEntryView::ShakeTopicLine() { ShakeText(this, topicLineText); }

    // Callers come here when the cash is short, so the cash display is signalled too, even if the
    // row has no platform line to shake.
    void OfferEntryView::ShakePlatformLine()
    {
        ShakeText(this, platformLineText);
        SignalCashHint(appRoot);
    }

    mrt::Ref<mrt::String> OfferEntryView::DebugName()
    {
        const mrt::Ref<mrt::String> key = get_Data() ? get_Data()->nameKey : nullptr;
        return mrt::Str(ListTexts::kOfferDebugPrefix) + (key ? key : mrt::String::Empty()) + mrt::Str(ListTexts::kDebugSuffix);
    }

    // Lists the row's widgets but none of its services. The names are plain strings, so renaming a
    // member does not change them.
    void OfferEntryView::Bind(mrt::ClassBuilder<OfferEntryView>& c)
    {
        c.Field("nameText", &OfferEntryView::nameText);
        c.Field("descriptionText", &OfferEntryView::descriptionText);
        c.Field("amountAText", &OfferEntryView::amountAText);
        c.Field("amountBText", &OfferEntryView::amountBText);
        c.Field("figure1Text", &OfferEntryView::figure1Text);
        c.Field("figure2Text", &OfferEntryView::figure2Text);
        c.Field("countText", &OfferEntryView::countText);
        c.Field("topicLineText", &OfferEntryView::topicLineText);
        c.Field("detailsText", &OfferEntryView::detailsText);
        c.Field("percentText", &OfferEntryView::percentText);
        c.Field("platformLineText", &OfferEntryView::platformLineText);
        c.Field("platformBlock", &OfferEntryView::platformBlock);
        c.Field("platformIcon", &OfferEntryView::platformIcon);
        c.Field("buyButton", &OfferEntryView::buyButton);
        c.Method("RefreshBuyButton", &OfferEntryView::RefreshBuyButton);
        c.Method("OnPlatformBought", &OfferEntryView::OnPlatformBought, {"bought"});
        c.Method("DebugName", &OfferEntryView::DebugName);
    }

    // The two variants have an empty Bind of their own, so a new field shared by all rows belongs
    // in OfferEntryView::Bind.
    void RegisterOfferEntryViewClasses(mrt::Assembly& a)
    {
        RegisterListItemClass<OfferEntryView>(a, "Game", "OfferEntryView");
        a.Register<OfferEntryViewVariant1>("Game", "OfferEntryViewVariant1");
        a.Register<OfferEntryViewVariant2>("Game", "OfferEntryViewVariant2");
    }
}
