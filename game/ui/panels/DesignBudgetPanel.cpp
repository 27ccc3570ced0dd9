/*
 * Keeps a design's price, its ticked items and the confirm button in step. BuildSections starts an
 * empty selection on the root and fills one page per category; ticks then go through OnItemAdded
 * and OnItemRemoved into that selection, and UpdatePrice works the price out from the selection,
 * the slider and the page shown. The handlers bound in OnElementAwake bring page changes to
 * OnPageChanged. CopyIds carries the selection's ids into pending on a page change and on hiding,
 * which is how the choice leaves the panel.
 */
#include "game/foundation/ui/LiveObjects.h"
#include "game/ui/panels/DesignBudgetPanel.h"

#include <cmath>

#include "game/flow/DirectorState.h"
#include "game/model/RunningGame.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/model/company/Company.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/rules/WeeklyProcessor.h"
#include "game/ui/panels/PriceLine.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/ui/Controls/Slider.h"

namespace Game
{
    namespace VE = VezozEngine;

    namespace
    {
    }

    DesignBudgetPanel::DesignBudgetPanel() : stepPages(mrt::New<SequentialViewSwitcher::ViewList>()) {}
    DesignBudgetPanel::~DesignBudgetPanel() = default;

    // An eased value of 0.5 gives 1 + 19 * 0.5 = 10.5, floored to 10, so 10,000,000. The floor
    // makes the price move in whole steps of kScaleUnit, and the step of 20 needs an eased value
    // of 1.
    double DesignBudgetPanel::ScalePrice(double t)
    {
        const double scale = kLowestScale + (kHighestScale - kLowestScale) * PriceLine::EaseBudget(t, 0, 1, 1);
        return std::floor(scale) * kScaleUnit;
    }

    // Without a switcher the panel is a single page and counts as home.
    bool DesignBudgetPanel::IsHomeShown() const { return !steps || const_cast<SequentialViewSwitcher&>(*steps).IsDefaultSelected(); }

    // On an item page, two ticked items with level values 2000 and 3000 and an eased scale of 0.5
    // give 10,000,000 + 500,000 + 10,000,000 = 20,500,000. At home the same state gives
    // 20,000,000. Without an editor the slider counts as 0.
    double DesignBudgetPanel::Price() const
    {
        double price = kBasePrice;
        const mrt::Ref<AppRoot>& root = appRoot;
        if (!IsHomeShown() && root && root->designSelection)
            for (const mrt::Ref<ResearchItem>& item : *root->designSelection)
                if (item)
                    price += item->get_LevelValue() * kItemValueFactor;
        const double t = IsLive(editor) ? editor->GetSliderPercent() / 100.0 : 0.0;
        return price + ScalePrice(t);
    }

    // PriceLine::Show both writes the price and answers whether it can be paid. The confirm also
    // needs a ticked item, so with an empty selection it stays closed whatever the cash.
    void DesignBudgetPanel::UpdatePrice()
    {
        const double price = Price();
        const bool affordable = PriceLine::Show(appRoot, costText, mrt::Str(kPriceKey), normalCostColour, price, runningGame ? runningGame->GetCompany().Get() : nullptr);
        const mrt::Ref<AppRoot>& root = appRoot;
        const bool ticked = root && root->designSelection && root->designSelection->Count() > 0;
        if (IsLive(confirmButton))
            confirmButton->SetInteractable(affordable && ticked);
    }

    void DesignBudgetPanel::CopyIds()
    {
        const mrt::Ref<AppRoot>& root = appRoot;
        if (!root || !root->designSelection || !pending)
            return;
        // A new list replaces the old one, so unticked items drop out; adding to the old list
        // would repeat the ids at each page change.
        auto ids = mrt::New<PendingChoices::Ids>();
        for (const mrt::Ref<ResearchItem>& item : *root->designSelection)
            if (item)
                ids->Add(item->Id);
        pending->designItemIds = ids;
    }

