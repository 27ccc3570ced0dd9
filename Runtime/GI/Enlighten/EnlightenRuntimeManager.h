#pragma once
// The realtime GI runtime: one per process, registered as the engine's
// realtime-GI slot. It keeps the kit's world equal to what the loaded scenes
// want (systems with their atlas textures, probe sets with the probe output
// the light probes read), and each frame, within its time budget, refreshes
// materials, sends environment, lights and albedo to the kit, steps the
// solver and uploads what changed. Main thread only; the kit's work runs on
// its worker, reached through the update manager's commands.
#include <cstdint>

#include "Platform/GIKit/EnlightenWorker.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/GI/Enlighten/GIDataStore.h"
#include "Runtime/GI/Enlighten/KeySortedArray.h"
#include "Runtime/GI/Enlighten/SortedGuidVector.h"
#include "Runtime/Math/SphericalHarmonics.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/Hash128.h"

class HLRTManager;
class AtlasedSystem;
class Light;
class LightProbes;
class LightSharedData;
class Texture2D;
struct AtlasTextureEntry;
struct EnlightenSceneMapping;
struct EnlightenSystemInformation;
struct ProbeSetHashMap;

// The texture formats of the three output kinds; kind 0 (irradiance) is 22
// (shared exponent) when the device supports it, else 4 (RGBM in RGBA32).
int32_t GetRealtimeGIOutputFormat(int32_t kind);
void SetRealtimeGIOutputFormat(int32_t kind, int32_t format);

class EnlightenRuntimeManager : public IRealtimeGI
{
public:
    // What the per-frame update calls for the parts that render materials and
    // apply albedo; the defaults are the engine's. The clock gives
    // milliseconds.
    struct UpdateHooks
    {
        double (*now)() = nullptr;
        void (*refreshMaterial)(EnlightenRuntimeManager& manager, const Hash128& systemId) = nullptr;
        bool (*applyAlbedo)(EnlightenRuntimeManager& manager, const Hash128& systemId) = nullptr;
        // The environment capture (24 n^2 floats).
        bool (*captureEnvironment)(int32_t resolution, float* output) = nullptr;
    };
    static UpdateHooks GetDefaultUpdateHooks();

    // Module start and end: the kit allocator, the manager, the slot, the
    // player-loop entry and the caps callback.
    static void Create();
    static void Destroy();
    static void OnGraphicsCapsInitialized();

    EnlightenRuntimeManager();
    ~EnlightenRuntimeManager() override;
    EnlightenRuntimeManager(const EnlightenRuntimeManager&) = delete;
    EnlightenRuntimeManager& operator=(const EnlightenRuntimeManager&) = delete;

    // IRealtimeGI, in slot order.
    VezozInputLightFalloffTable* GetInputLightFalloffTable() override { return GetLightFalloffTable(); }
    bool UpdateRendererEmissiveColor(Object* renderer, const float colour[4]) override;
    bool QueueMaterialUpdateForRenderer(int32_t rendererInstanceID) override;
    void GetSceneGIDataPath(int32_t sceneHandle, core::string& out) override;
    void UpdateForLoadedScene(int32_t sceneHandle) override;
    void UpdateForUnloadedScene(int32_t sceneHandle, const core::string& path, EnlightenSceneMapping& mapping) override;
    bool LoadSceneData(int32_t sceneHandle, const core::string& dataPath, EnlightenSceneMapping& mapping) override;
    void QueueAllMaterialUpdates() override;
    void ForceEnvironmentUpdate() override;
    void PauseUpdates() override { m_Paused = true; }
    bool IsOutputReady() override;
    bool GetUpdateToCompletion() override { return m_UpdateToCompletion; }
    void SetUpdateToCompletion(bool on) override { m_UpdateToCompletion = on; }
    int32_t GetEnvironmentResolution() override { return m_EnvironmentResolution; }
    bool SetEnvironmentData(const dynamic_array<float>& data) override;
    size_t GetPendingMaterialUpdateCount() override { return m_MaterialUpdateQueue.size(); }
    // Lights the culling pass found; those of bounce intensity 0 are left out.
    void SetVisibleLights(Light* const* lights, size_t count) override;

    // The per-frame update ("PostLateUpdate/EnlightenRuntimeUpdate").
    void Update();
    void ClearAll();

    // The GI data folder of a scene path: its folder, "GI", its file name
    // without the extension. False (out unchanged) for a path that leaves the
    // data folders through a ".." component.
    static bool MakeGIDataPathFromScenePath(const core::string& scenePath, core::string& out);

