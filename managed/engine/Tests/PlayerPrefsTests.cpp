/*
 * Tests managed preferences and random numbers through the engine's real bindings. Each preference
 * test works on a store in its own temporary folder, opened in SetUp and removed in TearDown. The
 * write calls pass through wrappers that can be told to refuse, which is how the error path is
 * reached; reads go straight to the bindings. The random tests need no store and use the
 * process-wide generator, which the environment creates if there is none.
 */
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include "managed/engine/PlayerPrefs.h"
#include "Platform/AppShell/UserDefaults.h"
#include "Runtime/Utilities/Random.h"

// The macro names the list that the next include reads, so each define must stand directly before
// its include. The same header is included once per list.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/PlayerPrefs.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/Random.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"

// This file's own names: its test program compiles as one unit.
namespace PlayerPrefsTestsFile
{

using VezozEngine::PlayerPrefs;
using VezozEngine::PlayerPrefsException;
using VezozEngine::Random;

namespace
{
    // The engine's bindings, except that the writes may be told to answer
    // false as a store that refuses them would.
    bool s_RefuseWrites = false;
    // A refusing wrapper returns before the binding is called, so the store is not touched and the
    // old value stays.
    bool TrySetInt(mrt::String* key, int32_t value) { return !s_RefuseWrites && PlayerPrefsBindings::TrySetInt(key, value); }
    bool TrySetFloat(mrt::String* key, float value) { return !s_RefuseWrites && PlayerPrefsBindings::TrySetFloat(key, value); }
    // The doubled "Set" belongs to the name under which the call is registered below, so it has to
    // stay.
    bool TrySetSetString(mrt::String* key, mrt::String* value)
    {
        return !s_RefuseWrites && PlayerPrefsBindings::TrySetSetString(key, value);
    }

    class PrefsEnvironment : public ::testing::Environment
    {
    public:
        void SetUp() override
        {
            VezozEngine::RegisterPlayerPrefsClasses(mrt::Registry::Get().AddAssembly("VezozEngine.CoreModule.dll"));
            mrt::RegisterInternalCall("VezozEngine.PlayerPrefs::TrySetInt", &TrySetInt);
            mrt::RegisterInternalCall("VezozEngine.PlayerPrefs::TrySetFloat", &TrySetFloat);
            mrt::RegisterInternalCall("VezozEngine.PlayerPrefs::TrySetSetString", &TrySetSetString);
            mrt::RegisterInternalCall("VezozEngine.PlayerPrefs::GetInt", &PlayerPrefsBindings::GetInt);
            mrt::RegisterInternalCall("VezozEngine.PlayerPrefs::GetFloat", &PlayerPrefsBindings::GetFloat);
            mrt::RegisterInternalCall("VezozEngine.PlayerPrefs::GetString", &PlayerPrefsBindings::GetString);
            mrt::RegisterInternalCall("VezozEngine.PlayerPrefs::HasKey", &PlayerPrefsBindings::HasKey);
            mrt::RegisterInternalCall("VezozEngine.PlayerPrefs::DeleteKey", &PlayerPrefsBindings::DeleteKey);
            mrt::RegisterInternalCall("VezozEngine.PlayerPrefs::Save", &PlayerPrefsBindings::Save);
            mrt::RegisterInternalCall("VezozEngine.Random::get_value", &RandomBindings::get_value);
            mrt::RegisterInternalCall("VezozEngine.Random::Range", &RandomBindings::Range);
            mrt::RegisterInternalCall("VezozEngine.Random::RandomRangeInt", &RandomBindings::RandomRangeInt);
            // An existing generator is kept; creation is for a process that has none yet.
            if (GetGlobalRandom() == nullptr)
                RandomSeedDetail::CreateGlobalRandom(nullptr);
        }
    };
    ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new PrefsEnvironment);

    // A fresh folder per test keeps keys written by one test out of the next.
    class ManagedPlayerPrefs : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // mkdtemp writes the generated name over the six X characters, so this must be a
            // writable array and not a pointer to a literal.
            char pattern[] = "/tmp/vz-managed-prefs-XXXXXX";
            ASSERT_NE(mkdtemp(pattern), nullptr);
            folder = pattern;
            path = folder + "/Preferences/game.prefs";
            appshell::OpenStandardUserDefaults(path);
        }
        void TearDown() override
        {
            // The refused-write test leaves the flag set; without this reset, later tests could
            // not write.
            s_RefuseWrites = false;
            // The store is switched to another path before the files of this one are removed.
            appshell::OpenStandardUserDefaults("");
            // rmdir removes empty folders alone, so the order is file, inner folder, outer folder.
            // A test that wrote no file makes the first calls fail, and their results are ignored.
            unlink(path.c_str());
            rmdir((folder + "/Preferences").c_str());
            rmdir(folder.c_str());
        }
        std::string folder;
        std::string path;
    };

    mrt::Ref<mrt::String> S(const char* text) { return mrt::Str(text); }
}

// The value is written under "best@level", read under "best_level", deleted under the second and
// then gone under the first, so both spellings lead to one entry.
TEST_F(ManagedPlayerPrefs, KeysThatDifferByAtSignAndUnderscoreAreOnePreference)
{
    PlayerPrefs::SetInt(S("best@level"), 12);
    EXPECT_EQ(PlayerPrefs::GetInt(S("best_level")), 12);
    EXPECT_TRUE(PlayerPrefs::HasKey(S("best_level")));
    PlayerPrefs::DeleteKey(S("best_level"));
    EXPECT_FALSE(PlayerPrefs::HasKey(S("best@level")));
}

