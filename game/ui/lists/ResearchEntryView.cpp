/*
 * Shows a research's name in a selectable list row and registers the row class together with a
 * list builder that pairs it with ResearchItem.
 */
#include "game/ui/lists/ResearchEntryView.h"

#include "game/foundation/ui/ItemListBuilder.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"

namespace Game
{
    using VezozEngine::TextMesh::RtlTextSetter;

    void ResearchEntryView::OnBind(const mrt::Ref<ResearchItem>& item, const mrt::Ref<mrt::Object>&)
    {
        // Without an item or a text part nothing is written, and the text keeps what it held.
        if (item && nameText)
            RtlTextSetter::SetCanvasText(nameText, item->get_Name());
    }

    void ResearchEntryView::Bind(mrt::ClassBuilder<ResearchEntryView>& c) { c.Field("nameText", &ResearchEntryView::nameText); }

    void RegisterResearchEntryViewClasses(mrt::Assembly& assembly)
    {
        RegisterListItemClass<ResearchEntryView>(assembly, "Game", "ResearchEntryView");
        RegisterItemListBuilder<ResearchEntryView, ResearchItem>(assembly);
    }
}
