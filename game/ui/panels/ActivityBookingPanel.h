#pragma once

// The panel that books a staff search: a budget slider (the price eases from
// 20,000 up to 2,000,000, the search lasts 1.5 to 3 weeks), three optional
// kinds of search (a second tap takes the choice back) and the confirm
// button. Confirming pays at once, keeps the search with the director's
// interface state for the candidates and schedules the notification that
// ends it. The office's free desk opens it with its desk number.

#include <cstdint>

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/foundation/ui/ToggleWidgets.h"
#include "game/ui/panels/PanelBase.h"
#include "managed/engine/Math/Color.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/ui/Controls/Slider.h"
#include "game/model/RunningGame.h"
#include "game/ui/StaffSearchScreen.h"

namespace Game
{
    class TutorialController;

    // One kind of search the player may pick.
    class ActivityOption final : public mrt::Object
    {
        MRT_CLASS(ActivityOption, mrt::Object)
    public:
        mrt::Ref<mrt::String> key;
        mrt::Ref<mrt::String> label;
        mrt::Ref<SelectableButtonWidget> toggle;
        static void Bind(mrt::ClassBuilder<ActivityOption>& c);
    };

    class ActivityBookingPanel final : public PanelBase
    {
        MRT_CLASS(ActivityBookingPanel, PanelBase)
    public:
        static constexpr bool kDialogPause = true;
        static constexpr double kPriceUnit = 10000;
        static constexpr double kLowestUnits = 2;
        static constexpr double kHighestUnits = 200;
        static constexpr double kShortestWeeks = 1.5;
        static constexpr int32_t kDefaultVariant = 1;
        static constexpr const char16_t* kFirstOptionKey = u"search_design";
        static constexpr const char16_t* kSecondOptionKey = u"search_technology";
        static constexpr const char16_t* kCostKey = u"booking_cost";
        static constexpr const char16_t* kConfirmKey = u"booking_confirm";
        static constexpr const char* kNotAnIntegerError =
            "ActivityBookingPanel: the opening argument is not a whole number; the search is booked for the default desk";

        ActivityBookingPanel();

        // The running game (its company's cash and its pause): the root's
        // when the scene names none.
        mrt::Ref<IRunningGame> runningGame;
        // The search the booking starts and the tutorial, handed in by the composition.
        mrt::Ref<StaffSearchScreen> staffSearch;
        mrt::Ref<TutorialController> tutorial;
        mrt::Ref<ButtonWidget> confirmButton;
        mrt::Ref<mrt::List<mrt::Ref<SelectableButtonWidget>>> optionToggles;
        // Values 0 to 100; its value-changed event runs OnBudgetChanged.
        mrt::Ref<VezozEngine::UI::Slider> budgetSlider;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> costText;
        mrt::Ref<mrt::List<mrt::Ref<ActivityOption>>> options;
        int32_t variant = kDefaultVariant;
        double cost = 0;
        mrt::Ref<mrt::String> selectedKey;
        mrt::Ref<mrt::String> labelKey1;
        mrt::Ref<mrt::String> labelKey2;
        mrt::Ref<mrt::String> labelKey3;
        VezozEngine::Color costColour{1, 1, 1, 1};

        // 2s² - 3.5s³ + 3s⁴ - 0.5s⁵ of s = t / d, scaled to start b and change c.
        static double EaseBudget(double t, double b, double c, double d);
        // The eased point between low and high at the fraction.
        static double GetBudget(double low, double high, double fraction);
        // The price of a search at a slider value of 0 to 100.
        static double CostAt(double sliderValue);
        // Its length in weeks.
        static double WeeksAt(double sliderValue);

        double SliderValue() const;
        void UpdateCost();
        void OnBudgetChanged(float value);
        void OnOptionClicked(const mrt::Ref<mrt::String>& key);
        void OnConfirmClicked();
        void Book();

        void OnElementAwake() override;
        void OnShown(const mrt::Ref<mrt::Object>& argument) override;
        void OnHidden() override;
        void OnBackRequested() override;
        void OnLanguageChanged() override;
        void Update() override;

        static void Bind(mrt::ClassBuilder<ActivityBookingPanel>& c);

    private:
        void SetAllOptionsOff();
    };
}