// Values are not converted between kinds: the string "5" read as an integer gives the default 7,
// not 5, and the integer 3 read as a float gives 1.5. With no default passed, the integer result
// is 0.
TEST_F(ManagedPlayerPrefs, ReadsOfAnotherKindGiveTheDefault)
{
    PlayerPrefs::SetString(S("s"), S("5"));
    PlayerPrefs::SetFloat(S("f"), 2.5f);
    PlayerPrefs::SetInt(S("i"), 3);
    EXPECT_EQ(PlayerPrefs::GetInt(S("s"), 7), 7);
    EXPECT_EQ(PlayerPrefs::GetInt(S("f"), 7), 7);
    EXPECT_EQ(PlayerPrefs::GetInt(S("f")), 0);
    EXPECT_EQ(PlayerPrefs::GetFloat(S("i"), 1.5f), 1.5f);
    EXPECT_EQ(PlayerPrefs::GetFloat(S("f")), 2.5f);
    EXPECT_EQ(mrt::ToUtf8(PlayerPrefs::GetString(S("i"), S("d"))), "d");
}

TEST_F(ManagedPlayerPrefs, AMissingStringIsEmptyNotNull)
{
    mrt::Ref<mrt::String> missing = PlayerPrefs::GetString(S("nothing here"));
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->Length(), 0);
    // A null key is the empty key, a null value the empty string.
    PlayerPrefs::SetString(nullptr, nullptr);
    EXPECT_TRUE(PlayerPrefs::HasKey(S("")));
    // The default "d" must not appear: the key exists, and its stored text is empty.
    ASSERT_TRUE(PlayerPrefs::GetString(S(""), S("d")));
    EXPECT_EQ(PlayerPrefs::GetString(S(""), S("d"))->Length(), 0);
}

TEST_F(ManagedPlayerPrefs, ARefusedWriteRaisesAndKeepsTheOldValue)
{
    PlayerPrefs::SetInt(S("k"), 1);
    s_RefuseWrites = true;
    // Declared outside the try so that a write that fails to raise leaves it empty and the
    // comparison below fails.
    std::string message;
    try
    {
        PlayerPrefs::SetInt(S("k"), 2);
    }
    catch (const PlayerPrefsException::Throwable& e)
    {
        message = mrt::ToUtf8(e.Get()->GetMessage());
        // The constant is above the largest int32_t, so the cast turns it into the negative number
        // that GetHResult returns.
        EXPECT_EQ(e.Get()->GetHResult(), static_cast<int32_t>(0x80131500));
    }
    EXPECT_EQ(message, "Could not store preference value");
    EXPECT_THROW(PlayerPrefs::SetFloat(S("k"), 2.0f), PlayerPrefsException::Throwable);
    EXPECT_THROW(PlayerPrefs::SetString(S("k"), S("2")), PlayerPrefsException::Throwable);
    // Reads ignore the refusal flag, so this shows what the store really holds: still 1 after
    // three refused writes of 2.
    EXPECT_EQ(PlayerPrefs::GetInt(S("k")), 1);
}

TEST_F(ManagedPlayerPrefs, SaveWritesTheStoreForTheNextRun)
{
    PlayerPrefs::SetInt(S("FirstRun"), 0);
    PlayerPrefs::Save();
    // Opening the same path again stands for the next start of the program, so the value has to
    // come from the saved file.
    appshell::OpenStandardUserDefaults(path);
    EXPECT_TRUE(PlayerPrefs::HasKey(S("FirstRun")));
    // The default differs from the stored 0, so a lost entry would give 1 and be noticed.
    EXPECT_EQ(PlayerPrefs::GetInt(S("FirstRun"), 1), 0);
}

// The first argument is included and the second is not, in either direction: Range(10, 0) gives 1
// to 10, and Range(0, 1) can give 0 alone.
TEST(ManagedRandom, IntegerRangesLeaveOutMaxAndReversedOnesLeaveOutTheLowerEnd)
{
    // Indexes 0 to 10 are valid and 0 stays unused. The ASSERT checks in the loop stop the test
    // before a value outside that range could index the array.
    bool seen[11] = {};
    for (int i = 0; i < 2000; ++i)
    {
        const int32_t down = Random::Range(10, 0);
        ASSERT_GE(down, 1);
        ASSERT_LE(down, 10);
        seen[down] = true;
        ASSERT_EQ(Random::Range(0, 1), 0);
    }
    // With ten equally likely values, the chance that 2000 draws miss one of them is about 10 *
    // 0.9^2000, far too small to matter.
    for (int v = 1; v <= 10; ++v)
        EXPECT_TRUE(seen[v]) << v;
    // Equal ends give that value, although the second end is otherwise left out.
    EXPECT_EQ(Random::Range(5, 5), 5);
}

TEST(ManagedRandom, FloatRangesAndValueStayInsideTheirBounds)
{
    for (int i = 0; i < 2000; ++i)
    {
        // Reversed bounds are accepted for floats as well, and both ends may occur, hence the
        // inclusive checks.
        const float f = Random::Range(2.0f, 1.0f);
        ASSERT_GE(f, 1.0f);
        ASSERT_LE(f, 2.0f);
        const float v = Random::get_value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
    }
}

}  // namespace PlayerPrefsTestsFile
