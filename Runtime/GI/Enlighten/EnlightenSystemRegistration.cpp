// Keeping the kit's systems and probe sets equal to what the scenes want, and
// reading a scene's GI data files into the data store.
#include <cstring>

#include "Platform/GIKit/GeoCore.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/File/FileAccessor.h"
#include "Runtime/GI/Enlighten/EnlightenCommands.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/GIDataFiles.h"
#include "Runtime/GI/Enlighten/HLRTManager/HLRTManager.h"
#include "Runtime/GI/Enlighten/ProbeSetPositions/ProbeSetPositions.h"
#include "Runtime/GI/Enlighten/RadiosityData/ChartIndexMap.h"
#include "Runtime/GI/Enlighten/VezozGPUTexture/VezozGPUTexture.h"
#include "Runtime/GI/Enlighten/VezozGPUTextureUpdater/VezozGPUTextureUpdater.h"
#include "Runtime/GI/Enlighten/VezozGeoStream.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Utilities/StringFormat.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Collects the scene system ids named by the mapping. Appending leaves the set unsorted, so
// MarkChanged must follow the last append, before a caller sorts the set, takes its key hash or
// compares it with a table.
void GetWantedSystems(const EnlightenSceneMapping& mapping, GuidSet& wanted)
{
    for (const EnlightenSystemInformation& system : mapping.m_Systems)
        wanted.AppendUnsorted() = system.radiositySystemHash;
    wanted.MarkChanged();
}

void GetWantedProbeSets(const EnlightenSceneMapping& mapping, GuidSet& wanted)
{
    for (const Hash128& probeSet : mapping.m_Probesets)
        wanted.AppendUnsorted() = probeSet;
    wanted.MarkChanged();
}

} // namespace

// ---------------------------------------------------------------------------
// Queries

AtlasedSystem* EnlightenRuntimeManager::FindSystem(const Hash128& kitId) const
{
    auto found = m_Systems.find(kitId);
    return found != m_Systems.end() ? found->second : nullptr;
}

// Goes from the scene's id to the kit's id through m_SystemIds, then to the system, its atlas
// entry and the texture's instance id. The range test on kind has to come before m_TextureIds is
// indexed. An unregistered system, an id of 0 and an object that is no longer a Texture2D all give
// null, so callers must expect null.
Texture2D* EnlightenRuntimeManager::GetSystemOutputTexture(const Hash128& sceneSystemId, int32_t kind)
{
    GuidPair* pair = m_SystemIds.Find(sceneSystemId);
    if (pair == m_SystemIds.end() || kind < 0 || kind > 2)
        return nullptr;
    AtlasedSystem* system = FindSystem(pair->value);
    AtlasTextureEntry* entry = system != nullptr ? system->GetAtlasEntry() : nullptr;
    if (entry == nullptr || entry->m_TextureIds[kind] == 0)
        return nullptr;
    Object* object = FindObjectInRegistry(entry->m_TextureIds[kind]);
    return object != nullptr && object->Is<Texture2D>() ? static_cast<Texture2D*>(object) : nullptr;
}

// Takes the scene's id, whereas FindSystem takes the kit's id. Mixing up the two kinds of id
// compiles, because both are Hash128, but finds nothing useful.
Enlighten::BaseSystem* EnlightenRuntimeManager::FindSystemInKit(const Hash128& sceneSystemId)
{
    GuidPair* pair = m_SystemIds.Find(sceneSystemId);
    if (pair == m_SystemIds.end() || m_UpdateManager == nullptr)
        return nullptr;
    return m_UpdateManager->FindSystem(ToGeoGuid(pair->value));
}

Enlighten::BaseProbeSet* EnlightenRuntimeManager::FindProbeSetInKit(const Hash128& probeSetId)
{
    GuidPair* pair = m_ProbeSetIds.Find(probeSetId);
    if (pair == m_ProbeSetIds.end() || m_UpdateManager == nullptr)
        return nullptr;
    return m_UpdateManager->FindProbeSet(ToGeoGuid(pair->value));
}

