#pragma once

// Two small classes that sit with the office views: the director's panel
// hook and a serializable text record. (A staff member's timed effects are
// its pending points, copied both ways by the staff save record.)

#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"

namespace Game
{
    class IPanelHost;

    // Held by the game director: whether the dialog panel shows.
    class DirectorHook final : public mrt::Object
    {
        MRT_CLASS(DirectorHook, mrt::Object)
    public:
        mrt::Ref<IPanelHost> uiRoot;

        bool IsPanelVisible();
        bool Notify(bool) { return false; }

        static void Bind(mrt::ClassBuilder<DirectorHook>& c);
    };

    class TextSettingRecord final : public mrt::Object
    {
        MRT_CLASS(TextSettingRecord, mrt::Object)
    public:
        static constexpr const char16_t* kDefaultValue = u"default";

        mrt::Ref<mrt::String> key = mrt::String::Empty();
        mrt::Ref<mrt::String> label = mrt::String::Empty();
        mrt::Ref<mrt::String> value = mrt::Str(kDefaultValue);

        static void Bind(mrt::ClassBuilder<TextSettingRecord>& c);
    };

    void RegisterDirectorHookClasses(mrt::Assembly& assembly);
}
