/*
 * Checks the boot configuration, a list of keys with zero or more values each, filled from text, a
 * file and command-line arguments. Keys compare without regard to letter case, and arguments take
 * precedence over text for the same key. Typed parameters read the data on demand and fall back to
 * a default. The later tests replace process-wide hooks, for allocation, fatal messages and the
 * headless query, and have to put them back before they end.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Utilities/BootConfig.h"
#include "Runtime/Utilities/Argv.h"

namespace
{
    // A boot.config written into a fresh folder.
    class BootConfigFileTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // A writable array, because mkdtemp replaces the X characters in place.
            char pattern[] = "/tmp/vz-boot-XXXXXX";
            ASSERT_NE(mkdtemp(pattern), nullptr);
            m_Folder = pattern;
        }
        void TearDown() override
        {
            // From the inside out, since rmdir removes only empty folders. Failures are ignored,
            // as a test may not have written a file.
            std::remove((m_Folder + "/Data/boot.config").c_str());
            rmdir((m_Folder + "/Data").c_str());
            rmdir(m_Folder.c_str());
        }
        void WriteConfig(const std::string& text)
        {
            // Fails harmlessly when the folder exists from an earlier call; "wb" then truncates
            // the old file.
            mkdir((m_Folder + "/Data").c_str(), 0755);
            FILE* f = std::fopen((m_Folder + "/Data/boot.config").c_str(), "wb");
            ASSERT_NE(f, nullptr);
            ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), f), text.size());
            std::fclose(f);
        }

        std::string m_Folder;
    };

    // A missing key and a key without values both give an empty list, so tests that care about the
    // difference also ask HasKey.
    std::vector<std::string> Values(const BootConfigData& data, const char* key)
    {
        std::vector<std::string> values;
        for (size_t i = 0; i < data.GetValueCount(key); ++i)
            values.push_back(data.GetValue(key, i));
        return values;
    }

    typedef std::vector<std::string> Strings;
}

TEST(BootConfigData, ParseTextLines)
{
    struct
    {
        const char* text;
        const char* key;
        Strings values;
    } cases[] = {
        {"  key  =  value with blanks \t \n", "key", {"value with blanks"}},
        {"a=1\na=2\r\na = 3", "a", {"1", "2", "3"}},
        {"\t\n\nempty=\n", "empty", {""}},
        {"novalue\nother=x", "novalue", {}},
        {"x=a=b", "x", {"a=b"}},
        {"v=1\vw=2\fz=3", "w", {"2"}},
        {"=anonymous", "", {"anonymous"}},
    };
    // The cases show that only the first '=' separates, so "x=a=b" has the value "a=b". A line
    // without '=' makes a key with no value, while "empty=" has one empty value. Vertical tab and
    // form feed end a line like a newline does.
    for (const auto& c : cases)
    {
        BootConfigData data;
        ASSERT_TRUE(data.ParseText(nullptr, 0, c.text));
        EXPECT_TRUE(data.HasKey(c.key)) << c.text;
        EXPECT_EQ(Values(data, c.key), c.values) << c.text;
    }
}

TEST(BootConfigData, KeysKeepInsertionOrderAndIgnoreLetterCase)
{
    BootConfigData data;
    ASSERT_TRUE(data.ParseText(nullptr, 0, "headless=1\nGfx=metal\nGFX=gles\nhead=no"));
    EXPECT_TRUE(data.HasKey("HEADLESS"));
    EXPECT_FALSE(data.HasKey("headles"));
    EXPECT_FALSE(data.HasKey("headlessx"));
    // Four lines but three keys, because "GFX" adds its value to "Gfx".
    ASSERT_EQ(data.GetKeyCount(), 3u);
    EXPECT_STREQ(data.GetKey(0), "headless");
    EXPECT_STREQ(data.GetKey(1), "Gfx") << "the first spelling is kept";
    EXPECT_STREQ(data.GetKey(2), "head");
    EXPECT_EQ(Values(data, "gfx"), (Strings{"metal", "gles"}));
    EXPECT_EQ(data.GetValue("head", 1), nullptr);
    EXPECT_EQ(data.GetValue("missing", 0), nullptr);
    EXPECT_EQ(data.GetKey(3), nullptr);
}

TEST(BootConfigData, ArgumentsOverrideTheFile)
{
    BootConfigData data;
    const char* arguments[] = {"-a", "2"};
    ASSERT_TRUE(data.ParseText(arguments, 2, "a=1\na=1\nb=kept\n"));
    // The argument replaces both values from the text instead of joining them.
    EXPECT_EQ(Values(data, "a"), (Strings{"2"}));
    EXPECT_EQ(Values(data, "b"), (Strings{"kept"}));
}

TEST(BootConfigData, ArgumentsStartKeysOnlyWithADashAndANonDigit)
{
    BootConfigData data;
    // "x" comes before any key and lands under the empty key. "-5" and "-" are values because no
    // non-digit follows the dash, and "--long" loses just one dash, giving the key "-long".
    const char* arguments[] = {"x", "-b", "-5", "-c", "-", "-\xC3\xA9t\xC3\xA9", "--long", "v"};
    data.InitFromArguments(arguments, 8);
    EXPECT_EQ(Values(data, ""), (Strings{"x"}));
    EXPECT_EQ(Values(data, "b"), (Strings{"-5"}));
    EXPECT_EQ(Values(data, "c"), (Strings{"-"}));
    EXPECT_TRUE(data.HasKey("\xC3\xA9t\xC3\xA9")) << "bytes above 127 start a key";
    EXPECT_EQ(Values(data, "-long"), (Strings{"v"}));

    // The parameter keeps a pointer to the data and looks the key up at each Get, so the same
    // object sees the new arguments further down.
    BootConfigBool c{&data, "c", false};
    BootConfigBool absent{&data, "absent", false};
    EXPECT_FALSE(c.Get()) << "the value '-' is no bool word";
    EXPECT_FALSE(absent.Get());

    const char* bare[] = {"-c"};
    data.InitFromArguments(bare, 1);
    EXPECT_FALSE(data.HasKey("b")) << "emptied first";
    EXPECT_TRUE(c.Get()) << "a key alone reads true";
    EXPECT_TRUE(BootConfigBool({&data, "absent", true}).Get());
}

TEST(BootConfigData, TypedParameters)
{
    struct
    {
        const char* value;
        bool expected;
    } bools[] = {
        {nullptr, true}, {"", true}, {"TRUE", true}, {"Yes", true}, {"1", true}, {"oN", true},
        {"False", false}, {"NO", false}, {"0", false}, {"Off", false}, {"2", true}, {"maybe", true},
    };
    // "2" and "maybe" are no bool words and yield the default, here true; the check after the loop
    // gets false for "2" from the other default.
    for (const auto& c : bools)
        EXPECT_EQ(ParseBootConfigBool(c.value, true), c.expected) << (c.value ? c.value : "(none)");
    EXPECT_FALSE(ParseBootConfigBool("2", false));

    struct
    {
        const char* value;
        int32_t expectedInt;
        uint32_t expectedUnsigned;
    } numbers[] = {
        {"42", 42, 42u}, {"-7", -7, 0xFFFFFFF9u}, {"  12abc", 12, 12u}, {"abc", 10, 10u}, {nullptr, 10, 10u}, {"", 10, 10u},
    };
    for (const auto& c : numbers)
    {
        // Parsing skips leading blanks and stops at the first non-digit, so "  12abc" gives 12;
        // without any digit the default 10 is returned. As unsigned, -7 wraps to 2^32 - 7, which
        // is 0xFFFFFFF9.
        EXPECT_EQ(ParseBootConfigInt(c.value, 10), c.expectedInt) << (c.value ? c.value : "(none)");
        EXPECT_EQ(ParseBootConfigUnsigned(c.value, 10), c.expectedUnsigned) << (c.value ? c.value : "(none)");
    }

    BootConfigData data;
    ASSERT_TRUE(data.ParseText(nullptr, 0, "loops=25\nname=player one\nflag\n"));
    EXPECT_EQ((BootConfigInt{&data, "loops", 10}.Get()), 25);
    EXPECT_EQ((BootConfigInt{&data, "loops", 10}[1]), 10) << "no second value";
    EXPECT_EQ((BootConfigInt{&data, "absent", 10}.Get()), 10);
    EXPECT_EQ((BootConfigUnsigned{&data, "loops", 3}.Get()), 25u);
    EXPECT_STREQ((BootConfigString{&data, "name", "x"}.Get()), "player one");
    // The string default stands in for an absent key only; a key that is present without a value
    // gives null.
    EXPECT_EQ((BootConfigString{&data, "flag", "x"}.Get()), nullptr);
    EXPECT_STREQ((BootConfigString{&data, "absent", "x"}.Get()), "x");
}

TEST(BootConfigData, AppendSetAndClear)
{
    BootConfigData data;
    ASSERT_TRUE(data.Append("k", "1"));
    // A null value adds nothing, and "K" names the same key, so the list below holds just "1" and
    // "2".
    ASSERT_TRUE(data.Append("K", nullptr));
    ASSERT_TRUE(data.Append("k", "2"));
    EXPECT_EQ(Values(data, "k"), (Strings{"1", "2"}));
    ASSERT_TRUE(data.Set("k", "3"));
    EXPECT_EQ(Values(data, "k"), (Strings{"3"}));
    // Setting null drops the values but keeps the key.
    ASSERT_TRUE(data.Set("k", nullptr));
    EXPECT_TRUE(data.HasKey("k"));
    EXPECT_EQ(data.GetValueCount("k"), 0u);
    data.Clear();
    EXPECT_EQ(data.GetKeyCount(), 0u);
}

TEST_F(BootConfigFileTest, ShortAndLongFilesAreRead)
{
    // Three of the sizes go from 1998 to 2000 byte by byte, where an off-by-one at a buffer's end
    // would lose or add a character.
    for (size_t size : {size_t(1000), size_t(1998), size_t(1999), size_t(2000), size_t(70000)})
    {
        // Filler lines, then a last key whose value ends exactly at the file's end.
        std::string text;
        int n = 0;
        // A filler line is at most 13 bytes here, so the loop stops at least 28 bytes short of the
        // size. "last=" takes 5 of them and at least 23 remain for the value, so the subtraction
        // below cannot wrap.
        while (text.size() + 40 < size)
            text += "filler" + std::to_string(n++) + "=x\n";
        text += "last=";
        text += std::string(size - text.size(), 'v');
        ASSERT_EQ(text.size(), size);
        WriteConfig(text);

        const char* arguments[] = {"-filler0", "override"};
        BootConfigData data;
        ASSERT_TRUE(data.InitFromFile(arguments, 2, "%s/%s/%s", m_Folder.c_str(), "Data", "boot.config")) << size;
        // The last '=' in the text is the one of "last=", as the value consists of 'v' only; what
        // follows it is the expected length.
        EXPECT_EQ(std::string(data.GetValue("last")), std::string(size - text.rfind('=') - 1, 'v')) << size;
        EXPECT_EQ(Values(data, "filler0"), (Strings{"override"})) << size;
        // The n filler keys and "last"; the overridden "filler0" is not counted twice.
        EXPECT_EQ(data.GetKeyCount(), (size_t)n + 1) << size;
    }
}

TEST_F(BootConfigFileTest, MissingFileLeavesTheDataUntouched)
{
    BootConfigData data;
    ASSERT_TRUE(data.Append("kept", "1"));
    const char* arguments[] = {"-x"};
    EXPECT_FALSE(data.InitFromFile(arguments, 1, "%s/%s/%s", m_Folder.c_str(), "Data", "boot.config"));
    EXPECT_FALSE(data.LoadFile(arguments, 1, m_Folder.c_str())) << "a folder is no file";
    // A failed load applies neither its arguments nor an emptying of the data.
    EXPECT_TRUE(data.HasKey("kept"));
    EXPECT_FALSE(data.HasKey("x"));
}

namespace
{
    // At namespace scope because the hooks are plain functions and cannot capture a test's locals.
    std::vector<std::string> s_FatalMessages;
    int s_AllocationsLeft = 0;

    void RecordFatal(const LogEntry& entry)
    {
        s_FatalMessages.push_back(entry.message);
    }

    void* FailingMalloc(size_t size)
    {
        // Counts down the permitted allocations. Once they are used up, each later call fails too,
        // since the counter only goes further below zero.
        if (s_AllocationsLeft-- <= 0)
            return nullptr;
        return std::malloc(size);
    }
}

TEST(BootConfigData, AllocationFailureIsAFatalStartUpError)
{
    FatalLogEntryHook previous = GetFatalLogEntryHook();
    SetFatalLogEntryHook(&RecordFatal);
    // Static, so it applies to all instances until it is reset with null at the end of the test.
    BootConfigData::SetMallocFunction(&FailingMalloc);
    // Allowing 0 to 3 allocations moves the failure from the first request to the fourth, through
    // different stages of the parse. Each must return false and report exactly one fatal message.
    for (int allowed = 0; allowed < 4; ++allowed)
    {
        s_FatalMessages.clear();
        s_AllocationsLeft = allowed;
        BootConfigData data;
        const char* arguments[] = {"-c", "v"};
        EXPECT_FALSE(data.ParseText(arguments, 2, "a=1\nb=2\n")) << allowed;
        ASSERT_EQ(s_FatalMessages.size(), 1u) << allowed;
        EXPECT_EQ(s_FatalMessages[0], "Out of memory while reading the boot configuration");
    }
    BootConfigData::SetMallocFunction(nullptr);
    SetFatalLogEntryHook(previous);
}

TEST(BootConfigData, ProcessWideInstanceAnswersTheHeadlessQuery)
{
    // The engine's start installs the query; this program does not start it.
    InstallBootConfigHeadlessQuery();
    BootConfigData& data = GetBootConfigData();
    // The instance is shared by the whole process and may hold keys from earlier code.
    data.Clear();
    EXPECT_FALSE(BootConfigHasKey("headless"));
    // The command line can also make the run headless, so the end of the test compares with this
    // value and not with false.
    const bool headlessBefore = IsHeadless();
    ASSERT_TRUE(data.ParseText(nullptr, 0, "HeadLess=1"));
    EXPECT_TRUE(BootConfigHasKey("headless"));
    EXPECT_TRUE(IsHeadless());
    data.Clear();
    EXPECT_EQ(IsHeadless(), headlessBefore);
    // Otherwise later tests in this process would still get their headless answer from this data.
    RemoveBootConfigHeadlessQuery();
}