// The reverse of m_SystemIds: from kit id to scene id. AddProbeSet writes to the same map, so a
// probe set's kit id is answered here too. An unknown id gives a default Hash128, not an error.
Hash128 EnlightenRuntimeManager::GetSystemDataId(const Hash128& kitId) const
{
    auto found = m_SystemDataIds.find(kitId);
    return found != m_SystemDataIds.end() ? found->second : Hash128();
}

RadiosityData* EnlightenRuntimeManager::FindLoadedSystemData(const Hash128& id, bool* found)
{
    RadiosityData* data = m_DataStore.FindSystemData(id);
    if (found != nullptr)
        *found = data != nullptr;
    return data;
}

// Compares first, so a system that already has this id is left untouched.
void EnlightenRuntimeManager::SetSystemEnvironmentId(Enlighten::BaseSystem& system, const Hash128& id)
{
    const Geo::GeoGuid guid = ToGeoGuid(id);
    if (system.GetEnvironmentId() != guid)
        system.SetEnvironmentId(guid);
}

void EnlightenRuntimeManager::SetProbeSetEnvironmentId(Enlighten::BaseProbeSet& probeSet, const Hash128& id)
{
    probeSet.SetEnvironmentId(ToGeoGuid(id));
}

// ---------------------------------------------------------------------------
// Systems

void EnlightenRuntimeManager::RemoveSystem(const GuidPair& entry)
{
    // The solution space is reached through m_Systems, so its release is queued before the maps
    // forget the system. The kit id is needed by the queued commands and by three of the
    // containers, while m_SystemIds is erased by the scene's id.
    const Hash128 kitId = entry.value;
    if (AtlasedSystem* system = FindSystem(kitId))
        if (Enlighten::SystemSolutionSpace* space = system->GetCurrentSolutionSpace())
            m_UpdateManager->EnqueueReleaseSolutionSpaces(&space, 1);
    m_UpdateManager->EnqueueRemoveSystem(ToGeoGuid(kitId));
    m_SystemDataIds.erase(kitId);
    m_Systems.erase(kitId);
    m_SystemIds.EraseKey(entry.key);
    m_AlbedoApplyQueue.Erase(kitId);
}

