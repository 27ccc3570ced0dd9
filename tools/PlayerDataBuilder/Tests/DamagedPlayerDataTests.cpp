// The readers refuse damaged copies of the builder's own output with a
// result, and the player refuses or works around them as start-up says.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <new>

#include "Runtime/serialize/MemoryCache.h"
#include "Runtime/serialize/SerializedFile.h"
#include "tools/ArchiveWriter/ArchiveWriter.h"
#include "tools/PlayerDataBuilder/Tests/PlayerDataTestSupport.h"

namespace fs = std::filesystem;

namespace
{
    typedef std::vector<uint8_t> Bytes;

    void PutBigEndian32(Bytes& bytes, size_t offset, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes[offset + (size_t)i] = (uint8_t)(value >> (24 - 8 * i));
    }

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
                 for (size_t i = kSerializedFileHeaderSize; i < b.size() && i < 200; ++i)
                     b[i] = 0xff;
             }},
        };
        return s_Damages;
    }
}

TEST(DamagedPlayerData, EveryDamagedSerializedFileOfTheBuildIsRefusedAndTheGoodOneStillReads)
{
    const std::vector<PlayerDataFile>& files = GetPlayerDataTestFolders().first;
    for (const char* name : {"globalgamemanagers", "globalgamemanagers.assets", "vezoz default resources", "level0",
                             "sharedassets0.assets"})
    {
        const Bytes& good = FileBytes(files, name);
        ASSERT_FALSE(good.empty()) << name;
        EXPECT_EQ(OpenSerialized(good), kSerializedFileLoadSuccess) << name;
        for (const Damage& damage : SerializedDamages())
        {
            Bytes copy = good;
            damage.apply(copy);
            EXPECT_NE(OpenSerialized(copy), kSerializedFileLoadSuccess) << name << ": " << damage.what;
        }
        EXPECT_EQ(good, FileBytes(GetPlayerDataTestFolders().second, name)) << "the good bytes stay as built";
    }
}

// An archive whose header or directory is damaged is not mounted and the
// loose files start the player; one whose directory reads but whose blocks
// are cut mounts, and the managers it cannot serve stop start-up with the
// corruption message instead of a crash.
TEST(DamagedPlayerData, ADamagedArchiveLeavesTheLooseFilesOrStopsWithAClearMessage)
{
    const PlayerDataTestFolders& folders = GetPlayerDataTestFolders();
    const Bytes& good = FileBytes(folders.first, "data.vezoz3d");
    struct Case
    {
        Damage damage;
        bool starts;
        const char* message;
    };
    const Case cases[] = {
        {{"cut after the signature", [](Bytes& b) { b.resize(12); }}, true, "Failed to install Player data archive"},
        {{"signature changed", [](Bytes& b) { b[0] = 'X'; }}, true, "Failed to install Player data archive"},
        // The managers' block comes first: cut inside it.
        {{"blocks cut short", [&](Bytes& b) { b.resize(FirstBlockEnd(folders.first, b.size()) - 64); }}, false,
         "Failed to load PlayerSettings (internal index #0)"},
    };
    for (const Case& c : cases)
    {
        const std::string data = folders.root + "/DamagedArchive/Data";
        fs::remove_all(data);
        fs::create_directories(data);
        for (const fs::directory_entry& entry : fs::directory_iterator(folders.loose))
            if (entry.is_regular_file())
                fs::copy_file(entry.path(), data + "/" + entry.path().filename().string());
        Bytes copy = good;
        c.damage.apply(copy);
        std::ofstream(data + "/data.vezoz3d", std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(copy.data()), (std::streamsize)copy.size());

        ConsoleCapture console;
        EXPECT_EQ(StartPlayerOn(data), c.starts) << c.damage.what << "\n" << console.text;
        EXPECT_NE(console.text.find(c.message), std::string::npos) << c.damage.what << "\n" << console.text;
        StopPlayer();
    }
}

TEST(DamagedPlayerData, WithoutGlobalManagersThePlayerStopsWithItsMessage)
{
    const PlayerDataTestFolders& folders = GetPlayerDataTestFolders();
    const std::string data = folders.root + "/NoManagers/Data";
    fs::create_directories(data);
    fs::copy_file(folders.loose + "/level0", data + "/level0", fs::copy_options::overwrite_existing);
    ConsoleCapture console;
    EXPECT_FALSE(StartPlayerOn(data));
    EXPECT_NE(console.text.find("No GlobalGameManagers file was found at"), std::string::npos);
    StopPlayer();
}
