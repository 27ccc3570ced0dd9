#pragma once

// A scene's baked and realtime lightmap state: the lightmaps renderers index,
// the light-probe set, the lightmaps mode, the GI settings, the shadowmask
// switch and the renderer-to-GI-system mapping, with tables of GPU texture
// ids for the render code. A level manager (slot 22). Main thread only; the
// shared record is counted, and copied before it is changed while held.

#include <cstdint>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/SharedLightingRecord.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/serialize/SerializeTraits.h"

class Texture2D;
class Texture;
class Object;
struct LightProbesReferenceType { static const char* GetClassStringStatic() { return "LightProbes"; } };

struct GISettings
{
    int32_t m_UpdateTimeBudgetMs = 8;
    float m_WorkerPropertyValue = 1.0f;
    float m_BounceScale = 1.0f;
    float m_AlbedoBoost = 1.0f;
    uint32_t m_EnvironmentLightingMode = 0;
    float m_IndirectOutputScale = 1.0f;
    bool m_EnableBakedLightmaps = true;
    bool m_EnableRealtimeLightmaps = true;

    void Reset() { *this = GISettings(); }
    // Realtime lightmaps are on (the built-in pipeline supports them).
    bool IsRealtimeLightmapsEnabled() const { return m_EnableRealtimeLightmaps; }
    bool IsRealtimeEnvironmentLighting() const
    {
        return IsRealtimeLightmapsEnabled() && (m_EnvironmentLightingMode == 0 || !m_EnableBakedLightmaps);
    }