// Registers one system under two ids: sceneSystemId finds its data in the store, and kitId, read
// from the loaded core, names it in the kit and in most of the manager's maps. Until
// EnqueueAddSystem the system belongs to this method, so each failure after the allocation must
// call ReleaseSystem before returning. On failure no table is changed.
bool EnlightenRuntimeManager::AddSystem(const Hash128& sceneSystemId, EnlightenSceneMapping& mapping)
{
    const core::string idText = Hash128ToString(sceneSystemId);
    RadiosityData* data = m_DataStore.FindSystemData(sceneSystemId);
    if (data == nullptr || data->m_SystemCore == nullptr)
    {
        ErrorString(FormatString("Error adding Enlighten system data: %s. RadiosityData is missing.", idText.c_str()));
        return false;
    }
    const Enlighten::RadSystemCore* core = data->m_SystemCore;
    const Hash128 kitId = ToHash128(core->GetSystemGuid());
    HLRTManager& updateManager = *m_UpdateManager;
    AtlasedSystem* system = static_cast<AtlasedSystem*>(updateManager.AllocateSystem(ToGeoGuid(kitId), core));
    if (system == nullptr)
    {
        ErrorString(FormatString("Error adding Enlighten system %s: Failed to allocate system.", idText.c_str()));
        return false;
    }
    // The system is set up completely before the kit sees it, so a failure on
    // the way leaves nothing behind in the kit (its release gives back the
    // atlas references and textures it took).
    if (m_Systems.find(kitId) != m_Systems.end() || updateManager.FindSystem(ToGeoGuid(kitId)) != nullptr)
    {
        updateManager.ReleaseSystem(system);
        ErrorString(FormatString("Error adding Enlighten system %s: Failed to add system to manager.", idText.c_str()));
        return false;
    }

    bool kindFailed = false;
    // Read once and used twice: for the texture updater of kind 0 and for the solution space. Both
    // must agree on the irradiance encoding. With shared exponent output, kind 0 gets updater kind
    // 11 and the space gets 5; without it they get 3 and 6. Kind 1 gets updater kind 3 either way.
    const bool rgb9e5 = IsRGB9e5Output();
    for (int32_t kind = 0; kind < 2; ++kind)
    {
        // The pitch is that of the whole atlas row, while the width and height passed to the
        // updater are the system's own, since the system fills just a rectangle of the atlas.
        const int32_t rowPitch = GetAtlasRowPitch(kitId, kind, mapping);
        uint8_t* pixels = GetAtlasTexturePixels(kitId, *system, kind, mapping);
        if (pixels == nullptr)
        {
            kindFailed = true;
            continue;
        }
        const int32_t updaterKind = kind == 0 && rgb9e5 ? 11 : 3;
        VezozGPUTextureUpdater* updater = VezozGPUTextureUpdater::Create(updaterKind, rowPitch, core->GetOutputWidth(),
                                                                          core->GetOutputHeight(), pixels, GetActiveColorSpace(), kind);
        system->SetOutputTexture(kind, VezozGPUTexture::Create(updater));
    }
    if (kindFailed)
    {
        updateManager.ReleaseSystem(system);
        ErrorString(FormatString("Error adding Enlighten system %s: Failed to get the system texture pointer.", idText.c_str()));
        return false;
    }
    Enlighten::SystemSolutionSpace* space = updateManager.AllocateSystemSolutionSpace(
        core, system->GetOutputTexture(0), system->GetOutputTexture(1), rgb9e5 ? 5 : 6);
    if (space == nullptr)
    {
        updateManager.ReleaseSystem(system);
        ErrorString(FormatString("Error adding Enlighten system %s: Failed to allocate system solution space.", idText.c_str()));
        return false;
    }
    system->SetSolutionSpaces(&space, 1, 0);
    // From here on the kit has the system, and no later step can fail. The environment id is
    // posted by kit id rather than by pointer, so it has to come after the add that makes this id
    // known.
    updateManager.EnqueueAddSystem(system);
    PostSystemGuidParameter(&updateManager, kitId, &Enlighten::BaseSystem::SetEnvironmentId, m_EnvironmentId);
    GuidPair& pair = m_SystemIds.AppendUnsorted();
    pair.key = sceneSystemId;
    pair.value = kitId;
    // SyncSystems compares key hashes to decide whether there is work, so the table must be marked
    // after an append.
    m_SystemIds.MarkChanged();
    // Entered here rather than when the worker runs the queued add. If a second scene id in the
    // same sync has a core with the same kit id, the duplicate check above already finds it in
    // m_Systems and refuses it.
    m_Systems[kitId] = system;
    m_SystemDataIds[kitId] = sceneSystemId;
    // A new system has no albedo from its materials yet, so it is queued for a refresh. The queue
    // holds kit ids, not scene ids.
    m_MaterialUpdateQueue.Insert(kitId);
    return true;
}

// Makes m_SystemIds match wanted by applying the difference. A system that fails to add stays out
// of the table, so it is tried again: with A and B wanted and B's data missing, the table holds A,
// the hashes still differ, and the next call with the same set finds B as added once more.
void EnlightenRuntimeManager::SyncSystems(GuidSet& wanted, EnlightenSceneMapping& mapping, bool releaseData)
{
    if (m_UpdateManager == nullptr || m_SystemIds.GetKeysHash() == wanted.GetKeysHash())
        return;
    KeyTableDiff<GuidPair> diff;
    DiffKeyTables(m_SystemIds, wanted, diff);
    if (diff.added.empty() && diff.removed.empty())
        return;
    // Removals go first because two scene ids can share a kit id. If X is replaced by Y and both
    // cores carry kit id K, adding Y first would find K still in m_Systems and be refused.
    for (const GuidPair& entry : diff.removed)
        RemoveSystem(entry);
    for (const Hash128& id : diff.added)
        AddSystem(id, mapping);
    m_UpdateManager->EnqueueSetUpdateCounterOfAll(-1);
    // The kit's system was allocated with a pointer to the core that the store owns. The removal
    // commands therefore have to be flushed before the store frees that data, or the worker could
    // still read it. With releaseData false the data stays, and the same systems can be added
    // again without reading files.
    if (releaseData)
        for (const GuidPair& entry : diff.removed)
        {
            m_UpdateManager->FlushCommands();
            m_DataStore.RemoveSystem(entry.key);
        }
}

