// The launch-image reader against libpng's own simplified reader on the same
// 1024 x 768 file: the difference is what the reader's transforms and checks
// cost over the library's. Prints the ratio of the two after the runs.
#include <benchmark/benchmark.h>

#include <png.h>

#include <string>
#include <vector>

#include "bench/BenchMain.h"
#include "Platform/AppShell/PngImage.h"

namespace
{
    // Encodes the test picture on the first call and hands out the same bytes after that, so both
    // benchmarks decode one identical file and neither times the encoder.
    const std::vector<uint8_t>& File()
    {
        static const std::vector<uint8_t> s_File = [] {
            appshell::Image image;
            image.width = 1024;
            image.height = 768;
            image.rgba.resize((size_t)1024 * 768 * 4);
            uint32_t state = 7;
            for (size_t i = 0; i < image.rgba.size(); i += 4)
            {
                // Unsigned arithmetic wraps by definition, and the fixed seed gives the same noise
                // on each run. Bits 16 to 19 are used because the lowest bits of such a generator
                // repeat after very few steps.
                state = state * 1103515245u + 12345u;
                const size_t pixel = i / 4;
                // Both gradients just fit a byte: column 1023 / 4 = 255 and row 767 / 3 = 255.
                image.rgba[i + 0] = (uint8_t)(pixel % 1024 / 4);
                image.rgba[i + 1] = (uint8_t)(pixel / 1024 / 3);
                image.rgba[i + 2] = (uint8_t)((state >> 16) & 0x0F);
                image.rgba[i + 3] = 0xFF;
            }
            std::vector<uint8_t> bytes;
            appshell::EncodePngImage(image, bytes);
            return bytes;
        }();
        return s_File;
    }
}

static void BM_LaunchImageReader(benchmark::State& state)
{
    const std::vector<uint8_t>& file = File();
    appshell::Image image;
    std::string error;
    for (auto _ : state)
    {
        if (!appshell::DecodePngImage(file.data(), file.size(), image, error))
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(image.rgba.data());
    }
    // Counts decoded RGBA bytes, 3,145,728 per iteration, not the compressed size, so the two
    // throughputs compare directly.
    state.SetBytesProcessed((int64_t)state.iterations() * 1024 * 768 * 4);
}
BENCHMARK(BM_LaunchImageReader)->Unit(benchmark::kMillisecond);

static void BM_LibpngSimplifiedReader(benchmark::State& state)
{
    const std::vector<uint8_t>& file = File();
    std::vector<uint8_t> pixels;
    for (auto _ : state)
    {
        // libpng wants a zeroed struct with its version set before a read begins, so each
        // iteration starts a new one.
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&image, file.data(), file.size()))
        {
            state.SkipWithError(image.message);
            break;
        }
        // The format must be chosen between begin and finish: PNG_IMAGE_SIZE derives the buffer
        // size from it, here four bytes per pixel.
        image.format = PNG_FORMAT_RGBA;
        pixels.resize(PNG_IMAGE_SIZE(image));
        if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
            state.SkipWithError(image.message);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetBytesProcessed((int64_t)state.iterations() * 1024 * 768 * 4);
}
BENCHMARK(BM_LibpngSimplifiedReader)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [](const RatioReporter& r) { r.PrintRatio("BM_LaunchImageReader", "BM_LibpngSimplifiedReader"); });
}
