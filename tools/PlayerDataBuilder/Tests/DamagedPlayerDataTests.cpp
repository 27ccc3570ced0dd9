// The readers refuse damaged copies of the builder's own output with a
// result, and the player refuses or works around them as start-up says.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/File/PlayerData.h"
#include "Runtime/serialize/MemoryCache.h"
#include "Runtime/serialize/SerializedFile.h"
#include "tools/ArchiveWriter/ArchiveWriter.h"
#include "tools/PlayerDataBuilder/Tests/PlayerDataTestSupport.h"

namespace fs = std::filesystem;

namespace
{
    typedef std::vector<uint8_t> Bytes;

    // Writes the highest byte first: the shifts are 24, 16, 8 and 0, so 0x7fffffff becomes 7f ff
    // ff ff. Nothing is bounds-checked; the four bytes from the offset on must lie inside the
    // vector.
    void PutBigEndian32(Bytes& bytes, size_t offset, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes[offset + (size_t)i] = (uint8_t)(value >> (24 - 8 * i));
    }

    // Reads the bytes from memory as a serialized file and gives back the reader's result code, so
    // good and damaged copies go through the same path. The file is released before returning and
    // only the code outlives the call.
    int OpenSerialized(const Bytes& data)
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        bytes.assign(data.data(), data.data() + data.size());
        SerializedFile* file = CreateSerializedFile(kMemSerialization);
        void* memory = AllocateWithLabel(sizeof(MemoryCacheReader), kMemSerialization, alignof(MemoryCacheReader));
        MemoryCacheReader* reader = new (memory) MemoryCacheReader(bytes);
        const int result = file->InitializeReadFromSource(reader, nullptr, 0, 0, -1);
        file->Release();
        return result;
    }

    // Where the archive's first data block ends: the blocks lie at its end
    // (the block info stands before them), laid out as the builder lays them.
    size_t FirstBlockEnd(const std::vector<PlayerDataFile>& files, size_t archiveSize)
    {
        // The layout is computed again from the same entries with default options, leaving out the
        // archive itself, which the build lists among its files. Taking all stored sizes from the
        // archive's size gives where the blocks start. With 1000 bytes and blocks stored as 300,
        // 200 and 100, they start at 400 and the first ends at 700. This holds only while the
        // blocks are the last thing in the archive.
        std::vector<ArchiveWriter::Entry> entries;
        for (const PlayerDataFile& file : files)
            if (file.name != "data.vezoz3d")
                entries.push_back(ArchiveWriter::Entry{file.name, file.bytes, 0});
        std::vector<ArchiveWriter::Block> blocks;
        std::vector<ArchiveWriter::Node> nodes;
        ArchiveWriter::LayOut(entries, ArchiveWriter::Options(), blocks, nodes);
        size_t stored = 0;
        for (const ArchiveWriter::Block& block : blocks)
            stored += block.stored.size();
        return archiveSize - stored + blocks.front().stored.size();
    }

    // One way to spoil a file: the text names it in failure messages, and the function changes the
    // bytes in place, so callers hand it a copy.
    struct Damage
    {
        const char* what;
        std::function<void(Bytes&)> apply;
    };

    // Mutations of a serialized file's header and tables.
    const std::vector<Damage>& SerializedDamages()
    {
        static const std::vector<Damage> s_Damages = {
            {"cut inside the header", [](Bytes& b) { b.resize(10); }},
            {"cut in half", [](Bytes& b) { b.resize(b.size() / 2); }},
            {"metadata larger than the file", [](Bytes& b) { PutBigEndian32(b, SerializedFileWriter::kMetadataSizeOffset, 0x7fffffff); }},
            {"file size beyond the bytes", [](Bytes& b) { PutBigEndian32(b, SerializedFileWriter::kFileSizeOffset, (uint32_t)b.size() * 4); }},
            {"data offset beyond the file", [](Bytes& b) { PutBigEndian32(b, SerializedFileWriter::kDataOffsetOffset, (uint32_t)b.size() + 64); }},
            {"version 0", [](Bytes& b) { PutBigEndian32(b, SerializedFileWriter::kVersionOffset, 0); }},
            {"metadata zeroed", [](Bytes& b) {
                 // Overwrites from the header's end up to offset 199, or to the end of a shorter
                 // file; the header itself stays as built, so the refusal has to come from what
                 // follows it.
                 for (size_t i = kSerializedFileHeaderSize; i < b.size() && i < 200; ++i)
                     b[i] = 0xff;
             }},
        };
        return s_Damages;
    }
}

