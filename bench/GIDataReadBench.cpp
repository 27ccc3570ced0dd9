// Reading a system's 4 MB core ("rsc") as a scene's GI data loads: opened
// through the file layer and read through the paged stream into the kit's
// records, against one read() of the whole file into a buffer allocated for
// it (the loader too must allocate what it reads into). Both report bytes per
// second; the ratio is stream time over read() time.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "Platform/GIKit/EnlightenWriter.h"
#include "Runtime/File/FileAccessor.h"
#include "Runtime/GI/Enlighten/GIDataFiles.h"
#include "Runtime/GI/Enlighten/VezozGeoStream.h"
#include "bench/BenchMain.h"

namespace
{
// Bytes in each of the two large blocks. Two of 2,097,152 make the 4 MB; the two 4,096-byte blocks
// and whatever the writer adds come on top, so the rates use the measured file size instead of 2 *
// kHalf.
constexpr int32_t kHalf = 2 * 1024 * 1024;

// Written once per run with the kit's writer, removed at exit.
const std::string& Fixture()
{
    // The lambda runs on the first call only, and later calls return the same path. The process id
    // in the name keeps runs at the same time from sharing a file.
    static const std::string s_Path = [] {
        const std::string path = "/tmp/vezoz-gi-bench-" + std::to_string(getpid()) + ".rsc";
        std::vector<uint8_t> payload(static_cast<size_t>(kHalf));
        // The cast keeps the low byte, so i = 9 gives 279 - 256 = 23 and the pattern repeats every
        // 256 bytes.
        for (size_t i = 0; i < payload.size(); ++i)
            payload[i] = uint8_t(i * 31);
        Enlighten::RadSystemCore core;
        core.SetOutputSize(512, 512);
        Enlighten::MakeDataBlock(core.m_Main, payload.data(), kHalf, 0, 5);
        Enlighten::MakeDataBlock(core.m_Optional4, payload.data(), kHalf, 0, 5);
        Enlighten::MakeDataBlock(core.m_Optional8, payload.data(), 4096, 0, 5);
        Enlighten::MakeDataBlock(core.m_Optional1, payload.data(), 4096, 0, 5);
        FileAccessor file;
        // A failed open still yields the path. It shows up later: FixtureSize() returns 0 and both
        // benchmarks skip with an error.
        if (file.OpenPath(path.c_str(), kFileOpenWrite))
        {
            {
                // The inner scope ends the stream's life before Close(), so its destructor runs
                // while the file is still open.
                VezozGeoStream stream(file);
                Enlighten::WriteRadSystemCore(stream, core);
            }
            file.Close();
        }
        for (Enlighten::DataBlock* b : {&core.m_Main, &core.m_Optional8, &core.m_Optional4, &core.m_Optional1})
            Enlighten::FreeDataBlock(*b);
        std::atexit([] { unlink(Fixture().c_str()); });
        return path;
    }();
    return s_Path;
}

// Asks the file layer for the size of what was really written, and gives 0 when the file does not
// open.
int64_t FixtureSize()
{
    FileAccessor file;
    if (!file.OpenPath(Fixture().c_str(), kFileOpenRead))
        return 0;
    const int64_t size = int64_t(file.Size());
    file.Close();
    return size;
}

void BM_ReadRadSystemCoreThroughTheStream(benchmark::State& state)
{
    const std::string& path = Fixture();
    for (auto _ : state)
    {
        // Opening, closing and destroying the core all sit inside the loop, so they count in the
        // time, as open() and close() do on the other side.
        FileAccessor file;
        if (!file.OpenPath(path.c_str(), kFileOpenRead))
        {
            state.SkipWithError("the fixture did not open");
            break;
        }
        Enlighten::RadSystemCore* core = nullptr;
        {
            // As in the writer, the stream is gone before the file closes; the core outlives both.
            VezozGeoStream stream(file);
            core = ReadRadSystemCore(stream, 4);
        }
        file.Close();
        if (core == nullptr)
        {
            state.SkipWithError("the core did not read back");
            break;
        }
        benchmark::DoNotOptimize(core->m_Optional4.m_DataStart);
        Enlighten::DestroyRadSystemCore(core);
    }
    state.SetBytesProcessed(state.iterations() * FixtureSize());
}

void BM_OneReadOfTheFile(benchmark::State& state)
{
    const std::string& path = Fixture();
    const int64_t size = FixtureSize();
    for (auto _ : state)
    {
        // A new buffer each iteration puts the allocation, and the vector's zero fill, in the
        // measured time.
        std::vector<uint8_t> buffer(static_cast<size_t>(size));
        const int fd = open(path.c_str(), O_RDONLY);
        const ssize_t got = fd >= 0 ? read(fd, buffer.data(), buffer.size()) : -1;
        if (fd >= 0)
            close(fd);
        // A short read counts as a failure too. If the fixture is missing, size is 0 but got is
        // -1, so the run is still skipped.
        if (got != size)
        {
            state.SkipWithError("the fixture did not read");
            break;
        }
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * size);
}

// PrintRatio in main finds the results by these function names as strings, so a rename must be
// made in both places.
BENCHMARK(BM_ReadRadSystemCoreThroughTheStream)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OneReadOfTheFile)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        reporter.PrintRatio("BM_ReadRadSystemCoreThroughTheStream", "BM_OneReadOfTheFile",
                            "(4 MB system core read through the paged stream, against one read() of the file)");
    });
}