    // A missing source or category table gives an empty list, not null, so BuildSections can pass
    // the result on unchecked.
    mrt::Ref<DesignBudgetPanel::Items> DesignBudgetPanel::ItemsOfCategory(int32_t category)
    {
        auto items = mrt::New<Items>();
        if (!featureSource || !categoryTitles)
            return items;
        const mrt::Ref<Items> available = featureSource->GetOptionalDevelopmentItems();
        for (const mrt::Ref<ResearchItem>& item : *available)
            if (item && static_cast<int32_t>(categoryTitles->GetCategoryOfItem(item)) == category)
                items->Add(item);
        return items;
    }

    bool DesignBudgetPanel::AddResearched(const mrt::Ref<ResearchItem>& item)
    {
        const mrt::Ref<Company> company = runningGame ? runningGame->GetCompany() : nullptr;
        if (!company || !item || company->researched->Contains(item))
            return false;
        company->researched->Add(item);
        return true;
    }

    void DesignBudgetPanel::NextStep()
    {
        if (steps)
            steps->SelectNext();
    }

    // The back bar and the price are left to OnPageChanged, which the switcher's change event
    // calls.
    void DesignBudgetPanel::BackToHome()
    {
        if (sound)
            sound->Play(mrt::Str(ISoundService::kClickSound), 1.0, 0.0);
        if (steps)
            steps->SelectDefault();
    }

    void DesignBudgetPanel::OnPageChanged()
    {
        if (IsLive(backBar))
            backBar->get_gameObject()->SetActive(!IsHomeShown());
        CopyIds();
        // An item page keeps the price it was entered with until an item changes.
        if (IsHomeShown())
            UpdatePrice();
    }

    void DesignBudgetPanel::OnItemAdded(const mrt::Ref<ResearchItem>& item)
    {
        const mrt::Ref<AppRoot>& root = appRoot;
        // A second entry for the same item would be charged twice by Price and copied twice by
        // CopyIds.
        if (!item || !root || !root->designSelection || root->designSelection->Contains(item))
            return;
        root->designSelection->Add(item);
        UpdatePrice();
    }

    void DesignBudgetPanel::OnItemRemoved(const mrt::Ref<ResearchItem>& item)
    {
        if (const mrt::Ref<AppRoot>& root = appRoot; root && root->designSelection)
            root->designSelection->Remove(item);
        UpdatePrice();
    }

    void DesignBudgetPanel::OnConfirmClicked()
    {
        if (!IsLive(confirmButton) || !confirmButton->IsInteractable())
        {
            if (IsLive(confirmButton))
                confirmButton->Shake();
            return;
        }
        // The ids are not copied here: pending holds those of the last page change until OnHidden
        // copies the final ones.
        GoToState(mrt::Str(UiStates::kInGame));
    }

    void DesignBudgetPanel::BuildSections()
    {
        // A fresh list drops the ticks of an earlier build.
        if (const mrt::Ref<AppRoot>& root = appRoot)
            root->designSelection = mrt::New<Items>();
        int32_t page = 0;
        // Pages follow the order of kCategories: 6 goes to page 0, 3 to page 1, 4 to page 2 and 9
        // to page 3. The count rises for an empty category too, so the later ones keep their
        // pages.
        for (const int32_t category : kCategories)
            AddSection(ItemsOfCategory(category), page++, category);
        OnListBuilt();
    }

