#pragma once

// The analytics service: the one analytics object, which also serves the
// script API (custom events with their limits from the "analytics" section,
// purchase transactions) and fills the engine's analytics slot.

#include <map>

#include "Modules/VezozAnalytics/CoreStats/AnalyticsCoreStats.h"
#include "Modules/VezozAnalytics/RemoteSettings/ConfigRecords.h"

class VezozAnalytics final : public AnalyticsCoreStats
{
public:
    VezozAnalytics();
    ~VezozAnalytics() override;

    void RegisterCallbacks() override;
    void UnregisterCallbacks() override;

    // 1 without analytics in the connect settings, 0 while the service and
    // its section are enabled, else 2.
    int32_t CheckEnabled() const;
    void ApplyEnabledState();
    int32_t Transaction(VezozEngine::Analytics::TransactionEvent& event);
    int32_t SendCustomEventName(const core::string& name);
    int32_t SendCustom(const VezozEngine::Analytics::UserCustomEvent& event);
    int32_t CheckCustomEventLimits(const VezozEngine::Analytics::UserCustomEvent& event, size_t paramCount);

    AnalyticsServiceConfig::ConfigValue GetServiceConfig() const;

    // The engine's slot interface.
    int32_t CheckState() override { return CheckEnabled(); }
    int32_t SendCustomEvent(const VezozEngine::Analytics::UserCustomEvent& event) override { return SendCustom(event); }
    void WriteTransactionEvent(const VezozEngine::Analytics::TransactionEvent& event) override;
    int32_t QueueEvent(const VezozEngine::Analytics::UserCustomEvent& event, const core::string& prefix, int32_t version) override;
    int64_t GetSessionId() override;
    core::string GetUserId() override;

protected:
    void OnInitialize() override;

private:
    static void OnAnalyticsConfigKey(void* self, const core::string& key, JsonReadVisitor& reader, bool fromServer, bool present);

    bool m_ServiceCallbacksRegistered = false;
    bool m_ServiceEnabled = true;
    AnalyticsConfigHandler* m_RetainedHandler = nullptr;
    mutable std::mutex m_ServiceConfigLock;
    AnalyticsServiceConfig::ConfigValue m_ServiceConfig;
    std::map<core::string, EventHourlyCounter, core::StringLess> m_CustomCounters;
    EventHourlyCounter m_DefaultCounter;
};

VezozAnalytics* GetVezozAnalyticsService();
// The analytics module's start-up and clean-up: the session service, then
// the core; the reverse at clean-up.
void StartAnalyticsServices();
void StopAnalyticsServices();
// Gives the connect module's analytics start-up and clean-up these steps.
void InstallAnalyticsModuleHooks();
// Takes the hooks out again, once the module's clean-up has run.
void RemoveAnalyticsModuleHooks();
// The internal calls of the managed analytics classes, which this module defines.
void RegisterAnalyticsBindings();
