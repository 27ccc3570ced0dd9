/*
 * Keeps the lightmaps of the loaded scenes in one array, with a range per scene, and publishes
 * their texture ids through a shared record. Changes to that record go through UnshareData first,
 * so that other holders of it are not affected. Appending or removing a scene edits the arrays,
 * moves the ranges behind it and reports how later indices shift; EnlightenSceneMapping does the
 * same for renderers, systems, atlases and probe sets. Transfer reads older layouts into the
 * current fields, and AwakeAfterLoad then rebuilds the texture ids, which are not stored.
 */
#include "Runtime/Camera/LightmapSettings.h"

#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Shaders/TextureDecodeValues.h"
#include "Runtime/Utilities/StringFormat.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

RUNTIME_TYPE_RECORD(LightmapSettings, &LevelGameManager::s_TypeRecord, "LightmapSettings", "", 157,
                    kRuntimeTypeConcrete, kRuntimeTypeSealed);

IMPLEMENT_OBJECT_SERIALIZE(LightmapSettings)

namespace
{
    // Null until SetSceneRendererGatherer installs a function; there is room for one at a time.
    SceneRendererGatherer s_RendererGatherer = nullptr;

    // The caller owns the returned array and frees it with delete[]. Null or zero input gives
    // null, so callers derive their count from the result and the two cannot disagree.
    LightmapTextureIds* CopyIds(const LightmapTextureIds* ids, uint32_t count)
    {
        if (ids == nullptr || count == 0)
            return nullptr;
        LightmapTextureIds* copy = new LightmapTextureIds[count];
        std::memcpy(copy, ids, count * sizeof(LightmapTextureIds));
        return copy;
    }
}

// ---------------------------------------------------------------------------
// GISettings, LightmapData, the scene mapping

template<class TransferFunction>
void GISettings::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    TRANSFER(m_BounceScale);
    TRANSFER(m_IndirectOutputScale);
    TRANSFER(m_AlbedoBoost);
    // Version 1 stored a flag in this place where later versions store a mode: true becomes mode 0
    // and false becomes mode 1.
    if (transfer.IsReading() && transfer.IsVersionAtMost(1))
    {
        bool m_DynamicEnv = true;
        transfer.Transfer(m_DynamicEnv, "m_DynamicEnv");
        m_EnvironmentLightingMode = m_DynamicEnv ? 0u : 1u;
    }
    else
        TRANSFER(m_EnvironmentLightingMode);
    TRANSFER(m_EnableBakedLightmaps);
    TRANSFER(m_EnableRealtimeLightmaps);
    transfer.Align();
}

template<class TransferFunction>
void LightmapData::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    TRANSFER(m_Lightmap);
    TRANSFER(m_DirLightmap);
    TRANSFER(m_ShadowMask);
    // Version 1 has the directional texture under another name. Reading it last, into the same
    // field, lets it replace what the read of m_DirLightmap left there.
    if (transfer.IsReading() && transfer.IsVersionAtMost(1))
        transfer.Transfer(m_DirLightmap, "m_IndirectLightmap");
}

EnlightenSceneMapping::EnlightenSceneMapping()
    : m_Renderers(kMemDynamicArray),
      m_Systems(kMemDynamicArray),
      m_Probesets(kMemDynamicArray),
      m_SceneRanges(kMemDynamicArray),
      m_SystemAtlases(kMemDynamicArray),
      m_TerrainChunks(kMemDynamicArray),
      m_RendererLookup(kMemDynamicArray)
{
}

// Builds a sorted table from renderer instance ID to position in m_Renderers. It has to run again
// after a change to that array, because the positions and the bisection in FindRendererIndex
// depend on it.
void EnlightenSceneMapping::RebuildRendererLookup()
{
    m_RendererLookup.clear();
    for (size_t i = 0; i < m_Renderers.size(); ++i)
        m_RendererLookup.push_back(RendererLookupEntry{m_Renderers[i].renderer.GetInstanceID(), (int32_t)i});
    // The stable sort keeps equal IDs in array order, on which the duplicate removal below relies.
    // IDs 30, 10, 30 sort to (10, 1), (30, 0), (30, 2), and the last is dropped.
    std::stable_sort(m_RendererLookup.begin(), m_RendererLookup.end(),
                     [](const RendererLookupEntry& a, const RendererLookupEntry& b) { return a.rendererID < b.rendererID; });
    // The first entry of a renderer listed twice wins.
    m_RendererLookup.erase(std::unique(m_RendererLookup.begin(), m_RendererLookup.end(),
                                       [](const RendererLookupEntry& a, const RendererLookupEntry& b) { return a.rendererID == b.rendererID; }),
                           m_RendererLookup.end());
    m_LookupCount = (int32_t)m_RendererLookup.size();
}

