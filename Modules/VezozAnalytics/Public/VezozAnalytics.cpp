/*
 * Takes purchases and custom events from callers, refuses those that are disabled, incomplete or
 * over a limit, and passes the others to the submit calls inherited from AnalyticsCoreStats. The
 * limits come from a configuration section that a listener refreshes under a lock, while readers
 * work on a copy. A single instance is created and destroyed by the start and stop functions,
 * which the module hooks hand to the engine. The session service is started before that instance
 * and cleaned up after it.
 */
#include "Modules/VezozAnalytics/Public/VezozAnalytics.h"

#include "Modules/JSONSerialize/JsonReadVisitor.h"
#include "Modules/VezozAnalytics/AnalyticsConfigHandler.h"
#include "Modules/VezozAnalytics/CoreStats/AnalyticsSessionService.h"
#include "Modules/VezozAnalytics/UserCustomEvent.h"
#include "Modules/VezozConnect/VezozConnectSettings.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"

using VezozEngine::Analytics::TransactionEvent;
using VezozEngine::Analytics::UserCustomEvent;

namespace
{
    VezozAnalytics* s_AnalyticsInstance = nullptr;

    // Results of the send calls: 0 means the checks were passed, 1 analytics is off in the connect
    // settings, 2 it is off here or in the configuration, 3 too many parameters, 4 a name or
    // content too large, 5 the hourly limit is reached, 6 a required field is empty.
    constexpr int32_t kAnalyticsNotEnabled = 1;
    constexpr int32_t kAnalyticsInvalidData = 6;
}

VezozAnalytics::VezozAnalytics()
{
    ApplyEnabledState();
    SetVezozAnalytics(this);
}

VezozAnalytics::~VezozAnalytics()
{
    UnregisterCallbacks();
    // Clears the slot only when it still points here, so another instance registered since then
    // stays in place.
    if (GetVezozAnalytics() == this)
        SetVezozAnalytics(nullptr);
}

int32_t VezozAnalytics::CheckEnabled() const
{
    if (!connectsettings::AnalyticsServiceEnabled())
        return kAnalyticsNotEnabled;
    return m_ServiceEnabled && GetServiceConfig().enabled ? 0 : 2;
}

void VezozAnalytics::ApplyEnabledState()
{
    SetCoreStatsEnabled("analytics", m_ServiceEnabled && GetServiceConfig().enabled && connectsettings::AnalyticsServiceEnabled());
}

// Returns a copy, so callers can look through the limits without holding the lock while a new
// configuration arrives.
AnalyticsServiceConfig::ConfigValue VezozAnalytics::GetServiceConfig() const
{
    std::lock_guard<std::mutex> lock(m_ServiceConfigLock);
    return m_ServiceConfig;
}

void VezozAnalytics::OnInitialize()
{
    m_StartupFlag = connectsettings::AnalyticsInitializeOnStartup();
    ApplyEnabledState();
    AnalyticsCoreStats::OnInitialize();
}

void VezozAnalytics::RegisterCallbacks()
{
    AnalyticsCoreStats::RegisterCallbacks();
    if (m_ServiceCallbacksRegistered)
        return;
    m_ServiceCallbacksRegistered = true;
    // The handler is kept in a member with a reference of its own, so UnregisterCallbacks reaches
    // the same object even if m_ConfigHandler has changed by then. The listener holds a bare
    // pointer to this object and must be removed before the object dies.
    m_RetainedHandler = m_ConfigHandler;
    m_RetainedHandler->Retain();
    m_UpdateEnabled = true;
    m_RetainedHandler->GetListeners("analytics").Register(&OnAnalyticsConfigKey, this);
}

void VezozAnalytics::UnregisterCallbacks()
{
    AnalyticsCoreStats::UnregisterCallbacks();
    // Clean-up calls this and the destructor calls it again; the flag keeps the handler from being
    // released twice.
    if (!m_ServiceCallbacksRegistered)
        return;
    m_ServiceCallbacksRegistered = false;
    m_RetainedHandler->GetListeners("analytics").Unregister(&OnAnalyticsConfigKey, this);
    m_RetainedHandler->Release();
    m_RetainedHandler = nullptr;
}

void VezozAnalytics::OnAnalyticsConfigKey(void* self, const core::string&, JsonReadVisitor& reader, bool, bool present)
{
    // A configuration without this section leaves the previous values in force.
    if (!present)
        return;
    VezozAnalytics& service = *static_cast<VezozAnalytics*>(self);
    std::lock_guard<std::mutex> lock(service.m_ServiceConfigLock);
    remoteconfig::ReadSection(reader, "analytics", service.m_ServiceConfig);
}

int32_t VezozAnalytics::Transaction(TransactionEvent& event)
{
    if (const int32_t enabled = CheckEnabled())
        return enabled;
    if (event.productId.empty() || event.currency.empty())
        return kAnalyticsInvalidData;
    SubmitEventDefault(event, false, false);
    return 0;
}

