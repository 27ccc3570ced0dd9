/*
 * Tells whether the dialog panel is showing by asking the panel host, and registers this hook and
 * the text record with reflection.
 */
#include "game/ui/office/DirectorHook.h"

#include "game/flow/PanelServices.h"
#include "game/ui/panels/DialogPanel.h"

namespace Game
{
    bool DirectorHook::IsPanelVisible()
    {
        // No host, no such panel or a panel of another type all count as not visible.
        if (!uiRoot)
            return false;
        const mrt::Ref<DialogPanel> panel = mrt::As<DialogPanel>(uiRoot->FindPanel(mrt::TypeOf<DialogPanel>::Get()));
        return panel && panel->get_IsVisible();
    }

    // NonSerialized keeps the host out of serialized data.
    void DirectorHook::Bind(mrt::ClassBuilder<DirectorHook>& c) { c.Field("uiRoot", &DirectorHook::uiRoot).NonSerialized(); }

    void TextSettingRecord::Bind(mrt::ClassBuilder<TextSettingRecord>& c)
    {
        c.Serializable();
        c.Field("key", &TextSettingRecord::key);
        c.Field("label", &TextSettingRecord::label);
        c.Field("value", &TextSettingRecord::value);
    }

    void RegisterDirectorHookClasses(mrt::Assembly& a)
    {
        a.Register<DirectorHook>("Game", "DirectorHook");
        a.Register<TextSettingRecord>("Game", "TextSettingRecord");
    }
}
