/*
 * Fills the configuration records from a parsed JSON document. Each Read expects the reader to
 * stand on the record's own object and transfers its members by key, going down into nested
 * records through ReadSection. Integer lists and name-keyed maps are read by the functions at the
 * end, which decide whether a new value replaces the old one as a whole. The map readers move the
 * reader on to each element by hand, as elements have no fixed key to transfer by.
 */
#include "Modules/VezozAnalytics/RemoteSettings/ConfigRecords.h"

#include "Modules/JSONSerialize/JsonScalarConversions.h"

namespace
{
    // Counts the entries looked at, zeros included: a list with 20 zeros in front is left as it
    // was, even when entry 21 holds a number.
    constexpr size_t kConfigListExamined = 20;

    // Runs the reader with the node current under the type name, then puts
    // the visitor back.
    template<class Reader>
    void ReadConfigNodeAs(JsonReadVisitor& reader, const JsonReadValue& node, const char* typeName, Reader&& read)
    {
        // The reader has one current position, which entering an element overwrites. The saved
        // pair puts it back on the enclosing map before the next element is read.
        const JsonReadValue* previousNode = reader.GetCurrentNode();
        const char* previousType = reader.GetCurrentTypeName();
        reader.SetCurrentNode(&node);
        reader.SetCurrentTypeName(typeName);
        read();
        reader.SetCurrentNode(previousNode);
        reader.SetCurrentTypeName(previousType);
    }

    LimitEventConfig ReadLimitRecord(JsonReadVisitor& reader, const JsonReadValue& node)
    {
        // Starts from the defaults, not from what the map held for this name: {"limits": 7} gives
        // limits 7 and maxNumOfItems 10, whatever an earlier document set. A value that is not an
        // object gives plain defaults without an error.
        LimitEventConfig record;
        if (node.IsObject())
            ReadConfigNodeAs(reader, node, LimitEventConfig::GetTypeString(), [&] { record.Read(reader); });
        return record;
    }
}

void EventDataConfig::Read(JsonReadVisitor& reader)
{
    reader.Transfer(collectorName, "collector_name");
    reader.Transfer(interval, "interval");
    reader.Transfer(period, "period");
    reader.Transfer(custom, "custom");
    reader.Transfer(histogramThresholds, "histogram_thresholds");
}

void LimitEventConfig::Read(JsonReadVisitor& reader)
{
    reader.Transfer(enabled, "enabled");
    reader.Transfer(limits, "limits");
    reader.Transfer(maxEventPerHour, "max_event_per_hour");
    reader.Transfer(maxNumOfItems, "max_num_of_items");
    reader.Transfer(maxTotalItemsSize, "max_total_items_size");
    remoteconfig::ReadSection(reader, "continuous_event_config", continuousEventConfig);
}

void GroupingConfig::Read(JsonReadVisitor& reader)
{
    reader.Transfer(maxNumInQueue, "max_num_in_queue");
    reader.Transfer(maxNumInGroup, "max_num_in_group");
    reader.Transfer(maxKBytesInGroup, "max_kbytes_in_group");
    reader.Transfer(maxTimeoutInSec, "max_timeout_in_sec");
    reader.Transfer(archivedSessionExpiryTimeInSec, "archived_session_expiry_time_in_sec");
    reader.Transfer(maxContinuousRequest, "max_continuous_request");
    reader.Transfer(maxContinuousRequestTimeoutInSec, "max_continuous_request_timeout_in_sec");
}

SessionConfig::SessionConfig() : dispatchRetryInSec(kMemCloudService)
{
    for (int32_t wait : {1, 2, 30, 60, 120, 300})
        dispatchRetryInSec.push_back(wait);
}

void SessionConfig::Read(JsonReadVisitor& reader)
{
    // Zero (and an absent or null member) keeps the current timeout.
    int32_t resume = 0;
    reader.Transfer(resume, "resume_timeout_in_sec");
    // Zero alone is refused; a negative value such as -5 is stored as it stands.
    if (resume != 0)
        resumeTimeoutInSec = resume;
    remoteconfig::ReadIntList(reader, "dispatch_retry_in_sec", dispatchRetryInSec);
    remoteconfig::ReadSection(reader, "grouping", grouping);
}

namespace AnalyticsCoreConfig
{
    ConfigValue::ConfigValue() : appRunningTimeoutInSec(kMemCloudService)
    {
        for (int32_t timeout : {300, 600, 900})
            appRunningTimeoutInSec.push_back(timeout);
    }

    void ConfigValue::Read(JsonReadVisitor& reader)
    {
        reader.Transfer(enabled, "enabled");
        reader.Transfer(limitUserTracking, "limit_user_tracking");
        reader.Transfer(playerOptedOut, "player_opted_out");
        reader.Transfer(configEndPoint, "config_end_point");
        reader.Transfer(eventsEndPoint, "events_end_point");
        reader.Transfer(eventsNewEndPoint, "events_new_end_point");
        reader.Transfer(protocolVersion, "protocol_version");
        remoteconfig::ReadIntList(reader, "app_running_timeout_in_sec", appRunningTimeoutInSec);
        remoteconfig::ReadSection(reader, "session", session);
        // The "events" object has no record of its own. This step just makes it current, so that
        // "limits" is looked up inside it and not beside it.
        reader.TransferWithReader("events", "EventsConfig", 0,
                                  [&] { remoteconfig::ReadNamedLimits(reader, "limits", eventLimits); });
    }
}

