// On one context (EGL surfaceless, Mesa's software rasteriser): 64 textures
// of 256 x 256 RGBA8 uploaded per frame through the OpenGL ES device against
// the same glTexImage2D calls made directly (MB/s); and 10,000 vertices
// skinned by 30 bones per frame through transform feedback against a plain
// CPU skinning loop over the same data (time per frame).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GfxTextureTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ResourceIDMap.h"
#include "Runtime/GfxDevice/opengles/DeviceTexturesGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/SkinningGLES.h"
#include "Runtime/GfxDevice/opengles/TextureRecordsGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesTestContext.h"
#include "Runtime/Graphics/GLESFormatServices.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Logging/LogSystem.h"
#include "bench/BenchRatio.h"

namespace
{
    // Times two pairs of equal work: texture uploads through the device against direct
    // glTexImage2D calls, and transform feedback skinning against a CPU loop. Get() builds one
    // Setup on first use with the device, the pixels, the vertices and the bones, and the
    // benchmarks share it. The GL benchmarks end each frame with glFinish, so the time covers
    // finished work and not just queued calls. The raw uploads bind past the device's state cache
    // and must reset it, since other benchmarks use the same call layer.
    constexpr int kTextures = 64, kSize = 256, kVertices = 10000, kBones = 30;

    // 28 bytes with no padding: position at 0, indices at 12, weights at 20.
    // BM_TransformFeedbackSkinning writes these offsets out by hand, so a changed field has to be
    // changed there too. The bone indices are floats, and the CPU loop casts them back.
    struct Vertex
    {
        float position[3];
        float indices[2];
        float weights[2];
    };

    struct Setup
    {
        GlesTestContext context;
        GraphicsCaps caps;
        GfxDeviceGLES* device = nullptr;
        std::vector<unsigned char> pixels = std::vector<unsigned char>((size_t)kSize * kSize * 4, 77);
        std::vector<TextureID> ids;
        GLuint raw[kTextures] = {};
        std::vector<Vertex> vertices;
        std::vector<float> bones;
        uint32_t source = 0, destination = 0, color = 0;
        RenderSurfaceGLES surface;
        TextureRecordGLES colorRecord;
        bool ok = false;

        Setup()
        {
            if (!context.Ok())
            {
                std::fprintf(stderr, "%s\n", context.Error().c_str());
                return;
            }
            InstallGLESFormatServices();
            InitGraphicsFormatTable();
            SetLogOutputHook([](int, const char*, va_list) { return false; });
            // The order matters: the device is made first, then its call layer is filled, and
            // InitOnPreparedLayer builds on that layer.
            device = NewGfxDevice<GfxDeviceGLES>(kGfxRendererOpenGLES3x);
            InitCallLayerGLES(device->GetCallLayer(), caps, 4);
            device->InitOnPreparedLayer(4);
            SetLogOutputHook(nullptr);
            for (int i = 0; i < kTextures; ++i)
                ids.push_back(device->AllocateTextureID());
            CallLayerGLES& layer = device->GetCallLayer();
            layer.api.glGenTextures(kTextures, raw);

            // Both indices stay within 0 to 29, inside the bone array: vertex 31 uses bones 1 and
            // 217 % 30 = 7. At multiples of 5 the two are the same bone, as for vertex 5, where 35
            // % 30 = 5. The weights add up to 1.
            for (int v = 0; v < kVertices; ++v)
                vertices.push_back({{std::sin((float)v), std::cos((float)v * 0.5f), (float)(v % 17) * 0.1f},
                                    {(float)(v % kBones), (float)((v * 7) % kBones)},
                                    {0.7f, 0.3f}});
            for (int b = 0; b < kBones; ++b)
            {
                const float c = std::cos(0.1f * (float)b), s = std::sin(0.1f * (float)b);
                // Column-major: bone b turns by 0.1 * b radians about z and moves 0.01 * b along
                // x, the offset sitting in elements 12 to 14. Bone 0 is the identity; bone 10
                // turns by 1 radian and moves by 0.1.
                const float m[16] = {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0.01f * (float)b, 0, 0, 1};
                bones.insert(bones.end(), m, m + 16);
            }
            source = layer.CreateGLBuffer(kGLBufferArray, (int64_t)(vertices.size() * sizeof(Vertex)), vertices.data(), GL_STATIC_DRAW);
            // 12 bytes per vertex hold three floats, the skinned position, which makes 120,000
            // bytes. Null data reserves the storage without filling it.
            destination = layer.CreateGLBuffer(kGLBufferCopyWrite, (int64_t)kVertices * 12, nullptr, GL_STREAM_COPY);
            colorRecord.name = CreateTexture(layer, GL_TEXTURE_2D, 8, 1, 1, 1, 1, 1);
            GetResourceIDMap().UpdateResource(0xFFFF0, &colorRecord);
            surface.textureID = 0xFFFF0;
            surface.width = surface.height = 1;
            surface.graphicsFormat = 8;
            ok = true;
        }
    };

    Setup& Get()
    {
        static Setup s;
        return s;
    }

