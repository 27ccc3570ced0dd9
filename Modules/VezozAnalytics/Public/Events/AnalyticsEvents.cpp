/*
 * Builds JSON text piece by piece and uses it to render an event as a single-line record.
 * BuildEventRecord opens the object, writes the type and lets the event's virtual transfer method
 * add its own fields through the same EventWriter. Stored parameters are replayed into that writer
 * by RapidJSON's Accept, so they share its comma and escape handling with the members written by
 * hand. The writer does not check nesting: callers must pair each start with its end and write a
 * key before each member value.
 */
#include "Modules/VezozAnalytics/Public/Events/AnalyticsEvents.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Runtime/Utilities/StringFormat.h"

namespace VezozEngine::Analytics
{
    // Runs before each key and value and decides on the comma. For {"a":1,"b":2} the key "a" finds
    // an empty object and writes none, 1 only clears m_AfterKey, and the key "b" finds the object
    // filled and writes the comma.
    void EventWriter::BeforeValue(bool isKey)
    {
        if (m_AfterKey && !isKey)
        {
            m_AfterKey = false;
            return;
        }
        // A value at the top level has no neighbours, so it needs no comma.
        if (m_Open.empty())
            return;
        if (m_Open.back().second)
            m_Text += ',';
        m_Open.back().second = true;
        m_AfterKey = isKey;
    }

    // Quotes, backslashes and control characters are escaped, so the result holds no raw newline
    // and fits the one-line-per-event form of the archive.
    void EventWriter::Escaped(const char* text, size_t length)
    {
        static const char kHex[] = "0123456789abcdef";
        m_Text += '"';
        for (size_t i = 0; i < length; ++i)
        {
            // Unsigned, because a byte of 0x80 or more could be negative as a plain char and fall
            // into the control range below. As it is, UTF-8 sequences pass through unchanged.
            const unsigned char c = static_cast<unsigned char>(text[i]);
            switch (c)
            {
                case '"': m_Text += "\\\""; break;
                case '\\': m_Text += "\\\\"; break;
                case '\b': m_Text += "\\b"; break;
                case '\f': m_Text += "\\f"; break;
                case '\n': m_Text += "\\n"; break;
                case '\r': m_Text += "\\r"; break;
                case '\t': m_Text += "\\t"; break;
                default:
                    if (c < 0x20)
                    {
                        m_Text += "\\u00";
                        m_Text += kHex[c >> 4];
                        m_Text += kHex[c & 15];
                    }
                    else
                        m_Text += static_cast<char>(c);
            }
        }
        m_Text += '"';
    }

    // Like the other handler calls it returns true, since false would make RapidJSON's Accept stop
    // part way.
    bool EventWriter::Null()
    {
        BeforeValue(false);
        m_Text += "null";
        return true;
    }
    bool EventWriter::Bool(bool value)
    {
        BeforeValue(false);
        m_Text += value ? "true" : "false";
        return true;
    }
    bool EventWriter::Int(int value) { return Int64(value); }
    bool EventWriter::Uint(unsigned value) { return Uint64(value); }
    bool EventWriter::Int64(int64_t value)
    {
        BeforeValue(false);
        m_Text += FormatString("%lld", static_cast<long long>(value));
        return true;
    }
    bool EventWriter::Uint64(uint64_t value)
    {
        BeforeValue(false);
        m_Text += FormatString("%llu", static_cast<unsigned long long>(value));
        return true;
    }
    bool EventWriter::Double(double value)
    {
        // JSON has no form for NaN or infinity. Null calls BeforeValue itself, so this has to
        // return before the call below or the separator state would advance twice.
        if (!std::isfinite(value))
            return Null();
        BeforeValue(false);
        // The shortest text that reads back as the same number.
        char buffer[32];
        // Tries one significant digit first and adds more until the text parses back to the same
        // value: 0.1 stops at precision 1. Seventeen digits are enough for any finite double, and
        // the longest such text fits the buffer.
        for (int precision = 1; precision <= 17; ++precision)
        {
            std::snprintf(buffer, sizeof(buffer), "%.*g", precision, value);
            if (std::strtod(buffer, nullptr) == value)
                break;
        }
        m_Text += buffer;
        // Keeps a whole number recognisable as a floating-point value: 3 becomes "3.0". 100 comes
        // out as "1e+02", which already has an exponent and stays as it is.
        if (std::strpbrk(buffer, ".eE") == nullptr)
            m_Text += ".0";
        return true;
    }
    // The text goes in unquoted and unchecked, so it must already be a valid JSON number.
    bool EventWriter::RawNumber(const char* text, rapidjson::SizeType length, bool)
    {
        BeforeValue(false);
        m_Text.append(text, length);
        return true;
    }
    bool EventWriter::String(const char* text, rapidjson::SizeType length, bool)
    {
        BeforeValue(false);
        Escaped(text, length);
        return true;
    }
    bool EventWriter::String(const char* text) { return String(text, static_cast<rapidjson::SizeType>(std::strlen(text))); }
    bool EventWriter::StartObject()
    {
        // Comes before the new level is pushed, because the comma belongs to the enclosing object
        // or array.
        BeforeValue(false);
        m_Text += '{';
        m_Open.emplace_back(true, false);
        return true;
    }
    bool EventWriter::Key(const char* text, rapidjson::SizeType length, bool)
    {
        BeforeValue(true);
        Escaped(text, length);
        m_Text += ':';
        return true;
    }
    bool EventWriter::Key(const char* text) { return Key(text, static_cast<rapidjson::SizeType>(std::strlen(text))); }
    bool EventWriter::EndObject(rapidjson::SizeType)
    {
        // The member count RapidJSON passes is ignored. The test keeps pop_back off an empty
        // vector, where it would be undefined.
        if (!m_Open.empty())
            m_Open.pop_back();
        m_Text += '}';
        return true;
    }
    bool EventWriter::StartArray()
    {
        BeforeValue(false);
        m_Text += '[';
        m_Open.emplace_back(false, false);
        return true;
    }
    bool EventWriter::EndArray(rapidjson::SizeType)
    {
        if (!m_Open.empty())
            m_Open.pop_back();
        m_Text += ']';
        return true;
    }

