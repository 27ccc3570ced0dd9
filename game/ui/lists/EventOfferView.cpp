/*
 * Fills one row of the booking list from an event offer and registers the row class together with
 * its list builder. Name, description and price are written independently, so a prefab may leave
 * out any of the three texts.
 */
#include "game/ui/lists/EventOfferView.h"

#include "game/foundation/core/TextFormat.h"
#include "game/foundation/ui/ItemListBuilder.h"
#include "game/model/DirectorSeams.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"

namespace Game
{
    using VezozEngine::TextMesh::RtlTextSetter;

    void EventOfferView::OnBind(const mrt::Ref<EventOption>& offer, const mrt::Ref<mrt::Object>&)
    {
        // Without an offer the texts stay as they are, so a row bound earlier goes on showing its
        // previous offer.
        if (!offer)
            return;
        if (nameText)
            RtlTextSetter::SetCanvasText(nameText, offer->name);
        if (descriptionText)
            RtlTextSetter::SetCanvasText(descriptionText, offer->description);
        // The price is converted to double because the short number format is asked for with one.
        if (priceText)
            RtlTextSetter::SetCanvasText(priceText, TextFormat::ShortNumber(static_cast<double>(offer->price)));
    }

    void EventOfferView::Bind(mrt::ClassBuilder<EventOfferView>& c)
    {
        c.Field("nameText", &EventOfferView::nameText);
        c.Field("descriptionText", &EventOfferView::descriptionText);
        c.Field("priceText", &EventOfferView::priceText);
    }

    void RegisterEventOfferViewClasses(mrt::Assembly& assembly)
    {
        RegisterListItemClass<EventOfferView>(assembly, "Game", "EventOfferView");
        RegisterItemListBuilder<EventOfferView, EventOption>(assembly);
    }
}
