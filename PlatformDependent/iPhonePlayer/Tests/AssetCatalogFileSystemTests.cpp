/*
 * Runs the asset catalog file system against a real folder made for each test, holding one
 * 120-byte asset, one file outside the folder and a link that leads to it. Each test builds an
 * entry from a path, attaches it to the handler and then opens, reads, seeks or queries through
 * the handler. Position and error are read back after the calls, so the tests cover the state an
 * entry keeps between them as well as the results. Names that leave the folder must look the same
 * as names that do not exist.
 */
#include "PlatformDependent/iPhonePlayer/AssetCatalogFileSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Runtime/File/FileEntryData.h"

namespace
{
    class AssetCatalogTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // A writable array, because mkdtemp replaces the X characters in place with the name
            // it chose.
            char pattern[] = "/tmp/vezoz-res-XXXXXX";
            ASSERT_NE(mkdtemp(pattern), nullptr);
            m_Root = pattern;
            m_Folder = m_Root + "/Data/DataAssets";
            std::filesystem::create_directories(m_Folder + "/sounds");
            // Each byte equals its own offset, so the first byte of a read tells where the read
            // began.
            std::vector<char> bytes(120);
            for (size_t i = 0; i < bytes.size(); ++i)
                bytes[i] = (char)i;
            Write(m_Folder + "/sounds/click", bytes);
            Write(m_Root + "/outside", std::vector<char>(8, 'x'));
            // The link's name lies inside the asset folder but its target does not, so checking
            // the text of the path alone would let it through.
            std::filesystem::create_symlink(m_Root + "/outside", m_Folder + "/leak");
            m_Handler = std::make_unique<AssetCatalogFileSystemHandler>("res:", m_Folder.c_str());
        }

        void TearDown() override
        {
            // The handler goes first, while the folder it works on still exists.
            m_Handler.reset();
            std::filesystem::remove_all(m_Root);
        }

        static void Write(const std::string& path, const std::vector<char>& bytes)
        {
            std::ofstream out(path, std::ios::binary);
            out.write(bytes.data(), (std::streamsize)bytes.size());
        }

        // An entry has to carry its path before it is attached; the handler calls in these tests
        // all take an entry prepared this way.
        FileEntryData Entry(const char* path)
        {
            FileEntryData entry;
            CopyFileEntryPath(entry.path, path);
            m_Handler->AttachEntry(entry);
            return entry;
        }

        std::string m_Root;
        std::string m_Folder;
        std::unique_ptr<AssetCatalogFileSystemHandler> m_Handler;
    };
}

TEST_F(AssetCatalogTest, ReadsClampToTheAssetAndMoveThePosition)
{
    FileEntryData entry = Entry("res:/sounds/click");
    ASSERT_TRUE(m_Handler->Open(entry, kFileOpenRead, 0));
    EXPECT_EQ(m_Handler->Size(entry), 120u);

    // Filled with 0xff, a value the asset does not contain (its bytes run from 0 to 119), so an
    // untouched byte can be told from a copied one.
    std::vector<uint8_t> buffer(100, 0xff);
    uint64_t read = 0;
    // Asking for 100 bytes at 90 passes the end at 120, so 120 - 90 = 30 bytes arrive and the call
    // still succeeds.
    EXPECT_TRUE(m_Handler->ReadAt(entry, 90, 100, buffer.data(), &read));
    EXPECT_EQ(read, 30u);
    EXPECT_EQ(buffer[0], 90);
    EXPECT_EQ(buffer[29], 119);
    EXPECT_EQ(buffer[30], 0xff) << "nothing written past the bytes read";
    EXPECT_EQ(m_Handler->Tell(entry), 120u);

    // A start beyond the end is no failure: nothing is read, and the position becomes 200 without
    // being pulled back to 120.
    EXPECT_TRUE(m_Handler->ReadAt(entry, 200, 10, buffer.data(), &read));
    EXPECT_EQ(read, 0u);
    EXPECT_EQ(m_Handler->Tell(entry), 200u);

    ASSERT_TRUE(m_Handler->Seek(entry, 10, kFileSeekBegin));
    EXPECT_TRUE(m_Handler->Read(entry, 5, buffer.data(), &read));
    EXPECT_EQ(read, 5u);
    EXPECT_EQ(buffer[0], 10);
    EXPECT_TRUE(m_Handler->Close(entry));
    EXPECT_FALSE(m_Handler->Close(entry));
    EXPECT_FALSE(m_Handler->ReadAt(entry, 0, 1, buffer.data(), &read)) << "closed";
}

