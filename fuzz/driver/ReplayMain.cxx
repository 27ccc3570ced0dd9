// Replays fuzz inputs without libFuzzer: every file named on the command line,
// or found below a named folder, is fed once to LLVMFuzzerTestOneInput. A few
// fixed inputs (empty, one byte, all-ones) always run first.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

static void RunFile(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
}

int main(int argc, char** argv)
{
    const uint8_t one = 0;
    std::vector<uint8_t> ones(4096, 0xFF);
    LLVMFuzzerTestOneInput(nullptr, 0);
    LLVMFuzzerTestOneInput(&one, 1);
    LLVMFuzzerTestOneInput(ones.data(), ones.size());

    size_t count = 3;
    for (int i = 1; i < argc; ++i)
    {
        std::filesystem::path p(argv[i]);
        std::error_code ec;
        if (std::filesystem::is_directory(p, ec))
        {
            for (auto& e : std::filesystem::recursive_directory_iterator(p, ec))
                if (e.is_regular_file()) { RunFile(e.path()); ++count; }
        }
        else if (std::filesystem::is_regular_file(p, ec))
        {
            RunFile(p);
            ++count;
        }
    }
    std::printf("replayed %zu inputs\n", count);
    return 0;
}
