#pragma once

// A log whose lines are written on the main thread: each call captures its
// message at once and hands the writing to the main-thread dispatcher.

#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"

namespace Game
{
    struct CodeAndText;

    class DeferredLog final : public mrt::Object
    {
        MRT_CLASS(DeferredLog, mrt::Object)
    public:
        static constexpr const char16_t* kInfoLevel = u"Info";
        static constexpr const char16_t* kWarningLevel = u"Warning";
        static constexpr const char16_t* kErrorLevel = u"Error";
        static constexpr const char16_t* kWarningTag = u"[!]";
        static constexpr const char16_t* kErrorTag = u"[!!]";

        static bool get_verbose();
        static void set_verbose(bool value);
        static bool get_warningsEnabled();
        static void set_warningsEnabled(bool value);

        // Only while verbose.
        static void Log(const mrt::Ref<mrt::String>& message);
        // Only while warnings are enabled; both are written as warnings.
        static void Warn(const mrt::Ref<mrt::String>& message);
        static void Error(const mrt::Ref<mrt::String>& message);
        // "tag time level: message", the time of day local.
        static mrt::Ref<mrt::String> FormatLine(const mrt::Ref<mrt::String>& tag, const mrt::Ref<mrt::String>& level,
                                                const mrt::Ref<mrt::String>& message);
        static mrt::Ref<mrt::String> Describe(const CodeAndText* item);

        static void Bind(mrt::ClassBuilder<DeferredLog>& c);
    };

    void RegisterDeferredLogClasses(mrt::Assembly& assembly);
}
