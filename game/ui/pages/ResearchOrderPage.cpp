/*
 * Turns the player's choices into a research item and charges the company for it. Selecting the
 * page resets the inputs and rebuilds the options; the slider drives the price widget, whose
 * stored price then decides both whether continue is enabled and whether buy goes through. Page
 * and widget refer to each other: the page reads the price, the widget reads the slider's
 * percentage. Continue only opens the widget's confirm step, while cash changes hands in the buy
 * handler, which makes its own checks.
 */
#include "game/ui/pages/ResearchOrderPage.h"

#include <cmath>

#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/core/TextFormat.h"
#include "game/foundation/ui/ButtonWidget.h"
#include "game/foundation/ui/TextInputWidgets.h"
#include "game/model/DirectorSeams.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/data/ResearchItem.h"
#include "game/flow/AppRoot.h"
#include "game/model/root/SoundService.h"
#include "game/ui/lists/RunningGame.h"
#include "game/ui/pages/PageTexts.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"
#include "managed/ui/Controls/Slider.h"

namespace Game
{
    namespace VE = VezozEngine;

    namespace
    {
        // Scene objects are tested through the engine's own conversion to bool rather than by
        // looking at the reference alone. Model objects such as the company are not engine objects
        // and are tested directly.
        bool OrderPartLive(const mrt::Ref<VE::Object>& o) { return VE::Object::op_Implicit(o); }

        // Tier and variant count from 1 and the name tables from 0: tier 2, variant 3 reads
        // entries 1 and 2. Both have to be in range, as nothing is checked here.
        mrt::Ref<mrt::String> OptionText(int32_t tier, int32_t variant)
        {
            return StaticHelpers::FormatArgs(PageTexts::Localized(PageTexts::kOrderOptionPattern),
                                             {mrt::FormatArg(PageTexts::Localized(PageTexts::kOrderTierNames[tier - 1])),
                                              mrt::FormatArg(PageTexts::Localized(PageTexts::kOrderVariantNames[variant - 1]))});
        }

        // One pass over the four tiers: the open ones' variants until the list is full.
        void AppendOpenTiers(const mrt::Ref<mrt::Dictionary<mrt::Ref<mrt::String>, bool>>& completed, ResearchOrderPage::Options& out)
        {
            for (int32_t tier = 1; tier <= ResearchOrderPage::kTierCount; ++tier)
            {
                // A tier is skipped only if its key is present and true; a missing key, a false
                // flag or no dictionary at all leaves it open.
                bool done = false;
                if (completed && completed->TryGetValue(ResearchOrderPage::TierKey(tier), done) && done)
                    continue;
                const int32_t variants = tier == ResearchOrderPage::kTierCount ? 2 : 3;
                for (int32_t variant = 1; variant <= variants; ++variant)
                {
                    auto option = mrt::New<ResearchOption>();
                    option->tier = tier;
                    option->variant = variant;
                    option->text = OptionText(tier, variant);
                    out.Add(option);
                }
                // Checked after a whole tier, so a tier's variants are never split. With all tiers
                // open, tiers 1 and 2 give 3 + 3 = 6 options and the pass ends; with 1 and 2 done,
                // tiers 3 and 4 give 3 + 2 = 5.
                if (out.Count() >= ResearchOrderPage::kMaxOptions)
                    return;
            }
        }
    }

    // ---- ResearchOption ----

    mrt::Ref<mrt::String> ResearchOption::ToString() const { return text ? text : mrt::String::Empty(); }

    void ResearchOption::Bind(mrt::ClassBuilder<ResearchOption>& c)
    {
        c.Field("tier", &ResearchOption::tier);
        c.Field("variant", &ResearchOption::variant);
        c.Field("position", &ResearchOption::position);
        c.Field("text", &ResearchOption::text);
    }

    // ---- ResearchPriceWidget ----

