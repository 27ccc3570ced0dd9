#pragma once

// The list of jobs the company can take in one work mode (the contract
// board's offers): a tapped offer enables the confirm button, another tap
// replaces it, and confirming takes the job and returns to the game. The
// list opens with the work mode as a boxed whole number (none: mode 2). It
// does not pause the game itself; its close gives back the dialog pause
// that the list was opened under. Opened from the side job's notification
// (mode 2), its close takes that notification off the queue and runs its
// completion, so the queue is not held by it.

#include <cstdint>

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/rules/Contracts.h"
#include "game/ui/panels/PanelBase.h"
#include "game/ui/panels/PickRow.h"

namespace Game
{
    class GameDirector;
    class NoticeArgs;

    // A job of the list: its name, and what it pays in how many weeks.
    class JobOfferRow final : public PickRow<Contract>
    {
        MRT_CLASS(JobOfferRow, PickRow<Contract>)
    public:
        static constexpr const char16_t* kDetailKey = u"job_offer_detail";

    protected:
        void OnBind(const mrt::Ref<Contract>& offer, const mrt::Ref<mrt::Object>& context) override;
    };

    class JobOfferPanel final : public PanelBase
    {
        MRT_CLASS(JobOfferPanel, PanelBase)
    public:
        static constexpr bool kDialogPause = true;
        static constexpr int32_t kDefaultMode = 2;
        static constexpr const char16_t* kConfirmKey = u"job_confirm";

        mrt::Ref<GameDirector> gameDirector;
        mrt::Ref<ButtonWidget> confirmButton;
        mrt::Ref<VezozEngine::Transform> listParent;
        mrt::Ref<JobOfferRow> itemPrefab;
        mrt::Ref<ItemListBuilder<JobOfferRow, Contract>> filler;
        int32_t mode = kDefaultMode;
        // What the list shows.
        mrt::Ref<ContractList> offers;
        mrt::Ref<Contract> selectedOffer;
        // The notification the list was opened from, or none.
        mrt::Ref<NoticeArgs> request;

        void OnOfferClicked(const mrt::Ref<Contract>& offer);
        void UpdateConfirmButton();
        void Confirm();

        void OnElementAwake() override;
        void OnShown(const mrt::Ref<mrt::Object>& argument) override;
        void OnHidden() override;
        void RequestClose() override;
        void OnLanguageChanged() override;
        void Update() override;

        static void Bind(mrt::ClassBuilder<JobOfferPanel>& c);
    };
}
