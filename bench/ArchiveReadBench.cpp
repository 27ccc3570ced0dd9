// Reading an LZ4 archive through the archive file system against decoding
// the same blocks with the LZ4 library alone: the difference is what the
// reader's block lookup, file reads, cache and copies cost. Prints the ratio
// of the two after the runs.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include <lz4.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "Runtime/File/ArchiveFileSystem.h"
#include "Runtime/File/FileAccessor.h"
#include "Runtime/File/GlobalFileSystem.h"
#include "testing/ProgramEngine.h"
#include "tools/ArchiveWriter/ArchiveWriter.h"

namespace
{
    // 16 MiB of data in blocks of 128 KiB makes 16777216 / 131072 = 128 blocks.
    const size_t kDataSize = 16u << 20;
    const uint32_t kBlockSize = 128u << 10;

    struct Fixture
    {
        // The engine's start-up has made the global file system.
        Fixture()
        {
            // mkdtemp writes the unique name over the X's in place, so this has to be a writable
            // array, not a pointer to a literal.
            char pattern[] = "/tmp/vz-archive-bench-XXXXXX";
            folder = mkdtemp(pattern);
            data.resize(kDataSize);
            uint32_t state = 1;
            for (size_t i = 0; i < data.size(); ++i)
            {
                // The state moves on only at every fifth byte, so the data is groups of five equal
                // bytes between 0 and 22, which LZ4 can shrink. The fixed seed repeats the same
                // data on each run: the first step gives 1103527590, its upper bits are 16838, and
                // 16838 % 23 = 2 fills the first five bytes.
                if (i % 5 == 0)
                    state = state * 1103515245u + 12345u;
                data[i] = (uint8_t)((state >> 16) % 23);
            }
            ArchiveWriter::Options options;
            options.blockCompression = ArchiveWriter::kLz4;
            options.blockSize = kBlockSize;
            // The blocks stay in the fixture after the file is written from them, because the raw
            // benchmark decodes these same stored bytes from memory.
            ArchiveWriter::LayOut({ { "level0", data, 4 } }, options, blocks, nodes);
            archivePath = folder + "/data.vezoz3d";
            ArchiveWriter::WriteFile(archivePath, ArchiveWriter::BuildVezozFS(blocks, nodes, options));
            archives = new ArchiveFileSystem(kMemFile, folder.c_str());
            archives->MountArchive(archivePath.c_str(), nullptr);
        }

        // The folder goes last, since a directory can only be removed once it is empty.
        ~Fixture()
        {
            delete archives;
            std::remove(archivePath.c_str());
            std::remove(folder.c_str());
        }

        std::string folder, archivePath;
        ArchiveWriter::Bytes data;
        std::vector<ArchiveWriter::Block> blocks;
        std::vector<ArchiveWriter::Node> nodes;
        ArchiveFileSystem* archives = nullptr;
    };

    Fixture& GetFixture()
    {
        // Built at the first call, which comes after main has started the engine; both benchmarks
        // call it ahead of their timed loops.
        static Fixture fixture;
        return fixture;
    }

}

static void BM_ArchiveFileSystemRead(benchmark::State& state)
{
    Fixture& f = GetFixture();
    std::vector<uint8_t> buffer((size_t)state.range(0));
    for (auto _ : state)
    {
        // Attaching, opening and closing are inside the timed loop, so their cost is spread over
        // the 16 MiB of each pass.
        FileEntryData entry;
        CopyFileEntryPath(entry.path, (f.folder + "/level0").c_str());
        f.archives->AttachEntry(entry);
        FileAccessor file;
        file.Open(entry, kFileOpenRead);
        uint64_t total = 0, read = 0;
        // Ends on a failed read as well as at the end of the file; the total below tells the two
        // apart.
        while (file.Read(buffer.size(), buffer.data(), &read) && read > 0)
            total += read;
        file.Close();
        benchmark::DoNotOptimize(total);
        if (total != kDataSize)
            state.SkipWithError("short read");
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)kDataSize);
}
BENCHMARK(BM_ArchiveFileSystemRead)->Arg(kBlockSize)->Unit(benchmark::kMillisecond);

static void BM_RawLz4Decode(benchmark::State& state)
{
    Fixture& f = GetFixture();
    // Room for one decoded block; each block overwrites the one before.
    std::vector<uint8_t> out(kBlockSize);
    for (auto _ : state)
    {
        uint64_t total = 0;
        for (const ArchiveWriter::Block& b : f.blocks)
        {
            int n = LZ4_decompress_safe(reinterpret_cast<const char*>(b.stored.data()), reinterpret_cast<char*>(out.data()),
                                        (int)b.stored.size(), (int)out.size());
            total += (uint64_t)n;
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)kDataSize);
}
BENCHMARK(BM_RawLz4Decode)->Arg(kBlockSize)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        // The library appends the argument to a benchmark's name, so the names to look up end in
        // "/131072".
        const std::string arg = "/" + std::to_string(kBlockSize);
        reporter.PrintRatio("BM_ArchiveFileSystemRead" + arg, "BM_RawLz4Decode" + arg);
    });
}