    double ResearchPriceWidget::PriceOf(double base, double perPercent, double percent)
    {
        // Halves round away from zero: with base 50000 and 9500 per percent, 5 percent makes
        // 97500, or 97.5 thousands, and the price becomes 98000.
        return std::round((base + perPercent * percent) / kRounding) * kRounding;
    }

    // The only place that sets the stored price, so get_Price is as fresh as the last call.
    // Without a live page the percentage counts as 0 and the base price remains; without a price
    // text the price is still updated.
    void ResearchPriceWidget::Recompute()
    {
        const double percent = OrderPartLive(page) ? page->GetSliderPercent() : 0.0;
        price = PriceOf(basePrice, pricePerPercent, percent);
        if (OrderPartLive(priceText))
            VE::TextMesh::RtlTextSetter::SetCanvasText(priceText, StaticHelpers::FormatArgs(PageTexts::Localized(PageTexts::kOrderPricePattern),
                                                                                             {mrt::FormatArg(TextFormat::ShortNumber(price))}));
    }

    void ResearchPriceWidget::Reset()
    {
        if (OrderPartLive(confirmGroup))
            confirmGroup->SetActive(false);
        Recompute();
    }

    // There is no separate flag: the confirm group's own active state is the record of the confirm
    // step.
    bool ResearchPriceWidget::get_IsConfirming() const { return OrderPartLive(confirmGroup) && confirmGroup->get_activeSelf(); }

    // Prices the order again before the purchase row appears, so the row opens with the slider's
    // present price.
    void ResearchPriceWidget::Confirm()
    {
        Recompute();
        if (OrderPartLive(confirmGroup))
            confirmGroup->SetActive(true);
    }

    // The two objects are hidden independently, so a widget without a close target still leaves
    // its confirm step.
    void ResearchPriceWidget::Complete()
    {
        if (OrderPartLive(confirmGroup))
            confirmGroup->SetActive(false);
        if (OrderPartLive(closeTarget))
            closeTarget->SetActive(false);
    }

    void ResearchPriceWidget::Bind(mrt::ClassBuilder<ResearchPriceWidget>& c)
    {
        c.Field("page", &ResearchPriceWidget::page);
        c.Field("priceText", &ResearchPriceWidget::priceText);
        c.Field("basePrice", &ResearchPriceWidget::basePrice);
        c.Field("pricePerPercent", &ResearchPriceWidget::pricePerPercent);
        c.Field("confirmGroup", &ResearchPriceWidget::confirmGroup);
        c.Field("closeTarget", &ResearchPriceWidget::closeTarget);
    }

    // ---- ResearchOrderPage ----

    const char16_t* const ResearchOrderPage::kPageId = PageTexts::kResearchOrderPageId;

    mrt::Ref<mrt::String> ResearchOrderPage::get_PageId() const { return mrt::Str(kPageId); }

    mrt::Ref<mrt::String> ResearchOrderPage::TierKey(int32_t tier) { return CompanyProgress::ResearchOrderTierKey(tier); }

    // Not a pure query: if every tier is done, it clears the flags in the company's progress
    // before building the list again. Without a director, company or progress all tiers count as
    // open.
    mrt::Ref<ResearchOrderPage::Options> ResearchOrderPage::BuildOptions(const mrt::Ref<IGameSession>& director)
    {
        auto options = mrt::New<Options>();
        const mrt::Ref<Company> company = director ? director->GetCompany() : nullptr;
        const mrt::Ref<CompanyProgress> progress = company ? company->progress : nullptr;
        const auto completed = progress ? progress->ResearchOrderTiers : nullptr;
        AppendOpenTiers(completed, *options);
        if (options->Count() > 0 || !progress)
            return options;
        // Every tier done: all open again. The second pass is the last, so
        // a list empty even then stays empty.
        for (int32_t tier = 1; tier <= kTierCount; ++tier)
            progress->SetResearchOrderTier(tier, false);
        AppendOpenTiers(progress->ResearchOrderTiers, *options);
        return options;
    }

