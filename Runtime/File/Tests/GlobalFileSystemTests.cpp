/*
 * Checks which handler gets to answer for a path, first in GlobalFileSystem, where handlers are
 * mounted over the local one, and then in HandlerChain, where several members serve one entry.
 * Stub handlers with a fixed prefix and fixed answers make the chosen member visible, and real
 * local handlers take their place where a file has to be opened. The last test runs lookups on
 * several threads while a handler is mounted and unmounted over and over.
 */
#include "Runtime/File/Tests/FileTestSupport.h"

#include <atomic>
#include <thread>

#include "Runtime/File/HandlerChain.h"
#include "Runtime/File/LocalFileSystemiPhone.h"

namespace
{
    // A local handler that claims paths with its prefix and can be told what
    // exists and what is a folder, to see which member of a chain answers.
    class PrefixHandler : public LocalFileSystemPosix
    {
    public:
        // Only the pointer to the prefix is kept, so the text has to outlive the handler, as
        // string literals do.
        PrefixHandler(const char* prefix, bool exists = false, bool directory = false)
            : m_Prefix(prefix), m_Exists(exists), m_Directory(directory) {}

        bool CanHandle(const char* path) override { return std::strncmp(path, m_Prefix, std::strlen(m_Prefix)) == 0; }
        bool IsAbsolute(const char* path) override { return CanHandle(path); }
        bool ResolvesRelativePaths(const char*) override { return false; }
        // Counts the calls so that a test can prove this member was asked even when its answer
        // didn't decide the result.
        bool Exists(FileEntryData&) override { ++existsCalls; return m_Exists; }
        bool IsDirectory(FileEntryData&) override { return m_Directory; }
        const char* Name() override { return m_Prefix; }
        core::string ToAbsolute(const char* path) override
        {
            // The prefix makes the result differ from the input and names the member that gave it:
            // for "p", a handler with prefix "/b" returns "/bp".
            return core::string(m_Prefix) + path;
        }

        int existsCalls = 0;

    private:
        const char* m_Prefix;
        bool m_Exists;
        bool m_Directory;
    };
}

TEST(GlobalFileSystem, LastMountedHandlerWins)
{
    GlobalFileSystem fs;
    PrefixHandler a("res:"), b("res:"), c("mem:/");
    // The local handler is the fallback, both with nothing mounted and for a path that no mounted
    // handler claims.
    EXPECT_EQ(fs.HandlerFor("res:icon"), (FileSystemHandler*)fs.GetLocalFileSystem());

    EXPECT_TRUE(fs.Mount(&a));
    EXPECT_FALSE(fs.Mount(&a)) << "a second mount of the same handler is refused";
    EXPECT_FALSE(fs.Mount(nullptr));
    EXPECT_TRUE(fs.Mount(&b));
    EXPECT_TRUE(fs.Mount(&c));
    // a and b claim the same prefix, so only the mount order can decide, and b came later.
    EXPECT_EQ(fs.HandlerFor("res:icon"), &b);
    EXPECT_EQ(fs.HandlerFor("mem:/x"), &c);
    EXPECT_EQ(fs.HandlerFor("/tmp/x"), (FileSystemHandler*)fs.GetLocalFileSystem());

    // Unmounting the middle one keeps the order of the others.
    EXPECT_TRUE(fs.Unmount(&b));
    EXPECT_FALSE(fs.Unmount(&b));
    // With b gone, a answers again: it had stayed mounted underneath all along.
    EXPECT_EQ(fs.HandlerFor("res:icon"), &a);
    EXPECT_EQ(fs.HandlerFor("mem:/x"), &c);
    EXPECT_TRUE(fs.Unmount(&a));
    EXPECT_TRUE(fs.Unmount(&c));
}

TEST(GlobalFileSystem, AbsolutePathsAndCurrentDirectory)
{
    GlobalFileSystem fs;
    PrefixHandler res("res:");
    ASSERT_TRUE(fs.Mount(&res));
    const char* home = getenv("HOME");
    // HOME may be unset or empty where the tests run, and then there is no expected value to
    // compare with.
    if (home && *home)
    {
        EXPECT_EQ(std::string(fs.ToAbsolutePath("~/a").c_str()), std::string(home) + "/a");
    }
    EXPECT_EQ(std::string(fs.ToAbsolutePath("res:x").c_str()), "res:x") << "a path a mounted handler calls absolute";
    EXPECT_TRUE(fs.IsAbsolutePath("res:x"));
    EXPECT_TRUE(fs.IsAbsolutePath("/x"));
    EXPECT_FALSE(fs.IsAbsolutePath("x"));
    fs.Unmount(&res);

    core::string before = fs.SetCurrentDirectory("/first");
    // The call returns the directory it replaces, here "/first". The 2000 characters it stores are
    // cut to 1039, the same limit as for the path in an entry.
    EXPECT_EQ(std::string(fs.SetCurrentDirectory(std::string(2000, 'd').c_str()).c_str()), "/first");
    EXPECT_EQ(fs.GetCurrentDirectory().size(), 1039u);
    fs.SetCurrentDirectory(before.c_str());
}

TEST(GlobalFileSystem, RootChainAsksTheSecondHandlerFirst)
{
    GlobalFileSystem fs;
    PrefixHandler archive("/data/", true, true);
    EXPECT_EQ(fs.GetRoot(), (FileSystemHandler*)fs.GetLocalFileSystem());
    ASSERT_TRUE(fs.InstallRootChain(&archive));
    FileSystemHandler* root = fs.HandlerFor("/data/level0");
    EXPECT_STREQ(root->Name(), "Chain");
    FileEntryData entry;
    // The path is copied in and the entry attached by hand, because the constructor that takes a
    // path binds to the global file system and not to this test's own fs.
    CopyFileEntryPath(entry.path, "/data/level0");
    root->AttachEntry(entry);
    EXPECT_EQ(entry.handler, root);
    EXPECT_TRUE(entry.handler->IsDirectory(entry)) << "the archive member answers first";
    // A repeated install is refused, here with the handler that is already in the chain.
    EXPECT_FALSE(fs.InstallRootChain(&archive));
}