void EnlightenRuntimeManager::RemoveAllFromUpdateManager(bool releaseData)
{
    if (m_UpdateManager == nullptr)
        return;
    // Syncing against empty sets turns each registered entry into a removal. The mapping and the
    // probe hash map are used just for additions, so empty ones are enough here.
    GuidSet none(kMemTempAlloc);
    EnlightenSceneMapping empty;
    ProbeSetHashMap noProbeSets;
    SyncSystems(none, empty, releaseData);
    SyncProbeSets(none, noProbeSets, releaseData);
}

// ---------------------------------------------------------------------------
// Probe sets

bool EnlightenRuntimeManager::AddProbeSet(const Hash128& id, ProbeSetData& record, const ProbeSetHashMap& hashMap, Hash128& kitId)
{
    // The offset is the set's first record in the shared probe output. A set that the light probes
    // don't list has none and is refused without a message; the caller then leaves it out of
    // m_ProbeSetIds.
    const int32_t offset = hashMap.FindOffset(id);
    if (offset < 0)
        return false;
    const core::string idText = Hash128ToString(id);
    // Both terms are widened to 64 bits so that the sum can't wrap. With 100 records, a set of 20
    // probes at offset 80 ends at exactly 100 and fits, while at offset 90 it would end at 110 and
    // is refused.
    const uint32_t count = record.m_ProbeSetCore->GetNumProbes();
    // The kit writes count records from the offset: they must lie inside
    // the output the light probes read.
    if (uint64_t(offset) + uint64_t(count) > uint64_t(m_ProbeSHOutput.size()))
    {
        ErrorString(FormatString("Error adding Enlighten probe set %s: it has more probes than the light probes give it.", idText.c_str()));
        return false;
    }
    kitId = ToHash128(record.m_ProbeSetCore->GetProbeSetGuid());
    // The kit keeps writing through this pointer into m_ProbeSHOutput, so the array must not be
    // reallocated while a probe set is registered. An empty set may have an offset equal to the
    // array's size, where there is no record to point at, so it gets null.
    float* output = count > 0 ? m_ProbeSHOutput[size_t(offset)].sh : nullptr;
    Enlighten::BaseProbeSet* probeSet = m_UpdateManager->AllocateProbeSet(ToGeoGuid(kitId), count, output);
    if (probeSet == nullptr)
    {
        ErrorString(FormatString("Error adding Enlighten probe set: Failed to allocate probe set %s.", idText.c_str()));
        return false;
    }
    if (m_ProbeSets.find(kitId) != m_ProbeSets.end() || m_UpdateManager->FindProbeSet(ToGeoGuid(kitId)) != nullptr)
    {
        // The probe set has not been queued yet, so this method still owns it and deletes it
        // directly.
        Geo::GeoDelete(probeSet, "BaseProbeSet");
        ErrorString(FormatString("Error adding Enlighten probe set: Failed to add probe set %s to update manager.", idText.c_str()));
        return false;
    }
    m_UpdateManager->EnqueueAddProbeSet(probeSet);
    PostProbeSetGuidParameter(m_UpdateManager, kitId, &Enlighten::BaseProbeSet::SetEnvironmentId, m_EnvironmentId);
    ProbeSetEntry& entry = m_ProbeSets[kitId];
    entry.probeSet = probeSet;
    m_SystemDataIds[kitId] = id;
    return true;
}