    // Items without a level count neither in the sum nor in the divisor: levels 4, none and 7
    // average 5.5. A null list gives 0, like an empty one.
    double ResearchOrderPage::AverageLevel(const mrt::Ref<mrt::List<mrt::Ref<ResearchItem>>>& items)
    {
        double sum = 0;
        int32_t count = 0;
        if (items)
            for (const mrt::Ref<ResearchItem>& item : *items)
                if (item && item->Level.HasValue())
                {
                    sum += item->Level.Value();
                    ++count;
                }
        return count > 0 ? sum / count : 0.0;
    }

    mrt::Ref<Company> ResearchOrderPage::GetCompany() const { return director ? director->GetCompany() : nullptr; }

    // Looks the widget up once and keeps it in the field; the search runs again only if the kept
    // widget is no longer live. The result is null or live, so callers need only a null check.
    mrt::Ref<ResearchPriceWidget> ResearchOrderPage::PriceWidget()
    {
        if (!OrderPartLive(priceWidget))
        {
            // Beside the page, under its panel.
            if (const mrt::Ref<VE::Transform> parent = get_transform()->get_parent())
                priceWidget = parent->get_gameObject()->GetComponentInChildren<ResearchPriceWidget>(true);
            // A widget found this way needs the page to read the slider from. One that already has
            // a live page keeps it.
            if (OrderPartLive(priceWidget) && !OrderPartLive(priceWidget->page))
                priceWidget->page = mrt::RefTo(this);
        }
        return OrderPartLive(priceWidget) ? priceWidget : nullptr;
    }

    // Returns the widget's stored price without recomputing it, so a slider change must reach
    // Recompute before this is called. Without a widget the price is 0.
    double ResearchOrderPage::Price()
    {
        const mrt::Ref<ResearchPriceWidget> widget = PriceWidget();
        return widget ? widget->get_Price() : 0.0;
    }

    void ResearchOrderPage::OnInit()
    {
        // Runs its body once per page, because OnSelected also calls it on each selection and the
        // handlers are not to be bound again.
        if (bound)
            return;
        bound = true;
        // All handlers share this weak reference, so the buttons and the slider do not keep the
        // page alive through them.
        const mrt::WeakRef<ResearchOrderPage> self(mrt::RefTo(this));
        if (OrderPartLive(buyButton))
            buyButton->BindClick(ButtonWidget::Handler::FromCallable([self] {
                if (const mrt::Ref<ResearchOrderPage> page = self.Lock())
                    page->OnBuy();
            }));
        if (OrderPartLive(continueButton))
            continueButton->BindClick(ButtonWidget::Handler::FromCallable([self] {
                if (const mrt::Ref<ResearchOrderPage> page = self.Lock())
                    page->OnContinue();
            }));
        // A new event of its own: the scene names no call.
        if (OrderPartLive(amountSlider))
        {
            amountSlider->set_onValueChanged(mrt::New<VE::UI::Slider::SliderEvent>());
            amountSlider->get_onValueChanged()->AddListener(VE::Events::EventCallback<float>::FromCallable([self](float) {
                if (const mrt::Ref<ResearchOrderPage> page = self.Lock())
                {
                    // Recompute comes before RefreshButtons, which compares the stored price with
                    // the company's cash; the other way round the button would follow the previous
                    // slider position.
                    if (const mrt::Ref<ResearchPriceWidget> widget = page->PriceWidget())
                        widget->Recompute();
                    page->RefreshButtons();
                }
            }));
        }
    }

