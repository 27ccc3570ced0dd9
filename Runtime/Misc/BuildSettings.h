#pragma once

// What the build is: its scenes in build order (by asset path,
// "Assets/Levels/Town.vezoz"), the XR devices and graphics APIs chosen for
// it, its identity and engine version, feature switches and the hashes of
// the classes and scripts it was made with. Loaded from the global managers
// file into manager slot 10. Reading data made by an engine older than
// 5.0.0a1 ends the process.

#include <cstdint>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/serialize/SerializeGUID.h"
#include "Runtime/serialize/SerializeTraits.h"
#include "Runtime/serialize/SerializedMap.h"

// A class stored by its persistent class id (-1 for none), typed "Type*".
struct StoredClassID
{
    int32_t persistentTypeID = -1;
};
template<> struct SerializeLeafTraits<StoredClassID>
{
    static constexpr bool kIsLeaf = true;
    static const char* GetTypeString() { return "Type*"; }
};

class BuildSettings : public GlobalGameManager
{
    DECLARE_RUNTIME_TYPE(BuildSettings, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    static constexpr int kVersion = 2;
    // The oldest engine version whose build settings can be read.
    static constexpr const char* kOldestReadableVersion = "5.0.0a1";

    explicit BuildSettings(MemLabelId label);
    ~BuildSettings() override;

    void AwakeAfterLoad(int mode) override;

    void SetScenes(const dynamic_array<core::string>& scenePaths) { m_Scenes = scenePaths; }
    const dynamic_array<core::string>& GetScenes() const { return m_Scenes; }
    // The build index of a scene named by its path (with or without the
    // "Assets/" prefix and ".vezoz" extension) or by its bare name; -1 when
    // the build has no such scene. Letter case counts.
    int FindScene(const core::string& name) const;
    // The build index of a scene given as a name or a path, letter case
    // ignored: a name without "/" matches a scene's file name without its
    // extension; a path matches a scene's full path, else its path without
    // extension, for scenes in "Assets/" also without that folder. -1 when
    // none matches.
    int FindSceneBuildIndex(const core::string& name) const;
    // "level" + index, or empty for an index outside the scene list.
    core::string GetLevelFileName(int index) const;
    const dynamic_array<core::string>& GetLevelNames() const { return m_LevelNames; }
    // Whether the player was built for development; false for a release build.
    bool GetIsDebugBuild() const { return isDebugBuild; }
    void SetIsDebugBuild(bool debug) { isDebugBuild = debug; }

    typedef std::pair<const RuntimeTypeRecord*, Hash128> ClassHash;
    typedef std::pair<Hash128, Hash128> ScriptHash;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    dynamic_array<core::string> m_Scenes;
    dynamic_array<core::string> preloadedPlugins;
    dynamic_array<core::string> enabledVRDevices;
    dynamic_array<core::string> buildTags;
    GUID buildGUID;
    // Stored bytes without behaviour.
    bool m_ReservedFlags[8];
    bool hasShadows;
    bool hasSoftShadows;
    bool hasLocalLightShadows;
    bool enableDynamicBatching;
    bool isDebugBuild;
    bool usesOnMouseEvents;
    bool hasClusterRendering;
    core::string m_Version;
    core::string m_ReservedText;
    // Sorted by class, ties by hash.
    dynamic_array<ClassHash> runtimeClassHashes;
    // In stored order.
    dynamic_array<ScriptHash> scriptHashes;
    dynamic_array<int32_t> m_GraphicsAPIs;

private:
    // Whether m_Version is at least the oldest readable version; logs
    // "Incompatible build settings." and exits the process with status 1
    // when it is not.
    bool CheckVersion() const;
    // CheckVersion's test alone, and the fault it means for the file read.
    bool IsVersionReadable() const;
    static void ReportVersionFault(const core::string& path);
    template<class TransferFunction>
    void TransferClassHashes(TransferFunction& transfer);

    dynamic_array<core::string> m_LevelNames;
};

// The build settings of manager slot 10, for use after loading.
BuildSettings& GetBuildSettings();
// Null before the global managers are loaded.
BuildSettings* GetBuildSettingsIfLoaded();

// "Assets/" put in front unless the name is already in that folder, ".vezoz"
// appended unless it already ends so (ASCII case ignored).
core::string MakeFullScenePath(const core::string& name);
// Prefixes "Assets/" and appends ".vezoz" where they are missing, letter case
// counting.
core::string NormalizeScenePath(const core::string& name);
// Whether the path lies in the folder: one trailing "/" of either ignored,
// ASCII case ignored, a "/" of the path matching any character of the folder,
// and the match ending at a path boundary.
bool PathStartsWithFolder(const core::string& path, const char* folder);

void RegisterBuildSettingsType();

// By class (its persistent class id, no class first), ties by hash.
void SortClassHashes(dynamic_array<BuildSettings::ClassHash>& hashes);

template<class TransferFunction>
void BuildSettings::TransferClassHashes(TransferFunction& transfer)
{
    SerializedMap<StoredClassID, Hash128> stored;
    if (!transfer.IsReading())
    {
        for (const ClassHash& entry : runtimeClassHashes)
        {
            SerializedPair<StoredClassID, Hash128> pair;
            pair.first.persistentTypeID = entry.first != nullptr ? entry.first->persistentTypeID : -1;
            pair.second = entry.second;
            stored.push_back(pair);
        }
    }
    const bool found = transfer.Transfer(stored, "runtimeClassHashes");
    if (transfer.IsReading() && found)
    {
        runtimeClassHashes.clear();
        for (const auto& pair : stored)
        {
            const int32_t id = pair.first.persistentTypeID;
            const RuntimeTypeRecord* type = nullptr;
            if (id != -1)
            {
                type = GetTypeRegistry().FindByPersistentTypeID(id);
                if (type == nullptr)
                    type = GetTypeRegistry().GetOrCreateByPersistentTypeID(id);
            }
            runtimeClassHashes.push_back(ClassHash(type, pair.second));
        }
        SortClassHashes(runtimeClassHashes);
    }
}

template<class TransferFunction>
void BuildSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kVersion);
    transfer.Transfer(m_Scenes, "scenes");
    transfer.Transfer(preloadedPlugins, "preloadedPlugins");
    transfer.Transfer(enabledVRDevices, "enabledVRDevices");
    transfer.Transfer(buildTags, "buildTags");
    transfer.Transfer(buildGUID, "buildGUID");
    static const char* const kReservedNames[8] = {"reserved0", "reserved1", "reserved2", "reserved3",
                                                  "reserved4", "reserved5", "reserved6", "reserved7"};
    for (int i = 0; i < 7; ++i)
        transfer.Transfer(m_ReservedFlags[i], kReservedNames[i]);
    transfer.Transfer(hasShadows, "hasShadows");
    transfer.Transfer(hasSoftShadows, "hasSoftShadows");
    transfer.Transfer(hasLocalLightShadows, "hasLocalLightShadows");
    transfer.Transfer(m_ReservedFlags[7], kReservedNames[7]);
    transfer.Transfer(enableDynamicBatching, "enableDynamicBatching");
    transfer.Transfer(isDebugBuild, "isDebugBuild");
    transfer.Transfer(usesOnMouseEvents, "usesOnMouseEvents");
    transfer.Transfer(hasClusterRendering, "hasClusterRendering");
    transfer.Align();
    transfer.Transfer(m_Version, "m_Version");
    transfer.Transfer(m_ReservedText, "reservedText");
    // Nothing after the version is read from data of an older engine. The
    // player names the file whose version does not read before it ends.
    if (transfer.IsReading())
    {
        if constexpr (requires { transfer.GetCachedReader().GetCacheBase()->PathName(); })
            if (!IsVersionReadable() && transfer.GetCachedReader().GetCacheBase() != nullptr)
                ReportVersionFault(transfer.GetCachedReader().GetCacheBase()->PathName());
        if (!CheckVersion())
            return;
    }
    TransferClassHashes(transfer);
    SerializedMap<Hash128, Hash128> scripts;
    if (!transfer.IsReading())
        for (const ScriptHash& entry : scriptHashes)
            scripts.push_back(SerializedPair<Hash128, Hash128>{entry.first, entry.second});
    if (transfer.Transfer(scripts, "scriptHashes") && transfer.IsReading())
    {
        scriptHashes.clear();
        for (const auto& pair : scripts)
            scriptHashes.push_back(ScriptHash(pair.first, pair.second));
    }
    transfer.Transfer(m_GraphicsAPIs, "m_GraphicsAPIs");
    transfer.Align();
}
