/*
 * Exercises the free file functions, File and ResourceImage on real files in the per-test folder,
 * with the stress on what a caller sees when something fails. Failures are provoked through the
 * operating system: a full device, a file-size limit, a folder read as a file, a file that turns
 * up late. Tests that change process-wide state, such as the size limit or the current directory,
 * save the old value first and put it back.
 */
#include "Runtime/File/Tests/FileTestSupport.h"

#include <chrono>
#include <csignal>
#include <sys/resource.h>
#include <thread>

#include "Runtime/File/File.h"
#include "Runtime/File/ResourceImage.h"

TEST_F(TemporaryFolderTest, CreatedTestsTellFilesFromFolders)
{
    WriteText("file", "f");
    ASSERT_TRUE(CreateDirectory(CPath("dir")));
    struct { const char* name; bool file, directory, path; } cases[] = {
        {"file", true, false, true}, {"dir", false, true, true}, {"none", false, false, false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(IsFileCreated(CPath(c.name)), c.file) << c.name;
        EXPECT_EQ(IsDirectoryCreated(CPath(c.name)), c.directory) << c.name;
        EXPECT_EQ(IsPathCreated(CPath(c.name)), c.path) << c.name;
    }
    EXPECT_FALSE(IsPathCreated(core::string()));
    EXPECT_EQ(GetFileLength(CPath("file")), 1u);
    EXPECT_EQ(GetFileLength(CPath("none")), 0u);
}

TEST_F(TemporaryFolderTest, CreateDirectoryCases)
{
    WriteText("file", "f");
    EXPECT_TRUE(CreateDirectory(CPath("new")));
    EXPECT_TRUE(CreateDirectory(CPath("new"))) << "an existing folder";
    // The two refusals differ in what they print: a file in the way is refused silently, while a
    // missing parent folder is reported with the path and a reason.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(CreateDirectory(CPath("file"))) << "an existing file";
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "without a message";

    testing::internal::CaptureStdout();
    EXPECT_FALSE(CreateDirectory(CPath("no/parent")));
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("CreateDirectory '" + Path("no/parent") + "' failed: "), std::string::npos) << printed;
}

TEST_F(TemporaryFolderTest, WriteFailuresReachTheCaller)
{
    const std::string data(4000, 'w');
    // A device that takes no bytes.
    EXPECT_FALSE(WriteBytesToFile(data.data(), data.size(), core::string("/dev/full")));
    // A folder cannot be opened for writing.
    EXPECT_FALSE(WriteBytesToFile(data.data(), data.size(), core::string(m_Folder.c_str())));

    // A file-size limit makes the first write() stop short and the next one fail.
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process. With the
    // signal ignored, write() returns an error that the function can pass on.
    void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered; an unprivileged process couldn't raise a lowered hard limit
    // again.
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool saved = WriteBytesToFile(data.data(), data.size(), CPath("truncated"));
    // The limit covers the whole process, so it has to go before the 4000-byte save further down.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, previous);
    EXPECT_FALSE(saved) << "a short write is a failed save";
    EXPECT_EQ(GetFileLength(CPath("truncated")), 1000u);

    EXPECT_TRUE(WriteBytesToFile(data.data(), data.size(), CPath("whole")));
    EXPECT_EQ(GetFileLength(CPath("whole")), 4000u);
    EXPECT_TRUE(WriteBytesToFile("", 0, CPath("empty")));
    EXPECT_TRUE(IsFileCreated(CPath("empty")));
}

TEST_F(TemporaryFolderTest, ReadFromFileNeedsEveryByte)
{
    WriteText("f", "0123456789");
    char buffer[8] = {};
    // The third argument is the offset and the fourth the byte count: 3 bytes from offset 2 are
    // "234", while 5 bytes from offset 8 would end at 13 in a file of 10.
    EXPECT_TRUE(ReadFromFile(CPath("f"), buffer, 2, 3));
    EXPECT_EQ(std::string(buffer, 3), "234");
    EXPECT_FALSE(ReadFromFile(CPath("f"), buffer, 8, 5)) << "only two bytes remain";
    EXPECT_FALSE(ReadFromFile(CPath("none"), buffer, 0, 1));
}

