// Device bookkeeping on the hot paths: texture ids allocated and freed from
// four threads, against a mutex-guarded free list of the same ids; and the
// render-target check of four colour targets and a depth target, against a
// plain loop over the same surfaces.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <mutex>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/GfxDevice/RenderPasses.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "bench/BenchMain.h"

namespace
{
    // Compares two pieces of device bookkeeping with plain versions. Four threads share one id
    // pool, or one locked list, and each iteration takes a batch of ids and gives them all back,
    // so neither side grows without bound. The render-target check runs on a device that only
    // counts calls, while its reference loops over an identically built set of targets.
    constexpr int kIdsPerIteration = 64;

    // One pool for all threads of the benchmark. The language makes the first call's
    // initialisation happen once even when several threads arrive together.
    TextureIDPool& SharedPool()
    {
        static TextureIDPool s_Pool;
        return s_Pool;
    }

    // The reference: the same ids, a plain stack behind one mutex.
    struct MutexFreeList
    {
        std::mutex mutex;
        std::vector<uint32_t> freed;
        // Starts where the pool's ids start. It advances only when the freed list is empty, so
        // four threads holding 64 ids each move it by at most 256.
        uint32_t next = TextureIDPool::kFirstID;

        uint32_t Allocate()
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (!freed.empty())
            {
                // The id freed last is handed out first.
                const uint32_t id = freed.back();
                freed.pop_back();
                return id;
            }
            return next++;
        }
        void Free(uint32_t id)
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Duplicates are not looked for, so a caller has to free each id once; an id pushed
            // twice would be given to two owners.
            freed.push_back(id);
        }
    };
    MutexFreeList& SharedList()
    {
        static MutexFreeList s_List;
        return s_List;
    }

    void BM_TextureIDPool(benchmark::State& state)
    {
        TextureIDPool& pool = SharedPool();
        TextureID ids[kIdsPerIteration];
        for (auto _ : state)
        {
            // The whole batch is held before any id is freed, so the pool has to supply 64
            // different ids to each thread rather than recycle one.
            for (TextureID& id : ids)
                id = pool.Allocate();
            for (TextureID id : ids)
                pool.Free(id);
            benchmark::DoNotOptimize(ids);
        }
        state.SetItemsProcessed(state.iterations() * kIdsPerIteration);
    }

    void BM_MutexFreeList(benchmark::State& state)
    {
        MutexFreeList& list = SharedList();
        uint32_t ids[kIdsPerIteration];
        for (auto _ : state)
        {
            for (uint32_t& id : ids)
                id = list.Allocate();
            for (uint32_t id : ids)
                list.Free(id);
            benchmark::DoNotOptimize(ids);
        }
        state.SetItemsProcessed(state.iterations() * kIdsPerIteration);
    }

    // A device whose render-target call does nothing, so that the check is
    // what is measured.
    class QuietDevice : public RecordingGfxDevice
    {
    public:
        // Switches the base class's recording off before the first call arrives.
        QuietDevice() { recording = false; }
        void SetRenderTargets(const RenderTargetSetup*) override { ++setCount; }
        uint64_t setCount = 0;
    };

    // The setup points at the surfaces inside the same object, so a copied Targets would still
    // refer to the original's surfaces.
    struct Targets
    {
        RenderSurfaceBase colors[4] = {};
        RenderSurfaceBase depth = {};
        RenderTargetSetup setup;

        Targets()
        {
            for (int i = 0; i < 4; ++i)
            {
                colors[i].colorSurface = 1;
                colors[i].width = 1024;
                colors[i].height = 768;
                setup.color[i] = &colors[i];
            }
            // The depth surface's colorSurface stays zero from its initialiser, which is what the
            // plain loop requires of a depth target.
            depth.width = 1024;
            depth.height = 768;
            setup.depth = &depth;
            setup.colorCount = 4;
            setup.cubemapFace = -1;
        }
    };

    void BM_ValidateSetRenderTargets(benchmark::State& state)
    {
        QuietDevice device;
        Targets targets;
        for (auto _ : state)
        {
            ValidateSetRenderTargets(device, targets.setup);
            // The clobber after this call makes the compiler assume memory has changed, so the
            // check is repeated in full each time.
            benchmark::ClobberMemory();
        }
        benchmark::DoNotOptimize(device.setCount);
    }

    struct Placement
    {
        int32_t face, mip, slice;
    };

    void BM_PlainTargetLoop(benchmark::State& state)
    {
        Targets targets;
        Placement placement{};
        uint64_t accepted = 0;
        for (auto _ : state)
        {
            const RenderTargetSetup& setup = targets.setup;
            // A missing depth target passes; one that is present must not be a colour surface.
            bool ok = setup.depth == nullptr || !setup.depth->colorSurface;
            // Every target must match the size of target 0, which is trivially true for target 0
            // itself. Entries below colorCount are dereferenced without a null test. Here all four
            // are 1024 x 768, so each iteration is accepted.
            for (uint32_t i = 0; i < setup.colorCount; ++i)
                ok = ok && setup.color[i]->colorSurface && setup.color[i]->width == setup.color[0]->width &&
                     setup.color[i]->height == setup.color[0]->height;
            if (ok)
            {
                placement = Placement{setup.cubemapFace, setup.mipLevel, setup.depthSlice};
                ++accepted;
            }
            benchmark::ClobberMemory();
        }
        // Keeps the stored placement and the count alive, as nothing else reads them.
        benchmark::DoNotOptimize(placement);
        benchmark::DoNotOptimize(accepted);
    }

    // Measured by the wall clock, because a thread blocked on a mutex uses no processor time and
    // its wait would go unseen.
    BENCHMARK(BM_TextureIDPool)->Threads(4)->UseRealTime();
    BENCHMARK(BM_MutexFreeList)->Threads(4)->UseRealTime();
    BENCHMARK(BM_ValidateSetRenderTargets);
    BENCHMARK(BM_PlainTargetLoop);
}

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& r) {
        r.PrintRatio("BM_TextureIDPool/threads:4", "BM_MutexFreeList/threads:4",
                     "(64 texture ids allocated and freed per iteration on each of four threads)");
        r.PrintRatio("BM_ValidateSetRenderTargets", "BM_PlainTargetLoop", "(four colour targets and a depth target)");
    });
}