// Drops the earlier ranges and gives the whole content to one scene. A mapping with neither
// systems nor probe sets ends up with no range.
void EnlightenSceneMapping::SetSingleScene(int32_t scene)
{
    m_SceneRanges.clear();
    if (m_Systems.empty() && m_Probesets.empty())
        return;
    LightmapSceneRange range;
    range.scene = scene;
    range.count = (int32_t)m_Systems.size();
    range.secondCount = (int32_t)m_Probesets.size();
    m_SceneRanges.push_back(range);
}

void EnlightenSceneMapping::AppendScene(int32_t scene, const EnlightenSceneMapping& other)
{
    // The sizes before appending are the offsets for the new content, so they are taken before the
    // first push_back.
    const int32_t renderers = (int32_t)m_Renderers.size(), systems = (int32_t)m_Systems.size();
    const int32_t atlases = (int32_t)m_SystemAtlases.size(), probeSets = (int32_t)m_Probesets.size();
    LightmapSceneRange range;
    range.scene = scene;
    range.firstIndex = systems;
    range.count = (int32_t)other.m_Systems.size();
    range.secondFirstIndex = probeSets;
    range.secondCount = (int32_t)other.m_Probesets.size();
    m_SceneRanges.push_back(range);
    // Indices inside the other mapping count from its own start. With 3 systems already here, its
    // systemId 1 becomes 4. The loops work on copies, which leaves the other mapping's elements as
    // they were.
    for (EnlightenRendererInformation renderer : other.m_Renderers)
    {
        renderer.systemId += systems;
        m_Renderers.push_back(renderer);
    }
    for (EnlightenSystemInformation system : other.m_Systems)
    {
        system.rendererIndex += (uint32_t)renderers;
        system.atlasIndex += atlases;
        m_Systems.push_back(system);
    }
    for (EnlightenSystemAtlasInformation atlas : other.m_SystemAtlases)
    {
        atlas.firstSystemId += systems;
        m_SystemAtlases.push_back(atlas);
    }
    for (EnlightenTerrainChunksInformation chunks : other.m_TerrainChunks)
    {
        chunks.firstSystemId += systems;
        m_TerrainChunks.push_back(chunks);
    }
    for (const Hash128& probeSet : other.m_Probesets)
        m_Probesets.push_back(probeSet);
    // Runs last, once the renderers are in place. A renderer already present keeps its earlier
    // index.
    RebuildRendererLookup();
}

