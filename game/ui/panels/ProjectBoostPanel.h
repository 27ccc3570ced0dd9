#pragma once

// The paid boosts for the game in development, opened by their
// notification: the boost calculator's offers, one picked and bought when
// the cash covers its price. The notification's close (the base's) takes it
// off the queue, resumes the game and runs its onDone, bought or not.

#include "Platform/ManagedRuntime/Reflection.h"
#include "game/ui/panels/NotificationDialogBase.h"
#include "game/ui/panels/PickRow.h"
#include "game/ui/widgets/BoostCalculator.h"
#include "managed/text-mesh/components/TextBase.h"

namespace Game
{
    // An offer of the list: its label, and its price with the points it adds.
    class BoostOfferRow final : public PickRow<BoostOffer>
    {
        MRT_CLASS(BoostOfferRow, PickRow<BoostOffer>)
    public:
        static constexpr const char16_t* kDetailKey = u"boost_offer_detail";

    protected:
        void OnBind(const mrt::Ref<BoostOffer>& offer, const mrt::Ref<mrt::Object>& context) override;
    };

    class ProjectBoostPanel final : public NotificationDialogBase
    {
        MRT_CLASS(ProjectBoostPanel, NotificationDialogBase)
    public:
        static constexpr const char16_t* kTitleKey = u"boost_title";
        // Before the first game (the welcome's offers) the title names no project.
        static constexpr const char16_t* kTitleNoProjectKey = u"boost_title_next_game";
        static constexpr const char16_t* kBuyKey = u"boost_buy";

        // Without one the panel makes its own at the first opening.
        mrt::Ref<BoostCalculator> boostCalculator;
        // One row per offer under the content root, one every fillInterval.
        mrt::Ref<BoostOfferRow> itemPrefab;
        mrt::Ref<ItemListBuilder<BoostOfferRow, BoostOffer>> filler;
        float fillInterval = 0.02f;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> titleText;
        mrt::Ref<BoostOffer> selectedOffer;
        // What the list shows.
        mrt::Ref<BoostCalculator::Offers> offers;

        void OnOfferClicked(const mrt::Ref<BoostOffer>& offer);
        void OnConfirmClicked() override;
        void Buy();

        void OnShown(const mrt::Ref<mrt::Object>& argument) override;
        void OnLanguageChanged() override;
        void Update() override;

        static void Bind(mrt::ClassBuilder<ProjectBoostPanel>& c);
    };
}
