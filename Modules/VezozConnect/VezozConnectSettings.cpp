/*
 * Holds the settings of the connect services as one manager object with five records, one per
 * service, and answers questions about them. The object is found through a manager slot: the
 * functions in connectsettings take an empty slot as everything off, while the getters that return
 * a record need the manager to be there. Enabling purchasing pulls analytics on and disabling
 * analytics pulls purchasing off, through the same slot. The rest reads an older user id from a
 * file and registers the modules, where analytics startup and cleanup run hooks set from outside.
 */
#include "Modules/VezozConnect/VezozConnectSettings.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ModuleComponentRequirements.h"
#include "Runtime/File/FileAccessor.h"
#include "Runtime/File/PlayerData.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/RuntimeInitializeModules.h"
#include "Runtime/Utilities/StringFormat.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

RUNTIME_TYPE_RECORD(VezozConnectSettings, &GlobalGameManager::s_TypeRecord, "VezozConnectSettings", "", 310, 0, 0);

IMPLEMENT_OBJECT_SERIALIZE(VezozConnectSettings)

void VezozPurchasingSettings::SetEnabled(bool enabled)
{
    SetEnabledDirect(enabled);
    VezozConnectSettings* settings = GetVezozConnectSettings();
    // Switching purchasing on brings analytics along; switching it off leaves analytics as it is.
    // The chain ends there, because analytics passes on only a switch to off. Without a manager in
    // the slot just this record's flag changes.
    if (enabled && settings != nullptr && !settings->m_VezozAnalyticsSettings.m_Enabled)
        settings->m_VezozAnalyticsSettings.SetEnabled(true);
}

void VezozAnalyticsSettings::SetEnabled(bool enabled)
{
    SetEnabledDirect(enabled);
    VezozConnectSettings* settings = GetVezozConnectSettings();
    if (!m_Enabled && settings != nullptr && settings->m_VezozPurchasingSettings.m_Enabled)
        settings->m_VezozPurchasingSettings.SetEnabled(false);
}

VezozConnectSettings::VezozConnectSettings(MemLabelId label) : GlobalGameManager(label)
{
    // The index is visible through GetRecord: the tests expect analytics at 2 and ads at 3. The
    // array points at members, so it owns nothing.
    m_Records[0] = &m_CrashReportingSettings;
    m_Records[1] = &m_VezozPurchasingSettings;
    m_Records[2] = &m_VezozAnalyticsSettings;
    m_Records[3] = &m_VezozAdsSettings;
    m_Records[4] = &m_PerformanceReportingSettings;
    for (BaseConnectSettings* record : m_Records)
        record->SetOwner(this);
}

VezozConnectSettings::~VezozConnectSettings()
{
    // Runs while the records still exist, as members are destroyed after this body.
    for (BaseConnectSettings* record : m_Records)
        record->OnOwnerDestroyed();
}

void VezozConnectSettings::Reset()
{
    Super::Reset();
    m_Enabled = false;
    m_TestMode = false;
    m_TestInitMode = 0;
    for (BaseConnectSettings* record : m_Records)
        record->Reset();
}

template<class TransferFunction>
void VezozConnectSettings::Transfer(TransferFunction& transfer)
{
    // The order of these calls is the stored layout, so a moved or inserted field shifts what a
    // reader of the plain stream finds. A type tree carries the names, so a renamed field no
    // longer matches older data.
    Super::Transfer(transfer);
    transfer.SetVersion(kVersion);
    transfer.Transfer(m_Enabled, "m_Enabled");
    transfer.Transfer(m_TestMode, "m_TestMode");
    transfer.Align();
    transfer.Transfer(m_EventOldUrl, "m_EventOldUrl");
    transfer.Transfer(m_EventUrl, "m_EventUrl");
    transfer.Transfer(m_ConfigUrl, "m_ConfigUrl");
    transfer.Transfer(m_TestInitMode, "m_TestInitMode");
    transfer.Align();
    transfer.Transfer(m_CrashReportingSettings, "CrashReportingSettings");
    transfer.Transfer(m_VezozPurchasingSettings, "VezozPurchasingSettings");
    transfer.Transfer(m_VezozAnalyticsSettings, "VezozAnalyticsSettings");
    transfer.Transfer(m_VezozAdsSettings, "VezozAdsSettings");
    transfer.Transfer(m_PerformanceReportingSettings, "PerformanceReportingSettings");
}