// Cuts one scene's block out of the arrays and renumbers what followed it. It relies on the layout
// AppendScene produces, where each scene's systems, renderers and atlases are contiguous and in
// range order. An index past the ranges changes nothing and returns a default shift.
LightmapIndexShift EnlightenSceneMapping::RemoveScene(size_t rangeIndex)
{
    LightmapIndexShift shift;
    if (rangeIndex >= m_SceneRanges.size())
        return shift;
    const LightmapSceneRange range = m_SceneRanges[rangeIndex];
    m_SceneRanges.erase(m_SceneRanges.begin() + rangeIndex);
    // The range is already erased, so an index equal to the new size means that no range followed
    // it.
    const bool wasLast = rangeIndex == m_SceneRanges.size();
    // A range read from a damaged file may reach past the arrays: it is cut
    // to what is there.
    const size_t firstSystem = std::min((size_t)std::max(range.firstIndex, 0), m_Systems.size());
    // With 8 systems, a range starting at 5 with count 10 is cut to the 3 systems that exist.
    const size_t systemCount = std::min((size_t)std::max(range.count, 0), m_Systems.size() - firstSystem);
    const size_t firstProbeSet = std::min((size_t)std::max(range.secondFirstIndex, 0), m_Probesets.size());
    const size_t probeSetCount = std::min((size_t)std::max(range.secondCount, 0), m_Probesets.size() - firstProbeSet);
    size_t removedAtlases = 0;
    int32_t lastAtlas = -1;
    if (systemCount > 0)
    {
        // Both references point into m_Systems, so their values are used before that array is
        // erased from below.
        const EnlightenSystemInformation& head = m_Systems[firstSystem];
        const EnlightenSystemInformation& tail = m_Systems[firstSystem + systemCount - 1];
        const size_t firstRenderer = std::min((size_t)head.rendererIndex, m_Renderers.size());
        // The block runs from the first system's first renderer to the end of the last system's
        // renderers. A head at 4 and a tail at 9 with size 3 give 4 up to but not including 12,
        // eight renderers.
        const size_t endRenderer = std::max(firstRenderer, std::min((size_t)tail.rendererIndex + tail.rendererSize, m_Renderers.size()));
        const size_t rendererCount = endRenderer - firstRenderer;
        int32_t firstAtlas = (int32_t)m_SystemAtlases.size();
        // Systems can share an atlas, so the atlases are found as the span between the lowest and
        // highest index used, not by adding up counts.
        for (size_t i = firstSystem; i < firstSystem + systemCount; ++i)
        {
            firstAtlas = std::min(firstAtlas, m_Systems[i].atlasIndex);
            lastAtlas = std::max(lastAtlas, m_Systems[i].atlasIndex);
        }
        firstAtlas = std::max(firstAtlas, 0);
        // Skipped when the span is empty or starts past the array. The end is cut to the array,
        // and removedAtlases counts what really went, since the later indices move by that number.
        if (lastAtlas >= firstAtlas && (size_t)firstAtlas < m_SystemAtlases.size())
        {
            const size_t end = std::min((size_t)lastAtlas + 1, m_SystemAtlases.size());
            removedAtlases = end - (size_t)firstAtlas;
            m_SystemAtlases.erase(m_SystemAtlases.begin() + firstAtlas, m_SystemAtlases.begin() + end);
        }
        m_Renderers.erase(m_Renderers.begin() + firstRenderer, m_Renderers.begin() + endRenderer);
        m_Systems.erase(m_Systems.begin() + firstSystem, m_Systems.begin() + firstSystem + systemCount);
        const int32_t c = (int32_t)systemCount;
        // From here on the arrays hold just the elements that followed the block at these
        // positions, so each is lowered without a test. Removing 2 systems turns systemId 5 into
        // 3.
        for (size_t i = firstRenderer; i < m_Renderers.size(); ++i)
            m_Renderers[i].systemId -= c;
        for (size_t i = firstSystem; i < m_Systems.size(); ++i)
        {
            m_Systems[i].rendererIndex -= (uint32_t)rendererCount;
            m_Systems[i].atlasIndex -= (int32_t)removedAtlases;
        }
        for (size_t i = (size_t)firstAtlas; i < m_SystemAtlases.size(); ++i)
            m_SystemAtlases[i].firstSystemId -= c;
        const int32_t s = (int32_t)firstSystem;
        size_t kept = 0;
        // Compacts the chunks in place. With s = 2 and c = 3, a chunk starting at system 3 is
        // dropped, one at 5 moves to 2 and one at 1 stays. A full scan is used because chunks have
        // no range of their own.
        for (size_t i = 0; i < m_TerrainChunks.size(); ++i)
        {
            EnlightenTerrainChunksInformation chunks = m_TerrainChunks[i];
            if (chunks.firstSystemId >= s && chunks.firstSystemId < s + c)
                continue;
            if (chunks.firstSystemId >= s + c)
                chunks.firstSystemId -= c;
            m_TerrainChunks[kept++] = chunks;
        }
        m_TerrainChunks.resize_uninitialized(kept);
    }
    if (probeSetCount > 0)
        m_Probesets.erase(m_Probesets.begin() + firstProbeSet, m_Probesets.begin() + firstProbeSet + probeSetCount);
    // After the erase, rangeIndex is the first later range. Systems and probe sets move by their
    // own counts, and an empty half keeps its start since it refers to no elements.
    for (size_t i = rangeIndex; i < m_SceneRanges.size(); ++i)
    {
        if (m_SceneRanges[i].count > 0)
            m_SceneRanges[i].firstIndex -= (int32_t)systemCount;
        if (m_SceneRanges[i].secondCount > 0)
            m_SceneRanges[i].secondFirstIndex -= (int32_t)probeSetCount;
    }
    RebuildRendererLookup();
    // Tells the caller how atlas indices moved: removing atlases 2 to 4 gives threshold 5 and
    // delta -3. When no range followed, or no system was removed, the default shift is returned.
    if (systemCount > 0 && !wasLast)
    {
        shift.threshold = lastAtlas + 1;
        shift.delta = -(int32_t)removedAtlases;
    }
    return shift;
}

