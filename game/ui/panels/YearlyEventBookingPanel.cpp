/*
 * Lets the player choose one stand for the yearly show and book it. OnShown clears the old choice
 * and fills the list, a click on a row stores its offer in selectedOffer, and the confirm button
 * follows YearlyEvent::CanBook. Confirming checks again, books inside a locked button action and
 * then moves the screen to the in-game state.
 */
#include "game/ui/panels/YearlyEventBookingPanel.h"

#include "game/flow/DirectorState.h"
#include "game/flow/PanelServices.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/ui/ListBuildOptions.h"
#include "game/model/company/Company.h"
#include "game/flow/AppRoot.h"
#include "game/rules/YearlyEvent.h"
#include "game/ui/lists/EventOfferView.h"
#include "game/model/data/ModelUtilityRecords.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"

namespace Game
{
    using VezozEngine::TextMesh::RtlTextSetter;

    // The inherited typeDelay takes this panel's value, which OnShown hands on to the list build.
    YearlyEventBookingPanel::YearlyEventBookingPanel() { typeDelay = kFillInterval; }

    void YearlyEventBookingPanel::OnElementAwake()
    {
        NotificationDialogBase::OnElementAwake();
        // Must be done before the first OnShown, which fills the list only when a builder exists.
        EnsureListBuilder(filler, get_logger(), nullptr);
    }

    void YearlyEventBookingPanel::OnShown(const mrt::Ref<mrt::Object>& argument)
    {
        NotificationDialogBase::OnShown(argument);
        // The panel is reused between openings, so the last choice is dropped before the confirm
        // button is judged below.
        selectedOffer = nullptr;
        if (titleText)
            RtlTextSetter::SetCanvasText(titleText, StaticHelpers::LocaGet(mrt::Str(kTitleKey)));
        const mrt::Ref<Company> company = runningGame ? runningGame->GetCompany() : nullptr;
        if (company)
        {
            // Cleared before the stands are listed and the button is updated, so both work on a
            // company without a booking.
            company->officeOffer = mrt::Nullable<double>();
            if (filler && offerPrefab)
            {
                // The row callback holds the panel weakly: the list builder belongs to the panel,
                // and a strong reference would tie the two in a cycle.
                mrt::WeakRef<YearlyEventBookingPanel> self{mrt::Ref<YearlyEventBookingPanel>(this)};
                filler->Build(offerPrefab, contentRoot, YearlyEvent::ListedOffers(company),
                              OfferFiller::Selected::FromCallable([self](mrt::Ref<EventOfferView> view) {
                                  if (const mrt::Ref<YearlyEventBookingPanel> panel = self.Lock())
                                      panel->OnOfferClicked(view);
                              }),
                              nullptr, typeDelay);
            }
        }
        // Runs also without a company, in which case the button ends up not interactable.
        UpdateConfirmButton();
        if (appRoot && appRoot->Panels)
            if (const mrt::Ref<ICompanyStatusDisplay> status = appRoot->Panels->GetPanel<ICompanyStatusDisplay>())
                status->SetDocked(true);
    }

    void YearlyEventBookingPanel::OnOfferClicked(const mrt::Ref<EventOfferView>& view)
    {
        // A null view clears the choice instead of keeping the previous one.
        selectedOffer = view ? view->get_Data() : nullptr;
        UpdateConfirmButton();
    }

    void YearlyEventBookingPanel::UpdateConfirmButton()
    {
        const mrt::Ref<Company> company = runningGame ? runningGame->GetCompany() : nullptr;
        if (confirmButton)
            confirmButton->SetInteractable(company && YearlyEvent::CanBook(*company, selectedOffer.Get()));
    }

    void YearlyEventBookingPanel::OnConfirmClicked()
    {
        if (sound)
            sound->Play(mrt::Str(ISoundService::kClickSound), 1.0, 0.0);
        const mrt::Ref<Company> company = runningGame ? runningGame->GetCompany() : nullptr;
        // Asks the same question as UpdateConfirmButton, but at the moment of the click, since the
        // company may have changed after the button was last updated.
        if (!company || !YearlyEvent::CanBook(*company, selectedOffer.Get()))
        {
            if (confirmButton)
                confirmButton->Shake();
            return;
        }
        mrt::WeakRef<YearlyEventBookingPanel> self{mrt::Ref<YearlyEventBookingPanel>(this)};
        // The offer is captured on its own, so the stand checked above is the one booked even if
        // selectedOffer changes before the action runs.
        const mrt::Ref<EventOption> offer = selectedOffer;
        ButtonWidget::InvokeLocked(mrt::Action<>::FromCallable([self, offer] {
            if (const mrt::Ref<YearlyEventBookingPanel> panel = self.Lock())
                panel->Book(offer);
        }));
    }

    void YearlyEventBookingPanel::Book(const mrt::Ref<EventOption>& offer)
    {
        const mrt::Ref<Company> company = runningGame ? runningGame->GetCompany() : nullptr;
        // When the booking is refused the panel stays open and no transition starts.
        if (!company || !YearlyEvent::Book(*company, offer))
            return;
        RunScreenTransition(mrt::Str(UiStates::kInGame));
    }

    void YearlyEventBookingPanel::Update()
    {
        NotificationDialogBase::Update();
        // The back key is left alone while a modal is open, so one press does not also close this
        // panel beneath it.
        if (InputHelpers::IsBackPressed() && appRoot && appRoot->NoModalOpen())
            OnBackRequested();
    }

    void YearlyEventBookingPanel::OnLanguageChanged()
    {
        NotificationDialogBase::OnLanguageChanged();
        if (confirmButton)
            confirmButton->SetText(StaticHelpers::LocaGet(mrt::Str(kConfirmKey)));
        const mrt::Ref<Company> company = runningGame ? runningGame->GetCompany() : nullptr;
        // The offers carry texts of their own, so they are refreshed along with the button.
        if (company)
            company->RefreshOfferTexts();
    }

    void YearlyEventBookingPanel::Bind(mrt::ClassBuilder<YearlyEventBookingPanel>& c)
    {
        c.Field("filler", &YearlyEventBookingPanel::filler);
        c.Field("titleText", &YearlyEventBookingPanel::titleText);
        c.Field("offerPrefab", &YearlyEventBookingPanel::offerPrefab);
        c.Method("UpdateConfirmButton", &YearlyEventBookingPanel::UpdateConfirmButton);
    }

    void RegisterYearlyEventBookingPanelClasses(mrt::Assembly& assembly)
    {
        assembly.Register<YearlyEventBookingPanel>("Game", "YearlyEventBookingPanel");
    }
}
