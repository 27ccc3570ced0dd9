#pragma once

// One stand of the yearly show in the booking list: its name, description
// and price, the price in the warning colour while the cash does not cover it.

#include "Platform/ManagedRuntime/Reflection.h"
#include "game/foundation/ui/SelectableListItem.h"
#include "game/model/company/Company.h"

namespace VezozEngine::TextMesh
{
    class MTX_TextBase;
}

namespace Game
{
    class IGameSession;

    class EventOfferView final : public SelectableListItem<EventOption>
    {
        MRT_CLASS(EventOfferView, SelectableListItem<EventOption>)
    public:
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> nameText;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> descriptionText;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> priceText;
        // For the company's cash; the price shows plain without it.
        mrt::Ref<IGameSession> director;

        static void Bind(mrt::ClassBuilder<EventOfferView>& c);

    protected:
        void OnBind(const mrt::Ref<EventOption>& offer, const mrt::Ref<mrt::Object>& context) override;
    };

    void RegisterEventOfferViewClasses(mrt::Assembly& assembly);
}