// Gives the first match, in the form RemoveScene takes as its rangeIndex, or -1.
int32_t EnlightenSceneMapping::FindSceneRange(int32_t scene) const
{
    for (size_t i = 0; i < m_SceneRanges.size(); ++i)
        if (m_SceneRanges[i].scene == scene)
            return (int32_t)i;
    return -1;
}

// Bisects the table made by RebuildRendererLookup and returns a position in m_Renderers, or -1 for
// a renderer that is not listed.
int32_t EnlightenSceneMapping::FindRendererIndex(int32_t rendererID) const
{
    auto it = std::lower_bound(m_RendererLookup.begin(), m_RendererLookup.end(), rendererID,
                               [](const RendererLookupEntry& e, int32_t id) { return e.rendererID < id; });
    return it != m_RendererLookup.end() && it->rendererID == rendererID ? it->index : -1;
}

// ---------------------------------------------------------------------------
// The shared record

LightmapSettingsSharedData::LightmapSettingsSharedData(const LightmapSettingsSharedData& other)
    : SharedLightingRecord(other),
      m_GIMode(other.m_GIMode),
      m_LightmapsMode(other.m_LightmapsMode),
      m_HasShadowMask(other.m_HasShadowMask),
      m_BakedIds(CopyIds(other.m_BakedIds, other.m_BakedCount)),
      m_BakedCount(m_BakedIds != nullptr ? other.m_BakedCount : 0),
      m_RealtimeIds(CopyIds(other.m_RealtimeIds, other.m_RealtimeCount)),
      m_RealtimeCount(m_RealtimeIds != nullptr ? other.m_RealtimeCount : 0),
      m_GISettings(other.m_GISettings)
{
}

// Each record owns its two arrays, because the copy constructor duplicates them rather than
// sharing the pointers.
LightmapSettingsSharedData::~LightmapSettingsSharedData()
{
    delete[] m_BakedIds;
    delete[] m_RealtimeIds;
}

// The old array is freed before the copy is made, so ids must not point into this record's own
// array. Null or zero clears the list.
void LightmapSettingsSharedData::SetBakedIds(const LightmapTextureIds* ids, uint32_t count)
{
    delete[] m_BakedIds;
    m_BakedIds = CopyIds(ids, count);
    m_BakedCount = m_BakedIds != nullptr ? count : 0;
}

// The same rule holds here as in SetBakedIds: the source must not be the array being replaced.
void LightmapSettingsSharedData::SetRealtimeIds(const LightmapTextureIds* ids, uint32_t count)
{
    delete[] m_RealtimeIds;
    m_RealtimeIds = CopyIds(ids, count);
    m_RealtimeCount = m_RealtimeIds != nullptr ? count : 0;
}

// ---------------------------------------------------------------------------
// LightmapSettings

LightmapSettings::LightmapSettings(MemLabelId label)
    : LevelGameManager(label),
      m_SharedData(NewSharedRecord<LightmapSettingsSharedData>(kMemDefault)),
      m_Lightmaps(kMemDynamicArray),
      m_SceneRanges(kMemDynamicArray),
      m_UseShadowmask(true)
{
}

LightmapSettings::~LightmapSettings()
{
    ReleaseSharedRecord(m_SharedData);
}

// May replace the record, so a reference or pointer into it must be taken after this call and not
// kept across another one.
void LightmapSettings::UnshareData()
{
    m_SharedData = UnshareRecord(m_SharedData);
}

// Unshares even if the caller just reads, since the returned reference allows writing. Do not hold
// it across later calls that unshare.
GISettings& LightmapSettings::GetGISettings()
{
    UnshareData();
    return m_SharedData->m_GISettings;
}

