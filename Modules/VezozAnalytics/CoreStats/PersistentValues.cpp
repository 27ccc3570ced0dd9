#include "Modules/VezozAnalytics/CoreStats/PersistentValues.h"

#include "Modules/VezozAnalytics/Public/Events/AnalyticsEvents.h"

#include "Modules/JSONSerialize/JsonReadVisitor.h"

namespace VezozEngine::Analytics
{
    void BasePersistentValues::ResetValues()
    {
        configETag.clear();
        appInfoHash = 0;
        appInstalled = false;
    }

    void BasePersistentValues::ReadValues(JsonReadVisitor& reader)
    {
        reader.Transfer(configETag, "config_etag");
        reader.Transfer(appInfoHash, "app_info_hash");
        reader.Transfer(appInstalled, "app_installed");
        reader.Transfer(engineVersion, "engine_ver");
        reader.Transfer(appVersion, "app_ver");
        remoteconfig::ReadPairMap(reader, "registered_events", registeredEvents);
    }

    core::string BasePersistentValues::WriteValues() const
    {
        EventWriter writer;
        auto text = [&](const char* key, const core::string& value) {
            writer.Key(key);
            writer.String(value.c_str(), static_cast<rapidjson::SizeType>(value.size()));
        };
        writer.StartObject();
        text("config_etag", configETag);
        writer.Key("app_info_hash");
        writer.Uint(appInfoHash);
        writer.Key("app_installed");
        writer.Bool(appInstalled);
        text("engine_ver", engineVersion);
        text("app_ver", appVersion);
        writer.Key("registered_events");
        writer.StartArray();
        for (const auto& entry : registeredEvents)
        {
            writer.StartObject();
            text("first", entry.first);
            writer.Key("second");
            writer.Int(entry.second);
            writer.EndObject();
        }
        writer.EndArray();
        writer.EndObject();
        return writer.GetText();
    }

    bool ReadPersistentValuesText(const core::string& text, BasePersistentValues& values)
    {
        if (text.empty())
            return false;
        JsonReadVisitor reader(text.c_str(), 0, kMemCloudService, false);
        values.ReadValues(reader);
        return reader.GetParseError() == 0;
    }
}
