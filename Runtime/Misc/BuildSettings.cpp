/*
 * Holds the player's build settings and turns scene names into build indices. After a load one
 * level file name is derived per scene, so an index into m_Scenes also fits GetLevelFileName. The
 * two scene lookups follow different rules: FindScene compares case-sensitively with a completed
 * path, while FindSceneBuildIndex ignores case and accepts paths without the extension or the
 * leading folder. The free functions at the end order class hashes and fetch the settings object
 * from its manager slot.
 */
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/File/PlayerData.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/ProcessExit.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Utilities/EngineVersion.h"
#include "Runtime/Utilities/StringFormat.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

RUNTIME_TYPE_RECORD(BuildSettings, &GlobalGameManager::s_TypeRecord, "BuildSettings", "", 141, kRuntimeTypeConcrete,
                    kRuntimeTypeNotSealed);

IMPLEMENT_OBJECT_SERIALIZE(BuildSettings)

namespace
{
    bool StartsWith(const core::string& text, const char* prefix, size_t length)
    {
        // The size test comes first so that memcmp never reads past a shorter text.
        return text.size() >= length && std::memcmp(text.c_str(), prefix, length) == 0;
    }
    bool EndsWith(const core::string& text, const char* suffix, size_t length)
    {
        return text.size() >= length && std::memcmp(text.c_str() + text.size() - length, suffix, length) == 0;
    }

    bool EqualIgnoringCase(const core::string& a, const core::string& b)
    {
        return EqualsCaseInsensitive(a.c_str(), a.size(), b.c_str(), b.size());
    }
    bool EndsWithIgnoringCase(const core::string& text, const char* suffix)
    {
        const size_t length = std::strlen(suffix);
        return text.size() >= length && EqualsCaseInsensitive(text.c_str() + text.size() - length, length, suffix, length);
    }

    // "Assets/Levels/Town.vezoz" -> "Town".
    core::string BareSceneName(const core::string& path)
    {
        const size_t slash = path.rfind('/');
        core::string last = slash == core::string::npos ? path : path.substr(slash + 1);
        if (EndsWith(last, ".vezoz", 6))
            last.resize(last.size() - 6);
        return last;
    }

    // The part after the last "/" without what follows its last ".".
    core::string ShortSceneName(const core::string& path)
    {
        const size_t slash = path.rfind('/');
        core::string last = slash == core::string::npos ? path : path.substr(slash + 1);
        // Any extension goes, but just the last one: "Town.v2.vezoz" becomes "Town.v2".
        const size_t dot = last.rfind('.');
        if (dot != core::string::npos)
            last.resize(dot);
        return last;
    }

    core::string WithoutExtension(const core::string& path)
    {
        const size_t slash = path.rfind('/');
        const size_t dot = path.rfind('.');
        // A dot before the last slash belongs to a folder, so "Assets/v1.2/Town" comes back
        // unchanged.
        if (dot == core::string::npos || (slash != core::string::npos && dot < slash))
            return path;
        return path.substr(0, dot);
    }
}

core::string NormalizeScenePath(const core::string& name)
{
    // "Levels/Town" becomes "Assets/Levels/Town.vezoz". Case counts here: "assets/Town" does not
    // pass as prefixed and becomes "Assets/assets/Town.vezoz".
    core::string path = StartsWith(name, "Assets/", 7) ? name : core::string("Assets/") + name;
    if (!EndsWith(path, ".vezoz", 6))
        path += ".vezoz";
    return path;
}

bool PathStartsWithFolder(const core::string& path, const char* folder)
{
    // A trailing slash is ignored on both sides, so "Assets" and "Assets/" name the same folder.
    size_t folderLength = std::strlen(folder);
    if (folderLength > 0 && folder[folderLength - 1] == '/')
        --folderLength;
    size_t pathLength = path.size();
    if (pathLength > 0 && path[pathLength - 1] == '/')
        --pathLength;
    if (pathLength < folderLength)
        return false;
    for (size_t i = 0; i < folderLength; ++i)
        if (path[i] != '/' && ToLowerAscii(path[i]) != ToLowerAscii(folder[i]))
            return false;
    // The match must end at a folder boundary: "Assets2/Town" does not lie in "Assets".
    return pathLength == folderLength || path[folderLength] == '/';
}

core::string MakeFullScenePath(const core::string& name)
{
    // Unlike NormalizeScenePath this ignores case, so "assets/Town.VEZOZ" is returned as it is.
    core::string path = PathStartsWithFolder(name, "Assets/") ? name : core::string("Assets/") + name;
    if (!EndsWithIgnoringCase(path, ".vezoz"))
        path += ".vezoz";
    return path;
}

BuildSettings::BuildSettings(MemLabelId label)
    : GlobalGameManager(label), m_Scenes(kMemDynamicArray), preloadedPlugins(kMemDynamicArray),
      enabledVRDevices(kMemDynamicArray), buildTags(kMemDynamicArray), hasShadows(true), hasSoftShadows(true),
      hasLocalLightShadows(true), enableDynamicBatching(true), isDebugBuild(true), usesOnMouseEvents(true),
      hasClusterRendering(false), m_Version("1.6.0"), runtimeClassHashes(kMemDynamicArray),
      scriptHashes(kMemDynamicArray), m_GraphicsAPIs(kMemDynamicArray), m_LevelNames(kMemDynamicArray)
{
    for (bool& flag : m_ReservedFlags)
        flag = false;
}

