/*
 * Binds the office records' fields for reflection, copies timed effects in and out of the save
 * record, and answers whether the dialog panel shows. Both converter directions go through one
 * field-by-field copy, so a field left out of it is lost on saving and on loading alike.
 */
#include "game/ui/office/TimedEffect.h"

#include "Platform/ManagedRuntime/Format.h"
#include "game/flow/PanelServices.h"
#include "game/ui/panels/DialogPanel.h"

namespace Game
{
    mrt::Ref<mrt::String> TimedEffect::ToString() const
    {
        // A missing name prints as an empty string, so the formatter is handed a string in either
        // case.
        return mrt::Format(u"[TimedEffect seed {0}, name '{1}']", seed, name ? name : mrt::String::Empty());
    }

    void TimedEffect::Bind(mrt::ClassBuilder<TimedEffect>& c)
    {
        c.Field("kind", &TimedEffect::kind);
        c.Field("seed", &TimedEffect::seed);
        c.Field("name", &TimedEffect::name);
        c.Field("startTime", &TimedEffect::startTime);
        c.Field("duration", &TimedEffect::duration);
    }

    namespace
    {
        mrt::Ref<TimedEffect> Copy(const mrt::Ref<TimedEffect>& from)
        {
            // Null in gives null out, so an absent effect stays absent across a save.
            if (!from)
                return nullptr;
            mrt::Ref<TimedEffect> to = mrt::New<TimedEffect>();
            to->kind = from->kind;
            to->seed = from->seed;
            // The copy is a new object, but its name refers to the same string.
            to->name = from->name;
            to->startTime = from->startTime;
            to->duration = from->duration;
            return to;
        }
    }

    mrt::Ref<TimedEffect> TimedEffectConverter::ToSaved(const mrt::Ref<TimedEffect>& effect) { return Copy(effect); }
    mrt::Ref<TimedEffect> TimedEffectConverter::FromSaved(const mrt::Ref<TimedEffect>& record) { return Copy(record); }

    bool DirectorHook::IsPanelVisible()
    {
        // Without a root there is nowhere to look, and the answer is the same as for a hidden
        // panel or one not found.
        if (!uiRoot)
            return false;
        const mrt::Ref<DialogPanel> panel = mrt::As<DialogPanel>(uiRoot->FindPanel(mrt::TypeOf<DialogPanel>::Get()));
        return panel && panel->get_IsVisible();
    }

    void DirectorHook::Bind(mrt::ClassBuilder<DirectorHook>& c) { c.Field("uiRoot", &DirectorHook::uiRoot).NonSerialized(); }

    void TextSettingRecord::Bind(mrt::ClassBuilder<TextSettingRecord>& c)
    {
        c.Serializable();
        c.Field("key", &TextSettingRecord::key);
        c.Field("label", &TextSettingRecord::label);
        c.Field("value", &TextSettingRecord::value);
    }

    void RegisterTimedEffectClasses(mrt::Assembly& a)
    {
        a.Register<DirectorHook>("Game", "DirectorHook");
        a.Register<TextSettingRecord>("Game", "TextSettingRecord");
        a.Register<TimedEffect>("Game", "TimedEffect");
        a.Register<TimedEffectConverter>("Game", "TimedEffectConverter");
    }
}
