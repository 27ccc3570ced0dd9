#pragma once

// The panel that prices a design: a home page with the design's name and
// scale, and pages of design items to tick in four categories. The price is
// a fixed base, the ticked items' values while an item page shows, and the
// scale's eased price; it is shown against the cash and gates the confirm.
// Nothing is paid here: the ticked ids are left in the director's pending
// choices for the flow that continues, and the notification is consumed.

#include <cstdint>

#include "Platform/ManagedRuntime/Reflection.h"
#include "game/ui/panels/FeatureBuildPanel.h"
#include "game/ui/widgets/DesignEditor.h"
#include "game/ui/widgets/PanelHeader.h"
#include "game/ui/widgets/ViewSwitcher.h"

namespace Game
{
    class DesignBudgetPanel final : public TickListPanel
    {
        MRT_CLASS(DesignBudgetPanel, TickListPanel)
    public:
        static constexpr int32_t kCategories[4] = {6, 3, 4, 9};
        static constexpr double kBasePrice = 10000000;
        static constexpr double kScaleUnit = 1000000;
        static constexpr double kLowestScale = 1;
        static constexpr double kHighestScale = 20;
        static constexpr double kItemValueFactor = 100;
        static constexpr const char16_t* kPriceKey = u"design_price";
        static constexpr const char16_t* kConfirmKey = u"design_confirm";

        DesignBudgetPanel();
        ~DesignBudgetPanel() override;

        mrt::Ref<SequentialViewSwitcher> steps;
        mrt::Ref<SequentialViewSwitcher::ViewList> stepPages;
        // The rules' processor that offers the design items, and the record
        // the ticked ids are left in for the game; both handed in by the
        // composition.
        mrt::Ref<WeeklyProcessor> featureSource;
        mrt::Ref<PendingChoices> pending;
        mrt::Ref<PanelHeader> backBar;
        mrt::Ref<DesignEditor> editor;
        // The buttons that go on to the next page.
        mrt::Ref<mrt::List<mrt::Ref<ButtonWidget>>> nextStepButtons;

        // Floor of the eased scale 1 .. 20 at t (0 to 1), in millions.
        static double ScalePrice(double t);
        bool IsHomeShown() const;
        double Price() const;
        void UpdatePrice();
        void CopyIds();
        mrt::Ref<Items> ItemsOfCategory(int32_t category);
        // Puts the item among the company's researched items unless it is
        // there; true when it was added.
        bool AddResearched(const mrt::Ref<ResearchItem>& item);
        void NextStep();
        void BackToHome();
        void OnPageChanged();

        void OnItemAdded(const mrt::Ref<ResearchItem>& item) override;
        void OnItemRemoved(const mrt::Ref<ResearchItem>& item) override;
        void OnConfirmClicked() override;
        void BuildSections() override;
        void OnElementAwake() override;
        void OnShown(const mrt::Ref<mrt::Object>& argument) override;
        void OnHidden() override;
        void OnLanguageChanged() override;

        static void Bind(mrt::ClassBuilder<DesignBudgetPanel>& c);

    protected:
        void OnBackKey() override;
    };
}