TEST_F(AssetCatalogTest, SeekOrigins)
{
    FileEntryData entry = Entry("res:sounds/click");
    ASSERT_TRUE(m_Handler->Open(entry, kFileOpenRead, 0));
    struct Case
    {
        int64_t offset;
        int origin;
        bool result;
        uint64_t position;
    };
    // The rows run in order on one open entry, each starting where the last one stopped. From 110,
    // a step of 5 gives 115; 121 from the beginning is one past the size and is refused, so 115
    // stays.
    const Case cases[] = {
        {0, kFileSeekEnd, true, 120},     // the end
        {10, kFileSeekEnd, true, 110},    // counted back from the end
        {121, kFileSeekEnd, false, 110},  // before the start: refused, position kept
        {5, kFileSeekCurrent, true, 115},
        {121, kFileSeekBegin, false, 115},
        {7, 0, true, 0},  // any other origin resets
        {30, kFileSeekBegin, true, 30},
        {7, 4, true, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(m_Handler->Seek(entry, c.offset, (FileSeekOrigin)c.origin), c.result) << c.offset << " " << c.origin;
        EXPECT_EQ(m_Handler->Tell(entry), c.position) << c.offset << " " << c.origin;
    }
    m_Handler->Close(entry);
}

TEST_F(AssetCatalogTest, ClaimsOnlyItsPrefixAndRefusesWrites)
{
    EXPECT_TRUE(m_Handler->CanHandle("res:x"));
    EXPECT_FALSE(m_Handler->CanHandle("resources/x"));
    EXPECT_FALSE(m_Handler->CanHandle("RES:x"));
    EXPECT_EQ(m_Handler->ToAbsolute("x"), core::string("res:/x"));
    EXPECT_STREQ(m_Handler->Name(), "AssetCatalog");

    FileEntryData entry = Entry("res:sounds/click");
    EXPECT_FALSE(m_Handler->Open(entry, kFileOpenWrite, 0));
    EXPECT_FALSE(m_Handler->Open(entry, kFileOpenAppend, 0));
    EXPECT_FALSE(m_Handler->MkDir(entry));
    EXPECT_FALSE(m_Handler->Delete(entry, false));
    core::string path;
    uint64_t offset = 0, size = 0;
    // The refusal must also leave its reason in the entry, which the next check reads.
    EXPECT_FALSE(m_Handler->GetFileLocation(entry, path, offset, size));
    EXPECT_EQ(entry.error, kFileSystemErrorNotSupported);
}

TEST_F(AssetCatalogTest, MissingAndOutsideNamesAreNoAssets)
{
    // The first two are missing; the rest would reach outside the folder.
    for (const char* path : {"res:nothing", "res:sounds", "res:../outside", "res:sounds/../../outside",
                             "res:sounds/..", "res:leak", "res:", "res:sounds\\click"})
    {
        // A fresh entry for each path, so no state carries over from the name before. "res:sounds"
        // names a folder that SetUp created, and a folder does not count as an asset.
        FileEntryData entry = Entry(path);
        EXPECT_FALSE(m_Handler->Exists(entry)) << path;
        EXPECT_EQ(m_Handler->Size(entry), 0u) << path;
        EXPECT_FALSE(m_Handler->Open(entry, kFileOpenRead, 0)) << path;
    }
    FileEntryData entry = Entry("res://sounds/click");
    EXPECT_TRUE(m_Handler->Exists(entry)) << "the slashes after the prefix are skipped";
    EXPECT_EQ(m_Handler->Size(entry), 120u) << "closed entries answer the asset's size";
}
