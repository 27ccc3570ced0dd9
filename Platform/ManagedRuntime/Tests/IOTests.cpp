/*
 * Exercises text files, stream readers and writers, folders and path splitting against the real
 * file system. Each fixture test works in a temporary folder of its own, made in SetUp and removed
 * in TearDown. Its helpers read and write raw bytes through the standard library, so an encoding
 * error in the code under test can't cancel itself out on the way back. Expected failures are
 * matched by exception type, since callers tell a missing file from a missing folder that way.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "Platform/ManagedRuntime/IO.h"

// This file's own names: its test program compiles as one unit.
namespace IOTestsFile
{

using mrt::Str;
using namespace mrt::IO;

namespace
{
    class IOTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The test name and process id keep tests and parallel runs out of each other's
            // folders.
            dir = std::filesystem::temp_directory_path() /
                  ("mrt-io-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                   std::to_string(::getpid()));
            // A process id can come round again, so remains of an aborted run are cleared before
            // the folder is made.
            std::filesystem::remove_all(dir);
            std::filesystem::create_directories(dir);
        }
        void TearDown() override { std::filesystem::remove_all(dir); }
        mrt::Ref<mrt::String> P(const std::string& name) const { return Str((dir / name).string()); }
        // A file that can't be opened gives an empty string, the same as an empty file, so use
        // File::Exists to tell them apart.
        std::string Raw(const std::string& name) const
        {
            std::ifstream in(dir / name, std::ios::binary);
            std::stringstream s;
            s << in.rdbuf();
            return s.str();
        }
        void PutRaw(const std::string& name, const std::string& bytes) const
        {
            // The temporary stream closes at the end of this statement, so the bytes are in the
            // file before the caller reads it. Earlier content is replaced.
            std::ofstream(dir / name, std::ios::binary) << bytes;
        }
        std::filesystem::path dir;
    };
}

TEST_F(IOTest, TextIsWrittenAsUtf8WithoutAMarkAndAppended)
{
    // Two UTF-16 units become three bytes, 68 C3 A9; a byte order mark would show up in front of
    // them in the raw comparison.
    File::WriteAllText(P("a.txt"), Str(u"h\u00e9"));
    File::AppendAllText(P("a.txt"), Str("!"));
    EXPECT_EQ(Raw("a.txt"), "h\xC3\xA9!");
    // The true argument appends: the four bytes already there must survive in front of "x\n".
    mrt::Ref<StreamWriter> w = mrt::New<StreamWriter>(P("a.txt"), true);
    w->WriteLine(Str("x"));
    w->Close();
    // Closing twice is allowed, while writing after a close is not.
    w->Close();
    EXPECT_EQ(Raw("a.txt"), "h\xC3\xA9!x\n");
    EXPECT_THROW(w->Write(Str("late")), mrt::ObjectDisposedException::Throwable);
}

TEST_F(IOTest, ReadersTakeTheEncodingFromTheByteOrderMark)
{
    const struct
    {
        const char* name;
        // The UTF-16 cases give an explicit length because a string built from a plain literal
        // would stop at its first zero byte. The marks are separate literals from the "A" after
        // them, since A is a hex digit and would be read as part of the escape.
        std::string bytes;
        // Undecodable input becomes U+FFFD instead of an error. In the odd case 41 00 gives "A"
        // and the lone 42 gives the replacement; in the surrogate case 00 D8 is D800 with no
        // partner, so it is replaced and the "A" after it is kept.
        std::u16string text;
    } cases[] = {
        {"plain", "A\xC3\xA9", u"A\u00e9"},
        {"utf8 mark", "\xEF\xBB\xBF" "A", u"A"},
        {"utf16 le", std::string("\xFF\xFE" "A\0B\0", 6), u"AB"},
        {"utf16 be", std::string("\xFE\xFF\0A\0B", 6), u"AB"},
        {"odd utf16 byte", std::string("\xFF\xFE" "A\0B", 5), u"A\uFFFD"},
        {"unpaired surrogate", std::string("\xFF\xFE\x00\xD8" "A\0", 6), u"\uFFFDA"},
        {"bad utf8", "\xFF" "A", u"\uFFFDA"},
        {"empty", "", u""},
    };
    for (const auto& c : cases)
    {
        PutRaw("t.txt", c.bytes);
        EXPECT_EQ(std::u16string(File::ReadAllText(P("t.txt"))->View()), c.text) << c.name;
    }
}

TEST_F(IOTest, StreamReaderSplitsLinesAtEveryLineEnd)
{
    // "\r\n" counts as one line end, a lone "\r" as another, "\n\n" leaves an empty line between,
    // and the last line needs no terminator.
    PutRaw("l.txt", "a\r\nb\rc\n\nd");
    mrt::Ref<StreamReader> r = mrt::New<StreamReader>(P("l.txt"));
    std::vector<std::string> lines;
    // A null reference ends the loop. The empty fourth line is a real string of length 0, so
    // reading goes on to "d".
    while (mrt::Ref<mrt::String> line = r->ReadLine())
        lines.push_back(line->ToUtf8());
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c", "", "d"}));
    EXPECT_TRUE(r->get_EndOfStream());
    EXPECT_EQ(r->ReadToEnd()->Length(), 0);
}

TEST_F(IOTest, CopyDeleteAndExistence)
{
    File::WriteAllText(P("s"), Str("1"));
    File::Copy(P("s"), P("d"), false);
    EXPECT_EQ(Raw("d"), "1");
    EXPECT_THROW(File::Copy(P("s"), P("d"), false), IOException::Throwable) << "no overwrite unless asked";
    // The source now differs from the existing copy, so the next check can tell an overwrite from
    // a copy that did nothing.
    File::WriteAllText(P("s"), Str("22"));
    File::Copy(P("s"), P("d"), true);
    EXPECT_EQ(Raw("d"), "22");
    EXPECT_TRUE(File::Exists(P("d")));
    File::Delete(P("d"));
    EXPECT_FALSE(File::Exists(P("d")));
    EXPECT_NO_THROW(File::Delete(P("d"))) << "a missing file is no error";
    EXPECT_FALSE(File::Exists(nullptr));
    EXPECT_FALSE(File::Exists(Str(dir.string()))) << "a folder is not a file";
    File::Move(P("s"), P("m"));
    EXPECT_EQ(Raw("m"), "22");
    EXPECT_FALSE(File::Exists(P("s")));
}

TEST_F(IOTest, FailuresRaiseTheMatchingException)
{
    EXPECT_THROW(File::ReadAllText(P("missing")), FileNotFoundException::Throwable);
    // Here the parent folder is absent too, which is reported differently from a missing file in
    // an existing folder.
    EXPECT_THROW(File::ReadAllText(P("no/such/file")), DirectoryNotFoundException::Throwable);
    EXPECT_THROW(File::WriteAllText(P("no/such/file"), Str("x")), DirectoryNotFoundException::Throwable);
    EXPECT_THROW(File::Delete(P("no/such")), DirectoryNotFoundException::Throwable);
    EXPECT_THROW(File::Copy(P("missing"), P("d"), true), FileNotFoundException::Throwable);
    EXPECT_THROW(File::ReadAllText(nullptr), mrt::ArgumentNullException::Throwable);
    EXPECT_THROW(File::ReadAllText(Str("")), mrt::ArgumentException::Throwable);
    EXPECT_THROW(File::WriteAllText(Str(dir.string()), Str("x")), mrt::UnauthorizedAccessException::Throwable);
    std::filesystem::create_directories(dir / "ro");
    std::filesystem::permissions(dir / "ro", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    // An account such as root may write despite the folder's mode, so the check runs only where
    // the permission takes effect.
    if (::access((dir / "ro").c_str(), W_OK) != 0)
    {
        EXPECT_THROW(File::WriteAllText(P("ro/f"), Str("x")), mrt::UnauthorizedAccessException::Throwable);
    }
    // Write permission comes back so that TearDown can remove anything inside the folder.
    std::filesystem::permissions(dir / "ro", std::filesystem::perms::owner_all);
    if (std::filesystem::exists("/dev/full"))
    {
        // This Linux device accepts an open but fails writes as if the disk were full. The single
        // character waits in the writer's buffer, so Write passes and the error appears at Close.
        mrt::Ref<StreamWriter> w = mrt::New<StreamWriter>(Str("/dev/full"), true);
        w->Write(Str("x"));
        EXPECT_THROW(w->Close(), IOException::Throwable) << "a full disk surfaces at the flush";
        EXPECT_NO_THROW(w->Close()) << "and the writer is closed all the same";
    }
}

TEST_F(IOTest, DirectoriesAreCreatedListedAndDeleted)
{
    Directory::CreateDirectory(P("x/y/z"));
    EXPECT_TRUE(Directory::Exists(P("x/y/z")));
    // A folder that already exists is no error.
    Directory::CreateDirectory(P("x/y"));
    // "b" is written before "a" so that the order checked below comes from the listing and not
    // from creation.
    File::WriteAllText(P("x/b"), Str("b"));
    File::WriteAllText(P("x/a"), Str("a"));
    mrt::Ref<mrt::Array<mrt::Ref<mrt::String>>> files = Directory::GetFiles(P("x"));
    ASSERT_EQ(files->Length(), 2) << "folders are not listed";
    EXPECT_EQ((*files)[0]->ToUtf8(), (dir / "x/a").string());
    EXPECT_EQ((*files)[1]->ToUtf8(), (dir / "x/b").string());
    // Without the recursive flag a folder that still has entries is refused.
    EXPECT_THROW(Directory::Delete(P("x"), false), IOException::Throwable);
    Directory::Delete(P("x"), true);
    EXPECT_FALSE(Directory::Exists(P("x")));
    EXPECT_THROW(Directory::GetFiles(P("x")), DirectoryNotFoundException::Throwable);
    File::WriteAllText(P("f"), Str(""));
    // "f" is a file, so it can't serve as the parent of a new folder.
    EXPECT_THROW(Directory::CreateDirectory(P("f/g")), IOException::Throwable);
}

TEST(Path, PartsOfAPath)
{
    // The rows pin the edge cases: only the last dot starts the extension, so "b.tar.gz" splits
    // into "b.tar" and ".gz"; a trailing slash means an empty name; a trailing dot gives no
    // extension; doubled slashes leave no slash on the folder.
    const struct
    {
        const char* path;
        const char* name;
        const char* stem;
        const char* extension;
        const char* folder; // null: no folder
    } cases[] = {
        {"/a/b.txt", "b.txt", "b", ".txt", "/a"},
        {"b.tar.gz", "b.tar.gz", "b.tar", ".gz", ""},
        {"/a/b/", "", "", "", "/a/b"},
        {"/b", "b", "b", "", "/"},
        {"a//b", "b", "b", "", "a"},
        {"/", "", "", "", nullptr},
        {"a.", "a.", "a", "", ""},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Path::GetFileName(Str(c.path))->ToUtf8(), c.name) << c.path;
        EXPECT_EQ(Path::GetFileNameWithoutExtension(Str(c.path))->ToUtf8(), c.stem) << c.path;
        EXPECT_EQ(Path::GetExtension(Str(c.path))->ToUtf8(), c.extension) << c.path;
        mrt::Ref<mrt::String> folder = Path::GetDirectoryName(Str(c.path));
        // No folder part gives an empty string, as for "a.", while the root itself gives null, so
        // the two are checked apart.
        if (c.folder == nullptr)
        {
            EXPECT_FALSE(folder) << c.path;
        }
        else
        {
            // The fallback text turns an unexpected null into a readable mismatch instead of a
            // crash.
            EXPECT_EQ(folder ? folder->ToUtf8() : "<null>", c.folder) << c.path;
        }
    }
    EXPECT_EQ(Path::Combine(Str("a"), Str("b"))->ToUtf8(), "a/b");
    EXPECT_EQ(Path::Combine(Str("a/"), Str("b"))->ToUtf8(), "a/b");
    // A rooted second part replaces the first, and an empty first part adds no separator.
    EXPECT_EQ(Path::Combine(Str("a"), Str("/b"))->ToUtf8(), "/b");
    EXPECT_EQ(Path::Combine(Str(""), Str("b"))->ToUtf8(), "b");
    EXPECT_THROW(Path::Combine(nullptr, Str("b")), mrt::ArgumentNullException::Throwable);
}

}  // namespace IOTestsFile
