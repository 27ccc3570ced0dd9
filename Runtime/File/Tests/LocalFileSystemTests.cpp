/*
 * Checks the POSIX handler and its phone variant against the real file system, from path splitting
 * and open modes to locks, enumeration, interrupted calls and standard folders. Files are made
 * with the fixture's helpers or plain system calls, changed through a handler, an entry or a
 * FileAccessor, and in many tests inspected with stat or a fresh read, so that the handler's
 * return value isn't the only evidence. Several tests alter state shared by the process, such as
 * the current directory, HOME or the SIGUSR1 action, which has to be put back before later tests
 * run.
 */
#include "Runtime/File/Tests/FileTestSupport.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utime.h>

#include "Runtime/File/FileAccessor.h"
#include "Runtime/File/LocalFileSystemiPhone.h"
#include "Runtime/File/PlatformFolders.h"

namespace
{
    class LocalFileSystemTest : public TemporaryFolderTest
    {
    protected:
        LocalFileSystemPosix& Local() { return *GetFileSystem()->GetLocalFileSystem(); }

        std::string ReadAll(const std::string& name)
        {
            // GetFileLength gives 0 for a missing file, so an empty result stands for an empty
            // file as well as for none. A test that cares has to check for existence separately.
            std::string text(GetFileLength(CPath(name)), '\0');
            if (!text.empty())
            {
                EXPECT_TRUE(ReadFromFile(CPath(name), text.data(), 0, text.size()));
            }
            return text;
        }
    };
}

TEST_F(LocalFileSystemTest, PathComponentsAndParents)
{
    LocalFileSystemPosix& fs = Local();
    // A slash outranks a backslash: "a/b\c" is split at the '/', which leaves "b\c" whole.
    // Backslashes separate only when the path has no slash.
    EXPECT_STREQ(fs.LastComponent("a/b\\c"), "b\\c");
    EXPECT_STREQ(fs.LastComponent("a\\b"), "b");
    EXPECT_STREQ(fs.LastComponent("abc"), "abc");

    // A trailing slash is ignored and backslashes come back as slashes, so "/a/b/" gives "/a" and
    // "a\b\c" gives "a/b". The parent of "/a" is an empty string with a true result; "/" and "abc"
    // have no parent and give false.
    struct { const char* path; bool has; const char* parent; } cases[] = {
        {"/a/b/", true, "/a"}, {"/a", true, ""}, {"/", false, ""}, {"abc", false, ""}, {"a\\b\\c", true, "a/b"},
    };
    for (const auto& c : cases)
    {
        // Preset so that a false result can be shown to leave the output string alone.
        core::string parent("unchanged");
        EXPECT_EQ(fs.GetParentPath(c.path, parent), c.has) << c.path;
        EXPECT_EQ(std::string(parent.c_str()), c.has ? c.parent : "unchanged") << c.path;
    }
}

TEST_F(LocalFileSystemTest, ToAbsoluteExpandsHomeAndJoinsCurrentDirectory)
{
    LocalFileSystemPosix& fs = Local();
    core::string home = fs.GetHomeFolder();
    EXPECT_EQ(std::string(fs.ToAbsolute("~/x").c_str()), std::string(home.c_str()) + "/x");

    // The join works on the stored text, so /var/app doesn't have to exist on the machine.
    core::string previous = GetFileSystem()->SetCurrentDirectory("/var/app");
    EXPECT_EQ(std::string(fs.ToAbsolute("rel/x").c_str()), "/var/app/rel/x");
    EXPECT_EQ(std::string(fs.ToAbsolute("/abs").c_str()), "/abs");
    GetFileSystem()->SetCurrentDirectory(previous.c_str());
}

