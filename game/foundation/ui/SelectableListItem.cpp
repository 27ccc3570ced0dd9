#include "game/foundation/ui/SelectableListItem.h"

#include "game/foundation/ui/ButtonWidget.h"
#include "managed/engine/Scripting/GameObject.h"

namespace Game
{
    mrt::Ref<mrt::String> SelectableListItemBase::get_GroupKey() const { return groupKey ? groupKey : mrt::String::Empty(); }

    void SelectableListItemBase::Init()
    {
        if (!button)
            button = get_gameObject()->GetComponentInChildren<ButtonWidget>(false);
        if (button)
        {
            // A copy of a hidden template has not woken yet: its button
            // widget finds its parts first.
            if (!button->get_button())
                button->Awake();
            mrt::Ref<SelectableListItemBase> self(this);
            button->BindClick(ButtonWidget::Handler::FromCallable([self]() { self->OnClick(); }));
        }
        OnInit();
    }

    void SelectableListItemBase::OnClick()
    {
        if (clickCallback)
            clickCallback->Invoke(mrt::Ref<SelectableListItemBase>(this));
    }

    void SelectableListItemBase::Show(bool visible) { get_gameObject()->SetActive(visible); }

    void SelectableListItemBase::SetSelected(bool selected)
    {
        isSelected = selected;
        OnSelectionChanged(selected);
        UpdateSelectedLook();
    }

    // The player has no animator component, so no button has one: the
    // selected look is the view's own, set in OnSelectionChanged.
    void SelectableListItemBase::UpdateSelectedLook() {}

    void SelectableListItemBase::RefreshSelectedLook() { UpdateSelectedLook(); }

    void SelectableListItemBase::SetButtonInteractable(bool enabled)
    {
        if (button)
            button->SetInteractable(enabled);
    }

    void SelectableListItemBase::BindObject(const mrt::Ref<mrt::Object>&, const mrt::Ref<mrt::Object>&) {}

    void SelectableListItemBase::Bind(mrt::ClassBuilder<SelectableListItemBase>& c)
    {
        c.Field("button", &SelectableListItemBase::button);
        c.Method("Init", &SelectableListItemBase::Init);
        c.Method("OnClick", &SelectableListItemBase::OnClick);
        c.Method("Show", &SelectableListItemBase::Show, {"visible"});
        c.Method("SetSelected", &SelectableListItemBase::SetSelected, {"selected"});
        c.Method("RefreshSelectedLook", &SelectableListItemBase::RefreshSelectedLook);
    }

    void RegisterSelectableListItemClasses(mrt::Assembly& a)
    {
        a.Register<SelectableListItemBase>("Game", "SelectableListItemBase");
    }
}