    static const char* GetTypeString() { return "GISettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct LightmapData
{
    PPtr<Texture2D> m_Lightmap;
    PPtr<Texture2D> m_DirLightmap;
    PPtr<Texture2D> m_ShadowMask;

    static const char* GetTypeString() { return "LightmapData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Which entries of a list belong to one loaded scene.
struct LightmapSceneRange
{
    Hash128 hash;
    int32_t scene = 0;
    int32_t firstIndex = 0;
    int32_t count = 0;
    int32_t secondFirstIndex = 0;
    int32_t secondCount = 0;
};

struct EnlightenRendererInformation
{
    PPtr<Object> renderer;
    Vector4f dynamicLightmapSTInSystem{0.0f, 0.0f, 0.0f, 0.0f};
    int32_t systemId = 0;
    Hash128 instanceHash;

    static const char* GetTypeString() { return "EnlightenRendererInformation"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(renderer);
        TRANSFER(dynamicLightmapSTInSystem);
        TRANSFER(systemId);
        TRANSFER(instanceHash);
    }
};

struct EnlightenSystemInformation
{
    uint32_t rendererIndex = 0;
    uint32_t rendererSize = 0;
    int32_t atlasIndex = 0;
    int32_t atlasOffsetX = 0;
    int32_t atlasOffsetY = 0;
    Hash128 inputSystemHash;
    Hash128 radiositySystemHash;

    static const char* GetTypeString() { return "EnlightenSystemInformation"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(rendererIndex);
        TRANSFER(rendererSize);
        TRANSFER(atlasIndex);
        TRANSFER(atlasOffsetX);
        TRANSFER(atlasOffsetY);
        TRANSFER(inputSystemHash);
        TRANSFER(radiositySystemHash);
    }
};

struct EnlightenSystemAtlasInformation
{
    int32_t atlasSize = 0;
    Hash128 atlasHash;
    int32_t firstSystemId = 0;

    static const char* GetTypeString() { return "EnlightenSystemAtlasInformation"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(atlasSize);
        TRANSFER(atlasHash);
        TRANSFER(firstSystemId);
    }
};

struct EnlightenTerrainChunksInformation
{
    int32_t firstSystemId = 0;
    int32_t numChunksInX = 0;
    int32_t numChunksInY = 0;

    static const char* GetTypeString() { return "EnlightenTerrainChunksInformation"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(firstSystemId);
        TRANSFER(numChunksInX);
        TRANSFER(numChunksInY);
    }
};

// Indices at or above the threshold (markers 0xFFFE and 0xFFFF aside) move
// by the delta; a threshold of -1 moves nothing.
struct LightmapIndexShift
{
    int32_t threshold = -1;
    int32_t delta = 0;

    bool MovesNothing() const { return threshold < 0 || delta == 0; }
    uint16_t Apply(uint16_t index) const
    {
        if (MovesNothing() || index >= 0xFFFE || (int32_t)index < threshold)
            return index;
        return (uint16_t)((int32_t)index + delta);
    }
};

struct EnlightenSceneMapping
{
    EnlightenSceneMapping();

    dynamic_array<EnlightenRendererInformation> m_Renderers;
    dynamic_array<EnlightenSystemInformation> m_Systems;
    dynamic_array<Hash128> m_Probesets;
    dynamic_array<LightmapSceneRange> m_SceneRanges;
    dynamic_array<EnlightenSystemAtlasInformation> m_SystemAtlases;
    dynamic_array<EnlightenTerrainChunksInformation> m_TerrainChunks;
    // Renderer instance id to its entry; rebuilt after every read.
    struct RendererLookupEntry
    {
        int32_t rendererID;
        int32_t index;
    };
    int32_t m_LookupCount = 0;
    dynamic_array<RendererLookupEntry> m_RendererLookup;

    void RebuildRendererLookup();
    // The entry of a renderer, -1 when it has none.
    int32_t FindRendererIndex(int32_t rendererID) const;

    // Every system and probe set belongs to one scene: one range, or none
    // when the mapping is empty.
    void SetSingleScene(int32_t scene);
    // Another scene's mapping behind this one's, its indices moved past
    // this one's entries, under one range for the scene.
    void AppendScene(int32_t scene, const EnlightenSceneMapping& other);
    // Takes out one range's systems, renderers, atlases, terrain chunks and
    // probe sets, moving the later ranges' indices down; answers how the
    // renderers' dynamic lightmap indices move.
    LightmapIndexShift RemoveScene(size_t rangeIndex);
    // The first range of a scene, -1 when it has none.
    int32_t FindSceneRange(int32_t scene) const;

    static const char* GetTypeString() { return "EnlightenSceneMapping"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Renderers);
        TRANSFER(m_Systems);
        TRANSFER(m_Probesets);
        TRANSFER(m_SystemAtlases);
        TRANSFER(m_TerrainChunks);
    }
};

struct LightmapTextureIds
{
    int32_t lightmap;
    int32_t directional;
    int32_t shadowMask;
};

class LightmapSettingsSharedData : public SharedLightingRecord
{
public:
    explicit LightmapSettingsSharedData(MemLabelId label) : SharedLightingRecord(label) {}
    LightmapSettingsSharedData(const LightmapSettingsSharedData& other);
    ~LightmapSettingsSharedData();
    LightmapSettingsSharedData& operator=(const LightmapSettingsSharedData&) = delete;

    void SetBakedIds(const LightmapTextureIds* ids, uint32_t count);
    void SetRealtimeIds(const LightmapTextureIds* ids, uint32_t count);

    int32_t m_GIMode = 1;
    int32_t m_LightmapsMode = 1;
    bool m_HasShadowMask = false;
    LightmapTextureIds* m_BakedIds = nullptr;
    uint32_t m_BakedCount = 0;
    LightmapTextureIds* m_RealtimeIds = nullptr;
    uint32_t m_RealtimeCount = 0;
    GISettings m_GISettings;
};

class LightmapSettings : public LevelGameManager
{
    DECLARE_RUNTIME_TYPE(LightmapSettings, LevelGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    // Renderer indices 0xFFFE and 0xFFFF are reserved.
    static constexpr int32_t kMaxLightmaps = 65533;

    explicit LightmapSettings(MemLabelId label);
    ~LightmapSettings() override;

    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override {}
    void Reset() override;

    EnlightenSceneMapping& GetEnlightenSceneMapping() { return m_EnlightenSceneMapping; }
    const LightmapSettingsSharedData& GetSharedData() const { return *m_SharedData; }
    // The record with one more holder; the caller releases it.
    const LightmapSettingsSharedData* AcquireSharedData() const
    {
        m_SharedData->AddRef();
        return m_SharedData;
    }
    void UnshareData();
    GISettings& GetGISettings();
    // The GI mode value nothing but the upgrade rule reads.
    void SetGIModeValue(int32_t value);

    void RebuildLightmapTextureIds();
    void SetRealtimeLightmapTextureIds(const LightmapTextureIds* ids, uint32_t count);
    int32_t GetLightmapsMode() const { return m_SharedData->m_LightmapsMode; }
    void SetLightmapsMode(int32_t mode);

    void SetLightProbes(Object* probes);
    Object* GetLightProbes() const;
    int32_t GetLightProbesID() const { return m_LightProbes.GetInstanceID(); }

    dynamic_array<LightmapData>& GetLightmaps() { return m_Lightmaps; }
    const dynamic_array<LightmapSceneRange>& GetSceneRanges() const { return m_SceneRanges; }
    bool GetUseShadowmask() const { return m_UseShadowmask; }
    void SetUseShadowmask(bool on) { m_UseShadowmask = on; }

    // A loaded scene's lightmaps behind the present ones; the caller then
    // moves that scene's renderer indices by the old count.
    void AppendLightmaps(int32_t scene, const dynamic_array<LightmapData>& lightmaps);
    // 0xFFFFFFFF when no renderer moves; else the first index that moves (low
    // word) and the shift (high word).
    int64_t RemoveSceneLightmaps(int32_t scene);
    void AssignAllToScene(int32_t scene);
    void CopyFrom(const LightmapSettings& other);
    Vector4f GetLightmapDecodeValues() const;
    Vector4f GetRealtimeLightmapDecodeValues() const;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    LightmapSettingsSharedData* m_SharedData;
    PPtr<LightProbesReferenceType> m_LightProbes;
    dynamic_array<LightmapData> m_Lightmaps;
    dynamic_array<LightmapSceneRange> m_SceneRanges;
    EnlightenSceneMapping m_EnlightenSceneMapping;
    bool m_UseShadowmask;
};

LightmapSettings* GetLightmapSettingsOrNull();
LightmapSettings& GetLightmapSettings();

// Where the renderers live: fills the loaded scenes' renderers, unsorted and
// without the persistent ones. The renderer code sets it; without it the
// list stays empty.
class Renderer;
typedef void (*SceneRendererGatherer)(dynamic_array<Object*>& out);
void SetSceneRendererGatherer(SceneRendererGatherer gatherer);
void GatherSceneRenderers(dynamic_array<Object*>& out);
// The second lightmap-indexed class has no objects in this program.
void GatherSceneModuleObjects(dynamic_array<Object*>& out);
int32_t GetTextureIdOrDefault(const Texture* texture);

void RegisterLightmapSettingsType();
