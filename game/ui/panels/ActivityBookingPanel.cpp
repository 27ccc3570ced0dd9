/*
 * Turns a slider position and an optional search kind into a booked staff search. OnElementAwake
 * builds the three options and wires the slider, the toggles and the confirm button; OnShown then
 * clears the choice, prices the slider's position and pauses the game until OnHidden. Slider moves
 * run through OnBudgetChanged to UpdateCost, which stores the price in cost, and option taps keep
 * at most one kind in selectedKey. OnConfirmClicked compares cost with the company's cash and
 * hands over to Book, which passes price, budget fraction and kind to the search and returns to
 * the game.
 */
#include "game/foundation/ui/LiveObjects.h"
#include "game/ui/panels/ActivityBookingPanel.h"

#include <cmath>

#include "Platform/ManagedRuntime/Box.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/core/TextFormat.h"
#include "game/foundation/ui/ToggleWidgets.h"
#include "game/model/RunningGame.h"
#include "game/model/company/Company.h"
#include "game/model/data/ModelUtilityRecords.h"
#include "game/model/messages/Notification.h"
#include "game/model/staff/StaffState.h"
#include "game/rules/TutorialController.h"
#include "game/ui/panels/PriceLine.h"
#include "game/ui/GameUiController.h"
#include "game/ui/StaffSearchScreen.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"
#include "managed/ui/Controls/Slider.h"

namespace Game
{
    namespace VE = VezozEngine;


    void ActivityOption::Bind(mrt::ClassBuilder<ActivityOption>& c)
    {
        c.Field("key", &ActivityOption::key);
        c.Field("label", &ActivityOption::label);
        c.Field("toggle", &ActivityOption::toggle);
    }

    ActivityBookingPanel::ActivityBookingPanel()
        : optionToggles(mrt::New<mrt::List<mrt::Ref<SelectableButtonWidget>>>()), options(mrt::New<mrt::List<mrt::Ref<ActivityOption>>>()),
          labelKey1(mrt::Str("search_option_design")), labelKey2(mrt::Str("search_option_technology")),
          labelKey3(mrt::Str("search_option_talent"))
    {
    }

    // The curve is PriceLine's own, so a change there moves this panel's prices too.
    double ActivityBookingPanel::EaseBudget(double t, double b, double c, double d) { return PriceLine::EaseBudget(t, b, c, d); }

    double ActivityBookingPanel::GetBudget(double low, double high, double fraction) { return (high - low) * EaseBudget(fraction, 0, 1, 1) + low; }

    // The floor comes before the multiplication, which keeps the price a whole multiple of
    // kPriceUnit. At a slider value of 50 the eased share is 0.234375, so 198 * 0.234375 + 2 =
    // 48.40625 units, floored to 48 and priced at 480,000.
    double ActivityBookingPanel::CostAt(double sliderValue) { return std::floor(GetBudget(kLowestUnits, kHighestUnits, sliderValue / 100)) * kPriceUnit; }

    // HintWeeksOf takes the budget as a fraction, the same one Book hands to the search.
    double ActivityBookingPanel::WeeksAt(double sliderValue) { return StaffSearchScreen::HintWeeksOf(sliderValue / 100); }

    // Without a live slider the value is 0, which CostAt turns into the lowest price, 20,000.
    double ActivityBookingPanel::SliderValue() const { return IsLive(budgetSlider) ? budgetSlider->get_value() : 0.0; }

    void ActivityBookingPanel::UpdateCost()
    {
        // Stored before the text is checked, because OnConfirmClicked and Book use cost even when
        // there is no live text to show it.
        cost = CostAt(SliderValue());
        if (!IsLive(costText))
            return;
        VE::TextMesh::RtlTextSetter::SetCanvasText(
            costText, StaticHelpers::FormatArgs(StaticHelpers::LocaGet(mrt::Str(kCostKey)), {mrt::FormatArg(TextFormat::ShortNumber(cost))}));
        const mrt::Ref<Company> company = runningGame ? runningGame->GetCompany() : nullptr;
        // The same limit as in OnConfirmClicked: cash equal to the price is enough. With 480,000
        // in cash a price of 480,000 keeps the normal colour and one of 490,000 turns red.
        const bool short_ = company && cost > company->cash;
        costText->set_Color(short_ ? VE::Color(1, 0, 0, 1) : costColour);
    }

    void ActivityBookingPanel::OnBudgetChanged(float) { UpdateCost(); }

    void ActivityBookingPanel::SetAllOptionsOff()
    {
        for (const mrt::Ref<ActivityOption>& option : *options)
            if (IsLive(option->toggle))
                option->toggle->SetSelected(false);
    }