TEST(DamagedPlayerData, EveryDamagedSerializedFileOfTheBuildIsRefusedAndTheGoodOneStillReads)
{
    const std::vector<PlayerDataFile>& files = FirstPlayerDataBuild();
    for (const char* name : {"globalgamemanagers", "globalgamemanagers.assets", "vezoz default resources", "level0",
                             "sharedassets0.assets"})
    {
        // The good bytes have to open first; otherwise a refusal of the damaged copies would prove
        // nothing.
        const Bytes& good = FileBytes(files, name);
        ASSERT_FALSE(good.empty()) << name;
        EXPECT_EQ(OpenSerialized(good), kSerializedFileLoadSuccess) << name;
        for (const Damage& damage : SerializedDamages())
        {
            Bytes copy = good;
            damage.apply(copy);
            EXPECT_NE(OpenSerialized(copy), kSerializedFileLoadSuccess) << name << ": " << damage.what;
        }
        // Comparing with a second build shows that the damage stayed in the copies, and also that
        // two builds give the same bytes for this file.
        EXPECT_EQ(good, FileBytes(SecondPlayerDataBuild(), name)) << "the good bytes stay as built";
    }
}

// An archive that is there but does not read as a whole stops start-up,
// named with what is wrong with it, even while the loose files beside it
// would start the player: damaged data is never stepped round quietly.
namespace
{
    // The observer is a free function with no state of its own, so what it hears is kept here. The
    // test clears the list before each start, so that a case sees only its own faults.
    std::vector<std::pair<std::string, std::string>> s_DataFaults;
    void KeepDataFault(const char* path, const char* fault) { s_DataFaults.emplace_back(path, fault); }
}