TEST(HandlerChain, MembersAreAskedFromTheLastAdded)
{
    PrefixHandler first("/a", true, true);
    PrefixHandler second("/b", false, false);
    HandlerChain chain;
    chain.Add(&first);
    chain.Add(&second);

    FileEntryData entry;
    CopyFileEntryPath(entry.path, "/x");
    chain.AttachEntry(entry);
    EXPECT_EQ(entry.handler, &chain);
    EXPECT_EQ(entry.ioHandler, &chain);

    // The second says it does not exist, the first says it does: the first answers.
    EXPECT_TRUE(chain.IsDirectory(entry));
    // second was asked once and said no before first gave the answer. The count is read here,
    // before chain.Exists can add to it.
    EXPECT_EQ(second.existsCalls, 1);
    EXPECT_TRUE(chain.Exists(entry));
    EXPECT_TRUE(chain.CanHandle("/b/q"));
    EXPECT_FALSE(chain.CanHandle("/c"));
    // ToAbsolute: the first result that differs from the path.
    EXPECT_EQ(std::string(chain.ToAbsolute("p").c_str()), "/bp");
    EXPECT_STREQ(chain.Name(), "Chain");

    // The chain is never the I/O handler of an open file.
    uint64_t n = 5;
    char c;
    EXPECT_FALSE(chain.Read(entry, 1, &c, &n));
    EXPECT_EQ(n, 0u);
    // With no open file in the entry, Close counts as success, as it does for an accessor that was
    // never opened.
    EXPECT_TRUE(chain.Close(entry));
    EXPECT_FALSE(chain.Seek(entry, 0, kFileSeekBegin));

    // Without members there is nobody to ask, so each question gets a neutral answer: false, zero
    // or the path unchanged.
    HandlerChain empty;
    EXPECT_FALSE(empty.IsDirectory(entry));
    EXPECT_EQ(empty.ModTime(entry), 0);
    EXPECT_EQ(empty.Size(entry), 0u);
    EXPECT_EQ(std::string(empty.ToAbsolute("p").c_str()), "p");
    EXPECT_TRUE(empty.GetEntryValue128(entry).IsZero());
}

TEST_F(TemporaryFolderTest, ChainOpensThroughTheMemberThatCan)
{
    WriteText("f", "abc");
    // Only the local member can open the file; the first member asked fails
    // and must leave nothing behind.
    LocalFileSystemPosix local;
    // Both members are plain local handlers, so the path decides the outcome: "nope" opens in
    // neither, while "f" opens in the one that is asked first, which is the last added.
    LocalFileSystemPosix failing;
    HandlerChain chain;
    chain.Add(&local);
    chain.Add(&failing);

    FileEntryData missing;
    CopyFileEntryPath(missing.path, Path("nope").c_str());
    chain.AttachEntry(missing);
    EXPECT_FALSE(chain.Open(missing, kFileOpenRead, 0));
    EXPECT_EQ(missing.handle, nullptr);
    // After the failure the entry is bound to the chain and not to the last member tried, so a
    // later call can still reach every member.
    EXPECT_EQ(missing.handler, &chain);
    EXPECT_EQ(missing.error, kFileSystemErrorNotFound);

    FileEntryData entry;
    CopyFileEntryPath(entry.path, Path("f").c_str());
    chain.AttachEntry(entry);
    ASSERT_TRUE(chain.Open(entry, kFileOpenRead, 0));
    EXPECT_EQ(entry.ioHandler, &failing) << "the member that opened binds the entry to itself";
    char buffer[3];
    uint64_t n = 0;
    // Reading has to go through ioHandler, since the chain itself refuses reads.
    EXPECT_TRUE(entry.ioHandler->Read(entry, 3, buffer, &n));
    EXPECT_EQ(std::string(buffer, n), "abc");
    EXPECT_TRUE(entry.ioHandler->Close(entry));
}

TEST(GlobalFileSystem, LookupsRunWhileHandlersAreMounted)
{
    GlobalFileSystem fs;
    PrefixHandler res("res:");
    std::atomic<bool> stop{false};
    std::atomic<int> claimed{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t)
    {
        readers.emplace_back([&] {
            while (!stop.load())
            {
                FileSystemHandler* h = fs.HandlerFor("res:a");
                // Either the local handler or the mounted one, never anything else.
                if (h == &res)
                    ++claimed;
                else
                    EXPECT_EQ(h, (FileSystemHandler*)fs.GetLocalFileSystem());
            }
        });
    }
    for (int i = 0; i < 2000; ++i)
    {
        ASSERT_TRUE(fs.Mount(&res));
        ASSERT_TRUE(fs.Unmount(&res));
    }
    // The handler stays mounted this time, until a reader has seen it. The 2000 rounds may pass
    // without any lookup falling into a mounted moment, so claimed could still be 0 here.
    ASSERT_TRUE(fs.Mount(&res));
    while (claimed.load() == 0)
        std::this_thread::yield();
    stop.store(true);
    // The readers use fs, stop and claimed by reference, so they have to finish before those go
    // out of scope.
    for (auto& t : readers)
        t.join();
    EXPECT_TRUE(fs.Unmount(&res));
}
