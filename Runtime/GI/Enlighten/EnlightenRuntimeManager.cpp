/*
 * Runs the realtime GI for the player: it hooks one manager into the player loop, builds the kit's
 * update manager from the current settings and, in each update, refreshes materials, feeds
 * environment, lights and albedo, has the kit solve and uploads changed textures. Material and
 * albedo work waits in two queues of system hashes, worked off within a time budget. The kit's
 * worker writes pixels and flags that the main thread reads, so uploads and teardown first wait in
 * FlushCommands. Systems share atlas textures through a use count, and the update frees an atlas
 * that no system uses.
 */
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"

#include <chrono>
#include <cmath>
#include <cstring>

#include "Platform/GIKit/GeoCore.h"
#include "Runtime/BaseClasses/IAssetBundle.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/BaseClasses/PlayerLoopTypes.h"
#include "Runtime/Camera/Light/LightFalloff.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/CameraRendering.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/GI/Enlighten/CreateEnlightenRuntimeTextureJob/CreateEnlightenRuntimeTextureJob.h"
#include "Runtime/GI/Enlighten/EnlightenCommands.h"
#include "Runtime/GI/Enlighten/EnvironmentCapture.h"
#include "Runtime/GI/Enlighten/GIDebugDrawing.h"
#include "Runtime/GI/Enlighten/GIDebugView.h"
#include "Runtime/GI/Enlighten/GIAllocation.h"
#include "Runtime/GI/Enlighten/HLRTManager/HLRTManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/PlatformSystemInfo.h"
#include "Runtime/Utilities/SpookyHash.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
EnlightenRuntimeManager* s_EnlightenRuntimeManager = nullptr;
// Indexed by the kind of atlas texture: 0 irradiance, 1 directionality, 2 the texture copied from
// the system's precomputed data. Format 22 is the one IsRGB9e5Output tests for.
int32_t s_RealtimeGIOutputFormats[3] = {22, 4, 4};

// The kit's allocations go through the engine's GI module hooks; the
// manager's own allocator object is only their installation record.
class EnlightenKitAllocator
{
public:
    Geo::IGeoMemory* previous = nullptr;
};
EnlightenKitAllocator* s_KitAllocator = nullptr;

double SteadyClockMs()
{
    // A steady clock cannot jump when the system time is set, so differences between two readings
    // can be held against the budget.
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void RefreshMaterialDefault(EnlightenRuntimeManager& manager, const Hash128& systemId)
{
    // Without lightmap settings there is no mapping to refresh from; the system has left the queue
    // all the same.
    LightmapSettings* settings = GetLightmapSettingsOrNull();
    if (settings != nullptr)
        manager.RefreshSystemMaterials(systemId, settings->GetEnlightenSceneMapping());
}

bool ApplyAlbedoDefault(EnlightenRuntimeManager& manager, const Hash128& systemId) { return manager.ApplyAlbedo(systemId); }

void EnlightenRuntimeUpdateCallback()
{
    if (s_EnlightenRuntimeManager != nullptr)
        s_EnlightenRuntimeManager->Update();
}

GISettings* GetActiveGISettings()
{
    LightmapSettings* settings = GetLightmapSettingsOrNull();
    return settings != nullptr ? &settings->GetGISettings() : nullptr;
}

int32_t GetCurrentLightmapsMode()
{
    LightmapSettings* settings = GetLightmapSettingsOrNull();
    return settings != nullptr ? settings->GetLightmapsMode() : 0;
}

// Atlas textures are kept as instance ids, so one that was destroyed elsewhere comes back as null
// and not as a dangling pointer. Zero means no texture, and an object of another type counts as
// none.
Texture2D* ResolveTexture2D(int32_t id)
{
    if (id == 0)
        return nullptr;
    Object* object = FindObjectInRegistry(id);
    return object != nullptr && object->Is<Texture2D>() ? static_cast<Texture2D*>(object) : nullptr;
}

const EnlightenSystemInformation* FindSystemByKitId(const EnlightenSceneMapping& mapping, const Hash128& kitId)
{
    // The kit knows a system by its input system hash, not by its index in the mapping.
    for (const EnlightenSystemInformation& system : mapping.m_Systems)
        if (system.inputSystemHash == kitId)
            return &system;
    return nullptr;
}

const EnlightenSystemAtlasInformation* FindAtlasOfSystem(const EnlightenSceneMapping& mapping, const EnlightenSystemInformation& system)
{
    // The index comes from scene data; a negative one or one past the end is treated as a system
    // without an atlas.
    if (system.atlasIndex < 0 || size_t(system.atlasIndex) >= mapping.m_SystemAtlases.size())
        return nullptr;
    return &mapping.m_SystemAtlases[size_t(system.atlasIndex)];
}
} // namespace

