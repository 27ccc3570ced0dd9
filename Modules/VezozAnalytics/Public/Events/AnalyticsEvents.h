#pragma once

// The records every analytics event of the module is made from: a named
// event with its two time stamps, an event with a parameter object, and the
// rendering of an event into the one-line JSON text the event queue keeps.

#include <cstdint>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "Runtime/Utilities/CoreString.h"

namespace VezozEngine::Analytics
{
    typedef rapidjson::Writer<rapidjson::StringBuffer> EventWriter;

    // Writes a string member.
    void WriteMember(EventWriter& writer, const char* key, const core::string& value);

    class BaseAnalyticsEvent
    {
    public:
        BaseAnalyticsEvent(const core::string& eventName, uint32_t flags) : name(eventName), dispatchFlags(flags) {}
        virtual ~BaseAnalyticsEvent() = default;
        BaseAnalyticsEvent(const BaseAnalyticsEvent&) = default;
        BaseAnalyticsEvent& operator=(const BaseAnalyticsEvent&) = default;

        // "ts", then "t_since_start" when it is not 0.
        virtual void TransferFields(EventWriter& writer) const;
        // The fields as the archive keeps them (some events hold back what
        // must not be stored).
        virtual void TransferArchivedFields(EventWriter& writer) const { TransferFields(writer); }

        core::string name;
        // Bit 0 closes the container, bit 1 saves it at once, bit 2 is
        // accepted while the queue is stopped.
        uint32_t dispatchFlags;
        uint64_t timestamp = 0;
        uint64_t timeSinceStart = 0;
    };

    // An event with a parameter object, written under paramKey or, with an
    // empty key, merged into the event's own object.
    class BaseAnalyticsEventWithParam : public BaseAnalyticsEvent
    {
    public:
        BaseAnalyticsEventWithParam(const core::string& eventName, uint32_t flags);
        BaseAnalyticsEventWithParam(const BaseAnalyticsEventWithParam&) = delete;
        BaseAnalyticsEventWithParam& operator=(const BaseAnalyticsEventWithParam&) = delete;

        void TransferFields(EventWriter& writer) const override;

        // Each adds a member; false (nothing added) when the key is there.
        bool AddString(const core::string& key, const core::string& value);
        bool AddInt32(const core::string& key, int32_t value);
        bool AddUInt32(const core::string& key, uint32_t value);
        bool AddInt64(const core::string& key, int64_t value);
        bool AddUInt64(const core::string& key, uint64_t value);
        bool AddBool(const core::string& key, bool value);
        bool AddDouble(const core::string& key, double value);
        // The members of an object text; false for a text that is no object.
        bool AddMembersFromJson(const core::string& objectText);
        bool HasParam(const core::string& key) const;
        size_t GetParamCount() const { return m_Params.MemberCount(); }

        core::string paramKey;

    private:
        bool AddValue(const core::string& key, rapidjson::Value& value);

        rapidjson::Document m_Params;
    };

    // Renders the event as one line: for a version other than 0 its type is
    // "prefix.name.vN" (or "name.vN" without a prefix) and its fields go
    // under "msg"; version 0 puts them next to "type". Answers the type.
    // forArchive renders the fields the archive may keep.
    core::string BuildEventRecord(const BaseAnalyticsEvent& event, core::string& text, uint32_t version,
                                  const core::string& prefix, bool forArchive = false);
}
