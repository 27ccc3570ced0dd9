/*
 * Exercises the preferences store from its byte format up to the process-wide instance. The first
 * tests work purely in memory, serializing a sample map and parsing it back, whole or damaged. The
 * fixture tests run a store on a path inside a private temporary folder and then look at the disk
 * directly, through helpers that do not use the store, to see what Synchronize really left there.
 * The last test redirects an environment variable and the application id, which are shared by the
 * whole process, and puts both back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Platform/AppShell/DeviceServices.h"
#include "Platform/AppShell/UserDefaults.h"

// This file's own names: its test program compiles as one unit.
namespace UserDefaultsTestsFile
{

using appshell::UserDefaults;
using appshell::UserDefaultsMap;
using appshell::UserDefaultsValue;

namespace
{
    // A fresh folder per test, removed with what the test left in it.
    class UserDefaultsFolder : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // mkdtemp writes the chosen name over the six X characters, so the pattern has to be a
            // writable array and not a pointer to a literal.
            char pattern[] = "/tmp/vz-userdefaults-XXXXXX";
            ASSERT_NE(mkdtemp(pattern), nullptr);
            folder = pattern;
            // Only the outer folder exists at this point. Preferences is left for the store, or
            // for Write, to create.
            path = folder + "/Preferences/app.prefs";
        }
        void TearDown() override
        {
            // The inner folder goes first because rmdir removes only empty directories. Where a
            // test put a plain file at Preferences, the first pass does nothing and the second
            // unlinks it as an entry of the outer folder.
            for (const std::string& sub : {folder + "/Preferences", folder})
            {
                for (const std::string& name : Entries(sub))
                    unlink((sub + "/" + name).c_str());
                rmdir(sub.c_str());
            }
        }

        // Lists names without the two dot entries. A folder that cannot be opened gives the same
        // empty list as an empty one. The names are collected before returning, so TearDown does
        // not delete entries while readdir is still walking them.
        static std::vector<std::string> Entries(const std::string& dir)
        {
            std::vector<std::string> names;
            if (DIR* d = opendir(dir.c_str()))
            {
                while (dirent* e = readdir(d))
                    if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                        names.push_back(e->d_name);
                closedir(d);
            }
            return names;
        }
        // A missing file reads as an empty string, so comparing with non-empty text also proves
        // that the file exists.
        static std::string Read(const std::string& file)
        {
            std::ifstream in(file, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        static void Write(const std::string& file, const std::string& bytes)
        {
            // Creates just the last folder of the path. The result is ignored because the folder
            // may already be there.
            mkdir(file.substr(0, file.rfind('/')).c_str(), 0700);
            // The stream is a temporary, so it is flushed and closed at the end of this statement,
            // before a store opens the file.
            std::ofstream(file, std::ios::binary) << bytes;
        }

        std::string folder;
        std::string path;
    };

    // One entry for each value kind plus awkward cases: a negative count, a one-character type
    // code, an empty key with an empty value, and non-ASCII text. The NaN does not equal itself
    // under ==, so the round trip passes only if map equality treats floating values differently.
    UserDefaultsMap Sample()
    {
        UserDefaultsMap values;
        values["count"] = UserDefaultsValue::Integer(-3);
        values["small"] = UserDefaultsValue::Integer(7, 'c');
        values["scale"] = UserDefaultsValue::Float(2.5f);
        values["ratio"] = UserDefaultsValue::Double(0.1);
        values["nan"] = UserDefaultsValue::Double(std::nan(""));
        values["name"] = UserDefaultsValue::String("Zoë");
        values[""] = UserDefaultsValue::String("");
        // The lengths are given explicitly because construction from a plain literal would stop at
        // the embedded zero: 3 + 1 + 3 = 7 bytes for the key and 3 for the value.
        values[std::string("nul\0key", 7)] = UserDefaultsValue::String(std::string("a\0b", 3));
        return values;
    }
}

TEST(UserDefaultsFile, RoundTripsEveryKindBitForBit)
{
    const UserDefaultsMap values = Sample();
    const std::string bytes = appshell::SerializeUserDefaults(values);
    UserDefaultsMap back;
    std::string error;
    ASSERT_TRUE(appshell::ParseUserDefaults(bytes.data(), bytes.size(), back, error)) << error;
    EXPECT_EQ(back, values);
    EXPECT_EQ(back["small"].typeCode, 'c');
    EXPECT_TRUE(back["small"].IsIntegerKind());
    EXPECT_TRUE(back["scale"].IsFloatingKind());
}

TEST(UserDefaultsFile, RefusesEveryDamagedFormWhole)
{
    const std::string good = appshell::SerializeUserDefaults(Sample());
    std::string unknownKind = appshell::SerializeUserDefaults({{"k", UserDefaultsValue::String("v")}});
    // The offset adds up the magic (4), version (1), entry count (4), key length (4) and the
    // one-byte key, giving byte 14. The number type follows at byte 15.
    unknownKind[4 + 1 + 4 + 4 + 1] = 9; // the kind byte of the one entry
    std::string unknownCode = appshell::SerializeUserDefaults({{"k", UserDefaultsValue::Integer(1)}});
    unknownCode[4 + 1 + 4 + 4 + 1 + 1] = 'x';
    std::string repeated = appshell::SerializeUserDefaults({{"k", UserDefaultsValue::Integer(1)}});
    repeated[5] = 2; // count 2
    // The header takes 9 bytes, so the rest is the whole single entry. Appending it again makes
    // the raised count truthful, leaving the duplicate key as the only damage.
    repeated += repeated.substr(9);
    std::string hugeLength = appshell::SerializeUserDefaults({{"k", UserDefaultsValue::Integer(1)}});
    // Bytes 9 to 12 hold the key length. All ones reads as 4294967295 in either byte order, far
    // beyond the end of the data.
    hugeLength[9] = hugeLength[10] = hugeLength[11] = hugeLength[12] = '\xFF';

    // Each case spoils one thing in otherwise valid bytes, so a refusal points to one check.
    // Cutting at 7 bytes, for example, ends inside the entry count, which covers bytes 5 to 8.
    const struct
    {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"other magic", "PLST" + good.substr(4)},
        {"other version", good.substr(0, 4) + '\x02' + good.substr(5)},
        {"truncated header", good.substr(0, 7)},
        {"truncated in the last entry", good.substr(0, good.size() - 1)},
        {"trailing byte", good + '\0'},
        {"unknown value kind", unknownKind},
        {"unknown number type", unknownCode},
        {"repeated key", repeated},
        {"key longer than the file", hugeLength},
    };
    for (const auto& c : cases)
    {
        // The map starts with an entry so that the emptiness check proves a failed parse clears
        // its output.
        UserDefaultsMap values{{"stale", UserDefaultsValue::Integer(1)}};
        std::string error;
        EXPECT_FALSE(appshell::ParseUserDefaults(c.bytes.data(), c.bytes.size(), values, error)) << c.name;
        EXPECT_TRUE(values.empty()) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

TEST_F(UserDefaultsFolder, ValuesSurviveReopeningAndOnlyTheStoreFileRemains)
{
    {
        // The block ends this store's life before the path is opened again, so the second store
        // has to take its values from the file.
        UserDefaults store(path);
        // A file that does not exist yet is a normal first start and not a load error.
        EXPECT_TRUE(store.GetLoadError().empty());
        store.Set("a", UserDefaultsValue::Integer(3));
        store.Set("b", UserDefaultsValue::String("text"));
        store.Set("gone", UserDefaultsValue::Float(1.0f));
        store.Remove("gone");
        ASSERT_TRUE(store.Synchronize()) << store.GetWriteError();
    }
    UserDefaults reopened(path);
    EXPECT_TRUE(reopened.GetLoadError().empty());
    EXPECT_EQ(reopened.Find("a"), UserDefaultsValue::Integer(3));
    EXPECT_EQ(reopened.Find("b"), UserDefaultsValue::String("text"));
    EXPECT_FALSE(reopened.Contains("gone"));
    // The temporary file was renamed over the store, none is left behind.
    EXPECT_EQ(Entries(folder + "/Preferences"), std::vector<std::string>{"app.prefs"});
}

TEST_F(UserDefaultsFolder, ADamagedFileIsKeptAsideAndTheStoreStartsEmpty)
{
    Write(path, "not a store");
    UserDefaults store(path);
    EXPECT_NE(store.GetLoadError().find("is damaged"), std::string::npos) << store.GetLoadError();
    EXPECT_FALSE(store.Contains("anything"));
    EXPECT_EQ(Read(path + ".damaged"), "not a store");

    // The first write makes a new store without touching the kept file.
    store.Set("k", UserDefaultsValue::Integer(1));
    ASSERT_TRUE(store.Synchronize());
    EXPECT_EQ(Read(path + ".damaged"), "not a store");
    // A second store on the same path reads the file itself, not the first store's memory.
    EXPECT_EQ(UserDefaults(path).Find("k"), UserDefaultsValue::Integer(1));
}

TEST_F(UserDefaultsFolder, AFailedWriteReportsItAndKeepsTheValuesForTheNextTry)
{
    // The store's folder cannot be made: a file stands in its place.
    Write(folder + "/Preferences", "");
    // A directory cannot be created beneath a regular file, whatever the user's permissions, so
    // this fails for root too.
    UserDefaults store(folder + "/Preferences/sub/app.prefs");
    store.Set("k", UserDefaultsValue::Integer(5));
    EXPECT_FALSE(store.Synchronize());
    EXPECT_FALSE(store.GetWriteError().empty());
    EXPECT_EQ(store.Find("k"), UserDefaultsValue::Integer(5));

    // An empty path gives a store with nowhere to write: Synchronize reports false, yet the values
    // stay usable.
    UserDefaults memoryOnly("");
    memoryOnly.Set("k", UserDefaultsValue::Integer(5));
    EXPECT_FALSE(memoryOnly.Synchronize());
    EXPECT_EQ(memoryOnly.Find("k"), UserDefaultsValue::Integer(5));
}

TEST_F(UserDefaultsFolder, NothingIsWrittenWhileNothingChanged)
{
    UserDefaults store(path);
    EXPECT_TRUE(store.Synchronize());
    // Success with nothing to save must not even create the Preferences folder.
    EXPECT_TRUE(Entries(folder).empty());
    // Removing an absent key does not count as a change.
    store.Remove("missing");
    EXPECT_TRUE(store.Synchronize());
    EXPECT_TRUE(Entries(folder).empty());
}

TEST_F(UserDefaultsFolder, TheStandardStoreIsAFileOfTheLibrarysPreferencesFolder)
{
    const char* previousData = std::getenv("XDG_DATA_HOME");
    // Copied because setenv may invalidate the pointer from getenv. Afterwards the pointer serves
    // only to tell an unset variable from an empty one.
    const std::string keptData = previousData ? previousData : "";
    const std::string previousId = appshell::GetApplicationId();
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
    ASSERT_TRUE(appshell::SetApplicationId("com.example.prefs"));

    const std::string expected = folder + "/com.example.prefs/Library/Preferences/com.example.prefs.prefs";
    EXPECT_EQ(appshell::GetUserDefaultsPath(), expected);
    appshell::OpenStandardUserDefaults(appshell::GetUserDefaultsPath());
    appshell::StandardUserDefaults().Set("k", UserDefaultsValue::Integer(1));
    EXPECT_TRUE(appshell::StandardUserDefaults().Synchronize());
    EXPECT_EQ(UserDefaults(expected).Find("k"), UserDefaultsValue::Integer(1));

    // Moves the shared store off the file that is about to be deleted, so later use of it cannot
    // write there.
    appshell::OpenStandardUserDefaults("");
    appshell::SetApplicationId(previousId.c_str());
    if (previousData)
        setenv("XDG_DATA_HOME", keptData.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    // TearDown unlinks plain files one level deep, so this nested tree has to go first or the
    // outer folder could not be removed.
    std::filesystem::remove_all(folder + "/com.example.prefs");
}

}  // namespace UserDefaultsTestsFile
