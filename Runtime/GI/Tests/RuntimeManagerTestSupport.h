#pragma once
// A realtime GI scene for the runtime manager's tests: a lightmap settings
// manager with a scene mapping, light probes with probe sets, the GI data
// files of its systems and probe sets (written with the kit's writer into the
// memory file system), and a manager of the test's own on the caller's
// thread with a stepped clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/GIKit/EnlightenWriter.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/GI/Enlighten/EnlightenCommands.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/GIDataFiles.h"
#include "Runtime/GI/Enlighten/HLRTManager/HLRTManager.h"
#include "Runtime/GI/Tests/GITestSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace gitest
{
struct SystemFixture
{
    Hash128 sceneId;
    Hash128 kitId;
    int32_t width = 8;
    int32_t height = 8;
    int32_t atlasIndex = 0;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    uint32_t clusters = 3;
};

struct ProbeSetFixture
{
    Hash128 id;
    Hash128 kitId;
    uint32_t probes = 4;
    // Probes the light probes give the set (its range in their table).
    int32_t offset = 0;
};

inline const char* const kSceneFolder = "mem:/gi/Scenes/GI/Main";

// Writes the six files of a system; the text replaces one file's bytes.
inline void WriteSystemFiles(const std::string& folder, const SystemFixture& s, const char* corruptExtension = nullptr)
{
    using namespace Enlighten;
    auto path = [&](const char* extension) { return folder + "/" + MakeGIDataRelativePath(s.sceneId, extension).c_str(); };
    std::string count(reinterpret_cast<const char*>(&s.clusters), 4);
    InputWorkspace iws;
    iws.m_Id = ToGeoGuid(s.kitId);
    iws.m_Main = Block(count);
    WriteGIFile(path("iws.neo"), [&](Geo::IGeoStream& out) { return WriteInputWorkspace(out, iws); });
    FreeDataBlock(iws.m_Main);
    WriteGIFile(path("vis"), [&](Geo::IGeoStream& out) { return WriteVisibilityData(out, "visibility", 10); });
    RadSystemCore rsc;
    rsc.SetSystemGuid(ToGeoGuid(s.kitId));
    rsc.SetOutputSize(s.width, s.height);
    rsc.m_Main = Block(count);
    WriteGIFile(path("rsc.neo"), [&](Geo::IGeoStream& out) { return WriteRadSystemCore(out, rsc); });
    FreeDataBlock(rsc.m_Main);
    RGBXTexture rgbx;
    rgbx.Resize(s.width, s.height);
    for (int32_t i = 0; i < s.width * s.height; ++i)
        rgbx.GetTexels()[i] = 0xff000000u | uint32_t(s.kitId.hashData.u64[0] & 0xff) << 8 | uint32_t(i & 0xff);
    WriteGIFile(path("rgb"), [&](Geo::IGeoStream& out) { return rgbx.Write(out); });
    std::vector<uint32_t> charts(size_t(s.width * s.height), 1);
    WriteGIFile(path("ecm"), [&](Geo::IGeoStream& out) { return WriteChartIndexMap(out, s.width, s.height, charts.data()); });
    ClusterAlbedoWorkspaceMaterialData caw;
    caw.m_Id = ToGeoGuid(s.kitId);
    caw.m_First = Block(count);
    WriteGIFile(path("caw"), [&](Geo::IGeoStream& out) { return WriteClusterAlbedoWorkspaceMaterialData(out, caw); });
    FreeDataBlock(caw.m_First);
    if (corruptExtension != nullptr)
        WriteBytes(path(corruptExtension), std::vector<uint8_t>{0x74, 0x51, 0x10, 0xAD, 0xff, 0xff, 0xff, 0x7f, 1, 2});
}

inline void WriteProbeSetFiles(const std::string& folder, const ProbeSetFixture& p, bool withCore = true)
{
    using namespace Enlighten;
    auto path = [&](const char* extension) { return folder + "/" + MakeGIDataRelativePath(p.id, extension).c_str(); };
    if (withCore)
    {
        RadProbeSetCore rpc;
        rpc.SetProbeSetGuid(ToGeoGuid(p.kitId));
        rpc.SetNumProbes(p.probes);
        rpc.m_Blocks[0] = Block("probes");
        WriteGIFile(path("rpc.neo"), [&](Geo::IGeoStream& out) { return WriteRadProbeSetCore(out, rpc); });
        FreeDataBlock(rpc.m_Blocks[0]);
    }
    else
        RemoveFile(path("rpc.neo"));
    std::vector<float> positions(size_t(p.probes) * 4, 1.0f);
    WriteGIFile(path("pos"), [&](Geo::IGeoStream& out) { return WriteProbeSetPositions(out, p.probes, positions.data()); });
}

// The scene: lightmap settings in their slot (the test's own while it
// lives) with the mapping of the systems and probe sets, and light probes.
class GISceneFixture
{
public:
    explicit GISceneFixture(std::vector<SystemFixture> systems, std::vector<ProbeSetFixture> probeSets = {}, int32_t atlasSize = 64,
                            bool withProbes = true)
        : systems(std::move(systems)), probeSets(std::move(probeSets))
    {
        previous = GetManagerFromSlotOrNull(kLightmapSettingsSlot);
        settings = CreateObjectOfType<LightmapSettings>(kMemManager);
        SetManagerInSlot(kLightmapSettingsSlot, settings);
        settings->SetLightmapsMode(0);
        EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
        int32_t atlases = 0;
        for (const SystemFixture& s : this->systems)
        {
            EnlightenSystemInformation info;
            info.atlasIndex = s.atlasIndex;
            info.atlasOffsetX = s.offsetX;
            info.atlasOffsetY = s.offsetY;
            info.inputSystemHash = s.kitId;
            info.radiositySystemHash = s.sceneId;
            mapping.m_Systems.push_back(info);
            atlases = std::max(atlases, s.atlasIndex + 1);
        }
        for (int32_t a = 0; a < atlases; ++a)
        {
            EnlightenSystemAtlasInformation atlas;
            atlas.atlasSize = atlasSize;
            atlas.atlasHash = Key(900 + uint64_t(a));
            for (size_t i = 0; i < this->systems.size(); ++i)
                if (this->systems[i].atlasIndex == a)
                {
                    atlas.firstSystemId = int32_t(i);
                    break;
                }
            mapping.m_SystemAtlases.push_back(atlas);
        }
        for (const ProbeSetFixture& p : this->probeSets)
            mapping.m_Probesets.push_back(p.id);
        if (withProbes)
        {
            probes = CreateObjectOfType<LightProbes>();
            uint32_t total = 0;
            for (const ProbeSetFixture& p : this->probeSets)
            {
                ProbeSetIndex index;
                index.m_Hash = p.id;
                index.m_Offset = p.offset;
                index.m_Size = int32_t(p.probes);
                probes->m_Data.m_ProbeSets.push_back(index);
                total = std::max(total, uint32_t(p.offset) + p.probes);
            }
            probes->m_Data.m_Positions.resize_initialized(total);
            settings->SetLightProbes(probes);
        }
    }
    ~GISceneFixture()
    {
        SetManagerInSlot(kLightmapSettingsSlot, previous);
        DestroySingleObject(settings);
        if (probes != nullptr)
            DestroySingleObject(probes);
    }
    GISceneFixture(const GISceneFixture&) = delete;
    GISceneFixture& operator=(const GISceneFixture&) = delete;

    EnlightenSceneMapping& Mapping() { return settings->GetEnlightenSceneMapping(); }
    void WriteFiles()
    {
        for (const SystemFixture& s : systems)
            WriteSystemFiles(kSceneFolder, s);
        for (const ProbeSetFixture& p : probeSets)
            WriteProbeSetFiles(kSceneFolder, p);
    }

    std::vector<SystemFixture> systems;
    std::vector<ProbeSetFixture> probeSets;
    LightmapSettings* settings = nullptr;
    LightProbes* probes = nullptr;
    Object* previous = nullptr;
};

// The active tier's "realtimeGICPUUsage" while it lives (graphics settings
// of its own when the program has none).
class ScopedRealtimeGIUsage
{
public:
    explicit ScopedRealtimeGIUsage(int32_t usage)
    {
        GraphicsSettings* graphics = GetGraphicsSettingsOrNull();
        if (graphics == nullptr)
        {
            own = graphics = CreateObjectOfType<GraphicsSettings>(kMemManager);
            SetManagerInSlot(kGraphicsSettingsSlot, own);
        }
        tier = &graphics->GetTierSettings(GetGraphicsCaps().activeTier);
        previous = tier->realtimeGICPUUsage;
        tier->realtimeGICPUUsage = usage;
    }
    ~ScopedRealtimeGIUsage()
    {
        tier->realtimeGICPUUsage = previous;
        if (own != nullptr)
        {
            SetManagerInSlot(kGraphicsSettingsSlot, nullptr);
            DestroySingleObject(own);
        }
    }
    ScopedRealtimeGIUsage(const ScopedRealtimeGIUsage&) = delete;
    ScopedRealtimeGIUsage& operator=(const ScopedRealtimeGIUsage&) = delete;

private:
    GraphicsSettings* own = nullptr;
    TierGraphicsSettings* tier = nullptr;
    int32_t previous = 0;
};

// Graphics formats the device reports as sampleable while it lives (the test
// device lacks the shared-exponent and half-float ones).
class ScopedFormatSupport
{
public:
    explicit ScopedFormatSupport(std::vector<int32_t> formats) : m_Formats(std::move(formats))
    {
        for (int32_t format : m_Formats)
        {
            m_Saved.push_back(GetGraphicsCaps().formatUsage[format]);
            GetGraphicsCaps().formatUsage[format] |= 1u;
        }
    }
    ~ScopedFormatSupport()
    {
        // In reverse, so a format listed twice gets its first saved value.
        for (size_t i = m_Formats.size(); i-- > 0;)
            GetGraphicsCaps().formatUsage[m_Formats[i]] = m_Saved[i];
        EnlightenRuntimeManager::OnGraphicsCapsInitialized();
    }
    ScopedFormatSupport(const ScopedFormatSupport&) = delete;
    ScopedFormatSupport& operator=(const ScopedFormatSupport&) = delete;

private:
    std::vector<int32_t> m_Formats;
    std::vector<uint32_t> m_Saved;
};

// An environment cube of one colour (six faces of n x n RGBA texels).
inline dynamic_array<float> UniformEnvironment(float r, float g, float b, int32_t resolution = 8)
{
    dynamic_array<float> environment(kMemTempAlloc);
    for (int32_t i = 0; i < resolution * resolution * 6; ++i)
        for (float c : {r, g, b, 1.0f})
            environment.push_back(c);
    return environment;
}

// A stepped clock in milliseconds, advanced by the tests.
inline double& SteppedClockMs()
{
    static double s_Now = 0.0;
    return s_Now;
}
inline double ReadSteppedClock() { return SteppedClockMs(); }

// A manager of the test's own, found through the global getter while it
// lives; its worker runs on the caller's thread unless asked otherwise.
class ManagerFixture
{
public:
    explicit ManagerFixture(bool threaded = false, int32_t processors = 1)
    {
        previous = GetEnlightenRuntimeManager();
        // The output format as the device's caps make it.
        EnlightenRuntimeManager::OnGraphicsCapsInitialized();
        manager = std::make_unique<EnlightenRuntimeManager>();
        manager->SetThreadedWorker(threaded);
        manager->SetProcessorCount(processors);
        EnlightenRuntimeManager::UpdateHooks hooks = EnlightenRuntimeManager::GetDefaultUpdateHooks();
        hooks.now = &ReadSteppedClock;
        manager->SetUpdateHooks(hooks);
        SetEnlightenRuntimeManager(manager.get());
    }
    ~ManagerFixture()
    {
        manager.reset();
        SetEnlightenRuntimeManager(previous);
    }
    ManagerFixture(const ManagerFixture&) = delete;
    ManagerFixture& operator=(const ManagerFixture&) = delete;

    EnlightenRuntimeManager& operator*() { return *manager; }
    EnlightenRuntimeManager* operator->() { return manager.get(); }
    Enlighten::BaseWorker& Worker() { return manager->GetUpdateManager()->GetBaseWorker(); }
    int64_t Posted() { return manager->GetUpdateManagerIfExists() != nullptr ? Worker().GetPostedCommandCount() : 0; }
    // A scene load in the order the scene load operation uses the slot.
    void LoadScene(GISceneFixture& scene, int32_t handle = 1)
    {
        manager->PauseUpdates();
        manager->LoadSceneData(handle, kSceneFolder, scene.Mapping());
        manager->UpdateForLoadedScene(handle);
        manager->QueueAllMaterialUpdates();
        manager->ForceEnvironmentUpdate();
    }

    std::unique_ptr<EnlightenRuntimeManager> manager;
    EnlightenRuntimeManager* previous = nullptr;
};
} // namespace gitest