void VezozAnalytics::WriteTransactionEvent(const TransactionEvent& event)
{
    // Transaction takes a changeable reference, so it gets a copy and the caller's event stays as
    // it was. The result code is dropped.
    TransactionEvent copy = event;
    Transaction(copy);
}

int32_t VezozAnalytics::SendCustomEventName(const core::string& name)
{
    if (const int32_t enabled = CheckEnabled())
        return enabled;
    UserCustomEvent event(name);
    return SendCustom(event);
}

int32_t VezozAnalytics::SendCustom(const UserCustomEvent& event)
{
    if (const int32_t enabled = CheckEnabled())
        return enabled;
    // Built before the limits are checked, because the parameter count comes from the finished
    // record.
    VezozEngine::Analytics::CustomEventRecord record(event);
    if (const int32_t limited = CheckCustomEventLimits(event, record.GetParamCount()))
        return limited;
    SubmitEventDefault(record, false, true);
    return 0;
}

// The first failed check decides the code. Limits are inclusive: with maxNumOfItems at 10, ten
// parameters pass and eleven give 3.
int32_t VezozAnalytics::CheckCustomEventLimits(const UserCustomEvent& event, size_t paramCount)
{
    const AnalyticsServiceConfig::ConfigValue config = GetServiceConfig();
    const core::string& name = event.GetName();
    LimitEventConfig limits = config.customEvent;
    EventHourlyCounter* counter = &m_DefaultCounter;
    const auto entry = config.customLimits.find(name);
    if (entry != config.customLimits.end())
    {
        limits = entry->second;
        // A name with limits of its own also gets its own hourly counter, created on first use.
        // The other names share the default counter.
        counter = &m_CustomCounters[name];
    }
    if (!limits.enabled)
        return 2;
    if (name.size() > limits.limits)
        return 4;
    if (paramCount > limits.maxNumOfItems)
        return 3;
    if (event.GetSize() > limits.maxTotalItemsSize)
        return 4;
    // Comes last, so an event refused for another reason never reaches the hourly counter.
    if (!CheckHourlyLimit(limits.maxEventPerHour, *counter, name, true))
        return 5;
    return 0;
}

// Goes straight to SubmitEvent, without the enabled and limit checks of SendCustom. paramKey stays
// empty, so the parameters are merged into the event's own fields. Here 1 means submitted and 0
// refused.
int32_t VezozAnalytics::QueueEvent(const UserCustomEvent& event, const core::string& prefix, int32_t version)
{
    VezozEngine::Analytics::BaseAnalyticsEventWithParam record(event.GetName(), 0);
    record.AddMembersFromJson(event.GetParametersJson());
    return SubmitEvent(record, prefix, version, false, false) ? 1 : 0;
}

int64_t VezozAnalytics::GetSessionId()
{
    const AnalyticsSessionService* service = GetAnalyticsSessionService();
    return service != nullptr ? service->GetSessionId() : 0;
}

core::string VezozAnalytics::GetUserId()
{
    AnalyticsSessionService* service = GetAnalyticsSessionService();
    if (service != nullptr)
        return service->GetCloudUserId();
    // Without a running service a short-lived one answers, so a user id can be asked for before
    // start-up and after clean-up.
    AnalyticsSessionService temporary;
    return temporary.GetCloudUserId();
}

void InitializeAnalyticsCore()
{
    if (s_AnalyticsInstance != nullptr)
        return;
    s_AnalyticsInstance = new VezozAnalytics();
    s_AnalyticsInstance->RegisterCallbacks();
}

void CleanupAnalyticsCore()
{
    if (s_AnalyticsInstance == nullptr)
        return;
    s_AnalyticsInstance->UnregisterCallbacks();
    delete s_AnalyticsInstance;
    // Makes the getters return null again and lets a later InitializeAnalyticsCore create a new
    // instance.
    s_AnalyticsInstance = nullptr;
}

AnalyticsCoreStats* GetAnalyticsCoreStats() { return s_AnalyticsInstance; }

VezozAnalytics* GetVezozAnalyticsService() { return s_AnalyticsInstance; }

void StartAnalyticsServices()
{
    InitializeSessionService();
    InitializeAnalyticsCore();
}

void StopAnalyticsServices()
{
    // The engine's clean-up ends the session before the core goes.
    if (AnalyticsSessionService* service = GetAnalyticsSessionService())
        service->SetSessionState(kSessionStopped, kSessionReasonCleanup);
    CleanupAnalyticsCore();
    CleanupSessionService();
}

void InstallAnalyticsModuleHooks()
{
    AnalyticsModuleHooks hooks;
    hooks.startup = &StartAnalyticsServices;
    hooks.cleanup = &StopAnalyticsServices;
    SetAnalyticsModuleHooks(hooks);
}

void RemoveAnalyticsModuleHooks()
{
    SetAnalyticsModuleHooks(AnalyticsModuleHooks{});
}
