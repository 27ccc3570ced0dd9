/*
 * Lists the boost calculator's offers and buys the picked one for the company's current project.
 * OnShown resets the selection, sets the title and fills the rows; a row's click only stores the
 * offer. The confirm click compares cash and price, then runs Buy through a locked button action,
 * and Buy applies the boost and returns to the game state.
 */
#include "game/ui/panels/ProjectBoostPanel.h"

#include "game/flow/DirectorState.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/core/TextFormat.h"
#include "game/model/company/Company.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/ModelUtilityRecords.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"

namespace Game
{
    namespace VE = VezozEngine;

    // The arguments fill the localized pattern by position: price, design points, tech points. A
    // changed order here needs the same change in every translation.
    void BoostOfferRow::OnBind(const mrt::Ref<BoostOffer>& offer, const mrt::Ref<mrt::Object>&)
    {
        if (!offer)
            return;
        ShowTexts(offer->get_Label(),
                  StaticHelpers::FormatArgs(StaticHelpers::LocaGet(mrt::Str(kDetailKey)), {mrt::FormatArg(TextFormat::ShortNumber(offer->price)),
                                                                                          mrt::FormatArg(offer->designPoints), mrt::FormatArg(offer->techPoints)}));
    }

    // No cash check at this point, so an offer that is too dear can be selected; OnConfirmClicked
    // turns it down.
    void ProjectBoostPanel::OnOfferClicked(const mrt::Ref<BoostOffer>& offer) { selectedOffer = offer; }

    void ProjectBoostPanel::OnConfirmClicked()
    {
        if (sound)
            sound->Play(mrt::Str(ISoundService::kClickSound), 1.0, 0.0);
        const mrt::Ref<Company> company = runningGame ? runningGame->GetCompany() : nullptr;
        // Cash is read at the click, not when the list was filled. With a price of 500, cash of
        // 500 passes and 499 shakes the button.
        if (!selectedOffer || !company || company->cash < selectedOffer->price)
        {
            if (VE::Object::op_Implicit(confirmButton))
                confirmButton->Shake();
            return;
        }
        // The queued action holds the panel weakly and does nothing if the panel is gone when it
        // runs.
        const mrt::WeakRef<ProjectBoostPanel> self(mrt::RefTo(this));
        ButtonWidget::InvokeLocked(mrt::Action<>::FromCallable([self] {
            if (const mrt::Ref<ProjectBoostPanel> panel = self.Lock())
                panel->Buy();
        }));
    }

    // Expects a running game with a company and a selected offer it can pay for, all checked by
    // OnConfirmClicked before this is queued. Without a calculator it only returns to the game.
    void ProjectBoostPanel::Buy()
    {
        if (boostCalculator)
            boostCalculator->ApplyBoost(runningGame->GetCompany().Get(), selectedOffer);
        GoToState(mrt::Str(UiStates::kInGame));
    }

    void ProjectBoostPanel::OnShown(const mrt::Ref<mrt::Object>& argument)
    {
        NotificationDialogBase::OnShown(argument);
        // A pick from the previous opening must not be bought by a confirm click in this one.
        selectedOffer = nullptr;
        const mrt::Ref<Company> company = runningGame ? runningGame->GetCompany() : nullptr;
        const GameProject* project = company ? company->currentProject.Get() : nullptr;
        // A missing project and a project without a name both end as the empty string, so one test
        // below covers both.
        const mrt::Ref<mrt::String> name = project && project->name ? project->name : mrt::String::Empty();
        // The pattern with an empty name would read "A push for" and stop.
        if (VE::Object::op_Implicit(titleText))
            VE::TextMesh::RtlTextSetter::SetCanvasText(titleText, mrt::String::IsNullOrEmpty(name)
                                                                      ? StaticHelpers::LocaGet(mrt::Str(kTitleNoProjectKey))
                                                                      : StaticHelpers::FormatArgs(StaticHelpers::LocaGet(mrt::Str(kTitleKey)), {mrt::FormatArg(name)}));
        if (!boostCalculator)
            boostCalculator = mrt::New<BoostCalculator>();
        // A calculator without offers gives an empty list, so the fill below gets a list either
        // way.
        offers = boostCalculator->offers ? boostCalculator->offers : mrt::New<BoostCalculator::Offers>();
        const mrt::WeakRef<ProjectBoostPanel> self(mrt::RefTo(this));
        FillPickList<BoostOfferRow>(
            filler, itemPrefab, contentRoot, offers,
            [self](const mrt::Ref<BoostOffer>& offer) {
                if (const mrt::Ref<ProjectBoostPanel> panel = self.Lock())
                    panel->OnOfferClicked(offer);
            },
            fillInterval, get_logger(), appRoot ? appRoot->Container : nullptr);
    }

    void ProjectBoostPanel::OnLanguageChanged()
    {
        NotificationDialogBase::OnLanguageChanged();
        if (VE::Object::op_Implicit(confirmButton))
            confirmButton->SetText(StaticHelpers::LocaGet(mrt::Str(kBuyKey)));
    }

    void ProjectBoostPanel::Update()
    {
        NotificationDialogBase::Update();
        // Back leaves without buying, and only while no modal is open.
        if (InputHelpers::IsBackPressed() && appRoot && appRoot->NoModalOpen())
            GoToState(mrt::Str(UiStates::kInGame));
    }

    // The selected offer, the filler and the shown offers are not registered; they are rebuilt or
    // reset while the panel is in use.
    void ProjectBoostPanel::Bind(mrt::ClassBuilder<ProjectBoostPanel>& c)
    {
        c.Field("boostCalculator", &ProjectBoostPanel::boostCalculator);
        c.Field("titleText", &ProjectBoostPanel::titleText);
        c.Field("itemPrefab", &ProjectBoostPanel::itemPrefab);
        c.Field("fillInterval", &ProjectBoostPanel::fillInterval);
        c.Method("OnOfferClicked", &ProjectBoostPanel::OnOfferClicked, {"offer"});
    }
}
