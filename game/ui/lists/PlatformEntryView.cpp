/*
 * Fills one row of the platform list and handles buying or picking the platform from it. SetModel
 * clears the texts, fetches the services, then writes figures, price and fit hints from the
 * company's present state. The buy button leads through Buy to the purchase dialog, and the answer
 * returns to OnPurchaseAnswered, which picks the platform once it is bought. The dialog class and
 * SignalCashHint also serve the offer rows.
 */
#include "game/ui/lists/PlatformEntryView.h"

#include <cmath>

#include "game/flow/PanelServices.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/core/TextFormat.h"
#include "game/foundation/ui/WidgetParts.h"
#include "game/model/DirectorSeams.h"
#include "game/model/company/Company.h"
#include "game/model/company/ReleaseSeams.h"
#include "game/model/data/KnowledgeService.h"
#include "game/model/data/ModelRecords.h"
#include "game/flow/AppRoot.h"
#include "game/rules/PlatformCatalog.h"
#include "game/ui/GameUiController.h"
#include "game/ui/lists/InteractionWidgets.h"
#include "game/ui/lists/ListTexts.h"
#include "game/ui/lists/RunningGame.h"
#include "game/ui/widgets/BlurController.h"
#include "managed/engine/Graphics/Sprite.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"
#include "managed/ui/Core/Image.h"

namespace Game
{
    namespace VE = VezozEngine;
    using WidgetParts::Required;

    // Without screens the question is not put and the answer is not called, so callers must not
    // count on an answer.
    void DialogPlatformPurchase::Ask(const mrt::Ref<mrt::String>& platformName, mrt::Function<void(bool)> answer)
    {
        if (ui)
            ui->ConfirmPlatformPurchase(platformName, std::move(answer));
    }

    // Needs at least three texts: an array of two hides the indicator, and of four the first three
    // are used. Setting the active state each time brings back an indicator that an earlier
    // platform had hidden.
    void GradeIndicator::Show(const mrt::Ref<mrt::Array<mrt::Ref<mrt::String>>>& grades)
    {
        const bool shown = grades && grades->Length() >= 3;
        get_gameObject()->SetActive(shown);
        if (!shown)
            return;
        VE::TextMesh::RtlTextSetter::SetCanvasText(first, (*grades)[0]);
        VE::TextMesh::RtlTextSetter::SetCanvasText(second, (*grades)[1]);
        VE::TextMesh::RtlTextSetter::SetCanvasText(third, (*grades)[2]);
    }

    void GradeIndicator::Hide() { get_gameObject()->SetActive(false); }

    void GradeIndicator::Bind(mrt::ClassBuilder<GradeIndicator>& c)
    {
        c.Field("first", &GradeIndicator::first);
        c.Field("second", &GradeIndicator::second);
        c.Field("third", &GradeIndicator::third);
        c.Method("Hide", &GradeIndicator::Hide);
    }

    namespace
    {
        // Ownership goes by object identity, not by id; a null list owns nothing.
        bool Owns(const Company& company, const Platform* platform)
        {
            if (company.ownPlatforms)
                for (const mrt::Ref<Platform>& p : *company.ownPlatforms)
                    if (p.Get() == platform)
                        return true;
            return false;
        }
    }

    // All seven texts are required here, which is why SetModel can use priceText later without a
    // check.
    void PlatformEntryView::Clear()
    {
        for (const auto* text : {&nameText, &label1Text, &figureText, &label2Text, &shareText, &label3Text, &priceText})
            Required(*text).set_Text(mrt::String::Empty());
    }

