// What the realtime GI computes every update to find out whether its inputs
// changed, and how it grows the rendered albedo across chart borders:
// - the environment hash, the collection of 100 realtime lights and each
//   light's settings hash, against SpookyHash of as many bytes in one call;
// - one dilation pass over a 256 x 256 albedo image with half its texels
//   empty, against a plain 3 x 3 box filter over the same image.
// Each reports the time per item (light or texel); the ratios are the GI
// work over its plain reference.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Light/Light.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GI/Enlighten/GIHashes.h"
#include "Runtime/GI/Enlighten/MetaPass.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/SpookyHash.h"
#include "bench/BenchMain.h"

namespace
{
constexpr int kLights = 100;
constexpr int kImageSize = 256;
// The bytes one light's hash reads: its type, its rounded 4 x 4 matrix and
// the settings that follow it.
constexpr size_t kBytesPerLight = 4 + 64 + 4 + 4 + 16 + 4 + 4 + 4 + 2 + 16;
// The trilight's three linear colours, the mode and the closing constant.
constexpr size_t kEnvironmentBytes = 48 + 8;

struct LightScene
{
    Object* previous = nullptr;
    RenderSettings* settings = nullptr;
    std::vector<GameObject*> objects;

    LightScene()
    {
        previous = GetManagerFromSlotOrNull(kRenderSettingsSlot);
        settings = CreateObjectOfType<RenderSettings>(kMemManager);
        SetManagerInSlot(kRenderSettingsSlot, settings);
        settings->m_AmbientMode = 1;
        settings->m_AmbientSkyColor = ColorRGBAf(0.4f, 0.5f, 0.9f, 1.0f);
        settings->m_AmbientEquatorColor = ColorRGBAf(0.3f, 0.3f, 0.3f, 1.0f);
        settings->m_AmbientGroundColor = ColorRGBAf(0.2f, 0.15f, 0.1f, 1.0f);
        for (int i = 0; i < kLights; ++i)
        {
            GameObject* go = CreateGameObjectWithComponents("Bench Light", "Transform", "Light", nullptr);
            go->QueryTransform()->SetPosition(Vector3f(float(i % 10), 2.0f, float(i / 10)));
            Light* light = go->QueryComponent<Light>();
            light->SetType(i % 3 == 0 ? kLightSpot : kLightPoint);
            light->SetColor(ColorRGBAf(1.0f, 0.9f, 0.8f, 1.0f));
            light->OnTransformChanged();
            objects.push_back(go);
        }
    }
    ~LightScene()
    {
        for (GameObject* go : objects)
            DestroyObjectHighLevel(go, true);
        SetManagerInSlot(kRenderSettingsSlot, previous);
        DestroySingleObject(settings);
    }
};

LightScene& GetLightScene()
{
    static LightScene* s_Scene = new LightScene();
    return *s_Scene;
}

void SetPerItem(benchmark::State& state, double items)
{
    state.counters["per_item"] = benchmark::Counter(items, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_EnvironmentHashAndLightCollectionOf100Lights(benchmark::State& state)
{
    GetLightScene();
    dynamic_array<Light*> lights(kMemTempAlloc);
    lights.reserve(kLights);
    for (auto _ : state)
    {
        Hash128 h = ComputeEnvironmentHash();
        lights.resize_uninitialized(0);
        CollectRealtimeGILights(lights);
        for (Light* light : lights)
        {
            const Hash128 lightHash = ComputeLightHash(light->GetLightData());
            h.hashData.u64[0] ^= lightHash.hashData.u64[0];
        }
        benchmark::DoNotOptimize(h);
    }
    if (lights.size() != size_t(kLights))
        state.SkipWithError("the lights were not collected");
    SetPerItem(state, kLights);
}

void BM_SpookyHashOfTheSameBytesInOneCall(benchmark::State& state)
{
    std::vector<uint8_t> bytes(kEnvironmentBytes + kLights * kBytesPerLight, 0x5a);
    for (auto _ : state)
    {
        uint64_t a = 0, b = 0;
        SpookyHash::Hash128(bytes.data(), bytes.size(), &a, &b);
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
    }
    SetPerItem(state, kLights);
}

// Charts of 16 x 16 texels, every other one empty, so that half the texels
// are dilated.
std::vector<uint8_t> MakeAlbedoImage()
{
    std::vector<uint8_t> image(size_t(kImageSize) * kImageSize * 4, 0);
    for (int y = 0; y < kImageSize; ++y)
        for (int x = 0; x < kImageSize; ++x)
            if (((x / 16) + (y / 16)) % 2 == 0)
            {
                uint8_t* texel = &image[(size_t(y) * kImageSize + size_t(x)) * 4];
                texel[0] = uint8_t(x);
                texel[1] = uint8_t(y);
                texel[2] = uint8_t(x ^ y);
                texel[3] = 255;
            }
    return image;
}

void BM_DilationOf256x256Albedo(benchmark::State& state)
{
    const std::vector<uint8_t> source = MakeAlbedoImage();
    std::vector<uint8_t> destination(source.size(), 0);
    for (auto _ : state)
    {
        DilateRGBA8(source.data(), destination.data(), kImageSize, kImageSize, nullptr);
        benchmark::DoNotOptimize(destination.data());
    }
    SetPerItem(state, double(kImageSize) * kImageSize);
}

void BM_PlainBoxFilterOf256x256Image(benchmark::State& state)
{
    const std::vector<uint8_t> source = MakeAlbedoImage();
    std::vector<uint8_t> destination(source.size(), 0);
    for (auto _ : state)
    {
        for (int y = 0; y < kImageSize; ++y)
            for (int x = 0; x < kImageSize; ++x)
            {
                uint32_t sum[4] = {0, 0, 0, 0};
                uint32_t count = 0;
                for (int ny = std::max(0, y - 1); ny <= std::min(kImageSize - 1, y + 1); ++ny)
                    for (int nx = std::max(0, x - 1); nx <= std::min(kImageSize - 1, x + 1); ++nx)
                    {
                        const uint8_t* texel = &source[(size_t(ny) * kImageSize + size_t(nx)) * 4];
                        for (int c = 0; c < 4; ++c)
                            sum[c] += texel[c];
                        ++count;
                    }
                uint8_t* out = &destination[(size_t(y) * kImageSize + size_t(x)) * 4];
                for (int c = 0; c < 4; ++c)
                    out[c] = uint8_t(sum[c] / count);
            }
        benchmark::DoNotOptimize(destination.data());
    }
    SetPerItem(state, double(kImageSize) * kImageSize);
}

BENCHMARK(BM_EnvironmentHashAndLightCollectionOf100Lights)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpookyHashOfTheSameBytesInOneCall)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DilationOf256x256Albedo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainBoxFilterOf256x256Image)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        reporter.PrintRatio("BM_EnvironmentHashAndLightCollectionOf100Lights", "BM_SpookyHashOfTheSameBytesInOneCall",
                            "(the environment hash and 100 collected light hashes, against SpookyHash of as many bytes in one call)");
        reporter.PrintRatio("BM_DilationOf256x256Albedo", "BM_PlainBoxFilterOf256x256Image",
                            "(one dilation pass over a 256 x 256 albedo image, against a plain 3 x 3 box filter)");
    });
}
