// Reads arbitrary bytes as an analytics configuration document: the handler
// stores its members and calls its listeners, which read the "connect",
// "analytics" and "performance" sections into their records, and the
// endpoints a document names pass the endpoint policy. No nesting depth,
// number or member type may crash a reader or send traffic elsewhere.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Modules/JSONSerialize/JsonReadVisitor.h"
#include "Modules/VezozAnalytics/AnalyticsConfigHandler.h"
#include "Modules/VezozAnalytics/EndpointPolicy.h"
#include "Modules/VezozAnalytics/RemoteSettings/ConfigRecords.h"
#include "testing/ProgramEngine.h"

namespace
{
    struct FuzzConsumers
    {
        AnalyticsCoreConfig::ConfigValue core;
        AnalyticsServiceConfig::ConfigValue service;
        PerformanceConfig::ConfigValue performance;
        EndpointPolicy policy;
    };

    void ReadFuzzSection(void* self, const core::string& key, JsonReadVisitor& reader, bool, bool present)
    {
        if (!present)
            return;
        FuzzConsumers& consumers = *static_cast<FuzzConsumers*>(self);
        if (key == "connect")
        {
            const AnalyticsCoreConfig::ConfigValue before = consumers.core;
            remoteconfig::ReadSection(reader, "connect", consumers.core);
            consumers.policy.FilterDocumentEndpoints(consumers.core.configEndPoint, consumers.core.eventsEndPoint,
                                                     consumers.core.eventsNewEndPoint, before.configEndPoint,
                                                     before.eventsEndPoint, before.eventsNewEndPoint);
            if (consumers.core.session.dispatchRetryInSec.size() > 20 || consumers.core.appRunningTimeoutInSec.size() > 20)
                std::abort();
        }
        else if (key == "analytics")
            remoteconfig::ReadSection(reader, "analytics", consumers.service);
        else
            remoteconfig::ReadSection(reader, "performance", consumers.performance);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartProgramEngine();
    FuzzConsumers consumers;
    consumers.policy.Configure({"https://config.example.test/c", "https://events.example.test/e"});
    AnalyticsConfigHandler* handler = new AnalyticsConfigHandler();
    for (const char* key : {"connect", "analytics", "performance"})
        handler->GetListeners(key).Register(&ReadFuzzSection, &consumers);
    const core::string text(reinterpret_cast<const char*>(data), size);
    handler->ApplyDocument(text, true, true, 200);
    {
        std::lock_guard<std::recursive_mutex> lock(handler->GetStoreMutex());
        handler->FindSection("prefs");
    }
    for (const core::string* url : {&consumers.core.configEndPoint, &consumers.core.eventsEndPoint,
                                    &consumers.core.eventsNewEndPoint})
    {
        // Host names compare without case; the origin is what must not change.
        EndpointPolicy::Origin origin;
        if (!url->empty() && (!EndpointPolicy::ParseOrigin(*url, origin) || origin.scheme != "https" || origin.port != 443 ||
                              (origin.host != "config.example.test" && origin.host != "events.example.test")))
            std::abort();
    }
    handler->Release();
    return 0;
}