TEST_F(LocalFileSystemTest, OpenModesReadWriteAndAppend)
{
    FileAccessor file;
    // Mode 2 on a missing file creates it.
    ASSERT_TRUE(file.OpenPath(Path("rw").c_str(), kFileOpenReadWrite));
    uint64_t n = 0;
    ASSERT_TRUE(file.Write(5, "hello", &n));
    EXPECT_EQ(n, 5u);
    EXPECT_TRUE(file.Close());

    // Mode 2 on an existing file keeps its bytes.
    FileAccessor again;
    ASSERT_TRUE(again.OpenPath(Path("rw").c_str(), kFileOpenReadWrite));
    EXPECT_EQ(again.Size(), 5u);
    again.Close();

    FileAccessor append;
    // Append mode writes at the end without a seek, so the 6 new bytes follow the 5 already there.
    ASSERT_TRUE(append.OpenPath(Path("rw").c_str(), kFileOpenAppend));
    ASSERT_TRUE(append.Write(6, " world", &n));
    append.Close();
    EXPECT_EQ(ReadAll("rw"), "hello world");

    // Any mode above 3 opens for reading: a write then fails.
    FileAccessor odd;
    ASSERT_TRUE(odd.OpenPath(Path("rw").c_str(), (FileOpenMode)9));
    EXPECT_FALSE(odd.Write(1, "x", &n));
    char c[2] = {};
    // The refused write leaves the file usable and the position at 0, so the read gets the "h".
    // The array has a second, zeroed element, which ends the string for the comparison.
    EXPECT_TRUE(odd.Read(1, c, &n));
    EXPECT_STREQ(c, "h");
}

TEST_F(LocalFileSystemTest, SeekTellAndReadAtEnd)
{
    WriteText("f", "0123456789");
    FileAccessor file;
    ASSERT_TRUE(file.OpenPath(Path("f").c_str(), kFileOpenRead));
    char buffer[4] = {};
    uint64_t n = 0;
    // Origins 0 and 7 behave like the beginning.
    for (int origin : {0, 7, (int)kFileSeekBegin})
    {
        ASSERT_TRUE(file.Seek(3, (FileSeekOrigin)origin));
        EXPECT_EQ(file.Tell(), 3u);
    }
    // Two before the end of 10 bytes is offset 8, so a request for 4 bytes gets 2. A read that
    // delivers fewer bytes than asked for still counts as a success.
    ASSERT_TRUE(file.Seek(-2, kFileSeekEnd));
    EXPECT_TRUE(file.Read(4, buffer, &n));
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(std::string(buffer, 2), "89");
    // At the end: false with 0 bytes.
    n = 99;
    // The end of the data gives false, a count of 0 and no error. The error field is what tells it
    // apart from a real failure, and the pipe test below relies on that.
    EXPECT_FALSE(file.Read(4, buffer, &n));
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(file.GetEntry().error, kFileSystemErrorNone);
}

TEST_F(LocalFileSystemTest, FailedOpenLeavesClosableEntryWithMappedError)
{
    FileEntryData entry(Path("missing/file").c_str());
    EXPECT_FALSE(entry.handler->Open(entry, kFileOpenRead, 0));
    EXPECT_EQ(entry.error, kFileSystemErrorNotFound);
    // A failed open still leaves a handle in the entry. Reads and seeks on it are refused, and
    // Close is what sets it back to null, so a caller has to close even after a failure.
    ASSERT_NE(entry.handle, nullptr);
    uint64_t n = 7;
    char c;
    EXPECT_FALSE(entry.handler->Read(entry, 1, &c, &n));
    EXPECT_FALSE(entry.handler->Seek(entry, 0, kFileSeekBegin));
    EXPECT_TRUE(entry.handler->Close(entry));
    EXPECT_EQ(entry.handle, nullptr);

    // Errors without a code of their own, such as ENOSPC and EIO, end up in the general failure.
    struct { int err; FileSystemError code; } map[] = {
        {0, kFileSystemErrorNone}, {ENOENT, kFileSystemErrorNotFound}, {EEXIST, kFileSystemErrorAlreadyExists},
        {EPERM, kFileSystemErrorAccessDenied}, {EACCES, kFileSystemErrorAccessDenied},
        {EXDEV, kFileSystemErrorCrossDevice}, {ENOSPC, kFileSystemErrorFailed}, {EIO, kFileSystemErrorFailed},
    };
    for (const auto& m : map)
        EXPECT_EQ(FileSystemErrorFromErrno(m.err), m.code) << m.err;
}

