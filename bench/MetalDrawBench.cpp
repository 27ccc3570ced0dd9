// The Metal device's draws over the stand-in: frames of 10,000 draws with
// one state change per draw (two depth states in turn), each applying its
// state through the pipeline and depth-stencil caches and encoding the
// draw, the stand-in counting its calls instead of recording them. The
// reference does the same pipeline and depth-stencil lookups per draw in a
// plain std::unordered_map loop. Prints the ratio in time per draw.

#include <benchmark/benchmark.h>

#include <cstring>
#include <unordered_map>

#include "Platform/Metal/MetalObjects.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GfxDoubleCache.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalBufferRecord.h"
#include "Runtime/GfxDevice/metal/MetalPipelineCache.h"
#include "Runtime/GfxDevice/metal/MetalShell.h"
#include "Runtime/GfxDevice/metal/MetalStateCaches.h"
#include "Runtime/GfxDevice/metal/VertexDeclarationMetal.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "bench/BenchMain.h"

namespace
{
    constexpr int kDraws = 10000;

    // One source holds both entry points; each program is created from it and picks its function
    // by name.
    const char* kSource = "struct VIn { float4 pos [[attribute(0)]]; };\n"
                          "vertex VOut vs_main(VIn in [[stage_in]]) { return VOut(); }\n"
                          "fragment half4 fs_main(VOut in [[stage_in]]) { return half4(1); }\n";

    // The service callbacks capture nothing and so read the device and queue from these globals.
    // Each Fixture overwrites them, so only one may exist at a time.
    mtl::Device* s_Device = nullptr;
    mtl::CommandQueue* s_Queue = nullptr;

    // Owns everything a frame needs. The constructor's order matters: the shell services must be
    // in place before the device is created, and targets, shaders and states are made through that
    // device or beside it before counting starts.
    struct Fixture
    {
        GfxDeviceMetal* device = nullptr;
        mtl::Texture* color = nullptr;
        mtl::Texture* depth = nullptr;
        RenderSurfaceMetal colorSurface, depthSurface;
        GpuProgramMetal* vertex = nullptr;
        GpuProgramMetal* fragment = nullptr;
        GpuProgramParameters parameters;
        VertexDeclaration* declaration = nullptr;
        // Bound as the only vertex stream. Its 4096 bytes are ample for the 36 that a draw of
        // three 12-byte vertices reads.
        MetalBufferRecord vertices;
        const DeviceDepthState* depthStates[2] = {};
        // Held by pointer because it has to be closed and replaced in the middle of the object's
        // life, at the end of each frame.
        mtl::AutoreleasePool* pool = nullptr;

        static mtl::Texture* Target(mtl::PixelFormat format)
        {
            mtl::TextureDescriptor d;
            d.width = 256;
            d.height = 256;
            d.pixelFormat = format;
            d.storageMode = mtl::StorageModePrivate;
            d.usage = mtl::TextureUsageRenderTarget;
            return s_Device->newTextureWithDescriptor(d);
        }

        static void Surface(RenderSurfaceMetal& s, mtl::Texture* texture, bool isColor)
        {
            // Clears the whole structure first, so that fields not set below are zero and not left
            // over.
            std::memset(static_cast<void*>(&s), 0, sizeof(s));
            s.width = 256;
            s.height = 256;
            s.samples = 1;
            s.mipCount = 1;
            s.dim = 2;
            s.colorSurface = isColor ? 1 : 0;
            s.texture = texture;
        }

        Fixture()
        {
            pool = new mtl::AutoreleasePool();
            s_Device = mtl::Device::Create();
            s_Queue = s_Device->newCommandQueue();
            MetalShellServices services;
            services.initMainDisplayRendering = [] {};
            services.metalDevice = [] { return s_Device; };
            services.mainSurfaceCommandQueue = [] { return s_Queue; };
            SetMetalShellServices(&services);
            device = static_cast<GfxDeviceMetal*>(CreateGfxDeviceMetal());
            color = Target(mtl::PixelFormatRGBA8Unorm);
            depth = Target(mtl::PixelFormatDepth32Float);
            Surface(colorSurface, color, true);
            Surface(depthSurface, depth, false);
            RenderTargetSetup setup;
            setup.colorCount = 1;
            setup.color[0] = &colorSurface;
            setup.depth = &depthSurface;
            device->SetRenderTargets(&setup);

            vertex = new GpuProgramMetal();
            vertex->CreateFromSource(1, kSource, std::strlen(kSource), "vs_main");
            // One input, channel 0, mapped to attribute 0, which is the attribute that the shader
            // source declares.
            vertex->inputChannelMask = 1;
            vertex->m_ChannelTable[0] = 0;
            fragment = new GpuProgramMetal();
            fragment->CreateFromSource(2, kSource, std::strlen(kSource), "fs_main");
            // The first slot stays empty; vertex and fragment programs sit at 1 and 2, and the
            // parameter sets follow the same positions.
            GpuProgram* programs[3] = {nullptr, vertex, fragment};
            const GpuProgramParameters* sets[3] = {nullptr, &parameters, &parameters};
            device->SetShadersThreadable(programs, sets, nullptr);

            VertexChannelsInfo layout;
            // Three 32-bit floats make 12 bytes, which must agree with the stride that Frame
            // passes.
            layout.channels[0] = ChannelInfo{0, 0, kVertexFormatFloat32, 3};
            declaration = device->CreateVertexDeclaration(&layout);
            vertices.buffer = s_Device->newBufferWithLength(4096, 0);
            for (int i = 0; i < 2; ++i)
            {
                GfxDepthState d;
                // Gives the values 2 and 4, so the two descriptions differ and yield separate
                // states.
                d.depthFunc = uint8_t(2 + 2 * i);
                depthStates[i] = device->CreateDepthState(&d);
            }
            // Comes last, so that setup is recorded in the normal way and only the frames run in
            // counting mode.
            mtl::recording::SetCountOnly(true);
        }