// The value 2 does not last: the next Transfer pass turns it into 1 and switches to baked
// lightmaps alone.
void LightmapSettings::SetGIModeValue(int32_t value)
{
    UnshareData();
    m_SharedData->m_GIMode = value;
}

void LightmapSettings::SetLightmapsMode(int32_t mode)
{
    UnshareData();
    m_SharedData->m_LightmapsMode = mode;
}

// Restores the shadow-mask flag and the GI settings. The lightmaps, their ranges and the lightmaps
// mode are not touched here.
void LightmapSettings::Reset()
{
    Super::Reset();
    m_UseShadowmask = true;
    UnshareData();
    m_SharedData->m_GISettings.Reset();
}

void LightmapSettings::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    // The ids come from resolving the loaded texture references, so they can be built once the
    // fields have been read.
    RebuildLightmapTextureIds();
}

int32_t GetTextureIdOrDefault(const Texture* texture)
{
    // No default texture is made yet; its id is then 0.
    return texture != nullptr ? (int32_t)texture->GetTextureID().m_ID : 0;
}

// Fills one id triple per lightmap, at the same index as in m_Lightmaps, so it must run after each
// change to that array. With no lightmaps it leaves a null array, count 0 and no shadow mask.
void LightmapSettings::RebuildLightmapTextureIds()
{
    UnshareData();
    LightmapSettingsSharedData& data = *m_SharedData;
    delete[] data.m_BakedIds;
    data.m_BakedIds = nullptr;
    data.m_BakedCount = (uint32_t)m_Lightmaps.size();
    data.m_HasShadowMask = false;
    if (m_Lightmaps.empty())
        return;
    data.m_BakedIds = new LightmapTextureIds[m_Lightmaps.size()]();
    for (size_t i = 0; i < m_Lightmaps.size(); ++i)
    {
        const LightmapData& lightmap = m_Lightmaps[i];
        // Resolved once for two uses: its id below, and the flag that becomes true as soon as one
        // lightmap has a shadow mask that resolves.
        Texture2D* shadowMask = lightmap.m_ShadowMask.Resolve();
        data.m_BakedIds[i].lightmap = GetTextureIdOrDefault(lightmap.m_Lightmap.Resolve());
        data.m_BakedIds[i].directional = GetTextureIdOrDefault(lightmap.m_DirLightmap.Resolve());
        data.m_BakedIds[i].shadowMask = GetTextureIdOrDefault(shadowMask);
        data.m_HasShadowMask = data.m_HasShadowMask || shadowMask != nullptr;
    }
}

void LightmapSettings::SetRealtimeLightmapTextureIds(const LightmapTextureIds* ids, uint32_t count)
{
    UnshareData();
    m_SharedData->SetRealtimeIds(ids, count);
}

void LightmapSettings::SetLightProbes(Object* probes)
{
    // Keeps the instance ID and not the pointer, with 0 for none, so GetLightProbes looks the
    // object up anew on each call.
    m_LightProbes = PPtr<LightProbesReferenceType>(probes != nullptr ? probes->GetInstanceID() : 0);
}

Object* LightmapSettings::GetLightProbes() const
{
    return m_LightProbes.GetInstanceID() != 0 ? PPtrResolve(m_LightProbes.GetInstanceID()) : nullptr;
}

void LightmapSettings::AppendLightmaps(int32_t scene, const dynamic_array<LightmapData>& lightmaps)
{
    // An empty list adds no range, so removing that scene later reports that nothing moves.
    if (lightmaps.empty())
        return;
    const size_t oldCount = m_Lightmaps.size();
    // Exactly kMaxLightmaps in total is still accepted. Beyond that the whole list is refused
    // before anything is changed.
    if (lightmaps.size() + oldCount >= (size_t)kMaxLightmaps + 1)
    {
        ErrorString(FormatString("Can't append %i lightmaps, since that would exceed the %i lightmaps limit. ",
                                 (int)lightmaps.size(), (int)kMaxLightmaps));
        return;
    }
    for (const LightmapData& lightmap : lightmaps)
        m_Lightmaps.push_back(lightmap);
    // The new block starts at the old count. Appending at the end keeps the ranges in array order,
    // which RemoveSceneLightmaps needs when it moves the later ones.
    LightmapSceneRange range;
    range.scene = scene;
    range.firstIndex = (int32_t)oldCount;
    range.count = (int32_t)lightmaps.size();
    m_SceneRanges.push_back(range);
    RebuildLightmapTextureIds();
}

