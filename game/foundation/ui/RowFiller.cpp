/*
 * Gives a layout element the width that is left over in a row. Awake caches the row's rect and its
 * layout spacing; UpdateFiller works from both, so it returns early while the row or the reference
 * is not live, and it measures afresh on each call.
 */
#include "game/foundation/ui/RowFiller.h"

#include "managed/ui/Layout/HorizontalOrVerticalLayoutGroup.h"

namespace Game
{
    namespace VE = VezozEngine;

    void RowFiller::Awake()
    {
        row = get_gameObject()->GetComponent<VE::RectTransform>();
        // With neither layout group on the object, the bound spacing value stays in force.
        if (mrt::Ref<VE::UI::HorizontalLayoutGroup> horizontal = get_gameObject()->GetComponent<VE::UI::HorizontalLayoutGroup>())
            spacing = horizontal->get_spacing();
        if (mrt::Ref<VE::UI::VerticalLayoutGroup> vertical = get_gameObject()->GetComponent<VE::UI::VerticalLayoutGroup>())
            spacing = vertical->get_spacing();
    }

    void RowFiller::UpdateFiller()
    {
        if (!VE::Object::op_Implicit(row) || !VE::Object::op_Implicit(reference))
            return;
        // Created on the first call and reused later; a filler the engine has destroyed is made
        // again.
        if (!VE::Object::op_Implicit(filler))
        {
            mrt::Ref<VE::GameObject> go = VE::GameObject::New(mrt::Str(kFillerName));
            go->AddComponent<VE::RectTransform>();
            filler = go->AddComponent<VE::UI::LayoutElement>();
            go->get_transform()->SetParent(row, false);
        }
        mrt::Ref<VE::Transform> fillerTransform = filler->get_transform();
        // Has to precede the lookup below: with the filler last, index count - 2 is the item
        // before it. Three items and the filler give count 4 and index 2; the filler alone gives
        // count 1 and no item.
        fillerTransform->SetAsLastSibling();
        const int32_t count = row->get_childCount();
        lastItem = count >= 2 ? mrt::As<VE::RectTransform>(row->GetChild(count - 2)) : nullptr;
        const float lastWidth = lastItem ? lastItem->get_rect().get_width() : 0.0f;
        // A reference of 800, a last item of 300 and a spacing of 10 leave 490.
        filler->set_preferredWidth(reference->get_rect().get_width() - lastWidth - spacing);
    }

    void RowFiller::Bind(mrt::ClassBuilder<RowFiller>& c)
    {
        c.Field("reference", &RowFiller::reference);
        c.Field("spacing", &RowFiller::spacing);
        c.Method("Awake", &RowFiller::Awake);
        c.Method("UpdateFiller", &RowFiller::UpdateFiller);
    }

    void RegisterRowFillerClasses(mrt::Assembly& a) { a.Register<RowFiller>("Game", "RowFiller"); }
}
