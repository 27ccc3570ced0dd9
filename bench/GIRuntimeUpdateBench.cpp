// One per-frame update of the realtime GI runtime with 64 systems in one
// atlas and nothing changed since the last update (what every frame of a lit
// scene costs once its GI has settled: the gates, the queues, a solver step
// on the kit's worker, the atlas flags and the probe counters), against a
// plain loop over 64 records checking the same flags. Both report time per
// update; the ratio is update time over loop time.

#include <benchmark/benchmark.h>

#include <atomic>
#include <string>

#include "Platform/GIKit/GeoCore.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/GI/Enlighten/EnlightenCommands.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/HLRTManager/HLRTManager.h"
#include "Runtime/GI/Enlighten/ProbeSetPositions/ProbeSetPositions.h"
#include "Runtime/GI/Enlighten/RadiosityData/ChartIndexMap.h"
#include "bench/BenchMain.h"

namespace
{
constexpr int kSystems = 64;

Enlighten::DataBlock CountBlock(uint32_t clusters)
{
    Enlighten::DataBlock block;
    Enlighten::MakeDataBlock(block, &clusters, 4, 0, 0);
    return block;
}

// A system's records as its GI data files give them.
RadiosityData MakeSystem(const Hash128& sceneId, const Hash128& kitId)
{
    RadiosityData data;
    data.m_InputWorkspace = Geo::GeoNew<Enlighten::InputWorkspace>("bench");
    data.m_InputWorkspace->m_Main = CountBlock(4);
    data.m_SystemCore = Geo::GeoNew<Enlighten::RadSystemCore>("bench");
    data.m_SystemCore->SetSystemGuid(ToGeoGuid(kitId));
    data.m_SystemCore->SetOutputSize(8, 8);
    data.m_SystemCore->m_Main = CountBlock(4);
    data.m_AlbedoMaterialData = Geo::GeoNew<Enlighten::ClusterAlbedoWorkspaceMaterialData>("bench");
    data.m_AlbedoMaterialData->m_First = CountBlock(4);
    data.m_VisibilityData = GEO_ALIGNED_MALLOC(16, 16, "bench");
    data.m_RGBXTexture = Geo::GeoNew<Enlighten::RGBXTexture>("bench");
    data.m_RGBXTexture->Resize(8, 8);
    data.m_ChartIndexMap = ChartIndexMap::Create(8, 8);
    data.m_DataHash = sceneId;
    return data;
}

struct Scene
{
    LightmapSettings* settings = nullptr;
    Object* previous = nullptr;
    EnlightenRuntimeManager* manager = nullptr;
    EnlightenRuntimeManager* previousManager = nullptr;

    Scene()
    {
        previous = GetManagerFromSlotOrNull(kLightmapSettingsSlot);
        settings = CreateObjectOfType<LightmapSettings>(kMemManager);
        SetManagerInSlot(kLightmapSettingsSlot, settings);
        settings->SetLightmapsMode(0);
        EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
        EnlightenSystemAtlasInformation atlas;
        atlas.atlasSize = 64;
        atlas.atlasHash = Hash128(7, 7);
        mapping.m_SystemAtlases.push_back(atlas);
        EnlightenRuntimeManager::OnGraphicsCapsInitialized();
        previousManager = GetEnlightenRuntimeManager();
        manager = new EnlightenRuntimeManager();
        SetEnlightenRuntimeManager(manager);
        for (int i = 0; i < kSystems; ++i)
        {
            EnlightenSystemInformation system;
            system.atlasIndex = 0;
            system.atlasOffsetX = (i % 8) * 8;
            system.atlasOffsetY = (i / 8) * 8;
            system.radiositySystemHash = Hash128(1000 + uint64_t(i), 1);
            system.inputSystemHash = Hash128(2000 + uint64_t(i), 2);
            mapping.m_Systems.push_back(system);
            manager->GetDataStore().AddPendingSystem(1, MakeSystem(system.radiositySystemHash, system.inputSystemHash));
        }
        manager->UpdateForLoadedScene(1);
        // Settle: materials refreshed, albedo sent, the first output uploaded.
        for (int i = 0; i < 8; ++i)
            manager->Update();
    }
    ~Scene()
    {
        delete manager;
        SetEnlightenRuntimeManager(previousManager);
        SetManagerInSlot(kLightmapSettingsSlot, previous);
        DestroySingleObject(settings);
    }
};

Scene& GetScene()
{
    static Scene* s_Scene = new Scene();
    return *s_Scene;
}

void BM_RealtimeGIUpdateOf64SettledSystems(benchmark::State& state)
{
    Scene& scene = GetScene();
    if (scene.manager->GetSystemCount() != size_t(kSystems))
    {
        state.SkipWithError("the systems were not added");
        return;
    }
    for (auto _ : state)
        scene.manager->Update();
    benchmark::DoNotOptimize(scene.manager->GetSolveCount());
}

// The same flags in plain records: each system's three changed and ready flags.
struct PlainRecord
{
    std::atomic<bool> changed[3];
    std::atomic<bool> ready[3];
    int32_t counter;
};

void BM_PlainLoopOver64Records(benchmark::State& state)
{
    static PlainRecord records[kSystems];
    for (PlainRecord& record : records)
        for (int k = 0; k < 3; ++k)
        {
            record.changed[k].store(false);
            record.ready[k].store(true);
        }
    for (auto _ : state)
    {
        bool anyChanged = false, allReady = true;
        for (PlainRecord& record : records)
            for (int k = 0; k < 3; ++k)
            {
                anyChanged |= record.changed[k].exchange(false);
                allReady &= record.ready[k].load();
            }
        benchmark::DoNotOptimize(anyChanged);
        benchmark::DoNotOptimize(allReady);
    }
}

BENCHMARK(BM_RealtimeGIUpdateOf64SettledSystems)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainLoopOver64Records)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        reporter.PrintRatio("BM_RealtimeGIUpdateOf64SettledSystems", "BM_PlainLoopOver64Records",
                            "(one realtime GI update of 64 settled systems, against a plain loop over their flags)");
    });
}
