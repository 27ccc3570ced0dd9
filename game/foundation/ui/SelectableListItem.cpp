/*
 * Ties a list item's button to the callback its builder listens on and keeps the selected flag in
 * step with the button's animator. Init has to run before clicks can arrive: it finds the button
 * and binds OnClick, which hands the item to clickCallback and leaves the selected flag alone.
 * Selection comes in through SetSelected, which stores the flag, calls the view's hook and then
 * drives the animator.
 */
#include "game/foundation/ui/SelectableListItem.h"

#include "game/foundation/ui/ButtonWidget.h"
#include "managed/engine/Animation/AnimationModule.h"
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
        // Runs even when no button was found, so a view's OnInit must allow for a null button.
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
        // The flag is stored first, so a view that reads get_IsSelected inside the hook gets the
        // new value. The old value is not compared: selecting an item twice runs the hook twice.
        isSelected = selected;
        OnSelectionChanged(selected);
        UpdateSelectedLook();
    }

    int32_t SelectableListItemBase::SelectedParameterId()
    {
        static const int32_t id = VezozEngine::Animator::StringToHash(mrt::Str(kSelectedParameter));
        return id;
    }

    // The button's animator shows the selection; a button without one
    // keeps the view's own look (OnSelectionChanged).
    void SelectableListItemBase::UpdateSelectedLook()
    {
        if (!button || !VezozEngine::Object::op_Implicit(button))
            return;
        const mrt::Ref<VezozEngine::Animator> animator = button->GetComponent<VezozEngine::Animator>();
        if (VezozEngine::Object::op_Implicit(animator))
            animator->SetBool(SelectedParameterId(), isSelected);
    }

    void SelectableListItemBase::RefreshSelectedLook() { UpdateSelectedLook(); }

    void SelectableListItemBase::SetButtonInteractable(bool enabled)
    {
        if (button)
            button->SetInteractable(enabled);
    }

    // An item derived straight from this untyped base ignores its element; SelectableListItem
    // overrides this with the typed bind.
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