namespace AnalyticsServiceConfig
{
    void ConfigValue::Read(JsonReadVisitor& reader)
    {
        reader.Transfer(enabled, "enabled");
        reader.TransferWithReader("events", "EventsConfig", 0, [&] {
            remoteconfig::ReadSection(reader, "custom_event", customEvent);
            remoteconfig::ReadNamedLimits(reader, "custom_limits", customLimits);
            remoteconfig::ReadNamedLimits(reader, "limits", limits);
        });
    }
}

namespace PerformanceConfig
{
    void ConfigValue::Read(JsonReadVisitor& reader) { reader.Transfer(enabled, "enabled"); }
}

namespace remoteconfig
{
    void ReadIntList(JsonReadVisitor& reader, const char* key, ConfigIntList& list)
    {
        reader.TransferWithReader(key, "vector", 0, [&] {
            const JsonReadValue& node = *reader.GetCurrentNode();
            // Null leaves before the type check, so it keeps the list without logging an error. In
            // the map readers below null empties the map instead.
            if (node.IsNull())
                return;
            if (!node.IsArray())
            {
                JsonReadVisitor::ReportUnexpectedNodeType();
                return;
            }
            bool replaced = false;
            const size_t count = node.Size() < kConfigListExamined ? node.Size() : kConfigListExamined;
            for (size_t i = 0; i < count; ++i)
            {
                // Set to zero for each entry, so one that the conversion leaves untouched is
                // skipped like a written zero and does not repeat its neighbour.
                int32_t value = 0;
                JsonConvert(node[(rapidjson::SizeType)i], value, reader.GetMetaFlags());
                if (value == 0)
                    continue;
                // Clearing waits for the first entry that counts, so a list without one keeps its
                // old content. Over {300, 600, 900}, [0, 45, 0, 90] skips the 0, clears at 45 and
                // ends as {45, 90}; [0, 0] never gets here.
                if (!replaced)
                {
                    list.clear();
                    replaced = true;
                }
                list.push_back(value);
            }
        });
    }

    void ReadNamedLimits(JsonReadVisitor& reader, const char* key, NamedLimitEventConfig& map)
    {
        reader.TransferWithReader(key, "NamedLimitEventConfig", 0, [&] {
            const JsonReadValue& node = *reader.GetCurrentNode();
            if (node.IsNull())
                map.clear();
            else if (node.IsObject())
            {
                // The new object replaces the map as a whole: a name it does not list is gone, not
                // merged with the earlier entries.
                map.clear();
                // A later member of the same name replaces the earlier one.
                for (auto member = node.MemberBegin(); member != node.MemberEnd(); ++member)
                    map[core::string(member->name.GetString(), member->name.GetStringLength())] =
                        ReadLimitRecord(reader, member->value);
            }
            else if (node.IsArray())
            {
                map.clear();
                // Of two elements with one name the first counts; an element
                // that is not an object is passed over.
                for (rapidjson::SizeType i = 0; i < node.Size(); ++i)
                {
                    const JsonReadValue& element = node[i];
                    if (!element.IsObject())
                        continue;
                    // Made anew for each element, so a pair without "second" gets the default
                    // limits and not those of the pair before it.
                    core::string name;
                    LimitEventConfig record;
                    ReadConfigNodeAs(reader, element, "pair", [&] {
                        reader.Transfer(name, "first");
                        ReadSection(reader, "second", record);
                    });
                    // Here emplace leaves an existing entry alone, which is what makes the first
                    // of two equal names count. The object form assigns through the index
                    // operator, so there the last one stays.
                    map.emplace(name, record);
                }
            }
            else
                JsonReadVisitor::ReportUnexpectedNodeType();
        });
    }

    void ReadPairMap(JsonReadVisitor& reader, const char* key, NamedIntMap& map)
    {
        reader.TransferWithReader(key, "map", 0, [&] {
            const JsonReadValue& node = *reader.GetCurrentNode();
            if (node.IsNull())
            {
                map.clear();
                return;
            }
            if (!node.IsArray())
            {
                JsonReadVisitor::ReportUnexpectedNodeType();
                return;
            }
            // Comes after the type check, so that a value of a wrong type is reported and the
            // earlier map survives.
            map.clear();
            for (rapidjson::SizeType i = 0; i < node.Size(); ++i)
            {
                const JsonReadValue& element = node[i];
                if (!element.IsObject())
                    continue;
                core::string name;
                // Stays 0 when the pair has no "second"; the name is still entered.
                int32_t value = 0;
                ReadConfigNodeAs(reader, element, "pair", [&] {
                    reader.Transfer(name, "first");
                    reader.Transfer(value, "second");
                });
                // With b as 2 and later b as 9, the map keeps 2.
                map.emplace(name, value);
            }
        });
    }
}
