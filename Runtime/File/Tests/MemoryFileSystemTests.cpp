/*
 * These tests drive MemoryFileSystem through a fixture that holds one instance rooted at "mem:/".
 * GoogleTest builds a fresh fixture for each test, so no files carry over from one test to the
 * next. The helpers turn a path into an attached entry, do the open, transfer and close, and
 * report failure as a value that a plain comparison can catch. The routing test works on the
 * global file system instead of the fixture's own instance.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/File/FileAccessor.h"
#include "Runtime/File/GlobalFileSystem.h"
#include "Runtime/File/MemoryFileSystem.h"

namespace
{
    class MemoryFileSystemTest : public ::testing::Test
    {
    protected:
        // Attaching creates nothing in the file system: tests also build entries for paths that do
        // not exist and then ask Exists about them.
        FileEntryData Entry(const char* path)
        {
            FileEntryData e;
            CopyFileEntryPath(e.path, path);
            fs.AttachEntry(e);
            return e;
        }

        // True means that the open succeeded and the full text was accepted. The entry is closed
        // even after a short write, so a failed write does not leave the file locked for the next
        // step.
        bool WriteText(const char* path, const std::string& text, FileOpenMode mode = kFileOpenWrite)
        {
            FileEntryData e = Entry(path);
            if (!fs.Open(e, mode, 0))
                return false;
            uint64_t n = 0;
            bool ok = fs.Write(e, text.size(), text.data(), &n) && n == text.size();
            fs.Close(e);
            return ok;
        }

        std::string ReadText(const char* path)
        {
            FileEntryData e = Entry(path);
            if (!fs.Open(e, kFileOpenRead, 0))
                return "<no file>";
            // The buffer takes its size from the open entry, and the final substr cuts it to the
            // count really read, so a short read shows up as a shorter string.
            std::string text(fs.Size(e), 0);
            uint64_t n = 0;
            fs.Read(e, text.size(), text.data(), &n);
            fs.Close(e);
            return text.substr(0, n);
        }

        // "<false>" marks a failed enumeration, which keeps a missing folder apart from an empty
        // one, whose result is an empty vector.
        std::vector<std::string> List(const char* path, bool recursive, uint32_t flags = 0)
        {
            FileEntryData e = Entry(path);
            FileEntryInfoList list;
            uint64_t counter = 0;
            std::vector<std::string> out;
            if (!fs.Enumerate(e, list, recursive, counter, flags))
                out.push_back("<false>");
            for (const FileEntryInfo& info : list)
                out.push_back(info.path);
            return out;
        }

        MemoryFileSystem fs{ "mem:/" };
    };
}

TEST_F(MemoryFileSystemTest, RootMustStandAtAPathBoundary)
{
    struct Case { const char* path; bool handled; bool absolute; const char* key; };
    // The root counts if it starts the path or follows a slash, and if a slash or the end comes
    // after it. "/cwd/mem:/x/" is therefore handled though not absolute, and its key "x" loses
    // both the prefix and the trailing slash. "notmem:" fails on the left side, "mem:x" on the
    // right.
    const Case cases[] = {
        { "mem:/a/B.txt", true, true, "a/b.txt" },
        { "mem:", true, true, "" },
        { "/cwd/mem:/x/", true, false, "x" },
        { "/data/notmem:/x", false, false, "/data/notmem:/x" },
        { "mem:x", false, false, "mem:x" },
        { "/local/file", false, false, "/local/file" },
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(fs.CanHandle(c.path), c.handled) << c.path;
        EXPECT_EQ(fs.IsAbsolute(c.path), c.absolute) << c.path;
        if (c.handled)
        {
            EXPECT_EQ(std::string(fs.KeyOf(c.path).c_str()), c.key) << c.path;
        }
    }
}

TEST_F(MemoryFileSystemTest, GlobalFileSystemSendsOnlyMemoryPathsToIt)
{
    // Creation has to come first, because the pointer from GetFileSystem is dereferenced at once.
    CreateGlobalFileSystem();
    GlobalFileSystem* global = GetFileSystem();
    ASSERT_NE(global->GetMemoryFileSystem(), nullptr);
    EXPECT_EQ(global->HandlerFor("mem:/save.dat"), global->GetMemoryFileSystem());
    // This path contains "mem:" after a slash but has no slash behind it, so it must go to another
    // handler.
    EXPECT_NE(global->HandlerFor("/tmp/mem:save"), global->GetMemoryFileSystem());
    EXPECT_TRUE(global->IsAbsolutePath("mem:/save.dat"));
}

TEST_F(MemoryFileSystemTest, PathsAreFoundInAnyCaseAndListedAsCreated)
{
    FileEntryData saves = Entry("mem:/Saves");
    ASSERT_TRUE(fs.MkDir(saves));
    ASSERT_TRUE(WriteText("mem:/Saves/Slot1.DAT", "one"));
    EXPECT_EQ(ReadText("mem:/saves/slot1.dat"), "one");
    // The query spells the folder "SAVES", yet the result keeps the spelling used at creation.
    EXPECT_EQ(List("mem:/SAVES", false), std::vector<std::string>({ "mem:/Saves/Slot1.DAT" }));
    FileEntryData dir = Entry("mem:/saves");
    // A name differing just in case is a duplicate, so MkDir fails and the existing folder stays.
    EXPECT_FALSE(fs.MkDir(dir));
    EXPECT_EQ(dir.error, kFileSystemErrorAlreadyExists);
    EXPECT_TRUE(fs.IsDirectory(dir));
}

TEST_F(MemoryFileSystemTest, SecondWriterIsRefusedAndWriteModesTruncateOrAppend)
{
    ASSERT_TRUE(WriteText("mem:/log.txt", "abc"));
    ASSERT_TRUE(WriteText("mem:/log.txt", "def", kFileOpenAppend));
    EXPECT_EQ(ReadText("mem:/log.txt"), "abcdef");
    // Two entries on one path show that the lock belongs to the file: while the first is open for
    // read and write, the second is refused even for reading.
    FileEntryData first = Entry("mem:/log.txt"), second = Entry("mem:/log.txt");
    ASSERT_TRUE(fs.Open(first, kFileOpenReadWrite, 0));
    EXPECT_TRUE(fs.IsLocked(first));
    EXPECT_FALSE(fs.Open(second, kFileOpenWrite, 0));
    EXPECT_FALSE(fs.Open(second, kFileOpenRead, 0));
    fs.Close(first);
    EXPECT_FALSE(fs.IsLocked(first));
    // The default mode truncates. Without that, "x" over "abcdef" would read back as "xbcdef".
    ASSERT_TRUE(WriteText("mem:/log.txt", "x"));
    EXPECT_EQ(ReadText("mem:/log.txt"), "x");
}

TEST_F(MemoryFileSystemTest, CopiesAreIndependentOnBothSides)
{
    ASSERT_TRUE(WriteText("mem:/a.txt", "original"));
    FileEntryData a = Entry("mem:/a.txt"), b = Entry("mem:/b.txt");
    ASSERT_TRUE(fs.Copy(a, b));
    EXPECT_EQ(ReadText("mem:/b.txt"), "original");
    // Writing the copy leaves the source alone ...
    ASSERT_TRUE(WriteText("mem:/b.txt", "copy changed"));
    EXPECT_EQ(ReadText("mem:/a.txt"), "original");
    // ... and writing the source leaves a fresh copy alone.
    FileEntryData c = Entry("mem:/c.txt");
    ASSERT_TRUE(fs.Copy(a, c));
    ASSERT_TRUE(WriteText("mem:/a.txt", "source changed"));
    EXPECT_EQ(ReadText("mem:/c.txt"), "original");
    EXPECT_EQ(ReadText("mem:/a.txt"), "source changed");
}

TEST_F(MemoryFileSystemTest, DeleteTellsChildrenFromSiblingsSharingTheName)
{
    // "dir-2" begins with "dir", and '-' sorts before '/', so in sorted order it falls between
    // "dir" and "dir/child.txt". A bare prefix test would take it for a child and make the
    // non-recursive delete below fail.
    FileEntryData dir = Entry("mem:/dir"), sibling = Entry("mem:/dir-2");
    ASSERT_TRUE(fs.MkDir(dir));
    ASSERT_TRUE(fs.MkDir(sibling));
    ASSERT_TRUE(WriteText("mem:/dir-2/keep.txt", "k"));
    EXPECT_TRUE(fs.Delete(dir, false));
    EXPECT_TRUE(fs.Exists(sibling));

    ASSERT_TRUE(fs.MkDir(dir));
    ASSERT_TRUE(WriteText("mem:/dir/child.txt", "c"));
    // A folder with content needs the recursive flag; the refused call must leave it in place.
    EXPECT_FALSE(fs.Delete(dir, false));
    EXPECT_TRUE(fs.Exists(dir));
    EXPECT_TRUE(fs.Delete(dir, true));
    FileEntryData child = Entry("mem:/dir/child.txt");
    EXPECT_FALSE(fs.Exists(child));
    EXPECT_EQ(ReadText("mem:/dir-2/keep.txt"), "k");
    FileEntryData root = Entry("mem:/");
    // The root cannot be deleted, even recursively.
    EXPECT_FALSE(fs.Delete(root, true));
}

TEST_F(MemoryFileSystemTest, MoveCarriesAFolderAndItsFiles)
{
    FileEntryData from = Entry("mem:/old"), to = Entry("mem:/New");
    ASSERT_TRUE(fs.MkDir(from));
    ASSERT_TRUE(WriteText("mem:/old/a.txt", "A"));
    // No MkDir was called for "sub": writing a file below a missing folder succeeds.
    ASSERT_TRUE(WriteText("mem:/old/sub/b.txt", "B"));
    ASSERT_TRUE(fs.Move(from, to));
    EXPECT_FALSE(fs.Exists(from));
    EXPECT_EQ(ReadText("mem:/new/a.txt"), "A");
    EXPECT_EQ(ReadText("mem:/new/sub/b.txt"), "B");
    // Moved files take the target's spelling "New", and "sub" gets no line of its own in the
    // recursive listing.
    EXPECT_EQ(List("mem:/new", true), std::vector<std::string>({ "mem:/New/a.txt", "mem:/New/sub/b.txt" }));

    // A file open for writing is not moved.
    FileEntryData open = Entry("mem:/new/a.txt"), target = Entry("mem:/moved.txt");
    ASSERT_TRUE(fs.Open(open, kFileOpenWrite, 0));
    EXPECT_FALSE(fs.Move(open, target));
    fs.Close(open);
    // The same move now succeeds, which ties the refusal above to the open handle.
    EXPECT_TRUE(fs.Move(open, target));
}

TEST_F(MemoryFileSystemTest, EnumerationFilters)
{
    for (const char* name : { "mem:/a.txt", "mem:/.hidden", "mem:/CVS", "mem:/b~", "mem:/c.TMP" })
        ASSERT_TRUE(WriteText(name, "x"));
    // The folder shares its extension with c.TMP but must survive the temp filter, which drops
    // files alone and ignores case.
    FileEntryData folder = Entry("mem:/folder.tmp");
    ASSERT_TRUE(fs.MkDir(folder));
    EXPECT_EQ(List("mem:/", false, kEnumerateSkipIgnoredNames | kEnumerateSkipTempFiles),
              std::vector<std::string>({ "mem:/a.txt", "mem:/folder.tmp" }));
    EXPECT_EQ(List("mem:/", false, kEnumerateSkipFiles), std::vector<std::string>({ "mem:/folder.tmp" }));
    EXPECT_EQ(List("mem:/missing", false), std::vector<std::string>({ "<false>" }));
}