    void ActivityBookingPanel::OnOptionClicked(const mrt::Ref<mrt::String>& key)
    {
        if (sound)
            sound->Play(mrt::Str(ISoundService::kClickSound), 1.0, 0.0);
        // Clearing every toggle first leaves at most one lit, and it already does the visible part
        // of taking a choice back.
        SetAllOptionsOff();
        if (mrt::String::Equals(key, selectedKey))
        {
            // No choice is null here but an empty string after OnShown, so either can reach Book.
            selectedKey = nullptr;
            return;
        }
        selectedKey = key;
        for (const mrt::Ref<ActivityOption>& option : *options)
            if (mrt::String::Equals(option->key, key) && IsLive(option->toggle))
                option->toggle->SetSelected(true);
    }

    void ActivityBookingPanel::OnConfirmClicked()
    {
        if (sound)
            sound->Play(mrt::Str(ISoundService::kClickSound), 1.0, 0.0);
        const mrt::Ref<Company> company = runningGame ? runningGame->GetCompany() : nullptr;
        // A missing running game or company is refused just like too little cash. The price
        // compared is the one the last UpdateCost stored, so it matches the one on display.
        if (!company || company->cash < cost)
        {
            if (IsLive(confirmButton))
                confirmButton->Shake();
            return;
        }
        // Held weakly so that the callback does not keep the panel alive; if the panel is gone
        // when it runs, nothing is booked.
        const mrt::WeakRef<ActivityBookingPanel> self(mrt::RefTo(this));
        ButtonWidget::InvokeLocked(mrt::Action<>::FromCallable([self] {
            if (const mrt::Ref<ActivityBookingPanel> panel = self.Lock())
                panel->Book();
        }));
    }

    void ActivityBookingPanel::Book()
    {
        // Read from the slider again while cost is the stored price; the two agree because the
        // slider's listener runs UpdateCost on its moves.
        const double fraction = SliderValue() / 100;
        // The variant is the desk the hire spot stood at, no activity: the
        // hire starts idle and takes up the work there is (started in the
        // activity of his desk's number, he sat in engine or contract work
        // that never came, or counted as away, and never worked).
        if (staffSearch)
            staffSearch->Book(cost, fraction, selectedKey, StaffState::Idle);
        GoToState(mrt::Str(UiStates::kInGame));
    }

    // The cost text's colour has to be taken here, before the first UpdateCost: that call may
    // paint the text red, and costColour is what it goes back to once the price is affordable.
    void ActivityBookingPanel::OnElementAwake()
    {
        PanelBase::OnElementAwake();
        if (IsLive(costText))
            costColour = costText->get_Color();
        // The third option uses labelKey3 both as its key and as its caption key, so giving that
        // bound field another value also changes the key that Book passes on.
        const mrt::Ref<mrt::String> keys[3] = {mrt::Str(kFirstOptionKey), mrt::Str(kSecondOptionKey), labelKey3};
        const mrt::Ref<mrt::String> labels[3] = {labelKey1, labelKey2, labelKey3};
        // Emptied first so that a second run leaves three options rather than six.
        options->Clear();
        for (int32_t i = 0; i < 3; ++i)
        {
            auto option = mrt::New<ActivityOption>();
            option->key = keys[i];
            option->label = StaticHelpers::LocaGet(labels[i]);
            // Toggles pair with options by position. An option beyond the end of the list gets no
            // toggle, and the IsLive checks then pass over it.
            option->toggle = i < optionToggles->Count() ? (*optionToggles)[i] : nullptr;
            options->Add(option);
        }
        const mrt::WeakRef<ActivityBookingPanel> self(mrt::RefTo(this));
        if (IsLive(confirmButton))
            confirmButton->BindClick(ButtonWidget::Handler::FromCallable([self] {
                if (const mrt::Ref<ActivityBookingPanel> panel = self.Lock())
                    panel->OnConfirmClicked();
            }));
        // The slider reports its moves to the price; the scene names no call.
        if (IsLive(budgetSlider))
        {
            // The slider may come without an event object, and the listener below needs one to
            // attach to.
            if (!budgetSlider->get_onValueChanged())
                budgetSlider->set_onValueChanged(mrt::New<VE::UI::Slider::SliderEvent>());
            budgetSlider->get_onValueChanged()->AddListener(VE::Events::EventCallback<float>::FromCallable([self](float value) {
                if (const mrt::Ref<ActivityBookingPanel> panel = self.Lock())
                    panel->OnBudgetChanged(value);
            }));
        }
        for (const mrt::Ref<ActivityOption>& option : *options)
        {
            if (!IsLive(option->toggle))
                continue;
            // Copied out so that the callback holds just the key and not the option with its
            // toggle.
            const mrt::Ref<mrt::String> key = option->key;
            option->toggle->BindClick(ButtonWidget::Handler::FromCallable([self, key] {
                if (const mrt::Ref<ActivityBookingPanel> panel = self.Lock())
                    panel->OnOptionClicked(key);
            }));
            option->toggle->SetText(option->label);
        }
    }

