// Uploading 64 textures of 256 x 256 RGBA32 kept in one resource file
// through the background path (request, read, device upload on a recording
// device) against a synchronous read of the same bytes followed by the same
// upload calls.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "Runtime/File/FileFunctions.h"
#include "Runtime/GfxDevice/GfxTextureTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Graphics/AsyncUploadManager.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureAsyncUpload.h"
#include "bench/BenchMain.h"

namespace
{
    constexpr int32_t kTextures = 64;
    constexpr int32_t kSize = 256;

    // Keeps what an upload carries, as a device copies it.
    class CopyingDevice : public RecordingGfxDevice
    {
    public:
        CopyingDevice() { recording = false; }
        // Counts up before returning, so the first texture gets 1 and 0 is not handed out at the
        // start.
        TextureID AllocateTextureID() override { return TextureID(++next); }
        // Copies the bytes so that both paths pay for the device taking the data. The one vector
        // is overwritten by the next upload and keeps its capacity, so equal sizes need no new
        // allocation. An upload without data leaves it as it was.
        void UploadTexture2D(TextureID, const GfxTextureUpload* upload) override
        {
            if (upload->data != nullptr)
                copy.assign(upload->data, upload->data + upload->size);
        }
        std::vector<uint8_t> copy;
        uint32_t next = 0;
    };

    // Device, resource file and textures for one benchmark run. Each benchmark builds its own
    // before its timed loop, so writing the file is not measured.
    struct Fixture
    {
        CopyingDevice device;
        GfxDevice* previous = nullptr;
        std::string path;
        uint64_t imageBytes = 0;
        std::vector<Texture2D*> textures;

        Fixture()
        {
            // The device is installed before the textures are created, since they are uploaded to
            // the current device. The earlier one is kept for the destructor.
            previous = SetGfxDevice(&device);
            GetGraphicsCaps().maxTextureSize = 16384;
            // A side of 256 gives nine levels, down to 1 x 1. With four bytes a pixel and no
            // padding they take 349,524 bytes. The 9 appears again in the synchronous upload, and
            // both must follow kSize: a side of 512 would need 10.
            imageBytes = CalculateMipChainSize(kSize, kSize, 4, 9);
            std::vector<uint8_t> file((size_t)(imageBytes * kTextures));
            for (size_t i = 0; i < file.size(); ++i)
                file[i] = (uint8_t)(i * 13);
            path = "/tmp/vz-texture-upload-bench.resS";
            FILE* f = std::fopen(path.c_str(), "wb");
            std::fwrite(file.data(), 1, file.size(), f);
            std::fclose(f);
            for (int32_t i = 0; i < kTextures; ++i)
            {
                Texture2D* t = CreateObjectOfType<Texture2D>(kMemTexture);
                t->InitTexture(kSize, kSize, 4, kTextureCreateMipChain, 1, -1);
                t->SetIsReadable(false);
                t->UploadToGPU();
                // Points the texture at its own slice of the shared file. Slices follow each other
                // without gaps, so with images of 349,524 bytes texture 2 starts at 699,048. The
                // last offset is about 22 million, which fits the 32-bit field.
                StreamingInfo& info = t->GetStreamData();
                info.path = path.c_str();
                info.offset = (uint32_t)(imageBytes * (uint64_t)i);
                info.size = (uint32_t)imageBytes;
                textures.push_back(t);
            }
        }
        ~Fixture()
        {
            // The textures go first, while the device they were created on is still installed.
            // Only then is the previous device put back and the file removed.
            for (Texture2D* t : textures)
                DestroySingleObject(t);
            SetGfxDevice(previous);
            std::remove(path.c_str());
        }
    };

    void BM_AsyncTextureUpload(benchmark::State& state)
    {
        Fixture f;
        for (auto _ : state)
        {
            // All 64 uploads are begun before the first is finished, so reading can go on in the
            // background while more requests are made. Finishing each one straight after its begin
            // would lose that overlap.
            for (Texture2D* t : f.textures)
                t->BeginStreamedUpload(0, true);
            for (Texture2D* t : f.textures)
                t->FinishStreamedUpload();
            benchmark::DoNotOptimize(f.device.copy.data());
        }
        state.SetBytesProcessed(state.iterations() * (int64_t)f.imageBytes * kTextures);
    }

    void BM_SyncReadAndUpload(benchmark::State& state)
    {
        Fixture f;
        // Holds one image and is reused for each texture, so the loop does not measure allocation.
        std::vector<uint8_t> buffer((size_t)f.imageBytes);
        for (auto _ : state)
        {
            for (Texture2D* t : f.textures)
            {
                const StreamingInfo& info = t->GetStreamData();
                ReadFromFile(info.path, buffer.data(), info.offset, info.size);
                // Describes by hand the image that the fixture wrote: same side, level count and
                // format. The data pointer refers to the shared buffer, which the next texture's
                // read overwrites.
                Texture2DUploadParams p;
                p.id = t->GetTextureID();
                p.data = buffer.data();
                p.size = buffer.size();
                p.width = p.height = kSize;
                p.mipCount = 9;
                p.format = 4;
                f.device.DeleteTexture(p.id);
                UploadTexture2DData(p, f.device);
            }
            benchmark::DoNotOptimize(f.device.copy.data());
        }
        state.SetBytesProcessed(state.iterations() * (int64_t)f.imageBytes * kTextures);
    }

    // Wall-clock time is used because part of the work happens off the calling thread, and the
    // default CPU time would count only that thread.
    BENCHMARK(BM_AsyncTextureUpload)->Unit(benchmark::kMicrosecond)->UseRealTime();
    BENCHMARK(BM_SyncReadAndUpload)->Unit(benchmark::kMicrosecond)->UseRealTime();
}

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& r) {
        r.PrintRatio("BM_AsyncTextureUpload", "BM_SyncReadAndUpload", "(64 textures of 256 x 256 RGBA32 from one resource file)");
    });
}
