#include "game/ui/panels/ProjectBoostPanel.h"

#include "game/flow/GameDirector.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/model/company/Company.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/ModelUtilityRecords.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"

namespace Game
{
    namespace VE = VezozEngine;

    void ProjectBoostPanel::OnOfferClicked(const mrt::Ref<BoostOffer>& offer) { selectedOffer = offer; }

    void ProjectBoostPanel::OnConfirmClicked()
    {
        if (sound)
            sound->Play(mrt::Str(ISoundService::kClickSound), 1.0, 0.0);
        const Company* company = director ? director->Company.Get() : nullptr;
        if (!selectedOffer || !company || company->cash < selectedOffer->price)
        {
            if (VE::Object::op_Implicit(confirmButton))
                confirmButton->Shake();
            return;
        }
        const mrt::WeakRef<ProjectBoostPanel> self(mrt::RefTo(this));
        ButtonWidget::InvokeLocked(mrt::Action<>::FromCallable([self] {
            if (const mrt::Ref<ProjectBoostPanel> panel = self.Lock())
                panel->Buy();
        }));
    }

    void ProjectBoostPanel::Buy()
    {
        if (boostCalculator)
            boostCalculator->ApplyBoost(director->Company.Get(), selectedOffer);
        GoToState(mrt::Str(UiStates::kInGame));
    }

    void ProjectBoostPanel::OnShown(const mrt::Ref<mrt::Object>& argument)
    {
        NotificationDialogBase::OnShown(argument);
        selectedOffer = nullptr;
        const GameProject* project = director && director->Company ? director->Company->currentProject.Get() : nullptr;
        const mrt::Ref<mrt::String> name = project && project->name ? project->name : mrt::String::Empty();
        if (VE::Object::op_Implicit(titleText))
            VE::TextMesh::RtlTextSetter::SetCanvasText(titleText,
                                                       StaticHelpers::FormatArgs(StaticHelpers::LocaGet(mrt::Str(kTitleKey)), {mrt::FormatArg(name)}));
        offers = boostCalculator ? boostCalculator->offers : mrt::New<BoostCalculator::Offers>();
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
        if (InputHelpers::IsBackPressed() && appRoot && appRoot->NoModalOpen())
            GoToState(mrt::Str(UiStates::kInGame));
    }

    void ProjectBoostPanel::Bind(mrt::ClassBuilder<ProjectBoostPanel>& c)
    {
        c.Field("boostCalculator", &ProjectBoostPanel::boostCalculator);
        c.Field("titleText", &ProjectBoostPanel::titleText);
        c.Method("OnOfferClicked", &ProjectBoostPanel::OnOfferClicked, {"offer"});
    }
}