// A kind out of range reads the format of kind 0, while the setter ignores it.
int32_t GetRealtimeGIOutputFormat(int32_t kind) { return s_RealtimeGIOutputFormats[kind >= 0 && kind < 3 ? kind : 0]; }
void SetRealtimeGIOutputFormat(int32_t kind, int32_t format)
{
    if (kind >= 0 && kind < 3)
        s_RealtimeGIOutputFormats[kind] = format;
}

EnlightenRuntimeManager* GetEnlightenRuntimeManager() { return s_EnlightenRuntimeManager; }
void SetEnlightenRuntimeManager(EnlightenRuntimeManager* manager) { s_EnlightenRuntimeManager = manager; }

EnlightenRuntimeManager::UpdateHooks EnlightenRuntimeManager::GetDefaultUpdateHooks()
{
    UpdateHooks hooks;
    hooks.now = &SteadyClockMs;
    hooks.refreshMaterial = &RefreshMaterialDefault;
    hooks.applyAlbedo = &ApplyAlbedoDefault;
    hooks.captureEnvironment = &ProcessSkybox;
    return hooks;
}

// ---------------------------------------------------------------------------
// Module start and end

void EnlightenRuntimeManager::Create()
{
    if (s_EnlightenRuntimeManager != nullptr)
        return;
    s_KitAllocator = NewGIObject<EnlightenKitAllocator>();
    s_KitAllocator->previous = Geo::GetMemoryHooks();
    s_EnlightenRuntimeManager = NewGIObject<EnlightenRuntimeManager>();
    SetIRealtimeGI(s_EnlightenRuntimeManager);
    SetPlayerLoopSystemCallback("PostLateUpdate/EnlightenRuntimeUpdate", &EnlightenRuntimeUpdateCallback);
    AddCameraSceneDrawnCallback(&DrawGIDebugViewForCamera);
    GetGlobalCallbacks().Get<kGlobalCallbackInitializedEngineGraphics>().Register(&EnlightenRuntimeManager::OnGraphicsCapsInitialized);
    // With a device already created the event may have passed before the registration, so the
    // handler is also called directly.
    if (IsGfxDeviceCreated())
        OnGraphicsCapsInitialized();
}

void EnlightenRuntimeManager::Destroy()
{
    // Another implementation may have been set since; it is left in place.
    if (GetIRealtimeGI() == s_EnlightenRuntimeManager)
        SetIRealtimeGI(nullptr);
    if (s_EnlightenRuntimeManager != nullptr)
    {
        // The callbacks that reach the manager go first, so neither the player loop nor a camera
        // can call into it while it is deleted.
        SetPlayerLoopSystemCallback("PostLateUpdate/EnlightenRuntimeUpdate", nullptr);
        RemoveCameraSceneDrawnCallback(&DrawGIDebugViewForCamera);
        DestroyGIDebugMaterials();
        DeleteGIObject(s_EnlightenRuntimeManager);
        s_EnlightenRuntimeManager = nullptr;
    }
    DeleteGIObject(s_KitAllocator);
    s_KitAllocator = nullptr;
    GetGlobalCallbacks().Get<kGlobalCallbackInitializedEngineGraphics>().Unregister(&EnlightenRuntimeManager::OnGraphicsCapsInitialized);
}

void EnlightenRuntimeManager::OnGraphicsCapsInitialized()
{
    // Kind 0 falls back to format 4 where the device lacks the support. If a manager was built
    // with another format, NeedsUpdateManagerRebuild sees the difference in the next update.
    s_RealtimeGIOutputFormats[0] = GetGraphicsCaps().IsFormatSupported(73, 0, 0) ? 22 : 4;
}

EnlightenRuntimeManager::EnlightenRuntimeManager() : m_Hooks(GetDefaultUpdateHooks())
{
    m_ProcessorCount = GetProcessorCount();
}