        ~Fixture()
        {
            mtl::recording::SetCountOnly(false);
            GpuProgram* none[3] = {};
            // Unbinds the programs first, so the device no longer refers to them when they are
            // deleted.
            device->SetShadersThreadable(none, nullptr, nullptr);
            delete vertex;
            delete fragment;
            DeleteGfxDevice(device);
            vertices.buffer->release();
            color->release();
            depth->release();
            s_Queue->release();
            delete pool;
            // Waits for outstanding work after the pool has let go of its command buffers, and
            // before the device that the work runs on is released.
            mtl::timeline::WaitUntilIdle();
            s_Device->release();
            SetMetalShellServices(nullptr);
        }

        void Frame()
        {
            GfxVertexStream stream;
            // The device interface takes buffers as opaque GfxBuffer pointers; here the Metal
            // record itself is passed under that type.
            stream.buffer = reinterpret_cast<GfxBuffer*>(&vertices);
            stream.stride = 12;
            GfxDrawRange range;
            range.vertexCount = 3;
            for (int i = 0; i < kDraws; ++i)
            {
                // Alternates the two states, so no draw repeats the one before it. As the draw
                // count is even, a frame ends on state 1 and the next begins with state 0, which
                // keeps the change at the frame border too.
                device->SetDepthState(depthStates[i & 1]);
                device->DrawBuffers(nullptr, 0, &stream, 1, &range, 1, declaration);
            }
            device->Flush();
            // Command buffers and encoders come autoreleased.
            delete pool;
            // The next frame needs an open pool for its own autoreleased objects; the last one is
            // closed by the destructor.
            pool = new mtl::AutoreleasePool();
        }
    };

    void BM_MetalDeviceDraws(benchmark::State& state)
    {
        Fixture fixture;
        fixture.Frame(); // the pipeline and both depth-stencil states exist now
        for (auto _ : state)
            fixture.Frame();
        state.SetItemsProcessed(state.iterations() * kDraws);
    }

    // A templated call operator lets one functor type serve both key types, passing each to the
    // engine's generic hash for that type.
    struct KeyHash
    {
        template<class K>
        size_t operator()(const K& key) const { return GfxGenericHash<K>()(key); }
    };
    struct KeyEqual
    {
        template<class K>
        bool operator()(const K& a, const K& b) const { return GfxGenericEqual<K>()(a, b); }
    };

    void BM_UnorderedMapDrawLookups(benchmark::State& state)
    {
        std::unordered_map<metal::PipeKey, int*, KeyHash, KeyEqual> pipelines;
        std::unordered_map<MetalDepthStencilKey, int*, KeyHash, KeyEqual> depthStencils;
        int values[3] = {};
        metal::PipeKey pipe;
        // Gives every byte of the key a defined value, padding included, before it is hashed and
        // compared.
        std::memset(&pipe, 0, sizeof(pipe));
        pipe.fragmentRemapKey = kMetalNoRemap;
        pipelines.emplace(pipe, &values[0]);
        MetalDepthStencilKey keys[2];
        for (int i = 0; i < 2; ++i)
        {
            std::memset(&keys[i], 0, sizeof(keys[i]));
            // The address serves only as an identity that tells the two keys apart; it is not a
            // real depth state and is not dereferenced here.
            keys[i].depth = reinterpret_cast<const DeviceDepthState*>(&values[1 + i]);
            keys[i].flags[0] = 1;
            depthStencils.emplace(keys[i], &values[1 + i]);
        }
        for (auto _ : state)
        {
            for (int i = 0; i < kDraws; ++i)
            {
                // Reads through the iterator without comparing it to end, which holds because each
                // key looked up was inserted above.
                benchmark::DoNotOptimize(pipelines.find(pipe)->second);
                benchmark::DoNotOptimize(depthStencils.find(keys[i & 1])->second);
            }
        }
        state.SetItemsProcessed(state.iterations() * kDraws);
    }

    BENCHMARK(BM_MetalDeviceDraws)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_UnorderedMapDrawLookups)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& r) {
        const double ours = r.Seconds("BM_MetalDeviceDraws"), reference = r.Seconds("BM_UnorderedMapDrawLookups");
        // A time of 1 ms for a frame prints as 100 ns per draw. If either time is not positive,
        // the line is left out.
        if (ours > 0 && reference > 0)
            std::printf("per draw: %.1f ns through the device, %.1f ns of bare lookups\n", ours / kDraws * 1e9, reference / kDraws * 1e9);
        r.PrintRatio("BM_MetalDeviceDraws", "BM_UnorderedMapDrawLookups", "(10,000 draws per frame, one state change per draw)");
    });
}
