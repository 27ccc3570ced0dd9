#pragma once

// The project's switches and endpoints of the connect services, loaded with
// the global managers into manager slot 17: whether the services run, the
// analytics event and configuration URLs, a test mode, and one record per
// service (crash reporting, purchasing, analytics, ads, performance
// reporting). Loading starts nothing; each service reads what it needs when
// it initialises, and treats missing settings as every service off.

#include <cstdint>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Utilities/CoreString.h"

class VezozConnectSettings;

class BaseConnectSettings
{
public:
    BaseConnectSettings() = default;
    virtual ~BaseConnectSettings() = default;

    BaseConnectSettings(const BaseConnectSettings&) = delete;
    BaseConnectSettings& operator=(const BaseConnectSettings&) = delete;

    virtual void SetOwner(VezozConnectSettings* owner) { m_Owner = owner; }
    virtual void Reset() {}
    virtual void OnOwnerDestroyed() {}
    virtual void SetEnabled(bool enabled) { SetEnabledDirect(enabled); }
    // Never couples with another record.
    virtual void SetEnabledDirect(bool enabled)
    {
        if (m_Enabled != enabled)
            m_Enabled = enabled;
    }
    virtual void AssignEnabled(bool enabled) { m_Enabled = enabled; }

    bool GetEnabled() const { return m_Enabled; }
    VezozConnectSettings* GetOwner() const { return m_Owner; }

    bool m_Enabled = false;

protected:
    VezozConnectSettings* m_Owner = nullptr;
};

class CrashReportingSettings final : public BaseConnectSettings
{
public:
    static const char* GetTypeString() { return "CrashReportingSettings"; }
    CrashReportingSettings() { Reset(); }
    // The report URL stays: it is project data, not a default.
    void Reset() override
    {
        m_Enabled = false;
        m_LogBufferSize = 10;
    }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    core::string m_EventUrl;
    uint32_t m_LogBufferSize = 10;
};

class VezozPurchasingSettings final : public BaseConnectSettings
{
public:
    static const char* GetTypeString() { return "VezozPurchasingSettings"; }
    void Reset() override
    {
        m_Enabled = false;
        m_TestMode = false;
    }
    // Purchasing needs analytics: turning it on turns analytics on.
    void SetEnabled(bool enabled) override;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    bool m_TestMode = false;
};

class VezozAnalyticsSettings final : public BaseConnectSettings
{
public:
    static const char* GetTypeString() { return "VezozAnalyticsSettings"; }
    void Reset() override
    {
        m_Enabled = false;
        m_TestMode = false;
        m_InitializeOnStartup = true;
    }
    // Turning analytics off turns purchasing off.
    void SetEnabled(bool enabled) override;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    bool m_TestMode = false;
    bool m_InitializeOnStartup = true;
};

class VezozAdsSettings final : public BaseConnectSettings
{
public:
    static const char* GetTypeString() { return "VezozAdsSettings"; }
    void Reset() override
    {
        m_Enabled = false;
        m_InitializeOnStartup = true;
        m_TestMode = false;
        m_GameId.clear();
    }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    bool m_InitializeOnStartup = true;
    bool m_TestMode = false;
    // Kept as loaded; nothing reads it.
    core::string m_GameId;
};

class PerformanceReportingSettings final : public BaseConnectSettings
{
public:
    static const char* GetTypeString() { return "PerformanceReportingSettings"; }
    void Reset() override { m_Enabled = false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The records' transfers, here so that older stored forms in tests and
// tools can embed a record.
template<class TransferFunction>
void CrashReportingSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_EventUrl, "m_EventUrl");
    transfer.Align();
    transfer.Transfer(m_Enabled, "m_Enabled");
    transfer.Align();
    transfer.Transfer(m_LogBufferSize, "m_LogBufferSize");
    transfer.Align();
}

template<class TransferFunction>
void VezozPurchasingSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Enabled, "m_Enabled");
    transfer.Transfer(m_TestMode, "m_TestMode");
    transfer.Align();
}

