#pragma once

// The records the sections of the remote configuration document are read
// into, with their defaults. A present key changes its field by the JSON
// readers' rules; an absent key leaves the field as an earlier document or
// the construction set it. Endpoint addresses are data: none is built in.

#include <cstdint>
#include <map>

#include "Runtime/Utilities/CoreString.h"
#include "Modules/JSONSerialize/JsonReadVisitor.h"
#include "Runtime/Utilities/DynamicArray.h"

typedef dynamic_array<int32_t> ConfigIntList;

struct EventDataConfig
{
    static const char* GetTypeString() { return "EventDataConfig"; }
    void Read(JsonReadVisitor& reader);

    core::string collectorName;
    core::string histogramThresholds;
    float interval = 0.0f;
    float period = 0.0f;
    bool custom = false;
};

struct LimitEventConfig
{
    static const char* GetTypeString() { return "LimitEventConfig"; }
    void Read(JsonReadVisitor& reader);

    bool enabled = true;
    uint32_t limits = 100;
    uint32_t maxEventPerHour = 100;
    uint32_t maxNumOfItems = 10;
    uint32_t maxTotalItemsSize = 500;
    EventDataConfig continuousEventConfig;
};

// Event name to its limits, in ascending name order.
typedef std::map<core::string, LimitEventConfig, core::StringLess> NamedLimitEventConfig;

struct GroupingConfig
{
    static const char* GetTypeString() { return "GroupingConfig"; }
    void Read(JsonReadVisitor& reader);

    uint32_t maxNumInQueue = 300;
    uint32_t maxNumInGroup = 30;
    uint32_t maxKBytesInGroup = 300;
    uint32_t maxTimeoutInSec = 300;
    uint32_t archivedSessionExpiryTimeInSec = 2592000;
    uint32_t maxContinuousRequest = 20;
    uint32_t maxContinuousRequestTimeoutInSec = 60;
};

struct SessionConfig
{
    static const char* GetTypeString() { return "SessionConfig"; }
    SessionConfig();
    void Read(JsonReadVisitor& reader);

    int32_t resumeTimeoutInSec = 1800;
    ConfigIntList dispatchRetryInSec;
    GroupingConfig grouping;
};

// Section "connect", read by the analytics core.
namespace AnalyticsCoreConfig
{
    struct ConfigValue
    {
        static const char* GetTypeString() { return "ConfigValue"; }
        ConfigValue();
        void Read(JsonReadVisitor& reader);

        bool enabled = true;
        core::string eventsEndPoint;
        core::string eventsNewEndPoint;
        core::string configEndPoint;
        bool limitUserTracking = false;
        bool playerOptedOut = false;
        int32_t protocolVersion = -1;
        ConfigIntList appRunningTimeoutInSec;
        SessionConfig session;
        // "events" / "limits".
        NamedLimitEventConfig eventLimits;
    };
}

// Section "analytics", read by the analytics service.
namespace AnalyticsServiceConfig
{
    struct ConfigValue
    {
        static const char* GetTypeString() { return "ConfigValue"; }
        void Read(JsonReadVisitor& reader);

        bool enabled = true;
        // "events": "custom_event", "custom_limits", "limits".
        LimitEventConfig customEvent;
        NamedLimitEventConfig customLimits;
        NamedLimitEventConfig limits;
    };
}

// Section "performance", read by performance reporting.
namespace PerformanceConfig
{
    struct ConfigValue
    {
        static const char* GetTypeString() { return "ConfigValue"; }
        void Read(JsonReadVisitor& reader);

        bool enabled = true;
    };
}

namespace remoteconfig
{
    // Reads the member `key` of the reader's current object into the
    // record, entered under the record's type name; false when absent.
    template<class Record>
    bool ReadSection(JsonReadVisitor& reader, const char* key, Record& record)
    {
        return reader.TransferWithReader(key, Record::GetTypeString(), 0, [&] { record.Read(reader); });
    }

    // The integer-list rule: only the first 20 entries count; the list is
    // replaced only when one of them is not zero.
    void ReadIntList(JsonReadVisitor& reader, const char* key, ConfigIntList& list);
    // Null empties, an object or a pair-form array replaces, anything else
    // is an error that keeps the map.
    void ReadNamedLimits(JsonReadVisitor& reader, const char* key, NamedLimitEventConfig& map);

    typedef std::map<core::string, int32_t, core::StringLess> NamedIntMap;
    // The pair form of a name-keyed map: an array of {"first", "second"}.
    void ReadPairMap(JsonReadVisitor& reader, const char* key, NamedIntMap& map);
}
