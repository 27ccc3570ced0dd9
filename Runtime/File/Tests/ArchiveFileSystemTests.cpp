#include <gtest/gtest.h>

#include <cstdint>

#include <cstdarg>
#include <cstring>
#include <thread>

#include "Runtime/File/ArchiveFileSystem.h"
#include "Runtime/File/HandlerChain.h"
#include "Runtime/File/PlatformFolders.h"
#include "Runtime/File/PlayerData.h"
#include "Runtime/File/Tests/ArchiveTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace ArchiveFileSystemTestsFile
{

using ArchiveWriter::Bytes;

namespace
{
    Bytes Text(const char* text) { return Bytes(text, text + std::strlen(text)); }

    std::vector<ArchiveWriter::Entry> DataEntries()
    {
        return {
            { "globalgamemanagers", Text("archived managers"), ArchiveWriter::kNodeSerializedFile },
            { "level0", Text("level zero"), ArchiveWriter::kNodeSerializedFile },
            { "Resources", Bytes(), ArchiveWriter::kNodeDirectory },
            { "Resources/vezoz default resources", Text("defaults"), 0 },
            { ".hidden", Text("h"), 0 },
            { "CVS", Text("c"), 0 },
            { "backup~", Text("b"), 0 },
        };
    }

    class ArchiveFileSystemTest : public ArchiveTest
    {
    protected:
        FileEntryData Entry(FileSystemHandler& fs, const std::string& path)
        {
            FileEntryData e;
            CopyFileEntryPath(e.path, path.c_str());
            fs.AttachEntry(e);
            return e;
        }

        std::string ReadAll(FileSystemHandler& fs, const std::string& path)
        {
            FileEntryData e = Entry(fs, path);
            FileAccessor accessor;
            if (!accessor.Open(e, kFileOpenRead))
                return "<no file>";
            std::string text(accessor.Size(), 0);
            uint64_t n = 0;
            if (!accessor.Read(text.size(), text.data(), &n))
                text = "<read failed>";
            accessor.Close();
            return text;
        }

        std::vector<std::string> List(FileSystemHandler& fs, const std::string& path, bool recursive, uint32_t flags)
        {
            FileEntryData e = Entry(fs, path);
            FileEntryInfoList list;
            uint64_t counter = 0;
            std::vector<std::string> out;
            if (!fs.Enumerate(e, list, recursive, counter, flags))
                out.push_back("<false>");
            for (const FileEntryInfo& info : list)
                out.push_back(std::string(info.path) + (info.isDirectory ? "/" : ""));
            return out;
        }
    };
}

TEST_F(ArchiveFileSystemTest, PathsResolveUnderTheRootOnlyAtAPathBoundary)
{
    ArchiveFileSystem fs(kMemFile, "/app/Data/");
    struct Case { const char* path; bool handled; const char* key; };
    const Case cases[] = {
        { "/app/Data/level0", true, "level0" },
        { "level0", false, "level0" },
        { "/app/Data", true, "" },
        { "/app/Data/", true, "" },
        { "/app/DataX/level0", false, "app/DataX/level0" },
        { "/app/Dat", false, "app/Dat" },
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(fs.CanHandle(c.path), c.handled) << c.path;
        EXPECT_EQ(fs.IsAbsolute(c.path), c.handled) << c.path;
        EXPECT_EQ(std::string(fs.ResolveKey(c.path).c_str()), c.key) << c.path;
    }
    EXPECT_EQ(std::string(fs.ToAbsolute("level0").c_str()), "/app/Data/level0");
}

TEST_F(ArchiveFileSystemTest, MountedNodesOpenReadSeekAndRefuseChanges)
{
    const std::string archive = WriteArchive("data.vezoz3d", ArchiveWriter::WriteVezozFS(DataEntries()));
    ArchiveFileSystem fs(kMemFile, m_Folder.c_str());
    ASSERT_TRUE(fs.MountArchive(archive.c_str(), nullptr));
    EXPECT_FALSE(fs.MountArchive(archive.c_str(), nullptr));
    EXPECT_EQ(fs.GetArchiveCount(), 1u);

    EXPECT_EQ(ReadAll(fs, Path("level0")), "level zero");
    EXPECT_EQ(ReadAll(fs, "globalgamemanagers"), "archived managers");
    EXPECT_EQ(ReadAll(fs, Path("missing")), "<no file>");
    FileEntryData level = Entry(fs, Path("level0"));
    EXPECT_FALSE(fs.Open(level, kFileOpenWrite, 0));
    EXPECT_FALSE(fs.Open(level, kFileOpenReadWrite, 0));
    EXPECT_EQ(fs.Size(level), 10u);
    EXPECT_TRUE(fs.Exists(level));
    FileEntryData resources = Entry(fs, Path("Resources"));
    EXPECT_TRUE(fs.IsDirectory(resources));
    EXPECT_FALSE(fs.IsDirectory(level));
    EXPECT_FALSE(fs.Delete(level, false));
    EXPECT_FALSE(fs.MkDir(resources));

    ASSERT_TRUE(fs.Open(level, kFileOpenRead, 0));
    EXPECT_FALSE(fs.Seek(level, 10, kFileSeekBegin));  // exactly the size
    // Offsets whose target overflows are refused and the position stays.
    EXPECT_FALSE(fs.Seek(level, INT64_MIN, kFileSeekEnd));
    EXPECT_FALSE(fs.Seek(level, INT64_MAX, kFileSeekCurrent));
    EXPECT_EQ(fs.Tell(level), 0u);
    ASSERT_TRUE(fs.Seek(level, 1, kFileSeekEnd));
    EXPECT_EQ(fs.Tell(level), 9u);
    char c = 0;
    uint64_t n = 0;
    ASSERT_TRUE(fs.Read(level, 1, &c, &n));
    EXPECT_EQ(c, 'o');
    EXPECT_FALSE(fs.ReadAt(level, 11, 1, &c, &n));
    EXPECT_FALSE(fs.Write(level, 1, "x", &n));
    EXPECT_TRUE(fs.Close(level));
    EXPECT_FALSE(fs.Close(level));
}

TEST_F(ArchiveFileSystemTest, EnumerationListsTopLevelNodesAndFiltersIgnoredNames)
{
    const std::string archive = WriteArchive("data.vezoz3d", ArchiveWriter::WriteVezozFS(DataEntries()));
    ArchiveFileSystem fs(kMemFile, m_Folder.c_str());
    ASSERT_TRUE(fs.MountArchive(archive.c_str(), nullptr));
    const std::string root = m_Folder + "/";
    EXPECT_EQ(List(fs, m_Folder, false, 0),
              std::vector<std::string>({ root + ".hidden", root + "CVS", root + "Resources/", root + "backup~",
                                         root + "globalgamemanagers", root + "level0" }));
    EXPECT_EQ(List(fs, m_Folder, false, kEnumerateSkipIgnoredNames),
              std::vector<std::string>({ root + "Resources/", root + "globalgamemanagers", root + "level0" }));
    EXPECT_EQ(List(fs, "Resources", true, 0), std::vector<std::string>({ "Resources/vezoz default resources" }));
    EXPECT_EQ(List(fs, "level", false, 0), std::vector<std::string>({ "<false>" }));
}

TEST_F(ArchiveFileSystemTest, UnmountDropsTheNodesButOpenFilesStayReadable)
{
    const std::string archive = WriteArchive("bundle.vezoz3d", ArchiveWriter::WriteVezozFS(DataEntries()));
    WriteText("loose.txt", "loose");
    // Serving its root only: the archive's own folder stays the local system's.
    ArchiveFileSystem fs(kMemFile, "archive:", false);
    ASSERT_TRUE(fs.MountArchive(archive.c_str(), "CAB-1/"));
    EXPECT_TRUE(fs.CanHandle("archive:/CAB-1/level0"));
    EXPECT_FALSE(fs.CanHandle(Path("loose.txt").c_str()));
    EXPECT_FALSE(fs.CanHandle("archive:x"));
    EXPECT_EQ(fs.FindArchive(archive.c_str()), fs.FindArchive(archive.c_str()));
    ASSERT_NE(fs.FindArchive(archive.c_str()), nullptr);
    EXPECT_EQ(ReadAll(fs, "archive:/CAB-1/level0"), "level zero");
    EXPECT_EQ(ReadAll(fs, Path("level0")), "<no file>");

    FileEntryData open = Entry(fs, "archive:/CAB-1/globalgamemanagers");
    ASSERT_TRUE(fs.Open(open, kFileOpenRead, 0));
    EXPECT_TRUE(fs.UnmountArchive(archive.c_str()));
    EXPECT_FALSE(fs.UnmountArchive(archive.c_str()));
    EXPECT_EQ(fs.FindArchive(archive.c_str()), nullptr);
    EXPECT_EQ(fs.GetArchiveCount(), 0u);
    EXPECT_EQ(ReadAll(fs, "archive:/CAB-1/level0"), "<no file>");
    EXPECT_EQ(fs.Size(open), 17u);
    std::string text(17, 0);
    uint64_t n = 0;
    EXPECT_TRUE(fs.Read(open, text.size(), text.data(), &n));
    EXPECT_EQ(text, "archived managers");
    EXPECT_TRUE(fs.Close(open));

    // Mountable again once gone.
    EXPECT_TRUE(fs.MountArchive(archive.c_str(), "CAB-1/"));
    EXPECT_EQ(ReadAll(fs, "archive:/CAB-1/level0"), "level zero");
}

TEST_F(ArchiveFileSystemTest, FailedMountLeavesNothingBehind)
{
    LogRecorder log;
    const std::string archive = WriteArchive("bad.vezoz3d", Text("VezozFS\0not an archive"));
    ArchiveFileSystem fs(kMemFile, m_Folder.c_str());
    EXPECT_FALSE(fs.MountArchive(archive.c_str(), nullptr));
    EXPECT_FALSE(fs.MountArchive(Path("absent.vezoz3d").c_str(), nullptr));
    EXPECT_EQ(fs.GetArchiveCount(), 0u);
    EXPECT_EQ(log.Count("Unable to open archive file: "), 1);
}

namespace
{
    std::vector<std::string> g_Console;
    bool RecordConsole(int level, const char* format, va_list args)
    {
        if (level == kLogOutputConsole)
        {
            char text[2048];
            vsnprintf(text, sizeof(text), format, args);
            g_Console.push_back(text);
        }
        return false;
    }
}

TEST_F(ArchiveFileSystemTest, PlayerDataArchiveWinsOverLooseFiles)
{
    WriteText("globalgamemanagers", "loose managers");
    WriteText("loose-only.txt", "only loose");
    GlobalFileSystem global;
    g_Console.clear();
    SetLogOutputHook(&RecordConsole);
    const std::string archivePath = Path("data.vezoz3d");
    EXPECT_FALSE(global.MountPlayerDataArchive(m_Folder.c_str(), archivePath.c_str()));
    EXPECT_TRUE(g_Console.empty());
    EXPECT_EQ(global.HandlerFor(Path("level0").c_str()), (FileSystemHandler*)global.GetLocalFileSystem());

    WriteArchive("data.vezoz3d", ArchiveWriter::WriteVezozFS(DataEntries()));
    EXPECT_TRUE(global.MountPlayerDataArchive(m_Folder.c_str(), archivePath.c_str()));
    SetLogOutputHook(nullptr);
    ASSERT_EQ(g_Console.size(), 1u);
    EXPECT_EQ(g_Console[0], "Loading player data from " + archivePath + "\n");

    FileSystemHandler* root = global.HandlerFor(Path("globalgamemanagers").c_str());
    EXPECT_STREQ(root->Name(), "Chain");
    EXPECT_EQ(ReadAll(*root, Path("globalgamemanagers")), "archived managers");
    EXPECT_EQ(ReadAll(*root, Path("loose-only.txt")), "only loose");
    EXPECT_EQ(ReadAll(*root, Path("level0")), "level zero");
}

TEST_F(ArchiveFileSystemTest, TwoThreadsReadingTheMountedPlayerDataNeitherDeadlockNorFail)
{
    // Each first read reopens the idle archive through the chain, which asks
    // the archive table again while the reader's file lock is held.
    // The process's own file system: the reader opens its archive through it.
    WriteArchive("data.vezoz3d", ArchiveWriter::WriteVezozFS(DataEntries()));
    ASSERT_TRUE(GetFileSystem()->MountPlayerDataArchive(m_Folder.c_str(), Path("data.vezoz3d").c_str()));
    FileSystemHandler* root = GetFileSystem()->HandlerFor(Path("level0").c_str());
    int failures[2] = {0, 0};
    auto reader = [&](int index, const char* name, const char* expected) {
        for (int i = 0; i < 300; ++i)
            if (ReadAll(*root, Path(name)) != expected)
                ++failures[index];
    };
    std::thread first(reader, 0, "level0", "level zero");
    std::thread second(reader, 1, "globalgamemanagers", "archived managers");
    first.join();
    second.join();
    EXPECT_EQ(failures[0], 0);
    EXPECT_EQ(failures[1], 0);
    // The mount lives as long as the file system; later tests get a fresh one.
    DestroyGlobalFileSystem();
    CreateGlobalFileSystem();
}

TEST_F(ArchiveFileSystemTest, UnreadablePlayerDataArchiveIsReported)
{
    WriteArchive("data.vezoz3d", Text("garbage"));
    GlobalFileSystem global;
    g_Console.clear();
    SetLogOutputHook(&RecordConsole);
    const std::string archivePath = Path("data.vezoz3d");
    EXPECT_FALSE(global.MountPlayerDataArchive(m_Folder.c_str(), archivePath.c_str()));
    SetLogOutputHook(nullptr);
    ASSERT_EQ(g_Console.size(), 2u);
    EXPECT_EQ(g_Console[1], "Failed to install Player data archive: " + archivePath + "!\n");
    EXPECT_STREQ(global.HandlerFor(Path("x").c_str())->Name(), "Chain");
}

namespace
{
    class FixedFolders : public XdgPlatformFolders
    {
    public:
        core::string GetDocumentsPath() override { return documents; }
        core::string GetCachesPath() override { return caches; }
        core::string documents, caches;
    };
}

TEST_F(ArchiveFileSystemTest, ApplicationFoldersAreCreatedWhenMissing)
{
    FixedFolders folders;
    folders.documents = CPath("Documents/deep");
    folders.caches = core::string("");
    SetPlatformFolders(&folders);
    EXPECT_FALSE(IsDirectoryCreated(folders.documents));
    EXPECT_EQ(std::string(GetPersistentDataPath().c_str()), Path("Documents/deep"));
    EXPECT_TRUE(IsDirectoryCreated(folders.documents));
    EXPECT_EQ(std::string(GetTemporaryCachePath().c_str()), "");
    WriteText("blocked", "a file");
    folders.caches = CPath("blocked/caches");
    EXPECT_EQ(std::string(GetTemporaryCachePath().c_str()), "");
    SetPlatformFolders(nullptr);

    const std::string dataPath = GetApplicationDataPath().c_str();
    EXPECT_EQ(dataPath, std::string(GetFileSystem()->GetApplicationContentsPath().c_str()) + "/Data");
}

}  // namespace ArchiveFileSystemTestsFile