    // The update manager, built first when absent.
    HLRTManager* GetUpdateManager();
    HLRTManager* GetUpdateManagerIfExists() const { return m_UpdateManager; }
    void RecreateUpdateManager();
    void UpdateWorkerProperties(bool force);
    bool IsRGB9e5Output() const;

    // Realtime lights. The id changes with every setting of the light; an
    // entry describes the light as the kit is told of it.
    static Hash128 ComputeLightId(const LightSharedData& light);
    static void BuildRealtimeLightEntry(int32_t ownerInstanceID, const LightSharedData& light, RealtimeLightEntry& entry);
    // Erases the ids found (the last entry moves into each place).
    static void EraseLights(RealtimeLightTable& table, const Hash128* ids, size_t count);
    void UpdateLights();
    void SendLight(const RealtimeLightEntry& entry);
    // The shared falloff table, made on first request.
    VezozInputLightFalloffTable* GetLightFalloffTable();

    // Albedo and emission. A refresh renders the system's materials into its
    // albedo and emissive data (emission only with realtime lightmaps) and
    // queues it for sending; sending hands the kit's buffers to the system.
    void RefreshSystemMaterials(const Hash128& kitSystemId, EnlightenSceneMapping& mapping);
    bool RenderSystemMaterials(const Hash128& kitSystemId, EnlightenSceneMapping& mapping, bool renderEmission);
    bool ApplyAlbedo(const Hash128& kitSystemId);

    // The environment: its hash when realtime environment lighting is on,
    // else zero; the update sends it when the hash differs from the last.
    Hash128 GetEnvironmentHash() const;
    void UpdateEnvironment();

    // Registration.
    void SyncWithDataStore(EnlightenSceneMapping& mapping, const ProbeSetHashMap& hashMap);
    void SyncSystems(GuidSet& wanted, EnlightenSceneMapping& mapping, bool releaseData);
    void SyncProbeSets(GuidSet& wanted, const ProbeSetHashMap& hashMap, bool releaseData);
    void SyncProbeOutput(LightProbes* probes, ProbeSetHashMap& hashMap);
    // releaseData: their data leaves the store too (a rebuild keeps it).
    void RemoveAllFromUpdateManager(bool releaseData);
    void UpdateRealtimeTextureIds();
    Texture2D* GetSystemOutputTexture(const Hash128& sceneSystemId, int32_t kind);
    Enlighten::BaseSystem* FindSystemInKit(const Hash128& sceneSystemId);
    Enlighten::BaseProbeSet* FindProbeSetInKit(const Hash128& probeSetId);
    Hash128 GetSystemDataId(const Hash128& kitId) const;
    RadiosityData* FindLoadedSystemData(const Hash128& id, bool* found = nullptr);
    static void SetSystemEnvironmentId(Enlighten::BaseSystem& system, const Hash128& id);
    static void SetProbeSetEnvironmentId(Enlighten::BaseProbeSet& probeSet, const Hash128& id);

    // Atlases.
    uint8_t* GetAtlasTexturePixels(const Hash128& kitSystemId, AtlasedSystem& system, int32_t kind, EnlightenSceneMapping& mapping);
    int32_t GetAtlasRowPitch(const Hash128& kitSystemId, int32_t kind, EnlightenSceneMapping& mapping);
    static void InitAtlasTextureEntry(AtlasTextureEntry& entry);
    static void DestroyAtlasTextureEntry(AtlasTextureEntry& entry);
    void ReleaseAllAtlasTextures();

