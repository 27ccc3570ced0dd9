#pragma once

// The invitation to the yearly show: the company's stands, one to pick and
// pay for. Opening clears a booking made earlier in the year; the back key
// leaves without booking, so no result comes that year.

#include "Platform/ManagedRuntime/Reflection.h"
#include "game/foundation/ui/ItemListBuilder.h"
#include "game/ui/panels/NotificationDialogBase.h"

namespace VezozEngine::TextMesh
{
    class MTX_TextBase;
}

namespace Game
{
    class EventOfferView;
    class EventOption;

    class YearlyEventBookingPanel final : public NotificationDialogBase
    {
        MRT_CLASS(YearlyEventBookingPanel, NotificationDialogBase)
    public:
        using OfferFiller = ItemListBuilder<EventOfferView, EventOption>;

        static constexpr const char16_t* kTitleKey = u"midyear_booking_title";
        static constexpr const char16_t* kConfirmKey = u"midyear_booking_confirm";
        static constexpr float kFillInterval = 0.02f;

        YearlyEventBookingPanel();

        mrt::Ref<OfferFiller> filler;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> titleText;
        mrt::Ref<EventOfferView> offerPrefab;

        const mrt::Ref<EventOption>& get_selectedOffer() const { return selectedOffer; }

        void OnOfferClicked(const mrt::Ref<EventOfferView>& view);
        void UpdateConfirmButton();
        // Books the selected stand when the cash covers it, else shakes.
        void OnConfirmClicked() override;
        void Book(const mrt::Ref<EventOption>& offer);

        // Makes the list builder when the scene stores none.
        void OnElementAwake() override;
        void OnShown(const mrt::Ref<mrt::Object>& argument) override;
        void OnBackRequested() override { RequestClose(); }
        void Update() override;
        void OnLanguageChanged() override;

        static void Bind(mrt::ClassBuilder<YearlyEventBookingPanel>& c);

    private:
        mrt::Ref<EventOption> selectedOffer;
    };

    void RegisterYearlyEventBookingPanelClasses(mrt::Assembly& assembly);
}