    void ResearchOrderPage::OnSelected()
    {
        // A panel that shows the page itself, without a switcher, never ran its set-up.
        OnInit();
        RunningGame::Fill(director, RunningGame::Director());
        // Every selection starts a new order: the earlier choice is dropped, so continue stays
        // disabled until an option is picked.
        selectedOption = nullptr;
        if (OrderPartLive(nameInput))
            nameInput->SetText(PageTexts::Localized(PageTexts::kOrderDefaultName));
        // Set to zero before the widget's reset, which computes the price from the slider's
        // present value.
        if (OrderPartLive(amountSlider))
            amountSlider->set_value(0.0f);
        if (const mrt::Ref<ResearchPriceWidget> widget = PriceWidget())
            widget->Reset();
        shownOptions = BuildOptions(director);
        // Positions follow the shown order and start at 1. They are written to freshly made
        // options, so they are valid for this list only.
        int32_t position = 1;
        for (const mrt::Ref<ResearchOption>& option : *shownOptions)
            option->position = position++;
        if (OrderPartLive(listItemPrefab))
        {
            EnsureListBuilder(m_Filler, TallowinCommonCore::Logger::For<ResearchOrderPage>(), nullptr);
            // The list builder works on plain objects, so the options are copied into a list of
            // that type; choosing a row casts back.
            auto items = mrt::New<mrt::List<mrt::Ref<mrt::Object>>>();
            for (const mrt::Ref<ResearchOption>& option : *shownOptions)
                items->Add(option);
            const mrt::WeakRef<ResearchOrderPage> self(mrt::RefTo(this));
            auto chosen = Filler::Selected::FromCallable([self](mrt::Ref<LabelEntryView> item) {
                if (const mrt::Ref<ResearchOrderPage> page = self.Lock())
                    page->OnOptionChosen(item);
            });
            m_Filler->Build(listItemPrefab, listItemParent, items, chosen, mrt::New<ListBuildOptions>(), fillInterval);
        }
        // Runs last, when the choice is cleared and the price recomputed, as both enter into the
        // button's state.
        RefreshButtons();
    }

    void ResearchOrderPage::OnOptionChosen(const mrt::Ref<LabelEntryView>& item)
    {
        if (item)
            ChooseOption(mrt::As<ResearchOption>(item->get_Data()));
    }

    // A null option is accepted and clears the choice, which disables continue.
    void ResearchOrderPage::ChooseOption(const mrt::Ref<ResearchOption>& option)
    {
        selectedOption = option;
        RefreshButtons();
    }

    // A slider value of 0.25 gives 25. Without a live slider the result is 0, which leaves the
    // widget at its base price.
    float ResearchOrderPage::GetSliderPercent() const { return OrderPartLive(amountSlider) ? amountSlider->get_value() * 100.0f : 0.0f; }

    // Covers the continue button only. It needs a company, a chosen option and enough cash, where
    // a price equal to the cash still passes; call it after changing any of these.
    void ResearchOrderPage::RefreshButtons()
    {
        if (!OrderPartLive(continueButton))
            return;
        const mrt::Ref<Company> company = GetCompany();
        continueButton->SetInteractable(company && selectedOption && Price() <= company->cash);
    }

    // The button's own state decides: enabled opens the confirm step, disabled shakes the button.
    // No money moves here.
    void ResearchOrderPage::OnContinue()
    {
        if (!OrderPartLive(continueButton))
            return;
        if (continueButton->IsInteractable())
        {
            if (const mrt::Ref<ResearchPriceWidget> widget = PriceWidget())
                widget->Confirm();
            RefreshButtons();
        }
        else
            continueButton->Shake();
    }

