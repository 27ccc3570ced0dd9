// The block-cached reader over memory blocks built from the input, driven by
// a sequence of reads, positionings, skips and alignments taken from the same
// bytes. Out-of-range requests must end in the error flag and zeros, never in
// a read outside the blocks.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/File/CachedReader.h"
#include "Runtime/File/FileCacherRead.h"
#include "Runtime/Logging/LogSystem.h"

static bool Quiet(int, const char*, va_list) { return false; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    SetLogOutputHook(&Quiet);
    const uint64_t blockSize = (uint64_t)(data[0] % 32) + 1;
    const uint64_t rangeStart = data[1] % 64;
    const uint64_t rangeSize = data[2] * 2u;
    const uint8_t* content = data + 3;
    const size_t length = size - 3;

    std::vector<std::vector<uint8_t> > storage;
    std::vector<uint8_t*> blocks;
    for (size_t at = 0; at < length; at += blockSize)
    {
        storage.emplace_back(content + at, content + std::min<size_t>(length, at + blockSize));
        storage.back().resize(blockSize);
    }
    for (auto& b : storage)
        blocks.push_back(b.data());
    if (blocks.empty())
        return 0;

    MemoryCacherReadBlocks source(blocks.data(), (int32_t)length, blockSize);
    CachedReader reader;
    reader.Begin(&source, std::min<uint64_t>(rangeStart, length), rangeSize);
    uint8_t buffer[512];
    for (size_t i = 0; i + 1 < length; i += 2)
    {
        uint8_t op = content[i], arg = content[i + 1];
        switch (op % 5)
        {
            case 0: reader.Read(buffer, arg); break;
            case 1: reader.SetPosition(arg * 3u); break;
            case 2: reader.Skip(arg % 40); break;
            case 3: reader.Align(); break;
            case 4: reader.ReadCrossBlock(buffer, std::min<size_t>(arg, (size_t)blockSize)); break;
        }
        if (reader.HasError())
        {
            // Once flagged, every read gives zeros.
            std::memset(buffer, 0xCD, 8);
            reader.Read(buffer, 8);
            for (int k = 0; k < 8; ++k)
                if (buffer[k] != 0)
                    __builtin_trap();
        }
    }
    reader.End();
    SetLogOutputHook(nullptr);
    return 0;
}
