#pragma once

// The two button variants: one that shows a selected state and can form a
// radio group with its siblings, and an on/off switch with the preference
// access of the settings switches.

#include "Platform/ManagedRuntime/List.h"
#include "game/foundation/ui/ButtonWidget.h"

namespace Game
{
    class SelectableButtonWidget : public ButtonWidget
    {
        MRT_CLASS(SelectableButtonWidget, ButtonWidget)
    public:
        using Group = mrt::List<mrt::Ref<SelectableButtonWidget>>;

        SelectableButtonWidget();

        static constexpr const char* kCannotDeselectWarning =
            "SelectableButtonWidget: a radio group keeps one member selected; select another one instead.";

        // Shown while selected; optional.
        mrt::Ref<VezozEngine::GameObject> selectionMarker;
        // A second, smaller line under the caption; optional.
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> secondaryText;
        void SetSecondaryText(const mrt::Ref<mrt::String>& text);
        // Shared by the members of one radio group, set and kept by the
        // owning panel; a member refers to it weakly, since the group lists
        // the members.
        mrt::WeakRef<Group> group;

        void SetGroup(const mrt::Ref<Group>& value) { group = value; }
        mrt::Ref<Group> get_group() const { return group.Lock(); }
        void SetSelected(bool selected);
        void ShowSelected(bool selected);

        static void Bind(mrt::ClassBuilder<SelectableButtonWidget>& c);
    };

    class SwitchButtonWidget : public ButtonWidget
    {
        MRT_CLASS(SwitchButtonWidget, ButtonWidget)
    public:
        // Enabled while the switch is on.
        mrt::Ref<VezozEngine::Behaviour> checkMark;

        void SetChecked(bool on);
        static void SetPref(const mrt::Ref<mrt::String>& key, int32_t value);
        // Only a stored 1 reads as on.
        static bool GetPrefBool(const mrt::Ref<mrt::String>& key, int32_t defaultValue);

        static void Bind(mrt::ClassBuilder<SwitchButtonWidget>& c);
    };

    void RegisterToggleWidgetClasses(mrt::Assembly& assembly);
}
