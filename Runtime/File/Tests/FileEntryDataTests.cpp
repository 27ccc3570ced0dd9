/*
 * Pins down how a file entry behaves as a value: what path text it keeps, which handlers it is
 * given, what copying carries over and what an entry without a handler answers. The tests build
 * entries from paths, which binds them to the local handler of the global file system, and then
 * call either the entry's own methods or the handler it points to.
 */
#include "Runtime/File/Tests/FileTestSupport.h"

#include "Runtime/File/FileAccessor.h"

TEST_F(TemporaryFolderTest, EntryStoresPathsCutAndWithSlashes)
{
    // 1039 characters is the longest path an entry keeps. Adding "tail" makes 1043, and the last
    // four are dropped without an error.
    std::string exact(1039, 'p');
    exact[0] = '/';
    FileEntryData whole(exact.c_str());
    EXPECT_EQ(std::strlen(whole.GetPath()), 1039u);

    std::string longer = exact + "tail";
    FileEntryData cut(longer.c_str());
    EXPECT_EQ(std::string(cut.GetPath()), exact);

    FileEntryData windows("C:\\a\\b");
    EXPECT_STREQ(windows.GetPath(), "C:/a/b");
    EXPECT_EQ(windows.handler, (FileSystemHandler*)GetFileSystem()->GetLocalFileSystem());
    EXPECT_EQ(windows.ioHandler, windows.handler);
}

TEST_F(TemporaryFolderTest, CopiesAreBoundButNeverOpen)
{
    WriteText("f", "x");
    FileEntryData entry(Path("f").c_str());
    ASSERT_TRUE(entry.handler->Open(entry, kFileOpenRead, 0));
    entry.error = kFileSystemErrorFailed;

    // The copy takes the path and both handlers but not the open handle or the error, so closing
    // the file stays the job of the source entry.
    FileEntryData copy(entry);
    EXPECT_EQ(copy.handle, nullptr);
    EXPECT_EQ(copy.error, kFileSystemErrorNone);
    EXPECT_EQ(copy.handler, entry.handler);
    EXPECT_STREQ(copy.GetPath(), entry.GetPath());

    FileEntryData assigned;
    assigned = entry;
    EXPECT_EQ(assigned.handle, nullptr);
    EXPECT_EQ(assigned.ioHandler, entry.ioHandler);

    void* handle = entry.handle;
    FileEntryData& alias = entry; // through a reference, so compilers do not flag the self-assignment
    // An assignment that cleared the target before reading the source would lose the open file
    // here.
    entry = alias;
    EXPECT_EQ(entry.handle, handle) << "self-assignment changes nothing";
    EXPECT_TRUE(entry.handler->Close(entry));
}

TEST_F(TemporaryFolderTest, UnboundEntriesAndAccessorsAnswerFalse)
{
    FileEntryData unbound;
    EXPECT_FALSE(unbound.Exists());
    EXPECT_FALSE(unbound.IsDir());
    EXPECT_EQ(unbound.Size(), 0u);
    EXPECT_FALSE(unbound.Lock(kFileLockExclusive, nullptr));

    FileAccessor never;
    EXPECT_TRUE(never.Close());
    // Starts above zero so that the check below proves the refused read wrote the count.
    uint64_t n = 3;
    char c;
    EXPECT_FALSE(never.Read(1, &c, &n));
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(never.Size(), 0u);
    EXPECT_FALSE(never.Open(unbound, kFileOpenRead)) << "an unbound entry has no I/O handler";
}

TEST_F(TemporaryFolderTest, DefaultsOfTheHandlerInterface)
{
    FileEntryData entry(Path("x").c_str());
    FileSystemHandler& h = *entry.handler;
    EXPECT_FALSE(h.QueryFlag(entry, 1));
    EXPECT_TRUE(h.GetEntryValue128(entry).IsZero());
    EXPECT_FALSE(h.UnsupportedOperation(entry));
    EXPECT_EQ(entry.error, kFileSystemErrorNotSupported);
    EXPECT_TRUE(h.DeleteRecursive(entry)) << "true whatever the delete gave";
    EXPECT_STREQ(h.Name(), "Local");
    EXPECT_TRUE(h.ResolvesRelativePaths("x"));
    EXPECT_EQ(std::string(h.ToNativePath("/n").c_str()), "/n");
}