// Removes the first range of the scene with its lightmaps and packs the resulting index shift into
// one value: the low 32 bits hold the first old index behind the block, the high 32 bits the
// negative count to add.
int64_t LightmapSettings::RemoveSceneLightmaps(int32_t scene)
{
    // The low half is all ones and the high half is a shift of zero.
    const int64_t kNothingMoves = 0xFFFFFFFFll;
    size_t found = m_SceneRanges.size();
    for (size_t i = 0; i < m_SceneRanges.size(); ++i)
        if (m_SceneRanges[i].scene == scene)
        {
            found = i;
            break;
        }
    if (found == m_SceneRanges.size())
        return kNothingMoves;
    const LightmapSceneRange removed = m_SceneRanges[found];
    // Start and count are cut to the array, so a range that reaches past it erases just the
    // lightmaps that exist.
    const size_t first = std::min((size_t)std::max(removed.firstIndex, 0), m_Lightmaps.size());
    const size_t count = std::min((size_t)std::max(removed.count, 0), m_Lightmaps.size() - first);
    m_Lightmaps.erase(m_Lightmaps.begin() + first, m_Lightmaps.begin() + first + count);
    m_SceneRanges.erase(m_SceneRanges.begin() + found);
    const bool wasLast = found == m_SceneRanges.size();
    for (size_t i = found; i < m_SceneRanges.size(); ++i)
        m_SceneRanges[i].firstIndex -= (int32_t)count;
    RebuildLightmapTextureIds();
    if (wasLast)
        return kNothingMoves;
    // Removing 3 lightmaps from index 2 gives low = 5 and high = -3, so old index 6 becomes 3.
    // Both halves are unsigned so that no sign bits of one spill into the other when they are
    // joined.
    const uint32_t low = (uint32_t)(first + count);
    const uint32_t high = (uint32_t)(-(int32_t)count);
    return (int64_t)(((uint64_t)high << 32) | low);
}

// Puts everything held under one scene, in the mapping and in the lightmap ranges. The lightmap
// ranges are replaced just when there are lightmaps.
void LightmapSettings::AssignAllToScene(int32_t scene)
{
    m_EnlightenSceneMapping.SetSingleScene(scene);
    if (!m_Lightmaps.empty())
    {
        m_SceneRanges.clear();
        LightmapSceneRange range;
        range.scene = scene;
        range.count = (int32_t)m_Lightmaps.size();
        m_SceneRanges.push_back(range);
    }
}

void LightmapSettings::CopyFrom(const LightmapSettings& other)
{
    // Copying onto itself would free the realtime ids in SetRealtimeIds before they were read.
    if (&other == this)
        return;
    m_LightProbes = other.m_LightProbes;
    m_Lightmaps = other.m_Lightmaps;
    m_SceneRanges = other.m_SceneRanges;
    m_EnlightenSceneMapping = other.m_EnlightenSceneMapping;
    // Rebuilding also unshares the record, so the next line can write to it directly. The GI
    // settings, the modes and the shadow-mask flag are not copied.
    RebuildLightmapTextureIds();
    m_SharedData->SetRealtimeIds(other.m_SharedData->m_RealtimeIds, other.m_SharedData->m_RealtimeCount);
}

Vector4f LightmapSettings::GetLightmapDecodeValues() const
{
    // The first lightmap's texture decides for all of them. Without one, or when it does not
    // resolve, the values for usage mode 0 are returned.
    if (!m_Lightmaps.empty())
        if (Texture2D* lightmap = m_Lightmaps[0].m_Lightmap.Resolve())
            return GetTextureDecodeValues(lightmap->GetUsageMode(),
                                          GetActiveColorSpace() == 1 && lightmap->GetStoredColorSpace() != 0);
    return GetTextureDecodeValues(0, false);
}

