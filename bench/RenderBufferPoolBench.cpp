// Eight temporary render textures of four descriptions borrowed and returned
// per frame through the engine's pool (with its per-frame collection),
// against a plain free list of the same texture objects in an unordered_map
// keyed by the description's bytes. Items are borrows, so the rates read as
// time per borrow.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "bench/BenchMain.h"

namespace
{
    constexpr int kBorrowsPerFrame = 8;

    class QuietDevice : public RecordingGfxDevice
    {
    public:
        QuietDevice() { recording = false; }
        bool CreateColorRenderSurfacePlatform(RenderSurfaceBase*, int32_t) override { return true; }
        bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase*, int32_t) override { return true; }
        // What a lent texture sends the device each time, without the
        // recording device's formatting of its arguments.
        void SetTextureSamplerParams(TextureID, const GfxSamplerParams*) override {}
        bool IsRenderTextureSizeSupported(int32_t width, int32_t height) override { return width <= 4096 && height <= 4096; }
    };

    RenderTextureDesc Description(int index)
    {
        RenderTextureDesc desc;
        desc.width = 64 << (index & 1);
        desc.height = 64;
        desc.depthFormat = index & 2 ? 2 : 0;
        desc.flags = 0x80;
        return desc;
    }

    void Prepare()
    {
        static QuietDevice* s_Device = [] {
            QuietDevice* device = new QuietDevice();
            SetGfxDevice(device);
            GraphicsCaps& caps = GetGraphicsCaps();
            caps.maxRenderTextureSize = 4096;
            caps.npotSupport = 2;
            for (uint32_t& usage : caps.formatUsage)
                usage |= 0xFFFFu;
            return device;
        }();
        (void)s_Device;
    }

    void BM_TemporaryTexturePool(benchmark::State& state)
    {
        Prepare();
        RenderBufferManager::Textures pool;
        RenderTexture* held[kBorrowsPerFrame];
        for (auto _ : state)
        {
            for (int i = 0; i < kBorrowsPerFrame; ++i)
            {
                RenderTextureDesc desc = Description(i & 3);
                held[i] = pool.GetTempBuffer(desc);
            }
            for (RenderTexture* texture : held)
                pool.ReleaseTempBuffer(texture);
            pool.GarbageCollect(15);
            benchmark::DoNotOptimize(held);
        }
        state.SetItemsProcessed(state.iterations() * kBorrowsPerFrame);
        pool.Cleanup();
    }

    // The reference: the same objects kept in free lists under the bytes of
    // their description, with no validation, stamps or collection.
    void BM_PlainFreeList(benchmark::State& state)
    {
        Prepare();
        RenderBufferManager::Textures pool;
        std::unordered_map<std::string, std::vector<RenderTexture*>> free;
        for (int i = 0; i < kBorrowsPerFrame; ++i)
        {
            RenderTextureDesc desc = Description(i & 3);
            RenderTexture* texture = pool.GetTempBuffer(desc);
            free[std::string(reinterpret_cast<const char*>(&desc), sizeof(desc))].push_back(texture);
        }
        RenderTexture* held[kBorrowsPerFrame];
        for (auto _ : state)
        {
            for (int i = 0; i < kBorrowsPerFrame; ++i)
            {
                const RenderTextureDesc desc = Description(i & 3);
                std::vector<RenderTexture*>& list = free[std::string(reinterpret_cast<const char*>(&desc), sizeof(desc))];
                held[i] = list.back();
                list.pop_back();
            }
            for (RenderTexture* texture : held)
            {
                const RenderTextureDesc& desc = texture->GetDesc();
                free[std::string(reinterpret_cast<const char*>(&desc), sizeof(desc))].push_back(texture);
            }
            benchmark::DoNotOptimize(held);
        }
        state.SetItemsProcessed(state.iterations() * kBorrowsPerFrame);
        for (auto& [key, list] : free)
            for (RenderTexture* texture : list)
                pool.ReleaseTempBuffer(texture);
        pool.Cleanup();
    }

    BENCHMARK(BM_TemporaryTexturePool);
    BENCHMARK(BM_PlainFreeList);
}

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        reporter.PrintRatio("BM_TemporaryTexturePool", "BM_PlainFreeList",
                            "(8 borrows of 4 descriptions per frame, returned and collected)");
        const double seconds = reporter.Seconds("BM_TemporaryTexturePool");
        if (seconds > 0)
            std::printf("temporary render textures: %.1f ns per borrow\n", seconds * 1e9 / kBorrowsPerFrame);
    });
}
