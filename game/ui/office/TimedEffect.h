#pragma once

// Small records that sit with the office views: a staff member's timed
// effect and its copy for the save record, the director's panel hook, and a
// serializable text record.

#include <cstdint>

#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"

namespace Game
{
    class IPanelHost;

    class TimedEffect final : public mrt::Object
    {
        MRT_CLASS(TimedEffect, mrt::Object)
    public:
        // The kind of the effects that staff members create.
        static constexpr int32_t kStaffKind = 1200;

        int32_t kind = 0;
        int32_t seed = 0;
        mrt::Ref<mrt::String> name;
        double startTime = 0;
        double duration = 0;

        // Ends at startTime + duration on the director's clock.
        bool HasEndedAt(double now) const { return startTime + duration <= now; }
        mrt::Ref<mrt::String> ToString() const override;

        static void Bind(mrt::ClassBuilder<TimedEffect>& c);
    };

    // A staff member's effects go into the save record as copies and come
    // back as copies, so a loaded game shares no record with the saved one.
    class TimedEffectConverter final : public mrt::Object
    {
        MRT_CLASS(TimedEffectConverter, mrt::Object)
    public:
        static mrt::Ref<TimedEffect> ToSaved(const mrt::Ref<TimedEffect>& effect);
        static mrt::Ref<TimedEffect> FromSaved(const mrt::Ref<TimedEffect>& record);
        static void Bind(mrt::ClassBuilder<TimedEffectConverter>&) {}
    };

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

    void RegisterTimedEffectClasses(mrt::Assembly& assembly);
}