// Works like SyncSystems, with removals first and data released last. AddProbeSet fills the maps
// keyed by kit id, but the pair in m_ProbeSetIds is written here and just for sets that were
// added, so a set that failed is tried again at a later sync.
void EnlightenRuntimeManager::SyncProbeSets(GuidSet& wanted, const ProbeSetHashMap& hashMap, bool releaseData)
{
    if (m_UpdateManager == nullptr || m_ProbeSetIds.GetKeysHash() == wanted.GetKeysHash())
        return;
    KeyTableDiff<GuidPair> diff;
    DiffKeyTables(m_ProbeSetIds, wanted, diff);
    if (diff.added.empty() && diff.removed.empty())
        return;
    for (const GuidPair& entry : diff.removed)
    {
        m_UpdateManager->EnqueueRemoveProbeSet(ToGeoGuid(entry.value));
        m_SystemDataIds.erase(entry.value);
        m_ProbeSets.erase(entry.value);
        m_ProbeSetIds.EraseKey(entry.key);
    }
    for (const Hash128& id : diff.added)
    {
        ProbeSetData* record = m_DataStore.FindProbeSetData(id);
        // A missing record costs that one set; the loop goes on with the others.
        if (record == nullptr || record->m_ProbeSetCore == nullptr)
        {
            ErrorString(FormatString("Error adding Enlighten probeset %s: Data not available.", Hash128ToString(id).c_str()));
            continue;
        }
        Hash128 kitId;
        if (AddProbeSet(id, *record, hashMap, kitId))
        {
            GuidPair& pair = m_ProbeSetIds.AppendUnsorted();
            pair.key = id;
            pair.value = kitId;
            m_ProbeSetIds.MarkChanged();
        }
    }
    m_UpdateManager->EnqueueSetUpdateCounterOfAll(-1);
    if (releaseData)
        for (const GuidPair& entry : diff.removed)
        {
            m_UpdateManager->FlushCommands();
            m_DataStore.RemoveProbeSet(entry.key);
        }
}

// Must be called with no probe set registered, because the kit's sets hold raw pointers into the
// old storage. The light probes are detached here and not attached again: UpdateForUnloadedScene
// does that at its end.
void EnlightenRuntimeManager::ResizeProbeOutput(size_t count)
{
    // No probe set writes any more once the worker passed this point; the
    // light probes let go of the old records (waiting for the render jobs
    // that read them) before they move.
    FlushUpdateManager();
    LightProbes* probes = GetSceneLightProbes();
    if (probes != nullptr && probes->GetRealtimeCoefficients() == &m_ProbeSHOutput)
        probes->SetRealtimeCoefficients(nullptr);
    // The new records are zeroed because the light probes can read them before the kit has written
    // a first result. The swap moves the storage but not the array object, so comparing with
    // &m_ProbeSHOutput stays valid, and the old records are freed when this local goes out of
    // scope.
    dynamic_array<SphericalHarmonicsL2> resized(kMemDynamicArray);
    resized.resize_uninitialized(count);
    if (count > 0)
        std::memset(static_cast<void*>(resized.data()), 0, count * sizeof(SphericalHarmonicsL2));
    m_ProbeSHOutput.swap(resized);
}

// Prepares the probe output for the sets the light probes now list, and fills hashMap with their
// offsets for the later SyncProbeSets. Null probes count as wanting no sets and no records, so
// registered sets are removed and the output shrinks to nothing. Probes without any sets still get
// an output of one zeroed record per probe.
void EnlightenRuntimeManager::SyncProbeOutput(LightProbes* probes, ProbeSetHashMap& hashMap)
{
    GuidSet wanted(kMemTempAlloc);
    size_t probeCount = 0;
    if (probes != nullptr)
    {
        BuildProbeSetHashMap(probes->m_Data, hashMap);
        probeCount = size_t(probes->GetProbeCount());
        for (const ProbeSetIndex& set : probes->m_Data.m_ProbeSets)
            wanted.AppendUnsorted() = set.m_Hash;
        wanted.MarkChanged();
    }
    KeyTableDiff<GuidPair> diff;
    DiffKeyTables(m_ProbeSetIds, wanted, diff);
    if (!diff.removed.empty())
    {
        m_ProbeSetIds.EnsureSorted();
        GuidSet none(kMemTempAlloc);
        // Once one set leaves, all are unregistered, since the resize moves the storage that the
        // remaining ones write to. Their data stays in the store (releaseData is false), so the
        // next SyncProbeSets can add the survivors again with their new offsets and pointers.
        SyncProbeSets(none, hashMap, false);
        ResizeProbeOutput(probeCount);
    }
    else if (!diff.added.empty())
    {
        if (m_ProbeSHOutput.empty() || m_ProbeSetIds.empty())
            ResizeProbeOutput(probeCount);
    }
    else if (wanted.empty())
        ResizeProbeOutput(probeCount);
}

// ---------------------------------------------------------------------------
// Scenes