    // Builds the item from the current inputs without changing the company. The company must not
    // be null, which OnBuy checks before the call.
    mrt::Ref<ResearchItem> ResearchOrderPage::NewOrderItem(const mrt::Ref<Company>& company)
    {
        int32_t ownCount = 0;
        if (company->ownPlatforms)
            for (const mrt::Ref<Platform>& platform : *company->ownPlatforms)
                if (platform && platform->IsCustom)
                    ++ownCount;
        // The same list serves twice: for the average level and for the required ids below.
        const mrt::Ref<mrt::List<mrt::Ref<ResearchItem>>> listed = appRoot ? appRoot->ExtraItems : RunningGame::ExtraItems();
        const double level = AverageLevel(listed);
        auto item = mrt::New<ResearchItem>();
        item->Id = mrt::Str(PageTexts::kOrderItemId);
        item->Name = OrderPartLive(nameInput) ? nameInput->GetText() : PageTexts::Localized(PageTexts::kOrderDefaultName);
        // The duration uses the unrounded average while the level is cut to a whole number: an
        // average of 2.5 gives a duration of 1250 and level 2.
        item->DurationOverride = std::floor(level * kDurationPerLevel);
        item->Level = static_cast<int32_t>(level);
        auto order = mrt::New<ResearchOrder>();
        order->OptionText = selectedOption ? selectedOption->text : nullptr;
        order->Tier = selectedOption ? selectedOption->tier : 0;
        order->Variant = selectedOption ? selectedOption->variant : 0;
        // Undoes the scaling to percent, so the order stores the slider's own scale: 25 percent
        // becomes 0.25.
        order->Amount = GetSliderPercent() / 100.0;
        // Counts the company's custom platforms and adds one: with none the sequence is 1, with
        // two it is 3.
        order->Sequence = ownCount + 1;
        order->RequiredIds = mrt::New<mrt::List<mrt::Ref<mrt::String>>>();
        // Every non-null item's id is taken, including those of items without a level, which the
        // average left out.
        if (listed)
            for (const mrt::Ref<ResearchItem>& required : *listed)
                if (required)
                    order->RequiredIds->Add(required->Id);
        item->Order = order;
        return item;
    }

    void ResearchOrderPage::OnBuy()
    {
        // Read once, so the amount compared with the cash is the amount charged.
        const double price = Price();
        if (sound)
            sound->Play(mrt::Str(ISoundService::kClickSound), 1.0, 0.0);
        const mrt::Ref<Company> company = GetCompany();
        // Nothing to buy without a company or a chosen option.
        if (!company || !selectedOption || price > company->cash)
        {
            if (OrderPartLive(buyButton))
                buyButton->Shake();
            return;
        }
        // Built before the charge because the cash log entry names the item.
        const mrt::Ref<ResearchItem> item = NewOrderItem(company);
        company->AdjustCash(-price, LocalText::Format(LocalText::Lookup(mrt::Str(PageTexts::kOrderCashLogPattern)), {item->Name}));
        // A company can only have come from a director, so the check above covers this call as
        // well.
        director->StartResearchItem(item);
        if (const mrt::Ref<ResearchPriceWidget> widget = PriceWidget())
            widget->Complete();
        // The purchase has lowered the cash, so continue is judged again against what is left.
        RefreshButtons();
    }

    // Binds the fields that belong to the scene. The director is not among them, since OnSelected
    // fills it from the running game.
    void ResearchOrderPage::Bind(mrt::ClassBuilder<ResearchOrderPage>& c)
    {
        c.Field("nameInput", &ResearchOrderPage::nameInput);
        c.Field("amountSlider", &ResearchOrderPage::amountSlider);
        c.Field("buyButton", &ResearchOrderPage::buyButton);
        c.Field("continueButton", &ResearchOrderPage::continueButton);
        c.Field("listItemPrefab", &ResearchOrderPage::listItemPrefab);
        c.Field("listItemParent", &ResearchOrderPage::listItemParent);
        c.Field("fillInterval", &ResearchOrderPage::fillInterval);
        c.Field("priceWidget", &ResearchOrderPage::priceWidget);
    }

    // Registers the option and the price widget along with the page; a further managed class needs
    // a line of its own here.
    void RegisterResearchOrderPageClasses(mrt::Assembly& a)
    {
        a.Register<ResearchOption>("Game", "ResearchOption");
        a.Register<ResearchOrderPage>("Game", "ResearchOrderPage");
        a.Register<ResearchPriceWidget>("Game", "ResearchPriceWidget");
    }
}
