// Image decoding in MB/s of decoded pixels against the libraries' own use:
// LoadImage of a 512 x 512 PNG against libpng reading the same bytes into a
// plain buffer, of a 512 x 512 JPEG against libjpeg-turbo's own decode, the
// ASTC path against a bare astcenc_decompress_image of the same blocks, and
// the 1024 x 1024 ETC2 decoder against copying the same bytes (its floor).

#include <benchmark/benchmark.h>

#include <astcenc.h>

#include <cstring>
#include <vector>

#include "Modules/ImageConversion/ImageConversion.h"
#include "Modules/ImageConversion/Tests/ImageTestFiles.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureDecompression.h"
#include "bench/BenchMain.h"

namespace
{
    using namespace ImageTestFiles;
    constexpr int kImageSide = 512;
    // 512 * 512 = 262,144 pixels. At four bytes each, an iteration counts as 1,048,576 decoded
    // bytes.
    constexpr int64_t kImagePixels = (int64_t)kImageSide * kImageSide;

    // A device for timing: recording is switched off in the constructor, so calls made in the loop
    // are not meant to be logged. Texture IDs come from a counter raised before use, so the first
    // is 1 and each later one differs from those before it.
    class QuietDevice : public RecordingGfxDevice
    {
    public:
        QuietDevice() { recording = false; }
        TextureID AllocateTextureID() override { return TextureID(++m_Next); }

    private:
        uint32_t m_Next = 0;
    };

    // The file is encoded once, on the first call, and the same bytes then serve both the engine's
    // loader and libpng.
    const std::vector<uint8_t>& Png()
    {
        static const std::vector<uint8_t> bytes = [] {
            PngSpec spec;
            spec.width = spec.height = kImageSide;
            spec.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
            const std::vector<uint8_t> pixels = Gradient(kImageSide, kImageSide, 4);
            for (int y = 0; y < kImageSide; ++y)
                spec.rows.emplace_back(pixels.begin() + (size_t)y * kImageSide * 4, pixels.begin() + (size_t)(y + 1) * kImageSide * 4);
            return MakePng(spec);
        }();
        return bytes;
    }

    const std::vector<uint8_t>& Jpeg()
    {
        static const std::vector<uint8_t> bytes = MakeJpeg(kImageSide, kImageSide, 3, Gradient(kImageSide, kImageSide, 3), false);
        return bytes;
    }

    // Shared by the PNG and JPEG runs. The device has to be installed before the texture is
    // created and put back after it is destroyed, so that the texture lives its whole life on the
    // same device.
    void LoadInto(benchmark::State& state, const std::vector<uint8_t>& bytes)
    {
        // Static, so that it outlasts the call and its ID counter runs on from the PNG run to the
        // JPEG run.
        static QuietDevice device;
        GfxDevice* previous = SetGfxDevice(&device);
        Texture2D* texture = CreateObjectOfType<Texture2D>(kMemTexture);
        texture->InitTexture(kImageSide, kImageSide, 5, 0, 1, 1);
        for (auto _ : state)
        {
            // Each iteration loads into the same texture, so creating the object is not timed.
            LoadImage(*texture, bytes.data(), bytes.size(), 0, false);
            benchmark::ClobberMemory();
        }
        DestroySingleObject(texture);
        SetGfxDevice(previous);
        // Counts four bytes per pixel for either file type, which keeps the rates comparable with
        // those of the reference decoders below.
        state.SetBytesProcessed(state.iterations() * kImagePixels * 4);
    }

    // The encoded file is an argument, so it is built before LoadInto starts its timing loop.
    void BM_LoadImagePng(benchmark::State& state) { LoadInto(state, Png()); }
    void BM_LoadImageJpeg(benchmark::State& state) { LoadInto(state, Jpeg()); }

    void BM_LibpngRead(benchmark::State& state)
    {
        std::vector<uint8_t> pixels((size_t)kImagePixels * 4);
        for (auto _ : state)
        {
            // libpng's simplified reader needs a zeroed struct with the version set before the
            // first call. Reading the header fills in the file's own format; setting format after
            // that asks for RGBA output instead.
            png_image image{};
            image.version = PNG_IMAGE_VERSION;
            png_image_begin_read_from_memory(&image, Png().data(), Png().size());
            image.format = PNG_FORMAT_RGBA;
            // A row stride of 0 means tightly packed rows, which matches the size of the buffer.
            // No background or colour map is needed, because the output keeps its alpha and is not
            // palette-based.
            png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
            benchmark::DoNotOptimize(pixels.data());
        }
        state.SetBytesProcessed(state.iterations() * kImagePixels * 4);
    }

    void BM_LibjpegDecode(benchmark::State& state)
    {
        for (auto _ : state)
        {
            // The decoder returns a new vector each time, so its allocation is part of the timing.
            std::vector<uint8_t> pixels = ReferenceJpegDecode(Jpeg(), JCS_RGB, 3);
            benchmark::DoNotOptimize(pixels.data());
        }
        // The decode yields three bytes per pixel but is counted as four, as in LoadInto, so that
        // both rates stand for the same number of pixels.
        state.SetBytesProcessed(state.iterations() * kImagePixels * 4);
    }

