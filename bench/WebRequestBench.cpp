// Reading a 16 MiB local file through a file-URL web request (step runner on
// the background workers, the file transport, a buffer handler reserved from
// the file size) against a plain fread loop over the same file with the same
// 32 KiB buffer, keeping the body in a buffer of the same size. Prints the ratio of the two.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Modules/VezozWebRequest/Public/DownloadHandler/DownloadHandler.h"
#include "Modules/VezozWebRequest/Public/VezozWebRequest.h"
#include "Runtime/File/PlatformFolders.h"

namespace
{
    const size_t kFileSize = 16u << 20;
    const size_t kChunk = 32u << 10;

    // The player's folders in a scratch folder, so the file is readable by URL.
    class BenchFolders final : public PlatformFolders
    {
    public:
        explicit BenchFolders(std::string root) : m_Root(std::move(root)) {}
        core::string GetBundlePath() override { return core::string(m_Root); }
        core::string GetDocumentsPath() override { return core::string(m_Root); }
        core::string GetLibraryPath() override { return core::string(m_Root); }
        core::string GetCachesPath() override { return core::string(m_Root); }
        bool SetExcludeFromBackup(const char*, bool) override { return true; }

    private:
        std::string m_Root;
    };

    struct Fixture
    {
        Fixture()
        {
            char pattern[] = "/tmp/vz-webrequest-bench-XXXXXX";
            folder = mkdtemp(pattern);
            path = folder + "/payload.bin";
            std::vector<uint8_t> data(kFileSize);
            for (size_t i = 0; i < data.size(); ++i)
                data[i] = (uint8_t)(i * 131 + (i >> 9));
            FILE* f = std::fopen(path.c_str(), "wb");
            std::fwrite(data.data(), 1, data.size(), f);
            std::fclose(f);
            folders = new BenchFolders(folder);
            SetPlatformFolders(folders);
        }
        ~Fixture()
        {
            SetPlatformFolders(nullptr);
            delete folders;
            std::remove(path.c_str());
            std::remove(folder.c_str());
        }

        std::string folder, path;
        BenchFolders* folders = nullptr;
    };

    Fixture& GetFixture()
    {
        static Fixture fixture;
        return fixture;
    }
}

static void BM_FileUrlWebRequest(benchmark::State& state)
{
    Fixture& f = GetFixture();
    const core::string url(("file://" + f.path).c_str());
    for (auto _ : state)
    {
        VezozWebRequest* request = VezozWebRequest::Create();
        if (request == nullptr)
        {
            state.SkipWithError("web request module not initialized");
            return;
        }
        request->SetUrl(url);
        DownloadHandlerBuffer* buffer = DownloadHandlerBuffer::Create(nullptr);
        request->SetDownloadHandler(buffer);
        request->Send();
        while (!request->IsDone())
            std::this_thread::yield();
        if (buffer->GetDataLength() != kFileSize)
            state.SkipWithError("short read");
        benchmark::DoNotOptimize(buffer->GetData());
        buffer->Release();
        request->Release();
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)kFileSize);
}
BENCHMARK(BM_FileUrlWebRequest)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_PlainFreadLoop(benchmark::State& state)
{
    Fixture& f = GetFixture();
    std::vector<uint8_t> chunk(kChunk);
    // The body is kept as the request keeps it, in one buffer of the file's
    // size (made once, so the reference pays no page faults).
    std::vector<uint8_t> kept(kFileSize);
    uint8_t* body = kept.data();
    for (auto _ : state)
    {
        FILE* file = std::fopen(f.path.c_str(), "rb");
        size_t total = 0, n = 0;
        while ((n = std::fread(chunk.data(), 1, chunk.size(), file)) > 0)
        {
            std::memcpy(body + total, chunk.data(), n);
            total += n;
        }
        std::fclose(file);
        if (total != kFileSize)
            state.SkipWithError("short read");
        benchmark::DoNotOptimize(body);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)kFileSize);
}
BENCHMARK(BM_PlainFreadLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        reporter.PrintRatio("BM_FileUrlWebRequest", "BM_PlainFreadLoop");
    });
}