    // Resets the choice and the price for a new opening but does not move the slider, so the price
    // starts from wherever the slider stands. Without an argument, variant keeps its earlier
    // value.
    void ActivityBookingPanel::OnShown(const mrt::Ref<mrt::Object>& argument)
    {
        // A panel of the scene takes the running game from the root.
        if (!runningGame)
            runningGame = RootRunningGame();
        PanelBase::OnShown(argument);
        if (argument)
        {
            // A desk number is the one argument the office hands over; any
            // other argument is the caller's fault, not a reason to lose the
            // screen, so it books for the default desk.
            if (const auto* boxed = dynamic_cast<const mrt::Box<int32_t>*>(argument.Get()))
                variant = boxed->value;
            else
            {
                get_logger()->Error(mrt::Str(kNotAnIntegerError));
                variant = kDefaultVariant;
            }
        }
        cost = 0;
        selectedKey = mrt::String::Empty();
        // Needs runningGame to be set already, since the colour depends on the company's cash.
        UpdateCost();
        if (runningGame)
            runningGame->PauseGame(kDialogPause);
        SetAllOptionsOff();
        if (const mrt::Ref<PanelBase> bar = FindPanel(Types().highlightPanel))
            bar->SetHighlight(true);
    }

    void ActivityBookingPanel::OnHidden()
    {
        // Undoes the pause from OnShown; both calls have to pass the same kDialogPause.
        PanelBase::OnHidden();
        if (runningGame)
            runningGame->ResumeGame(kDialogPause);
    }

    void ActivityBookingPanel::OnBackRequested() { GoToState(mrt::Str(UiStates::kInGame)); }

    void ActivityBookingPanel::OnLanguageChanged()
    {
        PanelBase::OnLanguageChanged();
        if (!options)
            return;
        const mrt::Ref<mrt::String> labels[3] = {labelKey1, labelKey2, labelKey3};
        // Before OnElementAwake has filled the options the count is 0 and nothing is relabelled.
        for (int32_t i = 0; i < options->Count() && i < 3; ++i)
        {
            const mrt::Ref<ActivityOption>& option = (*options)[i];
            option->label = StaticHelpers::LocaGet(labels[i]);
            if (IsLive(option->toggle))
                option->toggle->SetText(option->label);
        }
        if (IsLive(confirmButton))
            confirmButton->SetText(StaticHelpers::LocaGet(mrt::Str(kConfirmKey)));
    }

    void ActivityBookingPanel::Update()
    {
        // The back key counts only while no modal is open, so a press meant for a modal on top
        // does not close this panel as well.
        PanelBase::Update();
        if (InputHelpers::IsBackPressed() && appRoot && appRoot->NoModalOpen())
            OnBackRequested();
    }

    void ActivityBookingPanel::Bind(mrt::ClassBuilder<ActivityBookingPanel>& c)
    {
        // options, variant, cost, selectedKey and costColour are not bound, because the panel
        // works them out itself while it runs.
        c.Field("runningGame", &ActivityBookingPanel::runningGame);
        c.Field("staffSearch", &ActivityBookingPanel::staffSearch);
        c.Field("tutorial", &ActivityBookingPanel::tutorial);
        c.Field("confirmButton", &ActivityBookingPanel::confirmButton);
        c.Field("optionToggles", &ActivityBookingPanel::optionToggles);
        c.Field("budgetSlider", &ActivityBookingPanel::budgetSlider);
        c.Field("costText", &ActivityBookingPanel::costText);
        c.Field("labelKey1", &ActivityBookingPanel::labelKey1);
        c.Field("labelKey2", &ActivityBookingPanel::labelKey2);
        c.Field("labelKey3", &ActivityBookingPanel::labelKey3);
        c.Method("OnBudgetChanged", &ActivityBookingPanel::OnBudgetChanged, {"value"});
        c.Method("OnOptionClicked", &ActivityBookingPanel::OnOptionClicked, {"key"});
        c.Method("OnConfirmClicked", &ActivityBookingPanel::OnConfirmClicked);
    }
}