    // 512 x 512 of 4 x 4 ASTC blocks: constant-colour blocks alternating
    // with garbage the decoder turns into its error colour.
    const std::vector<uint8_t>& AstcBlocks()
    {
        static const std::vector<uint8_t> blocks = [] {
            // 128 * 128 blocks of 16 bytes, 262,144 bytes in all.
            std::vector<uint8_t> b((size_t)(kImageSide / 4) * (kImageSide / 4) * 16);
            const uint8_t constant[16] = {0xFC, 0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0x80, 0x80, 0xFF, 0xFF};
            for (size_t i = 0; i < b.size(); i += 16)
                for (int k = 0; k < 16; ++k)
                    b[i + k] = (i / 16) % 2 ? constant[k] : (uint8_t)(i * 31 + k * 7);
            return b;
        }();
        return blocks;
    }

    void BM_AstcDecompress(benchmark::State& state)
    {
        std::vector<uint8_t> out((size_t)kImagePixels * 4);
        for (auto _ : state)
        {
            // Whatever setup the engine's path does per call is inside the timing; the bare
            // astcenc run below makes its context ahead of its loop.
            DecompressTextureImage(48, 4, kImageSide, kImageSide, AstcBlocks().data(), AstcBlocks().size(), kImageSide,
                                   kImageSide, out.data());
            benchmark::DoNotOptimize(out.data());
        }
        state.SetBytesProcessed(state.iterations() * kImagePixels * 4);
    }

    void BM_BareAstcenc(benchmark::State& state)
    {
        astcenc_config config;
        // The context is set up for 4 x 4 x 1 blocks and for decompression alone, so it cannot be
        // used to compress.
        astcenc_config_init(ASTCENC_PRF_LDR, 4, 4, 1, ASTCENC_PRE_FASTEST, ASTCENC_FLG_DECOMPRESS_ONLY, &config);
        astcenc_context* context = nullptr;
        astcenc_context_alloc(&config, 1, &context);
        std::vector<uint8_t> out((size_t)kImagePixels * 4);
        // astcenc takes an array with one pointer per depth slice. The image has a depth of 1, so
        // one entry is enough; the array and the output buffer have to outlive the image that
        // points at them.
        void* slices[1] = {out.data()};
        astcenc_image image{(unsigned)kImageSide, (unsigned)kImageSide, 1, ASTCENC_TYPE_U8, slices};
        const astcenc_swizzle swizzle = {ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
        for (auto _ : state)
        {
            // The last argument is the thread index, which is 0 because the context was allocated
            // for one thread.
            astcenc_decompress_image(context, AstcBlocks().data(), AstcBlocks().size(), &image, &swizzle, 0);
            // Clears the context's progress after a finished image, so that the next iteration
            // decodes afresh with the same context.
            astcenc_decompress_reset(context);
            benchmark::DoNotOptimize(out.data());
        }
        astcenc_context_free(context);
        state.SetBytesProcessed(state.iterations() * kImagePixels * 4);
    }

    constexpr int kEtcSide = 1024;
    // 256 * 256 blocks of 8 bytes: 524,288 bytes for 1,024 * 1,024 pixels, half a byte per pixel.
    // The shifted term varies the pattern, which would otherwise repeat every 256 bytes.
    const std::vector<uint8_t>& EtcBlocks()
    {
        static const std::vector<uint8_t> blocks = [] {
            std::vector<uint8_t> b((size_t)(kEtcSide / 4) * (kEtcSide / 4) * 8);
            for (size_t i = 0; i < b.size(); ++i)
                b[i] = (uint8_t)(i * 131 + (i >> 9));
            return b;
        }();
        return blocks;
    }

    void BM_Etc2Decode(benchmark::State& state)
    {
        std::vector<uint8_t> out((size_t)kEtcSide * kEtcSide * 4);
        for (auto _ : state)
        {
            DecompressTextureImage(45, 4, kEtcSide, kEtcSide, EtcBlocks().data(), EtcBlocks().size(), kEtcSide, kEtcSide,
                                   out.data());
            benchmark::DoNotOptimize(out.data());
        }
        state.SetBytesProcessed(state.iterations() * (int64_t)kEtcSide * kEtcSide * 4);
    }

    // Copies the 524,288 compressed bytes but reports the 4,194,304 decoded ones, so that its rate
    // is in the same unit as the decoder's. The figure is therefore eight times the real copying
    // speed.
    void BM_Etc2BytesCopy(benchmark::State& state)
    {
        std::vector<uint8_t> out(EtcBlocks().size());
        for (auto _ : state)
        {
            std::memcpy(out.data(), EtcBlocks().data(), out.size());
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        }
        state.SetBytesProcessed(state.iterations() * (int64_t)kEtcSide * kEtcSide * 4);
    }

    BENCHMARK(BM_LoadImagePng)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_LibpngRead)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_LoadImageJpeg)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_LibjpegDecode)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_AstcDecompress)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_BareAstcenc)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_Etc2Decode)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_Etc2BytesCopy)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    // Each pair reports the same byte count per iteration, so the ratio compares the time taken
    // for one image.
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& r) {
        r.PrintRatio("BM_LoadImagePng", "BM_LibpngRead", "(512 x 512 RGBA PNG)");
        r.PrintRatio("BM_LoadImageJpeg", "BM_LibjpegDecode", "(512 x 512 JPEG)");
        r.PrintRatio("BM_AstcDecompress", "BM_BareAstcenc", "(512 x 512 ASTC 4 x 4)");
        r.PrintRatio("BM_Etc2Decode", "BM_Etc2BytesCopy", "(1024 x 1024 ETC2 against copying its blocks)");
    });
}
