#pragma once

// A research in a selection panel's list: its name on the entry's button.
// The research rows with price and requirements plug in here when they come.

#include "Platform/ManagedRuntime/Reflection.h"
#include "game/foundation/ui/SelectableListItem.h"
#include "game/model/data/ResearchItem.h"

namespace VezozEngine::TextMesh
{
    class MTX_TextBase;
}

namespace Game
{
    class ResearchEntryView final : public SelectableListItem<ResearchItem>
    {
        MRT_CLASS(ResearchEntryView, SelectableListItem<ResearchItem>)
    public:
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> nameText;

        static void Bind(mrt::ClassBuilder<ResearchEntryView>& c);

    protected:
        void OnBind(const mrt::Ref<ResearchItem>& item, const mrt::Ref<mrt::Object>& context) override;
    };

    void RegisterResearchEntryViewClasses(mrt::Assembly& assembly);
}