    // Clear runs first so that no text of an earlier platform remains; an owned platform, for one,
    // writes no price. TakeRunningGame must come before director is read.
    void PlatformEntryView::SetModel(const mrt::Ref<Platform>& platform, const mrt::Ref<mrt::Object>& selection)
    {
        set_Data(platform);
        Clear();
        using VE::TextMesh::RtlTextSetter;
        RtlTextSetter::SetCanvasText(label1Text, StaticHelpers::LocaGet(mrt::Str(ListTexts::kPlatformUnitsKey)));
        RtlTextSetter::SetCanvasText(label2Text, StaticHelpers::LocaGet(mrt::Str(ListTexts::kPlatformShareKey)));
        RtlTextSetter::SetCanvasText(label3Text, StaticHelpers::LocaGet(mrt::Str(ListTexts::kPlatformPriceKey)));
        TakeRunningGame();
        const mrt::Ref<Company> company = Required(director).GetCompany();
        Company& owner = Required(company);
        Platform& shown = Required(platform);

        const bool owned = Owns(owner, &shown);
        const double price = static_cast<double>(shown.Price);
        // Cash equal to the price is enough: 300 in cash shows the button at a price of 300 but
        // not at 301.
        const bool purchasable = !AppRoot::IsPresentationSuppressed() && owner.cash >= price && !owned;
        SetActiveIfChanged(buyButton, purchasable);
        // The row is held weakly because its own button keeps this handler; the platform is the
        // one bound now.
        const mrt::WeakRef<PlatformEntryView> self(mrt::Ref<PlatformEntryView>(this));
        Required(buyButton).BindClick(ButtonWidget::Handler::FromCallable([self, platform]() {
            if (const mrt::Ref<PlatformEntryView> row = self.Lock())
                row->Buy(platform);
        }));

        // Without a sprite table the icon stays empty.
        const mrt::Ref<mrt::String> iconName = Required(catalog).GetIconName(&shown, owner.week);
        Required(icon).set_sprite(assets ? mrt::As<VE::Sprite>(assets->FindByFileName(iconName)) : nullptr);
        RtlTextSetter::SetCanvasText(nameText, shown.name);
        // Part units are dropped before the number is shortened, so 1234.9 counts as 1234.
        RtlTextSetter::SetCanvasText(figureText, TextFormat::ShortNumber(std::floor(shown.UnitCount)));

        Required(priceBlock).SetActive(!owned);
        if (!owned)
        {
            RtlTextSetter::SetCanvasText(priceText, TextFormat::ShortNumber(price));
            // Only cash below the price counts as short, so at equal amounts the payable colour
            // agrees with the button.
            const float* c = owner.cash < price ? kShortPrice : kPayablePrice;
            priceText->set_color(VE::Color(c[0], c[1], c[2], c[3]));
        }
        RtlTextSetter::SetCanvasText(shareText, TextFormat::Percent(catalog->GetMarketShare(&shown, company.Get())));

        // Hints need both the session's consent and the service. Otherwise both widgets are
        // hidden, since a reused row may still show those of another platform. Without a
        // genresSource the chips get an empty list instead of null.
        if (director->ShowFitHints() && fitHints)
        {
            Required(fitIndicator).Show(fitHints->GetPlatformAudienceTexts(company.Get(), &shown));
            const mrt::Ref<GenreGradeList::Genres> available =
                genresSource ? genresSource->GetAvailableGenres(company.Get()) : mrt::New<GenreGradeList::Genres>();
            Required(genreChips).Show(fitHints->GetPlatformGenreTexts(company.Get(), &shown), available);
        }
        else
        {
            Required(fitIndicator).Hide();
            Required(genreChips).Hide();
        }
        // Compared by identity; a selection that is null or not a platform leaves the row
        // unselected.
        SetSelected(selection && mrt::As<Platform>(selection).Get() == platform.Get());
    }

    void PlatformEntryView::TakeRunningGame()
    {
        RunningGame::Fill(director, RunningGame::Director());
        RunningGame::Fill(catalog, RunningGame::Platforms());
        RunningGame::Fill(fitHints, RunningGame::Knowledge());
        RunningGame::Fill(assets, RunningGame::Sprites());
        // The chips' genres and the genres the company may use come from
        // the fit hints' own services.
        if (fitHints)
        {
            // fitHints must already be filled at this point, as both values are read from it.
            RunningGame::Fill(genresSource, fitHints->weeklyProcessor);
            if (genreChips)
                RunningGame::Fill(genreChips->genres, fitHints->genres);
        }
        if (!purchase)
            purchase = DialogPlatformPurchase::OfRunningGame();
    }

