// The Metal device over the platform stand-in, whose blits copy real bytes:
// CopyTexture of a 256 x 256 RGBA8 texture of 9 levels (submitted and waited
// for) against a memcpy of the same level bytes, and an asynchronous
// readback of a 64 x 64 texture (request, commit, completion, conversion)
// against the stand-in's bare getBytes of it.
// Wall time throughout: the blits run on the stand-in's GPU thread.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Platform/Metal/MetalObjects.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/GfxDevice/GfxTextureTypes.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalShell.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Logging/LogSystem.h"
#include "bench/BenchMain.h"

namespace
{
    constexpr int kCopySize = 256;
    // The full chain from 256 down to 1. It has 87,381 texels, or 349,524 bytes in RGBA8.
    constexpr int kCopyLevels = 9;
    constexpr int kReadSize = 64;

    struct MetalBench
    {
        mtl::Device* device = nullptr;
        mtl::CommandQueue* queue = nullptr;
        GfxDeviceMetal* gfx = nullptr;

        MetalBench()
        {
            device = mtl::Device::Create();
            queue = device->newCommandQueue();
            // The callbacks capture nothing, but they can name a static local. It holds the latest
            // instance, so two MetalBench objects must not be alive at once.
            static MetalBench* s_Self = nullptr;
            s_Self = this;
            MetalShellServices s;
            s.initMainDisplayRendering = [] {};
            s.metalDevice = [] { return s_Self->device; };
            s.mainSurfaceCommandQueue = [] { return s_Self->queue; };
            s.physicalMemoryMB = [] { return 2048; };
            s.mainColorSurface = []() -> RenderSurfaceBase* { return nullptr; };
            s.mainDepthSurface = []() -> RenderSurfaceBase* { return nullptr; };
            s.present = [] {};
            s.nextDrawable = [](void*) -> mtl::Texture* { return nullptr; };
            SetMetalShellServices(&s);
            // The log hook is in place only while the device is being created and is removed
            // straight afterwards.
            SetLogOutputHook([](int, const char*, va_list) { return false; });
            gfx = static_cast<GfxDeviceMetal*>(CreateGfxDeviceMetal());
            SetLogOutputHook(nullptr);
        }
        ~MetalBench()
        {
            // The graphics device goes first, while the services, queue and device it was built on
            // still exist.
            if (gfx != nullptr)
                DeleteGfxDevice(gfx);
            SetMetalShellServices(nullptr);
            queue->release();
            device->release();
        }

        void Upload(uint32_t id, int size, int levels, std::vector<uint8_t>& bytes)
        {
            // Resizes the caller's vector, which also tells the caller how many bytes the levels
            // take.
            bytes.resize((size_t)CalculateMipChainSize(size, size, 4, levels));
            // Fills in a varying pattern that wraps at 256: byte 20 becomes 260 and is stored as
            // 4.
            for (size_t i = 0; i < bytes.size(); ++i)
                bytes[i] = (uint8_t)(i * 13);
            GfxTextureUpload u;
            u.data = bytes.data();
            u.size = bytes.size();
            u.width = u.height = size;
            u.graphicsFormat = GetGraphicsFormat(4, false);
            u.mipCount = levels;
            gfx->UploadTexture2D(TextureID(id), &u);
        }

        // The texture a read benchmark reads, and the bytes it reads into.
        bool StartRead(benchmark::State& state, uint32_t id, std::vector<uint8_t>& out)
        {
            if (gfx == nullptr)
            {
                // Reports the skip and returns false; the caller has to leave before its loop, as
                // gfx is null.
                state.SkipWithError("no Metal device");
                return false;
            }
            std::vector<uint8_t> bytes;
            Upload(id, kReadSize, 1, bytes);
            // Sized for the whole level, 64 * 64 * 4 = 16,384 bytes. Later pointers into it stay
            // valid as long as it is not resized.
            out.assign((size_t)kReadSize * kReadSize * 4, 0);
            return true;
        }

        void Submit()
        {
            // Waits for completion, so the blit itself falls inside the measured time. A new
            // command buffer is then opened, ready for the next pass to encode into.
            gfx->GetCommandState().CommitCommandBuffer(kMetalCommitWaitCompleted);
            gfx->GetCommandState().EnsureCommandBuffer();
        }
    };

