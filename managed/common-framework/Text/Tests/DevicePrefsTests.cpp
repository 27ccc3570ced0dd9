#include <gtest/gtest.h>

#include "managed/common-framework/Text/CryptoHelpers.h"
#include "managed/common-framework/Text/DevicePrefs.h"
#include "managed/common-framework/Text/ShiftCipher.h"
#include "managed/engine/Device/SystemInfo.h"
#include "managed/engine/PlayerPrefs.h"

// This file's own names: its test program compiles as one unit.
namespace DevicePrefsTestsFile
{

using namespace TallowinCommonCore;
using VezozEngine::PlayerPrefs;

namespace
{
    // Each test starts on a device (both scramblers on) and leaves it so.
    class DevicePrefsTest : public ::testing::Test
    {
    protected:
        void SetUp() override { Scrambling(true); }
        void TearDown() override { Scrambling(true); }
        static void Scrambling(bool on)
        {
            DevicePrefs::set_ScrambleKeys(on);
            DevicePrefs::set_ScrambleValues(on);
        }
    };
}

TEST_F(DevicePrefsTest, TheKeyIsTheHashOfTheDeviceAndTheBuildText)
{
    EXPECT_TRUE(DevicePrefs::get_ScrambleKeys()) << "no editor here: the player scrambles";
    EXPECT_EQ(DevicePrefs::get_Key()->View(),
              CryptoHelpers::Md5Hex(VezozEngine::SystemInfo::get_deviceUniqueIdentifier() + DevicePrefs::get_BuildKeyText())->View());
    EXPECT_EQ(DevicePrefs::get_Key()->Length(), 32);
    EXPECT_GT(DevicePrefs::get_BuildKeyText()->Length(), 0);
}

TEST_F(DevicePrefsTest, TypedValuesReadBackAsStored)
{
    DevicePrefs::SetBool(mrt::Str("flag.on"), true);
    DevicePrefs::SetBool(mrt::Str("flag.off"), false);
    EXPECT_TRUE(DevicePrefs::GetBool(mrt::Str("flag.on"), false));
    EXPECT_FALSE(DevicePrefs::GetBool(mrt::Str("flag.off"), true));
    EXPECT_TRUE(DevicePrefs::GetBool(mrt::Str("flag.absent"), true));
    DevicePrefs::SetString(mrt::Str("flag.capital"), mrt::Str("True"));
    EXPECT_FALSE(DevicePrefs::GetBool(mrt::Str("flag.capital"), true)) << "only the word true, in lower case";

    DevicePrefs::SetString(mrt::Str("text.empty"), mrt::String::Empty());
    EXPECT_EQ(DevicePrefs::GetString(mrt::Str("text.empty")), nullptr);
    EXPECT_EQ(DevicePrefs::GetString(mrt::Str("text.absent")), nullptr);
    DevicePrefs::SetString(mrt::Str("text.name"), mrt::Str("Ada L."));
    EXPECT_EQ(mrt::ToUtf8(DevicePrefs::GetString(mrt::Str("text.name"))), "Ada L.");
    EXPECT_THROW(DevicePrefs::SetString(mrt::Str("text.null"), nullptr), mrt::NullReferenceException::Throwable);

    DevicePrefs::SetInt(mrt::Str("int"), -1234567);
    EXPECT_EQ(DevicePrefs::GetInt(mrt::Str("int"), 0), -1234567);
    for (float value : {3.25f, 0.1f, -1e-7f, 123456.789f})
    {
        DevicePrefs::SetFloat(mrt::Str("float"), value);
        EXPECT_EQ(DevicePrefs::GetFloat(mrt::Str("float"), 0), value) << "the same float comes back";
    }
    Scrambling(false);
    EXPECT_EQ(mrt::ToUtf8(PlayerPrefs::GetString(mrt::Str("int"))), "") << "the plain key was never written";
    Scrambling(true);
    DevicePrefs::SetString(mrt::Str("int"), mrt::Str("twelve"));
    EXPECT_EQ(DevicePrefs::GetInt(mrt::Str("int"), 7), 7) << "a text that is no number gives the default";
    DevicePrefs::SetString(mrt::Str("float"), mrt::Str("1,5"));
    EXPECT_EQ(DevicePrefs::GetFloat(mrt::Str("float"), 2.0f), 15.0f) << "invariant culture: the comma groups digits";
}

TEST_F(DevicePrefsTest, OnADeviceTheStoreHoldsScrambledEntriesAndInTheEditorPlainOnes)
{
    DevicePrefs::SetString(mrt::Str("secret.name"), mrt::Str("value"));
    mrt::Ref<mrt::String> scrambledKey = ShiftCipher::Encode(mrt::Str("secret.name"), DevicePrefs::get_Key());
    EXPECT_EQ(PlayerPrefs::GetString(scrambledKey)->View(), ShiftCipher::Encode(mrt::Str("value"), DevicePrefs::get_Key())->View());
    EXPECT_FALSE(PlayerPrefs::HasKey(mrt::Str("secret.name")));

    Scrambling(false);
    DevicePrefs::SetString(mrt::Str("editor.name"), mrt::Str("shown"));
    DevicePrefs::SetInt(mrt::Str("editor.count"), 42);
    EXPECT_EQ(mrt::ToUtf8(PlayerPrefs::GetString(mrt::Str("editor.name"))), "shown") << "nothing is scrambled";
    EXPECT_EQ(mrt::ToUtf8(PlayerPrefs::GetString(mrt::Str("editor.count"))), "42");
    EXPECT_EQ(DevicePrefs::GetString(mrt::Str("secret.name")), nullptr) << "scrambled entries do not read as plain ones";

    const mrt::Ref<mrt::String> key = DevicePrefs::get_Key();
    Scrambling(true);
    DevicePrefs::set_Key(CryptoHelpers::Md5Hex(mrt::Str("another device")));
    EXPECT_EQ(DevicePrefs::GetString(mrt::Str("secret.name")), nullptr) << "another device's key misses";
    DevicePrefs::set_Key(key);
    EXPECT_EQ(mrt::ToUtf8(DevicePrefs::GetString(mrt::Str("secret.name"))), "value");
}

}  // namespace DevicePrefsTestsFile
