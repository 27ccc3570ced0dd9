/*
 * These tests cover two groups of path functions. The first works on text alone: joining,
 * splitting, extensions, separator conversion and prefix handling, mostly through tables of inputs
 * and expected results. The second creates and deletes real files and directories inside a
 * temporary folder that a fixture makes for each test and removes afterwards. Results on disk are
 * confirmed with stat, independently of the functions being tested.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include "Runtime/File/FileEntryData.h"
#include "Runtime/File/FileFunctions.h"
#include "Runtime/File/GlobalFileSystem.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
    struct UnaryCase
    {
        const char* input;
        const char* expected;
    };

    struct BinaryCase
    {
        const char* a;
        const char* b;
        const char* expected;
    };
}

TEST(PathNameUtility, AppendPathNameKeepsExactlyOneSlash)
{
    // A slash is added only between two non-empty parts, and one is dropped when both sides bring
    // their own. If either part is empty, the other comes back as it is.
    const BinaryCase cases[] = {
        {"a/", "/b", "a/b"},
        {"a", "b", "a/b"},
        {"a/", "b", "a/b"},
        {"a", "/b", "a/b"},
        {"", "b/c", "b/c"},
        {"a", "", "a"},
        {"", "", ""},
        {"/", "/", "/"},
    };
    for (const BinaryCase& c : cases)
        EXPECT_EQ(AppendPathName(c.a, c.b), c.expected) << c.a << " + " << c.b;
}

TEST(PathNameUtility, ReturnedInputKeepsItsLabel)
{
    core::string b("b", kMemFile);
    // With an empty first part the result is the second string itself, so its memory label stays.
    // A real join builds a new string under kMemString, even when both parts carry kMemFile.
    EXPECT_EQ(AppendPathName(core::string(), b).get_memory_label(), kMemFile);
    EXPECT_EQ(AppendPathName(core::string("a", kMemFile), core::string("b", kMemFile)).get_memory_label(), kMemString);
    EXPECT_EQ(GetLastPathNameComponent(core::string("name", kMemFile)).get_memory_label(), kMemFile);
}

TEST(PathNameUtility, ExtensionOperations)
{
    const BinaryCase append[] = {
        {"name", "txt", "name.txt"},
        {"name", "", "name"},
        {"", "txt", ".txt"},
    };
    for (const BinaryCase& c : append)
        EXPECT_EQ(AppendPathNameExtension(c.a, c.b), c.expected) << c.a << " . " << c.b;

    // Only a dot after the last slash counts, so the one in "dir.d/file" is ignored. A dot at the
    // start of a name does count, which makes "hidden" an extension.
    const UnaryCase get[] = {
        {"dir/file.txt", "txt"},
        {"dir.d/file", ""},
        {"file.tar.gz", "gz"},
        {"file.", ""},
        {".hidden", "hidden"},
        {"noext", ""},
        {"", ""},
    };
    for (const UnaryCase& c : get)
        EXPECT_EQ(GetPathNameExtension(c.input), c.expected) << c.input;

    // One extension is removed per call: "file.tar.gz" keeps its "tar".
    const UnaryCase remove[] = {
        {"dir/file.txt", "dir/file"},
        {"dir.d/file", "dir.d/file"},
        {"file.tar.gz", "file.tar"},
        {"noext", "noext"},
        {"a.b/c.d", "a.b/c"},
    };
    for (const UnaryCase& c : remove)
        EXPECT_EQ(DeletePathNameExtension(c.input), c.expected) << c.input;
}

TEST(PathNameUtility, ComponentOperations)
{
    // The last component is whatever follows the final slash, and is therefore empty when the path
    // ends in one.
    const UnaryCase last[] = {
        {"a/b/c", "c"},
        {"a/b/", ""},
        {"name", "name"},
        {"/", ""},
    };
    for (const UnaryCase& c : last)
        EXPECT_EQ(GetLastPathNameComponent(c.input), c.expected) << c.input;

    // Trailing slashes are skipped here before a component is removed, so "a/b//" loses "b" and
    // gives "a". The slashes in front of the removed name go too, except that "/name" keeps its
    // root slash.
    const UnaryCase parent[] = {
        {"/name", "/"},
        {"name", ""},
        {"a/b//", "a"},
        {"a/b/c", "a/b"},
        {"a//b", "a"},
        {"//", ""},
        {"", ""},
        {"/a/b", "/a"},
    };
    for (const UnaryCase& c : parent)
        EXPECT_EQ(DeleteLastPathNameComponent(c.input), c.expected) << c.input;

    // Everything up to and including the first slash is cut. A path without a slash has nothing
    // left.
    const UnaryCase first[] = {
        {"a/b/c", "b/c"},
        {"a", ""},
        {"/a", "a"},
    };
    for (const UnaryCase& c : first)
        EXPECT_EQ(DeleteFirstPathNameComponent(c.input), c.expected) << c.input;

    // The slash goes only if something other than a slash follows it, so "//a" and a lone "/" are
    // unchanged.
    const UnaryCase leading[] = {
        {"/a", "a"},
        {"//a", "//a"},
        {"/", "/"},
        {"a/", "a/"},
    };
    for (const UnaryCase& c : leading)
        EXPECT_EQ(RemoveLeadingSlash(c.input), c.expected) << c.input;
}

TEST(PathNameUtility, BackslashesAreNotSeparatorsUntilConverted)
{
    EXPECT_FALSE(IsPathSeparator('\\'));
    EXPECT_EQ(GetLastPathNameComponent("a\\b"), "a\\b");

    // The conversion works in place and needs a writable array, not a literal. It returns the
    // position of the terminator, here five characters in.
    char text[] = "a\\b\\c";
    char* end = ConvertSeparatorsToForwardSlash(text);
    EXPECT_STREQ(text, "a/b/c");
    EXPECT_EQ(end, text + 5);

    core::string s("x\\y");
    ConvertSeparatorsToForwardSlash(s);
    EXPECT_EQ(s, "x/y");
}

TEST(PathNameUtility, SkipPathPrefix)
{
    // The double slash shows that all separators after a matched prefix are skipped. An anchored
    // prefix must be at the start, an unanchored one may occur later, and without a match the
    // whole path is returned. A prefix equal to the path leaves an empty string.
    const char* path = "root//sub/file";
    struct
    {
        const char* prefix;
        bool anchored;
        const char* expected;
    } cases[] = {
        {"root", true, "sub/file"},
        {"sub", true, "root//sub/file"},
        {"sub", false, "file"},
        {"none", false, "root//sub/file"},
        {"root//sub/file", true, ""},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(SkipPathPrefix(path, c.prefix, std::strlen(c.prefix), c.anchored), c.expected) << c.prefix;
}

TEST(PathNameUtility, ReplacePathPrefixOnlyReplacesAPresentPrefix)
{
    // Backslashes become slashes only when the prefix matches, and the join again has exactly one
    // slash: "new" and "new/" give the same result. An empty new prefix leaves no leading slash.
    struct
    {
        const char* path;
        const char* oldPrefix;
        const char* newPrefix;
        const char* expected;
    } cases[] = {
        {"old/dir/file", "old", "new", "new/dir/file"},
        {"old\\dir\\file", "old", "new/", "new/dir/file"},
        {"old/file", "old/", "", "file"},
        // Not starting with the prefix: the path comes back as it was given.
        {"other/file", "old", "new", "other/file"},
        {"ol", "old", "new", "ol"},
        {"x\\y", "z", "new", "x\\y"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplacePathPrefix(c.path, c.oldPrefix, c.newPrefix), c.expected) << c.path;
}

class PathFileSystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreateGlobalFileSystem();
        // mkdtemp replaces the X characters in the buffer with a unique name, so this must be a
        // local array, and the folder name is read from it afterwards.
        char pattern[] = "/tmp/vz-paths-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Folder = pattern;
    }

    void TearDown() override
    {
        FileEntryData entry(m_Folder.c_str());
        entry.Delete(true);
    }

    std::string Path(const std::string& name) const { return m_Folder + "/" + name; }

    // A failed stat, as for a missing path, counts as false, so the same helper can show that
    // something is absent.
    static bool IsDir(const std::string& p)
    {
        struct stat st;
        return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    static bool IsFile(const std::string& p)
    {
        struct stat st;
        return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    }

    std::string m_Folder;
};

TEST_F(PathFileSystemTest, CreateDirectoryIfMissing)
{
    EXPECT_TRUE(CreateDirectoryIfMissing(Path("d").c_str()));
    EXPECT_TRUE(IsDir(Path("d")));
    EXPECT_TRUE(CreateDirectoryIfMissing(Path("d").c_str())) << "existing directory";

    EXPECT_FALSE(CreateDirectoryIfMissing(Path("x/y/z").c_str(), false)) << "missing parent";
    // The failed call must not leave the first parent behind.
    EXPECT_FALSE(IsDir(Path("x")));
    EXPECT_TRUE(CreateDirectoryIfMissing(Path("x/y/z").c_str(), true));
    EXPECT_TRUE(IsDir(Path("x/y/z")));
}

TEST_F(PathFileSystemTest, ExistingFileIsNotTurnedIntoADirectory)
{
    ASSERT_TRUE(CreateFileIfMissing(Path("f").c_str()));
    EXPECT_TRUE(IsFile(Path("f")));
    EXPECT_TRUE(CreateFileIfMissing(Path("f").c_str())) << "existing file";
    // A file blocks the name whether or not parents may be created, and it must still be a file
    // afterwards.
    EXPECT_FALSE(CreateDirectoryIfMissing(Path("f").c_str(), false));
    EXPECT_FALSE(CreateDirectoryIfMissing(Path("f").c_str(), true));
    EXPECT_TRUE(IsFile(Path("f")));

    ASSERT_TRUE(CreateDirectoryIfMissing(Path("d").c_str()));
    EXPECT_FALSE(CreateFileIfMissing(Path("d").c_str())) << "existing directory";
}

TEST_F(PathFileSystemTest, CreateDirectoryRecursiveStopsAtAFileInTheWay)
{
    ASSERT_TRUE(CreateFileIfMissing(Path("f").c_str()));
    // Keeps whatever the failing call prints out of the test output. The capture has to be ended
    // by the matching call below, because only one can be active at a time.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(CreateDirectoryRecursive(Path("f/sub/deeper").c_str()));
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(CreateDirectoryRecursive(Path("a/b/c").c_str()));
    EXPECT_TRUE(IsDir(Path("a/b/c")));
}

TEST_F(PathFileSystemTest, DeleteFileOrDirectory)
{
    // Deleting something that does not exist is reported as failure.
    EXPECT_FALSE(DeleteFileOrDirectory(Path("none").c_str(), false));
    ASSERT_TRUE(CreateFileIfMissing(Path("f").c_str()));
    EXPECT_TRUE(DeleteFileOrDirectory(Path("f").c_str(), false));
    EXPECT_FALSE(IsFile(Path("f")));

    // The directory is given a subdirectory and a file, so deleting it with `true` has to remove
    // its contents as well.
    ASSERT_TRUE(CreateDirectoryRecursive(Path("t/u").c_str()));
    ASSERT_TRUE(CreateFileIfMissing(Path("t/u/g").c_str()));
    EXPECT_TRUE(DeleteFileOrDirectory(Path("t").c_str(), true));
    EXPECT_FALSE(IsDir(Path("t")));
}