void EnlightenRuntimeManager::SyncWithDataStore(EnlightenSceneMapping& mapping, const ProbeSetHashMap& hashMap)
{
    if (m_UpdateManager == nullptr)
    {
        RecreateUpdateManager();
        return; // the build synchronises with the store itself
    }
    // Here the store's contents are the wanted sets, not a scene mapping, so the kit ends up with
    // what there is data for.
    SyncSystems(m_DataStore.GetSystemSet(), mapping, true);
    SyncProbeSets(m_DataStore.GetProbeSetSet(), hashMap, true);
}

void EnlightenRuntimeManager::UpdateForUnloadedScene(int32_t sceneHandle, const core::string&, EnlightenSceneMapping& mapping)
{
    // The worker has to be done with earlier commands before the store's contents change below.
    FlushUpdateManager();
    GuidSet wantedSystems(kMemTempAlloc), wantedProbeSets(kMemTempAlloc);
    GetWantedSystems(mapping, wantedSystems);
    GetWantedProbeSets(mapping, wantedProbeSets);
    // Moves in what LoadSceneData left pending under this handle. It must come before the syncs
    // and before a manager is built, since AddSystem and SyncProbeSets look up their data in the
    // store.
    m_DataStore.CommitPending(sceneHandle);
    LightProbes* probes = GetSceneLightProbes();
    ProbeSetHashMap hashMap;
    // Runs before SyncProbeSets because that call needs the offsets in hashMap and an output array
    // that will not move afterwards.
    SyncProbeOutput(probes, hashMap);
    // Scenes with realtime lightmaps off and no GI data (every scene of a
    // game that uses none) make no update manager, so start no worker
    // threads: the update would not run it anyway.
    LightmapSettings* active = GetLightmapSettingsOrNull();
    const bool realtime = active != nullptr && active->GetGISettings().IsRealtimeLightmapsEnabled();
    if (m_UpdateManager == nullptr && !realtime && wantedSystems.empty() && wantedProbeSets.empty() && m_Systems.empty() &&
        m_ProbeSetIds.empty())
    {
        // Nothing is registered with a kit on this path, so the store can drop its data without
        // commands or a flush.
        m_DataStore.RemoveSystemsNotIn(wantedSystems);
        m_DataStore.RemoveProbeSetsNotIn(wantedProbeSets);
        if (probes != nullptr)
            probes->SetRealtimeCoefficients(&m_ProbeSHOutput);
        UpdateRealtimeTextureIds();
        return;
    }
    GetUpdateManager();
    SyncSystems(wantedSystems, mapping, true);
    SyncProbeSets(wantedProbeSets, hashMap, true);
    // Comes after the syncs: by now the kit has let go of the systems and probe sets that are no
    // longer wanted, so the store may free the rest of their data.
    m_DataStore.RemoveSystemsNotIn(wantedSystems);
    m_DataStore.RemoveProbeSetsNotIn(wantedProbeSets);
    SyncWithDataStore(mapping, hashMap);
    // Attached last, because SyncProbeOutput may have detached the light probes while replacing
    // the records.
    if (probes != nullptr)
        probes->SetRealtimeCoefficients(&m_ProbeSHOutput);
    UpdateRealtimeTextureIds();
}

// Builds one triple of texture ids per atlas, in atlas order. An atlas whose first system index is
// out of range still gets a triple of defaults, because skipping it would shift the ids of the
// atlases after it. Asking the first system is enough, as the systems of an atlas share its
// textures.
void EnlightenRuntimeManager::UpdateRealtimeTextureIds()
{
    LightmapSettings* settings = GetLightmapSettingsOrNull();
    if (settings == nullptr)
        return;
    EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    dynamic_array<LightmapTextureIds> ids(kMemTempAlloc);
    for (const EnlightenSystemAtlasInformation& atlas : mapping.m_SystemAtlases)
    {
        LightmapTextureIds triple{GetTextureIdOrDefault(nullptr), GetTextureIdOrDefault(nullptr), GetTextureIdOrDefault(nullptr)};
        if (atlas.firstSystemId >= 0 && size_t(atlas.firstSystemId) < mapping.m_Systems.size())
        {
            const EnlightenSystemInformation& system = mapping.m_Systems[size_t(atlas.firstSystemId)];
            Texture2D* irradiance = GetSystemOutputTexture(system.radiositySystemHash, 0);
            // Just a missing irradiance texture is reported; the other two kinds fall back to the
            // default id silently.
            if (irradiance == nullptr)
                WarningString(FormatString("GI output for inputsystem: %s (%s) is missing.", Hash128ToString(system.inputSystemHash).c_str(),
                                           Hash128ToString(system.radiositySystemHash).c_str()));
            triple.lightmap = GetTextureIdOrDefault(irradiance);
            triple.directional = GetTextureIdOrDefault(GetSystemOutputTexture(system.radiositySystemHash, 1));
            triple.shadowMask = GetTextureIdOrDefault(GetSystemOutputTexture(system.radiositySystemHash, 2));
        }
        ids.push_back(triple);
    }
    settings->SetRealtimeLightmapTextureIds(ids.data(), uint32_t(ids.size()));
}

