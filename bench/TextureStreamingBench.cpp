// The mip streaming's calculation job over 2,000 streamed textures and
// 5,000 renderers (four texture uses each) seen from one camera, against a
// plain loop over the same renderer records computing only the distance to
// each bounding box, in microseconds per frame.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Runtime/Graphics/TextureStreamingManager.h"
#include "bench/BenchMain.h"

namespace
{
    constexpr int32_t kTextures = 2000;
    constexpr int32_t kRenderers = 5000;
    constexpr int32_t kUses = 4;

    // A made-up scene for the job. The data and the results are reference counted, so they are
    // created with new and given back with Release, not deleted.
    struct Fixture
    {
        TextureStreamingData* data = new TextureStreamingData();
        TextureStreamingResults* results = new TextureStreamingResults();
        TextureStreamingJobInput input;

        Fixture()
        {
            data->textures.resize(kTextures);
            for (int32_t t = 0; t < kTextures; ++t)
            {
                StreamingTextureRecord& r = data->textures[(size_t)t];
                // Sides cycle through 64, 128, 256, 512 and 1,024 texels. The priorities below run
                // from -3 to 3 in a cycle of seven, so sizes and priorities mix.
                const int32_t size = 64 << (t % 5);
                r.texelCount = (float)size * (float)size;
                r.priority = (int8_t)(t % 7 - 3);
                // The memory shrinks with each level. The product is formed first and divided
                // last: side 64 at level 0 gives 65,536 / 3 = 21,845, plus 64. Putting 4 / 3 in
                // brackets would make it 1 in integer arithmetic.
                for (int32_t k = 0; k < kStreamingLevelCount; ++k)
                    r.memory[k] = (size >> k) * (size >> k) * 4 * 4 / 3 + 64;
                // Textures start at level 2, the same value that is set as the largest level in
                // the results and the input below.
                r.requestedLevel = r.loadedLevel = 2;
            }
            data->liveCount = kTextures;
            data->RefreshValid();
            data->renderers.resize(kRenderers);
            for (int32_t i = 0; i < kRenderers; ++i)
            {
                StreamingRendererRecord& r = data->renderers[(size_t)i];
                // A grid of 100 columns and 50 rows, 3 units apart, reaching from 0 to 297 in x
                // and to 147 in z. The camera at x 150 and z 20 stands among the columns, so near
                // and far boxes both occur.
                r.bounds = AABB(Vector3f((float)(i % 100) * 3.0f, 0.0f, (float)(i / 100) * 3.0f), Vector3f(1, 1, 1));
                // Must be read before the entries are added: renderer i owns the four entries from
                // 4 * i on. The count shares its field with the valid flag.
                r.firstEntry = (int32_t)data->entries.size();
                r.countAndFlags = kUses | StreamingRendererRecord::kValid;
                // Renderer 0 uses textures 0, 131, 262 and 393. The remainder wraps for later
                // ones: renderer 300 starts at 2,100, which becomes texture 100.
                for (int32_t u = 0; u < kUses; ++u)
                    data->entries.push_back(StreamingTextureEntry{(i * 7 + u * 131) % kTextures, 1.0f + (float)u});
            }
            results->largestLevel = 2;
            results->renderersPerFrame = kRenderers;
            // The results must have room for the same numbers of textures and renderers as the
            // data.
            results->Resize(kTextures, kRenderers);
            results->actions.resize(1024);
            StreamingViewPoint camera;
            camera.position = Vector3f(150.0f, 2.0f, 20.0f);
            camera.pixelHeight = 1080;
            input.viewPoints.push_back(camera);
            input.budget = 64ull << 20;
            input.largestLevel = 2;
            input.results = results;
        }
        ~Fixture()
        {
            data->Release();
            results->Release();
        }
    };

    void BM_StreamingCalculationJob(benchmark::State& state)
    {
        Fixture f;
        for (auto _ : state)
        {
            // A reference is taken for each call and the pointer set anew, in addition to the
            // fixture's own reference, which is given back in the destructor.
            f.data->AddRef();
            f.input.data = f.data;
            CalculateTextureStreamingLevels(f.input);
            benchmark::DoNotOptimize(f.results->actionCount);
        }
    }

    void BM_PlainDistanceLoop(benchmark::State& state)
    {
        Fixture f;
        std::vector<float> distances(kTextures);
        const Vector3f p = f.input.viewPoints[0].position;
        for (auto _ : state)
        {
            for (const StreamingRendererRecord& r : f.data->renderers)
            {
                // Sums the squared distance from the camera to the box, with no square root. An
                // axis on which the camera lies within the box adds nothing. For renderer 0 the
                // gaps are 149, 1 and 19, which gives 22,201 + 1 + 361 = 22,563.
                float d = 0.0f;
                const float pc[3] = {p.x, p.y, p.z}, c[3] = {r.bounds.m_Center.x, r.bounds.m_Center.y, r.bounds.m_Center.z},
                            e[3] = {r.bounds.m_Extent.x, r.bounds.m_Extent.y, r.bounds.m_Extent.z};
                for (int i = 0; i < 3; ++i)
                {
                    const float over = std::fabs(pc[i] - c[i]) - e[i];
                    if (over > 0.0f)
                        d += over * over;
                }
                // Writes the distance for each texture the renderer uses. Where renderers share a
                // texture the last one wins, as the loop keeps no minimum.
                for (uint32_t u = 0; u < r.Count(); ++u)
                    distances[(size_t)f.data->entries[(size_t)r.firstEntry + u].textureIndex] = d;
            }
            benchmark::DoNotOptimize(distances.data());
            // Makes the compiler treat the stored distances as read, so the writes cannot be
            // dropped.
            benchmark::ClobberMemory();
        }
    }

    BENCHMARK(BM_StreamingCalculationJob)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_PlainDistanceLoop)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& r) {
        r.PrintRatio("BM_StreamingCalculationJob", "BM_PlainDistanceLoop", "(2,000 textures, 5,000 renderers, us per frame)");
    });
}
