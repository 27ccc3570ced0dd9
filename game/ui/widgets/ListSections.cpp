/*
 * Drives the visible state of a sectioned list's pieces. A header takes its title and icon from
 * the caller and can light up for a while, ended by a delayed action that first checks it is still
 * the latest one. A tab and a section view look up their button and header on first use and then
 * keep them. The section view can also strip a template down to its header and its entry parent.
 */
#include "game/ui/widgets/ListSections.h"

#include "game/foundation/core/TimedRoutines.h"
#include "game/foundation/ui/LiveObjects.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"

namespace Game
{
    namespace VE = VezozEngine;

    void ListSectionHeader::SetTitle(const mrt::Ref<mrt::String>& text)
    {
        if (!title)
            mrt::ThrowNullReference();
        VE::TextMesh::RtlTextSetter::SetCanvasText(title, text);
    }

    bool ListSectionHeader::HasIcon() { return VE::Object::op_Implicit(icon); }

    void ListSectionHeader::SetIcon(const mrt::Ref<VE::Sprite>& sprite)
    {
        if (!icon)
            mrt::ThrowNullReference();
        icon->set_sprite(sprite);
    }

    // Each call takes a new run number, and the delayed end acts only if its number is still
    // current. Highlight(2) at second 0 and again at second 1 gives runs 1 and 2: the end at
    // second 2 finds 2 instead of 1 and does nothing, the one at second 3 switches off.
    void ListSectionHeader::Highlight(float seconds)
    {
        highlighted = true;
        if (VE::Object::op_Implicit(highlight))
            highlight->SetActive(true);
        // Only the last highlight's end counts.
        const int32_t run = ++highlightRun;
        // Held weakly, so a waiting end does not keep a removed header alive.
        mrt::WeakRef<ListSectionHeader> weak{mrt::Ref<ListSectionHeader>(this)};
        auto end = DoneAction::FromCallable([weak, run] {
            if (mrt::Ref<ListSectionHeader> self = weak.Lock(); self && VE::Object::op_Implicit(self) && self->highlightRun == run)
                self->EndHighlight();
        });
        TimedRoutines::RunWithDelay(nullptr, end, seconds);
    }

    void ListSectionHeader::EndHighlight()
    {
        highlighted = false;
        if (VE::Object::op_Implicit(highlight))
            highlight->SetActive(false);
    }

    mrt::Ref<ButtonWidget> ListSectionTab::get_Button()
    {
        if (!button)
            button = get_gameObject()->GetComponentInChildren<ButtonWidget>(true);
        return button;
    }

    void ListSectionTab::SetSelected(bool value)
    {
        selected = value;
        if (VE::Object::op_Implicit(selectedMarker))
            selectedMarker->SetActive(value);
    }

    void ListSectionTab::SetIcon(const mrt::Ref<VE::Sprite>& sprite)
    {
        // The icon is optional on a tab, unlike on the header, where a missing one throws.
        if (!VE::Object::op_Implicit(icon))
            return;
        icon->set_sprite(sprite);
        icon->get_gameObject()->SetActive(VE::Object::op_Implicit(sprite));
    }

    mrt::Ref<ListSectionHeader> ListSectionView::get_Header()
    {
        if (!header)
            header = get_gameObject()->GetComponentInChildren<ListSectionHeader>(true);
        return header;
    }

    mrt::Ref<VE::Transform> ListSectionView::get_EntryParent()
    {
        return IsLive(entries) ? entries : get_transform();
    }

    void ListSectionView::Prepare()
    {
        mrt::Ref<ListSectionHeader> keep = get_Header();
        mrt::Ref<VE::Transform> entryParent = get_EntryParent();
        // At once: the template is copied in the same frame.
        const auto clear = [&](const mrt::Ref<VE::Transform>& transform) {
            // Counts down because DestroyImmediate takes the child out at once: going up, the next
            // child would slip into the freed index and be skipped.
            for (int32_t i = transform->get_childCount() - 1; i >= 0; --i)
            {
                mrt::Ref<VE::Transform> child = transform->GetChild(i);
                // The header may sit deeper: the child holding it stays, as
                // does the entries' parent.
                if ((keep && keep->get_transform()->IsChildOf(child)) || child.Get() == entryParent.Get())
                    continue;
                VE::Object::DestroyImmediate(child->get_gameObject());
            }
        };
        clear(get_transform());
        // When the section is its own entry parent, the first pass has already emptied it.
        // Otherwise that parent was spared above by identity, which works only for a direct child,
        // and is emptied here.
        if (entryParent.Get() != get_transform().Get())
            clear(entryParent);
        categoryId = kNoCategory;
    }

    void ListSectionHeader::Bind(mrt::ClassBuilder<ListSectionHeader>& c)
    {
        c.Field("title", &ListSectionHeader::title);
        c.Field("icon", &ListSectionHeader::icon);
        c.Field("highlight", &ListSectionHeader::highlight);
    }

    void ListSectionTab::Bind(mrt::ClassBuilder<ListSectionTab>& c)
    {
        c.Field("button", &ListSectionTab::button);
        c.Field("selectedMarker", &ListSectionTab::selectedMarker);
        c.Field("icon", &ListSectionTab::icon);
    }

    void ListSectionView::Bind(mrt::ClassBuilder<ListSectionView>& c)
    {
        c.Field("restartOnCreate", &ListSectionView::restartOnCreate);
        c.Field("entries", &ListSectionView::entries);
        c.Method("Prepare", &ListSectionView::Prepare);
    }

    void RegisterListSectionClasses(mrt::Assembly& a)
    {
        a.Register<ListSectionHeader>("Game", "ListSectionHeader");
        a.Register<ListSectionTab>("Game", "ListSectionTab");
        a.Register<ListSectionView>("Game", "ListSectionView");
    }
}