    void BM_MetalCopyTexture(benchmark::State& state)
    {
        MetalBench bench;
        if (bench.gfx == nullptr)
        {
            state.SkipWithError("no Metal device");
            return;
        }
        std::vector<uint8_t> bytes;
        bench.Upload(1, kCopySize, kCopyLevels, bytes);
        // Source and destination get the same size, level count and format, so the copy can cover
        // all levels.
        bench.Upload(2, kCopySize, kCopyLevels, bytes);
        for (auto _ : state)
        {
            // Drained at the end of each pass; without it, autoreleased command buffers would pile
            // up over the run.
            mtl::AutoreleasePool pool;
            bench.gfx->CopyTexture(TextureID(1), TextureID(2));
            bench.Submit();
        }
        state.SetBytesProcessed(state.iterations() * (int64_t)bytes.size());
    }

    void BM_MemcpyLevels(benchmark::State& state)
    {
        // The second vector takes its size from the first, so the order of the two declarators
        // matters.
        std::vector<uint8_t> from((size_t)CalculateMipChainSize(kCopySize, kCopySize, 4, kCopyLevels), 7), to(from.size());
        for (auto _ : state)
        {
            std::memcpy(to.data(), from.data(), from.size());
            benchmark::DoNotOptimize(to.data());
            benchmark::ClobberMemory();
        }
        state.SetBytesProcessed(state.iterations() * (int64_t)from.size());
    }

    void BM_MetalAsyncReadback(benchmark::State& state)
    {
        MetalBench bench;
        std::vector<uint8_t> out;
        if (!bench.StartRead(state, 3, out))
            return;
        // One readback object serves all passes. It is deleted below, before bench destroys the
        // device that made it.
        GfxAsyncReadbackData* data = bench.gfx->CreateAsyncReadbackData();
        AsyncReadbackRequest r;
        r.kind = 1;
        r.resourceID = 3;
        // Taken after StartRead, because the assignment there allocates the memory.
        r.destination = out.data();
        r.graphicsFormat = GetGraphicsFormat(4, false);
        r.width = r.height = kReadSize;
        r.depth = 1;
        r.data = data;
        for (auto _ : state)
        {
            mtl::AutoreleasePool pool;
            bench.gfx->RequestAsyncReadback(&r, data);
            // There is no polling here: a single update has to finish the request, so each pass
            // covers one whole readback and the object is free for the next.
            bench.gfx->UpdateAsyncReadback(&r, true);
            benchmark::DoNotOptimize(out.data());
        }
        bench.gfx->DeleteAsyncReadbackData(data);
        state.SetBytesProcessed(state.iterations() * (int64_t)out.size());
    }

    void BM_StandInGetBytes(benchmark::State& state)
    {
        MetalBench bench;
        std::vector<uint8_t> out;
        if (!bench.StartRead(state, 4, out))
            return;
        // Looked up once, outside the loop, so that only getBytes is timed.
        mtl::Texture* texture = bench.gfx->GetTextureForID(TextureID(4));
        for (auto _ : state)
        {
            // A row is 64 * 4 = 256 bytes, and the region covers all of level 0.
            texture->getBytes(out.data(), kReadSize * 4, mtl::MakeRegion(0, 0, kReadSize, kReadSize), 0);
            benchmark::DoNotOptimize(out.data());
        }
        state.SetBytesProcessed(state.iterations() * (int64_t)out.size());
    }

    BENCHMARK(BM_MetalCopyTexture)->Unit(benchmark::kMicrosecond)->UseRealTime();
    BENCHMARK(BM_MemcpyLevels)->Unit(benchmark::kMicrosecond)->UseRealTime();
    BENCHMARK(BM_MetalAsyncReadback)->Unit(benchmark::kMicrosecond)->UseRealTime();
    BENCHMARK(BM_StandInGetBytes)->Unit(benchmark::kMicrosecond)->UseRealTime();
}

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& r) {
        // Each device transfer is paired with its own reference, so the two ratios are independent
        // of each other.
        r.PrintRatio("BM_MetalCopyTexture", "BM_MemcpyLevels", "(CopyTexture of 256 x 256 RGBA8, 9 levels, through the device and the stand-in's blit)");
        r.PrintRatio("BM_MetalAsyncReadback", "BM_StandInGetBytes", "(asynchronous readback of a 64 x 64 RGBA8 texture)");
    });
}
