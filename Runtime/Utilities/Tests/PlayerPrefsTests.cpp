/*
 * Runs the preference calls against a real store file in a temporary folder. The fixture points
 * the process-wide standard store at that file and gathers log messages through a callback, so a
 * test can check both the values and what was reported. Tests write through PlayerPrefs or
 * straight into the store, then reopen the same path to see what reached the disk. The store and
 * the callback outlive the fixture object, so TearDown has to detach both.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "Platform/AppShell/UserDefaults.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Utilities/PlayerPrefs.h"

namespace
{
    // Each test gets its own store file in a fresh folder.
    class PlayerPrefsTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // mkdtemp writes the generated name over the X characters, so this has to be a
            // writable array and not a pointer to a literal.
            char pattern[] = "/tmp/vz-playerprefs-XXXXXX";
            ASSERT_NE(mkdtemp(pattern), nullptr);
            folder = pattern;
            // Only the outer folder exists at this point. The synced tests therefore also depend
            // on saving to create the Preferences folder.
            path = folder + "/Preferences/player.prefs";
            appshell::OpenStandardUserDefaults(path);
            RegisterLogCallback(&Capture, this);
        }
        void TearDown() override
        {
            // Takes the same function and pointer pair as the registration. A callback left behind
            // would push messages into a destroyed fixture.
            UnregisterLogCallback(&Capture, this);
            appshell::OpenStandardUserDefaults("");
            unlink(path.c_str());
            unlink((path + ".damaged").c_str());
            // rmdir removes only empty folders, so the files inside go first and the outer folder
            // last.
            rmdir((folder + "/Preferences").c_str());
            unlink((folder + "/Preferences").c_str());
            rmdir(folder.c_str());
        }
        static void Capture(void* user, const LogEntry& entry, LogType, bool)
        {
            static_cast<PlayerPrefsTest*>(user)->log.push_back(entry.message);
        }

        std::string folder;
        std::string path;
        std::vector<std::string> log;
    };
}

TEST_F(PlayerPrefsTest, ReadsAcceptOnlyTheirOwnKind)
{
    // A key holds one value of one kind, and each setter replaces both. A getter of another kind
    // returns its default without converting: the stored 2.5f read as an int gives 7, not 2.
    EXPECT_TRUE(PlayerPrefs::SetFloat("k", 2.5f));
    EXPECT_EQ(PlayerPrefs::GetInt("k", 7), 7);
    EXPECT_EQ(PlayerPrefs::GetFloat("k", 0.0f), 2.5f);
    EXPECT_EQ(PlayerPrefs::GetString("k", "dflt"), "dflt");

    EXPECT_TRUE(PlayerPrefs::SetInt("k", 3));
    EXPECT_EQ(PlayerPrefs::GetFloat("k", 1.5f), 1.5f);
    EXPECT_EQ(PlayerPrefs::GetInt("k", 7), 3);
    EXPECT_EQ(PlayerPrefs::GetString("k", "dflt"), "dflt");

    // Text is not parsed either: "12" read as an int still gives the default 7.
    EXPECT_TRUE(PlayerPrefs::SetString("k", "12"));
    EXPECT_EQ(PlayerPrefs::GetInt("k", 7), 7);
    EXPECT_EQ(PlayerPrefs::GetFloat("k", 1.5f), 1.5f);
    EXPECT_EQ(PlayerPrefs::GetString("k", "dflt"), "12");

    EXPECT_EQ(PlayerPrefs::GetInt("missing", 9), 9);
    EXPECT_EQ(PlayerPrefs::GetString("missing"), "");
}

TEST_F(PlayerPrefsTest, ValuesOfOtherCodeCountByTheirKind)
{
    // Written by other code of the application, with other number types.
    appshell::UserDefaults& store = appshell::StandardUserDefaults();
    const char* const integerCodes = "cCiIsSlLqQ";
    for (const char* c = integerCodes; *c; ++c)
    {
        // One key per type code, so each integer width is stored and read back separately. All ten
        // count as ints and none as a float.
        const std::string key = std::string("int_") + *c;
        store.Set(key, appshell::UserDefaultsValue::Integer(41, *c));
        EXPECT_TRUE(PlayerPrefs::HasKey(key.c_str())) << *c;
        EXPECT_EQ(PlayerPrefs::GetInt(key.c_str(), 0), 41) << *c;
        EXPECT_EQ(PlayerPrefs::GetFloat(key.c_str(), -1.0f), -1.0f) << *c;
    }
    // 0.25 is exact in both double and float, so the comparison needs no tolerance.
    store.Set("double", appshell::UserDefaultsValue::Double(0.25));
    EXPECT_TRUE(PlayerPrefs::HasKey("double"));
    EXPECT_EQ(PlayerPrefs::GetFloat("double", 0.0f), 0.25f);
    EXPECT_EQ(PlayerPrefs::GetInt("double", 5), 5);
}

TEST_F(PlayerPrefsTest, AtSignAndUnderscoreNameOnePreference)
{
    // The mapping applies on writing, reading and deleting alike, so any mix of the two characters
    // reaches the same entry, whichever spelling stored it.
    PlayerPrefs::SetInt("a@b@", 1);
    EXPECT_EQ(PlayerPrefs::GetInt("a_b_", 0), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("a@b_", 0), 1);
    PlayerPrefs::SetString("a_b_", "x");
    EXPECT_EQ(PlayerPrefs::GetString("a@b@"), "x");
    EXPECT_TRUE(PlayerPrefs::HasKey("a@b@"));
    PlayerPrefs::DeleteKey("a_b@");
    EXPECT_FALSE(PlayerPrefs::HasKey("a_b_"));
    // Only the at sign is mapped.
    PlayerPrefs::SetInt("a-b", 2);
    EXPECT_FALSE(PlayerPrefs::HasKey("a_b"));
}

TEST_F(PlayerPrefsTest, SyncedValuesSurviveReopeningTheStore)
{
    PlayerPrefs::SetInt("runs", 4);
    PlayerPrefs::SetFloat("volume", 0.75f);
    PlayerPrefs::SetString("name", "Zoë");
    PlayerPrefs::Sync();
    // Reopening the path drops the values held in memory, so the reads below can only be answered
    // from the file.
    appshell::OpenStandardUserDefaults(path);
    EXPECT_EQ(PlayerPrefs::GetInt("runs", 0), 4);
    EXPECT_EQ(PlayerPrefs::GetFloat("volume", 0.0f), 0.75f);
    EXPECT_EQ(PlayerPrefs::GetString("name"), "Zoë");
    EXPECT_TRUE(log.empty());

    // Unsynced writes are not on disk.
    PlayerPrefs::SetInt("runs", 5);
    appshell::OpenStandardUserDefaults(path);
    EXPECT_EQ(PlayerPrefs::GetInt("runs", 0), 4);
}

TEST_F(PlayerPrefsTest, DamagedStoreAndFailedSyncAreLogged)
{
    PlayerPrefs::SetInt("k", 1);
    PlayerPrefs::Sync();
    // Ten bytes leave a file that exists but is incomplete, which is a different case from a
    // missing file.
    truncate(path.c_str(), 10);
    appshell::OpenStandardUserDefaults(path);
    EXPECT_FALSE(PlayerPrefs::HasKey("k"));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("is damaged"), std::string::npos) << log[0];
    EXPECT_FALSE(PlayerPrefs::HasKey("k"));
    EXPECT_EQ(log.size(), 1u); // once per store

    log.clear();
    // Relies on the damaged store having been set aside under this name as a plain file. A path
    // below a plain file can be neither read nor created, so both loading and saving fail.
    appshell::OpenStandardUserDefaults(folder + "/Preferences/player.prefs.damaged/inside");
    PlayerPrefs::SetInt("k", 1);
    PlayerPrefs::Sync();
    // The unreadable path itself is reported first, then the failed write.
    ASSERT_EQ(log.size(), 2u);
    // rfind with position 0 matches only at the start, so this is a prefix test.
    EXPECT_EQ(log[0].rfind("cannot read the preferences file", 0), 0u) << log[0];
    EXPECT_EQ(log[1].rfind("Failed to save the player preferences: ", 0), 0u) << log[1];
}