// ---------------------------------------------------------------------------
// Scene GI data loading

namespace
{
enum GIDataKind
{
    kKindInputWorkspace,
    kKindVisibility,
    kKindSystemCore,
    kKindRGBX,
    kKindChartIndexMap,
    kKindAlbedoMaterial,
    kKindProbeSetCore,
    kKindProbePositions,
};

// Indexed by GIDataKind, so both lists must keep the same order: kKindSystemCore is 2 and gives
// "rsc", kKindProbePositions is 7 and gives "pos".
const char* const kGIDataExtensions[] = {"iws", "vis", "rsc", "rgb", "ecm", "caw", "rpc", "pos"};

// Reads one record kind of one system or probe set into out (null on
// failure); false unless it was read (a silent miss counts as read).
bool LoadGIDataRecord(GIDataKind kind, void*& out, const core::string& folder, const Hash128& id, int32_t solver, bool silent)
{
    out = nullptr;
    core::string extension = kGIDataExtensions[kind];
    if (kind == kKindInputWorkspace || kind == kKindSystemCore || kind == kKindProbeSetCore)
    {
        // The typed null pointers serve to pick the overload for the record's type. When that
        // yields a name that is not empty, the solver's name becomes a second part of the
        // extension, after a dot.
        const char* absent = kind == kKindInputWorkspace ? GetSolverTypeName(static_cast<const Enlighten::InputWorkspace*>(nullptr))
                             : kind == kKindSystemCore ? GetSolverTypeName(static_cast<const Enlighten::RadSystemCore*>(nullptr))
                                                       : GetSolverTypeName(static_cast<const Enlighten::RadProbeSetCore*>(nullptr));
        if (absent != nullptr && absent[0] != '\0')
            extension += core::string(".") + GetSolverTypeName(solver);
    }
    const core::string relative = MakeGIDataRelativePath(id, extension);
    FileAccessor accessor;
    if (!OpenGIDataFile(accessor, folder, relative, silent))
        return false;
    {
        // The inner block ends the stream's life before the accessor it reads from is closed.
        VezozGeoStream stream(accessor);
        switch (kind)
        {
        case kKindInputWorkspace: out = ReadInputWorkspace(stream, -1); break;
        case kKindVisibility: out = ReadVisibilityData(stream); break;
        case kKindSystemCore: out = ReadRadSystemCore(stream, 4); break;
        case kKindAlbedoMaterial: out = ReadClusterAlbedoWorkspaceMaterialData(stream); break;
        case kKindProbeSetCore: out = ReadRadProbeSetCore(stream, -1); break;
        case kKindRGBX: {
            Enlighten::RGBXTexture* texture = Geo::GeoNew<Enlighten::RGBXTexture>("RGBXTexture");
            // A record that was only partly read is destroyed here, so out is either a complete
            // record or null. The two cases below follow the same pattern.
            if (texture != nullptr && !texture->Read(stream, ~0u))
            {
                Geo::GeoDelete(texture, "RGBXTexture");
                texture = nullptr;
            }
            out = texture;
            break;
        }
        case kKindChartIndexMap: {
            ChartIndexMap* map = ChartIndexMap::Create(0, 0);
            if (map != nullptr && !ChartIndexMap::Read(*map, stream))
            {
                ChartIndexMap::Destroy(map);
                map = nullptr;
            }
            out = map;
            break;
        }
        case kKindProbePositions: {
            ProbeSetPositions* positions = ProbeSetPositions::Create();
            if (positions != nullptr && !ProbeSetPositions::Read(*positions, stream))
            {
                ProbeSetPositions::Destroy(positions);
                positions = nullptr;
            }
            out = positions;
            break;
        }
        }
    }
    accessor.Close();
    if (out != nullptr)
        return true;
    if (silent)
        return true;
    ErrorString(FormatString("Failed reading from: '%s'.\n", relative.c_str()));
    return false;
}

// The record passes through a void pointer, so the compiler can't check that kind and field belong
// together: T must be the type that the switch stores for that kind. On failure the field is null.
template<class T>
bool LoadInto(T*& field, GIDataKind kind, const core::string& folder, const Hash128& id)
{
    void* record = nullptr;
    const bool ok = LoadGIDataRecord(kind, record, folder, id, -1, false);
    field = static_cast<T*>(record);
    return ok;
}

bool LoadSystemData(RadiosityData& data, const core::string& folder, const Hash128& id)
{
    // Every file is tried, so each damaged one is reported.
    bool ok = LoadInto(data.m_InputWorkspace, kKindInputWorkspace, folder, id);
    // The load stands to the left of && so that it runs even when ok is already false. Written as
    // "ok && LoadInto(...)", the first damaged file would stop the rest from being tried.
    ok = LoadInto(data.m_VisibilityData, kKindVisibility, folder, id) && ok;
    ok = LoadInto(data.m_SystemCore, kKindSystemCore, folder, id) && ok;
    ok = LoadInto(data.m_RGBXTexture, kKindRGBX, folder, id) && ok;
    ok = LoadInto(data.m_ChartIndexMap, kKindChartIndexMap, folder, id) && ok;
    ok = LoadInto(data.m_AlbedoMaterialData, kKindAlbedoMaterial, folder, id) && ok;
    return ok;
}
} // namespace

