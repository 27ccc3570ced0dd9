#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tools/HeadlessDriver/RunFolder.h"

// This file's own names: its test program compiles as one unit.
namespace RunFolderTestsFile
{

namespace fs = std::filesystem;

namespace
{
    class RunFolderTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            char pattern[] = "/tmp/run-folder-test-XXXXXX";
            ASSERT_NE(mkdtemp(pattern), nullptr);
            parent = pattern;
        }
        void TearDown() override
        {
            std::error_code ec;
            fs::remove_all(parent, ec);
        }
        // A folder as a run leaves it, with or without its (unheld) lock file.
        std::string Leave(const std::string& name, bool withLock)
        {
            const std::string folder = parent + "/" + name;
            fs::create_directories(folder + "/data");
            std::ofstream(folder + "/data/save.txt") << "x";
            if (withLock)
                std::ofstream(folder + "/run.lock");
            return folder;
        }
        std::string parent;
    };
}

TEST_F(RunFolderTest, OnlyTheFoldersOfEndedRunsAreRemoved)
{
    std::string error;
    const std::string living = driver::MakeRunFolder(parent, error);
    ASSERT_FALSE(living.empty()) << error;
    EXPECT_EQ(living.rfind(parent + "/vezoz-drive-", 0), 0u);
    EXPECT_TRUE(fs::exists(living + "/run.lock"));
    EXPECT_FALSE(fs::exists(living + "/run.lock.new"));

    const std::string killed = Leave("vezoz-drive-killed", true);
    const std::string beingMade = Leave("vezoz-drive-nolock", false);
    const std::string other = Leave("someone-else", true);
    const std::string target = Leave("target", true);
    fs::create_directory_symlink(target, parent + "/vezoz-drive-link");

    // The next run clears up before making its own; the first run's lock is
    // still held (by this process), so its folder stays.
    const std::string next = driver::MakeRunFolder(parent, error);
    ASSERT_FALSE(next.empty()) << error;
    EXPECT_NE(next, living);
    EXPECT_FALSE(fs::exists(killed));
    for (const std::string& kept : {living, next, beingMade, other, target + "/data/save.txt"})
        EXPECT_TRUE(fs::exists(kept)) << kept;
    EXPECT_TRUE(fs::is_symlink(parent + "/vezoz-drive-link"));
}

TEST_F(RunFolderTest, AParentThatCannotHoldTheFolderGivesTheReason)
{
    std::string error;
    EXPECT_TRUE(driver::MakeRunFolder(parent + "/missing", error).empty());
    EXPECT_NE(error.find(parent + "/missing"), std::string::npos) << error;
    driver::RemoveEndedRunFolders(parent + "/missing");
}

} // namespace RunFolderTestsFile