    void WriteMember(EventWriter& writer, const char* key, const core::string& value)
    {
        writer.Key(key);
        writer.String(value.c_str(), static_cast<rapidjson::SizeType>(value.size()));
    }

    void WriteIntMember(EventWriter& writer, const char* key, int64_t value)
    {
        writer.Key(key);
        writer.Int64(value);
    }

    void WriteUintMember(EventWriter& writer, const char* key, uint64_t value)
    {
        writer.Key(key);
        writer.Uint64(value);
    }

    void WriteBoolMember(EventWriter& writer, const char* key, bool value)
    {
        writer.Key(key);
        writer.Bool(value);
    }

    void WriteStringListMember(EventWriter& writer, const char* key, const std::vector<core::string>& values)
    {
        writer.Key(key);
        writer.StartArray();
        for (const core::string& value : values)
            writer.String(value.c_str(), static_cast<rapidjson::SizeType>(value.size()));
        writer.EndArray();
    }

    void BaseAnalyticsEvent::TransferFields(EventWriter& writer) const
    {
        writer.Key("ts");
        writer.Uint64(timestamp);
        if (timeSinceStart != 0)
        {
            writer.Key("t_since_start");
            writer.Uint64(timeSinceStart);
        }
    }

    BaseAnalyticsEventWithParam::BaseAnalyticsEventWithParam(const core::string& eventName, uint32_t flags)
        : BaseAnalyticsEvent(eventName, flags)
    {
        // A RapidJSON document starts as null, and member calls need an object, so this must come
        // before the first count, lookup or add.
        m_Params.SetObject();
    }

    // Parameters come first and the time stamps last. Without parameters nothing is written for
    // them, not even an empty object under paramKey.
    void BaseAnalyticsEventWithParam::TransferFields(EventWriter& writer) const
    {
        if (m_Params.MemberCount() != 0)
        {
            if (!paramKey.empty())
            {
                writer.Key(paramKey.c_str(), static_cast<rapidjson::SizeType>(paramKey.size()));
                m_Params.Accept(writer);
            }
            else
            {
                // By index: the library's member iterators compare ambiguously under C++20.
                for (rapidjson::SizeType i = 0; i < m_Params.MemberCount(); ++i)
                {
                    const rapidjson::Value::Member& member = m_Params.MemberBegin()[i];
                    writer.Key(member.name.GetString(), member.name.GetStringLength());
                    member.value.Accept(writer);
                }
            }
        }
        BaseAnalyticsEvent::TransferFields(writer);
    }