    // Read by the debug views, the texture requests and tests.
    void SetUpdateHooks(const UpdateHooks& hooks) { m_Hooks = hooks; }
    // The kit's worker runs on a thread of its own unless turned off (tests
    // step it on the caller's thread); takes effect at the next build.
    void SetThreadedWorker(bool threaded) { m_ThreadedWorker = threaded; }
    void SetProcessorCount(int32_t count) { m_ProcessorCount = count; }
    int32_t GetWorkerThreadCount() const { return m_WorkerThreadCount; }
    int64_t GetSolveCount() const { return m_SolveCount; }
    bool IsPaused() const { return m_Paused; }
    int32_t GetAlbedoUpdateCount() const { return m_AlbedoUpdateCount; }
    int32_t GetAtlasTextureUpdateCount() const { return m_AtlasTextureUpdateCount; }
    SortedGuidVector& GetMaterialUpdateQueue() { return m_MaterialUpdateQueue; }
    SortedGuidVector& GetAlbedoApplyQueue() { return m_AlbedoApplyQueue; }
    GIDataStore& GetDataStore() { return m_DataStore; }
    GuidPairTable& GetSystemIds() { return m_SystemIds; }
    GuidPairTable& GetProbeSetIds() { return m_ProbeSetIds; }
    RealtimeLightTable& GetPendingLights() { return m_PendingLights; }
    RealtimeLightTable& GetLights() { return m_Lights; }
    const dynamic_array<SphericalHarmonicsL2>& GetProbeSHOutput() const { return m_ProbeSHOutput; }
    const Hash128& GetSentEnvironmentHash() const { return m_EnvironmentHash; }
    int32_t GetEnvironmentCaptureCount() const { return m_EnvironmentCaptureCount; }
    const float* GetEnvironmentBuffer() const { return m_EnvironmentBuffer; }
    const Enlighten::UpdateManagerWorkerProperties& GetWorkerProperties() const { return m_WorkerProperties; }
    AtlasedSystem* FindSystem(const Hash128& kitId) const;
    AtlasTextureEntry* FindAtlasEntry(const Hash128& atlasHash) const;
    size_t GetAtlasEntryCount() const { return m_AtlasTextures.size(); }
    size_t GetSystemCount() const { return m_Systems.size(); }
    size_t GetProbeSetCount() const { return m_ProbeSets.size(); }
    int32_t GetLightmapsModeBuiltFor() const { return m_LightmapsMode; }
    int32_t GetOutputTextureFormatBuiltFor() const { return m_OutputTextureFormat; }
    bool NeedsUpdateManagerRebuild() const;

private:
    struct ProbeSetEntry
    {
        Enlighten::BaseProbeSet* probeSet = nullptr;
        int32_t outputCounter = 0;
    };

    bool AddSystem(const Hash128& sceneSystemId, EnlightenSceneMapping& mapping);
    void RemoveSystem(const GuidPair& entry);
    bool AddProbeSet(const Hash128& id, ProbeSetData& record, const ProbeSetHashMap& hashMap, Hash128& kitId);
    void ResizeProbeOutput(size_t count);
    void ReleaseUnreferencedAtlases();
    void FlushUpdateManager();
    void LoadSystemsData(int32_t sceneHandle, const core::string& folder, EnlightenSceneMapping& mapping);
    void LoadProbeSetsData(int32_t sceneHandle, const core::string& folder, EnlightenSceneMapping& mapping);

    bool m_UpdateToCompletion = false;
    SortedGuidVector m_MaterialUpdateQueue;
    SortedGuidVector m_AlbedoApplyQueue;
    int32_t m_AlbedoUpdateCount = 0;
    int32_t m_AtlasTextureUpdateCount = 0;
    GIDataStore m_DataStore;
    int32_t m_WorkerThreadCount = 1;
    HLRTManager* m_UpdateManager = nullptr;
    Enlighten::UpdateManagerWorkerProperties m_WorkerProperties;
    Hash128Map<Hash128> m_SystemDataIds;
    Hash128Map<AtlasedSystem*> m_Systems;
    Hash128Map<AtlasTextureEntry*> m_AtlasTextures;
    RealtimeLightTable m_Lights{kMemGI};
    RealtimeLightTable m_PendingLights{kMemGI};
    Hash128Map<ProbeSetEntry> m_ProbeSets;
    dynamic_array<SphericalHarmonicsL2> m_ProbeSHOutput{kMemDynamicArray};
    GuidPairTable m_SystemIds{kMemGI};
    GuidPairTable m_ProbeSetIds{kMemGI};
    Hash128 m_EnvironmentHash;
    int32_t m_EnvironmentResolution = 8;
    float* m_EnvironmentBuffer = nullptr;
    int32_t m_EnvironmentBufferSize = 0;
    Hash128 m_EnvironmentId{0, 8};
    int32_t m_EnvironmentCaptureCount = 0;
    bool m_CheckAtlasTextures = true;
    bool m_Paused = false;
    bool m_OutputReady = false;
    int64_t m_SolveCount = 0;
    int32_t m_ProcessorCount = 1;
    VezozInputLightFalloffTable* m_LightFalloffTable = nullptr;
    int32_t m_OutputTextureFormat = 22;
    int32_t m_LightmapsMode = 0;

    // Frame counters of the update's material work.
    size_t m_PreviousMaterialQueueSize = 0;
    int32_t m_UnfinishedMaterialUpdates = 0;
    UpdateHooks m_Hooks;
    bool m_ThreadedWorker = true;
};

// Sets a material's emissive colour (gamma RGBA) in a system's data without
// rendering; the material id is the renderer's instance hash followed by its
// system's input hash (32 bytes).
bool FastEmissiveUpdate(const uint8_t materialId[32], RadiosityData* data, const float colour[4]);

// Null before the module's start and after its end.
EnlightenRuntimeManager* GetEnlightenRuntimeManager();
// For tests that run a manager of their own (null restores none).
void SetEnlightenRuntimeManager(EnlightenRuntimeManager* manager);
