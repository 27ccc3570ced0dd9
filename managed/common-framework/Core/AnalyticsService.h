#pragma once

// The framework's door to analytics: every custom event goes to each
// registered back end. A back end that appends one JSON line per event to a
// file serves the player; tests register recording ones.

#include <string>
#include <vector>

#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"

namespace TallowinCommonCore
{
    using AnalyticsParameters = mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::String>>;

    class IAnalyticsBackend : public mrt::Object
    {
        MRT_CLASS(IAnalyticsBackend, mrt::Object)
    public:
        // False when the event could not be taken.
        virtual bool OnEvent(const mrt::Ref<mrt::String>& eventName, const mrt::Ref<AnalyticsParameters>& parameters) = 0;
    };

    // Appends {"event": name, "parameters": {...}} as one line per event.
    class AnalyticsLogFile final : public IAnalyticsBackend
    {
        MRT_CLASS(AnalyticsLogFile, IAnalyticsBackend)
    public:
        static constexpr const char* kFileName = "analytics.log";
        std::string path;
        bool OnEvent(const mrt::Ref<mrt::String>& eventName, const mrt::Ref<AnalyticsParameters>& parameters) override;
        // The line of one event (without its line break).
        static std::string Line(const mrt::Ref<mrt::String>& eventName, const mrt::Ref<AnalyticsParameters>& parameters);
    };

    class AnalyticsService final : public mrt::Object
    {
        MRT_CLASS(AnalyticsService, mrt::Object)
    public:
        enum class Result : int32_t
        {
            Ok = 0,
            NoBackend = 1,
            NotTaken = 2,
        };
        // Every back end gets the event; Ok when all took it.
        Result SendEvent(const mrt::Ref<mrt::String>& eventName, const mrt::Ref<AnalyticsParameters>& parameters);

        static void AddBackend(const mrt::Ref<IAnalyticsBackend>& backend);
        static void RemoveBackend(const mrt::Ref<IAnalyticsBackend>& backend);
        static void ClearBackends();

        static void Bind(mrt::ClassBuilder<AnalyticsService>&) {}
    };

    void RegisterAnalyticsServiceClasses(mrt::Assembly& assembly);
}