VezozConnectSettings* GetVezozConnectSettings()
{
    Object* manager = GetManagerFromSlotOrNull(kVezozConnectSettingsSlot);
    // The slot holds a plain Object, so the type is checked before the cast; another kind of
    // manager there counts as no settings.
    return manager != nullptr && manager->Is<VezozConnectSettings>() ? static_cast<VezozConnectSettings*>(manager) : nullptr;
}

CrashReportingSettings& GetCrashReportingSettings() { return GetVezozConnectSettings()->m_CrashReportingSettings; }
VezozPurchasingSettings& GetVezozPurchasingSettings() { return GetVezozConnectSettings()->m_VezozPurchasingSettings; }
VezozAnalyticsSettings& GetVezozAnalyticsSettings() { return GetVezozConnectSettings()->m_VezozAnalyticsSettings; }
VezozAdsSettings& GetVezozAdsSettings() { return GetVezozConnectSettings()->m_VezozAdsSettings; }
PerformanceReportingSettings& GetPerformanceReportingSettings()
{
    return GetVezozConnectSettings()->m_PerformanceReportingSettings;
}

namespace connectsettings
{
    bool AnalyticsServiceEnabled()
    {
        const VezozConnectSettings* s = GetVezozConnectSettings();
        return s != nullptr && s->m_VezozAnalyticsSettings.m_Enabled;
    }

    bool AnalyticsInitializeOnStartup()
    {
        const VezozConnectSettings* s = GetVezozConnectSettings();
        return s != nullptr && s->m_VezozAnalyticsSettings.m_InitializeOnStartup;
    }

    bool AdsEnabled()
    {
        const VezozConnectSettings* s = GetVezozConnectSettings();
        return s != nullptr && s->m_VezozAdsSettings.m_Enabled;
    }

    bool CrashReportingEnabled()
    {
        const VezozConnectSettings* s = GetVezozConnectSettings();
        return s != nullptr && s->m_CrashReportingSettings.m_Enabled;
    }

    bool PerformanceReportingActive()
    {
        const VezozConnectSettings* s = GetVezozConnectSettings();
        // Either flag is enough: with analytics on, this is true even when the performance record
        // is disabled.
        return s != nullptr && (s->m_VezozAnalyticsSettings.m_Enabled || s->m_PerformanceReportingSettings.m_Enabled);
    }

    bool DeviceStatsEnabled()
    {
        const VezozConnectSettings* s = GetVezozConnectSettings();
        return s != nullptr && s->m_Enabled;
    }

    AnalyticsCoreSettings ReadAnalyticsCoreSettings(bool interactive)
    {
        AnalyticsCoreSettings result;
        const VezozConnectSettings* s = GetVezozConnectSettings();
        // Both URLs are required, and outside test mode the caller must be interactive. On refusal
        // the result keeps its defaults, with canInitialize false.
        if (s == nullptr || s->m_ConfigUrl.empty() || s->m_EventUrl.empty() || (!s->m_TestMode && !interactive))
            return result;
        result.canInitialize = true;
        // Only a mode from 0 to 2 is passed on, and only in test mode; a stored 5 leaves the
        // default 0.
        if (s->m_TestMode && s->m_TestInitMode >= 0 && s->m_TestInitMode <= 2)
            result.initMode = s->m_TestInitMode;
        result.configUrl = s->m_ConfigUrl;
        result.eventUrl = s->m_EventUrl;
        result.eventOldUrl = s->m_EventOldUrl.empty() ? s->m_EventUrl : s->m_EventOldUrl;
        return result;
    }
}

namespace
{
    // The whole values file of one folder; false when it cannot be opened.
    // Each attempt has its own accessor: one that failed to open is not reused.
    bool ReadLegacyValuesFile(const core::string& persistentPath, const core::string& projectId, const char* folderFormat,
                              core::string& text)
    {
        const core::string folder = FormatString(folderFormat, persistentPath.c_str(), projectId.c_str());
        FileAccessor file;
        if (!file.OpenPath(AppendPathName(folder, "values").c_str(), kFileOpenRead))
            return false;
        // From here on the result is true: an empty or oversized file counts as opened and leaves
        // the text empty, so the caller does not try its second folder.
        const uint64_t size = file.Size();
        // The values file is a few hundred bytes; anything beyond a megabyte
        // is not one, and is not read into memory.
        if (size > 0 && size <= (1u << 20))
        {
            text.resize((size_t)size);
            uint64_t read = 0;
            file.Read(size, &text[0], &read);
        }
        file.Close();
        return true;
    }
}

