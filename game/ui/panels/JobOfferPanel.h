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
#include "game/flow/ContractBoard.h"
#include "game/rules/Contracts.h"
#include "game/ui/panels/PanelBase.h"
#include "game/foundation/ui/ItemListBuilder.h"
#include "game/model/data/SmallModelRecords.h"

namespace Game
{
    class IRunningGame;
    class NoticeArgs;
    class OfferEntryView;

    class JobOfferPanel final : public PanelBase
    {
        MRT_CLASS(JobOfferPanel, PanelBase)
    public:
        static constexpr bool kDialogPause = true;
        static constexpr int32_t kDefaultMode = 2;
        static constexpr const char16_t* kConfirmKey = u"job_confirm";

        // The running game (null: the root's) and its contract board, which
        // the screen's installer hands over.
        mrt::Ref<IRunningGame> runningGame;
        mrt::Ref<IContractBoard> contractBoard;
        mrt::Ref<ButtonWidget> confirmButton;
        mrt::Ref<VezozEngine::Transform> listParent;
        // The row of a work contract (the simple form) and of a client's
        // game (the detailed form, with its topic and platform).
        mrt::Ref<OfferEntryView> itemPrefab;
        mrt::Ref<OfferEntryView> detailedItemPrefab;
        mrt::Ref<ItemListBuilder<OfferEntryView, Offer>> filler;
        int32_t mode = kDefaultMode;
        // What the list shows, and the row's record of each job, in its order.
        mrt::Ref<ContractList> offers;
        mrt::Ref<mrt::List<mrt::Ref<Offer>>> rowOffers;
        mrt::Ref<Contract> selectedOffer;
        // The notification the list was opened from, or none.
        mrt::Ref<NoticeArgs> request;

        // The job as its row shows it: a client's game in the detailed form
        // with what it requires, any other job in the simple form.
        static mrt::Ref<Offer> OfferOf(const Contract& job);
        // The job a row of the list shows, none for a row of no job here.
        mrt::Ref<Contract> JobOf(const mrt::Ref<Offer>& shown) const;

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

    private:
        void FillRows();
    };
}