    void DesignBudgetPanel::OnElementAwake()
    {
        TickListPanel::OnElementAwake();
        const mrt::WeakRef<DesignBudgetPanel> self(mrt::RefTo(this));
        // A scene gives the pages only; their switcher is the panel's own.
        if (!steps && stepPages && stepPages->Count() > 0)
            steps = mrt::New<SequentialViewSwitcher>();
        if (steps)
        {
            // Init comes before the subscription, so a selection made inside it does not run
            // OnPageChanged while the panel is still being wired.
            steps->Init(stepPages, mrt::Ref<VE::Component>(this));
            steps->add_SelectionChanged(SequentialViewSwitcher::ChangedHandler::FromCallable([self](mrt::Ref<ViewSwitcher>) {
                if (const mrt::Ref<DesignBudgetPanel> panel = self.Lock())
                    panel->OnPageChanged();
            }));
        }
        // The panel base hid the bar's button when the panel woke; this
        // panel offers the way back.
        if (IsLive(backBar))
            WidgetExtensions::SetVisible(backBar, true);
        if (IsLive(backBar) && IsLive(backBar->get_BackButton()))
            backBar->get_BackButton()->BindClick(ButtonWidget::Handler::FromCallable([self] {
                if (const mrt::Ref<DesignBudgetPanel> panel = self.Lock())
                    panel->BackToHome();
            }));
        if (IsLive(editor))
        {
            editor->priceRequest = [self] {
                if (const mrt::Ref<DesignBudgetPanel> panel = self.Lock())
                    panel->UpdatePrice();
            };
            // The scene names no call for the scale's moves.
            const mrt::WeakRef<DesignEditor> scale(editor);
            if (IsLive(editor->slider))
            {
                // An event the slider already has is kept with its listeners; one is made
                // otherwise, since the listener below needs an event to join.
                if (!editor->slider->get_onValueChanged())
                    editor->slider->set_onValueChanged(mrt::New<VE::UI::Slider::SliderEvent>());
                editor->slider->get_onValueChanged()->AddListener(VE::Events::EventCallback<float>::FromCallable([scale](float value) {
                    if (const mrt::Ref<DesignEditor> e = scale.Lock())
                        e->OnSliderChanged(value);
                }));
            }
        }
        if (nextStepButtons)
            for (const mrt::Ref<ButtonWidget>& next : *nextStepButtons)
                if (IsLive(next))
                    next->BindClick(ButtonWidget::Handler::FromCallable([self] {
                        if (const mrt::Ref<DesignBudgetPanel> panel = self.Lock())
                            panel->NextStep();
                    }));
    }

    void DesignBudgetPanel::OnShown(const mrt::Ref<mrt::Object>& argument)
    {
        TickListPanel::OnShown(argument);
        // The price is weighed against the cash, which stays in view.
        PriceLine::DockStatusBar(appRoot, true);
        if (steps)
            steps->SelectDefault();
        if (IsLive(editor))
            editor->Reset();
        // Comes last because Price reads the page and the slider, which the steps above put back.
        // It is called outright, as there may be no switcher to report a page change.
        UpdatePrice();
    }

    void DesignBudgetPanel::OnHidden()
    {
        TickListPanel::OnHidden();
        PriceLine::DockStatusBar(appRoot, false);
        // Ticks made since the last page change reach pending here.
        CopyIds();
    }

    // Back works in two stages: from an item page to home, and from home out of the panel.
    void DesignBudgetPanel::OnBackKey()
    {
        if (!IsHomeShown())
            BackToHome();
        else
            OnBackRequested();
    }

    void DesignBudgetPanel::OnLanguageChanged()
    {
        TickListPanel::OnLanguageChanged();
        if (IsLive(confirmButton))
            confirmButton->SetText(StaticHelpers::LocaGet(mrt::Str(kConfirmKey)));
    }

    void DesignBudgetPanel::Bind(mrt::ClassBuilder<DesignBudgetPanel>& c)
    {
        c.Field("steps", &DesignBudgetPanel::steps);
        c.Field("stepPages", &DesignBudgetPanel::stepPages);
        c.Field("featureSource", &DesignBudgetPanel::featureSource);
        c.Field("pending", &DesignBudgetPanel::pending);
        c.Field("backBar", &DesignBudgetPanel::backBar);
        c.Field("editor", &DesignBudgetPanel::editor);
        c.Field("nextStepButtons", &DesignBudgetPanel::nextStepButtons);
        c.Method("NextStep", &DesignBudgetPanel::NextStep);
        c.Method("BackToHome", &DesignBudgetPanel::BackToHome);
    }
}
