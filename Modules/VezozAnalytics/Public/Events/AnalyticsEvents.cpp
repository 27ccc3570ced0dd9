#include "Modules/VezozAnalytics/Public/Events/AnalyticsEvents.h"

#include <cstring>

#include "Runtime/Utilities/StringFormat.h"

namespace VezozEngine::Analytics
{
    void WriteMember(EventWriter& writer, const char* key, const core::string& value)
    {
        writer.Key(key);
        writer.String(value.c_str(), static_cast<rapidjson::SizeType>(value.size()));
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
        m_Params.SetObject();
    }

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
            rapidjson::Value copy(member.value, m_Params.GetAllocator());
            AddValue(key, copy);
        }
        return true;
    }

    core::string BuildEventRecord(const BaseAnalyticsEvent& event, core::string& text, uint32_t version,
                                  const core::string& prefix, bool forArchive)
    {
        core::string typeName;
        if (version != 0)
            typeName = prefix.empty() ? FormatString("%s.v%u", event.name.c_str(), version)
                                      : FormatString("%s.%s.v%u", prefix.c_str(), event.name.c_str(), version);
        else
            typeName = event.name;
        rapidjson::StringBuffer buffer;
        EventWriter writer(buffer);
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
        text.assign(buffer.GetString(), buffer.GetSize());
        return typeName;
    }
}