TEST(DamagedPlayerData, ADamagedArchiveStopsStartUpNamingTheArchiveNotTheLooseFiles)
{
    const PlayerDataTestFolders& folders = GetPlayerDataTestFolders();
    const std::vector<PlayerDataFile>& built = FirstPlayerDataBuild();
    const Bytes& good = FileBytes(built, "data.vezoz3d");
    // The header: signature, format version, two version texts, then the total size (big-endian).
    const size_t totalAt = [&] {
        // Steps over three null-ended texts. After the first it skips the null and the four bytes
        // of the format version, after the others just the null. A signature of seven characters
        // has its null at 7, so the next text starts at 12.
        size_t at = 0;
        for (int text = 0; text < 3; ++text)
        {
            while (good[at] != 0)
                ++at;
            at += text == 0 ? 5 : 1;
        }
        return at;
    }();
    // The same files in the other layout: the block info at the archive's end.
    const Bytes atEnd = [&] {
        std::vector<ArchiveWriter::Entry> entries;
        for (const PlayerDataFile& file : built)
            if (file.name != "data.vezoz3d")
                entries.push_back(ArchiveWriter::Entry{file.name, file.bytes, 0});
        ArchiveWriter::Options options;
        options.blocksInfoAtEnd = true;
        options.contentHash = true;
        return ArchiveWriter::WriteVezozFS(entries, options);
    }();
    // Bytes inside the data blocks, a share of the way through them (the
    // block info and directory stand before them in the builder's layout,
    // after them in the other).
    const auto blocksAt = [&](const Bytes& b, double share) {
        // From totalAt come eight bytes of total size, two sizes of four bytes and four bytes of
        // flags, so +19 is the flags' lowest byte, whose 0x80 bit tells the layouts apart. The
        // range then starts at +20 and stops 2048 bytes before the end, or starts 32768 bytes
        // before the first block's end and runs to the archive's end. With a range of 1000 to
        // 3000, a share of 0.5 gives 2000. The header is read here, so the copy must still be
        // intact.
        const bool end = (b[totalAt + 19] & 0x80) != 0;
        const size_t first = end ? totalAt + 20 : FirstBlockEnd(built, b.size()) - (size_t)(128 * 1024 / 4);
        const size_t last = end ? b.size() - 2048 : b.size();
        return first + (size_t)((double)(last - first) * share);
    };
    // Share and count are captured by value because they are gone once this returns, while
    // blocksAt outlives the cases. A byte never equals 255 minus itself, so each one touched
    // really changes: 100 becomes 155.
    const auto flip = [&](double share, size_t count) {
        return [&blocksAt, share, count](Bytes& b) {
            const size_t at = blocksAt(b, share);
            for (size_t i = at; i < at + count; ++i)
                b[i] = (uint8_t)(255 - b[i]);
        };
    };
    // The fixed seed gives the same bytes on every run, so a failure can be repeated; the first
    // byte written is 133.
    const auto scramble = [&](double share) {
        return [&blocksAt, share](Bytes& b) {
            uint32_t x = 11;
            const size_t at = blocksAt(b, share);
            for (size_t i = at; i < at + 32; ++i)
            {
                x = x * 1103515245u + 12345u;
                b[i] = (uint8_t)(x >> 16);
            }
        };
    };
    // Both block-info sizes (after the total size) made huge.
    const auto hugeInfo = [&](Bytes& b) {
        // Offsets 8 and 12 get 0x7F and the rest 0xFF, which makes both big-endian sizes
        // 2147483647, the largest a signed 32-bit number holds.
        for (size_t i = totalAt + 8; i < totalAt + 16; ++i)
            b[i] = (i - totalAt) % 4 == 0 ? 0x7F : 0xFF;
    };
    // The fault is the beginning of the expected text, so "has a damaged" accepts whichever part
    // is named after it. A null base means the archive as built.
    struct Case
    {
        Damage damage;
        const char* fault;
        const Bytes* base = nullptr;
    };
    const Case cases[] = {
        // Damage in the data blocks is found by reading them back whole,
        // against the hash the archive was written with.
        {{"64 bytes flipped in the middle of the blocks", flip(0.5, 64)}, "has a damaged data block"},
        {{"64 bytes flipped at 60 % of the blocks", flip(0.6, 64)}, "has a damaged data block"},
        {{"32 random bytes in the blocks", scramble(0.3)}, "has a damaged data block"},
        {{"a huge block-info size", hugeInfo}, "has a damaged"},
        {{"64 bytes flipped in the blocks, block info at the end", flip(0.5, 64)}, "has a damaged data block", &atEnd},
        {{"32 random bytes in the blocks, block info at the end", scramble(0.7)}, "has a damaged data block", &atEnd},
        {{"a huge block-info size, block info at the end", hugeInfo}, "has a damaged", &atEnd},
        {{"emptied", [](Bytes& b) { b.clear(); }}, "is empty"},
        {{"cut after the signature", [](Bytes& b) { b.resize(12); }}, "is cut short"},
        {{"cut to 20 bytes", [](Bytes& b) { b.resize(20); }}, "is cut short"},
        {{"signature changed", [](Bytes& b) { b[0] = 'X'; }}, "has a damaged header"},
        // The managers' block comes first: cut inside it.
        {{"blocks cut short", [&](Bytes& b) { b.resize(FirstBlockEnd(built, b.size()) - 64); }}, "is cut short"},
        {{"a total size of 2^63-16", [&](Bytes& b) {
              // Writes 7F, six times FF, then F0: 9223372036854775792, which still fits a signed
              // 64-bit number, so the size is huge without turning negative.
              for (int i = 0; i < 8; ++i)
                  b[totalAt + (size_t)i] = i == 0 ? 0x7F : i == 7 ? 0xF0 : 0xFF;
          }},
         "has a damaged header (a total size of 9223372036854775792 bytes"},
        {{"block table overwritten", [&](Bytes& b) {
              // The 32 bytes straight after the flags, where the built layout keeps its block
              // info.
              for (size_t i = totalAt + 20; i < totalAt + 52; ++i)
                  b[i] = 0xFF;
          }},
         "has a damaged"},
    };
    // Each case gets an emptied folder with the loose files beside the damaged archive. Those
    // files could start the player by themselves, so a refused start has to come from the archive.
    for (const Case& c : cases)
    {
        const std::string data = folders.root + "/DamagedArchive/Data";
        fs::remove_all(data);
        fs::create_directories(data);
        for (const fs::directory_entry& entry : fs::directory_iterator(folders.loose))
            if (entry.is_regular_file())
                fs::copy_file(entry.path(), data + "/" + entry.path().filename().string());
        Bytes copy = c.base ? *c.base : good;
        c.damage.apply(copy);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the player opens it.
        std::ofstream(data + "/data.vezoz3d", std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(copy.data()), (std::streamsize)copy.size());

        s_DataFaults.clear();
        // The earlier observer is put back right after the start, so this test's list does not go
        // on collecting for others.
        const PlayerDataFaultObserver previous = SetPlayerDataFaultObserver(&KeepDataFault);
        ConsoleCapture console;
        EXPECT_FALSE(StartPlayerOn(data)) << c.damage.what << "\n" << console.text;
        SetPlayerDataFaultObserver(previous);
        EXPECT_NE(console.text.find("Failed to install Player data archive"), std::string::npos) << c.damage.what << "\n" << console.text;
        ASSERT_FALSE(s_DataFaults.empty()) << c.damage.what;
        for (const auto& [path, fault] : s_DataFaults)
            EXPECT_EQ(path, data + "/data.vezoz3d") << c.damage.what << ": " << fault;
        // Searching backwards from position 0 can match only at the very start, so this compares a
        // prefix.
        EXPECT_EQ(s_DataFaults[0].second.rfind(c.fault, 0), 0u) << c.damage.what << ": " << s_DataFaults[0].second;
        // Called although the start failed, so that the next case begins from a stopped player.
        StopPlayer();
    }
}

TEST(DamagedPlayerData, WithoutGlobalManagersThePlayerStopsWithItsMessage)
{
    const PlayerDataTestFolders& folders = GetPlayerDataTestFolders();
    const std::string data = folders.root + "/NoManagers/Data";
    fs::create_directories(data);
    // Only the level is copied, so the folder has neither an archive nor the managers. Overwriting
    // lets the test run again on a folder left from an earlier run.
    fs::copy_file(folders.loose + "/level0", data + "/level0", fs::copy_options::overwrite_existing);
    ConsoleCapture console;
    EXPECT_FALSE(StartPlayerOn(data));
    EXPECT_NE(console.text.find("No GlobalGameManagers file was found at"), std::string::npos);
    StopPlayer();
}