    // A linear scan that compares lengths before bytes, so a key that is only the beginning of
    // another does not match. Each add runs it once, so the cost grows with the number of
    // parameters.
    bool BaseAnalyticsEventWithParam::HasParam(const core::string& key) const
    {
        for (rapidjson::SizeType i = 0; i < m_Params.MemberCount(); ++i)
        {
            const rapidjson::Value& name = m_Params.MemberBegin()[i].name;
            if (name.GetStringLength() == key.size() && std::memcmp(key.data(), name.GetString(), key.size()) == 0)
                return true;
        }
        return false;
    }

    // The typed Add methods end here, which keeps keys unique: the first value stays and a later
    // one is refused. The key is copied into the pool of m_Params. AddMember moves the value and
    // leaves the caller's null, so text or children inside it must already live in that same pool.
    bool BaseAnalyticsEventWithParam::AddValue(const core::string& key, rapidjson::Value& value)
    {
        if (HasParam(key))
            return false;
        rapidjson::Value name(key.c_str(), static_cast<rapidjson::SizeType>(key.size()), m_Params.GetAllocator());
        m_Params.AddMember(name, value, m_Params.GetAllocator());
        return true;
    }

    bool BaseAnalyticsEventWithParam::AddString(const core::string& key, const core::string& value)
    {
        // Copies the text into the event's pool, so the caller's string may go away afterwards.
        rapidjson::Value v(value.c_str(), static_cast<rapidjson::SizeType>(value.size()), m_Params.GetAllocator());
        return AddValue(key, v);
    }
    bool BaseAnalyticsEventWithParam::AddInt32(const core::string& key, int32_t value)
    {
        rapidjson::Value v(value);
        return AddValue(key, v);
    }
    bool BaseAnalyticsEventWithParam::AddUInt32(const core::string& key, uint32_t value)
    {
        rapidjson::Value v(value);
        return AddValue(key, v);
    }
    bool BaseAnalyticsEventWithParam::AddInt64(const core::string& key, int64_t value)
    {
        rapidjson::Value v(value);
        return AddValue(key, v);
    }
    bool BaseAnalyticsEventWithParam::AddUInt64(const core::string& key, uint64_t value)
    {
        rapidjson::Value v(value);
        return AddValue(key, v);
    }
    bool BaseAnalyticsEventWithParam::AddBool(const core::string& key, bool value)
    {
        rapidjson::Value v(value);
        return AddValue(key, v);
    }
    bool BaseAnalyticsEventWithParam::AddDouble(const core::string& key, double value)
    {
        rapidjson::Value v(value);
        return AddValue(key, v);
    }

    // A text that does not parse or is no object adds nothing. Keys already there keep their value
    // and the call still succeeds: with a=1 present, {"a":2,"b":3} leaves a at 1 and adds b.
    bool BaseAnalyticsEventWithParam::AddMembersFromJson(const core::string& objectText)
    {
        rapidjson::Document document;
        document.Parse(objectText.c_str(), objectText.size());
        if (document.HasParseError() || !document.IsObject())
            return false;
        for (rapidjson::SizeType i = 0; i < document.MemberCount(); ++i)
        {
            rapidjson::Value::Member& member = document.MemberBegin()[i];
            const core::string key(member.name.GetString(), member.name.GetStringLength());
            // A deep copy into the event's pool. The parsed values belong to the local document,
            // whose memory is freed on return.
            rapidjson::Value copy(member.value, m_Params.GetAllocator());
            AddValue(key, copy);
        }
        return true;
    }

    // For name "tap", version 2 and prefix "ui" with timestamp 5 the text is
    // {"type":"ui.tap.v2","msg":{"ts":5}}. Version 0 ignores the prefix and gives
    // {"type":"tap","ts":5}. The earlier content of text is replaced. The type does not depend on
    // forArchive, so both renderings of an event carry the same one.
    core::string BuildEventRecord(const BaseAnalyticsEvent& event, core::string& text, uint32_t version,
                                  const core::string& prefix, bool forArchive)
    {
        core::string typeName;
        if (version != 0)
            typeName = prefix.empty() ? FormatString("%s.v%u", event.name.c_str(), version)
                                      : FormatString("%s.%s.v%u", prefix.c_str(), event.name.c_str(), version);
        else
            typeName = event.name;
        EventWriter writer;
        writer.StartObject();
        WriteMember(writer, "type", typeName);
        if (version != 0)
        {
            writer.Key("msg");
            writer.StartObject();
            forArchive ? event.TransferArchivedFields(writer) : event.TransferFields(writer);
            writer.EndObject();
        }
        else
            forArchive ? event.TransferArchivedFields(writer) : event.TransferFields(writer);
        writer.EndObject();
        text = writer.GetText();
        return typeName;
    }
}
