/*
 * Drives the selected look of radio buttons and the mark and stored preference of switches.
 * SetSelected looks up the shared group, then calls ShowSelected on this button alone or on every
 * member; the group stores no selection, so the markers are its only record here. For a switch the
 * two sides are separate: SetChecked stores nothing and SetPref leaves the mark as it is, so a
 * caller that wants both makes both calls.
 */
#include "game/foundation/ui/ToggleWidgets.h"

#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/PlayerPrefs.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"

namespace Game
{
    namespace
    {
        const mrt::Ref<TallowinCommonCore::Logger>& Log()
        {
            static const mrt::Ref<TallowinCommonCore::Logger> s_Log = TallowinCommonCore::Logger::For<SelectableButtonWidget>();
            return s_Log;
        }
    }

    SelectableButtonWidget::SelectableButtonWidget() : group(mrt::New<Group>()) {}

    void SelectableButtonWidget::SetSelected(bool selected)
    {
        const mrt::Ref<SelectableButtonWidget> self(this);
        // The lock gives a strong reference that keeps the list alive through the loop below, or
        // null once its owner has let it go.
        const mrt::Ref<Group> group = get_group();
        // A button that no group lists acts alone, so it can also be deselected.
        if (!group || group->Count() == 0 || !group->Contains(self))
        {
            ShowSelected(selected);
            return;
        }
        // Inside a group false changes nothing but the log, since no other member would take over
        // the selection.
        if (!selected)
        {
            Log()->Warning(kCannotDeselectWarning);
            return;
        }
        for (int32_t i = 0; i < group->Count(); ++i)
        {
            const mrt::Ref<SelectableButtonWidget>& member = (*group)[i];
            // In a group of A, B and C, selecting B passes false, true, false.
            member->ShowSelected(VezozEngine::Object::op_Equality(member, self));
        }
    }

    // No animator exists in this player: the marker is the whole look.
    void SelectableButtonWidget::ShowSelected(bool selected)
    {
        if (VezozEngine::Object::op_Implicit(selectionMarker))
            selectionMarker->SetActive(selected);
    }

    void SelectableButtonWidget::SetSecondaryText(const mrt::Ref<mrt::String>& text)
    {
        if (VezozEngine::Object::op_Implicit(secondaryText))
            VezozEngine::TextMesh::RtlTextSetter::SetCanvasText(secondaryText, text);
    }

    void SelectableButtonWidget::Bind(mrt::ClassBuilder<SelectableButtonWidget>& c)
    {
        c.Field("selectionMarker", &SelectableButtonWidget::selectionMarker);
        c.Field("secondaryText", &SelectableButtonWidget::secondaryText);
        c.Method("SetSelected", &SelectableButtonWidget::SetSelected, {"selected"});
    }

    void SwitchButtonWidget::SetChecked(bool on)
    {
        if (!checkMark)
            mrt::ThrowNullReference();
        checkMark->set_enabled(on);
    }

    void SwitchButtonWidget::SetPref(const mrt::Ref<mrt::String>& key, int32_t value) { VezozEngine::PlayerPrefs::SetInt(key, value); }

    bool SwitchButtonWidget::GetPrefBool(const mrt::Ref<mrt::String>& key, int32_t defaultValue)
    {
        // The default goes through the same test: with nothing stored, a default of 1 gives true
        // and 0 or 2 gives false.
        return VezozEngine::PlayerPrefs::GetInt(key, defaultValue) == 1;
    }

    void SwitchButtonWidget::Bind(mrt::ClassBuilder<SwitchButtonWidget>& c)
    {
        c.Field("checkMark", &SwitchButtonWidget::checkMark);
        c.Method("SetChecked", &SwitchButtonWidget::SetChecked, {"on"});
    }

    void RegisterToggleWidgetClasses(mrt::Assembly& a)
    {
        a.Register<SelectableButtonWidget>("Game", "SelectableButtonWidget");
        a.Register<SwitchButtonWidget>("Game", "SwitchButtonWidget");
    }
}