TEST_F(TemporaryFolderTest, FileOpenRetriesUntilTheFileAppears)
{
    std::thread late([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        WriteText("late", "arrived");
    });
    File file;
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(file.Open(CPath("late"), kFileOpenRead, kFileOpenRetry));
    double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    late.join();
    // The file appears after about 0.5 s. With attempts 0.2 s apart, those at 0, 0.2 and 0.4 s
    // come too early and the one at 0.6 s finds it. The lower bound lies between the file's
    // arrival and that attempt, and the upper one leaves room for a slow scheduler.
    EXPECT_GE(waited, 0.55);
    EXPECT_LT(waited, 1.0) << "the fourth attempt, 0.6 s in";
    char buffer[7];
    // A read at an explicit offset also moves the position. It ends at 0 + 7, the end of the file,
    // so ReadNext has nothing left to give.
    EXPECT_EQ(file.Read(0, buffer, 7), 7u);
    EXPECT_EQ(std::string(buffer, 7), "arrived");
    EXPECT_EQ(file.GetPosition(), 7u);
    EXPECT_EQ(file.ReadNext(buffer, 7), 0u);
    EXPECT_EQ(file.GetFileLength(), 7u);
    EXPECT_TRUE(file.Close());
    EXPECT_FALSE(file.IsValid());

    // Without the retry flag one failed attempt leaves the file closed.
    File missing;
    start = std::chrono::steady_clock::now();
    EXPECT_FALSE(missing.Open(CPath("never"), kFileOpenRead, 0));
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0.1);
    EXPECT_FALSE(missing.IsValid());
}

TEST_F(TemporaryFolderTest, ResourceImageLoadsOrGivesZerosAndFailure)
{
    WriteText("image", "IMAGEDATA");
    {
        ResourceImage image(CPath("image"));
        EXPECT_TRUE(image.IsLoaded());
        ASSERT_EQ(image.GetSize(), 9u);
        EXPECT_EQ(std::string((const char*)image.GetData(), 9), "IMAGEDATA");
    }
    // A folder has a length but cannot be read.
    LogRecorder log;
    ResourceImage broken(core::string(m_Folder.c_str()));
    EXPECT_FALSE(broken.IsLoaded());
    EXPECT_EQ(log.Count("Resource image couldn't be loaded completely"), 1);
    ASSERT_GT(broken.GetSize(), 0u);
    // The buffer keeps the folder's reported length although nothing was read, so code that
    // doesn't ask IsLoaded finds zeros and not leftover memory.
    for (uint32_t i = 0; i < broken.GetSize(); ++i)
        ASSERT_EQ(broken.GetData()[i], 0) << "byte " << i;
}

TEST_F(TemporaryFolderTest, FolderContentsRelativeToTheCurrentDirectory)
{
    ASSERT_TRUE(CreateDirectory(CPath("data")));
    WriteText("data/a.txt", "a");
    core::string previous = GetFileSystem()->SetCurrentDirectory(Path("data").c_str());

    FolderContentsSet relative, enumerated;
    // The listed folder is itself the current directory, so taking that prefix off leaves just
    // "a.txt". The enumerated form keeps the "." it was asked for, which shows up as "/./".
    EXPECT_TRUE(GetFolderContentsAtPath(CPath("data"), 0, relative, kFolderContentsRelativeToCurrentDirectory));
    EXPECT_TRUE(GetFolderContentsAtPath(core::string("."), 0, enumerated, kFolderContentsAsEnumerated));
    EXPECT_EQ(relative.size(), 1u);
    EXPECT_EQ(std::string(relative.begin()->c_str()), "a.txt");
    ASSERT_EQ(enumerated.size(), 1u);
    EXPECT_EQ(std::string(enumerated.begin()->c_str()), Path("data") + "/./a.txt") << "relative input joins the current directory";
    EXPECT_EQ(std::string(GetCurrentDirectory().c_str()), Path("data"));
    // The current directory belongs to the global file system, so a leftover value would make
    // later relative paths point into a deleted folder.
    SetCurrentDirectory(previous);
}