TEST_F(LocalFileSystemTest, CopyKeepsBytesAndPermissions)
{
    LocalFileSystemPosix& fs = Local();
    // An empty file and one that takes several 65,536-byte chunks.
    std::string big(200000, '\0');
    // 200,000 bytes make three full chunks of 65,536 (196,608 in all) and a rest of 3,392, so both
    // the loop and its short last round are run.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = (char)(i * 31 + 7);
    WriteText("empty", "");
    WriteText("big", big);
    // The modes are set by hand because the umask shapes those of a new file. 0640 and 0600 differ
    // from the common default of 0644, so a copy that didn't carry the bits over would show.
    ASSERT_EQ(chmod(Path("empty").c_str(), 0640), 0);
    ASSERT_EQ(chmod(Path("big").c_str(), 0600), 0);

    for (const char* name : {"empty", "big"})
    {
        FileEntryData from(Path(name).c_str());
        FileEntryData to(Path(std::string(name) + ".copy").c_str());
        ASSERT_TRUE(fs.Copy(from, to)) << name;
        struct stat a, b;
        ASSERT_EQ(stat(Path(name).c_str(), &a), 0);
        ASSERT_EQ(stat(Path(std::string(name) + ".copy").c_str(), &b), 0);
        // The mask keeps the permission, set-id and sticky bits and drops the file type.
        EXPECT_EQ(a.st_mode & 07777, b.st_mode & 07777) << name;
        EXPECT_EQ(ReadAll(std::string(name) + ".copy"), ReadAll(name)) << name;
    }
    EXPECT_EQ(ReadAll("big.copy"), big);

    FileEntryData missing(Path("nothing").c_str());
    FileEntryData target(Path("nothing.copy").c_str());
    EXPECT_FALSE(fs.Copy(missing, target));
}

TEST_F(LocalFileSystemTest, DeleteFolderNeedsRecursion)
{
    ASSERT_TRUE(CreateDirectory(CPath("tree")));
    ASSERT_TRUE(CreateDirectory(CPath("tree/sub")));
    WriteText("tree/a", "a");
    WriteText("tree/sub/b", "b");

    FileEntryData tree(Path("tree").c_str());
    // The folder has content, so it is refused without recursion and stays in place. The recursive
    // call has to empty tree/sub before it can remove it, and then the same for tree.
    EXPECT_FALSE(tree.Delete(false));
    EXPECT_TRUE(IsDirectoryCreated(CPath("tree")));
    EXPECT_TRUE(tree.Delete(true));
    EXPECT_FALSE(IsPathCreated(CPath("tree")));
}

TEST_F(LocalFileSystemTest, SymbolicLinks)
{
    ASSERT_TRUE(CreateDirectory(CPath("real")));
    WriteText("real/kept", "k");
    ASSERT_EQ(symlink(Path("real").c_str(), Path("link").c_str()), 0);

    FileEntryData link(Path("link").c_str());
    EXPECT_TRUE(link.handler->IsSymLink(link));
    // IsDir follows the link while IsSymLink looks at the link itself, so both are true here. Code
    // that walks a tree has to ask about the link first, or it would wander into the target.
    EXPECT_TRUE(link.IsDir());
    FileEntryData resolved;
    ASSERT_TRUE(link.handler->RealPath(link, resolved));
    char expected[4096];
    // The temporary folder may itself lie behind a link, so the expected text comes from realpath
    // and not from the path the test built.
    ASSERT_NE(realpath(Path("real").c_str(), expected), nullptr);
    EXPECT_STREQ(resolved.GetPath(), expected);
    EXPECT_EQ(resolved.handler, link.handler);

    // Deleting a link to a folder removes the link, never what it points at.
    EXPECT_TRUE(link.Delete(true));
    EXPECT_FALSE(IsPathCreated(CPath("link")));
    EXPECT_TRUE(IsFileCreated(CPath("real/kept")));
}

