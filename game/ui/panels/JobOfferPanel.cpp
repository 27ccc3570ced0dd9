#include "game/ui/panels/JobOfferPanel.h"

#include "Platform/ManagedRuntime/Box.h"
#include "game/flow/GameDirector.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/core/TextFormat.h"
#include "game/model/company/Company.h"
#include "game/model/data/ModelUtilityRecords.h"
#include "game/model/messages/Notification.h"
#include "game/ui/GameUiController.h"
#include "managed/engine/Scripting/GameObject.h"

namespace Game
{
    namespace VE = VezozEngine;

    void JobOfferRow::OnBind(const mrt::Ref<Contract>& offer, const mrt::Ref<mrt::Object>&)
    {
        if (!offer)
            return;
        // The title is the job's id; its description names it in the player's language.
        const mrt::Ref<mrt::String> name = mrt::String::IsNullOrEmpty(offer->Description) ? offer->Title : StaticHelpers::LocaGet(offer->Description);
        ShowTexts(name, StaticHelpers::FormatArgs(StaticHelpers::LocaGet(mrt::Str(kDetailKey)),
                                                          {mrt::FormatArg(TextFormat::ShortNumber(offer->Payment)), mrt::FormatArg(offer->TimeLimitWeeks)}));
    }

    void JobOfferPanel::OnOfferClicked(const mrt::Ref<Contract>& offer)
    {
        selectedOffer = offer;
        UpdateConfirmButton();
    }

    void JobOfferPanel::UpdateConfirmButton()
    {
        if (VE::Object::op_Implicit(confirmButton))
            confirmButton->SetInteractable(static_cast<bool>(selectedOffer));
    }

    void JobOfferPanel::Confirm()
    {
        if (sound)
            sound->Play(mrt::Str(ISoundService::kClickSound), 1.0, 0.0);
        if (!selectedOffer || !VE::Object::op_Implicit(confirmButton) || !confirmButton->IsInteractable())
        {
            if (VE::Object::op_Implicit(confirmButton))
                confirmButton->Shake();
            return;
        }
        if (gameDirector)
            gameDirector->StartJob(selectedOffer);
        GoToState(mrt::Str(UiStates::kInGame));
    }

    void JobOfferPanel::OnElementAwake()
    {
        PanelBase::OnElementAwake();
        const mrt::WeakRef<JobOfferPanel> self(mrt::RefTo(this));
        if (VE::Object::op_Implicit(confirmButton))
            confirmButton->BindClick(ButtonWidget::Handler::FromCallable([self] {
                if (const mrt::Ref<JobOfferPanel> panel = self.Lock())
                    panel->Confirm();
            }));
    }

    void JobOfferPanel::OnShown(const mrt::Ref<mrt::Object>& argument)
    {
        // The running game's director when the scene names none.
        if (!gameDirector && appRoot)
            gameDirector = mrt::As<GameDirector>(appRoot->Director);
        PanelBase::OnShown(argument);
        selectedOffer = nullptr;
        const auto* boxed = dynamic_cast<const mrt::Box<int32_t>*>(argument.Get());
        mode = boxed ? boxed->value : kDefaultMode;
        request = mrt::As<NoticeArgs>(argument);
        offers = gameDirector ? gameDirector->GetJobOffers(mode) : mrt::New<ContractList>();
        const mrt::WeakRef<JobOfferPanel> self(mrt::RefTo(this));
        FillPickList<JobOfferRow>(
            filler, itemPrefab, listParent, offers,
            [self](const mrt::Ref<Contract>& offer) {
                if (const mrt::Ref<JobOfferPanel> panel = self.Lock())
                    panel->OnOfferClicked(offer);
            },
            0.0f, get_logger(), gameDirector ? gameDirector->Container : nullptr);
        UpdateConfirmButton();
    }

    void JobOfferPanel::OnHidden()
    {
        PanelBase::OnHidden();
        selectedOffer = nullptr;
        const mrt::Ref<NoticeArgs> opened = request;
        request = nullptr;
        if (opened && opened->Notification && gameDirector && gameDirector->Company)
            gameDirector->Company->get_NotificationQueue()->Remove(opened->Notification);
        if (gameDirector)
            gameDirector->ResumeGame(kDialogPause);
        if (opened && opened->OnDone)
            opened->OnDone();
    }

    void JobOfferPanel::RequestClose() { GoToState(mrt::Str(UiStates::kInGame)); }

    void JobOfferPanel::OnLanguageChanged()
    {
        PanelBase::OnLanguageChanged();
        if (VE::Object::op_Implicit(confirmButton))
            confirmButton->SetText(StaticHelpers::LocaGet(mrt::Str(kConfirmKey)));
    }

    void JobOfferPanel::Update()
    {
        PanelBase::Update();
        if (InputHelpers::IsBackPressed() && appRoot && appRoot->NoModalOpen())
            RequestClose();
    }

    void JobOfferPanel::Bind(mrt::ClassBuilder<JobOfferPanel>& c)
    {
        c.Field("gameDirector", &JobOfferPanel::gameDirector);
        c.Field("confirmButton", &JobOfferPanel::confirmButton);
        c.Field("listParent", &JobOfferPanel::listParent);
        c.Field("itemPrefab", &JobOfferPanel::itemPrefab);
        c.Method("OnOfferClicked", &JobOfferPanel::OnOfferClicked, {"offer"});
        c.Method("Confirm", &JobOfferPanel::Confirm);
    }
}
