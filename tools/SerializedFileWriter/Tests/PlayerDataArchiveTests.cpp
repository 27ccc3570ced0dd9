/*
 * Checks which copy of a serialized file wins once a player data archive is mounted over its
 * folder. The test writes loose files and an archive into a temporary folder, with a different
 * value in each copy, so the number LoadValue returns tells where the data came from. Loading goes
 * through the global persistent manager, which has to exist before LoadValue is called.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Runtime/File/FileEntryData.h"
#include "Runtime/File/GlobalFileSystem.h"
#include "Runtime/serialize/PersistentManager.h"
#include "tools/ArchiveWriter/ArchiveWriter.h"
#include "Runtime/serialize/Tests/SerializedFileTestSupport.h"

namespace
{
ArchiveWriter::Bytes OneAssetFile(int32_t value)
{
    SerializedFileWriter writer;
    SFTestAsset* asset = CreateObjectOfType<SFTestAsset>();
    asset->value = value;
    // Path id 2 is the one LoadValue asks for. The writer keeps the serialized bytes, so the
    // object can go before Write().
    writer.AddObject(2, *asset);
    DestroySingleObject(asset);
    return writer.Write();
}

int32_t LoadValue(const std::string& path)
{
    PersistentManager& manager = GetPersistentManager();
    Object* object = manager.LoadPersistentObject(manager.InstanceIDForPathAndLocalID(core::string(path.c_str()), 2));
    // -1 stands for a missing object or one of another type; the files hold 3, 5 and 7.
    if (!object || !object->Is<SFTestAsset>())
        return -1;
    const int32_t value = static_cast<SFTestAsset*>(object)->value;
    DestroySingleObject(object);
    return value;
}
} // namespace

// The player's data: serialized files read through a generated
// "data.vezoz3d" mounted over the data folder win over loose copies; files
// the archive lacks come from the folder.
TEST(PlayerDataArchive, SerializedFilesLoadFromTheArchiveBeforeLooseFiles)
{
    char pattern[] = "/tmp/vz-playerdata-XXXXXX";
    // mkdtemp replaces the X characters in place, which is why the pattern is a writable array.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    CreatePersistentManager();
    ASSERT_TRUE(ArchiveWriter::WriteFile(folder + "/level0", OneAssetFile(3)));
    ASSERT_TRUE(ArchiveWriter::WriteFile(folder + "/sharedassets0.assets", OneAssetFile(5)));
    ArchiveWriter::Options options;
    options.blockSize = 64;  // the file spans several LZ4 blocks
    // The archive carries level0 with 7 against 3 in the loose copy; sharedassets0.assets exists
    // only loose, with 5.
    ASSERT_TRUE(ArchiveWriter::WriteFile(
        folder + "/data.vezoz3d",
        ArchiveWriter::WriteVezozFS({{"level0", OneAssetFile(7), ArchiveWriter::kNodeSerializedFile}}, options)));

    ASSERT_TRUE(GetFileSystem()->MountPlayerDataArchive(folder.c_str(), (folder + "/data.vezoz3d").c_str()));
    EXPECT_EQ(LoadValue(folder + "/level0"), 7);
    EXPECT_EQ(LoadValue(folder + "/sharedassets0.assets"), 5);

    DestroyPersistentManager();
    FileEntryData entry(folder.c_str());
    entry.handler->Delete(entry, true);
}