TEST_F(LocalFileSystemTest, ReadOnlyPermissions)
{
    WriteText("ro", "x");
    // Starts from a known mode with a group write bit. Read-only clears the write bits, 0664 to
    // 0444, and lifting it gives back the owner's alone, 0644, so the round trip doesn't restore
    // the group's bit.
    ASSERT_EQ(chmod(Path("ro").c_str(), 0664), 0);
    FileEntryData entry(Path("ro").c_str());
    EXPECT_FALSE(entry.handler->IsReadOnly(entry));
    ASSERT_TRUE(entry.handler->SetReadOnly(entry, true));
    struct stat st;
    ASSERT_EQ(stat(Path("ro").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    EXPECT_TRUE(entry.handler->IsReadOnly(entry));
    ASSERT_TRUE(entry.handler->SetReadOnly(entry, false));
    ASSERT_EQ(stat(Path("ro").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);

    FileEntryData missing(Path("none").c_str());
    EXPECT_FALSE(missing.handler->SetReadOnly(missing, true));
    EXPECT_FALSE(missing.handler->IsReadOnly(missing));
}

TEST_F(LocalFileSystemTest, LocksBetweenTwoDescriptors)
{
    WriteText("locked", "data");
    FileEntryData first(Path("locked").c_str());
    FileEntryData second(Path("locked").c_str());
    // Lock opens the file itself, as the entry had no handle before. Both entries live in one
    // process and still exclude each other, so the lock belongs to the open descriptor, as with
    // flock; fcntl record locks, which belong to the process, wouldn't clash here.
    ASSERT_TRUE(first.handler->Lock(first, kFileLockExclusive));
    EXPECT_NE(first.handle, nullptr);
    EXPECT_TRUE(IsFileLocked(CPath("locked")));
    EXPECT_TRUE(FileEntryData(m_Folder.c_str()).IsLocked()) << "a folder is locked when a file below it is";

    EXPECT_FALSE(second.handler->Lock(second, kFileLockExclusive));
    EXPECT_EQ(second.handle, nullptr) << "the failed lock leaves its entry closed";

    // Unlocking also closes the entry, which is why the handle is null afterwards and a second
    // unlock has nothing to work on.
    EXPECT_TRUE(first.handler->Lock(first, kFileLockUnlock));
    EXPECT_EQ(first.handle, nullptr);
    EXPECT_FALSE(IsFileLocked(CPath("locked")));
    EXPECT_FALSE(first.handler->Lock(first, kFileLockUnlock)) << "unlocking a closed entry";

    // Shared locks coexist; the accessor takes over the locked descriptor.
    FileAccessor viaLock;
    ASSERT_TRUE(first.Lock(kFileLockShared, &viaLock));
    ASSERT_TRUE(second.handler->Lock(second, kFileLockShared));
    char buffer[4];
    uint64_t n = 0;
    EXPECT_TRUE(viaLock.ReadAt(0, 4, buffer, &n));
    EXPECT_EQ(std::string(buffer, n), "data");
    EXPECT_TRUE(second.handler->Lock(second, kFileLockUnlock));
    // The lock now lives with the accessor's entry, so the unlock has to go through that entry and
    // not through first.
    EXPECT_TRUE(viaLock.GetEntry().handler->Lock(viaLock.GetEntry(), kFileLockUnlock));
}

TEST_F(LocalFileSystemTest, EnumerationFlagsHideNamedEntries)
{
    ASSERT_TRUE(CreateDirectory(CPath(".git")));
    ASSERT_TRUE(CreateDirectory(CPath("CVS")));
    ASSERT_TRUE(CreateDirectory(CPath("b.tmp")));
    ASSERT_TRUE(CreateDirectory(CPath("dir")));
    WriteText("notes~", "n");
    WriteText("a.TMP", "t");
    WriteText("plain", "12345");
    WriteText(".hidden", "h");
    WriteText("dir/inner", "123");

    // The rows show how the filters divide the names. A leading dot means hidden, for files and
    // folders under separate flags. The temp filter drops the file a.TMP whatever its case but
    // keeps the folder b.tmp. The ignored names take out .git, .hidden, CVS and notes~ together.
    // dir/inner is in no row because these listings don't enter folders.
    struct { uint32_t flags; std::vector<std::string> expected; } cases[] = {
        {0, {".git", ".hidden", "CVS", "a.TMP", "b.tmp", "dir", "notes~", "plain"}},
        {kEnumerateSkipIgnoredNames, {"a.TMP", "b.tmp", "dir", "plain"}},
        {kEnumerateSkipTempFiles, {".git", ".hidden", "CVS", "b.tmp", "dir", "notes~", "plain"}},
        {kEnumerateSkipHiddenFiles, {".git", "CVS", "a.TMP", "b.tmp", "dir", "notes~", "plain"}},
        {kEnumerateSkipHiddenFolders, {".hidden", "CVS", "a.TMP", "b.tmp", "dir", "notes~", "plain"}},
        {kEnumerateSkipFiles, {".git", ".hidden", "CVS", "b.tmp", "dir"}},
        {kEnumerateSkipFolders, {".git", ".hidden", "a.TMP", "notes~", "plain"}},
    };
    for (const auto& c : cases)
    {
        FolderContentsSet set;
        core::string base(m_Folder.c_str());
        GetFolderContentsAtPath(base, c.flags, set, kFolderContentsRelativeToBase, base);
        // The names are compared in the set's own order, by byte value: dots first, then capitals,
        // then small letters. A new expected name has to be put in its place in that order.
        std::vector<std::string> names;
        for (const core::string& s : set)
            names.push_back(s.c_str());
        EXPECT_EQ(names, c.expected) << "flags " << c.flags;
    }

    // Recursive listing enters folders; summing adds only file sizes that pass the filter.
    FileEntryData root(m_Folder.c_str());
    FileEntryInfoList list(kMemFile);
    uint64_t sum = 0;
    ASSERT_TRUE(root.handler->Enumerate(root, list, true, sum, 0));
    bool sawInner = false;
    for (size_t i = 0; i < list.size(); ++i)
    {
        sawInner |= std::string(list[i].path) == Path("dir/inner");
        if (std::string(list[i].path) == Path(".hidden"))
        {
            EXPECT_TRUE(list[i].isHidden);
        }
        if (std::string(list[i].path) == Path("dir"))
        {
            EXPECT_TRUE(list[i].isDirectory);
        }
    }
    EXPECT_TRUE(sawInner);
    // With both filters on, only plain with 5 bytes and dir/inner with 3 are left. notes~ and
    // .hidden go as ignored names and a.TMP as a temp file, and folders add nothing.
    ASSERT_TRUE(root.handler->Enumerate(root, list, true, sum, kEnumerateSumSizesOnly | kEnumerateSkipIgnoredNames | kEnumerateSkipTempFiles));
    EXPECT_EQ(sum, 5u + 3u);
}

TEST_F(LocalFileSystemTest, MoveTruncateTimesAndLocation)
{
    WriteText("m", "123456");
    FileEntryData from(Path("m").c_str());
    FileEntryData to(Path("moved").c_str());
    // Move reports its error in the source entry. The second call fails because the first has
    // already taken the source away, and the error it leaves replaces the earlier "none".
    ASSERT_TRUE(from.handler->Move(from, to));
    EXPECT_EQ(from.error, kFileSystemErrorNone);
    EXPECT_FALSE(from.handler->Move(from, to));
    EXPECT_EQ(from.error, kFileSystemErrorNotFound);

    ASSERT_TRUE(to.handler->Truncate(to, 2));
    EXPECT_EQ(to.Size(), 2u);

    struct utimbuf old = {1000000000, 1000000000};
    ASSERT_EQ(utime(Path("moved").c_str(), &old), 0);
    // Times are counted in units of 100 ns, 10,000,000 to a second, plus a fixed offset for the
    // Unix epoch. For 1,000,000,000 s that is 10,000,000,000,000,000 + 621,355,968,000,000,000 =
    // 631,355,968,000,000,000.
    EXPECT_EQ(to.handler->ModTime(to), 1000000000LL * 10000000 + 621355968000000000LL);
    // SetModTime is given no time here, so the test can't expect an exact value and only checks
    // that the stamp moved on from the old one set above.
    ASSERT_TRUE(to.handler->SetModTime(to));
    EXPECT_GT(to.handler->ModTime(to), FileTimeFromUnixSeconds(1000000000));
    FileEntryData gone(Path("gone").c_str());
    EXPECT_EQ(gone.handler->ModTime(gone), 0);

    core::string where;
    // offset starts at 9 so that the 0 expected below has to be written by the call.
    uint64_t offset = 9, size = 0;
    ASSERT_TRUE(to.GetFileLocation(where, offset, size));
    EXPECT_EQ(std::string(where.c_str()), Path("moved"));
    EXPECT_EQ(offset, 0u);
    EXPECT_EQ(size, 2u);
    EXPECT_FALSE(gone.GetFileLocation(where, offset, size));
    EXPECT_FALSE(to.handler->ExistsWithOption(to, true));
    EXPECT_TRUE(to.handler->ExistsWithOption(to, false));
}

namespace
{
    // An empty function is needed: an ignored signal doesn't interrupt a blocked call, and the
    // default action of SIGUSR1 would end the process.
    void IgnoreSignal(int) {}

    // Interrupts the given thread with SIGUSR1 every millisecond until stopped.
    struct Interrupter
    {
        explicit Interrupter(pthread_t target) : m_Target(target), m_Thread([this] {
            while (!m_Stop.load())
            {
                // The target has to be alive for as long as signals are sent. That holds because
                // the test passes its own thread and destroys the interrupter before it returns.
                pthread_kill(m_Target, SIGUSR1);
                usleep(1000);
            }
        }) {}
        ~Interrupter()
        {
            // The flag has to be set before the join, or the loop would never end.
            m_Stop.store(true);
            m_Thread.join();
        }
        // The order of these members matters. They are initialised as declared, and the thread
        // starts running as soon as m_Thread is built and reads the other two, so it has to come
        // last.
        pthread_t m_Target;
        std::atomic<bool> m_Stop{false};
        std::thread m_Thread;
    };
}

TEST_F(LocalFileSystemTest, InterruptedCallsAreRepeated)
{
    // A handler without SA_RESTART makes blocking calls fail with EINTR.
    struct sigaction action = {}, previous = {};
    // The flags stay zero from the empty initialiser, which is what leaves SA_RESTART off.
    action.sa_handler = &IgnoreSignal;
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);

    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
    // 1 MiB is far more than a pipe usually holds on Linux (64 KiB), so the data can't pass in one
    // go and calls on the busy side have to wait.
    const std::string payload(1 << 20, 'p');
    std::thread writer([&] {
        // Gives the reader time to reach its open first, so that the signals also hit a blocked
        // open and not just reads.
        usleep(50000);
        // The reader's open blocks until this end opens, and its reads wait for data.
        int fd = open(Path("fifo").c_str(), O_WRONLY);
        size_t done = 0;
        while (fd >= 0 && done < payload.size())
        {
            ssize_t n = write(fd, payload.data() + done, std::min<size_t>(4096, payload.size() - done));
            if (n > 0)
                done += (size_t)n;
            // 256 writes of up to 4096 bytes with a pause of at least 100 microseconds after each
            // stretch the transfer beyond 25 ms. That leaves time for many signals, sent about 1
            // ms apart, to land in a read that waits for data.
            usleep(100);
        }
        close(fd);
    });

    std::string received;
    {
        // The signals are aimed at this thread alone, so the plain system calls in the writer
        // thread aren't disturbed. They stop at the end of the scope, before the join.
        Interrupter interrupter(pthread_self());
        FileAccessor fifo;
        EXPECT_TRUE(fifo.OpenPath(Path("fifo").c_str(), kFileOpenRead));
        char buffer[65536];
        uint64_t n = 0;
        while (fifo.Read(sizeof(buffer), buffer, &n))
            received.append(buffer, n);
        EXPECT_EQ(fifo.GetEntry().error, kFileSystemErrorNone) << "the loop ended at the end of the data, not on EINTR";
    }
    writer.join();
    EXPECT_EQ(received.size(), payload.size());

    // A write into a pipe that a signal cuts short is continued until every byte is in.
    ASSERT_EQ(unlink(Path("fifo").c_str()), 0);
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
    std::atomic<size_t> drained{0};
    std::thread reader([&] {
        int fd = open(Path("fifo").c_str(), O_RDONLY);
        char buffer[4096];
        ssize_t n;
        while ((n = read(fd, buffer, sizeof(buffer))) != 0)
        {
            if (n > 0)
                drained += (size_t)n;
            // A slow reader keeps the pipe full, so the single large Write blocks again and again.
            // A signal that arrives after some bytes have gone in makes write() return a partial
            // count, which the handler has to carry on from.
            usleep(200);
        }
        close(fd);
    });
    {
        Interrupter interrupter(pthread_self());
        FileAccessor fifo;
        ASSERT_TRUE(fifo.OpenPath(Path("fifo").c_str(), kFileOpenWrite));
        uint64_t written = 0;
        EXPECT_TRUE(fifo.Write(payload.size(), payload.data(), &written));
        EXPECT_EQ(written, payload.size());
        // The reader's loop ends when read() returns 0, which needs the writing end closed, so the
        // join below depends on this.
        fifo.Close();
    }
    reader.join();
    EXPECT_EQ(drained.load(), payload.size());
    // Put back only after both interrupters are gone, since a late SIGUSR1 under the default
    // action would end the process.
    sigaction(SIGUSR1, &previous, nullptr);
}

TEST_F(LocalFileSystemTest, FreeSpaceAndFolders)
{
    LocalFileSystemPosix& fs = Local();
    uint64_t bytes = 0;
    EXPECT_TRUE(fs.GetFreeSpace(m_Folder.c_str(), bytes));
    EXPECT_GT(bytes, 0u);
    EXPECT_FALSE(fs.GetFreeSpace(Path("no/such").c_str(), bytes));

    // The POSIX folders hang off the user's config folder below HOME.
    const char* oldHome = getenv("HOME");
    // Copied because setenv may invalidate the pointer that getenv returned. An unset HOME is
    // remembered through the null pointer, so that it can be unset again and not left empty.
    std::string savedHome = oldHome ? oldHome : "";
    setenv("HOME", m_Folder.c_str(), 1);
    // A fresh handler is used after HOME has changed, so that nothing it answers can stem from the
    // earlier value.
    LocalFileSystemPosix posix;
    // Asking for the path also creates the folder: the temporary folder was empty, yet
    // .config/vezoz3d and then Caches exist afterwards.
    EXPECT_EQ(std::string(posix.GetUserConfigPath().c_str()), Path(".config/vezoz3d"));
    EXPECT_TRUE(IsDirectoryCreated(CPath(".config/vezoz3d")));
    EXPECT_EQ(std::string(posix.GetCachesPath().c_str()), Path(".config/vezoz3d/Caches"));
    EXPECT_TRUE(IsDirectoryCreated(CPath(".config/vezoz3d/Caches")));
    LocalFileSystemPosix::SetApplicationPath("/opt/game/player");
    // The last component of the application path is replaced by Data: "/opt/game/player" gives
    // "/opt/game/Data".
    EXPECT_EQ(std::string(posix.GetDataPath().c_str()), "/opt/game/Data");
    EXPECT_EQ(std::string(posix.GetManagedPath().c_str()), "/opt/game/Data/Managed");
    // The application path is set through a static function and not on one handler, so the value
    // could reach other tests if it stayed.
    LocalFileSystemPosix::SetApplicationPath("");
    if (oldHome)
        setenv("HOME", savedHome.c_str(), 1);
    else
        unsetenv("HOME");
}

namespace
{
    // Returns fixed folders and writes down each request for the backup mark as the path with " +"
    // or " -", so that a test can compare the whole list of calls, an empty one included.
    class RecordingFolders : public PlatformFolders
    {
    public:
        core::string GetBundlePath() override { return core::string("/App.app"); }
        core::string GetDocumentsPath() override { return core::string("/docs"); }
        core::string GetLibraryPath() override { return core::string("/lib"); }
        core::string GetCachesPath() override { return core::string("/caches"); }
        bool SetExcludeFromBackup(const char* path, bool exclude) override
        {
            calls.push_back(std::string(path) + (exclude ? " +" : " -"));
            return true;
        }
        std::vector<std::string> calls;
    };
}

TEST_F(LocalFileSystemTest, PhoneVariantFoldersAndBackupMark)
{
    RecordingFolders folders;
    // The object is registered by address, so it has to be taken out again with a null pointer
    // before it leaves the scope.
    SetPlatformFolders(&folders);
    LocalFileSystemiPhone phone;
    EXPECT_EQ(std::string(phone.GetApplicationContentsPath().c_str()), "/App.app");
    EXPECT_EQ(std::string(phone.GetDataPath().c_str()), "/App.app/Data");
    EXPECT_EQ(std::string(phone.GetCachesPath().c_str()), "/caches");
    EXPECT_EQ(std::string(phone.GetLibraryPath().c_str()), "/lib");

    WriteText("saved", "s");
    FileEntryData entry(Path("saved").c_str());
    // The mask picks the bits that count and the value gives their new state. Bit 0x8 sets or
    // clears the mark; 0x1 sets it but doesn't clear it; 0x2 alone leaves it untouched. 0x0A holds
    // both 0x8 and 0x2 and still makes a single call.
    struct { uint32_t mask, value; const char* call; } cases[] = {
        {0x0A, 0x0A, " +"}, {0x8, 0, " -"}, {0x1, 0, nullptr}, {0x1, 0x1, " +"}, {0x2, 0x2, nullptr},
    };
    for (const auto& c : cases)
    {
        // Cleared for each row, as the comparison is with the whole list of calls.
        folders.calls.clear();
        // The result is true even for the rows that make no call, so only the recorded calls tell
        // the cases apart.
        EXPECT_TRUE(phone.SetAttributes(entry, c.mask, c.value));
        std::vector<std::string> expected;
        if (c.call)
            expected.push_back(Path("saved") + c.call);
        EXPECT_EQ(folders.calls, expected) << c.mask << "/" << c.value;
    }
    SetPlatformFolders(nullptr);

    // The Linux folders: a successful no-op mark and XDG locations.
    XdgPlatformFolders xdg("game");
    EXPECT_TRUE(xdg.SetExcludeFromBackup(Path("saved").c_str(), true));
    // Set after the object was built, so the variable has to be read when the path is asked for.
    // The name given to the constructor is then added as the last component.
    setenv("XDG_CACHE_HOME", "/x/cache", 1);
    EXPECT_EQ(std::string(xdg.GetCachesPath().c_str()), "/x/cache/game");
    unsetenv("XDG_CACHE_HOME");
}