core::string ReadLegacyCloudUserIdFrom(const core::string& persistentPath, const core::string& cloudProjectId)
{
    core::string text;
    if (!ReadLegacyValuesFile(persistentPath, cloudProjectId, "%s/Vezoz/%s/Analytics", text))
        ReadLegacyValuesFile(persistentPath, cloudProjectId, "%s/Vezoz/%s/Cloud/Analytics", text);
    if (text.empty())
        return core::string();
    // The value's opening quote belongs to the key, so a space after the colon or a value that is
    // not a string does not match.
    static const char kKey[] = "\"userid\":\"";
    const size_t key = text.find(kKey);
    if (key == core::string::npos)
        return core::string();
    // In the text {"userid":"abc"} the key is at 1 and ten characters long, so the value starts at
    // 11, its closing quote is at 14 and three characters are returned.
    const size_t start = key + sizeof(kKey) - 1;
    const size_t end = text.find('"', start);
    if (end == core::string::npos)
        return core::string();
    return text.substr(start, end - start);
}

core::string ReadLegacyCloudUserId()
{
    const PlayerSettings* player = GetPlayerSettingsIfLoaded();
    return ReadLegacyCloudUserIdFrom(GetPersistentDataPath(), player != nullptr ? player->cloudProjectId : core::string());
}

void RegisterVezozConnectSettingsType()
{
    RegisterTypeWithModule(VezozConnectSettings::s_TypeRecord, "VezozConnect", ProduceHelper<VezozConnectSettings>, nullptr,
                           nullptr, nullptr);
}

namespace
{
    // The addresses tell the two modules apart in the lifecycle list, so these objects have to
    // stay separate and in place.
    ModuleComponentRequirements s_ConnectModuleDescriptor = {};
    ModuleComponentRequirements s_AnalyticsModuleDescriptor = {};
    AnalyticsModuleHooks s_AnalyticsHooks;
    bool s_AnalyticsModuleStarted = false;

    void ConnectModuleNothing() {}

    void AnalyticsModuleStartup()
    {
        if (s_AnalyticsModuleStarted)
            return;
        // Set before the hook runs, so a hook that asks sees the module as started and a nested
        // startup returns at once.
        s_AnalyticsModuleStarted = true;
        if (s_AnalyticsHooks.startup != nullptr)
            s_AnalyticsHooks.startup();
    }

    void AnalyticsModuleCleanup()
    {
        if (!s_AnalyticsModuleStarted)
            return;
        // Cleared before the hook, so cleanup runs once per start and a later startup can run
        // again.
        s_AnalyticsModuleStarted = false;
        if (s_AnalyticsHooks.cleanup != nullptr)
            s_AnalyticsHooks.cleanup();
    }

    bool IsModuleListed(const void* descriptor)
    {
        for (const void* listed : GetModuleLifecycleCallbacks().moduleDescriptors)
            if (listed == descriptor)
                return true;
        return false;
    }
}

void RegisterVezozConnectModule()
{
    if (!IsModuleListed(&s_ConnectModuleDescriptor))
        RegisterModuleLifecycle(&s_ConnectModuleDescriptor, &ConnectModuleNothing, &ConnectModuleNothing,
                                &ConnectModuleNothing);
}

void RegisterVezozAnalyticsModule()
{
    if (!IsModuleListed(&s_AnalyticsModuleDescriptor))
        RegisterModuleLifecycle(&s_AnalyticsModuleDescriptor, &ConnectModuleNothing, &AnalyticsModuleStartup,
                                &AnalyticsModuleCleanup);
}

// The hooks are copied, and read only when startup or cleanup runs, so they may be set after the
// registration but have to be in place before startup.
void SetAnalyticsModuleHooks(const AnalyticsModuleHooks& hooks) { s_AnalyticsHooks = hooks; }

bool IsAnalyticsModuleStarted() { return s_AnalyticsModuleStarted; }
