#pragma once

// The records every analytics event of the module is made from: a named
// event with its two time stamps, an event with a parameter object, and the
// rendering of an event into the one-line JSON text the event queue keeps.

#include <cstdint>
#include <utility>
#include <vector>

#include <rapidjson/document.h>

#include "Runtime/Utilities/CoreString.h"

namespace VezozEngine::Analytics
{
    // Compact JSON text in the order written. It takes the calls of a JSON
    // document's Accept too. Its own because the library's writer starts its
    // level stack from a null pointer, which the undefined-behaviour checks
    // of the fuzz builds refuse.
    class EventWriter
    {
    public:
        bool Null();
        bool Bool(bool value);
        bool Int(int value);
        bool Uint(unsigned value);
        bool Int64(int64_t value);
        bool Uint64(uint64_t value);
        // Not finite: null.
        bool Double(double value);
        bool RawNumber(const char* text, rapidjson::SizeType length, bool copy = false);
        bool String(const char* text, rapidjson::SizeType length, bool copy = false);
        bool String(const char* text);
        bool StartObject();
        bool Key(const char* text, rapidjson::SizeType length, bool copy = false);
        bool Key(const char* text);
        bool EndObject(rapidjson::SizeType count = 0);
        bool StartArray();
        bool EndArray(rapidjson::SizeType count = 0);

        const core::string& GetText() const { return m_Text; }

    private:
        // A comma before the second and later members and elements.
        void BeforeValue(bool isKey);
        void Escaped(const char* text, size_t length);

        core::string m_Text;
        // Per open container: object or array, and whether it holds something.
        std::vector<std::pair<bool, bool>> m_Open;
        bool m_AfterKey = false;
    };

    // Writes a string member.
    void WriteMember(EventWriter& writer, const char* key, const core::string& value);
    // Writes a member of the kind the name says.
    void WriteIntMember(EventWriter& writer, const char* key, int64_t value);
    void WriteUintMember(EventWriter& writer, const char* key, uint64_t value);
    void WriteBoolMember(EventWriter& writer, const char* key, bool value);
    void WriteStringListMember(EventWriter& writer, const char* key, const std::vector<core::string>& values);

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