    void BM_DeviceTextureUploads(benchmark::State& state)
    {
        Setup& s = Get();
        if (!s.ok)
        {
            state.SkipWithError("no GL context");
            return;
        }
        GfxTextureUpload upload;
        upload.data = s.pixels.data();
        upload.size = s.pixels.size();
        upload.width = upload.height = kSize;
        upload.graphicsFormat = 8;
        for (auto _ : state)
        {
            for (TextureID id : s.ids)
                s.device->UploadTexture2D(id, &upload);
            s.device->GetCallLayer().api.glFinish();
        }
        state.SetBytesProcessed(state.iterations() * (int64_t)kTextures * (int64_t)s.pixels.size());
    }

    void BM_RawTextureUploads(benchmark::State& state)
    {
        Setup& s = Get();
        if (!s.ok)
        {
            state.SkipWithError("no GL context");
            return;
        }
        GlesApi& api = s.device->GetCallLayer().api;
        for (auto _ : state)
        {
            for (GLuint name : s.raw)
            {
                api.glBindTexture(GL_TEXTURE_2D, name);
                // Gives level 0 new storage each time. Rows are 1,024 bytes, a multiple of every
                // unpack alignment GL allows (1, 2, 4, 8), so the pixels need no padding.
                api.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, s.pixels.data());
            }
            api.glFinish();
        }
        // Leave GL as the cache believes it to be.
        s.device->GetCallLayer().ResetGLStateCache(nullptr);
        state.SetBytesProcessed(state.iterations() * (int64_t)kTextures * (int64_t)s.pixels.size());
    }

    void BM_TransformFeedbackSkinning(benchmark::State& state)
    {
        Setup& s = Get();
        if (!s.ok)
        {
            state.SkipWithError("no GL context");
            return;
        }
        CallLayerGLES& layer = s.device->GetCallLayer();
        // Draws need a complete framebuffer even with rasterisation off.
        layer.BindFramebuffer(0, s.device->GetFramebufferCache()->GetFramebuffer(FramebufferCacheGLES::MakeAttachmentSet(&s.surface, nullptr)));
        SkinningSourceGLES layout;
        // Must match Vertex: a stride of 28, byte offsets 0, 12 and 20, and 3, 2 and 2 floats for
        // position, indices and weights.
        layout.streams[0] = {s.source, (int)sizeof(Vertex)};
        layout.streamCount = 1;
        layout.channels[0] = {0, 0, 0, 3};
        layout.channels[5] = {0, 12, 0, 2};
        layout.channels[6] = {0, 20, 0, 2};
        TransformFeedbackSkinPoseBuffer pose;
        for (auto _ : state)
        {
            UpdateSkinPose(layer, pose, s.bones.data(), kBones);
            QueueSkinning(layer, layout, pose, s.destination, kVertices, 2, kSkinOutputPosition, true);
            layer.api.glFinish();
        }
        // Checked once after the loop, outside the timing. SkipWithError does not leave the
        // function, so the pose is still destroyed.
        if (!CheckGLErrors(layer, "skinning", __FILE__, __LINE__))
            state.SkipWithError("GL error while skinning");
        DestroySkinPose(layer, pose);
    }

    void BM_CpuSkinning(benchmark::State& state)
    {
        Setup& s = Get();
        std::vector<float> out((size_t)kVertices * 3);
        for (auto _ : state)
        {
            for (int v = 0; v < kVertices; ++v)
            {
                const Vertex& x = s.vertices[(size_t)v];
                const float total = x.weights[0] + x.weights[1];
                for (int r = 0; r < 3; ++r)
                {
                    float sum = 0;
                    for (int b = 0; b < 2; ++b)
                    {
                        const float* m = &s.bones[(size_t)x.indices[b] * 16];
                        // Blends the two bones' results for component r: elements r, 4 + r and 8 +
                        // r are the matrix row, and 12 + r adds the offset, taking the position's
                        // w as 1. Vertex 0 is (0, 1, 0) with bone 0 twice, so it comes out
                        // unchanged.
                        sum += x.weights[b] / total *
                               (m[r] * x.position[0] + m[4 + r] * x.position[1] + m[8 + r] * x.position[2] + m[12 + r]);
                    }
                    out[(size_t)v * 3 + (size_t)r] = sum;
                }
            }
            benchmark::DoNotOptimize(out.data());
        }
    }

    // Real time, because waiting in glFinish or work on a driver thread would not show in this
    // thread's CPU time.
    BENCHMARK(BM_DeviceTextureUploads)->Unit(benchmark::kMillisecond)->UseRealTime();
    BENCHMARK(BM_RawTextureUploads)->Unit(benchmark::kMillisecond)->UseRealTime();
    BENCHMARK(BM_TransformFeedbackSkinning)->Unit(benchmark::kMicrosecond)->UseRealTime();
    BENCHMARK(BM_CpuSkinning)->Unit(benchmark::kMicrosecond)->UseRealTime();
}

int main(int argc, char** argv)
{
    InitializeMemory();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("BM_DeviceTextureUploads", "BM_RawTextureUploads", "(64 textures of 256 x 256 RGBA8 per frame)");
    reporter.PrintRatio("BM_TransformFeedbackSkinning", "BM_CpuSkinning", "(10,000 vertices, 30 bones, two per vertex)");
    benchmark::Shutdown();
    return 0;
}