BuildSettings::~BuildSettings() = default;

void BuildSettings::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    // Cleared first, so a repeated load does not append to the old names. Three scenes give
    // level0, level1 and level2.
    m_LevelNames.clear();
    for (size_t i = 0; i < m_Scenes.size(); ++i)
        m_LevelNames.push_back(FormatString("level%d", (int)i));
}

bool BuildSettings::IsVersionReadable() const
{
    // Written as "not older than", so the oldest readable version itself passes.
    return !(EngineVersion::Parse(m_Version.c_str()) < EngineVersion::Parse(kOldestReadableVersion));
}

void BuildSettings::ReportVersionFault(const core::string& path)
{
    ReportPlayerDataFault(path.c_str(), "has a damaged object of class 'BuildSettings' (an engine version this player cannot read)");
}

bool BuildSettings::CheckVersion() const
{
    if (IsVersionReadable())
        return true;
    ErrorString("Incompatible build settings.");
    ExitPlayerProcess(1);
    // Reached only if the exit call returns; the caller then still learns of the failure.
    return false;
}

int BuildSettings::FindScene(const core::string& name) const
{
    if (name.empty())
        return -1;
    // The name as given and its completed path are tried on all scenes before the bare name.
    // "Town" therefore picks "Assets/Town.vezoz" even if "Assets/Levels/Town.vezoz" stands earlier
    // in the list.
    const core::string path = NormalizeScenePath(name);
    for (size_t i = 0; i < m_Scenes.size(); ++i)
        if (m_Scenes[i] == name || m_Scenes[i] == path)
            return (int)i;
    // A bare name (no folder) names the first scene of that file name.
    if (name.find('/') == core::string::npos)
        for (size_t i = 0; i < m_Scenes.size(); ++i)
            if (BareSceneName(m_Scenes[i]) == BareSceneName(name))
                return (int)i;
    return -1;
}

int BuildSettings::FindSceneBuildIndex(const core::string& name) const
{
    // Without a folder just file names are compared, and the first match wins: "town" finds
    // "Assets/Levels/Town.vezoz". The name itself is not stripped of an extension.
    if (name.find('/') == core::string::npos)
    {
        for (size_t i = 0; i < m_Scenes.size(); ++i)
            if (EqualIgnoringCase(ShortSceneName(m_Scenes[i]), name))
                return (int)i;
        return -1;
    }
    // Full paths get a pass of their own, so a complete match beats a looser one earlier in the
    // list.
    for (size_t i = 0; i < m_Scenes.size(); ++i)
        if (EqualIgnoringCase(m_Scenes[i], name))
            return (int)i;
    for (size_t i = 0; i < m_Scenes.size(); ++i)
    {
        const core::string stem = WithoutExtension(m_Scenes[i]);
        if (EqualIgnoringCase(stem, name))
            return (int)i;
        // 7 is the length of "Assets/", so "levels/town" finds "Assets/Levels/Town.vezoz". The
        // size test is needed because the folder test also accepts a bare "Assets", which is too
        // short for substr(7).
        if (PathStartsWithFolder(stem, "Assets/") && stem.size() > 7 && EqualIgnoringCase(stem.substr(7), name))
            return (int)i;
    }
    return -1;
}

core::string BuildSettings::GetLevelFileName(int index) const
{
    // Out-of-range indices give an empty string, and so does every index until AwakeAfterLoad has
    // filled the names.
    if (index < 0 || (size_t)index >= m_LevelNames.size())
        return core::string();
    return m_LevelNames[(size_t)index];
}

void SortClassHashes(dynamic_array<BuildSettings::ClassHash>& hashes)
{
    std::stable_sort(hashes.begin(), hashes.end(),
                     [](const BuildSettings::ClassHash& a, const BuildSettings::ClassHash& b) {
                         // An entry without a type gets the lowest key, so it is not dereferenced
                         // and sorts to the front: types 4, null, 1 come out as null, 1, 4.
                         const int64_t ai = a.first != nullptr ? a.first->persistentTypeID : INT64_MIN;
                         const int64_t bi = b.first != nullptr ? b.first->persistentTypeID : INT64_MIN;
                         if (ai != bi)
                             return ai < bi;
                         // Entries of one type are ordered by hash; the stable sort keeps full
                         // duplicates in their incoming order.
                         return a.second < b.second;
                     });
}

BuildSettings& GetBuildSettings()
{
    // The cast checks nothing, so the slot must already hold a BuildSettings; use
    // GetBuildSettingsIfLoaded where that is not certain.
    return *static_cast<BuildSettings*>(GetManagerFromSlot(kBuildSettingsSlot));
}

BuildSettings* GetBuildSettingsIfLoaded()
{
    Object* manager = GetManagerFromSlotOrNull(kBuildSettingsSlot);
    // Gives null both for an empty slot and for an object of another type.
    return manager != nullptr && manager->Is<BuildSettings>() ? static_cast<BuildSettings*>(manager) : nullptr;
}

void RegisterBuildSettingsType()
{
    RegisterTypeWithModule(BuildSettings::s_TypeRecord, "Core", ProduceHelper<BuildSettings>);
}