void EnlightenRuntimeManager::LoadSystemsData(int32_t sceneHandle, const core::string& folder, EnlightenSceneMapping& mapping)
{
    GuidSet wanted(kMemTempAlloc);
    GetWantedSystems(mapping, wanted);
    wanted.EnsureSorted();
    for (const Hash128& id : wanted)
    {
        RadiosityData data;
        const bool ok = LoadSystemData(data, folder, id);
        data.m_DataHash = id;
        // A system is kept whole or not at all. If five of its six files load, those five records
        // are released, and the system is later missing from the store. Complete data waits under
        // the scene's handle until CommitPending is called with it.
        if (ok)
            m_DataStore.AddPendingSystem(sceneHandle, static_cast<RadiosityData&&>(data));
        else
            data.Release();
    }
}

void EnlightenRuntimeManager::LoadProbeSetsData(int32_t sceneHandle, const core::string& folder, EnlightenSceneMapping& mapping)
{
    GuidSet wanted(kMemTempAlloc);
    GetWantedProbeSets(mapping, wanted);
    wanted.EnsureSorted();
    for (const Hash128& id : wanted)
    {
        ProbeSetData data;
        // A probe set needs both its core and its positions; with one of them missing, the other
        // is released.
        bool ok = LoadInto(data.m_ProbeSetCore, kKindProbeSetCore, folder, id);
        ok = LoadInto(data.m_Positions, kKindProbePositions, folder, id) && ok;
        data.m_DataHash = id;
        if (ok)
            m_DataStore.AddPendingProbeSet(sceneHandle, static_cast<ProbeSetData&&>(data));
        else
            data.Release();
    }
}

// Reads the files into the store's pending data and leaves the kit alone; registration follows in
// UpdateForUnloadedScene. The result is true even if some records failed to load, so it does not
// tell the caller that all data is there. Loading also ends a pause set by PauseUpdates.
bool EnlightenRuntimeManager::LoadSceneData(int32_t sceneHandle, const core::string& dataPath, EnlightenSceneMapping& mapping)
{
    LoadSystemsData(sceneHandle, dataPath, mapping);
    LoadProbeSetsData(sceneHandle, dataPath, mapping);
    m_Paused = false;
    return true;
}
