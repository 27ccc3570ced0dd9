/*
 * Sends an event to the registered back ends and sums up their answers in one result. The list of
 * back ends belongs to the process and not to a service object, so every AnalyticsService sees the
 * same ones. AnalyticsLogFile is one such back end: it has Line build the JSON text and appends it
 * to its file.
 */
#include "managed/common-framework/Core/AnalyticsService.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace TallowinCommonCore
{
    namespace
    {
        std::vector<mrt::Ref<IAnalyticsBackend>>& Backends()
        {
            // Made on first use and never deleted, so the list can be used while other static
            // objects are being built or torn down.
            static auto* s_Backends = new std::vector<mrt::Ref<IAnalyticsBackend>>();
            return *s_Backends;
        }

        void AppendJsonString(std::string& out, const mrt::Ref<mrt::String>& text)
        {
            // A null text becomes the bare word null, which keeps it apart from an empty text,
            // written as two quotes.
            if (!text)
            {
                out += "null";
                return;
            }
            out += '"';
            for (const char c : mrt::ToUtf8(text))
            {
                // Plain char may be signed. Without the cast a UTF-8 byte such as 0xC3 could be
                // negative, pass the test for control characters and be escaped by mistake.
                const auto b = static_cast<unsigned char>(c);
                if (c == '"' || c == '\\')
                {
                    out += '\\';
                    out += c;
                }
                else if (b < 0x20)
                {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", b);
                    out += escaped;
                }
                else
                {
                    out += c;
                }
            }
            out += '"';
        }
    }

    // Null parameters give null and an empty dictionary gives {}. An event "start" with level "2"
    // gives {"event":"start","parameters":{"level":"2"}}.
    std::string AnalyticsLogFile::Line(const mrt::Ref<mrt::String>& eventName, const mrt::Ref<AnalyticsParameters>& parameters)
    {
        std::string line = "{\"event\":";
        AppendJsonString(line, eventName);
        line += ",\"parameters\":";
        if (!parameters)
            line += "null";
        else
        {
            line += '{';
            bool first = true;
            for (const auto& entry : *parameters)
            {
                if (!first)
                    line += ',';
                first = false;
                AppendJsonString(line, entry.Key);
                line += ':';
                AppendJsonString(line, entry.Value);
            }
            line += '}';
        }
        return line + "}";
    }

    bool AnalyticsLogFile::OnEvent(const mrt::Ref<mrt::String>& eventName, const mrt::Ref<AnalyticsParameters>& parameters)
    {
        // Opened anew for each event and closed on return. If opening fails, the stream is in a
        // failed state and the event counts as not taken.
        std::ofstream out(path, std::ios::binary | std::ios::app);
        out << Line(eventName, parameters) << '\n';
        return static_cast<bool>(out);
    }

    AnalyticsService::Result AnalyticsService::SendEvent(const mrt::Ref<mrt::String>& eventName, const mrt::Ref<AnalyticsParameters>& parameters)
    {
        // A back end may remove itself while it is told.
        const auto backends = Backends();
        if (backends.empty())
            return Result::NoBackend;
        bool taken = true;
        // The call stands left of && so that it runs even after an earlier refusal: with answers
        // false and true, both back ends are told and the result is NotTaken.
        for (const auto& backend : backends)
            taken = backend->OnEvent(eventName, parameters) && taken;
        return taken ? Result::Ok : Result::NotTaken;
    }

    void AnalyticsService::AddBackend(const mrt::Ref<IAnalyticsBackend>& backend)
    {
        // Null is ignored, and so is a back end already in the list, which would otherwise get
        // each event twice.
        if (backend && std::find(Backends().begin(), Backends().end(), backend) == Backends().end())
            Backends().push_back(backend);
    }

    void AnalyticsService::RemoveBackend(const mrt::Ref<IAnalyticsBackend>& backend) { std::erase(Backends(), backend); }

    void AnalyticsService::ClearBackends() { Backends().clear(); }

    void RegisterAnalyticsServiceClasses(mrt::Assembly& a)
    {
        a.Register<IAnalyticsBackend>("TallowinCommonCore", "IAnalyticsBackend").Abstract();
        a.Register<AnalyticsLogFile>("TallowinCommonCore", "AnalyticsLogFile");
        a.Register<AnalyticsService>("TallowinCommonCore", "AnalyticsService");
    }
}