Vector4f LightmapSettings::GetRealtimeLightmapDecodeValues() const
{
    // The realtime GI output format is the 8-bit one until the realtime GI
    // chooses another.
    return Vector4f(5.0f, GetActiveColorSpace() == 0 ? 0.45454547f : 1.0f, 0.0f, 0.0f);
}

// Streams the settings and converts older files while reading. The order of the calls is the
// stored layout, and the conversions of the lightmaps mode come after the fields they change.
template<class TransferFunction>
void LightmapSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(11);
    // The record must be unshared before a pass writes to it. A pass that remaps references does
    // so just when it writes them back; other passes do so when reading.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        if (transfer.IsWriteBack())
            UnshareData();
    }
    else if (transfer.IsReading())
        UnshareData();
    // Bound after the unshare, since before it the reference could name the record that was given
    // up.
    LightmapSettingsSharedData& data = *m_SharedData;

    TRANSFER(m_EnlightenSceneMapping);
    // The table holds positions in the renderer array that was just read, so the old one no longer
    // fits.
    if (transfer.IsReading())
        m_EnlightenSceneMapping.RebuildRendererLookup();
    TRANSFER(m_LightProbes);
    TRANSFER(m_Lightmaps);
    transfer.Transfer(data.m_LightmapsMode, "m_LightmapsMode");
    transfer.Align();
    transfer.Transfer(data.m_GISettings, "m_GISettings");
    // Three stored forms end in one flag: up to version 9 an integer mode, where 1 or 2 gives true
    // and 0 false; in version 10 a flag with a differently spelled name; then the current field.
    if (transfer.IsReading() && transfer.IsVersionAtMost(9))
    {
        int32_t shadowMaskMode = 0;
        transfer.Transfer(shadowMaskMode, "m_ShadowMaskMode");
        m_UseShadowmask = shadowMaskMode > 0;
    }
    else if (transfer.IsReading() && transfer.IsVersionAtMost(10))
        transfer.Transfer(m_UseShadowmask, "m_UseShadowMask");
    else
        TRANSFER(m_UseShadowmask);

    if (transfer.IsReading())
    {
        // Files up to version 3 get mode 1 whatever was read. Up to version 8, modes above 1 fall
        // back to 1: a version 6 file with mode 2 ends with 1, while one with mode 0 keeps it.
        if (transfer.IsVersionAtMost(3))
            data.m_LightmapsMode = 1;
        if (transfer.IsVersionAtMost(8) && data.m_LightmapsMode > 1)
            data.m_LightmapsMode = 1;
    }
    // A record whose GI mode value says "baked only" ends every pass with
    // the baked lightmaps alone (the oldest files' form included).
    if (m_SharedData->m_GIMode == 2)
    {
        // A pass that was not reading may still share the record here. As this call may replace
        // it, the lines below go through m_SharedData and not the earlier reference.
        UnshareData();
        m_SharedData->m_GIMode = 1;
        m_SharedData->m_GISettings.m_EnableBakedLightmaps = true;
        m_SharedData->m_GISettings.m_EnableRealtimeLightmaps = false;
    }
}

LightmapSettings* GetLightmapSettingsOrNull()
{
    Object* manager = GetManagerFromSlotOrNull(kLightmapSettingsSlot);
    // A manager of another type in the slot is treated like an empty slot.
    return manager != nullptr && manager->Is<LightmapSettings>() ? static_cast<LightmapSettings*>(manager) : nullptr;
}

// Dereferences without a check, so the caller must know that the manager exists; otherwise
// GetLightmapSettingsOrNull is the one to call.
LightmapSettings& GetLightmapSettings()
{
    return *GetLightmapSettingsOrNull();
}

// Replaces the function set before; null detaches it.
void SetSceneRendererGatherer(SceneRendererGatherer gatherer)
{
    s_RendererGatherer = gatherer;
}

// With no function installed, out is left as it was, so a caller that needs an empty result must
// clear it first.
void GatherSceneRenderers(dynamic_array<Object*>& out)
{
    if (s_RendererGatherer != nullptr)
        s_RendererGatherer(out);
}

void GatherSceneModuleObjects(dynamic_array<Object*>& out)
{
    (void)out;
}

void RegisterLightmapSettingsType()
{
    RegisterTypeWithModule(LightmapSettings::s_TypeRecord, "Core", ProduceHelper<LightmapSettings>);
}