EnlightenRuntimeManager::~EnlightenRuntimeManager()
{
    // The scene's probes may point at the coefficients inside this object, so the pointer is taken
    // back before the member dies, but only if it is ours.
    if (LightProbes* probes = GetSceneLightProbes())
        if (probes->GetRealtimeCoefficients() == &m_ProbeSHOutput)
            probes->SetRealtimeCoefficients(nullptr);
    // Comes while the update manager still exists, since the systems are removed through it.
    ClearAll();
    if (m_UpdateManager != nullptr)
    {
        // Queued commands are carried out before the worker stops, and the manager is released
        // only when no thread works for it.
        m_UpdateManager->FlushCommands();
        m_UpdateManager->StopWorker();
        m_UpdateManager->Release();
        m_UpdateManager = nullptr;
    }
    // The kit was given this pointer, so the buffer may go only after the worker has stopped.
    if (m_EnvironmentBuffer != nullptr)
        FreeWithLabel(m_EnvironmentBuffer, kMemGI);
    m_EnvironmentBuffer = nullptr;
    // Gives back the reference taken in GetLightFalloffTable.
    if (m_LightFalloffTable != nullptr)
        m_LightFalloffTable->Release();
    m_LightFalloffTable = nullptr;
}

// ---------------------------------------------------------------------------
// The slot

bool EnlightenRuntimeManager::QueueMaterialUpdateForRenderer(int32_t rendererInstanceID)
{
    LightmapSettings* settings = GetLightmapSettingsOrNull();
    if (settings == nullptr)
        return false;
    EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    // Goes from renderer to system to the system's hash, with each index checked against the
    // mapping. False means that the renderer has no system there and nothing was queued.
    const int32_t index = mapping.FindRendererIndex(rendererInstanceID);
    if (index < 0 || size_t(index) >= mapping.m_Renderers.size())
        return false;
    const int32_t system = mapping.m_Renderers[size_t(index)].systemId;
    if (system < 0 || size_t(system) >= mapping.m_Systems.size())
        return false;
    m_MaterialUpdateQueue.Insert(mapping.m_Systems[size_t(system)].inputSystemHash);
    return true;
}