    // Gives null when there are no screens, so the rows test purchase before they ask.
    mrt::Ref<IPlatformPurchase> DialogPlatformPurchase::OfRunningGame()
    {
        const mrt::Ref<GameUiController> ui = RunningGame::Ui();
        if (!ui)
            return nullptr;
        const auto dialog = mrt::New<DialogPlatformPurchase>();
        dialog->ui = ui;
        return dialog;
    }

    void PlatformEntryView::Buy(const mrt::Ref<Platform>& platform)
    {
        if (!purchase || !platform)
            return;
        // The answer may come after the row is gone and is then dropped.
        const mrt::WeakRef<PlatformEntryView> self(mrt::Ref<PlatformEntryView>(this));
        purchase->Ask(platform->name, [self](bool bought) {
            if (const mrt::Ref<PlatformEntryView> row = self.Lock())
                row->OnPurchaseAnswered(bought);
        });
    }

    // A confirmed purchase also picks the platform. The blur is turned on after either answer, and
    // after the pick.
    void PlatformEntryView::OnPurchaseAnswered(bool bought)
    {
        if (bought)
            OnClick();
        if (blur)
            blur->SetBlur(true);
    }

    // Reads the company's cash at the moment of the pick. Unlike an offer row, this one lets a
    // platform be picked unowned if it can be paid for: at a price of 800, cash of 800 passes and
    // 799 gives the cash hint. An owned platform passes whatever the cash.
    bool PlatformEntryView::CanSelect()
    {
        TakeRunningGame();
        const mrt::Ref<Company> company = Required(director).GetCompany();
        const Platform& shown = Required(get_Data());
        if (Owns(Required(company), &shown) || company->cash >= static_cast<double>(shown.Price))
            return true;
        SignalCashHint(appRoot);
        return false;
    }

    // Looks for the panels in order: those of the given root, then those of the running game, and
    // with neither the default status panel. The source chosen must yield a panel, as the signal
    // goes straight to it.
    void SignalCashHint(const mrt::Ref<AppRoot>& shownOn)
    {
        const mrt::Ref<IPanelHost> panels = shownOn ? shownOn->Panels : RunningGame::Panels();
        const mrt::Ref<ICompanyStatusDisplay> status = panels ? panels->GetPanel<ICompanyStatusDisplay>() : DefaultPanelOf<ICompanyStatusDisplay>();
        status->SignalCash();
    }

    mrt::Ref<mrt::String> PlatformEntryView::GetName() { return get_Data() ? get_Data()->name : nullptr; }

    void PlatformEntryView::Bind(mrt::ClassBuilder<PlatformEntryView>& c)
    {
        c.Field("nameText", &PlatformEntryView::nameText);
        c.Field("label1Text", &PlatformEntryView::label1Text);
        c.Field("figureText", &PlatformEntryView::figureText);
        c.Field("label2Text", &PlatformEntryView::label2Text);
        c.Field("shareText", &PlatformEntryView::shareText);
        c.Field("label3Text", &PlatformEntryView::label3Text);
        c.Field("priceText", &PlatformEntryView::priceText);
        c.Field("icon", &PlatformEntryView::icon);
        c.Field("fitIndicator", &PlatformEntryView::fitIndicator);
        c.Field("genreChips", &PlatformEntryView::genreChips);
        c.Field("priceBlock", &PlatformEntryView::priceBlock);
        c.Field("buyButton", &PlatformEntryView::buyButton);
        c.Method("Clear", &PlatformEntryView::Clear);
        c.Method("OnPurchaseAnswered", &PlatformEntryView::OnPurchaseAnswered, {"bought"});
        c.Method("GetName", &PlatformEntryView::GetName);
    }

    void RegisterPlatformEntryViewClasses(mrt::Assembly& a)
    {
        // Marked abstract because Ask has no body here; DialogPlatformPurchase is the kind that
        // can be created.
        a.Register<IPlatformPurchase>("Game", "IPlatformPurchase").Abstract();
        a.Register<DialogPlatformPurchase>("Game", "DialogPlatformPurchase");
        a.Register<GradeIndicator>("Game", "GradeIndicator");
        RegisterListItemClass<PlatformEntryView>(a, "Game", "PlatformEntryView");
    }
}