template<class TransferFunction>
void VezozAnalyticsSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Enabled, "m_Enabled");
    transfer.Transfer(m_TestMode, "m_TestMode");
    transfer.Transfer(m_InitializeOnStartup, "m_InitializeOnStartup");
    transfer.Align();
}

template<class TransferFunction>
void VezozAdsSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Enabled, "m_Enabled");
    transfer.Transfer(m_InitializeOnStartup, "m_InitializeOnStartup");
    transfer.Transfer(m_TestMode, "m_TestMode");
    transfer.Align();
    transfer.Transfer(m_GameId, "m_GameId");
    transfer.Align();
}

template<class TransferFunction>
void PerformanceReportingSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Enabled, "m_Enabled");
    transfer.Align();
}

class VezozConnectSettings final : public GlobalGameManager
{
    DECLARE_RUNTIME_TYPE(VezozConnectSettings, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    static constexpr int kVersion = 1;
    static constexpr int kRecordCount = 5;

    explicit VezozConnectSettings(MemLabelId label);
    ~VezozConnectSettings() override;

    // The URLs are project data and keep their values.
    void Reset() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    bool GetEnabled() const { return m_Enabled; }
    // The five records in the order every visit takes.
    BaseConnectSettings* GetRecord(int index) const { return m_Records[index]; }

    bool m_Enabled = false;
    bool m_TestMode = false;
    core::string m_EventOldUrl;
    core::string m_EventUrl;
    core::string m_ConfigUrl;
    int32_t m_TestInitMode = 0;

    CrashReportingSettings m_CrashReportingSettings;
    VezozPurchasingSettings m_VezozPurchasingSettings;
    VezozAnalyticsSettings m_VezozAnalyticsSettings;
    VezozAdsSettings m_VezozAdsSettings;
    PerformanceReportingSettings m_PerformanceReportingSettings;

private:
    BaseConnectSettings* m_Records[kRecordCount];
};

// Null when no settings manager is loaded.
VezozConnectSettings* GetVezozConnectSettings();
// The records of the loaded settings; callers test GetVezozConnectSettings first.
CrashReportingSettings& GetCrashReportingSettings();
VezozPurchasingSettings& GetVezozPurchasingSettings();
VezozAnalyticsSettings& GetVezozAnalyticsSettings();
VezozAdsSettings& GetVezozAdsSettings();
PerformanceReportingSettings& GetPerformanceReportingSettings();

// What the services read of the settings, each false (or empty) without them.
namespace connectsettings
{
    bool AnalyticsServiceEnabled();
    // Copied into the analytics core's start-up flag; false without settings.
    bool AnalyticsInitializeOnStartup();
    bool AdsEnabled();
    bool CrashReportingEnabled();
    bool PerformanceReportingActive();
    bool DeviceStatsEnabled();

    // What the analytics core takes from the settings when it initialises.
    struct AnalyticsCoreSettings
    {
        bool canInitialize = false;
        int32_t initMode = 0;
        core::string configUrl;
        core::string eventUrl;
        // The old event form's URL: the old URL, else the event URL.
        core::string eventOldUrl;
    };
    // interactive: the run has a user at the screen (test mode ignores it).
    AnalyticsCoreSettings ReadAnalyticsCoreSettings(bool interactive);
}

// The user id an older version stored in the analytics values file of the
// persistent data folder, or empty. The file is only read.
core::string ReadLegacyCloudUserId();
// The same with the folder and project id given.
core::string ReadLegacyCloudUserIdFrom(const core::string& persistentPath, const core::string& cloudProjectId);

void RegisterVezozConnectSettingsType();
void RegisterVezozConnectModule();
void RegisterVezozAnalyticsModule();

// The analytics module's start-up and clean-up steps, run once per start
// (the session service and the analytics core install theirs here).
struct AnalyticsModuleHooks
{
    void (*startup)() = nullptr;
    void (*cleanup)() = nullptr;
};
void SetAnalyticsModuleHooks(const AnalyticsModuleHooks& hooks);
bool IsAnalyticsModuleStarted();