bool EnlightenRuntimeManager::MakeGIDataPathFromScenePath(const core::string& scenePath, core::string& out)
{
    if (scenePath.empty())
        return false;
    // Scene paths come from data; one that climbs out of the data folders
    // would point the GI reads anywhere.
    size_t start = 0;
    // Looks at the path segment by segment. Only a segment that is exactly two dots is refused, so
    // "Assets/../Town" fails while "Assets/a..b/Town" passes. On failure the output is left
    // untouched.
    while (start <= scenePath.size())
    {
        size_t end = scenePath.find('/', start);
        if (end == core::string::npos)
            end = scenePath.size();
        if (end - start == 2 && scenePath[start] == '.' && scenePath[start + 1] == '.')
        {
            ErrorString(FormatString("The GI data path of scene '%s' leaves the player's data folders.", scenePath.c_str()));
            return false;
        }
        start = end + 1;
    }
    const size_t slash = scenePath.rfind('/');
    core::string folder = slash == core::string::npos ? core::string() : scenePath.substr(0, slash);
    core::string name = slash == core::string::npos ? scenePath : scenePath.substr(slash + 1);
    // Only the last extension is cut: "Town.v2.unity" becomes "Town.v2".
    const size_t dot = name.rfind('.');
    if (dot != core::string::npos)
        name = name.substr(0, dot);
    // A doubled slash leaves one at the end of the folder, which would give an empty segment
    // before "GI".
    while (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    // "Assets/Levels/Town.unity" becomes "Assets/Levels/GI/Town", and "Town.unity", which has no
    // folder, becomes "GI/Town".
    out = folder.empty() ? core::string("GI/") + name : folder + "/GI/" + name;
    return true;
}

void EnlightenRuntimeManager::GetSceneGIDataPath(int32_t sceneHandle, core::string& out)
{
    RuntimeSceneManager* scenes = GetSceneManagerPtr();
    SceneRecord* scene = scenes != nullptr ? scenes->GetSceneByHandle(sceneHandle) : nullptr;
    // The output is not written for an unknown scene, so the caller keeps what it passed in.
    if (scene == nullptr)
        return;
    core::string path = scene->GetPath();
    const int buildIndex = scene->GetBuildIndex();
    BuildSettings* build = GetBuildSettingsIfLoaded();
    // A scene of the build takes its path from the build's list, and an index outside that list
    // keeps the scene's own path. Bundles are asked only when the scene has no build index or
    // there are no build settings.
    if (buildIndex != -1 && build != nullptr)
    {
        const dynamic_array<core::string>& built = build->GetScenes();
        if (buildIndex >= 0 && size_t(buildIndex) < built.size())
            path = built[size_t(buildIndex)];
    }
    else if (IAssetBundle* bundles = GetIAssetBundle())
    {
        // A scene of a loaded bundle keeps its GI data beside the scene's
        // path in the bundle's project.
        core::string mapped, sceneFile, sharedAssetsFile;
        if (bundles->GetStreamedSceneFiles(path, mapped, sceneFile, sharedAssetsFile))
            path = mapped;
    }
    MakeGIDataPathFromScenePath(path, out);
}

void EnlightenRuntimeManager::UpdateForLoadedScene(int32_t sceneHandle)
{
    LightmapSettings* settings = GetLightmapSettingsOrNull();
    if (settings == nullptr)
        return;
    UpdateForUnloadedScene(sceneHandle, core::string(), settings->GetEnlightenSceneMapping());
}

void EnlightenRuntimeManager::QueueAllMaterialUpdates()
{
    for (const auto& system : m_Systems)
        m_MaterialUpdateQueue.Insert(system.first);
}

// ---------------------------------------------------------------------------
// The update manager

bool EnlightenRuntimeManager::IsRGB9e5Output() const { return GetRealtimeGIOutputFormat(0) == 22; }

HLRTManager* EnlightenRuntimeManager::GetUpdateManager()
{
    // The manager is made on first demand. Creation can fail, so callers must still expect null.
    if (m_UpdateManager == nullptr)
        RecreateUpdateManager();
    return m_UpdateManager;
}

bool EnlightenRuntimeManager::NeedsUpdateManagerRebuild() const
{
    // Compares the present settings with those recorded by RecreateUpdateManager. A further
    // setting that the kit takes only at creation would have to be recorded there and compared
    // here, or a change to it would go unnoticed.
    return ComputeEnlightenWorkerThreadCount(m_ProcessorCount) != m_WorkerThreadCount ||
           GetRealtimeGIOutputFormat(0) != m_OutputTextureFormat || GetCurrentLightmapsMode() != m_LightmapsMode;
}

void EnlightenRuntimeManager::FlushUpdateManager()
{
    if (m_UpdateManager != nullptr)
        m_UpdateManager->FlushCommands();
}

void EnlightenRuntimeManager::RecreateUpdateManager()
{
    if (m_UpdateManager != nullptr)
    {
        // The systems leave through the old manager while it still runs; then its queue is
        // emptied, its thread stopped and the object released, in that order.
        RemoveAllFromUpdateManager(false);
        m_UpdateManager->FlushCommands();
        m_UpdateManager->StopWorker();
        m_UpdateManager->Release();
        m_UpdateManager = nullptr;
    }
    // The new manager knows no lights and no environment. Forgetting what the old one was told
    // makes the next UpdateLights and UpdateEnvironment find differences and send again.
    m_Lights.Clear();
    m_PendingLights.Clear();
    m_EnvironmentHash = Hash128();

    Enlighten::UpdateManagerProperties properties;
    m_OutputTextureFormat = GetRealtimeGIOutputFormat(0);
    properties.m_IrradianceOutputFormat = m_OutputTextureFormat == 22 ? 5 : 6;
    properties.m_OutputFormat = m_OutputTextureFormat;
    m_LightmapsMode = GetCurrentLightmapsMode();
    properties.m_SolveType = m_LightmapsMode == 1 ? 1 : 0;
    properties.m_Threaded = m_ThreadedWorker;
    m_WorkerThreadCount = ComputeEnlightenWorkerThreadCount(m_ProcessorCount);
    // The thread group stays with the manager when the creation succeeds and is released here when
    // it fails.
    properties.m_ThreadGroup = HLRTThreadGroup::Create(m_WorkerThreadCount);
    m_UpdateManager = HLRTManager::Create(properties);
    if (m_UpdateManager == nullptr)
    {
        properties.m_ThreadGroup->Release();
        FatalErrorString("Could not allocate the Enlighten update manager.");
        return;
    }
    // Forced, because m_WorkerProperties may still equal the current settings from the old
    // manager's time, and the new one would then be told nothing.
    UpdateWorkerProperties(true);

    ProbeSetHashMap hashMap;
    if (LightProbes* probes = GetSceneLightProbes())
        BuildProbeSetHashMap(probes->m_Data, hashMap);
    if (LightmapSettings* settings = GetLightmapSettingsOrNull())
        SyncWithDataStore(settings->GetEnlightenSceneMapping(), hashMap);
    else
    {
        // Without lightmap settings the probe sets are still synchronised, against a mapping with
        // no systems.
        EnlightenSceneMapping empty;
        SyncWithDataStore(empty, hashMap);
    }
}

void EnlightenRuntimeManager::UpdateWorkerProperties(bool force)
{
    // All three scales are 1 when there are no GI settings.
    float bounce = 1.0f, indirect = 1.0f, other = 1.0f;
    if (GISettings* gi = GetActiveGISettings())
    {
        bounce = gi->m_BounceScale;
        indirect = gi->m_IndirectOutputScale;
        other = gi->m_WorkerPropertyValue;
    }
    Enlighten::UpdateManagerWorkerProperties& p = m_WorkerProperties;
    // An exact comparison of floats is right here, as the stored values are plain copies of the
    // same settings.
    if (!force && bounce == p.m_BounceScale && (p.m_Flags & 0x40) == 0 && indirect == p.m_IndirectOutputScale &&
        other == p.m_ThirdScale && p.m_State == 2)
        return;
    // Tested before the record is changed; otherwise values that were not sent would look as if
    // they had been, and a later call would skip them.
    if (m_UpdateManager == nullptr)
        return;
    p.m_FourthValue = 0.2f;
    p.m_Flags = uint8_t(p.m_Flags & ~0x40);
    p.m_BounceScale = bounce;
    p.m_IndirectOutputScale = indirect;
    p.m_ThirdScale = other;
    p.m_State = 2;
    m_UpdateManager->EnqueueSetWorkerProperties(p);
    m_UpdateManager->EnqueueSetUpdateCounterOfAll(-1);
}

// ---------------------------------------------------------------------------
// The per-frame update

void EnlightenRuntimeManager::Update()
{
    // 1. Nothing runs without realtime lightmaps, graphics or an update manager.
    GISettings* gi = GetActiveGISettings();
    if (gi == nullptr || !gi->IsRealtimeLightmapsEnabled() || IsNoGraphics() || m_UpdateManager == nullptr)
        return;
    // 2. A changed thread share, output format or lightmaps mode rebuilds.
    if (NeedsUpdateManagerRebuild())
        RecreateUpdateManager();
    // The rebuild may have failed and left no manager.
    if (m_UpdateManager == nullptr)
        return;
    // 3, 4, 5.
    m_OutputReady = IsOutputReady();
    // The output state was taken just above, so it stays current in paused frames and in those
    // skipped because the worker is busy.
    if (m_Paused)
        return;
    // A worker still solving costs this update its turn and the main thread does not wait, unless
    // the caller asked for completion.
    if (m_UpdateManager->IsBusy() && !m_UpdateToCompletion)
        return;

    // 6. The budget and the material backlog of the previous update.
    const int32_t budget = gi->m_UpdateTimeBudgetMs;
    const size_t queued = m_MaterialUpdateQueue.size();
    const size_t previous = m_PreviousMaterialQueueSize;
    m_PreviousMaterialQueueSize = queued;

    // 7. Material refresh: at least one system per update, then as long as
    // the budget lasts.
    {
        const double start = m_Hooks.now();
        bool finished = false;
        // The time is looked at after a system is done, so one is refreshed even with a budget of
        // 0. With 3 ms per system and a budget of 5, the second starts at 3 and the loop ends at
        // 6.
        do
        {
            if (m_MaterialUpdateQueue.empty())
            {
                finished = true;
                break;
            }
            // Copied, since the erase that follows would invalidate a reference into the queue.
            const Hash128 system = m_MaterialUpdateQueue[0];
            m_MaterialUpdateQueue.EraseAt(m_MaterialUpdateQueue.begin());
            m_Hooks.refreshMaterial(*this, system);
        } while (std::floor(m_Hooks.now() - start) < double(budget));
        if (!finished)
        {
            ++m_UnfinishedMaterialUpdates;
            // Lighting is not solved while the materials are only partly refreshed: the update
            // ends here as long as the backlog shrinks. If it does not, the first four such
            // updates end here and the fifth goes on and starts the count anew. A queue refilled
            // in every frame can therefore delay the solve but not stop it for good.
            if (queued < previous || m_UnfinishedMaterialUpdates < 5)
                return;
            m_UnfinishedMaterialUpdates = 0;
        }
    }

    // 8. Environment, lights, worker properties.
    UpdateEnvironment();
    UpdateLights();
    UpdateWorkerProperties(false);

    // 9. Albedo. A system the kit refuses goes behind the others, with one
    // error per update, so one bad system cannot hold up the rest.
    if (!m_AlbedoApplyQueue.empty())
    {
        const double start = m_Hooks.now();
        // Refused systems are held aside until the loop is over; put back at once, they could be
        // tried again and again within this update.
        dynamic_array<Hash128> failed(kMemTempAlloc);
        while (!m_AlbedoApplyQueue.empty())
        {
            const Hash128 system = m_AlbedoApplyQueue[0];
            m_AlbedoApplyQueue.EraseAt(m_AlbedoApplyQueue.begin());
            if (!m_Hooks.applyAlbedo(*this, system))
            {
                ErrorString("Failed to issue albedo update.");
                failed.push_back(system);
            }
            // Tested after a system has been handled, so at least one is taken from the queue per
            // update.
            if (m_Hooks.now() - start >= double(budget))
                break;
        }
        const bool emptied = m_AlbedoApplyQueue.empty() && failed.empty();
        for (const Hash128& system : failed)
            m_AlbedoApplyQueue.Insert(system);
        // The refresh of all systems waits until the queue is empty and nothing was refused, so it
        // is issued once for the whole backlog.
        if (emptied)
            m_UpdateManager->EnqueueRefreshAllSystems();
        ++m_AlbedoUpdateCount;
    }

    // 10. Solve.
    if (m_UpdateToCompletion)
    {
        // A counter above zero marks a system as still to be solved. All are set to 1, and the
        // loop solves until none is left above zero, which blocks the main thread for that time.
        for (const auto& system : m_Systems)
            system.second->SetUpdateCounter(1);
        for (;;)
        {
            m_UpdateManager->Solve();
            ++m_SolveCount;
            // The counters are read only after the worker has caught up, or they could still show
            // the state before this solve.
            m_UpdateManager->FlushCommands();
            bool left = false;
            for (const auto& system : m_Systems)
                left = left || system.second->GetUpdateCounter() > 0;
            if (!left)
                break;
        }
    }
    else
    {
        m_UpdateManager->Solve();
        ++m_SolveCount;
    }

    // 11. Uploads, once the worker has reached this point: it writes the
    // pixels and flags the main thread reads here.
    bool textureChanged = false, probesChanged = false;
    if (m_CheckAtlasTextures)
    {
        m_UpdateManager->FlushCommands();
        for (const auto& atlas : m_AtlasTextures)
        {
            AtlasTextureEntry& entry = *atlas.second;
            for (int32_t kind = 0; kind < 3; ++kind)
            {
                // Reads and clears the flag in one step, so a change the worker flags right
                // afterwards is kept for the next update.
                if (!entry.m_Changed[kind].exchange(false))
                    continue;
                textureChanged = true;
                // Uploads without rebuilding mipmaps, and the texture stays readable, because the
                // kit goes on writing into its pixels in main memory.
                if (Texture2D* texture = ResolveTexture2D(entry.m_TextureIds[kind]))
                    texture->Apply(false, false);
            }
        }
        for (auto& probeSet : m_ProbeSets)
        {
            const int32_t counter = probeSet.second.probeSet->GetOutputCounter();
            // Probe sets have no changed flag; new output shows as a counter that differs from the
            // one remembered here.
            if (counter != probeSet.second.outputCounter)
                probesChanged = true;
            probeSet.second.outputCounter = counter;
        }
        if (textureChanged)
            ++m_AtlasTextureUpdateCount;
    }

    // 12, 13.
    ReleaseUnreferencedAtlases();
    // Invoked once per update however many probe sets changed, and after the uploads, so listeners
    // meet finished textures.
    if (probesChanged)
        GetGlobalCallbacks().Get<kGlobalCallbackLightProbesUpdated>().Invoke();
}

bool EnlightenRuntimeManager::IsOutputReady()
{
    for (const auto& item : m_Systems)
    {
        const AtlasedSystem* system = item.second;
        // A system without a solution space has no output to wait for.
        if (system->GetCurrentSolutionSpace() != nullptr && !system->IsOutputReady())
            return false;
        if (const AtlasTextureEntry* entry = system->GetAtlasEntry())
            for (int32_t kind = 0; kind < 3; ++kind)
            {
                // Directionality is not waited for in lightmaps mode 0.
                if (kind == 1 && m_LightmapsMode == 0)
                    continue;
                if (ResolveTexture2D(entry->m_TextureIds[kind]) == nullptr)
                    continue;
                // A set changed flag means pixels that are not uploaded yet, so the output is
                // ready only when they are both written and uploaded.
                if (entry->m_Changed[kind].load() || !entry->m_Ready[kind].load())
                    return false;
            }
    }
    return true;
}

void EnlightenRuntimeManager::ReleaseUnreferencedAtlases()
{
    for (auto it = m_AtlasTextures.begin(); it != m_AtlasTextures.end();)
    {
        // An entry still in use is left for a later update. Systems give their reference back when
        // they are destroyed, which can happen on the worker; hence the atomic count.
        if (it->second->m_InUseCount.load() > 0)
        {
            ++it;
            continue;
        }
        DestroyAtlasTextureEntry(*it->second);
        DeleteGIObject(it->second);
        // Erasing invalidates the iterator, so the walk goes on from the one returned.
        it = m_AtlasTextures.erase(it);
    }
}

namespace
{
// Asked by the data store for each of its data sets; true means that the manager's id list still
// names it.
bool KitStillHoldsSystem(const Hash128& dataHash, void* userData)
{
    EnlightenRuntimeManager& manager = *static_cast<EnlightenRuntimeManager*>(userData);
    for (GuidPair& pair : manager.GetSystemIds())
        if (pair.key == dataHash)
            return true;
    return false;
}

bool KitStillHoldsProbeSet(const Hash128& dataHash, void* userData)
{
    EnlightenRuntimeManager& manager = *static_cast<EnlightenRuntimeManager*>(userData);
    for (GuidPair& pair : manager.GetProbeSetIds())
        if (pair.key == dataHash)
            return true;
    return false;
}
} // namespace

void EnlightenRuntimeManager::ClearAll()
{
    // Asked while the id lists are still filled, so data that a system or probe set in the kit
    // refers to is not dropped ahead of it.
    m_DataStore.RemoveUnusedSystems(&KitStillHoldsSystem, this);
    m_DataStore.RemoveUnusedProbeSets(&KitStillHoldsProbeSet, this);
    RemoveAllFromUpdateManager(true);
    if (m_UpdateManager != nullptr)
    {
        m_UpdateManager->Solve();
        // The systems' removal runs on the worker and touches the atlas entries.
        m_UpdateManager->FlushCommands();
    }
    while (!m_MaterialUpdateQueue.empty())
        m_MaterialUpdateQueue.EraseAt(m_MaterialUpdateQueue.begin());
    while (!m_AlbedoApplyQueue.empty())
        m_AlbedoApplyQueue.EraseAt(m_AlbedoApplyQueue.begin());
    // Has to follow the flush: an entry whose count is still above zero would keep its textures
    // and log an error.
    ReleaseAllAtlasTextures();
    m_Lights.Clear();
    m_PendingLights.Clear();
    m_EnvironmentHash = Hash128();
    m_DataStore.Sync();
}

// ---------------------------------------------------------------------------
// Atlases

void EnlightenRuntimeManager::InitAtlasTextureEntry(AtlasTextureEntry& entry)
{
    for (int32_t kind = 0; kind < 3; ++kind)
    {
        entry.m_TextureIds[kind] = 0;
        entry.m_Changed[kind].store(false);
        entry.m_Ready[kind].store(false);
    }
    // The first use belongs to the system for which the entry is made, so GetAtlasTexturePixels
    // adds one only for an entry that exists already.
    entry.m_InUseCount.store(1);
    entry.m_SecondCount.store(1);
    entry.m_SecondCount.fetch_sub(1);
}

void EnlightenRuntimeManager::DestroyAtlasTextureEntry(AtlasTextureEntry& entry)
{
    // Refuses as long as a system may still write into the pixels. The entry itself is deleted by
    // the caller.
    if (entry.m_InUseCount.load() > 0)
    {
        ErrorString("Attempting to release atlas texture that is in use. Cannot release texture.");
        return;
    }
    for (int32_t kind = 0; kind < 3; ++kind)
        if (Texture2D* texture = ResolveTexture2D(entry.m_TextureIds[kind]))
            DestroySingleObject(texture);
}

void EnlightenRuntimeManager::ReleaseAllAtlasTextures()
{
    for (auto& atlas : m_AtlasTextures)
    {
        DestroyAtlasTextureEntry(*atlas.second);
        DeleteGIObject(atlas.second);
        atlas.second = nullptr;
    }
    m_AtlasTextures.clear();
}

AtlasTextureEntry* EnlightenRuntimeManager::FindAtlasEntry(const Hash128& atlasHash) const
{
    auto found = m_AtlasTextures.find(atlasHash);
    return found != m_AtlasTextures.end() ? found->second : nullptr;
}

int32_t EnlightenRuntimeManager::GetAtlasRowPitch(const Hash128& kitSystemId, int32_t kind, EnlightenSceneMapping& mapping)
{
    const EnlightenSystemInformation* system = FindSystemByKitId(mapping, kitSystemId);
    const EnlightenSystemAtlasInformation* atlas = system != nullptr ? FindAtlasOfSystem(mapping, *system) : nullptr;
    if (atlas == nullptr)
        return 0;
    // The pitch is that of the whole atlas and not of the system's rectangle, because the system's
    // rows lie inside the atlas rows. An atlas 256 wide with 4 bytes per texel gives 1024. Zero
    // means that the system has no atlas.
    return GetRowBytesFromWidthAndFormat(atlas->atlasSize, GetRealtimeGIOutputFormat(kind));
}

// Returns the address of the system's first texel within the shared atlas and makes the entry and
// its textures on first need. The caller steps from row to row with GetAtlasRowPitch.
uint8_t* EnlightenRuntimeManager::GetAtlasTexturePixels(const Hash128& kitSystemId, AtlasedSystem& system, int32_t kind,
                                                        EnlightenSceneMapping& mapping)
{
    const EnlightenSystemInformation* info = FindSystemByKitId(mapping, kitSystemId);
    const EnlightenSystemAtlasInformation* atlas = info != nullptr ? FindAtlasOfSystem(mapping, *info) : nullptr;
    if (atlas == nullptr)
    {
        // Without an atlas the system must not keep an entry from earlier.
        system.SetAtlasEntry(nullptr);
        return nullptr;
    }
    AtlasTextureEntry* entry = FindAtlasEntry(atlas->atlasHash);
    if (entry == nullptr)
    {
        entry = NewGIObject<AtlasTextureEntry>();
        InitAtlasTextureEntry(*entry);
        m_AtlasTextures[atlas->atlasHash] = entry;
    }
    else
        entry->m_InUseCount.fetch_add(1);
    // The system holds its reference from here, so its destruction gives it back.
    system.SetAtlasEntry(entry);

    // The first system that asks for a kind creates the texture, and the others of the atlas write
    // into the same one.
    Texture2D* texture = ResolveTexture2D(entry->m_TextureIds[kind]);
    if (texture == nullptr)
    {
        texture = BuildSystemTexture(atlas->atlasSize, atlas->atlasSize, kind == 0 ? 3 : 4);
        entry->m_TextureIds[kind] = texture != nullptr ? texture->GetInstanceID() : 0;
        // Marked changed so that the next check uploads it, and not ready, so IsOutputReady holds
        // back until output has been written.
        entry->m_Changed[kind].store(true);
        entry->m_Ready[kind].store(false);
    }
    // A request for directionality also fills kind 2. Its content comes from the system's
    // precomputed data and not from a solve, so it is marked ready at once. This runs for each
    // system, as each adds only its own rectangle.
    if (kind == 1)
    {
        Texture2D* copy = ResolveTexture2D(entry->m_TextureIds[2]);
        if (copy == nullptr)
            copy = BuildSystemTexture(atlas->atlasSize, atlas->atlasSize, 4);
        RadiosityData* data = m_DataStore.FindSystemData(info->radiositySystemHash);
        ImageReference image;
        if (copy != nullptr && data != nullptr && data->m_RGBXTexture != nullptr && copy->GetWriteImage(&image, 0, 0))
        {
            const Enlighten::RGBXTexture& rgbx = *data->m_RGBXTexture;
            // Wraps the stored texels without copying them. The cast is needed because the image
            // type takes a writable pointer; the blit only reads from its source.
            ImageReference source(rgbx.GetWidth(), rgbx.GetHeight(), rgbx.GetWidth() * 4, 4,
                                  const_cast<uint32_t*>(rgbx.GetTexels()));
            image.BlitImageAt(info->atlasOffsetX, info->atlasOffsetY, source);
        }
        entry->m_TextureIds[2] = copy != nullptr ? copy->GetInstanceID() : 0;
        entry->m_Changed[2].store(true);
        entry->m_Ready[2].store(true);
    }
    ImageReference image;
    // The entry and the system's reference to it remain even when no pixels can be given out.
    if (texture == nullptr || !texture->GetWriteImage(&image, 0, 0))
        return nullptr;
    int32_t format = image.GetFormat();
    // The image's own format comes first, then the texture's, and 5 if neither is known.
    if (format == -1)
        format = texture->GetTextureFormat();
    if (format == -1)
        format = 5;
    // Skips whole atlas rows, then texels within the row: offset (32, 16) in an atlas 256 wide
    // with 4 bytes per texel gives 16 * 1024 + 32 * 4 = 16512 bytes. The offsets are widened
    // first, so the products cannot overflow 32 bits on a 64-bit platform.
    return image.GetImageData() + intptr_t(info->atlasOffsetY) * GetRowBytesFromWidthAndFormat(atlas->atlasSize, format) +
           intptr_t(info->atlasOffsetX) * GetBytesFromTextureFormat(format);
}
